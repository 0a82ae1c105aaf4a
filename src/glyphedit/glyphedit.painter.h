#pragma once
// The glyph edit painter: one frame of the edit canvas drawn pass by pass
// onto a paint surface in device pixels. It owns no editing state: the
// controller copies its state into the public fields before each paint.
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "foundation/fontoptions.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/controller.glyph.types.h"
#include "glyphedit/glyphedit.common.h"
#include "glyphedit/glyphedit.paintersizes.h"
#include "glyphedit/glyphedit.paintsurface.h"

namespace qm {

class TFreeDrawLayer;

class TBaseGlyphLayer;
class TArtworkImageCache;
class TContour;
class TDecorationHitContoursV2;
class TFontMaster;
class TGlyphLayerMaster;
class TPointSelection;
class TReferenceArtworkItem;
class TSAAnchorData;
class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;
class TGlyphLayerSelection;
class TGlyphLayerTemp;
class TGlyphRun;
class TQuillmarkProject;
class TVariationMetrics;

// The theme colours the painter takes from the application's palette.
struct TPainterTheme {
  TAlphaColor Highlight = 0xFF3399FFu;
  TAlphaColor HighlightedText = 0xFFFFFFFFu;
  TAlphaColor GrayText = 0xFF808080u;
  TAlphaColor WindowText = 0xFF000000u;
  TAlphaColor Grid = 0xFFFFFFFFu;        // canvas background
  TAlphaColor ButtonFace = 0xFFF0F0F0u;  // rulers
  TAlphaColor ButtonHighlight = 0xFFFFFFFFu;
  TAlphaColor ButtonText = 0xFF000000u;
  // From QGuiApplication's palette when there is an application.
  static TPainterTheme FromApplication();
};

// One caption of the metric lines; captions at the same height join.
struct TLineCaption {
  int32_t vYOrg = 0;
  int32_t vYCanvas = 0;
  QString vCaption;
};

class TLineCaptions {
 public:
  void AddCaption(int32_t aYOrg, int32_t aYCanvas, const QString& aCaption);
  const TLineCaption* ByY(int32_t aYOrg) const;
  // Highest first.
  void SortM();
  const std::vector<TLineCaption>& Items() const { return fItems; }

 private:
  std::vector<TLineCaption> fItems;
};

// The step of a ruler in units for aPixels pixels at zoom aScale: 1, 2, 2.5,
// 5 or 10 times a power of ten, at least 10.
double RulerStep(double aPixels, double aScale);

class TGlyphEditPainter : public TGlyphEditPainterBase {
 public:
  TGlyphEditPainter();
  ~TGlyphEditPainter() override;

  // ---- set by the controller before each paint
  TQuillmarkProject* fQuillmarkProject = nullptr;
  const TBaseLayer* fLayer = nullptr;
  TVariationMetrics* fActiveMetrics = nullptr;
  TBaseGlyphLayer* fActiveLayer = nullptr;
  TBaseGlyphLayer* fMovingLayer = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  TBaseGlyphLayer* fForegroundLayer = nullptr;
  bool fEditingAuxiliary = false;
  TGlyphLayerSelection* fSelection = nullptr;
  TGlyphMode fGlyphMode = TGlyphMode::GM_None;
  double fScaleFactor = 1;
  TCoordinatePoint fScrollPos;
  TCoordinatePoint fCurrentOffsetUnits;
  const TDragData* fDragData = nullptr;
  bool fShowAll = true;
  bool fCaretHide = false;
  TPoint fMouseCanvasPos;
  const TContour* fFreehandContour = nullptr;  // the lasso or slanted rectangle
  const TContour* fUserDefinedContour = nullptr;  // the pen tool's contour
  const TContour* fContourNewObject = nullptr;    // the rectangle or ellipse being dragged
  const TFreeDrawLayer* fFreeDrawLayer = nullptr;  // the free-draw strokes
  // The text line laid out in font units (the edited glyph's positioning is
  // its current one); not owned.
  const TGlyphRun* fTextRun = nullptr;
  std::vector<TCoordinatePoint> fMeasureCrossings;
  bool fHoverPointVisible = false;
  int64_t fHoverPointNodeId = 0;
  bool fShowRulers = true;
  bool fIncludesVertical = false;
  int32_t fMetricsLeft = 0, fMetricsRight = 0, fMetricsTop = 0, fMetricsBottom = 0;
  bool fHasHinting = false;
  TPainterTheme fTheme;
  const TReferenceArtworkItem* fSelectedArtworkItem = nullptr;
  bool fArtworkRotateMode = false;
  int32_t fHoverDecorationIndex = -1;
  // The placement data the anchor cloud consults; none: the font's own marks.
  const TSAAnchorData* fAnchorData = nullptr;

  // The frame's preview (the moving copy and the preview selection) is
  // freed: the painter no longer points at it.
  void ForgetPreview() {
    fMovingLayer = nullptr;
    fSelection = nullptr;
  }
  // One frame on aSurface of aWidth x aHeight device pixels at aPPI.
  void Paint(IGlyphPaintSurface& aSurface, int32_t aWidth, int32_t aHeight, int32_t aPPI);
  // A frame for a widget of aLogical size at aDevicePixelRatio: an ARGB32
  // premultiplied image of device size painted at 96 x ratio PPI, carrying the
  // ratio for drawing. A null image when nothing is to be painted.
  QImage PaintImage(QSize aLogical, double aDevicePixelRatio);
  // The same frame with the static passes (grid, guidelines, metric lines;
  // helper layers and other masters) kept in two images until the size, the
  // zoom, the scroll position, the document's change serial, the layer or
  // the mode changes; the moving selection is drawn over them each frame.
  QImage PaintImageCached(QSize aLogical, double aDevicePixelRatio);
  // Settings the key does not see (grid, guidelines, metric lines) changed.
  void InvalidateStaticLayers();

  // ---- the frame's derived values, public for the controller and tests
  const TPainterSizes& Sizes() const { return fSizes; }
  QPointF Origin() const { return fOrigin; }
  TAlphaColor ColorText() const { return fColorText; }
  TAlphaColor BackgroundColor() const { return fBackgroundColor; }
  TAlphaColor ForegroundColor() const { return fForegroundColor; }
  int32_t ToCanvasX(double aUnits) const;
  int32_t ToCanvasY(double aUnits) const;
  double ToUnitsX(double aPixels) const;
  double ToUnitsY(double aPixels) const;
  // The design-space box the out-of-bounds shading leaves free (units).
  static TDoubleRect DesignSpace(bool aFreeDraw, int32_t aUnitsPerEm);
  // The 96-PPI content rectangle the controller places overlays in.
  static QRectF OverlayContentRect(int32_t aWidth, int32_t aHeight, int32_t aPPI, bool aShowRulers);

  // The outlines the active layer's decorations produce, kept from the last
  // paint for the controller's hit tests; null before the first.
  const TDecorationHitContoursV2* DecorationHitContours() const { return fDecorationHitContours.get(); }
  // The distance in pixels between stacked anchor labels' lines.
  double AnchorLabelLineHeight() const;
  // A visible, drawable artwork item is selected and no element is.
  bool IsArtworkSelected() const;

  // Draw options of the edited glyph, of its ghost while dragging.
  void InitDrawOptions(TOutlineDrawOptions& aOptions);
  void InitGhostDrawOptions(TOutlineDrawOptions& aOptions);

 private:
  struct TStaticKey {
    bool Valid = false;
    QSize Size;
    int32_t PPI = 0;
    double Zoom = 0, ScrollX = 0, ScrollY = 0;
    int64_t Serial = 0;
    const void* Layer = nullptr;
    TGlyphMode Mode = TGlyphMode::GM_None;
    bool ShowAll = false;
    const void* Guideline = nullptr;
    double RulerShift = 0;
    std::array<int32_t, 4> Metrics{};
    bool Rulers = false, Hinting = false;
    uint64_t Artwork = 0;
    bool operator==(const TStaticKey&) const = default;
  };
  TStaticKey CurrentStaticKey(QSize aDevice, int32_t aPPI) const;

  void PrepareFrame(int32_t aWidth, int32_t aHeight, int32_t aPPI);
  void PrepareForPaint(int32_t aWidth, int32_t aHeight);
  void DoPaint();
  // False when the font is being changed: the background alone is shown.
  bool BeginFrame();
  void ClipContent();
  void UnclipContent();
  bool ShowsSectionA() const;
  bool ShowsLayer() const;
  void PaintSectionA();
  void PaintSectionsBC();
  void PaintSectionD();
  void PaintSectionE();
  void PaintRulers();
  TFontContainer* Font() const;
  bool IsTextToolActive() const { return fGlyphMode == TGlyphMode::GM_TextToolStarted; }
  bool IsColorSelection() const;
  TBaseGlyphLayer* GetEditedLayer() const { return fMovingLayer ? fMovingLayer : fActiveLayer; }
  TOutlinePositionScaleTransformData Transform() const;

  // ---- pens and primitives
  void SetPen(TGuideLineStyle aStyle, TAlphaColor aColor);
  void SetTextPen(TGuideLineStyle aStyle) { SetPen(aStyle, fColorText); }
  void DrawLine(QPointF aP1, QPointF aP2, double aOpacity = 1);
  void FillTextInRect(double aFontSize, const QRectF& aRect, const QString& aText, int aAlignment, double aOpacity);
  // The visible units rectangle's cut of the infinite line through two points.
  void DrawInfiniteLine(const TCoordinatePoint& aP1, const TCoordinatePoint& aP2, double aOpacity);

  // ---- layers
  void DrawLayerItself(TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions);
  void DrawOutlineElements(const TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions);
  void DrawGlyphLayer(TBaseGlyphLayer& aLayer, TOutlineDrawOptions aOptions, bool aInRun);
  void DrawResolvedLayer(TGlyphLayerNew& aLayer, const TOutlineDrawOptions& aOptions, bool aShowSkeleton);
  void DrawBackgroundLayer(TGlyphLayerNew& aLayer, const TOutlineDrawOptions& aOptions);
  bool NeedsPlaceholder(TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions) const;
  void DrawPlaceholder(TBaseGlyphLayer& aLayer);
  void DrawForegroundLayer(TOutlineDrawOptions aOptions);
  void DrawHelperLayers(TOutlineDrawOptions aOptions);
  void DrawOutOfBoundsArea();

  // ---- section A and E passes
  void DrawGrid();
  void DrawGuidelines();
  void DrawDraggedGuideline();
  void DrawSnapIndicators();
  void DrawMetricLine(bool aVertical, int aArcKind, QPointF aPoint, double aAngle, bool aLocked, bool aLinked);
  void DrawMetricLines();
  void DrawDraggedBearing();
  void DrawInfoTexts();
  void DrawRulers();
  // ---- outline overlays
  // aSelection: the points shown selected (none for a tool's preview).
  void DrawNodes(TBaseGlyphLayer& aLayer, bool aForce, const TPointSelection* aSelection);
  void DrawFirstPointArrow(QPointF aFirst, const TCoordinatePoint& aFirstUnits, const TCoordinatePoint& aSecondUnits,
                           bool aSelected, bool aDimmed);
  void DrawHoverRing();
  void DrawCurvatureComb();
  void DrawSelectedElements();
  TGlyphLayerSelection& EffectiveSelection() const;
  // ---- selection frames and tool feedback
  void DrawSelectionFrame();
  bool GetSelectionFrame(uint16_t& aHandles, QRect& aFrame, QRect& aHandleRect, QPointF& aControlPoint);
  void DrawSquareHandle(QPointF aPoint);
  void DrawRoundHandle(QPointF aPoint);
  void DrawSkewHandle(QPointF aPoint, double aHalfWidth, double aHalfHeight);
  void DrawCenterHandle(QPointF aPoint);
  // The handles of a frame: the square ones of aSquareHandles (bits by
  // working point), or the round corner and skew edge ones.
  void DrawFrameHandles(const QRect& aRect, uint16_t aSquareHandles, bool aRotateAndSkew);
  void DrawSelectionPolygon();
  void DrawMeasureLine();
  // ---- what a tool is building, shown whether or not the rest is (glyphedit.painter.tools.cpp)
  void PaintToolPreviews();
  // A scratch layer of the edited glyph at the shown location holding a copy
  // of aContour (none: empty); null without a glyph.
  std::unique_ptr<TGlyphLayerTemp> ToolPreviewLayer(const TContour* aContour) const;
  void DrawPenContour();
  void DrawNewObject();
  void DrawNewObjectStart();
  void DrawFreeDraw();
  void DrawGlyphRun(TOutlineDrawOptions aOptions);
  void DrawCaret();
  // A point of the text line (font units, y down) on the canvas.
  QPointF RunToCanvas(double aLeft, double aBase) const;
  bool InsideCanvas(QPointF aPoint) const;
  void DrawRulerMouse();
  void DrawRedDot(QPointF aPoint);
  // ---- reference artwork (glyphedit.painter.artwork.cpp)
  TFontMaster* ActiveArtworkMaster() const;
  uint64_t ArtworkKey() const;
  void PaintReferenceArtwork();
  void DrawArtworkFrame();
  // ---- other masters (glyphedit.painter.masters.cpp)
  double FontUnitsPerEm() const;
  void InitMasterDrawOptions(const TFontMaster& aMaster, TOutlineDrawOptions& aOptions);
  void DrawMasterLayer(TGlyphLayerMaster& aLayer, const TOutlineDrawOptions& aOptions);
  void DrawOtherMasters();
  // The compatibility options as the project's bits.
  void DrawCompatibilityView(uint64_t aOptions);
  QPointF AtOrigin(QPointF aOrigin, const TCoordinatePoint& aUnits) const;
  void DrawMismatchDots(TGlyphLayerNew& aActive, TGlyphLayerNew& aLayer, QPointF aOrigin);
  void DrawLayerConnections(TGlyphLayerNew& aPrevious, QPointF aPreviousOrigin, TGlyphLayerNew& aLayer,
                            QPointF aOrigin, uint64_t aOptions);
  void DrawConnection(QPointF aP1, QPointF aP2, bool aSelected, bool aMismatch);
  void DrawMismatchDot(QPointF aPoint);
  void DrawComponentBoxes(TGlyphLayerNew& aLayer, QPointF aOrigin);
  void DrawLayerLabels(TGlyphLayerNew& aLayer, QPointF aOrigin);
  // ---- diagnostics (glyphedit.painter.issues.cpp)
  void DrawIssueAt(const TCoordinatePoint& aUnits, int aIndicator);
  void DrawIssuePoints(TBaseGlyphLayer& aLayer, const TPointSelection& aPoints, int aIndicator);
  void DrawIntersectionMarkers();
  void DrawValidationMarkers();
  void DrawSelectedColorLayers(const TOutlineDrawOptions& aOptions);
  // ---- anchors (glyphedit.painter.anchors.cpp)
  TCoordinatePoint AnchorDragDelta() const;
  void DrawAnchors();
  void DrawAnchorCloud();
  // ---- path decorations (glyphedit.painter.markers.cpp)
  void DrawDecorationMarkers();
  void UpdateDecorationHitContours(TGlyphLayerNew& aLayer);
  void DrawDecorationHighlight();

  IGlyphPaintSurface* fSurface = nullptr;  // during one paint
  std::unique_ptr<TDecorationHitContoursV2> fDecorationHitContours;
  std::unique_ptr<TArtworkImageCache> fArtworkImages;
  TStaticKey fStaticKey;
  QImage fStaticA, fStaticD;
  bool fStaticDUsed = false;
  int fStaticDrawn = 0;
  TPainterSizes fSizes;
  TPainterPen fPen;
  TAlphaColor fFill = 0xFF000000u;
  int32_t fCurrentPPI = 96;
  QRectF fRect;
  TDoubleRect fRectUnits;
  QPointF fOrigin;
  QPointF fStartPoint, fEndPoint;
  double fItalicAngle = 0;
  // ---- display options of the frame
  TOpenContours fOpenContours = TOpenContours::ocExclude;
  TGlyphOutlineMode fOutlineMode = TGlyphOutlineMode::gomWinding;
  int32_t fGlyphFillAlpha = 26;
  bool fFilledOutline = true;
  TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
  // ---- theme colours of the frame
  TAlphaColor fColorSelectFill = 0, fColorHighlightText = 0, fColorGrayText = 0, fColorOutlineFill = 0;
  TAlphaColor fColorText = 0, fColorTextSelected = 0, fBackgroundColor = 0, fForegroundColor = 0;
};

}  // namespace qm
