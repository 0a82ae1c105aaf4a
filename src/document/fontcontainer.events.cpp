/*
 * Passes each document change to the registered listeners before the dispatching call returns. The
 * event methods wrap their listener call in a lambda and give it to Dispatch, which opens a
 * bracket, runs the lambda through CallListeners and closes the bracket. The depth counter is
 * shared, so a caller that holds its own bracket open around several events gives the listeners
 * one begin and one end for them all. Every BeginDispatch needs its EndDispatch.
 */
#include "document/fontcontainer.events.h"

#include <algorithm>
#include <exception>

#include "document/documentassert.h"
#include "document/glyphlists.h"
#include "foundation/threading.threadlist.h"

namespace qm {

TFontContainerEventManager::~TFontContainerEventManager() {
  DocumentAssert(fListeners.empty(), "Not all listeners of TFontContainerEventManager have unregistered!");
}

// A null pointer is dropped here, so the call loop needs no check.
void TFontContainerEventManager::AddListener(IFontContainerEventListener* aListener) {
  if (aListener) fListeners.push_back(aListener);
}

void TFontContainerEventManager::RemoveListener(IFontContainerEventListener* aListener) {
  const auto it = std::find(fListeners.begin(), fListeners.end(), aListener);
  if (it != fListeners.end()) fListeners.erase(it);
}

// Without listeners any thread may dispatch, since nothing gets called.
void TFontContainerEventManager::CheckMainThread() const {
  if (!fListeners.empty())
    DocumentAssert(IsMainThread(), "Dispatching must be performed in main thread context!");
}

// The last registered first. A listener must not register or unregister
// listeners while it is called; should it do so anyway, the loop only ever
// calls listeners that are still registered.
template <class F>
void TFontContainerEventManager::CallListeners(F&& aCall) {
  for (int32_t i = ListenerCount() - 1; i >= 0; --i) {
    // The count is read again on each turn. If the last of three listeners removes two, index 1 is
    // skipped and index 0 is still called.
    if (i >= ListenerCount()) continue;
    IFontContainerEventListener* listener = fListeners[static_cast<size_t>(i)];
    aCall(listener);
  }
}

void TFontContainerEventManager::BeginDispatch() {
  // Counted before any listener runs, so the depth is raised even if one throws and EndDispatch
  // still has something to close.
  if (fUpdateCount++ != 0) return;
  CheckMainThread();
  CallListeners([this](IFontContainerEventListener* l) { l->BeginDispatch(this); });
}

void TFontContainerEventManager::EndDispatch() {
  // An unmatched call stops here, before the count could turn negative.
  if (!DocumentAssert(fUpdateCount > 0, "Begin-End Dispatch out of order!")) return;
  // The depth is already 0 while the listeners hear of the end, so an event dispatched from there
  // opens a new outermost bracket.
  if (--fUpdateCount != 0) return;
  CheckMainThread();
  CallListeners([this](IFontContainerEventListener* l) { l->EndDispatch(this); });
}

// Each event in its own dispatch bracket, closed also when a listener
// raises; the first exception is the one the caller hears of.
template <class F>
void TFontContainerEventManager::Dispatch(F&& aCall) {
  std::exception_ptr error;
  try {
    BeginDispatch();
    // Skipped when BeginDispatch throws. The bracket below is closed all the same.
    CallListeners(aCall);
  } catch (...) {
    error = std::current_exception();
  }
  try {
    EndDispatch();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

void TFontContainerEventManager::DispatchFontChanged(TFontChangeStates aFontChangeStates) {
  Dispatch([&](IFontContainerEventListener* l) { l->FontChanged(this, aFontChangeStates); });
}

void TFontContainerEventManager::DispatchGlyphsInserted(TGlyphListEx& aGlyphs) {
  Dispatch([&](IFontContainerEventListener* l) { l->GlyphsInserted(this, aGlyphs); });
}

void TFontContainerEventManager::DispatchGlyphsChanged(TGlyphListEx& aGlyphs) {
  Dispatch([&](IFontContainerEventListener* l) { l->GlyphsChanged(this, aGlyphs); });
}

void TFontContainerEventManager::DispatchGlyphsDeleted(TGlyphListEx& aGlyphs) {
  Dispatch([&](IFontContainerEventListener* l) { l->GlyphsDeleted(this, aGlyphs); });
}

void TFontContainerEventManager::DispatchGlyphPropertiesChanged(TGlyphListEx& aGlyphs) {
  Dispatch([&](IFontContainerEventListener* l) { l->GlyphPropertiesChanged(this, aGlyphs); });
}

void TFontContainerEventManager::DispatchGlyphOutlineSelectionChanged(TGlyphListEx& aGlyphs) {
  Dispatch([&](IFontContainerEventListener* l) { l->GlyphOutlineSelectionChanged(this, aGlyphs); });
}

void TFontContainerEventManager::DispatchGlyphSyncSelection() {
  Dispatch([this](IFontContainerEventListener* l) { l->GlyphSyncSelection(this); });
}

}  // namespace qm
