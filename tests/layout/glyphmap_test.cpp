// The glyph-keyed map behind the apply indexes and class membership: every
// key put in is found with its value, through the table's growth, and keys
// never put in are not, whatever the spacing of the objects' addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layout/featureset.glyphmap.h"

using namespace qm;

namespace {

// Addresses only: the map never reads through its keys.
const TGlyphCore* Key(uintptr_t aAddress) { return reinterpret_cast<const TGlyphCore*>(aAddress); }

}  // namespace

TEST(GlyphKeyMap, FindsEveryKeyPutInAndNoOther) {
  for (uintptr_t stride : {uintptr_t(8), uintptr_t(48), uintptr_t(4096), uintptr_t(1) << 20}) {
    SCOPED_TRACE(stride);
    TGlyphKeyMap<int32_t> map;
    EXPECT_EQ(map.Find(Key(0x10000)), nullptr);  // empty
    const uintptr_t base = 0x7f0000000000;
    constexpr int32_t kCount = 1000;
    for (int32_t i = 0; i < kCount; ++i) map[Key(base + uintptr_t(i) * 2 * stride)] = i + 1;
    EXPECT_EQ(map.size(), size_t(kCount));
    // Putting a key in again finds its value; nothing is added.
    EXPECT_EQ(map[Key(base)], 1);
    EXPECT_EQ(map.size(), size_t(kCount));
    for (int32_t i = 0; i < kCount; ++i) {
      const int32_t* present = map.Find(Key(base + uintptr_t(i) * 2 * stride));
      ASSERT_NE(present, nullptr) << i;
      EXPECT_EQ(*present, i + 1);
      EXPECT_EQ(map.Find(Key(base + (uintptr_t(i) * 2 + 1) * stride)), nullptr) << i;  // between two keys
    }
    EXPECT_EQ(map.Find(nullptr), nullptr);
    int32_t visited = 0;
    map.ForEach([&](const TGlyphCore*, int32_t& aValue) {
      ++visited;
      aValue = -aValue;
    });
    EXPECT_EQ(visited, kCount);
    EXPECT_EQ(*map.Find(Key(base + 2 * stride)), -2);
  }
  // A null key is a key like any other.
  TGlyphKeyMap<std::vector<int32_t>> lists;
  lists[nullptr].push_back(7);
  lists[Key(0x1000)].push_back(8);
  ASSERT_NE(lists.Find(nullptr), nullptr);
  EXPECT_EQ(*lists.Find(nullptr), std::vector<int32_t>{7});
  EXPECT_EQ(*lists.Find(Key(0x1000)), std::vector<int32_t>{8});
}
