// Variable-size arrays: the growth rule, what growth keeps, ownership, and
// the registration that frees arrays when a call ends in an error.

#include <gtest/gtest.h>

#include <cstdint>

#include "mex/emx_array.hpp"
#include "quorvant/host.hpp"

namespace quorvant::mexrt {
namespace {

// These tests drive the variable-size arrays through their life: init, setting the extents,
// ensuring capacity, and free. The caller writes the new extents into size first and then passes
// the old element count, which says how many elements growth must carry over. Capacity follows one
// doubling rule for all element types, and storage the array does not own is replaced, not freed.
// Arrays made with a context are registered there until they are freed or the context releases
// them; a null context skips the registration.
TEST(EmxGrowth, CapacityFollowsTheDoublingRule) {
  struct Case {
    std::int32_t capacity;
    std::int64_t needed;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0, 1, 16},
      {0, 16, 16},
      {0, 17, 32},
      {20, 120, 160},
      {16, 16, 16},
      {100, 50, 100},
      {1000, 1001, 2000},
      {0, 0, 0},
      {1 << 29, (1 << 29) + 1, 1 << 30},
      {1 << 30, (1 << 30) + 1, INT32_MAX},
      {0, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emx_grown_capacity(c.capacity, c.needed), c.expected) << c.capacity << " -> " << c.needed;
  }
}

TEST(EmxArrayReal, GrowsToTheExtentsAndKeepsTheOldElements) {
  RootContext context;
  EmxArrayReal* a = nullptr;
  emxInit_real_T(&context, &a, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->num_dims, 3);
  EXPECT_EQ(a->capacity, 0);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_TRUE(a->owns_data);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a->size[i], 0);

  a->size[0] = 4;
  a->size[1] = 5;
  a->size[2] = 1;
  // 4 * 5 * 1 = 20 elements are needed; starting from 16, one doubling gives 32. The old count is
  // 0 because nothing has been stored yet.
  emxEnsureCapacity_real_T(a, 0);
  ASSERT_EQ(a->capacity, 32);
  for (int i = 0; i < 20; ++i) a->data[i] = 0.5 * i;
  const double* before = a->data;

  a->size[0] = 3;
  a->size[1] = 10;
  a->size[2] = 4;  // 120 elements
  // 120 elements are needed, so the capacity goes 32, 64, 128. The count of 20 is what the earlier
  // extents held, not the old capacity.
  emxEnsureCapacity_real_T(a, 20);
  EXPECT_EQ(a->capacity, 128);
  // The old address is only compared, never read through. For the two to differ, the new block has
  // to be allocated before the old one is released.
  EXPECT_NE(a->data, before);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a->data[i], 0.5 * i) << i;

  const double* grown = a->data;
  a->size[2] = 2;  // shrinking keeps the storage
  emxEnsureCapacity_real_T(a, 120);
  EXPECT_EQ(a->data, grown);
  EXPECT_EQ(a->capacity, 128);

  emxFree_real_T(&context, &a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(context.references.size(), 0u);
}

TEST(EmxArrayInt32, AViewIsReplacedByOwnedStorageWithoutFreeingTheView) {
  std::int32_t host_storage[4] = {7, 8, 9, 10};
  EmxArrayInt32* a = nullptr;
  emxInit_int32_T(nullptr, &a, 2);
  a->data = host_storage;
  a->owns_data = false;
  // Growth is decided from this field, so a view must state how many elements its storage holds.
  a->capacity = 4;
  a->size[0] = 1;
  a->size[1] = 4;
  emxEnsureCapacity_int32_T(a, 4);  // fits: still the view
  EXPECT_EQ(a->data, host_storage);
  EXPECT_FALSE(a->owns_data);

  a->size[1] = 5;
  // Five elements no longer fit in four. The new capacity is 16 and not 8, because the doubling
  // starts from at least 16.
  emxEnsureCapacity_int32_T(a, 4);
  EXPECT_NE(a->data, host_storage);
  EXPECT_TRUE(a->owns_data);
  EXPECT_EQ(a->capacity, 16);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->data[i], host_storage[i]);
  emxFree_int32_T(nullptr, &a);
  EXPECT_EQ(host_storage[3], 10);  // the view's storage was left alone
}

TEST(EmxArrayReal, GrowsAViewOfTwentyElementsTo160) {
  double host_storage[20];
  for (int i = 0; i < 20; ++i) host_storage[i] = 1.0 + i;
  EmxArrayReal* a = nullptr;
  emxInit_real_T(nullptr, &a, 3);
  a->data = host_storage;
  a->owns_data = false;
  a->capacity = 20;
  a->size[0] = 3;
  a->size[1] = 10;
  a->size[2] = 4;
  // Doubling starts from the view's own capacity: 20, 40, 80, 160. The owned array above needed
  // the same 120 elements but got 128, since it started from 32.
  emxEnsureCapacity_real_T(a, 20);
  EXPECT_EQ(a->capacity, 160);
  EXPECT_TRUE(a->owns_data);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a->data[i], 1.0 + i) << i;
  emxFree_real_T(nullptr, &a);
}

TEST(EmxArrayOneByte, AlwaysTwoDimensionsAndNegativeOldCountCopiesNothing) {
  EmxArrayBoolean* b = nullptr;
  EmxArrayInt8* c = nullptr;
  emxInit_boolean_T(nullptr, &b);
  emxInit_int8_T(nullptr, &c);
  EXPECT_EQ(b->num_dims, 2);
  EXPECT_EQ(c->num_dims, 2);
  c->size[0] = 2;
  c->size[1] = 9;
  // 2 * 9 = 18 elements round up to 32. A negative old count must be taken as nothing to copy.
  emxEnsureCapacity_int8_T(c, -1);
  EXPECT_EQ(c->capacity, 32);
  b->size[0] = 1;
  b->size[1] = 1;
  emxEnsureCapacity_boolean_T(b, 0);
  EXPECT_EQ(b->capacity, 16);
  emxFree_boolean_T(nullptr, &b);
  emxFree_int8_T(nullptr, &c);
  emxFree_int8_T(nullptr, &c);  // a null pointer is left alone
  EXPECT_EQ(c, nullptr);
}

TEST(EmxArrayReal, TooManyElementsIsAnErrorNotALoop) {
  EmxArrayReal* a = nullptr;
  emxInit_real_T(nullptr, &a, 2);
  a->size[0] = 65536;
  a->size[1] = 65536;  // 2^32 elements
  // 2^32 is beyond the largest 32-bit count, and a product taken in 32 bits would wrap to 0 and
  // look like an empty array. After the error the array is unchanged and can still be freed.
  EXPECT_THROW(emxEnsureCapacity_real_T(a, 0), HostError);
  EXPECT_EQ(a->capacity, 0);
  emxFree_real_T(nullptr, &a);
}

TEST(EmxReferences, ArraysStillRegisteredAreReleasedWithTheContext) {
  RootContext context;
  EmxArrayReal* kept = nullptr;
  EmxArrayReal* freed = nullptr;
  EmxArrayInt8* bytes = nullptr;
  emxInit_real_T(&context, &kept, 1);
  emxInit_real_T(&context, &freed, 2);
  emxInit_int8_T(&context, &bytes);
  EXPECT_EQ(context.references.size(), 3u);
  emxFree_real_T(&context, &freed);
  EXPECT_EQ(context.references.size(), 2u);
  // Gives one registered array storage while the other has none, so the release has to cope with
  // both.
  kept->size[0] = 100;
  emxEnsureCapacity_real_T(kept, 0);
  context.references.release_all();  // what an error ending the call does
  // The arrays behind kept and bytes are gone now, so neither pointer may be used or freed after
  // this.
  EXPECT_EQ(context.references.size(), 0u);
}

}  // namespace
}  // namespace quorvant::mexrt
