/*
 * Gathers flags in fEvents between BeginDispatch and EndDispatch, which then picks nothing, a
 * light notification or Refresh. Selection and position are stored during the listener calls
 * themselves, so that Refresh can put them back once the grid is rebuilt.
 */
#include "overview/fontwindow.events.h"

namespace qm {

using E = TFontInvalidateEvent;

void TFontEventCollector::Add(std::initializer_list<TFontInvalidateEvent> aEvents) {
  for (TFontInvalidateEvent e : aEvents) fEvents.Include(e);
}

void TFontEventCollector::BeginDispatch(TFontContainerEventManager*) {
  fEvents = {};
  fInDispatch = true;
}

void TFontEventCollector::FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) {
  using S = TFontChangeState;
  Add({E::ieFont, E::ieGlyphs, E::ieMenuItems});
  if (aStates.Contains(S::fsSettings) || aStates.Contains(S::fsOptions)) Add({E::ieCaption});
  for (S s : {S::fsSettings, S::fsOptions, S::fsEncoding, S::fsValidation, S::fsOpenTypeFeatures, S::fsMasters})
    if (aStates.Contains(s)) Add({E::ieCategoriesFull});
  // Runs at once, not at the end of the dispatch. fsMasters alone thus takes the layer instance
  // here and leaves ieFont, ieGlyphs, ieMenuItems and ieCategoriesFull for later.
  if (aStates.Contains(S::fsMasters) || aStates.Contains(S::fsAxes)) fHost.TakeDocumentLayerInstance();
}

void TFontEventCollector::GlyphsInserted(TFontContainerEventManager*, TGlyphListEx& aGlyphs) {
  Add({E::ieCategoriesFull, E::ieGlyphSelection, E::ieMenuItems, E::iePosition});
  fHost.StoreSelection(aGlyphs);
  fHost.StorePosition(true);
}

void TFontEventCollector::GlyphsChanged(TFontContainerEventManager*, TGlyphListEx&) {
  Add({E::ieGlyphs, E::ieGlyphsChange, E::ieCategoriesOutlines, E::ieMenuItems, E::iePosition});
  fHost.StorePosition(false);
}

void TFontEventCollector::GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx&) {
  Add({E::ieGlyphsChange, E::ieCategoriesFull, E::ieMenuItems, E::iePosition});
  fHost.ReleaseGlyphRun();
  // StoreGridSelection keeps a selection that is already stored, so the one from before the
  // deletion doesn't come back.
  fHost.StoreEmptySelection();
  fHost.StorePosition(false);
}

void TFontEventCollector::GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx&) {
  Add({E::ieGlyphs, E::ieCategoriesFull, E::ieMenuItems, E::iePosition});
  fHost.StorePosition(false);
}

void TFontEventCollector::GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx&) {
  Add({E::ieElementSelection});
}

void TFontEventCollector::GlyphSyncSelection(TFontContainerEventManager*) {
  Add({E::ieGlyphSelection});
  fHost.ReverseSyncSelection();
}

void TFontEventCollector::EndDispatch(TFontContainerEventManager*) {
  // The flag falls whatever a step raises: the next dispatch starts clean.
  struct TLeave {
    // A reference, so the early returns below clear the flag too. fEvents is left as it is and
    // stays readable until the next BeginDispatch.
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{fInDispatch};
  fHost.CloseChangedGlyphWindows();
  if (fEvents == TFontInvalidateEvents{E::ieGlyphsChange}) fHost.RepaintGlyphWindows();
  if (fEvents.IsEmpty()) return;
  // Compares the whole set: one more flag beside ieElementSelection leads to Refresh instead.
  if (fEvents == TFontInvalidateEvents{E::ieElementSelection}) {
    fHost.ElementSelectionChanged();
    return;
  }
  // No return here: a lone selection change still needs Refresh to show the stored selection in
  // the grid.
  if (fEvents == TFontInvalidateEvents{E::ieGlyphSelection}) fHost.GlyphSelectionChanged();
  Refresh();
}

void TFontEventCollector::Refresh() {
  fHost.BeginRefresh();
  struct TClose {
    IFontRefreshHost& Host;
    ~TClose() { Host.EndRefresh(); }
  } close{fHost};
  // Added only now, because EndDispatch compares whole sets before calling Refresh.
  fEvents.Include(E::ieGlyphSelection);
  fHost.StoreGridSelection();
  // Must precede the ieGlyphs test: a category that runs calls CategoryRun, which drops ieGlyphs
  // and so saves a second sort.
  if (fEvents.Contains(E::ieCategoriesFull))
    fHost.RecalculateCategories(true);
  else if (fEvents.Contains(E::ieCategoriesOutlines))
    fHost.RecalculateCategories(false);
  if (fEvents.Contains(E::ieGlyphs)) fHost.RefreshSorter();
  fHost.RebuildGrid();
  fHost.RestoreSelection();
  TModelChanges changes;
  if (fEvents.Contains(E::ieFont)) changes.Include(TModelChange::mcFontProperties);
  if (fEvents.Contains(E::ieMenuItems)) changes.Include(TModelChange::mcGlyph);
  if (!changes.IsEmpty()) fHost.FontChanged(changes);
  if (fEvents.Contains(E::ieCaption)) fHost.InvalidateCaption();
  if (fEvents.Contains(E::iePosition)) fHost.RestorePosition();
}

}  // namespace qm
