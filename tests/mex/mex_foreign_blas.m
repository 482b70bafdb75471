% Octave started with another BLAS and LAPACK first on its library path, so
% that Octave itself runs on them: the module still gives, bit for bit, the
% stored results of the three examples.

blas_dir = getenv ("QUORVANT_FOREIGN_BLAS_DIR");
golden = getenv ("QUORVANT_GOLDEN_DIR");
maps = fileread ("/proc/self/maps");
if (isempty (blas_dir) || isempty (strfind (maps, [blas_dir "/libblas.so"])))
  error ("Octave has not loaded the BLAS of '%s', so this run would show nothing", blas_dir);
end

for example = {"default", "hard_sphere", "trajectory"}
  name = example{1};
  inputs = quorvant_inputs_from_json (fullfile (golden, [name ".params.json"]));
  expected = quorvant_json_decode (fileread (fullfile (golden, [name ".result.json"])));
  printed = evalc ("[out{1:7}] = Quorvant_mex (inputs{:});");
  expect_same_results (out, printed, expected, [name " with " blas_dir]);
  printf ("%s: the stored results\n", name);
end
