function [inputs, names] = quorvant_inputs_from_json (source)
  % [inputs, names] = quorvant_inputs_from_json (source)
  %
  % Reads a parameter file and returns the 53 inputs of Quorvant_mex as a
  % 1x53 cell array, in input order, for the positional call
  % Quorvant_mex (inputs{:}), with their names (a 1x53 cell array of
  % strings). source is as for quorvant_load_params, which does the reading.

  params = quorvant_load_params (source);
  names = quorvant_input_names ();
  inputs = cellfun (@(name) params.(name), names, "UniformOutput", false);
end
