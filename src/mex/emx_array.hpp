#pragma once
// Variable-size arrays: one record per element type and the exported
// functions that create, grow and free them. The storage comes from the
// host's allocator in the MEX build and from malloc elsewhere.

#include <cstdint>

#include "mex/root_context.hpp"

namespace quorvant::mexrt {

// Every record has the same layout; only the element type differs.
template <typename Element>
struct EmxArray {
  Element* data;          // column-major elements, or null
  std::int32_t* size;     // num_dims extents
  std::int32_t capacity;  // elements the storage holds
  std::int32_t num_dims;
  bool owns_data;  // false: data is a view of storage owned elsewhere
};

using EmxArrayBoolean = EmxArray<bool>;
using EmxArrayInt8 = EmxArray<std::int8_t>;
using EmxArrayInt32 = EmxArray<std::int32_t>;
using EmxArrayReal = EmxArray<double>;

// The capacity the growth rule gives for `needed` elements from `capacity`
// (capacity itself when it suffices).
std::int32_t emx_grown_capacity(std::int32_t capacity, std::int64_t needed);

// Product of the extents (1 for fewer than one dimension).
std::int64_t emx_element_count(const std::int32_t* size, std::int32_t num_dims);

}  // namespace quorvant::mexrt

extern "C" {
void emxInit_boolean_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayBoolean** array);
void emxInit_int8_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayInt8** array);
void emxInit_int32_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayInt32** array,
                     std::int32_t num_dims);
void emxInit_real_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayReal** array,
                    std::int32_t num_dims);

void emxEnsureCapacity_boolean_T(quorvant::mexrt::EmxArrayBoolean* array, std::int32_t old_numel);
void emxEnsureCapacity_int8_T(quorvant::mexrt::EmxArrayInt8* array, std::int32_t old_numel);
void emxEnsureCapacity_int32_T(quorvant::mexrt::EmxArrayInt32* array, std::int32_t old_numel);
void emxEnsureCapacity_real_T(quorvant::mexrt::EmxArrayReal* array, std::int32_t old_numel);

void emxFree_boolean_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayBoolean** array);
void emxFree_int8_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayInt8** array);
void emxFree_int32_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayInt32** array);
void emxFree_real_T(quorvant::mexrt::RootContext* context, quorvant::mexrt::EmxArrayReal** array);
}
