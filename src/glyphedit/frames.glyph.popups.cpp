/*
 * Builds the glyph window's four context menus once and refreshes their enabled, checked and
 * visible states whenever one that needs it is about to show. Menu entries live in a map from
 * object name to action, and the popup handlers reach them by that name rather than through member
 * pointers. A right click or menu key enters at ShowContextMenu, which picks a menu from the
 * controller's mode and passes it to Open; Open stores the click position, and the chosen entry
 * later runs its command through Run. Run reports exceptions and, for commands given a reason
 * text, tells the user when nothing changed.
 */
#include "glyphedit/frames.glyph.popups.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <utility>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/smarttext.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/utils.exceptionhandler.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/controller.glyph.states.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "uicommon/artworkpropertiesdialog.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Tests a closed range of enum values, so a user defined contour mode must be declared between the
// First and Last markers to count as one here.
bool IsUserDefinedContourMode(TGlyphMode aMode) {
  return aMode >= TGlyphMode::GM_UserDefinedContour_First && aMode <= TGlyphMode::GM_UserDefinedContour_Last;
}

}  // namespace

// The frame is the QObject parent and also supplies the controller and font manager. fCommands has
// to exist before the Build calls in the body, since they dereference it to bind the menu entries.
TGlyphPopupMenus::TGlyphPopupMenus(TFrameGlyph& aFrame)
    : QObject(&aFrame), fFrame(aFrame), fCommands(std::make_unique<TGlyphFrameCommands>(aFrame)) {
  BuildElements();
  BuildColor();
  BuildArtwork();
  BuildTextTool();
}

TGlyphPopupMenus::~TGlyphPopupMenus() {
  // The menus are created without a parent widget, so Qt would not delete them along with this
  // object. Deleting one takes its submenus and actions with it. This happens in the destructor
  // body, while fCommands, which the entries' lambdas refer to, is still alive.
  for (QMenu* m : {pmElements, pmColor, pmArtwork, pmTextTool}) delete m;
}

// Gives null for a name that was never registered. The popup handlers use the result without
// testing it, so a name they mention must match one passed to Add or Sub, or set in the tag loop,
// exactly.
QAction* TGlyphPopupMenus::Item(const QString& aName) const { return fItems.value(aName, nullptr); }

// Runs a command and detects whether it did anything by comparing the undo store before and after:
// the pair of step count and newest group address stays equal only if no step was recorded. It
// also wraps the aboutToShow handlers, which pass no reason and so use just the exception
// handling.
void TGlyphPopupMenus::Run(const std::function<void()>& aRun, const QString& aWhy) {
  // The store keeps a bounded number of steps: the newest step's group
  // tells a new step at the bound too.
  auto state = [this] {
    TbvcUndoRedoRepeatStreamer& store = fFrame.FontManager().UndoRedoRepeat();
    // With nothing to undo there is no newest group to take the address of, so a fixed pair stands
    // for the empty store. A first step then turns 0 and null into 1 and a real address, which
    // compares as different.
    if (!store.CanUndo()) return std::pair<int32_t, const void*>(0, nullptr);
    return std::pair<int32_t, const void*>(store.UndoCount(), &store.LastUndoGroup());
  };
  // A command's failure is reported and never crosses the event loop.
  try {
    const auto before = state();
    aRun();
    // An empty reason skips the comparison, which suits commands where an unchanged undo store
    // needs no explanation. If the command throws, control goes to the handler below and this
    // message is not shown as well.
    if (!aWhy.isEmpty() && state() == before && fFrame.OnCommandStatus) fFrame.OnCommandStatus(fFrame, aWhy);
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
}

// Creates an entry, registers it under its object name and routes its trigger through Run. Names
// have to be unique across all the menus, because a second insert under the same name replaces the
// first in the map and the popup handlers would then update the wrong action. The returned action
// lets callers chain a status tip or a check mark.
QAction* TGlyphPopupMenus::Add(QMenu* aMenu, const char* aName, const QString& aCaption, std::function<void()> aRun,
                               const QString& aWhy) {
  QAction* action = aMenu->addAction(aCaption);
  action->setObjectName(QString::fromLatin1(aName));
  // The command and reason are copied into the lambda, so they outlive the caller's temporaries.
  // An entry without a command gets no connection and is remembered for DisableUnwired to grey
  // out.
  if (aRun)
    connect(action, &QAction::triggered, this, [this, aRun, aWhy] { Run(aRun, aWhy); });
  else
    fUnwired.push_back(action);
  fItems.insert(action->objectName(), action);
  return action;
}

// Registers the submenu's own action, the row shown in the parent menu, so Item and the visibility
// lists act on the whole submenu at once. The QMenu is returned separately for adding entries to
// it.
QMenu* TGlyphPopupMenus::Sub(QMenu* aMenu, const char* aName, const QString& aCaption) {
  QMenu* sub = aMenu->addMenu(aCaption);
  sub->setObjectName(QString::fromLatin1(aName));
  sub->menuAction()->setObjectName(QString::fromLatin1(aName));
  fItems.insert(sub->objectName(), sub->menuAction());
  return sub;
}

// ---- pmElements

void TGlyphPopupMenus::BuildElements() {
  // No parent is given, so the destructor owns this menu. Items are appended in display order,
  // which makes the order of the statements below the order on screen.
  pmElements = new QMenu();
  pmElements->setObjectName(QStringLiteral("pmElements"));
  QMenu* m = pmElements;
  // The lambdas capture these two references by reference, which stays valid after this method
  // returns because they name the command object and the frame's controller, not locals. Both
  // objects must therefore outlive the menu.
  TGlyphFrameCommands& cmd = *fCommands;
  TControllerGlyph& c = fFrame.ControllerGlyph();
  Add(m, "miContoursNew", QStringLiteral("Ne&w Contour..."), [&c] { c.NewUserDefinedContour(); });
  Add(m, "miContoursColorize", QStringLiteral("Colori&ze"), [&cmd] { cmd.Colorize(); });
  Add(m, "miContoursDelete", QStringLiteral("&Delete"), [&c] { c.DeleteSelection(); });
  m->addSeparator();
  // Items put in fElementModeItems are shown only in element selection mode. For submenus such as
  // Join and Order the menu's action goes in, which hides the entries beneath it too.
  fElementModeItems.push_back(
      Add(m, "miContoursChangeDirection", QStringLiteral("Chang&e Direction"), [&cmd] { cmd.ChangeSelectedContoursDirection(); }));
  fElementModeItems.push_back(Add(m, "miContoursSplitSelfintersecting", QStringLiteral("&Split Self Intersecting"),
                                  [&cmd] { cmd.SplitSelfIntersecting(); },
                                  QStringLiteral("Split Self Intersecting: nothing to split; no selected contour "
                                                 "crosses itself.")));
  QMenu* join = Sub(m, "miContoursJoin", QStringLiteral("&Join Contours"));
  fElementModeItems.push_back(join->menuAction());
  // As the Glyph menu's Merge, Intersect and Exclusion say it.
  auto apart = [](const char* aOperation) {
    return QStringLiteral("%1: nothing changed; the selected contours do not overlap.").arg(QLatin1String(aOperation));
  };
  // The number selects the operation: 0 for union, 1 for intersection, 2 for exclusion. It must
  // agree with the caption and with the name given to the reason text, as nothing else ties them
  // together.
  Add(join, "miContoursJoinUnion", QStringLiteral("&Union"), [&cmd] { cmd.ContoursOperation(0); }, apart("Union"))
      ->setStatusTip(QStringLiteral("Get union of contours"));
  Add(join, "miContoursJoinIntersection", QStringLiteral("&Intersection"), [&cmd] { cmd.ContoursOperation(1); },
      apart("Intersection"))
      ->setStatusTip(QStringLiteral("Get intersection of contours"));
  Add(join, "miContoursJoinExclusion", QStringLiteral("&Exclusion"), [&cmd] { cmd.ContoursOperation(2); },
      apart("Exclusion"))
      ->setStatusTip(QStringLiteral("Get exclusion of contours"));
  QMenu* order = Sub(m, "miContoursOrder", QStringLiteral("&Order"));
  fElementModeItems.push_back(order->menuAction());
  Add(order, "miOrderBringToFront", QStringLiteral("Bring to Fron&t"), [&c] { c.ActionOrder(TOrderAction::oaBringToFront); });
  Add(order, "miOrderSendToBack", QStringLiteral("Send to Bac&k"), [&c] { c.ActionOrder(TOrderAction::oaSendToBack); });
  Add(order, "miOrderBringForward", QStringLiteral("Bring &Forward"), [&c] { c.ActionOrder(TOrderAction::oaBringForward); });
  Add(order, "miOrderSendBackward", QStringLiteral("Send &Backward"), [&c] { c.ActionOrder(TOrderAction::oaSendBackward); });
  QMenu* align = Sub(m, "miContoursAlignOrDistribute", QStringLiteral("Align or Distri&bute"));
  // The position in this table is the action: the loop below casts the index to TAlignAction. The
  // rows, the hints and the enum must keep the same order, and the loop bound of 6 must match the
  // number of rows.
  const std::pair<const char*, const char*> kAlign[] = {
      {"miAlignLeft", "Align &Left"},  {"miAlignCenter", "Align &Center"}, {"miAlignRight", "Align &Right"},
      {"miAlignTop", "Align &Top"},    {"miAlignMiddle", "Align &Middle"}, {"miAlignBottom", "Align &Bottom"}};
  const char* kAlignHints[] = {"Align left", "Align center", "Align right", "Align top", "Align middle", "Align bottom"};
  // As the alignment toolbar's buttons say it.
  auto already = [](const QString& aCaption) {
    return QStringLiteral("%1: nothing to change; the selection is as it would make it already.")
        .arg(QString(aCaption).remove(QLatin1Char('&')));
  };
  // For i = 0 the entry is miAlignLeft, runs TAlignAction 0 and has the caption "Align &Left". The
  // reason drops the mnemonic mark and reads "Align Left: nothing to change; ...". The index is
  // captured by value, so each entry keeps its own.
  for (int i = 0; i < 6; ++i)
    Add(align, kAlign[i].first, QString::fromLatin1(kAlign[i].second),
        [&cmd, i] { cmd.ActionAlign(static_cast<TAlignAction>(i)); }, already(QString::fromLatin1(kAlign[i].second)))
        ->setStatusTip(QString::fromLatin1(kAlignHints[i]));
  align->addSeparator();
  Add(align, "miDistributeHorizontally", QStringLiteral("Distribute &Horizontally"),
      [&cmd] { cmd.ActionDistribute(TDistributeAction::daHorizontally); }, already(QStringLiteral("Distribute Horizontally")))
      ->setStatusTip(QStringLiteral("Distribute horizontally"));
  Add(align, "miDistributeVertically", QStringLiteral("Distribute &Vertically"),
      [&cmd] { cmd.ActionDistribute(TDistributeAction::daVertically); }, already(QStringLiteral("Distribute Vertically")))
      ->setStatusTip(QStringLiteral("Distribute vertically"));
  QMenu* convert = Sub(m, "miContoursConvert", QStringLiteral("Con&vert"));
  Add(convert, "miConvertQuadratic", QStringLiteral("Convert to &Quadratic (TrueType based Outlines)"),
      [&cmd] { cmd.ConvertGlyphOutlines(0); });
  Add(convert, "miConvertCubic", QStringLiteral("Convert to &Cubic (CFF based Outlines)"),
      [&cmd] { cmd.ConvertGlyphOutlines(1); });
  Add(m, "miContoursToggleOpenContour", QStringLiteral("Toggle Open Contour(s)"), [&cmd] { cmd.ToggleOpenContours(); });
  fElementModeItems.push_back(Add(m, "miContoursMask", QStringLiteral("&Mask"), [&cmd] { cmd.ToggleMask(); }));
  fElementModeItems.push_back(Add(m, "miContoursStroke", QStringLiteral("Str&oke"), [&cmd] { cmd.ToggleStroke(); }));
  // Qt flips the mark of a checkable action when it is triggered, whatever the command then does.
  // ElementsPopup sets the mark again from the selection at the next opening, so the mark is a
  // display and not the source of the state.
  Item(QStringLiteral("miContoursMask"))->setCheckable(true);
  Item(QStringLiteral("miContoursStroke"))->setCheckable(true);
  fElementModeItems.push_back(
      Add(m, "miContoursDecomposeMask", QStringLiteral("Decompose &with Mask"), [&cmd] { cmd.DecomposeMask(); }));
  fElementModeItems.push_back(
      Add(m, "miContoursDecomposeStroke", QStringLiteral("Decompose &Stroke"), [&cmd] { cmd.DecomposeStroke(); }));
  m->addSeparator();
  Add(m, "miContoursCut", QStringLiteral("Cu&t"), [&cmd] { cmd.CutSelection(); });
  Add(m, "miContoursCopy", QStringLiteral("&Copy"), [&cmd] { cmd.CopySelection(); });
  Add(m, "miContoursPaste", QStringLiteral("&Paste"), [&cmd] { cmd.PasteSelection(); });
  m->addSeparator();
  Add(m, "miContoursUsedBy", QStringLiteral("Used B&y..."), [&cmd] { cmd.UsedBy(); });
  // Captures this and reads the position when the entry is triggered, so the anchor goes where the
  // latest Open recorded the click. Capturing the position itself would freeze the value it had
  // when the menu was built.
  Add(m, "acAddAnchor", QStringLiteral("Add A&nchor..."), [this, &cmd] { cmd.AddAnchorAt(fPopupPositionInUnits); })
      ->setStatusTip(QStringLiteral("Add an anchor at the current position"));
  fTagMenu = Sub(m, "miContoursGlyphTag", QStringLiteral("T&ag"));
  const QString tagged = QStringLiteral("Tag: nothing to change; the glyph is tagged so already.");
  QAction* none = Add(fTagMenu, "miTagNone", QStringLiteral("(None)"), [&cmd] { cmd.GlyphTag(-1); }, tagged);
  // TagPopup reads the data of each non-separator action as a tag index. An action without data
  // would read as 0 and be treated as the first tag, renamed and perhaps checked, so the two fixed
  // entries carry -1 instead.
  none->setData(-1);
  none->setCheckable(true);
  // Kept as the insertion point for the loop below. Inserting each tag before it gives the order
  // (None), tags 0 to 4, separator, Custom.
  QAction* before = fTagMenu->addSeparator();
  QAction* custom = Add(fTagMenu, "miTagCustom", QStringLiteral("Custom..."), [&cmd] { cmd.GlyphTagCustom(); });
  custom->setData(-1);
  custom->setStatusTip(QStringLiteral("Set a custom color"));
  for (int tag = 0; tag < 5; ++tag) {
    // These items need a fixed position in the menu, which Add cannot give, so the loop repeats
    // what Add does: object name, Run with a reason, and entry in the map. The text is a
    // placeholder until TagPopup fills in the description from the settings.
    auto* item = new QAction(QStringLiteral("Tag"), fTagMenu);
    item->setObjectName(QStringLiteral("miTag%1").arg(tag));
    item->setData(tag);
    item->setCheckable(true);
    // Tags count from 0 and keys from 1, so tag 0 gets Ctrl+1 and tag 4 gets Ctrl+5.
    item->setShortcut(QKeySequence(QStringLiteral("CTRL+") + QString::number(tag + 1)));
    // The window runs Ctrl+1..5 while it has the focus.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(item, &QAction::triggered, this, [this, tag, tagged] { Run([this, tag] { fCommands->GlyphTag(tag); }, tagged); });
    fTagMenu->insertAction(before, item);
    // A shortcut with this context fires for the widgets the action has been added to. Adding it
    // to the frame as well as the menu makes the keys work while the menu is closed and the focus
    // is in the frame or one of its children.
    fFrame.addAction(item);
    fTagItems.push_back(item);
    fItems.insert(item->objectName(), item);
  }
  connect(fTagMenu, &QMenu::aboutToShow, this, [this] { TagPopup(); });
  // The follow-up message is separate from Run's reason text: it concerns whether the guidelines
  // can be seen, not whether the command changed something. The visibility is read at the time of
  // the click.
  Add(m, "miContoursAddBoundingGuidelines", QStringLiteral("Add Bounding &Guidelines"), [this, &cmd, &c] {
    cmd.AddBoundingGuidelines();
    // Added to the project's guidelines, which the window may be hiding.
    if (!c.FontManager().Project().GuideLines().ShowGuideLines() && fFrame.OnCommandStatus)
      fFrame.OnCommandStatus(fFrame, QStringLiteral("Add Bounding Guidelines: the guidelines are hidden; View > Show "
                                                    "Guidelines shows them."));
  });
  Add(m, "miContoursImportImage", QStringLiteral("&Import Image..."), [&cmd] { cmd.ImportImage(); });
  m->addSeparator();
  // Shown only in point selection mode. For the curve kind, 1 means on curve and 0 off curve. The
  // names given to the reason text are chosen separately from the captions, so Smooth Curves
  // reports itself as "Force Smooth".
  fPointModeItems = {
      Add(m, "miPointsAdd", QStringLiteral("&Add Points"), [&cmd] { cmd.AddSelectedPoints(); }),
      Add(m, "miPointsOnCurve", QStringLiteral("&On Curve"), [&cmd] { cmd.ChangeSelectedPointsCurveKind(1); },
          already(QStringLiteral("On Curve"))),
      Add(m, "miPointsOffCurve", QStringLiteral("O&ff Curve"), [&cmd] { cmd.ChangeSelectedPointsCurveKind(0); },
          already(QStringLiteral("Off Curve"))),
      Add(m, "miPointsExtendCorner", QStringLiteral("&Extend Corner"), [&cmd] { cmd.ExtendCorner(); }),
      Add(m, "miPointsAddOverlap", QStringLiteral("Add Overlap"), [&cmd] { cmd.AddOverlap(); }),
      Add(m, "miPointsSmoothCurve", QStringLiteral("&Smooth Curves"), [&cmd] { cmd.SelectedPointsForceG1(); },
          already(QStringLiteral("Force Smooth"))),
      Add(m, "miPointsSmoothAndAlignCurve", QStringLiteral("Smooth and Align Cur&ves"),
          [&cmd] { cmd.SelectedPointsForceAlign(); }, already(QStringLiteral("Force Smooth and Align"))),
      Add(m, "miPointsRoundCoordinates", QStringLiteral("Round &XY Coordinates"), [&cmd] { cmd.SelectedPointsRound(); },
          already(QStringLiteral("Round"))),
      Add(m, "miPointsJoin", QStringLiteral("&Join Contours"), [&cmd] { cmd.JoinPoints(); }),
      Add(m, "miPointsSplit", QStringLiteral("Sp&lit Contour"), [&cmd] { cmd.SplitPoints(); }),
      Add(m, "miPointsFirstPoint", QStringLiteral("First Point"), [&cmd] { cmd.SetFirstPoint(); })};
  // Left out of fPointModeItems because ElementsPopup shows this submenu in element mode as well
  // as point mode.
  fDecorationMenu = Sub(m, "miPointsDecoration", QStringLiteral("Path Decoration"));
  Add(fDecorationMenu, "miDecorationAddCorner", QStringLiteral("Add Corner Component..."),
      [&c] { c.AddPathDecoration(TPathDecorationType::pdCorner); });
  Add(fDecorationMenu, "miDecorationAddCap", QStringLiteral("Add Cap Component..."),
      [&c] { c.AddPathDecoration(TPathDecorationType::pdCap); });
  Add(fDecorationMenu, "miDecorationRemove", QStringLiteral("Remove Decoration"), [&c] { c.RemovePathDecoration(); });
  Add(fDecorationMenu, "miDecorationDecompose", QStringLiteral("Decompose &Corner"), [&cmd] { cmd.DecomposeCorner(); });
  Add(fDecorationMenu, "miDecorationGoToSource", QStringLiteral("Go to Source Glyph"),
      [&c] { c.GoToPathDecorationSource(); });
  // The submenu computes its own states as it opens, so ElementsPopup sets only the visibility of
  // its row. DisableUnwired comes last here too, since DecorationPopup may enable entries by name.
  connect(fDecorationMenu, &QMenu::aboutToShow, this, [this] { Run([this] { DecorationPopup(); DisableUnwired(); }); });
  m->addSeparator();
  Add(m, "miGlyphsAdd", QStringLiteral("&Add Component..."), [&cmd] { cmd.AddCompositeGlyphMember(); });
  Add(m, "miGlyphsReplace", QStringLiteral("R&eplace Component..."), [&cmd] { cmd.ReplaceComponent(); });
  Add(m, "acDecomposeComponents", QStringLiteral("Decompose Components"), [&cmd] { cmd.DecomposeComponents(); });
  Add(m, "acTurnIntoComponent", QStringLiteral("Turn into Component..."), [&cmd] { cmd.TurnIntoComponent(); });
  QMenu* attach = Sub(m, "miGlyphsAutoAttach", QStringLiteral("A&uto Attach"));
  const QString attached = QStringLiteral("Auto Attach: nothing to change; the glyph attaches so already.");
  // Enable and Disable are two independent checkable actions with no action group between them.
  // ElementsPopup sets both marks from the glyph, which is what keeps them from being checked
  // together when the menu opens.
  Add(attach, "miAutoAttachEnable", QStringLiteral("&Enable"), [&cmd] { cmd.AutoAttach(true); }, attached)
      ->setCheckable(true);
  Add(attach, "miAutoAttachDisable", QStringLiteral("&Disable"), [&cmd] { cmd.AutoAttach(false); }, attached)
      ->setCheckable(true);
  fPlacementMenu = Sub(m, "miGlyphsPlacement", QStringLiteral("&Placement"));
  fPlacementMenu->menuAction()->setStatusTip(QStringLiteral("Placement mode is used when Auto Attach is enabled"));
  Add(fPlacementMenu, "miPlacementAutomatic", QStringLiteral("&Automatic"),
      [&cmd] { cmd.MemberPlacement(TMemberPlacement::mpAutomatic); })
      ->setCheckable(true);
  Add(fPlacementMenu, "miPlacementAutomaticHorizontal", QStringLiteral("Automatic &Horizontal"),
      [&cmd] { cmd.MemberPlacement(TMemberPlacement::mpAutomaticHorizontal); })
      ->setCheckable(true);
  Add(fPlacementMenu, "miPlacementManual", QStringLiteral("&Manual"),
      [&cmd] { cmd.MemberPlacement(TMemberPlacement::mpManual); })
      ->setCheckable(true);
  // Enabling and check marks depend on all the selected components, so they are worked out when
  // the submenu opens rather than in ElementsPopup.
  connect(fPlacementMenu, &QMenu::aboutToShow, this, [this] { PlacementPopup(); });
  Add(m, "miGlyphsAddMembersToComp", QStringLiteral("&Add Components to Text"), [&cmd] { cmd.AddComponentsToText(); });
  Add(m, "miGlyphsOpenInNewWindow1", QStringLiteral("&Jump to Component"), [&c] { c.EditSelectedComponent(); });
  Add(m, "miGlyphsOpenInNewWindow2", QStringLiteral("Open in New &Window"), [&cmd] { cmd.OpenComponentInNewWindow(); });
  m->addSeparator();
  // The panel belongs to the frame's host, reached through an optional callback; without one the
  // click does nothing. The check mark comes from a second callback, queried in ElementsPopup.
  QAction* properties = Add(m, "miContoursGlyphProperties", QStringLiteral("Glyp&h Properties"), [this] {
    if (fFrame.OnToggleGlyphProperties) fFrame.OnToggleGlyphProperties(fFrame);
  });
  properties->setCheckable(true);
  // DisableUnwired has to follow ElementsPopup, which enables entries by name and would otherwise
  // switch an entry without a command back on.
  connect(pmElements, &QMenu::aboutToShow, this, [this] { Run([this] { ElementsPopup(); DisableUnwired(); }); });
}

// Recomputes the menu from the current selection at each opening, so commands need not update menu
// items themselves. Mode decides which items are visible, while the layer and selection decide
// which of those are enabled.
void TGlyphPopupMenus::ElementsPopup() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  // One snapshot serves the whole method, so related entries, such as the four order commands, are
  // decided from the same selection.
  const TGlyphWindowStates s = GlyphWindowStates(c);
  auto set = [this](const char* aName, bool aEnabled) { Item(QString::fromLatin1(aName))->setEnabled(aEnabled); };
  // Null when the controller has no valid glyph. The menu can still be filled then, as the later
  // uses of this pointer test it first.
  TGlyphContainer* glyph = c.ValidGlyph() ? c.GlyphContainer() : nullptr;
  // The menu opens outside the colour modes and the text tool: the layer's
  // master state is the outline's.
  set("miContoursNew", s.LayerIsMaster);
  set("miContoursColorize", glyph != nullptr && glyph->ColorGlyphs().IsEmpty());
  // The mode's items show on any layer; away from a master they are disabled.
  for (QAction* a : fElementModeItems) a->setVisible(s.Mode == TElementSelectionMode::smElement);
  set("miContoursChangeDirection", s.ChangeDirection);
  set("miContoursSplitSelfintersecting", s.LayerIsMaster);
  for (const char* n : {"miContoursJoinUnion", "miContoursJoinIntersection", "miContoursJoinExclusion"})
    set(n, s.LayerIsMaster);
  set("miOrderBringToFront", s.Front);
  set("miOrderSendToBack", s.Back);
  set("miOrderBringForward", s.Forward);
  set("miOrderSendBackward", s.Backward);
  for (const char* n : {"miAlignLeft", "miAlignCenter", "miAlignRight", "miAlignTop", "miAlignMiddle", "miAlignBottom"})
    set(n, s.Align);
  set("miDistributeHorizontally", s.Distribute);
  set("miDistributeVertically", s.Distribute);
  // As the Glyph menu's: contours of the other kind to convert.
  set("miConvertQuadratic", s.LayerIsMaster && fCommands->HasContoursToConvert(TBezierCurve::bcQuadraticTTF));
  set("miConvertCubic", s.LayerIsMaster && fCommands->HasContoursToConvert(TBezierCurve::bcCubicCFF));
  set("miContoursToggleOpenContour", s.LayerIsMaster && s.LayerHasPath);
  // As the overview's: a glyph that uses the glyph, or its selected components.
  set("miContoursUsedBy", fCommands->HasUsers());
  set("miContoursMask", s.Elements > 0);
  // The mark follows the first selected element. With a mask and a plain contour selected, it is
  // checked if the mask comes first and clear if the plain contour does. The count is tested so
  // that an empty selection shows no mark.
  Item(QStringLiteral("miContoursMask"))->setChecked(s.Elements > 0 && s.FirstIsMask);
  set("miContoursStroke", s.Elements > 0 && s.AnyPath);
  Item(QStringLiteral("miContoursStroke"))->setChecked(s.Elements > 0 && s.FirstIsStroked);
  set("miContoursDecomposeMask", s.Elements > 0 && s.LayerHasMask);
  set("miContoursDecomposeStroke", s.Elements > 0 && s.LayerHasStroke);
  set("miContoursCut", fCommands->CanCut());
  set("miContoursCopy", fCommands->CanCopy());
  set("miContoursDelete", c.CanDelete());
  set("miContoursPaste", fCommands->CanPaste());
  // Only with the anchor dialog installed: without it the command would do nothing.
  set("acAddAnchor", c.AnchorDialogs != nullptr && c.ValidGlyph() && c.BaseLayerInstance().Layer() != nullptr &&
                         c.BaseLayerInstance().Layer()->IsMaster());
  // As G adds them: the selected elements' box, the lines of one or two
  // points, else those of the one selected anchor.
  TPoint anchorAt;
  set("miContoursAddBoundingGuidelines",
      s.Elements > 0 || s.Points == 1 || s.Points == 2 ||
          (s.LayerIsMaster && s.Mode != TElementSelectionMode::smElement && c.SelectedAnchorPosition(anchorAt)));
  set("miContoursImportImage", s.LayerIsMaster);
  // Visibility is set for the group, enabling for each entry below. The minimum differs by
  // command: one selected point is enough for On Curve, while Add Overlap needs two.
  for (QAction* a : fPointModeItems) a->setVisible(s.Mode == TElementSelectionMode::smPoint);
  set("miPointsAdd", s.Points >= 1);
  set("miPointsOnCurve", s.Points >= 1);
  set("miPointsOffCurve", s.Points >= 1);
  set("miPointsExtendCorner", s.LayerIsMaster && c.CanExtendCorner());
  set("miPointsAddOverlap", s.Points >= 2);
  set("miPointsSmoothCurve", s.LayerIsMaster && s.PointMode);
  set("miPointsSmoothAndAlignCurve", s.LayerIsMaster && s.PointMode);
  set("miPointsRoundCoordinates", s.LayerIsMaster && s.PointMode);
  set("miPointsJoin", s.Joinable);
  set("miPointsSplit", s.Splittable);
  set("miPointsFirstPoint", s.Points >= 1 && c.CanSetFirstPoint());
  // Decorations can be reached from selected points or selected elements, so the row is hidden
  // only in the remaining selection modes.
  Item(QStringLiteral("miPointsDecoration"))
      ->setVisible(c.SelectionMode() == TElementSelectionMode::smPoint ||
                   c.SelectionMode() == TElementSelectionMode::smElement);
  // Both need the glyph picker.
  const bool picker = c.FontManager().HasGlyphMemberPicker();
  set("miGlyphsAdd", picker && s.LayerIsMaster);
  set("miGlyphsReplace", picker && s.OneComponent);
  set("acDecomposeComponents", s.LayerIsMaster && s.ComponentToDecompose);
  set("acTurnIntoComponent", s.Elements > 0);
  // Without a glyph both marks are cleared: the first through this value being false, the second
  // through its own null test. With a glyph exactly one of the two is checked.
  const bool autoAttach = glyph != nullptr && glyph->AutoAttach();
  Item(QStringLiteral("miAutoAttachEnable"))->setChecked(autoAttach);
  Item(QStringLiteral("miAutoAttachDisable"))->setChecked(glyph != nullptr && !autoAttach);
  set("miGlyphsAddMembersToComp", s.LayerHasComponent);
  set("miGlyphsOpenInNewWindow1", s.OneComponent);
  set("miGlyphsOpenInNewWindow2", s.OneComponent);
  Item(QStringLiteral("miContoursGlyphProperties"))
      ->setChecked(fFrame.GlyphPropertiesVisible && fFrame.GlyphPropertiesVisible(fFrame));
}

// Adding requires an on-curve point without a decoration and removing requires a decoration, so
// the two are never enabled together. With a cap on a master layer, Remove and Go to Source are
// enabled and Decompose Corner is not. Go to Source ignores the master condition because it only
// needs a decoration to follow.
void TGlyphPopupMenus::DecorationPopup() {
  const TGlyphFrameCommands::TDecorationAtSelection at = fCommands->DecorationAtSelection();
  const bool onCurve = at.OnCurve;
  const TPathDecoration* deco = at.Decoration;
  const bool master = at.Master;
  auto set = [this](const char* aName, bool aEnabled) { Item(QString::fromLatin1(aName))->setEnabled(aEnabled); };
  set("miDecorationAddCorner", onCurve && master && deco == nullptr);
  set("miDecorationAddCap", onCurve && master && deco == nullptr);
  set("miDecorationRemove", master && deco != nullptr);
  set("miDecorationDecompose", master && deco != nullptr && deco->DecorationType == TPathDecorationType::pdCorner);
  set("miDecorationGoToSource", deco != nullptr);
}

// Collects the placement of each selected component, then offers the modes if the glyph attaches
// automatically and checks one only when all the components agree.
void TGlyphPopupMenus::PlacementPopup() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  TBaseGlyphLayer* layer = c.ValidGlyph() ? c.ActiveLayer() : nullptr;
  std::vector<TMemberPlacement> placements;
  if (layer != nullptr) {
    TOutlineElements& elements = layer->Outline().Elements();
    // Selected elements that are not components are passed over, so a mixed selection is judged by
    // its components alone.
    for (const TElementSelectionItem& item : layer->Selection().ElementSelection()) {
      TOutlineComponent* component = nullptr;
      if (elements.ElementAsComponent(item.ElementIndex, component)) placements.push_back(component->Component().Placement());
    }
  }
  // A non-empty list implies the valid glyph tested above, which is why the container is read
  // without another null test. The order of the two operands matters for that.
  const bool enabled = !placements.empty() && c.GlyphContainer()->AutoAttach();
  // Starts false for an empty list, and the loop below can only clear it. That also keeps the
  // later use of front() from running on an empty vector. Two Manual components leave it true and
  // Manual gets the mark; one Manual and one Automatic clear it and no mode is marked.
  bool same = !placements.empty();
  for (TMemberPlacement p : placements) same &= p == placements.front();
  const std::pair<const char*, TMemberPlacement> kItems[] = {
      {"miPlacementAutomatic", TMemberPlacement::mpAutomatic},
      {"miPlacementAutomaticHorizontal", TMemberPlacement::mpAutomaticHorizontal},
      {"miPlacementManual", TMemberPlacement::mpManual}};
  for (const auto& [name, placement] : kItems) {
    QAction* a = Item(QString::fromLatin1(name));
    // Enabled and checked are independent: with Auto Attach off the entries are grey, yet a shared
    // placement still shows its mark.
    a->setEnabled(enabled);
    a->setChecked(same && placements.front() == placement);
  }
}

// Refreshes descriptions and marks as the submenu opens, since the tag settings may have changed
// since the last time. The mark reflects the active master layer's tag; with no master no tag item
// is checked.
void TGlyphPopupMenus::TagPopup() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  const TTagSettings& tags = fFrame.FontManager().FontContainer().Tags();
  TGlyphLayerMaster* master = c.ValidGlyph() ? c.ActiveLayerMaster() : nullptr;
  for (QAction* item : fTagMenu->actions()) {
    if (item->isSeparator()) continue;
    // The action's data, not its place in the menu, identifies the tag, so reordering the entries
    // does not disturb this.
    const int tag = item->data().toInt();
    if (tags.ValidIndex(tag)) {
      // In a menu text a single ampersand marks the next letter as a mnemonic. Unescaped, a
      // description such as "A&B" would lose its ampersand and show an underlined B.
      item->setText(EscapeAmpersands(tags.Items(tag)->TagDescription()));
      // The tag type is tested along with the index, so a tag that is not of the index type leaves
      // the numbered entries unchecked whatever its index field holds.
      item->setChecked(master != nullptr && master->TagObject().TagType() == TTagType::ttIndex &&
                       master->TagObject().TagIndex() == tag);
    } else {
      // An index the settings do not have loses its mark but keeps the text it had.
      item->setChecked(false);
    }
  }
}

// ---- colour layers

void TGlyphPopupMenus::BuildColor() {
  // Like the other top-level menus this one has no parent and is deleted by the destructor. Its
  // entries have their own names, such as miColorOrderSendToBack beside miOrderSendToBack, because
  // the menus share one name map.
  pmColor = new QMenu();
  pmColor->setObjectName(QStringLiteral("TBpmColor"));
  TGlyphFrameCommands& cmd = *fCommands;
  TControllerGlyph& c = fFrame.ControllerGlyph();
  Add(pmColor, "miColorAdd", QStringLiteral("&Add..."), [&cmd] { cmd.AddColorGlyphMember(); });
  QMenu* color = Sub(pmColor, "miColor", QStringLiteral("&Color"));
  Add(color, "miColorColorize", QStringLiteral("&Colorize"), [&cmd] { cmd.Colorize(); });
  Add(color, "miColorDecolorize", QStringLiteral("&Decolorize"), [&cmd] { cmd.Decolorize(); });
  Add(color, "miColorConvertToSVG", QStringLiteral("Convert COLR to SVG"), [&cmd] { cmd.ConvertCOLRToSVG(); });
  QMenu* svg = Sub(color, "miColorSVG", QStringLiteral("SVG"));
  Add(svg, "miColorSVGEdit", QStringLiteral("Edit SVG..."), [&cmd] { cmd.EditSVG(); });
  Add(svg, "miColorSVGLoad", QStringLiteral("Load SVG from File..."), [&cmd] { cmd.LoadSVGFromFile(); });
  Add(svg, "miColorSVGSave", QStringLiteral("Save SVG to File..."), [&cmd] { cmd.SaveSVGToFile(); });
  Add(pmColor, "miColorGlyphsDelete", QStringLiteral("&Delete"), [&c] { c.DeleteSelection(); });
  QMenu* order = Sub(pmColor, "miColorGlyphOrder", QStringLiteral("&Order"));
  Add(order, "miColorOrderBringToFront", QStringLiteral("Bring to Fron&t"),
      [&c] { c.ActionOrder(TOrderAction::oaBringToFront); });
  Add(order, "miColorOrderSendToBack", QStringLiteral("Send to Bac&k"), [&c] { c.ActionOrder(TOrderAction::oaSendToBack); });
  Add(order, "miColorOrderBringForward", QStringLiteral("Bring &Forward"),
      [&c] { c.ActionOrder(TOrderAction::oaBringForward); });
  Add(order, "miColorOrderSendBackward", QStringLiteral("Send &Backward"),
      [&c] { c.ActionOrder(TOrderAction::oaSendBackward); });
  // Run is called without a reason here, so a failure while filling the menu is reported and does
  // not reach Qt's event loop.
  connect(pmColor, &QMenu::aboutToShow, this, [this] { Run([this] { ColorPopup(); DisableUnwired(); }); });
}

// Colorize and Decolorize are opposites: a glyph without colour layers enables the first, one with
// them enables the second, and no glyph at all disables both.
void TGlyphPopupMenus::ColorPopup() {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  TGlyphContainer* glyph = c.ValidGlyph() ? c.GlyphContainer() : nullptr;
  TBaseGlyphLayer* layer = glyph != nullptr ? c.ActiveLayer() : nullptr;
  const bool hasColor = glyph != nullptr && !glyph->ColorGlyphs().IsEmpty();
  // The menu opens in a colour mode: the states' order is the colour layers'.
  const TGlyphWindowStates s = GlyphWindowStates(c);
  // The order states count only when there is an active layer. Each flag drives two entries: a
  // selection that cannot move further forward can be neither brought forward nor brought to the
  // front.
  const bool front = layer != nullptr && s.Front, back = layer != nullptr && s.Back;
  auto set = [this](const char* aName, bool aEnabled) { Item(QString::fromLatin1(aName))->setEnabled(aEnabled); };
  set("miColorOrderBringToFront", front);
  set("miColorOrderBringForward", front);
  set("miColorOrderSendToBack", back);
  set("miColorOrderSendBackward", back);
  set("miColorColorize", glyph != nullptr && !hasColor);
  set("miColorDecolorize", hasColor);
  set("miColorConvertToSVG", hasColor);
  set("miColorAdd", glyph != nullptr && c.FontManager().HasGlyphMemberPicker());
  set("miColorGlyphsDelete", c.CanDelete());
}

// ---- artwork and text tool

void TGlyphPopupMenus::BuildArtwork() {
  // The artwork commands go straight to the controller and act on its selected artwork item, so
  // this menu does not use fCommands.
  pmArtwork = new QMenu();
  pmArtwork->setObjectName(QStringLiteral("pmArtwork"));
  TControllerGlyph& c = fFrame.ControllerGlyph();
  Add(pmArtwork, "miArtworkHide", QStringLiteral("Hide Artwork"), [&c] { c.HideSelectedArtwork(); });
  Add(pmArtwork, "miArtworkLock", QStringLiteral("Lock Artwork"), [&c] { c.LockSelectedArtwork(); });
  pmArtwork->addSeparator();
  Add(pmArtwork, "miArtworkBringToFront", QStringLiteral("Bring to Front"),
      [&c] { c.OrderSelectedArtwork(TOrderAction::oaBringToFront); });
  Add(pmArtwork, "miArtworkBringForward", QStringLiteral("Bring Forward"),
      [&c] { c.OrderSelectedArtwork(TOrderAction::oaBringForward); });
  Add(pmArtwork, "miArtworkSendBackward", QStringLiteral("Send Backward"),
      [&c] { c.OrderSelectedArtwork(TOrderAction::oaSendBackward); });
  Add(pmArtwork, "miArtworkSendToBack", QStringLiteral("Send to Back"),
      [&c] { c.OrderSelectedArtwork(TOrderAction::oaSendToBack); });
  pmArtwork->addSeparator();
  Add(pmArtwork, "miArtworkProperties", QStringLiteral("Properties..."), [this, &c] {
    // The item is looked up at the time of the click, and a null result makes the entry do
    // nothing. The dialog gets the item itself, and the change is announced only when the dialog
    // reports true, so cancelling sends no notification.
    if (TReferenceArtworkItem* item = c.SelectedArtworkItem())
      if (ExecuteArtworkPropertiesDialog(&fFrame, *item)) c.NotifyArtworkChanged();
  });
  Add(pmArtwork, "miArtworkDelete", QStringLiteral("Delete"), [&c] { c.DeleteSelectedArtwork(); });
  connect(pmArtwork, &QMenu::aboutToShow, this, [this] { Run([this] { ArtworkPopup(); }); });
}

// With three items and the top one selected, first is true and last is false, so only the two
// backward commands are enabled. A lone item is both first and last, which disables all four; with
// nothing selected the any flag does the same.
void TGlyphPopupMenus::ArtworkPopup() {
  bool first = true, last = true;
  const bool any = fFrame.ControllerGlyph().SelectedArtworkSiblingInfo(first, last);
  // The first item is the one drawn on top.
  Item(QStringLiteral("miArtworkBringToFront"))->setEnabled(any && !first);
  Item(QStringLiteral("miArtworkBringForward"))->setEnabled(any && !first);
  Item(QStringLiteral("miArtworkSendBackward"))->setEnabled(any && !last);
  Item(QStringLiteral("miArtworkSendToBack"))->setEnabled(any && !last);
  for (const char* n : {"miArtworkHide", "miArtworkLock", "miArtworkProperties", "miArtworkDelete"})
    Item(QString::fromLatin1(n))->setEnabled(fFrame.ControllerGlyph().SelectedArtworkItem() != nullptr);
}

void TGlyphPopupMenus::BuildTextTool() {
  // This menu has no aboutToShow handler: its entries are not refreshed when it opens and keep the
  // state they were built with.
  pmTextTool = new QMenu();
  pmTextTool->setObjectName(QStringLiteral("pmTextTool"));
  TControllerGlyph& c = fFrame.ControllerGlyph();
  QAction* placeholder = Add(pmTextTool, "acTextToolAddPlaceholder", QStringLiteral("Add &Placeholder"), [&c] {
    c.SmartText().AddPlaceholder();
  });
  placeholder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  Add(pmTextTool, "acTextToolAddGlyphs", QStringLiteral("Add &Glyphs"), [&c] { c.TextToolAddGlyphs(); });
}

// ---- opening

void TGlyphPopupMenus::DisableUnwired() {
  // Must run after the handler that sets the states. The Elements, Decoration and Color menus call
  // it; the Artwork menu's handler does not, so an entry added there without a command would not
  // be greyed.
  for (QAction* a : fUnwired) a->setEnabled(false);
}

// Takes the same point twice: in canvas coordinates for the font position and in global ones for
// placing the menu. The position is stored before the menu shows, as Add Anchor reads it when
// triggered.
void TGlyphPopupMenus::Open(QMenu& aMenu, QPoint aCanvasPos, QPoint aGlobalPos) {
  fPopupPositionInUnits = fFrame.ScreenToFontCoordinate(TPointF{static_cast<float>(aCanvasPos.x()),
                                                                static_cast<float>(aCanvasPos.y())});
  fShown = &aMenu;
  // popup returns at once and does not wait for a choice, so the command runs later from the event
  // loop. The stored position stays in place until the next Open.
  aMenu.popup(aGlobalPos);
}

// ---- the frame's part

bool TFrameGlyph::InNormalMode() const { return fControllerGlyph->InNormalMode(); }

// Returns true when a menu was opened and false when the request was declined. The order of the
// tests matters: states in which the editor must not be disturbed are ruled out before the mode is
// changed.
bool TFrameGlyph::ShowContextMenu(QPoint aPos, bool aKeyboard) {
  TControllerGlyph& c = *fControllerGlyph;
  // No menu in the middle of a drag, a pen contour or a brush stroke.
  if (c.LeftMouseButtonDown()) return false;
  QPoint pos = aPos;
  // A request from the keyboard has no click of its own, so the given point is replaced by the
  // frame's cursor position.
  if (aKeyboard) pos = CursorPos();
  const QPoint global = fPaintBox->mapToGlobal(pos);
  // Handled before the glyph and layer tests, so the text tool's menu opens even when there is no
  // valid glyph or layer to edit.
  if (c.GlyphMode() == TGlyphMode::GM_TextToolStarted) {
    fPopups->Open(fPopups->TextTool(), pos, global);
    return true;
  }
  if (!c.ValidGlyph() || !c.ValidLayer()) return false;
  // Leaves before the mode reset below, which would otherwise end the contour or free drawing mode
  // just because the menu was requested.
  if (IsUserDefinedContourMode(c.GlyphMode()) || IsFreeDrawMode(c.GlyphMode())) return false;
  // Any other special mode is ended first, so the menu is chosen, and its states computed, after
  // the mode change.
  if (!c.InNormalMode()) c.SetGlyphMode(TGlyphMode::GM_None);
  // Artwork takes precedence over colour mode, and the Elements menu is what remains.
  // ElementsPopup and ColorPopup rely on this choice when they read the layer and order states as
  // those of the outline or of the colour layers.
  if (c.ArtworkContextActive())
    fPopups->Open(fPopups->Artwork(), pos, global);
  else if (c.InColorEditMode())
    fPopups->Open(fPopups->Color(), pos, global);
  else
    fPopups->Open(fPopups->Elements(), pos, global);
  return true;
}

}  // namespace qm
