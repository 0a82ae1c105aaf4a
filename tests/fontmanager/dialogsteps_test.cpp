// The steps dialogs record for font-wide changes, and the glyph order steps:
// a change that alters nothing records nothing, undo gives the document's
// bytes from before and redo those after.
#include <gtest/gtest.h>

#include <QFile>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/tableunknown.h"
#include "document/univarsequences.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.sorting.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "layout/featureset.h"
#include "support/actionharness.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

// The checks below count undo steps from zero. Each test gets a harness of its own, so no step or
// changed glyph carries over from another test. A skip raised in SetUp also keeps the test body
// from running.
struct DialogSteps : ::testing::Test {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  int32_t Undos() { return H.Manager.UndoRedoRepeat().UndoCount(); }
  // Undo, redo, undo against the bytes before and after.
  void ExpectReplays(const QByteArray& aBefore) {
    // The step under test must already be the newest one on the undo stack. The sequence ends with
    // an undo, so the caller gets the font back in its old state with one step fewer: a test that
    // recorded one step finds Undos() at 0 afterwards.
    const QByteArray after = H.FontBytes();
    EXPECT_FALSE(after == aBefore);
    H.Manager.PerformUndo();
    EXPECT_TRUE(H.FontBytes() == aBefore) << TActionHarness::Difference(aBefore, H.FontBytes());
    H.Manager.PerformRedo();
    EXPECT_TRUE(H.FontBytes() == after) << TActionHarness::Difference(after, H.FontBytes());
    H.Manager.PerformUndo();
    EXPECT_TRUE(H.FontBytes() == aBefore);
  }
  // Reads the names in glyph order, so a sort shows up as a new sequence. aCount must not exceed
  // the number of glyphs.
  QStringList FirstNames(int aCount) {
    QStringList names;
    for (int i = 0; i < aCount; ++i) names << H.Doc().Items(i)->Name();
    return names;
  }
  TActionHarness H;
};

TEST_F(DialogSteps, ThreeDeletedTablesAreOneGroupOfThree) {
  TFontContainer& font = H.Doc();
  for (const char* tag : {"QMTA", "QMTB", "QMTC"}) {
    TTableUnknown* table = font.UnknownTables().AddTable(TTag(tag));
    table->Stream().WriteBuffer(tag, 4);
  }
  // Taken after the tables were added, because undo has to bring back a font that contains them.
  const QByteArray before = H.FontBytes();
  TFontCommands(H.Manager).DeleteKeptTables({TTag("QMTA"), TTag("QMTB"), TTag("QMTC")});
  ASSERT_EQ(Undos(), 1);
  // One undo step, but three items inside it: each deleted table has its own.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().LastUndoGroup().Count(), 3);
  ExpectReplays(before);
  for (const char* tag : {"QMTA", "QMTB", "QMTC"}) EXPECT_NE(font.UnknownTables().TableByTag(TTag(tag)), nullptr);
}

TEST_F(DialogSteps, FeatureSetSequencesAndTags) {
  TFontContainer& font = H.Doc();
  // The designer confirmed without a change.
  EXPECT_FALSE(TDialogStepCommands(H.Manager).ApplyChangesOpenTypeDesigner(font.FeatureSet()));
  EXPECT_EQ(Undos(), 0);
  const QByteArray before = H.FontBytes();
  TOpenTypeFeatureSet empty(&font);
  // The replay check needs a real difference, so the test stops here if the font's own feature set
  // equals an empty one.
  ASSERT_TRUE(TDialogStepCommands(H.Manager).OpenTypeDesignerChanges(empty));
  EXPECT_TRUE(TDialogStepCommands(H.Manager).ApplyChangesOpenTypeDesigner(empty));
  EXPECT_EQ(Undos(), 1);
  ExpectReplays(before);

  // ExpectReplays left its step undone, so the count is 0 again. Applying exact copies of the
  // sequences and the tag settings must keep it there.
  TUniVarSequences same(&font);
  same.Assign(font.UniVarSequences());
  EXPECT_FALSE(TDialogStepCommands(H.Manager).ApplyUnicodeVariationSequences(same));
  TTagSettings tags;
  tags.Assign(font.Tags());
  EXPECT_FALSE(TDialogStepCommands(H.Manager).ApplyTagSettings(tags));
  EXPECT_EQ(Undos(), 0);
}

TEST_F(DialogSteps, GlyphNamesInOneStep) {
  // Both pointers are read again after the rename, and this one after the undo too, so a replay
  // has to keep the glyph objects and change only their names.
  TGlyphContainer* a = H.Glyph(QStringLiteral("a"));
  TGlyphContainer* b = H.Glyph(QStringLiteral("b"));
  const QByteArray before = H.FontBytes();
  EXPECT_TRUE(TDialogStepCommands(H.Manager).ChangeGlyphNames(
      {{b->GlyphIndex(), QStringLiteral("bee")}, {a->GlyphIndex(), QStringLiteral("ay\r\nrest")}}));
  EXPECT_EQ(Undos(), 1);
  // The name is cut at the first line break: "ay\r\nrest" becomes "ay".
  EXPECT_EQ(a->Name(), QStringLiteral("ay"));
  EXPECT_EQ(b->Name(), QStringLiteral("bee"));
  ExpectReplays(before);
  EXPECT_EQ(a->Name(), QStringLiteral("a"));
  EXPECT_FALSE(TDialogStepCommands(H.Manager).ChangeGlyphNames({{a->GlyphIndex(), QStringLiteral("a")}}));
  EXPECT_EQ(Undos(), 0);
}

TEST_F(DialogSteps, SortingByAnOrderFile) {
  const QStringList start = FirstNames(3);
  const QString path = qmtest::TestOutputPath(QStringLiteral("order.txt"));
  {
    // The inner block closes the file, which flushes it before the sort reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  b \nnot-a-glyph\na\n");
  }
  const QByteArray before = H.FontBytes();
  TGlyphSortCommands(H.Manager).PerformSortGlyphsFromFile(path);
  // Blanks around "b" are trimmed and the unknown name is passed over, which leaves b, a. Glyphs
  // the file does not list follow, so the former first glyph is now third.
  EXPECT_EQ(FirstNames(3), (QStringList{QStringLiteral("b"), QStringLiteral("a"), start[0]}));
  EXPECT_EQ(Undos(), 1);
  H.Manager.PerformUndo();
  EXPECT_EQ(FirstNames(3), start);
  EXPECT_TRUE(H.FontBytes() == before);
  H.Manager.PerformRedo();
  EXPECT_EQ(FirstNames(3), (QStringList{QStringLiteral("b"), QStringLiteral("a"), start[0]}));
  H.Manager.PerformUndo();

  // A file that cannot be read records nothing.
  EXPECT_ANY_THROW(TGlyphSortCommands(H.Manager).PerformSortGlyphsFromFile(path + QStringLiteral(".missing")));
  // The .plist ending selects the other reader, so both ways of reading must throw.
  EXPECT_ANY_THROW(TGlyphSortCommands(H.Manager).PerformSortGlyphsFromFile(path + QStringLiteral(".missing.plist")));
  EXPECT_EQ(Undos(), 0);
  EXPECT_TRUE(H.FontBytes() == before);

  // An item without an order replays as no change, both ways.
  H.Manager.UndoBeginUpdate(QStringLiteral("Sort Glyphs"));
  TTrueTypeFontManager* manager = &H.Manager;
  // Nothing is written to the stream Add returns, so RestoreGlyphOrder gets an empty one and has
  // to leave the order alone.
  H.Manager.UndoRedoRepeat().Add(
      [manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) { TGlyphSortCommands::RestoreGlyphOrder(*manager, aStep); });
  H.Manager.EndUndoStep();
  H.Manager.PerformUndo();
  H.Manager.PerformRedo();
  EXPECT_TRUE(H.FontBytes() == before);
}

TEST_F(DialogSteps, SortingByAUfoGlyphOrder) {
  const QStringList start = FirstNames(2);
  struct TCase {
    const char* File;
    bool Plist;
  };
  // The ending is matched with its case: lib.plist is parsed as XML, lib.PLIST is read line by
  // line. Where file names ignore case both rounds use one file, and WriteOnly truncates it first.
  for (const TCase& c : {TCase{"lib.plist", true}, TCase{"lib.PLIST", false}}) {
    SCOPED_TRACE(c.File);
    const QString path = qmtest::TestOutputPath(QString::fromLatin1(c.File));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      if (c.Plist)
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>public.glyphOrder</key>"
                   "<array><string>c</string><string>a</string></array></dict></plist>\n");
      else
        file.write("c\na\n");  // written in capitals: a text list
    }
    const QByteArray before = H.FontBytes();
    TGlyphSortCommands(H.Manager).PerformSortGlyphsFromFile(path);
    EXPECT_EQ(FirstNames(3), (QStringList{QStringLiteral("c"), QStringLiteral("a"), start[0]}));
    // Puts the old order back, so the second round starts from the same glyphs and start[0] still
    // holds.
    H.Manager.PerformUndo();
    EXPECT_TRUE(H.FontBytes() == before);
  }
}

TEST_F(DialogSteps, SortingByNameUndoesExactly) {
  const QByteArray before = H.FontBytes();
  TGlyphSortCommands(H.Manager).SortGlyphs(TGlyphSortBy::gsbName);
  ExpectReplays(before);
}

}  // namespace
