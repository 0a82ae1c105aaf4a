/*
 * Draws the glyph editing canvas, layer by layer, onto a paint surface. PrepareFrame must run
 * first: it derives colours, origin, pixel sizes and the visible units from the settings, the
 * scroll position and the zoom, and the drawing passes read these members. DoPaint then goes from
 * back to front: section A lies under the line of text (B) and the edited layer (C), followed by
 * other masters and helper layers (D), the editing marks (E), tool previews and the rulers.
 * PaintImageCached follows the same order but keeps A with the rulers, and D, as images until its
 * key changes. The passes share fSurface, set only while a frame is drawn, and fPen and fFill,
 * which a pass has to set before it uses them.
 */
#include "glyphedit/glyphedit.painter.h"

#include "glyphedit/glyphedit.paintermodes.h"

#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"
#include "shaping/shaping.glyphrun.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontdata/utils.colors.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/glyphedit.painterartwork.h"
#include "metrics/alignmentmetrics.core.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlineelements.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Numbers passed to the surface's Indicator call. DrawNodes adds 1 for a selected node, so 6, 8
// and 10 each need the following number for their selected form.
constexpr int kIndicatorOnCurve = 6;
constexpr int kIndicatorOffCurve = 8;
constexpr int kIndicatorSmooth = 10;
constexpr int kIndicatorMetricsLocked = 17;
constexpr int kIndicatorMetricsLinked = 18;

// Shuts out the surrogates D800 to DFFF and negative values, such as the -1 that stands for no
// code point, before DrawPlaceholder makes a string of the number.
bool ValidScalar(int32_t aCodePoint) {
  return (aCodePoint >= 0 && aCodePoint <= 0xD7FF) || (aCodePoint >= 0xE000 && aCodePoint <= 0x10FFFF);
}

// Falls back to 1000 without a font or with a zero or negative value, so sizes derived from it
// stay positive.
int32_t UnitsPerEm(TFontContainer* aFont) {
  return aFont && aFont->GlobalMetrics().fUnitsPerEm > 0 ? aFont->GlobalMetrics().fUnitsPerEm : 1000;
}

// Where the infinite line through two points leaves the rectangle; false
// when it misses it.
bool ClipInfiniteLine(const TCoordinatePoint& aP1, const TCoordinatePoint& aP2, const TDoubleRect& aRect,
                      TCoordinatePoint& aOut1, TCoordinatePoint& aOut2) {
  const double dx = aP2.X - aP1.X, dy = aP2.Y - aP1.Y;
  // Two equal points give no direction, so there is no line to extend.
  if (std::abs(dx) < 1e-12 && std::abs(dy) < 1e-12) return false;
  // The range starts practically unbounded, as the line runs on past both points. Since dx or dy
  // is not zero, at least one pair of edges narrows it to finite ends.
  double t0 = -1e300, t1 = 1e300;
  // Narrows the range of t by one edge: a negative p means the line enters there, a positive one
  // that it leaves. Through (20, 5) and (30, 5) in a rectangle from 0 to 100, the left edge gives
  // t0 = -2 and the right one t1 = 8, so the ends are (0, 5) and (100, 5).
  auto clip = [&](double p, double q) {
    // Parallel to this edge: the line either lies on the inner side over its whole length or
    // misses the rectangle.
    if (std::abs(p) < 1e-12) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  // Takes the rectangle either way round, since its Bottom may hold the larger y.
  const double left = std::min(aRect.Left, aRect.Right), right = std::max(aRect.Left, aRect.Right);
  const double bottom = std::min(aRect.Top, aRect.Bottom), top = std::max(aRect.Top, aRect.Bottom);
  if (!clip(-dx, aP1.X - left) || !clip(dx, right - aP1.X) || !clip(-dy, aP1.Y - bottom) || !clip(dy, top - aP1.Y))
    return false;
  aOut1 = {aP1.X + t0 * dx, aP1.Y + t0 * dy};
  aOut2 = {aP1.X + t1 * dx, aP1.Y + t1 * dy};
  return true;
}

}  // namespace

TPainterTheme TPainterTheme::FromApplication() {
  TPainterTheme theme;
  // The palette belongs to a GUI application. Without one, as in a console program, the theme
  // keeps its default colours.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return theme;
  const QPalette palette = QGuiApplication::palette();
  theme.Highlight = Opaque(palette.color(QPalette::Highlight).rgb());
  theme.HighlightedText = Opaque(palette.color(QPalette::HighlightedText).rgb());
  theme.GrayText = Opaque(palette.color(QPalette::PlaceholderText).rgb());
  theme.WindowText = Opaque(palette.color(QPalette::WindowText).rgb());
  // Grid takes the palette's Base colour, and PrepareFrame uses it as the canvas background, not
  // for the grid lines.
  theme.Grid = Opaque(palette.color(QPalette::Base).rgb());
  theme.ButtonFace = Opaque(palette.color(QPalette::Button).rgb());
  theme.ButtonHighlight = Opaque(palette.color(QPalette::Light).rgb());
  theme.ButtonText = Opaque(palette.color(QPalette::ButtonText).rgb());
  return theme;
}

// Captions for the same height are joined instead of printed over each other: CapHeight and
// TypoAscender, both at 700, become "CapHeight & TypoAscender". The canvas position of the first
// one is kept.
void TLineCaptions::AddCaption(int32_t aYOrg, int32_t aYCanvas, const QString& aCaption) {
  for (TLineCaption& c : fItems)
    if (c.vYOrg == aYOrg) {
      c.vCaption += QStringLiteral(" & ") + aCaption;
      return;
    }
  fItems.push_back({aYOrg, aYCanvas, aCaption});
}

// Looks a caption up by its height in font units, not by its canvas position. The result points
// into the list and is null when no caption has that height.
const TLineCaption* TLineCaptions::ByY(int32_t aYOrg) const {
  for (const TLineCaption& c : fItems)
    if (c.vYOrg == aYOrg) return &c;
  return nullptr;
}

// Puts the highest line first, which is from top to bottom on the canvas. The crowding test in
// DrawMetricLines compares neighbours and relies on this order.
void TLineCaptions::SortM() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const TLineCaption& a, const TLineCaption& b) { return a.vYOrg > b.vYOrg; });
}

// Gives a step in font units that covers at least aPixels, rounded up to 1, 2, 2.5, 5 or 10 times
// a power of ten and not below 10. For 60 pixels at scale 0.25, 240 units become 250; at scale 2,
// 30 units become 50. aScale must be above zero, which Paint and the image methods check before a
// frame starts.
double RulerStep(double aPixels, double aScale) {
  double v = aPixels / aScale;
  double m = 1;
  while (v >= 10) {
    v /= 10;
    m *= 10;
  }
  const double f = v > 5 ? 10 : v > 2.5 ? 5 : v > 2 ? 2.5 : v > 1 ? 2 : 1;
  return std::max(10.0, f * m);
}

TGlyphEditPainter::TGlyphEditPainter()
    : fTheme(TPainterTheme::FromApplication()), fArtworkImages(std::make_unique<TArtworkImageCache>()) {}

TGlyphEditPainter::~TGlyphEditPainter() = default;

// The font of the active layer goes before that of the project. The result is null when neither is
// there, and callers have to allow for that.
TFontContainer* TGlyphEditPainter::Font() const {
  if (fActiveLayer && fActiveLayer->Font()) return AsFontContainer(fActiveLayer->Font());
  return fQuillmarkProject ? fQuillmarkProject->FontContainer() : nullptr;
}

bool TGlyphEditPainter::IsColorSelection() const {
  if (!fActiveLayer) return false;
  const TElementSelectionMode mode = fActiveLayer->SelectionMode();
  return mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG;
}

// Rounds to a whole pixel, so lines and frames built from it fall on the pixel grid. With the
// origin at -100 and a scale of 0.5, 300 units land on pixel 50. Curves and handle lines skip this
// rounding and compute their positions directly.
int32_t TGlyphEditPainter::ToCanvasX(double aUnits) const {
  return static_cast<int32_t>(std::nearbyint(fOrigin.x() + fScaleFactor * aUnits));
}

// Font units grow upwards and canvas pixels downwards, hence the minus sign: a larger value in
// units gives a smaller y.
int32_t TGlyphEditPainter::ToCanvasY(double aUnits) const {
  return static_cast<int32_t>(std::nearbyint(fOrigin.y() - fScaleFactor * aUnits));
}

double TGlyphEditPainter::ToUnitsX(double aPixels) const { return aPixels / fScaleFactor + fScrollPos.X; }

// The vertical scroll position counts downwards like the canvas. At a scroll of -800 and a scale
// of 0.5, pixel 0 is at 800 units and pixel 100 at 600.
double TGlyphEditPainter::ToUnitsY(double aPixels) const { return -aPixels / fScaleFactor - fScrollPos.Y; }

// Takes fOrigin as it is at the moment of the call. DrawGlyphRun depends on this when it moves the
// origin to draw a neighbouring glyph.
TOutlinePositionScaleTransformData TGlyphEditPainter::Transform() const {
  TOutlinePositionScaleTransformData data;
  data.Layer = fLayer;
  data.Origin = {static_cast<float>(fOrigin.x()), static_cast<float>(fOrigin.y())};
  data.Scale = fScaleFactor;
  return data;
}

// The area that DrawOutOfBoundsArea leaves uncovered. In free drawing it follows the em: 1000 / 32
// is 31 in whole numbers, times 16 gives 496, so it runs from -496 to 1488. Small ems are held at
// 256.
TDoubleRect TGlyphEditPainter::DesignSpace(bool aFreeDraw, int32_t aUnitsPerEm) {
  if (aFreeDraw) {
    const double c = std::max(256, 16 * (aUnitsPerEm / 32));
    return {-c, -c, 3 * c, 3 * c};
  }
  return {-16384, -16384, 16383, 16383};
}

// Works in logical pixels of 96 per inch, unlike the painter itself: 1600 device pixels at 192 ppi
// are 800 here, and the ruler is measured at 96 ppi to match.
QRectF TGlyphEditPainter::OverlayContentRect(int32_t aWidth, int32_t aHeight, int32_t aPPI, bool aShowRulers) {
  const double factor = aPPI > 0 ? aPPI / 96.0 : 1.0;
  const double ruler = RulerThickness(aShowRulers, 96);
  return QRectF(QPointF(ruler, ruler), QPointF(aWidth / factor, aHeight / factor));
}

// ---- frame

void TGlyphEditPainter::PrepareFrame(int32_t aWidth, int32_t aHeight, int32_t aPPI) {
  // The light setting replaces the theme colours with constants, so the canvas looks alike under a
  // dark desktop theme. Otherwise the theme colours are made opaque.
  const TAppSettings& settings = AppSettings();
  if (settings.ForceLightGlyphBackground) {
    fColorSelectFill = 0xFF4C63B1u;
    fColorHighlightText = 0xFFFFFFFFu;
    fColorGrayText = 0xFF808080u;
    fColorOutlineFill = 0xFF000000u;
  } else {
    fColorSelectFill = Opaque(fTheme.Highlight);
    fColorHighlightText = Opaque(fTheme.HighlightedText);
    fColorGrayText = Opaque(fTheme.GrayText);
    fColorOutlineFill = Opaque(fTheme.WindowText);
  }
  // A missing resolution counts as 96 ppi, since the pen widths and handle sizes of the frame are
  // scaled by this value.
  fCurrentPPI = aPPI > 0 ? aPPI : 96;
  fForegroundColor = fColorOutlineFill;
  TFontContainer* font = Font();
  // The palette the colour members are drawn in gives their background.
  if (IsColorSelection() && font && !font->Palettes().IsEmpty())
    fBackgroundColor = font->Palettes().Items(font->ColorPaletteIndex())->BackgroundColor();
  else if (settings.ForceLightGlyphBackground)
    fBackgroundColor = 0xFFFFFFFFu;
  else
    fBackgroundColor = Opaque(fTheme.Grid);
  // Has to come last: it reads fCurrentPPI, fColorOutlineFill and fColorHighlightText, which are
  // set above.
  PrepareForPaint(aWidth, aHeight);
}

// Draws the whole frame without using the kept images. Width and height are in device pixels. The
// surface is borrowed for the length of the call, and fSurface is cleared again so that no later
// call draws on it.
void TGlyphEditPainter::Paint(IGlyphPaintSurface& aSurface, int32_t aWidth, int32_t aHeight, int32_t aPPI) {
  if (fScaleFactor <= 0 || aWidth <= 0 || aHeight <= 0) return;
  PrepareFrame(aWidth, aHeight, aPPI);
  fSurface = &aSurface;
  DoPaint();
  fSurface = nullptr;
}

QImage TGlyphEditPainter::PaintImage(QSize aLogical, double aDevicePixelRatio) {
  const double ratio = aDevicePixelRatio > 0 ? aDevicePixelRatio : 1.0;
  // Rounds up, so a partly covered last pixel is still drawn. The small subtraction catches
  // products just above a whole number: 100 * 1.1 is 110.00000000000001 in doubles and would
  // otherwise give 111.
  const QSize device(static_cast<int>(std::ceil(aLogical.width() * ratio - 1e-9)),
                     static_cast<int>(std::ceil(aLogical.height() * ratio - 1e-9)));
  if (fScaleFactor <= 0 || device.isEmpty()) return {};
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  {
    TQtPaintSurface surface(image);
    if (surface.Active()) Paint(surface, device.width(), device.height(), static_cast<int32_t>(std::lround(96 * ratio)));
  }
  // Set after painting, because the passes work in raw device pixels. A ratio set earlier would
  // make Qt scale the drawing a second time.
  image.setDevicePixelRatio(ratio);
  return image;
}

void TGlyphEditPainter::PrepareForPaint(int32_t aWidth, int32_t aHeight) {
  const TAppSettings& settings = AppSettings();
  TFontContainer* font = Font();
  // The stored number is clamped to 0 to 3 before the cast, so a value out of range cannot become
  // an unknown mode.
  fOpenContours = fQuillmarkProject ? static_cast<TOpenContours>(std::clamp(fQuillmarkProject->GetOpenContours(), 0, 3))
                                    : TOpenContours::ocExclude;
  fGlyphFillAlpha = settings.GlyphFillAlpha;
  fFilledOutline = settings.FilledOutline;
  fGlyphDrawMode = static_cast<TGlyphDrawMode>(settings.GlyphDrawMode.fValue);
  fOutlineMode = TFontContainer::OutlineMode(fOpenContours, settings.GlyphOutlineFillMode);
  fRect = QRectF(0, 0, aWidth, aHeight);
  fRulerSize = RulerThickness(fShowRulers, fCurrentPPI);
  const int32_t minGrid = fQuillmarkProject ? fQuillmarkProject->Grid().MinGridPixel() : 16;
  fSizes = TPainterSizes::ForPPI(fCurrentPPI, minGrid, fShowRulers);
  fColorText = TextColorFor(fColorOutlineFill);
  fColorTextSelected = fColorHighlightText;
  // The origin is rounded to whole pixels once, here. Everything drawn relative to it then moves
  // by whole pixels while scrolling.
  fOrigin = QPointF(-std::nearbyint(fScrollPos.X * fScaleFactor), -std::nearbyint(fScrollPos.Y * fScaleFactor));
  const double x1 = ToUnitsX(0), x2 = ToUnitsX(aWidth), y1 = ToUnitsY(0), y2 = ToUnitsY(aHeight);
  // The visible area in font units, sorted so that Top holds the smaller y and Bottom the larger
  // one. DrawInfiniteLine and the grid clip against it.
  fRectUnits = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // Both drag points go through the rounding of ToCanvasX and ToCanvasY. Without a drag they are
  // equal, so the shift taken from their difference is zero.
  if (fDragData) {
    fStartPoint = QPointF(ToCanvasX(fDragData->PointStartUnits().X), ToCanvasY(fDragData->PointStartUnits().Y));
    fEndPoint = QPointF(ToCanvasX(fDragData->PointEndUnits().X), ToCanvasY(fDragData->PointEndUnits().Y));
  } else {
    fStartPoint = fEndPoint = QPointF();
  }
  fItalicAngle = font ? font->ItalicAngle(fLayer) : 0;
}

// Clears the surface in either case. False tells DoPaint to stop there, before anything reads the
// glyph's layers.
bool TGlyphEditPainter::BeginFrame() {
  TFontContainer* font = Font();
  fSurface->Clear(fBackgroundColor);
  // A worker holds the mutation bracket for its whole change: the frame shows
  // the background alone and reads no layer.
  return !(font && font->IsMutating());
}

// Keeps the content off the rulers. UnclipContent tests the same ruler size, so clip and unclip
// stay paired as long as the size does not change between them.
void TGlyphEditPainter::ClipContent() {
  if (fRulerSize >= 1) fSurface->ClipTo(QRectF(QPointF(fRulerSize, fRulerSize), fRect.bottomRight()));
}

void TGlyphEditPainter::UnclipContent() {
  if (fRulerSize >= 1) fSurface->Unclip();
}

// The text tool shows the plain line of text, without artwork, grid, guidelines and metric lines.
bool TGlyphEditPainter::ShowsSectionA() const { return fShowAll && !IsTextToolActive(); }

// While typing, the edited glyph is drawn by DrawGlyphRun as part of the line, so sections C, D
// and E are left out. Code behind this test may use fActiveLayer without a null check.
bool TGlyphEditPainter::ShowsLayer() const { return !IsTextToolActive() && fActiveLayer; }

// The order is from back to front: the artwork lies below the grid, and the grey area outside the
// design space covers both of them but not the guidelines and metric lines.
void TGlyphEditPainter::PaintSectionA() {
  fSurface->BeginSection('A');
  PaintReferenceArtwork();
  DrawGrid();
  DrawOutOfBoundsArea();
  DrawGuidelines();
  DrawMetricLines();
}

void TGlyphEditPainter::PaintSectionsBC() {
  TOutlineDrawOptions options;
  // In hand mode the neighbours are drawn even when the other parts are switched off.
  if (IsHandMode(fGlyphMode) || fShowAll) {
    fSurface->BeginSection('B');
    InitDrawOptions(options);
    DrawGlyphRun(options);
    DrawCaret();
  }
  if (!ShowsLayer()) return;
  fSurface->BeginSection('C');
  InitDrawOptions(options);
  if (fShowAll) DrawForegroundLayer(options);
  // During a move the layer itself stays behind as a thin grey outline, and the moving copy is
  // drawn over it in the normal look.
  if (fMovingLayer) {
    TOutlineDrawOptions ghost;
    InitGhostDrawOptions(ghost);
    if (!fShowAll) ghost.ShowBackground = false;
    DrawLayerItself(*fActiveLayer, ghost);
  }
  // The options are built anew because the steps above have changed them. This call also resets
  // the shared pen.
  InitDrawOptions(options);
  if (!fShowAll) options.ShowBackground = false;
  DrawGlyphLayer(fMovingLayer ? *fMovingLayer : *fActiveLayer, options, false);
}

// Needs an active layer; both callers test ShowsLayer first. PaintImageCached keeps the result, so
// what is drawn here must not depend on the mouse position.
void TGlyphEditPainter::PaintSectionD() {
  fSurface->BeginSection('D');
  const TElementSelectionMode mode = fActiveLayer->SelectionMode();
  if (mode == TElementSelectionMode::smElement || mode == TElementSelectionMode::smPoint) {
    const uint64_t compatibility = fQuillmarkProject ? fQuillmarkProject->ShowCompatibilityBits() : 0;
    // The compatibility view takes the place of the other masters: one of the two is drawn,
    // depending on the copVisible bit.
    if ((compatibility >> static_cast<unsigned>(TCompatibilityOption::copVisible)) & 1u)
      DrawCompatibilityView(compatibility);
    else
      DrawOtherMasters();
  }
  TOutlineDrawOptions options;
  InitDrawOptions(options);
  DrawHelperLayers(options);
}

// Later calls lie on top, so the frames and handles cover the nodes and anchors they surround. The
// section needs an active layer.
void TGlyphEditPainter::PaintSectionE() {
  fSurface->BeginSection('E');
  DrawInfoTexts();
  TOutlineDrawOptions options;
  InitDrawOptions(options);
  DrawSelectedColorLayers(options);
  DrawSelectedElements();
  // A selected artwork item hides the anchors and the intersection, validation and decoration
  // markers, together with the curvature comb, and leaves the space to its own frame and handles.
  const bool artwork = IsArtworkSelected();
  if (!IsColorSelection() && !artwork) {
    DrawIntersectionMarkers();
    DrawValidationMarkers();
  }
  DrawNodes(*GetEditedLayer(), false, &EffectiveSelection().PointSelection());
  if (!IsColorSelection() && !artwork) {
    DrawDecorationMarkers();
    DrawCurvatureComb();
  }
  DrawHoverRing();
  if (!artwork) {
    DrawAnchorCloud();
    DrawAnchors();
  }
  DrawDraggedGuideline();
  DrawDraggedBearing();
  DrawSnapIndicators();
  DrawSelectionFrame();
  DrawArtworkFrame();
  DrawSelectionPolygon();
  DrawMeasureLine();
}

// Split in two because PaintImageCached keeps the rulers in an image and draws just the mouse
// position anew for each frame.
void TGlyphEditPainter::PaintRulers() {
  fSurface->BeginSection('R');
  DrawRulers();
  DrawRulerMouse();
}

// PaintImageCached repeats this order by hand, so a pass added or moved here has to be changed
// there too. The rulers come after the clip is lifted, as they lie outside the clipped area.
void TGlyphEditPainter::DoPaint() {
  if (!BeginFrame()) return;
  ClipContent();
  if (ShowsSectionA()) PaintSectionA();
  PaintSectionsBC();
  if (ShowsLayer() && fShowAll) {
    PaintSectionD();
    PaintSectionE();
  }
  if (ShowsLayer()) PaintToolPreviews();
  UnclipContent();
  PaintRulers();
}

// ---- the cached frame

void TGlyphEditPainter::InvalidateStaticLayers() { fStaticKey = TStaticKey(); }

// Gathers what decides how the kept images look. When section A, section D or the rulers come to
// read another value, it has to join this key or advance the font's change serial; otherwise the
// old image stays on screen. The mouse position is left out on purpose, since DrawRulerMouse runs
// on each frame.
TGlyphEditPainter::TStaticKey TGlyphEditPainter::CurrentStaticKey(QSize aDevice, int32_t aPPI) const {
  TStaticKey key;
  // Tells a filled key from the default one that InvalidateStaticLayers stores.
  key.Valid = true;
  key.Size = aDevice;
  key.PPI = aPPI;
  key.Zoom = fScaleFactor;
  key.ScrollX = fScrollPos.X;
  key.ScrollY = fScrollPos.Y;
  TFontContainer* font = Font();
  key.Serial = font ? font->ChangeSerial() : -1;
  key.Layer = fActiveLayer;
  key.Mode = fGlyphMode;
  key.ShowAll = fShowAll;
  // The dragged guideline is part of the key because section A draws it at half opacity, so the
  // image has to change when a drag starts or ends.
  key.Guideline = fDragData ? fDragData->SelectedGuideline() : nullptr;
  // The rulers follow a dragged left bearing.
  key.RulerShift = fGlyphMode == TGlyphMode::GM_MoveBearingLeftStarted ? fEndPoint.x() - fStartPoint.x() : 0;
  key.Metrics = {fMetricsLeft, fMetricsRight, fMetricsTop, fMetricsBottom};
  key.Rulers = fShowRulers;
  key.Hinting = fHasHinting;
  // Zero when section A is hidden: changes to artwork nobody sees then do not rebuild the images.
  key.Artwork = ShowsSectionA() ? ArtworkKey() : 0;
  return key;
}

// Gives the same picture as PaintImage but redraws the kept parts only when their key changes. A
// mouse move over an unchanged glyph costs a copy of section A plus sections B, C and E.
QImage TGlyphEditPainter::PaintImageCached(QSize aLogical, double aDevicePixelRatio) {
  const double ratio = aDevicePixelRatio > 0 ? aDevicePixelRatio : 1.0;
  const QSize device(static_cast<int>(std::ceil(aLogical.width() * ratio - 1e-9)),
                     static_cast<int>(std::ceil(aLogical.height() * ratio - 1e-9)));
  if (fScaleFactor <= 0 || device.isEmpty()) return {};
  const int32_t ppi = static_cast<int32_t>(std::lround(96 * ratio));
  TFontContainer* font = Font();
  // While a worker changes the font, PaintImage shows the background alone. The kept images and
  // their key stay as they are for the next regular frame.
  if (font && font->IsMutating()) return PaintImage(aLogical, ratio);
  // Must come before the key is built: the ruler shift in the key is taken from fStartPoint and
  // fEndPoint, which are set in here.
  PrepareFrame(device.width(), device.height(), ppi);
  const TStaticKey key = CurrentStaticKey(device, ppi);
  if (!(key == fStaticKey)) {
    // Section A on the background, the other masters and helper layers on
    // a transparent image: both stay until the view or the document changes.
    fStaticA = QImage(device, QImage::Format_ARGB32_Premultiplied);
    fStaticD = QImage(device, QImage::Format_ARGB32_Premultiplied);
    fStaticD.fill(Qt::transparent);
    {
      // The rulers lie outside the clipped content: they are kept too, all
      // but the mouse position.
      TQtPaintSurface a(fStaticA);
      fSurface = &a;
      fSurface->Clear(fBackgroundColor);
      ClipContent();
      if (ShowsSectionA()) PaintSectionA();
      UnclipContent();
      fSurface->BeginSection('R');
      DrawRulers();
    }
    // DrawHelperLayers raises this counter for each layer it draws. If it is still zero after
    // section D, the transparent image is not laid over the frame.
    fStaticDrawn = 0;
    {
      TQtPaintSurface d(fStaticD);
      fSurface = &d;
      ClipContent();
      if (ShowsLayer() && fShowAll) PaintSectionD();
      UnclipContent();
    }
    fStaticDUsed = fStaticDrawn > 0;
    // The surfaces above were local to their blocks, so the pointer must not outlive them.
    fSurface = nullptr;
    fStaticKey = key;
  }
  // A deep copy: the live sections are painted into it, while the kept image stays free of them.
  QImage frame = fStaticA.copy();
  {
    TQtPaintSurface surface(frame);
    fSurface = &surface;
    ClipContent();
    PaintSectionsBC();
    if (ShowsLayer() && fShowAll) {
      // Section D goes between C and E, where DoPaint has it. Its image is transparent outside the
      // drawn outlines, so the edited layer shows through.
      if (fStaticDUsed) fSurface->Image(QPointF(0, 0), fStaticD);
      PaintSectionE();
    }
    if (ShowsLayer()) PaintToolPreviews();
    UnclipContent();
    fSurface->BeginSection('R');
    DrawRulerMouse();
    fSurface = nullptr;
  }
  frame.setDevicePixelRatio(ratio);
  return frame;
}

// ---- pens and primitives

void TGlyphEditPainter::SetPen(TGuideLineStyle aStyle, TAlphaColor aColor) { fPen = PenForStyle(aStyle, aColor, fSizes); }

// Strokes with the shared fPen, so style, colour and width have to be set first. Both ends are
// aligned to the pen width.
void TGlyphEditPainter::DrawLine(QPointF aP1, QPointF aP2, double aOpacity) {
  fSurface->Line(AlignedPoint(aP1, fPen.Width), AlignedPoint(aP2, fPen.Width), fPen, aOpacity);
}

// Writes in the shared fFill colour, which the caller sets beforehand.
void TGlyphEditPainter::FillTextInRect(double aFontSize, const QRectF& aRect, const QString& aText, int aAlignment,
                                       double aOpacity) {
  fSurface->Text(aRect, aText, aFontSize, fFill, aAlignment, aOpacity);
}

// Clips in font units first and converts only the two ends, so a steep or distant line does not
// produce huge pixel coordinates. Nothing is drawn when the line misses the canvas.
void TGlyphEditPainter::DrawInfiniteLine(const TCoordinatePoint& aP1, const TCoordinatePoint& aP2, double aOpacity) {
  TCoordinatePoint a, b;
  if (!ClipInfiniteLine(aP1, aP2, fRectUnits, a, b)) return;
  DrawLine(QPointF(ToCanvasX(a.X), ToCanvasY(a.Y)), QPointF(ToCanvasX(b.X), ToCanvasY(b.Y)), aOpacity);
}

// Centred on a whole pixel and sized like a handle, so that it looks the same at any zoom.
void TGlyphEditPainter::DrawRedDot(QPointF aPoint) {
  const double r = fSizes.WorkingPointHalfSize;
  QPainterPath dot;
  dot.addEllipse(QRectF(std::floor(aPoint.x()) - r, std::floor(aPoint.y()) - r, 2 * r, 2 * r));
  fSurface->FillPath(dot, 0xFFFF0000u, 0.8);
}

// ---- draw options

void TGlyphEditPainter::InitDrawOptions(TOutlineDrawOptions& aOptions) {
  const TAppSettings& settings = AppSettings();
  // A side effect to remember: the shared pen is reset to a plain line. A pass that calls this has
  // to set its own pen afterwards.
  SetTextPen(TGuideLineStyle::glsLine);
  aOptions = TOutlineDrawOptions();
  if (TFontContainer* font = Font())
    font->InitOutlineDrawOptions(aOptions, fCurrentPPI, fGlyphDrawMode, fOutlineMode, fFilledOutline, true);
  else
    aOptions.InitEx(fCurrentPPI);
  aOptions.ShowBackground = settings.ShowBackground;
  aOptions.ShowBackgroundNodes = settings.ShowBackgroundNodes;
  aOptions.NodeRadiusOn = static_cast<float>(fSizes.DPIValue2);
  aOptions.NodeRadiusOff = static_cast<float>(fSizes.DPIValueS1D5);
  // Without an active layer there is no selection mode to follow, and the options stay as the font
  // or InitEx left them.
  if (!fActiveLayer) return;
  switch (fOpenContours) {
    case TOpenContours::ocClose: aOptions.OpenContourMode = TOpenContourMode::ocmClose; break;
    case TOpenContours::ocExclude: aOptions.OpenContourMode = TOpenContourMode::ocmExclude; break;
    default: aOptions.OpenContourMode = TOpenContourMode::ocmOpen; break;
  }
  aOptions.EditMode = true;
  // The selection mode overrules the draw mode set up above: points and elements are edited on the
  // monochrome outline even when the view is set to colour.
  switch (fActiveLayer->SelectionMode()) {
    case TElementSelectionMode::smElement:
    case TElementSelectionMode::smPoint: aOptions.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome; break;
    case TElementSelectionMode::smColorCOLR:
      aOptions.GlyphDrawMode = fShowAll ? TGlyphDrawMode::gdmColorDev : TGlyphDrawMode::gdmColorCOLR;
      break;
    case TElementSelectionMode::smColorSVG: aOptions.GlyphDrawMode = TGlyphDrawMode::gdmColorSVG; break;
    default: break;
  }
  // Hand mode previews the glyph with a solid fill, whatever alpha is set. Free drawing takes
  // grey, and the other modes use the text colour with the alpha from the settings.
  if (IsHandMode(fGlyphMode)) {
    aOptions.FillOutline = true;
    aOptions.FillColor = fColorText;
  } else if (IsFreeDrawMode(fGlyphMode)) {
    aOptions.FillColor = fColorGrayText;
  } else {
    // A negative alpha gives a fully transparent fill.
    aOptions.FillColor = WithAlpha(fColorText, ClampedFillAlpha(fGlyphFillAlpha));
  }
  if (IsColorSelection()) {
    if (aOptions.FillOutline) aOptions.LineColor = fColorGrayText;
  } else {
    // With an almost opaque fill, above 240 of 255, an outline in the same text colour would
    // vanish in it, so the line turns grey.
    aOptions.LineColor = fShowAll && aOptions.FillOutline && fGlyphFillAlpha > 240 ? fColorGrayText : fColorText;
  }
}

// Starts from the normal options, so the open contour and draw modes agree with the real layer,
// then leaves only a thin light grey line.
void TGlyphEditPainter::InitGhostDrawOptions(TOutlineDrawOptions& aOptions) {
  InitDrawOptions(aOptions);
  aOptions.PenWidth = static_cast<float>(fSizes.DPIValueS1);
  aOptions.FillOutline = false;
  aOptions.LineColor = 0xFFC0C0C0u;
}

// ---- layers

void TGlyphEditPainter::DrawOutlineElements(const TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions) {
  // The elements are collected in canvas coordinates into two paths, closed and open contours
  // apart, because the fill treats them differently. Fill, line and nodes are then laid over each
  // other in this order.
  const TOutlinePositionScaleTransformData data = Transform();
  const TCM matrix = data.Matrix();
  QPainterPath closed, open;
  aLayer.Outline().ElementsToRead().AddToPath(closed, open, aOptions, matrix);
  const Qt::FillRule rule =
      aOptions.GlyphOutlineMode == TGlyphOutlineMode::gomAlternate ? Qt::OddEvenFill : Qt::WindingFill;
  closed.setFillRule(rule);
  open.setFillRule(rule);
  // In this mode the contours are skeletons: instead of filling an area, the fill colour strokes
  // them with StrokeWidth.
  if (aOptions.GlyphOutlineMode == TGlyphOutlineMode::gomOpenContours) {
    if (aOptions.FillOutline) {
      TPainterPen pen;
      pen.Color = aOptions.FillColor;
      pen.Width = ScaledStrokeWidth(aOptions.StrokeWidth, data);
      if (!closed.isEmpty()) fSurface->StrokePath(closed, pen, 1);
      if (!open.isEmpty()) fSurface->StrokePath(open, pen, 1);
    }
  } else if (aOptions.FillOutline) {
    if (!closed.isEmpty()) fSurface->FillPath(closed, aOptions.FillColor, 1);
    // An open contour has an area only when open contours are to be closed. In the other modes it
    // shows by its line alone.
    if (!open.isEmpty() && aOptions.OpenContourMode == TOpenContourMode::ocmClose)
      fSurface->FillPath(open, aOptions.FillColor, 1);
  }
  if (aOptions.DrawLine) {
    TPainterPen pen;
    pen.Color = aOptions.LineColor;
    pen.Width = ScaledStrokeWidth(aOptions.PenWidth, data);
    if (!closed.isEmpty()) fSurface->StrokePath(closed, pen, 1);
    if (!open.isEmpty()) fSurface->StrokePath(open, pen, 1);
  }
  if (aOptions.ShowNodes) {
    QPainterPath nodes;
    const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
    // Elements that are not paths have no nodes of their own and are passed over. On-curve and
    // off-curve points differ in radius.
    for (int i = 0; i < elements.Count(); ++i) {
      const TOutlinePath* path = elements.Items(i)->AsPath();
      if (!path) continue;
      for (const TTrueTypePoint* point : path->Contour()) {
        const TPointF c = MatrixTransformPointF(point->Coordinate, matrix);
        const double r = point->OnCurve ? aOptions.NodeRadiusOn : aOptions.NodeRadiusOff;
        nodes.addEllipse(QPointF(c.X, c.Y), r, r);
      }
    }
    if (!nodes.isEmpty()) fSurface->FillPath(nodes, aOptions.NodeColor, 1);
  }
}

// Any mode but monochrome is drawn straight onto the surface's canvas. A surface without one falls
// back to the plain outline, so the glyph stays visible there, if without its colours.
void TGlyphEditPainter::DrawLayerItself(TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions) {
  if (aOptions.GlyphDrawMode != TGlyphDrawMode::gdmMonochrome) {
    // Colour glyphs draw themselves with the off-screen renderer.
    if (TDrawCanvas* canvas = fSurface->DirectCanvas()) {
      aLayer.DrawOnBitmap(*canvas, aOptions, Transform());
      fSurface->NoteDirect();
      return;
    }
  }
  DrawOutlineElements(aLayer, aOptions);
}

bool TGlyphEditPainter::NeedsPlaceholder(TBaseGlyphLayer& aLayer, const TOutlineDrawOptions& aOptions) const {
  // These tools are about to put a first contour into an empty glyph, and a grey letter behind it
  // would be in the way.
  if (IsPenToolMode(fGlyphMode) || IsFreeDrawMode(fGlyphMode) || IsNewObjectMode(fGlyphMode)) return false;
  if (aLayer.Outline().ElementsToRead().Count() > 0) return false;
  TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph());
  if (!glyph || !MissingOutlines(*glyph)) return false;
  // In a colour mode, a glyph with colour data is not empty even without an outline, so it gets no
  // placeholder.
  return aOptions.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome || !glyph->HasColor();
}

// Called only after NeedsPlaceholder has found a glyph, so the pointer is not tested again. A
// glyph without a usable code point shows nothing.
void TGlyphEditPainter::DrawPlaceholder(TBaseGlyphLayer& aLayer) {
  TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph());
  int32_t codePoint = glyph->PreferredCodePoint();
  if (codePoint == -1) codePoint = glyph->FallbackCodePoint();
  if (!ValidScalar(codePoint)) return;
  const double upm = UnitsPerEm(Font());
  // The letter is centred on half of ValueAW, and its box starts 1.08 em above the baseline. With
  // an em of 1000 and a scale of 0.5 the text is 500 pixels high and starts 540 above the origin.
  const double c = fOrigin.x() + fScaleFactor * aLayer.Metrics().ValueAW() / 2;
  const double top = fOrigin.y() - fScaleFactor * 1.08 * upm;
  fFill = 0xFFD8D8D8u;
  // The box reaches a full canvas width to either side of the centre, so a wide letter is still
  // centred and has room.
  FillTextInRect(fScaleFactor * upm, QRectF(QPointF(c - fRect.width(), top), QPointF(c + fRect.width(), fRect.bottom())),
                 QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1), Qt::AlignHCenter | Qt::AlignTop,
                 1);
}

// Picks how a layer is shown: placeholder, direct colour drawing, the resolved outline, or the raw
// outline for other layer types. The options come by value because they are changed on the way.
// aInRun marks a neighbour in the line of text, which gets neither background nor skeleton.
void TGlyphEditPainter::DrawGlyphLayer(TBaseGlyphLayer& aLayer, TOutlineDrawOptions aOptions, bool aInRun) {
  const bool placeholder = NeedsPlaceholder(aLayer, aOptions);
  auto* layerNew = dynamic_cast<TGlyphLayerNew*>(&aLayer);
  // Drawn first so that it lies beneath the layer, including beneath a placeholder.
  if (!aInRun && aOptions.GlyphDrawMode == TGlyphDrawMode::gdmMonochrome && aOptions.ShowBackground && layerNew)
    DrawBackgroundLayer(*layerNew, aOptions);
  if (placeholder) {
    DrawPlaceholder(aLayer);
  } else if (aOptions.GlyphDrawMode != TGlyphDrawMode::gdmMonochrome) {
    aOptions.ShowBackground = false;  // drawn above, or not wanted
    DrawLayerItself(aLayer, aOptions);
  } else if (layerNew && !dynamic_cast<TGlyphLayerTemp*>(&aLayer)) {
    DrawResolvedLayer(*layerNew, aOptions, fShowAll && !aInRun);
  } else if (layerNew && dynamic_cast<TGlyphLayerTemp*>(&aLayer)) {
    // The moving copy is shown as it will be exported, like its original.
    DrawResolvedLayer(*layerNew, aOptions, fShowAll && !aInRun);
  } else {
    DrawLayerItself(aLayer, aOptions);
  }
}

// Draws the layer as a flattened copy and, for the edited glyph, the contours it comes from as a
// grey skeleton. The copy is a temporary owned by this call.
void TGlyphEditPainter::DrawResolvedLayer(TGlyphLayerNew& aLayer, const TOutlineDrawOptions& aOptions,
                                          bool aShowSkeleton) {
  // A layer without decorations of its own (an interpolated one, a helper)
  // shows the default master's, as its markers do.
  std::unique_ptr<TGlyphLayerTemp> flat =
      aLayer.Glyph() && aLayer.Font() ? aLayer.BuildFlattenedTemp(true) : nullptr;
  // Without a glyph, a font or a flattened copy the layer is drawn as it stands.
  if (!flat) {
    DrawLayerItself(aLayer, aOptions);
    return;
  }
  bool stroked = false;
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  // One stroked path is enough, so the search ends at the first.
  for (int i = 0; i < elements.Count() && !stroked; ++i)
    if (const TOutlinePath* path = elements.Items(i)->AsPath()) stroked = path->IsStroked();
  bool decorated = !aLayer.PathDecorations().IsEmpty();
  if (!decorated && aLayer.Owner() != nullptr)
    if (const TGlyphLayerMaster* master = aLayer.Owner()->DefaultMaster())
      decorated = master != &aLayer && !master->PathDecorations().IsEmpty();
  // The skeleton is worth drawing only where strokes or decorations make the result differ from
  // the contours being edited. It goes underneath the result.
  if (aShowSkeleton && (decorated || stroked)) {
    TOutlineDrawOptions skeleton = aOptions;
    skeleton.FillOutline = false;
    skeleton.DrawLine = true;
    skeleton.ShowNodes = false;
    skeleton.LineColor = 0xFFAAAAAAu;
    skeleton.SuppressDecorations = true;
    DrawOutlineElements(aLayer, skeleton);
  }
  TOutlineDrawOptions result = aOptions;
  // The copy already holds the resolved shapes, so decorations are switched off for it and are not
  // applied a second time.
  result.SuppressDecorations = true;
  DrawOutlineElements(*flat, result);
}

void TGlyphEditPainter::DrawBackgroundLayer(TGlyphLayerNew& aLayer, const TOutlineDrawOptions& aOptions) {
  TBackgroundLayer* background = aLayer.BackgroundIfExists();
  if (!background || background->Outline().ElementsToRead().Count() == 0) return;
  TOutlineDrawOptions o = aOptions;
  // 0x3C is 60 of 255, so the background keeps the colours of the layer at about a quarter of full
  // strength.
  o.LineColor = WithAlpha(o.LineColor, 0x3C);
  o.FillColor = WithAlpha(o.FillColor, 0x3C);
  o.ShowBackground = false;
  o.SuppressDecorations = true;
  // Background nodes have a setting of their own and do not follow the one for the edited layer.
  o.ShowNodes = aOptions.ShowBackgroundNodes;
  if (o.ShowNodes) o.NodeColor = 0x78808080u;
  // As it will be exported: its strokes, masks and components resolved.
  std::unique_ptr<TGlyphLayerTemp> flat =
      background->Glyph() && background->Font() ? background->BuildFlattenedTemp() : nullptr;
  DrawOutlineElements(flat ? static_cast<TBaseGlyphLayer&>(*flat) : *background, o);
}

// While an auxiliary layer is edited, the layer it belongs to is shown as a thin light grey
// outline for reference.
void TGlyphEditPainter::DrawForegroundLayer(TOutlineDrawOptions aOptions) {
  if (!fEditingAuxiliary || !fForegroundLayer) return;
  aOptions.FillOutline = false;
  aOptions.PenWidth = 1.0f;
  aOptions.LineColor = 0xFFD3D3D3u;
  aOptions.ShowNodes = false;
  aOptions.DrawLine = true;
  DrawLayerItself(*fForegroundLayer, aOptions);
}

void TGlyphEditPainter::DrawHelperLayers(TOutlineDrawOptions aOptions) {
  if (!fGlyph || !fActiveLayer) return;
  // Helpers belong to a master. When an auxiliary layer is edited, the master comes from the
  // foreground layer, as the active layer is then the helper itself. Without a master nothing is
  // drawn.
  const TBaseLayer* master = nullptr;
  if (fEditingAuxiliary && fForegroundLayer && fForegroundLayer->IsMaster())
    master = fForegroundLayer->BaseLayer();
  else if (fActiveLayer->IsMaster())
    master = fActiveLayer->BaseLayer();
  if (!master) return;
  for (const auto& item : fGlyph->Layers()) {
    TGlyphLayerNew* layer = item.get();
    // Left out are hidden helpers, those of other masters, and background layers, which
    // DrawBackgroundLayer handles.
    auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(layer);
    if (!helper || dynamic_cast<TBackgroundLayer*>(layer) || helper->BaseLayer() != master || !helper->LayerVisible())
      continue;
    // The helper being edited is already drawn in section C.
    if (fEditingAuxiliary && helper == fActiveLayer) continue;
    TOutlineDrawOptions o = aOptions;
    o.FillOutline = false;
    o.PenWidth = 1.0f;
    o.DrawLine = true;
    // A layer colour of 0 stands for none and becomes medium grey. The layer's opacity is then
    // worked into the line colour.
    o.LineColor = helper->LayerColor() != 0 ? helper->LayerColor() : 0xFF808080u;
    if (helper->LayerOpacity() < 1) o.LineColor = WithOpacity(o.LineColor, helper->LayerOpacity());
    o.ShowNodes = false;
    DrawLayerItself(*helper, o);
    // Lets PaintImageCached see that section D holds something.
    ++fStaticDrawn;
  }
}

void TGlyphEditPainter::DrawOutOfBoundsArea() {
  const TDoubleRect box = DesignSpace(IsFreeDrawMode(fGlyphMode), UnitsPerEm(Font()));
  const double left = ToCanvasX(box.Left), right = ToCanvasX(box.Right);
  const double top = ToCanvasY(box.Bottom), bottom = ToCanvasY(box.Top);  // Bottom holds the larger y
  const double w = fRect.width(), h = fRect.height();
  const TAlphaColor grey = 0xFFC0C0C0u;
  // Up to four strips cover what lies outside the design space. They overlap in the corners, which
  // does not show because the grey is opaque. Once the design space fills the canvas, no strip is
  // drawn.
  if (left > 0) fSurface->FillRect(QRectF(0, 0, left, h), grey, 1);
  if (top > 0) fSurface->FillRect(QRectF(0, 0, w, top), grey, 1);
  if (right < w) fSurface->FillRect(QRectF(QPointF(right, 0), QPointF(w, h)), grey, 1);
  if (bottom < h) fSurface->FillRect(QRectF(QPointF(0, bottom), QPointF(w, h)), grey, 1);
}

// ---- grid and guidelines

void TGlyphEditPainter::DrawGrid() {
  if (!fQuillmarkProject) return;
  const TGridSettings& grid = fQuillmarkProject->Grid();
  if (!grid.Visible()) return;
  // The spacing starts at one unit at least. With 10 units, a scale of 0.25 and a minimum of 16
  // pixels it doubles from 2.5 pixels over 5 and 10 to 20, which is 80 units. Measuring across 100
  // steps keeps pixel rounding out of the comparison, and the upper bound ends the loop at extreme
  // zooms.
  double s = std::max(1, grid.MinGridUnits());
  // Doubled until neighbouring lines are at least MinGridPixel apart.
  while ((ToCanvasX(100 * s) - ToCanvasX(0)) / 100.0 < fSizes.MinGridPixel && s < 1e7) s *= 2;
  const double cx = std::nearbyint(ToUnitsX(fRect.width() / 2)), cy = std::nearbyint(ToUnitsY(fRect.height() / 2));
  // The lines start near the middle of the canvas, on a multiple of the spacing counted from zero:
  // at a centre of 333 and a spacing of 80 the first line is 320. The grid therefore keeps its
  // place in the glyph while scrolling.
  const double x0 = s * std::trunc(cx / s), y0 = s * std::trunc(cy / s);
  if (grid.LineStyle() == 0) {
    SetPen(TGuideLineStyle::glsLine, ColorToOpaqueAlphaColor(grid.LineColor()));
  } else {
    SetTextPen(TGuideLineStyle::glsDots);
  }
  // During a drag of the left bearing the vertical lines move along with the pointer, as the
  // rulers do.
  const double shift = fGlyphMode == TGlyphMode::GM_MoveBearingLeftStarted ? fEndPoint.x() - fStartPoint.x() : 0;
  const bool slanted = grid.Slanted() && std::abs(fItalicAngle) > 1e-9;
  const double w = fRect.width(), h = fRect.height();
  // Draws one vertical or slanted line and returns false once it lies off the canvas, which ends
  // the loops below.
  auto vertical = [&](double x) {
    if (slanted) {
      // The italic angle is counted from the vertical, so 90 degrees are added: -12 gives a
      // direction of 78 degrees, leaning to the right.
      const double rad = (fItalicAngle + 90) * std::numbers::pi / 180;
      TCoordinatePoint a, b;
      if (!ClipInfiniteLine({x, 0}, {x + std::cos(rad), std::sin(rad)}, fRectUnits, a, b)) return false;
      const QPointF p1(ToCanvasX(a.X) + shift, ToCanvasY(a.Y)), p2(ToCanvasX(b.X) + shift, ToCanvasY(b.Y));
      DrawLine(p1, p2);
      return true;
    }
    const double px = ToCanvasX(x) + shift;
    if (px < 0 || px > w) return false;
    DrawLine(QPointF(px, 0), QPointF(px, h));
    return true;
  };
  // Each direction stops at the first line beyond the canvas.
  for (double x = x0; x <= fRectUnits.Right + s && vertical(x); x += s) {
  }
  // Starts one step before x0, which the loop above has already drawn. The horizontal lines are
  // split in the same way.
  for (double x = x0 - s; x >= fRectUnits.Left - s && vertical(x); x -= s) {
  }
  for (double y = y0;; y += s) {
    const double py = ToCanvasY(y);
    if (py < 0 || py > h) break;
    DrawLine(QPointF(0, py), QPointF(w, py));
  }
  for (double y = y0 - s;; y -= s) {
    const double py = ToCanvasY(y);
    if (py < 0 || py > h) break;
    DrawLine(QPointF(0, py), QPointF(w, py));
  }
}

void TGlyphEditPainter::DrawGuidelines() {
  if (!fQuillmarkProject) return;
  TGuideLineSettings& guides = fQuillmarkProject->GuideLines();
  if (!guides.ShowGuideLines()) return;
  SetPen(guides.GuideLineStyle(), ColorToOpaqueAlphaColor(guides.GuideColor()));
  // The dragged guideline stays at its old place at half opacity, while DrawDraggedGuideline shows
  // the new one in section E.
  const TGuideline* dragged = fDragData ? fDragData->SelectedGuideline() : nullptr;
  const double w = fRect.width(), h = fRect.height();
  for (int i = 0; i < guides.GuidelinesDiagonal().Count(); ++i) {
    const TGuidelineDiagonal* g = guides.GuidelinesDiagonal().Get(i);
    const TDoubleRect line = g->GetLine();
    // The rectangle only carries two points of the line, (Left, Top) and (Right, Bottom); it does
    // not enclose an area.
    DrawInfiniteLine({line.Left, line.Top}, {line.Right, line.Bottom}, g == dragged ? 0.5 : 1);
  }
  for (int i = 0; i < guides.GuidelinesHorizontal().Count(); ++i) {
    const TGuidelineHorizontal* g = guides.GuidelinesHorizontal().Get(i);
    const double y = ToCanvasY(g->YValue());
    DrawLine(QPointF(0, y), QPointF(w, y), g == dragged ? 0.5 : 1);
  }
  for (int i = 0; i < guides.GuidelinesVertical().Count(); ++i) {
    const TGuidelineVertical* g = guides.GuidelinesVertical().Get(i);
    const double x = ToCanvasX(g->XValue());
    DrawLine(QPointF(x, 0), QPointF(x, h), g == dragged ? 0.5 : 1);
  }
}

// Follows the pointer in section E, so a guideline drag does not rebuild the kept section A on
// each move. It covers newly made guidelines as well as moved ones.
void TGlyphEditPainter::DrawDraggedGuideline() {
  if (!fQuillmarkProject || !fDragData) return;
  TGuideLineSettings& guides = fQuillmarkProject->GuideLines();
  if (!guides.ShowGuideLines()) return;
  SetPen(guides.GuideLineStyle(), ColorToOpaqueAlphaColor(guides.GuideColor()));
  const double w = fRect.width(), h = fRect.height();
  switch (fGlyphMode) {
    case TGlyphMode::GM_MoveGuidelineDiagonalStarted:
      if (const TGuideline* g = fDragData->SelectedGuideline()) {
        const TDoubleRect line = g->GetLine();
        // A moved diagonal keeps its angle: both of its points are shifted by the distance
        // dragged.
        const TPoint d = fDragData->DiffUnits();
        DrawInfiniteLine({line.Left + d.X, line.Top + d.Y}, {line.Right + d.X, line.Bottom + d.Y}, 1);
      }
      break;
    case TGlyphMode::GM_MoveGuidelineDiagonalAngleStarted:
      // When the angle is changed, the line runs through the start and the current point of the
      // drag.
      DrawInfiniteLine(fDragData->PointStartUnits(), fDragData->PointEndUnits(), 1);
      break;
    case TGlyphMode::GM_GuidelineHorizontalStarted:
    case TGlyphMode::GM_MoveGuidelineHorizontalStarted:
      DrawLine(QPointF(0, fEndPoint.y()), QPointF(w, fEndPoint.y()));
      break;
    case TGlyphMode::GM_GuidelineVerticalStarted:
    case TGlyphMode::GM_MoveGuidelineVerticalStarted:
      DrawLine(QPointF(fEndPoint.x(), 0), QPointF(fEndPoint.x(), h));
      break;
    default:
      break;
  }
}

void TGlyphEditPainter::DrawSnapIndicators() {
  if (!fDragData) return;
  for (const TSnapSource* source : fDragData->SnapSources()) {
    // The list may hold empty entries, which are passed over.
    if (!source) continue;
    switch (source->SnapElement) {
      case TSnapElement::seLine:
      case TSnapElement::seLineSegment: {
        const TGuideLineStyle style =
            fQuillmarkProject ? fQuillmarkProject->GuideLines().GuideLineStyle() : TGuideLineStyle::glsLine;
        SetTextPen(style);
        // Set after SetTextPen, which replaces the whole pen including its width.
        fPen.Width = 2;
        DrawInfiniteLine(source->Point1, source->Point2, 1);
        // A line that was taken from a node also marks that node.
        if (source->TTPoint)
          DrawRedDot(QPointF(ToCanvasX(source->TTPoint->Coordinate.X), ToCanvasY(source->TTPoint->Coordinate.Y)));
        break;
      }
      case TSnapElement::sePoint:
        DrawRedDot(QPointF(ToCanvasX(source->Point1.X), ToCanvasY(source->Point1.Y)));
        break;
      default:
        break;
    }
  }
}

// ---- metric lines

void TGlyphEditPainter::DrawMetricLine(bool aVertical, int aArcKind, QPointF aPoint, double aAngle, bool aLocked,
                                       bool aLinked) {
  // For vertical lines aPoint.y is the height at which a slanted line passes through aPoint.x.
  // aArcKind 0 draws no half disc, and 1 to 4 stand for the left, right, top and bottom bearing.
  QPointF p1, p2, marker;
  if (aVertical) {
    p1 = QPointF(aPoint.x(), fRulerSize);
    p2 = QPointF(aPoint.x(), fRect.bottom());
    marker = QPointF(aPoint.x(), fRulerSize + fSizes.DPIValue10);
    if (aAngle != 0) {
      // Shifts each point by its distance from aPoint.y. At -12 degrees, a point 500 pixels above
      // it moves about 106 pixels to the right, while the line still starts at the ruler and ends
      // at the lower edge.
      const double t = std::tan(aAngle * std::numbers::pi / 180);
      for (QPointF* p : {&p1, &p2, &marker}) p->setX(p->x() + (p->y() - aPoint.y()) * t);
    }
  } else {
    p1 = QPointF(fRulerSize, aPoint.y());
    p2 = QPointF(fRect.right(), aPoint.y());
    marker = QPointF(fRulerSize + fSizes.DPIValue10, aPoint.y());
  }
  DrawLine(p1, p2, 1);
  // The linked sign wins over the locked one when both apply, since there is room for a single
  // sign.
  if (aLinked)
    fSurface->Indicator(marker, kIndicatorMetricsLinked, fSizes.IndicatorSizeDiv2, 1);
  else if (aLocked)
    fSurface->Indicator(marker, kIndicatorMetricsLocked, fSizes.IndicatorSizeDiv2, 1);
  // The half disc at the start of the line is the grip of a bearing. For an upright line kind 1
  // gives the left half and 2 the right; 3 is the lower half and 4 the upper.
  if (aArcKind >= 1 && aArcKind <= 4) {
    const double start = aArcKind == 1 ? 90 - aAngle : aArcKind == 2 ? 270 - aAngle : aArcKind == 3 ? 180 : 0;
    const double r = fSizes.DPIValue6;
    QPainterPath half;
    half.moveTo(p1);
    // Qt's angles run counter-clockwise with y down, as the canvas's do.
    half.arcTo(QRectF(p1.x() - r, p1.y() - r, 2 * r, 2 * r), start, 180);
    half.closeSubpath();
    fSurface->FillPath(half, fPen.Color, 0.5);
  }
}

// Works in layers: overshoot zones first, then the lines of the glyph, those of the font, and
// finally the captions. An alignment metric resolved for the layer replaces the font's line of the
// same kind, and a height that the glyph's name suffix gives is added to the font's own.
void TGlyphEditPainter::DrawMetricLines() {
  if (!fQuillmarkProject) return;
  const TMetricsSettings& settings = fQuillmarkProject->Metrics();
  if (!settings.Visible()) return;
  const TMetricReferenceLines lines = settings.Lines();
  auto on = [&](TMetricReferenceLine aLine) { return lines.Contains(aLine); };
  SetPen(static_cast<TGuideLineStyle>(std::clamp(settings.LineStyle(), 0, 6)),
         ColorToOpaqueAlphaColor(settings.LineColor()));
  const TAlphaColor lineColor = fPen.Color;
  fFill = 0xFF696969u;
  TFontContainer* font = Font();
  TResolvedMetrics resolved;
  bool hasBase = false, hasX = false, hasCap = false;
  if (fActiveLayer && font) {
    font->ResolveAlignmentMetrics(fActiveLayer, resolved);
    for (const TResolvedMetric& m : resolved) {
      if (!m.Def || m.Def->IsProxy()) continue;
      // These flags keep the baseline, x-height and cap height of the font from being drawn or
      // captioned a second time next to a resolved metric of that kind.
      hasBase |= m.Def->Kind == TAlignmentMetricKind::amkBaseline;
      hasX |= m.Def->Kind == TAlignmentMetricKind::amkXHeight;
      hasCap |= m.Def->Kind == TAlignmentMetricKind::amkCapHeight;
    }
  }
  // The three common kinds obey the switches of the metric settings. Other alignment metrics have
  // no switch and are shown.
  auto visible = [&](const TResolvedMetric& m) {
    if (!m.Def) return false;
    switch (m.Def->Kind) {
      case TAlignmentMetricKind::amkBaseline: return on(TMetricReferenceLine::mrlBaseLine);
      case TAlignmentMetricKind::amkXHeight: return on(TMetricReferenceLine::mrlXHeight);
      case TAlignmentMetricKind::amkCapHeight: return on(TMetricReferenceLine::mrlCapHeight);
      default: return true;
    }
  };
  for (const TResolvedMetric& m : resolved) {
    if (m.Overshoot == 0 || !visible(m)) continue;
    // The overshoot may point either way, so the edges are sorted: 500 with 10 shades 500 to 510,
    // and 0 with -10 shades -10 to 0.
    const double y1 = ToCanvasY(m.Position), y2 = ToCanvasY(m.Position + m.Overshoot);
    fSurface->FillRect(QRectF(QPointF(fRulerSize, std::min(y1, y2)), QPointF(fRect.right(), std::max(y1, y2))),
                       WithAlpha(lineColor, 0x28), 1);
  }
  auto horizontal = [&](double aY) { DrawMetricLine(false, 0, QPointF(0, ToCanvasY(aY)), 0, false, false); };
  if (on(TMetricReferenceLine::mrlBaseLine) && !hasBase) horizontal(0);
  if (on(TMetricReferenceLine::mrlYAxis)) DrawMetricLine(true, 0, QPointF(ToCanvasX(0), 0), 0, false, false);
  const TVariationMetrics* metrics = fActiveMetrics;
  // Heights a glyph's name suffix gives it (small capitals, superiors).
  TGlyphMetrics glyphMetrics;
  glyphMetrics.Init();
  if (fActiveLayer && font) glyphMetrics = font->GetMetricsByGlyphName(fActiveLayer);
  const TMetricsOrigins& origin = glyphMetrics.fMetricsOrigin;
  const bool suffixCap = fActiveLayer && origin.Contains(TMetricsOrigin::moSuffixCap);
  const bool suffixX = fActiveLayer && origin.Contains(TMetricsOrigin::moSuffixX);
  const bool suffixBase = fActiveLayer && origin.Contains(TMetricsOrigin::moSuffixBase);
  if (fActiveLayer) {
    if (on(TMetricReferenceLine::mrlBaseLine) && !hasBase && suffixBase) horizontal(glyphMetrics.BaseR);
    const TOutlineMetrics& lm = fActiveLayer->Metrics();
    const double caret = metrics ? metrics->CaretOffset : 0;
    // A bearing counts as linked as soon as its target is something other than a plain value.
    auto linked = [&](TExpressionDestination d) { return lm.Target(d) != TExpressionTarget::etValue; };
    // The bearing being dragged is left out here and drawn at its current place by
    // DrawDraggedBearing. The other three follow the same rule.
    if (fGlyphMode != TGlyphMode::GM_MoveBearingLeftStarted)
      DrawMetricLine(true, 1, QPointF(ToCanvasX(lm.PosLSB() + caret), ToCanvasY(0)), fItalicAngle, settings.Locked(),
                     linked(TExpressionDestination::edLSB));
    if (fGlyphMode != TGlyphMode::GM_MoveBearingRightStarted)
      DrawMetricLine(true, 2, QPointF(ToCanvasX(lm.PosRSB() + caret), ToCanvasY(0)), fItalicAngle, settings.Locked(),
                     linked(TExpressionDestination::edRSB));
    if (fIncludesVertical) {
      if (fGlyphMode != TGlyphMode::GM_MoveBearingTopStarted)
        DrawMetricLine(false, 3, QPointF(0, ToCanvasY(lm.PosTSB())), 0, settings.Locked(),
                       linked(TExpressionDestination::edTSB));
      if (fGlyphMode != TGlyphMode::GM_MoveBearingBottomStarted)
        DrawMetricLine(false, 4, QPointF(0, ToCanvasY(lm.PosBSB())), 0, settings.Locked(),
                       linked(TExpressionDestination::edBSB));
    }
    if (on(TMetricReferenceLine::mrlCapHeight) && !hasCap && suffixCap) horizontal(glyphMetrics.CapHeightR);
    if (on(TMetricReferenceLine::mrlXHeight) && !hasX && suffixX) horizontal(glyphMetrics.xHeightR);
    for (const TResolvedMetric& m : resolved)
      if (m.Def && !m.Def->IsProxy() && visible(m)) horizontal(m.Position);
  }
  if (metrics) {
    if (on(TMetricReferenceLine::mrlCapHeight) && !hasCap) horizontal(metrics->CapHeight);
    if (on(TMetricReferenceLine::mrlXHeight) && !hasX) horizontal(metrics->xHeight);
    if (on(TMetricReferenceLine::mrlWinAscent)) horizontal(metrics->WinAscent);
    if (on(TMetricReferenceLine::mrlWinDescent)) horizontal(metrics->WinDescent);  // negative below the baseline
    if (on(TMetricReferenceLine::mrlTypoAscender)) horizontal(metrics->TypoAscender);
    if (on(TMetricReferenceLine::mrlTypoDescender)) horizontal(metrics->TypoDescender);
  }
  // The captions are gathered before any is written, so that equal heights can share one and the
  // crowding test sees them in order.
  TLineCaptions captions;
  auto add = [&](int32_t aY, const QString& aText) { captions.AddCaption(aY, ToCanvasY(aY), aText); };
  if (metrics) {
    if (on(TMetricReferenceLine::mrlWinAscent)) add(metrics->WinAscent, QStringLiteral("WinAscent"));
    if (on(TMetricReferenceLine::mrlWinDescent)) add(metrics->WinDescent, QStringLiteral("WinDescent"));
    if (on(TMetricReferenceLine::mrlTypoAscender)) add(metrics->TypoAscender, QStringLiteral("TypoAscender"));
    if (on(TMetricReferenceLine::mrlTypoDescender)) add(metrics->TypoDescender, QStringLiteral("TypoDescender"));
  }
  // A glyph's own height is captioned with its suffix; the font's line keeps
  // its caption only where it differs.
  auto suffixed = [&](bool aShown, bool aSuffix, int32_t aGlyphValue, int32_t aFontValue, const QString& aName) {
    if (!aShown) return;
    // With the suffix sc, a glyph height of 520 and a font height of 700, this gives
    // "CapHeight.sc" at 520 and "CapHeight" at 700. With equal heights only the first remains.
    if (aSuffix) {
      add(aGlyphValue,
          glyphMetrics.Suffix.isEmpty() ? aName : QString(aName + QLatin1Char('.') + glyphMetrics.Suffix));
      if (aFontValue != aGlyphValue) add(aFontValue, aName);
    } else {
      add(aFontValue, aName);
    }
  };
  if (metrics) {
    suffixed(on(TMetricReferenceLine::mrlCapHeight) && !hasCap, suffixCap, glyphMetrics.CapHeightR,
             static_cast<int32_t>(metrics->CapHeight), QStringLiteral("CapHeight"));
    suffixed(on(TMetricReferenceLine::mrlXHeight) && !hasX, suffixX, glyphMetrics.xHeightR,
             static_cast<int32_t>(metrics->xHeight), QStringLiteral("x-Height"));
  }
  suffixed(on(TMetricReferenceLine::mrlBaseLine) && !hasBase, suffixBase, glyphMetrics.BaseR, 0,
           QStringLiteral("Baseline"));
  for (const TResolvedMetric& m : resolved)
    if (m.Def && !m.Def->IsProxy() && visible(m))
      add(m.Position, m.Def->Name.isEmpty() ? TAlignmentMetricsCore::KindDefaultName(m.Def->Kind) : m.Def->Name);
  captions.SortM();
  const TLineCaption* previous = nullptr;
  for (const TLineCaption& c : captions.Items()) {
    // A caption normally sits above its line. If the line before it is closer than DPIValue8, it
    // is centred on its own line instead: with that value at 8, lines at 100 and 105 put the texts
    // at 92 and 105 rather than 92 and 97.
    const bool crowded = previous && c.vYCanvas - previous->vYCanvas < fSizes.DPIValue8;
    const double y = crowded ? c.vYCanvas : c.vYCanvas - fSizes.DPIValue8;
    // The box extends equally far above and below y, so centring puts the text at y whatever the
    // font size. The height in units follows the name.
    FillTextInRect(fSizes.DPIValue10, QRectF(QPointF(fRulerSize + fSizes.DPIValue4, y - 200), QPointF(800, y + 200)),
                   QStringLiteral("%1 %2").arg(c.vCaption).arg(c.vYOrg), Qt::AlignLeft | Qt::AlignVCenter, 1);
    previous = &c;
  }
}

void TGlyphEditPainter::DrawDraggedBearing() {
  if (!fQuillmarkProject || !fDragData || !fActiveLayer) return;
  SetPen(TGuideLineStyle::glsLine, ColorToOpaqueAlphaColor(fQuillmarkProject->Metrics().LineColor()));
  const double caret = fActiveMetrics ? fActiveMetrics->CaretOffset : 0;
  const TOutlineMetrics& lm = fActiveLayer->Metrics();
  switch (fGlyphMode) {
    case TGlyphMode::GM_MoveBearingLeftStarted:
    case TGlyphMode::GM_MoveBearingRightStarted: {
      const bool left = fGlyphMode == TGlyphMode::GM_MoveBearingLeftStarted;
      // The bearing as stored plus the distance dragged, so the line shows where it would land.
      // The caret offset is added as in DrawMetricLines, or the line would jump when a drag
      // starts.
      const double x = (left ? lm.PosLSB() : lm.PosRSB()) + caret + fDragData->DiffUnits().X;
      DrawMetricLine(true, left ? 1 : 2, QPointF(ToCanvasX(x), ToCanvasY(0)), fItalicAngle, false, false);
      break;
    }
    case TGlyphMode::GM_MoveBearingTopStarted:
    case TGlyphMode::GM_MoveBearingBottomStarted:
      DrawMetricLine(false, fGlyphMode == TGlyphMode::GM_MoveBearingTopStarted ? 3 : 4, fEndPoint, 0, false, false);
      break;
    default:
      break;
  }
}

// ---- info texts and rulers

void TGlyphEditPainter::DrawInfoTexts() {
  if (IsColorSelection() || !fActiveLayer) return;
  const double lineHeight = std::nearbyint(fSizes.DPIValue10 * 1.2) + fSizes.DPIValue4;
  const double x = fRulerSize + fSizes.DPIValue8;
  double y = fRulerSize + fSizes.DPIValue8;
  fFill = 0xFF000080u;
  // Moves down one line after each text, so notes that do not apply leave no gap.
  auto write = [&](const QString& aText) {
    FillTextInRect(fSizes.DPIValue10, QRectF(QPointF(x, y), fRect.bottomRight()), aText, Qt::AlignLeft | Qt::AlignTop,
                   1);
    y += lineHeight;
  };
  if (!fActiveLayer->IsMaster()) write(QStringLiteral("Interpolated"));
  if (fGlyph && fGlyph->AutoAttach()) write(QStringLiteral("Auto Attach"));
  // Counts only paths. The note appears when quadratic and cubic contours occur in the same layer.
  int quadratic = 0, cubic = 0;
  const TOutlineElements& elements = fActiveLayer->Outline().ElementsToRead();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlinePath* path = elements.Items(i)->AsPath())
      (path->Contour().BezierCurve() == TBezierCurve::bcCubicCFF ? cubic : quadratic) += 1;
  if (quadratic > 0 && cubic > 0)
    write(QStringLiteral("Mixed contours: %1 quadratic, %2 cubic").arg(quadratic).arg(cubic));
}

// Draws both rulers without the mouse position, because PaintImageCached keeps them as an image.
// Labels sit at multiples of a round step, with ten ticks to a step.
void TGlyphEditPainter::DrawRulers() {
  if (fRulerSize <= 0) return;
  const double W = fRect.width(), H = fRect.height(), R = fRulerSize;
  const int32_t t4 = ScaleToPPI(4, fCurrentPPI), t6 = ScaleToPPI(6, fCurrentPPI), t7 = ScaleToPPI(7, fCurrentPPI);
  const int32_t m30 = ScaleToPPI(30, fCurrentPPI), m50 = ScaleToPPI(50, fCurrentPPI);
  const double fontSize = 8.0 * fCurrentPPI / 96;
  const TAlphaColor face = Opaque(fTheme.ButtonFace), highlight = Opaque(fTheme.ButtonHighlight),
                    text = Opaque(fTheme.ButtonText);
  // A drag of the left bearing shifts the scale along with it. The same shift is part of the key
  // of the kept image.
  const double a = fGlyphMode == TGlyphMode::GM_MoveBearingLeftStarted ? fEndPoint.x() - fStartPoint.x() : 0;
  TPainterPen pen;
  pen.Color = text;
  // The tick at the label is the longest, the one halfway is a little shorter, and the rest are
  // short.
  auto tick = [&](int k) { return k == 0 ? t7 : k == 5 ? t6 : t4; };
  // Horizontal ruler.
  fSurface->FillRect(QRectF(0, 0, W, R), face, 1);
  if (fActiveLayer)
    fSurface->FillRect(QRectF(QPointF(ToCanvasX(fMetricsLeft) + a, 0), QPointF(ToCanvasX(fMetricsRight), R)), highlight,
                       1);
  double w = RulerStep(60, fScaleFactor);
  // Counts steps by whole-number division of tenths of a unit. Division truncates towards zero, so
  // -372 over 500 gives 0 rather than -1; the loop makes up for it by starting two steps earlier.
  // RulerStep gives at least 10, so the divisor is not zero.
  int64_t first = std::llround(std::nearbyint(ToUnitsX(30) * 10)) / std::llround(std::nearbyint(w * 10));
  int64_t last = std::llround(std::nearbyint(ToUnitsX(W - R - 30) * 10)) / std::llround(std::nearbyint(w * 10));
  fSurface->Line(QPointF(0, R - 0.5), QPointF(W, R - 0.5), pen, 1);
  for (int64_t n = first - 2; n <= last + 1; ++n) {
    const double x = ToCanvasX(n * w) + a, x2 = ToCanvasX((n + 1) * w) + a;
    // Labels keep clear of the corner on the left and of the word "units" on the right. The ticks
    // are drawn all the same.
    if (x > m30 && x < W - m50)
      fSurface->Text(QRectF(QPointF(x - 30, 0), QPointF(x + 30, R - t7)), QString::number(std::llround(w * n)),
                     fontSize, text, Qt::AlignCenter, 1);
    for (int k = 0; k < 10; ++k) {
      // Ticks are placed between the two rounded label positions, so rounding errors do not add up
      // along the ruler. From 100 to 163 the middle tick is at 132.
      const double tx = x + std::nearbyint((x2 - x) * k / 10);
      fSurface->Line(QPointF(tx, R), QPointF(tx, R - tick(k)), pen, 1);
    }
  }
  fSurface->Text(QRectF(QPointF(W - m50 - 10, 0), QPointF(W - 4, R)), QStringLiteral("units"), fontSize, text,
                 Qt::AlignRight | Qt::AlignVCenter, 1);
  // Vertical ruler.
  fSurface->FillRect(QRectF(0, R, R, H - R), face, 1);
  if (fActiveLayer && fIncludesVertical)
    fSurface->FillRect(QRectF(QPointF(0, ToCanvasY(fMetricsTop)), QPointF(R, ToCanvasY(fMetricsBottom))).normalized(),
                       highlight, 1);
  w = RulerStep(80, fScaleFactor);
  // The lower edge of the canvas has the smallest value in units, so the first step is taken from
  // there.
  first = std::llround(std::nearbyint(ToUnitsY(H - R - 30) * 10)) / std::llround(std::nearbyint(w * 10));
  last = std::llround(std::nearbyint(ToUnitsY(30) * 10)) / std::llround(std::nearbyint(w * 10));
  fSurface->Line(QPointF(R - 0.5, R), QPointF(R - 0.5, H), pen, 1);
  for (int64_t n = first - 2; n <= last + 1; ++n) {
    // y2 belongs to the next lower value, so the ticks of a step run downwards from its label.
    const double y = ToCanvasY(n * w), y2 = ToCanvasY((n - 1) * w);
    if (y > R + m30 && y < H - m30) {
      const QString label = QString::number(std::llround(w * n));
      const double c = fontSize * 1.2;
      const int L = static_cast<int>(label.size());
      // The digits are stacked one below the other, centred on the tick. For "700" at 96 ppi the
      // line height is 9.6, so the three boxes start 11.52 and 3.84 above and 3.84 below it.
      for (int i = 1; i <= L; ++i) {
        const double top = y + (i - 1 - L / 2.0) * c * 0.8;
        fSurface->Text(QRectF(QPointF(0, top), QPointF(R - t7, top + c)), label.mid(i - 1, 1), fontSize, text,
                       Qt::AlignCenter, 1);
      }
    }
    for (int k = 0; k < 10; ++k) {
      const double ty = y + std::nearbyint((y2 - y) * k / 10);
      fSurface->Line(QPointF(R, ty), QPointF(R - tick(k), ty), pen, 1);
    }
  }
  // The corner never meets the mouse lines, which stay right of and below it.
  fSurface->FillRect(QRectF(0, 0, R, R), face, 1);
  if (fHasHinting) fSurface->Text(QRectF(0, 0, R, R), QStringLiteral("H"), fontSize, text, Qt::AlignCenter, 1);
}

// Drawn anew for each frame over the kept rulers. The half pixel puts the thin line on the middle
// of a pixel, and positions inside the corner are not marked.
void TGlyphEditPainter::DrawRulerMouse() {
  if (fRulerSize <= 0) return;
  const double R = fRulerSize;
  TPainterPen mouse;
  mouse.Color = 0xFF1E90FFu;
  const double px = fMouseCanvasPos.X * Scale(), py = fMouseCanvasPos.Y * Scale();
  if (px > R) fSurface->Line(QPointF(px + 0.5, 0), QPointF(px + 0.5, R), mouse, 1);
  if (py > R) fSurface->Line(QPointF(0, py + 0.5), QPointF(R, py + 0.5), mouse, 1);
}

// ---- outline overlays

TGlyphLayerSelection& TGlyphEditPainter::EffectiveSelection() const {
  // A selection that was set explicitly goes before the layer's own. Without one, fActiveLayer
  // must not be null.
  return fSelection ? *fSelection : fActiveLayer->Selection();
}

// The edges themselves count as inside. Nodes out of view are skipped with this test instead of
// being handed to the surface.
bool TGlyphEditPainter::InsideCanvas(QPointF aPoint) const {
  return aPoint.x() >= fRect.left() && aPoint.x() <= fRect.right() && aPoint.y() >= fRect.top() &&
         aPoint.y() <= fRect.bottom();
}

// Two passes over the outline: first a sign for each visible node, then, if the setting asks for
// it, the lines from control points to their nodes. aForce draws the nodes outside the point mode
// too.
void TGlyphEditPainter::DrawNodes(TBaseGlyphLayer& aLayer, bool aForce, const TPointSelection* aSelection) {
  if (IsColorSelection() || !fActiveLayer) return;
  // The dragged copy is shown in the mode of the layer it copies: its own
  // selection is another layer's.
  TBaseGlyphLayer& modeOf = &aLayer == fMovingLayer ? *fActiveLayer : aLayer;
  if (!aForce && modeOf.SelectionMode() != TElementSelectionMode::smPoint) return;
  const TAppSettings& settings = AppSettings();
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlinePath* path = elements.Items(e)->AsPath();
    if (!path) continue;
    const TContour& contour = path->Contour();
    for (int p = 0; p < contour.Count(); ++p) {
      const TTrueTypePoint* point = contour.Items(p);
      const QPointF at(ToCanvasX(point->Coordinate.X), ToCanvasY(point->Coordinate.Y));
      // Selected points are known by the index of their element and their index in its contour, so
      // both loops must count in the order of the outline.
      const bool selected = aSelection && aSelection->Exists({e, p});
      // The first node shows the direction of the contour with an arrow in place of its usual
      // sign. A contour of a single point has no direction and keeps the sign.
      if (p == 0 && contour.Count() >= 2 && settings.ShowContourDirection) {
        DrawFirstPointArrow(QPointF(fOrigin.x() + fScaleFactor * point->Coordinate.X,
                                    fOrigin.y() - fScaleFactor * point->Coordinate.Y),
                            point->Coordinate, contour.Items(1)->Coordinate, selected, false);
        continue;
      }
      if (!InsideCanvas(at)) continue;
      // The smooth flag is looked at first, so a smooth node takes that sign whether or not it
      // lies on the curve.
      const int index = point->Flags.Contains(TTrueTypePointFlag::ttpIsSmooth) ? kIndicatorSmooth
                        : point->OnCurve                                      ? kIndicatorOnCurve
                                                                              : kIndicatorOffCurve;
      fSurface->Indicator(at, index + (selected ? 1 : 0), fSizes.IndicatorSizeDiv2, 1);
    }
  }
  if (!settings.ShowConnectionsBetweenPoints) return;
  SetPen(TGuideLineStyle::glsLine, 0xFF808080u);
  // Not rounded to pixels, unlike the node signs, so the handle lines meet the curve exactly.
  auto canvas = [&](const TCoordinatePoint& c) {
    return QPointF(fOrigin.x() + fScaleFactor * c.X, fOrigin.y() - fScaleFactor * c.Y);
  };
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlinePath* path = elements.Items(e)->AsPath();
    if (!path) continue;
    const TContour& contour = path->Contour();
    const int n = contour.Count();
    const bool closed = contour.Closed();
    // Every control point is joined to the nodes beside it on its segment: a
    // quadratic one to both neighbours (an implied midpoint between two
    // controls), a cubic pair's first to the node before, second to the next.
    const bool cubic = contour.BezierCurve() == TBezierCurve::bcCubicCFF;
    for (int p = 0; p < n; ++p) {
      const TTrueTypePoint* point = contour.Items(p);
      if (point->OnCurve) continue;
      // An open contour has no neighbour before its first point or after its last. In a closed one
      // the index wraps round.
      const bool hasPrev = p > 0 || closed, hasNext = p + 1 < n || closed;
      const TTrueTypePoint* prev = hasPrev ? contour.Items((p + n - 1) % n) : nullptr;
      const TTrueTypePoint* next = hasNext ? contour.Items((p + 1) % n) : nullptr;
      // Two quadratic controls in a row have an implied node halfway between them: controls at (0,
      // 0) and (100, 40) are both joined to (50, 20).
      auto end = [&](const TTrueTypePoint* aOther) {
        if (aOther->OnCurve || cubic) return aOther->Coordinate;
        return TCoordinatePoint{(aOther->Coordinate.X + point->Coordinate.X) / 2,
                                (aOther->Coordinate.Y + point->Coordinate.Y) / 2};
      };
      // In a cubic contour a control is joined only to a neighbour on the curve, so no line runs
      // between the two controls of a pair.
      if (prev && (!cubic || prev->OnCurve)) fSurface->Line(canvas(end(prev)), canvas(point->Coordinate), fPen, 1);
      if (next && (!cubic || next->OnCurve)) fSurface->Line(canvas(point->Coordinate), canvas(end(next)), fPen, 1);
    }
  }
}

// Draws a triangle at the first node that points towards the second. The canvas position is handed
// in unrounded, while the direction is taken from font units and so does not depend on the zoom.
void TGlyphEditPainter::DrawFirstPointArrow(QPointF aFirst, const TCoordinatePoint& aFirstUnits,
                                            const TCoordinatePoint& aSecondUnits, bool aSelected, bool aDimmed) {
  if (!InsideCanvas(aFirst)) return;
  const double dx = aSecondUnits.X - aFirstUnits.X, dy = aSecondUnits.Y - aFirstUnits.Y;
  const double length = std::hypot(dx, dy);
  // Two points in the same place give no direction, and the division below would fail.
  if (length < 0.001) return;
  // u points along the contour and n across it, both of length 1. The sign of dy is turned because
  // the canvas counts y downwards.
  const QPointF u(dx / length, -dy / length), n(dy / length, dx / length);
  // The tip lies w ahead of the node and the base 0.6 w behind it, reaching 0.6 w to either side.
  // With w = 8 that is 8 ahead, 4.8 back and 4.8 sideways.
  auto triangle = [&](double w) {
    QPainterPath path;
    path.moveTo(aFirst + w * u);
    path.lineTo(aFirst - 0.6 * w * u + 0.6 * w * n);
    path.lineTo(aFirst - 0.6 * w * u - 0.6 * w * n);
    path.closeSubpath();
    return path;
  };
  const double opacity = aDimmed ? 0.7 : 1;
  TPainterPen pen;
  pen.Width = fSizes.DPIValueS1;
  pen.Color = 0xC0FFFFFFu;
  // A larger, half-transparent white outline goes first, so the arrow stands out from a dark fill.
  fSurface->StrokePath(triangle(fSizes.DPIValue8 + fSizes.DPIValue2), pen, opacity);
  const QPainterPath inner = triangle(fSizes.DPIValue8);
  if (aSelected || aDimmed) fSurface->FillPath(inner, 0xFF325BFFu, opacity);
  pen.Color = 0xFF6B6B6Bu;
  fSurface->StrokePath(inner, pen, opacity);
}

void TGlyphEditPainter::DrawHoverRing() {
  if (!fHoverPointVisible || !fActiveLayer) return;
  switch (fGlyphMode) {
    // While points are dragged or a freehand line is drawn the ring would only follow the pointer,
    // so it is hidden.
    case TGlyphMode::GM_MovePointsStart:
    case TGlyphMode::GM_MovePointsAlreadySelectedStart:
    case TGlyphMode::GM_MovePointsStarted:
    case TGlyphMode::GM_PointWorkingPointStarted:
    case TGlyphMode::GM_FreehandStarted:
      return;
    default:
      break;
  }
  const TOutlineElements& elements = GetEditedLayer()->Outline().ElementsToRead();
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlinePath* path = elements.Items(e)->AsPath();
    if (!path) continue;
    const TContour& contour = path->Contour();
    for (int p = 0; p < contour.Count(); ++p) {
      const TTrueTypePoint* point = contour.Items(p);
      // The node is found by its id and not by its index, so the right one is ringed after points
      // have been added or removed before it. The search ends at the first match.
      if (point->NodeId() != fHoverPointNodeId) continue;
      const QPointF at(ToCanvasX(point->Coordinate.X), ToCanvasY(point->Coordinate.Y));
      if (!InsideCanvas(at)) return;
      const bool arrow = p == 0 && contour.Count() > 1 && AppSettings().ShowContourDirection;
      // The arrow of the first node is larger than the ordinary signs, so its ring has to be
      // wider.
      const double r = fSizes.DPIValue2 + (arrow ? fSizes.DPIValue10 : fSizes.IndicatorSizeDiv2);
      QPainterPath ring;
      ring.addEllipse(at, r, r);
      TPainterPen pen;
      pen.Color = 0xFF2090E0u;
      pen.Width = fSizes.DPIValue2 + 1;
      fSurface->StrokePath(ring, pen, 0.7);
      return;
    }
  }
}

// Draws a band beside each curve whose width shows the curvature there. The walk below cuts the
// contours into single curves, and comb() draws the band of one of them.
void TGlyphEditPainter::DrawCurvatureComb() {
  if (!AppSettings().ShowCurvatureComb || !fActiveLayer) return;
  const TOutlineElements& elements = GetEditedLayer()->Outline().ElementsToRead();
  auto canvas = [&](double x, double y) { return QPointF(fOrigin.x() + fScaleFactor * x, fOrigin.y() - fScaleFactor * y); };
  // Takes three points for a quadratic curve or four for a cubic one and samples it at 25 places.
  // Position, first and second derivative are worked out for each sample.
  auto comb = [&](const std::vector<TCoordinatePoint>& c) {
    QPolygonF curve, tips;
    for (int i = 0; i <= 24; ++i) {
      const double t = i / 24.0, mt = 1 - t;
      double bx, by, dx, dy, ddx, ddy;
      if (c.size() == 3) {
        bx = mt * mt * c[0].X + 2 * mt * t * c[1].X + t * t * c[2].X;
        by = mt * mt * c[0].Y + 2 * mt * t * c[1].Y + t * t * c[2].Y;
        dx = 2 * mt * (c[1].X - c[0].X) + 2 * t * (c[2].X - c[1].X);
        dy = 2 * mt * (c[1].Y - c[0].Y) + 2 * t * (c[2].Y - c[1].Y);
        ddx = 2 * (c[0].X - 2 * c[1].X + c[2].X);
        ddy = 2 * (c[0].Y - 2 * c[1].Y + c[2].Y);
      } else {
        bx = mt * mt * mt * c[0].X + 3 * mt * mt * t * c[1].X + 3 * mt * t * t * c[2].X + t * t * t * c[3].X;
        by = mt * mt * mt * c[0].Y + 3 * mt * mt * t * c[1].Y + 3 * mt * t * t * c[2].Y + t * t * t * c[3].Y;
        dx = 3 * mt * mt * (c[1].X - c[0].X) + 6 * mt * t * (c[2].X - c[1].X) + 3 * t * t * (c[3].X - c[2].X);
        dy = 3 * mt * mt * (c[1].Y - c[0].Y) + 6 * mt * t * (c[2].Y - c[1].Y) + 3 * t * t * (c[3].Y - c[2].Y);
        ddx = 6 * mt * (c[0].X - 2 * c[1].X + c[2].X) + 6 * t * (c[1].X - 2 * c[2].X + c[3].X);
        ddy = 6 * mt * (c[0].Y - 2 * c[1].Y + c[2].Y) + 6 * t * (c[1].Y - 2 * c[2].Y + c[3].Y);
      }
      const double speed = std::hypot(dx, dy);
      // Where the curve stands still, as with a control point on its node, curvature has no value,
      // so the sample is dropped.
      if (speed < 0.001) continue;
      const double k = (dx * ddy - dy * ddx) / (speed * speed * speed);
      // The minus sign turns the teeth to the outer side of the bend. A circle with a radius of
      // 100 has a curvature of 0.01 and gets teeth of 100 units; from a radius of 50 down they
      // stay at 200, so a sharp bend does not fill the canvas.
      const double len = std::clamp(-10000 * k, -200.0, 200.0);
      const double nx = -dy / speed, ny = dx / speed;
      curve << canvas(bx, by);
      tips << canvas(bx + len * nx, by + len * ny);
    }
    if (curve.size() < 2) return;
    QPainterPath polygon;
    polygon.moveTo(curve[0]);
    for (int i = 1; i < curve.size(); ++i) polygon.lineTo(curve[i]);
    // Goes along the curve and back over the tips, which closes the band. Both lists have the same
    // length, as samples are added or dropped in pairs.
    for (int i = static_cast<int>(tips.size()) - 1; i >= 0; --i) polygon.lineTo(tips[i]);
    polygon.closeSubpath();
    fSurface->FillPath(polygon, 0x304080FFu, 1);
    TPainterPen pen;
    pen.Color = 0x804080FFu;
    pen.Width = fSizes.DPIValueS1;
    fSurface->StrokePath(polygon, pen, 1);
  };
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlinePath* path = elements.Items(e)->AsPath();
    if (!path) continue;
    const TContour& contour = path->Contour();
    const int n = contour.Count();
    if (n < 2) continue;
    const bool closed = contour.Closed();
    const bool cubic = contour.BezierCurve() == TBezierCurve::bcCubicCFF;
    // Start at an on-curve node; walk the segments once round.
    int start = 0;
    while (start < n && !contour.Items(start)->OnCurve) ++start;
    // A contour without a node on the curve offers no starting point and gets no comb.
    if (start == n) continue;
    // A closed contour takes n steps and so ends on its start node again. An open one stops at its
    // last point: with 7 points and a start at 0 that is 6 steps.
    const int steps = closed ? n : n - 1 - start;
    std::vector<TCoordinatePoint> controls;
    TCoordinatePoint from = contour.Items(start)->Coordinate;
    for (int k = 1; k <= steps; ++k) {
      const TTrueTypePoint* point = contour.Items((start + k) % n);
      if (!point->OnCurve) {
        if (!cubic && !controls.empty()) {
          // Two quadratic controls in a row meet at their implied midpoint.
          const TCoordinatePoint mid{(controls[0].X + point->Coordinate.X) / 2,
                                     (controls[0].Y + point->Coordinate.Y) / 2};
          comb({from, controls[0], mid});
          from = mid;
          controls.clear();
        }
        controls.push_back(point->Coordinate);
        continue;
      }
      // A curve is complete at its end node with one quadratic control or two cubic ones. Straight
      // segments have none and show no comb, having no curvature.
      if (!cubic && controls.size() == 1) comb({from, controls[0], point->Coordinate});
      if (cubic && controls.size() == 2) comb({from, controls[0], controls[1], point->Coordinate});
      controls.clear();
      from = point->Coordinate;
    }
  }
}

// Outlines the selected elements in red on top of the normal drawing. Their contours are gathered
// into one pair of paths and stroked together.
void TGlyphEditPainter::DrawSelectedElements() {
  if (IsColorSelection() || !fActiveLayer || fActiveLayer->SelectionMode() != TElementSelectionMode::smElement) return;
  const TElementSelection& selection = EffectiveSelection().ElementSelection();
  if (selection.Count() == 0) return;
  TOutlineDrawOptions options;
  InitDrawOptions(options);
  options.FillOutline = false;
  options.DrawLine = true;
  options.LineColor = 0xFFFF0000u;
  options.ShowNodes = false;
  const TOutlineElements& elements = GetEditedLayer()->Outline().ElementsToRead();
  const TCM matrix = Transform().Matrix();
  QPainterPath closed, open;
  // Indices outside the list of elements are passed over.
  for (const TElementSelectionItem& item : selection)
    if (item.ElementIndex >= 0 && item.ElementIndex < elements.Count())
      elements.Items(item.ElementIndex)->AddToPath(closed, open, options, matrix);
  TPainterPen pen;
  pen.Color = options.LineColor;
  pen.Width = ScaledStrokeWidth(options.PenWidth, Transform());
  if (!closed.isEmpty()) fSurface->StrokePath(closed, pen, 1);
  if (!open.isEmpty()) fSurface->StrokePath(open, pen, 1);
}

// ---- selection frames and tool feedback

bool TGlyphEditPainter::GetSelectionFrame(uint16_t& aHandles, QRect& aFrame, QRect& aHandleRect,
                                          QPointF& aControlPoint) {
  // The results are reset first, so a caller that gets false finds no handles and empty
  // rectangles.
  aHandles = 0;
  aFrame = aHandleRect = QRect();
  TBaseGlyphLayer* layer = GetEditedLayer();
  const TElementSelectionMode mode = fActiveLayer->SelectionMode();
  if (mode != TElementSelectionMode::smElement && mode != TElementSelectionMode::smPoint) return false;
  const TCoordinatePoint control = layer->SelectionBoundingBoxes().ControlPoint();
  aControlPoint = QPointF(ToCanvasX(control.X), ToCanvasY(control.Y));
  // Stays at zero for points in move mode. No handles result from that, and DrawSelectionFrame
  // then draws no frame.
  TDoubleRect box{};
  if (mode == TElementSelectionMode::smElement)
    box = layer->SelectionBoundingBoxes().Elements();
  else if (fActiveLayer->PointSelectionMode() != TPointSelectionMode::psmMove)
    box = layer->SelectionBoundingBoxes().Point();
  const double width = std::abs(box.Right - box.Left), height = std::abs(box.Bottom - box.Top);
  auto bit = [](TWorkingPoint w) { return static_cast<uint16_t>(1u << static_cast<int>(w)); };
  // Handles appear only in the directions in which the selection has an extent, because a size of
  // zero cannot be scaled. A horizontal line gets left and right, a vertical one top and bottom,
  // and a box gets all eight.
  if (width > 0.1) {
    aHandles = bit(TWorkingPoint::wpLeft) | bit(TWorkingPoint::wpRight);
    if (height > 0.1)
      for (int w = static_cast<int>(TWorkingPoint::wpLeftTop); w <= static_cast<int>(TWorkingPoint::wpLeft); ++w)
        aHandles |= static_cast<uint16_t>(1u << w);
  } else if (height > 0.1) {
    aHandles = bit(TWorkingPoint::wpTop) | bit(TWorkingPoint::wpBottom);
  }
  const int x1 = ToCanvasX(box.Left), x2 = ToCanvasX(box.Right), y1 = ToCanvasY(box.Top), y2 = ToCanvasY(box.Bottom);
  aFrame = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
  // QRect's width counts pixels; the frame is the span between its edges.
  const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  int left = aFrame.left(), top = aFrame.top(), right = left + w, bottom = top + h;
  // Small selections get a wider rectangle for the handles so that these do not cover each other.
  // At a width of 10 and a WorkDist of 30 both sides move out by 10. The visible frame keeps its
  // true size.
  if (w < fSizes.WorkDist) {
    left -= (fSizes.WorkDist - w) / 2;
    right += (fSizes.WorkDist - w) / 2;
  }
  if (h < fSizes.WorkDist) {
    top -= (fSizes.WorkDist - h) / 2;
    bottom += (fSizes.WorkDist - h) / 2;
  }
  aFrame = QRect(aFrame.left(), aFrame.top(), w, h);
  aHandleRect = QRect(left, top, right - left, bottom - top);
  return true;
}

// Centred on a whole pixel with a half-transparent white inside. The pen has to be set before the
// box is aligned, since the alignment uses its width.
void TGlyphEditPainter::DrawSquareHandle(QPointF aPoint) {
  const double r = fSizes.WorkingPointHalfSize;
  const QRectF box(std::floor(aPoint.x()) - r, std::floor(aPoint.y()) - r, 2 * r, 2 * r);
  SetTextPen(TGuideLineStyle::glsWorkPoint);
  fSurface->FillRect(box, 0xFFFFFFFFu, 0.8);
  fSurface->StrokeRect(AlignedRect(box, fPen.Width), fPen, 1);
}

void TGlyphEditPainter::DrawRoundHandle(QPointF aPoint) {
  const double r = fSizes.WorkingPointHalfSize;
  QPainterPath circle;
  circle.addEllipse(QPointF(std::floor(aPoint.x()), std::floor(aPoint.y())), r, r);
  SetTextPen(TGuideLineStyle::glsWorkPoint);
  fSurface->FillPath(circle, 0xFFFFFFFFu, 0.8);
  fSurface->StrokePath(circle, fPen, 1);
}

// Has separate half sizes for the two directions, so the same shape serves the horizontal and the
// vertical edges.
void TGlyphEditPainter::DrawSkewHandle(QPointF aPoint, double aHalfWidth, double aHalfHeight) {
  const QRectF box(std::floor(aPoint.x()) - aHalfWidth, std::floor(aPoint.y()) - aHalfHeight, 2 * aHalfWidth,
                   2 * aHalfHeight);
  SetTextPen(TGuideLineStyle::glsWorkPoint);
  fSurface->FillRect(box, 0xFFFFFFFFu, 0.8);
  fSurface->StrokeRect(AlignedRect(box, fPen.Width), fPen, 1);
}

// Marks the point that rotation turns around, with a cross over a light disc. The diagonals are
// drawn with DrawLine and so use the pen set above.
void TGlyphEditPainter::DrawCenterHandle(QPointF aPoint) {
  const double r = fSizes.WorkingPointHalfSize;
  const QPointF c(std::floor(aPoint.x()), std::floor(aPoint.y()));
  QPainterPath circle;
  circle.addEllipse(c, r, r);
  SetTextPen(TGuideLineStyle::glsWorkPoint);
  fSurface->FillPath(circle, 0xFFFFFFFFu, 0.8);
  DrawLine(c + QPointF(-r, -r), c + QPointF(r, r), 1);
  DrawLine(c + QPointF(-r, r), c + QPointF(r, -r), 1);
}

// First draws the band of a running zoom, then the frame of the selection. The second part needs
// an active layer; the first one does not read it.
void TGlyphEditPainter::DrawSelectionFrame() {
  if (fGlyphMode == TGlyphMode::GM_ZoomInStarted || fGlyphMode == TGlyphMode::GM_MarqueeZoomStarted) {
    const double sx = fStartPoint.x(), sy = fStartPoint.y(), ex = fEndPoint.x(), ey = fEndPoint.y();
    const double slant = fDragData ? fDragData->SlantWidth() : 0;
    QPainterPath band;
    // The band is upright for the marquee zoom or without a slant. Otherwise it becomes a
    // parallelogram, with the slant converted from units to pixels.
    if (fGlyphMode == TGlyphMode::GM_MarqueeZoomStarted || std::abs(slant) < 0.0001) {
      band.addPolygon(QPolygonF({QPointF(sx, sy), QPointF(sx, ey), QPointF(ex, ey), QPointF(ex, sy)}));
    } else {
      const double d = slant * fScaleFactor;
      band.addPolygon(QPolygonF({QPointF(sx, sy), QPointF(sx + d, sy), QPointF(ex, ey), QPointF(ex - d, ey)}));
    }
    band.closeSubpath();
    SetPen(TGuideLineStyle::glsLine, 0xFF0000FFu);
    fPen.Width = fSizes.DPIValueS1;
    fSurface->StrokePath(band, fPen, 1);
    fSurface->FillPath(band, 0x408DBFF4u, 1);
  }
  // While the selection is being dragged or resized no frame is drawn, as it would show the state
  // before the change.
  switch (fGlyphMode) {
    case TGlyphMode::GM_MovePointsStarted:
    case TGlyphMode::GM_MoveElementsStarted:
    case TGlyphMode::GM_PointWorkingPointStarted:
    case TGlyphMode::GM_ContourWorkingPointStarted:
      return;
    default:
      break;
  }
  // Selected colour members: a frame round them, no handles.
  if (fActiveLayer->SelectionMode() == TElementSelectionMode::smColorCOLR) {
    // Colour members have bounding boxes of their own, and the frame appears only when at least
    // one is selected.
    if (fActiveLayer->Selection().ColorGlyphSelection().Count() == 0) return;
    const TDoubleRect box = fActiveLayer->SelectionBoundingBoxes().ColorGlyph();
    const QRectF frame = QRectF(QPointF(ToCanvasX(box.Left), ToCanvasY(box.Top)),
                                QPointF(ToCanvasX(box.Right), ToCanvasY(box.Bottom)))
                             .normalized();
    SetTextPen(TGuideLineStyle::glsSelect);
    fSurface->StrokeRect(AlignedRect(frame, fPen.Width), fPen, 1);
    return;
  }
  TBaseGlyphLayer* layer = GetEditedLayer();
  if (layer->Outline().ElementsToRead().Count() == 0) return;
  const TElementSelectionMode mode = fActiveLayer->SelectionMode();
  TGlyphLayerSelection& selection = EffectiveSelection();
  if (mode == TElementSelectionMode::smElement && selection.ElementSelection().Count() == 0) return;
  if (mode == TElementSelectionMode::smPoint && selection.PointSelection().Count() == 0) return;
  uint16_t handles = 0;
  QRect frame, handleRect;
  QPointF control;
  if (!GetSelectionFrame(handles, frame, handleRect, control)) return;
  // A selected element under 0.1 units in both directions is too small for a frame and is marked
  // with one square. Selected points need no such mark, as their signs show them.
  if (handles == 0) {
    if (mode == TElementSelectionMode::smElement) DrawSquareHandle(QPointF(frame.center()));
  } else {
    SetTextPen(TGuideLineStyle::glsSelect);
    fSurface->StrokeRect(AlignedRect(QRectF(frame.left(), frame.top(), frame.width(), frame.height()), fPen.Width),
                         fPen, 1);
  }
  const TUserSelector selector = fActiveLayer->Selection().UserSelector();
  // The user's choice between resizing and rotating decides the handles. Both sets are placed on
  // the widened rectangle, not on the frame.
  if (selector == TUserSelector::usResize) {
    DrawFrameHandles(handleRect, handles, false);
  } else if (selector == TUserSelector::usRotateAndSkew) {
    DrawCenterHandle(control);
    DrawFrameHandles(handleRect, 0, true);
  }
}

// Shared by the selection and the artwork frame. Bit w of the mask stands for the working point
// with that number; in rotate and skew mode the mask is ignored and the set of handles is always
// the same.
void TGlyphEditPainter::DrawFrameHandles(const QRect& aRect, uint16_t aSquareHandles, bool aRotateAndSkew) {
  if (!aRotateAndSkew) {
    for (int w = 0; w <= static_cast<int>(TWorkingPoint::wpCenter); ++w)
      if (aSquareHandles & (1u << w)) DrawSquareHandle(WorkingPointPosition(aRect, static_cast<TWorkingPoint>(w)));
    return;
  }
  for (TWorkingPoint w : {TWorkingPoint::wpLeftTop, TWorkingPoint::wpRightTop, TWorkingPoint::wpRightBottom,
                          TWorkingPoint::wpLeftBottom})
    DrawRoundHandle(WorkingPointPosition(aRect, w));
  // Elongated along the edge they sit on.
  const double large = fSizes.WorkingPointSkewHalfSizeLarge, small = fSizes.WorkingPointSkewHalfSizeSmall;
  DrawSkewHandle(WorkingPointPosition(aRect, TWorkingPoint::wpTop), large, small);
  DrawSkewHandle(WorkingPointPosition(aRect, TWorkingPoint::wpBottom), large, small);
  DrawSkewHandle(WorkingPointPosition(aRect, TWorkingPoint::wpLeft), small, large);
  DrawSkewHandle(WorkingPointPosition(aRect, TWorkingPoint::wpRight), small, large);
}

// Rectangle and freehand selection both arrive as a contour in font units, so one drawing serves
// the two. With fewer than two points there is nothing to outline.
void TGlyphEditPainter::DrawSelectionPolygon() {
  if (fGlyphMode != TGlyphMode::GM_RectangleSelectionStarted && fGlyphMode != TGlyphMode::GM_FreehandStarted) return;
  if (!fFreehandContour || fFreehandContour->Count() < 2) return;
  QPolygonF polygon;
  for (int i = 0; i < fFreehandContour->Count(); ++i) {
    const TCoordinatePoint& c = fFreehandContour->Items(i)->Coordinate;
    polygon << QPointF(fOrigin.x() + fScaleFactor * c.X, fOrigin.y() - fScaleFactor * c.Y);
  }
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  // With winding fill, an area that the line circles twice in the same direction stays filled
  // instead of showing a hole.
  path.setFillRule(Qt::WindingFill);
  fSurface->FillPath(path, 0x408DBFF4u, 1);
  TPainterPen pen;
  pen.Color = 0xFF0000FFu;
  pen.Width = fSizes.DPIValueS1;
  fSurface->StrokePath(path, pen, 1);
}

// The knife and the measuring tool share the line. Only the measuring tool adds dots and
// distances, and only once the line crosses something.
void TGlyphEditPainter::DrawMeasureLine() {
  if (fGlyphMode != TGlyphMode::GM_MeasureStarted && fGlyphMode != TGlyphMode::GM_KnifeStarted) return;
  SetTextPen(TGuideLineStyle::glsLine);
  fPen.Width = 2;
  DrawLine(fStartPoint, fEndPoint, 1);
  if (fGlyphMode != TGlyphMode::GM_MeasureStarted || fMeasureCrossings.empty()) return;
  const double r = fSizes.DPIValue4 / 2.0 + 1;
  auto canvas = [&](const TCoordinatePoint& c) {
    return QPointF(fOrigin.x() + fScaleFactor * c.X, fOrigin.y() - fScaleFactor * c.Y);
  };
  for (const TCoordinatePoint& c : fMeasureCrossings) {
    QPainterPath dot;
    dot.addEllipse(canvas(c), r, r);
    fSurface->FillPath(dot, fPen.Color, 1);
  }
  // Labels the gap between each crossing and the next, so n crossings give n - 1 labels. The list
  // has to be in order along the line.
  for (size_t i = 1; i < fMeasureCrossings.size(); ++i) {
    const TCoordinatePoint& a = fMeasureCrossings[i - 1];
    const TCoordinatePoint& b = fMeasureCrossings[i];
    // Measured in font units and therefore independent of the zoom: from (0, 0) to (30, 40) the
    // label says 50.
    const double distance = std::hypot(b.X - a.X, b.Y - a.Y);
    const QPointF middle = (canvas(a) + canvas(b)) / 2;
    const QRectF box(middle.x() - fSizes.DPIValue10 * 2, middle.y() - fSizes.DPIValue8, fSizes.DPIValue10 * 4,
                     fSizes.DPIValue8 * 2);
    QPainterPath label;
    label.addRoundedRect(box, fSizes.DPIValue4, fSizes.DPIValue4);
    fSurface->FillPath(label, 0xFFE6E6FAu, 0.9);
    fSurface->Text(box, MeasureLabel(distance), fSizes.DPIValue10, 0xFF000080u, Qt::AlignCenter, 1);
  }
}

}  // namespace qm

namespace qm {

namespace {

// The current positioning of a run and, for the caret, the position after
// the glyphs before it (font units, y down as the run has it).
const TGlyphPositioning* CurrentOf(const TGlyphRun& aRun) {
  // Returns the first positioning marked as current, or null when there is none, which callers
  // have to expect.
  for (int s = 0; s < aRun.Count(); ++s) {
    const TScriptSegment* segment = aRun.Items(s);
    for (int i = 0; i < segment->Count(); ++i)
      if (segment->Items(i)->fIsCurrent) return segment->Items(i);
  }
  return nullptr;
}

}  // namespace

// Converts a place in the run to canvas pixels, measured from the place that stands at the origin.
// With the current glyph at 600, a neighbour at 1200 and a scale of 0.5, the neighbour starts 300
// pixels to the right. Both count y downwards, so nothing is flipped. fTextRun must be set.
QPointF TGlyphEditPainter::RunToCanvas(double aLeft, double aBase) const {
  // Outside the text tool the edited glyph's positioning stands at the
  // origin. While typing the line keeps the place it had when the tool
  // started (the kept offset), so it does not slide as the caret moves.
  double left0 = 0, base0 = 0;
  if (IsTextToolActive()) {
    left0 = fTextRun->Origin().X + fCurrentOffsetUnits.X;
    base0 = fTextRun->Origin().Y - fCurrentOffsetUnits.Y;
  } else if (const TGlyphPositioning* current = CurrentOf(*fTextRun)) {
    left0 = current->fLeft;
    base0 = current->fBase;
  }
  return {fOrigin.x() + (aLeft - left0) * fScaleFactor, fOrigin.y() + (aBase - base0) * fScaleFactor};
}

// The neighbours of the edited glyph in its line, each drawn at its place
// relative to the edited glyph's origin; in the text tool the edited glyph
// too, and placeholders in orange.
void TGlyphEditPainter::DrawGlyphRun(TOutlineDrawOptions aOptions) {
  if (fTextRun == nullptr) return;
  const TGlyphPositioning* current = CurrentOf(*fTextRun);
  const bool typing = IsTextToolActive();
  const TAppSettings& settings = AppSettings();
  // With this setting the neighbours take over the fill and the alpha of the edited glyph.
  // Otherwise they are solid shapes without an outline.
  if (settings.GlyphFillApplyAll) {
    aOptions.DrawLine = true;
    // Keeps the red, green and blue of the text colour and replaces its alpha byte.
    aOptions.FillColor = (fColorText & 0x00FFFFFFu) | (uint32_t(std::clamp(settings.GlyphFillAlpha, 0, 255)) << 24);
    aOptions.FillOutline = settings.FilledOutline;
  } else {
    aOptions.FillColor = fColorText;
    aOptions.FillOutline = true;
    aOptions.DrawLine = false;
  }
  // The selected characters' cells, under the glyphs drawn in the
  // selection's text colour.
  for (int s = 0; s < fTextRun->Count(); ++s) {
    const TScriptSegment* segment = fTextRun->Items(s);
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* p = segment->Items(i);
      if (p->IsNewLine() || !p->IsSelected()) continue;
      const TRect cell = p->SelectedRect();
      fSurface->FillRect(QRectF(RunToCanvas(cell.Left, cell.Top), RunToCanvas(cell.Right, cell.Bottom)).normalized(),
                         fColorSelectFill, 1);
    }
  }
  const QPointF origin = fOrigin;
  for (int s = 0; s < fTextRun->Count(); ++s) {
    const TScriptSegment* segment = fTextRun->Items(s);
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* p = segment->Items(i);
      // The edited glyph is left out unless the text tool is active, because section C draws it in
      // its editing look. Line breaks and positionings without a layer have nothing to draw.
      if (p->IsNewLine() || (p == current && !typing) || p->Layer() == nullptr) continue;
      TOutlineDrawOptions options = aOptions;
      if (typing) {
        // A placeholder keeps its orange even when it is selected.
        options.FillColor = p->IsPlaceholder() ? 0xFFFF6600u : p->IsSelected() ? fColorTextSelected : fColorText;
        options.FillOutline = true;
      }
      // The layer methods place their drawing by fOrigin, so it is moved to this glyph's position
      // for one call. It has to be restored before the next turn, since RunToCanvas starts from it
      // too.
      fOrigin = RunToCanvas(p->fLeft, p->fBase);
      DrawGlyphLayer(*p->Layer(), options, true);
      fOrigin = origin;
    }
  }
}

// The caret of the text tool, leaning with the font's italic angle.
void TGlyphEditPainter::DrawCaret() {
  // The caret height comes from the active metrics, so without them there is no caret.
  if (!IsTextToolActive() || fCaretHide || fTextRun == nullptr || fActiveMetrics == nullptr) return;
  const TGlyphPositioning* current = CurrentOf(*fTextRun);
  // After the last glyph when none is current.
  double caretX = 0, caretY = 0;
  bool found = false;
  for (int s = 0; s < fTextRun->Count() && !found; ++s) {
    const TScriptSegment* segment = fTextRun->Items(s);
    for (int i = 0; i < segment->Count(); ++i) {
      const TGlyphPositioning* p = segment->Items(i);
      if (p == current) {
        // The caret stands before the current glyph, which is its left edge in left-to-right text
        // and its right edge in right-to-left text.
        caretX = segment->LTR() ? p->fLeft : p->fRight;
        caretY = p->fBase;
        found = true;
        break;
      }
      // Remembers the place behind the glyph just passed, for the case that none is current. After
      // a line break that is the start of the next line, one line height further down.
      caretX = p->IsNewLine() ? 0 : segment->LTR() ? p->fRight : p->fLeft;
      caretY = p->IsNewLine() ? p->fBase + p->fLineHeight : p->fBase;
    }
  }
  const QPointF caret = RunToCanvas(caretX, caretY);
  const double cx = caret.x() + std::nearbyint(fScaleFactor * fActiveMetrics->CaretOffset);
  const double cy = caret.y();
  // Reaches from WinAscent to WinDescent. At a scale of 0.5, 900 and -200 put the top 450 pixels
  // above the baseline and the bottom 100 below it.
  const double top = cy - std::nearbyint(fScaleFactor * fActiveMetrics->WinAscent);
  const double bottom = cy - std::nearbyint(fScaleFactor * fActiveMetrics->WinDescent);
  const double lean = std::tan(fItalicAngle * std::numbers::pi / 180);
  SetTextPen(TGuideLineStyle::glsLine);
  // The caret grows thicker with the zoom but does not fall below DPIValueS1, so it remains
  // visible when zoomed out.
  fPen.Width = std::max<double>(fSizes.DPIValueS1, std::nearbyint(fScaleFactor * fSizes.DPIValue4));
  DrawLine(QPointF(cx - (bottom - cy) * lean, bottom), QPointF(cx + (cy - top) * lean, top), 1);
}

}  // namespace qm
