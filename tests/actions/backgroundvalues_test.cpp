// What a glyph record's side record holds (components' TrueType flags,
// strokes' miter limits, the contour points of anchors) survives the
// background actions both ways and a copy of the layers through the
// universal form.
#include <gtest/gtest.h>

#include <QStringList>

#include "actions/fontactions.generic.h"
#include "actions/fontactions.layerstructure.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

std::unique_ptr<TContour> SquareAt(double aX) {
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {100.0, 0.0}}) c->AddNewPointDouble(aX + x, y, true);
  return c;
}

QString MemberText(const TCompositeMember& aMember) {
  QStringList bits;
  if (aMember.FlagsStated) bits << QStringLiteral("stated");
  if (aMember.UseRound) bits << QStringLiteral("round");
  if (aMember.OverlapCompound) bits << QStringLiteral("overlap");
  if (aMember.ScaledComponentOffset) bits << QStringLiteral("scaled");
  if (aMember.UnscaledComponentOffset) bits << QStringLiteral("unscaled");
  return QStringLiteral("c:") + bits.join(QLatin1Char(','));
}

// Each element's flags or miter limit, in order.
QString ElementsText(const TOutlineElements& aElements) {
  QStringList out;
  for (const TOutlineElement* e : aElements) {
    if (const TOutlineComponent* c = e->AsComponent()) out << MemberText(c->Component());
    if (e->IsStroked()) out << QStringLiteral("m%1").arg(e->StrokeAttrs().MiterLimit);
  }
  return out.join(QLatin1Char(' '));
}

// Each anchor of a set list at the master: class, side and contour point.
QString AnchorsText(const TVarAnchorSetList* aSets, const TFontMaster* aMaster) {
  QStringList out;
  if (aSets)
    for (const auto& set : *aSets)
      if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(aMaster))
        for (int32_t a = 0; a < layer->Anchors().Count(); ++a)
          out << QStringLiteral("%1/%2@%3")
                     .arg(set->AnchorClass->Name(), set->Mark ? QStringLiteral("mark") : QStringLiteral("base"))
                     .arg(layer->Anchors().Item(a)->AnchorPoint);
  out.sort();
  return out.join(QLatin1Char(' '));
}

class BackgroundValues : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    Top = h.Doc().FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  }

  TFontMaster* Master() { return h.Doc().FontMasters().DefaultMaster(); }

  // A new glyph whose default master and its background each hold a stroked
  // square with a miter limit and a component of "square" with stated
  // flags; the glyph has a base anchor at a contour point, the background a
  // mark anchor of its own at another.
  TGlyphLayerMaster* MakeGlyph() {
    TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
    EXPECT_NE(square, nullptr);
    h.Doc().BeginUpdate();
    TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
    h.Doc().EndUpdate();
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    Fill(layer->Outline().Elements(), square, 9.5, [](TCompositeMember& m) {
      m.UseRound = true;
      m.ScaledComponentOffset = true;
    });
    TBackgroundLayer* background = layer->Background();
    Fill(background->Outline().Elements(), square, 6, [](TCompositeMember& m) {
      m.OverlapCompound = true;
      m.UnscaledComponentOffset = true;
    });
    TOTGPOSAnchor* base = h.Doc().FeatureSet().Anchors().ForceAnchor(glyph, Top, false, 0, Master());
    base->XCoord = 50;
    base->YCoord = 100;
    base->AnchorPoint = 3;
    TOTGPOSAnchor* mark =
        background->GetAnchors()->ForceAnchorSet(Top, true)->AnchorsLayers().ForceMaster(Master())->Anchors().ForceAnchor(0);
    mark->XCoord = 20;
    mark->YCoord = 0;
    mark->AnchorPoint = 1;
    layer->Outline().Changed();
    background->Outline().Changed();
    return layer;
  }

  template <typename Flags>
  static void Fill(TOutlineElements& aElements, TGlyphContainer* aSquare, double aMiter, Flags aFlags) {
    TOutlinePath* path = aElements.AddPath(SquareAt(0));
    TStrokeAttrs stroke;
    stroke.Width = 20;
    stroke.MiterLimit = aMiter;
    path->SetStrokeAttrs(stroke);
    TCompositeMember& member = aElements.AddComponent()->Component();
    member.SetGlyphAndIndex(aSquare);
    member.FlagsStated = true;
    aFlags(member);
  }

  // The values of the layer, its background and their anchors.
  QString Values(TGlyphLayerMaster* aLayer) {
    TVarAnchorSetList* glyphSets = nullptr;
    h.Doc().FeatureSet().Anchors().FindByGlyph(aLayer->Glyph(), glyphSets);
    TBackgroundLayer* background = aLayer->BackgroundIfExists();
    return QStringLiteral("main: %1 | back: %2 | glyph: %3 | own: %4")
        .arg(ElementsText(aLayer->Outline().Elements()),
             background ? ElementsText(background->Outline().Elements()) : QString(),
             AnchorsText(glyphSets, Master()), background ? AnchorsText(background->GetAnchors(), Master()) : QString());
  }

  TActionHarness h;
  TAnchorClass* Top = nullptr;
};

}  // namespace

TEST_F(BackgroundValues, BackgroundActionsKeepThemThroughUndoAndRedo) {
  const QString main = QStringLiteral("m9.5 c:stated,round,scaled");
  const QString back = QStringLiteral("m6 c:stated,overlap,unscaled");
  const struct {
    TActionType Kind;
    QString After;
  } cases[] = {
      {TActionType::atOutlineAddToBackground,
       QStringLiteral("main: %1 | back: %2 %1 | glyph: top/base@3 | own: top/base@3 top/mark@1").arg(main, back)},
      {TActionType::atOutlineSetAsBackground,
       QStringLiteral("main: %1 | back: %1 | glyph: top/base@3 | own: top/base@3").arg(main)},
      {TActionType::atOutlineSwapWithBackground,
       QStringLiteral("main: %2 | back: %1 | glyph: top/mark@1 | own: top/base@3").arg(main, back)},
      {TActionType::atOutlineClearBackground, QStringLiteral("main: %1 | back:  | glyph: top/base@3 | own: ").arg(main)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind));
    TGlyphLayerMaster* layer = MakeGlyph();
    const int32_t index = layer->Glyph()->GlyphIndex();
    const QString before = Values(layer);
    ASSERT_EQ(before, QStringLiteral("main: %1 | back: %2 | glyph: top/base@3 | own: top/mark@1").arg(main, back));
    h.Select({index});
    h.SnapshotGlyphs({index});
    auto action = h.Manager.CreateActionByType(c.Kind, TSelectionTarget::stGlyphs);
    // The glyph's whole record, its side record included, after perform,
    // undo, redo and a second undo.
    const auto trip = h.RoundTrip(*action);
    EXPECT_TRUE(trip.Changed());
    EXPECT_EQ(Values(layer).toStdString(), before.toStdString());
    h.Manager.PerformRedo();
    EXPECT_EQ(Values(layer).toStdString(), c.After.toStdString());
    h.Manager.PerformUndo();
    EXPECT_EQ(Values(layer).toStdString(), before.toStdString());
  }
}

TEST_F(BackgroundValues, UniversalLayerCopyCarriesThem) {
  TGlyphLayerMaster* source = MakeGlyph();
  TMemoryStream stream;
  source->Glyph()->Layers().SaveToUniversalStream(stream);
  h.Doc().BeginUpdate();
  TGlyphContainer* target = h.Doc().InsertGlyphEx(h.Doc().Count());
  h.Doc().EndUpdate();
  stream.SetPosition(0);
  using F = TGlyphPropertyFlag;
  target->Layers().LoadFromUniversalStream(stream, true, 1.0, {F::gpOutline, F::gpBackground, F::gpMetrics}, {});
  TGlyphLayerMaster* copy = target->Layers().DefaultMaster();
  ASSERT_NE(copy, nullptr);
  // The glyph's own anchors travel in a form of their own.
  EXPECT_EQ(Values(copy).toStdString(),
            "main: m9.5 c:stated,round,scaled | back: m6 c:stated,overlap,unscaled | glyph:  | own: top/mark@1");
}

// A helper layer's own values and its background's survive the steps of the
// layer structure, whose undo keeps the helper layers in a form of their own.
TEST_F(BackgroundValues, HelperLayerStepsKeepThem) {
  TGlyphLayerMaster* layer = MakeGlyph();
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  h.Doc().BeginUpdate();
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(Master(), QStringLiteral("Sketch"));
  Fill(helper->Outline().Elements(), square, 7, [](TCompositeMember& m) { m.UseRound = true; });
  Fill(helper->Background()->Outline().Elements(), square, 5, [](TCompositeMember& m) { m.OverlapCompound = true; });
  TOTGPOSAnchor* own =
      helper->GetAnchors()->ForceAnchorSet(Top, false)->AnchorsLayers().ForceMaster(Master())->Anchors().ForceAnchor(0);
  own->XCoord = 10;
  own->AnchorPoint = 2;
  helper->Outline().Changed();
  h.Doc().EndUpdate();
  const auto helperValues = [&] {
    for (const auto& l : glyph->Layers())
      if (auto* x = dynamic_cast<TGlyphLayerDesignHelper*>(l.get()); x && x->Name() == QStringLiteral("Sketch"))
        return QStringLiteral("%1 | %2 | %3")
            .arg(ElementsText(x->Outline().Elements()), ElementsText(x->Background()->Outline().Elements()),
                 AnchorsText(x->GetAnchors(), Master()));
    return QString();
  };
  const QString before = helperValues();
  ASSERT_EQ(before.toStdString(), "m7 c:stated,round | m5 c:stated,overlap | top/base@2");

  using K = TGlyphLayerStructureChangeKind;
  for (const K kind : {K::glsckClearHelperLayer, K::glsckRenameHelperLayer, K::glsckDeleteHelperLayer}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    auto action = std::make_unique<TActionGlyphLayerStructure>(&h.Doc(), TActionType::atGlyphLayerStructure,
                                                               TSelectionTarget::stFont);
    action->SetGlyphIndex(glyph->GlyphIndex());
    action->SetChangeKind(kind);
    action->SetFontMaster(Master());
    action->SetHelperIndex(glyph->Layers().IndexOf(helper));
    action->SetHelperName(kind == K::glsckRenameHelperLayer ? QStringLiteral("Idea") : QStringLiteral("Sketch"));
    h.SnapshotGlyphs({glyph->GlyphIndex()});
    // The glyph records compared hold every layer's values, helpers' too
    // (not the helpers' names: a rename leaves them as they were).
    EXPECT_EQ(h.RoundTrip(*action).Changed(), kind != K::glsckRenameHelperLayer);
    EXPECT_EQ(helperValues().toStdString(), before.toStdString());
    for (const auto& l : glyph->Layers())
      if (auto* x = dynamic_cast<TGlyphLayerDesignHelper*>(l.get()); x && x->Name() == QStringLiteral("Sketch"))
        helper = x;
  }
}
