// The font window's context menu, its own shortcuts, the category commands
// of the tree's popup and the drops of files.
#include <QAction>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

#include <utility>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.usedby.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "overview/missingglyphsfrm.h"
#include "uicommon/colordialog.h"
#include "uicommon/mainwindow.calls.h"

namespace qm {

namespace {

// Kept as the data of the (None) and Custom... entries. An action without data gives 0 through
// toInt, and TagMenuPopup would then take the entry for tag 0 and overwrite its caption.
constexpr int kNoTag = 255;

// The menu and the action that opens it get the same object name. The action is not entered in
// fMenuItems here, so a caller that wants MenuItem to find the submenu has to do that itself.
QMenu* SubMenu(QMenu* aParent, const char* aName, const QString& aCaption) {
  QMenu* menu = aParent->addMenu(aCaption);
  menu->setObjectName(QString::fromLatin1(aName));
  menu->menuAction()->setObjectName(QString::fromLatin1(aName));
  return menu;
}

}  // namespace

// The reason goes to the main window's command status. A font window without a main window drops
// it silently.
void TFrameFont::SayWhy(const QString& aWhy) {
  if (fMainWindow) fMainWindow->ShowCommandStatus(aWhy);
}

// Adds one entry and makes it known to MenuItem under aName. With aRun and aWhy, a run that
// changes nothing is explained by aWhy; with aRun alone it stays silent; without aRun the entry is
// disabled. Names must be unique across all submenus, since a second entry of the same name would
// take the first one's place in fMenuItems.
QAction* TFrameFont::AddItem(QMenu* aMenu, const char* aName, const QString& aCaption, std::function<void()> aRun,
                             const QString& aWhy) {
  QAction* action = aMenu->addAction(aCaption);
  action->setObjectName(QString::fromLatin1(aName));
  if (aRun && !aWhy.isEmpty()) {
    connect(action, &QAction::triggered, this, [this, aRun, aWhy] {
      // The store keeps a bounded number of steps: the newest step's group
      // tells a new step at the bound too.
      auto state = [this] {
        // LastUndoGroup is asked for only when there is a step to undo. Without a manager or a
        // step, the pair (0, nullptr) stands for an empty history, so a first step still compares
        // as a change.
        if (!fManager || !fManager->UndoRedoRepeat().CanUndo()) return std::pair<int32_t, const void*>(0, nullptr);
        TbvcUndoRedoRepeatStreamer& store = fManager->UndoRedoRepeat();
        return std::pair<int32_t, const void*>(store.UndoCount(), &store.LastUndoGroup());
      };
      // A command that failed has said so: no word after it.
      Guarded([&] {
        // Both marks are taken before the command runs: the undo state shows whether it changed
        // the font, the status text whether it has already spoken for itself.
        const auto before = state();
        const QString shown = fMainWindow ? fMainWindow->CommandStatus() : QString();
        aRun();
        // The reason is given only when neither mark moved. A command that recorded no step but
        // wrote its own status keeps that text.
        if (state() == before && (!fMainWindow || fMainWindow->CommandStatus() == shown)) SayWhy(aWhy);
      });
    });
  } else if (aRun) {
    // The lambda holds its own copy of aRun, because the parameter is gone long before the entry
    // is clicked.
    connect(action, &QAction::triggered, this, [this, aRun] { Guarded(aRun); });
  } else
    action->setEnabled(false);
  fMenuItems[action->objectName()] = action;
  return action;
}

// Gives nullptr for a name that was not registered. The popup handlers below use the result
// without a check, so the names they list must match those given in CreateGlyphMenu.
QAction* TFrameFont::MenuItem(const QString& aName) const {
  const auto found = fMenuItems.find(aName);
  return found == fMenuItems.end() ? nullptr : found->second;
}

// The same lookup for the shortcut actions of CreateWindowActions, which live in a map of their
// own; nullptr for an unknown name.
QAction* TFrameFont::WindowAction(const QString& aName) const {
  const auto found = fWindowActions.find(aName);
  return found == fWindowActions.end() ? nullptr : found->second;
}

// Builds the whole menu except the five tag entries, which CreateTagItems inserts later. It must
// run before GlyphMenuPopup, which looks the entries up by name, and before CreateTagItems, which
// needs fTagMenu. The handlers read fSelection and fManager when clicked, not when the menu is
// built.
void TFrameFont::CreateGlyphMenu() {
  fGlyphMenu = new QMenu(this);
  fGlyphMenu->setObjectName(QStringLiteral("pmGlyph"));
  QMenu* m = fGlyphMenu;
  AddItem(m, "miGlyphEdit", QStringLiteral("&Edit"), [this] { OpenEditWindowsForSelection(); });
  AddItem(m, "miGlyphCut", QStringLiteral("Cu&t"), [this] { fSelection->Cut(); });
  AddItem(m, "miGlyphCopy", QStringLiteral("&Copy"), [this] { fSelection->Copy(); });
  // With a main window the paste is routed through it; only a font window on its own pastes
  // straight into its selection object.
  AddItem(m, "miGlyphPaste", QStringLiteral("&Paste"), [this] {
    if (fMainWindow)
      fMainWindow->FrameFontPaste();
    else
      fSelection->Paste();
  });
  AddItem(m, "miGlyphDelete", QStringLiteral("&Delete"), [this] { fSelection->Delete(); });
  AddItem(m, "miCharacterDelete", QStringLiteral("&Remove Code-point(s)"), [this] { fSelection->CharacterDelete(); },
          QStringLiteral("Remove Code-point(s): nothing to remove; the selected glyphs have no code points."));
  m->addSeparator();
  // Registered by hand on the next line, so that GlyphMenuPopup can grey out the whole submenu
  // through its opening action.
  QMenu* color = SubMenu(m, "miGlyphColor", QStringLiteral("C&olor"));
  fMenuItems[QStringLiteral("miGlyphColor")] = color->menuAction();
  // Run after commands that create colour: a view in monochrome mode would not show their result.
  // Any other draw mode is left as the user set it.
  auto toColor = [this] {
    if (fMainWindow && TGlyphDrawMode(AppSettings().GlyphDrawMode) == TGlyphDrawMode::gdmMonochrome)
      fMainWindow->SetDrawModeToColorIfAvailable();
  };
  AddItem(
      color, "miGlyphColorize", QStringLiteral("&Colorize to Selected Color"),
      [this, toColor] {
        // The order matters: the draw mode is touched only after the command has returned, so an
        // exception from it leaves the view alone.
        fSelection->Colorize();
        toColor();
      },
      QStringLiteral("Colorize to Selected Color: nothing to change; the selected glyphs are in that colour already."));
  AddItem(color, "miGlyphColrToMonochrome", QStringLiteral("Convert COLR to Monochrome"), [this] { fSelection->ColrToMono(); },
          QStringLiteral("Convert COLR to Monochrome: nothing to convert; the selected glyphs have no colour layers."));
  AddItem(
      color, "miGlyphColrToSvg", QStringLiteral("Convert COLR to SVG"),
      [this, toColor] {
        fSelection->ColrToSvg();
        toColor();
      },
      QStringLiteral("Convert COLR to SVG: nothing to convert; the selected glyphs have no colour layers."));
  AddItem(
      color, "miGlyphDecolorize", QStringLiteral("&Decolorize"),
      [this] {
        // The draw mode is looked at again only if the view is in COLR mode, since the command has
        // just worked on the colour that mode draws.
        fSelection->Decolorize();
        if (fMainWindow && TGlyphDrawMode(AppSettings().GlyphDrawMode) == TGlyphDrawMode::gdmColorCOLR)
          fMainWindow->SetDrawModeToColorIfAvailable();
      },
      QStringLiteral("Decolorize: nothing to remove; the selected glyphs have no colour."));
  QMenu* composites = SubMenu(m, "miGlyphCompleteComposites", QStringLiteral("Co&mplete Composites"));
  fMenuItems[QStringLiteral("miGlyphCompleteComposites")] = composites->menuAction();
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    TCompleteCompositesAction Action;
  } kComposites[] = {
      {"miEditCompositesNewAuto", "&Auto",
       "Uses anchor based wherever possible, the remaining glyphs will be processed through complete composites.",
       TCompleteCompositesAction::ccAuto},
      {"miEditCompositesNewAnchor", "Anchor &Based", "Create and use anchors to make composite glyphs",
       TCompleteCompositesAction::ccAnchorBased},
      {"miEditCompositesNewAnchorEx", "Anchor Based &Reposition", "Forces new anchors to be used to make composite glyphs",
       TCompleteCompositesAction::ccAnchorBasedReposition},
      {"miEditCompositesNewCC", "&Composite Data", "Generates composites based on definitions from CompositeData.xml",
       TCompleteCompositesAction::ccCompositeData}};
  for (const auto& c : kComposites) {
    // Copied out of the table because the table is local to this method, while the handler lives
    // as long as the menu entry.
    const TCompleteCompositesAction action = c.Action;
    // AddItem returns the new action, so the hint can be set on it in the same statement.
    AddItem(composites, c.Name, QString::fromLatin1(c.Caption), [this, action] { fSelection->CompleteComposites(action); },
            CompleteCompositesWhy(action))
        ->setStatusTip(QString::fromLatin1(c.Hint));
  }
  QMenu* attach = SubMenu(m, "miGlyphAutoAttach", QStringLiteral("A&uto Attach"));
  fMenuItems[QStringLiteral("miGlyphAutoAttach")] = attach->menuAction();
  // Shared by both entries: whichever way the setting is switched, no change means the glyphs were
  // set that way before.
  const QString attached = QStringLiteral("Auto Attach: nothing to change; the selected glyphs attach so already.");
  AddItem(attach, "miGlyphAutoAttachEnable", QStringLiteral("&Enable"), [this] { fSelection->CompositesAutoAttach(true); },
          attached);
  AddItem(attach, "miGlyphAutoAttachDisable", QStringLiteral("&Disable"),
          [this] { fSelection->CompositesAutoAttach(false); }, attached);
  // Syncs first, as the other readers of the manager's selected glyph list here do, so the list
  // matches what the grid shows. A negative result means nothing was chosen and leaves the
  // selection as it is; 0 is a valid glyph index.
  AddItem(m, "miGlyphUsedBy", QStringLiteral("Used B&y..."), [this] {
    SyncNeeded();
    const int32_t chosen = ShowUsedBy(*fManager, fManager->SelectedGlyphList());
    if (chosen >= 0) SelectGlyph(chosen);
  });
  m->addSeparator();
  fCaptionMenu = SubMenu(m, "miGlyphCaption", QStringLiteral("Captio&ns"));
  fMenuItems[QStringLiteral("miGlyphCaption")] = fCaptionMenu->menuAction();
  // Returns a click handler for one caption choice. Automatic sets only the flag and ignores
  // aType, so the last explicit type survives: after Code-points and then Automatic,
  // GlyphCaptionType still holds gctCodePoint.
  auto caption = [this](bool aAuto, TGlyphCaptionType aType) {
    return [this, aAuto, aType] {
      AppSettings().GlyphCaptionAuto = aAuto;
      if (!aAuto) AppSettings().GlyphCaptionType = aType;
      // The caption settings belong to the application, not to this window, so all overviews are
      // refreshed if the callback is set, and otherwise just this one.
      if (fUpdateAllOverviewForms)
        fUpdateAllOverviewForms();
      else
        UpdateTheOverview();
    };
  };
  AddItem(fCaptionMenu, "miGlyphCaptionAuto", QStringLiteral("&Automatic"), caption(true, TGlyphCaptionType::gctGlyphName));
  AddItem(fCaptionMenu, "miGlyphCaptionPostscriptName", QStringLiteral("&Glyph Name"),
          caption(false, TGlyphCaptionType::gctGlyphName));
  AddItem(fCaptionMenu, "miGlyphCaptionGlyphIndex", QStringLiteral("Glyph &Index"),
          caption(false, TGlyphCaptionType::gctGlyphIndex));
  AddItem(fCaptionMenu, "miGlyphCaptionCodepoints", QStringLiteral("&Code-points"),
          caption(false, TGlyphCaptionType::gctCodePoint));
  AddItem(fCaptionMenu, "miGlyphCaptionUnicodeNames", QStringLiteral("&Unicode Names"),
          caption(false, TGlyphCaptionType::gctUnicodeName));
  // Done in one pass once the five entries exist. They form no exclusive group; CaptionMenuPopup
  // sets every mark anew each time the submenu opens.
  for (QAction* a : fCaptionMenu->actions()) a->setCheckable(true);
  connect(fCaptionMenu, &QMenu::aboutToShow, this, [this] { CaptionMenuPopup(); });
  QMenu* exports = SubMenu(m, "miIncludeInExports", QStringLiteral("Include in E&xports"));
  fMenuItems[QStringLiteral("miIncludeInExports")] = exports->menuAction();
  const std::pair<const char*, const char*> kExports[] = {{"miIncludeInExportsAll", "&All Exports"},
                                                          {"miIncludeInExportsNone", "&None"},
                                                          {"miIncludeInExportsOpenType", "&Desktop"},
                                                          {"miIncludeInExportsWeb", "&Web"}};
  // The position in kExports is the argument of IncludeExports: 0 for all, 1 for none, 2 for
  // desktop, 3 for web. Reordering the table would change what the entries do.
  for (int tag = 0; tag < 4; ++tag)
    AddItem(exports, kExports[tag].first, QString::fromLatin1(kExports[tag].second),
            [this, tag] { fSelection->IncludeExports(tag); },
            QStringLiteral("Include in Exports: nothing to change; the selected glyphs are included so already."));
  fTagMenu = SubMenu(m, "miGlyphTag", QStringLiteral("Ta&g"));
  fMenuItems[QStringLiteral("miGlyphTag")] = fTagMenu->menuAction();
  // Clears the tags (an index tag of 255 would be no tag the others know).
  QAction* none = AddItem(fTagMenu, "miTagNone", QStringLiteral("(None)"),
                          [this] { fSelection->Tag(-1, true, TSelectionTarget::stGlyphs); },
                          QStringLiteral("Tag: nothing to change; the selected glyphs have no tag."));
  none->setData(kNoTag);
  none->setCheckable(true);
  // Two separators in a row on purpose: the tag entries go between them, and CreateTagItems finds
  // the second one by its place just before Custom... An entry added after Custom... would shift
  // that place.
  fTagMenu->addSeparator()->setObjectName(QStringLiteral("miTagSep"));
  fTagMenu->addSeparator();
  // No reason text is passed, so closing the dialog without a choice does nothing and says
  // nothing.
  QAction* custom = AddItem(fTagMenu, "miTagCustom", QStringLiteral("Custom..."), [this] {
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QColor color = QColor(0x00, 0x00, 0x80);  // navy
    if (!ExecuteColorDialog(dialog, color)) return;
    // The three colour channels are taken from the dialog and made fully opaque; an alpha value is
    // not carried over.
    fSelection->CustomTagColor(ColorToOpaqueAlphaColor(MakeRGB(color.red(), color.green(), color.blue())),
                               TSelectionTarget::stGlyphs);
  });
  custom->setData(kNoTag);
  custom->setStatusTip(QStringLiteral("Set a custom color"));
  connect(fTagMenu, &QMenu::aboutToShow, this, [this] { TagMenuPopup(); });
  m->addSeparator();
  // Changes the selection rather than the font, so the comparison of undo states in AddItem is not
  // used. The number of selected cells before and after tells whether anything happened.
  AddItem(m, "miGlyphSelectAll", QStringLiteral("&Select All"), [this] {
    // As the Edit menu's says it.
    const int before = fGrid->SelectedCount();
    fSelection->SelectAll();
    if (fGrid->SelectedCount() == before) SayWhy(QStringLiteral("Select All: everything is selected already."));
  });
  AddItem(m, "miGlyphClearSelection", QStringLiteral("C&lear Selection"), [this] { fSelection->DeselectSelection(); });
  AddItem(m, "miGlyphImportImage", QStringLiteral("&Import Image..."), [this] { fSelection->ImportImage(); });
  QMenu* type = SubMenu(m, "miGlyphType", QStringLiteral("OT Class"));
  fMenuItems[QStringLiteral("miGlyphType")] = type->menuAction();
  // The order must follow the values 0 to 4 of TGlyphOpenTypeType, because the loop below casts
  // the position to that type. Automatic lies outside the table and is passed by its own name.
  const std::pair<const char*, const char*> kTypes[] = {{"miTypeUnassigned", "&Unassigned"}, {"miTypeBase", "&Base"},
                                                        {"miTypeLigature", "&Ligature"},     {"miTypeMark", "&Mark"},
                                                        {"miTypeComponent", "&Component"}};
  const QString classed = QStringLiteral("OT Class: nothing to change; the selected glyphs are of that class already.");
  AddItem(type, "miTypeAutomatic", QStringLiteral("&Automatic"), [this] { fSelection->SetType(TGlyphOpenTypeType::gotAuto); },
          classed);
  for (int tag = 0; tag < 5; ++tag) {
    const auto kind = TGlyphOpenTypeType(tag);
    AddItem(type, kTypes[tag].first, QString::fromLatin1(kTypes[tag].second), [this, kind] { fSelection->SetType(kind); },
            classed);
  }
  m->addSeparator();
  // The check mark is not kept by the click: GlyphMenuPopup sets it from the visibility of the
  // properties each time the menu is prepared.
  QAction* properties = AddItem(m, "miGlyphProperties", QStringLiteral("Glyp&h Properties"), [this] {
    if (fMainWindow) fMainWindow->ShowGlyphProperties();
  });
  properties->setCheckable(true);
}

// Adds the five tag entries once; later calls return at the guard, which keeps them from being
// inserted twice. CreateGlyphMenu must have run.
void TFrameFont::CreateTagItems() {
  if (!fTagItems.empty()) return;
  // Before the second-to-last entry: after the first separator, in order.
  QAction* before = fTagMenu->actions().at(fTagMenu->actions().size() - 2);
  // The menu holds (None), separator, separator, Custom... at this point: four entries, so index 2
  // is the second separator. Each new item goes in front of it, which leaves the tags in the order
  // 0 to 4.
  for (int tag = 0; tag < 5; ++tag) {
    // The caption is a placeholder. TagMenuPopup replaces it with the tag's description, using the
    // index stored as the item's data.
    auto* item = new QAction(QStringLiteral("Tag"), fTagMenu);
    item->setObjectName(QStringLiteral("miTag%1").arg(tag));
    item->setData(tag);
    item->setCheckable(true);
    // Tag indexes count from 0 and the keys from 1: tag 0 shows Ctrl+1 and tag 4 shows Ctrl+5.
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tag)));
    // The window's own Ctrl+1..5 run it; the menu only shows the key.
    item->setShortcutContext(Qt::WidgetShortcut);
    connect(item, &QAction::triggered, this, [this, tag] { Guarded([this, tag] { fSelection->Tag(tag, true, TSelectionTarget::stGlyphs); }); });
    fTagMenu->insertAction(before, item);
    fTagItems.push_back(item);
    fMenuItems[item->objectName()] = item;
  }
}

// Creates the keys that work without the menu being open. The shortcut context confines them to
// this window and its children, so the same key in another font window acts on that window's font.
void TFrameFont::CreateWindowActions() {
  auto add = [this](const char* aName, const QKeySequence& aKey, std::function<void()> aRun) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(aName));
    action->setShortcut(aKey);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The manager is checked at the moment of the key press, since the actions exist whether or
    // not a font is present. Several of the commands use fManager without a check of their own.
    connect(action, &QAction::triggered, this, [this, aRun] {
      if (fManager) Guarded(aRun);
    });
    // An action's shortcut works only once the action has been added to a widget.
    addAction(action);
    fWindowActions[action->objectName()] = action;
  };
  // Qt has separate key codes for the main Return key and the Enter key of the number pad, hence
  // two actions with the same command.
  add("acEdit", QKeySequence(Qt::Key_Return), [this] { OpenEditWindowsForSelection(); });
  add("acEditEnter", QKeySequence(Qt::Key_Enter), [this] { OpenEditWindowsForSelection(); });
  add("acDelete", QKeySequence(Qt::Key_Delete), [this] { fSelection->Delete(); });
  // Returns the handler for P or Shift+P; aAdd is handed on to the callback and is true for
  // Shift+P. The sync comes first so that the text is built from the current selection.
  auto preview = [this](bool aAdd) {
    return [this, aAdd] {
      SyncNeeded();
      if (fSetPreviewText) fSetPreviewText(fManager->GetSelectedGlyphsPreviewText(), aAdd);
    };
  };
  add("acPreview", QKeySequence(Qt::Key_P), preview(false));
  add("acPreviewAdd", QKeySequence(Qt::SHIFT | Qt::Key_P), preview(true));
  // The name is a temporary that lives to the end of the call, which is enough because add copies
  // it into a QString. The keys match those that CreateTagItems shows in the menu.
  for (int tag = 0; tag < 5; ++tag)
    add(QStringLiteral("acTag%1").arg(tag).toLatin1().constData(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tag)),
        [this, tag] { fSelection->Tag(tag, true, TSelectionTarget::stGlyphs); });
}

// ---- enabling

void TFrameFont::GlyphMenuPopup() {
  // True only with a manager as well, so the code under it may use fManager freely.
  const bool any = fManager && fGrid->SelectedCount() > 0;
  // The items on the selected glyphs, the submenus among them too: without
  // a selection they have nothing to act on.
  for (const char* name : {"miGlyphEdit", "miGlyphCut", "miGlyphCopy", "miGlyphDelete", "miCharacterDelete",
                           "miGlyphCompleteComposites", "miGlyphColor", "miGlyphAutoAttach", "miIncludeInExports",
                           "miGlyphTag", "miGlyphType", "miGlyphClearSelection"})
    MenuItem(QString::fromLatin1(name))->setEnabled(any);
  // Paste, import and Select All do not hang on a selection: they ask about the clipboard, about
  // whether an import is allowed, and about whether there is a font at all.
  MenuItem(QStringLiteral("miGlyphPaste"))->setEnabled(AllowPasteFromClipboard());
  MenuItem(QStringLiteral("miGlyphImportImage"))->setEnabled(fManager && AllowImportImage());
  MenuItem(QStringLiteral("miGlyphSelectAll"))->setEnabled(fManager != nullptr);
  MenuItem(QStringLiteral("miGlyphProperties"))->setChecked(fMainWindow && fMainWindow->GlyphPropertiesVisible());
  bool used = false;
  // The search for using glyphs is made only with a selection, and after the sync. If no glyph
  // uses the selected ones, Used By stays disabled instead of opening an empty result.
  if (any) {
    SyncNeeded();
    used = !UsingGlyphs(*fManager, fManager->SelectedGlyphList()).empty();
  }
  MenuItem(QStringLiteral("miGlyphUsedBy"))->setEnabled(used);
}

// Runs each time the tag submenu opens, and brings captions and marks up to date with the font's
// tag settings and the selected glyph.
void TFrameFont::TagMenuPopup() {
  TGlyphContainer* single = SingleSelectedGlyph();
  const TTagSettings* tags = fManager ? &fManager->FontContainer().Tags() : nullptr;
  for (QAction* item : fTagMenu->actions()) {
    if (item->isSeparator()) continue;
    const int tag = item->data().toInt();
    if (tags && tags->ValidIndex(tag)) {
      // A single ampersand in a menu caption marks the access key: an unescaped R&D would be shown
      // as RD.
      item->setText(EscapeAmpersands(tags->Items(tag)->TagDescription()));
      // Marked only for one selected glyph whose tag is an index tag with this number. A custom
      // colour tag therefore marks none of the indexed entries.
      item->setChecked(single && single->TagObject().TagType() == TTagType::ttIndex &&
                       single->TagObject().TagIndex() == tag);
    } else {
      // Qt toggles a checkable entry when it is clicked. This takes back such a mark on an entry
      // that stands for no index.
      item->setChecked(false);
    }
  }
}

// Makes the marks exclusive: with automatic captions only that entry is marked, even though a type
// is still stored; otherwise only the entry of the stored type is.
void TFrameFont::CaptionMenuPopup() {
  const bool automatic = AppSettings().GlyphCaptionAuto;
  const auto type = TGlyphCaptionType(AppSettings().GlyphCaptionType);
  MenuItem(QStringLiteral("miGlyphCaptionAuto"))->setChecked(automatic);
  const std::pair<const char*, TGlyphCaptionType> kKinds[] = {
      {"miGlyphCaptionPostscriptName", TGlyphCaptionType::gctGlyphName},
      {"miGlyphCaptionGlyphIndex", TGlyphCaptionType::gctGlyphIndex},
      {"miGlyphCaptionCodepoints", TGlyphCaptionType::gctCodePoint},
      {"miGlyphCaptionUnicodeNames", TGlyphCaptionType::gctUnicodeName}};
  for (const auto& [name, kind] : kKinds) MenuItem(QString::fromLatin1(name))->setChecked(!automatic && type == kind);
}

// ---- category commands

void TFrameFont::CategoryPopupInit(TAbstractCategory* aCategory, TCategoryPopupAction aAction, bool& aEnabled) {
  // Without a category aEnabled keeps the value the caller gave it.
  if (!aCategory) return;
  switch (aAction) {
    // Shown for the categories that start at a code point (the Unicode blocks).
    case TCategoryPopupAction::cpaAddCharacters:
      // Code point 0 counts as a start; only a negative value means that the category has none.
      aEnabled = fManager && aCategory->AddCharactersStartCodepoint() >= 0;
      break;
    case TCategoryPopupAction::cpaCompleteCategory:
    case TCategoryPopupAction::cpaMissingGlyphs: aEnabled = fManager && aCategory->CanComplete(); break;
  }
}

// Carries out what CategoryPopupInit has enabled. Both completing commands end in
// CompleteCategory; they differ in who fills members: the category itself, or the dialog.
void TFrameFont::CategoryPopupClick(TAbstractCategory* aCategory, TCategoryPopupAction aAction) {
  if (!fManager || !aCategory) return;
  TMissingMembers members;
  switch (aAction) {
    case TCategoryPopupAction::cpaAddCharacters:
      // Tested again here, so a click on a category without a start code point does nothing.
      if (aCategory->AddCharactersStartCodepoint() >= 0) fManager->ShowAddCharacter(aCategory->AddCharactersStartCodepoint());
      return;
    case TCategoryPopupAction::cpaCompleteCategory:
      aCategory->GetMissingMembers(fManager->FontContainer(), members);
      TGlyphListCommands(*fManager).CompleteCategory(members, QStringLiteral("Complete Category"));
      return;
    // The members are used only if the dialog returns true; otherwise the font stays as it is.
    case TCategoryPopupAction::cpaMissingGlyphs:
      if (ShowMissingGlyphsDialog(this, *aCategory, fManager->FontContainer(), members))
        TGlyphListCommands(*fManager).CompleteCategory(members, QStringLiteral("Add Missing Glyphs"));
      return;
  }
}

// ---- drops

bool TFrameFont::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Focus entering the grid or the tree makes this the active font window. The event is not
  // consumed, so the widget still handles its focus as usual.
  if (aEvent->type() == QEvent::FocusIn && (aWatched == fGrid || aWatched == fTree->Tree())) Activated();
  // Drag events reach a scroll area at its viewport, which is why that is the widget compared
  // here.
  if (aWatched == fGrid->viewport()) {
    switch (aEvent->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(aEvent);
        // Glyphs dragged from the grid are refused on the grid itself.
        if (drag->mimeData()->hasUrls() && !drag->mimeData()->hasFormat(QString::fromLatin1(kGlyphDragMimeType))) {
          // Forces a copy whatever the source proposed: after a move the source could remove the
          // files.
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        // Stops the event here in both cases, so the grid's own drag handling does not override
        // the answer.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(aEvent);
        // Addresses that are not local files are skipped. If none is left, the list is empty and
        // DropFiles returns at once.
        QStringList files;
        for (const QUrl& url : drop->mimeData()->urls())
          if (url.isLocalFile()) files << url.toLocalFile();
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The position is relative to the viewport, as ImportIntoCells needs it to find the cell.
        DropFiles(files, true, drop->position().toPoint());
        return true;
      }
      default: break;
    }
  }
  return TBVBaseFrame::eventFilter(aWatched, aEvent);
}

// Handles images before fonts, and opens fonts only if no image was imported. A font and an image
// dropped on a cell import the image and leave the font; if the import fails, the font is still
// opened. Exceptions end here as a message, so none passes through Qt's event handling.
void TFrameFont::DropFiles(const QStringList& aFiles, bool aOnGrid, const QPoint& aViewportPos) {
  if (aFiles.isEmpty() || !fManager) return;
  try {
    QStringList fonts, others;
    // Whatever does not have a font file's name is treated as an image.
    for (const QString& file : aFiles) (IsFontFileName(file) ? fonts : others) << file;
    bool imported = false;
    if (!others.isEmpty()) {
      if (aOnGrid)
        ImportIntoCells(others, aViewportPos, imported);
      else
        ShowError(QStringLiteral("You have to drop the image into a cell in order to import it."));
    }
    if (!imported && !fonts.isEmpty()) DragFontFiles(fonts);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

// Gives each file one cell, starting at the one under the pointer and going on in list order.
// aImported becomes true only if the import itself reports success.
void TFrameFont::ImportIntoCells(const QStringList& aFiles, const QPoint& aViewportPos, bool& aImported) {
  aImported = false;
  const int start = fGrid->GetItemAt(aViewportPos);
  // Dropped beside the cells: nothing is changed, not even the selection.
  if (start < 0) {
    ShowError(QStringLiteral("You have to drop the image into a cell in order to import it."));
    return;
  }
  std::vector<int32_t> glyphs;
  // Holds back the grid's updates while the cells are selected one by one. Both the normal and the
  // exceptional way out must call EndUpdate, or the grid would stay locked; the exception then
  // goes on to DropFiles.
  fGrid->BeginUpdate();
  try {
    fGrid->ClearSelection();
    // Three files dropped on item 10 take items 10, 11 and 12. In a list of 12 items the loop ends
    // after 10 and 11 with two glyphs for three files, so the error is shown and no file is
    // imported.
    for (int item = start; item < fGrid->ItemCount() && glyphs.size() < size_t(aFiles.size()); ++item) {
      fGrid->SetSelected(item, true);
      // The position in the grid and the glyph index are different numbers, since the grid may
      // show a filtered or sorted part of the font.
      glyphs.push_back(fGrid->Item(item)->GlyphIndex());
    }
    if (glyphs.size() == size_t(aFiles.size()))
      aImported = fMainWindow ? fMainWindow->FrameFontImportFromFiles(this, glyphs, aFiles)
                              : fSelection->ImportFromFiles(glyphs, aFiles);
    else
      ShowError(QStringLiteral("The number of images exceeds the number of available cells."));
  } catch (...) {
    fGrid->EndUpdate();
    throw;
  }
  fGrid->EndUpdate();
}

}  // namespace qm
