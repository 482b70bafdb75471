% quorvant_summary gives the command line's summary: the same figures as the
% summary of its result file and the same text as it prints.

examples = getenv ("QUORVANT_EXAMPLES");
cli = getenv ("QUORVANT_CLI");
file = fullfile (examples, "default.json");
params = quorvant_load_params (file);
printf ("%s", evalc ("r = quorvant_run (params);"));

% The positional call keeps no encounter record (docs/encounters.md), the
% command line does: the summary here is the command line's without the
% figures from the encounters, their text lines and their check.
function names = without_encounter_names (names)
  names = names(cellfun (@isempty, regexp (names, "^(interaction_radius|encounter_|encounters_per_copy|cross_section_ratio)")));
end
function text = without_encounter_lines (text)
  text = regexprep (text, ["^(encounters per copy|cross section from encounters|encounters' relative error|" ...
                           "encounters' --precision error|" ...
                           "encounter temperature T_enc|ratio drift/encounters|warning: the cross sections from the " ...
                           "drift and from the encounters)[^\n]*\n"], "", "lineanchors");
end

[s, text] = quorvant_summary (r, params);
expected = quorvant_json_decode (fileread (getenv ("QUORVANT_CLI_RESULTS"))).summary;
assert (isfield (expected, "encounter_cross_section"));
assert (fieldnames (s), without_encounter_names (fieldnames (expected)));
for name = without_encounter_names (fieldnames (expected)).'
  want = expected.(name{1});
  got = s.(name{1});
  if (any (strcmp (name{1}, {"charge_source", "burn_in_rule"})))
    assert (got, want, name{1});
  elseif (any (strcmp (name{1}, {"warnings", "errors"})))
    if (isempty (want))
      want = cell (1, 0);
    end
    assert (got, reshape (cellstr (want), 1, []), name{1});
  elseif (islogical (want))
    assert (got, want, name{1});
  elseif (isempty (want))   % null: no data
    assert (isnan (got), name{1});
  else
    assert (isequal (typecast (got, "uint64"), typecast (str2double (want), "uint64")), name{1});
  end
end

% The printed text, also with the summary options, is the command line's.
function text = cli_summary (cli, file, options)
  [status, out] = system (sprintf ("\"%s\" run \"%s\" --threads 4 %s", cli, file, options));
  assert (status, 0);
  text = without_encounter_lines (out(strfind (out, "--- summary ---"):end));
end
assert (text, cli_summary (cli, file, ""));
assert (evalc ("quorvant_summary (r, params);"), text);
[~, text] = quorvant_summary (r, params, "charge", 2, "burn_in_ns", 3);
assert (text, cli_summary (cli, file, "--charge 2 --burn-in 3"));

% Molecular mode: the same figures. The positional call returns no
% orientation history, so the text gives no rotational temperature there;
% the lines before it are the command line's.
molecular = fullfile (examples, "hard_sphere.json");
mparams = quorvant_load_params (molecular);
mfile = molecular;
printf ("%s", evalc ("mr = quorvant_run (mparams);"));
[ms, mtext] = quorvant_summary (mr, mparams);
cli_text = cli_summary (cli, mfile, "");
cut = strfind (cli_text, "rotation scheme");
assert (strncmp (mtext, cli_text, cut - 1));
assert (! isempty (strfind (mtext, "rotational temperature T_rot   n/a (no orientation history)")));
[status, out] = system (sprintf ("\"%s\" run \"%s\" --threads 4 --summary json", cli, mfile));
assert (status, 0);
lines = strsplit (strtrim (out), "\n");
expected_m = quorvant_json_decode (lines{end});
% Without the orientation history T_rot is not known here (NaN), the command
% line's is.
assert (isnan (ms.rotational_temperature));
assert (ms.rotation_scheme, expected_m.rotation_scheme);
for name = fieldnames (ms).'
  if (isnumeric (ms.(name{1})) && ! islogical (ms.(name{1})) && isempty (regexp (name{1}, "^rotational_temperature")))
    want = expected_m.(name{1});
    if (isempty (want))
      assert (isnan (ms.(name{1})), name{1});
    else
      assert (isequal (typecast (ms.(name{1}), "uint64"), typecast (str2double (want), "uint64")), name{1});
    end
  end
end

% Results of fewer copies than the inputs name: the summary is of those.
few = structfun (@(x) x, r, "UniformOutput", false);
few.Particlevpar = r.Particlevpar(1:2, :);
few.collisionguest = r.collisionguest(1:2);
few.vel_track = r.vel_track(:, :, 1:2); few.pos_track = r.pos_track(:, :, 1:2);
few.omega_track = r.omega_track(:, :, 1:2); few.step_time = r.step_time(:, 1:2); few.carry_time = r.carry_time(1:2);
[s2, ~] = quorvant_summary (few, params);
assert (s2.copies, 2);
expect_quorvant_error (@() quorvant_summary (setfield (few, "step_time", r.step_time), params), 2, ...
                       "quorvant:badInput", {"results.step_time"});
disp ("quorvant_summary matches the command line");
