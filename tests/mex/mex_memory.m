% 200 calls of Quorvant_mex, successful and failing alike, must not let the
% resident memory of the Octave process grow (no leak per call). Each call
% creates about 4 MB of step histories: 50000 steps of 1e-20 s, too short to
% reach any event, so that they cost next to no time.

[inputs, names] = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{3} = 1;                   % threadc: one ion copy
inputs{13} = 50000;              % ttotal
inputs{50} = 1e-20;              % timestep
inputs{19} = zeros (1, 3);       % Particlevpar
inputs{20} = 0;                  % collisionguest
inputs{24} = ones (1, 20);       % few: 20 gas molecules
inputs{7} = inputs{7}(1:20);     % m

function kb = resident_kb ()
  status = fileread ("/proc/self/status");
  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end

% One call of each kind: a run with every output, a run with one output, and
% calls that fail in the gateway, in the argument checks, in the entry
% function's checks, and in the run after the histories were created.
function call_of_kind (kind, inputs)
  switch (kind)
    case 0
      [a, b, c, d, e, f, g] = Quorvant_mex (inputs{:});
    case 1
      a = Quorvant_mex (inputs{:});
    case 2
      try, Quorvant_mex (inputs{1:52}); catch, end
    case 3
      bad = inputs; bad{19} = zeros (300, 3);
      try, Quorvant_mex (bad{:}); catch, end
    case 4
      bad = inputs; bad{21} = complex (1, 2);
      try, Quorvant_mex (bad{:}); catch, end
    case 5
      bad = inputs; bad{3} = 5;  % more copies than rows of Particlevpar
      try, Quorvant_mex (bad{:}); catch, end
    case 6
      bad = inputs; bad{6} = 0;  % T = 0: the copy's set-up finds the gas at rest
      try, [a, b, c] = Quorvant_mex (bad{:}); catch, end
  end
end

kinds = 7;
for i = 1:5 * kinds  % warm-up: the module, its streams and the host's caches
  call_of_kind (mod (i, kinds), inputs);
end
before = resident_kb ();
for i = 1:200
  call_of_kind (mod (i, kinds), inputs);
end
after = resident_kb ();
printf ("resident memory: %d kB before, %d kB after 200 calls\n", before, after);
if (after - before > 20 * 1024)
  error ("resident memory grew by %d kB over 200 calls", after - before);
end

% The same outcome on the last call as on the first: the calls stay independent.
[p1, c1] = Quorvant_mex (inputs{:});
[p2, c2] = Quorvant_mex (inputs{:});
assert (isequal (p1, p2) && isequal (c1, c2));
