// The controller's keyboard: single-key tools and commands, nudges, the text
// tool's keys, key release (ends of temporary tools, auto-repeat guards), and
// the view commands the keys reach (fit, zoom, temporary marquee zoom).
// Keys are Qt key codes; the punctuation keys are matched by their character,
// so they work on every keyboard layout.
#include <QChar>

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

using M = TGlyphMode;

// Looks at Shift, Alt and Ctrl alone. A shift state can carry other flags as well, such as ssLeft
// or ssDouble, and those do not make a key count as modified.
bool NoModifier(TShiftState aShift) {
  return !aShift.Contains(TShiftStateFlag::ssShift) && !aShift.Contains(TShiftStateFlag::ssAlt) &&
         !aShift.Contains(TShiftStateFlag::ssCtrl);
}

// Copies the three keyboard modifiers into a fresh set before comparing, so other flags do not
// spoil the match: {ssCtrl, ssLeft} passes for ssCtrl, while {ssCtrl, ssShift} fails.
bool Only(TShiftState aShift, TShiftStateFlag aFlag) {
  TShiftState mods;
  for (TShiftStateFlag f : {TShiftStateFlag::ssShift, TShiftStateFlag::ssAlt, TShiftStateFlag::ssCtrl})
    if (aShift.Contains(f)) mods.Include(f);
  TShiftState want;
  want.Include(aFlag);
  return mods == want;
}

bool Has(TShiftState aShift, TShiftStateFlag aFlag) { return aShift.Contains(aFlag); }

// The character a key event carries, for the punctuation keys.
QChar KeyChar(const QString& aText) { return aText.size() == 1 ? aText.at(0) : QChar(); }

bool IsArrow(int aKey) {
  return aKey == Qt::Key_Left || aKey == Qt::Key_Right || aKey == Qt::Key_Up || aKey == Qt::Key_Down;
}

}  // namespace

// ---- entries

void TControllerGlyph::FormKeyDown(int& aKey, const QString& aText, TShiftState aShift, bool aAutoRepeat,
                                   bool aKeypad) {
  // Kept because the handlers set aKey to 0 when they consume it, and fLastKey needs the code that
  // was really pressed.
  const int before = aKey;
  // KeyDownHandler and KeyCommands have no parameters for the text, the repeat flag or the keypad
  // flag. They read these fields, which must therefore be set before the key path runs.
  fKeyText = aText;
  fKeyAutoRepeat = aAutoRepeat;
  fKeyKeypad = aKeypad;
  const QChar ch = KeyChar(aText);
  // The key path runs first, but it does not stop the character path, which tests ch and not aKey.
  // In the text tool this is how a letter gets typed: TextToolKey sees the key, aKey becomes 0,
  // and KeyCharacter then adds the character.
  if (aKey != 0) KeyDownHandler(aKey, aShift);
  // The character path: only without modifiers or with Shift alone.
  if (!ch.isNull() && (NoModifier(aShift) || Only(aShift, TShiftStateFlag::ssShift))) {
    QChar c = ch;
    if (KeyCharacter(c)) aKey = 0;
  }
  // Set after both paths, since KeyCommands compares fLastKey with the key being handled. Set any
  // earlier, the test for X would find X itself and the command would never run.
  fLastKey = before;
}

void TControllerGlyph::FormKeyUp(int& aKey, const QString&, TShiftState aShift, bool aAutoRepeat) {
  // An auto-repeat's release is followed at once by another press.
  if (aAutoRepeat) return;
  if (aKey != 0) KeyReleased(aKey, aShift);
  // Forgetting the key lets a second, separate press of the same key count as new.
  fLastKey = 0;
}

bool TControllerGlyph::KeyCharacter(QChar& aChar) {
  // Control characters such as Tab (9), Return (13) and Escape (27) are not text; the text tool
  // gets those keys through TextToolKey.
  if (aChar.unicode() < 32) return false;
  if (fGlyphMode == M::GM_TextToolStarted) {
    if (Has(fKeyDownShiftState, TShiftStateFlag::ssAlt) || Has(fKeyDownShiftState, TShiftStateFlag::ssCtrl))
      return false;
    TextToolAddCharacter(aChar);
    return true;
  }
  // KeyDownHandler may have started the tool already for Key_T, and the mode test keeps it from
  // being started twice. This path serves a 't' that comes with another key code.
  if (aChar == QLatin1Char('t') && fGlyphMode != M::GM_TextToolStart) {
    SetGlyphMode(M::GM_TextToolStart);
    if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
    return true;
  }
  return false;
}

// ---- key down

void TControllerGlyph::KeyDownHandler(int& aKey, TShiftState aShift) {
  // KeyCharacter runs later in the same key press without a shift parameter and reads the
  // modifiers from here.
  fKeyDownShiftState = aShift;
  const QChar ch = KeyChar(fKeyText);
  const bool ctrl = Has(aShift, TShiftStateFlag::ssCtrl);
  // Two modes own the whole keyboard and are served first. Both zero the key whether or not it
  // matched something, so no shortcut further down, Escape and the arrows included, is reached
  // from them.
  if (fGlyphMode == M::GM_FreeDrawRestart) {
    if (ctrl && aKey == Qt::Key_Z)
      FreeDrawUndo();
    else if (ch == QLatin1Char('['))
      fControllerGlyphActions->FreeDrawGlobalDec();
    else if (ch == QLatin1Char(']'))
      fControllerGlyphActions->FreeDrawGlobalInc();
    aKey = 0;
    return;
  }
  if (fGlyphMode == M::GM_TextToolStarted) {
    TextToolKey(aKey, aShift);
    aKey = 0;
    return;
  }

  // The tests that follow are separate ifs with a common exit, so a key is checked against all of
  // them until the marquee zoom's early return. They come before the ValidGlyph check because
  // navigation and view keys must work with no glyph loaded.
  bool applied = false;
  const bool noMod = NoModifier(aShift);
  const bool onlyCtrl = Only(aShift, TShiftStateFlag::ssCtrl);
  // The comma counts by its character, whatever the modifiers. The bracket with Ctrl is matched by
  // key code, as the text of a Ctrl combination need not hold the bracket; without modifiers the
  // same key moves the text cursor instead.
  if (ch == QLatin1Char(',') || (onlyCtrl && aKey == Qt::Key_BracketLeft)) {
    GlyphPrevious();
    applied = true;
  }
  if (ch == QLatin1Char('.') || (onlyCtrl && aKey == Qt::Key_BracketRight)) {
    GlyphNext();
    applied = true;
  }
  if (noMod && ch == QLatin1Char('[')) {
    TextCursorPrevious();
    applied = true;
  }
  if (noMod && ch == QLatin1Char(']')) {
    TextCursorNext();
    applied = true;
  }
  if (aKey == Qt::Key_Escape) {
    EscapePressed();
    applied = true;
  }
  if (Only(aShift, TShiftStateFlag::ssShift) && aKey == Qt::Key_P) {
    if (OnSetPreviewText) OnSetPreviewText(SmartTextString(), true);
    applied = true;
  }
  // The tool starts in two stages. Pressing T enters GM_TextToolStart, and KeyReleased moves on to
  // GM_TextToolStarted, the mode in which KeyCharacter inserts text, so the T that opens the tool
  // is not typed into the line.
  if (aKey == Qt::Key_T) {
    SetGlyphMode(M::GM_TextToolStart);
    if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
    applied = true;
  }
  // Once the temporary zoom is on, further key presses come here too, auto-repeats of Space among
  // them, and each one re-reads Alt. Ctrl+Space zooms in and Ctrl+Alt+Space zooms out.
  if (fTemporaryMarqueeZoom || (onlyCtrl && aKey == Qt::Key_Space) ||
      (aKey == Qt::Key_Space && ctrl && Has(aShift, TShiftStateFlag::ssAlt))) {
    StartTemporaryMarqueeZoom(Has(aShift, TShiftStateFlag::ssAlt));
    aKey = 0;
    return;
  }
  if (noMod && ch == QLatin1Char('/')) {
    CenterAndZoomGlyph();
    applied = true;
  }
  if (noMod && aKey == Qt::Key_Space) {
    StartSpacebarHand();
    applied = true;
  }
  if ((noMod || onlyCtrl) && aKey == Qt::Key_0) {
    CenterAndZoomGlyph();
    applied = true;
  }
  // The two steps undo each other, since 1.25 * 0.8 = 1: a factor of 2 goes to 2.5 and back to 2.
  // A plus sign counts on the keypad only; on the main block the key is matched by '='.
  if ((noMod || onlyCtrl) && (ch == QLatin1Char('=') || (fKeyKeypad && aKey == Qt::Key_Plus))) {
    if (fControllerGlyphActions)
      fControllerGlyphActions->SetActualZoomFactor(fControllerGlyphActions->ActualZoomFactor() * 1.25, true);
    applied = true;
  }
  if ((noMod || onlyCtrl) && (ch == QLatin1Char('-') || (fKeyKeypad && aKey == Qt::Key_Minus))) {
    if (fControllerGlyphActions)
      fControllerGlyphActions->SetActualZoomFactor(fControllerGlyphActions->ActualZoomFactor() * 0.8, true);
    applied = true;
  }
  if (applied) {
    aKey = 0;
    return;
  }
  // The remaining commands need a glyph. Without one the key is left as it is, not consumed.
  if (!ValidGlyph()) return;

  if (noMod) {
    if (ch == QLatin1Char(';')) {
      fSelection.ActionAutoSideBearings();
      aKey = 0;
      return;
    }
    // The first press fits the glyph, which sets fAutoCenterAndZoomGlyph. While that flag stands,
    // the next press zooms to the selection so that it fills three quarters of the view, or does
    // nothing if there is no selection.
    if (aKey == Qt::Key_Z) {
      if (!fAutoCenterAndZoomGlyph)
        CenterAndZoomGlyph();
      else if (HasSelection())
        ZoomToSelection(0.75);
      aKey = 0;
      return;
    }
    if (aKey == Qt::Key_J) {
      if (fControllerFontActions) fControllerFontActions->ToggleShowBackgroundNodes();
      aKey = 0;
      return;
    }
    // Elements switch between resizing and rotating, points between moving and resizing. Points in
    // rotate-and-skew mode keep that mode, and the colour modes change nothing, but the key is
    // consumed in every case.
    if (aKey == Qt::Key_S) {
      const TElementSelectionMode mode = SelectionMode();
      if (mode == TElementSelectionMode::smElement)
        SetContourSelectionMode(ContourSelectionMode() == TContourSelectionMode::csmResize
                                    ? TContourSelectionMode::csmRotateAndSkew
                                    : TContourSelectionMode::csmResize);
      else if (mode == TElementSelectionMode::smPoint && PointSelectionMode() != TPointSelectionMode::psmRotateAndSkew)
        SetPointSelectionMode(PointSelectionMode() == TPointSelectionMode::psmMove ? TPointSelectionMode::psmResize
                                                                                    : TPointSelectionMode::psmMove);
      if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
      aKey = 0;
      return;
    }
  }

  // Hover refresh: the cursor follows the modifier keys.
  if (fGlyphMode == M::GM_None && aKey != fPreviousKey) {
    fPreviousKey = aKey;
    // Plain H hides until KeyReleased sees the key go up. Shift+H sets the permanent mode, which
    // the release leaves alone.
    if (aKey == Qt::Key_H && !ctrl) {
      fCanvasHideMode = Only(aShift, TShiftStateFlag::ssShift) ? TCanvasHideMode::hmPermanent
                                                                : TCanvasHideMode::hmTemporary;
      if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
      aKey = 0;
      return;
    }
    MouseMove(fMouseMoveData.fShiftLast, fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y);
    if (fControllerGlyphActions) fControllerGlyphActions->RefreshMouseCursor();
  }
  // A modifier on its own is no command, so it leaves before a font update is opened and stays
  // unconsumed.
  if (aKey == Qt::Key_Shift || aKey == Qt::Key_Control || aKey == Qt::Key_Alt || aKey == Qt::Key_Meta) return;
  if (IsArrow(aKey)) {
    ArrowKeyNudge(aKey, aShift);
    aKey = 0;
    return;
  }

  // The update must be closed on every way out. A failing command closes it in the catch block and
  // the exception then travels on to the caller.
  BeginFontUpdate();
  try {
    KeyCommands(aKey, aShift);
  } catch (...) {
    EndFontUpdate();
    throw;
  }
  EndFontUpdate();
}

void TControllerGlyph::KeyCommands(int& aKey, TShiftState aShift) {
  const bool noMod = NoModifier(aShift);
  const bool onlyShift = Only(aShift, TShiftStateFlag::ssShift);
  // A key that gets this far leaves the paint bucket and does nothing else. Modifier keys and
  // arrows have been dealt with by the caller and do not end the tool.
  if (fGlyphMode == M::GM_PaintBucket) {
    SetGlyphMode(M::GM_None);
    aKey = 0;
    return;
  }
  if (fGlyphMode == M::GM_UserDefinedContour || fGlyphMode == M::GM_UserDefinedContourDragging) {
    if (aKey == Qt::Key_Return || aKey == Qt::Key_Enter) {
      ApplyNewUserDefinedContour();
      aKey = 0;
      return;
    }
    if (aKey == Qt::Key_Backspace) {
      ApplyBackNewUserDefinedContour();
      aKey = 0;
      return;
    }
  }
  // Outside the normal modes, or without an active layer, the key stays unconsumed. The commands
  // below may rely on layer being set.
  if (!InNormalMode()) return;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  const TElementSelectionMode mode = SelectionMode();
  if (noMod && aKey == Qt::Key_Backspace) {
    // As Delete, where Delete can run: the selected anchors, picture or
    // colour members first, and points go keeping the contour's shape where
    // they can.
    if (CanDelete()) DeleteSelection();
    aKey = 0;
    return;
  }
  // Qt reports Shift+Tab as Key_Backtab, but a Key_Tab that still carries Shift is accepted as
  // well, so both forms step backwards.
  if (aKey == Qt::Key_Tab || aKey == Qt::Key_Backtab) {
    if (aKey == Qt::Key_Backtab || Has(aShift, TShiftStateFlag::ssShift))
      SelectPrevious(true);
    else
      SelectNext(true);
    aKey = 0;
    return;
  }
  if (noMod) {
    switch (aKey) {
      case Qt::Key_P:
        SetSelectionMode(mode == TElementSelectionMode::smPoint ? TElementSelectionMode::smElement
                                                                : TElementSelectionMode::smPoint);
        aKey = 0;
        return;
      // C cycles: element or point mode goes to COLR, COLR to SVG, and SVG to element mode. A full
      // round from point mode therefore ends in element mode.
      case Qt::Key_C:
        if (mode == TElementSelectionMode::smElement || mode == TElementSelectionMode::smPoint)
          SetSelectionMode(TElementSelectionMode::smColorCOLR);
        else if (mode == TElementSelectionMode::smColorCOLR)
          SetSelectionMode(TElementSelectionMode::smColorSVG);
        else
          SetSelectionMode(TElementSelectionMode::smElement);
        aKey = 0;
        return;
      case Qt::Key_K:
        // In a colour mode the knife does not start, yet the key is consumed.
        if (!InColorEditMode() && fGlyphMode != M::GM_KnifeStart) {
          SetGlyphMode(M::GM_KnifeStart);
          if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
        }
        aKey = 0;
        return;
      case Qt::Key_M:
        if (fGlyphMode != M::GM_MeasureStart && fGlyphMode != M::GM_MeasureStarted) {
          SetGlyphMode(M::GM_MeasureStart);
          if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
        }
        aKey = 0;
        return;
      case Qt::Key_B:
        // B means the paint bucket in COLR mode only. Elsewhere it breaks out of the switch
        // unconsumed and the tests below still see it.
        if (mode == TElementSelectionMode::smColorCOLR) {
          SetGlyphMode(M::GM_PaintBucket);
          if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
          aKey = 0;
          return;
        }
        break;
      default:
        break;
    }
  }
  // Set by the first command that runs, so one key press cannot run two of the groups below.
  bool ran = false;
  if ((mode == TElementSelectionMode::smElement || mode == TElementSelectionMode::smPoint) && (noMod || onlyShift)) {
    // The fKeyAlreadyDown flags are latches: set here, cleared in KeyReleased, they make a held
    // key act once instead of at each auto-repeat. Shift passes false to the select call, where
    // plain Q and W pass true as Tab does.
    if (aKey == Qt::Key_Q && !fKeyAlreadyDownQ) {
      fKeyAlreadyDownQ = true;
      SelectPrevious(!onlyShift);
      ran = true;
    } else if (aKey == Qt::Key_W && !fKeyAlreadyDownW) {
      fKeyAlreadyDownW = true;
      SelectNext(!onlyShift);
      ran = true;
    }
  }
  if (!ran && mode == TElementSelectionMode::smPoint && noMod) {
    // X has no latch. It relies on the repeat flag and on fLastKey, which FormKeyDown updates
    // after this call and FormKeyUp clears.
    if (aKey == Qt::Key_X && !fKeyAutoRepeat && fLastKey != Qt::Key_X) {
      KnifeBetweenSelectedPoints();
      ran = true;
    } else if (aKey == Qt::Key_A && !fKeyAlreadyDownA) {
      fKeyAlreadyDownA = true;
      AddSelectedPoints();
      ran = true;
    } else if (aKey == Qt::Key_N && !fKeyAlreadyDownN) {
      fKeyAlreadyDownN = true;
      fSelection.GlyphSelectedPointsChangeCurveKind(true);
      ran = true;
    } else if (aKey == Qt::Key_F && !fKeyAlreadyDownF) {
      fKeyAlreadyDownF = true;
      fSelection.GlyphSelectedPointsChangeCurveKind(false);
      ran = true;
    } else if (aKey == Qt::Key_D && !fKeyAlreadyDownD) {
      fKeyAlreadyDownD = true;
      // The move is by zero, so whatever changes comes from the paForceAlign action.
      TPointActions actions;
      actions.Include(TPointAction::paForceAlign);
      fSelection.GlyphMoveSelectedPoints(0, 0, actions);
      ran = true;
    }
  }
  if (!ran && mode == TElementSelectionMode::smPoint && onlyShift) {
    if (aKey == Qt::Key_Delete || aKey == Qt::Key_Backspace) {
      fSelection.ActionContourBreakAtSelectedPoint();
      ran = true;
    } else if (aKey == Qt::Key_F && NumberOfSelectedPoints() == 1 && CanSetFirstPoint()) {
      fSelection.SetFirstPoint();
      ran = true;
    }
  }
  if (!ran && noMod && aKey == Qt::Key_G && !fKeyAlreadyDownG) {
    fKeyAlreadyDownG = true;
    GuidelinesFromSelection();
    ran = true;
  }
  // A guarded key held down is still the editor's.
  if (ran || (noMod && (aKey == Qt::Key_A || aKey == Qt::Key_F || aKey == Qt::Key_G || aKey == Qt::Key_D ||
                        aKey == Qt::Key_N || aKey == Qt::Key_Q || aKey == Qt::Key_W)))
    aKey = 0;
}

void TControllerGlyph::ArrowKeyNudge(int aKey, TShiftState aShift) {
  const bool classic = AppSettings().ClassicArrowKeySteps;
  const bool shift = Has(aShift, TShiftStateFlag::ssShift), ctrl = Has(aShift, TShiftStateFlag::ssCtrl);
  int step, scroll;
  if (classic) {
    // Classic steps are 10 units, 100 with Shift and 1 with Ctrl; with both held, Shift wins. The
    // view scrolls by the same number.
    step = shift ? 100 : ctrl ? 1 : 10;
    scroll = step;
  } else {
    // Otherwise the steps are 1, 10 with Shift and 100 with Ctrl, where Ctrl wins, and scrolling
    // is ten times as far. Shift+Left moves a selection by -10 units, or scrolls by -100 if there
    // is nothing to move.
    step = ctrl ? 100 : shift ? 10 : 1;
    scroll = step * 10;
  }
  // A direction in font units, where y grows upwards, so Up is +1. The scroll call at the end
  // negates dy for the screen.
  int dx = 0, dy = 0;
  switch (aKey) {
    case Qt::Key_Up: dy = 1; break;
    case Qt::Key_Down: dy = -1; break;
    case Qt::Key_Left: dx = -1; break;
    // Right needs no case of its own: the caller lets only the four arrows in.
    default: dx = 1; break;
  }
  // Only an editable layer's selection moves: on any other the view scrolls.
  if (HasEditableElements()) {
    const TElementSelectionMode mode = SelectionMode();
    if (mode == TElementSelectionMode::smElement && NumberOfSelectedElements() > 0) {
      // A locked master moves nothing, and the key stays consumed.
      if (ActiveMasterUnlocked()) fSelection.GlyphMoveSelectedElements(dx * step, dy * step);
      return;
    }
    if (mode == TElementSelectionMode::smPoint && NumberOfSelectedPoints() > 0) {
      if (ActiveMasterUnlocked()) {
        TPointActions actions;
        actions.Include(Has(aShift, TShiftStateFlag::ssAlt) ? TPointAction::paKeepOnInLine : TPointAction::paKeepG1);
        fSelection.GlyphMoveSelectedPoints(dx * step, dy * step, actions);
      }
      return;
    }
  }
  // Nothing selected: the view scrolls (pixels down for a lower font y).
  if (fControllerGlyphActions) fControllerGlyphActions->ScrollByInteger(dx * scroll, -dy * scroll);
}

void TControllerGlyph::KnifeBetweenSelectedPoints() {
  TBaseGlyphLayer* layer = ActiveLayer();
  // The cut is defined by two points, so more or fewer selected points do nothing.
  if (layer == nullptr || NumberOfSelectedPoints() != 2) return;
  const auto& points = layer->Selection().PointSelection();
  TTrueTypePoint* a = nullptr;
  TTrueTypePoint* b = nullptr;
  int i = 0;
  for (const auto& item : points) {
    // A reference to the pointer itself, so that GetNode fills a on the first round and b on the
    // second. A selected point that no longer resolves to a node abandons the cut.
    TTrueTypePoint*& target = i == 0 ? a : b;
    if (!layer->Outline().Elements().GetNode(item.ElementIndex, item.PointIndex, target)) return;
    if (++i == 2) break;
  }
  if (a == nullptr || b == nullptr) return;
  fSelection.KnifeOperation(a->Coordinate, b->Coordinate);
}

void TControllerGlyph::EscapePressed() {
  // Esc during a drag ends the gesture; in the pen tool it drops the contour
  // under construction and leaves the tool.
  if (fGlyphMode >= M::GM_UserDefinedContour_First && fGlyphMode <= M::GM_UserDefinedContour_Last) {
    // The running drag is ended before the contour it works on is dropped.
    if (fLeftMouseButtonDown) CancelGesture();
    CancelNewUserDefinedContour();
    return;
  }
  if (fLeftMouseButtonDown) {
    CancelGesture();
    return;
  }
  ResetTool();
}


// ---- key release

void TControllerGlyph::KeyReleased(int& aKey, TShiftState) {
  // The next press of the same key must count as a new one for the fPreviousKey test in
  // KeyDownHandler.
  fPreviousKey = 0;
  if (fGlyphMode == M::GM_TextToolStart && aKey == Qt::Key_T) {
    aKey = 0;
    SetGlyphMode(M::GM_TextToolStarted);
    if (fControllerGlyphActions) fControllerGlyphActions->DoResetToolBar();
    return;
  }
  if (fGlyphMode == M::GM_TextToolStarted) RestartCaret();
  // Modifiers are not looked at, so the temporary zoom ends with Space even if Ctrl was let go
  // first. Its flag decides which of the two Space tools is ending.
  if (aKey == Qt::Key_Space) {
    if (fTemporaryMarqueeZoom)
      EndTemporaryMarqueeZoom();
    else
      EndSpacebarHand();
    aKey = 0;
    return;
  }
  if (!ValidGlyph()) return;
  BeginFontUpdate();
  MouseMove(fMouseMoveData.fShiftLast, fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y);
  if (fControllerGlyphActions) fControllerGlyphActions->RefreshMouseCursor();
  // Opens the latches that KeyCommands closed on the press, so the next press acts again.
  switch (aKey) {
    case Qt::Key_A: fKeyAlreadyDownA = false; break;
    case Qt::Key_F: fKeyAlreadyDownF = false; break;
    case Qt::Key_G: fKeyAlreadyDownG = false; break;
    case Qt::Key_D: fKeyAlreadyDownD = false; break;
    case Qt::Key_N: fKeyAlreadyDownN = false; break;
    case Qt::Key_Q: fKeyAlreadyDownQ = false; break;
    case Qt::Key_S: fKeyAlreadyDownS = false; break;
    case Qt::Key_W: fKeyAlreadyDownW = false; break;
    case Qt::Key_H:
      if (fCanvasHideMode == TCanvasHideMode::hmTemporary) {
        fCanvasHideMode = TCanvasHideMode::hmNone;
        SetCursor(TEditorCursor::ecDefault);
        if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
      }
      break;
    default:
      break;
  }
  EndFontUpdate();
}

void TControllerGlyph::StartSpacebarHand() {
  // The latch absorbs auto-repeat. Starting from GM_None alone is what allows EndSpacebarHand to
  // return to GM_None without remembering a mode. The middle mouse button uses the same latch.
  if (fKeyAlreadyDownSpacebar || fGlyphMode != M::GM_None) return;
  fKeyAlreadyDownSpacebar = true;
  SetGlyphMode(M::GM_HandStart);
  SetCursor(TEditorCursor::ecHandPoint);
}

void TControllerGlyph::EndSpacebarHand() {
  // If Space did not start the hand, its release must not throw the current tool out of its mode.
  if (!fKeyAlreadyDownSpacebar) return;
  fKeyAlreadyDownSpacebar = false;
  SetGlyphMode(M::GM_None);
  SetCursor(TEditorCursor::ecDefault);
  if (fControllerGlyphActions) fControllerGlyphActions->RefreshMouseCursor();
}

// ---- view commands

void TControllerGlyph::CenterAndZoomGlyph() {
  if (fControllerGlyphActions == nullptr || !ValidGlyph() || !ValidLayer()) return;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  fAutoCenterAndZoomGlyph = true;
  IControllerGlyphActions& view = *fControllerGlyphActions;
  TDoubleRect r = layer->Outline().BoundingBoxInk();
  // An outline without elements counts as a zero box, which leads to the fallback below.
  if (layer->Outline().IsEmpty()) r = {};
  const double c = std::fabs(r.Right - r.Left);
  // A glyph without width, such as a space, is centred between its side bearings. c keeps its
  // zero, so the zoom is then chosen from the height alone.
  if (c == 0) {
    r.Left = layer->Metrics().PosLSB();
    r.Right = layer->Metrics().PosRSB();
  }
  if (TVariationMetrics* metrics = ActiveMetrics()) {
    // In this rectangle Bottom is the larger y. The box is widened to the font's vertical extent:
    // ink from 0 to 500 with WinAscent 900 and WinDescent -200 becomes -200 to 900, which makes g
    // 1100. Low and tall glyphs thus get a similar scale.
    r.Bottom = std::max(r.Bottom, double(metrics->WinAscent));
    r.Top = std::min(r.Top, double(metrics->WinDescent));  // negative below the baseline
  }
  const double g = std::fabs(r.Bottom - r.Top);
  const double ruler = RulersShown() ? fGlyphEditPainter->fRulerSize : 0;
  const float visibleW = static_cast<float>(view.GetPaintBoxWidth() - ruler);
  const float visibleH = static_cast<float>(view.GetPaintBoxHeight() - ruler);
  // The difference of two converted positions is the span of font units now in view. Dividing it
  // by the box gives the factor by which the current zoom has to change: 2000 units in view, a box
  // of 1000 and a zoom of 0.5 give 2 * 0.92 * 0.5 = 0.92. The 0.92 leaves a margin around the
  // glyph.
  const double unitsW = std::fabs(double(view.ScreenToFontX(visibleW)) - view.ScreenToFontX(0));
  const double unitsH = std::fabs(double(view.ScreenToFontY(visibleH)) - view.ScreenToFontY(0));
  const double zoom = view.ActualZoomFactor();
  double value;
  // The cases keep a zero width or height out of the divisions. With both sizes present the
  // smaller ratio wins, so that the whole box fits.
  if (c <= 0 && g <= 0)
    value = 0.2;
  else if (c <= 0)
    value = unitsH / g * 0.92 * zoom;
  else if (g <= 0)
    value = unitsW / c * 0.92 * zoom;
  else
    value = std::min(unitsW / c, unitsH / g) * 0.92 * zoom;
  // Zoom first, then centre, as a later change of zoom could shift the glyph from the middle
  // again.
  view.SetActualZoomFactor(value, false);
  view.CenterCoordinate({static_cast<float>((r.Left + r.Right) / 2), static_cast<float>((r.Top + r.Bottom) / 2)});
}

void TControllerGlyph::ZoomToSelection(double aScale) {
  if (fControllerGlyphActions == nullptr || !ValidGlyph()) return;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  IControllerGlyphActions& view = *fControllerGlyphActions;
  // Drops the stored selection boxes so that the ones read below match the outline as it is now.
  layer->InvalidateOwnSelectionBoundingBoxes();
  TDoubleRect b;
  const TElementSelectionMode mode = SelectionMode();
  // Each mode falls back to the box of the whole drawing when nothing is selected in it. SVG mode
  // uses the whole drawing in any case.
  if (InColorEditMode()) {
    if (mode == TElementSelectionMode::smColorSVG)
      b = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorSVG);
    else if (NumberOfSelectedColorGlyphs() > 0)
      b = ColorGlyphSelectionBoundingBoxUnits();
    else
      b = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorCOLR);
  } else if (mode == TElementSelectionMode::smPoint) {
    b = NumberOfSelectedPoints() > 0 ? PointSelectionBoundingBoxUnits()
                                     : layer->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome);
  } else {
    b = NumberOfSelectedElements() > 0 ? SelectionBoundingBoxUnitsElements()
                                       : layer->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome);
  }
  // Pixels divided by units give the zoom factor directly, so the current zoom plays no part here.
  // A selection of 200 by 100 units in a view of 800 by 600 pixels with aScale 0.75 gives 0.75 *
  // min(4, 6) = 3, and the 200 units then cover 600 pixels.
  const double w = std::fabs(b.Right - b.Left), h = std::fabs(b.Bottom - b.Top);
  const double ruler = RulersShown() ? fGlyphEditPainter->fRulerSize : 0;
  const double visibleW = view.GetPaintBoxWidth() - ruler, visibleH = view.GetPaintBoxHeight() - ruler;
  double value;
  // A single point has a box without size and gets a fixed factor. A straight horizontal or
  // vertical selection is scaled by its one real dimension.
  if (w == 0 && h == 0)
    value = 5;
  else if (w != 0 && h != 0)
    value = aScale * std::min(visibleW / w, visibleH / h);
  else if (w != 0)
    value = aScale * visibleW / w;
  else
    value = aScale * visibleH / h;
  view.SetActualZoomFactor(value, true);
  view.CenterCoordinate({static_cast<float>((b.Left + b.Right) / 2), static_cast<float>((b.Top + b.Bottom) / 2)});
}

void TControllerGlyph::ZoomBy(double aFactor) {
  if (fControllerGlyphActions == nullptr) return;
  fControllerGlyphActions->SetActualZoomFactor(fControllerGlyphActions->ActualZoomFactor() * aFactor, true);
}

void TControllerGlyph::StartTemporaryMarqueeZoom(bool aZoomOut) {
  // Only the first call records the mode to return to. Later calls, from auto-repeat or a change
  // of Alt, just update the direction; recording again would store the marquee mode itself.
  if (!fTemporaryMarqueeZoom) {
    if (!InNormalMode()) return;
    fTemporaryMarqueeZoom = true;
    fTemporaryMarqueeZoomKeyDown = true;
    fTemporaryMarqueeZoomRestoreMode = fGlyphMode;
  }
  fInitialZoomMode = aZoomOut ? TInitialZoomMode::IZM_ZoomOut : TInitialZoomMode::IZM_ZoomIn;
  // A marquee that is already being dragged must not be put back to its start.
  if (fGlyphMode != M::GM_MarqueeZoomStart && fGlyphMode != M::GM_MarqueeZoomStarted)
    SetGlyphMode(M::GM_MarqueeZoomStart);
  SetCursor(aZoomOut ? TEditorCursor::ecZoomOut : TEditorCursor::ecZoomIn);
  if (fControllerGlyphActions) fControllerGlyphActions->RefreshMouseCursor();
}

void TControllerGlyph::EndTemporaryMarqueeZoom() {
  if (!fTemporaryMarqueeZoom) return;
  fTemporaryMarqueeZoom = false;
  fTemporaryMarqueeZoomKeyDown = false;
  fInitialZoomMode = TInitialZoomMode::IZM_None;
  // The old mode comes back only if the marquee zoom is still current; a tool chosen in the
  // meantime stays.
  if (fGlyphMode == M::GM_MarqueeZoomStart || fGlyphMode == M::GM_MarqueeZoomStarted)
    SetGlyphMode(fTemporaryMarqueeZoomRestoreMode);
  SetCursor(TEditorCursor::ecDefault);
  if (fControllerGlyphActions) fControllerGlyphActions->RefreshMouseCursor();
}

// ---- glyph navigation

bool TControllerGlyph::JumpToGlyph(int32_t aGlyphIndex) {
  TFontContainer& font = Font();
  if (!font.ValidGlyphId(aGlyphIndex)) return false;
  // The tool is ended while the old glyph is still the current one. An invalid index has returned
  // before this, with tool and glyph untouched.
  if (fGlyphMode != M::GM_None) SetGlyphMode(M::GM_None);
  SetGlyphContainer(font.Items(aGlyphIndex));
  return true;
}

bool TControllerGlyph::NeighbourGlyph(bool aNext, int32_t& aIndex) {
  const std::function<void(int32_t, int32_t&)>& neighbour = aNext ? GetNextGlyph : GetPrevGlyph;
  if (!neighbour) return false;
  const int32_t current = GlyphIndex();
  // Preset to the current glyph, so a callback that leaves it alone means there is no neighbour,
  // and the comparison below returns false.
  aIndex = current;
  neighbour(current, aIndex);
  return aIndex != current;
}

bool TControllerGlyph::GlyphPrevious() {
  int32_t index = -1;
  return NeighbourGlyph(false, index) && JumpToGlyph(index);
}

bool TControllerGlyph::GlyphNext() {
  int32_t index = -1;
  return NeighbourGlyph(true, index) && JumpToGlyph(index);
}

bool TControllerGlyph::CanNavPrevious() {
  int32_t index = -1;
  // Asks for the neighbour without jumping to it, so the answer agrees with what GlyphPrevious
  // would find.
  return NeighbourGlyph(false, index);
}

bool TControllerGlyph::CanNavNext() {
  int32_t index = -1;
  return NeighbourGlyph(true, index);
}

}  // namespace qm
