% quorvant_run with the inputs by name gives bit for bit the results of the
% positional call, sized by the copy count; a field that is no input, or a
% missing input, is an error that names it.

examples = getenv ("QUORVANT_EXAMPLES");
names = quorvant_input_names ();
results_names = {"Particlevpar", "collisionguest", "vel_track", "pos_track", "omega_track", "step_time", "carry_time"};
same_bits = @(a, b) isequal (size (a), size (b)) && isequal (typecast (a(:), "uint64"), typecast (b(:), "uint64"));

% The names are those of the parameter files, in input order.
decoded = quorvant_json_decode (fileread (fullfile (examples, "default.json")));
assert (setdiff (fieldnames (decoded), {"description"}).', sort (names));
keys = fieldnames (decoded).';
assert (keys(! strcmp (keys, "description")), names);

params = quorvant_load_params (fullfile (examples, "hard_sphere.json"));
assert (isequal (struct2cell (params).', quorvant_inputs_from_json (fullfile (examples, "hard_sphere.json"))));
params.threadc = 3;
params.ttotal = 40;
% Buffers with room for five copies: the results hold the three that ran.
params.Particlevpar = 7 * ones (5, 3);
params.collisionguest = 7 * ones (5, 1);

printf ("%s", evalc ("r = quorvant_run (params);"));
inputs = cellfun (@(n) params.(n), names, "UniformOutput", false);
printf ("%s", evalc ("[out{1:7}] = Quorvant_mex (inputs{:});"));
assert (fieldnames (r).', results_names);
assert (size (r.Particlevpar), [3, 3]);
assert (size (r.collisionguest), [3, 1]);
assert (size (r.vel_track), [3, 40, 3]);
assert (size (r.step_time), [40, 3]);
assert (size (r.carry_time), [1, 3]);
assert (same_bits (r.Particlevpar, out{1}(1:3, :)));
assert (same_bits (r.collisionguest, out{2}(1:3)));
for i = 3:7
  assert (same_bits (r.(results_names{i}), out{i}), results_names{i});
end

% The same run: fields in another order, vectors in the other orientation,
% a description, and the copy count given as an option.
variant = orderfields (params);
variant.few = params.few.';
variant.firstfactor = params.firstfactor.';
variant.center_of_mass = params.center_of_mass.';
variant.description = "the same study";
variant = rmfield (variant, {"threadc", "Particlevpar", "collisionguest"});
printf ("%s", evalc ("r2 = quorvant_run (variant, \"copies\", 3);"));
for i = 1:7
  assert (same_bits (r2.(results_names{i}), r.(results_names{i})), results_names{i});
end

% Faults named: {change of the inputs, identifier, words of the message}.
cases = {
  @(p) setfield (p, "Tx", 300),           "quorvant:badInput", {"input 'Tx' is not one of the 53 inputs", "did you mean 'T'"};
  @(p) setfield (p, "Ttotal", 3),         "quorvant:badInput", {"input 'Ttotal'", "did you mean 'ttotal'"};
  @(p) setfield (p, "velocity_guess", 1), "quorvant:badInput", {"input 'velocity_guess' is not one of"};
  @(p) rmfield (p, "T"),                  "quorvant:badInput", {"input 'T' is missing"};
  @(p) rmfield (p, "velpotincrease"),     "quorvant:badInput", {"input 'velpotincrease' is missing"};
  @(p) setfield (p, "I_minvc", eye (2)),  "Quorvant:input:wrongSize", {"I_minvc"};
};
for i = 1:rows (cases)
  bad = cases{i, 1} (params);
  expect_quorvant_error (@() quorvant_run (bad), 1, cases{i, 2}, cases{i, 3});
end
expect_quorvant_error (@() quorvant_run (params, "copies", -1), 1, "quorvant:badInput", {"copies"});
expect_quorvant_error (@() quorvant_run (params, "threads", 2), 1, "quorvant:badInput", {"the options are"});

% The default example by name equals the command line's result file.
expected = quorvant_json_decode (fileread (getenv ("QUORVANT_CLI_RESULTS")));
printed = evalc ("d = quorvant_run (quorvant_load_params (fullfile (examples, \"default.json\")));");
expect_same_results (struct2cell (d).', printed, expected, "quorvant_run of the default example");
disp ("quorvant_run matches the positional call and the command line");
