#pragma once
// Per-thread MT19937 random streams with uniform and ziggurat normal draws.
// Every operation acts on the calling thread's stream.

#include <array>
#include <cstdint>
#include <vector>

namespace quorvant {

struct RandomStream {
  // Words 0..623: MT19937 state; word 624: position (state words consumed
  // since the last regeneration, 1..624).
  std::array<std::uint32_t, 625> words{};
};

// The calling thread's stream (thread-local, no lock).
RandomStream& thread_stream();

// Converts the seed to a 32-bit word (NaN and negatives -> 0, >= 2^32 ->
// 4294967295, else truncation; 0 -> 5489) and re-initialises the stream.
void seed_stream(double seed);
// Next tempered 32-bit output of the calling thread's stream.
std::uint32_t draw_uint32();
// One value in (0, 1), a multiple of 2^-53.
double draw_uniform();
// One standard normal value (256-layer ziggurat).
double draw_normal();
// 1 x fix(n) rows (empty when n < 1), filled in index order.
std::vector<double> draw_uniform_row(double n);
std::vector<double> draw_normal_row(double n);

// The ziggurat tables X[0..256] and F[0..256].
const std::array<double, 257>& ziggurat_x();
const std::array<double, 257>& ziggurat_f();

}  // namespace quorvant
