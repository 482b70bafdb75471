#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/field.hpp"

namespace quorvant {
namespace {

// A travelling-wave set-up over a rows x cols table.
struct WaveFixture {
  std::vector<double> table;
  ParameterRecord params;

  WaveFixture(int rows, int cols, double (*element)(int, int)) : table(static_cast<std::size_t>(rows * cols)) {
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) table[static_cast<std::size_t>((i - 1) + (j - 1) * rows)] = element(i, j);
    params.Twave = 1;
    params.Efieldmatrix = ArrayView{table.data(), rows, cols};
    params.totaltime = rows;
    params.totalspace = cols;
    params.frequency = 2.0e5;
    params.wavelength = 0.01;
    params.E_0 = -12345.0;
  }
};

double linear_element(int i, int j) { return 100.0 * i + 7.0 * j + 3.0; }
double distinct_element(int i, int j) { return i * 1000.0 + j * j * 1.5; }

TEST(Field, ConstantFieldWhenTravellingWaveIsOff) {
  ParameterRecord params;
  params.E_0 = 1.5e4;
  for (double twave : {0.0, 2.0, 0.999, std::numeric_limits<double>::quiet_NaN()}) {
    params.Twave = twave;  // the table is empty: nothing may be read
    EXPECT_EQ(field_at(params, 3e-6, -0.2), 1.5e4) << twave;
  }
}

TEST(Field, UniformTableGivesItsValueEverywhere) {
  WaveFixture f(6, 4, [](int, int) { return 2500.0; });
  for (double t : {0.0, 1.3e-6, 7.77e-6, 1.0})
    for (double x : {0.0, 0.0031, -0.0457, 12.5}) EXPECT_DOUBLE_EQ(field_at(f.params, t, x), 2500.0) << t << " " << x;
}

TEST(Field, OriginReadsFirstElement) {
  WaveFixture f(5, 3, distinct_element);
  EXPECT_EQ(field_at(f.params, 0.0, 0.0), distinct_element(1, 1));
}

TEST(Field, SamplesExactlyOnTheGrid) {
  // Period 1 s over 5 time samples, wavelength 2 m over 3 space samples:
  // t = 0.25 is row 2, t = 0.5 row 3; x = 1 is column 2.
  WaveFixture f(5, 3, distinct_element);
  f.params.frequency = 1.0;
  f.params.wavelength = 2.0;
  struct Case {
    double t, x;
    int row, col;
  };
  const Case cases[] = {{0.25, 1.0, 2, 2}, {0.5, 1.0, 3, 2}, {0.25, 0.0, 2, 1}, {0.0, 1.0, 1, 2}, {1.5, 3.0, 3, 2}};
  for (const Case& c : cases) EXPECT_EQ(field_at(f.params, c.t, c.x), distinct_element(c.row, c.col)) << c.t;
}

TEST(Field, InterpolatesLinearTableExactlyBetweenSamples) {
  // On a table linear in row and column, bilinear interpolation reproduces
  // the linear function of the fractional row and column positions.
  WaveFixture f(7, 5, linear_element);
  const double period = 1.0 / f.params.frequency;
  for (double tf : {0.1, 0.37, 0.5, 0.93})
    for (double xf : {0.05, 0.41, 0.77}) {
      const double t = (3.0 + tf) * period;
      const double x = (2.0 + xf) * f.params.wavelength;
      const double r = tf * 6.0 + 1.0;
      const double q = xf * 4.0 + 1.0;
      EXPECT_NEAR(field_at(f.params, t, x), 100.0 * r + 7.0 * q + 3.0, 1e-6) << tf << " " << xf;
    }
}

TEST(Field, NegativePositionIsShiftedByAMillionWavelengths) {
  WaveFixture f(4, 9, distinct_element);
  for (double x : {-0.0001, -0.0025, -0.0137, -1.0}) {
    const double t = 1.1e-6;
    EXPECT_EQ(field_at(f.params, t, x), field_at(f.params, t, f.params.wavelength * 1000000.0 + x)) << x;
    // and is periodic: the same phase as one wavelength further on
    EXPECT_NEAR(field_at(f.params, t, x), field_at(f.params, t, x + 2.0 * f.params.wavelength), 1e-6) << x;
  }
}

TEST(Field, SingleSampleAxisReadsFirstRowOrColumn) {
  WaveFixture f(4, 6, distinct_element);
  f.params.totaltime = 1;
  for (double t : {0.0, 1.7e-6, 4.2e-6}) EXPECT_EQ(field_at(f.params, t, 0.0), distinct_element(1, 1)) << t;
  f.params.totalspace = 1;
  for (double x : {0.0, 0.0042, -0.0333}) EXPECT_EQ(field_at(f.params, 2.9e-6, x), distinct_element(1, 1)) << x;
}

TEST(Field, PhaseOutsideTheTableGivesNaNInsteadOfReadingBeyondIt) {
  WaveFixture f(3, 3, distinct_element);
  f.params.totaltime = 10;  // more samples than the table has rows
  EXPECT_TRUE(std::isnan(field_at(f.params, 0.9 / f.params.frequency, 0.0)));
  WaveFixture g(3, 3, distinct_element);
  EXPECT_TRUE(std::isnan(field_at(g.params, std::numeric_limits<double>::quiet_NaN(), 0.0)));
}

}  // namespace
}  // namespace quorvant
