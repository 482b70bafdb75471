% Run interactively by interrupt_test.sh, which sends SIGINT once the long
% call has started. The call must end with the interrupt error and no
% outputs, and the interpreter must take further commands afterwards.
inputs = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{13} = 200000;   % ttotal: a call of minutes unless interrupted
fclose (fopen (getenv ("QUORVANT_STARTED_MARKER"), "w"));
v = Quorvant_mex (inputs{:});
