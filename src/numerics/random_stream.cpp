// The per-thread MT19937 streams: seeding, raw outputs and uniform draws.

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numerics/random_internal.hpp"

namespace quorvant {
namespace random_detail {

std::uint32_t seed_word(double seed) {
  std::uint32_t word;
  if (std::isnan(seed) || seed < 0.0) {
    word = 0;
  } else if (seed >= 4294967296.0) {
    word = 4294967295u;
  } else {
    word = static_cast<std::uint32_t>(seed);
  }
  return word == 0 ? 5489u : word;
}

void regenerate(RandomStream& s) {
  constexpr std::uint32_t kUpper = 0x80000000u;
  constexpr std::uint32_t kLower = 0x7FFFFFFFu;
  constexpr std::uint32_t kMatrix = 0x9908B0DFu;
  constexpr int kMiddle = 397;
  auto& w = s.words;
  auto twist = [&](int i, int far) {
    const std::uint32_t y = (w[i] & kUpper) | (w[i + 1] & kLower);
    w[i] = w[far] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  };
  int i = 0;
#if defined(__SSE2__)
  // Four words at a time. Word i reads words i + 1 and i + 397 (or i - 227),
  // which a left-to-right pass has not yet changed (or has already changed),
  // exactly as in the one-word loop, so the state comes out the same.
  const __m128i upper = _mm_set1_epi32(static_cast<int>(kUpper));
  const __m128i lower = _mm_set1_epi32(static_cast<int>(kLower));
  const __m128i matrix = _mm_set1_epi32(static_cast<int>(kMatrix));
  const __m128i one = _mm_set1_epi32(1);
  auto twist4 = [&](int at, int far) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&w[at]));
    const __m128i nxt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&w[at + 1]));
    const __m128i rem = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&w[far]));
    const __m128i y = _mm_or_si128(_mm_and_si128(cur, upper), _mm_and_si128(nxt, lower));
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(y, one), one);
    const __m128i mixed = _mm_xor_si128(_mm_xor_si128(rem, _mm_srli_epi32(y, 1)), _mm_and_si128(odd, matrix));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&w[at]), mixed);
  };
  for (; i + 4 <= kStateWords - kMiddle; i += 4) twist4(i, i + kMiddle);
#endif
  for (; i < kStateWords - kMiddle; ++i) twist(i, i + kMiddle);
#if defined(__SSE2__)
  for (; i + 4 <= kStateWords - 1; i += 4) twist4(i, i + (kMiddle - kStateWords));
#endif
  for (; i < kStateWords - 1; ++i) twist(i, i + (kMiddle - kStateWords));
  const std::uint32_t y = (w[kStateWords - 1] & kUpper) | (w[0] & kLower);
  w[kStateWords - 1] = w[kMiddle - 1] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace random_detail

namespace {
// Each thread's stream. It starts as if seeded with 5489 (set up at compile
// time, so access needs no initialisation guard); every ion copy reseeds it
// before its first draw.
constinit thread_local RandomStream tls_stream = random_detail::seeded_stream(5489u);

#if defined(QUORVANT_DYNAMIC_TLS)
// A module that a host loads at run time cannot count on room in the static
// TLS block, so it reaches the stream through the dynamic loader.
inline RandomStream& stream() { return tls_stream; }
#else
// The library is position-independent, so reaching tls_stream costs a call
// into the dynamic loader. In a program, a small pointer in the static TLS
// block is one load instead; it is set on a thread's first draw.
constinit thread_local RandomStream* tls_stream_ptr __attribute__((tls_model("initial-exec"))) = nullptr;

[[gnu::noinline]] RandomStream& first_use() {
  tls_stream_ptr = &tls_stream;
  return tls_stream;
}

inline RandomStream& stream() {
  RandomStream* s = tls_stream_ptr;
  return s != nullptr ? *s : first_use();
}
#endif
}  // namespace

RandomStream& thread_stream() { return stream(); }

void seed_stream(double seed) { random_detail::init_stream(stream(), random_detail::seed_word(seed)); }

std::uint32_t draw_uint32() { return random_detail::next_word(stream()); }

double draw_uniform() { return random_detail::uniform_from(stream()); }

double draw_normal() { return random_detail::normal_from(stream()); }

namespace {
std::size_t row_length(double n) {
  if (!(n >= 1.0)) return 0;  // NaN and n < 1 give an empty row
  return static_cast<std::size_t>(std::trunc(n));
}
}  // namespace

std::vector<double> draw_uniform_row(double n) {
  std::vector<double> row(row_length(n));
  RandomStream& s = stream();
  for (double& v : row) v = random_detail::uniform_from(s);
  return row;
}

std::vector<double> draw_normal_row(double n) {
  std::vector<double> row(row_length(n));
  RandomStream& s = stream();
  for (double& v : row) v = random_detail::normal_from(s);
  return row;
}

}  // namespace quorvant
