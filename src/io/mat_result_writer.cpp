// Result files as MAT-files, written through the MAT library.

#include "io/mat_result_writer.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "io/atomic_write.hpp"
#include "io/file_errors.hpp"
#include "io/mat_file.hpp"
#include "io/result_values.hpp"

namespace quorvant {

namespace {

// A double array variable that points at data owned elsewhere (name may be
// nullptr for a struct field, whose data is then copied).
MatVar double_variable(const char* name, const std::vector<std::int64_t>& extents, const double* data) {
  std::vector<std::size_t> dims;
  for (std::int64_t d : extents) dims.push_back(static_cast<std::size_t>(d < 0 ? 0 : d));
  while (dims.size() < 2) dims.push_back(1);
  const int flags = name == nullptr ? 0 : MAT_F_DONT_COPY_DATA;
  return MatVar(Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, static_cast<int>(dims.size()), dims.data(),
                              const_cast<double*>(data), flags));
}

// The file being written and the names of the variables written to it, in
// their order, for the check of what reads back.
struct MatWriting {
  mat_t* mat;
  std::vector<std::string> names;
};

void write_variable(MatWriting& out, matvar_t* var, const std::string& path, const char* name) {
  if (var == nullptr || Mat_VarWrite(out.mat, var, MAT_COMPRESSION_NONE) != 0) {
    file_error(path, std::string("cannot write the variable ") + name);
  }
  out.names.emplace_back(name);
}

// A char row with its own copy of the text (for a struct field or a cell).
MatVar char_variable(const std::string& text) {
  std::size_t dims[2] = {1, text.size()};
  return MatVar(Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UTF8, 2, dims, const_cast<char*>(text.data()), 0));
}

MatVar text_variable(const std::string& path, const NamedText& text) {
  switch (text.kind) {
    case NamedText::Kind::truth: {
      std::uint8_t value = text.truth ? 1 : 0;
      std::size_t dims[2] = {1, 1};
      return MatVar(Mat_VarCreate(nullptr, MAT_C_UINT8, MAT_T_UINT8, 2, dims, &value, MAT_F_LOGICAL));
    }
    case NamedText::Kind::text:
      return char_variable(text.lines.empty() ? std::string() : text.lines.front());
    case NamedText::Kind::list:
      break;
  }
  std::size_t dims[2] = {1, text.lines.size()};
  MatVar cell(Mat_VarCreate(nullptr, MAT_C_CELL, MAT_T_CELL, 2, dims, nullptr, 0));
  if (!cell) file_error(path, "cannot create the variable summary");
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    MatVar line = char_variable(text.lines[i]);
    if (!line) file_error(path, "cannot create the variable summary");
    // The cell owns the line from here on.
    Mat_VarSetCell(cell.get(), static_cast<int>(i), line.release());
  }
  return cell;
}

// The number of top-level elements of a level-5 MAT-file (a 128-byte header,
// then elements of an 8-byte tag and their data, padded to 8 bytes, in the
// byte order of this machine, as the writer wrote them), or -1 when the
// elements do not end exactly at the end of the file.
long count_whole_elements(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return -1;
  long count = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    long at = 128;
    count = 0;
    while (size >= 128 && at < size) {
      std::uint32_t tag[2] = {0, 0};
      if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(tag, sizeof tag, 1, f) != 1) {
        count = -1;
        break;
      }
      at += 8 + static_cast<long>((tag[1] + 7ULL) / 8 * 8);
      ++count;
    }
    if (size < 128 || at != size) count = -1;
  }
  std::fclose(f);
  return count;
}

// The MAT library does not report every failed write (a full disk among
// them), so the written file is read back before it may replace anything:
// its elements fill it exactly, and its variables are exactly those written.
void check_written_file(const std::string& temporary, const std::string& path, const std::vector<std::string>& names) {
  const std::string unreadable = "cannot write the file: what was written does not read back whole (is the disk full?)";
  if (count_whole_elements(temporary) != static_cast<long>(names.size())) file_error(path, unreadable);
  MatFile mat(Mat_Open(temporary.c_str(), MAT_ACC_RDONLY));
  if (!mat) file_error(path, unreadable);
  std::vector<std::string> found;
  while (MatVar var{Mat_VarReadNextInfo(mat.get())}) {
    found.emplace_back(var->name == nullptr ? "" : var->name);
  }
  if (found != names) file_error(path, unreadable);
}

void write_summary(MatWriting& mat, const std::string& path, const std::vector<NamedValue>& summary,
                   const std::vector<NamedText>& texts) {
  std::vector<const char*> field_names;
  for (const NamedValue& figure : summary) field_names.push_back(figure.name);
  for (const NamedText& text : texts) field_names.push_back(text.name);
  std::size_t one_by_one[2] = {1, 1};
  MatVar record(
      Mat_VarCreateStruct("summary", 2, one_by_one, field_names.data(), static_cast<unsigned>(field_names.size())));
  if (!record) file_error(path, "cannot create the variable summary");
  for (const NamedValue& figure : summary) {
    MatVar field = double_variable(nullptr, {1, 1}, &figure.value);
    if (!field) file_error(path, "cannot create the variable summary");
    // The struct owns the field from here on.
    Mat_VarSetStructFieldByName(record.get(), figure.name, 0, field.release());
  }
  for (const NamedText& text : texts) {
    MatVar field = text_variable(path, text);
    if (!field) file_error(path, "cannot create the variable summary");
    Mat_VarSetStructFieldByName(record.get(), text.name, 0, field.release());
  }
  write_variable(mat, record.get(), path, "summary");
}

void write_all(MatWriting& mat, const std::string& path, const ParameterRecord& params, const ResultArrays& results,
               const std::vector<NamedValue>& summary, const std::vector<NamedText>& texts) {
  for (const ResultValue& result : result_values(params, results)) {
    write_variable(mat, double_variable(result.name, result.dims, result.data).get(), path, result.name);
  }
  if (const std::optional<ResultValue> encounters = encounter_track_value(results)) {
    write_variable(mat, double_variable(encounters->name, encounters->dims, encounters->data).get(), path,
                   encounters->name);
  }
  // Whether every copy finished, and which did (a run may have been stopped).
  std::vector<double> finished;
  for (std::int64_t k : finished_copy_numbers(results)) finished.push_back(static_cast<double>(k));
  const double complete = finished.size() == results.copy_finished.size() ? 1 : 0;
  write_variable(mat, double_variable("complete", {1, 1}, &complete).get(), path, "complete");
  write_variable(
      mat, double_variable("finished_copies", {1, static_cast<std::int64_t>(finished.size())}, finished.data()).get(),
      path, "finished_copies");
  // The rotation scheme by name, when it is not the written one (as in the
  // JSON form).
  if (results.rotation != RotationScheme::written) {
    const std::string scheme = rotation_scheme_name(results.rotation);
    std::size_t text_dims[2] = {1, scheme.size()};
    MatVar rotation(Mat_VarCreate("rotation", MAT_C_CHAR, MAT_T_UTF8, 2, text_dims, const_cast<char*>(scheme.data()),
                                  MAT_F_DONT_COPY_DATA));
    write_variable(mat, rotation.get(), path, "rotation");
  }
  if (results.force_cutoff > 0)
    write_variable(mat, double_variable("force_cutoff", {1, 1}, &results.force_cutoff).get(), path, "force_cutoff");
  if (results.track_every != 1) {
    const double every = static_cast<double>(results.track_every);
    write_variable(mat, double_variable("track_every", {1, 1}, &every).get(), path, "track_every");
  }
  write_summary(mat, path, summary, texts);
}

}  // namespace

void write_mat_results(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<NamedValue>& summary, const std::vector<NamedText>& summary_texts) {
  write_atomically(path, [&](const std::string& temporary) {
    MatFile mat(Mat_CreateVer(temporary.c_str(), "Quorvant simulation results", MAT_FT_MAT5));
    if (!mat) return WriteOutcome::cannot_create;
    MatWriting writing{mat.get(), {}};
    write_all(writing, path, params, results, summary, summary_texts);
    if (Mat_Close(mat.release()) != 0) return WriteOutcome::cannot_write;
    check_written_file(temporary, path, writing.names);
    return WriteOutcome::written;
  });
}

}  // namespace quorvant
