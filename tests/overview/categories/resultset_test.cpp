// Rows and result sets: what each kind of row answers, code-point texts,
// hints and group captions.
#include <gtest/gtest.h>

#include "categoriestest.h"
#include <QThread>

#include <atomic>

#include "overview/categories/categories.resultset.h"
#include "support/documentedit.h"
#include "support/testsupport.h"

using namespace qm;

namespace {
class Rows : public qmtest::CategoryTest {};
}  // namespace

// Both sides of the limit are tried: 2500 code points are still written out, and one more gives
// just the number. The runs start at 0x4E00 and 0x10000, so the two glyphs share no character.
TEST_F(Rows, CodePointTextsStopAt2500) {
  TGlyphContainer* big = Add("big");
  TGlyphContainer* bigger = Add("bigger");
  qmtest::Edit(doc, [&] {
    for (int i = 0; i < 2500; ++i) doc.AddCharacter(0x4E00 + i, big->GlyphIndex());
    for (int i = 0; i < 2501; ++i) doc.AddCharacter(0x10000 + i, bigger->GlyphIndex());
  });
  TResultSet rows;
  TRow::Create(rows, big);
  TRow::Create(rows, bigger);
  EXPECT_EQ(rows[0]->RowData()->CodePointsAsString(), big->CodePoints().ToStringEx(false));
  // Consecutive code points are joined into a range, hence the dash.
  EXPECT_TRUE(rows[0]->RowData()->CodePointsAsString().contains(QLatin1Char('-')));
  EXPECT_EQ(rows[1]->RowData()->CodePointsAsString(), "2501 code-points");
}

TEST_F(Rows, GlyphAndCharacterRowsOfOneGlyph) {
  TGlyphContainer* a = Add("a", {0x61});
  TGlyphContainer* unmapped = Add("a.alt");
  TResultSet rows;
  TRow* glyphRow = TRow::Create(rows, a);
  TRow* charRow = TRow::Create(rows, doc.CharacterByCodepoint(0x61));
  TRow* plain = TRow::Create(rows, unmapped);
  // The extra argument makes a colour row, whose data also holds the palette entry.
  TRow* colour = TRow::Create(rows, a, 3);
  EXPECT_EQ(glyphRow->Id(), 0);
  // A glyph row is identified by its glyph index and a character row by its code point, so the ids
  // differ although both show the same glyph.
  EXPECT_EQ(charRow->Id(), 0x61);
  EXPECT_EQ(glyphRow->GlyphIndex(), charRow->GlyphIndex());
  EXPECT_EQ(plain->RowData()->CodePoint(), -1);
  // An unmapped glyph gives a blank, not an empty string.
  EXPECT_EQ(plain->RowData()->CodePointsAsChar(false), " ");
  EXPECT_EQ(charRow->RowData()->CharacterContainer(), doc.CharacterByCodepoint(0x61));
  // The kind of row decides this: a is mapped, yet its glyph row names no character.
  EXPECT_EQ(glyphRow->RowData()->CharacterContainer(), nullptr);
  EXPECT_EQ(dynamic_cast<TRowColorGlyphData*>(colour->RowData())->PaletteEntryIndex(), 3);
  // A new row has -1 until an order number is set.
  EXPECT_EQ(glyphRow->Order(), -1);
  EXPECT_EQ(glyphRow->RowData()->GlyphTagData(), -1);
}

// IsIncomplete depends on the character as well as on the contours, while the check for missing
// outlines on the letter a agrees with it.
TEST_F(Rows, IncompleteAndMissingOutlines) {
  TGlyphContainer* a = Add("a", {0x61});
  TGlyphContainer* space = Add("space", {0x20});
  TGlyphContainer* b = Add("b", {0x62});
  AddSquare(b);
  TResultSet rows;
  for (TGlyphContainer* g : {a, space, b}) TRow::Create(rows, g);
  EXPECT_TRUE(rows[0]->RowData()->IsIncomplete());   // a letter without contours
  EXPECT_FALSE(rows[1]->RowData()->IsIncomplete());  // a blank needs none
  EXPECT_FALSE(rows[2]->RowData()->IsIncomplete());
  EXPECT_TRUE(rows[0]->RowData()->MissingOutlines());
  EXPECT_EQ(rows[2]->RowData()->MasterOutlineType(), TGlyphType::gtSimple);
  EXPECT_EQ(rows[2]->Width(), b->DefaultMetrics()->IntValueAW());
}

TEST_F(Rows, HintsNameTheLayerState) {
  TGlyphContainer* a = Add("a");
  TGlyphContainer* bare = Add("bare");
  bare->Layers().Clear();
  AddSquare(a);
  TResultSet rows;
  TRow::Create(rows, a);
  TRow::Create(rows, bare);
  const TBaseLayer* master = a->Layers().DefaultMaster()->Master();
  EXPECT_EQ(rows[0]->RowData()->GetHint(master), "Glyph #0 - Simple - a");
  EXPECT_EQ(rows[0]->RowData()->GetHint(nullptr), "Glyph #0 - Interpolating - a");
  // The layer passed in belongs to the other glyph. It makes no difference, because a glyph
  // without layers is reported as such first.
  EXPECT_EQ(rows[1]->RowData()->GetHint(master), "Glyph #1 - No Layers - bare");
}

TEST(ResultSetGroups, FirstEntryOfANumberWins) {
  TResultSetGroups groups;
  EXPECT_FALSE(groups.HasGrouping());
  groups.Add(2, QStringLiteral("first"));
  groups.Add(2, QStringLiteral("second"));
  EXPECT_EQ(groups.GetGroupCaption(2), "first");
  // An unknown number gives an empty caption, and the duplicate entry still counts below.
  EXPECT_EQ(groups.GetGroupCaption(5), "");
  EXPECT_EQ(groups.Count(), 2);
}

TEST_F(Rows, AViewLeavesItsRowsAlive) {
  TGlyphContainer* a = Add("a");
  TResultSet owner;
  TRow::Create(owner, a);
  {
    // The inner block destroys the view before the owner's row is read again.
    auto view = TVirtualResultSet::CreateFrom(owner);
    EXPECT_EQ(view->Count(), 1);
  }
  EXPECT_EQ(owner[0]->Name(), "a");  // ASan reports a row freed by the view
  EXPECT_THROW(owner.Items(1), EListError);
}

// The destructor notes the thread it runs on. The old set leaves held at once, but is destroyed
// later on another thread.
TEST_F(Rows, AReplacedSetIsFreedOnTheCollectorsThread) {
  struct Watched : TResultSet {
    explicit Watched(std::atomic<QThread*>& aFreedOn) : fFreedOn(aFreedOn) {}
    ~Watched() override { fFreedOn = QThread::currentThread(); }
    std::atomic<QThread*>& fFreedOn;
  };
  // Must outlive the watched set, whose destructor writes to it from the other thread. Waiting for
  // that write keeps this local alive long enough.
  std::atomic<QThread*> freedOn{nullptr};
  TGlyphContainer* a = Add("a");
  std::unique_ptr<TResultSet> held = std::make_unique<Watched>(freedOn);
  TRow::Create(*held, a);
  ReplaceResultSet(held, std::make_unique<TResultSet>());
  ASSERT_TRUE(qmtest::WaitUntil([&] { return freedOn.load() != nullptr; }));
  EXPECT_NE(freedOn.load(), QThread::currentThread());
  EXPECT_EQ(held->Count(), 0);
}
