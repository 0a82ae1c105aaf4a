// The text line around the edited glyph: its characters, the glyph under its
// cursor being the edited one, moving between neighbours without the line
// moving on screen, and the text tool's typing and caret.
#include <QTimer>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "fontdata/otspec.features.h"
#include "glyphedit/controller.glyph.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {
using M = TGlyphMode;
}  // namespace

TSmartText& TControllerGlyph::SmartText() {
  if (!fSmartText) {
    fSmartText = std::make_unique<TSmartText>();
    fSmartText->OnChange = [this](TSmartText*) { TextChanged(); };
    // A glyph without a code point is written as a slash and its name, so the
    // preview and the clipboard get that glyph and a pasted name finds it.
    fSmartText->OnGetGlyphNameByStableId = [this](int64_t aStableId, QString& aName) {
      return Font().GetGlyphNameByStableId(aStableId, aName);
    };
    fSmartText->OnGetStableIdByGlyphName = [this](const QString& aName, int64_t& aStableId) {
      return Font().GetStableIdByGlyphName(aName, aStableId);
    };
  }
  return *fSmartText;
}

QString TControllerGlyph::SmartTextString() const { return fSmartText ? fSmartText->Text() : QString(); }

void TControllerGlyph::TextChanged() {
  RestartCaret();
  if (fControllerGlyphActions) {
    fControllerGlyphActions->DoTextToolChange();
    fControllerGlyphActions->InvalidatePaintBox();
  }
}

void TControllerGlyph::SyncSmartTextToGlyph() {
  if (fGlyphContainer == nullptr || fSyncingText) return;
  fSyncingText = true;
  const int32_t cp = fGlyphContainer->PreferredCodePoint();
  SmartText().SetCurrentCharEx(cp > 0 ? cp : -1, fGlyphContainer->StableId());
  fSyncingText = false;
}

std::unique_ptr<TGlyphRun> TControllerGlyph::LayoutTextLine() {
  TFontContainer& font = Font();
  auto run = std::make_unique<TGlyphRun>(&font);
  TVariationMetrics* metrics = ActiveMetrics();
  if (metrics == nullptr || SmartText().Count() == 0) return run;
  try {
    run->AddSmartText(SmartText(), fBaseLayerInstance->Layer());
    run->Prepare(2000);
    TOpenTypeFeatureTagRecList tags;
    tags.AddDefaultFeatures();
    const int32_t alternate = fControllerFontActions ? fControllerFontActions->AlternateIndex() : 0;
    // The script and language the preview shapes with, when it chose them.
    QString scriptName, languageName;
    if (fControllerFontActions) fControllerFontActions->GetScriptLanguageInfo(scriptName, languageName);
    TOpenTypeFeatureScript* script =
        scriptName.isEmpty() ? nullptr : font.FeatureSet().Scripts().FindByDisplayName(scriptName);
    TOpenTypeFeatureLanguage* language = nullptr;
    if (script)
      language = script->DefaultLanguage() && script->DefaultLanguage()->DisplayName() == languageName
                     ? script->DefaultLanguage()
                     : script->Languages().FindByDisplayName(languageName);
    for (int s = 0; s < run->Count(); ++s) {
      if (script && language)
        font.FeatureSet().ApplyToRunSL(script, language, run->Items(s), tags, alternate, true);
      else
        ApplyFeatureSetToRun(font.FeatureSet(), run->Items(s), tags, alternate, true);
    }
    // In font units: scale 1 from the origin, never wrapped; a line break
    // starts the next line, and a line that begins right to left still
    // starts at the origin.
    run->CalcPositions(TRect{0, 0, 1 << 24, 1 << 24}, 1, TPointF{0, 0}, false, false, TWritingMode::wmHorizontalTB,
                       *metrics, false, true, TGlyphDrawMode::gdmMonochrome);
  } catch (...) {
    // A line that cannot be shaped is empty; the glyph is still edited.
    run = std::make_unique<TGlyphRun>(&font);
  }
  return run;
}

TCoordinatePoint TControllerGlyph::CurrentOffsetIn(const TGlyphRun& aRun) {
  // The run's y runs downwards.
  if (const TGlyphPositioning* current = aRun.GetCurrent())
    return {current->fLeft - aRun.Origin().X, aRun.Origin().Y - current->fBase};
  return {};
}

void TControllerGlyph::UpdateCurrentOffset() { fCurrentOffsetUnits = CurrentOffsetIn(*LayoutTextLine()); }

void TControllerGlyph::SwitchToCurrentTextChar(TCoordinatePoint aOldOffset) {
  UpdateCurrentOffset();
  TFontContainer& font = Font();
  TGlyphContainer* glyph = nullptr;
  if (const TSmartChar* c = SmartText().CurrentChar()) {
    if (c->CharType() == TCharType::ctChar)
      font.GlyphByCodepoint(c->CodePoint(), glyph);
    else if (c->CharType() == TCharType::ctStableId)
      font.GlyphFromStableId(c->StableId(), glyph);
  }
  if (glyph == nullptr && font.Count() > 0) glyph = font.Items(0);
  // The line stays where it is: the view moves with the edited glyph.
  if (fControllerGlyphActions)
    fControllerGlyphActions->ScrollByFloat(static_cast<float>(aOldOffset.X - fCurrentOffsetUnits.X),
                                           static_cast<float>(aOldOffset.Y - fCurrentOffsetUnits.Y));
  fSyncingText = true;
  SetGlyphContainer(glyph);
  fSyncingText = false;
  if (fControllerGlyphActions) fControllerGlyphActions->RefreshGlyph();
}

void TControllerGlyph::MoveTextCursor(bool aNext) {
  if (!ValidGlyph()) return;
  UpdateCurrentOffset();
  const TCoordinatePoint old = fCurrentOffsetUnits;
  const int before = SmartText().Current();
  SmartText().ChangeCurrent(aNext ? TCursorAction::caRightChar : TCursorAction::caLeftChar, false);
  const TSmartChar* c = SmartText().CurrentChar();
  // A placeholder or a line break is not a glyph to edit: the cursor goes back.
  if (c == nullptr || !c->IsCharacter()) {
    SmartText().SetCurrent(before);
    return;
  }
  if (SmartText().Current() != before) SwitchToCurrentTextChar(old);
}

bool TControllerGlyph::TextGlyphAt(int32_t aX, int32_t aY, bool aActivate) {
  if (!ValidGlyph()) return false;
  std::unique_ptr<TGlyphRun> run = LayoutTextLine();
  const TGlyphPositioning* current = run->GetCurrent();
  if (current == nullptr) return false;
  // The edited glyph's origin is the current positioning's start on the
  // baseline; the run's y runs downwards.
  const TCoordinatePoint units = CanvasToUnits(aX, aY);
  TGlyphPositioning* hit = run->GlyphAtPos(TPointF{static_cast<float>(current->fLeft + units.X),
                                                   static_cast<float>(current->fBase - units.Y)},
                                           false);
  if (hit == nullptr || hit == current || hit->SmartChar() == nullptr || !hit->SmartChar()->IsCharacter()) return false;
  if (aActivate) {
    UpdateCurrentOffset();
    const TCoordinatePoint old = fCurrentOffsetUnits;
    SmartText().ForceCharacter(hit);
    SwitchToCurrentTextChar(old);
  }
  return true;
}

void TControllerGlyph::TextCursorPrevious() { MoveTextCursor(false); }
void TControllerGlyph::TextCursorNext() { MoveTextCursor(true); }

void TControllerGlyph::RestartCaret() {
  if (fGlyphMode != M::GM_TextToolStarted) return;
  if (!fCaretTimer) {
    fCaretTimer = std::make_unique<QTimer>();
    fCaretTimer->setInterval(650);
    fCaretTimer->callOnTimeout([this] {
      fCaretVisible = !fCaretVisible;
      if (fControllerGlyphActions) fControllerGlyphActions->InvalidateIfActive();
    });
  }
  fCaretTimer->start();
  fCaretVisible = true;
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::StopCaret() {
  if (fCaretTimer) fCaretTimer->stop();
  fCaretVisible = false;
}

void TControllerGlyph::TextToolAddCharacter(QChar aChar) { SmartText().AddCharacter(aChar.unicode(), 0, true); }

void TControllerGlyph::TextToolKey(int aKey, TShiftState aShift) {
  const bool ctrl = IncludesCtrl(aShift), shift = aShift.Contains(TShiftStateFlag::ssShift);
  TSmartText& text = SmartText();
  switch (aKey) {
    case Qt::Key_P:
      if (ctrl) text.AddPlaceholder();
      break;
    case Qt::Key_Space:
      if (ctrl) TextToolAddGlyphs();
      break;
    case Qt::Key_A:
      if (ctrl) text.ChangeCurrent(TCursorAction::caSelectAll, shift);
      break;
    case Qt::Key_Home: text.ChangeCurrent(ctrl ? TCursorAction::caHome : TCursorAction::caBOL, shift); break;
    case Qt::Key_End: text.ChangeCurrent(ctrl ? TCursorAction::caEnd : TCursorAction::caEOL, shift); break;
    case Qt::Key_PageUp:
    case Qt::Key_Up: text.ChangeCurrent(TCursorAction::caUp, shift); break;
    case Qt::Key_PageDown:
    case Qt::Key_Down: text.ChangeCurrent(TCursorAction::caDown, shift); break;
    case Qt::Key_Left: text.ChangeCurrent(TCursorAction::caLeft, shift); break;
    case Qt::Key_Right: text.ChangeCurrent(TCursorAction::caRight, shift); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: text.AddNewline(); break;
    case Qt::Key_Escape: SetGlyphMode(M::GM_None); break;
    case Qt::Key_Backspace: text.ChangeCurrent(TCursorAction::caBack, shift); break;
    case Qt::Key_Delete: text.ChangeCurrent(TCursorAction::caDelete, shift); break;
    default: break;
  }
}

}  // namespace qm
