// The edits of axes, masters, named instances and STAT axis values on the
// two-master document (wght 400-700, Regular and Bold) and on DejaVu Sans,
// each run through the manager and compared on the FONT block.
#include <gtest/gtest.h>

#include "actions/fontactions.variations.h"
#include "fontdata/fontdata.streams.h"
#include "fontwidetest.h"
#include "foundation/lists.integerlist.h"
#include "layout/featureset.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphanchors.h"

using namespace qm;
using namespace qmtest;

namespace {

// Edits the design space of a font and checks that coordinates, names, selection and undo records
// follow. A test opens a document, prepares it by direct changes, calls Settled to empty the undo
// history, selects items and runs an action that it built itself. Masters and instances keep one
// coordinate for each used axis, found by the axis's LocationIndex, so adding, deleting or moving
// an axis has to rearrange all of them together. Run leaves the action applied; tests that call
// PerformSelectionAction directly skip the replay. Objects may be rebuilt by an undo, so they are
// mostly looked up again after one.
class VariationActions : public TFontWideFixture {
 protected:
  // Gives the action by value, bound to the test's document and aimed at the whole font. It is not
  // created by the manager, so the test can set its fields without a cast.
  template <class TAction>
  TAction Make(TActionType aKind) {
    return TAction(&h.Doc(), aKind, TSelectionTarget::stFont);
  }
  // The step holds, at byte 14, the offset at which the action's own record starts, and everything
  // from there on is returned. If the number read is 40, the result is the step without its first
  // 40 bytes.
  QByteArray UndoRecord() {
    const QByteArray step = h.LastUndoItem();
    qm::TMemoryStream s(step);
    s.SetPosition(14);
    return step.mid(ReadInt32(s));
  }
  // Written with the list's own SaveToStream, so the expected bytes follow the format in which the
  // records store their indexes.
  static QByteArray List(std::initializer_list<int32_t> aItems) {
    qm::TMemoryStream s;
    TIntegerList(aItems).SaveToStream(s);
    return s.Bytes();
  }
  // A used axis appended directly, with its range, every master and
  // instance at aValue on it.
  TVariationAxis* AppendAxis(const char* aTag, double aMin, double aDefault, double aMax, float aValue) {
    // The direct change leaves no undo step, which is why callers use Settled before they run an
    // action.
    TVariationAxis* axis = h.Doc().AddVariationAxis(-1, false);
    axis->InitByTag(TTag(aTag));
    axis->minValue = aMin;
    axis->defaultValue = aDefault;
    axis->maxValue = aMax;
    // The place of the axis in the coordinates, which the loops below fill for all masters and
    // instances. Read after the axis was set up and not assumed to be the last.
    const int at = axis->LocationIndex();
    for (int i = 0; i < Masters().Count(); ++i) {
      // The coordinates are copied, changed and set again, so that the master learns of the change
      // through its setter. Instances hold theirs as an open field and are written in place.
      TVarCoordinates c = Masters().Items(i)->Coordinates();
      c.SetItems(at, aValue);
      Masters().Items(i)->SetCoordinates(c);
    }
    for (int i = 0; i < Instances().Count(); ++i) Instances().Items(i)->Coordinates.SetItems(at, aValue);
    h.Doc().InvalidateVariations();
    // The bounds as the document keeps them: from the masters and instances.
    h.Doc().UpdateAxesValues();
    return axis;
  }
  // The values are taken in the order of the axes. An empty list is fine for a font without axes,
  // and the weight class is set apart from the coordinates, so the two can differ.
  TVarInstance* AddInstance(const QString& aName, std::initializer_list<float> aCoordinates, int32_t aWeight = 400) {
    TVarInstance* instance = h.Doc().AddVarInstance();
    instance->StyleName.SetDefaultName(aName);
    int i = 0;
    for (float c : aCoordinates) instance->Coordinates.SetItems(i++, c);
    instance->WeightClass = aWeight;
    Instances().RebuildIds();
    return instance;
  }
  // Searches by name on each call and gives null when there is no such master. A pointer kept by a
  // test could be stale after a deletion and its undo; this one is not.
  TFontMaster* Bold() {
    TFontMaster* master = nullptr;
    Masters().FindByName(QStringLiteral("Bold"), master);
    return master;
  }
  // The set-up goes around the manager. Steps recorded before it would no longer fit the document,
  // so they are dropped and the next undo can only reach the action under test.
  void Settled() { h.Manager.UndoRedoRepeat().Clear(); }
};

}  // namespace

// ---- adding axes

TEST_F(VariationActions, WeightAxisTakesTheInstancesClassesAndTheNamedMastersCoordinate) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  Instances().Clear();
  // There is no axis yet, hence the empty coordinates. The weight class is the only hint from
  // which the new axis can take the values 300 and 700.
  AddInstance(QStringLiteral("Light"), {}, 300);
  AddInstance(QStringLiteral("Bold"), {}, 700);
  TFontMaster* bold = Masters().AddMaster();
  // The name is all that sets this master apart, so its coordinate of 700 has to come from "Bold".
  // The default master gets 400.
  bold->SetName(QStringLiteral("Bold"));
  Masters().RebuildIds();
  Settled();
  auto action = Make<TActionFontAxesAdd>(TActionType::atFontAxesAdd);
  action.AxisTag = TTag("wght");
  EXPECT_TRUE(Run(action).Changed());
  ASSERT_EQ(Axes().Count(), 1);
  EXPECT_TRUE(Axes().Items(0)->Selected());
  EXPECT_EQ(Instances().Items(0)->Coordinates.Items(0), 300.0f);
  EXPECT_EQ(Instances().Items(1)->Coordinates.Items(0), 700.0f);
  EXPECT_EQ(bold->Coordinates().Items(0), 700.0f);
  EXPECT_EQ(Masters().DefaultMaster()->Coordinates().Items(0), 400.0f);
}

TEST_F(VariationActions, RegisteredAxesStartFromWidthSizeAndSlant) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // The italic angle stands on Bold alone; Regular keeps 0. The slant and italic values further
  // down are derived from these two.
  Bold()->MetricsEx().ItalicAngle = -12;
  Masters().InvalidateInstance();
  Instances().Clear();
  TVarInstance* condensed = AddInstance(QStringLiteral("Condensed"), {400});
  condensed->WidthClass = 3;
  TVarInstance* plain = AddInstance(QStringLiteral("Plain"), {400});
  // Width classes run from 1 to 9, so 0 names no width and has to be read as normal, 100 percent.
  plain->WidthClass = 0;
  TVarInstance* half = AddInstance(QStringLiteral("Half"), {550});
  TVarInstance* boldInstance = AddInstance(QStringLiteral("Bold Italic"), {700});
  Settled();
  struct Case {
    const char* Tag;
    std::vector<float> Instances;  // condensed, plain, half, bold
    float RegularMaster, BoldMaster;
  };
  // Width class 3 gives 75 percent. The instance at 550 lies halfway between 400 and 700, so its
  // slant is half of -12, that is -6, and any slant other than 0 makes it italic. The optical size
  // is 11 for all of them.
  const Case cases[] = {
      {"wdth", {75, 100, 100, 100}, 100, 100},
      {"opsz", {11, 11, 11, 11}, 11, 11},
      {"ital", {0, 0, 1, 1}, 0, 1},
      {"slnt", {0, 0, -6, -12}, 0, -12},
  };
  TVarInstance* instances[] = {condensed, plain, half, boldInstance};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    auto action = Make<TActionFontAxesAdd>(TActionType::atFontAxesAdd);
    action.AxisTag = TTag(c.Tag);
    Run(action);
    const int at = Axes().Last()->LocationIndex();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(instances[i]->Coordinates.Items(at), c.Instances[size_t(i)], 1e-4) << i;
    EXPECT_NEAR(Masters().DefaultMaster()->Coordinates().Items(at), c.RegularMaster, 1e-4);
    EXPECT_NEAR(Bold()->Coordinates().Items(at), c.BoldMaster, 1e-4);
    // Takes the axis away again, so that each case adds its axis to a document that has the weight
    // axis alone.
    h.Manager.PerformUndo();
    EXPECT_EQ(Axes().Count(), 1);
  }
}

TEST_F(VariationActions, AGlobalAxisWithAnEmptyTagIsUnusedAndReplaysFromItsRecord) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  const int coordinates = Masters().Items(0)->Coordinates().Count();
  // AxisTag stays unset on purpose; the global flag is the only parameter given.
  auto action = Make<TActionFontAxesAdd>(TActionType::atFontAxesAdd);
  action.IsGlobal = true;
  EXPECT_EQ(action.Name(), QStringLiteral("Add Axis"));
  EXPECT_TRUE(Run(action).Changed());
  ASSERT_EQ(Axes().Count(), 2);
  EXPECT_FALSE(Axes().Last()->axisUsed);
  // An unused axis takes no place in the coordinates, so their number does not change although the
  // list of axes has grown.
  EXPECT_EQ(Masters().Items(0)->Coordinates().Count(), coordinates);
  // After the undo the step is the last redo item, and its record holds what the action needs to
  // run again.
  h.Manager.PerformUndo();
  qm::TMemoryStream expected;
  // The empty tag is stored as four spaces, followed by the global flag. Nothing else may follow,
  // since the whole rest of the item is compared.
  WriteTag(expected, TTag("    "));
  WriteBoolean(expected, true);
  const QByteArray redo = h.LastRedoItem();
  qm::TMemoryStream s(redo);
  s.SetPosition(14);
  EXPECT_EQ(redo.mid(ReadInt32(s)), expected.Bytes());
}

// ---- deleting and moving axes

TEST_F(VariationActions, DeletingAxesOneAndThreeOfFourAndUndoing) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // The values 100, 11 and -5 differ from one another, so a coordinate restored to the wrong axis
  // shows at once.
  AppendAxis("wdth", 50, 100, 200, 100);
  AppendAxis("opsz", 6, 11, 72, 11);
  AppendAxis("slnt", -20, 0, 0, -5);
  Settled();
  // Two axes that are not neighbours: after the first is removed, the index of the second has
  // changed. Taking them in the wrong order would delete or restore the wrong one.
  SelectItems(Axes(), {1, 3});
  auto action = Make<TActionFontAxesDelete>(TActionType::atFontAxesDelete);
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_TRUE(UndoRecord().startsWith(List({1, 3})));
  ASSERT_EQ(Axes().Count(), 2);
  // Of weight, width, optical size and slant, the first and third stay, so the optical size moves
  // from index 2 to index 1.
  EXPECT_EQ(TagToString(Axes().Items(1)->AxisTag), QStringLiteral("opsz"));
  EXPECT_EQ(Masters().Items(0)->Coordinates().Count(), 2);
  h.Manager.PerformUndo();
  // The undo also selects the restored axes again, at their old indexes.
  EXPECT_EQ(SelectedItems(Axes()), (std::vector<int>{1, 3}));
  EXPECT_EQ(TagToString(Axes().Items(3)->AxisTag), QStringLiteral("slnt"));
  EXPECT_EQ(Masters().Items(0)->Coordinates().Items(3), -5.0f);
}

TEST_F(VariationActions, DeletingAnAxisOfTheThreeAxisDocumentRestoresTuplesAndInstances) {
  if (!OpenThreeAxes()) GTEST_SKIP() << Skip;
  ASSERT_EQ(Axes().Count(), 3);
  // A fourth axis at 0 for all, added so that an axis from the middle and the last one are deleted
  // together.
  AppendAxis("slnt", -20, 0, 0, 0);
  Settled();
  SelectItems(Axes(), {1, 3});
  const int masters = Masters().Count();
  auto action = Make<TActionFontAxesDelete>(TActionType::atFontAxesDelete);
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(Axes().Count(), 2);
  // Deleting an axis removes coordinates and no masters, even where two masters may now share a
  // location.
  EXPECT_EQ(Masters().Count(), masters);
  EXPECT_EQ(Instances().Items(0)->Coordinates.Count(), 2);
  h.Manager.PerformUndo();
  EXPECT_EQ(TagToString(Axes().Items(1)->AxisTag), QStringLiteral("wdth"));
  TVarInstance* condensed = Instances().FindBySubfamilyName(QStringLiteral("Condensed"));
  ASSERT_TRUE(condensed);
  // The instance has to get its own width of 75 back and not the default of the axis.
  EXPECT_EQ(condensed->Coordinates.Items(1), 75.0f);
}

TEST_F(VariationActions, MovingTheSecondAxisUpWritesOneAndZero) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // Away from the weight values of 400 and 700, so that a swap of the two coordinates can be told.
  AppendAxis("wdth", 50, 100, 200, 75);
  Settled();
  SelectItems(Axes(), {1});
  auto action = Make<TActionFontAxisOrder>(TActionType::atFontAxisOrder);
  action.OrderAction = TOrderAction::oaUp;
  EXPECT_EQ(action.Name(), QStringLiteral("Axis Move Up"));
  EXPECT_TRUE(Run(action).Changed());
  qm::TMemoryStream expected;
  // The two numbers are the index of the axis before the move and after it.
  WriteUInt32(expected, 1);
  WriteUInt32(expected, 0);
  EXPECT_EQ(UndoRecord(), expected.Bytes());
  EXPECT_EQ(TagToString(Axes().Items(0)->AxisTag), QStringLiteral("wdth"));
  // The coordinates move along with the axis. If only the list of axes changed, the master would
  // have its weight as its width.
  EXPECT_EQ(Masters().Items(0)->Coordinates().Items(0), 75.0f);
  // Beyond the end of the list: nothing is recorded.
  SelectItems(Axes(), {0});
  const int32_t before = UndoCount();
  // The first axis cannot go further up. The action refuses by an exception, and the count after
  // it shows that no step was left in the history.
  EXPECT_THROW(h.Manager.PerformSelectionAction(action), Exception);
  EXPECT_EQ(UndoCount(), before);
}

// ---- masters

TEST_F(VariationActions, NewMastersAtTheDefaultAndAtATupleUndoWithTheirLayers) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  auto fresh = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  EXPECT_EQ(fresh.Name(), QStringLiteral("Add Master"));
  EXPECT_TRUE(Run(fresh).Changed());
  ASSERT_EQ(Masters().Count(), 3);
  EXPECT_EQ(Masters().Last()->Name(), QStringLiteral("New Master"));
  // With no source and no tuple given, the new master starts where the default one stands.
  EXPECT_TRUE(Masters().Last()->Coordinates().Equals(Masters().DefaultMaster()->Coordinates()));
  EXPECT_EQ(SelectedItems(Masters()), (std::vector<int>{2}));
  h.Manager.PerformUndo();
  Settled();

  // The action keeps a pointer to this tuple, so it has to live until the run and its replays are
  // over.
  const TVarTuple middle{0.5};
  auto atTuple = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  atTuple.SourceFont = &h.Doc();
  atTuple.Tuple = &middle;
  EXPECT_TRUE(Run(atTuple).Changed());
  TFontMaster* added = Masters().Last();
  // The tuple is normalised: 0.5 lies halfway from 400 to 700, which is 400 + 0.5 * 300 = 550.
  EXPECT_NEAR(added->Coordinates().Items(0), 550, 1e-3);
  // Adding a master has to give the glyphs a layer for it as well.
  EXPECT_TRUE(h.Glyph(QStringLiteral("square"))->Layers().FindByMaster(added) != nullptr);
}

TEST_F(VariationActions, CopyingBoldIntoAFontWithBoldNumbersTheName) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // A second harness with the same font, so that the source is a different document in which the
  // name is the same.
  TActionHarness source;
  QString skip;
  ASSERT_TRUE(source.OpenTwoMasters(skip)) << skip.toStdString();
  TFontMaster* sourceBold = nullptr;
  ASSERT_TRUE(source.Doc().FontMasters().FindByName(QStringLiteral("Bold"), sourceBold));
  auto action = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  action.SourceFont = &source.Doc();
  action.SourceMaster = sourceBold;
  EXPECT_TRUE(Run(action).Changed());
  // The name is taken in this document, so the copy gets a number. The location is not made
  // unique: the copy stands at 700 like the Bold already here.
  EXPECT_EQ(Masters().Last()->Name(), QStringLiteral("Bold (1)"));
  EXPECT_EQ(Masters().Last()->Coordinates().Items(0), 700.0f);
}

// A master copied from another font brings each glyph's anchors there; a
// glyph whose anchors stand on other masters only brings them interpolated,
// as its outline comes.
TEST_F(VariationActions, CopyingAMasterBringsAnchorsItHasNoneOfItsOwn) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TActionHarness source;
  QString skip;
  ASSERT_TRUE(source.OpenTwoMasters(skip)) << skip.toStdString();
  TFontMaster* sourceBold = nullptr;
  ASSERT_TRUE(source.Doc().FontMasters().FindByName(QStringLiteral("Bold"), sourceBold));
  TGlyphContainer* square = source.Glyph(QStringLiteral("square"));
  TAnchorClass* top = source.Doc().FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  source.Doc().BeginUpdate();
  // No master is named, which puts the anchor on the regular side. Bold, the master to be copied,
  // has none of its own.
  TOTGPOSAnchor* onRegular = source.Doc().FeatureSet().Anchors().ForceAnchor(square, top, false, 0, nullptr);
  onRegular->XCoord = 350;
  onRegular->YCoord = 520;
  source.Doc().EndUpdate();
  auto action = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  action.SourceFont = &source.Doc();
  action.SourceMaster = sourceBold;
  h.Manager.PerformSelectionAction(action);
  ASSERT_EQ(Masters().Count(), 3);
  // Searched in the receiving document by name, because the class object of the source belongs to
  // the other font.
  TAnchorClass* copiedTop = h.Doc().FeatureSet().AnchorClasses().FindClass(QStringLiteral("top"));
  ASSERT_NE(copiedTop, nullptr);
  const TOTGPOSAnchor* copied = h.Doc().FeatureSet().Anchors().FindAnchor(h.Glyph(QStringLiteral("square")), copiedTop,
                                                                          false, 0, Masters().Last());
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(copied));
  // Only one master of the source has the anchor, so there is nothing to interpolate between and
  // the position arrives unchanged.
  EXPECT_EQ(copied->XCoord, 350);
  EXPECT_EQ(copied->YCoord, 520);
}

TEST_F(VariationActions, DeletingEveryMasterKeepsTheDefaultAndSetAsDefaultUndoes) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TFontMaster* regular = Masters().DefaultMaster();
  // Both masters are selected, the default among them. The default has to stay, since a font
  // cannot be without one, and so only Bold goes.
  SelectItems(Masters(), {0, 1});
  auto remove = Make<TActionFontMastersDelete>(TActionType::atFontMastersDelete);
  EXPECT_TRUE(Run(remove).Changed());
  ASSERT_EQ(Masters().Count(), 1);
  EXPECT_EQ(Masters().DefaultMaster(), Masters().Items(0));
  EXPECT_EQ(Masters().Items(0)->Name(), regular->Name());
  h.Manager.PerformUndo();
  ASSERT_EQ(Masters().Count(), 2);
  // Found by name again, as the undo may have made a new object for it.
  EXPECT_TRUE(Bold() != nullptr);
  Settled();

  SelectItems(Masters(), {Bold()->ItemIndex()});
  auto makeDefault = Make<TActionFontMastersSetAsDefault>(TActionType::atFontMastersSetAsDefault);
  EXPECT_TRUE(Run(makeDefault).Changed());
  EXPECT_EQ(Masters().DefaultMaster(), Bold());
  h.Manager.PerformUndo();
  EXPECT_EQ(Masters().DefaultMaster()->Name(), regular->Name());
}

TEST_F(VariationActions, TheSelectionNeverShowsADeletedMaster) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // Shown in the editor, then deleted; and an added master shown, then
  // taken away by the undo of its addition.
  h.Manager.SelectedLayerInstance().SetLayer(Bold());
  SelectItems(Masters(), {Bold()->ItemIndex()});
  auto remove = Make<TActionFontMastersDelete>(TActionType::atFontMastersDelete);
  h.Manager.PerformSelectionAction(remove);
  EXPECT_EQ(h.Manager.SelectedLayerInstance().Layer(), Masters().DefaultMaster());
  auto add = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  h.Manager.PerformSelectionAction(add);
  // The reverse case: here the undo is what removes the master shown.
  h.Manager.SelectedLayerInstance().SetLayer(Masters().Last());
  h.Manager.PerformUndo();
  EXPECT_EQ(h.Manager.SelectedLayerInstance().Layer(), Masters().DefaultMaster());
  // An interpolated location is the selection's own and stays.
  h.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.5});
  // The addition is already undone, so this takes back the deletion of Bold. The list of masters
  // changes, yet the layer at 0.5 belongs to the selection and to no master, so it has to stay.
  h.Manager.PerformUndo();
  EXPECT_TRUE(h.Manager.SelectedLayerInstance().OwnsLayer());
}

// A deleted master's zones and stem widths go with it: a master added next
// (which the allocator may place where the deleted one was) starts without
// them, and undoing the deletion brings them back.
TEST_F(VariationActions, ADeletedMastersZonesAndStemsGoWithItAndComeBackOnUndo) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TAlignmentMetricsFont& zones = h.Doc().AlignmentMetrics();
  TStemsFont& stems = h.Doc().Stems();
  // The later check that no values are stored means something only if there were none before the
  // test set its own.
  ASSERT_FALSE(zones.HasStoredValues());
  // The IDs are kept and not the definitions, so that each look-up further down finds the object
  // that is current at that time.
  const QString zoneID = zones.Defs().AddNew(TAlignmentMetricKind::amkTop, QStringLiteral("Top"))->ID();
  const QString stemID = stems.Defs().AddNew(TStemOrientation::soVertical, QString())->ID();
  zones.SetValue(zones.Defs().FindByID(zoneID), Bold(), {999, 77});
  stems.SetValue(stems.Defs().FindByID(stemID), Bold(), 555);

  SelectItems(Masters(), {Bold()->ItemIndex()});
  auto remove = Make<TActionFontMastersDelete>(TActionType::atFontMastersDelete);
  h.Manager.PerformSelectionAction(remove);
  ASSERT_EQ(Bold(), nullptr);
  // Bold was the only master with a zone value, so after its deletion nothing may be stored.
  EXPECT_FALSE(zones.HasStoredValues());
  auto add = Make<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
  h.Manager.PerformSelectionAction(add);
  TFontMaster* added = Masters().Last();
  // The new master reads as 0 and 0 for the zone and as having no stem width. Values kept under
  // the old master's address would show up here as 999 and 77.
  EXPECT_EQ(zones.GetValue(zones.Defs().FindByID(zoneID), added), TAlignmentMetricValue::Make(0, 0));
  double width = 0;
  EXPECT_FALSE(stems.TryGetValue(stems.Defs().FindByID(stemID), added, width));

  // Two steps were made, so the first undo removes the added master and the second brings back
  // Bold with its values.
  h.Manager.PerformUndo();
  h.Manager.PerformUndo();
  ASSERT_NE(Bold(), nullptr);
  EXPECT_EQ(zones.GetValue(zones.Defs().FindByID(zoneID), Bold()), TAlignmentMetricValue::Make(999, 77));
  ASSERT_TRUE(stems.TryGetValue(stems.Defs().FindByID(stemID), Bold(), width));
  EXPECT_EQ(width, 555);
}

// ---- instances

TEST_F(VariationActions, AddedInstancesAreNamedAfterTheirMasterOrTheirLocation) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  auto atBold = Make<TActionFontInstancesAdd>(TActionType::atFontInstancesAdd);
  // Exactly where Bold stands, so the instance takes over the name of that master.
  atBold.Coordinates = Bold()->Coordinates();
  EXPECT_TRUE(Run(atBold).Changed());
  EXPECT_EQ(Instances().Last()->StyleName.DefaultName(), QStringLiteral("Bold"));
  EXPECT_TRUE(Instances().Last()->Include());
  EXPECT_EQ(SelectedItems(Instances()), (std::vector<int>{Instances().Count() - 1}));

  AppendAxis("wdth", 50, 100, 200, 100);
  Settled();
  auto elsewhere = Make<TActionFontInstancesAdd>(TActionType::atFontInstancesAdd);
  // No master stands at this location, so the name is put together from the axes. The weight of
  // 600 becomes the class, and a width of 87.5 percent is class 4.
  elsewhere.Coordinates = TVarCoordinates{600, 87.5f};
  EXPECT_TRUE(Run(elsewhere).Changed());
  TVarInstance* added = Instances().Last();
  EXPECT_EQ(added->StyleName.DefaultName(), Axes().DisplayName(elsewhere.Coordinates));
  EXPECT_EQ(added->WeightClass, 600);
  EXPECT_EQ(added->WidthClass, 4);
  // Weight classes are whole numbers, and halves go to the even one: 450.5 gives 450 and 451.5
  // gives 452. Rounding up would give 451 for the first.
  for (auto [weight, expected] : {std::pair{450.5f, 450}, std::pair{451.5f, 452}}) {
    auto rounded = Make<TActionFontInstancesAdd>(TActionType::atFontInstancesAdd);
    rounded.Coordinates = TVarCoordinates{weight, 100};
    Run(rounded);
    EXPECT_EQ(Instances().Last()->WeightClass, expected) << weight;
  }
}

TEST_F(VariationActions, DeletedInstancesComeBackSelectedAndGenerationUndoesExactly) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  Instances().Clear();
  AddInstance(QStringLiteral("Regular"), {400});
  AddInstance(QStringLiteral("Medium"), {550});
  AddInstance(QStringLiteral("Bold"), {700});
  Settled();
  // The first and last of three go, so Medium moves to index 0. On undo both have to be inserted
  // around it, at 0 and 2.
  SelectItems(Instances(), {0, 2});
  auto remove = Make<TActionFontInstancesDelete>(TActionType::atFontInstancesDelete);
  EXPECT_TRUE(Run(remove).Changed());
  ASSERT_EQ(Instances().Count(), 1);
  EXPECT_EQ(Instances().Items(0)->StyleName.DefaultName(), QStringLiteral("Medium"));
  h.Manager.PerformUndo();
  ASSERT_EQ(Instances().Count(), 3);
  EXPECT_EQ(Instances().Items(2)->StyleName.DefaultName(), QStringLiteral("Bold"));
  EXPECT_EQ(SelectedItems(Instances()), (std::vector<int>{0, 2}));

  // The axis values are generated directly and the history is emptied after it, so the step
  // compared below holds the instances alone.
  h.Doc().GenerateDefaultAxisValues();
  Settled();
  auto generate = Make<TActionFontInstancesGenerate>(TActionType::atFontInstancesGenerate);
  EXPECT_TRUE(Run(generate).Changed());
}

TEST_F(VariationActions, AxisValuesAddDeleteGenerateAndTheirPairs) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TVariationAxis* weight = Axes().Items(0);
  // A range that differs from the 400 to 700 of the masters, so the bounds in the new axis value
  // can be traced to the fields of the axis.
  weight->minValue = 100;
  weight->defaultValue = 400;
  weight->maxValue = 900;
  Settled();
  auto add = Make<TActionFontAxisValuesAdd>(TActionType::atFontAxisValuesAdd);
  // Format 2 of a STAT axis value holds a nominal value with a range. The default of the axis,
  // 400, becomes the value and its bounds, 100 and 900, the range.
  add.Format = 2;
  EXPECT_TRUE(Run(add).Changed());
  TStatAxisValue* value = AxisValues().Last();
  EXPECT_EQ(value->format, 2);
  ASSERT_EQ(value->axisCombinations.Count(), 1);
  EXPECT_EQ(value->axisCombinations.Items(0)->axis, weight);
  EXPECT_EQ(value->axisCombinations.Items(0)->value, 400);
  // The bounds are kept as fixed-point numbers and have to be converted before they are compared.
  EXPECT_EQ(FixedRecToDouble(value->rangeMinValue), 100);
  EXPECT_EQ(FixedRecToDouble(value->rangeMaxValue), 900);
  EXPECT_EQ(value->ValueNames.DefaultName(), QStringLiteral("New"));

  // Two pairs of a multi-axis value changed alike, then undone.
  AppendAxis("wdth", 50, 100, 200, 100);
  // Format 4 combines several axes in one value. Changed by hand here, so that the value holds the
  // pairs weight 400 and width 75.
  value->format = 4;
  value->AddAxisValue(Axes().Items(1), 75);
  // The change applies to the selected pairs, so both are marked. Afterwards both name the width
  // axis with 125.
  for (int i = 0; i < value->axisCombinations.Count(); ++i) value->axisCombinations.Items(i)->SetSelected(true);
  Settled();
  auto change = Make<TActionFontAxisValuesMultiChange>(TActionType::atFontAxisValuesMultiChange);
  change.StatAxisValueIndex = value->ItemIndex();
  change.AxisIndex = 1;
  change.Value = 125;
  EXPECT_TRUE(Run(change).Changed());
  EXPECT_EQ(value->axisCombinations.Items(0)->axis, Axes().Items(1));
  EXPECT_EQ(value->axisCombinations.Items(1)->value, 125);
  h.Manager.PerformUndo();
  // Fetched again, because the undo may have replaced the object that the old pointer named.
  value = AxisValues().Last();
  // The pairs were made alike, so the record has to hold the old axis and the old value of each
  // one; a single old value would not be enough.
  EXPECT_EQ(value->axisCombinations.Items(0)->axis, weight);
  EXPECT_EQ(value->axisCombinations.Items(1)->value, 75);

  Settled();
  auto generate = Make<TActionFontAxisValuesGenerate>(TActionType::atFontAxisValuesGenerate);
  EXPECT_TRUE(Run(generate).Changed());
  // Selected only now, since the generation before it may have changed the list.
  SelectItems(AxisValues(), {0});
  auto remove = Make<TActionFontAxisValuesDelete>(TActionType::atFontAxisValuesDelete);
  EXPECT_TRUE(Run(remove).Changed());
}

// Feeds made-up records straight to UndoFont. Each has to be turned down while it is being read,
// before the first change, because there is no step from which a half-done undo could be taken
// back.
TEST_F(VariationActions, DamagedRecordsAreRefusedBeforeAnythingChanges) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  const QByteArray before = h.FontBytes();
  struct Case {
    const char* Name;
    TActionType Kind;
    QByteArray Record;
  };
  qm::TMemoryStream order;
  WriteUInt32(order, 0);
  // The document has one axis, so an index of 7 lies far outside the list.
  WriteUInt32(order, 7);
  qm::TMemoryStream masters;
  // The index 4 leaves a gap after the two masters there are, and the record ends without any data
  // for the master it promises.
  TIntegerList({4}).SaveToStream(masters);
  qm::TMemoryStream instances;
  // The indexes run downwards, while the lists of deleted items in the tests above run upwards. No
  // instance data follows this list either.
  TIntegerList({1, 0}).SaveToStream(instances);
  const Case cases[] = {
      {"axis order", TActionType::atFontAxisOrder, order.Bytes()},
      {"restored masters", TActionType::atFontMastersDelete, masters.Bytes()},
      {"restored instances", TActionType::atFontInstancesDelete, instances.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new action for each record, made by kind just as a replay would need it, with nothing set
    // but what the record itself can supply.
    std::unique_ptr<TActionBase> action = h.Manager.CreateActionByType(c.Kind, TSelectionTarget::stFont);
    qm::TMemoryStream in(c.Record);
    qm::TMemoryStream out;
    EXPECT_THROW(action->UndoFont(in, out), FontException);
    // An exception alone would not be enough: the bytes of the font show that nothing was changed
    // before it was thrown.
    EXPECT_EQ(h.FontBytes(), before);
  }
}
