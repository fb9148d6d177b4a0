#include "sim/heap.h"

#include <gtest/gtest.h>

#include <set>

namespace zub::sim {
namespace {

constexpr std::uint32_t kBegin = 0x1000, kEnd = 0x2000;

TEST(Heap, BlocksDoNotOverlapAndStayInside) {
  Heap heap(kBegin, kEnd);
  std::set<std::pair<std::uint32_t, std::uint32_t>> blocks;
  for (std::uint32_t size : {1u, 10u, 100u, 3u, 500u}) {
    auto a = heap.allocate(size);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a % 2, 0u);
    EXPECT_GE(*a, kBegin);
    EXPECT_LE(*a + size, kEnd);
    for (auto [b, s] : blocks) EXPECT_TRUE(*a + size <= b || b + s <= *a);
    blocks.insert({*a, size});
  }
}

TEST(Heap, FreedMemoryIsReusedWhole) {
  Heap heap(kBegin, kEnd);
  const std::uint32_t all = heap.freeBytes();
  auto a = heap.allocate(1000), b = heap.allocate(1000), c = heap.allocate(1000);
  ASSERT_TRUE(a && b && c);
  EXPECT_FALSE(heap.allocate(2000));
  EXPECT_TRUE(heap.free(*b));
  EXPECT_TRUE(heap.free(*a));
  EXPECT_TRUE(heap.free(*c));
  EXPECT_EQ(heap.freeBytes(), all);
  EXPECT_TRUE(heap.allocate(all));  // the pieces were joined again
}

TEST(Heap, FreeingWhatWasNotAllocatedFails) {
  Heap heap(kBegin, kEnd);
  auto a = heap.allocate(16);
  ASSERT_TRUE(a);
  EXPECT_FALSE(heap.free(*a + 2));
  EXPECT_TRUE(heap.free(*a));
  EXPECT_FALSE(heap.free(*a));  // twice
}

TEST(Heap, HandlesDerefToTheirBlocksUntilFreed) {
  Heap heap(kBegin, kEnd);
  const std::uint16_t h1 = heap.allocateHandle(100), h2 = heap.allocateHandle(100);
  ASSERT_NE(h1, 0);
  ASSERT_NE(h2, 0);
  EXPECT_NE(h1, h2);
  EXPECT_NE(heap.deref(h1), heap.deref(h2));
  EXPECT_TRUE(heap.freeHandle(h1));
  EXPECT_EQ(heap.deref(h1), 0u);
  EXPECT_FALSE(heap.freeHandle(h1));
  EXPECT_EQ(heap.allocateHandle(0x10000), 0);  // larger than the heap
}

}  // namespace
}  // namespace zub::sim
