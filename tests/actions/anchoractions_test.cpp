// Anchors of helper and smart layers, a smart layer's metrics and the
// placement of components, on the two-master document, run through the
// font manager and replayed both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.anchors.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinemetrics.h"
#include "support/documentedit.h"

using namespace qm;
using namespace qmtest;

namespace {

// The steps of a test come in a fixed order: SetUp makes the glyph, Helper() or Smart() adds the
// layer under test, Put() seeds anchors directly in its list, and Edit() points both the manager
// and the comparison at that layer. Only then is an action run, since seeding is no step and
// cannot be undone.
class AnchorActions : public TLayerFixture {
 protected:
  void SetUp() override {
    TLayerFixture::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function only. Without this check the lines
    // below would build a glyph on a document that was not opened.
    if (IsSkipped()) return;
    layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
    glyph = AsGlyphContainer(layer->Glyph());
    // Made outside any action, so a class count taken later in a test already includes it.
    top = Classes().ForceClass(QStringLiteral("top"));
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp too, when layer, glyph and top are still
    // null, so nothing here may use them.
    h.Manager.SetAuxiliaryLayer(nullptr);
    TLayerFixture::TearDown();
  }
  TAnchorClassList& Classes() { return h.Doc().FeatureSet().AnchorClasses(); }
  TFontMaster* Master(int aIndex) { return h.Doc().FontMasters()[aIndex]; }
  // The edited layer becomes the auxiliary layer; the glyph and the layer's
  // own anchors are compared (the class list is the font's).
  void Edit(TGlyphLayerNew* aLayer) {
    h.Manager.SetAuxiliaryLayer(aLayer);
    // The lambda keeps the layer pointer and runs later, whenever the harness compares states, so
    // the layer must outlive the round trip. The class list has to stay out of the bytes because a
    // class made by an action survives undo and would make the states before and after differ.
    h.Snapshot = [this, aLayer] {
      TMemoryStream stream;
      aLayer->GetAnchors()->SaveToProjectStream(stream);
      return h.GlyphBytes(glyph->GlyphIndex()) + stream.Bytes();
    };
  }
  TOTGPOSAnchor* Put(TVarAnchorSetList& aList, TAnchorClass* aClass, bool aMark, int aComponent, TFontMaster* aMaster,
                     int aX, int aY) {
    // Walks three levels, creating what is missing: the set for the class and mark flag, the
    // master's layer in that set, then the anchor for the component index.
    TOTGPOSAnchor* anchor =
        aList.ForceAnchorSet(aClass, aMark)->AnchorsLayers().ForceMaster(aMaster)->Anchors().ForceAnchor(aComponent);
    anchor->IsNULL = false;
    // Coordinates are stored as 16-bit values, so arguments must lie within -32768 to 32767.
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
    return anchor;
  }
  TOTGPOSAnchor* Find(TVarAnchorSetList& aList, TAnchorClass* aClass, bool aMark, int aComponent,
                      TFontMaster* aMaster) {
    // Takes the same path as Put() but creates nothing, so a check cannot add the anchor it looks
    // for. A missing set or master layer gives null.
    TVarAnchorSet* set = aList.FindAnchorSet(aClass, aMark);
    TVarAnchorLayerPrimary* layers = set ? set->AnchorsLayers().FindByLayer(aMaster) : nullptr;
    return layers ? layers->Anchors().FindAnchor(aComponent) : nullptr;
  }
  // The selection belongs to the glyph's layers as a whole, not to one layer. Its entries name
  // class, mark flag and component but no master.
  TAnchorSelection& Selection() { return glyph->Layers().AnchorSelection(); }
  TGlyphLayerDesignHelper* Helper() {
    h.Doc().BeginUpdate();
    TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(Master(0), QStringLiteral("Sketch"));
    h.Doc().EndUpdate();
    return helper;
  }
  TGlyphLayerSmart* Smart() {
    h.Doc().BeginUpdate();
    // Add takes over ownership and the cast gives back the concrete type. The layer gets its own
    // square because the fixture filled the master layers only.
    auto* smart = static_cast<TGlyphLayerSmart*>(glyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&glyph->Layers())));
    smart->Outline().Elements().AddPath(Square(0, 0, 100));
    smart->Outline().Changed();
    h.Doc().EndUpdate();
    return smart;
  }

  TGlyphLayerMaster* layer = nullptr;
  TGlyphContainer* glyph = nullptr;
  TAnchorClass* top = nullptr;
};

}  // namespace

// The action is given a class name that the font lacks instead of a class index. Undo takes back
// the anchor but leaves the new class, so the class count stays one higher.
TEST_F(AnchorActions, AHelperAnchorWithANewClassNameCreatesTheClassAndUndoKeepsIt) {
  TGlyphLayerDesignHelper* helper = Helper();
  Edit(helper);
  const int classes = Classes().Count();
  TActionHelperAnchorModify action(&h.Doc(), TActionType::atOutlineModifyHelperAnchor, TSelectionTarget::stActiveLayer);
  action.Operation = THelperAnchorOperation::haoAdd;
  action.AnchorClassName = QStringLiteral("ogonek");
  action.Mark = true;
  action.ComponentIndex = 0;
  action.NewX = 30;
  action.NewY = -20;
  EXPECT_EQ(action.Name(), QStringLiteral("Modify Anchor"));
  EXPECT_TRUE(Run(action).Changed());
  TAnchorClass* created = Classes().FindClass(QStringLiteral("ogonek"));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(Classes().Count(), classes + 1);
  TOTGPOSAnchor* anchor = Find(*helper->GetAnchors(), created, true, 0, Master(0));
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->XCoord, 30);
  EXPECT_EQ(anchor->YCoord, -20);
  h.Manager.PerformUndo();
  EXPECT_TRUE(helper->GetAnchors()->IsEmpty());
  EXPECT_EQ(Classes().Count(), classes + 1);
}

TEST_F(AnchorActions, HelperAnchorsAreModifiedMovedOnTheirMasterAndDeleted) {
  TGlyphLayerDesignHelper* helper = Helper();
  TAnchorClass* bottom = Classes().ForceClass(QStringLiteral("bottom"));
  // This reference is read again after several undos and redos, so the test relies on replay
  // refilling the same list object rather than replacing it.
  TVarAnchorSetList& list = *helper->GetAnchors();
  Put(list, top, false, 0, Master(0), 50, 700);
  Put(list, bottom, false, 0, Master(1), 50, 0);  // not on the helper's master
  Edit(helper);

  // Operation, Mark and ComponentIndex keep their defaults, which address the anchor put above as
  // non-mark, component 0. It goes from 50,700 to 60,710.
  TActionHelperAnchorModify modify(&h.Doc(), TActionType::atOutlineModifyHelperAnchor, TSelectionTarget::stActiveLayer);
  modify.AnchorClassIndex = top->Id;
  modify.NewX = 60;
  modify.NewY = 710;
  EXPECT_TRUE(Run(modify).Changed());
  EXPECT_EQ(Find(list, top, false, 0, Master(0))->XCoord, 60);

  // The qualifier is needed because the fixture's own Edit() hides the free function of that name.
  qmtest::Edit(h.Doc(), [&] {
    Selection().Clear();
    Selection().AddSelection(top->Id, false, 0);
    Selection().AddSelection(bottom->Id, false, 0);
  });
  TActionHelperAnchorModify move(&h.Doc(), TActionType::atOutlineModifyHelperAnchor, TSelectionTarget::stActiveLayer);
  move.Operation = THelperAnchorOperation::haoMoveAll;
  move.DiffX = 5;
  move.DiffY = -10;
  // Both anchors are selected, but the helper sits on master 0, so only top moves: 60 + 5 = 65 and
  // 710 - 10 = 700. Bottom has its anchor on master 1 and keeps x 50.
  EXPECT_TRUE(Run(move).Changed());
  EXPECT_EQ(Find(list, top, false, 0, Master(0))->XCoord, 65);
  EXPECT_EQ(Find(list, top, false, 0, Master(0))->YCoord, 700);
  EXPECT_EQ(Find(list, bottom, false, 0, Master(1))->XCoord, 50);

  // Deletion works on the selection, which is rebuilt below with top alone, and it leaves the
  // selection empty.
  TActionHelperAnchorModify remove(&h.Doc(), TActionType::atOutlineModifyHelperAnchor, TSelectionTarget::stActiveLayer);
  remove.Operation = THelperAnchorOperation::haoDelete;
  qmtest::Edit(h.Doc(), [&] {
    Selection().Clear();
    Selection().AddSelection(top->Id, false, 0);
  });
  EXPECT_TRUE(Run(remove).Changed());
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(list, top, false, 0, Master(0))));
  EXPECT_EQ(Selection().Count(), 0);
}

TEST_F(AnchorActions, DeletingTheLastAnchorOfASmartSetRemovesTheSetAndUndoBringsItBack) {
  TGlyphLayerSmart* smart = Smart();
  TVarAnchorSetList& list = *smart->GetAnchors();
  Put(list, top, false, 0, Master(0), 40, 600);
  Edit(smart);
  qmtest::Edit(h.Doc(), [&] {
    Selection().Clear();
    Selection().AddSelection(top->Id, false, 0);
  });
  // Here the action kind passed to the constructor decides the operation, so the field is checked
  // rather than set.
  TActionSmartAnchorModify action(&h.Doc(), TActionType::atOutlineDeleteSmartAnchor, TSelectionTarget::stActiveLayer);
  EXPECT_EQ(action.Operation, TSmartAnchorOperation::saoDelete);
  EXPECT_EQ(action.Name(), QStringLiteral("Delete Anchors"));
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(list.FindAnchorSet(top, false), nullptr);
  h.Manager.PerformUndo();
  // A fatal check, because Find() would return null for a missing set and the next line reads
  // through its result.
  ASSERT_NE(list.FindAnchorSet(top, false), nullptr);
  EXPECT_EQ(Find(list, top, false, 0, Master(0))->YCoord, 600);
}

TEST_F(AnchorActions, ASmartAnchorAddedOnALayerWithoutMasterGoesToTheDefaultMaster) {
  TGlyphLayerSmart* smart = Smart();
  // The precondition of this test: with no master of its own, the layer cannot say which master
  // the new anchor belongs to.
  ASSERT_EQ(smart->Master(), nullptr);
  Edit(smart);
  TActionSmartAnchorModify action(&h.Doc(), TActionType::atOutlineAddSmartAnchor, TSelectionTarget::stActiveLayer);
  action.AnchorClassIndex = top->Id;
  action.Mark = true;
  action.NewX = 12;
  action.NewY = 34;
  EXPECT_EQ(action.Name(), QStringLiteral("Add Anchor"));
  EXPECT_TRUE(Run(action).Changed());
  TOTGPOSAnchor* anchor = Find(*smart->GetAnchors(), top, true, 0, h.Doc().FontMasters().DefaultMaster());
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->XCoord, 12);
  // Adding also selects the new anchor, and nothing else.
  ASSERT_EQ(Selection().Count(), 1);
  EXPECT_TRUE(Selection().AnchorSelectionExists(top->Id, true, 0));
  // Modify moves the default master's anchor.
  TActionSmartAnchorModify modify(&h.Doc(), TActionType::atOutlineModifySmartAnchor, TSelectionTarget::stActiveLayer);
  modify.AnchorClassIndex = top->Id;
  modify.Mark = true;
  modify.NewX = 13;
  modify.NewY = 35;
  EXPECT_TRUE(Run(modify).Changed());
  EXPECT_EQ(Find(*smart->GetAnchors(), top, true, 0, h.Doc().FontMasters().DefaultMaster())->XCoord, 13);
}

TEST_F(AnchorActions, AnchorActionsLeaveOtherLayersAlone) {
  // A smart-anchor edit on a helper layer records nothing of it.
  TGlyphLayerDesignHelper* helper = Helper();
  Edit(helper);
  TActionSmartAnchorModify action(&h.Doc(), TActionType::atOutlineAddSmartAnchor, TSelectionTarget::stActiveLayer);
  action.AnchorClassIndex = top->Id;
  // The compared bytes include the helper's anchors through Edit(), so an anchor added there would
  // show up as a change.
  EXPECT_FALSE(Run(action).Changed());
  EXPECT_TRUE(helper->GetAnchors()->IsEmpty());
}

TEST_F(AnchorActions, ASmartLayersAdvanceWidthMakesItsRightBearingAPlainValue) {
  using D = TExpressionDestination;
  TGlyphLayerSmart* smart = Smart();
  h.Doc().BeginUpdate();
  // The right bearing starts out driven by an expression, so the test can see the action turn it
  // into a plain value.
  smart->Metrics().SetTarget(D::edRSB, TExpressionTarget::etLayer);
  smart->Metrics().SetExpression(D::edRSB, QStringLiteral("20"));
  h.Doc().EndUpdate();
  Edit(smart);
  h.Snapshot = [this] { return h.GlyphBytes(glyph->GlyphIndex()); };
  TActionSmartLayerMetric action(&h.Doc(), TActionType::atSmartLayerMetricChange, TSelectionTarget::stActiveLayer);
  action.GlyphProperty = TGlyphProperty::gpAW;
  action.ValueInt = 640;
  EXPECT_EQ(action.Name(), QStringLiteral("Set Smart Layer Advance Width"));
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(smart->Metrics().IntValueAW(), 640);
  // The square ends at x 100, so an advance of 640 leaves 540 on its right. An expression still
  // asking for 20 would contradict that.
  EXPECT_EQ(smart->Metrics().Target(D::edRSB), TExpressionTarget::etValue);
  EXPECT_EQ(smart->Metrics().Target(D::edAW), TExpressionTarget::etValue);
  h.Manager.PerformUndo();
  EXPECT_EQ(smart->Metrics().Target(D::edRSB), TExpressionTarget::etLayer);
}

TEST_F(AnchorActions, MemberPlacementRecordsMinusOneForOtherElementsOnEveryMaster) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  ASSERT_NE(square, nullptr);
  h.Doc().BeginUpdate();
  TGlyphLayerMaster* bold = glyph->Layers().ForceMaster(Master(1), false);
  // Clearing first gives the second master exactly one path whether or not it already had an
  // outline, so the member added below is element 1 on both masters.
  bold->Outline().Clear();
  bold->Outline().Elements().AddPath(Square(0, 0, 100));
  ASSERT_EQ(GlyphMasterLayers(glyph).size(), 2u);
  for (TGlyphLayerNew* master : GlyphMasterLayers(glyph)) {
    master->Outline().AddGlyphMember(square);
    master->Outline().Changed();
  }
  h.Doc().EndUpdate();
  h.Select({glyph->GlyphIndex()});
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  TActionMemberPlacement action(&h.Doc(), TActionType::atOutlineMemberPlacement, TSelectionTarget::stAllLayers);
  // Element 0 is the square path, which has no placement, and element 1 is the member. Both are
  // passed to show how the step records an element that is not a component.
  action.SetElementIndices({0, 1});
  action.Placement = TMemberPlacement::mpManual;
  EXPECT_EQ(action.Name(), QStringLiteral("Set Member Placement"));
  EXPECT_TRUE(Run(action).Changed());
  for (TGlyphLayerNew* master : GlyphMasterLayers(glyph))
    EXPECT_EQ(master->Outline().Elements()[1]->AsComponent()->Component().Placement(), TMemberPlacement::mpManual);
  // The header carries the indices; the glyph record one layer per master.
  const QByteArray step = h.LastUndoItem();
  // The header holds the number of indices, then the indices 0 and 1. The offset of the glyph data
  // is read from byte 26.
  EXPECT_EQ(Int32At(step, 4), 2);
  EXPECT_EQ(Int32At(step, 8), 0);
  EXPECT_EQ(Int32At(step, 12), 1);
  const int data = Int32At(step, 26);
  EXPECT_EQ(uint8_t(step[data]), uint8_t(TSelectionTarget::stGlyphs));  // the whole compatible glyph
  const QByteArray record = step.mid(data + 2);
  // Two pairs follow the count, one for each master: -1 for the path, then the member's placement
  // from before the edit, which undo needs.
  EXPECT_EQ(Int32At(record, 0), 2);
  EXPECT_EQ(Int32At(record, 4), -1);
  EXPECT_EQ(Int32At(record, 8), int32_t(TMemberPlacement::mpAutomatic));
  EXPECT_EQ(Int32At(record, 12), -1);
  EXPECT_EQ(Int32At(record, 16), int32_t(TMemberPlacement::mpAutomatic));
}
