// The font manager's glyph-list commands on DejaVu Sans: each step is undone
// to the FONT block from before and redone to the one after.
#include <gtest/gtest.h>

#include "actions/fontactions.glyphlist.h"
#include "document/colorglyphs.h"
#include "fontdata/characterunit.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.sorting.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.numbers.h"
#include "document/selectedglyphlist.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "support/documentedit.h"

using namespace qm;
using namespace qmtest;

namespace {

// Runs glyph-list and sort commands on an opened DejaVu Sans and checks both the document they
// leave and the undo history. Most tests hand a command to Trip as a lambda; it compares the font
// bytes before, after, after undo and after redo, and answers whether a step was recorded. Trip
// ends in the redone state, so the assertions after it see the command's result, and one more
// PerformUndo leads back to the state before it. Harness and commands work on one manager, so the
// selection has to be set before a command that acts on it.
class GlyphListCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // A skip raised in SetUp also keeps the test body from running, so no test works on a document
    // that was not opened.
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  int Steps() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // Runs the command; when it recorded a step, undo must give the bytes from
  // before and redo those after. Answers whether a step was recorded.
  bool Trip(const std::function<void()>& aCommand) {
    // Taken before the command runs, as this is the state that undo has to reproduce byte for
    // byte.
    const QByteArray before = h.FontBytes();
    const int steps = Steps();
    aCommand();
    // The step count alone tells whether something was recorded. With no step there is nothing to
    // undo, so a change in the bytes would be one the user could not take back.
    if (Steps() == steps) {
      EXPECT_TRUE(h.FontBytes() == before) << "a command that recorded nothing changed the font";
      return false;
    }
    const QByteArray after = h.FontBytes();
    // The checks are EXPECTs, so a failed undo comparison still lets the redo run and both
    // differences are reported.
    h.Manager.PerformUndo();
    EXPECT_TRUE(h.FontBytes() == before) << "undo: " << TActionHarness::Difference(before, h.FontBytes());
    h.Manager.PerformRedo();
    EXPECT_TRUE(h.FontBytes() == after) << "redo: " << TActionHarness::Difference(after, h.FontBytes());
    return true;
  }
  TGlyphContainer* G(const char* aName) { return h.Glyph(QString::fromLatin1(aName)); }
  // Edits the document directly, so the members belong to the starting state of a later Trip.
  // Palette entries count up from 0 in list order: {"A", "C"} gives A entry 0 and C entry 1.
  void AddColorMembers(TGlyphContainer* aGlyph, std::initializer_list<const char*> aMembers) {
    h.Doc().BeginUpdate();
    int32_t palette = 0;
    for (const char* name : aMembers) aGlyph->EditColorGlyphs().Add(G(name), palette++);
    h.Doc().EndUpdate();
  }

  TActionHarness h;
  // Initialised from h.Manager, so it has to stay declared after h.
  TGlyphListCommands commands{h.Manager};
};

TEST_F(GlyphListCommands, DeletingAColourMemberOfAKeptGlyphIsRefused) {
  // An empty selection deletes nothing and takes no step.
  h.Select({});
  EXPECT_FALSE(Trip([&] { commands.DeleteSelectedGlyphs(); }));
  TGlyphContainer* colored = G("B");
  AddColorMembers(colored, {"A", "C"});
  const int32_t count = h.Doc().Count();
  // B is kept and uses A, so the whole command is refused: space, which no colour glyph here uses,
  // stays as well.
  h.Select({G("A")->GlyphIndex(), G("space")->GlyphIndex()});
  EXPECT_FALSE(Trip([&] { commands.DeleteSelectedGlyphs(); }));
  // The number in the message counts the colour glyphs that use a selected glyph, here B alone,
  // and the index is that of B, not of A.
  EXPECT_EQ(h.UI.Requests("message: "),
            QStringList{QStringLiteral("message: Can't perform this operation, as one or more glyphs are in use by 1 "
                                       "colored glyphs. First referenced glyph has index %1.")
                            .arg(colored->GlyphIndex())});
  EXPECT_EQ(h.Doc().Count(), count);
  // With B selected too, no kept glyph refers to A any more. C, the other member, is not selected
  // and stays, hence two glyphs fewer.
  h.Select({G("A")->GlyphIndex(), colored->GlyphIndex()});
  EXPECT_TRUE(Trip([&] { commands.DeleteSelectedGlyphs(); }));
  EXPECT_EQ(h.Doc().Count(), count - 2);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Delete Glyphs"));
}

TEST_F(GlyphListCommands, ExportFlags) {
  TGlyphContainer* a = G("A");
  TGlyphContainer* b = G("B");
  h.Select({a->GlyphIndex(), b->GlyphIndex()});
  // Tag 4, and options the glyphs have already, change nothing: no step.
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphExportChange(4); }));
  // Tag 0 stands for eoAll, which the next check shows both glyphs have already.
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphExportChange(0); }));
  EXPECT_EQ(a->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoAll});
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphExportChange(3); }));
  EXPECT_EQ(a->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoWeb});
  EXPECT_EQ(b->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoWeb});
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Include in Exports"));
  // Only the glyph that changes is recorded: undo gives A back its options.
  qmtest::Edit(h.Doc(), [&] { b->SetExportOptions({TGlyphExportOption::eoDesktop}); });
  // B was set to desktop just above, so tag 2 changes A alone, from web to desktop.
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphExportChange(2); }));
  EXPECT_EQ(a->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoDesktop});
}

TEST_F(GlyphListCommands, CompletingACategoryAddsWhatItMissesInOneNamedStep) {
  const int32_t count = h.Doc().Count();
  // -1 means that no glyph is mapped. The code point has to be free at the start, or the command
  // would have nothing to add for it.
  ASSERT_EQ(h.Doc().GlyphIndexByCodepoint(0x10FFFD), -1);
  const TMissingMembers members = {TMissingMember::FromCodepoint(0x10FFFD),
                                   TMissingMember::FromGlyphName(QStringLiteral("A.alt9"))};
  EXPECT_TRUE(Trip([&] { commands.CompleteCategory(members, QStringLiteral("Complete Private Use")); }));
  EXPECT_EQ(h.Doc().Count(), count + 2);
  // New glyphs go to the end, so an index of at least the old count proves that the code point
  // maps to an added glyph.
  EXPECT_GE(h.Doc().GlyphIndexByCodepoint(0x10FFFD), count);
  // The added glyphs keep the order of the list: the code point takes index count, the named glyph
  // count + 1.
  EXPECT_EQ(h.Doc().Items(count + 1)->Name(), QStringLiteral("A.alt9"));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Complete Private Use"));
  EXPECT_FALSE(Trip([&] { commands.CompleteCategory({}, QStringLiteral("Nothing")); }));
}

TEST_F(GlyphListCommands, RemovedCodepointsMapBackOnUndo) {
  const int32_t a = G("A")->GlyphIndex();
  const int32_t b = G("B")->GlyphIndex();
  TIntegerList codepoints;
  // The unmapped code point sits between two mapped ones, so undo has to keep each code point
  // paired with its own glyph.
  for (int32_t c : {0x41, 0x10FFF0, 0x42}) codepoints.Add(c);
  EXPECT_TRUE(Trip([&] { commands.DeleteCodepoints(codepoints); }));
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x41), -1);
  // Trip left the code points deleted, so this undo brings back the state to be checked.
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x41), a);
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x42), b);
  // The code point that had no glyph stays without one.
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x10FFF0), -1);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x42), -1);
  EXPECT_FALSE(Trip([&] { commands.DeleteCodepoints(TIntegerList()); }));
}

TEST_F(GlyphListCommands, DeletedColourMembersReturnAtTheirPlaces) {
  TGlyphContainer* colored = G("O");
  AddColorMembers(colored, {"A", "B", "C", "D"});
  // Places 3 and 1 are selected in descending order. D and B go, A and C stay, and C moves from
  // place 2 to place 1.
  colored->Layers().ColorGlyphSelection().AddSelection(3);
  colored->Layers().ColorGlyphSelection().AddSelection(1);
  EXPECT_TRUE(Trip([&] { commands.DeleteSelectedColorGlyphs(colored->GlyphIndex()); }));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(),
            QStringLiteral("Glyph %1 - Delete Color Glyph Members").arg(colored->GlyphIndex()));
  ASSERT_EQ(colored->ColorGlyphs().Count(), 2);
  EXPECT_EQ(colored->ColorGlyphs().Items(1).fGlyph, G("C"));
  h.Manager.PerformUndo();
  ASSERT_EQ(colored->ColorGlyphs().Count(), 4);
  EXPECT_EQ(colored->ColorGlyphs().Items(1).fGlyph, G("B"));
  // The palette entry has to return with its member: B was added second and so had entry 1.
  EXPECT_EQ(colored->ColorGlyphs().Items(1).fPaletteEntryIndex, 1);
  EXPECT_EQ(colored->ColorGlyphs().Items(3).fGlyph, G("D"));
  EXPECT_EQ(colored->ColorGlyphs().Items(3).fPaletteEntryIndex, 3);
}

TEST_F(GlyphListCommands, UnchangedValuesRecordNothing) {
  TGlyphContainer* a = G("A");
  h.Select({a->GlyphIndex()});
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpName, QStringLiteral("A")); }));
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpName, QStringLiteral("A.alt")); }));
  EXPECT_EQ(a->Name(), QStringLiteral("A.alt"));
  // Code points in another order or repeated match the glyph's.
  const uint8_t notation = CurrentCodePointNotation.load();
  // The notation decides how the texts below are read: without a prefix, "41" is 0x41.
  CurrentCodePointNotation = cpnHexadecimalNoPrefix;
  h.Doc().BeginUpdate();
  h.Doc().AddCharacter(0xE000, a->GlyphIndex());
  h.Doc().EndUpdate();
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphCodepointsChange(QStringLiteral("E000, 41, E000")); }));
  // A code point of another glyph is taken from it in the same step.
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphCodepointsChange(QStringLiteral("41, 42, zz")); }));
  // The entry "zz" is no number and does not keep 41 and 42 from being applied. E000 is not in the
  // text, so the glyph loses it.
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0x42), a->GlyphIndex());
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0xE000), -1);
  // The notation is shared by the whole process, so tests that run later need the old value back.
  CurrentCodePointNotation = notation;

  h.Select({G("B")->GlyphIndex(), G("C")->GlyphIndex()});
  // A name is not given to two glyphs at once, while the note below goes to the whole selection.
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpName, QStringLiteral("X")); }));
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpNote, QStringLiteral("check")); }));
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpNote, QStringLiteral("check")); }));
  // The steps are counted by hand here because the command throws. This command does not take a
  // sidebearing; ActionSmartLayerMetricChange is the one called with gpLSB further down.
  const int steps = Steps();
  EXPECT_THROW(commands.ActionGlyphPropertyChange(TGlyphProperty::gpLSB, QStringLiteral("10")), FontException);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(GlyphListCommands, WholeFontNamesUndoToTheOldNames) {
  EXPECT_TRUE(Trip([&] { commands.ClearGlyphNames(); }));
  EXPECT_TRUE(h.Doc().Items(36)->Name().isEmpty());
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Doc().Items(36)->Name(), QStringLiteral("A"));
  // Clears the names again, so that a name found after GenerateGlyphNames was made by it and is
  // not the font's old one.
  h.Manager.PerformRedo();
  EXPECT_TRUE(Trip([&] { commands.GenerateGlyphNames(); }));
  EXPECT_FALSE(h.Doc().Items(36)->Name().isEmpty());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Generate Glyph Names"));
}

// Names and an order already as the command makes them: no step, which
// would only mark the font as changed.
TEST_F(GlyphListCommands, WholeFontNamesAndSortsThatChangeNothingTakeNoStep) {
  // The result is ignored, since the font may have such names already. The call only brings the
  // names to the state in which a second run has nothing to do.
  Trip([&] { commands.GenerateGlyphNames(); });
  // The inner check is on the command's own answer, the outer one on the undo history; the two
  // have to agree.
  EXPECT_FALSE(Trip([&] { EXPECT_FALSE(commands.GenerateGlyphNames()); }));
  EXPECT_TRUE(Trip([&] { EXPECT_TRUE(commands.ClearGlyphNames()); }));
  EXPECT_FALSE(Trip([&] { EXPECT_FALSE(commands.ClearGlyphNames()); }));
  TGlyphSortCommands sort(h.Manager);
  // As with the names, the first sort only sets up the order for the second.
  Trip([&] { sort.SortGlyphs(TGlyphSortBy::gsbCodepoint); });
  EXPECT_FALSE(Trip([&] { EXPECT_FALSE(sort.SortGlyphs(TGlyphSortBy::gsbCodepoint)); }));
}

TEST_F(GlyphListCommands, MemberPlacementWithNothingToChangeRecordsNothing) {
  TGlyphContainer* aacute = G("Aacute");
  ASSERT_NE(aacute, nullptr);
  h.Select({aacute->GlyphIndex()});
  TGlyphLayerMaster* layer = aacute->Layers().DefaultMaster();
  ASSERT_NE(layer->Outline().Elements().Count(), 0);
  // Element 0 of Aacute is a component, and its own placement is read below and passed back, so
  // applying it changes nothing.
  layer->Selection().ElementSelection().AddSelection(0);
  const TMemberPlacement current = layer->Outline().Elements().Items(0)->AsComponent()->Component().Placement();
  EXPECT_FALSE(Trip([&] { commands.ActionMemberPlacement(current); }));
}

}  // namespace

namespace {

TEST_F(GlyphListCommands, ListedGlyphNamesReplayBothWays) {
  TGlyphContainer* a = G("A");
  TGlyphContainer* b = G("B");
  // The step as the glyph-name dialog writes it: the list, then the names
  // from before the change.
  h.Manager.UndoBeginUpdate(QStringLiteral("Glyph Names"));
  // One callback is given for the step, and it has to yield the old names on undo and the new ones
  // on redo.
  TMemoryStream& step = *h.Manager.UndoRedoRepeat().Add([this](TUndoRedoRepeatItem*, TMemoryStream& aStep) {
    // Writing the list and the names leaves the stream at its end, so reading has to start over
    // from 0.
    aStep.SetPosition(0);
    TGlyphListCommands::RestoreGlyphNames(h.Manager, aStep);
  });
  TSelectedGlyphList list;
  // B is entered before A, yet the names follow as A, then B: the list comes back in glyph order,
  // and each name has to meet its own glyph.
  list.SetSelected(b->GlyphIndex(), true);
  list.SetSelected(a->GlyphIndex(), true);
  list.SaveToStream(step);
  // The old names have to be written before SetName replaces them.
  TGlyphListCommands::WriteStepString(step, a->Name());
  TGlyphListCommands::WriteStepString(step, b->Name());
  a->SetName(QStringLiteral("Alpha"));
  b->SetName(QStringLiteral("Beta"));
  h.Manager.EndUndoStep();
  // UTF-16 byte count, big-endian units.
  EXPECT_EQ(step.Bytes().right(6).toHex(), QByteArrayLiteral("00020042").prepend(QByteArrayLiteral("0041")));
  h.Manager.PerformUndo();
  EXPECT_EQ(a->Name(), QStringLiteral("A"));
  EXPECT_EQ(b->Name(), QStringLiteral("B"));
  h.Manager.PerformRedo();
  EXPECT_EQ(a->Name(), QStringLiteral("Alpha"));
  EXPECT_EQ(b->Name(), QStringLiteral("Beta"));
}

TEST_F(GlyphListCommands, NumbersThatChangeNothingRecordNothing) {
  TGlyphContainer* a = G("A");
  h.Select({a->GlyphIndex()});
  EXPECT_FALSE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpLigaCount, a->LigaCompCount()); }));
  EXPECT_TRUE(Trip([&] { commands.ActionGlyphPropertyChange(TGlyphProperty::gpLigaCount, 3); }));
  EXPECT_EQ(a->LigaCompCount(), 3);
  // Text that is not a number throughout is ignored without an exception; "12x" is not taken as
  // 12.
  for (const char* text : {"", "12x", "abc"})
    EXPECT_FALSE(Trip([&] { commands.ActionSmartLayerMetricChange(TGlyphProperty::gpLSB, QString::fromLatin1(text)); }))
        << text;
}

}  // namespace

namespace {

// The export-flag step keeps 16-bit glyph indexes: a larger one is refused
// with its number, before anything is recorded, and never wraps.
TEST_F(GlyphListCommands, ExportFlagsRefuseIndexesBeyondSixteenBits) {
  h.Select({G("A")->GlyphIndex()});
  // 65536 + 36 is 65572, whose low 16 bits are 36, the index of A. A wrapped index would therefore
  // hit a real glyph and go unnoticed.
  h.Manager.SelectedGlyphList().SetSelected(65536 + 36, true);
  const int steps = Steps();
  const QByteArray before = h.FontBytes();
  commands.ActionGlyphExportChange(1);
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(h.FontBytes() == before);
  EXPECT_EQ(h.UI.Requests("message: ").size(), 1);
  // value(0) gives an empty string when there is no message, so the check fails instead of reading
  // past the list.
  EXPECT_TRUE(h.UI.Requests("message: ").value(0).contains(QStringLiteral("65572")));
}

// Glyphs whose anchor containers sit inside the store, not at its end: undo
// gives each container back at its place, so the document's streams are
// those from before.
TEST_F(GlyphListCommands, DeletedGlyphsAnchorContainersReturnToTheirPlaces) {
  TGlyphAnchors& store = h.Doc().FeatureSet().Anchors();
  TGlyphContainer* a = G("A");
  TGlyphContainer* o = G("o");
  const int32_t placeA = store.IndexOfGlyph(a), placeO = store.IndexOfGlyph(o);
  ASSERT_GE(placeA, 0);
  ASSERT_GE(placeO, 0);
  // If one container were the last, an undo that merely appends could put it in the right place by
  // chance.
  ASSERT_LT(std::max(placeA, placeO), store.Count() - 1) << "both containers inside the store";
  // After the deletion and undo the glyphs are looked up by index, so the test does not rely on
  // the old pointers.
  const int32_t indexA = a->GlyphIndex(), indexO = o->GlyphIndex();
  h.Select({indexA, indexO});
  EXPECT_TRUE(Trip([&] { commands.DeleteSelectedGlyphs(); }));
  h.Manager.PerformUndo();
  EXPECT_EQ(store.IndexOfGlyph(h.Doc().Items(indexA)), placeA);
  EXPECT_EQ(store.IndexOfGlyph(h.Doc().Items(indexO)), placeO);
}

}  // namespace
