// The main window's command states in the situations a user meets: for each,
// every command, button and control of the document is enabled, marked and
// shown exactly as the state rules say, and the status bar and the zoom box
// show what they say. Beside the table: the paste commands following the
// clipboard, the stop during a drag, the drawing toolbar across tab switches,
// Zoom Reset's mark, the colour layer order, the overview's own commands, and
// a failing step shown in the status bar.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "app/mainform.actions.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "app/mainform.search.h"
#include "app/mainform.zoom.h"
#include "app/mainformsituations.h"
#include "dialogs/selectcompositeglyphmemberfrm.h"
#include "support/recordingui.h"
#include "support/systemclipboardui.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontdata/tagsettings.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"
#include "panels/frames.anchormanager.h"

namespace qm {
namespace {

using qmtest::TSituation;
using TNames = std::set<QString>;

TNames operator+(TNames aLeft, const TNames& aRight) {
  aLeft.insert(aRight.begin(), aRight.end());
  return aLeft;
}

TNames operator-(TNames aLeft, const TNames& aRight) {
  for (const QString& name : aRight) aLeft.erase(name);
  return aLeft;
}

// ---- what the rules say, in groups

// Without a font.
const TNames kAlways = {"acFileNewProject", "acFileOpenFont", "acFileOpenInstalledFont", "acFileExit",
                        "acToolsOptions",   "acToolsExtractFromTTC", "acViewRulers", "acViewScrollbars",
                        "acThemeAuto",      "acThemeLight",  "acThemeDark",  "acThemeWindows"};
// Any window of a font: its dialogs, exports, tools, display settings and
// the preview's controls (a Unicode font: it converts to a symbol font).
const TNames kFont = kAlways + TNames{"acWindowClose", "acViewDrawModeColorAuto", "acViewDrawModeMono",
                                      "acViewDrawModeColorCOLR", "acViewDrawModeColorSVG", "miViewDrawMode",
                                      "acFileExportSettings", "acFileExportTTF", "acFileExportTTFAs",
                                      "acFileExportWoff", "acFileExportWoffAs", "acFileExportAllFormats",
                                      "acFileExportAllFontsTTF", "acFileExportAllFontsWoff",
                                      "acFileExportAllFontsAllFormats", "acFileExportAsUFO",
                                      "acFileExportDesignspace", "acFileExportAsGlyphs", "acToolsGuideLinesOptions",
                                      "acToolsGridOptions", "acToolsMetricsOptions", "acToolsTags",
                                      "acFileSaveProject", "acFileSaveProjectAs", "sePreviewSize", "cbFeatures",
                                      "edPreviewText", "acBackgroundShow", "acBackgroundNodesShow",
                                      "acBackgroundSnapTo", "acViewPointsSnapTo", "acToolsAutoUpdateMetrics",
                                      "acFileClose", "acFileCloseAll", "acFilePrint", "acSearch", "acSearchNext",
                                      "acSearchPrevious", "acFontOpenTypeDesigner", "acFontAnchorManager",
                                      "acFontUVS", "acFontTestTTFOTF", "acFontTestWOFF", "acFontInstall",
                                      "acToolsSortRecommended", "acToolsSortUnicode", "acToolsSortName",
                                      "acToolsSortGlyphType", "acToolsSortAlpha", "acToolsSortFromFile",
                                      "acFontValidate", "acFontProperties", "acFontInformation",
                                      "acToolsGlyphTransformer", "acToolsAutoMetrics", "acToolsAutoKern",
                                      "acToolsGlyphNamesClear", "acToolsGlyphNamesGenerate", "acToolsGlyphNamesEdit",
                                      "acToolsGlyphNamesSearchReplace", "acToolsExportGlyphProperties",
                                      "acToolsConvertFontToSymbol", "acFileReopenClear"};
// The overview and a glyph window with a layer both zoom and fill.
const TNames kZoomAndFill = {"btnZoomIn",    "btnZoomOut",      "btnCenter",         "acViewZoomIn",
                             "acViewZoomOut", "acViewZoomReset", "edZoomFactor",      "acViewFillOutline",
                             "miViewOutlineFill", "acEditSelectAll", "acEditClearSelection", "acEditInvertSelection"};
const TNames kOverview = kFont + kZoomAndFill +
                         TNames{"acEditSelectComposites",    "miEditSelectTagged",        "acEditSelectTaggedGlyphs0",
                                "acEditSelectTaggedGlyphs1", "acEditSelectTaggedGlyphs2", "acEditSelectTaggedGlyphs3",
                                "acEditSelectTaggedGlyphs4", "acEditSelectTaggedGlyphs5", "acFontInsertCharacter",
                                "acFontInsertGlyphs",        "btnSearchList",             "miGlyphOverviewCaption",
                                "miGlyphOverviewGrouping",   "miViewSorting",             "miSortReverse"};
const TNames kCompose = {"acGlyphCompositesAuto", "acGlyphCompositesAnchor", "acGlyphCompositesAnchorEx",
                         "acGlyphCompositesCC",   "btnCompleteComposites",   "miCompleteComposites1",
                         "miCompleteComposites2", "miCompleteComposites3",   "miCompleteComposites4",
                         "acGlyphCustomFormula"};
// The commands on the overview's selected glyphs.
const TNames kSelected = kCompose + TNames{"acEditCut", "acEditCopy", "acEditDelete", "acBackgroundSetAs",
                                           "acBackgroundSwap", "acBackgroundClear", "acGlyphClearGlyph",
                                           "acGlyphDecomposeComponents", "acGlyphDecomposePathDecorations",
                                           "acGlyphFlattenOutlines", "acGlyphConvertContoursCubic",
                                           "acGlyphConvertContoursQuadratic", "acGlyphOptimizeContours",
                                           "acGlyphMSIContoursMerge", "acGlyphMSIContoursExclusion",
                                           "acGlyphMSIContoursIntersect", "acToolsSaveSVG", "acGlyphInsertComponent",
                                           "acGlyphRoundCorners"};
const TNames kAnchors = {"acGlyphSetAnchors", "acGlyphRecalculateAnchors"};
// A glyph window with a layer: its tools, display options, modes and navigation.
const TNames kGlyphWindow = kFont + kZoomAndFill +
                            TNames{"btnContour",       "btnPoint",           "btnSelection",      "btnHand",
                                   "btnFreehand",      "btnMeasure",         "acDrawingTextTool", "acViewShowGrid",
                                   "acViewShowGuidelines", "acViewLockGuidelines", "acViewShowAnchors",
                                   "acViewLockAnchors", "acAnchorsShow",     "acAnchorsLock",     "acViewShowMetrics",
                                   "acViewLockMetrics", "btnPreviousGlyph",  "btnNextGlyph",
                                   "acViewNavigationPrevious", "acViewNavigationNext", "acViewModePoint",
                                   "acViewModeContour", "acViewColorModeMono", "acViewColorModeCOLR",
                                   "acViewColorModeSVG", "acToolsSaveSVG",
                                   // The glyph window is a second tab.
                                   "acTabNext",        "acTabPrevious"};
// ... outside the colour modes.
const TNames kOutlineView = {"acViewSnapToGrid", "acViewSnapToGuidelines", "acViewShowConnections",
                             "acViewShowCurvatureComb", "acViewShowContourDirection"};
// ... on a master layer (its outline empty or not).
const TNames kMaster = kCompose + TNames{"acBackgroundClear", "acToolsImportImage", "acGlyphInsertComponent",
                                         "btnFreeDraw", "btnNewContour", "btnNewRectangle", "btnNewEllipse",
                                         "acGlyphInsertContour", "acGlyphInsertFreeDraw"};
// ... what an outline (or a background) gives the background.
const TNames kBackground = {"acBackgroundSetAs", "acBackgroundSwap"};
// ... with an outline of quadratic contours (a glyph window converts them
// to cubic ones only, and flattens nothing: no component, decoration, stroke
// or mask).
const TNames kTransforms = {"btnFlip", "btnMirror", "btnRotateLeft", "btnRotateRight"};
const TNames kOutline = kTransforms + TNames{"acGlyphClearGlyph", "acGlyphDecomposePathDecorations",
                                             "acGlyphConvertContoursCubic", "acGlyphOptimizeContours",
                                             "acGlyphMSIContoursMerge", "acGlyphMSIContoursExclusion",
                                             "acGlyphMSIContoursIntersect", "btnMSIKnife", "acGlyphRoundCorners",
                                             "acBackgroundAddTo"};
const TNames kSelection = {"acEditCut", "acEditCopy", "acEditDelete", "acViewZoomToSelection"};
const TNames kAlign = {"btnAlignLeft", "btnAlignCenter", "btnAlignRight", "btnAlignTop", "btnAlignMiddle",
                       "btnAlignBottom"};
const TNames kDistribute = {"btnDistributeHorizontally", "btnDistributeVertically"};
const TNames kOrder = {"btnBringToFront", "btnSendToBack", "btnBringForward", "btnSendBackward"};
const TNames kPoints = {"acEditDelete",     "acViewZoomToSelection", "acGlyphCurveOff",
                        "acGlyphInsertPoints", "btnPointsForceG1",  "btnPointsForceAlign", "btnPointsForceHarmonize",
                        "btnPointsForceRound"};

struct MainFormStates : qmtest::TSituationWindow, ::testing::WithParamInterface<TSituation> {
  // Every command, button and control the states decide, by name.
  QStringList Universe() const {
    QStringList names;
    for (const TActionRecord& record : ActionTable()) {
      const QString name = QString::fromLatin1(record.Name);
      // The panels and toolbars, external programs and help are no document's.
      if (name.startsWith(QLatin1String("acPanels")) || name.startsWith(QLatin1String("acToolbars")) ||
          name.startsWith(QLatin1String("acToolsLaunch")) || name.startsWith(QLatin1String("acHelp")) ||
          name == QLatin1String("acToolsConfigureExternals"))
        continue;
      names << name;
    }
    for (const auto& [name, button] : Form->CommandState().Buttons) names << name;
    names << QStringList{"edZoomFactor",     "btnSearchList", "acAnchorsShow",    "acAnchorsLock",
                         "miViewDrawMode",    "miViewOutlineFill", "miEditSelectTagged", "miGlyphOverviewCaption",
                         "miGlyphOverviewGrouping", "miViewSorting", "miSortReverse", "sePreviewSize",
                         "cbFeatures",        "edPreviewText", "miCompleteComposites1", "miCompleteComposites2",
                         "miCompleteComposites3", "miCompleteComposites4"};
    names.sort();
    return names;
  }
  // "enabled checked visible" of one, as 0 and 1.
  QString StateOf(const QString& aName) const {
    auto line = [&aName](bool aEnabled, bool aChecked, bool aVisible) {
      return QStringLiteral("%1 %2%3%4").arg(aName).arg(int(aEnabled)).arg(int(aChecked)).arg(int(aVisible));
    };
    QAction* action = Form->Action(aName);
    if (action == nullptr && aName.startsWith(QLatin1String("acAnchors")))
      action = aName == QLatin1String("acAnchorsShow") ? Form->CommandState().Anchors->acAnchorsShow
                                                      : Form->CommandState().Anchors->acAnchorsLock;
    if (action == nullptr)
      if (auto* menu = Form->findChild<QMenu*>(aName)) action = menu->menuAction();
    if (action == nullptr) action = Form->findChild<QAction*>(aName);
    if (action != nullptr) return line(action->isEnabled(), action->isChecked(), action->isVisible());
    // A toolbar's button: the bar's item (a narrow bar moves it into its overflow).
    if (QToolButton* button = Form->ToolButton(aName)) {
      bool shown = false;
      if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget()))
        for (QAction* item : bar->actions())
          if (bar->widgetForAction(item) == button) shown = item->isVisible();
      return line(button->isEnabled(), button->isChecked(), shown);
    }
    if (aName == QLatin1String("btnSearchList"))
      return line(Form->Search().btnSearchList->isEnabled(), false, !Form->Search().btnSearchList->isHidden());
    if (aName == QLatin1String("edZoomFactor")) return line(Form->ZoomBox().isEnabled(), false, true);
    if (auto* widget = Form->findChild<QWidget*>(aName)) return line(widget->isEnabled(), false, !widget->isHidden());
    return aName + QStringLiteral(" missing");
  }
  QStringList States() const {
    QStringList lines;
    for (const QString& name : Universe()) lines << StateOf(name);
    return lines;
  }
  QStringList Expected(const TNames& aEnabled, const TNames& aChecked) const {
    QStringList lines;
    for (const QString& name : Universe())
      lines << QStringLiteral("%1 %2%3%4").arg(name).arg(int(aEnabled.count(name) > 0)).arg(int(aChecked.count(name) > 0)).arg(1);
    return lines;
  }
  // What the program's settings mark, and with a font its project.
  TNames SettingMarks(bool aFont) const {
    const TAppSettings& s = AppSettings();
    TNames marks;
    auto mark = [&marks](const char* aName, bool aOn) {
      if (aOn) marks.insert(QString::fromLatin1(aName));
    };
    mark("acViewRulers", s.ShowRulers);
    mark("acViewScrollbars", s.ShowScrollbars);
    mark("acViewShowConnections", s.ShowConnectionsBetweenPoints);
    mark("acViewShowContourDirection", s.ShowContourDirection);
    mark("acViewShowCurvatureComb", s.ShowCurvatureComb);
    mark("acViewShowAnchors", s.ShowAnchors);
    mark("acViewLockAnchors", s.LockAnchors);
    mark("acAnchorsShow", s.ShowAnchors);
    mark("acAnchorsLock", s.LockAnchors);
    mark("acViewFillOutline", s.FilledOutline);
    mark("acViewDrawModeColorAuto", s.GlyphDrawMode == TGlyphDrawMode::gdmColorIfAvailable);
    mark("acViewDrawModeColorCOLR", s.GlyphDrawMode == TGlyphDrawMode::gdmColorCOLR);
    mark("acViewDrawModeColorSVG", s.GlyphDrawMode == TGlyphDrawMode::gdmColorSVG);
    mark("acViewDrawModeMono", s.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome);
    const char* themes[] = {"acThemeAuto", "acThemeLight", "acThemeDark", "acThemeWindows"};
    for (int i = 0; i < 4; ++i) mark(themes[i], s.ThemeMode == i);
    const int kind = s.CompleteCompositesAction;
    marks.insert(QStringLiteral("miCompleteComposites%1").arg(kind >= 2 && kind <= 4 ? kind : 1));
    if (aFont) {
      TQuillmarkProject& p = Manager().Project();
      mark("acViewShowGrid", p.Grid().Visible());
      mark("acViewSnapToGrid", p.Grid().SnapToGrid());
      mark("acViewShowGuidelines", p.GuideLines().ShowGuideLines());
      mark("acViewSnapToGuidelines", p.GuideLines().SnapGuideLines());
      mark("acViewLockGuidelines", p.GuideLines().LockGuideLines());
      mark("acViewShowMetrics", p.Metrics().Visible());
      mark("acViewLockMetrics", p.Metrics().Locked());
      mark("acBackgroundShow", s.ShowBackground);
      mark("acBackgroundNodesShow", s.ShowBackgroundNodes);
      mark("acBackgroundSnapTo", p.BackgroundSnapTo());
      mark("acViewPointsSnapTo", p.ElementsSnapTo());
      mark("acToolsAutoUpdateMetrics", Manager().FontContainer().AutoUpdateLinkedMetrics());
    }
    return marks;
  }

  struct TExpected {
    TNames Enabled, Checked;
    QString Status3;
  };
  // The rules, for a situation.
  TExpected Rules(TSituation aSituation) const {
    using S = TSituation;
    const TNames anchors = TSAAnchorDataStore::Loaded() ? kAnchors : TNames{};
    const TNames tools = {"btnSelection"};
    TNames contourMarks = {"btnContour", "acViewModeContour", "acViewColorModeMono"};
    const TNames pointMarks = {"btnPoint", "acViewModePoint", "acViewColorModeMono"};
    if (Window != nullptr && Controller().AutoCenterAndZoomGlyph()) contourMarks.insert(QStringLiteral("btnCenter"));
    const TNames center = Window != nullptr && Controller().AutoCenterAndZoomGlyph() ? TNames{"btnCenter"} : TNames{};
    const TNames glyphWindow = kGlyphWindow + kOutlineView;
    const TNames contours = glyphWindow + kMaster + kBackground + anchors + kOutline;
    const QString contourMode = QStringLiteral("Contour mode"), pointMode = QStringLiteral("Point mode");
    const int32_t elements = Window != nullptr ? Layer().Outline().Elements().Count() : 0;
    const TNames distribute = elements > 2 ? kDistribute : TNames{};
    const QString glyphs =
        Form->ActiveFontPanel() != nullptr ? QStringLiteral("%1 glyphs").arg(Manager().FontContainer().Count()) : QString();
    switch (aSituation) {
      case S::NoFont: return {kAlways, SettingMarks(false), QStringLiteral(" ")};
      // The overview: the glyph count in the third field.
      case S::Overview0: return {kOverview, SettingMarks(true), glyphs};
      case S::Overview1:
        return {kOverview + kSelected + anchors + TNames{"acToolsImportImage"}, SettingMarks(true), glyphs};
      case S::Overview2: return {kOverview + kSelected + anchors, SettingMarks(true), glyphs};
      case S::Contour0: return {contours, SettingMarks(true) + tools + contourMarks, contourMode};
      // The frontmost contour: it can only go back.
      case S::Contour1:
        return {contours + kSelection + TNames{"acGlyphChangeDirection", "btnSendToBack", "btnSendBackward"},
                SettingMarks(true) + tools + contourMarks, contourMode};
      // The two frontmost: they can go back only, as one block.
      case S::Contour2:
        return {contours + kSelection + kAlign + TNames{"acGlyphChangeDirection", "btnSendToBack", "btnSendBackward"},
                SettingMarks(true) + tools + contourMarks, contourMode};
      case S::ContourAll:
        return {contours + kSelection + kAlign + distribute + TNames{"acGlyphChangeDirection"},
                SettingMarks(true) + tools + contourMarks, contourMode};
      case S::Point0: return {contours, SettingMarks(true) + tools + pointMarks + center, pointMode};
      // The one point lies on the curve: a decoration can go there, it can
      // go off the curve only, and it turns and flips about itself.
      case S::Point1:
        return {contours - kTransforms + kPoints +
                    TNames{"acGlyphPathDecorationAddCap", "acGlyphPathDecorationAddCorner"},
                SettingMarks(true) + tools + pointMarks + center, pointMode};
      // ... and the second off it.
      case S::Point2:
        return {contours + kPoints + kAlign + TNames{"acGlyphCurveOn"}, SettingMarks(true) + tools + pointMarks + center,
                pointMode};
      // Typing: no master's outline to edit.
      case S::TextTool:
        return {glyphWindow, SettingMarks(true) + (contourMarks - TNames{"btnSelection"}) + TNames{"acDrawingTextTool"},
                contourMode};
      // Drawing keeps its own steps: undo and redo wait (there are none here anyway).
      case S::PenContour:
        return {contours, SettingMarks(true) + contourMarks + TNames{"btnNewContour", "acGlyphInsertContour"},
                contourMode};
      case S::FreeDraw: return {contours, SettingMarks(true) + contourMarks + TNames{"btnFreeDraw"}, contourMode};
      case S::EmptyGlyph: return {glyphWindow + kMaster + anchors, SettingMarks(true) + tools + contourMarks, contourMode};
      // Away from a master: the outline is an interpolation; two masters to step between.
      case S::NonMaster:
        return {glyphWindow + TNames{"acLayerNext", "acLayerPrevious"}, SettingMarks(true) + tools + contourMarks,
                contourMode};
      // The bottom colour layer selected: it can go up only.
      case S::ColorCOLR:
        return {kGlyphWindow + TNames{"btnPaintBucket", "acGlyphClearGlyph", "acEditDelete", "acViewZoomToSelection",
                                      "btnBringToFront", "btnBringForward"},
                SettingMarks(true) + tools + center + TNames{"acViewColorModeCOLR"}, QStringLiteral("Color mode COLR")};
      case S::FirstGlyph:
      case S::LastGlyph: break;
    }
    return {};
  }
};

// The whole table: each situation's every state, and its status bar and zoom box.
TEST_P(MainFormStates, EveryCommandFollowsItsRuleInTheSituation) {
  QString skip;
  if (!Arrange(GetParam(), skip)) GTEST_SKIP() << skip.toStdString();
  const TExpected rules = Rules(GetParam());
  EXPECT_EQ(States(), Expected(rules.Enabled, rules.Checked));
  EXPECT_EQ(Form->StatusText(2), rules.Status3);
  if (Window != nullptr) {
    // The glyph window's own status texts, cleaned, in the first two fields.
    QString hint, info;
    Controller().GetStatus(hint, info);
    EXPECT_EQ(Form->StatusText(0), CleanStatusText(hint));
    EXPECT_EQ(Form->StatusText(1), CleanStatusText(info));
    EXPECT_EQ(Form->ZoomBox().currentText(), ZoomFactorText(Window->ActualZoomFactor(), UserFormatSettings()));
    EXPECT_EQ(Form->ZoomBox().itemText(0), QStringLiteral("1%"));
  } else if (Form->ActiveFontPanel() != nullptr) {
    // The overview: the selection in the second field.
    const int n = Frame().Selection().Count();
    EXPECT_EQ(Form->StatusText(1), n == 0   ? QString()
                                   : n == 1 ? QStringLiteral("1 item selected")
                                            : QStringLiteral("%1 items selected").arg(n));
    EXPECT_EQ(Form->StatusText(0), QString());
    EXPECT_EQ(Form->ZoomBox().currentText(), QString::number(Frame().Grid().FontZoomFactor()));
    EXPECT_EQ(Form->ZoomBox().itemText(0), QStringLiteral("12"));
  } else {
    EXPECT_EQ(Form->ZoomBox().currentText(), QString()) << "no font: the zoom box is empty";
    EXPECT_EQ(Form->StatusText(0), QString());
    EXPECT_EQ(Form->StatusText(1), QString());
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, MainFormStates,
                         ::testing::Values(TSituation::NoFont, TSituation::Overview0, TSituation::Overview1,
                                           TSituation::Overview2, TSituation::Contour0, TSituation::Contour1,
                                           TSituation::Contour2, TSituation::ContourAll, TSituation::Point0,
                                           TSituation::Point1, TSituation::Point2, TSituation::TextTool,
                                           TSituation::PenContour, TSituation::FreeDraw, TSituation::EmptyGlyph,
                                           TSituation::NonMaster, TSituation::ColorCOLR),
                         [](const ::testing::TestParamInfo<TSituation>& aInfo) {
                           return std::string(qmtest::SituationName(aInfo.param));
                         });


// ---- beside the table

struct MainFormStateEdges : qmtest::TSituationWindow {
  void Arranged(TSituation aSituation) {
    QString skip;
    ASSERT_TRUE(Arrange(aSituation, skip)) << skip.toStdString();
  }
  bool On(const char* aName) const {
    if (QAction* action = Form->Action(QString::fromLatin1(aName))) return action->isEnabled();
    return Form->ToolButton(QString::fromLatin1(aName))->isEnabled();
  }
  bool Marked(const char* aName) const {
    if (QAction* action = Form->Action(QString::fromLatin1(aName))) return action->isChecked();
    return Form->ToolButton(QString::fromLatin1(aName))->isChecked();
  }
  // The paint box's pixel of a font-unit point.
  QPoint Pixel(const TCoordinatePoint& aPoint) const {
    return {int(std::nearbyint(Window->FontToScreenX(float(aPoint.X)))),
            int(std::nearbyint(Window->FontToScreenY(float(aPoint.Y))))};
  }
  // The font's questions and file choices answered here (they outlive the window).
  qmtest::TRecordingUIService Recording;
  qmtest::TSystemClipboardUI SystemUI{Recording};
  void Mouse(QEvent::Type aType, QPoint aAt, Qt::MouseButtons aHeld) {
    QWidget& canvas = Window->PaintBox();
    QMouseEvent e(aType, QPointF(aAt), canvas.mapToGlobal(QPointF(aAt)),
                  aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, aHeld, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &e);
  }
};

// "Copy from Current Location" in a glyph window away from the masters adds
// a master where the window stands, not where the overview does.
TEST_F(MainFormStateEdges, CopyFromCurrentLocationTakesTheGlyphWindowsLocation) {
  Arranged(TSituation::NonMaster);
  const TVarTuple shown = Window->ControllerGlyph().BaseLayerInstance().Layer()->GetTuple();
  TFontMasters& masters = Manager().FontContainer().FontMasters();
  TFontMaster* found = nullptr;
  ASSERT_FALSE(masters.FindByTuple(shown, found)) << "the window stands between the masters";
  const int before = masters.Count();
  QMenu menu;
  Form->FillAddMasterPopup(menu);
  ASSERT_EQ(menu.actions().at(1)->text(), QStringLiteral("Copy from Current Location"));
  menu.actions().at(1)->trigger();
  EXPECT_EQ(masters.Count(), before + 1);
  EXPECT_TRUE(masters.FindByTuple(shown, found));
}

// Set Anchors kept to one layer writes the overview's glyphs at the font's
// location and a glyph window's glyph at the layer the window shows: it is
// disabled where that is no master's, and run anyway (its key before a
// refresh) it says why and takes no step. A window on a master writes that
// master alone, even while the overview stands between the masters.
TEST_F(MainFormStateEdges, SetAnchorsIsThereWhereItHasAMasterToWrite) {
  if (!TSAAnchorDataStore::Loaded()) GTEST_SKIP() << TSAAnchorDataStore::LastError().toStdString();
  const struct {
    bool Window;   // else the overview
    bool Between;  // the window (or the overview) shown halfway; the other at the default master
    bool Across;
    bool Enabled;
  } cases[] = {{false, false, false, true}, {false, true, false, false}, {false, true, true, true},
               {true, false, false, true},  {true, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2, across %3")
                     .arg(c.Window ? "window" : "overview", c.Between ? "halfway" : "at a master")
                     .arg(c.Across)
                     .toStdString());
    Arranged(TSituation::NonMaster);
    AppSettings().EditAcrossLayers = c.Across;
    TFontMasters& masters = Manager().FontContainer().FontMasters();
    TGlyphContainer* square = Glyph("square");
    const bool windowBetween = c.Window ? c.Between : !c.Between;
    if (windowBetween)
      Window->UpdateTupleEx(TVarTuple{0.5});
    else
      Window->UpdateLayer(masters.DefaultMaster());
    if (windowBetween)
      Frame().UpdateLayer(masters.DefaultMaster());
    else
      Frame().UpdateTupleEx(TVarTuple{0.5});
    if (!c.Window) {
      Frame().CloseAllGlyphWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
      QApplication::processEvents();
      Frame().SelectGlyph(square->GlyphIndex());
      Frame().Grid().setFocus(Qt::OtherFocusReason);
    }
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    EXPECT_EQ(On("acGlyphSetAnchors"), c.Enabled);
    EXPECT_EQ(On("acGlyphRecalculateAnchors"), c.Enabled);
    if (!c.Enabled) {
      Form->RunSetAnchors(false);
      EXPECT_TRUE(Form->CommandStatus().startsWith(QStringLiteral("Set Anchors: Edit Across Layers is off")))
          << Form->CommandStatus().toStdString();
      EXPECT_EQ(Undos(), 0);
      EXPECT_FALSE(Manager().UndoRedoRepeat().Modified());
      continue;
    }
    Form->Action(QStringLiteral("acGlyphSetAnchors"))->trigger();
    // What ran: the shown glyph, at the shown master when kept to one layer.
    ASSERT_EQ(Manager().SelectedGlyphList().Count(), 1);
    EXPECT_EQ(Manager().SelectedGlyphList().GetItems(0), square->GlyphIndex());
    if (!c.Across) {
      EXPECT_EQ(Undos(), 1) << Form->CommandStatus().toStdString();
      TOpenTypeFeatureSet& set = Manager().FontContainer().FeatureSet();
      for (int m = 0; m < masters.Count(); ++m) {
        int written = 0;
        for (int i = 0; i < set.AnchorClasses().Count(); ++i)
          for (const bool mark : {false, true})
            written += TOTGPOSAnchor::IsValid(
                           set.Anchors().FindAnchor(square, set.AnchorClasses().Items(i), mark, 0, masters.Items(m)))
                           ? 1
                           : 0;
        EXPECT_EQ(written > 0, masters.Items(m) == masters.DefaultMaster()) << masters.Items(m)->Name().toStdString();
      }
    }
  }
}

// Paste and Paste Special are decided again once the clipboard changes, when
// the window is next idle, with no other refresh: empty, text and glyph data
// in the overview, a glyph window, its text tool and its pen.
TEST_F(MainFormStateEdges, ThePasteCommandsFollowTheClipboard) {
  const struct {
    TSituation Where;
    const char* Content;
    bool Paste, Special;
  } cases[] = {
      {TSituation::Overview1, "", false, false},    {TSituation::Overview1, "text", false, false},
      {TSituation::Overview1, "glyphs", true, true}, {TSituation::Overview0, "glyphs", false, true},
      {TSituation::Contour0, "", false, false},     {TSituation::Contour0, "text", false, false},
      {TSituation::Contour0, "glyphs", true, false}, {TSituation::TextTool, "text", true, false},
      {TSituation::TextTool, "", false, false},
      // The pen drawing a contour takes nothing from the clipboard.
      {TSituation::PenContour, "glyphs", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(qmtest::SituationName(c.Where)) + " with " + (*c.Content ? c.Content : "nothing"));
    QApplication::clipboard()->clear();
    Arranged(c.Where);
    auto* mime = new QMimeData;
    if (QByteArray(c.Content) == "text") mime->setText(QStringLiteral("abc"));
    if (QByteArray(c.Content) == "glyphs") mime->setData(kClipboardGlyphData, QByteArray("glyphs"));
    QApplication::clipboard()->setMimeData(mime);
    const int refreshes = Form->RefreshCount();
    ASSERT_TRUE(qmtest::WaitUntil([this] { return !Form->CheckPasteFromClipboardPending(); }));
    EXPECT_EQ(Form->RefreshCount(), refreshes) << "only the paste commands";
    EXPECT_EQ(On("acEditPaste"), c.Paste);
    EXPECT_EQ(On("acEditPasteSpecial"), c.Special);
  }
  QApplication::clipboard()->clear();
}

// While points or contours are dragged only the first steps run: the themes
// follow, the display settings' marks and the status bar wait for the release.
TEST_F(MainFormStateEdges, ADragStopsThePassAfterTheFirstSteps) {
  Arranged(TSituation::ContourAll);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, node));
  const QPoint at = Pixel(node->Coordinate);
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(20, 0), Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
  ASSERT_EQ(Controller().GlyphMode(), TGlyphMode::GM_MoveElementsStarted);
  const bool rulers = AppSettings().ShowRulers;
  AppSettings().ShowRulers = !rulers;
  AppSettings().ThemeMode = AppSettings().ThemeMode == 1 ? 2 : 1;
  QLabel* first = Form->findChild<QLabel*>(QStringLiteral("sbPanel0"));
  ASSERT_NE(first, nullptr);
  Form->fBeforeMenuStates = [first] { first->setText(QStringLiteral("before")); };
  Form->UpdateMenuItems();
  EXPECT_TRUE(Marked(AppSettings().ThemeMode == 1 ? "acThemeLight" : "acThemeDark")) << "the themes follow";
  EXPECT_EQ(Marked("acViewRulers"), rulers) << "the display marks wait";
  EXPECT_EQ(Form->StatusText(0), QStringLiteral("before")) << "the status bar waits";
  Form->fBeforeMenuStates = nullptr;
  Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::NoButton);
  Form->UpdateMenuItems();
  EXPECT_EQ(Marked("acViewRulers"), !rulers) << "after the release";
  EXPECT_NE(Form->StatusText(0), QStringLiteral("before"));
  AppSettings().ShowRulers = rulers;
}

// The drawing toolbar is one radio group over the active window's tool:
// another tab shows its own window's tool, the overview none.
TEST_F(MainFormStateEdges, TheDrawingToolbarShowsTheActiveWindowsTool) {
  Arranged(TSituation::Contour0);
  qm::TFrameGlyph* first = Window;
  QWidget* firstTab = first->DockPanelGlyph();
  Form->ToolButton(QStringLiteral("btnMeasure"))->click();
  ASSERT_EQ(first->ControllerGlyph().GlyphMode(), TGlyphMode::GM_MeasureStart);
  IGlyphEditWindow* opened = Frame().OpenGlyphEditWindow(Glyph("a"), Form->ActiveFontPanel(), 0);
  ASSERT_NE(opened, nullptr);
  Form->Tabs().setCurrentWidget(opened->Panel());
  QApplication::processEvents();
  EXPECT_TRUE(Marked("btnSelection")) << "the second window's own tool";
  EXPECT_FALSE(Marked("btnMeasure"));
  Form->ToolButton(QStringLiteral("btnHand"))->click();
  EXPECT_TRUE(Marked("btnHand"));
  Form->Tabs().setCurrentWidget(firstTab);
  QApplication::processEvents();
  EXPECT_TRUE(Marked("btnMeasure"));
  EXPECT_FALSE(Marked("btnHand"));
  EXPECT_FALSE(Marked("btnSelection"));
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  for (const char* tool : {"btnSelection", "btnHand", "btnMeasure", "btnFreehand", "btnMSIKnife", "btnPaintBucket"}) {
    EXPECT_FALSE(Marked(tool)) << tool << " in the overview";
    EXPECT_FALSE(On(tool)) << tool << " in the overview";
  }
}

// Zoom Reset's button shows whether the window centres and fits its glyph by
// itself: a click ends that and leaves the button up, the next centres once,
// and the menu command and Ctrl+0 keep working.
TEST_F(MainFormStateEdges, ZoomResetsMarkIsTheWindowsOwnCentring) {
  Arranged(TSituation::Contour0);
  QToolButton& center = *Form->ToolButton(QStringLiteral("btnCenter"));
  Controller().SetAutoCenterAndZoomGlyph(true);
  Form->UpdateMenuItems();
  EXPECT_TRUE(center.isChecked());
  center.click();
  EXPECT_FALSE(Controller().AutoCenterAndZoomGlyph());
  EXPECT_FALSE(center.isChecked()) << "not left pressed";
  const double fitted = [this] {
    Controller().CenterAndZoomGlyph();
    return Window->ActualZoomFactor();
  }();
  Window->ZoomByFactor(2);
  ASSERT_NE(Window->ActualZoomFactor(), fitted);
  center.click();
  EXPECT_EQ(Window->ActualZoomFactor(), fitted) << "the click centres and fits";
  EXPECT_EQ(center.isChecked(), Controller().AutoCenterAndZoomGlyph());
  Window->ZoomByFactor(2);
  QTest::keyClick(Form.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(Window->ActualZoomFactor(), fitted) << "Ctrl+0";
  Window->ZoomByFactor(2);
  Form->Action(QStringLiteral("acViewZoomReset"))->trigger();
  EXPECT_EQ(Window->ActualZoomFactor(), fitted) << "View > Zoom Reset";
}

// Previous and Next Glyph stop at the ends of the overview's order.
TEST_F(MainFormStateEdges, PreviousAndNextStopAtTheEndsOfTheOverviewsOrder) {
  Arranged(TSituation::FirstGlyph);
  EXPECT_FALSE(On("btnPreviousGlyph"));
  EXPECT_TRUE(On("btnNextGlyph"));
  Arranged(TSituation::LastGlyph);
  EXPECT_TRUE(On("btnPreviousGlyph"));
  EXPECT_FALSE(On("btnNextGlyph"));
  const int32_t last = Window->GlyphIndex();
  Form->ToolButton(QStringLiteral("btnPreviousGlyph"))->click();
  QApplication::processEvents();
  EXPECT_NE(Window->GlyphIndex(), last);
  EXPECT_TRUE(On("btnNextGlyph")) << "one before the last";
}

// The View menu's Previous and Next Glyph and the Glyph menu's Insert Contour
// and Free Draw Contours take their buttons' states: at the ends of the
// overview's order, in the overview, without a font, away from a master,
// typing, and while the pen draws (both pen items marked).
TEST_F(MainFormStateEdges, TheMenuMirrorsFollowTheirButtons) {
  const struct {
    TSituation Where;
    bool Previous, Next, Insert, Pen;
  } cases[] = {
      {TSituation::NoFont, false, false, false, false},    {TSituation::Overview0, false, false, false, false},
      {TSituation::Overview1, false, false, false, false}, {TSituation::FirstGlyph, false, true, true, false},
      {TSituation::LastGlyph, true, false, true, false},   {TSituation::Contour0, true, true, true, false},
      {TSituation::EmptyGlyph, true, true, true, false},   {TSituation::TextTool, true, true, false, false},
      {TSituation::PenContour, true, true, true, true},    {TSituation::FreeDraw, true, true, true, false},
      {TSituation::NonMaster, true, true, false, false},   {TSituation::ColorCOLR, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qmtest::SituationName(c.Where));
    QString skip;
    if (!Arrange(c.Where, skip)) {
      ADD_FAILURE() << skip.toStdString();
      continue;
    }
    EXPECT_EQ(On("acViewNavigationPrevious"), c.Previous);
    EXPECT_EQ(On("btnPreviousGlyph"), c.Previous);
    EXPECT_EQ(On("acViewNavigationNext"), c.Next);
    EXPECT_EQ(On("btnNextGlyph"), c.Next);
    for (const char* name : {"acGlyphInsertContour", "btnNewContour", "acGlyphInsertFreeDraw", "btnFreeDraw"})
      EXPECT_EQ(On(name), c.Insert) << name;
    EXPECT_EQ(Marked("acGlyphInsertContour"), c.Pen);
    EXPECT_EQ(Marked("btnNewContour"), c.Pen);
  }
}

// Each menu item does what its button does: the same neighbour in the
// overview's order, the same tool started. Chosen again while its tool is at
// work, a drawing item keeps the tool and what it holds, and says so.
TEST_F(MainFormStateEdges, TheMenuMirrorsDoWhatTheirButtonsDo) {
  const struct {
    TSituation Where;
    const char* Item;
    const char* Button;
  } steps[] = {{TSituation::LastGlyph, "acViewNavigationPrevious", "btnPreviousGlyph"},
               {TSituation::FirstGlyph, "acViewNavigationNext", "btnNextGlyph"},
               {TSituation::Contour1, "acViewNavigationNext", "btnNextGlyph"},
               {TSituation::Contour1, "acViewNavigationPrevious", "btnPreviousGlyph"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(qmtest::SituationName(step.Where)) + " " + step.Item);
    int32_t shown[2] = {-1, -1};
    for (int way = 0; way < 2; ++way) {
      Arranged(step.Where);
      const int32_t before = Window->GlyphIndex();
      if (way == 0)
        Form->Action(QString::fromLatin1(step.Item))->trigger();
      else
        Form->ToolButton(QString::fromLatin1(step.Button))->click();
      QApplication::processEvents();
      shown[way] = Window->GlyphIndex();
      EXPECT_NE(shown[way], before);
      EXPECT_FALSE(Form->IsBusy());
    }
    EXPECT_EQ(shown[0], shown[1]) << "the menu item and the button show the same glyph";
  }

  const struct {
    const char* Item;
    const char* Button;
    TGlyphMode Mode;
    const char* Why;
  } tools[] = {{"acGlyphInsertContour", "btnNewContour", TGlyphMode::GM_UserDefinedContour,
                "Insert Contour: a contour is being drawn already."},
               {"acGlyphInsertFreeDraw", "btnFreeDraw", TGlyphMode::GM_FreeDrawStart,
                "Free Draw Contours: free drawing is under way already."}};
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.Item);
    Arranged(TSituation::Contour1);
    Form->Action(QString::fromLatin1(tool.Item))->trigger();
    EXPECT_EQ(Controller().GlyphMode(), tool.Mode);
    EXPECT_TRUE(Marked(tool.Button));
    EXPECT_FALSE(Marked("btnSelection"));
    // The tool at work: half a contour, or a stroke drawn by hand.
    const QPoint at = Pixel(TCoordinatePoint{300, 300});
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseMove, at + QPoint(30, 10), Qt::LeftButton);
    Mouse(QEvent::MouseMove, at + QPoint(60, 30), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at + QPoint(60, 30), Qt::NoButton);
    Form->UpdateMenuItems();
    const TGlyphMode working = Controller().GlyphMode();
    Window->PaintBox().repaint();
    const QImage drawn = Window->LastFrame();
    Form->Action(QString::fromLatin1(tool.Item))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Controller().GlyphMode(), working);
    Window->PaintBox().repaint();
    EXPECT_TRUE(Window->LastFrame() == drawn) << "what the tool holds stays";
    EXPECT_EQ(Form->CommandStatus(), QString::fromLatin1(tool.Why));
    EXPECT_TRUE(Marked(tool.Button));
    if (std::string(tool.Item) == "acGlyphInsertContour") {
      EXPECT_TRUE(Marked(tool.Item));
    }
    Controller().SetGlyphMode(TGlyphMode::GM_None);
  }
}

// Undo and redo wait while a contour is drawn with the pen or free hand,
// whatever the font's steps; typing keeps them.
TEST_F(MainFormStateEdges, UndoWaitsWhileAContourIsDrawn) {
  Arranged(TSituation::Contour1);
  Form->Action(QStringLiteral("acGlyphChangeDirection"))->trigger();
  ASSERT_EQ(Undos(), 1);
  Form->UpdateMenuItems();
  ASSERT_TRUE(On("acEditUndo"));
  const struct {
    std::function<void()> Start;
    bool Undo;
    const char* Mode;
  } cases[] = {{[this] { Controller().NewUserDefinedContour(); }, false, "the pen"},
               {[this] { Controller().NewFreeDraw(); }, false, "free draw"},
               {[this] { Controller().SetGlyphMode(TGlyphMode::GM_TextToolStarted); }, true, "the text tool"}};
  for (const auto& c : cases) {
    Controller().SetGlyphMode(TGlyphMode::GM_None);
    c.Start();
    Form->UpdateMenuItems();
    EXPECT_EQ(On("acEditUndo"), c.Undo) << c.Mode;
    EXPECT_EQ(Form->Action(QStringLiteral("acEditUndo"))->text().startsWith(QStringLiteral("&Undo ")), c.Undo) << c.Mode;
  }
  Controller().SetGlyphMode(TGlyphMode::GM_None);
}

// Undo pressed while a contour is being dragged waits for the drag: the
// window works on a copy of its layer until the release, which is then one
// step of its own.
TEST_F(MainFormStateEdges, UndoWaitsForTheDragInProgress) {
  Arranged(TSituation::ContourAll);
  Form->Action(QStringLiteral("acGlyphChangeDirection"))->trigger();
  ASSERT_EQ(Undos(), 1);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, node));
  const TCoordinatePoint start = node->Coordinate;
  const QPoint at = Pixel(start);
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(20, 0), Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
  ASSERT_EQ(Controller().GlyphMode(), TGlyphMode::GM_MoveElementsStarted);
  ASSERT_TRUE(On("acEditUndo"));
  for (const char* command : {"acEditUndo", "acEditRedo"}) {
    Form->Action(QString::fromLatin1(command))->trigger();
    EXPECT_EQ(Undos(), 1) << command;
  }
  EXPECT_EQ(Form->CommandStatus(), QStringLiteral("Undo waits until the glyph window's gesture is done."));
  Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::NoButton);
  EXPECT_EQ(Undos(), 2) << "the drag is its own step";
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, node));
  EXPECT_GT(node->Coordinate.X, start.X);
  Form->Action(QStringLiteral("acEditUndo"))->trigger();
  EXPECT_EQ(Undos(), 1) << "after the release undo runs";
}

// The Complete Composites button: the kind of the setting marked in its
// drop-down, its hint on the button; any other value is Auto.
TEST_F(MainFormStateEdges, CompleteCompositesMarksTheSettingsKindAndTakesItsHint) {
  Arranged(TSituation::Overview1);
  QToolButton& button = *Form->ToolButton(QStringLiteral("btnCompleteComposites"));
  const struct {
    int Setting, Marked;
    const char* Command;
  } cases[] = {{1, 1, "acGlyphCompositesAuto"},     {2, 2, "acGlyphCompositesAnchor"},
               {3, 3, "acGlyphCompositesAnchorEx"}, {4, 4, "acGlyphCompositesCC"},
               {7, 1, "acGlyphCompositesAuto"}};
  for (const auto& c : cases) {
    AppSettings().CompleteCompositesAction = c.Setting;
    Form->UpdateMenuItems();
    for (int kind = 1; kind <= 4; ++kind)
      EXPECT_EQ(button.menu()->findChild<QAction*>(QStringLiteral("miCompleteComposites%1").arg(kind))->isChecked(),
                kind == c.Marked)
          << c.Setting << " " << kind;
    EXPECT_EQ(button.toolTip(), Form->Action(QString::fromLatin1(c.Command))->statusTip()) << c.Setting;
    EXPECT_FALSE(button.toolTip().isEmpty());
  }
}

// The Find panel goes with the last font.
TEST_F(MainFormStateEdges, TheFindPanelClosesWithTheLastFont) {
  Arranged(TSituation::Overview0);
  Form->Action(QStringLiteral("acSearch"))->trigger();
  QDockWidget* find = Form->Panel(QStringLiteral("dpFind"));
  ASSERT_TRUE(find->isVisible());
  Form->CloseAllFontPanels(false, true);
  Open.clear();
  QApplication::processEvents();
  EXPECT_FALSE(find->isVisible());
  EXPECT_FALSE(On("acSearch"));
}

// A step that fails ends the pass with its message in the first field and a
// beep; a pass asked for while one runs does nothing.
TEST_F(MainFormStateEdges, AFailingStepShowsItsMessageAndThePassRunsOnce) {
  Arranged(TSituation::Overview1);
  Form->fBeforeMenuStates = [] { throw EMainFormException(QStringLiteral("The state pass failed here")); };
  Form->UpdateMenuItems();
  EXPECT_EQ(Form->StatusText(0), QStringLiteral("The state pass failed here"));
  int passes = 0;
  Form->fBeforeMenuStates = [this, &passes] {
    ++passes;
    Form->UpdateMenuItems();
  };
  Form->UpdateMenuItems();
  EXPECT_EQ(passes, 1);
  Form->fBeforeMenuStates = nullptr;
  Form->UpdateMenuItems();
  EXPECT_EQ(Form->StatusText(0), QString()) << "the next pass runs again";
}


// The overview's own Save as SVG and Insert Component: one glyph to a file,
// two to a folder, one file each; the picked glyph added to the selected
// glyph as a component in one step.
TEST_F(MainFormStateEdges, TheOverviewSavesItsSelectionAsSVGAndAddsComponentsToIt) {
  QTemporaryDir folder;
  qmtest::TRecordingUIService& recording = Recording;
  qmtest::TSystemClipboardUI& ui = SystemUI;
  Arranged(TSituation::Overview1);
  Manager().SetUIService(&ui);
  const QString one = folder.filePath(QStringLiteral("one.svg"));
  recording.Choices = {one};
  ASSERT_TRUE(On("acToolsSaveSVG"));
  Form->Action(QStringLiteral("acToolsSaveSVG"))->trigger();
  EXPECT_EQ(recording.Requests(QStringLiteral("file:")), QStringList{QStringLiteral("file: Save as SVG")});
  EXPECT_TRUE(qmtest::ReadFile(one).contains("<svg")) << "glyph a";
  Arranged(TSituation::Overview2);
  Manager().SetUIService(&ui);
  recording.Choices = {folder.path()};
  Form->Action(QStringLiteral("acToolsSaveSVG"))->trigger();
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("a.svg"))));
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("b.svg"))));

  Arranged(TSituation::Overview1);
  TGlyphLayerNew* layer = Glyph("a")->Layers().DefaultMaster();
  const int elements = layer->Outline().Elements().Count();
  qmtest::WhenModalShown([](QWidget* aModal) {
    auto* picker = dynamic_cast<TSelectCompositeGlyphMemberForm*>(aModal);
    ASSERT_NE(picker, nullptr);
    TGlyphListView* grid = picker->GlyphListView();
    grid->ClearSelection();
    for (int i = 0; i < grid->ItemCount(); ++i)
      if (grid->Item(i)->Name() == QStringLiteral("acute")) grid->SetSelected(i, true);
    picker->btnOK->click();
  });
  ASSERT_TRUE(On("acGlyphInsertComponent"));
  Form->Action(QStringLiteral("acGlyphInsertComponent"))->trigger();
  EXPECT_EQ(Glyph("a")->Layers().DefaultMaster()->Outline().Elements().Count(), elements + 1);
  EXPECT_EQ(Undos(), 1);
}

// Components go to a layer: one selected glyph's own at the overview's
// location, or for several a master's; between two masters neither is there,
// and Import Image has no layer to go to either.
TEST_F(MainFormStateEdges, TheOverviewAddsComponentsOnlyWhereTheyHaveALayer) {
  QString skip;
  if (!Arrange(TSituation::NonMaster, skip)) GTEST_SKIP() << skip.toStdString();
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  TFrameFont& frame = Frame();
  const int32_t square = Glyph("square")->GlyphIndex();
  for (bool between : {false, true}) {
    if (between) frame.UpdateTupleEx(TVarTuple{0.5});
    for (int count : {1, 2}) {
      TSelectedGlyphList& list = Manager().SelectedGlyphList();
      list.Clear();
      for (int i = 0; i < count; ++i) list.SetSelected(i == 0 ? square : (square == 0 ? 1 : 0), true);
      frame.ShowManagerSelection();
      Form->UpdateMenuItems();
      EXPECT_EQ(On("acGlyphInsertComponent"), !between) << count << (between ? " between the masters" : " at a master");
      EXPECT_EQ(On("acToolsImportImage"), !between && count == 1) << count << (between ? " between" : " at a master");
    }
  }
}

}  // namespace
}  // namespace qm
