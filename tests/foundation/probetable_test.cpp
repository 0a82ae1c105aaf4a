#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "foundation/lists.probetable.h"

using namespace qm;

namespace {

// Keys whose hash is chosen by the test, so probe sequences collide, run
// into each other and wrap round the end of the table. The value is long
// enough to live on the heap, so a slot moved wrongly shows under the
// sanitizers too.
struct TSlot {
  int Key = -1;  // -1: a free slot
  size_t KeyHash = 0;
  std::string Value;
  bool Filled() const { return Key >= 0; }
  size_t Hash() const { return KeyHash; }
};

using TTable = TProbeTable<TSlot>;

std::string ValueOf(int aKey) { return "the value of key " + std::to_string(aKey) + ", on the heap"; }

void Put(TTable& aTable, int aKey, size_t aHash) {
  bool added = false;
  TSlot& slot = aTable.FindOrAdd(aHash, [aKey](const TSlot& s) { return s.Key == aKey; }, added);
  if (!added) return;
  slot.Key = aKey;
  slot.KeyHash = aHash;
  slot.Value = ValueOf(aKey);
}

const TSlot* Get(const TTable& aTable, int aKey, size_t aHash) {
  return aTable.Find(aHash, [aKey](const TSlot& s) { return s.Key == aKey; });
}

// Every key of aExpected is found with its value, and the table holds no other.
void ExpectSame(const TTable& aTable, const std::map<int, size_t>& aExpected) {
  EXPECT_EQ(aTable.Count(), aExpected.size());
  for (const auto& [key, hash] : aExpected) {
    const TSlot* slot = Get(aTable, key, hash);
    ASSERT_NE(slot, nullptr) << key;
    EXPECT_EQ(slot->Value, ValueOf(key));
  }
  size_t seen = 0;
  aTable.ForEach([&](const TSlot& s) {
    ++seen;
    EXPECT_TRUE(aExpected.count(s.Key)) << s.Key;
  });
  EXPECT_EQ(seen, aExpected.size());
}

}  // namespace

TEST(ProbeTable, KeepsEveryKeyFindableThroughAddsAndErasesOfCollidingKeys) {
  // Few hash values, many of them at the table's last slots: long runs that
  // wrap, where an erase must pull later entries back across the end.
  for (const size_t spread : {size_t(1), size_t(3), size_t(64)}) {
    std::mt19937 random(static_cast<unsigned>(spread));
    TTable table;
    std::map<int, size_t> expected;
    auto hashOf = [spread](int aKey) { return size_t(~0ull) - size_t(aKey) % spread; };
    for (int step = 0; step < 3000; ++step) {
      const int key = int(random() % 200);
      if (random() % 3 != 0) {
        Put(table, key, hashOf(key));
        expected.emplace(key, hashOf(key));
      } else if (TSlot* slot = table.Find(hashOf(key), [key](const TSlot& s) { return s.Key == key; })) {
        table.Erase(slot);
        EXPECT_EQ(expected.erase(key), 1u);
      } else {
        EXPECT_EQ(expected.count(key), 0u);
      }
      if (step % 97 == 0) ExpectSame(table, expected);
    }
    ExpectSame(table, expected);
    table.EraseIf([](const TSlot& s) { return s.Key % 2 == 0; });
    std::erase_if(expected, [](const auto& e) { return e.first % 2 == 0; });
    ExpectSame(table, expected);
  }
}

TEST(ProbeTable, AddFindsAKeyFiledAlreadyAndReserveKeepsTheEntries) {
  TTable table;
  EXPECT_EQ(Get(table, 1, 1), nullptr);
  Put(table, 1, 5);
  bool added = true;
  TSlot& again = table.FindOrAdd(5, [](const TSlot& s) { return s.Key == 1; }, added);
  EXPECT_FALSE(added);
  EXPECT_EQ(again.Value, ValueOf(1));
  std::map<int, size_t> expected{{1, 5}};
  for (int key = 2; key < 40; ++key) {
    Put(table, key, size_t(key) * 7);
    expected.emplace(key, size_t(key) * 7);
  }
  table.Reserve(1000);
  ExpectSame(table, expected);
  table.Clear();
  ExpectSame(table, {});
  Put(table, 3, 3);
  ExpectSame(table, {{3, 3}});
}

// Slots that own their value and cannot be copied: growing, erasing and
// clearing must only move them.
TEST(ProbeTable, HoldsSlotsThatCanOnlyBeMoved) {
  struct TOwningSlot {
    std::unique_ptr<int> Key;
    bool Filled() const { return Key != nullptr; }
    size_t Hash() const { return size_t(*Key % 4); }
  };
  TProbeTable<TOwningSlot> table;
  for (int key = 0; key < 50; ++key) {
    bool added = false;
    TOwningSlot& slot = table.FindOrAdd(size_t(key % 4), [key](const TOwningSlot& s) { return *s.Key == key; }, added);
    ASSERT_TRUE(added);
    slot.Key = std::make_unique<int>(key);
  }
  table.Erase(table.Find(1, [](const TOwningSlot& s) { return *s.Key == 1; }));
  EXPECT_EQ(table.Count(), 49u);
  EXPECT_NE(table.Find(1, [](const TOwningSlot& s) { return *s.Key == 49; }), nullptr);
  table.Clear();
  EXPECT_TRUE(table.Empty());
  EXPECT_EQ(table.Find(1, [](const TOwningSlot& s) { return *s.Key == 49; }), nullptr);
}
