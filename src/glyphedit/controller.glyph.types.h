#pragma once
// The glyph editor controller's vocabulary: the tool states of the
// mouse-mode machine, the cursors it asks for, and the two interfaces
// through which it calls its frame and its font window.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TCompositeMember;
class TGuideline;
class TGuideLineSettings;

// TGlyphMode, the machine's states, is the font vocabulary's (fontdata.types.h).

// "GM_None" and so on: the breadcrumb of error reports.
QString GlyphModeName(TGlyphMode aMode);

// The program's own cursors carry their registered numbers; the system's
// follow. The frame maps them to its cursor shapes.
enum class TEditorCursor : int16_t {
  ecDefault = 0,
  ecZoomIn = 5, ecSelectContour = 7, ecSelectPoint = 8, ecMoveContour = 9, ecMovePoint = 10, ecRotate = 11,
  ecAddContour = 12, ecGuidelineAngle = 13, ecDuplicate = 14, ecFreehand = 15, ecMeasure = 16, ecZoomOut = 17,
  ecKnife = 18, ecNewRectangle = 19, ecNewEllipse = 20, ecFreeDraw = 21, ecFreeDrawBusy = 22, ecPaintBucket = 23,
  ecSegment = 24,
  ecSizeNESW = 100, ecSizeNS, ecSizeNWSE, ecSizeWE, ecHSplit, ecVSplit, ecHandPoint, ecSizeAll
};

enum class TCanvasHideMode : uint8_t { hmNone, hmTemporary, hmPermanent };
enum class TInitialZoomMode : uint8_t { IZM_None, IZM_ZoomIn, IZM_ZoomOut };
enum class TNewObjectType : uint8_t { Rectangle, Ellipse };
enum class TGlyphInvalidateEvent : uint8_t { gieCaption, gieGlyph, gieGlyphDeleted };
QM_ENUM_LAST(TGlyphInvalidateEvent, gieGlyphDeleted)
using TGlyphInvalidateEvents = TEnumSet<TGlyphInvalidateEvent>;

// What the font window offers the glyph windows it opens.
class IControllerFontActions {
 public:
  virtual ~IControllerFontActions() = default;
  virtual void UpdateAllGlyphForms() = 0;
  virtual void GetScriptLanguageInfo(QString& aScript, QString& aLanguage) = 0;
  virtual int32_t AlternateIndex() = 0;
  virtual void ToggleShowBackgroundNodes() = 0;
};

// What the glyph edit frame offers its controller, in this order. The view
// conversions work in single precision: pixels relative to the paint box,
// y downwards; font units, y upwards.
class IControllerGlyphActions {
 public:
  virtual ~IControllerGlyphActions() = default;
  virtual void RefreshGlyph() = 0;
  virtual void InvalidatePaintBox() = 0;
  virtual void InvalidateIfActive() = 0;
  virtual void UpdateStatus() = 0;
  virtual void DoUpdateStatusBar(const QString& aText1, const QString& aText2, int32_t aData) = 0;
  virtual void AutoScrollToCursor() = 0;
  virtual int32_t GetPaintBoxWidth() = 0;
  virtual int32_t GetPaintBoxHeight() = 0;
  virtual void GlyphModeChanged(TGlyphMode aOld, TGlyphMode aNew) = 0;
  virtual void SetMeasureLabels(const QString& aXY, const QString& aWH, const QString& aDistance,
                                const QString& aAngle) = 0;
  virtual void FreeDrawGlobalInc() = 0;
  virtual void FreeDrawGlobalDec() = 0;
  virtual void DoTextToolChange() = 0;
  virtual void DoResetToolBar() = 0;
  virtual void UpdateCaption() = 0;
  virtual int32_t ScaleForPPI(int32_t aValue) = 0;
  // A new guideline when aGuideline is null; null when cancelled.
  virtual TGuideline* EditGuideline(TGuideLineSettings& aSettings, TGuideline* aGuideline) = 0;
  virtual TPointF ScreenToFontPoint(const TPointF& aPoint) = 0;
  virtual float ScreenToFontX(float aX) = 0;
  virtual float ScreenToFontY(float aY) = 0;
  virtual float FontToScreenX(float aX) = 0;
  virtual float FontToScreenY(float aY) = 0;
  virtual void ZoomAtPoint(double aValue, const TPoint& aPoint) = 0;
  virtual void SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) = 0;
  virtual void CenterCoordinate(const TPointF& aPoint) = 0;
  virtual double ActualZoomFactor() = 0;
  virtual void ScrollByFloat(float aDX, float aDY) = 0;
  virtual void ScrollByInteger(int32_t aDX, int32_t aDY) = 0;
  virtual TCoordinatePoint GetScrollPosition() = 0;
  virtual void SetEditorCursor(TEditorCursor aCursor, bool aScreenOnly) = 0;
  virtual void RefreshMouseCursor() = 0;
  virtual int32_t GetSelectedPaletteIndex() = 0;
  virtual void ApplyGuidelineSettings() = 0;
  // The panel over the canvas for what is selected: 0 none (a pending slider
  // or stroke change is committed first), 1 a path decoration, 2 an anchor,
  // 3 a smart component, 4 stroke attributes.
  virtual void ShowContextInfoPanel(int32_t aKind) = 0;
  virtual void HideContextInfoPanel() = 0;
  // aOptions: bits 0-2 the alignment (0 outside, 1 inside, 2 or 3 middle,
  // 4 none), bit 3 "fit" (caps only).
  virtual void ShowDecorationInfo(const QString& aName, TPathDecorationType aType, double aScaleX, double aScaleY,
                                  int32_t aOptions, int32_t aContourIndex, int32_t aNodeIndex) = 0;
  virtual void ShowSmartComponentInfo(const TCompositeMember& aMember, int32_t aElementIndex) = 0;
  virtual void ShowAnchorInfo(const QString& aClassName, bool aMark, int32_t aX, int32_t aY) = 0;
  virtual void ShowStrokeInfo(const std::vector<int32_t>& aElementIndices) = 0;
};

// What the controller reads of the painter of its window.
class TGlyphEditPainterBase {
 public:
  virtual ~TGlyphEditPainterBase() = default;
  // The canvas's scale against the widget; always 1.
  virtual double Scale() const { return 1.0; }
  int32_t fRulerSize = 0;  // pixels; 0 without rulers
  // The pen tool's rubber band: its end, whether it starts at the last
  // point (else it closes back to the first), and the curve it is drawn as.
  TCoordinatePoint fUserDefinedContourPoint;
  bool fUserDefinedContourOpen = true;
  bool fUserDefinedPreviewCurve = false;
  TCoordinatePoint fUserDefinedPreviewHandle1, fUserDefinedPreviewHandle2;
};

}  // namespace qm
