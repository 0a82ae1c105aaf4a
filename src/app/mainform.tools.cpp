// The Glyph, Tools and Font menus' thin commands and the Glyph and
// Alignment toolbars: each finds the active window and hands the command to
// the overview's or the glyph window's selection commands.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <tuple>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/roundcornersdlg.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "glyphtools/transform/roundcornersunit.h"
#include "outline/pathdecorations.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"

namespace qm {

// The inverse of the numbers the split button's menu stores. The setting 1 and any value outside 2
// to 4, such as a damaged 9, mean the automatic kind.
TCompleteCompositesAction CompleteCompositesKind(int32_t aSetting) {
  switch (aSetting) {
    case 2: return TCompleteCompositesAction::ccAnchorBased;
    case 3: return TCompleteCompositesAction::ccAnchorBasedReposition;
    case 4: return TCompleteCompositesAction::ccCompositeData;
    default: return TCompleteCompositesAction::ccAuto;
  }
}

// Completes composites for the overview's selection if a font window is active, otherwise for the
// glyph being edited. The message for a run that changes nothing is fetched before the command has
// touched the font.
void TMainFormQuillmark::CompleteComposites(TCompleteCompositesAction aKind) {
  const TActiveWindow w = ActiveWindow();
  const QString why = CompleteCompositesWhy(aKind);
  if (w.Font != nullptr) return RunOrSayWhy([&] { w.Font->Selection().CompleteComposites(aKind); }, why);
  if (w.Glyph == nullptr || !w.Glyph->ValidGlyph()) return;
  // The edited glyph alone.
  TSelectedGlyphList& list = w.Manager->SelectedGlyphList();
  // The list belongs to the manager and may still hold glyphs from an earlier selection; without
  // clearing it, they would be in the list the command is given.
  list.Clear();
  list.SetSelected(w.Glyph->GlyphIndex(), true);
  RunOrSayWhy([&] { TGlyphCommands(*w.Manager).CompleteComposites(aKind); }, why);
}

// Opens the dialog just when there is a font to work on, and does nothing more if the dialog is
// not accepted. The values are then read from the settings, not returned by the dialog.
void TMainFormQuillmark::RoundCorners() {
  if (ActiveWindow().Manager == nullptr || !ExecuteRoundCornersDialogOnSettings()) return;
  const TAppSettings& s = AppSettings();
  // A stored number outside the three scopes is pulled to the nearest one before the cast, so 7
  // becomes 2 and -1 becomes 0.
  const auto scope = TRoundCornerScope(std::clamp(s.RoundCornersScope, 0, 2));
  // Asked again after the dialog has closed, so that the command goes by the window active now and
  // not by pointers taken before it opened.
  const TActiveWindow w = ActiveWindow();
  if (w.Font != nullptr) w.Font->Selection().RoundCorners(s.RoundCornersRadius, scope, s.RoundCornersMaxAngle, s.RoundCornersAbsorb);
  if (w.Glyph != nullptr) w.Glyph->Selection().RoundCorners(s.RoundCornersRadius, scope, s.RoundCornersMaxAngle, s.RoundCornersAbsorb);
}

// Connects the commands to their handlers and builds the split button and the tool buttons. The
// toolbars, the actions and fCmd have to exist already: they are looked up and dereferenced here
// without a check.
void TMainFormQuillmark::InstallToolCommands() {
  // aFont for an overview, aGlyph for a glyph window; either may be empty.
  // With aWhy, a run that changed nothing says so.
  auto on = [this](const char* aName, std::function<void(TFrameFont&)> aFont, std::function<void(TFrameGlyph&)> aGlyph,
                   const QString& aWhy = QString()) {
    // The functions and the message are captured by value because the handler outlives this
    // method. The active window is looked up at each run, so one handler serves whichever window
    // is in front.
    InstallHandler(QString::fromLatin1(aName), [this, aFont, aGlyph, aWhy] {
      const TActiveWindow w = ActiveWindow();
      auto run = [&] {
        if (w.Font != nullptr && aFont) aFont(*w.Font);
        if (w.Glyph != nullptr && aGlyph) aGlyph(*w.Glyph);
      };
      // An empty message marks a command that stays silent when it changes nothing; it bypasses
      // the check for a change altogether.
      if (aWhy.isEmpty())
        run();
      else
        RunOrSayWhy(run, aWhy);
    });
  };
  using F = TFrameFont;
  using G = TFrameGlyph;
  on("acGlyphDecomposeComponents", [](F& f) { f.Selection().Decompose(); },
     [](G& g) { TGlyphFrameCommands(g).Decompose(); },
     QStringLiteral("Decompose Components: nothing to decompose; the selected glyphs have no components."));
  // It says when there was nothing to decompose.
  InstallHandler(QStringLiteral("acGlyphDecomposePathDecorations"), [this] {
    const TActiveWindow w = ActiveWindow();
    RunOrSayWhy(
        [&w] {
          if (w.Font != nullptr) w.Font->Selection().DecomposePathDecorations();
          if (w.Glyph != nullptr) TGlyphFrameCommands(*w.Glyph).DecomposePathDecorations();
        },
        QStringLiteral("Decompose Path Decorations: nothing to decompose; the selected glyphs have no path "
                       "decorations."));
  });
  on("acGlyphFlattenOutlines", [](F& f) { f.Selection().FlattenOutlines(); },
     [](G& g) { TGlyphFrameCommands(g).FlattenOutlines(); },
     QStringLiteral("Flatten Outlines: nothing to flatten; the selected glyphs have no components, path decorations, "
                    "strokes or masks."));
  // The empty first function makes this a glyph window command: with an overview active the test
  // of aFont fails and nothing runs. The same holds for the other entries that pass empty braces.
  on("acGlyphDecomposeMask", {}, [](G& g) { TGlyphFrameCommands(g).DecomposeMask(); });
  on("acGlyphDecomposeStroke", {}, [](G& g) { TGlyphFrameCommands(g).DecomposeStroke(); });
  on("acGlyphPathDecorationDecompose", {}, [](G& g) { TGlyphFrameCommands(g).DecomposeCorner(); });
  on("acGlyphPathDecorationAddCorner", {}, [](G& g) { g.ControllerGlyph().AddPathDecoration(TPathDecorationType::pdCorner); });
  on("acGlyphPathDecorationAddCap", {}, [](G& g) { g.ControllerGlyph().AddPathDecoration(TPathDecorationType::pdCap); });
  on("acGlyphPathDecorationRemove", {}, [](G& g) { g.ControllerGlyph().RemovePathDecoration(); });
  on("acGlyphPathDecorationGoToSource", {}, [](G& g) { g.ControllerGlyph().GoToPathDecorationSource(); });
  on("acGlyphClearGlyph", [](F& f) { f.Selection().MakeGlyphsEmpty(); },
     [](G& g) { TGlyphFrameCommands(g).MakeEmpty(); },
     QStringLiteral("Clear Glyph: nothing to clear; the selected glyphs are empty."));
  const std::tuple<const char*, TMSIOperation, const char*> operations[] = {
      {"acGlyphMSIContoursMerge", TMSIOperation::opUnion, "Union"},
      {"acGlyphMSIContoursIntersect", TMSIOperation::opIntersection, "Intersection"},
      {"acGlyphMSIContoursExclusion", TMSIOperation::opExclusion, "Exclusion"}};
  // Named copies: a lambda cannot capture a structured binding in every compiler we build with.
  for (const auto& entry : operations) {
    const TMSIOperation op = std::get<1>(entry);
    // The operation is captured by value, as the table is gone when the command runs. For the
    // first entry the message starts "Union: nothing changed".
    on(std::get<0>(entry), [op](F& f) { f.Selection().ContoursOperation(op); },
       [op](G& g) { g.Selection().ContoursOperation(op); },
       QStringLiteral("%1: nothing changed; the selected contours do not overlap.")
           .arg(QLatin1String(std::get<2>(entry))));
  }
  on("acGlyphOptimizeContours", [](F& f) { f.Selection().OptimizeContours(); },
     [](G& g) { g.Selection().OptimizeContours(); },
     QStringLiteral("Optimize Contours: nothing to optimize in the selected outlines."));
  // One pass per target curve type. The overview takes the enumerator itself, while the glyph
  // window's command takes a number, 1 for cubic and 0 for quadratic.
  for (TBezierCurve curve : {TBezierCurve::bcCubicCFF, TBezierCurve::bcQuadraticTTF}) {
    const bool cubic = curve == TBezierCurve::bcCubicCFF;
    on(cubic ? "acGlyphConvertContoursCubic" : "acGlyphConvertContoursQuadratic",
       [curve](F& f) { f.Selection().SelectedGlyphsConvertGlyphOutlines(curve); },
       [cubic](G& g) { TGlyphFrameCommands(g).ConvertGlyphOutlines(cubic ? 1 : 0); },
       cubic ? QStringLiteral("Convert to Cubic: nothing to convert; no selected outline has quadratic curves.")
             : QStringLiteral("Convert to Quadratic: nothing to convert; no selected outline has cubic curves."));
  }
  on("acGlyphChangeDirection", {}, [](G& g) { TGlyphFrameCommands(g).ChangeSelectedContoursDirection(); },
     QStringLiteral("Change Contour Direction: no contour is selected."));
  on("acGlyphCurveOn", {}, [](G& g) { TGlyphFrameCommands(g).ChangeSelectedPointsCurveKind(1); });
  on("acGlyphCurveOff", {}, [](G& g) { TGlyphFrameCommands(g).ChangeSelectedPointsCurveKind(0); });
  on("acGlyphInsertPoints", {}, [](G& g) { TGlyphFrameCommands(g).AddSelectedPoints(); });
  on("acGlyphInsertComponent",
     [this](F& f) {
       // A named local, so that it lasts until the command returns; an unnamed temporary would be
       // destroyed before the command starts.
       TBusyBracket busy(*this);
       f.AddCompositeGlyphMember();
     },
     [this](G& g) {
       TBusyBracket busy(*this);
       TGlyphFrameCommands(g).AddCompositeGlyphMember();
     });
  on("acGlyphCustomFormula", [](F& f) { f.Selection().CustomFormula(); }, [](G& g) { TGlyphFrameCommands(g).CustomFormula(); });
  on("acToolsImportImage",
     [this](F& f) {
       TBusyBracket busy(*this);
       f.Selection().ImportImage();
     },
     [this](G& g) {
       TBusyBracket busy(*this);
       TGlyphFrameCommands(g).ImportImage();
     });
  // Not installed through the helper above, because the dialog has to come first and the window is
  // chosen after it.
  InstallHandler(QStringLiteral("acGlyphRoundCorners"), [this] { RoundCorners(); });
  const std::pair<const char*, TCompleteCompositesAction> kinds[] = {
      {"acGlyphCompositesAuto", TCompleteCompositesAction::ccAuto},
      {"acGlyphCompositesAnchor", TCompleteCompositesAction::ccAnchorBased},
      {"acGlyphCompositesAnchorEx", TCompleteCompositesAction::ccAnchorBasedReposition},
      {"acGlyphCompositesCC", TCompleteCompositesAction::ccCompositeData}};
  for (const auto& [name, entryKind] : kinds) {
    const auto kind = entryKind;
    // Run as a command, the kind applies this once: the setting that the split button goes by is
    // left as it is.
    InstallHandler(QString::fromLatin1(name), [this, kind] { CompleteComposites(kind); });
  }

  // The split button remembers the kind last chosen from its menu.
  QToolBar* glyphBar = fToolBars[QStringLiteral("tbGlyph")];
  auto* complete = new QToolButton(glyphBar);
  complete->setObjectName(QStringLiteral("btnCompleteComposites"));
  complete->setText(QStringLiteral("Complete Composites"));
  // In this mode the arrow opens the menu, and a click on the rest of the button emits clicked,
  // which runs the remembered kind.
  complete->setPopupMode(QToolButton::MenuButtonPopup);
  // The button is given as parent because setMenu does not take ownership; the parent is what
  // deletes the menu.
  auto* completeMenu = new QMenu(complete);
  completeMenu->setObjectName(QStringLiteral("pmCompleteComposites"));
  // Each item is the kind of its command, with its hint; the one the
  // setting names is marked, and the button takes its hint.
  const std::pair<const char*, int32_t> items[] = {{"acGlyphCompositesAuto", 1},
                                                   {"acGlyphCompositesAnchor", 2},
                                                   {"acGlyphCompositesAnchorEx", 3},
                                                   {"acGlyphCompositesCC", 4}};
  for (const auto& [command, entrySetting] : items) {
    const int32_t setting = entrySetting;
    // Text and hint are copied once, so the command must have both by now, and a later change to
    // them would not reach the item.
    const QAction* kind = Action(QString::fromLatin1(command));
    QAction* item = completeMenu->addAction(kind->text());
    item->setObjectName(QStringLiteral("miCompleteComposites%1").arg(setting));
    item->setStatusTip(kind->statusTip());
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, setting] {
      // Stored before the run, so the button repeats this choice from now on. The third item
      // stores 3, which maps to ccAnchorBasedReposition here and again at the next click on the
      // button.
      AppSettings().CompleteCompositesAction = setting;
      CompleteComposites(CompleteCompositesKind(setting));
    });
  }
  complete->setMenu(completeMenu);
  // The setting is read at the click, not captured here, otherwise the button would stay with the
  // kind in force at installation.
  connect(complete, &QToolButton::clicked, this, [this] { CompleteComposites(CompleteCompositesKind(AppSettings().CompleteCompositesAction)); });
  glyphBar->addWidget(complete);
  // Entered under its object name, the key by which code elsewhere can find the button. Names must
  // differ, since a second button of the same name would take over the entry.
  fCmd->Buttons[complete->objectName()] = complete;

  // Transform, order and alignment buttons of the glyph window.
  QToolBar* alignBar = fToolBars[QStringLiteral("tbAlignment")];
  // A selection already as the button would make it (aligned, symmetric,
  // smooth) takes no step: the status bar says so.
  auto button = [this](QToolBar* aBar, const char* aName, const QString& aCaption, std::function<void(G&)> aRun,
                       const QString& aTitle = QString()) {
    auto* b = new QToolButton(aBar);
    b->setObjectName(QString::fromLatin1(aName));
    b->setText(aCaption);
    b->setToolTip(aCaption);
    aBar->addWidget(b);
    fCmd->Buttons[b->objectName()] = b;
    // The title stands in for captions too short to read in a message: the button "SA" reports as
    // "Force Smooth and Align", while "Flip", which has no title, reports under its caption.
    const QString why = QStringLiteral("%1: nothing to change; the selection is as it would make it already.")
                            .arg(aTitle.isEmpty() ? aCaption : aTitle);
    connect(b, &QToolButton::clicked, this, [this, aRun, why] {
      // The window is looked up at the click. With no glyph window active, or while fAvailable is
      // false, the click is ignored without a message.
      TFrameGlyph* g = ActiveWindow().Glyph;
      if (g == nullptr || !fAvailable) return;
      RunOrSayWhy([&] { aRun(*g); }, why);
    });
  };
  button(alignBar, "btnFlip", QStringLiteral("Flip"), [](G& g) { g.ControllerGlyph().TransformFlip(); });
  button(alignBar, "btnMirror", QStringLiteral("Mirror"), [](G& g) { g.ControllerGlyph().TransformMirror(); });
  // Positive angles turn left, so the right turn is the same call with the sign reversed.
  button(alignBar, "btnRotateLeft", QStringLiteral("Rotate Left"), [](G& g) { g.ControllerGlyph().RotateSelection(90); });
  button(alignBar, "btnRotateRight", QStringLiteral("Rotate Right"), [](G& g) { g.ControllerGlyph().RotateSelection(-90); });
  const std::pair<const char*, const char*> aligns[] = {{"btnAlignLeft", "Align Left"},     {"btnAlignCenter", "Align Center"},
                                                        {"btnAlignRight", "Align Right"},   {"btnAlignTop", "Align Top"},
                                                        {"btnAlignMiddle", "Align Middle"}, {"btnAlignBottom", "Align Bottom"}};
  // The index is cast straight to the enumeration, so the table must list the buttons in the order
  // of the TAlignAction values. At i = 3, "btnAlignTop" gets the action with the value 3;
  // reordering either side alone would give buttons the wrong action.
  for (int i = 0; i < 6; ++i) {
    const auto action = static_cast<TAlignAction>(i);
    button(alignBar, aligns[i].first, QString::fromLatin1(aligns[i].second),
           [action](G& g) { TGlyphFrameCommands(g).ActionAlign(action); });
  }
  // Buttons appear in the order they are added, so starting with false puts the horizontal one
  // first.
  for (bool vertical : {false, true}) {
    const auto action = vertical ? TDistributeAction::daVertically : TDistributeAction::daHorizontally;
    button(alignBar, vertical ? "btnDistributeVertically" : "btnDistributeHorizontally",
           vertical ? QStringLiteral("Distribute Vertically") : QStringLiteral("Distribute Horizontally"),
           [action](G& g) { TGlyphFrameCommands(g).ActionDistribute(action); });
  }
  const std::pair<const char*, const char*> orders[] = {{"btnBringToFront", "Bring to Front"},
                                                        {"btnSendToBack", "Send to Back"},
                                                        {"btnBringForward", "Bring Forward"},
                                                        {"btnSendBackward", "Send Back"}};
  // Here too the position in the table is the enumeration's value, so the rows have to keep the
  // order of TOrderAction.
  for (int i = 0; i < 4; ++i) {
    const auto action = static_cast<TOrderAction>(i);
    button(alignBar, orders[i].first, QString::fromLatin1(orders[i].second),
           [action](G& g) { g.ControllerGlyph().ActionOrder(action); });
  }
  // The point tools.
  QToolBar* glyphTools = fToolBars[QStringLiteral("tbGlyph")];
  // Each row holds the object name, the short caption and the full title for the message. This is
  // the same toolbar as the split button's, so these buttons follow it.
  const std::tuple<const char*, const char*, const char*> forces[] = {
      {"btnPointsForceAlign", "SA", "Force Smooth and Align"},
      {"btnPointsForceG1", "S", "Force Smooth"},
      {"btnPointsForceHarmonize", "H", "Harmonize"},
      {"btnPointsForceRound", "R", "Round"}};
  // Paired with the rows above by index: row 2, "H", runs SelectedPointsHarmonize. A new tool
  // needs an entry at the same place in both tables and a higher loop bound.
  const std::function<void(TGlyphFrameCommands&)> forceRuns[] = {
      [](TGlyphFrameCommands& c) { c.SelectedPointsForceAlign(); }, [](TGlyphFrameCommands& c) { c.SelectedPointsForceG1(); },
      [](TGlyphFrameCommands& c) { c.SelectedPointsHarmonize(); }, [](TGlyphFrameCommands& c) { c.SelectedPointsRound(); }};
  for (int i = 0; i < 4; ++i) {
    // Copied out of the array, then into the handler, because the array ends with this method and
    // the clicks come later.
    auto run = forceRuns[i];
    button(
        glyphTools, std::get<0>(forces[i]), QString::fromLatin1(std::get<1>(forces[i])),
        [run](G& g) {
          // Needs a name: the run functions take a non-const reference, which cannot bind to a
          // temporary.
          TGlyphFrameCommands commands(g);
          run(commands);
        },
        QString::fromLatin1(std::get<2>(forces[i])));
  }
}

}  // namespace qm
