// The popup menus of a real glyph window: when they open, at which point,
// and what their items offer for the selection of the moment.
#include <QContextMenuEvent>
#include <QMenu>

#include <vector>

#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/smarttext.h"
#include "fontdata/tagsettings.h"
#include "frameharness.h"
#include "glyphedit/frames.glyph.actions.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "glyphedit/frames.glyph.popups.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/documentedit.h"
#include "variations/variations.layers.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

class Popups : public FrameTest {
 protected:
  void TearDown() override {
    if (panel)
      if (QMenu* shown = F().Popups().Shown()) shown->hide();
    FrameTest::TearDown();
  }
  // A right click (or the menu key) on the canvas; the menu that opened.
  QMenu* Context(QPoint aAt, bool aKeyboard = false) {
    QContextMenuEvent e(aKeyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, aAt,
                        Canvas().mapToGlobal(aAt));
    QApplication::sendEvent(&Canvas(), &e);
    QMenu* shown = F().Popups().Shown();
    return shown != nullptr && shown->isVisible() ? shown : nullptr;
  }
  QAction* Item(const char* aName) { return F().Popups().Item(QString::fromLatin1(aName)); }
  bool Enabled(const char* aName) { return Item(aName)->isEnabled(); }
  void SelectElements(std::initializer_list<int> aIndexes) {
    Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
    Sel().ClearSelections();
    for (int i : aIndexes) Sel().AddElementSelection(i);
  }
  void SelectPoints(std::initializer_list<std::pair<int, int>> aPoints) {
    Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
    Sel().ClearSelections();
    for (auto [e, p] : aPoints) Sel().AddPointSelection(e, p);
  }
};

}  // namespace

TEST_F(Popups, NoMenuDuringADragAPenContourOrABrushStroke) {
  Open("square");
  const QPoint at = Pixel(350, 250);
  Press(at);
  EXPECT_EQ(Context(at), nullptr);
  Release(at);
  C().NewUserDefinedContour();
  Press(Pixel(50, 50));
  Release(Pixel(50, 50));
  EXPECT_EQ(Context(at), nullptr);
  EXPECT_EQ(C().GlyphMode(), TGlyphMode::GM_UserDefinedContour);
  C().SetGlyphMode(TGlyphMode::GM_None);
  C().NewFreeDraw();
  Press(at, Qt::RightButton);
  EXPECT_EQ(Context(at), nullptr);
  EXPECT_EQ(C().GlyphMode(), TGlyphMode::GM_FreeDrawStarted);
  Release(at, Qt::RightButton);
  C().FreeDrawCancelled();
  // A plain right click opens the elements menu.
  QMenu* menu = Context(at);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmElements"));
}

TEST_F(Popups, TheMenuKeyOpensTheMenuAtTheMouseCursor) {
  Open("square");
  const QPoint cursor = Pixel(200, 100);
  F().SetCursorPosOverride(cursor);
  ASSERT_NE(Context(QPoint(-1, -1), true), nullptr);
  const TCoordinatePoint at = F().Popups().PopupPositionInUnits();
  EXPECT_NEAR(at.X, 200, 1 / F().ActualZoomFactor());
  EXPECT_NEAR(at.Y, 100, 1 / F().ActualZoomFactor());
  // The screen may push a tall menu up; it opens at the cursor's column.
  EXPECT_EQ(F().Popups().Shown()->pos().x(), Canvas().mapToGlobal(cursor).x());
}

TEST_F(Popups, OrderItemsFollowTheElementSelection) {
  Open("twosquares");
  struct Case {
    std::initializer_list<int> Selected;
    bool Front, Back;
  } cases[] = {{{0, 1}, false, false}, {{0}, false, true}, {{1}, true, false}, {{}, false, false}};
  for (const Case& c : cases) {
    SelectElements(c.Selected);
    F().Popups().ElementsPopup();
    SCOPED_TRACE(c.Selected.size());
    EXPECT_EQ(Enabled("miOrderBringToFront"), c.Front);
    EXPECT_EQ(Enabled("miOrderBringForward"), c.Front);
    EXPECT_EQ(Enabled("miOrderSendToBack"), c.Back);
    EXPECT_EQ(Enabled("miOrderSendBackward"), c.Back);
  }
  // Two elements align but do not distribute; the order items show in
  // element mode only.
  SelectElements({0, 1});
  F().Popups().ElementsPopup();
  EXPECT_TRUE(Enabled("miAlignLeft"));
  EXPECT_FALSE(Enabled("miDistributeHorizontally"));
  EXPECT_TRUE(Item("miContoursOrder")->isVisible());
  EXPECT_FALSE(Item("miPointsJoin")->isVisible());
  EXPECT_TRUE(Enabled("miContoursDelete"));
  EXPECT_TRUE(Enabled("miContoursCopy"));
}

TEST_F(Popups, ABringToFrontFromTheMenuReordersInOneStep) {
  Open("twosquares");
  SelectElements({1});
  ASSERT_NE(Context(Pixel(400, 100)), nullptr);
  Item("miOrderBringToFront")->trigger();
  EXPECT_EQ(Undos(), 1);
}

TEST_F(Popups, JoinAndSplitFollowThePointSelection) {
  Open("twosquares");
  struct Case {
    std::initializer_list<std::pair<int, int>> Points;
    bool Join, Split;
  } cases[] = {{{{0, 0}, {0, 2}}, true, true},
               {{{0, 0}, {1, 2}}, true, false},
               {{{0, 0}, {0, 1}, {1, 0}}, false, false},
               {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, true, false}};
  for (const Case& c : cases) {
    SelectPoints(c.Points);
    F().Popups().ElementsPopup();
    SCOPED_TRACE(c.Points.size());
    EXPECT_EQ(Enabled("miPointsJoin"), c.Join);
    EXPECT_EQ(Enabled("miPointsSplit"), c.Split);
    EXPECT_TRUE(Item("miPointsJoin")->isVisible());
    EXPECT_FALSE(Item("miContoursOrder")->isVisible());
  }
  // Point mode: copy and cut are the element mode's.
  EXPECT_FALSE(Enabled("miContoursCopy"));
  EXPECT_FALSE(Enabled("miContoursCut"));
}

// Add Bounding Guidelines is there when it adds lines, as G does them: one
// or two points give theirs, else the one selected anchor its own; three
// points alone give none.
TEST_F(Popups, AddBoundingGuidelinesTakesTheSelectedAnchorWhenThePointsGiveNone) {
  Open("square");
  TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
  TAnchorClass* top = set.AnchorClasses().CreateClass(QStringLiteral("top"));
  qmtest::Edit(h.Doc(), [&] {
    TOTGPOSAnchor* anchor =
        set.Anchors().ForceAnchor(C().GlyphContainer(), top, false, 0, h.Doc().FontMasters().DefaultMaster());
    anchor->IsNULL = false;
    anchor->XCoord = 300;
    anchor->YCoord = 700;
  });
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  const struct {
    std::initializer_list<std::pair<int, int>> Points;
    bool Anchor;
    int X, Y;  // the lines added; 0 for none (the item disabled)
  } cases[] = {{{}, false, 0, 0},
               {{}, true, 300, 700},
               {{{0, 0}, {0, 1}, {0, 2}}, false, 0, 0},
               {{{0, 0}, {0, 1}, {0, 2}}, true, 300, 700},
               {{{0, 2}}, true, 600, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 points, anchor %2").arg(c.Points.size()).arg(c.Anchor).toStdString());
    g.Clear();
    qmtest::Edit(h.Doc(), [&] {
      SelectPoints(c.Points);
      TAnchorSelection& anchors = C().GlyphContainer()->Layers().AnchorSelection();
      anchors.Clear();
      if (c.Anchor) anchors.AddSelection(top->Id, false, 0);
    });
    F().Popups().ElementsPopup();
    ASSERT_EQ(Enabled("miContoursAddBoundingGuidelines"), c.X != 0);
    if (c.X == 0) continue;
    Item("miContoursAddBoundingGuidelines")->trigger();
    EXPECT_EQ(g.GuidelinesVertical().Count(), 1);
    EXPECT_EQ(g.GuidelinesHorizontal().Count(), 1);
    EXPECT_NE(g.GuidelinesVertical().Find(c.X), nullptr);
    EXPECT_NE(g.GuidelinesHorizontal().Find(c.Y), nullptr);
  }
}

TEST_F(Popups, ThreeTagsCaptionThreeItemsAndCtrlTwoAppliesTheSecond) {
  TTagSettings& tags = h.Doc().Tags();
  tags.Clear();
  while (tags.Count() < 3) tags.AddTag();
  tags.Items(0)->SetTagDescription(QStringLiteral("Red"));
  tags.Items(1)->SetTagDescription(QStringLiteral("Black & White"));
  tags.Items(2)->SetTagDescription(QStringLiteral("Blue"));
  Open("square");
  F().Popups().TagPopup();
  QStringList captions;
  for (int i = 0; i < 5; ++i) captions << Item(QStringLiteral("miTag%1").arg(i).toLatin1().constData())->text();
  EXPECT_EQ(captions, (QStringList{"Red", "Black && White", "Blue", "Tag", "Tag"}));
  EXPECT_EQ(Item("miTag1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+2")));
  QTest::keyClick(&Canvas(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(Undos(), 1);
  ASSERT_NE(C().ActiveLayerMaster(), nullptr);
  EXPECT_EQ(C().ActiveLayerMaster()->TagObject().TagType(), TTagType::ttIndex);
  EXPECT_EQ(C().ActiveLayerMaster()->TagObject().TagIndex(), 1);
  F().Popups().TagPopup();
  EXPECT_TRUE(Item("miTag1")->isChecked());
  EXPECT_FALSE(Item("miTag0")->isChecked());
}

TEST_F(Popups, TheTextToolHasItsOwnMenu) {
  Open("square");
  C().SetGlyphMode(TGlyphMode::GM_TextToolStarted);
  QMenu* menu = Context(Pixel(300, 300));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmTextTool"));
  const int count = C().SmartText().Count();
  Item("acTextToolAddPlaceholder")->trigger();
  EXPECT_EQ(C().SmartText().Count(), count + 1);
}

namespace {

// The same window on the two-master document.
class PopupsInterpolated : public Popups {
 protected:
  bool OpenTestFont(QString& aSkip) override { return h.OpenTwoMasters(aSkip); }
};

}  // namespace

TEST_F(PopupsInterpolated, PointItemsShowButAreDisabledAwayFromAMaster) {
  Open("square");
  F().UpdateTupleEx(TVarTuple{0.5});
  ASSERT_NE(C().ActiveLayer(), nullptr);
  ASSERT_FALSE(C().ActiveLayerIsMaster());
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  C().ActiveLayer()->Selection().AddPointSelection(0, 0);
  F().Popups().ElementsPopup();
  for (const char* name : {"miPointsAdd", "miPointsOnCurve", "miPointsOffCurve", "miPointsExtendCorner",
                           "miPointsAddOverlap", "miPointsSmoothCurve", "miPointsSmoothAndAlignCurve",
                           "miPointsRoundCoordinates", "miPointsJoin", "miPointsSplit", "miPointsFirstPoint"}) {
    QAction* item = Item(name);
    EXPECT_TRUE(item->isVisible()) << name;
    EXPECT_FALSE(item->isEnabled()) << name;
  }
  EXPECT_FALSE(Enabled("miContoursNew"));
}

// Right-clicked in element mode with the contour selected: the element
// mode's items show at a master and halfway between, and there every one is
// disabled; the point mode's stay hidden.
TEST_F(PopupsInterpolated, ElementItemsShowButAreDisabledAwayFromAMaster) {
  Open("square");
  const struct {
    const char* Item;
    bool AtMaster;  // enabled at the master (one path, no mask, not stroked)
  } items[] = {{"miContoursChangeDirection", true},
               {"miContoursSplitSelfintersecting", true},
               {"miContoursJoinUnion", true},
               {"miContoursJoinIntersection", true},
               {"miContoursJoinExclusion", true},
               {"miOrderBringToFront", false},
               {"miOrderSendToBack", false},
               {"miContoursMask", true},
               {"miContoursStroke", true},
               {"miContoursDecomposeMask", false},
               {"miContoursDecomposeStroke", false}};
  const char* const shown[] = {"miContoursChangeDirection", "miContoursSplitSelfintersecting", "miContoursJoin",
                               "miContoursOrder", "miContoursMask", "miContoursStroke", "miContoursDecomposeMask",
                               "miContoursDecomposeStroke"};
  for (const bool between : {false, true}) {
    SCOPED_TRACE(between ? "halfway" : "at the default master");
    if (between)
      F().UpdateTupleEx(TVarTuple{0.5});
    else
      F().UpdateLayer(h.Doc().FontMasters().DefaultMaster());
    ASSERT_NE(C().ActiveLayer(), nullptr);
    ASSERT_EQ(C().ActiveLayerIsMaster(), !between);
    C().SetSelectionMode(TElementSelectionMode::smElement);
    C().ActiveLayer()->Selection().ClearSelections();
    C().ActiveLayer()->Selection().AddElementSelection(0);
    QMenu* menu = Context(Pixel(350, 250));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("pmElements"));
    for (const char* name : shown) EXPECT_TRUE(Item(name)->isVisible()) << name;
    for (const auto& i : items) EXPECT_EQ(Enabled(i.Item), i.AtMaster && !between) << i.Item;
    EXPECT_FALSE(Item("miPointsAdd")->isVisible());
    menu->hide();
  }
}

namespace {

// An anchor dialog that only counts how often it is asked.
struct TCountingAnchorDialogs : IAnchorDialogs {
  int Asked = 0;
  bool AddAnchor(TOpenTypeFeatureSet&, TGlyphContainer*, TFontMaster*, const TPoint&, TVarAnchorSetList*,
                 TAddAnchorChoice&) override {
    ++Asked;
    return false;
  }
  bool EditAnchor(int32_t&, int32_t&) override { return false; }
};

}  // namespace

// A command whose dialog is not there is disabled, never an item that does nothing.
TEST_F(Popups, ItemsWithoutTheirDialogAreDisabled) {
  Open("square");
  SelectElements({0});
  ASSERT_NE(Context(Pixel(350, 250)), nullptr);
  for (const char* name : {"miGlyphsAdd", "miGlyphsReplace", "acAddAnchor"}) EXPECT_FALSE(Enabled(name)) << name;
  F().Popups().Shown()->hide();
  // With the anchor dialog installed, Add Anchor is enabled and asks it.
  TCountingAnchorDialogs dialogs;
  C().AnchorDialogs = &dialogs;
  ASSERT_NE(Context(Pixel(350, 250)), nullptr);
  EXPECT_TRUE(Enabled("acAddAnchor"));
  Item("acAddAnchor")->trigger();
  EXPECT_EQ(dialogs.Asked, 1);
  F().Popups().Shown()->hide();
  C().AnchorDialogs = nullptr;
}

namespace {

class PopupsOnDejaVu : public Popups {
 protected:
  bool OpenTestFont(QString& aSkip) override { return h.OpenDejaVuSans(aSkip); }
};

}  // namespace

// Decompose Components on a composite's selected accent: the accent's
// contours come out selected where it stood, the base letter stays a
// component and unselected; one step.
TEST_F(PopupsOnDejaVu, DecomposedComponentsComeOutSelected) {
  Open("Aacute");
  TOutlineElements& elements = Layer().Outline().Elements();
  ASSERT_EQ(elements.Count(), 2);
  ASSERT_NE(elements[0]->AsComponent(), nullptr);
  ASSERT_NE(elements[1]->AsComponent(), nullptr);
  auto* accent = dynamic_cast<TGlyphContainer*>(elements[1]->AsComponent()->Component().Glyph());
  ASSERT_NE(accent, nullptr);
  const int pieces = accent->Layers().DefaultMaster()->Outline().Elements().Count();
  ASSERT_GT(pieces, 0);
  SelectElements({1});
  ASSERT_NE(Context(Pixel(600, 1600)), nullptr);
  ASSERT_TRUE(Enabled("acDecomposeComponents"));
  Item("acDecomposeComponents")->trigger();
  F().Popups().Shown()->hide();
  EXPECT_EQ(Undos(), 1);
  TOutlineElements& after = Layer().Outline().Elements();
  ASSERT_EQ(after.Count(), 1 + pieces);
  EXPECT_NE(after[0]->AsComponent(), nullptr) << "the base letter";
  std::vector<int32_t> selected;
  for (const TElementSelectionItem& item : Sel().ElementSelection()) selected.push_back(item.ElementIndex);
  std::vector<int32_t> expected;
  for (int i = 1; i <= pieces; ++i) expected.push_back(i);
  EXPECT_EQ(selected, expected);
}

// Items with nothing to act on in the glyph are disabled when the menu
// opens: a composite of components has no contour to convert or toggle, a
// simple glyph no component to decompose or add to the text; Used By needs
// a glyph that uses the glyph, or its selected component.
TEST_F(PopupsOnDejaVu, ItemsWithNothingToActOnAreDisabled) {
  const char* kItems[] = {"miConvertQuadratic", "miConvertCubic",           "miContoursToggleOpenContour",
                          "acDecomposeComponents", "miGlyphsAddMembersToComp", "miContoursUsedBy"};
  const struct {
    const char* Glyph;
    std::initializer_list<int> Selected;
    std::vector<bool> Enabled;  // as kItems
  } cases[] = {
      // Quadratic contours; nothing uses the at sign.
      {"at", {}, {false, true, true, false, false, false}},
      {"at", {0}, {false, true, true, false, false, false}},
      // "A" is a component of "Aacute", "Aacute" of nothing.
      {"Aacute", {}, {false, false, false, true, true, false}},
      {"Aacute", {0}, {false, false, false, true, true, true}},
      {"Aacute", {1}, {false, false, false, true, true, true}},
  };
  for (const auto& c : cases) {
    Open(c.Glyph);
    SelectElements(c.Selected);
    ASSERT_NE(Context(Pixel(600, 700)), nullptr) << c.Glyph;
    std::vector<bool> enabled;
    for (const char* name : kItems) enabled.push_back(Enabled(name));
    EXPECT_EQ(enabled, c.Enabled) << c.Glyph << " with " << c.Selected.size() << " selected";
    F().Popups().Shown()->hide();
  }
}

// An item that finds nothing to change takes no step and says why through
// the window's status hook; the same item that changes the glyph says
// nothing. In order, on one glyph: the two dots of the colon.
TEST_F(PopupsOnDejaVu, ItemsThatChangeNothingSayWhy) {
  Open("colon");
  QStringList said;
  F().OnCommandStatus = [&said](TFrameGlyph&, const QString& aText) { said << aText; };
  ASSERT_EQ(Layer().Outline().Elements().Count(), 2);
  const struct {
    const char* Item;
    QString Why;  // empty: the item acts
  } cases[] = {
      {"miContoursSplitSelfintersecting",
       "Split Self Intersecting: nothing to split; no selected contour crosses itself."},
      // Hinted dots that meet nowhere: the glyph keeps its outline and its instructions.
      {"miContoursJoinUnion", "Union: nothing changed; the selected contours do not overlap."},
      {"miContoursJoinIntersection", "Intersection: nothing changed; the selected contours do not overlap."},
      {"miAlignCenter", "Align Center: nothing to change; the selection is as it would make it already."},
      {"miAlignTop", {}},
      {"miAlignTop", "Align Top: nothing to change; the selection is as it would make it already."},
      {"miTagNone", "Tag: nothing to change; the glyph is tagged so already."},
      {"miTag0", {}},
      {"miAutoAttachDisable", "Auto Attach: nothing to change; the glyph attaches so already."},
      {"miAutoAttachEnable", {}},
  };
  // A step and no word, or no step and the why.
  const auto run = [&](const char* aItem, const QString& aWhy) {
    F().Popups().ElementsPopup();
    ASSERT_TRUE(Enabled(aItem)) << aItem;
    said.clear();
    const int undos = Undos();
    Item(aItem)->trigger();
    EXPECT_EQ(said, aWhy.isEmpty() ? QStringList{} : QStringList{aWhy}) << aItem;
    EXPECT_EQ(Undos(), undos + (aWhy.isEmpty() ? 1 : 0)) << aItem;
  };
  for (const auto& c : cases) {
    SelectElements({0, 1});
    run(c.Item, c.Why);
  }
  // The curve kind of a corner of the lower dot, every point on the curve.
  const struct {
    const char* Item;
    QString Why;
  } points[] = {
      {"miPointsOnCurve", "On Curve: nothing to change; the selection is as it would make it already."},
      {"miPointsOffCurve", {}},
      {"miPointsOffCurve", "Off Curve: nothing to change; the selection is as it would make it already."},
      {"miPointsOnCurve", {}},
  };
  for (const auto& c : points) {
    SelectPoints({{0, 1}});
    run(c.Item, c.Why);
  }
}
