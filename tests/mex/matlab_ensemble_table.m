% quorvant_ensemble_table gives the command line's table of a conformer
% ensemble: the same rows and the same weighted mean as `quorvant ensemble`
% writes, from the runs of the conformers of a multi-model PDB file.

examples = getenv ("QUORVANT_EXAMPLES");
cli = getenv ("QUORVANT_CLI");
dir = tempname ();
mkdir (dir);
function call (command)
  [status, out] = system (command);
  assert (status, 0, out);
end
call (sprintf ("\"%s\" prepare \"%s\" --model hard-sphere --copies 2 --steps 30 --energies \"%s\" --output-dir \"%s\"", ...
               cli, fullfile (examples, "glycylglycine_conformers.pdb"), ...
               fullfile (examples, "glycylglycine_conformers_energies.txt"), dir));
% Before the runs: the missing result file is named.
try
  quorvant_ensemble_table (fullfile (dir, "ensemble.json"));
  error ("the table was built without result files");
catch err
  assert (err.identifier, "quorvant:badInput");
  assert (! isempty (strfind (err.message, "no result file")), err.message);
end
for k = 1:3
  name = fullfile (dir, sprintf ("glycylglycine_conformers-%d", k));
  call (sprintf ("\"%s\" run \"%s.json\" --output \"%s.result.json\" --quiet --threads 2", cli, name, name));
end
call (sprintf ("\"%s\" ensemble \"%s\"", cli, fullfile (dir, "ensemble.json")));
expected = quorvant_json_decode (fileread (fullfile (dir, "ensemble_table.json")));

[conformers, mean] = quorvant_ensemble_table (fullfile (dir, "ensemble.json"));
assert (numel (conformers), 3);
for k = 1:3
  want = expected.conformers(k);
  got = conformers(k);
  assert (got.name, want.name);
  assert (got.title, want.title);
  assert (got.cross_section_from, want.cross_section_from);
  for field = {"energy_kJ_per_mol", "weight", "cross_section", "cross_section_error", "reduced_mobility", ...
               "reduced_mobility_error", "copies", "effective_temperature"}
    assert (got.(field{1}), str2double (want.(field{1})), 1e-12 * abs (got.(field{1})));
  end
end
assert (sum ([conformers.weight]), 1, 1e-12);
assert (mean.cross_section, str2double (expected.boltzmann_mean.cross_section), 1e-12 * mean.cross_section);
assert (mean.error, str2double (expected.boltzmann_mean.error), 1e-12 * mean.error);
confirm_recursive_rmdir (false);
rmdir (dir, "s");
