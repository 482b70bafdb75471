function [inputs, names] = quorvant_inputs_from_json (source)
  % [inputs, names] = quorvant_inputs_from_json (source)
  %
  % Reads a parameter file and returns the 53 inputs of Quorvant_mex as a
  % 1x53 cell array, in input order, with their names (a 1x53 cell array of
  % strings). source is the path of a JSON file, or the decoded JSON text as
  % a structure.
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
    text = fileread (source);
    params = jsondecode (text, "makeValidName", false);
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
    x = zeros (v.size(1), v.size(2));
  elseif (ischar (v))
    x = special_value (v, name);
  elseif (isnumeric (v) || islogical (v))
    x = double (v);  % a number, or a list of rows of numbers only
  elseif (iscell (v))
    % A list of rows, some holding the strings of non-finite values.
    rows = cell (numel (v), 1);
    for r = 1:numel (v)
      rows{r} = row_from_json (v{r}, name);
    end
    widths = cellfun (@numel, rows);
    if (any (widths != widths(1)))
      error ("quorvant:parameterFile", "input \"%s\": the rows differ in length", name);
    end
    x = vertcat (rows{:});
  else
    error ("quorvant:parameterFile", "input \"%s\" has a value of class %s", name, class (v));
  end
end

function row = row_from_json (v, name)
  if (isnumeric (v) || islogical (v))
    row = reshape (double (v), 1, []);
  elseif (ischar (v))
    row = special_value (v, name);
  elseif (iscell (v))
    row = zeros (1, numel (v));
    for c = 1:numel (v)
      if (ischar (v{c}))
        row(c) = special_value (v{c}, name);
      elseif ((isnumeric (v{c}) || islogical (v{c})) && isscalar (v{c}))
        row(c) = double (v{c});
      else
        error ("quorvant:parameterFile", "input \"%s\": a row holds something other than numbers", name);
      end
    end
  else
    error ("quorvant:parameterFile", "input \"%s\": a row holds something other than numbers", name);
  end
end

function x = special_value (s, name)
  switch (s)
    case "NaN"
      x = NaN;
    case "Inf"
      x = Inf;
    case "-Inf"
      x = -Inf;
    otherwise
      error ("quorvant:parameterFile", "input \"%s\": the string \"%s\" is not a number", name, s);
  end
end
