// The add-master and add-layer menus, switching the active window to a
// master, and the compatibility display options. Masters can be copied from
// any open font; each menu item carries its master or document.
#include <QAction>
#include <QMenu>
#include <QVariant>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "foundation/utils.format.h"
#include "document/glyphcontainer.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "uicommon/activeforminfo.h"
#include "panels/frames.layers.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Packs the address as a plain integer, which QVariant holds without the pointer type being
// registered. The type is lost on the way, so Carried must be called with the same T that was
// packed here.
template <class T>
QVariant Carry(T* aPointer) {
  return QVariant::fromValue(reinterpret_cast<quintptr>(aPointer));
}

template <class T>
T* Carried(const QAction* aItem) {
  // An item whose data was never set gives 0 and so a null pointer. A non-null result proves only
  // what the address was when the menu was filled; the handlers below therefore look it up among
  // the open fonts or masters before they pass it on.
  return aItem != nullptr ? reinterpret_cast<T*>(aItem->data().value<quintptr>()) : nullptr;
}

QString FontDisplayName(TFontContainer& aFont) { return aFont.GlobalMetrics().fFontName.DefaultName(); }

}  // namespace

// Builds the menu anew from the fonts open at this moment. The handlers ask for ActiveWindow()
// when an item is triggered, not when the menu is filled, so the master is added to the font that
// is active at the click.
void TMainFormQuillmark::FillAddMasterPopup(QMenu& aMenu) {
  aMenu.setUpdatesEnabled(false);
  aMenu.clear();
  QAction* empty = aMenu.addAction(QStringLiteral("New Empty Master"));
  connect(empty, &QAction::triggered, this, [this] {
    // The arguments are the source font, one of its masters and a location, and the items of this
    // menu differ only in which are set: none for an empty master, font and location for the
    // current place, font and master for one copy, the font alone for all its masters.
    if (TTrueTypeFontManager* m = ActiveWindow().Manager) TFontCommands(*m).ActionFontMastersAdd(nullptr, nullptr, nullptr);
  });
  QAction* here = aMenu.addAction(QStringLiteral("Copy from Current Location"));
  connect(here, &QAction::triggered, this, [this] {
    TTrueTypeFontManager* m = ActiveWindow().Manager;
    if (m == nullptr || m->SelectedLayerInstance().Layer() == nullptr) return;
    // The location is held in a local object because the call takes its address. That pointer is
    // valid only until this handler returns.
    const TVarTuple tuple = m->SelectedLayerInstance().Layer()->GetTuple();
    TFontCommands(*m).ActionFontMastersAdd(&m->FontContainer(), nullptr, &tuple);
  });
  aMenu.addSeparator();
  // Shared by the main menu and the submenus. The inner handler captures the item by value, since
  // it runs long after this function has returned; the item is also the sender, so the connection
  // ends when the item is deleted.
  auto addMaster = [this](QMenu& aTo, const QString& aCaption, TFontMaster* aMaster) {
    QAction* item = aTo.addAction(aCaption);
    item->setData(Carry(aMaster));
    connect(item, &QAction::triggered, this, [this, item] {
      // The master may have gone since the menu was filled, for example when its font was closed.
      // Its address is only compared, not followed, until an open font is found that lists it;
      // without a match the click does nothing.
      TFontMaster* master = Carried<TFontMaster>(item);
      TTrueTypeFontManager* m = ActiveWindow().Manager;
      if (m == nullptr || master == nullptr) return;
      // The first open font that still holds the master.
      for (TDockPanelFont* panel : fFontPanels) {
        TTrueTypeFontManager* source = panel->Frame().FontManager();
        if (source == nullptr) continue;
        TFontMasters& masters = source->FontContainer().FontMasters();
        // The search yields the owning font as well as the master, and the command needs both.
        for (int i = 0; i < masters.Count(); ++i)
          if (masters.Items(i) == master) return TFontCommands(*m).ActionFontMastersAdd(&source->FontContainer(), master, nullptr);
      }
    });
  };
  for (TDockPanelFont* panel : fFontPanels) {
    TTrueTypeFontManager* source = panel->Frame().FontManager();
    if (source == nullptr) continue;
    TFontContainer& font = source->FontContainer();
    TFontMasters& masters = font.FontMasters();
    const QString name = FontDisplayName(font);
    // A font with one master gets a single item instead of a submenu. With the font name "Quill"
    // and the master name "Bold" it reads "Quill Bold"; with an empty master name the trim removes
    // the trailing space and leaves "Quill". Any other count, zero included, goes on to the
    // submenu.
    if (masters.Count() == 1) {
      addMaster(aMenu, Trim(name + QLatin1Char(' ') + masters.Items(0)->Name()), masters.Items(0));
      continue;
    }
    QMenu* sub = aMenu.addMenu(name);
    QAction* all = sub->addAction(QStringLiteral("All from %1").arg(name));
    // This item carries the font container, not a master, so its handler has to unpack it as
    // TFontContainer.
    all->setData(Carry(&font));
    connect(all, &QAction::triggered, this, [this, all] {
      TFontContainer* wanted = Carried<TFontContainer>(all);
      TTrueTypeFontManager* m = ActiveWindow().Manager;
      if (m == nullptr) return;
      // The container is looked up by address among the open panels for the same reason as a
      // master: a font closed in the meantime matches none of them.
      for (TDockPanelFont* p : fFontPanels)
        if (p->Frame().FontManager() != nullptr && &p->Frame().FontManager()->FontContainer() == wanted)
          return TFontCommands(*m).ActionFontMastersAdd(wanted, nullptr, nullptr);
    });
    sub->addSeparator();
    for (int i = 0; i < masters.Count(); ++i) addMaster(*sub, Trim(masters.Items(i)->Name()), masters.Items(i));
  }
  // Pairs with the call at the top. A return added between the two would leave the menu with its
  // repainting switched off.
  aMenu.setUpdatesEnabled(true);
}

// Lists the masters of the active font only; with no active font the menu stays empty.
void TMainFormQuillmark::FillAddOutlineLayerPopup(QMenu& aMenu) {
  aMenu.setUpdatesEnabled(false);
  aMenu.clear();
  if (TTrueTypeFontManager* m = ActiveWindow().Manager) {
    TFontMasters& masters = m->FontContainer().FontMasters();
    for (int i = 0; i < masters.Count(); ++i) {
      QAction* item = aMenu.addAction(Trim(masters.Items(i)->Name()));
      item->setData(Carry(masters.Items(i)));
      connect(item, &QAction::triggered, this, [this, item] {
        TTrueTypeFontManager* active = ActiveWindow().Manager;
        TFontMaster* master = Carried<TFontMaster>(item);
        if (active == nullptr || master == nullptr) return;
        // The list is read again from the font active at the click. If another font has become
        // active since the menu was filled, the carried master is not in its list and no layer is
        // added.
        TFontMasters& list = active->FontContainer().FontMasters();
        for (int j = 0; j < list.Count(); ++j)
          if (list.Items(j) == master) return TFontCommands(*active).ActionFontMastersAddLayer(master);
      });
    }
  }
  aMenu.setUpdatesEnabled(true);
}

// Moves the views only. LayerChanged adds the layers panel and the menus, so callers that want the
// whole interface to follow should go through that.
void TMainFormQuillmark::MoveActiveWindowToLayer(TBaseLayer* aLayer) {
  const TActiveWindow w = ActiveWindow();
  if (w.Manager == nullptr || aLayer == nullptr) return;
  if (w.Glyph != nullptr) w.Glyph->UpdateLayer(aLayer);
  if (w.Font != nullptr) w.Font->UpdateLayer(aLayer);
  TActiveFormInfo::Instance().Invalidate();
}

// The conditions of MoveActiveWindowToLayer are tested here too, so that the panel and menus are
// left alone when no window can move. The window moves first, then the panel is told, and the
// menus come last so they are refreshed against the new layer.
void TMainFormQuillmark::LayerChanged(TBaseLayer* aLayer) {
  if (ActiveWindow().Manager == nullptr || aLayer == nullptr) return;
  MoveActiveWindowToLayer(aLayer);
  if (fCmd && fCmd->Layers) fCmd->Layers->LayerChanged(aLayer);
  UpdateMenuAndToolWindows({TModelChange::mcCoordinates});
}

// A master is itself a layer, so it takes the same path; a null master ends there without effect.
void TMainFormQuillmark::SetMaster(TFontMaster* aMaster) { LayerChanged(aMaster); }

void TMainFormQuillmark::SetVarInstance(TVarInstance* aInstance) {
  if (aInstance != nullptr) SetVarCoordinates(aInstance->Coordinates);
}

// Turns axis coordinates into a tuple and first asks whether a master sits at that place. If one
// does, this is an ordinary switch to that master, so the panel row and the windows agree;
// otherwise the windows are moved to the bare location.
void TMainFormQuillmark::SetVarCoordinates(const TVarCoordinates& aCoordinates) {
  const TActiveWindow w = ActiveWindow();
  if (w.Manager == nullptr) return;
  TFontContainer& font = w.Manager->FontContainer();
  TVarTuple tuple;
  font.VariationAxes().SetTuple(tuple, aCoordinates);
  // The master is filled in by the lookup and exists only within this branch.
  if (TFontMaster* master = nullptr; font.FontMasters().FindByTuple(tuple, master)) {
    LayerChanged(master);
    return;
  }
  // The windows move before the panel is told, because the layer handed to the panel is read back
  // from the glyph window or, without one, from the font.
  if (w.Glyph != nullptr) w.Glyph->UpdateTupleEx(tuple);
  if (w.Font != nullptr) w.Font->UpdateTupleEx(tuple);
  TActiveFormInfo::Instance().Invalidate();
  // No master is there: the panel's master rows lose the focus.
  if (fCmd && fCmd->Layers)
    fCmd->Layers->LayerChanged(w.Glyph != nullptr ? w.Glyph->ControllerGlyph().BaseLayerInstance().Layer()
                                                  : font.LayerInstance().Layer());
  UpdateMenuAndToolWindows({TModelChange::mcCoordinates});
}

void TMainFormQuillmark::ToggleCompatibility(TCompatibilityOption aOption) {
  TTrueTypeFontManager* m = ActiveWindow().Manager;
  if (m == nullptr) return;
  // The option's enum value is its bit position, so a value of 3 gives 8. The one being shifted is
  // 64 bits wide, which keeps positions above 31 valid; values must stay below 64.
  auto bit = [](TCompatibilityOption o) { return uint64_t{1} << static_cast<int>(o); };
  uint64_t set = m->Project().ShowCompatibilityBits();
  if ((set & bit(aOption)) != 0) {
    set &= ~bit(aOption);
  } else {
    // Switching an option on also switches on the display as a whole, while switching one off
    // leaves copVisible as it was. With copAllMasters and copVisible set, choosing copIncompatible
    // ends with copIncompatible and copVisible.
    set |= bit(aOption) | bit(TCompatibilityOption::copVisible);
    // All masters and the incompatible ones only exclude each other.
    if (aOption == TCompatibilityOption::copAllMasters) set &= ~bit(TCompatibilityOption::copIncompatible);
    if (aOption == TCompatibilityOption::copIncompatible) set &= ~bit(TCompatibilityOption::copAllMasters);
  }
  // The finished set is stored once, before the glyph windows and menus are updated from it.
  m->Project().SetShowCompatibilityBits(set);
  UpdateActiveGlyphForms();
  UpdateMenuAndToolWindows({TModelChange::mcMenu});
}

void TMainFormQuillmark::InstallMasterCommands() {
  // Makes one handler per direction. The direction is captured by value because the handler
  // outlives this call.
  auto step = [this](bool aNext) {
    return [this, aNext] {
      const TActiveWindow w = ActiveWindow();
      if (w.Glyph != nullptr) {
        // The layers panel's master rows first; the window's own order when
        // the panel has no row to step from.
        if (TFontMaster* master = fCmd->Layers->LayerChange(aNext ? TLayerChange::lcNext : TLayerChange::lcPrevious))
          return LayerChanged(master);
        // The window's own step does not pass through LayerChanged, so the menus and tool windows
        // have to be updated here.
        aNext ? w.Glyph->LayerNext() : w.Glyph->LayerPrevious();
        UpdateMenuAndToolWindows({TModelChange::mcCoordinates});
        return;
      }
      // Without a glyph window the step starts from the font's selected layer and follows the
      // order of its masters. A null target leaves everything where it is.
      if (w.Manager == nullptr) return;
      TFontMasters& masters = w.Manager->FontContainer().FontMasters();
      const TBaseLayer* current = w.Manager->SelectedLayerInstance().Layer();
      TFontMaster* target = aNext ? masters.FindNextLayer(current) : masters.FindPreviousLayer(current);
      if (target != nullptr) LayerChanged(target);
    };
  };
  InstallHandler(QStringLiteral("acLayerNext"), step(true));
  InstallHandler(QStringLiteral("acLayerPrevious"), step(false));
}

}  // namespace qm
