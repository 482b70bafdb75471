#pragma once
// The vector widths a pass over an array may run at: the plain loop, AVX
// (four doubles) or AVX-512 (eight), chosen at run time by what the
// processor has. The passes that offer several widths give the same bits at
// each; their tests and benchmarks run every width the processor has.

namespace quorvant {

enum class VectorWidth { plain, avx, avx512 };

// True when the processor runs that width (the plain loop always).
bool vector_width_available(VectorWidth width);

// The widest width the processor runs.
VectorWidth widest_vector_width();

}  // namespace quorvant
