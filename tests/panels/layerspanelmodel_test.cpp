// The layers panel's model over real glyphs, without a view: the tree it
// builds (as a dump of display names, two spaces per level), the actions
// each node offers, the flat list a tree view indexes, the focus and how a
// rebuild drops focus whose document objects are gone.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "foundation/utils.format.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "overlap/strokeexpand.types.h"
#include "panels/layerspanel.model.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

using LNA = TLayerNodeAction;
using LFK = TLayerFocusKind;

// The corners run left-bottom, left-top, right-top, right-bottom, and no fifth point repeats the
// first, so the captions of these contours read "(4 pts)". The caller owns the result until it
// hands it to AddPath.
std::unique_ptr<TContour> Rect(double aLeft, double aBottom, double aRight, double aTop) {
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  c->AddNewPointDouble(aLeft, aBottom, true);
  c->AddNewPointDouble(aLeft, aTop, true);
  c->AddNewPointDouble(aRight, aTop, true);
  c->AddNewPointDouble(aRight, aBottom, true);
  return c;
}

// The tree as text: one line per node of the flat list, indented by depth.
QString Dump(const TLayersPanelModel& aModel) {
  // The flat list already holds the nodes in display order, so one pass over it gives the whole
  // tree without recursion.
  QStringList lines;
  for (int i = 0; i < aModel.FlatCount(); ++i) {
    const TLayerNode* node = aModel.NodeAtFlatIndex(i);
    // Depth 0 gives no indent and depth 2 gives four spaces, so a contour inside a helper layer
    // reads "    Contour 1 (4 pts)". Node() builds its lines the same way, so a change to the
    // indent has to be made in both, and in the expected strings.
    lines << QString(node->Depth() * 2, QLatin1Char(' ')) + node->DisplayName();
  }
  // join puts breaks between lines and none after the last, so expected dumps end without a
  // newline and an empty tree dumps as an empty string.
  return lines.join(QLatin1Char('\n'));
}

// The focused rows, by display name.
QStringList Focused(const TLayersPanelModel& aModel) {
  // Rows come out in tree order, not in the order the focus was given. The names carry no indent,
  // so equal captions under different parents look alike here; tests that must tell them apart
  // also ask IsNodeFocused about a flat index.
  QStringList out;
  for (int i = 0; i < aModel.FlatCount(); ++i)
    if (aModel.IsNodeFocused(aModel.NodeAtFlatIndex(i))) out << aModel.NodeAtFlatIndex(i)->DisplayName();
  return out;
}

// The two-master document (Regular and Bold, wght 400-700).
class LayersModel : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can rely on
  // both masters being there. The two pointers are borrowed from the document's master list and
  // hold only while the masters exist; a test that deletes a master must not use its pointer
  // afterwards.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    regular = h.Doc().FontMasters().Items(0);
    bold = h.Doc().FontMasters().Items(1);
  }
  TGlyphContainer* Glyph(const char* aName) { return h.Glyph(QString::fromLatin1(aName)); }
  // The layer found is dereferenced without a check, so the glyph must have a layer for this
  // master. After Layers().Clear() a test has to add a layer and work on what that returns
  // instead.
  TOutlineElements& Elements(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
    return aGlyph->Layers().FindByMaster(aMaster)->Outline().Elements();
  }
  // Finds a row by its indented caption. The first match in tree order wins: "  Contour 1 (4 pts)"
  // would give the one under the first master. Returns null when no row matches. The node belongs
  // to the current tree, so it must be fetched again after a rebuild.
  TLayerNode* Node(const QString& aDump) {
    for (int i = 0; i < model.FlatCount(); ++i) {
      TLayerNode* node = model.NodeAtFlatIndex(i);
      QString line = QString(node->Depth() * 2, QLatin1Char(' ')) + node->DisplayName();
      if (line == aDump) return node;
    }
    return nullptr;
  }
  // The list takes ownership and hands back a plain pointer. The three values are in the axis's
  // own units, unlike the tuples of smart layers, which run from -1 at the minimum through 0 at
  // the default to 1 at the maximum.
  TSmartAxis* AddSmartAxis(TGlyphContainer* aGlyph, const char* aName, double aMin, double aDefault, double aMax) {
    auto axis = std::make_unique<TSmartAxis>();
    axis->Name = QString::fromLatin1(aName);
    axis->MinValue = aMin;
    axis->DefaultValue = aDefault;
    axis->MaxValue = aMax;
    return aGlyph->EditSmartAxes().Add(std::move(axis));
  }
  // The tuple holds one normalised value per axis, in the order the axes were added to the glyph,
  // and may be shorter than the list of axes. The layer is filled in before it is handed over to
  // the glyph's layers. The cast back is valid because the object was made as a TGlyphLayerSmart
  // just above.
  TGlyphLayerSmart* AddSmartLayer(TGlyphContainer* aGlyph, TFontMaster* aMaster, const char* aName,
                                  std::initializer_list<double> aTuple) {
    auto layer = std::make_unique<TGlyphLayerSmart>(&aGlyph->Layers());
    layer->SetMaster(aMaster);
    layer->SetName(QString::fromLatin1(aName));
    for (double t : aTuple) layer->SmartTuple().Add(t);
    return static_cast<TGlyphLayerSmart*>(aGlyph->Layers().Add(std::move(layer)));
  }
  // Empty bytes are allowed: the item still gets a row in the tree, but its node reports that it
  // has no image.
  TReferenceArtworkItem* AddArtwork(TGlyphContainer* aGlyph, TFontMaster* aMaster, const char* aName,
                                    const QByteArray& aBytes) {
    auto item = std::make_unique<TReferenceArtworkItem>(aMaster);
    item->SetName(QString::fromLatin1(aName));
    item->ImageData().MutableBytes() = aBytes;
    return aGlyph->EditReferenceArtwork().Add(std::move(item));
  }

  // The harness is declared before the model, so the model is destroyed first, while the document
  // its nodes point into still exists. Keep this order.
  TActionHarness h;
  TLayersPanelModel model;
  TFontMaster* regular = nullptr;
  TFontMaster* bold = nullptr;
};

// ---- the tree

TEST_F(LayersModel, GlyphsGiveTheirTrees) {
  struct TCase {
    const char* Glyph;
    const char* Dump;
  };
  // A contour is captioned with its number and point count, a component with the name of the glyph
  // it refers to. Both masters appear in the document's order, each with its own elements.
  const TCase cases[] = {
      {"square", "Regular\n  Contour 1 (4 pts)\nBold\n  Contour 1 (4 pts)"},
      {"twosquares", "Regular\n  Contour 1 (4 pts)\n  Contour 2 (4 pts)\nBold\n  Contour 1 (4 pts)\n  Contour 2 (4 pts)"},
      {"path", "Regular\n  Contour 1 (5 pts)\nBold\n  Contour 1 (5 pts)"},
      {"composite", "Regular\n  square\nBold\n  square"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Glyph);
    // One model serves all the cases, so this also checks that a build replaces the previous tree
    // and does not add to it.
    model.BuildTree(&h.Doc(), Glyph(c.Glyph), false);
    EXPECT_EQ(Dump(model).toStdString(), c.Dump);
  }
}

// The suffix for a mask comes before the one for a stroke. Contours and components are numbered
// apart, which the two components without a usable glyph bring out.
TEST_F(LayersModel, ElementNamesCarryMaskStrokeAndSmartSuffixes) {
  TGlyphContainer* glyph = Glyph("twosquares");
  TOutlineElements& elements = Elements(glyph, regular);
  elements.Items(0)->SetMask(true);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  elements.Items(1)->SetStrokeAttrs(stroke);
  // AddPath appends, so the new contour is element 2, which the next line addresses by index to
  // give it a stroke as well as the mask.
  elements.AddPath(Rect(0, 0, 10, 10))->SetMask(true);
  elements.Items(2)->SetStrokeAttrs(stroke);
  // Components: the smart "square", a masked "tall" and two whose glyph
  // index lies beyond the font, numbered among the components only.
  AddSmartAxis(Glyph("square"), "Weight", 0, 50, 100);
  // The axis added to "square" above is what makes this component read "square (smart)": the
  // suffix depends on the glyph referred to, not on the component.
  elements.AddComponent()->Component().SetGlyphAndIndex(Glyph("square"));
  TOutlineComponent* tall = elements.AddComponent();
  tall->Component().SetGlyphAndIndex(Glyph("tall"));
  tall->SetMask(true);
  // Count() is the first index past the last glyph, and 0xFFFF below is the largest a 16-bit index
  // can hold, so both ends of the invalid range are tried. Neither has a glyph to take a name
  // from, and the caption falls back to "Component" and a number.
  elements.AddComponent()->Component().GlyphIndexOrg = uint16_t(h.Doc().Count());
  TOutlineComponent* far = elements.AddComponent();
  far->Component().GlyphIndexOrg = 0xFFFF;
  far->SetMask(true);
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(),
            "Regular\n"
            "  Contour 1 (4 pts) (mask)\n"
            "  Contour 2 (4 pts) (stroke)\n"
            "  Contour 3 (4 pts) (mask) (stroke)\n"
            "  square (smart)\n"
            "  tall (mask)\n"
            "  Component 3\n"
            "  Component 4 (mask)\n"
            "Bold\n"
            "  Contour 1 (4 pts)\n"
            "  Contour 2 (4 pts)");
  // Row 6 is the component after Regular, three contours, "square" and "tall". Its element index
  // counts contours too: five elements stand before it, so 5. Its caption counts components alone:
  // two stand before it, so "Component 3".
  const auto* third = static_cast<const TLayerNodeComponent*>(model.NodeAtFlatIndex(6));
  EXPECT_EQ(third->GlyphName().toStdString(), "Component 3");
  EXPECT_EQ(third->ElementIndex(), 5);
  EXPECT_EQ(third->DataObject(), elements.Items(5));
  const auto* contour = static_cast<const TLayerNodeContour*>(model.NodeAtFlatIndex(1));
  EXPECT_EQ(contour->PointCount(), 4);
  EXPECT_EQ(contour->DataObject(), elements.Items(0));
}

// Fixes the order of the tree. Under a master come its elements, then helper layers, the smart
// layers and the artwork. After the masters come the smart axes, the colour layers and last the
// SVG document.
TEST_F(LayersModel, EveryPartOfAGlyphInItsPlace) {
  TGlyphContainer* glyph = Glyph("square");
  // Two helper layers of Regular, the second with a contour; artwork of Bold.
  TGlyphLayerDesignHelper* sketch = glyph->Layers().AddHelper(regular, QStringLiteral("Sketch"));
  TGlyphLayerDesignHelper* trace = glyph->Layers().AddHelper(regular, QStringLiteral("Trace"));
  trace->Outline().Elements().AddPath(Rect(0, 0, 50, 50));
  trace->SetLayerLocked(true);
  // These two settings are read back from the node further down, so they are given values unlike
  // those a plain helper layer is likely to have.
  trace->SetLayerOpacity(0.25);
  AddArtwork(glyph, bold, "scan.png", QByteArray("png"));
  AddArtwork(glyph, bold, "empty.png", QByteArray());
  AddSmartAxis(glyph, "Weight", 0, 50, 100);
  AddSmartAxis(glyph, "Width", 10, 20, 40);
  // A negative value scales the distance from default to minimum: 50 - 0.5 * (50 - 0) = 25, hence
  // "Weight=25". Width has no value in this tuple and is left out of the name.
  AddSmartLayer(glyph, bold, "", {-0.5});
  AddSmartLayer(glyph, bold, "", {0, 0});
  // Weight sits at its default and is left out. Width is 20 + 1 * (40 - 20) = 40. A layer with a
  // name of its own keeps it and gets the values in brackets: "Wide [Width=40]".
  AddSmartLayer(glyph, bold, "Wide", {0, 1})->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
  // A named layer whose values are all zero shows its bare name, while an unnamed one, like the
  // {0, 0} above, is called "Default".
  AddSmartLayer(glyph, bold, "Plain", {0});
  // Weight is 50 + 1 * (100 - 50) = 100, and Width, below its default, is 20 - 0.5 * (20 - 10) =
  // 15. The values that differ from the default are joined by a comma in axis order.
  AddSmartLayer(glyph, bold, "", {1, -0.5});
  qmtest::Edit(h.Doc(), [&] {
    glyph->EditColorGlyphs().Add(Glyph("tall"), 1);
    // The second member uses the foreground in place of a palette entry, so its node must take the
    // colour from another source than the first one's.
    glyph->EditColorGlyphs().Add(Glyph("path"), kForegroundPaletteEntry);
    glyph->ColorSVGDocument().MutableBytes() = QByteArray(1023, 'x');
  });

  // Regular's "Smart layers" group appears although it has no smart layer: the axes of the glyph
  // bring the group to both masters, and the layers listed in it are those of that master.
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(),
            "Regular\n"
            "  Contour 1 (4 pts)\n"
            "  Sketch\n"
            "  Trace\n"
            "    Contour 1 (4 pts)\n"
            "  Smart layers\n"
            "Bold\n"
            "  Contour 1 (4 pts)\n"
            "  Smart layers\n"
            "    Weight=25\n"
            "    Default\n"
            "    Wide [Width=40]\n"
            "      Contour 1 (4 pts)\n"
            "    Plain\n"
            "    Weight=100, Width=15\n"
            "  scan.png\n"
            "  empty.png\n"
            "Smart Component\n"
            "  Weight [0 - 100] (50)\n"
            "  Width [10 - 40] (20)\n"
            "Color Layers\n"
            "  tall\n"
            "  path\n"
            "SVG Color (1023 B)");

  // The static_cast trusts the caption to settle the kind of the node, which holds because no
  // other row here is called "Trace" at this depth. The null check has to come first, since the
  // lines below read through the pointer.
  const auto* traceNode = static_cast<const TLayerNodeHelperLayer*>(Node(QStringLiteral("  Trace")));
  ASSERT_NE(traceNode, nullptr);
  EXPECT_EQ(traceNode->HelperLayer(), trace);
  EXPECT_EQ(traceNode->MasterRef(), regular);
  EXPECT_TRUE(traceNode->Locked());
  EXPECT_EQ(traceNode->Opacity(), 0.25);
  EXPECT_EQ(traceNode->Color(), trace->LayerColor());
  EXPECT_EQ(Node(QStringLiteral("  Sketch"))->DataObject(), sketch);
  const auto* scan = static_cast<const TLayerNodeReferenceArtwork*>(Node(QStringLiteral("  scan.png")));
  EXPECT_TRUE(scan->HasImage());
  EXPECT_EQ(scan->ArtworkName().toStdString(), "scan.png");
  EXPECT_FALSE(static_cast<const TLayerNodeReferenceArtwork*>(Node(QStringLiteral("  empty.png")))->HasImage());
  const auto* width = static_cast<const TLayerNodeSmartAxis*>(Node(QStringLiteral("  Width [10 - 40] (20)")));
  EXPECT_EQ(width->AxisName().toStdString(), "Width");
  EXPECT_EQ(width->MinValue(), 10);
  EXPECT_EQ(width->DefaultValue(), 20);
  EXPECT_EQ(width->MaxValue(), 40);
  EXPECT_EQ(width->DataObject(), glyph->SmartAxes().Items(1));

  // Palette entry 1 of the new font's first palette, then the foreground.
  const TFontPalette* palette = h.Doc().Palettes().IsEmpty() ? nullptr : h.Doc().Palettes().Items(0);
  // A component and a colour member referring to the same glyph have the same caption at the same
  // depth. "square" has no component here, so the first match for "  tall" is the colour member,
  // and the cast is valid.
  const auto* tall = static_cast<const TLayerNodeColorGlyph*>(Node(QStringLiteral("  tall")));
  const auto* path = static_cast<const TLayerNodeColorGlyph*>(Node(QStringLiteral("  path")));
  EXPECT_EQ(tall->MemberIndex(), 0);
  EXPECT_EQ(path->MemberIndex(), 1);
  // A document without palettes has nothing to take a colour from, and the nodes then report 0.
  // The test accepts either state of the font it opened, but expects both nodes to agree with it.
  EXPECT_EQ(tall->PaletteColor(), palette ? palette->GetColor(1) : 0u);
  EXPECT_EQ(path->PaletteColor(), palette ? palette->ForegroundColor() : 0u);

  const TLayerNode* svg = model.RootChildren().Last();
  EXPECT_EQ(svg->Kind(), TLayerNodeKind::lnkSVG);
  EXPECT_FALSE(svg->Expanded());
  // The glyph also has colour layers, and the SVG node knows it. That is what decides whether it
  // offers to convert them.
  EXPECT_TRUE(static_cast<const TLayerNodeSVG*>(svg)->HasCOLR());
  EXPECT_EQ(static_cast<const TLayerNodeSVG*>(svg)->SVGSize(), 1023);
}

// The caption changes unit at 1024 bytes and at 1048576 bytes. Below the first the size is a whole
// number, from there on it has one decimal.
TEST_F(LayersModel, SVGSizesAreWrittenInBytesKilobytesAndMegabytes) {
  // One decimal with the user's separator.
  const auto dec = [](const char* aWhole, const char* aTenth, const char* aUnit) {
    // The separator is read from the settings in force, so the expected captions also hold on a
    // machine that writes "1,5 KB".
    return QStringLiteral("SVG Color (") + QLatin1String(aWhole) + UserFormatSettings().DecimalSeparator +
           QLatin1String(aTenth) + QLatin1Char(' ') + QLatin1String(aUnit) + QLatin1Char(')');
  };
  struct TCase {
    int Size;
    QString Caption;
  };
  // The unit is chosen from the exact size, before rounding. 1048575 bytes is one short of a
  // megabyte, so it stays in kilobytes, and 1048575 / 1024 = 1023.999 rounds to "1024.0 KB" with a
  // point as separator. In the last case 3250586 / 1048576 is just above 3.1.
  const TCase cases[] = {
      {1, QStringLiteral("SVG Color (1 B)")},
      {1023, QStringLiteral("SVG Color (1023 B)")},
      {1024, dec("1", "0", "KB")},
      {1536, dec("1", "5", "KB")},
      {1048575, dec("1024", "0", "KB")},
      {1048576, dec("1", "0", "MB")},
      {3 * 1048576 + 104858, dec("3", "1", "MB")},
  };
  TGlyphContainer* glyph = Glyph("square");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Size);
    glyph->ColorSVGDocument().MutableBytes() = QByteArray(c.Size, 'x');
    model.BuildTree(&h.Doc(), glyph, false);
    // Two masters and the SVG node. There are no colour layers, so there is no group for them, and
    // the SVG node has nothing to convert.
    ASSERT_EQ(model.RootChildren().Count(), 3);
    const auto* svg = static_cast<const TLayerNodeSVG*>(model.RootChildren().Last());
    EXPECT_EQ(svg->DisplayName().toStdString(), c.Caption.toStdString());
    EXPECT_FALSE(svg->HasCOLR());
    EXPECT_FALSE(svg->AvailableActions().Contains(LNA::lnaConvertCOLRtoSVG));
    // A glyph has at most one SVG document, so the master's action to add one is absent while
    // there is content and returns below once the bytes are cleared.
    EXPECT_FALSE(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->AvailableActions().Contains(
        LNA::lnaAddSVGColor));
  }
  // Emptying the bytes is enough to remove the node: an SVG document without content counts as
  // none.
  glyph->ColorSVGDocument().MutableBytes().clear();
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(model.RootChildren().Count(), 2);
  EXPECT_TRUE(model.RootChildren().First()->AvailableActions().Contains(LNA::lnaAddSVGColor));
}

// A single axis makes the glyph a smart component: from then on each master gets a "Smart layers"
// group, even an empty one, so that there is a row to add the first layer from.
TEST_F(LayersModel, ASmartComponentWithoutSmartLayersKeepsItsEmptyGroups) {
  TGlyphContainer* glyph = Glyph("tall");
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)\nBold\n  Contour 1 (4 pts)");
  AddSmartAxis(glyph, "Weight", 0, 50, 100);
  // Set before the build, because the new group node takes its state from the model then. The
  // setting concerns the "Smart Component" root alone: the group below Regular, child 1 after its
  // contour, is still expanded.
  model.SetSmartGroupExpanded(false);
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(),
            "Regular\n  Contour 1 (4 pts)\n  Smart layers\nBold\n  Contour 1 (4 pts)\n  Smart layers\n"
            "Smart Component\n  Weight [0 - 100] (50)");
  EXPECT_FALSE(model.RootChildren().Items(2)->Expanded());
  EXPECT_TRUE(model.RootChildren().Items(0)->Children().Items(1)->Expanded());
  EXPECT_TRUE(model.RootChildren().Items(0)->AvailableActions().Contains(LNA::lnaAddSmartLayer));
}

// A value t becomes default + t * (maximum - default) when positive and default + t * (default -
// minimum) when negative. Axes whose t is zero, within a small tolerance, do not appear in the
// name.
TEST_F(LayersModel, SmartLayerNamesFromTheirTuples) {
  TGlyphContainer* glyph = Glyph("tall");
  AddSmartAxis(glyph, "Weight", 0, 50, 100);
  // The minimum equals the default here, which leaves no distance below it. A tuple of {0, -1}
  // gives 100 - 1 * (100 - 100) = 100. The axis is still named, since it is the tuple value that
  // is compared with zero and not the result with the default.
  AddSmartAxis(glyph, "Width", 100, 100, 200);
  struct TCase {
    const char* Name;
    std::initializer_list<double> Tuple;
    const char* Expected;
  };
  // Both axes above their default: 50 + 0.5 * 50 = 75 and 100 + 0.25 * 100 = 125. A tuple may be
  // shorter or longer than the two axes; missing values count as the default.
  const TCase cases[] = {
      {"", {}, "Default"},
      {"", {0, 0}, "Default"},
      {"", {1e-13, -1e-13}, "Default"},  // within the same-value tolerance of zero
      {"", {-0.5}, "Weight=25"},
      {"", {-1, 1}, "Weight=0, Width=200"},
      // Below a default at the minimum the side has no extent.
      {"", {0, -1}, "Width=100"},
      {"", {0.5, 0.25, 0.75}, "Weight=75, Width=125"},  // values beyond the axes are not read
      {"Light", {}, "Light"},
      {"Light", {-1}, "Light [Weight=0]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    // The layer is never added to the glyph. SmartLayerName is static and works from the layer and
    // the axes passed to it, so no tree has to be built.
    TGlyphLayerSmart layer(&glyph->Layers());
    layer.SetName(QString::fromLatin1(c.Name));
    for (double t : c.Tuple) layer.SmartTuple().Add(t);
    EXPECT_EQ(TLayersPanelModel::SmartLayerName(layer, glyph->SmartAxes()).toStdString(), c.Expected);
  }
}

// The last argument of BuildTree chooses between a glyph window (false) and the overview (true). A
// glyph window lists the masters the glyph has something for, the overview all masters of the
// document.
TEST_F(LayersModel, RootsInAGlyphWindowAndInTheOverview) {
  TGlyphContainer* glyph = Glyph("square");
  // Without layers and anchors a glyph window shows nothing; the overview
  // shows every master, empty.
  glyph->Layers().Clear();
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(model.FlatCount(), 0);
  model.BuildTree(&h.Doc(), glyph, true);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\nBold");
  // A master node without a layer is a normal state in the overview, so whoever uses
  // OutlineLayer() has to expect null.
  EXPECT_EQ(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->OutlineLayer(), nullptr);
  // The overview also accepts no glyph at all and still lists the masters, without children.
  model.BuildTree(&h.Doc(), nullptr, true);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\nBold");

  // A layer for Bold only, and anchors on Regular: the layer's master first,
  // then the master that only carries anchors, with no children.
  glyph->Layers().AddMaster(bold)->Outline().Elements().AddPath(Rect(0, 0, 10, 10));
  TAnchorClass* top = h.Doc().FeatureSet().AnchorClasses().CreateClass(QStringLiteral("top"));
  // The anchor belongs to Regular, for which the glyph has no layer any more. It is the one reason
  // for Regular to appear in the glyph window.
  h.Doc().FeatureSet().Anchors().ForceAnchor(glyph, top, false, 0, regular);
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(), "Bold\n  Contour 1 (4 pts)\nRegular");
  const auto* anchorsOnly = static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(1));
  EXPECT_TRUE(anchorsOnly->HasAnchors());
  EXPECT_EQ(anchorsOnly->OutlineLayer(), nullptr);
  EXPECT_FALSE(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->HasAnchors());
  // In the overview the document's order stands, the anchor mark too.
  model.BuildTree(&h.Doc(), glyph, true);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\nBold\n  Contour 1 (4 pts)");
  EXPECT_TRUE(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->HasAnchors());

  // A null document empties the tree.
  model.BuildTree(nullptr, glyph, false);
  EXPECT_EQ(model.FlatCount(), 0);
  EXPECT_EQ(model.RootChildren().Count(), 0);
}

// Both masters show the same glyph, so any difference between the two nodes has to come from the
// masters themselves.
TEST_F(LayersModel, AMasterNodeTakesItsStateFromTheMaster) {
  bold->SetVisible(false);
  bold->SetLocked(true);
  bold->SetExpanded(false);
  bold->SetColor(0xFF112233u);
  regular->SetVisible(true);
  model.BuildTree(&h.Doc(), Glyph("square"), false);
  const auto* r = static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(0));
  const auto* b = static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(1));
  EXPECT_EQ(b->FontMaster(), bold);
  // The node refers to the glyph's own layer, not to a copy, which is why later tests can change
  // the outline and ask the same node again.
  EXPECT_EQ(b->OutlineLayer(), Glyph("square")->Layers().FindByMaster(bold));
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(b->Locked());
  EXPECT_FALSE(b->Expanded());
  EXPECT_EQ(b->Color(), 0xFF112233u);
  EXPECT_TRUE(b->HasSwatch());
  EXPECT_TRUE(r->Visible());
  EXPECT_FALSE(r->Locked());
  EXPECT_TRUE(r->Expanded());
  // Collapsed nodes keep their children in the flat list.
  EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)\nBold\n  Contour 1 (4 pts)");
}

TEST_F(LayersModel, CompatibilityLettersReadTheLayerAfresh) {
  TGlyphContainer* glyph = Glyph("twosquares");
  model.BuildTree(&h.Doc(), glyph, false);
  // This pointer stays good until the next BuildTree. Changing the outline alone does not touch
  // the nodes.
  const auto* b = static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(1));
  EXPECT_EQ(b->CompatibilityText().toStdString(), "");
  // Bold loses a contour: the outlines no longer match, which the node,
  // built before the change, reports without a rebuild.
  Elements(glyph, bold).Delete(1);
  // The contours were changed directly, so the layers have to be told that an earlier comparison
  // no longer counts before the text is read again.
  glyph->Layers().InvalidateCompatibility();
  EXPECT_EQ(b->CompatibilityText().toStdString(), "O");
  const TInterpolationIssues issues = b->OutlineLayer()->CompatibilityIssues();
  EXPECT_TRUE(issues.Contains(TLayerCompatibilityIssue::lciOutlines));
  // Bold's first contour runs the other way: an extended problem.
  glyph = Glyph("square");
  // The rebuild replaces the nodes, so b is fetched anew before use. The order matters for the
  // check too: the tree is built first and the contour reversed afterwards, so the letter cannot
  // come from the build.
  model.BuildTree(&h.Doc(), glyph, false);
  b = static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(1));
  Elements(glyph, bold).Items(0)->ChangeContourDirection();
  glyph->Layers().InvalidateCompatibility();
  EXPECT_EQ(b->CompatibilityText().toStdString(), "D");
  // The mismatch is reported on Bold alone; Regular, the first master, stays without a letter
  // although the two outlines differ from each other.
  EXPECT_EQ(static_cast<const TLayerNodeMaster*>(model.RootChildren().Items(0))->CompatibilityText().toStdString(), "");
  // The model never fills the node's own sets.
  EXPECT_TRUE(b->CompatibilityIssues().IsEmpty());
  EXPECT_TRUE(b->CompatibilityIssuesExtended().IsEmpty());
  // Without a glyph there is no layer to compare, and the text is empty.
  model.BuildTree(&h.Doc(), nullptr, true);
  EXPECT_EQ(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->CompatibilityText(), QString());
}

// ---- actions

TEST_F(LayersModel, EachNodeKindOffersItsActions) {
  // The glyph is given one thing of each kind, most of them on Regular, so that all the kinds in
  // the table turn up in one tree.
  TGlyphContainer* glyph = Glyph("square");
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(regular, QStringLiteral("Sketch"));
  helper->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
  Elements(glyph, regular).AddComponent()->Component().SetGlyphAndIndex(Glyph("tall"));
  AddArtwork(glyph, regular, "scan.png", QByteArray("x"));
  AddSmartAxis(glyph, "Weight", 0, 50, 100);
  AddSmartLayer(glyph, regular, "Light", {-1});
  qmtest::Edit(h.Doc(), [&] {
    glyph->EditColorGlyphs().Add(Glyph("tall"), 0);
    glyph->ColorSVGDocument().MutableBytes() = QByteArray("<svg/>");
  });
  model.BuildTree(&h.Doc(), glyph, false);

  // Contours, components and colour members share these actions: they can be deleted and moved
  // within their stacking order.
  const TLayerNodeActions stacked{LNA::lnaDelete, LNA::lnaBringToFront, LNA::lnaSendToBack, LNA::lnaBringForward,
                                  LNA::lnaSendBackward};
  struct TCase {
    const char* Row;
    TLayerNodeKind Kind;
    TLayerNodeActions Actions;
  };
  // The table must follow tree order, because the search below moves forward only. Regular offers
  // Delete because there is a second master, and it does not offer to add an SVG document because
  // the glyph has one.
  const TCase cases[] = {
      {"Regular", TLayerNodeKind::lnkMaster,
       {LNA::lnaToggleVisibility, LNA::lnaToggleLock, LNA::lnaChangeColor, LNA::lnaRename, LNA::lnaInterpolate,
        LNA::lnaMakeCompatible, LNA::lnaAddLayer, LNA::lnaCopyForegroundToNewLayer, LNA::lnaAddColorMember,
        LNA::lnaAddReferenceArtwork, LNA::lnaAddHelperLayer, LNA::lnaAddSmartAxis, LNA::lnaDelete,
        LNA::lnaAddSmartLayer}},
      {"  Contour 1 (4 pts)", TLayerNodeKind::lnkContour, stacked},
      {"  tall", TLayerNodeKind::lnkComponent, stacked},
      {"  Sketch", TLayerNodeKind::lnkHelperLayer,
       {LNA::lnaToggleVisibility, LNA::lnaToggleLock, LNA::lnaDelete, LNA::lnaDuplicate, LNA::lnaCopyForegroundHere,
        LNA::lnaSwapWithForeground, LNA::lnaClear, LNA::lnaProperties}},
      {"    Contour 1 (4 pts)", TLayerNodeKind::lnkContour, stacked},
      {"  Smart layers", TLayerNodeKind::lnkSmartLayerGroup, {LNA::lnaAddSmartLayer}},
      {"    Light [Weight=0]", TLayerNodeKind::lnkSmartExtreme, {LNA::lnaDelete, LNA::lnaDuplicate, LNA::lnaProperties}},
      {"  scan.png", TLayerNodeKind::lnkReferenceArtwork,
       {LNA::lnaToggleVisibility, LNA::lnaToggleLock, LNA::lnaDelete, LNA::lnaDuplicate, LNA::lnaBringToFront,
        LNA::lnaSendToBack, LNA::lnaBringForward, LNA::lnaSendBackward, LNA::lnaProperties,
        LNA::lnaConvertArtworkToContours}},
      {"Smart Component", TLayerNodeKind::lnkSmartGroup, {LNA::lnaAddSmartAxis}},
      {"  Weight [0 - 100] (50)", TLayerNodeKind::lnkSmartAxis, {LNA::lnaDelete, LNA::lnaProperties}},
      {"Color Layers", TLayerNodeKind::lnkColorGroup, {LNA::lnaAddColorMember}},
      {"  tall", TLayerNodeKind::lnkColorGlyph, stacked},
      {"SVG Color (6 B)", TLayerNodeKind::lnkSVG,
       {LNA::lnaEditSVG, LNA::lnaLoadSVG, LNA::lnaSaveSVG, LNA::lnaDeleteSVG, LNA::lnaConvertCOLRtoSVG}},
  };
  // Rows in flat order; the same caption twice is told apart by its kind.
  int at = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    TLayerNode* node = nullptr;
    // The index is not reset between cases. When a row matches, ++at still runs before the
    // condition ends the loop, so the next case starts at the row after it. This is how the first
    // "  tall" finds the component and the second the colour member.
    for (; at < model.FlatCount() && !node; ++at) {
      TLayerNode* n = model.NodeAtFlatIndex(at);
      if (QString(n->Depth() * 2, QLatin1Char(' ')) + n->DisplayName() == QString::fromLatin1(c.Row) &&
          n->Kind() == c.Kind)
        node = n;
    }
    ASSERT_NE(node, nullptr);
    // Comparing the bits makes the order in the table irrelevant and lets an extra action fail the
    // test just as a missing one does.
    EXPECT_EQ(node->AvailableActions().Bits(), c.Actions.Bits());
    EXPECT_FALSE(node->AvailableActions().Contains(LNA::lnaAddPaintNode));
    EXPECT_FALSE(node->AvailableActions().Contains(LNA::lnaEditPaintProperties));
    EXPECT_EQ(node->IsGroup(), c.Kind == TLayerNodeKind::lnkSmartGroup || c.Kind == TLayerNodeKind::lnkColorGroup ||
                                   c.Kind == TLayerNodeKind::lnkSmartLayerGroup);
    // In a glyph window whatever offers Delete can go; in the overview only masters.
    EXPECT_EQ(node->CanDeleteInContext(false), c.Actions.Contains(LNA::lnaDelete));
    EXPECT_EQ(node->CanDeleteInContext(true), c.Kind == TLayerNodeKind::lnkMaster);
  }
  // No glyph in these tests produces this kind of node, so one is made on its own to check what it
  // offers.
  EXPECT_EQ(TLayerNode(TLayerNodeKind::lnkPaintSolid, nullptr).AvailableActions().Bits(),
            TLayerNodeActions{LNA::lnaToggleVisibility}.Bits());
  EXPECT_EQ(sizeof(TLayerNodeActions), 4u);
  // The last bit of a 32-bit set is taken: 0x80000000 is bit 31. An action numbered after this one
  // would need a wider set, which the size check above would then report.
  EXPECT_EQ(TLayerNodeActions{LNA::lnaAddSVGColor}.Bits(), 0x80000000u);
}

// The fixture opens two masters, so this test sets up its own document with a single one. The last
// master must stay: the node offers no Delete, and both contexts refuse it.
TEST(LayersModelMasters, DeletingAMasterNeedsAnother) {
  TActionHarness h;
  QString skip;
  if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* a = h.Glyph(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  TLayersPanelModel model;
  model.BuildTree(&h.Doc(), a, false);
  ASSERT_EQ(model.RootChildren().Count(), 1);
  const auto* master = static_cast<const TLayerNodeMaster*>(model.RootChildren().First());
  EXPECT_FALSE(master->CanDeleteMaster());
  EXPECT_FALSE(master->AvailableActions().Contains(LNA::lnaDelete));
  EXPECT_FALSE(master->CanDeleteInContext(false));
  EXPECT_FALSE(master->CanDeleteInContext(true));
  EXPECT_EQ(Dump(model).toStdString(),
            (h.Doc().FontMasters().First()->Name() + QStringLiteral("\n  Contour 1 (8 pts)\n  Contour 2 (10 pts)"))
                .toStdString());
  EXPECT_TRUE(master->HasAnchors());  // its mark anchors

  // With two masters both may go.
  TActionHarness two;
  if (!two.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  // The same model now shows another document. The master pointer above belonged to the tree this
  // call replaces and is not used past this point.
  model.BuildTree(&two.Doc(), two.Glyph(QStringLiteral("square")), false);
  for (const auto& node : model.RootChildren()) {
    EXPECT_TRUE(static_cast<const TLayerNodeMaster*>(node.get())->CanDeleteMaster());
    EXPECT_TRUE(node->CanDeleteInContext(true));
  }
}

// The colour font of the colour import tests: A is painted with B (entry
// 0), C (entry 2) and D (the foreground); B keeps one of its three layers
// (D, entry 1), the others name an entry or a glyph the font lacks.
TEST(LayersModelColor, ColourMembersOfAnImportedFont) {
  const QString colr = qmtest::TestOutputPath(QStringLiteral("layers_colr.ttf"));
  const QString svg = qmtest::TestOutputPath(QStringLiteral("layers_svg.ttf"));
  QString skip;
  // One run of the script is given both output paths; this test opens the first of the two fonts.
  qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
  TActionHarness h;
  if (!h.OpenFont(colr, skip)) GTEST_SKIP() << skip.toStdString();
  const QString master = h.Doc().FontMasters().First()->Name();
  TLayersPanelModel model;
  model.BuildTree(&h.Doc(), h.Glyph(QStringLiteral("A")), false);
  EXPECT_EQ(Dump(model).toStdString(),
            (master + QStringLiteral("\n  Contour 1 (3 pts)\nColor Layers\n  B\n  C\n  D")).toStdString());
  const TFontPalette* palette = h.Doc().Palettes().Items(0);
  const TLayerNode* group = model.RootChildren().Last();
  ASSERT_EQ(group->Children().Count(), 3);
  // Reads through the group of the current tree, so it may be used only until the next BuildTree
  // below.
  const auto member = [&](int i) { return static_cast<const TLayerNodeColorGlyph*>(group->Children().Items(i)); };
  EXPECT_EQ(member(0)->PaletteColor(), 0x80302010u);
  EXPECT_EQ(member(1)->PaletteColor(), 0xFF0000FFu);
  EXPECT_EQ(member(2)->PaletteColor(), palette->ForegroundColor());
  EXPECT_EQ(member(2)->GlyphName().toStdString(), "D");
  // The node points to the colour list of A, whose tree is shown, and not to that of D, the glyph
  // it paints. The list together with the member index identifies the entry to edit.
  EXPECT_EQ(member(2)->ColorGlyph(), &h.Glyph(QStringLiteral("A"))->ColorGlyphs());
  EXPECT_EQ(member(2)->MemberIndex(), 2);
  EXPECT_TRUE(group->Expanded());

  // As with the smart group, the setting is made before the build so that the new group node takes
  // it up.
  model.SetColorGroupExpanded(false);
  model.BuildTree(&h.Doc(), h.Glyph(QStringLiteral("B")), false);
  // Layers that name a missing palette entry or glyph leave no row, so one of B's three remains.
  EXPECT_EQ(Dump(model).toStdString(), (master + QStringLiteral("\n  Contour 1 (3 pts)\nColor Layers\n  D")).toStdString());
  EXPECT_FALSE(model.RootChildren().Last()->Expanded());
  EXPECT_EQ(static_cast<const TLayerNodeColorGlyph*>(model.RootChildren().Last()->Children().First())->PaletteColor(),
            0xFFFF0000u);
  // C has a record without layers: no group.
  model.BuildTree(&h.Doc(), h.Glyph(QStringLiteral("C")), false);
  EXPECT_EQ(Dump(model).toStdString(), (master + QStringLiteral("\n  Contour 1 (3 pts)")).toStdString());
}

// ---- the flat list

TEST_F(LayersModel, TheFlatListIsDepthFirstAndBounded) {
  TGlyphContainer* glyph = Glyph("twosquares");
  glyph->Layers().AddHelper(bold, QStringLiteral("Sketch"))->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
  glyph->Layers().FindHelpers(bold).front()->SetExpanded(false);
  model.BuildTree(&h.Doc(), glyph, false);
  // Regular with two contours makes rows 0 to 2, Bold with two contours rows 3 to 5, the helper
  // layer is row 6 and its contour row 7. The helper layer is collapsed but its contour is
  // counted.
  ASSERT_EQ(model.FlatCount(), 8);
  // Indices outside the list give null, including the smallest integer, so callers may pass an
  // index from a view without checking it first.
  EXPECT_EQ(model.NodeAtFlatIndex(-1), nullptr);
  EXPECT_EQ(model.NodeAtFlatIndex(model.FlatCount()), nullptr);
  EXPECT_EQ(model.NodeAtFlatIndex(INT32_MIN), nullptr);
  EXPECT_EQ(model.FlatIndexOf(nullptr), -1);
  // A node that is not in the tree gives -1, like null does.
  TLayerNode stranger(TLayerNodeKind::lnkSVG, nullptr);
  EXPECT_EQ(model.FlatIndexOf(&stranger), -1);
  // Every node once, after its parent and before its next sibling; the
  // row a view shows it in is its place among its siblings.
  for (int i = 0; i < model.FlatCount(); ++i) {
    TLayerNode* node = model.NodeAtFlatIndex(i);
    EXPECT_EQ(model.FlatIndexOf(node), i);
    if (node->Parent()) {
      EXPECT_LT(model.FlatIndexOf(node->Parent()), i);
    }
    // Top-level nodes have no parent to ask for their siblings. Their siblings are the model's
    // roots, which is why RowIn needs that list passed in.
    const TLayerNodeList& siblings = node->Parent() ? node->Parent()->Children() : model.RootChildren();
    EXPECT_EQ(siblings.Items(node->RowIn(model.RootChildren())), node);
  }
  const TLayerNode* sketch = model.NodeAtFlatIndex(6);
  EXPECT_EQ(sketch->DisplayName().toStdString(), "Sketch");
  EXPECT_FALSE(sketch->Expanded());
  EXPECT_EQ(model.NodeAtFlatIndex(7)->Parent(), sketch);
  EXPECT_EQ(model.NodeAtFlatIndex(7)->Depth(), 2);
}

// ---- focus

TEST_F(LayersModel, FocusMatchesNodesByObjectAndIndex) {
  // Sets up one row of each kind that can take focus, with captions repeated on purpose: the
  // contours occur in three layers, and "square" is both a component and a colour member.
  TGlyphContainer* glyph = Glyph("twosquares");
  Elements(glyph, regular).AddComponent()->Component().SetGlyphAndIndex(Glyph("square"));
  TGlyphLayerDesignHelper* sketch = glyph->Layers().AddHelper(regular, QStringLiteral("Sketch"));
  sketch->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
  sketch->Outline().Elements().AddPath(Rect(0, 0, 6, 6));
  TReferenceArtworkItem* scan = AddArtwork(glyph, bold, "scan.png", QByteArray("x"));
  AddSmartAxis(glyph, "Weight", 0, 50, 100);
  TGlyphLayerSmart* light = AddSmartLayer(glyph, bold, "Light", {-1});
  qmtest::Edit(h.Doc(), [&] {
    glyph->EditColorGlyphs().Add(Glyph("tall"), 0);
    glyph->EditColorGlyphs().Add(Glyph("path"), 1);
    glyph->EditColorGlyphs().Add(Glyph("square"), 2);
    glyph->ColorSVGDocument().MutableBytes() = QByteArray("<svg/>");
  });
  model.BuildTree(&h.Doc(), glyph, false);
  ASSERT_EQ(Dump(model).toStdString(),
            "Regular\n  Contour 1 (4 pts)\n  Contour 2 (4 pts)\n  square\n  Sketch\n    Contour 1 (4 pts)\n"
            "    Contour 2 (4 pts)\n  Smart layers\nBold\n  Contour 1 (4 pts)\n  Contour 2 (4 pts)\n  Smart layers\n"
            "    Light [Weight=0]\n  scan.png\nSmart Component\n  Weight [0 - 100] (50)\nColor Layers\n  tall\n"
            "  path\n  square\nSVG Color (6 B)");

  int changes = 0;
  // The callback is installed after the build, so the count covers focus changes and no rebuild. A
  // focus change names no single node, since several rows may gain or lose focus at once.
  model.SetOnChange([&](TObjectEx* aSender, const TLayersPanelChange& aChange) {
    EXPECT_EQ(aSender, &model);
    EXPECT_EQ(aChange.Kind, TLayersPanelChangeKind::lpckSelectionChanged);
    EXPECT_EQ(aChange.Node, nullptr);
    ++changes;
  });
  const auto rows = [&] { return Focused(model).join(QStringLiteral(" | ")).toStdString(); };

  EXPECT_EQ(rows(), "");
  model.SetFocusToMaster(bold);
  EXPECT_EQ(rows(), "Bold");
  // A contour and a component of the master's own layer, by index whatever
  // the focus kind names; the helper layer's contours are not the master's.
  model.SetFocusToElements(regular, nullptr, {1, 2}, LFK::lfkContour);
  // Element 1 is the second contour and element 2 the component, so both kinds light up under a
  // contour focus. Passing null as the layer means the master's own layer. The first index of the
  // list becomes ElementIndex.
  EXPECT_EQ(rows(), "Contour 2 (4 pts) | square");
  EXPECT_EQ(model.FocusState().ElementIndex, 1);
  EXPECT_EQ(model.FocusState().MasterRef, regular);
  model.SetFocusToElement(regular, nullptr, 0, LFK::lfkComponent);
  EXPECT_EQ(rows(), "Contour 1 (4 pts)");
  model.SetFocusToElements(regular, sketch, {0, 1}, LFK::lfkContour);
  EXPECT_EQ(rows(), "Contour 1 (4 pts) | Contour 2 (4 pts)");
  // The names alone do not show which layer is meant, as Regular has contours with the same
  // captions. Row 5 is the first contour of the helper layer, row 1 the one of the master.
  EXPECT_EQ(model.FlatIndexOf(model.NodeAtFlatIndex(5)), 5);
  EXPECT_TRUE(model.IsNodeFocused(model.NodeAtFlatIndex(5)));
  EXPECT_FALSE(model.IsNodeFocused(model.NodeAtFlatIndex(1)));
  // An empty list is allowed: no row is focused, and the single index becomes -1 to say there is
  // none.
  model.SetFocusToElements(bold, nullptr, {}, LFK::lfkContour);
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(model.FocusState().ElementIndex, -1);
  model.SetFocusToHelperLayer(regular, sketch);
  EXPECT_EQ(rows(), "Sketch");
  model.SetFocusToArtwork(bold, scan);
  EXPECT_EQ(rows(), "scan.png");
  model.SetFocusToSmartLayer(bold, light);
  EXPECT_EQ(rows(), "Light [Weight=0]");
  model.SetFocusToColorGlyph(2);
  // The component "square" has the same caption and also element index 2, but one row alone is
  // focused: colour indices are kept apart from element indices.
  EXPECT_EQ(rows(), "square");
  EXPECT_EQ(model.SelectedColorIndices(), std::vector<int>{2});
  EXPECT_TRUE(model.SelectedElementIndices().empty());
  model.SetFocusToColorGroup();
  EXPECT_EQ(rows(), "Color Layers");
  model.SetFocusToSVG();
  EXPECT_EQ(rows(), "SVG Color (6 B)");
  // Each setter starts from nothing: the artwork focus forgets the master's elements.
  model.SetFocusToElements(regular, nullptr, {0}, LFK::lfkContour);
  model.SetFocusToArtwork(bold, scan);
  EXPECT_TRUE(model.SelectedElementIndices().empty());
  EXPECT_EQ(model.FocusState().ParentLayerObject, nullptr);
  EXPECT_EQ(model.FocusState().ElementIndex, -1);
  model.ClearFocus();
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(model.FocusState().Kind, LFK::lfkNone);
  EXPECT_EQ(model.FocusState().MasterRef, nullptr);
  EXPECT_EQ(model.FocusState().DataObject, nullptr);
  // Fourteen calls, fourteen notifications: each setter reports once, and so does ClearFocus.
  EXPECT_EQ(changes, 14);
  EXPECT_FALSE(model.IsNodeFocused(nullptr));
}

TEST_F(LayersModel, ARebuildKeepsTheFocusOnTheSameObjects) {
  TGlyphContainer* glyph = Glyph("twosquares");
  TGlyphLayerDesignHelper* sketch = glyph->Layers().AddHelper(bold, QStringLiteral("Sketch"));
  sketch->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
  model.BuildTree(&h.Doc(), glyph, false);
  model.SetFocusToElements(bold, sketch, {0}, LFK::lfkContour);
  std::vector<TLayersPanelChangeKind> events;
  model.SetOnChange([&](TObjectEx*, const TLayersPanelChange& aChange) { events.push_back(aChange.Kind); });
  // A change elsewhere: the rebuilt tree has new nodes, the focus stays.
  Elements(glyph, regular).AddPath(Rect(0, 0, 7, 7));
  model.BuildTree(&h.Doc(), glyph, false);
  // Exactly one event: a rebuild that leaves the focus as it was does not report a selection
  // change.
  EXPECT_EQ(events, std::vector<TLayersPanelChangeKind>{TLayersPanelChangeKind::lpckRebuilt});
  EXPECT_EQ(model.FocusState().Kind, LFK::lfkContour);
  EXPECT_EQ(model.FocusState().ParentLayerObject, sketch);
  EXPECT_EQ(Focused(model).join(QLatin1Char('|')).toStdString(), "Contour 1 (4 pts)");
  // Bold is the last master and its helper layer comes after its contours, so the last row is the
  // contour in that helper layer. It is a new node, yet it is focused, because the focus is
  // matched by layer object and index.
  EXPECT_EQ(model.NodeAtFlatIndex(model.FlatCount() - 1)->Parent()->DataObject(), sketch);
  EXPECT_TRUE(model.IsNodeFocused(model.NodeAtFlatIndex(model.FlatCount() - 1)));
}

// The fault: a rebuild after the document lost what the focus named drops
// those entries; the focus falls back to what still holds them.
TEST_F(LayersModel, ARebuildDropsFocusOnObjectsThatAreGone) {
  // The blocks below share one glyph, one model and one document, and each starts from what the
  // one before left behind. They cannot be reordered or taken out freely.
  TGlyphContainer* glyph = Glyph("twosquares");
  struct TFocus {
    LFK Kind;
    TFontMaster* Master;
    TObjectEx* Data;
    TObjectEx* Parent;
    std::vector<int> Elements;
    std::vector<int> Colors;
  };
  const auto focusOf = [&] {
    const TLayerFocusState& f = model.FocusState();
    return TFocus{f.Kind, f.MasterRef, f.DataObject, f.ParentLayerObject, model.SelectedElementIndices(),
                  model.SelectedColorIndices()};
  };
  const auto expectFocus = [&](const TFocus& aExpected) {
    const TFocus now = focusOf();
    EXPECT_EQ(now.Kind, aExpected.Kind);
    EXPECT_EQ(now.Master, aExpected.Master);
    EXPECT_EQ(now.Data, aExpected.Data);
    EXPECT_EQ(now.Parent, aExpected.Parent);
    EXPECT_EQ(now.Elements, aExpected.Elements);
    EXPECT_EQ(now.Colors, aExpected.Colors);
    // The single index must agree with the list: its first entry, or -1 when the list is empty.
    // Checking it here covers all the cases below.
    EXPECT_EQ(model.FocusState().ElementIndex, aExpected.Elements.empty() ? -1 : aExpected.Elements.front());
  };
  std::vector<TLayersPanelChangeKind> events;
  model.SetOnChange([&](TObjectEx*, const TLayersPanelChange& aChange) { events.push_back(aChange.Kind); });
  // Setting the focus raises events too. Clearing them first leaves those of this one build.
  const auto rebuild = [&] {
    events.clear();
    model.BuildTree(&h.Doc(), glyph, false);
  };
  // The order is part of the expectation: the dropped focus is reported before the rebuilt tree
  // is.
  const std::vector<TLayersPanelChangeKind> dropped{TLayersPanelChangeKind::lpckSelectionChanged,
                                                    TLayersPanelChangeKind::lpckRebuilt};

  {
    SCOPED_TRACE("a helper layer deleted: its master");
    glyph->Layers().AddHelper(regular, QStringLiteral("Sketch"));
    rebuild();
    // Row 3 follows Regular and its two contours. The pointer is taken from the node in the way a
    // view would get it.
    TObjectEx* sketch = model.NodeAtFlatIndex(3)->DataObject();
    model.SetFocusToHelperLayer(regular, sketch);
    glyph->Layers().RemoveHelperLayers();
    rebuild();
    EXPECT_EQ(events, dropped);
    expectFocus({LFK::lfkMaster, regular, nullptr, nullptr, {}, {}});
    EXPECT_EQ(Focused(model).join(QLatin1Char('|')).toStdString(), "Regular");
  }
  {
    SCOPED_TRACE("one of two contours deleted: the other stays");
    model.SetFocusToElements(bold, nullptr, {0, 1}, LFK::lfkContour);
    // Element 1 is deleted and element 0 keeps its index, so the focus narrows from {0, 1} to {0}
    // and stays a contour focus.
    Elements(glyph, bold).Delete(1);
    rebuild();
    EXPECT_EQ(events, dropped);
    expectFocus({LFK::lfkContour, bold, nullptr, nullptr, {0}, {}});
    // Index 1 no longer exists but comes first in the list. After the rebuild {0} is left and
    // ElementIndex moves from 1 to 0, so it must be derived again from what remains.
    model.SetFocusToElements(bold, nullptr, {1, 0}, LFK::lfkContour);
    rebuild();
    expectFocus({LFK::lfkContour, bold, nullptr, nullptr, {0}, {}});
    // With no element left there is nothing to narrow to, and the focus goes up to the master,
    // because the elements were on its own layer.
    Elements(glyph, bold).Clear();
    rebuild();
    EXPECT_EQ(events, dropped);
    expectFocus({LFK::lfkMaster, bold, nullptr, nullptr, {}, {}});
  }
  {
    SCOPED_TRACE("a helper layer's contours cleared: the helper layer");
    TGlyphLayerDesignHelper* trace = glyph->Layers().AddHelper(regular, QStringLiteral("Trace"));
    trace->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
    rebuild();
    model.SetFocusToElement(regular, trace, 0, LFK::lfkContour);
    trace->Outline().Elements().Clear();
    rebuild();
    // The layer that was the parent of the focused element becomes the focused object itself, so
    // it moves from the parent field to the data field.
    expectFocus({LFK::lfkHelperLayer, regular, trace, nullptr, {}, {}});
    // Its elements' focus with the layer itself gone: the master.
    trace->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
    rebuild();
    model.SetFocusToElement(regular, trace, 0, LFK::lfkContour);
    // The contour and its layer go in one step, so the focus passes over the helper layer and
    // lands on the master.
    glyph->Layers().RemoveHelperLayers();
    rebuild();
    expectFocus({LFK::lfkMaster, regular, nullptr, nullptr, {}, {}});
  }
  {
    SCOPED_TRACE("a smart layer and an artwork item deleted: their master");
    // This axis stays in the glyph to the end of the test, which is why the last dump still has
    // "Smart layers" and "Weight" rows.
    AddSmartAxis(glyph, "Weight", 0, 50, 100);
    TGlyphLayerSmart* light = AddSmartLayer(glyph, bold, "Light", {-1});
    light->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
    AddArtwork(glyph, bold, "scan.png", QByteArray("x"));
    rebuild();
    model.SetFocusToSmartLayer(bold, light);
    glyph->Layers().DeleteSmartLayers();
    rebuild();
    expectFocus({LFK::lfkMaster, bold, nullptr, nullptr, {}, {}});
    // The earlier layer was deleted, so the variable is given a new one before it is used again.
    light = AddSmartLayer(glyph, bold, "Light", {-1});
    light->Outline().Elements().AddPath(Rect(0, 0, 5, 5));
    rebuild();
    model.SetFocusToElement(bold, light, 0, LFK::lfkContour);
    light->Outline().Elements().Clear();
    rebuild();
    // Elements of a smart layer behave like those of a helper layer: the layer takes the focus
    // once they are gone, with the kind that fits it.
    expectFocus({LFK::lfkSmartLayer, bold, light, nullptr, {}, {}});
    model.SetFocusToArtwork(bold, glyph->ReferenceArtwork().Items(0));
    glyph->EditReferenceArtwork().Delete(0);
    rebuild();
    expectFocus({LFK::lfkMaster, bold, nullptr, nullptr, {}, {}});
  }
  {
    SCOPED_TRACE("colour members and the SVG document removed");
    qmtest::Edit(h.Doc(), [&] {
      glyph->EditColorGlyphs().Add(Glyph("tall"), 0);
      glyph->EditColorGlyphs().Add(Glyph("path"), 1);
      glyph->EditColorGlyphs().Add(Glyph("square"), 2);
      glyph->ColorSVGDocument().MutableBytes() = QByteArray("<svg/>");
    });
    rebuild();
    model.SetFocusToColorGlyph(2);
    qmtest::Edit(h.Doc(), [&] { glyph->EditColorGlyphs().Delete(2); });
    rebuild();
    // Two members are left, so their group still has a row and takes the focus. Colour focus
    // carries no master, so there is none to fall back to.
    expectFocus({LFK::lfkColorGroup, nullptr, nullptr, nullptr, {}, {}});
    model.SetFocusToColorGlyph(1);
    rebuild();
    // Index 1 is still within the two members that remain, so nothing is dropped and no selection
    // change is reported.
    EXPECT_EQ(events, std::vector<TLayersPanelChangeKind>{TLayersPanelChangeKind::lpckRebuilt});
    qmtest::Edit(h.Doc(), [&] { glyph->ClearColorGlyphs(); });
    rebuild();
    // Without members the group has no row either, and the focus ends up on nothing.
    expectFocus({LFK::lfkNone, nullptr, nullptr, nullptr, {}, {}});
    model.SetFocusToSVG();
    glyph->ColorSVGDocument().MutableBytes().clear();
    rebuild();
    EXPECT_EQ(events, dropped);
    expectFocus({LFK::lfkNone, nullptr, nullptr, nullptr, {}, {}});
  }
  {
    SCOPED_TRACE("the master deleted from the document: nothing, and no node names it");
    TGlyphLayerDesignHelper* sketch = glyph->Layers().AddHelper(bold, QStringLiteral("Sketch"));
    rebuild();
    model.SetFocusToHelperLayer(bold, sketch);
    // From here on bold must not be used. Its helper layer was focused too, and neither can hold
    // the focus any longer, so it falls through to nothing instead of to the other master.
    h.Doc().DeleteMaster(1);
    rebuild();
    EXPECT_EQ(events, dropped);
    expectFocus({LFK::lfkNone, nullptr, nullptr, nullptr, {}, {}});
    EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)\n  Contour 2 (4 pts)\n  Smart layers\n"
                                         "Smart Component\n  Weight [0 - 100] (50)");
    for (int i = 0; i < model.FlatCount(); ++i) {
      const TLayerNode* node = model.NodeAtFlatIndex(i);
      // The pointer serves as an address to compare with and is not followed.
      EXPECT_NE(node->DataObject(), sketch);
      if (node->Kind() == TLayerNodeKind::lnkMaster) {
        EXPECT_TRUE(h.Doc().FontMasters().Contains(static_cast<const TLayerNodeMaster*>(node)->FontMaster()));
      }
    }
    // One master is left, which may not be deleted.
    EXPECT_FALSE(static_cast<const TLayerNodeMaster*>(model.RootChildren().First())->CanDeleteMaster());
  }
}

// A layer, an anchor set or the focus may still name a master taken out of
// the document's list: no node is made for it, and the focus forgets it.
TEST_F(LayersModel, AMasterNoLongerInTheDocumentGetsNoNode) {
  TGlyphContainer* glyph = Glyph("square");
  TAnchorClass* top = h.Doc().FeatureSet().AnchorClasses().CreateClass(QStringLiteral("top"));
  h.Doc().FeatureSet().Anchors().ForceAnchor(glyph, top, false, 0, bold);
  model.BuildTree(&h.Doc(), glyph, false);
  // The focus, the layer and the anchor all refer to Bold before it is taken out, so the build
  // below meets it in all three places.
  model.SetFocusToElement(bold, nullptr, 0, LFK::lfkContour);
  // Extract hands over ownership, so the master is out of the list but still exists. The glyph
  // keeps its layer and its anchor for it, which DeleteMaster would not let the test set up.
  std::unique_ptr<TFontMaster> taken = h.Doc().FontMasters().Extract(1);
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)");
  EXPECT_EQ(model.FocusState().Kind, LFK::lfkNone);
  EXPECT_EQ(model.FocusState().MasterRef, nullptr);
  // The overview goes by the same list of masters and gives no node either.
  model.BuildTree(&h.Doc(), glyph, true);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)");
  // Put back at its old index, the master is found again, and its layer, which stayed in the
  // glyph, shows up as before.
  h.Doc().FontMasters().Insert(1, std::move(taken));
  model.BuildTree(&h.Doc(), glyph, false);
  EXPECT_EQ(Dump(model).toStdString(), "Regular\n  Contour 1 (4 pts)\nBold\n  Contour 1 (4 pts)");
}

TEST_F(LayersModel, ANullDocumentForgetsTheFocusQuietly) {
  model.BuildTree(&h.Doc(), Glyph("square"), false);
  model.SetFocusToElements(bold, nullptr, {0}, LFK::lfkContour);
  int events = 0;
  // Installed after the focus was set, so the counter sees the null build alone.
  model.SetOnChange([&](TObjectEx*, const TLayersPanelChange&) { ++events; });
  // Unlike a rebuild with a document, this raises no event, neither for the lost focus nor for the
  // emptied tree. Whoever clears the model this way has to refresh its view itself.
  model.BuildTree(nullptr, nullptr, false);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(model.FocusState().Kind, LFK::lfkNone);
  EXPECT_EQ(model.FocusState().MasterRef, nullptr);
  EXPECT_TRUE(model.SelectedElementIndices().empty());
  EXPECT_EQ(model.FontContainer(), nullptr);
}

}  // namespace
