// The font manager's layer commands: smart layers duplicated through the
// add-layer step, and reference artwork duplicated and reordered without one.
#include <gtest/gtest.h>

#include "document/referenceartwork.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qmtest;

namespace {

// Drives the layer commands on a new glyph in a two-master font and checks the layers, artwork and
// undo history they leave. SetUp appends the glyph and gives it one smart axis, to go with the
// single tuple value of each smart layer. Smart layers are added through the command under test
// and so take undo steps, while artwork is put straight into the glyph. The helpers hand their
// objects over to the glyph and return plain pointers for later commands and checks.
class LayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    h.Doc().BeginUpdate();
    // Inserting at Count() appends, so the indexes of the existing glyphs do not shift.
    glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
    glyph->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
    h.Doc().EndUpdate();
  }
  TFontMaster* Master(int aIndex) { return h.Doc().FontMasters()[aIndex]; }
  TGlyphLayerSmart* AddSmart(const QString& aName) {
    auto layer = std::make_unique<TGlyphLayerSmart>(&glyph->Layers());
    layer->SetMaster(Master(0));
    layer->SetName(aName);
    layer->SmartTuple().Add(1.0);
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // A small triangle, so that a duplicate which lost its outline shows up in the element count.
    for (auto [x, y] : {std::pair{0, 0}, {0, 50}, {50, 50}})
      contour->AddNewPointDouble(x, y, true);
    layer->Outline().Elements().AddPath(std::move(contour));
    commands.ActionSmartAddLayer(glyph->GlyphIndex(), std::move(layer));
    // The layer was moved into the command, so it is fetched again from the glyph, where the
    // newest smart layer is the last.
    return SmartLayers().back();
  }
  // The glyph holds other kinds of layers too; the cast keeps the smart ones, in layer order.
  std::vector<TGlyphLayerSmart*> SmartLayers() {
    std::vector<TGlyphLayerSmart*> out;
    for (const auto& l : glyph->Layers())
      if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(l.get())) out.push_back(smart);
    return out;
  }
  TReferenceArtworkItem* Artwork(const QString& aName, int aMaster) {
    auto item = std::make_unique<TReferenceArtworkItem>(Master(aMaster));
    item->SetName(aName);
    return glyph->EditReferenceArtwork().Add(std::move(item));
  }
  QStringList ArtworkNames() {
    QStringList out;
    for (int i = 0; i < glyph->ReferenceArtwork().Count(); ++i) out << glyph->ReferenceArtwork().Items(i)->Name();
    return out;
  }

  TActionHarness h;
  TLayerCommands commands{h.Manager};
  TGlyphContainer* glyph = nullptr;
};

TEST_F(LayerCommands, DuplicatedSmartLayersAreNamedAfterTheirSource) {
  TGlyphLayerSmart* unnamed = AddSmart(QString());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Add Smart Layer"));
  commands.ActionSmartDuplicateLayer(glyph->GlyphIndex(), unnamed);
  TGlyphLayerSmart* bold = AddSmart(QStringLiteral("Bold"));
  commands.ActionSmartDuplicateLayer(glyph->GlyphIndex(), bold);
  const std::vector<TGlyphLayerSmart*> layers = SmartLayers();
  ASSERT_EQ(layers.size(), 4u);
  // Each copy follows its source: 0 is the unnamed layer, 1 its copy, 2 Bold and 3 its copy. A
  // source without a name gives plain "Copy".
  EXPECT_EQ(layers[1]->Name(), QStringLiteral("Copy"));
  EXPECT_EQ(layers[3]->Name(), QStringLiteral("Bold copy"));
  EXPECT_EQ(layers[3]->SmartTuple().Values(), std::vector<double>{1.0});
  EXPECT_EQ(layers[3]->Master(), Master(0));
  EXPECT_EQ(layers[3]->Outline().Elements().Count(), 1);
  // One undo takes the copy away again.
  h.Manager.PerformUndo();
  EXPECT_EQ(SmartLayers().size(), 3u);
  // A null source is ignored and adds no layer.
  commands.ActionSmartDuplicateLayer(glyph->GlyphIndex(), nullptr);
  EXPECT_EQ(SmartLayers().size(), 3u);
}

TEST_F(LayerCommands, ArtworkMovesOnlyAmongItsMastersItems) {
  TReferenceArtworkItem* a = Artwork(QStringLiteral("a"), 0);
  // An item of the other master between a and b shows whether a move counts only the items of its
  // own master.
  Artwork(QStringLiteral("x"), 1);
  TReferenceArtworkItem* b = Artwork(QStringLiteral("b"), 0);
  TReferenceArtworkItem* c = Artwork(QStringLiteral("c"), 0);
  const int undo = h.Manager.UndoRedoRepeat().UndoCount();
  struct Case {
    TReferenceArtworkItem* Item;
    TOrderAction Action;
    QStringList Expected;
  };
  const QStringList start{"a", "x", "b", "c"};
  // The cases share one list, so each starts from the result of the one before. Front is index 0:
  // a cannot go further forward, nor c further back, and oaUp moves nothing. Then b changes places
  // with c, goes ahead of a, and returns to the end.
  for (const Case& test : std::vector<Case>{
           {a, TOrderAction::oaBringForward, start},
           {c, TOrderAction::oaSendBackward, start},
           {b, TOrderAction::oaUp, start},
           {b, TOrderAction::oaSendBackward, {"a", "x", "c", "b"}},
           {b, TOrderAction::oaBringToFront, {"b", "a", "x", "c"}},
           {b, TOrderAction::oaSendToBack, {"a", "x", "c", "b"}},
       }) {
    commands.ReferenceArtworkOrder(glyph, test.Item, test.Action);
    EXPECT_EQ(ArtworkNames(), test.Expected) << int(test.Action);
  }
  // Neither the moves nor the cases that changed nothing may record a step.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undo);
}

TEST_F(LayerCommands, DuplicatedArtworkKeepsPlacementAndImage) {
  TReferenceArtworkItem* plain = Artwork(QString(), 0);
  // Scaled by 2 and shifted by 10 and 20, so a copy left with a default matrix would not compare
  // equal.
  plain->SetMatrix(TCM{2, 0, 0, 2, 10, 20, 0, 0, 1});
  plain->SetOpacity(0.5);
  commands.ActionDuplicateReferenceArtwork(glyph, plain);
  TReferenceArtworkItem* copy = glyph->ReferenceArtwork().Items(1);
  EXPECT_EQ(copy->Name(), QStringLiteral("Copy"));
  EXPECT_FALSE(copy->HasImage());
  EXPECT_EQ(copy->Opacity(), 0.5);
  EXPECT_EQ(copy->Matrix(), plain->Matrix());
  EXPECT_EQ(copy->MasterRef(), Master(0));

  TReferenceArtworkItem* photo = Artwork(QStringLiteral("Photo"), 1);
  photo->SetFormat(TReferenceArtworkFormat::rafJPG);
  photo->ImageData().SetBytes(QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
  // A copy that began at the current position would lose the first five of the eight bytes.
  photo->ImageData().SetPosition(5);
  commands.ActionDuplicateReferenceArtwork(glyph, photo);
  // The list is now plain, its copy, photo and its copy, so the newest item has index 3.
  TReferenceArtworkItem* photoCopy = glyph->ReferenceArtwork().Items(3);
  EXPECT_EQ(photoCopy->Name(), QStringLiteral("Photo copy"));
  EXPECT_EQ(photoCopy->ImageData().Bytes(), photo->ImageData().Bytes());
  EXPECT_EQ(photoCopy->Format(), TReferenceArtworkFormat::rafJPG);
  EXPECT_EQ(photoCopy->MasterRef(), Master(1));
}

TEST_F(LayerCommands, HelperAndSmartCommandsSetTheirActions) {
  std::vector<QString> names;
  // The hook sees each action before it is performed and collects the names in the order of the
  // calls.
  commands.BeforePerform = [&names](TActionBase& aAction) { names.push_back(aAction.Name()); };
  commands.ActionGlyphLayerAddHelper(glyph->GlyphIndex(), Master(0), QString());
  // The helper layer just added is the last one, so its index is Count() - 1.
  commands.ActionGlyphLayerRenameHelper(glyph->GlyphIndex(), glyph->Layers().Count() - 1, QStringLiteral("Sketch"));
  commands.ActionSmartDeleteAxis(glyph->GlyphIndex(), 0);
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Add Helper Layer"), QStringLiteral("Rename Layer"),
                                         QStringLiteral("Delete Smart Axis")}));
  EXPECT_EQ(glyph->SmartAxes().Count(), 0);
  EXPECT_EQ(static_cast<TGlyphLayerDesignHelper*>(glyph->Layers()[glyph->Layers().Count() - 1])->Name(),
            QStringLiteral("Sketch"));
  // Takes back the latest command, the deletion of the axis.
  h.Manager.PerformUndo();
  EXPECT_EQ(glyph->SmartAxes().Count(), 1);
}

}  // namespace
