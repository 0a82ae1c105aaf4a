/*
 * Tracks which font or glyph window is current and caches what the panels read through it. A
 * switch runs through Began, which records the windows, marks the cache stale and leaves the
 * tracker unavailable until CommitActivate. The getters call Update first, which refills the cache
 * at most once per invalidation, so code that changes what a window shows has to call Invalidate.
 * A window that goes reaches Closed, which drops the font and the glyph window together.
 */
#include "uicommon/activeforminfo.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"

namespace qm {

TActiveFormInfo::TActiveFormInfo() = default;
TActiveFormInfo::~TActiveFormInfo() {
  // The slots made in Watch capture this, so a window that outlives the tracker must not be able
  // to call them.
  for (const auto& [window, connection] : fWatched) QObject::disconnect(connection);
}

TActiveFormInfo& TActiveFormInfo::Instance() {
  static TActiveFormInfo info;
  return info;
}

// fLayer is taken from fInstanceObject, so the two are dropped together. A layer pointer got from
// a getter should not be kept past the next refill.
void TActiveFormInfo::ClearCache() {
  fFontManager = nullptr;
  fGlyph = nullptr;
  fLayer = nullptr;
  fLayerInstance = nullptr;
  fInstanceObject.reset();
}

// Leaves fInTransition as it is: Closed sets it first, and the tracker then stays unavailable
// after the reset. Invalidate raises the counter, so snapshots taken before no longer match.
void TActiveFormInfo::Reset() {
  Invalidate();
  ++fActivationSerial;
  fActiveForm = TActiveForm::tafNone;
  fFontWindow = nullptr;
  fGlyphWindow = nullptr;
  fFontFrame = nullptr;
  fGlyphFrame = nullptr;
  fSameFont = false;
  ClearCache();
}

// No context object, as the tracker is no QObject: the connection lasts as
// long as the window, or until the tracker goes. The signal comes once the
// window's own destructors are done: the slot compares its pointer and
// reaches nothing.
void TActiveFormInfo::Watch(IDocumentWindow* aWindow) {
  if (aWindow == nullptr) return;
  const QObject* key = aWindow->DocumentFrame();
  // A window is activated many times but connected once. The slot erases the key, so a later
  // widget at the same address gets a connection of its own.
  if (fWatched.count(key) != 0) return;
  fWatched[key] = QObject::connect(key, &QObject::destroyed, [this, aWindow, key] {
    fWatched.erase(key);
    Closed(aWindow);
  });
}

void TActiveFormInfo::Began(IDocumentWindow* aFontWindow, IDocumentWindow* aGlyphWindow, TActiveForm aKind) {
  Watch(aFontWindow);
  Watch(aGlyphWindow);
  fPendingChange = true;
  fInTransition = true;
  Invalidate();
  ++fActivationSerial;
  // Compared before fFontWindow is overwritten. Going from a font window to a glyph window it
  // opened gives true, going to another font's window gives false.
  fSameFont = aFontWindow == fFontWindow;
  fFontWindow = aFontWindow;
  fGlyphWindow = aGlyphWindow;
  fFontFrame = aFontWindow != nullptr ? aFontWindow->DocumentFrame() : nullptr;
  fGlyphFrame = aGlyphWindow != nullptr ? aGlyphWindow->DocumentFrame() : nullptr;
  fActiveForm = aKind;
}

bool TActiveFormInfo::BeginActivate(IDocumentWindow* aWindow) {
  if (aWindow == nullptr) return false;
  const TActiveForm kind = aWindow->DocumentKind();
  if (kind == TActiveForm::tafGlyph) {
    if (aWindow->DocumentDestroying() || (aWindow == fGlyphWindow && fActiveForm == TActiveForm::tafGlyph))
      return false;
    // A glyph window opened by something other than a font window has no
    // font to follow: the tracker stays unavailable for it.
    Began(aWindow->DocumentFontWindow(), aWindow, TActiveForm::tafGlyph);
    return true;
  }
  // The kind is tested as well as the pointer: while a glyph window is active, fFontWindow already
  // holds its font window, and going back to that one must still count as a switch.
  if (kind != TActiveForm::tafFont || (aWindow == fFontWindow && fActiveForm == TActiveForm::tafFont)) return false;
  Began(aWindow, nullptr, TActiveForm::tafFont);
  return true;
}

bool TActiveFormInfo::Activate(IDocumentWindow* aWindow) {
  BeginActivate(aWindow);
  // The answer comes from fPendingChange and not from BeginActivate. When a focus change has
  // already begun the switch to this window, BeginActivate returns false here, yet the caller
  // still learns of the change.
  const bool changed = fPendingChange;
  fPendingChange = false;
  CommitActivate();
  return changed;
}

void TActiveFormInfo::Closed(const IDocumentWindow* aWindow) {
  // A window the tracker doesn't hold changes nothing. That also covers a destroyed signal
  // arriving after Forget has already reset the pointers.
  if (aWindow == nullptr || (aWindow != fGlyphWindow && aWindow != fFontWindow)) return;
  fInTransition = true;
  Reset();
}

void TActiveFormInfo::BeginActivate(QWidget* aFrame, TActiveForm aKind) {
  // A cross-cast: it succeeds only when the widget's own class also implements IDocumentWindow. A
  // null frame or one of the other kind is ignored.
  auto* window = dynamic_cast<IDocumentWindow*>(aFrame);
  if (window != nullptr && window->DocumentKind() == aKind) BeginActivate(window);
}

QWidget* TActiveFormInfo::EndActivate() {
  CommitActivate();
  return ActiveFrame();
}

QWidget* TActiveFormInfo::ActiveFrame() const {
  switch (fActiveForm) {
    case TActiveForm::tafFont:
      return fFontFrame;
    case TActiveForm::tafGlyph:
      return fGlyphFrame;
    default:
      return nullptr;
  }
}

// Compares widgets only: also while the window's destructor runs.
void TActiveFormInfo::Forget(const QWidget* aFrame) {
  if (aFrame == nullptr) return;
  if (aFrame == fGlyphFrame)
    Closed(fGlyphWindow);
  else if (aFrame == fFontFrame)
    Closed(fFontWindow);
}

void TActiveFormInfo::Update() {
  if (!fUpdateRequired) return;
  // Cleared before the window is called: a getter reached from within those calls returns at once
  // instead of recursing, and an Invalidate made there stays in force for the next read.
  fUpdateRequired = false;
  ClearCache();
  // Leaving here keeps the cache empty and no longer stale, so a window that becomes available
  // later shows up only after another Invalidate.
  if (fFontWindow == nullptr || !fFontWindow->DocumentAvailable() || fFontWindow->DocumentFontManager() == nullptr)
    return;
  IDocumentWindow* window = nullptr;
  if (fActiveForm == TActiveForm::tafFont)
    window = fFontWindow;
  else if (fActiveForm == TActiveForm::tafGlyph)
    window = fGlyphWindow;
  if (window == nullptr) return;
  window->SyncDocumentSelection();
  fFontManager = fFontWindow->DocumentFontManager();
  fLayerInstance = window->DocumentLayerInstance();
  fGlyph = window->DocumentGlyph();
  if (fGlyph != nullptr) {
    // Without a position the instance is asked for with a null layer. When none comes back, fLayer
    // stays null from ClearCache.
    fInstanceObject = fGlyph->Layers().InstanceNeededEx(fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr);
    if (fInstanceObject) fLayer = &fInstanceObject->Layer();
  }
}

// A glyph window needs its font window available too, so one without a font window is never
// available.
bool TActiveFormInfo::IsAvailable() const {
  if (fInTransition || fFontWindow == nullptr || !fFontWindow->DocumentAvailable()) return false;
  if (fActiveForm == TActiveForm::tafFont) return true;
  if (fActiveForm == TActiveForm::tafGlyph) return fGlyphWindow != nullptr && fGlyphWindow->DocumentAvailable();
  return false;
}

bool TActiveFormInfo::IsAvailableFont() const {
  return !fInTransition && fFontWindow != nullptr && fFontWindow->DocumentAvailable();
}

// Goes through ActiveForm and so may refill the cache, unlike IfFont and IfGlyph, which are const
// and read only the current state.
bool TActiveFormInfo::IsFont() { return ActiveForm() == TActiveForm::tafFont && IsAvailable(); }
bool TActiveFormInfo::IsGlyph() { return ActiveForm() == TActiveForm::tafGlyph && IsAvailable(); }

bool TActiveFormInfo::IfFont(IDocumentWindow*& aFontWindow) const {
  aFontWindow = nullptr;
  if (!IsAvailable() || fActiveForm != TActiveForm::tafFont) return false;
  aFontWindow = fFontWindow;
  return true;
}

bool TActiveFormInfo::IfGlyph(IDocumentWindow*& aGlyphWindow) const {
  aGlyphWindow = nullptr;
  if (!IsAvailable() || fActiveForm != TActiveForm::tafGlyph) return false;
  aGlyphWindow = fGlyphWindow;
  return true;
}

// Only repaints: the cache and the counter stay as they are.
void TActiveFormInfo::InvalidateFontPanels() {
  if (!IsAvailable()) return;
  fFontWindow->RepaintOverview();
  fFontWindow->RepaintGlyphWindows();
}

void TActiveFormInfo::SyncActiveSelection() {
  // Update syncs the window only when the cache is stale. The call below does it regardless, so a
  // selection changed without an Invalidate is passed on too.
  Update();
  if (fActiveForm == TActiveForm::tafFont && fFontWindow != nullptr)
    fFontWindow->SyncDocumentSelection();
  else if (fActiveForm == TActiveForm::tafGlyph && fGlyphWindow != nullptr)
    fGlyphWindow->SyncDocumentSelection();
}

void TActiveFormInfo::SyncSelectedGlyph() {
  Update();
  if (fFontManager != nullptr) fFontManager->SetSelectedGlyph(fGlyph);
}

void TActiveFormInfo::UpdateLayer(TBaseLayer* aLayer) {
  if (fFontWindow == nullptr) return;
  TTrueTypeFontManager* manager = fFontWindow->DocumentFontManager();
  // With synchronized coordinates the font window takes the layer whichever window is active.
  // Otherwise only the active window moves.
  if (manager != nullptr && manager->FontContainer().SyncCoordinates()) {
    fFontWindow->UpdateDocumentLayer(aLayer);
    fFontWindow->RepaintGlyphWindows();
  } else if (fActiveForm == TActiveForm::tafFont) {
    fFontWindow->UpdateDocumentLayer(aLayer);
  } else if (fActiveForm == TActiveForm::tafGlyph && fGlyphWindow != nullptr) {
    fGlyphWindow->UpdateDocumentLayer(aLayer);
  }
  // Comes last, so anything cached while the windows were moving is dropped as well.
  Invalidate();
}

TBaseLayer* TActiveFormInfo::BaseLayer() {
  Update();
  return fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr;
}

TGlyphLayerNew* TActiveFormInfo::EditLayer() {
  Update();
  // Asked of the window on each call and not cached, so a change of the edit layer needs no
  // Invalidate.
  if (fActiveForm == TActiveForm::tafGlyph && fGlyphWindow != nullptr)
    if (TGlyphLayerNew* auxiliary = fGlyphWindow->DocumentEditLayer()) return auxiliary;
  return fLayer;
}

}  // namespace qm
