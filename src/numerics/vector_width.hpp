#pragma once
// The vector widths a pass over an array may run at: the plain loop, AVX
// (four doubles) or AVX-512 (eight), chosen at run time by what the
// processor has. The passes that offer several widths give the same bits at
// each; their tests and benchmarks run every width the processor has.
// Inline: the passes ask at every call, and the answer is one load.

namespace quorvant {

enum class VectorWidth { plain, avx, avx512 };

// True when the processor runs that width (the plain loop always).
inline bool vector_width_available(VectorWidth width) {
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

// The widest width the processor runs.
inline VectorWidth widest_vector_width() {
  if (vector_width_available(VectorWidth::avx512)) return VectorWidth::avx512;
  if (vector_width_available(VectorWidth::avx)) return VectorWidth::avx;
  return VectorWidth::plain;
}

}  // namespace quorvant
