% The default example through the MEX binding gives, bit for bit, the
% results and console lines that the command line wrote for the same file.

examples = getenv ("QUORVANT_EXAMPLES");
expected = quorvant_json_decode (fileread (getenv ("QUORVANT_CLI_RESULTS")));
inputs = quorvant_inputs_from_json (fullfile (examples, "default.json"));

printed = evalc ("[out{1:7}] = Quorvant_mex (inputs{:});");

names = {"Particlevpar", "collisionguest", "vel_track", "pos_track", "omega_track", "step_time", "carry_time"};
assert (fieldnames (expected.results).', names);
for i = 1:7
  r = expected.results.(names{i});
  data = [];
  if (! isempty (r.data))
    data = str2double (r.data);  % exact; also "NaN", "Inf", "-Inf"
  end
  want_size = reshape (str2double (r.size), 1, []);
  got = out{i};
  got_size = size (got);
  got_size(end+1:numel (want_size)) = 1;
  if (! isequal (got_size, want_size))
    error ("%s: size %s, the command line wrote %s", names{i}, mat2str (size (got)), mat2str (want_size));
  end
  same = isequal (typecast (got(:), "uint64"), typecast (reshape (data, [], 1), "uint64"));
  if (numel (got) == 0)
    same = isempty (data);
  end
  if (! same)
    error ("%s differs from the command line's result", names{i});
  end
end

% The same console lines: the dipole lines first, in order; the per-copy
% lines in an order that depends on the threads.
lines = strsplit (printed, "\n");
lines = lines(! cellfun (@isempty, lines));
want = reshape (expected.console, 1, []);
assert (numel (lines), numel (want));
assert (lines(1:2), want(1:2));
assert (sort (lines(3:end)), sort (want(3:end)));
disp ("default run matches the command line");

