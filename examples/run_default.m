% Runs the default example from Octave with the inputs by name and prints
% the command line's summary of it. Run from the repository root (or
% anywhere: the paths below are found from this file) after building with
% -DQUORVANT_BUILD_MEX=ON:
%
%   octave-cli --no-gui --norc examples/run_default.m
%
% The folder holding Quorvant_mex.mex and quorvant_summary_mex.mex is taken
% from QUORVANT_MEX_DIR when that is set, else build/mex under the
% repository root; the functions by name are in matlab/.

here = fileparts (mfilename ("fullpath"));
root = fileparts (here);
mex_dir = getenv ("QUORVANT_MEX_DIR");
if (isempty (mex_dir))
  mex_dir = fullfile (root, "build", "mex");
end
addpath (mex_dir);
addpath (fullfile (root, "matlab"));

params = quorvant_load_params (fullfile (here, "default.json"));
params.T = 310;   % change an input by its name
results = quorvant_run (params);

K = rows (results.Particlevpar);
printf ("\n%d ion copies of %d steps\n", K, rows (results.step_time));
printf ("contacts per copy: %s\n", mat2str (results.collisionguest.'));
printf ("simulated time per copy: %s s\n", mat2str (sum (results.step_time, 1) + results.carry_time, 6));
quorvant_summary (results, params);
