#pragma once
// How a font window follows its document: the listener calls of one dispatch
// only collect what must be refreshed, and the end of the dispatch does that
// once. The work itself is the host's (the frame; tests count its calls).
#include "document/fontcontainer.events.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TGlyphListEx;

class IFontRefreshHost {
 public:
  virtual ~IFontRefreshHost() = default;
  // ---- effects of the listener calls
  // The manager's and the grid's layer instance take the document's; the grid repaints.
  virtual void TakeDocumentLayerInstance() = 0;
  virtual void StoreSelection(TGlyphListEx& aGlyphs) = 0;
  virtual void StoreEmptySelection() = 0;
  // The manager's selection becomes the stored one.
  virtual void ReverseSyncSelection() = 0;
  // aFocusSelection: bring the first selected item into view on restore.
  virtual void StorePosition(bool aFocusSelection) = 0;
  virtual void ReleaseGlyphRun() = 0;
  // ---- the steps of the end of a dispatch
  // Closes the glyph windows whose own pending events hold a glyph-list change.
  virtual void CloseChangedGlyphWindows() = 0;
  virtual void RepaintGlyphWindows() = 0;
  virtual void GlyphSelectionChanged() = 0;
  virtual void ElementSelectionChanged() = 0;
  // Remembers the scroll offset and opens the grid's update bracket.
  virtual void BeginRefresh() = 0;
  // The grid's selection with its focused glyph, unless one is stored already.
  virtual void StoreGridSelection() = 0;
  // Runs the focused category again (which clears ieGlyphs through CategoryRun).
  virtual void RecalculateCategories(bool aFull) = 0;
  virtual void RefreshSorter() = 0;
  virtual void RebuildGrid() = 0;
  // The stored selection and the remembered scroll offset.
  virtual void RestoreSelection() = 0;
  virtual void FontChanged(TModelChanges aChanges) = 0;
  virtual void InvalidateCaption() = 0;
  virtual void RestorePosition() = 0;
  virtual void EndRefresh() = 0;
};

class TFontEventCollector : public IFontContainerEventListener {
 public:
  explicit TFontEventCollector(IFontRefreshHost& aHost) : fHost(aHost) {}

  void BeginDispatch(TFontContainerEventManager* aSender) override;
  void EndDispatch(TFontContainerEventManager* aSender) override;
  void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) override;
  void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) override;
  void GlyphSyncSelection(TFontContainerEventManager* aSender) override;

  // A category ran into the grid: its new result set is sorted anyway.
  void CategoryRun() { fEvents.Exclude(TFontInvalidateEvent::ieGlyphs); }
  TFontInvalidateEvents Events() const { return fEvents; }
  bool InDispatch() const { return fInDispatch; }

 private:
  void Add(std::initializer_list<TFontInvalidateEvent> aEvents);
  void Refresh();

  IFontRefreshHost& fHost;
  TFontInvalidateEvents fEvents;
  bool fInDispatch = false;
};

}  // namespace qm
