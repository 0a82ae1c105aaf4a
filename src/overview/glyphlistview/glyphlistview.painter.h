#pragma once
// The painter of the glyph grid's cells: the row's glyph rendered off-screen
// at the grid's layer, the caption band, the tag strip, the note band, a
// light grey sample character for glyphs without outlines, grid lines and
// the focus rectangle. Everything is drawn in device pixels into an image of
// the cell's device size; the grid draws that image unscaled.
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QString>

#include <functional>

#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractRowData;
class TGlyphListView;
class TRow;

enum class TThemeItemStyle : uint8_t { lviNormal, lviSelected, lviHideSelected };

// The colours the painter takes from the active style. The defaults are the
// system style's.
struct TCellStyleColors {
  bool SystemStyle = true;
  TAlphaColor ListView = 0xFFFFFFFFu;
  TAlphaColor WindowText = 0xFF000000u;
  TAlphaColor Highlight = 0xFF0078D7u;
  TAlphaColor HighlightText = 0xFFFFFFFFu;
  TAlphaColor ActiveCaption = 0xFF99B4D1u;
  TAlphaColor InactiveCaption = 0xFFBFCDDBu;
  TAlphaColor InactiveCaptionText = 0xFF000000u;
  TAlphaColor BtnShadow = 0xFFA0A0A0u;
};

using TGlyphListViewPainterGetText = std::function<QString(const TAbstractRowData& aRowData)>;

class TGlyphListViewPainter : public TObjectEx {
  QM_OBJECTEX(TGlyphListViewPainter, Exception)

 public:
  explicit TGlyphListViewPainter(TGlyphListView& aListView);
  ~TGlyphListViewPainter() override;

  // The whole cell, aCellSize in device pixels. aFirstColumn draws the left
  // grid line.
  QImage PaintCell(const TRow* aRow, TThemeItemStyle aStyle, bool aFocused, bool aFirstColumn, QSize aCellSize);
  // The glyph picture of a cell with its sample character (the area below
  // the caption band); the image is the painter's and is overwritten by the
  // next cell.
  const QImage& RenderCell(const TRow* aRow, TThemeItemStyle aStyle, QSize aCellSize);

  // The cached values are taken again at the next cell (after the grid's
  // begin-update).
  void BeginUpdate() { fFirstPaint = true; }
  // In device pixels; measured on first use.
  int CaptionHeight();
  void InvalidateCaptionHeight() { fCaptionHeight = 0; }
  void InvalidateGlobalHeight() { fGlobalHeightDirty = true; }

  // The caption with its export prefixes ("<empty>" without a text).
  QString CaptionText(const TAbstractRowData& aRowData) const;

  void SetOpenContours(TOpenContours aValue) { fOpenContours = aValue; }
  TOpenContours OpenContours() const { return fOpenContours; }
  const QString& SampleFont() const { return fSampleFont; }
  void SetSampleFont(const QString& aValue);
  int CellsPainted() const { return fCellsPainted; }
  void ResetCellsPainted() { fCellsPainted = 0; }
  TGlyphListViewPainterGetText OnGetText;
  TCellStyleColors StyleColors;

 private:
  void LoadCachedValues();
  TAlphaColor BackgroundColor(const TAbstractRowData* aData, TThemeItemStyle aStyle) const;
  void RenderInto(const TAbstractRowData* aData, TThemeItemStyle aStyle, const QSize& aSize, bool aCaptions);
  // The sample character at aEmPixels to the em, the size the glyph itself
  // would be drawn at.
  void DrawPlaceholder(const TAbstractRowData& aData, TThemeItemStyle aStyle, int aBaseline, double aEmPixels);
  void DrawCaptionBand(QImage& aCell, const QRect& aBand, const TAbstractRowData& aData, TThemeItemStyle aStyle);
  QFont CaptionFont() const;

  TGlyphListView& fListView;
  bool fFirstPaint = true;
  bool fFilledOutlines = true;
  TGlyphOutlineMode fGlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  int32_t fPaletteIndex = 0;
  TAlphaColor fColorBackground = 0xFFFFFFFFu;
  int fUnitsPerEm = 1000;
  bool fGlobalHeightDirty = true;
  int fGlobalHeight = 0;
  QImage fPaintBitmap;
  TOpenContours fOpenContours = TOpenContours::ocClose;
  QString fSampleFont;
  QRawFont fSampleRawFont;
  int fSampleRawFontPixels = 0;
  int fCaptionHeight = 0;
  int fCellsPainted = 0;
};

// Colour arithmetic of the cells, exposed for tests.
// w % of a over b, per channel and alpha: (w a + (100 - w) b + 50) div 100.
TAlphaColor MixAlphaColors(TAlphaColor a, TAlphaColor b, int aPercent);
// 255 - (alpha (255 - (61 r + 174 g + 21 b) div 256)) div 256.
int CellColorBrightness(TAlphaColor aColor);
// Every channel plus aAmount, clamped to 0..255; alpha kept.
TAlphaColor LightenAlphaColor(TAlphaColor aColor, int aAmount);

}  // namespace qm
