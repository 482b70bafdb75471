% The module's properties structure, asked for the way the host asks for it
% (properties_probe loads the module and calls its query), first before the
% module has ever been called.

module = fullfile (getenv ("QUORVANT_MEX_DIR"), "Quorvant_mex.mex");
before = properties_probe (module);

assert (isstruct (before) && isequal (size (before), [1, 1]));
assert (fieldnames (before).', {"Version", "ResolvedFunctions", "Checksum", "EntryPoints", "CoverageInfo", ...
                                "IsPolymorphic", "PropertyList", "UUID", "ClassEntryPointIsHandle"});
assert (before.Version, "24.1.0.2653294 (R2024a) Update 5");
assert (! isempty (regexp (before.Checksum, '^[A-Za-z0-9]{22}$', "once")));
for f = {"CoverageInfo", "IsPolymorphic", "PropertyList", "UUID", "ClassEntryPointIsHandle"}
  assert (isempty (before.(f{1})));
end

e = before.EntryPoints;
assert (isequal (size (e), [1, 1]));
assert (fieldnames (e).', {"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs", "FullPath", ...
                           "TimeStamp", "Constructor", "Visible"});
assert (e.Name, "Quorvant");
assert (isa (e.NumberOfInputs, "double") && e.NumberOfInputs == 53);
assert (isa (e.NumberOfOutputs, "double") && e.NumberOfOutputs == 7);
assert (islogical (e.ConstantInputs) && isequal (size (e.ConstantInputs), [1, 53]) && ! any (e.ConstantInputs));
assert (! isempty (regexp (e.FullPath, '/Quorvant\.m$', "once")));
assert (isa (e.TimeStamp, "double") && e.TimeStamp == 739832.15125);
assert (islogical (e.Constructor) && ! e.Constructor);
assert (islogical (e.Visible) && e.Visible);

r = before.ResolvedFunctions;
assert (isequal (size (r), [1, 14]));
assert (fieldnames (r).', {"context", "name", "dominantType", "resolved", "fileTimeS", "fileTimeNS", ...
                           "mFileTimeS", "mFileTimeNS", "FileCheckSum", "rhs", "lhs"});
pairs = {"Quorvant", "balls4DtrialFieldparforTM"; "balls4DtrialFieldparforTM", "wallcollFnocoll";
         "balls4DtrialFieldparforTM", "ParticlecollF2"; "balls4DtrialFieldparforTM", "Rotating";
         "balls4DtrialFieldparforTM", "atom_collHS"; "atom_collHS", "Rotating";
         "balls4DtrialFieldparforTM", "atom_collTMnoFigBeeman"; "atom_collTMnoFigBeeman", "Rotatingt";
         "atom_collTMnoFigBeeman", "return_to_boxb"; "return_to_boxb", "colltransnocoll";
         "atom_collTMnoFigBeeman", "wallcollFnocoll"; "balls4DtrialFieldparforTM", "colltransnocoll";
         "balls4DtrialFieldparforTM", "return_to_box"; "return_to_box", "colltransnocoll"};
for i = 1:14
  x = r(i);
  assert (x.name, pairs{i, 2});
  assert (strncmp (x.context, "[E]", 3) && ! isempty (regexp (x.context, ['/' pairs{i, 1} '\.m$'], "once")));
  assert (strncmp (x.resolved, "[E]", 3) && ! isempty (regexp (x.resolved, ['/' pairs{i, 2} '\.m$'], "once")));
  assert (x.dominantType, "double");
  for f = {"fileTimeS", "fileTimeNS", "mFileTimeS", "mFileTimeNS"}
    assert (isa (x.(f{1}), "uint64") && isscalar (x.(f{1})));
  end
  assert (x.mFileTimeS == 0 && x.mFileTimeNS == 0 && x.fileTimeS > 0);
  assert (! isempty (regexp (x.FileCheckSum, '^[A-Za-z0-9]{21,22}$', "once")));
  assert (iscell (x.rhs) && isequal (size (x.rhs), [1, 0]));
  assert (iscell (x.lhs) && isequal (size (x.lhs), [1, 0]));
end
% The same called file carries the same stamp and identifier wherever it appears.
names = {r.name};
for n = unique (names)
  same = r(strcmp (names, n{1}));
  assert (isequal ({same.FileCheckSum}, repmat ({same(1).FileCheckSum}, 1, numel (same))));
  assert (isequal ([same.fileTimeS], repmat (same(1).fileTimeS, 1, numel (same))));
end

% A call of the module (which initialises it) leaves the answer unchanged.
inputs = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{3} = 0;
Quorvant_mex (inputs{:});
assert (isequal (properties_probe (module), before));
disp ("properties passed");
