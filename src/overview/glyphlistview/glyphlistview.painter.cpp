/*
 * Renders one grid cell at a time into an image: a glyph outline or a grey sample standing in for
 * it, and around that the caption band, tag strip, note, grid lines and focus frame. PaintCell
 * builds the whole cell, while RenderCell gives only the glyph picture; both go through
 * RenderInto, which draws into the shared fPaintBitmap, so each render replaces the one before.
 * Font and view settings are read from the list view once and kept until fFirstPaint is set again.
 * Sizes are device pixels, and the caption height, also measured once, fixes where the glyph, tag
 * strip and note go.
 */
#include "overview/glyphlistview/glyphlistview.painter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "document/characterlist.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/utils.colors.h"
#include "foundation/applicationsettings.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

constexpr TAlphaColor kGridLine = 0xFF999999u;
const QString kCaptionSample = QStringLiteral("1!_{]bdpqXHQPDByYjWgq\\|~',./");

// A TAlphaColor holds alpha in the top byte, then red, green and blue. QRgb has the same layout,
// so colours are written into scan lines without conversion.
int Red(TAlphaColor c) { return int((c >> 16) & 0xFF); }
int Green(TAlphaColor c) { return int((c >> 8) & 0xFF); }
int Blue(TAlphaColor c) { return int(c & 0xFF); }
int Alpha(TAlphaColor c) { return int((c >> 24) & 0xFF); }
TAlphaColor Argb(int a, int r, int g, int b) {
  return (TAlphaColor(a) << 24) | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}
// A system colour value (blue-green-red bytes) as an opaque alpha colour.
TAlphaColor FromSystemColor(uint32_t aBgr) { return Argb(255, aBgr & 0xFF, (aBgr >> 8) & 0xFF, (aBgr >> 16) & 0xFF); }
// A TColor has red in the low byte and no alpha: 0xFF112233 becomes 0x332211. The way back through
// FromTColor yields an opaque colour, so the original alpha is lost.
TColor ToTColor(TAlphaColor c) { return TColor(Red(c) | (Green(c) << 8) | (Blue(c) << 16)); }
TAlphaColor FromTColor(TColor c) { return Argb(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Straight-line distance in red, green and blue; alpha is ignored. It runs from 0 to about 441,
// black against white.
double ChannelDistance(TAlphaColor a, TAlphaColor b) {
  const double dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Rows from aTop (first row) to aBottom (last row), each channel in between
// by its share.
void FillVerticalGradient(QImage& aImage, const QRect& aRect, TAlphaColor aTop, TAlphaColor aBottom) {
  // Clipping limits only the rows written. The share of each row is still counted from the top of
  // aRect, so a band that sticks out of the image keeps its gradient.
  const QRect r = aRect.intersected(aImage.rect());
  if (r.isEmpty()) return;
  const int n = aRect.height();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const int i = y - aRect.top();
    // A single row takes the bottom colour, which also avoids dividing by zero. From 120 down to
    // 100 over 5 rows, the second row gets 120 + (-20 * 1 / 4) = 115.
    auto lerp = [&](int a, int b) { return n <= 1 ? b : a + int(std::nearbyint(double(b - a) * i / (n - 1))); };
    const TAlphaColor c = Argb(255, lerp(Red(aTop), Red(aBottom)), lerp(Green(aTop), Green(aBottom)),
                               lerp(Blue(aTop), Blue(aBottom)));
    // The row is written as 32-bit pixels, so the image must have a 32-bit format.
    auto* line = reinterpret_cast<QRgb*>(aImage.scanLine(y));
    std::fill(line + r.left(), line + r.right() + 1, QRgb(c));
  }
}

// Points outside the image are dropped, so callers may draw a line just past a band even where the
// cell ends there.
void SetPixel(QImage& aImage, int x, int y, TAlphaColor c) {
  if (x >= 0 && y >= 0 && x < aImage.width() && y < aImage.height())
    reinterpret_cast<QRgb*>(aImage.scanLine(y))[x] = QRgb(c);
}

}  // namespace

// aPercent is the share of a, from 0 to 100, and b gets the rest, alpha included. Adding 50 rounds
// to the nearest value: 25 percent of 255 over 0 is 6425 / 100 = 64.
TAlphaColor MixAlphaColors(TAlphaColor a, TAlphaColor b, int aPercent) {
  auto mix = [&](int x, int y) { return (aPercent * x + (100 - aPercent) * y + 50) / 100; };
  return Argb(mix(Alpha(a), Alpha(b)), mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

// The weights add up to 256, and the colour counts as lying on white: full transparency gives 255,
// opaque white 255 and opaque black 1, because of the integer divisions.
int CellColorBrightness(TAlphaColor aColor) {
  return 255 - (Alpha(aColor) * (255 - (61 * Red(aColor) + 174 * Green(aColor) + 21 * Blue(aColor)) / 256)) / 256;
}

// Adds the same amount to the three colour channels and keeps alpha. Each channel is clamped, so
// 240 + 20 stays at 255.
TAlphaColor LightenAlphaColor(TAlphaColor aColor, int aAmount) {
  auto ch = [&](int v) { return std::clamp(v + aAmount, 0, 255); };
  return Argb(Alpha(aColor), ch(Red(aColor)), ch(Green(aColor)), ch(Blue(aColor)));
}

TGlyphListViewPainter::TGlyphListViewPainter(TGlyphListView& aListView) : fListView(aListView) {}

TGlyphListViewPainter::~TGlyphListViewPainter() = default;

void TGlyphListViewPainter::SetSampleFont(const QString& aValue) {
  if (aValue == fSampleFont) return;
  fSampleFont = aValue;
  // DrawPlaceholder reuses the raw font as long as the pixel size matches. Without this reset a
  // new font name at the same size would go on drawing the old font.
  fSampleRawFont = QRawFont();
  fSampleRawFontPixels = 0;
  InvalidateGlobalHeight();
}

QFont TGlyphListViewPainter::CaptionFont() const {
  QFont font = fListView.font();
  // QFontInfo gives a pixel size even when the widget font was set in points, where QFont itself
  // returns -1. At 13 pixels and a ratio of 2 the caption font gets 0.9 * 13 * 2 = 23.4, so 23
  // pixels.
  const int base = QFontInfo(font).pixelSize();
  font.setPixelSize(std::max(1, int(std::nearbyint(0.9 * base * fListView.DevicePixelRatio()))));
  return font;
}

int TGlyphListViewPainter::CaptionHeight() {
  // Zero means not measured yet. The value depends on the widget font and the pixel ratio, so a
  // change of either takes effect only once the field is zero again.
  if (fCaptionHeight == 0) {
    QImage scratch(100, 50, kDrawImageFormat);
    const QFont font = CaptionFont();
    const QFontMetrics metrics(font, &scratch);
    const int height = metrics.boundingRect(QRect(0, 0, 100, 50), Qt::TextSingleLine, kCaptionSample).height();
    // The 2 extra pixels make up for the one-pixel inset that DrawCaptionBand leaves above and
    // below the text.
    fCaptionHeight = (height > 0 ? height : font.pixelSize()) + 2;
  }
  return fCaptionHeight;
}

// Takes a snapshot of the view's settings for the renders that follow. A setting changed later
// shows only after fFirstPaint has been set again.
void TGlyphListViewPainter::LoadCachedValues() {
  fFirstPaint = false;
  TFontContainer* font = fListView.FontContainer();
  // Without a font, or with a size of zero, 1000 is used, because RenderInto divides by this
  // value.
  fUnitsPerEm = font && font->GlobalMetrics().fUnitsPerEm > 0 ? font->GlobalMetrics().fUnitsPerEm : 1000;
  fPaletteIndex = fListView.PaletteIndex();
  fGlyphDrawMode = fListView.GlyphDrawMode();
  fGlyphOutlineMode = fListView.GlyphOutlineMode();
  fFilledOutlines = fListView.FilledOutlines();
  fColorBackground = fListView.ColorBackground();
}

// Relies on the draw mode and colour background from LoadCachedValues. Only the normal style shows
// the palette background, for colour rows and for glyphs not drawn in monochrome; a selected cell
// keeps the selection colour. aData may be null.
TAlphaColor TGlyphListViewPainter::BackgroundColor(const TAbstractRowData* aData, TThemeItemStyle aStyle) const {
  const bool light = AppSettings().ForceLightGlyphBackground;
  switch (aStyle) {
    case TThemeItemStyle::lviNormal: {
      TGlyphContainer* glyph = aData ? aData->GlyphContainer() : nullptr;
      if (dynamic_cast<const TRowColorGlyphData*>(aData) ||
          (glyph && glyph->ModeNormalized(fGlyphDrawMode) != TGlyphDrawMode::gdmMonochrome))
        return fColorBackground;
      return light ? 0xFFFFFFFFu : StyleColors.ListView;
    }
    case TThemeItemStyle::lviSelected:
      if (StyleColors.SystemStyle) return Argb(255, 209, 229, 252);
      return light ? 0xFF4C63B1u : StyleColors.Highlight;
    case TThemeItemStyle::lviHideSelected:
      return light ? 0xFFBDDEFAu : StyleColors.InactiveCaption;
  }
  return StyleColors.ListView;
}

// The height is one less to leave out the bottom grid line, as in PaintCell. The reference points
// to the shared bitmap and holds its picture only until the next render.
const QImage& TGlyphListViewPainter::RenderCell(const TRow* aRow, TThemeItemStyle aStyle, QSize aCellSize) {
  RenderInto(aRow ? aRow->RowData() : nullptr, aStyle, QSize(aCellSize.width(), aCellSize.height() - 1),
             fListView.CaptionsVisible());
  return fPaintBitmap;
}

// Leaves the result in fPaintBitmap, without the caption and note bands. Without data, glyph or
// font the bitmap is plain background.
void TGlyphListViewPainter::RenderInto(const TAbstractRowData* aData, TThemeItemStyle aStyle, const QSize& aSize,
                                       bool aCaptions) {
  if (fFirstPaint) LoadCachedValues();
  const int captionHeight = CaptionHeight();
  const int width = aSize.width();
  const int height = aSize.height() - (aCaptions ? captionHeight : 0);
  TFontContainer* font = fListView.FontContainer();
  // Pixels per font unit. With 1000 units per em, a grid zoom of 1 and a height of 100 this is
  // 0.065, an em of 65 pixels, and the baseline lies at 70.
  const double scale = 0.65 / fListView.GridZoomFactor() * height / fUnitsPerEm;
  float x = float(width / 2.0);
  const int baseline = int(std::nearbyint(height * 0.7));
  TGlyphContainer* glyph = aData ? aData->GlyphContainer() : nullptr;
  // A note shortens only the bitmap. Scale and baseline still come from the full height, so the
  // glyph keeps its size and place beside glyphs without a note.
  const int bitmapHeight = glyph && !glyph->GlyphNote().isEmpty() ? height - captionHeight : height;
  if (fPaintBitmap.size() != QSize(width, std::max(0, bitmapHeight)))
    fPaintBitmap = QImage(std::max(0, width), std::max(0, bitmapHeight), kDrawImageFormat);
  // A cell too small for its bands gives a null image, which cannot be painted on.
  if (fPaintBitmap.isNull()) return;
  const TAlphaColor background = BackgroundColor(aData, aStyle);
  fPaintBitmap.fill(QColor::fromRgba(background));
  if (!glyph || !font) return;

  TAlphaColor glyphTag = background;
  if (glyph->TagObject().TagColor() != 0) glyphTag = MixAlphaColors(Opaque(glyph->TagObject().TagColor()), background, 25);

  // The layer used below belongs to this instance, so it has to live until the outline is drawn.
  std::unique_ptr<TLayerInstance> instance;
  try {
    instance = glyph->Layers().InstanceNeededEx(fListView.LayerInstance().Layer());
  } catch (const std::exception&) {
    // A failure here counts as having no instance, which leads to the sample instead of ending the
    // paint.
    instance.reset();
  }
  bool placeholder = false;
  if (instance) {
    TGlyphLayerNew& layer = instance->Layer();
    // Zero stands for no layer tag; only a master layer passes its own tag on.
    TAlphaColor layerTag = 0;
    if (layer.IsMaster() && layer.TagObject().TagColor() != 0)
      layerTag = MixAlphaColors(Opaque(layer.TagObject().TagColor()), background, 25);
    // An empty outline alone does not call for a sample: a row with colour, shown in a colour
    // mode, has something else to draw.
    if (!layer.Outline().HasOutlines() && aData->MissingOutlines())
      placeholder = glyph->ModeNormalized(fGlyphDrawMode) == TGlyphDrawMode::gdmMonochrome || !aData->HasColor();

    TOutlineDrawOptions o;
    // Fills in the font's defaults. The assignments below replace some of them, so this call must
    // come first.
    font->InitOutlineDrawOptions(o, fListView.CurrentPPI(), fGlyphDrawMode, fGlyphOutlineMode, fFilledOutlines, false);
    switch (fOpenContours) {
      case TOpenContours::ocClose: o.OpenContourMode = TOpenContourMode::ocmClose; break;
      case TOpenContours::ocExclude: o.OpenContourMode = TOpenContourMode::ocmExclude; break;
      default: o.OpenContourMode = TOpenContourMode::ocmOpen; break;
    }
    o.FillBackground = true;
    o.BackgroundColor = background;
    o.IncludeLayerTag = glyph->Layers().HasTags();
    o.GlyphTagColor = glyphTag;
    o.LayerTagColor = layerTag;
    o.ShowMetrics = true;
    o.AdvanceWidth = layer.Metrics().IntValueAW();
    const TSlantData slant = font->SlantData(layer.BaseLayer());
    o.SlantOffset = slant.SlantOffset;
    o.SlantAngle = slant.SlantAngle;
    o.PaletteIndex = fPaletteIndex;
    o.SuperSample = true;
    const bool light = AppSettings().ForceLightGlyphBackground;
    if (const auto* colorRow = dynamic_cast<const TRowColorGlyphData*>(aData)) {
      TPalettesList& palettes = font->Palettes();
      // A palette index outside the list falls back to the default foreground instead of reading
      // past the palettes.
      o.FillColor = fPaletteIndex >= 0 && fPaletteIndex < palettes.Count()
                        ? palettes.Items(fPaletteIndex)->GetColor(colorRow->PaletteEntryIndex())
                        : TFontPalette::kDefaultForeground;
    } else {
      // These text colours pair with the backgrounds in BackgroundColor, including the system
      // style taking precedence over the light setting. Change both together or the glyph may fade
      // into its cell.
      switch (aStyle) {
        case TThemeItemStyle::lviNormal: o.FillColor = light ? 0xFF000000u : StyleColors.WindowText; break;
        case TThemeItemStyle::lviSelected:
          o.FillColor = StyleColors.SystemStyle ? 0xFF000000u : light ? 0xFFFFFFFFu : StyleColors.HighlightText;
          break;
        case TThemeItemStyle::lviHideSelected:
          o.FillColor = light ? 0xFF1A1838u : StyleColors.InactiveCaptionText;
          break;
      }
    }
    o.DrawLine = false;
    if (!fFilledOutlines) {
      o.DrawLine = true;
      o.LineColor = StyleColors.WindowText;
    } else if (ChannelDistance(o.FillColor, background) < 50) {
      o.DrawLine = true;
      o.LineColor = CellColorBrightness(background) <= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    const TAppSettings& settings = AppSettings();
    // Comes after the contrast test, which therefore compares the fill before its alpha is
    // replaced. An alpha of 128 turns 0xFF000000 into 0x80000000. The view's own filled setting
    // does not decide the fill here.
    if (settings.GlyphFillApplyAll) {
      o.DrawLine = true;
      const int alpha = std::clamp(int(settings.GlyphFillAlpha), 0, 255);
      o.FillColor = (o.FillColor & 0x00FFFFFFu) | (TAlphaColor(alpha) << 24);
      o.FillOutline = settings.FilledOutline;
    } else {
      o.FillOutline = fFilledOutlines;
    }
    TOutlinePositionScaleTransformData d;
    d.Layer = layer.BaseLayer();
    d.Scale = scale;
    try {
      const TDoubleRect box = layer.BoundingBoxByMode(fGlyphDrawMode);
      // Centres the drawn shape, not its advance width. A box from 100 to 500 at scale 0.065 in a
      // cell 100 wide moves the origin to 50 - 19.5 = 30.5.
      x -= float(scale * 0.5 * (box.Left + box.Right));
      d.Origin = TPointF{x, float(baseline)};
      layer.DrawFlattenedAlpha(fPaintBitmap, o, d);
    } catch (const std::exception&) {
      // A glyph that cannot be drawn keeps its background.
    }
  } else {
    placeholder = aData->MissingOutlines();
  }
  if (placeholder && fListView.ShowSamples()) DrawPlaceholder(*aData, aStyle, baseline, scale * fUnitsPerEm);
}

// Draws onto the bitmap RenderInto has just filled, on the glyph's baseline. The sample is the
// row's code point, else the glyph's fallback code point, else its fallback text; with none of
// these nothing is drawn.
void TGlyphListViewPainter::DrawPlaceholder(const TAbstractRowData& aData, TThemeItemStyle aStyle, int aBaseline,
                                            double aEmPixels) {
  TGlyphContainer* glyph = aData.GlyphContainer();
  int32_t codepoint = aData.CodePoint();
  QString sample;
  if (codepoint < 0 && glyph) codepoint = glyph->FallbackCodePoint();
  if (codepoint < 0) {
    sample = glyph ? glyph->FallbackSampleText() : QString();
    if (sample.isEmpty()) return;
  }
  // The glyph's own scale: a shorter bitmap (a glyph note below) or another
  // grid zoom changes the glyph's size, and so the sample's.
  const int pixels = std::max(1, int(std::nearbyint(aEmPixels)));
  QFont font(fSampleFont.isEmpty() ? QStringLiteral("Sans Serif") : fSampleFont);
  font.setPixelSize(pixels);
  const QColor color = aStyle == TThemeItemStyle::lviSelected ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xD8, 0xD8, 0xD8);
  QPainter p(&fPaintBitmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(color);
  const double centre = fPaintBitmap.width() / 2.0;
  // Sample text goes through normal text drawing, where Qt may substitute fonts. A single code
  // point uses the raw font below, which is one font without substitutes.
  if (!sample.isEmpty()) {
    p.setFont(font);
    const double advance = QFontMetricsF(font, &fPaintBitmap).horizontalAdvance(sample);
    p.drawText(QPointF(centre - advance / 2, aBaseline), sample);
    return;
  }
  // The raw font is built for one pixel size and kept, since neighbouring cells mostly ask for the
  // same one.
  if (fSampleRawFontPixels != pixels || !fSampleRawFont.isValid()) {
    fSampleRawFont = QRawFont::fromFont(font);
    fSampleRawFontPixels = pixels;
  }
  if (!fSampleRawFont.isValid()) return;
  uint32_t ucs4 = uint32_t(codepoint);
  // A character the sample font lacks becomes a question mark; if that is missing too, the cell
  // stays empty.
  if (!fSampleRawFont.supportsCharacter(ucs4)) ucs4 = '?';
  if (!fSampleRawFont.supportsCharacter(ucs4)) return;
  const char32_t chars[1] = {char32_t(ucs4)};
  const QString text = QString::fromUcs4(chars, 1);
  const QList<quint32> indexes = fSampleRawFont.glyphIndexesForString(text);
  if (indexes.isEmpty()) return;
  const QList<QPointF> advances = fSampleRawFont.advancesForGlyphIndexes(indexes.mid(0, 1));
  QGlyphRun run;
  run.setRawFont(fSampleRawFont);
  run.setGlyphIndexes(indexes.mid(0, 1));
  run.setPositions({QPointF(0, 0)});
  const double advance = advances.isEmpty() ? 0 : advances.first().x();
  p.drawGlyphRun(QPointF(centre - advance / 2, aBaseline), run);
}

// An unset handler and an empty text both give the empty mark. The export prefixes add up from the
// right, so a glyph for desktop and web reads "(w) (d) name"; eoAll suppresses them.
QString TGlyphListViewPainter::CaptionText(const TAbstractRowData& aRowData) const {
  QString text = OnGetText ? OnGetText(aRowData) : QString();
  if (text.isEmpty()) text = QStringLiteral("<empty>");
  if (TGlyphContainer* glyph = aRowData.GlyphContainer()) {
    const TGlyphExportOptions options = glyph->ExportOptions();
    if (!options.Contains(TGlyphExportOption::eoAll)) {
      if (options.Contains(TGlyphExportOption::eoDesktop)) text = QStringLiteral("(d) ") + text;
      if (options.Contains(TGlyphExportOption::eoWeb)) text = QStringLiteral("(w) ") + text;
      if (options.Contains(TGlyphExportOption::eoNone)) text = QStringLiteral("(x) ") + text;
    }
  }
  return text;
}

void TGlyphListViewPainter::DrawCaptionBand(QImage& aCell, const QRect& aBand, const TAbstractRowData& aData,
                                            TThemeItemStyle aStyle) {
  TAlphaColor base = StyleColors.SystemStyle
                         ? Argb(255, 168, 192, 255)
                         : MixAlphaColors(Opaque(StyleColors.ActiveCaption), Opaque(StyleColors.BtnShadow), 80);
  if (aStyle == TThemeItemStyle::lviSelected) base = FromTColor(ShiftColorForContrast(ToTColor(base), 20));
  if (aStyle == TThemeItemStyle::lviHideSelected) base = FromTColor(ShiftColorForContrast(ToTColor(base), 10));
  TAlphaColor textColor = StyleColors.WindowText;
  TCharacterContainer* character = aData.CharacterContainer();
  TGlyphContainer* glyph = aData.GlyphContainer();
  // Comes after the selection shades, so an undefined character or incompatible layers show the
  // warning colour in every style.
  if ((character && character->IsUndefined()) || (glyph && !glyph->Layers().CompatibleLayers())) {
    // The bytes are blue, green, red: 0x5866DD gives red 0xDD, green 0x66 and blue 0x58.
    base = FromSystemColor(0x5866DD);
    textColor = 0xFFFFFFFFu;  // the system's highlight text
  }
  FillVerticalGradient(aCell, aBand, LightenAlphaColor(base, 20), base);
  // The line lies one row below the band, on the first row of the glyph picture, so the picture
  // must already be in the cell.
  for (int x = aBand.left(); x <= aBand.right(); ++x) SetPixel(aCell, x, aBand.bottom() + 1, kGridLine);
  QPainter p(&aCell);
  const QFont font = CaptionFont();
  p.setFont(font);
  p.setPen(QColor::fromRgba(textColor));
  const QRect textRect = aBand.adjusted(2, 1, -2, -1);
  const QFontMetrics metrics(font, &aCell);
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
             metrics.elidedText(CaptionText(aData), Qt::ElideRight, std::max(0, textRect.width())));
}

// Later layers cover earlier ones: glyph picture, caption band, tag strip, note, grid lines, focus
// frame. A cell without data still gets its background and grid lines.
QImage TGlyphListViewPainter::PaintCell(const TRow* aRow, TThemeItemStyle aStyle, bool aFocused, bool aFirstColumn,
                                        QSize aCellSize) {
  ++fCellsPainted;
  QImage cell(aCellSize, kDrawImageFormat);
  if (cell.isNull()) return cell;
  cell.fill(QColor::fromRgba(StyleColors.ListView));
  const int w = aCellSize.width(), h = aCellSize.height();
  const TAbstractRowData* data = aRow ? aRow->RowData() : nullptr;
  TFontContainer* font = fListView.FontContainer();
  // While the font is being changed its glyphs are not touched, and the cell is painted as if it
  // were empty.
  if (data && !(font && font->IsMutating())) {
    const bool captions = fListView.CaptionsVisible();
    const int captionHeight = CaptionHeight();
    RenderInto(data, aStyle, QSize(w, h - 1), captions);
    {
      // The block ends this painter before the next step, because an image takes only one active
      // painter and the caption band also writes its pixels directly.
      QPainter p(&cell);
      p.drawImage(0, captions ? captionHeight : 0, fPaintBitmap);
    }
    if (captions) DrawCaptionBand(cell, QRect(0, 0, w, captionHeight), *data, aStyle);
    TGlyphContainer* glyph = data->GlyphContainer();
    if (glyph && glyph->TagObject().TagColor() != 0) {
      const TAlphaColor tag = Opaque(glyph->TagObject().TagColor());
      // The strip scales with the resolution and starts below the line under the caption. With a
      // caption height of 20 it covers rows 21 and 22 at 96 PPI, and rows 21 to 24 at 144.
      const int stripBottom = captionHeight + (3 * fListView.CurrentPPI() + 48) / 96;
      FillVerticalGradient(cell, QRect(0, captionHeight + 1, w, stripBottom - captionHeight - 1),
                           LightenAlphaColor(tag, 14), tag);
    }
    if (glyph && !glyph->GlyphNote().isEmpty()) {
      // Fills the space RenderInto left free. With a cell height of 121, captions on and a caption
      // height of 20, the picture covers rows 20 to 99, the note rows 100 to 119, and row 120 is
      // the grid line.
      const QRect band(0, h - 1 - captionHeight, w, captionHeight);
      QPainter p(&cell);
      p.fillRect(band, QColor::fromRgba(StyleColors.ActiveCaption));
      const QFont noteFont = fListView.font();
      QFont pixelFont = noteFont;
      // Notes use the full widget font size, not the 0.9 of the captions, so the text rectangle
      // below is widened by a pixel above and below.
      pixelFont.setPixelSize(std::max(1, int(std::nearbyint(QFontInfo(noteFont).pixelSize() * fListView.DevicePixelRatio()))));
      p.setFont(pixelFont);
      p.setPen(QColor::fromRgba(StyleColors.WindowText));
      const QRect textRect = band.adjusted(2, -1, -2, 1);
      const QFontMetrics metrics(pixelFont, &cell);
      p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                 metrics.elidedText(glyph->GlyphNote(), Qt::ElideRight, std::max(0, textRect.width())));
    }
  }
  // Grid lines: bottom, right and top; the left one in the first column only.
  for (int x = 0; x < w - 1; ++x) SetPixel(cell, x, h - 1, kGridLine);
  for (int y = 1; y < h; ++y) SetPixel(cell, w - 1, y, kGridLine);
  for (int x = aFirstColumn ? 1 : 0; x < w; ++x) SetPixel(cell, x, 0, kGridLine);
  // Other columns rely on the right line of the cell to their left.
  if (aFirstColumn)
    for (int y = 0; y < h - 1; ++y) SetPixel(cell, 0, y, kGridLine);
  if (aFocused) {
    QPainter p(&cell);
    QPen pen(QColor::fromRgba(StyleColors.WindowText), 1, Qt::DotLine);
    p.setPen(pen);
    const int left = aFirstColumn ? 1 : 0;
    // With a one-pixel pen drawRect strokes one pixel past the right and bottom of its rectangle,
    // so these sides fall on the grid lines. Drawn before them, the frame would lose both.
    p.drawRect(QRect(QPoint(left, 1), QPoint(w - 2, h - 2)));
  }
  return cell;
}

}  // namespace qm
