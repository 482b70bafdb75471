// Variable-size arrays: creation, growth by doubling, and release.
//
// Exports that differ only in the element type share one body (a template
// over the element type).

#include "mex/emx_array.hpp"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "quorvant/host.hpp"

#if defined(QUORVANT_EMX_HOST_ALLOCATOR)
#include "mex.h"
#else
#include <cstdlib>
#endif

namespace quorvant::mexrt {

namespace {

// Implements the exported init, ensure and free functions with one template body each. Init makes
// a record with zero extents and no elements; the caller then writes the new extents into size and
// calls ensure with the old element count before using data. Given a context, init also registers
// the record there with its release function, and free takes it off again. Allocation and release
// switch on the same macro, so memory goes back to the allocator it came from.
void* allocate_bytes(std::size_t bytes) {
#if defined(QUORVANT_EMX_HOST_ALLOCATOR)
  return mxMalloc(bytes == 0 ? 1 : bytes);  // the host reports a failure itself
#else
  // malloc(0) may return null, so at least one byte is requested and null can only mean failure.
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
#endif
}

void free_bytes(void* p) {
#if defined(QUORVANT_EMX_HOST_ALLOCATOR)
  mxFree(p);
#else
  std::free(p);
#endif
}

// One body per operation, for every element type.
template <typename Element>
void free_record(void* object) {
  auto* array = static_cast<EmxArray<Element>*>(object);
  // A view's elements stay with their owner; the extents and the record itself belong to the array
  // either way.
  if (array->owns_data && array->data != nullptr) free_bytes(array->data);
  free_bytes(array->size);
  free_bytes(array);
}

template <typename Element>
void init_body(RootContext* context, EmxArray<Element>** slot, std::int32_t num_dims) {
  auto* array = static_cast<EmxArray<Element>*>(allocate_bytes(sizeof(EmxArray<Element>)));
  // A negative count is treated as zero dimensions, for which the element count is 1, the empty
  // product.
  const std::int32_t dims = num_dims < 0 ? 0 : num_dims;
  array->data = nullptr;
  array->num_dims = dims;
  array->size = static_cast<std::int32_t*>(allocate_bytes(sizeof(std::int32_t) * static_cast<std::size_t>(dims)));
  for (std::int32_t i = 0; i < dims; ++i) array->size[i] = 0;
  array->capacity = 0;
  array->owns_data = true;
  *slot = array;
  // Registered last, when every field that free_record reads has been set.
  if (context != nullptr) context->references.push(array, &free_record<Element>);
}

template <typename Element>
void ensure_body(EmxArray<Element>* array, std::int32_t old_numel) {
  // The extents already hold the new shape here, so old_numel is the only trace of how many
  // elements to keep. Storage never shrinks: a smaller shape returns at once with data untouched.
  const std::int64_t needed = emx_element_count(array->size, array->num_dims);
  if (needed <= array->capacity) return;
  // Must come before the growth step, which stops at 2^31 - 1 and would return less than needed.
  if (needed > INT32_MAX) {
    host_raise_error("quorvant:emx:tooLarge", "Quorvant: a variable-size array of " + std::to_string(needed) +
                                                  " elements exceeds the largest capacity (2^31 - 1 elements)");
  }
  const std::int32_t capacity = emx_grown_capacity(array->capacity, needed);
  // Elements past old_numel are left uninitialised for the caller to fill.
  auto* storage = static_cast<Element*>(allocate_bytes(static_cast<std::size_t>(capacity) * sizeof(Element)));
  if (array->data != nullptr) {
    if (old_numel > 0) std::memcpy(storage, array->data, static_cast<std::size_t>(old_numel) * sizeof(Element));
    // An outgrown view is copied and its old storage left alone; from here on the array owns its
    // data.
    if (array->owns_data) free_bytes(array->data);
  }
  array->data = storage;
  array->capacity = capacity;
  array->owns_data = true;
}

template <typename Element>
void free_body(RootContext* context, EmxArray<Element>** slot) {
  if (*slot == nullptr) return;
  // Taken off the context first, so that it never holds a pointer to a freed record.
  if (context != nullptr) context->references.remove(*slot);
  free_record<Element>(*slot);
  *slot = nullptr;
}

}  // namespace

std::int64_t emx_element_count(const std::int32_t* size, std::int32_t num_dims) {
  std::int64_t count = 1;
  // Multiplied in 64 bits: 65536 x 65536 gives 2^32, which a 32-bit count could not hold and
  // ensure_body must be able to reject.
  for (std::int32_t i = 0; i < num_dims; ++i) count *= size[i];
  return count;
}

std::int32_t emx_grown_capacity(std::int32_t capacity, std::int64_t needed) {
  if (needed <= capacity) return capacity;
  // Growth starts at 16 and doubles: 40 elements from capacity 0 go 16, 32, 64.
  std::int64_t k = capacity < 16 ? 16 : capacity;
  while (k < needed) {
    // Doubling 2^30 would give 2^31, one more than int32 holds, so the last step goes to INT32_MAX
    // instead.
    if (k < (std::int64_t{1} << 30)) {
      k = 2 * k;
    } else {
      k = INT32_MAX;
      break;  // the largest capacity; the caller rejects larger needs
    }
  }
  return static_cast<std::int32_t>(k);
}

}  // namespace quorvant::mexrt

using namespace quorvant::mexrt;

extern "C" {

void emxInit_boolean_T(RootContext* context, EmxArrayBoolean** array) { init_body(context, array, 2); }
void emxInit_int8_T(RootContext* context, EmxArrayInt8** array) { init_body(context, array, 2); }
void emxInit_int32_T(RootContext* context, EmxArrayInt32** array, std::int32_t num_dims) {
  init_body(context, array, num_dims);
}
void emxInit_real_T(RootContext* context, EmxArrayReal** array, std::int32_t num_dims) {
  init_body(context, array, num_dims);
}

void emxEnsureCapacity_boolean_T(EmxArrayBoolean* array, std::int32_t old_numel) { ensure_body(array, old_numel); }
void emxEnsureCapacity_int8_T(EmxArrayInt8* array, std::int32_t old_numel) { ensure_body(array, old_numel); }
void emxEnsureCapacity_int32_T(EmxArrayInt32* array, std::int32_t old_numel) { ensure_body(array, old_numel); }
void emxEnsureCapacity_real_T(EmxArrayReal* array, std::int32_t old_numel) { ensure_body(array, old_numel); }

void emxFree_boolean_T(RootContext* context, EmxArrayBoolean** array) { free_body(context, array); }
void emxFree_int8_T(RootContext* context, EmxArrayInt8** array) { free_body(context, array); }
void emxFree_int32_T(RootContext* context, EmxArrayInt32** array) { free_body(context, array); }
void emxFree_real_T(RootContext* context, EmxArrayReal** array) { free_body(context, array); }

}  // extern "C"
