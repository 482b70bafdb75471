function results = quorvant_run (params, varargin)
  % results = quorvant_run (params)
  % results = quorvant_run (params, "copies", K, "rotation", SCHEME)
  %
  % Runs the simulation with its 53 inputs taken by name from the structure
  % params (one field per input, quorvant_input_names; quorvant_load_params
  % reads one from a parameter file, or build it by hand). A field
  % "description" is allowed and ignored; a field "rotation" names the
  % rotation scheme of the molecular ion ("written", "conserving" or
  % "frozen"; a study `quorvant prepare` wrote has "conserving"), and the
  % option "rotation" overrides it. Without either the scheme is "written".
  % A row input (m, few,
  % center_of_mass) or a column input (the per-atom coefficient vectors)
  % given as a vector of the other orientation is turned.
  %
  % With "copies", K: runs K copies whatever threadc says; Particlevpar and
  % collisionguest are sized for them and may be left out of params.
  %
  % results has one field per result, sized by the copy count K:
  %   Particlevpar   K x 3       time-averaged ion velocity of each copy, m/s
  %   collisionguest K x 1       contacts of each copy
  %   vel_track      3 x S x K   ion velocity after each step, m/s
  %   pos_track      3 x S x K   accumulated ion displacement, m
  %   omega_track    3 x S x K   ion angular velocity, rad/s
  %   step_time      S x K       simulated time of each step, s
  %   carry_time     1 x K       step time left unsimulated at the end, s
  % With the written scheme the numbers are those of Quorvant_mex (inputs{:})
  % with the same inputs in input order, bit for bit; with another they are
  % those of quorvant_run_mex (SCHEME, inputs{:}) and of `quorvant run
  % --rotation SCHEME`, and results also has the fields rotation (the
  % scheme) and rotation_source ("parameters" or "option": what chose it).
  % quorvant_summary (results, params) prints the command line's summary.
  %
  % A field that is no input, or an input that is missing, is an error
  % (identifier quorvant:badInput) that names it.
  %
  % The schemes: docs/rotation.md.

  if (! isstruct (params) || ! isscalar (params))
    error ("quorvant:badInput", "quorvant_run: params must be a scalar structure with the inputs as fields");
  end
  copies = [];
  rotation = "written";
  source = "default";
  if (isfield (params, "rotation"))
    rotation = scheme_name (params.rotation, "the field rotation");
    source = "parameters";
  end
  for i = 1:2:numel (varargin)
    if (i == numel (varargin) || ! ischar (varargin{i}) || ! any (strcmp (varargin{i}, {"copies", "rotation"})))
      error ("quorvant:badInput", "quorvant_run: the options are \"copies\", K and \"rotation\", SCHEME");
    end
    if (strcmp (varargin{i}, "rotation"))
      rotation = scheme_name (varargin{i + 1}, "the option rotation");
      source = "option";
      continue;
    end
    copies = varargin{i + 1};
    if (! (isnumeric (copies) && isscalar (copies) && copies == fix (copies) && copies >= 0))
      error ("quorvant:badInput", "quorvant_run: copies must be a whole number of at least 0");
    end
  end

  names = quorvant_input_names ();
  fields = fieldnames (params);
  for i = 1:numel (fields)
    if (! any (strcmp (fields{i}, [names, {"description", "rotation"}])))
      error ("quorvant:badInput", "quorvant_run: input '%s' is not one of the %d inputs%s", fields{i}, ...
             numel (names), suggestion (fields{i}, names));
    end
  end
  if (! isempty (copies))
    params.threadc = double (copies);
    params.Particlevpar = zeros (copies, 3);
    params.collisionguest = zeros (copies, 1);
  end

  rows = {"m", "few", "center_of_mass"};
  columns = {"firstfactor", "secondfactor", "colorvector", "charge_value", "firstfactorb", "secondfactorb"};
  inputs = cell (1, numel (names));
  for i = 1:numel (names)
    if (! isfield (params, names{i}))
      error ("quorvant:badInput", "quorvant_run: input '%s' is missing", names{i});
    end
    x = params.(names{i});
    if (isvector (x) && any (strcmp (names{i}, rows)))
      x = reshape (x, 1, []);
    elseif (isvector (x) && any (strcmp (names{i}, columns)))
      x = reshape (x, [], 1);
    end
    inputs{i} = x;
  end

  if (strcmp (rotation, "written"))
    [v, c, vel, pos, om, st, ct] = Quorvant_mex (inputs{:});
  else
    [v, c, vel, pos, om, st, ct] = quorvant_run_mex (rotation, inputs{:});
  end
  K = fix (params.threadc);
  results = struct ("Particlevpar", v(1:K, :), "collisionguest", reshape (c(1:K), K, 1), ...
                    "vel_track", vel, "pos_track", pos, "omega_track", om, "step_time", st, ...
                    "carry_time", ct);
  if (! strcmp (rotation, "written"))
    results.rotation = rotation;
    results.rotation_source = source;
  end
end

% The scheme a name gives, letter for letter; anything else is an error.
function name = scheme_name (value, what)
  schemes = {"written", "conserving", "frozen"};
  if (! (ischar (value) && isrow (value) && any (strcmp (value, schemes))))
    error ("quorvant:badInput", "quorvant_run: %s must be \"written\", \"conserving\" or \"frozen\"", what);
  end
  name = value;
end

% " (did you mean 'T'?)" for the input name nearest to name, by edit
% distance, when it is near enough to be a slip.
function text = suggestion (name, names)
  text = "";
  best = Inf;
  for i = 1:numel (names)
    d = edit_distance (lower (name), lower (names{i}));
    if (d < best)
      best = d;
      nearest = names{i};
    end
  end
  if (best <= max (2, floor (numel (name) / 3)))
    text = sprintf (" (did you mean '%s'?)", nearest);
  end
end

function d = edit_distance (a, b)
  previous = 0:numel (b);
  for i = 1:numel (a)
    current = [i, zeros(1, numel (b))];
    for j = 1:numel (b)
      current(j + 1) = min ([previous(j + 1) + 1, current(j) + 1, previous(j) + (a(i) != b(j))]);
    end
    previous = current;
  end
  d = previous(end);
end
