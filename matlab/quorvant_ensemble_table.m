function [conformers, mean] = quorvant_ensemble_table (list)
  % [conformers, mean] = quorvant_ensemble_table (list)
  %
  % The table of a conformer ensemble, computed by the command line's own
  % code (the module quorvant_ensemble_mex), so it is the table that
  % `quorvant ensemble LIST` writes. list is DIR/ensemble.json, written by
  % `quorvant prepare FILE... --output-dir DIR`; every conformer's run must
  % have written DIR/NAME.result.json (or .mat). conformers has one element
  % per conformer: name, title, result, energy_kJ_per_mol, weight,
  % cross_section_from ("encounters" or "drift"), cross_section and
  % cross_section_error (A^2), reduced_mobility and reduced_mobility_error
  % (cm^2/(V s)), copies, effective_temperature (K), warnings (a cell array
  % of strings). mean holds the Boltzmann-weighted mean cross section at the
  % gas temperature (cross_section, error), or is [] unless every conformer
  % has an energy (docs/prepare.md, Conformer ensembles).

  [conformers, mean] = quorvant_ensemble_mex (list);
end
