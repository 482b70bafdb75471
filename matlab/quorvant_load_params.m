function params = quorvant_load_params (source)
  % params = quorvant_load_params (source)
  %
  % Reads a parameter file and returns its 53 inputs as a structure with one
  % field per input name (quorvant_input_names), ready for quorvant_run.
  % source is the path of a JSON file, or the decoded JSON text as a
  % structure as quorvant_json_decode returns it (numbers as strings).
  %
  % In the file a scalar is a number (or [[x]]), a matrix is a list of rows
  % ([[a, b]] is 1x2, [[a], [b]] is 2x1), an empty matrix is
  % {"size": [rows, cols]}, and the strings "NaN", "Inf" and "-Inf" stand for
  % the non-finite values. The key "description" is ignored; the key
  % "rotation" (the study's rotation scheme) becomes the field rotation,
  % which quorvant_run runs by. Every number is read to the exact double it
  % is written as.

  names = quorvant_input_names ();
  if (ischar (source))
    decoded = quorvant_json_decode (fileread (source));
  else
    decoded = source;
  end

  present = fieldnames (decoded);
  unknown = setdiff (present, [names, {"description", "rotation"}]);
  if (! isempty (unknown))
    error ("quorvant:parameterFile", "unknown key \"%s\" in the parameter file", unknown{1});
  end

  params = struct ();
  for i = 1:numel (names)
    if (! isfield (decoded, names{i}))
      error ("quorvant:parameterFile", "the parameter file has no input \"%s\"", names{i});
    end
    params.(names{i}) = matrix_from_json (decoded.(names{i}), names{i});
  end
  if (isfield (decoded, "rotation"))
    if (! (ischar (decoded.rotation) && any (strcmp (decoded.rotation, {"written", "conserving", "frozen"}))))
      error ("quorvant:parameterFile", "\"rotation\" must be \"written\", \"conserving\" or \"frozen\"");
    end
    params.rotation = decoded.rotation;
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
