// The layout of a MAT-file checked element by element, without the MAT
// library.

#include "io/mat_layout_check.hpp"

#include <cstdint>
#include <cstring>

#include "io/file_errors.hpp"
#include "io/whole_file.hpp"

namespace quorvant {

namespace {

// MAT-file level 5 layout: a 128-byte header, then elements, each a tag of
// two 32-bit words (type, byte count) and its data padded to 8 bytes; a small
// element packs its byte count into the upper half of the type word.
constexpr std::uint32_t kMatMatrix = 14;
constexpr std::uint32_t kMatCompressed = 15;
constexpr std::uint32_t kMatSparseClass = 5;

std::uint32_t word_at(const std::string& bytes, std::size_t at, bool swap) {
  std::uint32_t w = 0;
  std::memcpy(&w, bytes.data() + at, sizeof w);
  return swap ? __builtin_bswap32(w) : w;
}

// The byte count and the first data byte of the element whose tag is at `at`.
struct MatElement {
  std::uint32_t type;
  std::uint64_t count;
  std::size_t data;
};

MatElement element_at(const std::string& bytes, std::size_t at, bool swap) {
  const std::uint32_t tag = word_at(bytes, at, swap);
  if ((tag >> 16) != 0) return {tag & 0xFFFF, tag >> 16, at + 4};  // a small element
  return {tag, word_at(bytes, at + 4, swap), at + 8};
}

std::size_t padded(std::uint64_t count) { return static_cast<std::size_t>(((count + 7) / 8) * 8); }

constexpr std::uint32_t kMatCellClass = 1;
constexpr std::uint32_t kMatStructClass = 2;
constexpr std::uint32_t kMatObjectClass = 3;

// Checks one array element whose data lies in [begin, end): every tag inside
// fits, the extents ask for no more elements than the data could hold, and
// the arrays nested in cells and structs pass the same checks.
void check_mat_array(const std::string& path, const std::string& bytes, std::size_t begin, std::size_t end, bool swap,
                     int depth) {
  auto fail = [&](const char* what) { reject_file(path, std::string("a MAT-file array ") + what); };
  if (depth > 16) fail("is nested too deeply");
  if (end - begin < 16) return;  // an empty array element
  // Array flags: an 8-byte element holding the class in its lowest byte.
  const MatElement flags = element_at(bytes, begin, swap);
  if (flags.count < 4 || flags.data + 4 > end) fail("has bad flags");
  const std::uint32_t array_class = word_at(bytes, flags.data, swap) & 0xFF;
  std::size_t at = flags.data + padded(flags.count);
  auto next_element = [&]() {
    if (at + 8 > end) fail("is shorter than its parts");
    const MatElement e = element_at(bytes, at, swap);
    if (e.count > end - e.data) fail("has a part longer than the array");
    at = e.data + ((e.data == at + 4) ? 4 : padded(e.count));
    return e;
  };
  const MatElement dims = next_element();
  std::uint64_t elements = 1;
  for (std::uint64_t d = 0; d + 4 <= dims.count; d += 4) {
    const std::uint64_t extent = word_at(bytes, dims.data + d, swap);
    elements = extent == 0 ? 0 : (elements > (end - begin) / extent ? (end - begin) + 1 : elements * extent);
  }
  if (array_class == kMatSparseClass) return;
  if (elements > end - begin) fail("has more elements than its data holds");
  next_element();  // the name
  if (array_class == kMatStructClass || array_class == kMatObjectClass) {
    if (array_class == kMatObjectClass) next_element();  // the class name
    next_element();                                      // the length of a field name
    next_element();                                      // the field names
  }
  if (array_class == kMatCellClass || array_class == kMatStructClass || array_class == kMatObjectClass) {
    while (at + 8 <= end) {
      const MatElement part = next_element();
      if (part.type != kMatMatrix) fail("holds a part that is not an array");
      check_mat_array(path, bytes, part.data, part.data + part.count, swap, depth + 1);
    }
  }
}

}  // namespace

void check_mat_layout(const std::string& path) {
  const std::string bytes = read_whole_file(path, "cannot open the file", kMaxResultFileBytes);
  if (bytes.size() < 128) reject_file(path, "not a MAT-file (shorter than its header)");
  // The header ends in the version (0x0100) and "IM" as the writer saw it;
  // without them it is no level-5 MAT-file (the library would try an older
  // layout and allocate whatever its first bytes claim).
  const bool swap = bytes[126] == 'M' && bytes[127] == 'I';
  if (!swap && !(bytes[126] == 'I' && bytes[127] == 'M')) reject_file(path, "not a MAT-file (no level-5 header)");
  const std::uint32_t version = word_at(bytes, 124, false) & 0xFFFF;  // as stored, read little-endian
  if (version != (swap ? 0x0001u : 0x0100u)) {
    reject_file(path, "not a MAT-file of version 5 to 7 (version 7.3 files are not read)");
  }
  for (std::size_t at = 128; at + 8 <= bytes.size();) {
    const std::uint32_t type = word_at(bytes, at, swap);
    const std::uint64_t count = word_at(bytes, at + 4, swap);
    if (count > bytes.size() - at - 8)
      reject_file(path, "a MAT-file element is longer than the file (truncated file?)");
    if (type == kMatMatrix) {
      check_mat_array(path, bytes, at + 8, at + 8 + count, swap, 0);
    } else if (type != kMatCompressed) {
      reject_file(path, "a MAT-file holds an element that is not an array");
    }
    at += 8 + (type == kMatCompressed ? count : padded(count));
  }
}

}  // namespace quorvant
