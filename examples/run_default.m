% Runs the default example through the MEX binding and prints a summary.
% Run from the repository root (or anywhere: the paths below are found from
% this file) after building with -DQUORVANT_BUILD_MEX=ON:
%
%   octave-cli --no-gui --norc examples/run_default.m
%
% The folder holding Quorvant_mex.mex is taken from QUORVANT_MEX_DIR when
% that is set, else build/mex under the repository root.

here = fileparts (mfilename ("fullpath"));
root = fileparts (here);
mex_dir = getenv ("QUORVANT_MEX_DIR");
if (isempty (mex_dir))
  mex_dir = fullfile (root, "build", "mex");
end
addpath (mex_dir);
addpath (here);

inputs = quorvant_inputs_from_json (fullfile (here, "default.json"));
[v, c, vel, pos, om, st, ct] = Quorvant_mex (inputs{:});

K = fix (inputs{3});
S = fix (inputs{13});
printf ("\n%d ion copies of %d steps\n", K, S);
printf ("mean drift velocity over the copies: %.6g %.6g %.6g m/s\n", mean (v(1:K, :), 1));
printf ("contacts per copy: %s\n", mat2str (c(1:K)(:).'));
printf ("simulated time per copy: %s s\n", mat2str (sum (st, 1) + ct, 6));
printf ("vel_track %s, pos_track %s, omega_track %s\n", mat2str (size (vel)), mat2str (size (pos)), ...
        mat2str (size (om)));
