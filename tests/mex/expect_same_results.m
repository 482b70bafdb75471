function expect_same_results (out, printed, expected, what)
  % The seven results of a call (out) and its console text (printed) are,
  % bit for bit, those of a result file of the command line (expected, as
  % decoded by quorvant_json_decode). The dipole lines come first, in order;
  % the per-copy lines come in an order that depends on the threads.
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
      error ("%s: %s: size %s, the command line wrote %s", what, names{i}, mat2str (size (got)), mat2str (want_size));
    end
    same = isequal (typecast (got(:), "uint64"), typecast (reshape (data, [], 1), "uint64"));
    if (numel (got) == 0)
      same = isempty (data);
    end
    if (! same)
      error ("%s: %s differs from the command line's result", what, names{i});
    end
  end

  lines = strsplit (printed, "\n");
  lines = lines(! cellfun (@isempty, lines));
  want = reshape (expected.console, 1, []);
  assert (numel (lines), numel (want));
  assert (lines(1:2), want(1:2));
  assert (sort (lines(3:end)), sort (want(3:end)));
end
