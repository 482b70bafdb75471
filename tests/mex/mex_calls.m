% Calls of Quorvant_mex that succeed: outputs asked for and returned, the
% caller's variables left alone, repeatable results.

inputs = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{3} = 2;     % threadc: two ion copies
inputs{13} = 25;   % ttotal: of 25 steps
K = 2;
S = 25;
P = reshape (1:12, 4, 3) + 0.5;   % four rows: rows 3 and 4 are not written
C = [7; 8; 9; 10];
inputs{19} = P;
inputs{20} = C;
shared_P = P;  % shares its storage with P and inputs{19} until one is written

[v, c, vel, pos, om, st, ct] = Quorvant_mex (inputs{:});

% The caller's variables are unchanged; the results are written copies.
assert (isequal (P, reshape (1:12, 4, 3) + 0.5));
assert (isequal (shared_P, P));
assert (isequal (inputs{19}, P));
assert (isequal (inputs{20}, [7; 8; 9; 10]));
assert (size (v), [4, 3]);
assert (size (c), [4, 1]);
assert (isequal (v(K+1:end, :), P(K+1:end, :)));
assert (isequal (c(K+1:end), C(K+1:end)));
assert (all (all (v(1:K, :) != P(1:K, :))));
assert (all (c(1:K) == fix (c(1:K)) & c(1:K) >= 0));

% Shapes and classes of the created results.
assert (size (vel), [3, S, K]);
assert (size (pos), [3, S, K]);
assert (size (om), [3, S, K]);
assert (size (st), [S, K]);
assert (size (ct), [1, K]);
assert (all (cellfun (@(x) isa (x, "double") && isreal (x), {v, c, vel, pos, om, st, ct})));
assert (all (isfinite ([vel(:); pos(:); om(:); st(:); ct(:)])));

% A second call gives the same results, bit for bit.
[v2, c2, vel2, pos2, om2, st2, ct2] = Quorvant_mex (inputs{:});
assert (isequal ({v, c, vel, pos, om, st, ct}, {v2, c2, vel2, pos2, om2, st2, ct2}));

% Fewer outputs: the first n of the same results.
for n = 1:6
  out = cell (1, n);
  [out{:}] = Quorvant_mex (inputs{:});
  assert (isequal (out, {v, c, vel, pos, om, st, ct}(1:n)));
end

% With no output asked for, output 1 still comes back as ans.
clear ans;
Quorvant_mex (inputs{:});
assert (isequal (ans, v));

% No copies (threadc below 1): results 1 and 2 come back unchanged, the
% histories with no copy in them.
inputs{3} = 0.5;
[v0, c0, vel0, pos0, om0, st0, ct0] = Quorvant_mex (inputs{:});
assert (isequal (v0, P));
assert (isequal (c0, C));
assert (size (vel0), [3, S, 0]);
assert (size (pos0), [3, S, 0]);
assert (size (om0), [3, S, 0]);
assert (size (st0), [S, 0]);
assert (size (ct0), [1, 0]);
disp ("calls passed");
