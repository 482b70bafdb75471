#pragma once
// Element data for building a study from a structure file: standard atomic
// weights, hard-sphere radii, the Lennard-Jones values of each element
// against each buffer gas, and the buffer-gas presets. Sources: docs/prepare.md.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::study {

struct ElementData {
  const char* symbol;
  double atomic_weight;       // standard atomic weight (conventional value), u
  double hard_sphere_radius;  // A; 0 when the table has none
};

// The element with this symbol (case-insensitive: "cl", "CL" and "Cl" are
// chlorine), or an isotope of the table by its symbol ("D"), or nullptr.
const ElementData* find_element(std::string_view symbol);

// The element of a symbol: its element for an isotope ("D" is "H"), the
// symbol itself otherwise.
std::string_view element_of_symbol(std::string_view symbol);

// The symbol of atomic number 1 to 83 (H to Bi), whether or not the table
// holds the element; nullptr for any other number.
const char* symbol_of_number(long number);

// The symbols the table holds, space-separated, for messages.
std::string known_elements_text();

// The element whose standard atomic weight lies within 0.5 u of mass, or
// nullptr (an integer mass number identifies the element).
const ElementData* element_for_mass(double mass);

// Lennard-Jones 12-6 values of one element against one gas.
struct LennardJones {
  double epsilon = 0;  // well depth, J
  double sigma = 0;    // zero of the potential, A
};

struct LennardJonesEntry {
  std::string element;  // symbol as in the element table
  std::string gas;      // gas preset name ("He", "N2")
  LennardJones values;
};

// The built-in table (trajectory-method literature values).
const std::vector<LennardJonesEntry>& builtin_lennard_jones();

// Entries for (element, gas); later entries of `table` override earlier ones.
std::optional<LennardJones> find_lennard_jones(const std::vector<LennardJonesEntry>& table, std::string_view element,
                                               std::string_view gas);

// Reads a Lennard-Jones table in CSV: one entry per line,
// `element,gas,epsilon_J,sigma_A`; blank lines and lines starting with '#'
// are skipped, and a first line starting with "element" is a header. A bad
// line raises a HostError (bad input) naming the file and the line.
std::vector<LennardJonesEntry> read_lennard_jones_csv(const std::string& path);
std::vector<LennardJonesEntry> parse_lennard_jones_csv(const std::string& text, const std::string& source);

struct GasPreset {
  const char* name;       // "He", "N2"
  double mass_u;          // molecular mass, u
  double polarisability;  // polarisability volume, A^3
  double diameter;        // hard-sphere (kinetic) diameter, m
};

// The preset with this name (case-insensitive: "he" is helium), or nullptr.
const GasPreset* find_gas(std::string_view name);
// The presets' names as the table writes them ("He", "N2"), for help texts
// and messages.
std::span<const char* const> gas_names();

}  // namespace quorvant::study
