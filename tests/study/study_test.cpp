// Studies built from structures: a three-atom ion against hand values, the
// force-field coefficients against the force they build, and the refusals.

#include "study/study.hpp"
#include "study/study_rules.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "collision/force_field.hpp"
#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"
#include "study/structure_file.hpp"

namespace quorvant::study {
namespace {

using ::testing::HasSubstr;

// H2O+ in the usual water geometry, charges summing to +1.
const char* const kWaterIon = "3\nwater cation\nO 0 0 0 0.2\nH 0.7572 0.5865 0 0.4\nH -0.7572 0.5865 0 0.4\n";

void expect_relative(double actual, double expected, double tolerance, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << what;
}

PreparedStudy prepare_text(const std::string& xyz, StudyOptions options = {}) {
  return prepare_study(parse_xyz(xyz, "ion.xyz"), options);
}

std::string refusal(const std::string& xyz, const StudyOptions& options) {
  try {
    prepare_text(xyz, options);
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), kBadInputIdentifier);
    return error.what();
  }
  ADD_FAILURE() << "accepted";
  return "";
}

// Values worked out by hand (40-digit decimal arithmetic) from the element
// table (O 15.999, H 1.008 u, radii 1.52 and 1.10 A), helium (4.002602 u,
// 0.204956 A^3, 2.6 A), 1 u = 1.66053906660e-27 kg, e = 1.602e-19 C,
// kB = 1.38e-23 J/K, 1/(4 pi eps0) = 8.9875517923e9.
TEST(PrepareStudy, ThreeAtomIonMatchesHandValues) {
  const PreparedStudy study = prepare_text(kWaterIon);
  const ParameterRecord& p = study.inputs.record;
  const double tol = 1e-12;
  EXPECT_EQ(p.caller, 1);
  EXPECT_EQ(p.EHSS, 0);
  expect_relative(p.m_w, 2.9914611284799e-26, tol, "m_w");
  EXPECT_DOUBLE_EQ(study.total_charge, 1.0);

  const double com_y = 0.06563330557868442964;
  ASSERT_EQ(p.DATA_atomsr.rows, 3);
  ASSERT_EQ(p.DATA_atomsr.cols, 5);
  const double expected_atoms[3][5] = {
      {0, -com_y, 0, 1.52, 0.2}, {0.7572, 0.5865 - com_y, 0, 1.10, 0.4}, {-0.7572, 0.5865 - com_y, 0, 1.10, 0.4}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(p.DATA_atomsr.at(i + 1, j + 1), expected_atoms[i][j], 1e-14) << i << j;
  }
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(p.center_of_mass.element(c), 0);

  const double moments[3] = {1.0226669716764031e-47, 1.919379428521617e-47, 2.94204640019802e-47};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (i == j) {
        expect_relative(p.I_m.at(i, i), moments[i - 1], tol, "I_m");
        expect_relative(p.I_minvc.at(i, i), 1 / moments[i - 1], tol, "I_minvc");
      } else {
        EXPECT_LE(std::fabs(p.I_m.at(i, j)), 1e-15 * moments[0]);
        EXPECT_LE(std::fabs(p.I_minvc.at(i, j)), 1e-15 / moments[2]);
      }
    }
  }

  const double first_O = 4.0910498536670376e-78, first_H = 4.542454202403277e-79;
  const double second_O = 6.496455705586772e-135, second_H = 1.6511339047541122e-136;
  ASSERT_EQ(p.firstfactor.numel(), 3);
  ASSERT_EQ(p.secondfactor.numel(), 3);
  expect_relative(p.firstfactor.element(1), first_O, tol, "firstfactor O");
  expect_relative(p.firstfactor.element(2), first_H, tol, "firstfactor H");
  expect_relative(p.secondfactor.element(1), second_O, tol, "secondfactor O");
  expect_relative(p.secondfactor.element(3), second_H, tol, "secondfactor H");
  expect_relative(p.Force_const, 7.112717513082848e-33, tol, "Force_const");
  EXPECT_EQ(p.charge_value.element(1), 0.2);
  EXPECT_EQ(p.charge_value.element(3), 0.4);

  expect_relative(p.mg, 4.002602 * 1.66053906660e-27, tol, "mg");
  expect_relative(p.dia, 2.6e-10, tol, "dia");
  expect_relative(p.density, 0.1626701161631938, tol, "density");
  // The low default field: E/N = 0.99370 Td would heat this ion by 0.5% (Mason-Schamp drift of a cross
  // section pi (3.319051 A)^2 in helium, Wannier), rounded down to 0.5 Td; n = 101325 / (kB 300 K).
  expect_relative(p.E_0, 0.5 * 1e-21 * 2.4474637681159420e25, tol, "E_0");
  EXPECT_EQ(p.T, 300);
  // Extent 2.019051 A (a hydrogen) + 1.3 A, times 1000^(1/5), rounded up to 0.1 A.
  EXPECT_DOUBLE_EQ(p.practdist, 13.3);
  EXPECT_EQ(p.timestep2, 2e-15);
  EXPECT_EQ(p.t_step_multi, 1e-13);
  EXPECT_EQ(p.timestep, 1e-10);
  EXPECT_EQ(p.threadc, 4);
  EXPECT_EQ(p.Particlevpar.rows, 4);
  EXPECT_EQ(p.Particlevpar.cols, 3);
  EXPECT_EQ(p.collisionguest.numel(), 4);
  EXPECT_EQ(p.few.numel(), 300);
  EXPECT_EQ(p.m.numel(), 300);
  EXPECT_EQ(p.mixture, 0);
  EXPECT_THAT(study.inputs.description, HasSubstr("Force_const = alpha e^2/(4 pi eps0 mg)"));
}

TEST(PrepareStudy, HardSphereContactDistanceIsTheIonExtentPlusTheGasRadius) {
  StudyOptions options;
  options.model = IonModel::hard_sphere;
  const ParameterRecord& p = prepare_text(kWaterIon, options).inputs.record;
  EXPECT_EQ(p.EHSS, 1);
  EXPECT_DOUBLE_EQ(p.practdist, 3.4);  // 2.019051 + 1.3, rounded up to 0.1 A
}

// The pair force that the simulation builds from the prepared coefficients
// vanishes at 2^(1/6) sigma, repels inside and attracts outside, with the
// well's strength 24 eps / sigma's scale.
TEST(PrepareStudy, BuiltPairForceHasItsZeroAtTheLennardJonesMinimum) {
  StudyOptions options;
  options.gas = "N2";
  const PreparedStudy study = prepare_text(kWaterIon, options);
  const ParameterRecord& p = study.inputs.record;
  struct Atom {
    int row;
    double epsilon, sigma;  // the effective single-centre pairs of the table's N2 site values
  } atoms[] = {
      {1, single_centre_nitrogen({4.33e-22, 3.0750}).epsilon, single_centre_nitrogen({4.33e-22, 3.0750}).sigma},
      {2, single_centre_nitrogen({2.52e-22, 1.8986}).epsilon, single_centre_nitrogen({2.52e-22, 1.8986}).sigma}};
  for (const Atom& atom : atoms) {
    const std::vector<double> A{p.firstfactor.element(atom.row)}, B{p.secondfactor.element(atom.row)}, q{0}, w{1};
    const GasSpecies species{ArrayView{A.data(), 1, 1}, ArrayView{B.data(), 1, 1}, 0, p.mg};
    const std::vector<double> P{0, 0, 0};
    auto force_x = [&](double r_angstrom) {
      ForceTerms out;
      ForceWork work;
      evaluate_force_field(P, Vec3{r_angstrom * 1e-10, 0, 0}, ArrayView{w.data(), 1, 1}, ArrayView{q.data(), 1, 1},
                           species, out, work);
      return out.F_lj[0];  // the atom sits at -x from the molecule: > 0 pulls back
    };
    const double r0 = std::pow(2.0, 1.0 / 6) * atom.sigma;
    const double scale = 24 * atom.epsilon / (atom.sigma * 1e-10);
    EXPECT_LT(std::fabs(force_x(r0)), 1e-9 * scale) << atom.row;
    EXPECT_GT(force_x(r0 * 0.999), 0.0) << "repulsive inside, atom " << atom.row;
    EXPECT_LT(force_x(r0 * 1.001), 0.0) << "attractive outside, atom " << atom.row;
    // At r = sigma the force is 24 eps / sigma, pushing the molecule away (+x).
    EXPECT_NEAR(force_x(atom.sigma), scale, 1e-9 * scale);
  }
}

TEST(PrepareStudy, ChargesFromTheFileOrSpreadFromTheOption) {
  const std::string uncharged = "3\nw\nO 0 0 0\nH 0.7572 0.5865 0\nH -0.7572 0.5865 0\n";
  StudyOptions options;
  EXPECT_THAT(refusal(uncharged, options), HasSubstr("ion.xyz gives no charges: give the ion's total charge with "
                                                     "--charge"));
  options.charge = 1;
  const ParameterRecord& spread = prepare_text(uncharged, options).inputs.record;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(spread.charge_value.element(i), 1.0 / 3);
    EXPECT_DOUBLE_EQ(spread.DATA_atomsr.at(i, 5), 1.0 / 3);
  }
  options.charge = 2;
  EXPECT_THAT(refusal(kWaterIon, options), HasSubstr("sum to 1 but --charge says 2"));
  options.charge = 0;
  EXPECT_THAT(refusal(uncharged, options), HasSubstr("total charge is 0"));
}

TEST(PrepareStudy, SingularTensorIsAnErrorOnlyForTheRotatingIon) {
  const std::string one_atom = "1\nsodium\nNa 0 0 0 1\n";
  const std::string linear = "3\nlinear\nO -1.16 0 0 0.3\nC 0 0 0 0.4\nO 1.16 0 0 0.3\n";
  for (IonModel model : {IonModel::hard_sphere, IonModel::trajectory}) {
    StudyOptions options;
    options.model = model;
    EXPECT_THAT(refusal(one_atom, options), HasSubstr("singular (a single atom)"));
    EXPECT_THAT(refusal(linear, options), HasSubstr("singular (a linear ion)"));
  }
  StudyOptions sphere;
  sphere.model = IonModel::sphere;
  const ParameterRecord& p = prepare_text(one_atom, sphere).inputs.record;
  EXPECT_EQ(p.caller, 0);
  // A solid sphere of the ion's extent (the sodium radius 2.27 A).
  const double moment = 0.4 * p.m_w * 2.27e-10 * 2.27e-10;
  expect_relative(p.I_m.at(2, 2), moment, 1e-12, "I_m");
  expect_relative(p.I_minvc.at(3, 3), 1 / moment, 1e-12, "I_minvc");
  EXPECT_DOUBLE_EQ(p.practdist, 3.6);  // 2.27 + 1.3
}

TEST(PrepareStudy, MissingLennardJonesValuesNameTheElement) {
  // Selenium has no built-in values.
  const std::string selenide = "3\nc\nC 0 0 0 0.5\nSe 1.77 0 0 0.25\nH -0.5 0.9 0.1 0.25\n";
  StudyOptions options;
  const std::string message = refusal(selenide, options);
  EXPECT_THAT(message, HasSubstr("no Lennard-Jones values for element Se against He"));
  EXPECT_THAT(message, HasSubstr("--lj FILE"));
  options.lennard_jones.push_back({"Se", "He", {3e-22, 3.2}});
  const PreparedStudy ok = prepare_text(selenide, options);
  expect_relative(ok.inputs.record.firstfactor.element(2), 24 * 3e-22 * std::pow(3.2e-10, 6), 1e-12, "Se");
  StudyOptions hard;
  hard.model = IonModel::hard_sphere;
  const PreparedStudy noted = prepare_text(selenide, hard);
  ASSERT_FALSE(noted.notes.empty());
  EXPECT_THAT(noted.notes[0], HasSubstr("Se"));
  EXPECT_EQ(noted.inputs.record.firstfactor.element(2), 0);
}

TEST(PrepareStudy, MixtureFillsTheSecondSpeciesColumns) {
  StudyOptions options;
  options.second_gas = "N2";
  options.second_fraction = 0.1;
  const ParameterRecord& p = prepare_text(kWaterIon, options).inputs.record;
  const double he = 4.002602 * 1.66053906660e-27, n2 = 28.0134 * 1.66053906660e-27;
  EXPECT_EQ(p.mixture, 1);
  EXPECT_EQ(p.ninteger, 30);
  expect_relative(p.m.element(1), n2, 1e-12, "m(1)");
  expect_relative(p.m.element(30), n2, 1e-12, "m(30)");
  expect_relative(p.m.element(31), he, 1e-12, "m(31)");
  expect_relative(p.mg, he, 1e-12, "mg");
  expect_relative(p.Force_constb, 8.629301234670945e-33, 1e-12, "Force_constb");
  // Nitrogen's site values (O 4.33e-22 J, 3.0750 A; H 2.52e-22 J, 1.8986 A) as
  // their effective single-centre pair.
  const LennardJones o = single_centre_nitrogen({4.33e-22, 3.0750}), h = single_centre_nitrogen({2.52e-22, 1.8986});
  expect_relative(p.firstfactorb.element(1), 24 * o.epsilon * std::pow(o.sigma * 1e-10, 6), 1e-12, "firstfactorb O");
  expect_relative(p.secondfactorb.element(2), 48 * h.epsilon * std::pow(h.sigma * 1e-10, 12), 1e-12, "secondfactorb H");
  // The density of the mixture: n times the mean molecule mass.
  expect_relative(p.density, 2.447463768115942e25 * (270 * he + 30 * n2) / 300, 1e-12, "density");
}

TEST(PrepareStudy, ConditionsAndCounts) {
  StudyOptions options;
  options.temperature = 500;
  options.pressure = 2000;
  options.field = 1.5e4;
  options.copies = 7;
  options.time_ns = 25;
  options.gas_count = 50;
  options.seed = 3;
  const ParameterRecord& p = prepare_text(kWaterIon, options).inputs.record;
  expect_relative(p.density, 2000 * (4.002602 * 1.66053906660e-27) / (1.38e-23 * 500), 1e-12, "density");
  EXPECT_EQ(p.E_0, 1.5e4);
  EXPECT_EQ(p.ttotal, 250);
  EXPECT_EQ(p.threadc, 7);
  EXPECT_EQ(p.Particlevpar.rows, 7);
  EXPECT_EQ(p.collisionguest.numel(), 7);
  EXPECT_EQ(p.few.numel(), 50);
  EXPECT_EQ(p.seed, 3);
  // A hotter, thinner gas: faster molecules, a finer trajectory step.
  EXPECT_EQ(p.timestep2, 1e-15);
  options.time_ns = 1e7;  // the longest study: as many steps as --steps allows
  EXPECT_EQ(prepare_text(kWaterIon, options).inputs.record.ttotal, static_cast<double>(kMaxSteps));
}

// The field force pushes the ion with one elementary charge: an ion of charge
// z feels the field E when E_0 = |z| E, for --field and --reduced-field alike.
TEST(PrepareStudy, FieldIsScaledByTheChargeState) {
  const std::string uncharged = "3\nw\nO 0 0 0\nH 0.7572 0.5865 0\nH -0.7572 0.5865 0\n";
  const double n = 101325 / (1.38e-23 * 300);
  struct Case {
    double charge, z;
  } cases[] = {{1, 1}, {2, 2}, {-3, 3}, {0.4, 1}, {2.4, 2}};
  for (const Case& c : cases) {
    StudyOptions options;
    options.charge = c.charge;
    options.reduced_field = 10;
    const PreparedStudy reduced = prepare_text(uncharged, options);
    EXPECT_EQ(reduced.inputs.record.E_0, c.z * (10 * 1e-21 * n)) << c.charge;
    EXPECT_THAT(reduced.inputs.description, HasSubstr("E_0 = |z| * E/N"));
    options.reduced_field.reset();
    options.field = 1.5e4;
    EXPECT_EQ(prepare_text(uncharged, options).inputs.record.E_0, c.z * 1.5e4) << c.charge;
  }
}

// A C/H cluster of `atoms` atoms (every third a carbon) on a cubic lattice of
// `spacing` A, the lattice points nearest the origin, without charges.
std::string cluster_xyz(int atoms, double spacing) {
  struct Point {
    int x, y, z;
    int r2() const { return x * x + y * y + z * z; }
  };
  std::vector<Point> points;
  const int reach = static_cast<int>(std::ceil(std::cbrt(atoms))) + 1;
  for (int x = -reach; x <= reach; ++x)
    for (int y = -reach; y <= reach; ++y)
      for (int z = -reach; z <= reach; ++z) points.push_back({x, y, z});
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.r2() < b.r2(); });
  std::string xyz = std::to_string(atoms) + "\ncluster\n";
  for (int i = 0; i < atoms; ++i) {
    const Point& p = points[static_cast<std::size_t>(i)];
    xyz += std::string(i % 3 == 0 ? "C " : "H ") + std::to_string(p.x * spacing) + " " + std::to_string(p.y * spacing) +
           " " + std::to_string(p.z * spacing) + "\n";
  }
  return xyz;
}

// The trajectory method's lengths and times hold together at every ion size:
// the box holds the interaction sphere (edge L at least 4 practdist), the
// sphere holds the ion's contact distance r_c at least twice (the rule's
// 1000^(1/5) r_c unless the largest box cannot hold that), t_finalb lets a
// slow molecule cross the sphere, the flight step holds 2 t_finalb, and the
// default simulated time stays 100 ns. Small ions keep the flight step of
// 1e-10 s and the 300 molecules.
TEST(PrepareStudy, LengthsAndTimesFitTogetherAtEveryIonSize) {
  struct Case {
    int atoms;
    double spacing;  // A
    const char* gas;
  } cases[] = {{5, 1.5, "He"},   {20, 1.5, "He"},   {50, 1.5, "He"},   {100, 1.5, "He"},  {200, 1.5, "He"},
               {500, 1.5, "He"}, {1000, 1.5, "He"}, {2000, 1.5, "He"}, {5000, 1.5, "He"}, {5, 1.5, "N2"},
               {200, 1.5, "N2"}, {5000, 1.5, "N2"}, {300, 3.0, "He"},  {5000, 3.5, "He"}, {5000, 3.5, "N2"}};
  const double n = 101325 / (1.38e-23 * 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.atoms) + " atoms " + std::to_string(c.spacing) + " A apart in " + c.gas);
    StudyOptions options;
    options.gas = c.gas;
    options.charge = 1;
    const ParameterRecord& p = prepare_text(cluster_xyz(c.atoms, c.spacing), options).inputs.record;
    const double gas_radius = std::string(c.gas) == "He" ? 1.3 : 1.82;
    double extent = 0;
    for (int i = 1; i <= c.atoms; ++i) {
      const double x = p.DATA_atomsr.at(i, 1), y = p.DATA_atomsr.at(i, 2), z = p.DATA_atomsr.at(i, 3);
      extent = std::fmax(extent, std::sqrt(x * x + y * y + z * z) + p.DATA_atomsr.at(i, 4));
    }
    const double r_c = extent + gas_radius;  // A
    const auto molecules = p.few.numel();
    EXPECT_EQ(p.m.numel(), molecules);
    EXPECT_GE(molecules, 300);
    EXPECT_LE(molecules, kMaxGasMolecules);
    const double edge = std::cbrt(static_cast<double>(molecules) / n / 3);  // m
    EXPECT_GE(edge, 4 * p.practdist * 1e-10) << p.practdist;
    EXPECT_GE(p.practdist, 2 * r_c);
    if (molecules < kMaxGasMolecules) {
      EXPECT_GE(p.practdist, r_c * std::pow(1000.0, 0.2) - 1e-9);
    }
    const double mu = p.m_w * p.mg / (p.m_w + p.mg);
    const double slow = 0.25 * std::sqrt(1.38e-23 * 300 / mu);
    EXPECT_GE(p.t_finalb * slow, 2 * p.practdist * 1e-10);
    EXPECT_GE(p.timestep, 2 * p.t_finalb * (1 - 1e-12));
    EXPECT_GE(p.timestep, 1e-10);
    EXPECT_NEAR(p.ttotal * p.timestep, 100e-9, p.timestep);
    if (c.atoms == 5) {
      EXPECT_EQ(p.timestep, 1e-10);
      EXPECT_EQ(p.ttotal, 1000);
      EXPECT_EQ(molecules, 300);
    }
  }
}

// At zero field the summary gives the mobility from the diffusion: a field
// or reduced field of 0 builds a study without a field.
TEST(PrepareStudy, AZeroFieldBuildsAStudyWithoutAField) {
  for (const bool reduced : {true, false}) {
    SCOPED_TRACE(reduced ? "--reduced-field 0" : "--field 0");
    StudyOptions options;
    (reduced ? options.reduced_field : options.field) = 0.0;
    const PreparedStudy study = prepare_text(kWaterIon, options);
    EXPECT_EQ(study.inputs.record.E_0, 0);
    EXPECT_EQ(study.inputs.record.Twave, 0);
  }
}

TEST(PrepareStudy, RefusesImpossibleConditions) {
  struct Case {
    std::function<void(StudyOptions&)> change;
    const char* message;
  } cases[] = {
      {[](StudyOptions& o) { o.temperature = 0; }, "--temperature must be a positive"},
      {[](StudyOptions& o) { o.pressure = -1; }, "--pressure must be a positive"},
      {[](StudyOptions& o) { o.reduced_field = NAN; },
       "--reduced-field must be a finite number of townsend, 0 or more"},
      {[](StudyOptions& o) { o.field = -1; }, "--field must be a finite number of V/m, 0 or more (it is -1)"},
      {[](StudyOptions& o) { o.gas = "Ar"; }, "unknown gas 'Ar'"},
      {[](StudyOptions& o) { o.copies = 300; }, "--copies must lie between 1 and 256"},
      {[](StudyOptions& o) { o.gas_count = 5; },
       "raise --gas-count to at least 12 or give a --practdist of at most 10.2 A"},
      {[](StudyOptions& o) { o.steps = kMaxSteps + 1; }, "--steps must lie between 1 and 100000000"},
      // Far beyond what a step count can hold: refused, not cast.
      {[](StudyOptions& o) { o.time_ns = 1e20; }, "option --time 1e+20 ns needs 1e+21 flight steps"},
      {[](StudyOptions& o) { o.time_ns = 1.0000001e7; }, "more than the 100000000 that --steps allows"},
      {[](StudyOptions& o) {
         o.second_gas = "N2";
         o.second_fraction = 1.5;
       },
       "strictly between 0 and 1"},
  };
  for (const Case& c : cases) {
    StudyOptions options;
    c.change(options);
    EXPECT_THAT(refusal(kWaterIon, options), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorvant::study
