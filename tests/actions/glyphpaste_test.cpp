// Glyphs pasted from a glyph exchange block written from DejaVu Sans itself,
// into the selection, by name and as new glyphs; every paste is undone to the
// FONT block from before and redone to the one after. The block comes from
// outside: damaged blocks are refused before anything changes.
#include <gtest/gtest.h>

#include <cmath>

#include "actions/fontactions.glyphpaste.h"
#include "actiontestlayers.h"
#include "fontmanager/glyphexchangeblock.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"

using namespace qm;
using namespace qmtest;

namespace {

// GoogleTest builds a new fixture for every test, so each one starts from a freshly opened font
// and may rename, fill or append glyphs without disturbing the others.
class GlyphPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // The index is a position looked up by the glyph's current name, so the name must exist at the
  // moment of the call; a test that renames glyphs has to ask for the new name.
  int32_t Index(const char* aName) { return h.Glyph(QString::fromLatin1(aName))->GlyphIndex(); }
  // The glyphs go into the block in the order of the names, and what comes back is bytes, not
  // links to the font. A test can rename or overwrite the glyphs afterwards and the block still
  // describes them as they were.
  QByteArray Block(std::initializer_list<const char*> aNames) {
    std::vector<TGlyphContainer*> glyphs;
    for (const char* name : aNames) glyphs.push_back(h.Glyph(QString::fromLatin1(name)));
    TMemoryStream stream;
    WriteGlyphExchangeBlock(h.Doc(), glyphs, nullptr, stream);
    return stream.Bytes();
  }
  // The action keeps the address of the stream, so the caller's stream must outlive it. Tests that
  // need other settings, such as a scale, change the returned action before running it.
  std::unique_ptr<TActionFontGlyphsFromStream> Paste(TMemoryStream& aBlock, TPasteDestination aDestination,
                                                      TGlyphPropertyFlags aFlags = kOutlines) {
    auto action = std::make_unique<TActionFontGlyphsFromStream>(&h.Doc(), TActionType::atFontGlyphsFromStream,
                                                                TSelectionTarget::stFont);
    action->SetName(QStringLiteral("Paste"));
    // Some tests paste the same stream more than once; rewinding here makes every paste start at
    // the block's first byte, wherever the last read stopped.
    aBlock.SetPosition(0);
    action->StreamGlyphData = &aBlock;
    action->SameFont = true;
    action->PasteDestination = aDestination;
    action->GlyphPropertyFlags = aFlags;
    return action;
  }
  QStringList Shape(int32_t aIndex) { return Outline(h.Doc().Items(aIndex)->Layers().DefaultMaster()); }
  // Redoes the harness's last undo so the test reads the state after the paste.
  void Redo() { h.Manager.PerformRedo(); }

  static inline const TGlyphPropertyFlags kOutlines{TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpOutline,
                                                    TGlyphPropertyFlag::gpMetrics};
  TActionHarness h;
};

TEST_F(GlyphPaste, IntoTheSelection) {
  const QStringList a = Shape(Index("A"));
  TMemoryStream one(Block({"A"}));
  // One glyph onto five selected fills all five.
  h.Select({Index("B"), Index("C"), Index("D"), Index("E"), Index("F")});
  auto fill = Paste(one, TPasteDestination::pdSelection);
  ASSERT_TRUE(h.RoundTrip(*fill).Changed());
  Redo();
  for (const char* name : {"B", "C", "D", "E", "F"}) EXPECT_EQ(Shape(Index(name)), a) << name;
  EXPECT_EQ(h.SelectedIndexes().size(), 5u);

  // Five onto one fills it and the four glyphs after it.
  const int32_t first = Index("a");
  std::vector<QStringList> shapes;
  for (const char* name : {"H", "I", "J", "K", "L"}) shapes.push_back(Shape(Index(name)));
  TMemoryStream five(Block({"H", "I", "J", "K", "L"}));
  h.Select({first});
  auto run = Paste(five, TPasteDestination::pdSelection);
  ASSERT_TRUE(h.RoundTrip(*run).Changed());
  Redo();
  // The targets run by glyph index from "a", whatever the glyphs there are called: entry 3, the
  // outline of K, must land on first + 3.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Shape(first + i), shapes[size_t(i)]) << i;

  // Three onto five fills the first three, keeps them selected and leaves the rest.
  const QStringList q = Shape(Index("q")), r = Shape(Index("r"));
  // If q already had the outline of J, a paste that ran on and repeated its last glyph would go
  // unnoticed below.
  ASSERT_NE(q, shapes[2]);
  TMemoryStream three(Block({"H", "I", "J"}));
  h.Select({Index("n"), Index("o"), Index("p"), Index("q"), Index("r")});
  auto some = Paste(three, TPasteDestination::pdSelection);
  ASSERT_TRUE(h.RoundTrip(*some).Changed());
  Redo();
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{Index("n"), Index("o"), Index("p")}));
  EXPECT_EQ(Shape(Index("n")), shapes[0]);
  EXPECT_EQ(Shape(Index("o")), shapes[1]);
  EXPECT_EQ(Shape(Index("p")), shapes[2]);
  EXPECT_EQ(Shape(Index("q")), q);
  EXPECT_EQ(Shape(Index("r")), r);
}

TEST_F(GlyphPaste, ByNameAndAsNewGlyphs) {
  TMemoryStream block(Block({"A", "B", "C", "D"}));
  // Two of the four names leave the font.
  h.Doc().BeginUpdate();
  h.Glyph("C")->SetName(QStringLiteral("C.old"));
  h.Glyph("D")->SetName(QStringLiteral("D.old"));
  h.Doc().EndUpdate();
  // The count is also the index the first appended glyph gets, so the expectations below write new
  // glyphs as count, count + 1 and so on.
  const int32_t count = h.Doc().Count();
  const TGlyphPropertyFlags named = kOutlines + TGlyphPropertyFlag::gpfName;

  // The block still says A, B, C and D while the font now has just A and B of these, so two glyphs
  // are filled and two are passed over.
  auto same = Paste(block, TPasteDestination::pdGlyphsSameName, named);
  ASSERT_TRUE(h.RoundTrip(*same).Changed());
  Redo();
  EXPECT_EQ(h.Doc().Count(), count);
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{Index("A"), Index("B")}));

  auto appending = Paste(block, TPasteDestination::pdGlyphsSameNameAndNonMatching, named);
  ASSERT_TRUE(h.RoundTrip(*appending).Changed());
  // After the undo the appended glyphs are gone; the redo makes them again, selected.
  EXPECT_EQ(h.Doc().Count(), count);
  Redo();
  ASSERT_EQ(h.Doc().Count(), count + 2);
  EXPECT_EQ(h.Doc().Items(count)->Name(), QStringLiteral("C"));
  EXPECT_EQ(h.Doc().Items(count + 1)->Name(), QStringLiteral("D"));
  EXPECT_EQ(Shape(count), Shape(Index("C.old")));
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{Index("A"), Index("B"), count, count + 1}));
  // Takes C and D out again. Left in, they would shift the indexes expected next and give the last
  // paste names to match.
  h.Manager.PerformUndo();

  auto fresh = Paste(block, TPasteDestination::pdNewGlyphs, named);
  ASSERT_TRUE(h.RoundTrip(*fresh).Changed());
  Redo();
  // Matching names do not matter to this destination: A and B exist and still get new glyphs, so
  // four are added rather than two.
  EXPECT_EQ(h.Doc().Count(), count + 4);
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{count, count + 1, count + 2, count + 3}));
  h.Manager.PerformUndo();

  auto missing = Paste(block, TPasteDestination::pdNewGlyphsAndIgnoreMatching, named);
  ASSERT_TRUE(h.RoundTrip(*missing).Changed());
  Redo();
  EXPECT_EQ(h.Doc().Count(), count + 2);
  EXPECT_EQ(h.Doc().Items(count)->Name(), QStringLiteral("C"));
}

// A paste that finds nothing to fill keeps no step to undo.
TEST_F(GlyphPaste, APasteWithNoTargetTakesNoStep) {
  TMemoryStream block(Block({"A", "B"}));
  h.Doc().BeginUpdate();
  h.Glyph("A")->SetName(QStringLiteral("A.gone"));
  h.Glyph("B")->SetName(QStringLiteral("B.gone"));
  h.Doc().EndUpdate();
  struct Case {
    const char* Name;
    TPasteDestination Destination;
    std::vector<const char*> Selected;
  };
  const Case cases[] = {
      {"no name matches", TPasteDestination::pdGlyphsSameName, {"a"}},
      {"nothing selected", TPasteDestination::pdSelection, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears what the previous case selected, or the case with nothing selected would still find
    // "a".
    h.Select({});
    for (const char* name : c.Selected) h.Manager.SelectedGlyphList().SetSelected(Index(name), true);
    auto paste = Paste(block, c.Destination, kOutlines + TGlyphPropertyFlag::gpfName);
    const auto trip = h.RoundTrip(*paste);
    EXPECT_FALSE(trip.Changed());
    // Checked apart from the change itself, because a step recorded for an unchanged font would
    // leave the user an undo that does nothing.
    EXPECT_FALSE(trip.Recorded);
  }
  // Every name already there: nothing is appended.
  h.Doc().BeginUpdate();
  h.Glyph("A.gone")->SetName(QStringLiteral("A"));
  h.Glyph("B.gone")->SetName(QStringLiteral("B"));
  h.Doc().EndUpdate();
  // The flag gpfName is not passed here, yet the names must still be matched; otherwise two glyphs
  // would be appended.
  auto none = Paste(block, TPasteDestination::pdNewGlyphsAndIgnoreMatching);
  const auto trip = h.RoundTrip(*none);
  EXPECT_FALSE(trip.Changed());
  EXPECT_FALSE(trip.Recorded);
}

TEST_F(GlyphPaste, CoordinatesTakeTheCallersScale) {
  TMemoryStream block(Block({"H"}));
  const int32_t count = h.Doc().Count();
  auto half = Paste(block, TPasteDestination::pdNewGlyphs);
  half->SameFont = false;
  // The factor is 0.48828125, so a box 1000 units wide must come out about 488.3 units wide.
  half->Scale = 1000.0 / 2048.0;
  ASSERT_TRUE(h.RoundTrip(*half).Changed());
  Redo();
  const TDoubleRect original = h.Glyph("H")->Layers().DefaultMaster()->Outline().BoundingBox();
  const TDoubleRect scaled = h.Doc().Items(count)->Layers().DefaultMaster()->Outline().BoundingBox();
  EXPECT_NEAR(std::fabs(scaled.Right - scaled.Left), std::fabs(original.Right - original.Left) * 1000.0 / 2048.0, 1.0);
  EXPECT_NEAR(std::fabs(scaled.Top - scaled.Bottom), std::fabs(original.Top - original.Bottom) * 1000.0 / 2048.0, 1.0);
}

TEST_F(GlyphPaste, DamagedBlocksAreRefusedBeforeAnythingChanges) {
  const QByteArray good = Block({"A", "Aacute", "B"});
  const QByteArray before = h.FontBytes();
  h.Select({Index("x"), Index("y"), Index("z")});
  // Two outcomes are allowed for a damaged block: it raises Exception and leaves neither a step
  // nor a changed byte, or it pastes and one undo restores the font. Every attempt therefore has
  // to end at the same bytes, and the next one starts from there.
  auto attempt = [&](const QByteArray& aBytes, const std::string& aWhat) {
    TMemoryStream block(aBytes);
    auto action = Paste(block, TPasteDestination::pdNewGlyphs, kOutlines + TGlyphPropertyFlag::gpfName);
    const int steps = h.Manager.UndoRedoRepeat().UndoCount();
    try {
      h.Manager.PerformSelectionAction(*action);
    } catch (const Exception&) {
      EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps) << aWhat;
      EXPECT_TRUE(h.FontBytes() == before) << aWhat;
      return;
    }
    // A change the block survives is an ordinary paste, undone again.
    if (h.Manager.UndoRedoRepeat().UndoCount() != steps) h.Manager.PerformUndo();
    EXPECT_TRUE(h.FontBytes() == before) << aWhat;
  };
  for (qsizetype cut : {0, 3, 27, 28, 40, 60, 100, 200, 400, 800, 1600}) {
    if (cut >= good.size()) continue;
    attempt(good.left(cut), "cut at " + std::to_string(cut));
  }
  for (int i = 0; i < 24; ++i) {
    QByteArray bad = good;
    const qsizetype at = (i * 7919) % bad.size();
    // Odd rounds flip the top bit, even ones the other seven: 0x01 becomes 0x81 or 0x7E.
    bad[at] = char(bad[at] ^ (i % 2 ? 0x80 : 0x7F));
    attempt(bad, "flip at " + std::to_string(at));
  }
  // The second glyph's layers do not read: the first glyph, already pasted,
  // is taken back with it.
  QByteArray garbled = good;
  const int32_t layers = Int32At(good, 16);
  // The block carries its own offsets: the number at byte 16 leads to a place, and eight bytes
  // past it the start of the second glyph's layers is stored.
  const int32_t second = Int32At(good, layers + 8);
  // Sixteen bytes of 0xFF read as -1 in any signed 32-bit field inside them, in either byte order.
  for (int i = 0; i < 16; ++i) garbled[second + i] = char(0xFF);
  {
    TMemoryStream block(garbled);
    auto action = Paste(block, TPasteDestination::pdNewGlyphs, kOutlines + TGlyphPropertyFlag::gpfName);
    const int steps = h.Manager.UndoRedoRepeat().UndoCount();
    // The helper above would accept a paste that succeeds; here the exception itself is required,
    // so taking back a partly done paste is sure to be exercised.
    EXPECT_THROW(h.Manager.PerformSelectionAction(*action), Exception);
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps);
    EXPECT_TRUE(h.FontBytes() == before);
  }
  // A block that claims more glyphs than it holds.
  QByteArray lying = good;
  lying[0] = char(0x40);
  attempt(lying, "count");
}

}  // namespace

namespace {

// From DejaVu Sans into the two-master document: the anchor classes the
// paste brings are made, and undo takes them away with the glyph.
TEST(GlyphPasteAcrossFonts, UndoRemovesTheAnchorClassesThePasteMade) {
  TActionHarness source;
  TActionHarness target;
  QString skip;
  if (!source.OpenDejaVuSans(skip) || !target.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TMemoryStream block;
  WriteGlyphExchangeBlock(source.Doc(), {source.Glyph(QStringLiteral("A"))}, nullptr, block);
  const int32_t classes = target.Doc().FeatureSet().AnchorClasses().Count();
  const int32_t count = target.Doc().Count();
  // Built without the fixture's Paste, which works on its own font and sets SameFont; here the
  // flag keeps its default, since source and target differ.
  TActionFontGlyphsFromStream paste(&target.Doc(), TActionType::atFontGlyphsFromStream, TSelectionTarget::stFont);
  paste.SetName(QStringLiteral("Paste"));
  block.SetPosition(0);
  paste.StreamGlyphData = &block;
  paste.PasteDestination = TPasteDestination::pdNewGlyphs;
  paste.GlyphPropertyFlags = {TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpfName,
                              TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpAnchors};
  target.Select({});
  ASSERT_TRUE(target.RoundTrip(paste).Changed());
  EXPECT_EQ(target.Doc().FeatureSet().AnchorClasses().Count(), classes);
  EXPECT_EQ(target.Doc().Count(), count);
  target.Manager.PerformRedo();
  // How many classes arrive depends on the anchors of the glyph, so the check asks for more than
  // before, not for a number.
  EXPECT_GT(target.Doc().FeatureSet().AnchorClasses().Count(), classes);
  ASSERT_EQ(target.Doc().Count(), count + 1);
  EXPECT_EQ(target.SelectedIndexes(), std::vector<int32_t>{count});
}

}  // namespace
