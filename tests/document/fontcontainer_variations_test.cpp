// The document's axis, master and instance edits, the axis bounds that follow
// the masters, truncation to the axes' ranges and cutting a design down to one
// variable-font export set.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "layout/featureset.h"
#include "layout/featureset.variations.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::RecordingListener;

namespace {

// Prints a location as its values joined by spaces, so a test compares all slots at once: {700,
// 75} gives "700 75". A location without axes gives an empty string.
QString Coordinates(const TVarCoordinates& aCoordinates) {
  QStringList parts;
  for (float v : aCoordinates.Values()) parts << QString::number(v);
  return parts.join(QLatin1Char(' '));
}

// A new font on a weight axis (user 100..900, default 400) with masters at
// the given weights, the first the default; each glyph has a layer per master.
class Design : public ::testing::Test {
 protected:
  // May run more than once in a test, since Init starts the same document over. The order of the
  // weights fixes the master indexes: {400, 100, 900} puts the default at 0, W100 at 1 and W900 at
  // 2.
  void Make(std::initializer_list<double> aWeights, const char* aTag = "wght") {
    doc.Init(false, 0);
    doc.BeginUpdate();
    // The axis has to exist before the masters get their locations, because a location has one
    // value for each used axis. The second argument picks the kind: false gives a used axis, true
    // a global one.
    TVariationAxis* axis = doc.AddVariationAxis(0, false);
    axis->AxisTag = TTag(aTag);
    axis->Names.SetDefaultName(QStringLiteral("Weight"));
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    bool first = true;
    for (double w : aWeights) {
      // The first weight takes over the master that Init left, so there are as many masters as
      // weights in the list and no spare one at another place.
      TFontMaster* master = first ? doc.FontMasters().DefaultMaster() : doc.FontMasters().AddMaster();
      master->SetCoordinates(TVarCoordinates{float(w)});
      master->SetName(QStringLiteral("W%1").arg(w));
      first = false;
    }
    // The instance Init made sits at the default master.
    doc.VarInstances().Items(0)->Coordinates.Assign(doc.FontMasters().DefaultMaster()->Coordinates());
    doc.MastersChanged();
    // Init leaves two glyphs, which is why the strings expected from LayerBoxes have two parts.
    // ForceMaster gives a glyph a layer for a master that it has none for; the outlines stay empty
    // until DrawWeights.
    for (TGlyphContainer* g : doc)
      for (int m = 0; m < doc.FontMasters().Count(); ++m) g->Layers().ForceMaster(doc.FontMasters().Items(m), false);
    doc.EndUpdate();
  }
  // For the cases about masters, instances and axes alone: a design without
  // glyphs (ExportSetsCutGlyphLayersWithTheMasters has them).
  void DropGlyphLayers() {
    // The glyphs are marked in the loop and deleted after it, so the list doesn't change while it
    // is being walked.
    doc.BeginUpdate();
    for (TGlyphContainer* g : doc) g->MarkForDeletion();
    doc.DeleteMarkedGlyphs();
    doc.EndUpdate();
  }
  // Every master layer of every glyph becomes the box (0,0)-(w,700), w + 100
  // wide, w the master's weight plus 50 on the italic axis when there is one.
  void DrawWeights() {
    // Both the right edge and the advance are linear in the weight, so a layer interpolated at any
    // weight w must again read w and w + 100. The tests rely on that to check interpolation by
    // plain arithmetic.
    doc.BeginUpdate();
    for (TGlyphContainer* g : doc)
      for (int i = 0; i < g->Layers().Count(); ++i) {
        auto* layer = dynamic_cast<TGlyphLayerMaster*>(g->Layers()[i]);
        // The cast gives null for a layer that isn't a master layer, and a layer without a master
        // has no location to take a weight from; both are passed over.
        if (!layer || !layer->Master()) continue;
        const TVarCoordinates& c = layer->Master()->Coordinates();
        // The italic term keeps masters of equal weight apart: weight 700 gives 700 upright but
        // 750 at italic 1, so a box shows which of the two it was drawn for. Slot 0 must be the
        // weight and slot 1, if present, the italic axis.
        const double w = c.Items(0) + (c.Count() > 1 ? 50 * c.Items(1) : 0);
        TOutlineElements& elements = layer->Outline().Elements();
        // Without this a second call would add another box to the outline, and the bounding box
        // would cover both.
        elements.Clear();
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 700.0}, {w, 700.0}, {w, 0.0}}) contour->AddNewPoint(x, y, true);
        elements.AddPath(std::move(contour));
        layer->Metrics().InitAW(int(w) + 100);
      }
    doc.EndUpdate();
  }
  // Each glyph's master layers as "right/advance" in master order, glyphs
  // joined with "|"; "-" for a master the glyph has no layer of.
  QString LayerBoxes() {
    // Walks the masters and looks up each one's layer, so the text follows the master list and not
    // the order of the layers in the glyph. With masters 400, 100 and 900 a drawn glyph reads
    // "400/500 100/200 900/1000".
    QStringList glyphs;
    for (TGlyphContainer* g : doc) {
      QStringList layers;
      for (int m = 0; m < doc.FontMasters().Count(); ++m) {
        TGlyphLayerMaster* layer = g->Layers().FindByMaster(doc.FontMasters().Items(m));
        layers << (layer ? QStringLiteral("%1/%2")
                               .arg(layer->Outline().BoundingBox().Right)
                               .arg(layer->Metrics().IntValueAW())
                         : QStringLiteral("-"));
      }
      glyphs << layers.join(QLatin1Char(' '));
    }
    return glyphs.join(QLatin1Char('|'));
  }
  // Sets a location of one value, which fits the single axis that Make adds. A test with more axes
  // has to replace the coordinates afterwards.
  TVarInstance* Instance(double aWeight, const char* aName) {
    TVarInstance* instance = doc.AddVarInstance();
    instance->Coordinates = TVarCoordinates{float(aWeight)};
    instance->StyleName.SetDefaultName(QString::fromLatin1(aName));
    return instance;
  }
  QString MasterNames() {
    QStringList names;
    for (int i = 0; i < doc.FontMasters().Count(); ++i) names << doc.FontMasters().Items(i)->Name();
    return names.join(QLatin1Char(' '));
  }
  QString InstanceNames() {
    QStringList names;
    for (int i = 0; i < doc.VarInstances().Count(); ++i) names << doc.VarInstances().Items(i)->StyleName.DefaultName();
    return names.join(QLatin1Char(' '));
  }
  // Googletest builds a new fixture for each test, so no edit carries over from one test to the
  // next.
  TFontContainer doc;
};

}  // namespace

// ---- axes -------------------------------------------------------------------------------

TEST_F(Design, AddingAxesGlobalOrUsed) {
  Make({400, 700});
  Instance(700, "Bold");
  doc.BeginUpdate();
  // The axis goes in front of the weight axis, yet the locations below stay at one value, since a
  // global axis has no slot in them.
  TVariationAxis* global = doc.AddVariationAxis(0, true);
  EXPECT_FALSE(global->axisUsed);
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("700"));
  EXPECT_EQ(Coordinates(doc.VarInstances().Items(1)->Coordinates), QStringLiteral("700"));
  EXPECT_EQ(doc.LayerInstance().Layer()->GetTuple().Count(), 1);

  // A used axis after the global one takes the second coordinate slot, not
  // the third: coordinate lists hold the used axes only.
  TVariationAxis* width = doc.AddVariationAxis(2, false);
  // The axis list is now global, weight, width: width has list index 2 but location index 1.
  EXPECT_EQ(width->LocationIndex(), 1);
  // Masters and instances both get the new slot, filled with 0, and keep their weight in slot 0.
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("700 0"));
  EXPECT_EQ(Coordinates(doc.VarInstances().Items(1)->Coordinates), QStringLiteral("700 0"));
  EXPECT_EQ(doc.FontMasters().Items(1)->GetTuple().Count(), 2);
  // One in front of the weight axis goes first.
  doc.AddVariationAxis(0, false);
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("0 700 0"));
  // Four axes are in the list, and the global one isn't counted.
  EXPECT_EQ(doc.VariationAxes().Used(), 3);
  doc.EndUpdate();
}

TEST_F(Design, DeletingAxesShortensEveryLocation) {
  Make({400, 700});
  doc.BeginUpdate();
  TVariationAxis* width = doc.AddVariationAxis(1, false);
  width->AxisTag = TTag("wdth");
  // Two values are needed from here on, as the width axis has added a slot. 75 is no default
  // filling, so its survival can be checked below.
  doc.FontMasters().Items(1)->SetCoordinates(TVarCoordinates{700, 75});
  doc.AddVariationAxis(0, true);  // global, at 0
  TOpenTypeFeatureVariation* variation = doc.FeatureSet().Variations().AddVariation();
  // One condition is on width and one on the weight axis, which is at index 1 now that the global
  // axis stands before it. Deleting width must take away the first alone.
  variation->Conditions().AddConditionUser(width, 0.5, 1);
  variation->Conditions().AddConditionUser(doc.VariationAxes().Items(1), 0, 1);
  TStatAxisValue* value = doc.StyleAttributes().StatAxisValues.AddStatAxisValue();
  value->axisCombinations.AddAxisValue(doc.VariationAxes().Items(0), 1);

  doc.DeleteVariationAxis(0);  // the global axis: only STAT values and the list
  // The value's only axis is gone, and the value goes with it.
  EXPECT_EQ(doc.StyleAttributes().StatAxisValues.Count(), 0);
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("700 75"));
  EXPECT_EQ(variation->Conditions().Count(), 2);

  // With the global axis deleted the list is weight, width, so width has moved from index 2 to
  // index 1.
  doc.DeleteVariationAxis(1);  // width: its coordinate and its condition go
  EXPECT_EQ(doc.VariationAxes().Count(), 1);
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("700"));
  EXPECT_EQ(doc.LayerInstance().Layer()->GetTuple().Count(), 1);
  EXPECT_EQ(variation->Conditions().Count(), 1);
  // One axis is left, so index 5 is out of range and the call throws instead of ignoring it.
  EXPECT_THROW(doc.DeleteVariationAxis(5), EListError);
  doc.EndUpdate();
}

TEST_F(Design, MovingAnAxisTakesItsCoordinatesAlong) {
  Make({400});
  doc.BeginUpdate();
  doc.AddVariationAxis(1, false);
  doc.AddVariationAxis(2, false);
  TFontMaster* master = doc.FontMasters().AddMaster();
  // Each slot gets a different value, so the result shows where every coordinate went.
  master->SetCoordinates(TVarCoordinates{1, 2, 3});
  TVarInstance* instance = Instance(0, "I");
  instance->Coordinates = TVarCoordinates{4, 5, 6};
  doc.LayerInstance().SetInstance(TVarTuple{0.1, 0.2, 0.3});
  doc.EndUpdate();

  RecordingListener listener;
  // The listener joins after the set-up, so its log holds the move alone, and it is removed before
  // the later edits.
  doc.AddListener(&listener);
  doc.BeginUpdate();
  // The first axis goes to the end and the other two close up: 1 2 3 becomes 2 3 1. The instance
  // and the tuple of the shown layer must be reordered in the same way.
  doc.MoveVariationAxis(0, 2);
  doc.EndUpdate();
  doc.RemoveListener(&listener);
  EXPECT_EQ(Coordinates(master->Coordinates()), QStringLiteral("2 3 1"));
  EXPECT_EQ(Coordinates(instance->Coordinates), QStringLiteral("5 6 4"));
  EXPECT_TRUE(doc.LayerInstance().Layer()->GetTuple().Equals(TVarTuple{0.2, 0.3, 0.1}));
  EXPECT_TRUE(listener.fOwnLog.contains(QStringLiteral("Font settings")));

  // With a global axis in between, the used ones keep their values.
  doc.BeginUpdate();
  doc.AddVariationAxis(1, true);  // axes: used(2) global used(3) used(1)
  // Index 3 counts the global axis too. The axis whose coordinate is 1 goes to the front, which
  // turns 2 3 1 back into 1 2 3.
  doc.MoveVariationAxis(3, 0);
  doc.EndUpdate();
  EXPECT_EQ(Coordinates(master->Coordinates()), QStringLiteral("1 2 3"));
  doc.BeginUpdate();
  // The list is used(1) used(2) global used(3) at this point, so index 2 is the global axis.
  // Passing it over used(3) leaves the order of the used ones alone.
  doc.MoveVariationAxis(2, 3);  // a global axis moves nothing
  doc.EndUpdate();
  EXPECT_EQ(Coordinates(master->Coordinates()), QStringLiteral("1 2 3"));
}

TEST_F(Design, NotificationsOfTheVariationModel) {
  Make({400, 700});
  const struct {
    // Member pointers let one loop run all four calls under the same conditions.
    void (TFontContainer::*call)();
    QString expected;
  } cases[] = {{&TFontContainer::MastersChanged, QStringLiteral("Font settings masters")},
               {&TFontContainer::AxesChanged, QStringLiteral("Font settings axes")},
               {&TFontContainer::OpenTypeFeaturesChanged, QStringLiteral("Font settings features axes")},
               {&TFontContainer::MastersLocationChanged, QString()}};
  for (const auto& c : cases) {
    // A new listener for each case keeps the entries of one call out of the log of the next.
    RecordingListener listener;
    doc.AddListener(&listener);
    doc.BeginUpdate();
    // Puts the shown layer on a master other than the default before the call. This adds nothing
    // to the log itself, as the last case with its bare "Begin", "End" shows.
    doc.LayerInstance().SetLayer(doc.FontMasters().Items(1));
    (doc.*c.call)();
    doc.EndUpdate();
    doc.RemoveListener(&listener);
    SCOPED_TRACE(c.expected.toStdString());
    // An empty expected text means no entry at all between the two marks, which differs from an
    // entry with empty text.
    if (c.expected.isEmpty())
      EXPECT_EQ(listener.fOwnLog, (QStringList{"Begin", "End"}));
    else
      EXPECT_EQ(listener.fOwnLog, (QStringList{"Begin", c.expected, "End"}));
  }
  // Masters changed: the shown layer is the default master again.
  doc.BeginUpdate();
  doc.LayerInstance().SetLayer(doc.FontMasters().Items(1));
  doc.MastersChanged();
  doc.EndUpdate();
  EXPECT_EQ(doc.LayerInstance().Layer(), doc.FontMasters().DefaultMaster());
}

// ---- masters and instances --------------------------------------------------------------

TEST_F(Design, DefaultInstancesAndMasterDeletion) {
  Make({400, 700, 900});
  Instance(700, "Bold");
  // The addresses are compared: the result must be the document's own instance at 400, found by
  // its location, and no copy.
  EXPECT_EQ(&doc.GetDefaultVarInstance(), doc.VarInstances().Items(0));
  doc.BeginUpdate();
  // The default master stays at 400, so no instance lies at the default any longer. The function
  // returns a reference and can't answer with null, so it gives the dummy instance.
  doc.VarInstances().Items(0)->Coordinates = TVarCoordinates{500};
  EXPECT_EQ(&doc.GetDefaultVarInstance(), &doc.VarInstances().Dummy());

  TGlyphContainer* space = doc[1];
  ASSERT_EQ(space->Layers().Count(), 3);
  // Deleting a master also takes its layer out of the glyphs, so the count falls from three to
  // two. The layer of W900 must still be found although its master has moved from index 2 to 1.
  doc.DeleteMaster(1);
  EXPECT_EQ(MasterNames(), QStringLiteral("W400 W900"));
  EXPECT_EQ(space->Layers().Count(), 2);
  EXPECT_EQ(space->Layers().FindByMaster(doc.FontMasters().Items(1))->Master()->Name(), QStringLiteral("W900"));
  doc.DeleteMaster(0);  // the default: the first left takes over
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Name(), QStringLiteral("W900"));
  // One master is left after the two deletions, so index 3 is out of range.
  EXPECT_THROW(doc.DeleteMaster(3), EListError);
  doc.EndUpdate();
}

TEST_F(Design, RemoveVarLeavesTheStaticDefault) {
  Make({400, 100, 900});
  // None of these four lies at the default of 400. With the instance from Init that makes five,
  // and that one alone must survive.
  for (const auto& [w, name] : {std::pair{100.0, "Thin"}, {700.0, "Bold"}, {900.0, "Black"}, {250.0, "Light"}})
    Instance(w, name);
  ASSERT_EQ(doc.VarInstances().Count(), 5);
  TStatAxisValue* value = doc.StyleAttributes().StatAxisValues.AddStatAxisValue();
  value->format = 1;
  // One value lies away from the default at 700 and the next one on it at 400; a single value is
  // left after the axis is removed.
  value->axisCombinations.AddAxisValue(doc.VariationAxes().Items(0), 700);
  TStatAxisValue* regular = doc.StyleAttributes().StatAxisValues.AddStatAxisValue();
  regular->format = 1;
  regular->axisCombinations.AddAxisValue(doc.VariationAxes().Items(0), 400);
  doc.BeginUpdate();
  doc.RemoveVar();
  doc.EndUpdate();
  EXPECT_EQ(MasterNames(), QStringLiteral("W400"));
  EXPECT_EQ(InstanceNames(), QStringLiteral("Regular"));
  EXPECT_EQ(doc.VariationAxes().Used(), 0);
  EXPECT_FALSE(doc.IsVariable());
  // Locations hold used axes only, so with none used the default's location is empty. The
  // remaining instance has to be cut in the same way to be found as the default one further down.
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Coordinates().Count(), 0);
  EXPECT_EQ(doc.StyleAttributes().StatAxisValues.Count(), 1);
  EXPECT_EQ(&doc.GetDefaultVarInstance(), doc.VarInstances().Items(0));

  // With no instance at the default, every instance goes.
  Make({400, 700});
  doc.BeginUpdate();
  // 450 lies inside the axis range but not on the default of 400, which isn't enough to be kept.
  doc.VarInstances().Items(0)->Coordinates = TVarCoordinates{450};
  doc.RemoveVar();
  doc.EndUpdate();
  EXPECT_EQ(doc.VarInstances().Count(), 0);
}

TEST_F(Design, LayerNames) {
  Make({400, 700});
  Instance(550, "Medium");
  EXPECT_EQ(doc.GetLayerName(doc.FontMasters().Items(1)), QStringLiteral("W700"));
  // The tuple is on the normalized scale, where 0 is the default. The axis ends at the heaviest
  // master, 700, and not at the 900 set in Make, so 0.5 is 400 + 0.5 * 300 = 550, the place of the
  // instance.
  TLayerInterpolated medium(TVarTuple{0.5});
  EXPECT_EQ(doc.GetLayerName(&medium), QStringLiteral("Medium"));
  // 1 is the weight 700, where there is a master but no instance, so the master gives the name.
  TLayerInterpolated atMaster(TVarTuple{1});
  EXPECT_EQ(doc.GetLayerName(&atMaster), QStringLiteral("W700"));
  // 0.2 is the weight 460, where neither a master nor an instance lies, so the name falls back to
  // the display text of the location.
  TLayerInterpolated elsewhere(TVarTuple{0.2});
  EXPECT_EQ(doc.GetLayerName(&elsewhere), doc.VariationAxes().DisplayName(TVarTuple{0.2}));
  EXPECT_FALSE(doc.GetLayerName(&elsewhere).isEmpty());
}

TEST_F(Design, ImportingMastersIntoAnEmptyAndAFilledDocument) {
  TFontContainer light;
  light.Init(false, 0);
  light.BeginUpdate();
  light.FontMasters().DefaultMaster()->SetName(QStringLiteral("Light"));
  light.FontMasters().DefaultMaster()->Metrics().xHeight = 480;
  // The two glyphs stand for the two ways of matching: this one has a code point, while B.alt
  // below has a name only. Their right edges, 500 and 10, tell afterwards which outline arrived
  // where.
  TGlyphContainer* a = light.AddCharacterEx(0x41);
  a->SetName(QStringLiteral("A"));
  {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{10.0, 0.0}, {10.0, 700.0}, {500.0, 700.0}, {500.0, 0.0}})
      contour->AddNewPoint(x, y, true);
    a->MainOutline()->Elements().AddPath(std::move(contour));
  }
  TGlyphContainer* b = light.AddGlyph();
  b->SetName(QStringLiteral("B.alt"));
  {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}}) contour->AddNewPoint(x, y, true);
    b->MainOutline()->Elements().AddPath(std::move(contour));
  }
  light.EndUpdate();

  // Into an empty document: the whole font comes along.
  TFontContainer empty;
  // The location is empty because the target has no axes.
  empty.ImportMaster(light, TVarCoordinates{});
  EXPECT_EQ(empty.FontMasters().Count(), 1);
  EXPECT_EQ(empty.FontMasters().DefaultMaster()->Name(), QStringLiteral("Light"));
  EXPECT_EQ(empty.FontMasters().DefaultMaster()->Metrics().xHeight, 480);
  EXPECT_EQ(qmtest::GlyphNames(empty), qmtest::GlyphNames(light));
  EXPECT_EQ(empty.Characters().Count(), light.Characters().Count());
  EXPECT_EQ(empty.GlobalMetrics().fUnitsPerEm, 2048);

  // Into a design with glyphs: matched by code point first, by name second;
  // only empty layers are filled.
  Make({400, 700});
  doc.BeginUpdate();
  TGlyphContainer* mine = doc.AddGlyph();
  // The name differs from "A" on purpose, so only the code point 0x41 can link this glyph to the
  // imported one.
  mine->SetName(QStringLiteral("Aprime"));
  doc.AddCharacter(0x41, mine->GlyphIndex());
  TGlyphContainer* alt = doc.AddGlyph();
  alt->SetName(QStringLiteral("B.alt"));
  {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // A right edge of 99 in the default layer can't be mistaken for the imported 10, so
    // overwriting would show.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 99.0}, {99.0, 99.0}, {99.0, 0.0}}) contour->AddNewPoint(x, y, true);
    alt->Layers().ForceMaster(doc.FontMasters().DefaultMaster(), false)->Outline().Elements().AddPath(std::move(contour));
  }
  doc.EndUpdate();
  doc.ImportMaster(light, TVarCoordinates{300});
  ASSERT_EQ(doc.FontMasters().Count(), 3);
  // The new master is added at the end, behind W400 and W700, and takes its name from the source's
  // default master.
  TFontMaster* imported = doc.FontMasters().Items(2);
  EXPECT_EQ(imported->Name(), QStringLiteral("Light"));
  EXPECT_EQ(Coordinates(imported->Coordinates()), QStringLiteral("300"));
  TGlyphLayerMaster* filled = mine->Layers().FindByMaster(imported);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->Outline().BoundingBox().Right, 500);
  TGlyphLayerMaster* altLayer = alt->Layers().FindByMaster(imported);
  ASSERT_NE(altLayer, nullptr);
  EXPECT_EQ(altLayer->Outline().BoundingBox().Right, 10);
  // An existing outline stays.
  EXPECT_EQ(alt->MainOutline()->BoundingBox().Right, 99);
  TVarInstance* instance = nullptr;
  // Make left an instance at 400 only, so the one found at 300 was made by the import.
  ASSERT_TRUE(doc.VarInstances().FindByCoordinates(TVarCoordinates{300}, instance));
  EXPECT_TRUE(instance->Include());
}

// ---- bounds -----------------------------------------------------------------------------

TEST_F(Design, AxisBoundsFollowMastersMapsAndConditions) {
  Make({300, 700});
  TVariationAxis* axis = doc.VariationAxes().Items(0);
  // Bounds that fit none of the masters, so the update has to replace them and can't pass by
  // leaving them alone.
  axis->minValue = 1;
  axis->maxValue = 2;
  doc.UpdateAxesBounds();
  EXPECT_EQ(axis->minValue, 300);
  // The default follows the default master at 300, not the 400 that Make wrote.
  EXPECT_EQ(axis->defaultValue, 300);
  EXPECT_EQ(axis->maxValue, 700);

  // Each map leaves its value unchanged, but the outer ones lie beyond the masters and widen the
  // range from 300..700 to 100..900. The default still comes from the master.
  axis->AddMap(100, 100);
  axis->AddMap(300, 300);
  axis->AddMap(900, 900);
  doc.UpdateAxesBounds();
  EXPECT_EQ(axis->minValue, 100);
  EXPECT_EQ(axis->defaultValue, 300);
  EXPECT_EQ(axis->maxValue, 900);

  doc.FeatureSet().Variations().AddVariation()->Conditions().AddConditionUser(axis, 200, 950);
  TVarCondition* condition = doc.FeatureSet().Variations().Items(0)->Conditions().Items(0);
  condition->MinValue = 200;
  condition->MaxValue = 950;
  // The condition's lower end of 200 lies inside 100..900 and changes nothing; its upper end of
  // 950 pushes the maximum out.
  doc.UpdateAxesValues();
  EXPECT_EQ(axis->minValue, 100);
  EXPECT_EQ(axis->maxValue, 950);
  // The tuples follow the new bounds.
  EXPECT_NEAR(doc.FontMasters().Items(1)->GetTuple()[0], 0.6154, 1e-3);

  // An axis with neither maps nor masters keeps what it had.
  TVariationAxis* spare = doc.AddVariationAxis(1, true);
  spare->minValue = 5;
  spare->maxValue = 6;
  doc.UpdateAxesBounds();
  EXPECT_EQ(spare->minValue, 5);
  EXPECT_EQ(spare->maxValue, 6);
}

TEST_F(Design, WeightAndWidthClassesFromInstanceLocations) {
  Make({400});
  doc.BeginUpdate();
  doc.AddVariationAxis(1, false)->AxisTag = TTag("wdth");
  doc.EndUpdate();
  // Weights round to the nearest whole number with halves going to the even one, so 449.5 and
  // 450.5 both give 450. Widths take the nearest class and the lower one at a midpoint: 93.75 lies
  // halfway between 87.5 and 100 and gives 4; 175 gives 8, but 175.5 gives 9. The Panose weights
  // fit hundreds plus one: 349 gives 4, 450 gives 6.
  const struct {
    float weight, width;
    int weightClass, widthClass, panoseWeight;
  } cases[] = {{449.5f, 100, 450, 5, 6}, {450.5f, 100, 450, 5, 6}, {100, 50, 100, 1, 2},
               {950, 175, 950, 8, 11}, {349, 175.5f, 349, 9, 4}, {400, 93.75f, 400, 4, 5}};
  for (const auto& c : cases) {
    TVarInstance instance;
    instance.Coordinates = TVarCoordinates{c.weight, c.width};
    instance.Panose.FamilyType = 2;
    doc.UpdateAxisValues(instance);
    SCOPED_TRACE(c.weight);
    EXPECT_EQ(instance.WeightClass, c.weightClass);
    EXPECT_EQ(instance.WidthClass, c.widthClass);
    EXPECT_EQ(instance.Panose.Weight, c.panoseWeight);
  }
  TVarInstance symbol;
  symbol.Coordinates = TVarCoordinates{700, 100};
  // Any family type other than 2 would do to show that the weight class is still set while the
  // Panose weight stays 0.
  symbol.Panose.FamilyType = 5;
  doc.UpdateAxisValues(symbol);
  EXPECT_EQ(symbol.WeightClass, 700);
  EXPECT_EQ(symbol.Panose.Weight, 0);  // only text families take the weight
}

TEST_F(Design, TruncationKeepsWhatLiesWithinTheAxes) {
  Make({400, 100, 900});
  // The ends belong to the range: 900 is kept, 900.5 is just outside, and 50 is below the lowest
  // master at 100.
  Instance(900, "Black");
  Instance(900.5, "Beyond");
  Instance(50, "Below");
  // Without maps the bounds come from the masters alone, 100..900. The condition and the STAT
  // value are added after this update and lie wholly beyond 900, so truncation has to drop both.
  doc.VariationAxes().Items(0)->AxisValueMaps.Clear();
  doc.UpdateAxesBounds();
  TOpenTypeFeatureVariation* variation = doc.FeatureSet().Variations().AddVariation();
  variation->Conditions().AddConditionUser(doc.VariationAxes().Items(0), 950, 1000);
  TStatAxisValue* value = doc.StyleAttributes().StatAxisValues.AddStatAxisValue();
  value->format = 1;
  value->axisCombinations.AddAxisValue(doc.VariationAxes().Items(0), 1000);
  doc.BeginUpdate();
  doc.TruncateVariableFont();
  doc.EndUpdate();
  EXPECT_EQ(InstanceNames(), QStringLiteral("Regular Black"));
  EXPECT_EQ(doc.FontMasters().Count(), 3);
  EXPECT_EQ(doc.FeatureSet().Variations().Count(), 0);
  EXPECT_EQ(doc.StyleAttributes().StatAxisValues.Count(), 0);
}

// A new default master takes its glyph layers from the masters around it; a
// master that has its layers keeps them.
TEST_F(Design, ForceDefaultInterpolatesTheLayersOfTheNewDefault) {
  Make({400, 100, 900});
  DrawWeights();
  doc.BeginUpdate();
  // The fourth master is added after DrawWeights and has no layers, so what LayerBoxes shows for
  // it below must come from ForceDefault.
  TFontMaster* medium = doc.FontMasters().AddMaster();
  medium->SetCoordinates(TVarCoordinates{650});
  medium->SetName(QStringLiteral("W650"));
  doc.MastersChanged();
  // 650 lies halfway between 400 and 900, which gives the right edge 400 + 0.5 * 500 = 650 and the
  // advance 750. The master list keeps its order, so W650 is still last although it is the
  // default.
  doc.ForceDefault(medium);
  doc.MastersChanged();
  doc.EndUpdate();
  EXPECT_EQ(doc.FontMasters().DefaultMaster(), medium);
  EXPECT_EQ(LayerBoxes(), QStringLiteral("400/500 100/200 900/1000 650/750|400/500 100/200 900/1000 650/750"));
  // The glyphs now interpolate around the new default: halfway to 900.
  TGlyphContainer* g = doc[1];
  EXPECT_EQ(g->Layers().DefaultMaster()->Master(), medium);
  // Tuples count from the new default: 0.5 is 650 + 0.5 * 250 = 775, with an advance of 875.
  // Measured from 400 it would be 650.
  TGlyphLayerInterpolated between(&g->Layers(), TVarTuple{0.5}, nullptr);
  g->Layers().InterpolateLayer(between);
  EXPECT_EQ(between.Outline().BoundingBox().Right, 775);
  EXPECT_EQ(between.Metrics().IntValueAW(), 875);

  doc.BeginUpdate();
  // W900 has its own layers, so the switch must neither add nor redraw one: the count stays at
  // four and the boxes are the same as before.
  doc.ForceDefault(doc.FontMasters().Items(2));
  doc.MastersChanged();
  doc.EndUpdate();
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Name(), QStringLiteral("W900"));
  EXPECT_EQ(g->Layers().Count(), 4);
  EXPECT_EQ(LayerBoxes(), QStringLiteral("400/500 100/200 900/1000 650/750|400/500 100/200 900/1000 650/750"));
}

// ---- export sets ------------------------------------------------------------------------

TEST_F(Design, ExportSetsCutGlyphLayersWithTheMasters) {
  Make({400, 100, 900});
  DrawWeights();
  TVFVariableFont text;
  text.SetName(QStringLiteral("Text"));
  TVFSubset* subset = text.AddSubset();
  subset->SetName(QStringLiteral("Weight"));
  // No master lies at 300 or 700. The one at 300 is interpolated between 100 and 400, the one at
  // 700 between 400 and 900, and the layers at 100 and 900 go with their masters.
  subset->SetUserMinimum(300);
  subset->SetUserMaximum(700);
  doc.BeginUpdate();
  doc.SubSet(text);
  doc.EndUpdate();
  // The masters at the new ends get layers interpolated from their neighbours.
  QStringList boxes;
  for (TGlyphContainer* g : doc) {
    EXPECT_EQ(g->Layers().Count(), 3);
    for (int m = 0; m < doc.FontMasters().Count(); ++m) {
      TGlyphLayerMaster* layer = g->Layers().FindByMaster(doc.FontMasters().Items(m));
      ASSERT_NE(layer, nullptr);
      // Checks each layer against its own master's weight, so it holds in whatever order the new
      // masters stand.
      EXPECT_EQ(layer->Outline().BoundingBox().Right, doc.FontMasters().Items(m)->Coordinates().Items(0));
      EXPECT_EQ(layer->Metrics().IntValueAW(), doc.FontMasters().Items(m)->Coordinates().Items(0) + 100);
    }
  }

  // No subsets: only the default's layers are left.
  Make({400, 100, 900});
  DrawWeights();
  TVFVariableFont fixed;
  fixed.SetName(QStringLiteral("Static"));
  doc.BeginUpdate();
  doc.SubSet(fixed);
  doc.EndUpdate();
  EXPECT_EQ(LayerBoxes(), QStringLiteral("400/500|400/500"));
  for (TGlyphContainer* g : doc) EXPECT_EQ(g->Layers().Count(), 1);
}

TEST_F(Design, AnExportSetWithoutSubsetsPinsEveryAxis) {
  Make({400, 100, 900});
  DropGlyphLayers();
  // Away from the default, so it has to go when the weight is pinned.
  Instance(900, "Black");
  TVFVariableFont font;
  font.SetName(QStringLiteral("Static"));
  doc.BeginUpdate();
  doc.SubSet(font);
  doc.EndUpdate();
  EXPECT_EQ(MasterNames(), QStringLiteral("W400"));
  EXPECT_EQ(InstanceNames(), QStringLiteral("Regular"));
  EXPECT_EQ(doc.VariationAxes().Used(), 0);
  // The dummy instance takes the name of the export set.
  EXPECT_EQ(doc.VarInstances().Dummy().StyleName.DefaultName(), QStringLiteral("Static"));
}

TEST_F(Design, AnExportSetNarrowsTheWeightRange) {
  Make({400, 100, 900});
  DropGlyphLayers();
  // 200 falls below the new minimum of 300 and is dropped, while SemiBold at 650 stays inside the
  // new range.
  Instance(200, "ExtraLight");
  Instance(650, "SemiBold");
  TVFVariableFont font;
  font.SetName(QStringLiteral("Text"));
  TVFSubset* subset = font.AddSubset();
  subset->SetName(QStringLiteral("Weight"));
  subset->SetUserMinimum(300);
  subset->SetUserMaximum(700);
  doc.BeginUpdate();
  doc.SubSet(font);
  doc.EndUpdate();
  // The masters at the new ends are made; those beyond them go.
  EXPECT_EQ(doc.FontMasters().Count(), 3);
  QStringList locations;
  for (int i = 0; i < doc.FontMasters().Count(); ++i)
    locations << Coordinates(doc.FontMasters().Items(i)->Coordinates());
  // The order of the masters isn't part of this check. Sorting as text works here since all the
  // weights have three digits.
  locations.sort();
  EXPECT_EQ(locations, (QStringList{"300", "400", "700"}));
  EXPECT_EQ(InstanceNames(), QStringLiteral("Regular SemiBold"));
  const TVariationAxis* axis = doc.VariationAxes().Items(0);
  EXPECT_TRUE(axis->axisUsed);
  EXPECT_EQ(axis->minValue, 300);
  EXPECT_EQ(axis->defaultValue, 400);
  EXPECT_EQ(axis->maxValue, 700);
}

namespace {

// Upright masters at 400 and 700 and italic ones at the same weights.
void MakeItalicDesign(TFontContainer& aDoc) {
  aDoc.BeginUpdate();
  TVariationAxis* ital = aDoc.AddVariationAxis(1, false);
  ital->AxisTag = TTag("ital");
  ital->Names.SetDefaultName(QStringLiteral("Italic"));
  ital->axisDiscrete = true;
  ital->minValue = 0;
  ital->maxValue = 1;
  // W700 is given its upright place explicitly; the default at index 0 keeps the 0 that adding the
  // axis put into its new slot.
  aDoc.FontMasters().Items(1)->SetCoordinates(TVarCoordinates{700, 0});
  for (const auto& [w, name] : {std::pair{400.0f, "Italic"}, {700.0f, "BoldItalic"}}) {
    TFontMaster* m = aDoc.FontMasters().AddMaster();
    m->SetCoordinates(TVarCoordinates{w, 1});
    m->SetName(QString::fromLatin1(name));
  }
  aDoc.MastersChanged();
  aDoc.EndUpdate();
}

}  // namespace

TEST_F(Design, ADiscreteItalicPinnedAtOne) {
  Make({400, 700});
  DropGlyphLayers();
  MakeItalicDesign(doc);
  TVFVariableFont font;
  font.SetName(QStringLiteral("Italic VF"));
  font.AddSubset()->SetName(QStringLiteral("Weight"));  // nothing set: the axis's own range
  TVFSubset* italic = font.AddSubset();
  italic->SetName(QStringLiteral("Italic"));
  // The old default, at weight 400 and italic 0, is cut away here, so the master at the same
  // weight and italic 1 has to become the default.
  italic->SetUserValue(1);
  doc.BeginUpdate();
  doc.SubSet(font);
  doc.EndUpdate();
  EXPECT_EQ(MasterNames(), QStringLiteral("Italic BoldItalic"));
  EXPECT_EQ(doc.FontMasters().DefaultMaster()->Name(), QStringLiteral("Italic"));
  EXPECT_EQ(doc.StyleAttributes().ElidedFallbackNames.DefaultName(), QStringLiteral("Italic"));
  EXPECT_FALSE(doc.VariationAxes().Items(1)->axisUsed);
  EXPECT_TRUE(doc.VariationAxes().Items(0)->axisUsed);
  // The weight keeps its slot; the italic one is gone from every location.
  EXPECT_EQ(Coordinates(doc.FontMasters().Items(1)->Coordinates()), QStringLiteral("700"));
}

TEST_F(Design, ADiscreteItalicPinnedAtOneKeepsTheItalicLayers) {
  Make({400, 700});
  MakeItalicDesign(doc);
  doc.BeginUpdate();
  // Make forced layers for its two masters only, and the italic ones came later. They need theirs
  // before DrawWeights, which draws into existing layers and makes none.
  for (TGlyphContainer* g : doc)
    for (int m = 2; m < 4; ++m) g->Layers().ForceMaster(doc.FontMasters().Items(m), false);
  doc.EndUpdate();
  DrawWeights();
  TVFVariableFont font;
  font.SetName(QStringLiteral("Italic VF"));
  // The subsets stand in the opposite order to the axes here, and the result is the same as in the
  // test before: they are matched by name, not by position.
  TVFSubset* italic = font.AddSubset();
  italic->SetName(QStringLiteral("Italic"));
  italic->SetUserValue(1);
  font.AddSubset()->SetName(QStringLiteral("Weight"));
  doc.BeginUpdate();
  doc.SubSet(font);
  doc.EndUpdate();
  EXPECT_EQ(MasterNames(), QStringLiteral("Italic BoldItalic"));
  // The 50 added for italic shows whose layers were kept: 450/550 and 750/850 are the italic ones,
  // where the upright ones would read 400/500 and 700/800.
  EXPECT_EQ(LayerBoxes(), QStringLiteral("450/550 750/850|450/550 750/850"));
}

TEST_F(Design, ADiscreteAxisPinnedWhereNoMasterLies) {
  Make({400, 700});
  DropGlyphLayers();
  MakeItalicDesign(doc);
  TVFVariableFont font;
  font.SetName(QStringLiteral("Oblique"));
  TVFSubset* italic = font.AddSubset();
  italic->SetName(QStringLiteral("Italic"));
  // The italic masters lie at 0 and 1. On a discrete axis nothing is interpolated in between, so
  // this raises an error where the weight axis would get a new master.
  italic->SetUserValue(0.5);
  doc.BeginUpdate();
  try {
    doc.SubSet(font);
    // Reached only when SubSet returns normally; otherwise the test would pass without any error
    // having been raised.
    ADD_FAILURE() << "no error";
  } catch (const EFontContainerException& e) {
    // The location in the message joins the weight's default, 400, with the pinned 0.5. The axes
    // must still be whole at this point for the display name to cover both values.
    EXPECT_EQ(e.Message(), QStringLiteral("No default master defined at location (%1) for variable font with discrete axis.")
                               .arg(doc.VariationAxes().DisplayName(TVarCoordinates{400, 0.5})));
  }
  // Stands after the handler, so the update opened before the try block is closed although SubSet
  // threw.
  doc.EndUpdate();
  EXPECT_EQ(doc.FontMasters().Count(), 4);  // nothing was cut
}
