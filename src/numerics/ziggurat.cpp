// The 256-layer ziggurat for standard normal draws.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "numerics/random_internal.hpp"

namespace quorvant {
namespace {

constexpr double kTailStart = 3.65415288536101;          // r, the start of the base layer's tail
constexpr double kTailStartInverse = 0.273661237329758;  // 1/r

struct ZigguratTables {
  std::array<double, 257> x{};
  std::array<double, 257> f{};
};

// The value as stored with 15 significant digits.
double round15(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return std::strtod(text, nullptr);
}

// The layer edges follow the standard construction: the common layer area
// v = r f(r) + integral of f from r to infinity, and going down from the top,
// X[k] = sqrt(-2 ln(v / X[k+1] + f(X[k+1]))). The recurrence runs on the
// unrounded values, starting from X[255] = r; each entry is then stored
// rounded to 15 significant digits. Six rows (0, 1, 2, 254, 255, 256) are
// fixed constants: the recurrence reproduces 254 to 256 to about 1e-13, but
// near the top it amplifies the rounding of r, so rows 1 and 2 are pinned to
// the published values rather than taken from the recurrence.
ZigguratTables build_tables() {
  ZigguratTables t;
  const double r = kTailStart;
  const double fr = std::exp(-(r * r) / 2.0);
  const double tail_area = std::sqrt(std::numbers::pi / 2.0) * std::erfc(r / std::sqrt(2.0));
  const double v = r * fr + tail_area;

  std::array<double, 257> chain{};
  chain[256] = v / fr;
  chain[255] = r;
  for (int k = 254; k >= 1; --k) {
    const double above = chain[k + 1];
    chain[k] = std::sqrt(-2.0 * std::log(v / above + std::exp(-(above * above) / 2.0)));
  }
  chain[0] = 0.0;
  for (int k = 0; k <= 256; ++k) {
    t.x[k] = round15(chain[k]);
    t.f[k] = round15(std::exp(-(chain[k] * chain[k]) / 2.0));
  }

  t.x[0] = 0.0;
  t.f[0] = 1.0;
  t.x[1] = 0.215241895984875;
  t.f[1] = 0.977101701267673;
  t.x[2] = 0.286174591792068;
  t.f[2] = 0.959879091800108;
  t.x[254] = 3.44927829856143;
  t.f[254] = 0.00260907274610216;
  t.x[255] = 3.65415288536101;
  t.f[255] = 0.0012602859304986;
  t.x[256] = 3.91075795952492;
  t.f[256] = 0.000477467764609386;
  return t;
}

// Built once on first use; later calls only read.
const ZigguratTables& tables() {
  static const ZigguratTables t = build_tables();
  return t;
}

}  // namespace

const std::array<double, 257>& ziggurat_x() { return tables().x; }
const std::array<double, 257>& ziggurat_f() { return tables().f; }

namespace random_detail {

double normal_from(RandomStream& s) {
  const ZigguratTables& t = tables();
  for (;;) {
    std::uint32_t w1, w2;
    next_two_words(s, w1, w2);
    const int k = static_cast<int>(w2 >> 24);
    const double bits = static_cast<double>(w1 >> 3) * 16777216.0 + static_cast<double>(w2 & 0xFFFFFFu);
    double x = bits * kTwoPowMinus52 - 1.0;
    x = x * t.x[k + 1];
    if (std::fabs(x) <= t.x[k]) return x;
    if (k < 255) {
      const double u = uniform_from(s);
      if (t.f[k + 1] + u * (t.f[k] - t.f[k + 1]) < std::exp(-0.5 * x * x)) return x;
      continue;
    }
    double tail;
    double e;
    do {
      tail = std::log(uniform_from(s)) * kTailStartInverse;
      e = std::log(uniform_from(s));
    } while (!(-2.0 * e > tail * tail));
    return x < 0.0 ? tail - kTailStart : kTailStart - tail;
  }
}

}  // namespace random_detail
}  // namespace quorvant
