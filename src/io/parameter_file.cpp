// Reading and writing parameter files and writing result files.

#include "quorvant/parameter_file.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

using nlohmann::json;

// Turns parameter files into records that own their arrays, and writes records and run results
// back as JSON text. A table of slots ties input names to record members and shape rules, and
// parsing, copying, setting and formatting go through it. Reading runs from matrix_value through
// check_shape to store; writing a record runs from read_slot to append_matrix_json, and finished
// text goes to write_atomically. Matrices lie column by column in memory but are written row by
// row in parameter files, so both directions convert the order.
constexpr std::int64_t kAny = -1;

// How one input is held in the record and which shapes it may take.
struct InputSlot {
  // Serves as the JSON key and as the name in error messages, and must match letter for letter.
  const char* name;
  // Exactly one of the three member pointers is set by the slot builders below. store and
  // read_slot choose their branch by testing which one is not null.
  double ParameterRecord::*scalar = nullptr;
  ArrayView ParameterRecord::*view = nullptr;
  MutableArrayView ParameterRecord::*mutable_view = nullptr;
  // An exact extent and an upper bound are tested independently, and kAny switches off the one it
  // stands in.
  std::int64_t exact_rows = kAny, exact_cols = kAny;  // kAny: variable
  std::int64_t max_rows = kAny, max_cols = kAny;      // kAny: no bound
};

// Fixing the shape at 1x1 is what lets store take the first element of a scalar's data once
// check_shape has passed.
InputSlot scalar_slot(const char* name, double ParameterRecord::*member) {
  InputSlot s{name};
  s.scalar = member;
  s.exact_rows = s.exact_cols = 1;
  return s;
}
// The four extents are plain integers in the order exact rows, exact columns, most rows, most
// columns, so a swap would still compile. For x_x they are kAny, 3, 150000, kAny: up to 150000
// rows of exactly 3 columns.
InputSlot view_slot(const char* name, ArrayView ParameterRecord::*member, std::int64_t exact_rows,
                    std::int64_t exact_cols, std::int64_t max_rows, std::int64_t max_cols) {
  InputSlot s{name};
  s.view = member;
  s.exact_rows = exact_rows;
  s.exact_cols = exact_cols;
  s.max_rows = max_rows;
  s.max_cols = max_cols;
  return s;
}
// Leaves both exact extents at kAny, so a smaller or even empty matrix fits; the arguments are
// upper bounds only.
InputSlot mutable_slot(const char* name, MutableArrayView ParameterRecord::*member, std::int64_t max_rows,
                       std::int64_t max_cols) {
  InputSlot s{name};
  s.mutable_view = member;
  s.max_rows = max_rows;
  s.max_cols = max_cols;
  return s;
}
InputSlot column_slot(const char* name, ArrayView ParameterRecord::*member) {
  return view_slot(name, member, kAny, 1, 150000, kAny);
}

using P = ParameterRecord;

// In input order (the same order as kInputNames).
const std::vector<InputSlot>& input_slots() {
  // Built once on the first call and never changed afterwards, so pointers into it stay valid. A
  // slot's position is also its index in OwnedParameters::storage, and the order here decides
  // which missing input is reported first and how a written file is laid out.
  static const std::vector<InputSlot> slots = {
      scalar_slot("caller", &P::caller),
      scalar_slot("m_w", &P::m_w),
      scalar_slot("threadc", &P::threadc),
      view_slot("DATA_atomsr", &P::DATA_atomsr, kAny, kAny, 150000, 7),
      view_slot("I_minvc", &P::I_minvc, 3, 3, kAny, kAny),
      scalar_slot("T", &P::T),
      view_slot("m", &P::m, 1, kAny, kAny, 10000),
      scalar_slot("mg", &P::mg),
      scalar_slot("dia", &P::dia),
      scalar_slot("omegax", &P::omegax),
      scalar_slot("omegay", &P::omegay),
      scalar_slot("omegaz", &P::omegaz),
      scalar_slot("ttotal", &P::ttotal),
      view_slot("center_of_mass", &P::center_of_mass, 1, 3, kAny, kAny),
      scalar_slot("density", &P::density),
      view_slot("x_x", &P::x_x, kAny, 3, 150000, kAny),
      scalar_slot("enldom", &P::enldom),
      scalar_slot("velguess", &P::velguess),
      mutable_slot("Particlevpar", &P::Particlevpar, 256, 3),
      mutable_slot("collisionguest", &P::collisionguest, 256, 256),
      scalar_slot("seed", &P::seed),
      scalar_slot("enhance", &P::enhance),
      view_slot("I_m", &P::I_m, 3, 3, kAny, kAny),
      view_slot("few", &P::few, 1, kAny, kAny, 10000),
      scalar_slot("E_0", &P::E_0),
      column_slot("firstfactor", &P::firstfactor),
      column_slot("secondfactor", &P::secondfactor),
      column_slot("colorvector", &P::colorvector),
      column_slot("charge_value", &P::charge_value),
      scalar_slot("Force_const", &P::Force_const),
      scalar_slot("practdist", &P::practdist),
      scalar_slot("stay_in_box", &P::stay_in_box),
      scalar_slot("t_finalb", &P::t_finalb),
      column_slot("firstfactorb", &P::firstfactorb),
      column_slot("secondfactorb", &P::secondfactorb),
      scalar_slot("Force_constb", &P::Force_constb),
      scalar_slot("mixture", &P::mixture),
      scalar_slot("ninteger", &P::ninteger),
      scalar_slot("EHSS", &P::EHSS),
      scalar_slot("multmax", &P::multmax),
      scalar_slot("maxvel", &P::maxvel),
      scalar_slot("t_step_multi", &P::t_step_multi),
      scalar_slot("vgas", &P::vgas),
      scalar_slot("Twave", &P::Twave),
      view_slot("Efieldmatrix", &P::Efieldmatrix, kAny, kAny, 100, 100),
      scalar_slot("totalspace", &P::totalspace),
      scalar_slot("totaltime", &P::totaltime),
      scalar_slot("frequency", &P::frequency),
      scalar_slot("wavelength", &P::wavelength),
      scalar_slot("timestep", &P::timestep),
      scalar_slot("timestep2", &P::timestep2),
      scalar_slot("to_surface", &P::to_surface),
      scalar_slot("velpotincrease", &P::velpotincrease),
  };
  return slots;
}

// Returns a pointer into the static table, not a copy, because store computes the storage index
// from the slot's address. An unknown name gives nullptr, which callers turn into their own
// message.
const InputSlot* find_slot(const std::string& name) {
  for (const InputSlot& slot : input_slots())
    if (name == slot.name) return &slot;
  return nullptr;
}

[[noreturn]] void fail(const std::string& source, const std::string& message) {
  host_raise_error(kBadInputIdentifier, source + ": " + message);
}

[[noreturn]] void fail_input(const std::string& source, const std::string& name, const std::string& message) {
  fail(source, "input '" + name + "' " + message);
}

std::string size_text(std::int64_t rows, std::int64_t cols) {
  return std::to_string(rows) + "x" + std::to_string(cols);
}

// The shape rule of an input, as text ("3x3", "at most 256x3", ...).
std::string rule_text(const InputSlot& slot) {
  // An exact extent wins over a bound. The slot of x_x gives "<=150000x3", and that of m gives
  // "1x<=10000".
  auto extent = [](std::int64_t exact, std::int64_t max) {
    if (exact != kAny) return std::to_string(exact);
    if (max != kAny) return "<=" + std::to_string(max);
    return std::string("n");
  };
  return extent(slot.exact_rows, slot.max_rows) + "x" + extent(slot.exact_cols, slot.max_cols);
}

// Variable extents have no lower limit, so 0x3 fits x_x while 5x2 does not.
void check_shape(const InputSlot& slot, std::int64_t rows, std::int64_t cols, const std::string& source) {
  const bool rows_ok = (slot.exact_rows == kAny || rows == slot.exact_rows) &&
                       (slot.max_rows == kAny || rows <= slot.max_rows);
  const bool cols_ok = (slot.exact_cols == kAny || cols == slot.exact_cols) &&
                       (slot.max_cols == kAny || cols <= slot.max_cols);
  if (!rows_ok || !cols_ok) {
    fail_input(source, slot.name, "must be " + rule_text(slot) + " (it is " + size_text(rows, cols) + ")");
  }
}

// Integers are converted to double as well. The three strings stand for values JSON numbers cannot
// express, and format_number writes the same spellings, so they survive a write and a read. Case
// counts: "nan" is refused. Both failure calls never return, so no path runs off the end.
double element_value(const json& v, const std::string& source, const std::string& name, const std::string& where) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "NaN") return std::nan("");
    if (s == "Inf") return HUGE_VAL;
    if (s == "-Inf") return -HUGE_VAL;
    fail_input(source, name,
               where + " is the string \"" + s +
                   "\"; only numbers and \"NaN\", \"Inf\", \"-Inf\" are allowed (no complex values)");
  }
  fail_input(source, name,
             where + " is " + std::string(v.type_name()) + ", not a real number (no complex or logical values)");
}

// Size of an empty matrix written as {"size": [r, c]}.
MatrixValue empty_matrix(const json& v, const std::string& source, const std::string& name) {
  const auto it = v.find("size");
  // The tests run from left to right, so the iterator is checked before it is used and the array
  // length before its elements. A negative or fractional extent is not an unsigned number and is
  // refused here, as is an object with a second key.
  if (v.size() != 1 || it == v.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_unsigned() ||
      !(*it)[1].is_number_unsigned()) {
    fail_input(source, name,
               "is an object; only {\"size\": [rows, cols]} (an empty matrix) is allowed (no complex values)");
  }
  MatrixValue m;
  m.rows = (*it)[0].get<std::int64_t>();
  m.cols = (*it)[1].get<std::int64_t>();
  // [0, 3] passes and keeps its 3 columns with no data; [2, 3] would promise six values that are
  // not there.
  if (m.rows * m.cols != 0) {
    fail_input(source, name, "{\"size\": [" + std::to_string(m.rows) + ", " + std::to_string(m.cols) +
                                 "]} is not empty; write the values as a list of rows");
  }
  return m;
}

MatrixValue matrix_value(const json& v, const std::string& source, const std::string& name) {
  if (v.is_object()) return empty_matrix(v, source, name);
  if (!v.is_array()) {
    // A bare number becomes 1x1, the same result as [[5]] for 5, so scalars and arrays share the
    // later steps.
    MatrixValue m{1, 1, {element_value(v, source, name, "the value")}};
    return m;
  }
  // A list without rows cannot tell its number of columns, so the size form is asked for instead.
  // [[]] does pass, as a 1x0 matrix.
  if (v.empty()) fail_input(source, name, "is []; write an empty matrix as {\"size\": [rows, cols]}");
  MatrixValue m;
  m.rows = static_cast<std::int64_t>(v.size());
  for (std::size_t r = 0; r < v.size(); ++r) {
    if (!v[r].is_array()) {
      fail_input(source, name,
                 "must be a list of rows (a 1 x n row is [[a, b, ...]]); element " + std::to_string(r + 1) +
                     " is not a list");
    }
    const auto length = static_cast<std::int64_t>(v[r].size());
    // The first row sets the width that the later rows are compared with.
    if (r == 0) m.cols = length;
    if (length != m.cols) {
      fail_input(source, name,
                 "has rows of unequal length (row 1 has " + std::to_string(m.cols) + " values, row " +
                     std::to_string(r + 1) + " has " + std::to_string(length) + ")");
    }
  }
  // Sized only after the row lengths are known to agree. Element (r, c) goes to r + c * rows: [[1,
  // 2, 3], [4, 5, 6]] is stored as 1, 4, 2, 5, 3, 6, with the 6 at 1 + 2 * 2 = 5. The positions in
  // messages count from 1.
  m.data.resize(static_cast<std::size_t>(m.rows * m.cols));
  for (std::int64_t r = 0; r < m.rows; ++r)
    for (std::int64_t c = 0; c < m.cols; ++c)
      m.data[static_cast<std::size_t>(r + c * m.rows)] =
          element_value(v[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], source, name,
                        "element (" + std::to_string(r + 1) + "," + std::to_string(c + 1) + ")");
  return m;
}

// Stores a matrix in the owned record's storage and points the slot's view at it.
void store(OwnedParameters& owned, const InputSlot& slot, MatrixValue value) {
  ParameterRecord& rec = owned.record;
  if (slot.scalar != nullptr) {
    // Relies on a 1x1 value; at() throws if the data is empty.
    rec.*slot.scalar = value.data.at(0);
    return;
  }
  // One storage entry per array input, found by its place among the inputs.
  const auto& slots = input_slots();
  // Valid only when slot refers to an element of the static table; the address of a copy would
  // give a meaningless index.
  const auto index = static_cast<std::size_t>(&slot - slots.data());
  // Growing the outer vector moves the inner ones, which keep their buffers, so views set earlier
  // still point at their data.
  if (owned.storage.size() != slots.size()) owned.storage.resize(slots.size());
  std::vector<double>& data = owned.storage[index];
  data = std::move(value.data);
  if (data.empty()) data.reserve(1);  // a non-null pointer for empty views
  // The pointer is taken after the move and the reserve, since both can change the buffer. The
  // move also drops the input's former array, so the view has to be set anew each time.
  if (slot.view != nullptr) rec.*slot.view = ArrayView{data.data(), value.rows, value.cols};
  if (slot.mutable_view != nullptr) rec.*slot.mutable_view = MutableArrayView{data.data(), value.rows, value.cols};
}

// The reverse of store: it copies the values out, so the result does not depend on the record's
// arrays. An empty view yields its extents with no data, and its pointer is not read.
MatrixValue read_slot(const ParameterRecord& rec, const InputSlot& slot) {
  if (slot.scalar != nullptr) return MatrixValue{1, 1, {rec.*slot.scalar}};
  const ArrayView v = slot.view != nullptr ? rec.*slot.view : (rec.*slot.mutable_view).view();
  MatrixValue m{v.rows, v.cols, {}};
  if (v.numel() > 0) m.data.assign(v.data, v.data + v.numel());
  return m;
}

// An empty file comes back as an empty string here and is then refused by the JSON parser.
std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) host_raise_error(kBadInputIdentifier, path + ": cannot open the file for reading");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) host_raise_error(kBadInputIdentifier, path + ": cannot read the file");
  return text.str();
}

void append_matrix_json(std::string& out, const MatrixValue& m, const std::string& row_indent) {
  // The size form keeps both extents, which a list of rows could not do for 0x3, and empty_matrix
  // reads it back.
  if (m.rows * m.cols == 0) {
    out += "{\"size\": [" + std::to_string(m.rows) + ", " + std::to_string(m.cols) + "]}";
    return;
  }
  out += "[";
  for (std::int64_t r = 0; r < m.rows; ++r) {
    if (r > 0) out += ",\n" + row_indent;
    out += "[";
    for (std::int64_t c = 0; c < m.cols; ++c) {
      if (c > 0) out += ", ";
      out += format_number(m.data[static_cast<std::size_t>(r + c * m.rows)]);
    }
    out += "]";
  }
  out += "]";
}

// The replace handler puts a replacement character where the text is not valid UTF-8; the default
// handler would throw, and one odd console line would then stop the result file from being
// written.
std::string json_string(const std::string& s) {
  return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes the values as one flat list in memory order, so a reader needs the size to rebuild the
// array. count must be the product of dims, which is not checked here.
void append_result_json(std::string& out, const char* name, const std::vector<std::int64_t>& dims,
                        const double* data, std::size_t count) {
  out += "    " + json_string(name) + ": {\"size\": [";
  for (std::size_t i = 0; i < dims.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(dims[i]);
  }
  out += "], \"data\": [";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += format_number(data[i]);
  }
  out += "]}";
}

// Writes text to a temporary file beside path, then renames it over path.
void write_atomically(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path temporary = target;
  // Staying in the target's folder keeps the rename within one file system, and the process id
  // keeps two processes that write the same path from sharing a temporary file.
  temporary += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) host_raise_error("quorvant:fileError", path + ": cannot create the file");
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closed even after a short write, so the handle is not leaked. The result matters because
  // buffered data may reach the disk only now, and a full disk can show up here first.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(temporary, ec);
    host_raise_error("quorvant:fileError", path + ": cannot write the file");
  }
  // Until this step the old file is untouched; the rename then swaps in the complete text at once.
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    host_raise_error("quorvant:fileError", path + ": cannot replace the file (" + ec.message() + ")");
  }
}

}  // namespace

std::string format_number(double x) {
  // NaN and the infinities are handled first because printf would give bare words that are not
  // valid JSON.
  if (std::isnan(x)) return "\"NaN\"";
  if (std::isinf(x)) return x > 0 ? "\"Inf\"" : "\"-Inf\"";
  if (x == 0 && std::signbit(x)) return "-0.0";  // "-0" would read back as the integer 0
  char buffer[32];
  // Seventeen significant digits bring any finite double back unchanged, at the cost of longer
  // text: 0.1 becomes 0.10000000000000001. The longest result has 24 characters, so the buffer is
  // large enough.
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

OwnedParameters parse_parameters(const std::string& text, const std::string& source) {
  // Duplicate names would silently replace each other; find them while parsing.
  std::string duplicate;
  std::set<std::string> seen;
  const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 limits the watch to the input names themselves. The "size" keys of empty matrices
    // lie one level deeper and may recur. The first repeated name is remembered and reported once
    // parsing has ended.
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      if (!seen.insert(key).second && duplicate.empty()) duplicate = key;
    }
    return true;
  };
  json doc;
  try {
    doc = json::parse(text, watch_keys);
  } catch (const json::parse_error& error) {
    fail(source, std::string("not valid JSON (") + error.what() + ")");
  } catch (const json::exception& error) {
    // A number beyond the range of double (1e400) is not a syntax error.
    fail(source, std::string("holds a value that cannot be read (") + error.what() + ")");
  }
  if (!doc.is_object()) fail(source, "must hold one JSON object with the inputs by their names");
  if (!duplicate.empty()) fail_input(source, duplicate, "is given more than once");

  OwnedParameters owned;
  owned.storage.resize(input_slots().size());
  // Unknown names are looked for before missing ones, so a misspelt "ttotl" is reported as unknown
  // rather than as a missing ttotal.
  for (const auto& [key, value] : doc.items()) {
    if (key == "description") {
      if (!value.is_string()) fail(source, "\"description\" must be a string");
      owned.description = value.get<std::string>();
      continue;
    }
    if (find_slot(key) == nullptr) fail(source, "unknown input name '" + key + "'");
  }
  for (const InputSlot& slot : input_slots()) {
    const auto it = doc.find(slot.name);
    if (it == doc.end()) fail_input(source, slot.name, "is missing");
    MatrixValue m = matrix_value(*it, source, slot.name);
    // Must come before store, which does not check shapes and counts on one value for a scalar.
    check_shape(slot, m.rows, m.cols, source);
    store(owned, slot, std::move(m));
  }
  return owned;
}

OwnedParameters read_parameter_file(const std::string& path) { return parse_parameters(read_text_file(path), path); }

// Gives the copy arrays of its own, so it stays valid when the source record's arrays change or go
// away. The shapes are taken over without a check.
OwnedParameters copy_parameters(const ParameterRecord& record, const std::string& description) {
  OwnedParameters owned;
  owned.description = description;
  owned.storage.resize(input_slots().size());
  for (const InputSlot& slot : input_slots()) store(owned, slot, read_slot(record, slot));
  return owned;
}

void set_matrix_input(OwnedParameters& owned, const std::string& name, MatrixValue value) {
  const InputSlot* slot = find_slot(name);
  if (slot == nullptr) host_raise_error(kBadInputIdentifier, "unknown input name '" + name + "'");
  // Without this test a 2x3 value with four numbers would produce a view that reaches past its
  // data.
  if (static_cast<std::int64_t>(value.data.size()) != value.rows * value.cols) {
    host_raise_error(kBadInputIdentifier, "input '" + name + "': the values do not fill " +
                                              size_text(value.rows, value.cols));
  }
  // The function name takes the place of the file name in the error message.
  check_shape(*slot, value.rows, value.cols, "set_matrix_input");
  store(owned, *slot, std::move(value));
}

// Passes through the same checks as a matrix, so it also works for an array input that allows 1x1,
// such as m, and is refused for x_x, which needs 3 columns.
void set_scalar_input(OwnedParameters& owned, const std::string& name, double value) {
  set_matrix_input(owned, name, MatrixValue{1, 1, {value}});
}

std::string format_parameters(const ParameterRecord& record, const std::string& description) {
  std::string out = "{\n";
  // An empty description is left out, and parse_parameters accepts a file without one.
  if (!description.empty()) out += "  \"description\": " + json_string(description) + ",\n";
  const auto& slots = input_slots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string key = "  " + json_string(slots[i].name) + ": ";
    out += key;
    const MatrixValue m = read_slot(record, slots[i]);
    if (slots[i].scalar != nullptr) {
      out += format_number(m.data[0]);
    } else {
      // The indent is the key's length plus one for the outer bracket, so later rows line up under
      // the first: "x_x" with its quotes, indent and colon takes 9 characters, giving 10 spaces.
      append_matrix_json(out, m, std::string(key.size() + 1, ' '));
    }
    out += i + 1 < slots.size() ? ",\n" : "\n";
  }
  out += "}\n";
  return out;
}

void write_parameter_file(const std::string& path, const ParameterRecord& record, const std::string& description) {
  // The whole text is built before any file is opened, so a failure while formatting leaves
  // nothing on disk.
  write_atomically(path, format_parameters(record, description));
}

std::string format_results(const ParameterRecord& params, const ResultArrays& results,
                           const std::vector<std::string>& console_lines) {
  // Whether every copy finished, and which did (a run may have been stopped).
  std::string finished;
  bool complete = true;
  // Copies are numbered from 1 in the output: flags 1, 0, 1 give complete = false and the list "1,
  // 3". With no flags at all, complete stays true and the list is empty.
  for (std::size_t k = 0; k < results.copy_finished.size(); ++k) {
    if (results.copy_finished[k] == 0) {
      complete = false;
      continue;
    }
    finished += (finished.empty() ? "" : ", ") + std::to_string(k + 1);
  }
  std::string out = "{\n  \"complete\": " + std::string(complete ? "true" : "false") + ",\n";
  out += "  \"finished_copies\": [" + finished + "],\n";
  out += "  \"console\": [";
  for (std::size_t i = 0; i < console_lines.size(); ++i) {
    std::string_view line = console_lines[i];
    // Drops one closing newline, which would otherwise appear as an escape inside the JSON string;
    // newlines within the line are kept.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    out += i > 0 ? ",\n    " : "\n    ";
    out += json_string(std::string(line));
  }
  out += console_lines.empty() ? "],\n" : "\n  ],\n";
  out += "  \"results\": {\n";
  const MutableArrayView& pv = params.Particlevpar;
  const MutableArrayView& cg = params.collisionguest;
  // The first two results are read from params, not from results, because they are in/out inputs.
  // params must therefore be the record whose arrays hold the run's final values.
  append_result_json(out, kResultNames[0], {pv.rows, pv.cols}, pv.data, static_cast<std::size_t>(pv.numel()));
  out += ",\n";
  append_result_json(out, kResultNames[1], {cg.rows, cg.cols}, cg.data, static_cast<std::size_t>(cg.numel()));
  // The order must follow kResultNames from its third entry on, since the loop pairs them by
  // position: created[0] takes name 2 and created[4] takes name 6.
  const HostArray* created[5] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                                 &results.carry_time};
  for (int i = 0; i < 5; ++i) {
    out += ",\n";
    append_result_json(out, kResultNames[static_cast<std::size_t>(i + 2)], created[i]->dims(), created[i]->data(),
                       created[i]->numel());
  }
  out += "\n  }\n}\n";
  return out;
}

void write_result_file(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<std::string>& console_lines) {
  write_atomically(path, format_results(params, results, console_lines));
}

}  // namespace quorvant
