// Fault injection on merge: parts edited after they were written. Each edit
// is a row; merge must refuse it naming the part, and merge the parts as
// written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "faults/faults_support.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// One way to alter a part before merging. The test hands edit the second part to change in place,
// with the first part and the other-seed part as read-only sources to copy from, then merges the
// first part with the result. A non-empty message means that merge must refuse.
struct EditedPartCase {
  const char* name;
  // Edits the second part (copies 3:4 of 4); other_seed is that part run
  // with another seed.
  std::function<void(json& part, const json& first, const json& other_seed)> edit;
  const char* message;  // empty: the parts merge
};
void PrintTo(const EditedPartCase& c, std::ostream* os) { *os << c.name; }

class EditedPart : public ::testing::TestWithParam<EditedPartCase> {};

// json::parse throws on malformed text, so a part that cannot be read fails the test here instead
// of reaching an edit.
json read_json(const std::string& path) { return json::parse(read_file(path)); }

TEST_P(EditedPart, IsRefusedNamingThePart) {
  const EditedPartCase& c = GetParam();
  ScratchFolder folder(std::string("parts_") + c.name);
  const FaultInputs& inputs = FaultInputs::get();
  // Only the seed differs from the default document, and the run below takes the same copies 3:4,
  // so this part can stand in for the second one with results of other inputs.
  const std::string other_params = folder.parameter_file("seed.json", [](json& doc) { doc["seed"] = 12345; });
  const std::string other = (folder / "other.json").string();
  // An assertion and not an expectation: without this file the read of other below could not work.
  ASSERT_EQ(folder.run({"run", other_params, "--copies", "3:4", "--quiet", "--output", other}).exit_code, 0);
  // The shared part is parsed into a local document and the edit is saved under a new name, so the
  // inputs that other cases use stay unchanged.
  json part = read_json(inputs.name("{part2}"));
  c.edit(part, read_json(inputs.name("{part1}")), read_json(other));
  const std::string edited = (folder / "edited.json").string();
  std::ofstream(edited) << part.dump(1);
  const ProgramOutcome o =
      folder.run({"merge", inputs.name("{part1}"), edited, "--quiet", "--output", (folder / "m.json").string()});
  // The unedited row ends here. It shows that parsing a part and writing it again with other
  // spacing does not by itself make merge refuse it, so the refusals in the other rows come from
  // their edits.
  if (std::string(c.message).empty()) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    return;
  }
  EXPECT_EQ(o.exit_code, 2) << o.err;
  // The path must be that of the edited file, which tells it from the intact first part given on
  // the same command line.
  EXPECT_THAT(o.err, HasSubstr(edited));
  EXPECT_THAT(o.err, HasSubstr(c.message));
  EXPECT_FALSE(fs::exists(folder / "m.json"));
}

// Returns a reference into part, so assigning through it edits the document. The non-const
// operator[] adds a missing key instead of failing, so a misspelled result name would add an entry
// and leave the real one as it was.
json& data_of(json& part, const char* result) { return part["results"][result]["data"]; }

const EditedPartCase kEditedPartCases[] = {
    {"unedited", [](json&, const json&, const json&) {}, ""},
    {"other_seed_hash_copied",
     [](json& part, const json& first, const json& other) {
       // The whole document is replaced first and the hash set after it; in the other order the
       // assignment would overwrite the copied hash.
       part = other;
       part["part"]["inputs_hash"] = first["part"]["inputs_hash"];
     },
     "its inputs do not give its inputs hash"},
    {"other_seed_hash_and_results_hash_copied",
     [](json& part, const json& first, const json& other) {
       // Saved before part is overwritten, since this hash exists only in the original second
       // part. The row still expects the message about the inputs.
       const json results_hash = part["part"]["results_hash"];
       part = other;
       part["part"]["inputs_hash"] = first["part"]["inputs_hash"];
       part["part"]["results_hash"] = results_hash;
     },
     "its inputs do not give its inputs hash"},
    {"result_value_edited", [](json& part, const json&, const json&) { data_of(part, "collisionguest")[0] = 1; },
     "its results do not give its results hash"},
    {"step_history_edited", [](json& part, const json&, const json&) { data_of(part, "step_time")[5] = 0.5; },
     "its results do not give its results hash"},
    {"finished_copy_not_finite", [](json& part, const json&, const json&) { data_of(part, "Particlevpar")[1] = "NaN"; },
     "copy 4 is among its finished copies, yet its Particlevpar is not finite"},
    {"finished_copy_not_finite_digest_removed",
     [](json& part, const json&, const json&) {
       // The part holds copies 3 and 4, so index 0 is copy 3 and index 1 is copy 4, as the
       // messages count them.
       data_of(part, "Particlevpar")[0] = "Inf";
       // With the digest gone, no comparison of hashes can account for the refusal; it has to come
       // from the check of the values.
       part["part"].erase("results_hash");
     },
     "copy 3 is among its finished copies, yet its Particlevpar is not finite"},
    {"finished_copy_collisions_not_finite",
     [](json& part, const json&, const json&) {
       // The same check on a second result: index 1 is again copy 4, and the digest is removed for
       // the same reason.
       data_of(part, "collisionguest")[1] = "NaN";
       part["part"].erase("results_hash");
     },
     "copy 4 is among its finished copies, yet its collisionguest is not finite"},
};

INSTANTIATE_TEST_SUITE_P(Merge, EditedPart, ::testing::ValuesIn(kEditedPartCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvant::testing
