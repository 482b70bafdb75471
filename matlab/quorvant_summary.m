function [summary, text] = quorvant_summary (results, params, varargin)
  % quorvant_summary (results, params)
  % [summary, text] = quorvant_summary (results, params, "charge", z, "burn_in_ns", t)
  %
  % The physical summary of a run, computed by the command line's own code
  % (the module quorvant_summary_mex), so its figures are those that
  % `quorvant run` prints for the same inputs: the drift velocity after the
  % burn-in with its uncertainties, mobility, reduced mobility, Mason-Schamp
  % cross section, field heating and collision rate. results is the
  % structure quorvant_run returns (sized by the copy count), params the
  % structure it was given. "charge" and "burn_in_ns" are the command line's
  % --charge and --burn-in.
  %
  % Prints the summary as the command line does unless text is asked for.
  % summary has one field per figure (as in `quorvant run --summary json`;
  % a figure without data is NaN), plus constant_field, charge_source,
  % burn_in_rule, warnings (a cell array of strings), when the figures
  % cannot be trusted (copies that stopped advancing) errors (the same), and
  % in molecular mode rotation_scheme (T_rot is NaN here: the positional
  % call returns no orientation history).

  charge = 0;
  burn_in_ns = -1;
  for i = 1:2:numel (varargin)
    if (i == numel (varargin) || ! ischar (varargin{i}))
      error ("quorvant:badInput", "quorvant_summary: options come as name, value pairs");
    end
    switch (varargin{i})
      case "charge"
        charge = varargin{i + 1};
      case "burn_in_ns"
        burn_in_ns = varargin{i + 1};
      otherwise
        error ("quorvant:badInput", "quorvant_summary: unknown option \"%s\" (charge, burn_in_ns)", varargin{i});
    end
  end
  for key = {"description", "rotation"}
    if (isfield (params, key{1}))
      params = rmfield (params, key{1});
    end
  end
  % The copies are those of the results.
  params.threadc = rows (results.Particlevpar);
  params.Particlevpar = results.Particlevpar;
  params.collisionguest = results.collisionguest;
  [text, summary] = quorvant_summary_mex (params, results, double (charge), double (burn_in_ns));
  if (nargout < 2)
    printf ("%s", text);
  end
end
