/*
 * Exercises the two kinds of glyph list over a document of six glyphs: one that sorts itself by
 * pointer to answer searches, and a plain one that keeps its order. Questions about shared glyphs
 * go through reference counters kept on the glyphs themselves, so one list sets the counters and
 * another reads them. A list can also own its glyphs, in which case removing and extracting differ
 * in who has to free them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphlists.h"

using namespace qm;

namespace {

class GlyphLists : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.BeginUpdate();
    doc.SetGlyphCount(6);
  }
  void TearDown() override { doc.EndUpdate(false); }
  TFontContainer doc;
};

}  // namespace

TEST_F(GlyphLists, IdentitySearchAnswersMembershipWhateverTheOrder) {
  TGlyphListEx list(false);
  for (int i : {4, 1, 3}) list.Add(doc[i]);
  EXPECT_TRUE(list.ExistsEx(doc[3]));
  EXPECT_FALSE(list.ExistsEx(doc[0]));
  // The search reordered the list by identity; Find's index is in that order.
  int32_t index = -1;
  // Find reports the position through its second argument, which is valid only when it returns
  // true; hence the assertion before the list is indexed.
  ASSERT_TRUE(list.Find(doc[1], index));
  EXPECT_EQ(list[index], doc[1]);
  // std::less gives a total order over unrelated pointers, which a plain < does not promise.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), std::less<TGlyphContainer*>()));

  EXPECT_FALSE(list.AddUnique(doc[4]));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.AddUnique(doc[5]));
  EXPECT_TRUE(list.AddUnique(doc[0]));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), std::less<TGlyphContainer*>()));
  list.Add(doc[2]);  // a plain add forgets the order; the next search sorts again
  EXPECT_TRUE(list.ExistsEx(doc[2]));
  EXPECT_FALSE(list.AddUnique(doc[2]));

  const int32_t at = list.IndexOf(doc[2]);
  EXPECT_EQ(list.Remove(doc[2]), at);  // removed, not freed
  EXPECT_FALSE(list.ExistsEx(doc[2]));
  EXPECT_EQ(doc[2]->GlyphIndex(), 2);
  EXPECT_THROW(list.Items(9), EListError);
}

TEST_F(GlyphLists, PlainListsKeepOrderAndAnswerSetQuestionsByCounters) {
  TGlyphContainerList first, second, same;
  for (int i : {0, 1, 2}) first.AddUnique(doc[i]);
  first.AddUnique(doc[1]);
  EXPECT_EQ(first.Count(), 3);
  for (int i : {2, 1, 0}) second.Add(doc[i]);
  EXPECT_FALSE(first.Matches(second));  // same glyphs, other order
  same.Assign(first);
  EXPECT_TRUE(first.Matches(same));
  same.AddUniqueRange(second);
  EXPECT_TRUE(first.Matches(same));

  // Does `other` share a glyph with `first`?
  TGlyphContainerList other;
  other.Add(doc[4]);
  other.Add(doc[5]);
  // The counters belong to the glyphs and not to a list, so the whole document is cleared before
  // one list sets them.
  doc.ClearReferences();
  first.ReferenceGlyphs();
  EXPECT_FALSE(other.IsReferenced());
  // Glyph 2 is the one glyph both lists hold, so it alone turns the answer.
  other.Add(doc[2]);
  EXPECT_TRUE(other.IsReferenced());
  first.ClearReferences();
  EXPECT_FALSE(other.IsReferenced());

  EXPECT_TRUE(first.ValidIndex(2));
  EXPECT_FALSE(first.ValidIndex(3));
  EXPECT_FALSE(first.ValidIndex(-1));
  // Returns the position the glyph had, or -1 once it is gone.
  EXPECT_EQ(first.Remove(doc[1]), 1);
  EXPECT_EQ(first.Remove(doc[1]), -1);
}

TEST_F(GlyphLists, OwningListsFreeWhatTheyHoldAndCutToACount) {
  // Leak-checked: every glyph made here is freed by the list that owns it.
  auto owning = std::make_unique<TGlyphListEx>(true);
  // Release hands each temporary glyph to the list, which must then free it.
  for (int i = 0; i < 4; ++i) owning->Add(doc.CreateTempGlyph().release());
  owning->CutTo(2);
  EXPECT_EQ(owning->Count(), 2);
  // Extracting passes ownership to the caller, whereas Delete below frees the glyph that remains.
  // The extracted one is added back so that the list frees it at the end.
  TGlyphContainer* kept = owning->ExtractAt(0);
  owning->Delete(0);
  EXPECT_TRUE(owning->IsEmpty());
  owning->Add(kept);
  owning->Move(0, 0);
  owning.reset();
}
