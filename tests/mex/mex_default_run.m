% The default example through the MEX binding gives, bit for bit, the
% results and console lines that the command line wrote for the same file.

examples = getenv ("QUORVANT_EXAMPLES");
expected = quorvant_json_decode (fileread (getenv ("QUORVANT_CLI_RESULTS")));
inputs = quorvant_inputs_from_json (fullfile (examples, "default.json"));

printed = evalc ("[out{1:7}] = Quorvant_mex (inputs{:});");
expect_same_results (out, printed, expected, "default example");
disp ("default run matches the command line");
