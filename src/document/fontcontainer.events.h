#pragma once
// How the document tells its views what changed: the font-wide change kinds,
// the listener interface, and the event manager that calls the listeners,
// the last registered first, inside a nestable dispatch bracket.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontContainer;
class TGlyphListEx;
class TFontContainerEventManager;

enum class TFontChangeState : uint8_t {
  fsSettings, fsIndexes, fsEncoding, fsOpenTypeFeatures, fsOptions, fsValidation, fsMasters, fsAxes
};
QM_ENUM_LAST(TFontChangeState, fsAxes)
using TFontChangeStates = TEnumSet<TFontChangeState>;

// A view of the document. Called on the main thread only; the glyph lists
// exist for the call only and do not own their glyphs (the glyphs of
// GlyphsDeleted are still alive during the call and freed afterwards).
class IFontContainerEventListener {
 public:
  virtual ~IFontContainerEventListener() = default;
  virtual void BeginDispatch(TFontContainerEventManager* aSender) = 0;
  virtual void EndDispatch(TFontContainerEventManager* aSender) = 0;
  virtual void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) = 0;
  virtual void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) = 0;
  virtual void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) = 0;
  virtual void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) = 0;
  virtual void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) = 0;
  virtual void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) = 0;
  virtual void GlyphSyncSelection(TFontContainerEventManager* aSender) = 0;
};

class TFontContainerEventManager : public TObjectEx {
  QM_OBJECTEX(TFontContainerEventManager, Exception)
  QM_CLASS_LOG_TAG(FontContainerEvents)

 public:
  explicit TFontContainerEventManager(TFontContainer* aContainer) : fFontContainer(aContainer) {}
  // Listeners still registered are a programming error (reported, not raised).
  ~TFontContainerEventManager() override;
  TFontContainerEventManager(const TFontContainerEventManager&) = delete;
  TFontContainerEventManager& operator=(const TFontContainerEventManager&) = delete;

  TFontContainer* FontContainer() const { return fFontContainer; }
  int32_t ListenerCount() const { return static_cast<int32_t>(fListeners.size()); }
  int32_t DispatchDepth() const { return fUpdateCount; }

  // The same listener registered twice is called twice.
  void AddListener(IFontContainerEventListener* aListener);
  // Removes the first registration; an unknown listener is ignored.
  void RemoveListener(IFontContainerEventListener* aListener);

  // Only the outermost bracket reaches the listeners.
  void BeginDispatch();
  void EndDispatch();

  // Each opens its own dispatch bracket around its calls.
  void DispatchFontChanged(TFontChangeStates aFontChangeStates);
  void DispatchGlyphsInserted(TGlyphListEx& aGlyphs);
  void DispatchGlyphsChanged(TGlyphListEx& aGlyphs);
  void DispatchGlyphsDeleted(TGlyphListEx& aGlyphs);
  void DispatchGlyphPropertiesChanged(TGlyphListEx& aGlyphs);
  void DispatchGlyphOutlineSelectionChanged(TGlyphListEx& aGlyphs);
  void DispatchGlyphSyncSelection();

 private:
  template <class F>
  void CallListeners(F&& aCall);
  template <class F>
  void Dispatch(F&& aCall);
  void CheckMainThread() const;

  int32_t fUpdateCount = 0;
  TFontContainer* fFontContainer;
  std::vector<IFontContainerEventListener*> fListeners;
};

}  // namespace qm
