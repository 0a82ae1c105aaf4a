// The main window's menus over the font overview (glyph captions and
// grouping) and the background commands, which act on the overview's
// selection or on the active glyph window.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include "app/mainform.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "overview/categories/glyphlistview.sorting.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

// Stores callbacks that act on whichever window is current when they run, not when they were
// installed. The hooks of each font frame lead back to the main window, which refreshes the other
// overviews, moves the layer or shows the zoom. Two submenus of the View menu work differently: a
// caption choice is kept in the application settings and pushed to every font panel, while a
// grouping belongs to the active font panel alone. Neither keeps its check marks up to date; they
// are worked out each time the submenu is about to open. The background and SVG commands pick the
// glyph window or the overview by the current tab.
void TMainFormQuillmark::InstallFontPanelHooks(TFrameFont& aFrame) {
  // A caption chosen in one overview shows in all of them; an overview's
  // zoom shows in the zoom box.
  aFrame.fUpdateAllOverviewForms = [this] {
    for (TDockPanelFont* panel : fFontPanels) panel->Frame().UpdateTheOverview();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  };
  // A master category or a preview click moves the active window of this
  // font to the layer; another font's layer means nothing to it.
  aFrame.fOnLayerChanged = [this, font = &aFrame](TBaseLayer* aLayer) {
    // The null test comes first because a frame without a manager would otherwise match a tab
    // without one.
    if (ActiveWindow().Manager != nullptr && ActiveWindow().Manager == font->FontManager()) LayerChanged(aLayer);
  };
  // Every zoom of the glyph window on show, at once, not at the next refresh.
  aFrame.fUpdateZoomFactor = [this](QWidget* aSender, double aZoom) {
    if (aSender != nullptr && fTabs->currentWidget() == aSender) ShowZoomFactor(aZoom);
  };
}

// The View menu must exist under the name miView before this runs; without it the method returns
// at once, before the command handlers at its end are installed.
void TMainFormQuillmark::CreateOverviewMenus() {
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("miView"));
  if (!view) return;
  view->addSeparator();
  fCaptionMenu = view->addMenu(QStringLiteral("Glyph Caption"));
  fCaptionMenu->setObjectName(QStringLiteral("miGlyphOverviewCaption"));
  // An action group is exclusive by default, so choosing one item clears the mark of the one
  // before.
  auto* captions = new QActionGroup(fCaptionMenu);
  // Automatic and Glyph Name carry the same caption type, so only the bool tells them apart. The
  // order of the rows matters: the aboutToShow handler below finds an item's type by its position.
  const std::tuple<const char*, const char*, bool, TGlyphCaptionType> kCaptions[] = {
      {"miGlyphOverviewCaptionAuto", "Automatic", true, TGlyphCaptionType::gctGlyphName},
      {"miGlyphOverviewCaptionGlyphName", "Glyph Name", false, TGlyphCaptionType::gctGlyphName},
      {"miGlyphOverviewCaptionGlyphIndex", "Glyph Index", false, TGlyphCaptionType::gctGlyphIndex},
      {"miGlyphOverviewCaptionCodepoints", "Code-points", false, TGlyphCaptionType::gctCodePoint},
      {"miGlyphOverviewCaptionUnicodeName", "Unicode Name", false, TGlyphCaptionType::gctUnicodeName},
      {"miGlyphOverviewCaptionCharacter", "Character", false, TGlyphCaptionType::gctCharacter}};
  for (const auto& [name, caption, automatic, type] : kCaptions) {
    QAction* item = fCaptionMenu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    captions->addAction(item);
    // The captures copy the row's values, since the table is a local that is gone when an item is
    // chosen.
    connect(item, &QAction::triggered, this, [this, automatic = automatic, type = type] {
      AppSettings().GlyphCaptionAuto = automatic;
      // Automatic leaves the stored type alone, so the last explicit choice survives in the
      // settings and is still handed to the grids.
      if (!automatic) AppSettings().GlyphCaptionType = static_cast<uint8_t>(type);
      for (TDockPanelFont* panel : fFontPanels) {
        panel->Frame().Grid().SetAutoCaption(AppSettings().GlyphCaptionAuto);
        panel->Frame().Grid().SetCaptionType(TGlyphCaptionType(AppSettings().GlyphCaptionType));
        panel->Frame().UpdateTheOverview();
      }
    });
  }
  connect(fCaptionMenu, &QMenu::aboutToShow, this, [this] {
    const QList<QAction*> items = fCaptionMenu->actions();
    const bool automatic = AppSettings().GlyphCaptionAuto;
    const auto type = TGlyphCaptionType(AppSettings().GlyphCaptionType);
    // One entry for each row of kCaptions, in the same order; a new caption needs a row in both.
    // Entry 0 only fills the place of Automatic and is not read.
    const TGlyphCaptionType order[] = {TGlyphCaptionType::gctGlyphName, TGlyphCaptionType::gctGlyphName,
                                       TGlyphCaptionType::gctGlyphIndex, TGlyphCaptionType::gctCodePoint,
                                       TGlyphCaptionType::gctUnicodeName, TGlyphCaptionType::gctCharacter};
    // With automatic off and gctCodePoint stored, only i == 3 is checked; with automatic on, item
    // 0 is checked and the stored type marks nothing.
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == 0 ? automatic : !automatic && order[i] == type);
  });

  fGroupingMenu = view->addMenu(QStringLiteral("Glyph Grouping"));
  fGroupingMenu->setObjectName(QStringLiteral("miGlyphOverviewGrouping"));
  auto* groups = new QActionGroup(fGroupingMenu);
  const std::tuple<const char*, const char*, TGroupColumn> kGroups[] = {
      {"miGroupNone", "No Grouping", TGroupColumn::gcNone},
      {"miGroupDefault", "Default Grouping", TGroupColumn::gcDefaultGroup},
      {"miGroupWidth", "Advance Width", TGroupColumn::gcAdvanceWidth},
      {"miGroupLeftSideBearing", "Left Side Bearing", TGroupColumn::gcLeftSideBearing},
      {"miGroupRightSideBearing", "Right Side Bearing", TGroupColumn::gcRightSideBearing}};
  for (const auto& [name, caption, column] : kGroups) {
    QAction* item = fGroupingMenu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    // The column travels with the item, so the aboutToShow handler needs no second table in step
    // with this one.
    item->setData(static_cast<int>(column));
    groups->addAction(item);
    connect(item, &QAction::triggered, this, [this, column = column] {
      if (TDockPanelFont* panel = ActiveFontPanel()) panel->Frame().SetGroupColumn(column);
    });
  }
  connect(fGroupingMenu, &QMenu::aboutToShow, this, [this] {
    TDockPanelFont* panel = ActiveFontPanel();
    for (QAction* item : fGroupingMenu->actions()) {
      item->setEnabled(panel != nullptr);
      // The mark comes from the grid's sorter, so it follows the active font when the tab changes;
      // without a font panel every item is disabled and unmarked.
      item->setChecked(panel && static_cast<int>(panel->Frame().Grid().Sorter().GroupColumn()) == item->data().toInt());
    }
  });

  // Background: the overview's selection, or the glyph window's.
  // Each says why when it found nothing to work on.
  auto background = [this](void (TFontOverViewFrmSelectionHelper::*aOverview)(), void (TControllerGlyph::*aGlyph)(),
                           QString aWhy) {
    // Both member pointers and the text are copied, because the parameters are gone when the
    // command runs.
    return [this, aOverview, aGlyph, aWhy] {
      RunOrSayWhy(
          [&] {
            // A glyph tab settles the choice: the overview is not tried after it, even if there is
            // no glyph method to call.
            if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(fTabs->currentWidget())) {
              if (aGlyph) (glyph->FrameGlyph().ControllerGlyph().*aGlyph)();
            } else if (TDockPanelFont* panel = ActiveFontPanel()) {
              if (aOverview) (panel->Frame().Selection().*aOverview)();
            }
          },
          aWhy);
    };
  };
  InstallHandler(QStringLiteral("acBackgroundSetAs"), background(&TFontOverViewFrmSelectionHelper::SetAsBackground, &TControllerGlyph::SetAsBackground,
                 QStringLiteral("Set as Background: nothing is selected to put into the background.")));
  InstallHandler(QStringLiteral("acBackgroundSwap"), background(&TFontOverViewFrmSelectionHelper::SwapWithBackground, &TControllerGlyph::SwapWithBackground,
                 QStringLiteral("Swap with Background: neither the outline nor the background has anything to swap.")));
  InstallHandler(QStringLiteral("acBackgroundClear"), background(&TFontOverViewFrmSelectionHelper::ClearBackground, &TControllerGlyph::ClearBackground,
                 QStringLiteral("Clear Background: there is no background to clear.")));
  // The null pointer means that the overview has no such method, so on a font tab nothing is
  // called.
  InstallHandler(QStringLiteral("acBackgroundAddTo"), background(nullptr, &TControllerGlyph::AddToBackground,
                 QStringLiteral("Add to Background: nothing is selected to add to the background.")));
  // The glyph window's glyph, or the overview's selected glyphs.
  InstallHandler(QStringLiteral("acToolsSaveSVG"), [this] {
    TBusyBracket busy(*this);
    const TActiveWindow w = ActiveWindow();
    // ActiveWindow sets Glyph or Font, not both, and on any other page neither, in which case
    // nothing is saved.
    if (w.Glyph != nullptr)
      w.Glyph->ControllerGlyph().SaveSVG();
    else if (w.Font != nullptr)
      w.Font->SaveSVG();
  });
}

}  // namespace qm
