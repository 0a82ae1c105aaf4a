// The menu bar's layout: one table gives every menu's items in order, with
// separators and the submenus, whose captions say what their items act on.
// The actions and the submenus other units fill are made first; this pass
// only places them. An action the table does not place goes to the end of
// its category's menu, so a new command is never lost from the menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <set>

#include "app/mainform.actions.h"
#include "app/mainform.h"

namespace qm {

namespace {

// Name serves twice: it becomes the menu's object name and it is the key by which the layout rows
// refer to it. The ampersand in Caption marks the keyboard mnemonic.
struct TSubmenu {
  const char* Name;
  const char* Caption;
};

// Submenus this table makes; the others ("miFileReopen", "miViewDrawMode",
// "miViewOutlineFill", "miViewSorting", the overview's caption and grouping
// menus, the theme, panel and toolbar menus) are made and filled elsewhere.
const TSubmenu kSubmenus[] = {
    {"miFileExport", "&Export"},
    {"miFileExportAllFonts", "All Open &Fonts"},
    {"miEditSelectTagged", "Select &Tagged"},
    {"miViewEditMode", "&Edit Mode"},
    {"miViewSnap", "S&nap"},
    {"miViewLock", "&Lock"},
    {"miGlyphConvert", "Con&vert Contours"},
    {"miGlyphCombine", "Com&bine Contours"},
    {"miGlyphCompleteComposites", "Complete Co&mposites"},
    {"miGlyphDecompose", "&Decompose"},
    {"miGlyphPathDecoration", "&Path Decoration"},
    {"miGlyphAnchors", "&Anchors"},
    {"miToolsGlyphNames", "Glyph &Names"},
    {"miToolsSort", "&Sort Glyphs by"},
    {"miToolsExternal", "E&xternal Tools"},
};

}  // namespace

// The table is built on the first call and the same one is returned afterwards. Items appear in
// the order of the rows that share a menu, so rows of different menus could be mixed without
// changing the result. A submenu shows only where some row has it as its entry: rows that fill it
// are not enough. A new submenu needs a line in kSubmenus as well, unless another unit makes it.
// Names are matched at run time, and a row whose menu or entry is not found is skipped without a
// message.
const std::vector<TMenuSlot>& MenuLayout() {
  // "-" is a separator, "mi…" a submenu, anything else an action.
  static const std::vector<TMenuSlot> kLayout = {
      {"miFile", "acFileNewProject"},
      {"miFile", "acFileOpenFont"},
      {"miFile", "miFileReopen"},
      {"miFile", "acFileOpenInstalledFont"},
      {"miFile", "-"},
      {"miFile", "acFileSaveProject"},
      {"miFile", "acFileSaveProjectAs"},
      {"miFile", "acFileSaveAll"},
      {"miFile", "-"},
      {"miFile", "miFileExport"},
      {"miFile", "acFileExportSettings"},
      {"miFile", "-"},
      {"miFile", "acFilePrint"},
      {"miFile", "-"},
      {"miFile", "acFileClose"},
      {"miFile", "acFileCloseAll"},
      {"miFile", "-"},
      {"miFile", "acFileExit"},
      // This font's exports, then every open font's.
      {"miFileExport", "acFileExportTTF"},
      {"miFileExport", "acFileExportTTFAs"},
      {"miFileExport", "acFileExportWoff"},
      {"miFileExport", "acFileExportWoffAs"},
      {"miFileExport", "acFileExportAllFormats"},
      {"miFileExport", "-"},
      {"miFileExport", "acFileExportAsUFO"},
      {"miFileExport", "acFileExportDesignspace"},
      {"miFileExport", "acFileExportAsGlyphs"},
      {"miFileExport", "-"},
      {"miFileExport", "miFileExportAllFonts"},
      {"miFileExportAllFonts", "acFileExportAllFontsTTF"},
      {"miFileExportAllFonts", "acFileExportAllFontsWoff"},
      {"miFileExportAllFonts", "acFileExportAllFontsAllFormats"},

      {"miEdit", "acEditUndo"},
      {"miEdit", "acEditRedo"},
      {"miEdit", "-"},
      {"miEdit", "acEditCut"},
      {"miEdit", "acEditCopy"},
      {"miEdit", "acEditPaste"},
      {"miEdit", "acEditPasteSpecial"},
      {"miEdit", "acEditDelete"},
      {"miEdit", "-"},
      {"miEdit", "acEditSelectAll"},
      {"miEdit", "acEditClearSelection"},
      {"miEdit", "acEditInvertSelection"},
      {"miEdit", "acEditSelectComposites"},
      {"miEdit", "miEditSelectTagged"},
      {"miEdit", "-"},
      {"miEdit", "acSearch"},
      {"miEdit", "acSearchNext"},
      {"miEdit", "acSearchPrevious"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs0"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs1"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs2"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs3"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs4"},
      {"miEditSelectTagged", "acEditSelectTaggedGlyphs5"},

      {"miView", "acViewZoomIn"},
      {"miView", "acViewZoomOut"},
      {"miView", "acViewZoomReset"},
      {"miView", "acViewZoomToSelection"},
      {"miView", "-"},
      {"miView", "acViewNavigationPrevious"},
      {"miView", "acViewNavigationNext"},
      {"miView", "-"},
      {"miView", "miViewEditMode"},
      {"miView", "miViewDrawMode"},
      {"miView", "miViewOutlineFill"},
      {"miView", "-"},
      {"miView", "acViewShowMetrics"},
      {"miView", "acViewShowGrid"},
      {"miView", "acViewShowGuidelines"},
      {"miView", "acViewShowAnchors"},
      {"miView", "acViewShowConnections"},
      {"miView", "acViewShowContourDirection"},
      {"miView", "acViewShowCurvatureComb"},
      {"miView", "acViewRulers"},
      {"miView", "acViewScrollbars"},
      {"miView", "-"},
      {"miView", "miViewSnap"},
      {"miView", "miViewLock"},
      {"miView", "-"},
      {"miView", "miGlyphOverviewCaption"},
      {"miView", "miGlyphOverviewGrouping"},
      {"miView", "miViewSorting"},
      {"miView", "-"},
      {"miView", "miViewPanels"},
      {"miView", "miViewToolbars"},
      {"miView", "miViewTheme"},
      // What a glyph window edits: outlines by contour or by point, or a colour form.
      {"miViewEditMode", "acViewModeContour"},
      {"miViewEditMode", "acViewModePoint"},
      {"miViewEditMode", "-"},
      {"miViewEditMode", "acViewColorModeMono"},
      {"miViewEditMode", "acViewColorModeCOLR"},
      {"miViewEditMode", "acViewColorModeSVG"},
      {"miViewSnap", "acViewSnapToGrid"},
      {"miViewSnap", "acViewSnapToGuidelines"},
      {"miViewSnap", "acViewPointsSnapTo"},
      {"miViewLock", "acViewLockMetrics"},
      {"miViewLock", "acViewLockGuidelines"},
      {"miViewLock", "acViewLockAnchors"},

      {"miGlyph", "acGlyphClearGlyph"},
      {"miGlyph", "acGlyphInsertContour"},
      {"miGlyph", "acGlyphInsertFreeDraw"},
      {"miGlyph", "acGlyphInsertPoints"},
      {"miGlyph", "acGlyphCurveOn"},
      {"miGlyph", "acGlyphCurveOff"},
      {"miGlyph", "acGlyphChangeDirection"},
      {"miGlyph", "acGlyphOptimizeContours"},
      {"miGlyph", "acGlyphRoundCorners"},
      {"miGlyph", "miGlyphConvert"},
      {"miGlyph", "miGlyphCombine"},
      {"miGlyph", "-"},
      {"miGlyph", "acGlyphInsertComponent"},
      {"miGlyph", "acGlyphCustomFormula"},
      {"miGlyph", "miGlyphCompleteComposites"},
      {"miGlyph", "miGlyphDecompose"},
      {"miGlyph", "miGlyphPathDecoration"},
      {"miGlyph", "-"},
      {"miGlyph", "miGlyphAnchors"},
      {"miGlyphConvert", "acGlyphConvertContoursCubic"},
      {"miGlyphConvert", "acGlyphConvertContoursQuadratic"},
      {"miGlyphCombine", "acGlyphMSIContoursMerge"},
      {"miGlyphCombine", "acGlyphMSIContoursIntersect"},
      {"miGlyphCombine", "acGlyphMSIContoursExclusion"},
      {"miGlyphCompleteComposites", "acGlyphCompositesAuto"},
      {"miGlyphCompleteComposites", "acGlyphCompositesAnchor"},
      {"miGlyphCompleteComposites", "acGlyphCompositesAnchorEx"},
      {"miGlyphCompleteComposites", "acGlyphCompositesCC"},
      {"miGlyphDecompose", "acGlyphDecomposeComponents"},
      {"miGlyphDecompose", "acGlyphDecomposePathDecorations"},
      {"miGlyphDecompose", "acGlyphDecomposeStroke"},
      {"miGlyphDecompose", "acGlyphDecomposeMask"},
      {"miGlyphDecompose", "acGlyphPathDecorationDecompose"},
      {"miGlyphDecompose", "-"},
      {"miGlyphDecompose", "acGlyphFlattenOutlines"},
      {"miGlyphPathDecoration", "acGlyphPathDecorationAddCorner"},
      {"miGlyphPathDecoration", "acGlyphPathDecorationAddCap"},
      {"miGlyphPathDecoration", "acGlyphPathDecorationRemove"},
      {"miGlyphPathDecoration", "-"},
      {"miGlyphPathDecoration", "acGlyphPathDecorationGoToSource"},
      {"miGlyphAnchors", "acGlyphSetAnchors"},
      {"miGlyphAnchors", "acGlyphRecalculateAnchors"},

      {"miFont", "acFontProperties"},
      {"miFont", "acFontInformation"},
      {"miFont", "-"},
      {"miFont", "acFontInsertGlyphs"},
      {"miFont", "acFontInsertCharacter"},
      {"miFont", "acFontUVS"},
      {"miFont", "-"},
      {"miFont", "acFontOpenTypeDesigner"},
      {"miFont", "acFontAnchorManager"},
      {"miFont", "acFontValidate"},
      {"miFont", "-"},
      {"miFont", "acFontTestTTFOTF"},
      {"miFont", "acFontTestWOFF"},
      {"miFont", "acFontInstall"},

      {"miBackground", "acBackgroundShow"},
      {"miBackground", "acBackgroundNodesShow"},
      {"miBackground", "acBackgroundSnapTo"},
      {"miBackground", "-"},
      {"miBackground", "acBackgroundSetAs"},
      {"miBackground", "acBackgroundAddTo"},
      {"miBackground", "acBackgroundSwap"},
      {"miBackground", "acBackgroundClear"},

      {"miTools", "acDrawingTextTool"},
      {"miTools", "-"},
      {"miTools", "acToolsAutoMetrics"},
      {"miTools", "acToolsAutoUpdateMetrics"},
      {"miTools", "acToolsAutoKern"},
      {"miTools", "acToolsGlyphTransformer"},
      {"miTools", "-"},
      {"miTools", "miToolsGlyphNames"},
      {"miTools", "miToolsSort"},
      {"miTools", "acToolsConvertFontToUnicode"},
      {"miTools", "acToolsConvertFontToSymbol"},
      {"miTools", "-"},
      {"miTools", "acToolsImportImage"},
      {"miTools", "acToolsSaveSVG"},
      {"miTools", "acToolsExportGlyphProperties"},
      {"miTools", "acToolsExtractFromTTC"},
      {"miTools", "-"},
      {"miTools", "miToolsExternal"},
      {"miTools", "-"},
      {"miTools", "acToolsGridOptions"},
      {"miTools", "acToolsMetricsOptions"},
      {"miTools", "acToolsGuideLinesOptions"},
      {"miTools", "acToolsTags"},
      {"miTools", "acToolsOptions"},
      {"miToolsGlyphNames", "acToolsGlyphNamesGenerate"},
      {"miToolsGlyphNames", "acToolsGlyphNamesClear"},
      {"miToolsGlyphNames", "acToolsGlyphNamesEdit"},
      {"miToolsGlyphNames", "acToolsGlyphNamesSearchReplace"},
      {"miToolsSort", "acToolsSortRecommended"},
      {"miToolsSort", "acToolsSortName"},
      {"miToolsSort", "acToolsSortUnicode"},
      {"miToolsSort", "acToolsSortGlyphType"},
      {"miToolsSort", "acToolsSortAlpha"},
      {"miToolsSort", "-"},
      {"miToolsSort", "acToolsSortFromFile"},
      {"miToolsExternal", "acToolsLaunchCharacterMap"},
      {"miToolsExternal", "acToolsLaunchFontsFolder"},
      {"miToolsExternal", "acToolsLaunchLettercase"},
      {"miToolsExternal", "-"},
      {"miToolsExternal", "acToolsLaunchCustom1"},
      {"miToolsExternal", "acToolsLaunchCustom2"},
      {"miToolsExternal", "acToolsLaunchCustom3"},
      {"miToolsExternal", "-"},
      {"miToolsExternal", "acToolsConfigureExternals"},

      {"miWindows", "acTabNext"},
      {"miWindows", "acTabPrevious"},
      {"miWindows", "-"},
      {"miWindows", "acWindowClose"},
      {"miWindows", "acWindowRestoreOverviewSplitter"},

      {"miHelp", "acHelpContents"},
      {"miHelp", "acHelpUserManual"},
      {"miHelp", "-"},
      {"miHelp", "acHelpBrightvaleWebSite"},
      {"miHelp", "acHelpOnlineSupport"},
      {"miHelp", "acHelpCheckForUpdates"},
      {"miHelp", "-"},
      {"miHelp", "acHelpAbout"},

      // No place in the menus until it does something; its key stays reserved.
      {"miHS", "acEditRepeat"},
  };
  // The reference stays valid for the rest of the run, so callers may keep it or loop over it
  // repeatedly.
  return kLayout;
}

// Runs in a fixed order: index the menus by name, make the missing ones, empty those the table
// lays out, fill them row by row, then append the leftovers. It must run after the actions and the
// menus of other units exist, since a row can only place what is already there. Emptying first
// means a further run does not double the items.
void TMainFormQuillmark::ArrangeMenus() {
  // Menus are found at any depth below the main window. Those without an object name are left out
  // because no row could refer to them, and if two share a name the first one found is kept.
  std::map<QString, QMenu*> menus;
  for (QMenu* menu : findChildren<QMenu*>())
    if (!menu->objectName().isEmpty()) menus.emplace(menu->objectName(), menu);
  for (const TSubmenu& sub : kSubmenus) {
    const QString name = QString::fromLatin1(sub.Name);
    // A menu that already exists is used as it stands, with its own caption. This also keeps a
    // second run from making the submenus again.
    if (menus.count(name) > 0) continue;
    // The main window is the parent, so it owns the menu, and together with the object name set
    // next this lets findChildren find it on a later run.
    auto* menu = new QMenu(QString::fromUtf8(sub.Caption), this);
    menu->setObjectName(name);
    menus[name] = menu;
  }
  // The menus the table lays out start empty; the separators they held go.
  std::set<QString> laidOut;
  // A set is used because a menu has many rows but must be emptied only once, and before any row
  // is placed.
  for (const TMenuSlot& slot : MenuLayout()) laidOut.insert(QString::fromLatin1(slot.Menu));
  // The hidden menu keeps the shortcut items other units put there.
  laidOut.erase(QStringLiteral("miHS"));
  for (const QString& name : laidOut) {
    auto it = menus.find(name);
    // A menu named in the table but not made by anyone is skipped here and again in the filling
    // loop.
    if (it == menus.end()) continue;
    QMenu* menu = it->second;
    // actions() returns a list of its own, so removing items from the menu does not disturb this
    // loop.
    for (QAction* action : menu->actions()) {
      // Removing only detaches the action, which lives on for toolbars, shortcuts and the filling
      // below. QMenu::clear() would not do here, as it also deletes actions that the menu owns and
      // no other widget shows.
      menu->removeAction(action);
      // A separator made by addSeparator() belongs to its menu and has no further use once
      // removed. Without the delete, each run would leave the old ones behind as children of the
      // menu.
      if (action->isSeparator() && action->parent() == menu) delete action;
    }
  }
  // Each row is appended to the end of its menu, so the table's order becomes the order on screen.
  for (const TMenuSlot& slot : MenuLayout()) {
    auto it = menus.find(QString::fromLatin1(slot.Menu));
    if (it == menus.end()) continue;
    QMenu* menu = it->second;
    // The entry's spelling alone decides its kind, and the tests run in this order: the dash, then
    // the "mi" prefix, then an action. An action whose name began with "mi" would be taken for a
    // submenu and not be found.
    const QString entry = QString::fromLatin1(slot.Entry);
    if (entry == QLatin1String("-")) {
      menu->addSeparator();
    } else if (entry.startsWith(QLatin1String("mi"))) {
      // The submenu is hung in by pointer, so it need not be filled yet. miFileExport is placed in
      // miFile before its own rows are reached, and the items those rows add still show up in it.
      if (auto sub = menus.find(entry); sub != menus.end()) menu->addMenu(sub->second);
    } else if (QAction* action = Action(entry)) {
      // The menu does not take ownership, so the same action can stand in several menus and on a
      // toolbar.
      menu->addAction(action);
    }
  }
  // Whatever the table does not place shows at the end of its category's menu.
  for (QAction* action : fActions) {
    // Decided from the menus the action is really in, not from the table, so an action that
    // another unit put in a menu of its own counts as placed too.
    bool placed = false;
    // Toolbars are among the owners but do not count, so an action found only on a toolbar is
    // still added to a menu. The hidden menu does count: acEditRepeat sits in miHS and is
    // therefore not appended anywhere. The menus had to be emptied and refilled before this test,
    // or old places would be taken for current ones.
    for (QObject* owner : action->associatedObjects())
      if (qobject_cast<QMenu*>(owner) != nullptr) placed = true;
    if (placed) continue;
    QString category = fActionCategory[action->objectName()];
    // Keeps the part before the first dot, so "Tools.Sort" becomes "Tools"; a category without a
    // dot stays whole.
    category = category.section(QLatin1Char('.'), 0, 0);
    // Three categories differ from the names of their menus and are translated here. The results
    // "Windows", "HS" and "Tools" match none of the later tests, so at most one translation
    // applies. A category whose name equals its menu's name without the "mi" needs no line.
    if (category == QLatin1String("Window")) category = QStringLiteral("Windows");
    if (category == QLatin1String("Hidden")) category = QStringLiteral("HS");
    if (category == QLatin1String("Drawing")) category = QStringLiteral("Tools");
    // For example, "Drawing.Text" is cut to "Drawing", translated to "Tools" and looked up as
    // "miTools". The action goes after the last row of that menu with no separator before it, and
    // several leftovers follow the order of fActions. If no menu has the resulting name, the
    // action stays out of the menus, so a new category needs either a menu of that name or a
    // translation above.
    if (auto it = menus.find(QStringLiteral("mi") + category); it != menus.end()) it->second->addAction(action);
  }
}

}  // namespace qm
