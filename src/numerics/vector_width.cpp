// Which vector widths the processor runs.

#include "numerics/vector_width.hpp"

namespace quorvant {

bool vector_width_available(VectorWidth width) {
  switch (width) {
    case VectorWidth::plain:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case VectorWidth::avx:
      return __builtin_cpu_supports("avx");
    case VectorWidth::avx512:
      return __builtin_cpu_supports("avx512f");
#else
    default:
      return false;
#endif
  }
  return false;
}

// Asks from the widest width down and returns the first one available, so a processor with both
// AVX-512F and AVX gets avx512. The plain loop needs no test because it is available everywhere.
VectorWidth widest_vector_width() {
  if (vector_width_available(VectorWidth::avx512)) return VectorWidth::avx512;
  if (vector_width_available(VectorWidth::avx)) return VectorWidth::avx;
  return VectorWidth::plain;
}

}  // namespace quorvant
