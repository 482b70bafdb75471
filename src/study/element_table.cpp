// Element and gas tables (values and sources listed in docs/prepare.md).

#include "study/element_table.hpp"

#include <array>
#include <cctype>
#include <cmath>

namespace quorvant::study {

namespace {

// Standard atomic weights: the conventional (abridged) values of the 2021
// table of standard atomic weights. Radii: van der Waals radii of the
// classic compilation of 1964, hydrogen from the 1996 survey of crystal
// contacts (1.10 A), boron, aluminium and calcium from the consistent main-
// group set of 2009 (caesium too); 0 where none is tabulated.
constexpr std::array<ElementData, 24> kElements = {{
    {"H", 1.008, 1.10},   {"Li", 6.94, 1.82},       {"B", 10.81, 1.92},        {"C", 12.011, 1.70},
    {"N", 14.007, 1.55},  {"O", 15.999, 1.52},      {"F", 18.998403162, 1.47}, {"Na", 22.98976928, 2.27},
    {"Mg", 24.305, 1.73}, {"Al", 26.9815384, 1.84}, {"Si", 28.085, 2.10},      {"P", 30.973761998, 1.80},
    {"S", 32.06, 1.80},   {"Cl", 35.45, 1.75},      {"K", 39.0983, 2.75},      {"Ca", 40.078, 2.31},
    {"Fe", 55.845, 0.0},  {"Cu", 63.546, 1.40},     {"Zn", 65.38, 1.39},       {"Se", 78.971, 1.90},
    {"Br", 79.904, 1.85}, {"I", 126.90447, 1.98},   {"He", 4.002602, 1.40},    {"Cs", 132.90545196, 3.43},
}};

// Isotopes named by their own symbol: the mass of the nuclide (2020 atomic
// mass evaluation), the radius and the Lennard-Jones values of the element.
// They are found by symbol only; a mass in an atom table names the element.
struct Isotope {
  ElementData data;
  const char* element;
};
constexpr std::array<Isotope, 1> kIsotopes = {{{{"D", 2.01410177812, 1.10}, "H"}}};

// Element symbols by atomic number, 1 to 83 (index 0 is unused).
constexpr std::array<const char*, 84> kSymbolsByNumber = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As",
    "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho",
    "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi"};

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

const std::vector<GasPreset> kGases = {
    {"He", 4.002602, 0.204956, 2.6e-10},
    {"N2", 28.0134, 1.7403, 3.64e-10},
};

}  // namespace

const ElementData* find_element(std::string_view symbol) {
  for (const ElementData& e : kElements) {
    if (same_letters(e.symbol, symbol)) return &e;
  }
  for (const Isotope& i : kIsotopes) {
    if (same_letters(i.data.symbol, symbol)) return &i.data;
  }
  return nullptr;
}

std::string_view element_of_symbol(std::string_view symbol) {
  for (const Isotope& i : kIsotopes) {
    if (same_letters(i.data.symbol, symbol)) return i.element;
  }
  return symbol;
}

const char* symbol_of_number(long number) {
  if (number < 1 || number >= static_cast<long>(kSymbolsByNumber.size())) return nullptr;
  return kSymbolsByNumber[static_cast<std::size_t>(number)];
}

std::string known_elements_text() {
  std::string text;
  for (const ElementData& e : kElements) {
    if (!text.empty()) text.append(" ");
    text.append(e.symbol);
  }
  for (const Isotope& i : kIsotopes) text.append(" ").append(i.data.symbol);
  return text;
}

const ElementData* element_for_mass(double mass) {
  for (const ElementData& e : kElements) {
    if (std::fabs(e.atomic_weight - mass) < 0.5) return &e;
  }
  return nullptr;
}

const std::vector<LennardJonesEntry>& builtin_lennard_jones() {
  static const std::vector<LennardJonesEntry> table = {
      // helium
      {"H", "He", {1.0414e-22, 2.38}},
      {"C", "He", {2.1469e-22, 3.043}},
      {"N", "He", {2.1469e-22, 3.043}},
      {"O", "He", {2.1469e-22, 3.043}},
      {"F", "He", {1.71436e-22, 2.43}},
      {"Na", "He", {4.45414e-24, 3.5369}},
      {"Si", "He", {2.1629e-22, 3.5}},
      {"S", "He", {2.1629e-22, 3.5}},
      {"Fe", "He", {2.1629e-22, 3.5}},
      // nitrogen
      {"H", "N2", {2.52e-22, 1.8986}},
      {"C", "N2", {5.73e-22, 3.2255}},
      {"N", "N2", {5.27e-22, 3.5719}},
      {"O", "N2", {4.33e-22, 3.0750}},
      {"F", "N2", {3.95e-22, 3.0147}},
      {"Na", "N2", {3.17e-22, 2.9437}},
      {"Si", "N2", {1.1616e-21, 3.5322}},
      {"Fe", "N2", {2.09e-22, 2.9085}},
      {"S", "N2", {9.59e-22, 3.4237}},
      // Elements without a trajectory-method parametrisation. Helium: the
      // element's universal-force-field values (sigma = x / 2^(1/6),
      // epsilon = D) and helium's own (2.576 A, 10.22 K) by the
      // Lorentz-Berthelot rule (sigma the mean, epsilon the geometric mean).
      // Nitrogen: the rule of the entries above, geometric means of the
      // force field's D and x (times 0.93 for Cl, K, Br, I and Cs) with
      // those of N (docs/prepare.md).
      {"Li", "He", {1.5655e-22, 2.3798}},
      {"B", "He", {4.2007e-22, 3.1068}},
      {"Mg", "He", {3.2987e-22, 2.6337}},
      {"P", "He", {5.4681e-22, 3.1353}},
      {"Cl", "He", {4.7174e-22, 3.0462}},
      {"K", "He", {1.8523e-22, 2.9861}},
      {"Ca", "He", {4.8303e-22, 2.8021}},
      {"Cu", "He", {7.0012e-23, 2.8448}},
      {"Zn", "He", {3.4866e-22, 2.5188}},
      {"Br", "He", {4.9605e-22, 3.154}},
      {"I", "He", {5.7648e-22, 3.2925}},
      {"Cs", "He", {2.1004e-22, 3.3001}},
      {"Li", "N2", {2.9e-22, 2.6683}},
      {"B", "N2", {7.77e-22, 3.4440}},
      {"Mg", "N2", {6.1e-22, 2.9624}},
      {"P", "N2", {1.01e-21, 3.4709}},
      {"Cl", "N2", {8.42e-22, 3.2655}},
      {"K", "N2", {3.31e-22, 3.2093}},
      {"Ca", "N2", {8.94e-22, 3.1423}},
      {"Cu", "N2", {1.3e-22, 3.1863}},
      {"Zn", "N2", {6.45e-22, 2.8331}},
      {"Br", "N2", {8.85e-22, 3.3640}},
      {"I", "N2", {1.03e-21, 3.4867}},
      {"Cs", "N2", {3.75e-22, 3.4933}},
  };
  return table;
}

std::optional<LennardJones> find_lennard_jones(const std::vector<LennardJonesEntry>& table, std::string_view element,
                                               std::string_view gas) {
  std::optional<LennardJones> found;
  for (const LennardJonesEntry& entry : table) {
    if (same_letters(entry.element, element) && same_letters(entry.gas, gas)) found = entry.values;
  }
  // An isotope without entries of its own has its element's.
  const std::string_view chemical = element_of_symbol(element);
  if (!found && chemical != element) return find_lennard_jones(table, chemical, gas);
  return found;
}

const GasPreset* find_gas(std::string_view name) {
  for (const GasPreset& g : kGases) {
    if (same_letters(g.name, name)) return &g;
  }
  return nullptr;
}

std::span<const char* const> gas_names() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> list;
    for (const GasPreset& g : kGases) list.push_back(g.name);
    return list;
  }();
  return names;
}

}  // namespace quorvant::study
