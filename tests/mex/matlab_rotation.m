% quorvant_run runs by the rotation scheme the parameters name (the field
% rotation, as quorvant_load_params reads it from a prepared study) unless
% its option says otherwise: bit for bit the command line's run with that
% scheme, while the written scheme stays Quorvant_mex's own call.

examples = getenv ("QUORVANT_EXAMPLES");
cli = getenv ("QUORVANT_CLI");
same_bits = @(a, b) isequal (size (a), size (b)) && isequal (typecast (a(:), "uint64"), typecast (b(:), "uint64"));
file = fullfile (examples, "hard_sphere.json");
work = tempname ();
mkdir (work);

% A parameter file with the field: quorvant_load_params keeps it.
text = fileread (file);
study = fullfile (work, "study.json");
fid = fopen (study, "w");
fputs (fid, regexprep (text, '^\{', "{\n  \"rotation\": \"conserving\",", "once"));
fclose (fid);
params = quorvant_load_params (study);
assert (params.rotation, "conserving");

out = fullfile (work, "conserving.json");
assert (system (sprintf ("'%s' run '%s' --quiet --summary none --output '%s'", cli, study, out)), 0);
expected = quorvant_json_decode (fileread (out));
printed = evalc ("r = quorvant_run (params);");
c = struct2cell (r).';
expect_same_results (c(1:7), printed, expected, "quorvant_run of a study that names the conserving scheme");
assert (r.rotation, "conserving");
assert (r.rotation_source, "parameters");

% The option overrides the field; the written scheme is the positional call.
printed = evalc ("w = quorvant_run (params, \"rotation\", \"written\");");
assert (! isfield (w, "rotation"));
plain = rmfield (params, "rotation");
inputs = cellfun (@(n) plain.(n), quorvant_input_names (), "UniformOutput", false);
printed = evalc ("[positional{1:7}] = Quorvant_mex (inputs{:});");
assert (same_bits (w.omega_track, positional{5}));
assert (same_bits (w.vel_track, positional{3}));
assert (! same_bits (w.omega_track, r.omega_track));
printed = evalc ("f = quorvant_run (plain, \"rotation\", \"frozen\");");
assert (f.rotation, "frozen");
assert (f.rotation_source, "option");
assert (all (f.omega_track(:) == 0));

% The summary names the scheme and why it ran.
[s, summary_text] = quorvant_summary (r, params);
assert (! isempty (strfind (summary_text, "rotation scheme                conserving (the parameters' \"rotation\")")));
[s, summary_text] = quorvant_summary (f, plain);
assert (! isempty (strfind (summary_text, "rotation scheme                frozen (chosen by option)")));

% Names of no scheme are refused, naming what was at fault.
expect_quorvant_error (@() quorvant_run (setfield (params, "rotation", "Conserving")), 1, "quorvant:badInput", {"the field rotation"});
expect_quorvant_error (@() quorvant_run (params, "rotation", "sideways"), 1, "quorvant:badInput", {"the option rotation"});
confirm_recursive_rmdir (false);
rmdir (work, "s");
disp ("quorvant_run runs the scheme the parameters or the option name");
