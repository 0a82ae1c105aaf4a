/*
 * Tracks which font or glyph window is active and derives the current font manager, glyph and
 * layers from it. A switch goes through BeginActivate, which records the new window in Began, and
 * ends with CommitActivate; while fInTransition is set the tracker reports itself unavailable. The
 * derived pointers are a cache that Update refills on demand when fUpdateRequired is set, so
 * accessors call Update before they read it. Windows are held as plain pointers, and Watch makes
 * sure that they are dropped when a window is destroyed.
 */
#include "panels/activeforminfo.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "variations/variations.layers.h"

namespace qm {

TActiveFormInfo::TActiveFormInfo() = default;
// The connected lambdas capture this, so none may outlive the tracker when windows are still open.
TActiveFormInfo::~TActiveFormInfo() {
  for (const auto& [window, connection] : fWatched) QObject::disconnect(connection);
}

TActiveFormInfo& TActiveFormInfo::Instance() {
  static TActiveFormInfo info;
  return info;
}

// fLayer points into the object that fInstanceObject holds, so the two have to be cleared
// together.
void TActiveFormInfo::ClearCache() {
  fFontManager = nullptr;
  fGlyph = nullptr;
  fLayer = nullptr;
  fLayerInstance = nullptr;
  fInstanceObject.reset();
}

// Forgets the windows but leaves fWatched alone: a window still open keeps its single connection
// and isn't connected again on its next activation.
void TActiveFormInfo::Reset() {
  Invalidate();
  ++fActivationSerial;
  fActiveForm = TActiveForm::tafNone;
  fFrameFont = nullptr;
  fFrameGlyph = nullptr;
  fSameFont = false;
  ClearCache();
}

// No context object, as the tracker is no QObject: the connection lasts as
// long as the window, or until the tracker goes. The signal comes once the
// window's own destructors are done: the slot compares its pointer and
// reaches nothing.
void TActiveFormInfo::Watch(TFrameFont* aFrame) {
  // Each activation calls Watch again; the lookup limits a window to one connection.
  if (aFrame == nullptr || fWatched.count(aFrame) != 0) return;
  const QObject* key = aFrame;
  fWatched[key] = QObject::connect(aFrame, &QObject::destroyed, [this, aFrame, key] {
    // The entry has to go with the window, or a later window created at the same address would
    // count as watched already.
    fWatched.erase(key);
    Closed(aFrame);
  });
}

void TActiveFormInfo::Watch(TFrameGlyph* aFrame) {
  if (aFrame == nullptr || fWatched.count(aFrame) != 0) return;
  const QObject* key = aFrame;
  fWatched[key] = QObject::connect(aFrame, &QObject::destroyed, [this, aFrame, key] {
    fWatched.erase(key);
    Closed(aFrame);
  });
}

void TActiveFormInfo::Began(TFrameFont* aFrameFont, TFrameGlyph* aFrameGlyph, TActiveForm aKind) {
  Watch(aFrameFont);
  Watch(aFrameGlyph);
  fPendingChange = true;
  fInTransition = true;
  Invalidate();
  ++fActivationSerial;
  // Has to be compared before fFrameFont is overwritten. Going from a font window to one of its
  // own glyph windows gives true.
  fSameFont = aFrameFont == fFrameFont;
  fFrameFont = aFrameFont;
  fFrameGlyph = aFrameGlyph;
  fActiveForm = aKind;
}

bool TActiveFormInfo::BeginActivate(TFrameGlyph* aFrameGlyph) {
  // Refuses a window under destruction, and one that is active already, so that repeated focus
  // events cause no new transition.
  if (aFrameGlyph == nullptr || aFrameGlyph->Destroying() ||
      (aFrameGlyph == fFrameGlyph && fActiveForm == TActiveForm::tafGlyph))
    return false;
  // A glyph window opened by something other than a font window has no font
  // to follow: the tracker stays unavailable for it.
  Began(dynamic_cast<TFrameFont*>(aFrameGlyph->FrameFont()), aFrameGlyph, TActiveForm::tafGlyph);
  return true;
}

bool TActiveFormInfo::BeginActivate(TFrameFont* aFrameFont) {
  // The kind is tested too, because fFrameFont is also set while one of the font's glyph windows
  // is active; going back to the font window is then a real change.
  if (aFrameFont == nullptr || (aFrameFont == fFrameFont && fActiveForm == TActiveForm::tafFont)) return false;
  Began(aFrameFont, nullptr, TActiveForm::tafFont);
  return true;
}

bool TActiveFormInfo::Activate(TFrameGlyph* aFrameGlyph) {
  BeginActivate(aFrameGlyph);
  // Reads fPendingChange instead of the result of BeginActivate, which is false when an earlier
  // separate call has already begun this switch.
  const bool changed = fPendingChange;
  fPendingChange = false;
  CommitActivate();
  return changed;
}

bool TActiveFormInfo::Activate(TFrameFont* aFrameFont) {
  BeginActivate(aFrameFont);
  const bool changed = fPendingChange;
  fPendingChange = false;
  CommitActivate();
  return changed;
}

// Closing any window other than the tracked one changes nothing. Closing the tracked glyph window
// drops its font window as well; the tracker doesn't fall back to it by itself.
void TActiveFormInfo::Closed(const TFrameGlyph* aFrameGlyph) {
  if (aFrameGlyph == nullptr || aFrameGlyph != fFrameGlyph) return;
  fInTransition = true;
  Reset();
}

void TActiveFormInfo::Closed(const TFrameFont* aFrameFont) {
  if (aFrameFont == nullptr || aFrameFont != fFrameFont) return;
  fInTransition = true;
  Reset();
}

// A frame that doesn't match aKind casts to null, which the typed overloads turn down, leaving the
// state as it was.
void TActiveFormInfo::BeginActivate(QWidget* aFrame, TActiveForm aKind) {
  if (aKind == TActiveForm::tafFont)
    BeginActivate(dynamic_cast<TFrameFont*>(aFrame));
  else if (aKind == TActiveForm::tafGlyph)
    BeginActivate(dynamic_cast<TFrameGlyph*>(aFrame));
}

QWidget* TActiveFormInfo::EndActivate() {
  CommitActivate();
  return ActiveFrame();
}

QWidget* TActiveFormInfo::ActiveFrame() const {
  switch (fActiveForm) {
    case TActiveForm::tafFont:
      return fFrameFont;
    case TActiveForm::tafGlyph:
      return fFrameGlyph;
    default:
      return nullptr;
  }
}

// Once one of the tests has matched, Reset has nulled both tracked pointers, so the tests after it
// can't match again.
void TActiveFormInfo::Forget(const QWidget* aFrame) {
  if (const auto* glyph = dynamic_cast<const TFrameGlyph*>(aFrame)) Closed(glyph);
  // Also while its destructor runs, when the cast no longer finds it.
  if (aFrame != nullptr && aFrame == static_cast<const QWidget*>(fFrameFont)) Closed(fFrameFont);
  if (aFrame != nullptr && aFrame == static_cast<const QWidget*>(fFrameGlyph)) Closed(fFrameGlyph);
}

void TActiveFormInfo::Update() {
  if (!fUpdateRequired) return;
  // Cleared before the work, so a nested call returns at once instead of recursing.
  fUpdateRequired = false;
  ClearCache();
  // With no usable font the cache stays empty, and later calls keep it so until fUpdateRequired is
  // set again. A glyph window without a font window ends here too.
  if (fFrameFont == nullptr || !fFrameFont->Available() || fFrameFont->FontManager() == nullptr) return;
  if (fActiveForm == TActiveForm::tafFont) {
    fFrameFont->SyncNeeded();
    fFontManager = fFrameFont->FontManager();
    fLayerInstance = &fFontManager->FontContainer().LayerInstance();
    fGlyph = fFrameFont->BestSelectedGlyph();
  } else if (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph != nullptr) {
    fFrameGlyph->SyncNeeded();
    fFontManager = fFrameFont->FontManager();
    fLayerInstance = &fFrameGlyph->ControllerGlyph().BaseLayerInstance();
    fGlyph = fFrameGlyph->ValidGlyph() ? fFrameGlyph->GlyphContainer() : nullptr;
  }
  if (fGlyph != nullptr) {
    // Keeping the returned object in fInstanceObject is what keeps fLayer valid; it holds until
    // the next ClearCache.
    fInstanceObject = fGlyph->Layers().InstanceNeededEx(fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr);
    if (fInstanceObject) fLayer = &fInstanceObject->Layer();
  }
}

bool TActiveFormInfo::IsAvailable() const {
  if (fInTransition || fFrameFont == nullptr || !fFrameFont->Available()) return false;
  if (fActiveForm == TActiveForm::tafFont) return true;
  if (fActiveForm == TActiveForm::tafGlyph)
    return fFrameGlyph != nullptr && fFrameGlyph->ControllerGlyph().Available();
  return false;
}

// Asks about the font alone, so it can be true for a glyph window whose controller isn't
// available, where IsAvailable is false.
bool TActiveFormInfo::IsAvailableFont() const {
  return !fInTransition && fFrameFont != nullptr && fFrameFont->Available();
}

bool TActiveFormInfo::IsFont() { return ActiveForm() == TActiveForm::tafFont && IsAvailable(); }
bool TActiveFormInfo::IsGlyph() { return ActiveForm() == TActiveForm::tafGlyph && IsAvailable(); }

// aFrameFont is null whenever the result is false; a glyph window of the font doesn't count.
bool TActiveFormInfo::IfFont(TFrameFont*& aFrameFont) const {
  aFrameFont = nullptr;
  if (!IsAvailable() || fActiveForm != TActiveForm::tafFont) return false;
  aFrameFont = fFrameFont;
  return true;
}

bool TActiveFormInfo::IfGlyph(TFrameGlyph*& aFrameGlyph) const {
  aFrameGlyph = nullptr;
  if (!IsAvailable() || fActiveForm != TActiveForm::tafGlyph) return false;
  aFrameGlyph = fFrameGlyph;
  return true;
}

void TActiveFormInfo::InvalidateFontPanels() {
  if (!IsAvailable()) return;
  fFrameFont->UpdateTheOverview();
  fFrameFont->InvalidateGlyphWindows();
}

// Update syncs the window just when the cache was out of date; the explicit call covers the case
// where it was current.
void TActiveFormInfo::SyncActiveSelection() {
  Update();
  if (fActiveForm == TActiveForm::tafFont && fFrameFont != nullptr)
    fFrameFont->SyncNeeded();
  else if (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph != nullptr)
    fFrameGlyph->SyncNeeded();
}

void TActiveFormInfo::SyncSelectedGlyph() {
  Update();
  // Passes fGlyph on even when it is null, that is, when no glyph is selected.
  if (fFontManager != nullptr) fFontManager->SetSelectedGlyph(fGlyph);
}

void TActiveFormInfo::UpdateLayer(TBaseLayer* aLayer) {
  if (fFrameFont == nullptr) return;
  TTrueTypeFontManager* manager = fFrameFont->FontManager();
  // With synchronized coordinates a change can concern every window of the font, so the font
  // window and its glyph windows are refreshed; otherwise just the active one is.
  if (manager != nullptr && manager->FontContainer().SyncCoordinates()) {
    fFrameFont->UpdateLayer(aLayer);
    fFrameFont->InvalidateGlyphWindows();
  } else if (fActiveForm == TActiveForm::tafFont) {
    fFrameFont->UpdateLayer(aLayer);
  } else if (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph != nullptr) {
    fFrameGlyph->UpdateLayer(aLayer);
  }
  // Comes last, so the next accessor derives glyph and layers afresh after the change.
  Invalidate();
}

TBaseLayer* TActiveFormInfo::BaseLayer() {
  Update();
  return fLayerInstance != nullptr ? fLayerInstance->Layer() : nullptr;
}

// In a glyph window an auxiliary layer takes precedence over the glyph's own layer. Null when
// neither exists.
TGlyphLayerNew* TActiveFormInfo::EditLayer() {
  Update();
  if (fActiveForm == TActiveForm::tafGlyph && fFrameGlyph != nullptr)
    if (TGlyphLayerNew* auxiliary = fFrameGlyph->ControllerGlyph().AuxiliaryLayer()) return auxiliary;
  return fLayer;
}

}  // namespace qm
