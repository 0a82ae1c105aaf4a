// The designer's edit area on the designer fixture (box glyphs, two masters):
// the drag threshold and the Shift lock, which value a press on a pair, an
// RTL pair or a mark attachment drags and by how much, no drag off a master,
// the scroll ranges and positions, the zoom box, the grid step, the reset
// zoom, the view actions, and after drags in the designer window and OK the
// exported GPOS as fontTools and hb-shape read it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"
#include "designer/activemark.h"
#include "designer/designer.requests.h"
#include "designer/designercanvas.h"
#include "designer/designersettingsfrm.h"
#include "designer/opentypedesignerfrm.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphlayer.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlinemetrics.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using UA = TUserActionKerning;

namespace {

// Returns the trimmed standard output. A program that cannot start, runs longer than 120 seconds
// or exits with a code other than 0 gives text beginning with "failed: " and the last 400
// characters of its error output, so callers can compare one string or test its prefix.
QString RunTool(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.start(aProgram, aArguments);
  if (!process.waitForFinished(120000) || process.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError()).right(400);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Holds a canvas outside the designer window, together with the opened document and its default
// master. The helpers put an editor on the canvas and send mouse events to its paint box; the
// tests then read the editor's values, the scroll bars or the rendered pixels. Tests that open the
// whole window drop this canvas first.
class DesignerCanvas : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    Canvas = std::make_unique<TDesignerCanvas>(&H.Doc());
    // The size includes the scroll bars, so the paint box is somewhat smaller than 1000 by 1000;
    // tests ask it for its real size. Showing the canvas and handling events lets the layout
    // settle before the view is centred.
    Canvas->resize(1000, 1000);
    Canvas->show();
    QApplication::processEvents();
    // A, V and the mark above A all in view at zoom 1.
    Canvas->CenterOnPoint(600, 450);
    // The editors are created on this master, which is what allows their values to be dragged.
    Default = H.Doc().FontMasters().DefaultMaster();
  }
  // The import names lookups by kind and number: KERN_PAIRS is
  // PairAdjustment1, KERN_RTL PairAdjustment3, MARK_BASE MarkToBase1.
  static TAbstractFeatureSetLookup* Named(TOpenTypeFeatureSet& aSet, const char* aName) {
    // The first lookup with the name wins, and an unknown name gives nullptr.
    for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List())
      if (lookup->Name() == QLatin1String(aName)) return lookup;
    return nullptr;
  }
  // The pair editor on the lookup's first pair, shown on the canvas.
  std::unique_ptr<TActiveGPOSPairData> PairEditor(TOpenTypeFeatureSet& aSet, const char* aLookup) {
    // Gives nullptr when the lookup is not found or its first subtable yields no valid pair. The
    // caller owns the editor while the canvas gets a plain pointer, so the editor must live as
    // long as the canvas renders or hit tests it.
    auto editor = std::make_unique<TActiveGPOSPairData>(Default);
    TAbstractFeatureSetLookup* lookup = Named(aSet, aLookup);
    if (!lookup) return nullptr;
    editor->SetSubTable(lookup, lookup->SubTables().Items(0));
    if (!editor->ValidPair()) return nullptr;
    Canvas->SetActiveData(editor.get());
    Canvas->Render();
    return editor;
  }
  // Serves mark-to-base, mark-to-ligature and cursive lookups alike. Both anchors must exist,
  // otherwise the result is nullptr. Ownership is as in PairEditor: the test keeps the editor
  // alive while the canvas shows it.
  std::unique_ptr<TActiveGPOSMarkData> MarkEditor(TOpenTypeFeatureSet& aSet, const char* aLookup) {
    auto editor = std::make_unique<TActiveGPOSMarkData>(Default);
    editor->SetAnchorClasses(&aSet.AnchorClasses());
    TAbstractFeatureSetLookup* lookup = Named(aSet, aLookup);
    if (!lookup) return nullptr;
    editor->SetSubTable(lookup, lookup->SubTables().Items(0));
    if (!editor->ValueLeft() || !editor->ValueRight()) return nullptr;
    Canvas->SetActiveData(editor.get());
    Canvas->Render();
    return editor;
  }
  QWidget* Box() const { return Canvas->PaintBox(); }
  void Press(QPoint aAt, Qt::KeyboardModifiers aModifiers = {}, Qt::MouseButton aButton = Qt::LeftButton) {
    QTest::mousePress(Box(), aButton, aModifiers, aAt);
  }
  // QTest's move carries no modifiers: the event is sent as a press would.
  void Move(QPoint aTo, Qt::KeyboardModifiers aModifiers = {}, Qt::MouseButtons aButtons = Qt::LeftButton) {
    // A move has no button of its own, hence NoButton, and the held ones go in aButtons. Passing
    // no held buttons makes it a plain hover, as the cursor checks need. The event is delivered
    // before sendEvent returns, so results can be read at once.
    QMouseEvent event(QEvent::MouseMove, QPointF(aTo), Box()->mapToGlobal(QPointF(aTo)), Qt::NoButton, aButtons,
                      aModifiers);
    QApplication::sendEvent(Box(), &event);
  }
  void Release(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton) {
    QTest::mouseRelease(Box(), aButton, {}, aAt);
  }
  // A drag by aBy pixels from aFrom, released at the end.
  void Drag(QPoint aFrom, QPoint aBy, Qt::KeyboardModifiers aModifiers = {},
            Qt::MouseButton aButton = Qt::LeftButton) {
    // The whole distance arrives in a single move, so a drag longer than the threshold crosses it
    // and sets the value in the same step.
    Press(aFrom, aModifiers, aButton);
    Move(aFrom + aBy, aModifiers, aButton);
    Release(aFrom + aBy, aButton);
  }
  // The canvas point of a glyph point (font units) for a glyph at aOrigin.
  static QPoint At(QPoint aOrigin, double aX, double aY, double aZoom) {
    // Font y runs up and canvas y runs down, hence the minus. With the origin at (100, 500) and
    // zoom 1, the point (325, 350) lands on (425, 150). The offsets are rounded before they are
    // added, so the origin stays a whole pixel.
    return aOrigin + QPoint(int(std::nearbyint(aX * aZoom)), -int(std::nearbyint(aY * aZoom)));
  }
  QPoint At(QPoint aOrigin, double aX, double aY) const {
    // Uses the zoom at the time of the call, so a point computed before a zoom change no longer
    // fits.
    const double z = Canvas->ActualZoomFactor();
    return aOrigin + QPoint(int(std::nearbyint(aX * z)), -int(std::nearbyint(aY * z)));
  }

  // Declared before the canvas, which holds a pointer to the document inside it: members are
  // destroyed in reverse order, so the canvas goes first.
  qmtest::TActionHarness H;
  std::unique_ptr<TDesignerCanvas> Canvas;
  TFontMaster* Default = nullptr;
};

}  // namespace

TEST_F(DesignerCanvas, FourPixelsChangeNothingAndTheFifthStartsTheDrag) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  // A basic pair can be grabbed anywhere on the canvas, so the start point need not lie on a
  // glyph.
  ASSERT_TRUE(pair->IsBasic());
  ASSERT_EQ(pair->ValueLeft()->XAdvance, -80);
  const QPoint start(300, 200);
  // The threshold is per axis: (-4, 4) is more than five pixels long in a straight line and still
  // starts nothing. Once started, the full distance counts, so at zoom 1 five pixels turn -80 into
  // -75. A vertical move of five starts the drag too but leaves the advance alone, since
  // horizontal distance is what changes it.
  const struct {
    QPoint by;
    UA state;
    int advance;
  } cases[] = {{{4, 0}, UA::UA_KerningMoveLeftAdvanceStart, -80},
               {{-4, 4}, UA::UA_KerningMoveLeftAdvanceStart, -80},
               {{5, 0}, UA::UA_KerningMoveLeftAdvanceStarted, -75},
               {{0, -5}, UA::UA_KerningMoveLeftAdvanceStarted, -80},
               {{-12, 3}, UA::UA_KerningMoveLeftAdvanceStarted, -92}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.by.x() << "," << c.by.y());
    Press(start);
    Move(start + c.by);
    EXPECT_EQ(Canvas->UserAction(), c.state);
    EXPECT_EQ(pair->ValueLeft()->XAdvance, c.advance);
    Release(start + c.by);
    EXPECT_EQ(Canvas->UserAction(), UA::UA_KerningNone);
    // The editor is shared by the rows, so the kerning goes back to -80 before the next press.
    pair->SetValueLeftCoord(-80, 0, 0, 0);
  }
}

TEST_F(DesignerCanvas, ADragPastTheSixteenBitRangeStopsAtTheLimit) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  // 32700 + 100 would be 32800 and stops at 32767; -32700 - 100 stops at -32768. The last row
  // reaches 32760, inside the range, and shows that nearby values are not rounded to the limit.
  const struct {
    int initial, by, expected;
  } cases[] = {{32700, 100, 32767}, {-32700, -100, -32768}, {32700, 60, 32760}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial + c.by);
    pair->SetValueLeftCoord(c.initial, 0, 0, 0);
    Drag({400, 300}, {c.by, 0});
    EXPECT_EQ(pair->ValueLeft()->XAdvance, c.expected);
  }
}

TEST_F(DesignerCanvas, TheAdvanceBandShowsTheKerningInRedOnlyWhenThereIsSome) {
  // The settings are shared by the application, so the old value is kept and put back at the end.
  // The canvas takes a changed setting over in LoadDesignerSettings, which is why that call
  // follows the assignments.
  const bool saved = AppSettings().KerningShowBearingLines;
  AppSettings().KerningShowBearingLines = true;
  Canvas->LoadDesignerSettings();
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  // Render returns an image in device pixels while the canvas functions give logical ones, so a
  // point is multiplied by this ratio before a pixel is read.
  const double ratio = Box()->devicePixelRatioF();
  // Between A's advance end (650) and the kerned one (570), inside the top bar.
  const int x = Canvas->FontToCanvasX(610);
  const auto bar = [&](const QImage& aImage) { return aImage.pixelColor((QPointF(x, 4) * ratio).toPoint()).rgb(); };
  EXPECT_EQ(bar(Canvas->Render()), QColor(Qt::red).rgb());
  // Font x 300 lies well inside both the kerned and the plain advance, so the bar has its ordinary
  // dark blue there even with kerning.
  EXPECT_EQ(Canvas->Render().pixelColor((QPointF(Canvas->FontToCanvasX(300), 4) * ratio).toPoint()).rgb(),
            QColor(0, 0, 128).rgb());
  pair->SetValueLeftCoord(0, 0, 0, 0);
  // Without kerning the band runs to 650, so the same probe at 610 now falls into the ordinary
  // part.
  EXPECT_EQ(bar(Canvas->Render()), QColor(0, 0, 128).rgb());
  // Positive kerning widens the advance from 650 to 690. The probe at 670 is in the middle of the
  // added part, which is drawn green instead of red.
  pair->SetValueLeftCoord(40, 0, 0, 0);
  const QImage wider = Canvas->Render();
  EXPECT_EQ(wider.pixelColor((QPointF(Canvas->FontToCanvasX(670), 4) * ratio).toPoint()).rgb(),
            QColor(Qt::darkGreen).rgb());
  AppSettings().KerningShowBearingLines = false;
  Canvas->LoadDesignerSettings();
  // With bearing lines switched off the dark blue is gone from the bar, though the pair and its
  // advance are unchanged.
  EXPECT_NE(bar(Canvas->Render()), QColor(0, 0, 128).rgb());
  AppSettings().KerningShowBearingLines = saved;
}

TEST_F(DesignerCanvas, OnlyACursiveAttachmentDrawsTheSecondAdvanceBandAtTheBottom) {
  const bool saved = AppSettings().KerningShowBearingLines;
  AppSettings().KerningShowBearingLines = true;
  Canvas->LoadDesignerSettings();
  const struct {
    const char* lookup;
    bool band;
  } cases[] = {{"CursiveAttachment1", true}, {"MarkToBase1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookup);
    auto mark = MarkEditor(H.Doc().FeatureSet(), c.lookup);
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(mark->ValueLeft()));
    ASSERT_TRUE(TOTGPOSAnchor::IsValid(mark->ValueRight()));
    // Box glyphs: the ink starts at the side bearing, so the second glyph's
    // band starts at the first anchor's x less the second's.
    const int start = mark->ValueLeft()->XCoord - mark->ValueRight()->XCoord;
    // A zero-width mark: probe where a band of 100 units would be.
    const int advance = std::max(mark->LayerRight()->Metrics().IntValueAW(), 100);
    // Above the glyphs, so that nothing covers the bottom edge.
    Canvas->CenterOnPoint(start + advance / 2.0, 1000);
    const QImage image = Canvas->Render();
    // Four pixels above the lower edge is inside the second band if there is one, and the
    // horizontal middle keeps the probe away from its ends.
    const QPoint inBar(Canvas->FontToCanvasX(start + advance / 2.0), Box()->height() - 4);
    const QRgb pixel = image.pixelColor((QPointF(inBar) * Box()->devicePixelRatioF()).toPoint()).rgb();
    // Compares two truth values, so the mark-to-base row fails if a band does appear. The colour
    // found is printed in hexadecimal.
    EXPECT_EQ(pixel == QColor(0, 0, 128).rgb(), c.band) << std::hex << pixel;
  }
  AppSettings().KerningShowBearingLines = saved;
}

TEST_F(DesignerCanvas, ARightToLeftCursiveAttachmentKeepsTheEntryGlyphOnTheBaseLine) {
  auto mark = MarkEditor(H.Doc().FeatureSet(), "CursiveAttachment1");
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->ValueLeft()->YCoord, 100);
  // With the first anchor at height 100 and the second at 160, the glyphs must be shifted 60 units
  // against each other for the anchors to meet.
  mark->SetValueRightCoord(mark->ValueRight()->XCoord, 160);
  const uint16_t flags = mark->Flags();
  // The flag decides which glyph takes the shift. Right to left, the second stays at 0 and the
  // first rises by 160 - 100 = 60; otherwise the first stays at 0 and the second drops by 60.
  const struct {
    bool rtl;
    int firstY, secondY;  // font units
  } cases[] = {{true, 60, 0}, {false, 0, -60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtl);
    // Changes the direction bit alone; the lookup's other flags stay as they were.
    mark->SetFlags(c.rtl ? (flags | lookupflag::RightToLeft) : (flags & ~lookupflag::RightToLeft));
    Canvas->Render();
    EXPECT_EQ(Canvas->GlyphLeftOriginCanvas().y(), Canvas->FontToCanvasY(c.firstY));
    EXPECT_EQ(Canvas->GlyphRightOriginCanvas().y(), Canvas->FontToCanvasY(c.secondY));
  }
}

TEST_F(DesignerCanvas, EveryButtonDragsABasicPairFromAnywhereAndASecondPressIsIgnored) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  // Far from both glyphs.
  const QPoint corner(3, 3);
  ASSERT_EQ(Canvas->PairHitTest({}, corner.x(), corner.y()), UA::UA_KerningMoveLeftAdvanceStart);
  // The value is not reset between buttons, so the drags add up: -80, -73, -66, -59.
  int expected = -80;
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    Drag(corner, {7, 0}, {}, button);
    expected += 7;
    EXPECT_EQ(pair->ValueLeft()->XAdvance, expected);
  }
  // The press point and values of the running drag stay.
  Press(corner);
  // If this press restarted the drag, the following move to 10 pixels right of the corner would
  // count as 40 to the left of the new start. Measured from the first press it is 10 to the right,
  // giving -49.
  Press(corner + QPoint(50, 0), {}, Qt::RightButton);
  Move(corner + QPoint(10, 0));
  EXPECT_EQ(pair->ValueLeft()->XAdvance, expected + 10);
  Release(corner);
}

TEST_F(DesignerCanvas, APlacementDragKeepsXUnderShiftWhenBothAxesMoveEqually) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  // A placement makes the pair advanced: presses now need a glyph.
  pair->SetValueLeftCoord(-80, 0, 10, 20);
  // With a placement set, the pair no longer counts as basic, and the corner that would grab a
  // basic pair hits nothing.
  ASSERT_FALSE(pair->IsBasic());
  Canvas->Render();
  // The middle of A's box (10, 0)-(640, 700).
  const QPoint onA = At(Canvas->GlyphLeftOriginCanvas(), 325, 350);
  EXPECT_EQ(Canvas->PairHitTest({}, 2, 2), UA::UA_KerningNone);
  ASSERT_EQ(Canvas->PairHitTest(Qt::ControlModifier, onA.x(), onA.y()), UA::UA_KerningMoveLeftPlacementStart);
  EXPECT_EQ(Canvas->PairHitTest({}, onA.x(), onA.y()), UA::UA_KerningMoveLeftAdvanceStart);
  // Starting from placement (10, 20), a free move of (12, 12) gives x 22 and y 8, because moving
  // down lowers y. Shift keeps the axis with the larger distance, and x on a tie, so (6, -14)
  // changes y alone to 34. A disabled box freezes its value in the same way.
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    QPoint by;
    bool yPlacementBox;
    int x, y;
  } cases[] = {{"free", Qt::ControlModifier, {12, 12}, true, 22, 8},
               {"Shift, equal axes", Qt::ControlModifier | Qt::ShiftModifier, {12, 12}, true, 22, 20},
               {"Shift, y dominant", Qt::ControlModifier | Qt::ShiftModifier, {6, -14}, true, 10, 34},
               {"y placement box disabled", Qt::ControlModifier, {12, 12}, false, 22, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCanvasBoxes boxes;
    boxes.LeftYPlacement = c.yPlacementBox;
    // The canvas asks this function which edit boxes are enabled. The boxes are captured by copy,
    // since the function stays installed after the loop's variable is gone.
    Canvas->Boxes = [boxes] { return boxes; };
    Drag(onA, c.by, c.modifiers);
    EXPECT_EQ(pair->ValueLeft()->XPlacement, c.x);
    EXPECT_EQ(pair->ValueLeft()->YPlacement, c.y);
    EXPECT_EQ(pair->ValueLeft()->XAdvance, -80);
    // Arguments one, three and four are the x advance, x placement and y placement; this restores
    // the state from which the next row's numbers are worked out.
    pair->SetValueLeftCoord(-80, 0, 10, 20);
    Canvas->Render();
  }
}

TEST_F(DesignerCanvas, AnRtlAdvanceDragSetsTheSecondAdvanceAndPlacementAlike) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment3");
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->GlyphFirst()->Name(), QStringLiteral("alef-ar"));
  // Drawn right to left: beh-ar (box (40, -160)-(520, 300)) on the left.
  const QPoint onBeh = At(Canvas->GlyphLeftOriginCanvas(), 280, 70);
  ASSERT_EQ(Canvas->PairHitTest({}, onBeh.x(), onBeh.y()), UA::UA_KerningMoveRightAdvanceStart);
  // A copy, because the pointer would show the values after the drag and the comparison would
  // prove nothing.
  const TOTGPOSValue left = *pair->ValueLeft();
  const int initial = pair->ValueRight()->XAdvance;
  ASSERT_EQ(initial, -30);
  Drag(onBeh, {10, 0});
  // In right-to-left text the second glyph stands on the left, and its advance and x placement
  // change together. A drag of 10 takes the advance from -30 to -20, and the placement ends on the
  // same number.
  EXPECT_EQ(pair->ValueRight()->XAdvance, initial + 10);
  EXPECT_EQ(pair->ValueRight()->XPlacement, initial + 10);
  EXPECT_EQ(pair->ValueLeft()->XAdvance, left.XAdvance);
  EXPECT_EQ(pair->ValueLeft()->XPlacement, left.XPlacement);
}

TEST_F(DesignerCanvas, ASingleDragNeedsTheGlyphAndMovesTheAdvanceOrWithCtrlThePlacement) {
  TOpenTypeFeatureSet& set = H.Doc().FeatureSet();
  TGlyphContainer* a = H.Glyph(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  TAbstractFeatureSetLookup* lookup = set.AddLookup(lookuptype::SingleAdjustment);
  auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
  // The rule is added to the subtable below, and the test does not delete it. Its value is created
  // on the default master, the one the editor is opened with.
  auto* rule = new TGPOSSingle(&set, set.GlyphClasses().ForceByGlyphId(a->GlyphIndex()));
  rule->Layers().ForceMaster(Default)->Value().XAdvance = 40;
  sub->Items().Add(rule);
  TActiveGPOSSingleData single(Default);
  single.SetLookup(lookup);
  ASSERT_TRUE(single.ValidSingle());
  Canvas->SetActiveData(&single);
  Canvas->Render();
  // A's box is (10, 0)-(640, 700).
  const QPoint onA = At(Canvas->GlyphLeftOriginCanvas(), 325, 350);
  // The point is right of the box edge at 640, so it misses the glyph, though at the same height
  // as the hit inside A.
  const QPoint beside = At(Canvas->GlyphLeftOriginCanvas(), 700, 350);
  EXPECT_EQ(Canvas->SingleHitTest({}, beside.x(), beside.y()), UA::UA_KerningNone);
  // Starting from advance 40, 15 pixels right give 55, and the vertical part is ignored. Right to
  // left, the x placement is set to the same 55. With Ctrl the advance stays and the placement
  // becomes (15, -9), as moving down is negative. With the x advance box disabled, the glyph
  // cannot be grabbed for its advance.
  const struct {
    const char* name;
    bool rtl;
    Qt::KeyboardModifiers modifiers;
    bool xAdvanceBox;
    QPoint by;
    UA hit;
    int xAdvance, xPlacement, yPlacement;
  } cases[] = {{"advance", false, {}, true, {15, 9}, UA::UA_KerningMoveLeftAdvanceStart, 55, 0, 0},
               {"advance, right to left", true, {}, true, {15, 9}, UA::UA_KerningMoveLeftAdvanceStart, 55, 55, 0},
               {"placement", false, Qt::ControlModifier, true, {15, 9}, UA::UA_KerningMoveLeftPlacementStart, 40, 15, -9},
               {"x advance box disabled", false, {}, false, {15, 9}, UA::UA_KerningNone, 40, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in each row, since the direction would otherwise carry over from the right-to-left row
    // to those after it.
    single.SetFlags(c.rtl ? lookupflag::RightToLeft : 0);
    TCanvasBoxes boxes;
    boxes.LeftXAdvance = c.xAdvanceBox;
    Canvas->Boxes = [boxes] { return boxes; };
    EXPECT_EQ(Canvas->SingleHitTest(c.modifiers, onA.x(), onA.y()), c.hit);
    Drag(onA, c.by, c.modifiers);
    EXPECT_EQ(single.Value()->XAdvance, c.xAdvance);
    EXPECT_EQ(single.Value()->XPlacement, c.xPlacement);
    EXPECT_EQ(single.Value()->YPlacement, c.yPlacement);
    // Back to advance 40 with no placement, the start that the table's numbers assume. Rendering
    // brings the drawn glyph back in line for the next hit test.
    single.SetValueCoord(40, 0, 0, 0);
    Canvas->Render();
  }
  // Pressed beside the glyph: nothing moves.
  Drag(beside, {30, 0});
  EXPECT_EQ(single.Value()->XAdvance, 40);
}

TEST_F(DesignerCanvas, TheMarkGlyphAndTheAnchorDragTheirAnchorsAndLocksStopThem) {
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToBase1");
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GlyphLeft()->Name(), QStringLiteral("A"));
  ASSERT_EQ(mark->GlyphRight()->Name(), QStringLiteral("acutecomb"));
  ASSERT_EQ(mark->ValueLeft()->XCoord, 320);
  ASSERT_EQ(mark->ValueRight()->XCoord, -100);
  // A mark hangs by its anchor, so moving its glyph right by 10 and up by 10 lowers the anchor's
  // own coordinates: (-100, 520) becomes (-110, 510). Dragging the marker raises both anchors by
  // 10, which leaves the mark where it is on the base. With the second locked the first moves
  // alone; with the first locked the marker cannot be grabbed.
  const struct {
    const char* name;
    bool onMark;  // else on the anchor marker
    bool firstLock, secondLock;
    UA hit;
    int leftX, leftY, rightX, rightY;  // after a drag of (10, -10) pixels
  } cases[] = {
      {"mark glyph", true, false, false, UA::UA_KerningMoveLeftPlacementStart, 320, 720, -110, 510},
      {"anchor", false, false, false, UA::UA_MarkMoveAnchorStart, 330, 730, -90, 530},
      {"anchor, second locked", false, false, true, UA::UA_MarkMoveAnchorStart, 330, 730, -100, 520},
      {"anchor, first locked", false, true, false, UA::UA_KerningNone, 320, 720, -100, 520},
      {"mark glyph, second locked", true, false, true, UA::UA_KerningNone, 320, 720, -100, 520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCanvasBoxes boxes;
    boxes.FirstLock = c.firstLock;
    boxes.SecondLock = c.secondLock;
    Canvas->Boxes = [boxes] { return boxes; };
    // Rendered before the start point is taken, so the origin and the anchor marker reflect the
    // values and locks of this row.
    Canvas->Render();
    // The middle of acutecomb's box (-160, 540)-(-40, 700).
    const QPoint from = c.onMark ? At(Canvas->GlyphRightOriginCanvas(), -100, 620) : Canvas->AnchorObject().Position;
    EXPECT_EQ(Canvas->MarkHitTest({}, from.x(), from.y()), c.hit);
    Drag(from, {10, -10});
    EXPECT_EQ(mark->ValueLeft()->XCoord, c.leftX);
    EXPECT_EQ(mark->ValueLeft()->YCoord, c.leftY);
    EXPECT_EQ(mark->ValueRight()->XCoord, c.rightX);
    EXPECT_EQ(mark->ValueRight()->YCoord, c.rightY);
    // Both anchors go back to their imported places, since the expected values of the rows do not
    // build on each other.
    mark->SetValueLeftCoord(320, 720);
    mark->SetValueRightCoord(-100, 520);
  }
}

TEST_F(DesignerCanvas, NothingDragsOnAnInterpolatedLayer) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  // Creating this editor puts it on the canvas in place of the pair, so the test sets the active
  // editor again before it checks either one.
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToBase1");
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(mark, nullptr);
  // The position 0.5 makes an interpolated layer instead of a master. Its values are computed, so
  // there is nothing of its own for a drag to change.
  TLayerInterpolated middle(TVarTuple{0.5});
  pair->UpdateTuple(&middle);
  mark->UpdateTuple(&middle);
  const int advance = pair->ValueLeft()->XAdvance;
  Canvas->SetActiveData(pair.get());
  Canvas->Render();
  // A basic pair on a master is hit at this point, so the layer is what turns the hit into none.
  EXPECT_EQ(Canvas->PairHitTest({}, 300, 200), UA::UA_KerningNone);
  Move({300, 200}, {}, Qt::NoButton);
  EXPECT_EQ(Box()->cursor().shape(), Qt::ArrowCursor);
  Drag({300, 200}, {30, 0});
  EXPECT_EQ(pair->ValueLeft()->XAdvance, advance);

  Canvas->SetActiveData(mark.get());
  Canvas->Render();
  const QPoint anchor = Canvas->AnchorObject().Position;
  const int x = mark->ValueLeft()->XCoord;
  EXPECT_EQ(Canvas->MarkHitTest({}, anchor.x(), anchor.y()), UA::UA_KerningNone);
  Drag(anchor, {30, 0});
  EXPECT_EQ(mark->ValueLeft()->XCoord, x);

  // Back on the master the hand shows over a draggable point.
  mark->UpdateTuple(Default);
  Canvas->Render();
  // Hovering without a pressed button sets the cursor from the same kind of hit test that a press
  // uses.
  Move(Canvas->AnchorObject().Position, {}, Qt::NoButton);
  EXPECT_EQ(Box()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(DesignerCanvas, ScrollRangesFollowTheZoomAndAFarPositionEnlargesThem) {
  // The paint box is what remains of the canvas beside the two scroll bars. The ranges below are
  // worked out from its sides, not from the canvas size.
  ASSERT_EQ(Box()->size(),
            QSize(1000 - Canvas->ScrollBarHeight()->width(), 1000 - Canvas->ScrollBarWidth()->height()));
  const int w = Box()->width(), h = Box()->height();
  QScrollBar* width = Canvas->ScrollBarWidth();
  QScrollBar* height = Canvas->ScrollBarHeight();
  // At zoom 1: the fixed extent less three eighths of the side.
  EXPECT_EQ(height->minimum(), -16384 + 3 * h / 8);
  EXPECT_EQ(height->maximum(), 16383 - 3 * h / 8);
  EXPECT_EQ(width->minimum(), -16384 + 3 * w / 8);
  EXPECT_TRUE(width->isEnabled());
  // At 0.001 the extent is smaller than the canvas.
  Canvas->SetZoomFactor(0.001);
  // The extent of about 32768 units shrinks to some 33 pixels, which fit on the canvas. The bars
  // then have an empty range at 0 and are disabled.
  for (QScrollBar* bar : {width, height}) {
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(bar->isEnabled());
  }
  // 100 units at 0.001 past the middle: position round(0.1 + w / 2).
  Canvas->SetScrollBarWidthPosition(100);
  // 100 units at this zoom are 0.1 pixel, and half the width is added because positions are
  // measured to the middle. A width of 984 would give 492.
  const int p = int(std::nearbyint(0.1 + w / 2.0));
  EXPECT_EQ(width->minimum(), 0);
  // The range grows to one step past the requested position and still includes 0, so the disabled
  // bar becomes usable again.
  EXPECT_EQ(width->maximum(), p + 1);
  EXPECT_EQ(width->value(), p);
  EXPECT_TRUE(width->isEnabled());
  // Far below: p - 1 .. 0.
  Canvas->SetScrollBarHeightPosition(-2000000);
  // The same sum with -2000000 units, which are -2000 pixels: a height of 984 would give -1508,
  // and the range would then begin at -1509 and end at 0.
  const int q = int(std::nearbyint(-2000 + h / 2.0));
  EXPECT_EQ(height->minimum(), q - 1);
  EXPECT_EQ(height->maximum(), 0);
  EXPECT_EQ(height->value(), q);
}

TEST_F(DesignerCanvas, TheZoomBoxReadsPercentagesClampsAndRestoresOnLetters) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  QLineEdit* edit = Canvas->ZoomBox()->lineEdit();
  // The rows run in order and depend on each other, as rejected text restores the zoom left by the
  // row before: "abc" shows the 10 from "5000", and "-20" and "12x" show the 0.35 from "35".
  // Values are percentages and are clamped, so 0.01 percent becomes zoom 0.001 and 5000 percent
  // becomes 10.
  const struct {
    const char* typed;
    double zoom;
    const char* shown;
  } cases[] = {{"250", 2.5, "250.00%"},  {"40%", 0.4, "40.00%"},   {" 250% ", 2.5, "250.00%"},
               {"0.01", 0.001, "0.10%"}, {"5000", 10, "1000%"},    {"abc", 10, "1000%"},
               {"35", 0.35, "35.00%"},   {"-20", 0.35, "35.00%"},  {"12x", 0.35, "35.00%"},
               // 9.99 is whole after a change and has decimals when restored.
               {"999", 9.99, "999%"},    {"x", 9.99, "999.00%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The old text is removed first because typed keys would be added to it. Return commits the
    // entry.
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Canvas->ActualZoomFactor(), c.zoom);
    EXPECT_EQ(Canvas->ZoomBox()->currentText(), QString::fromLatin1(c.shown));
  }
  // The list's entries.
  Canvas->ZoomBox()->setCurrentIndex(2);
  // Setting the index from code does not emit activated, the signal for a choice made by the user,
  // so the test emits it itself.
  emit Canvas->ZoomBox()->activated(2);
  EXPECT_DOUBLE_EQ(Canvas->ActualZoomFactor(), 0.15);
}

TEST_F(DesignerCanvas, ZoomKeepsTheCentreAndTheSameZoomMovesNothing) {
  Canvas->CenterOnPoint(400, 300);
  const int w = Box()->width(), h = Box()->height();
  // One unit of tolerance covers the scroll bars' whole-pixel positions and the halving of an odd
  // width.
  EXPECT_NEAR(Canvas->CanvasToFontX(w / 2), 400, 1);
  EXPECT_NEAR(Canvas->CanvasToFontY(h / 2), 300, 1);
  Canvas->SetZoomFactor(2);
  EXPECT_NEAR(Canvas->CanvasToFontX(w / 2), 400, 1);
  EXPECT_NEAR(Canvas->CanvasToFontY(h / 2), 300, 1);
  // The positions are remembered at zoom 2. Choosing the list entry for the zoom already in use
  // must not centre the view afresh, or rounding could shift it.
  const int x = Canvas->ScrollBarWidth()->value(), y = Canvas->ScrollBarHeight()->value();
  Canvas->ZoomBox()->setCurrentIndex(9);
  emit Canvas->ZoomBox()->activated(9);
  EXPECT_EQ(Canvas->ScrollBarWidth()->value(), x);
  EXPECT_EQ(Canvas->ScrollBarHeight()->value(), y);
  // Font to canvas and back.
  EXPECT_EQ(Canvas->FontToCanvasX(400), w / 2);
  EXPECT_EQ(Canvas->FontToCanvasY(Canvas->CanvasToFontY(37)), 37);
}

TEST_F(DesignerCanvas, TheGridStepDoublesToTenPixels) {
  // The step starts at 25 units times the zoom and doubles until it is at least 10 pixels: 0.3
  // gives 7.5 and then 15, and 0.05 gives 1.25, 2.5, 5 and 10. At 0.01 it climbs from 0.25 to 16.
  // At 0.001 the result is also 16, whereas doubling from 0.025 would end at 12.8.
  const struct {
    double zoom, step;
  } cases[] = {{1, 25}, {0.05, 10}, {0.2, 10}, {0.3, 15}, {0.01, 16}, {0.001, 16}, {2, 50}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TDesignerCanvas::GridStep(c.zoom), c.step) << c.zoom;
}

TEST_F(DesignerCanvas, GridLinesRunFromTheOriginAndAQuarterAboveTheBottom) {
  const bool saved = AppSettings().KerningShowGridLines;
  AppSettings().KerningShowGridLines = true;
  Canvas->LoadDesignerSettings();
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  const QImage image = Canvas->Render();
  const double ratio = Box()->devicePixelRatioF();
  const auto pixel = [&](int aX, int aY) { return image.pixelColor((QPointF(aX, aY) * ratio).toPoint()).rgb(); };
  // The stored colour gets full opacity here so that it can be compared with a rendered pixel.
  const QRgb grid = QColor::fromRgba(AppSettings().KerningColorGridLines | 0xFF000000u).rgb();
  const QRgb white = QColor(Qt::white).rgb();
  // Zoom 1: a line every 25 pixels, in the empty band above the glyphs.
  const int x0 = Canvas->FontToCanvasX(0);
  // Horizontal lines are counted upwards from three quarters of the height. The 24th lies 600
  // pixels higher, and the two checks after it make sure that this is below the top bar and above
  // the glyphs.
  const int y0 = int(std::nearbyint(Box()->height() * 0.75 - 24 * 25));
  ASSERT_GT(y0, 40);
  ASSERT_LT(y0, Canvas->FontToCanvasY(700));
  // Font x 0 lies left of the view here: the lines keep its phase.
  const int x = x0 + 25 * 6;
  ASSERT_GT(x, 0);
  // The probes sit 12 pixels below a horizontal line, about halfway to the next, so the grid
  // colour there can come from a vertical line alone.
  for (int k : {0, 1, 3}) EXPECT_EQ(pixel(x + 25 * k, y0 + 12), grid) << k;
  // The same idea turned round: between two vertical lines on a horizontal one, and then in the
  // middle of a cell, which must stay white.
  EXPECT_EQ(pixel(x + 12, y0), grid);
  EXPECT_EQ(pixel(x + 12, y0 + 12), white);
  // Each line rounded on its own (halves to even).
  const auto row = [&](int aK) { return int(std::nearbyint(Box()->height() * 0.75 - 25 * aK)); };
  EXPECT_EQ(pixel(x + 12, row(25)), grid);
  EXPECT_EQ(pixel(x + 12, row(26)), grid);
  AppSettings().KerningShowGridLines = saved;
}

TEST_F(DesignerCanvas, ResetZoomIsHalfTheHeightPerEmInHundredthsCentredOnAThirdAndAQuarterEm) {
  ASSERT_EQ(H.Doc().GlobalMetrics().fUnitsPerEm, 1000);
  for (int height : {437, 300, 610}) {
    SCOPED_TRACE(height);
    // The horizontal scroll bar's height is added so that the paint box itself gets the wanted
    // height.
    Canvas->resize(1000, height + Canvas->ScrollBarWidth()->height());
    QApplication::processEvents();
    ASSERT_EQ(Box()->height(), height);
    Canvas->ResetZoom();
    // Height 437 gives 21.85 hundredths, so 0.22; 300 gives exactly 0.15; 610 gives 30.5, which
    // rounds to the even 30 and so to 0.30.
    const double zoom = std::nearbyint(height * 0.5 / 1000 * 100) / 100;
    EXPECT_DOUBLE_EQ(Canvas->ActualZoomFactor(), zoom);
    EXPECT_EQ(Canvas->ZoomBox()->currentText(), TDesignerCanvas::ZoomText(zoom));
    // The tolerance is one canvas pixel expressed in font units, which grows as the zoom shrinks.
    // 333 and 250 are a third and a quarter of the em of 1000.
    EXPECT_NEAR(Canvas->CanvasToFontX(Box()->width() / 2), 333, 1 / zoom);
    EXPECT_NEAR(Canvas->CanvasToFontY(Box()->height() / 2), 250, 1 / zoom);
  }
}

TEST_F(DesignerCanvas, TheStartZoomIsTheStoredOneOrHalfTheHeightPerEmInHundredths) {
  const int h = Box()->height();
  // A stored 0 stands for no stored zoom, so the value is computed from the height. 1.234 is
  // rounded to hundredths, and 25 is cut to the upper limit of 10.
  const struct {
    double stored, zoom;
  } cases[] = {// 0.005 rounds to 0 (half to even) and clamps.
               {0, std::nearbyint(h * 0.5 / 1000 * 100) / 100}, {1.234, 1.23}, {0.005, 0.001}, {25, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Canvas->InitializeZoom(c.stored);
    EXPECT_DOUBLE_EQ(Canvas->ActualZoomFactor(), c.zoom);
    EXPECT_NEAR(Canvas->CanvasToFontX(Box()->width() / 2), 333, 1 / c.zoom);
    EXPECT_NEAR(Canvas->CanvasToFontY(h / 2), 250, 1 / c.zoom);
  }
}

TEST_F(DesignerCanvas, GlyphsAreDrawnWhereTheyAreHitAtEveryScale) {
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  const QImage image = Canvas->Render();
  const double ratio = Box()->devicePixelRatioF();
  // The rendered image must cover the paint box in device pixels, or the scaled probes below would
  // read the wrong places.
  ASSERT_EQ(image.size(), (QSizeF(Box()->size()) * ratio).toSize());
  // Inside A, between A and V's kerned left edge, and inside V.
  const QPoint a = At(Canvas->GlyphLeftOriginCanvas(), 325, 350);
  const QPoint v = At(Canvas->GlyphRightOriginCanvas(), 320, 350);
  // The distance between the origins is A's advance of 650 less 80 of kerning, so V is drawn 570
  // pixels from A at zoom 1.
  ASSERT_EQ(Canvas->GlyphRightOriginCanvas().x() - Canvas->GlyphLeftOriginCanvas().x(), 650 - 80);
  const auto pixel = [&](QPoint p) { return image.pixelColor((QPointF(p) * ratio).toPoint()).rgb(); };
  EXPECT_EQ(pixel(a), QColor(Qt::black).rgb());
  EXPECT_EQ(pixel(v), QColor(Qt::black).rgb());
  // 900 units up is above A's box, which ends at 700; this shows that the black found before is
  // the glyph and not the background.
  EXPECT_NE(pixel(At(Canvas->GlyphLeftOriginCanvas(), 325, 900)), QColor(Qt::black).rgb());
  // The scaled run's pictures sit beside these.
  const QString scale = qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? QString() : QStringLiteral("-x1.5");
  // An empty result means that no picture was saved. The scale goes into the name, so the two runs
  // do not overwrite each other's files.
  EXPECT_FALSE(qmtest::SaveScreenshot(Canvas.get(), QStringLiteral("pair") + scale).isEmpty());
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToBase1");
  ASSERT_NE(mark, nullptr);
  const QImage marked = Canvas->Render();
  // The middle of the mark's own box, measured from the mark's origin, so the probe also shows
  // that the mark is drawn where its anchors place it.
  EXPECT_EQ(marked.pixelColor((QPointF(At(Canvas->GlyphRightOriginCanvas(), -100, 620)) * ratio).toPoint()).rgb(),
            QColor(Qt::black).rgb());
  EXPECT_FALSE(qmtest::SaveScreenshot(Canvas.get(), QStringLiteral("mark") + scale).isEmpty());
}

TEST_F(DesignerCanvas, ALigatureShowsTheMarkInSilverOnItsOtherComponent) {
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToLigature1");
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GlyphLeft()->Name(), QStringLiteral("f_i"));
  ASSERT_EQ(mark->ComponentIndex(), 0);
  ASSERT_EQ(mark->ValueLeft()->XCoord, 180);
  const QImage image = Canvas->Render();
  const double ratio = Box()->devicePixelRatioF();
  const auto pixel = [&](QPoint p) { return image.pixelColor((QPointF(p) * ratio).toPoint()).rgb(); };
  // The mark's middle (-100, 620) lies 100 units above its anchor (-100, 520).
  const QPoint origin = Canvas->GlyphLeftOriginCanvas();
  // Each component has its own anchor, at x 180 and x 430. The mark appears on both: in black on
  // the component being edited and in silver on the other one.
  EXPECT_EQ(pixel(At(origin, 180, 840)), QColor(Qt::black).rgb());
  EXPECT_EQ(pixel(At(origin, 430, 840)), QColor(192, 192, 192).rgb());
  // Choosing the second component swaps the colours while the positions stay, so the same two
  // points are read again.
  mark->SetComponentIndex(1);
  const QImage second = Canvas->Render();
  EXPECT_EQ(second.pixelColor((QPointF(At(origin, 430, 840)) * ratio).toPoint()).rgb(), QColor(Qt::black).rgb());
  EXPECT_EQ(second.pixelColor((QPointF(At(origin, 180, 840)) * ratio).toPoint()).rgb(), QColor(192, 192, 192).rgb());
}

TEST_F(DesignerCanvas, TheAnchorCloudActionFlipsTheSettingAndShowsTheOtherMarks) {
  const bool saved = AppSettings().KerningShowAnchorCloud;
  AppSettings().KerningShowAnchorCloud = false;
  Canvas->LoadDesignerSettings();
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToBase1");
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GlyphRight()->Name(), QStringLiteral("acutecomb"));
  // acutecomb moves 200 units left; gravecomb keeps the old place in the cloud.
  mark->SetValueRightCoord(100, 520);
  const double ratio = Box()->devicePixelRatioF();
  const auto middle = [&](const QImage& aImage) {
    const QPoint p = At(Canvas->GlyphLeftOriginCanvas(), 320, 820);
    return aImage.pixelColor((QPointF(p) * ratio).toPoint());
  };
  EXPECT_EQ(middle(Canvas->Render()).rgb(), QColor(Qt::white).rgb());
  int ends = 0;
  // The window normally supplies these two callbacks. The second one counts, to show that the
  // action reports its change to the window.
  Canvas->OnBeginUpdate = [] {};
  Canvas->OnEndUpdate = [&ends](bool) { ++ends; };
  Canvas->acAnchorCloud->trigger();
  EXPECT_TRUE(AppSettings().KerningShowAnchorCloud);
  EXPECT_TRUE(Canvas->acAnchorCloud->isChecked());
  EXPECT_GT(ends, 0);
  const QColor cloud = middle(Canvas->Render());
  // The cloud's marks are told apart from the edited one by colour, so the spot must be neither
  // background white nor glyph black.
  EXPECT_NE(cloud.rgb(), QColor(Qt::white).rgb());
  EXPECT_NE(cloud.rgb(), QColor(Qt::black).rgb());
  // While the window refreshes its controls the action does nothing.
  Canvas->IsUpdating = [] { return true; };
  // The trigger must leave both the setting and the action's check mark as they are, although
  // triggering a checkable action would flip the mark by itself.
  Canvas->acAnchorCloud->trigger();
  EXPECT_TRUE(AppSettings().KerningShowAnchorCloud);
  EXPECT_TRUE(Canvas->acAnchorCloud->isChecked());
  Canvas->IsUpdating = nullptr;
  Canvas->acAnchorCloud->trigger();
  EXPECT_FALSE(AppSettings().KerningShowAnchorCloud);
  EXPECT_EQ(middle(Canvas->Render()).rgb(), QColor(Qt::white).rgb());

  // The settings dialog: only OK rereads the settings.
  AppSettings().KerningShowAnchorCloud = true;
  // Cancel comes first on purpose: the setting is already on while the canvas still has it off, so
  // a canvas that reread it after Cancel would be noticed. With OK first, both would agree and the
  // Cancel row would prove nothing.
  for (bool ok : {false, true}) {
    // Stands in for running the dialog, so that the action gets its answer without waiting for a
    // user.
    Canvas->RunSettings = [ok](TFormOpenTypeDesignerSettings&) { return ok; };
    Canvas->acSettings->trigger();
    EXPECT_EQ(Canvas->acAnchorCloud->isChecked(), ok);
    EXPECT_EQ(Canvas->Settings().AnchorCloudEnabled(), ok);
  }
  AppSettings().KerningShowAnchorCloud = saved;
}

TEST_F(DesignerCanvas, CenterToAnchorNeedsASetAnchor) {
  auto mark = MarkEditor(H.Doc().FeatureSet(), "MarkToBase1");
  ASSERT_NE(mark, nullptr);
  Canvas->SetZoomFactor(0.5);
  Canvas->acZoomAnchor->trigger();
  // At zoom 0.5 one pixel covers two units, hence the tolerance of 2.
  EXPECT_NEAR(Canvas->CanvasToFontX(Box()->width() / 2), 320, 2);
  EXPECT_NEAR(Canvas->CanvasToFontY(Box()->height() / 2), 720, 2);
  const int x = Canvas->ScrollBarWidth()->value();
  mark->AnchorFirstAsNull();
  // An unset anchor may be a null pointer or an object marked as null, so code that reads one has
  // to test for both.
  ASSERT_TRUE(mark->ValueLeft() == nullptr || mark->ValueLeft()->IsNULL);
  Canvas->CenterOnPoint(0, 0);
  const int centred = Canvas->ScrollBarWidth()->value();
  // Shows that the view really has moved off the anchor; otherwise the next check could not tell
  // an ignored action from one that centred there again.
  EXPECT_NE(centred, x);
  Canvas->acZoomAnchor->trigger();
  EXPECT_EQ(Canvas->ScrollBarWidth()->value(), centred);
  Canvas->acZoomReset->trigger();
  EXPECT_DOUBLE_EQ(Canvas->ActualZoomFactor(), std::nearbyint(Box()->height() * 0.5 / 1000 * 100) / 100);
}

TEST_F(DesignerCanvas, ASubstitutionIsDrawnByThePagesPainterWithTheCanvasHelpers) {
  TAbstractFeatureSetLookup* lookup = Named(H.Doc().FeatureSet(), "SingleSubstitution1");
  ASSERT_NE(lookup, nullptr);
  TActiveGSUBSimpleData simple(Default);
  simple.SetSubTable(lookup, lookup->SubTables().Items(0));
  Canvas->SetActiveData(&simple);
  TGlyphContainer* a = H.Glyph(QStringLiteral("A"));
  int calls = 0;
  // The canvas hands its image and pixel ratio to this function for a substitution. Drawing A at
  // the font origin through DrawGlyph and the coordinate functions shows that a page can draw with
  // the canvas's own scale and scroll position.
  Canvas->PaintSimple = [&](TDesignerCanvas& aCanvas, QImage& aImage, double aRatio) {
    ++calls;
    aCanvas.DrawGlyph(aImage, aRatio, a, QPoint(aCanvas.FontToCanvasX(0), aCanvas.FontToCanvasY(0)));
  };
  const QImage image = Canvas->Render();
  EXPECT_EQ(calls, 1);
  const QPoint middle(Canvas->FontToCanvasX(325), Canvas->FontToCanvasY(350));
  EXPECT_EQ(image.pixelColor((QPointF(middle) * Box()->devicePixelRatioF()).toPoint()).rgb(), QColor(Qt::black).rgb());
  // Other kinds never reach it.
  auto pair = PairEditor(H.Doc().FeatureSet(), "PairAdjustment1");
  ASSERT_NE(pair, nullptr);
  Canvas->Render();
  EXPECT_EQ(calls, 1);
}

TEST_F(DesignerCanvas, DrawingAndHittingHoldAtOneAndAHalf) {
  // The call below runs tests again with the scale factor set, so a run that already has one must
  // stop here instead of starting another.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "the scaled run itself";
  // The chosen tests cover drawing, hit testing, the drag threshold and the window's pages, the
  // places where logical and device pixels could be mixed up.
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral(
      "DesignerCanvas.GlyphsAreDrawn*:DesignerCanvas.TheMarkGlyphAndTheAnchor*:DesignerCanvas.FourPixels*:"
      "DesignerCanvas.ALigatureShows*:DesignerCanvas.TheWindowsPages*")));
}

namespace {

// Takes the place of showing the designer to a user: the test's function gets the finished window,
// drives it and returns the answer. True counts as OK; false, or having no function set, counts as
// Cancel.
class TDesignerWindowUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  std::function<bool(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override { return OnDesigner && OnDesigner(aForm); }
};

}  // namespace

TEST_F(DesignerCanvas, TheWindowKeepsItsZoomForTheNextOpening) {
  // The window brings its own edit area, so the fixture's canvas is removed before it opens.
  Canvas.reset();
  TDesignerWindowUI ui;
  H.Manager.SetUIService(&ui);
  const double saved = AppSettings().OpenTypeDesignerZoomFactor;
  const bool warn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
  // Closing the designer could otherwise ask for confirmation, with no user there to answer.
  AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
  // The second run expects the 2.5 that the first one left. A start value of -1 skips the check,
  // since the first run begins without a stored zoom and computes one from the window's height.
  const struct {
    double set, shownAtStart;
  } runs[] = {{2.5, -1}, {0.75, 2.5}};
  AppSettings().OpenTypeDesignerZoomFactor = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.set);
    ui.OnDesigner = [&run](TOpenTypeDesignerForm& f) {
      f.show();
      QApplication::processEvents();
      EXPECT_TRUE(f.ReadyToRock());
      if (run.shownAtStart > 0) {
        EXPECT_DOUBLE_EQ(f.Panel14->ActualZoomFactor(), run.shownAtStart);
      }
      f.Panel14->SetZoomFactor(run.set);
      // The window is cancelled, and its zoom must be stored all the same: it belongs to the view
      // and not to the edited font.
      f.reject();
      return false;
    };
    H.Manager.ShowOpenTypeDesigner(false);
    EXPECT_DOUBLE_EQ(AppSettings().OpenTypeDesignerZoomFactor, run.set);
  }
  AppSettings().OpenTypeDesignerZoomFactor = saved;
  AppSettings().WarnBeforeCloseOpenTypeDesigner = warn;
}

TEST_F(DesignerCanvas, TheWindowsPagesShowTheEditAreaWithTheirGlyphs) {
  Canvas.reset();
  TDesignerWindowUI ui;
  H.Manager.SetUIService(&ui);
  const bool warn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
  const double zoom = AppSettings().OpenTypeDesignerZoomFactor;
  AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
  // No stored zoom, so the window computes one that brings the glyphs into view whatever the
  // user's last zoom was.
  AppSettings().OpenTypeDesignerZoomFactor = 0;
  const QString scale = qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? QString() : QStringLiteral("-x1.5");
  ui.OnDesigner = [&scale](TOpenTypeDesignerForm& f) {
    // Room for the pages' lists and boxes beside the edit area.
    f.resize(1400, 1100);
    f.show();
    QApplication::processEvents();
    const struct {
      const char* lookup;
      int page;
    } pages[] = {{"PairAdjustment1", depPair}, {"MarkToBase1", depMarkToBase}, {"PairAdjustment3", depPair}};
    for (const auto& p : pages) {
      SCOPED_TRACE(p.lookup);
      f.LookupChanged(nullptr, Named(*f.FeatureSet(), p.lookup));
      QApplication::processEvents();
      // One edit area serves the pages and is moved into the visual area of the page being shown,
      // so its parent has to be checked after each change of lookup.
      EXPECT_TRUE(f.pcEditor->widget(p.page)->isAncestorOf(f.Panel14)) << "the page's visual area holds it";
      EXPECT_TRUE(f.Panel14->isVisible());
      EXPECT_GT(f.Panel14->PaintBox()->height(), 100);
      // Half the height per em, centred on a third and a quarter em: the glyphs are in view.
      const QImage image = f.Panel14->Render();
      int black = 0;
      // Reads every second pixel in both directions, which is enough to tell drawn glyphs from an
      // empty area and saves time on a large image.
      for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) black += image.pixelColor(x, y).rgb() == QColor(Qt::black).rgb();
      EXPECT_GT(black, 100);
      EXPECT_FALSE(qmtest::SaveScreenshot(f.pcEditor->currentWidget(), QStringLiteral("page-") +
                                                                            QString::fromLatin1(p.lookup) + scale)
                       .isEmpty());
    }
    // A page without an edit area hides it.
    f.LookupChanged(nullptr, Named(*f.FeatureSet(), "ChainingContext1"));
    EXPECT_FALSE(f.Panel14->isVisible());
    // Hiding is not enough: the area must also let go of the previous lookup's editor, so that it
    // does not go on using it.
    EXPECT_EQ(f.Panel14->ActiveData(), nullptr);
    f.reject();
    return false;
  };
  H.Manager.ShowOpenTypeDesigner(false);
  AppSettings().WarnBeforeCloseOpenTypeDesigner = warn;
  AppSettings().OpenTypeDesignerZoomFactor = zoom;
}

// The lookup bar's tool bar: the zoom box and view actions, enabled only where
// the edit area is shown (and "Center to anchor" only on a set anchor).
TEST_F(DesignerCanvas, TheToolBarCarriesTheViewActionsEnabledOnlyWithTheEditArea) {
  Canvas.reset();
  TDesignerWindowUI ui;
  H.Manager.SetUIService(&ui);
  const bool warn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
  const double zoom = AppSettings().OpenTypeDesignerZoomFactor;
  AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
  AppSettings().OpenTypeDesignerZoomFactor = 0;
  ui.OnDesigner = [](TOpenTypeDesignerForm& f) {
    f.show();
    QApplication::processEvents();
    TDesignerCanvas* area = f.Panel14;
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded by
    // hand and the function leaves before the null pointer is used.
    if (!f.tbMain) {
      ADD_FAILURE() << "no tool bar";
      return false;
    }
    EXPECT_TRUE(f.pnlVisualDesignerTop->isAncestorOf(f.tbMain));
    QStringList order;
    for (QAction* a : f.tbMain->actions()) {
      QWidget* w = f.tbMain->widgetForAction(a);
      // The zoom box is a widget inside the tool bar, and the action that wraps it is recognised
      // by that widget. The others are listed by object name.
      order << (w == area->ZoomBox() ? QStringLiteral("edZoomFactor") : a->objectName());
    }
    order.removeAll(QString());  // the gap that pushes the settings to the right
    EXPECT_EQ(order, QStringList({"edZoomFactor", "acZoomReset", "acZoomAnchor", "acClassManager", "acCodeEditor",
                                  "acAnchorCloud", "acSettings"}));
    // "&Zoom" has no button; the window still holds it.
    EXPECT_TRUE(f.actions().contains(area->acZoom));
    // Centring needs an anchor, so among these rows it is enabled for the mark lookup alone.
    // Without a lookup, or with a contextual one, the edit area is not shown and the zoom controls
    // are off as well.
    const struct {
      const char* lookup;  // nullptr: no lookup
      bool zoom, anchor;
    } cases[] = {{nullptr, false, false},
                 {"PairAdjustment1", true, false},
                 {"MarkToBase1", true, true},
                 {"SingleSubstitution1", true, false},
                 {"ChainingContext1", false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.lookup ? c.lookup : "none");
      f.LookupChanged(nullptr, c.lookup ? Named(*f.FeatureSet(), c.lookup) : nullptr);
      QApplication::processEvents();
      EXPECT_EQ(area->ZoomBox()->isEnabled(), c.zoom);
      EXPECT_EQ(area->acZoom->isEnabled(), c.zoom);
      EXPECT_EQ(area->acZoomReset->isEnabled(), c.zoom);
      EXPECT_EQ(area->acZoomAnchor->isEnabled(), c.anchor);
      // These two change settings and not the current view, so they stay enabled in the rows
      // without an edit area.
      EXPECT_TRUE(area->acAnchorCloud->isEnabled());
      EXPECT_TRUE(area->acSettings->isEnabled());
    }
    // The bar's own controls act on the edit area.
    f.LookupChanged(nullptr, Named(*f.FeatureSet(), "PairAdjustment1"));
    QApplication::processEvents();
    QLineEdit* edit = area->ZoomBox()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("200%"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(area->ActualZoomFactor(), 2);
    // Clicks the real button and not the action, which also shows that the button is connected and
    // enabled.
    QTest::mouseClick(f.tbMain->widgetForAction(area->acZoomReset), Qt::LeftButton);
    // The fixture's em is 1000.
    EXPECT_DOUBLE_EQ(area->ActualZoomFactor(), std::nearbyint(area->PaintBox()->height() * 0.5 / 1000 * 100) / 100);
    EXPECT_EQ(area->ZoomBox()->currentText(), TDesignerCanvas::ZoomText(area->ActualZoomFactor(), true));
    f.reject();
    return false;
  };
  H.Manager.ShowOpenTypeDesigner(false);
  AppSettings().WarnBeforeCloseOpenTypeDesigner = warn;
  AppSettings().OpenTypeDesignerZoomFactor = zoom;
}

// Drags in the designer window, then OK: the exported font.
TEST_F(DesignerCanvas, DraggedValuesReachTheExportedGposAsPeersReadIt) {
  // A cheap call finds out whether the tool is installed, so that its absence skips the test
  // instead of failing it.
  if (RunTool(QStringLiteral("hb-shape"), {QStringLiteral("--version")}).startsWith(QStringLiteral("failed")))
    GTEST_SKIP() << "no hb-shape";
  Canvas.reset();
  TDesignerWindowUI ui;
  H.Manager.SetUIService(&ui);
  const bool saved = AppSettings().WarnBeforeCloseOpenTypeDesigner;
  AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
  ui.OnDesigner = [](TOpenTypeDesignerForm& f) {
    f.resize(1400, 1100);
    f.show();
    QApplication::processEvents();
    TDesignerCanvas* area = f.Panel14;
    f.LookupChanged(nullptr, Named(*f.FeatureSet(), "PairAdjustment1"));
    EXPECT_TRUE(f.pcEditor->widget(depPair)->isAncestorOf(area)) << "the page's visual area holds it";
    auto* pair = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
    EXPECT_EQ(area->ActiveData(), pair);
    // Returning false cancels the designer, so the assertion on ShowOpenTypeDesigner fails after
    // it and no font is exported from a half-finished session.
    if (!pair || !pair->ValidPair()) return false;
    EXPECT_EQ(pair->GlyphFirst()->Name(), QStringLiteral("A"));
    // At zoom 1 a pixel is one font unit, so the 20-pixel drag must turn -80 into -60.
    area->SetZoomFactor(1);
    area->Render();
    QWidget* box = area->PaintBox();
    const QPoint from(40, 40);
    // Kerning is the pair's only value, so the press works away from the glyphs.
    QTest::mousePress(box, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(20, 0)), box->mapToGlobal(QPointF(from + QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, from + QPoint(20, 0));
    EXPECT_EQ(pair->ValueLeft()->XAdvance, -60);

    f.LookupChanged(nullptr, Named(*f.FeatureSet(), "MarkToBase1"));
    EXPECT_TRUE(f.pcEditor->widget(depMarkToBase)->isAncestorOf(area)) << "the page's visual area holds it";
    auto* mark = dynamic_cast<TActiveGPOSMarkData*>(f.ActiveData());
    if (!mark || !mark->ValueRight()) return false;
    EXPECT_EQ(mark->GlyphRight()->Name(), QStringLiteral("acutecomb"));
    area->Render();
    // This function has no access to the fixture's canvas, so the zoom of the window's own edit
    // area is passed in.
    const QPoint onMark = At(area->GlyphRightOriginCanvas(), -100, 620, area->ActualZoomFactor());
    // The right button is held for the whole drag, so the move event has to name it as well.
    QTest::mousePress(box, Qt::RightButton, {}, onMark);
    QMouseEvent drag(QEvent::MouseMove, QPointF(onMark + QPoint(10, 0)), box->mapToGlobal(QPointF(onMark + QPoint(10, 0))),
                     Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(box, &drag);
    QTest::mouseRelease(box, Qt::RightButton, {}, onMark + QPoint(10, 0));
    // The mark's glyph moves 10 units right, so its anchor moves 10 units left within the glyph,
    // from -100 to -110.
    EXPECT_EQ(mark->ValueRight()->XCoord, -110);
    f.accept();
    return true;
  };
  ASSERT_TRUE(H.Manager.ShowOpenTypeDesigner(false));
  AppSettings().WarnBeforeCloseOpenTypeDesigner = saved;
  // Both drags, made on two different lookups, are undone in one step because OK applies the
  // session as a whole.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);

  const QString file = qmtest::OutputPath(QStringLiteral("designer_canvas_drag.ttf"));
  // A file left by an earlier run could make the checks pass even if the export wrote nothing.
  QFile::remove(file);
  H.Manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
  ASSERT_TRUE(H.Manager.ExportFontDesktop());

  // The script finds glyphs by code point, so it does not depend on the glyph names in the
  // exported file. It unwraps extension subtables, then prints the AV kerning from pair lists and
  // the acute's mark anchor as one line of text.
  const QString script = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); out = []; cmap = f.getBestCmap()\n"
      "A, V, acute = cmap[0x41], cmap[0x56], cmap[0x301]\n"
      "for l in f['GPOS'].table.LookupList.Lookup:\n"
      "  for s in l.SubTable:\n"
      "    s = getattr(s, 'ExtSubTable', s)\n"
      "    if l.LookupType == 2 and s.Format == 1 and A in s.Coverage.glyphs:\n"
      "      ps = s.PairSet[s.Coverage.glyphs.index(A)]\n"
      "      out += ['AV=%d' % r.Value1.XAdvance for r in ps.PairValueRecord if r.SecondGlyph == V]\n"
      "    if l.LookupType == 4 and acute in s.MarkCoverage.glyphs:\n"
      "      a = s.MarkArray.MarkRecord[s.MarkCoverage.glyphs.index(acute)].MarkAnchor\n"
      "      out.append('acutecomb=%d,%d' % (a.XCoordinate, a.YCoordinate))\n"
      "print(' '.join(out))\n");
  // The anchor's y is still 520 because the mark was dragged horizontally.
  EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file}),
            QStringLiteral("AV=-60 acutecomb=-110,520"));
  // A's advance 650 less the dragged kerning.
  const QString shaped = RunTool(QStringLiteral("hb-shape"), {QStringLiteral("--no-clusters"), file, QStringLiteral("AV")});
  // 650 - 60 = 590 for A, while V keeps its advance of 640. The glyph names are matched loosely,
  // since the widths are what matters here.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[[\\w.]+\\+590\\|[\\w.]+\\+640\\]$")).match(shaped).hasMatch())
      << shaped.toStdString();
}
