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
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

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
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontdata/tagsettings.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "outline/outlineelements.h"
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
                                   "acViewLockMetrics", "btnPreviousGlyph",  "btnNextGlyph",      "acViewModePoint",
                                   "acViewModeContour", "acViewColorModeMono", "acViewColorModeCOLR",
                                   "acViewColorModeSVG", "acToolsSaveSVG",
                                   // The glyph window is a second tab.
                                   "acTabNext",        "acTabPrevious"};
// ... outside the colour modes.
const TNames kOutlineView = {"acViewSnapToGrid", "acViewSnapToGuidelines", "acViewShowConnections",
                             "acViewShowCurvatureComb", "acViewShowContourDirection"};
// ... on a master layer (its outline empty or not).
const TNames kMaster = kCompose + TNames{"acBackgroundSetAs", "acBackgroundAddTo", "acBackgroundSwap",
                                         "acBackgroundClear", "acToolsImportImage", "acGlyphInsertComponent",
                                         "btnFreeDraw", "btnNewContour", "btnNewRectangle", "btnNewEllipse"};
// ... with an outline of contours.
const TNames kOutline = {"acGlyphClearGlyph",          "acGlyphDecomposePathDecorations", "acGlyphFlattenOutlines",
                         "acGlyphConvertContoursCubic", "acGlyphConvertContoursQuadratic", "acGlyphOptimizeContours",
                         "acGlyphMSIContoursMerge",    "acGlyphMSIContoursExclusion", "acGlyphMSIContoursIntersect",
                         "btnFlip",                    "btnMirror",  "btnRotateLeft", "btnRotateRight", "btnMSIKnife",
                         "acGlyphRoundCorners"};
const TNames kSelection = {"acEditCut", "acEditCopy", "acEditDelete", "acViewZoomToSelection"};
const TNames kAlign = {"btnAlignLeft", "btnAlignCenter", "btnAlignRight", "btnAlignTop", "btnAlignMiddle",
                       "btnAlignBottom"};
const TNames kDistribute = {"btnDistributeHorizontally", "btnDistributeVertically"};
const TNames kOrder = {"btnBringToFront", "btnSendToBack", "btnBringForward", "btnSendBackward"};
const TNames kPoints = {"acEditDelete",     "acViewZoomToSelection", "acGlyphCurveOn",  "acGlyphCurveOff",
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
    const TNames contours = glyphWindow + kMaster + anchors + kOutline;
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
      case S::Contour2:
        return {contours + kSelection + kOrder + kAlign + TNames{"acGlyphChangeDirection"},
                SettingMarks(true) + tools + contourMarks, contourMode};
      case S::ContourAll:
        return {contours + kSelection + kAlign + distribute + TNames{"acGlyphChangeDirection"},
                SettingMarks(true) + tools + contourMarks, contourMode};
      case S::Point0: return {contours, SettingMarks(true) + tools + pointMarks + center, pointMode};
      // The one point lies on the curve: a decoration can go there.
      case S::Point1:
        return {contours + kPoints + TNames{"acGlyphPathDecorationAddCap", "acGlyphPathDecorationAddCorner"},
                SettingMarks(true) + tools + pointMarks + center, pointMode};
      case S::Point2: return {contours + kPoints + kAlign, SettingMarks(true) + tools + pointMarks + center, pointMode};
      // Typing: no master's outline to edit.
      case S::TextTool:
        return {glyphWindow, SettingMarks(true) + (contourMarks - TNames{"btnSelection"}) + TNames{"acDrawingTextTool"},
                contourMode};
      // Drawing keeps its own steps: undo and redo wait (there are none here anyway).
      case S::PenContour: return {contours, SettingMarks(true) + contourMarks + TNames{"btnNewContour"}, contourMode};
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

}  // namespace
}  // namespace qm
