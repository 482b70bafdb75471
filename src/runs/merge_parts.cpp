// Putting the parts of a split run together.

#include "runs/merge_parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "driver/result_arrays_sizing.hpp"
#include "io/result_values.hpp"
#include "numerics/fix_count.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant {

namespace {

// Every refusal goes through here with one error identifier. Since it does not return, code after
// a failed check can rely on the checked condition, such as an iterator being valid.
[[noreturn]] void refuse(const std::string& message) { host_raise_error(kBadInputIdentifier, "merge: " + message); }

bool holds_encounters(const PartFile& part) { return part.results.count(kEncounterTrackName) != 0; }

// Looks up a result by name and demands exactly the given dimensions. The merge works out its
// offsets from those same dimensions, so this check has to come before any element is read. A
// mismatch is reported with the expected shape, such as 3x10x2.
const LoadedArray& part_result(const PartFile& part, const char* name, const std::vector<std::int64_t>& dims) {
  const auto it = part.results.find(name);
  if (it == part.results.end()) refuse(part.path + ": the result " + std::string(name) + " is missing");
  if (it->second.dims != dims) {
    std::string expected;
    for (std::int64_t d : dims) {
      if (!expected.empty()) expected += 'x';
      expected += std::to_string(d);
    }
    refuse(part.path + ": the result " + std::string(name) + " is not " + expected + " as its copies and inputs ask");
  }
  return it->second;
}

std::string every_text(std::int64_t every) {
  if (every == 0) return "no step histories";
  if (every == 1) return "every step";
  return "one step in every " + std::to_string(every);
}

// The copies a part names must be those of its inputs, which were checked as
// a run's inputs are; so no array is sized by an edited number.
void check_copies_of_inputs(const PartFile& first, const ParameterRecord& record) {
  // The error is raised again under the merge identifier with the part's path in front, so the
  // user learns which file holds the bad inputs.
  try {
    check_preconditions(record);
  } catch (const HostError& error) {
    refuse(first.path + " (its inputs): " + error.what());
  }
  const std::int64_t K = fix_count(record.threadc);
  if (first.part.copies != K) {
    refuse(first.path + ": \"copies\" is " + std::to_string(first.part.copies) + ", but its inputs have " +
           std::to_string(K) + " copies (fix(threadc))");
  }
}

// Compares every part with the first one, which is enough for all of them to agree with each
// other. Later code can therefore take the run-wide settings (rotation, force cut-off, step
// interval, optional histories) from the first part alone.
void check_same_run(const std::vector<const PartFile*>& parts) {
  const PartFile& first = *parts.front();
  for (const PartFile* p : parts) {
    if (p->part.inputs_hash != first.part.inputs_hash) {
      refuse(p->path + " comes from other inputs than " + first.path + " (inputs hash " + p->part.inputs_hash +
             ", not " + first.part.inputs_hash + "); the parts of one run all come from one parameter file");
    }
    if (p->part.copies != first.part.copies) {
      refuse(p->path + " is a part of a run of " + std::to_string(p->part.copies) + " copies (its \"copies\"), " +
             first.path + " of " + std::to_string(first.part.copies) + "; the parts of one run agree in its copies");
    }
    if (p->rotation != first.rotation) {
      refuse(p->path + " ran the " + rotation_scheme_name(p->rotation) + " rotation scheme, " + first.path + " the " +
             rotation_scheme_name(first.rotation) + " one; run every part with the same --rotation");
    }
    if (p->force_cutoff != first.force_cutoff) {
      refuse(p->path + " ran with a force cut-off of " + format_number(p->force_cutoff) + " m, " + first.path +
             " with " + format_number(first.force_cutoff) +
             " m (0: none); run every part with the same --force-cutoff");
    }
    // Only the presence of the history is compared here; its dimensions are checked in
    // merge_parts, once the step count is known.
    if (p->orientation.empty() != first.orientation.empty()) {
      refuse(p->path + " and " + first.path + " do not both hold the orientation history");
    }
    if (p->track_every != first.track_every) {
      refuse(p->path + " kept " + every_text(p->track_every) + ", " + first.path + " " + every_text(first.track_every) +
             "; run every part with the same step-history options");
    }
    if (holds_encounters(*p) != holds_encounters(first)) {
      refuse(p->path + " and " + first.path + " do not both hold the encounter record (encounter_track)");
    }
  }
}

// "copy 3 is", "copies 3:5, 8 of 1:9 are".
std::string copies_are(const std::vector<std::int64_t>& copies, const std::string& of = "") {
  return copies.size() == 1 ? "copy " + copy_ranges_text(copies) + of + " is"
                            : "copies " + copy_ranges_text(copies) + of + " are";
}

// owner[k - 1]: the part in which copy k finished.
std::vector<const PartFile*> owners_of_copies(const std::vector<const PartFile*>& parts, std::int64_t K) {
  std::vector<const PartFile*> owner(static_cast<std::size_t>(K), nullptr);
  for (const PartFile* p : parts) {
    std::vector<std::int64_t> both;
    const PartFile* other = nullptr;
    for (std::int64_t k : p->finished_copies) {
      const PartFile*& o = owner[static_cast<std::size_t>(k - 1)];
      // One message names one pair of parts, so after the first clash only copies shared with that
      // same other part are collected. If a third part holds 1:4 while the first has 1:2 and the
      // second 3:4, the message reports 1:2 against the first.
      if (o != nullptr && (other == nullptr || o == other)) {
        other = o;
        both.push_back(k);
      }
      if (o == nullptr) o = p;
    }
    if (!both.empty()) {
      refuse(copies_are(both) + " in both " + other->path + " and " + p->path + "; give every copy in one part only");
    }
  }
  std::vector<std::int64_t> missing;
  // Counting upwards gives the ascending list that copy_ranges_text needs to join neighbours into
  // ranges.
  for (std::int64_t k = 1; k <= K; ++k)
    if (owner[static_cast<std::size_t>(k - 1)] == nullptr) missing.push_back(k);
  if (!missing.empty()) {
    refuse(copies_are(missing, " of 1:" + std::to_string(K)) +
           " in no part (not run, or not finished); run each range with 'quorvant run PARAMS.json --copies "
           "A:B --output PART.json' and merge again");
  }
  return owner;
}

}  // namespace

std::string copy_ranges_text(const std::vector<std::int64_t>& copies) {
  std::string text;
  // Each round takes the longest run of consecutive numbers starting at i. For {2, 3, 5} the first
  // round stops at j = 1 and writes 2:3, the second has j = i = 2 and writes 5 alone.
  for (std::size_t i = 0; i < copies.size();) {
    std::size_t j = i;
    while (j + 1 < copies.size() && copies[j + 1] == copies[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(copies[i]);
    if (j > i) {
      text += ':';
      text += std::to_string(copies[j]);
    }
    i = j + 1;
  }
  return text;
}

MergedRun merge_parts(const std::vector<PartFile>& given, HostServices& storage) {
  if (given.empty()) refuse("no parts given");
  // Pointers are sorted instead of the parts themselves, so the caller's list keeps its order and
  // no result arrays are copied.
  std::vector<const PartFile*> parts;
  for (const PartFile& p : given) parts.push_back(&p);
  // Sorting by first copy makes the outcome independent of the order in which parts with different
  // first copies were given. The part at the front then supplies the inputs, the rotation source
  // and the prologue lines. Parts with equal first copies keep their given order.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const PartFile* a, const PartFile* b) { return a->part.first_copy < b->part.first_copy; });
  check_same_run(parts);

  const PartFile& first = *parts.front();
  // The first part's inputs become the merged record, whose Particlevpar and collisionguest are
  // overwritten copy by copy further down.
  MergedRun merged{
      parse_parameters(first.part.inputs_json, first.path + " (its inputs)"), {}, {}, first.part.rotation_source};
  // The hash is recomputed while the record is still as parsed, before the merge writes results
  // into it.
  if (inputs_hash(merged.inputs.record) != first.part.inputs_hash) {
    refuse(first.path + ": its inputs do not give its inputs hash " + first.part.inputs_hash + " (was it edited?)");
  }
  // Every part's own inputs give its hash: a part run from other inputs
  // whose hash was edited to match is not merged.
  for (const PartFile* p : parts) {
    // The first part's inputs were parsed and checked against their hash just above.
    if (p == &first) continue;
    OwnedParameters own;
    try {
      own = parse_parameters(p->part.inputs_json, p->path + " (its inputs)");
    } catch (const HostError& error) {
      refuse(p->path + " (its inputs): " + error.what());
    }
    if (inputs_hash(own.record) != p->part.inputs_hash) {
      refuse(p->path + ": its inputs do not give its inputs hash " + p->part.inputs_hash + " (was it edited?)");
    }
  }
  ParameterRecord& record = merged.inputs.record;
  check_copies_of_inputs(first, record);
  const std::int64_t K = first.part.copies;
  // A NaN, infinite or non-positive ttotal counts as zero steps, because converting a non-finite
  // double to an integer is undefined. Otherwise the fraction is dropped: 10.7 gives 10.
  const std::int64_t S =
      std::isfinite(record.ttotal) && record.ttotal > 0 ? static_cast<std::int64_t>(record.ttotal) : 0;
  const std::int64_t M = first.track_every;
  // Integer division counts only complete intervals: S = 10 with M = 3 keeps 3 steps. M = 0 means
  // no step histories, and the test also avoids dividing by zero.
  const std::int64_t kept = M > 0 ? S / M : 0;
  // Runs before the result arrays are sized, so a missing or doubly finished copy stops the merge
  // without allocating them.
  const std::vector<const PartFile*> owner = owners_of_copies(parts, K);

  ResultArrays& results = merged.results;
  const bool orientation = !first.orientation.empty();
  const bool encounters = holds_encounters(first);
  size_result_arrays(results, storage, ResultSizes{S, K, M, orientation, encounters});
  // Every copy can be marked finished because owners_of_copies has refused any run with a copy
  // that no part finished.
  results.copy_finished.assign(static_cast<std::size_t>(K), 1);
  results.rotation = first.rotation;
  results.force_cutoff = first.force_cutoff;
  const char* track_names[] = {"vel_track", "pos_track", "omega_track", "step_time"};
  HostArray* tracks[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time};
  // Doubles per copy in each track, in the order of track_names and tracks; the three arrays are
  // indexed together and must stay in step.
  const std::int64_t per_copy[] = {3 * kept, 3 * kept, 3 * kept, kept};

  for (const PartFile* p : parts) {
    // A part holds its copies in order, as a run of that many copies.
    const std::int64_t n = p->part.last_copy - p->part.first_copy + 1;
    const LoadedArray& pv = part_result(*p, "Particlevpar", {n, 3});
    const LoadedArray& cg = part_result(*p, "collisionguest", {n, 1});
    const LoadedArray& carry = part_result(*p, "carry_time", {1, n});
    // With M = 0 these stay null and no track is asked of the part; the copying loop below carries
    // the same M > 0 condition, so it does not touch them.
    const LoadedArray* part_tracks[4] = {};
    for (int a = 0; a < 4 && M > 0; ++a)
      part_tracks[a] = &part_result(*p, track_names[a],
                                    a < 3 ? std::vector<std::int64_t>{3, kept, n} : std::vector<std::int64_t>{kept, n});
    const LoadedArray* quat = nullptr;
    // The orientation and encounter histories have S entries per copy, not kept: the step interval
    // M does not thin them.
    if (orientation) {
      const auto it = p->orientation.find("quat_track");
      if (it == p->orientation.end() || it->second.dims != std::vector<std::int64_t>{4, S, n}) {
        refuse(p->path + ": the orientation history is not 4x" + std::to_string(S) + "x" + std::to_string(n));
      }
      quat = &it->second;
    }
    const LoadedArray* encounter = encounters ? &part_result(*p, kEncounterTrackName, {3, S, n}) : nullptr;
    for (std::int64_t k : p->finished_copies) {
      if (owner[static_cast<std::size_t>(k - 1)] != p) continue;
      // The slot is the position within the part, while k - 1 is the position in the whole run. In
      // a part of copies 4 to 6, n is 3 and copy 5 has slot 1, so its three Particlevpar values
      // lie at 1, 4 and 7.
      const std::int64_t slot = k - p->part.first_copy;  // 0-based
      // A copy that finished has finite results; NaN marks one that did not.
      for (const auto& [name, value] :
           {std::pair<const char*, double>{"Particlevpar", pv.data[static_cast<std::size_t>(slot)]},
            {"Particlevpar", pv.data[static_cast<std::size_t>(slot + n)]},
            {"Particlevpar", pv.data[static_cast<std::size_t>(slot + 2 * n)]},
            {"collisionguest", cg.data[static_cast<std::size_t>(slot)]},
            {"carry_time", carry.data[static_cast<std::size_t>(slot)]}}) {
        // Checked before any of this copy's values are written to the merged record, and the
        // message names the first value found not finite.
        if (!std::isfinite(value)) {
          refuse(p->path + ": copy " + std::to_string(k) + " is among its finished copies, yet its " + name +
                 " is not finite (" + format_number(value) + "); a finished copy has finite results");
        }
      }
      for (std::int64_t c = 1; c <= 3; ++c)
        record.Particlevpar.at(k, c) = pv.data[static_cast<std::size_t>(slot + (c - 1) * n)];
      record.collisionguest.element(k) = cg.data[static_cast<std::size_t>(slot)];
      results.carry_time.data()[k - 1] = carry.data[static_cast<std::size_t>(slot)];
      for (int a = 0; a < 4 && M > 0; ++a) {
        // With kept = 3, a velocity track has 9 doubles per copy: copy 5 of a part starting at
        // copy 4 is read from offset 9 and written at offset 36.
        std::copy_n(part_tracks[a]->data.begin() + per_copy[a] * slot, per_copy[a],
                    tracks[a]->data() + per_copy[a] * (k - 1));
      }
      if (orientation) {
        std::copy_n(quat->data.begin() + 4 * S * slot, 4 * S, results.quat_track.data() + 4 * S * (k - 1));
      }
      if (encounters) {
        std::copy_n(encounter->data.begin() + 3 * S * slot, 3 * S, results.encounter_track.data() + 3 * S * (k - 1));
      }
    }
  }

  // Last, once the parts have passed the checks of their layout (which say
  // more precisely what is wrong): each part's results are those written.
  for (const PartFile* p : parts) {
    // A part that carries no results hash skips this comparison.
    if (!p->results_hash.empty() && p->results_hash != p->results_digest) {
      refuse(p->path + ": its results do not give its results hash " + p->results_hash + " (they give " +
             p->results_digest + "): the part was edited or damaged after it was written");
    }
  }

  // The prologue's lines from the first part, then each copy's from its part.
  std::vector<std::vector<std::string>> copy_lines(static_cast<std::size_t>(K));
  // Lines are first sorted into one list per copy, because the parts may cover copies that
  // interleave. Within a copy the lines keep the order they had in its part.
  for (const PartFile* p : parts) {
    for (std::size_t i = 0; i < p->console.size(); ++i) {
      // line_copies runs parallel to console, giving the copy number of each line, with 0 for
      // lines that belong to no copy. Those are taken from the first part only, so the prologue
      // appears once.
      const double copy = p->part.line_copies[i];
      if (copy == 0) {
        if (p == &first) merged.console.push_back(p->console[i]);
        continue;
      }
      const auto k = static_cast<std::int64_t>(copy);
      // The range test comes first to keep the owner lookup within bounds. Lines of a copy that
      // this part did not finish are dropped: if copy 5 finished in another part, only that part's
      // lines for it are kept.
      if (k >= 1 && k <= K && owner[static_cast<std::size_t>(k - 1)] == p) {
        copy_lines[static_cast<std::size_t>(k - 1)].push_back(p->console[i]);
      }
    }
  }
  // Appended after the prologue lines, in ascending copy order, whichever part each copy came
  // from.
  for (const std::vector<std::string>& lines : copy_lines)
    merged.console.insert(merged.console.end(), lines.begin(), lines.end());
  return merged;
}

}  // namespace quorvant
