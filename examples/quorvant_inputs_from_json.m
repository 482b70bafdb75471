function [inputs, names] = quorvant_inputs_from_json (source)
  % [inputs, names] = quorvant_inputs_from_json (source)
  %
  % Reads a parameter file and returns the 53 inputs of Quorvant_mex as a
  % 1x53 cell array, in input order, with their names (a 1x53 cell array of
  % strings). source is the path of a JSON file, or the decoded JSON text as
  % a structure as quorvant_json_decode returns it (numbers as strings).
  %
  % In the file a scalar is a number (or [[x]]), a matrix is a list of rows
  % ([[a, b]] is 1x2, [[a], [b]] is 2x1), an empty matrix is
  % {"size": [rows, cols]}, and the strings "NaN", "Inf" and "-Inf" stand for
  % the non-finite values. The key "description" is ignored.

  names = {"caller", "m_w", "threadc", "DATA_atomsr", "I_minvc", "T", "m", "mg", "dia", ...
           "omegax", "omegay", "omegaz", "ttotal", "center_of_mass", "density", "x_x", ...
           "enldom", "velguess", "Particlevpar", "collisionguest", "seed", "enhance", "I_m", ...
           "few", "E_0", "firstfactor", "secondfactor", "colorvector", "charge_value", ...
           "Force_const", "practdist", "stay_in_box", "t_finalb", "firstfactorb", ...
           "secondfactorb", "Force_constb", "mixture", "ninteger", "EHSS", "multmax", "maxvel", ...
           "t_step_multi", "vgas", "Twave", "Efieldmatrix", "totalspace", "totaltime", ...
           "frequency", "wavelength", "timestep", "timestep2", "to_surface", "velpotincrease"};

  if (ischar (source))
    params = quorvant_json_decode (fileread (source));
  else
    params = source;
  end

  known = [names, {"description"}];
  present = fieldnames (params);
  unknown = setdiff (present, known);
  if (! isempty (unknown))
    error ("quorvant:parameterFile", "unknown key \"%s\" in the parameter file", unknown{1});
  end

  inputs = cell (1, numel (names));
  for i = 1:numel (names)
    if (! isfield (params, names{i}))
      error ("quorvant:parameterFile", "the parameter file has no input \"%s\"", names{i});
    end
    inputs{i} = matrix_from_json (params.(names{i}), names{i});
  end
end

function x = matrix_from_json (v, name)
  if (isstruct (v))
    if (! isscalar (v) || ! isequal (fieldnames (v), {"size"}) || numel (v.size) != 2)
      error ("quorvant:parameterFile", "input \"%s\": only {\"size\": [rows, cols]} is allowed as an object", name);
    end
    extents = numbers (v.size, name);
    x = zeros (extents(1), extents(2));
  elseif (ischar (v))
    x = numbers ({v}, name);  % a number
  elseif (iscell (v) && all (cellfun (@iscell, v)))
    % A list of rows.
    widths = cellfun (@numel, v);
    if (any (widths != widths(1)))
      error ("quorvant:parameterFile", "input \"%s\": the rows differ in length", name);
    end
    flat = vertcat (v{:});
    x = reshape (numbers (flat, name), widths(1), numel (v)).';
  else
    error ("quorvant:parameterFile", "input \"%s\": a matrix must be a list of rows of numbers", name);
  end
end

% The exact doubles of number strings (also "NaN", "Inf", "-Inf").
function x = numbers (c, name)
  if (! iscellstr (c))
    error ("quorvant:parameterFile", "input \"%s\" holds something other than numbers", name);
  end
  x = str2double (c);
  bad = isnan (x) & ! strcmp (c, "NaN");
  if (any (bad(:)))
    error ("quorvant:parameterFile", "input \"%s\": \"%s\" is not a number", name, c{find (bad, 1)});
  end
end
