// The font manager's font-wide commands: which changes the filter drops,
// which action each command runs with what caption, and the steps the
// commands write themselves (symbol conversion, deleted kept tables,
// palettes), replayed both ways and compared on the FONT block.
#include <gtest/gtest.h>

#include <functional>

#include "actions/fontactions.fontproperties.h"
#include "actions/fontactions.mastermetrics.h"
#include "actions/fontactions.variations.h"
#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "support/actionharness.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

using TProp = TUniversalFontProperty;

// Tests call Open themselves instead of using SetUp, because they need different fonts. When it
// returns false the test must skip with the text in Skip.
class FontCommands : public ::testing::Test {
 protected:
  bool Open(bool aTwoMasters) {
    QString skip;
    const bool opened = aTwoMasters ? h.OpenTwoMasters(skip) : h.OpenDejaVuSans(skip);
    Skip = skip.toStdString();
    // The hook notes the name of each action just before it runs. Steps that a command writes
    // without an action are checked through GetCurrentUndoName instead.
    commands.BeforePerform = [this](TActionBase& aAction) { Captions.push_back(aAction.Name()); };
    return opened;
  }
  int32_t Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // Sets only the property. The caller fills in the value field that property reads, and the
  // others keep their defaults.
  static TChangedFontData Data(TProp aProperty) {
    TChangedFontData d;
    d.FontProperty = aProperty;
    return d;
  }
  // The change recorded a step (true) or was dropped.
  bool Records(const TChangedFontData& aData) {
    // True means exactly one step was added. A change that recorded two would count as false as
    // well.
    const int32_t before = Undos();
    commands.ActionFontPropertyChange(aData);
    return Undos() == before + 1;
  }
  // The old selection is cleared first, since the property commands work on whatever is selected.
  // The indices must exist in the loaded font.
  void SelectMasters(std::initializer_list<int> aItems) {
    h.Doc().FontMasters().ClearSelection();
    for (int i : aItems) h.Doc().FontMasters().Items(i)->SetSelected(true);
  }
  // Undo gives the bytes from before, redo those after, twice over.
  void ExpectReplays(const QByteArray& aBefore) {
    // Needs the step under test on top of the undo stack. It ends on a redo, so the change is
    // still in place and the undo count is the same as on entry.
    const QByteArray after = h.FontBytes();
    EXPECT_NE(after, aBefore);
    // The second round shows that a replay leaves behind what the next one needs; a step that
    // works only once would pass a single round.
    for (int i = 0; i < 2; ++i) {
      h.Manager.PerformUndo();
      EXPECT_TRUE(h.FontBytes() == aBefore) << "undo " << i;
      h.Manager.PerformRedo();
      EXPECT_TRUE(h.FontBytes() == after) << "redo " << i;
    }
  }

  TActionHarness h;
  // Declared after h, because it is built from h.Manager and members are initialized in the order
  // of their declaration.
  TFontCommands commands{h.Manager};
  std::vector<QString> Captions;
  std::string Skip;
};

}  // namespace

TEST_F(FontCommands, ChangesThatAlterNothingRecordNoStep) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TFontMasters& masters = h.Doc().FontMasters();
  // The same name over two masters that share it.
  masters.Items(0)->SetName(QStringLiteral("Same"));
  // Names set directly on the masters bypass the commands, so this preparation records no step.
  masters.Items(1)->SetName(QStringLiteral("Same"));
  SelectMasters({0, 1});
  TChangedFontData name = Data(TProp::ufpMasterName);
  name.ValueText = QStringLiteral("Same");
  EXPECT_FALSE(Records(name));
  // An empty name over differing names.
  masters.Items(1)->SetName(QStringLiteral("Other"));
  // With "Same" and "Other" selected there is no common name to show. An empty text is then taken
  // as no input and does not blank both names.
  name.ValueText.clear();
  EXPECT_FALSE(Records(name));
  // A new name records one step.
  name.ValueText = QStringLiteral("Heavy");
  EXPECT_TRUE(Records(name));
  EXPECT_EQ(Captions.back(), QStringLiteral("Set Master Name"));
  // The master hinting switch is kept nowhere: no step.
  EXPECT_FALSE(Records(Data(TProp::ufpMasterHinting)));

  TVarInstances& instances = h.Doc().VarInstances();
  instances.ClearSelection();
  instances.Items(0)->SetSelected(true);
  // The class is in the high byte and the subclass in the low one: 8 * 256 + 2 = 2050.
  instances.Items(0)->FamilyClass = 8 * 256 + 2;
  TChangedFontData familyClass = Data(TProp::ufpInstanceFamilyClassification);
  // A subclass of -1 is no change as long as the class matches, whatever subclass is stored. {8,
  // 2} gives 2050 again and is dropped too, while {8, 3} gives 2051 and records.
  familyClass.ValueRanges = {8, -1, 0, 0};
  EXPECT_FALSE(Records(familyClass));
  familyClass.ValueRanges = {8, 2, 0, 0};
  EXPECT_FALSE(Records(familyClass));
  familyClass.ValueRanges = {8, 3, 0, 0};
  EXPECT_TRUE(Records(familyClass));

  h.Doc().GlobalMetrics().fVendID = TTag("AB  ");
  TChangedFontData vendor = Data(TProp::ufpFontVendorID);
  // Vendor tags are four characters padded with blanks, so the typed "AB" equals the stored "AB
  // ", and "ABC" does not.
  vendor.ValueText = QStringLiteral("AB");
  EXPECT_FALSE(Records(vendor));
  vendor.ValueText = QStringLiteral("ABC");
  EXPECT_TRUE(Records(vendor));

  TChangedFontData upm = Data(TProp::ufpFontUnitsPerEm);
  upm.ValueInteger = h.Doc().GlobalMetrics().fUnitsPerEm;
  EXPECT_FALSE(Records(upm));
  // The markers are never dropped; an ordinal outside the ranges is ignored.
  EXPECT_TRUE(Records(Data(TProp::ufpFontFirst)));
  EXPECT_FALSE(Records(Data(TProp::ufpUndefined)));
}

// A caret slope is typed as an angle and kept as rise and run: an angle is
// no change when every selected master already holds the pair it becomes,
// whichever angle that pair shows.
TEST_F(FontCommands, ACaretSlopeChangesNothingWhenTheStoredRiseAndRunStay) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TFontMasters& masters = h.Doc().FontMasters();
  // In the vertical rows, typing 0 or 90 over a stored 1/0 changes nothing, while both are a
  // change over 0/1. That is why the comparison has to be made on the pair and not on the angle.
  const struct {
    TProp Property;
    int32_t Rise, Run;  // stored in both masters
    double Angle;       // typed
    bool Records;
  } cases[] = {
      {TProp::ufpMasterCaretSlope, 1, 0, 0, false},
      {TProp::ufpMasterCaretSlope, 1, 0, 90, false},  // beyond 60 degrees is upright too
      {TProp::ufpMasterCaretSlope, 1, 0, 12, true},
      {TProp::ufpMasterVertCaretSlope, 1, 0, 90, false},
      {TProp::ufpMasterVertCaretSlope, 1, 0, 0, false},
      {TProp::ufpMasterVertCaretSlope, 0, 1, 0, true},
      {TProp::ufpMasterVertCaretSlope, 0, 1, 90, true},
  };
  for (const auto& c : cases) {
    // Both masters get the stored pair anew for each row, because a row that records a step has
    // changed them.
    for (int i = 0; i < 2; ++i) {
      TVariationMetrics& m = masters.Items(i)->Metrics();
      (c.Property == TProp::ufpMasterCaretSlope ? m.CaretSlopeRise : m.VertCaretSlopeRise) = c.Rise;
      (c.Property == TProp::ufpMasterCaretSlope ? m.CaretSlopeRun : m.VertCaretSlopeRun) = c.Run;
    }
    SelectMasters({0, 1});
    TChangedFontData slope = Data(c.Property);
    slope.ValueDouble = c.Angle;
    // Records(slope) is the fixture's method and c.Records the expected result. The property is
    // cast to int so that it can be printed.
    EXPECT_EQ(Records(slope), c.Records) << int(c.Property) << " " << c.Rise << "/" << c.Run << " typed " << c.Angle;
  }
  // One master of two differing: a change.
  masters.Items(1)->Metrics().CaretSlopeRun = 5;
  TChangedFontData slope = Data(TProp::ufpMasterCaretSlope);
  slope.ValueDouble = 0;
  EXPECT_TRUE(Records(slope));
}

TEST_F(FontCommands, NamesAreDispatchedWithoutComparing) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TSingleNameList names;
  // The list holds the name the font already has, and setting it still records a step. Name lists
  // skip the comparison that makes ActionFontPropertyChange drop equal values.
  names.SetDefaultName(h.Doc().GlobalMetrics().fFontName.DefaultName());
  const int32_t before = Undos();
  commands.ActionFontSetSingleName(TProp::ufpFontName, names);
  commands.ActionFontSetSingleName(TProp::ufpInstanceName, names);
  EXPECT_EQ(Undos(), before + 2);
  EXPECT_EQ(Captions, (std::vector<QString>{QStringLiteral("Set Font Name"), QStringLiteral("Set Instance Style Name")}));
}

TEST_F(FontCommands, AxisCommandsAndTheirCaptions) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  commands.ActionFontAxesAdd(TTag("wdth"));
  // An empty tag asks for a custom axis, which also changes the caption.
  commands.ActionFontAxesAdd(TTag());
  commands.ActionFontAxesAddGlobal();
  EXPECT_EQ(Captions, (std::vector<QString>{QStringLiteral("Add Axis wdth"), QStringLiteral("Add Custom Axis"),
                                            QStringLiteral("Add Global Axis")}));
  // The font starts with one axis and three were added. The global axis comes last and is not
  // marked as used.
  EXPECT_EQ(h.Doc().VariationAxes().Count(), 4);
  EXPECT_FALSE(h.Doc().VariationAxes().Last()->axisUsed);
  h.Doc().VariationAxes().ClearSelection();
  h.Doc().VariationAxes().Items(1)->SetSelected(true);
  // Moves the selected axis, wdth at index 1, one place on. It changes places with the custom axis
  // and ends at index 2.
  commands.ActionFontAxisMove(TOrderAction::oaDown);
  EXPECT_EQ(Captions.back(), QStringLiteral("Axis Move Down"));
  EXPECT_EQ(TagToString(h.Doc().VariationAxes().Items(2)->AxisTag), QStringLiteral("wdth"));
}

TEST_F(FontCommands, InstanceAtALayerAndGaspCommands) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TFontMaster* bold = nullptr;
  ASSERT_TRUE(h.Doc().FontMasters().FindByName(QStringLiteral("Bold"), bold));
  const int count = h.Doc().VarInstances().Count();
  // The new instance takes its coordinates from the master passed in, so its first axis stands at
  // Bold's 700.
  commands.ActionFontInstancesAdd(*bold);
  ASSERT_EQ(h.Doc().VarInstances().Count(), count + 1);
  EXPECT_EQ(h.Doc().VarInstances().Last()->Coordinates.Items(0), 700.0f);
  EXPECT_EQ(Captions.back(), QStringLiteral("Add Instance"));

  commands.ActionFontGaspRangesGenerate();
  commands.ActionFontGaspRangeAdd(12, 15);
  // Rewrites entry 0 in place with the new limit of 9. The count of 4 therefore comes from the
  // generated ranges and the one added after them.
  commands.ActionFontGaspRangeChange(0, 9, 2);
  EXPECT_EQ(h.Doc().GaspRanges().Count(), 4);
  EXPECT_EQ(h.Doc().GaspRanges().Get(0)->RangeMaxPPEM, 9);
  EXPECT_EQ(Captions.back(), QStringLiteral("Gasp Range"));
}

TEST_F(FontCommands, SymbolConversionUndoesAndFlipsTheFlagBack) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  TFontContainer& font = h.Doc();
  // Metrics that differ from a new document's, so a read of the wrong form shows.
  font.GlobalMetrics().fUnicodeRange2 = 0x12345678;
  font.GlobalMetrics().fNameSample.SetDefaultName(QStringLiteral("sample"));
  font.VarInstances().Items(0)->FamilyClass = 0x0803;
  // Drops any history, so the counts and the undo name below concern only the conversions.
  h.Manager.UndoRedoRepeat().Clear();
  const int32_t before = Undos();
  // The font is not a symbol font yet, so converting to Unicode has nothing to do and must leave
  // no step.
  commands.ConvertToUnicode();
  EXPECT_EQ(Undos(), before);
  const QByteArray unicode = h.FontBytes();
  commands.ConvertToSymbol();
  ASSERT_EQ(Undos(), before + 1);
  EXPECT_TRUE(font.IsSymbol());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Convert to Symbol font"));
  // The same holds in the other direction: a second conversion to symbol adds no step to the
  // first.
  commands.ConvertToSymbol();
  EXPECT_EQ(Undos(), before + 1);
  ExpectReplays(unicode);
  // ExpectReplays left the conversion redone. One more undo is needed before the flag and the
  // values set at the start can be compared.
  h.Manager.PerformUndo();
  EXPECT_FALSE(font.IsSymbol());
  EXPECT_EQ(font.GlobalMetrics().fUnicodeRange2, 0x12345678u);
  EXPECT_EQ(font.VarInstances().Items(0)->FamilyClass, 0x0803);
}

TEST_F(FontCommands, DeletedTablesAndLoadedPalettesComeBackThroughTheirReplays) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  TFontContainer& font = h.Doc();
  TTableUnknown* table = font.UnknownTables().AddTable(TTag("QMTS"));
  const QByteArray content("kept table bytes");
  table->Stream().WriteBuffer(content.constData(), content.size());
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray before = h.FontBytes();
  // The font has no table tagged "none". Such a tag is passed over and does not stop the deletion
  // of the one that exists.
  commands.DeleteKeptTables({TTag("QMTS"), TTag("none")});
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Delete Tables"));
  // Looked up by tag and not through the table pointer, which must not be used once the table is
  // deleted.
  EXPECT_TRUE(font.UnknownTables().TableByTag(TTag("QMTS")) == nullptr);
  ExpectReplays(before);
  // With only a missing tag there is nothing to delete, so no empty step is opened and the count
  // stays at 1.
  commands.DeleteKeptTables({TTag("none")});
  EXPECT_EQ(Undos(), 1);

  // A palette step as loading palettes from a file writes it.
  h.Manager.UndoRedoRepeat().Clear();
  const QByteArray palettesBefore = h.FontBytes();
  h.Manager.UndoBeginUpdate(QStringLiteral("Load Palettes"));
  TTrueTypeFontManager* manager = &h.Manager;
  // Add must come between UndoBeginUpdate and EndUndoStep, so that the item belongs to the "Load
  // Palettes" step. The callback keeps a plain pointer to the manager, which therefore has to
  // outlive the step.
  TMemoryStream& item = *h.Manager.UndoRedoRepeat().Add(
      [manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) { TFontCommands::RestorePalettes(*manager, aStep); });
  // The palettes have to be saved before they are altered, since this stream is what undo
  // restores. The later state is not written here, so a replay must capture it itself before it
  // restores, or redo would have nothing to read.
  font.SavePalettesToStream(item);
  font.AddDefaultPalette();
  font.InsertPaletteColor(0, 0xFF112233);
  h.Manager.EndUndoStep();
  ExpectReplays(palettesBefore);
}

TEST_F(FontCommands, MetricsCommandsRunTheirActionsOverTheSelectedGlyphs) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  // The command is given stFontGlyphs and so works on the font's selected glyphs. Without this
  // selection the square would not be reached.
  h.Select({square->GlyphIndex()});
  TAutoMetricsData data;
  data.AdvanceWidth = 640;
  const int32_t before = Undos();
  commands.ActionFontAutoMetrics(false, TSelectionTarget::stFontGlyphs, TAutoMetricsOption::amoFixedWidth, data);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Captions.back(), QStringLiteral("Auto Metrics"));
  EXPECT_EQ(square->Layers().DefaultMaster()->Metrics().IntValueAW(), 640);
  h.Manager.PerformUndo();
  // The advance width goes from 700 to 640 and back, so the undo must restore the stored metrics
  // and not just remove the step.
  EXPECT_EQ(square->Layers().DefaultMaster()->Metrics().IntValueAW(), 700);
}

// A font-wide command that finds nothing to do leaves no step behind; one that
// changes something records a step whose undo gives back the FONT block.
TEST_F(FontCommands, FontWideCommandsWithNothingToDoRecordNoStep) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TFontContainer& doc = h.Doc();
  // Both copies live outside the table because its functions capture them by reference and run
  // later, in the loop.
  TAlignmentMetricsFont zones(&doc.FontMasters());
  TStemsFont stems(&doc.FontMasters());
  // Clears every selection the delete commands below rely on, so a row does not depend on what an
  // earlier one or the opened font left selected.
  const auto none = [&doc] {
    doc.VariationAxes().ClearSelection();
    doc.FontMasters().ClearSelection();
    doc.VarInstances().ClearSelection();
    doc.StyleAttributes().StatAxisValues.ClearSelection();
    doc.GaspRanges().ClearSelection();
  };
  // The rows run in order on one font and build on each other: "generated again" is only without
  // effect because the row before it generated, and the range that is changed exists because of
  // earlier rows. Keep the order when adding a row.
  const struct {
    const char* What;
    // std::function lets lambdas of different types share one table.
    std::function<void()> Run;
    bool Records;
  } cases[] = {
      {"axes deleted, none selected", [&] { none(); commands.ActionFontAxesDelete(); }, false},
      {"masters deleted, none selected", [&] { none(); commands.ActionFontMastersDelete(); }, false},
      {"masters deleted, only the default selected",
       [&] { none(); doc.FontMasters().DefaultMaster()->SetSelected(true); commands.ActionFontMastersDelete(); },
       false},
      {"default master set to itself",
       [&] { none(); doc.FontMasters().DefaultMaster()->SetSelected(true); commands.ActionFontMastersSetAsDefault(); },
       false},
      {"instances deleted, none selected", [&] { none(); commands.ActionFontInstancesDelete(); }, false},
      {"axis values deleted, none selected", [&] { none(); commands.ActionFontAxisValuesDelete(); }, false},
      {"gasp ranges generated", [&] { commands.ActionFontGaspRangesGenerate(); }, true},
      {"gasp ranges generated again", [&] { commands.ActionFontGaspRangesGenerate(); }, false},
      {"gasp ranges deleted, none selected", [&] { none(); commands.ActionFontGaspRangeDelete(); }, false},
      {"gasp range added", [&] { commands.ActionFontGaspRangeAdd(12, 15); }, true},
      {"gasp range changed to what it holds",
       [&] {
         // Passes the range its own limit and behavior, so the command finds nothing that differs.
         const TGaspRange* range = doc.GaspRanges().Get(0);
         commands.ActionFontGaspRangeChange(0, range->RangeMaxPPEM, range->RangeGaspBehavior);
       },
       false},
      {"horizontal metrics calculated", [&] { commands.ActionFontMastersCalc(TCalcProperty::cpMetricsHorizontal); }, true},
      {"horizontal metrics calculated again",
       [&] { commands.ActionFontMastersCalc(TCalcProperty::cpMetricsHorizontal); }, false},
      {"alignment zones as they are",
       [&] {
         // Copied when the row runs and not when the table is built, so the zones match the font
         // as the earlier rows left it.
         zones.Assign(&doc.AlignmentMetrics());
         commands.ActionAlignmentMetricsChange(&zones, QString());
       },
       false},
      {"alignment zones without new ones", [&] { commands.ActionAlignmentMetricsChange(nullptr, QString()); }, false},
      {"stems as they are",
       [&] {
         stems.Assign(&doc.Stems());
         commands.ActionStemsChange(&stems, QString());
       },
       false},
      {"instances generated", [&] { commands.ActionFontInstancesGenerate(); }, true},
      {"instances generated again", [&] { commands.ActionFontInstancesGenerate(); }, false},
      {"axis values generated", [&] { commands.ActionFontAxisValuesGenerate(false); }, true},
      {"axis values generated again", [&] { commands.ActionFontAxisValuesGenerate(false); }, false},
      {"a master's cap height, none selected",
       [&] {
         // The value may well differ from the stored one, but with no master selected there is
         // nothing to set it on. Bytes and undo count must both stay.
         none();
         TChangedFontData capHeight = Data(TProp::ufpMasterCapHeight);
         capHeight.ValueInteger = 650;
         commands.ActionFontPropertyChange(capHeight);
       },
       false},
      {"a master's name list, none selected",
       [&] {
         // Name lists are not compared with the stored name, so here it is the missing selection
         // alone that keeps a step from being recorded.
         none();
         TSingleNameList names;
         names.SetDefaultName(QStringLiteral("Zed"));
         commands.ActionFontSetSingleName(TProp::ufpMasterName, names);
       },
       false},
      {"an instance deleted",
       [&] { none(); doc.VarInstances().Items(0)->SetSelected(true); commands.ActionFontInstancesDelete(); }, true},
  };
  for (const auto& c : cases) {
    const QByteArray before = h.FontBytes();
    const int32_t undos = Undos();
    c.Run();
    EXPECT_EQ(Undos(), undos + (c.Records ? 1 : 0)) << c.What;
    // Also taken when an expected step is missing. ExpectReplays would otherwise undo the step of
    // an earlier row and report misleading differences.
    if (!c.Records || Undos() == undos) {
      EXPECT_TRUE(h.FontBytes() == before) << c.What << ": changed without a step";
      continue;
    }
    // Ends on a redo, so the change stays applied for the rows that repeat the command.
    ExpectReplays(before);
  }
}
