#pragma once
// The contours of one glyph layer as text for drawing programs: Encapsulated
// PostScript in the Illustrator 3 dialect and an SVG document that Inkscape
// takes for its own clipboard content. The clipboard copies place both, and
// "Save as SVG" writes the SVG of glyphs to files.
//
// Both place the glyph by the vector-image settings (pixels per em and the
// origin) and write ASCII lines, each ended by a carriage return and line
// feed. Coordinates are taken to the nearest hundredth, halves to even.
#include <QString>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseGlyphLayer;
class TContour;
class TMemoryStream;
class TOutlineContours;
class TTrueTypeFontManager;

// Where and how large the writers draw a glyph.
struct TVectorPlacement {
  double PixelsPerEm = 512;
  double OriginX = 0;
  double OriginY = 0;
  // The curve kind of the SVG's contours.
  TPreferredBezierCurve OutlineFormat = TPreferredBezierCurve::pbcAsIsQuadratic;
  // From the application settings and the manager's outline preference.
  static TVectorPlacement FromSettings(const TTrueTypeFontManager& aManager);
};

// The value to the nearest hundredth (halves to even).
double ToHundredths(double aValue);
TCoordinatePoint CoordinateToHundredths(const TCoordinatePoint& aPoint, double aScale);
TCoordinatePoint MidpointToHundredths(const TCoordinatePoint& aA, const TCoordinatePoint& aB, double aScale);
// The shortest form with a full stop: 12.5, 100, -3.25.
QString FormatSVGNumber(double aValue);
bool ContourHasOnCurvePoint(const TContour& aContour);
// The PostScript path of a cubic contour that starts on the curve: m, l, c, s.
void WriteEPSContour(QStringList& aLines, const TContour& aContour, double aScale);
// The d attribute of one contour (d="...").
QString SVGPathData(const TContour& aContour, double aScale);

class TOutlineWriters {
 public:
  TOutlineWriters(TTrueTypeFontManager& aManager, const TVectorPlacement& aPlacement)
      : fManager(aManager), fPlacement(aPlacement) {}
  explicit TOutlineWriters(TTrueTypeFontManager& aManager)
      : TOutlineWriters(aManager, TVectorPlacement::FromSettings(aManager)) {}

  // Appends the EPS of the layer's elements (only the selected ones unless
  // aWholeLayer); nothing at all when they hold no contour.
  void SaveLayerAsEPS(TMemoryStream& aStream, TBaseGlyphLayer* aLayer, bool aWholeLayer);
  // Appends the SVG document; without contours a document of size 0.
  void SaveLayerAsSVG(TMemoryStream& aStream, TBaseGlyphLayer* aLayer, bool aWholeLayer);
  // "Save as SVG": one selected glyph to the file chosen, several to a
  // chosen folder, one file per glyph named after it.
  void SaveSVG();

  // The date line's stamp; tests hold it fixed.
  QString CreationDate;

 private:
  // The layer's contours (components decomposed); false when none.
  bool CollectContours(TBaseGlyphLayer* aLayer, bool aWholeLayer, TOutlineContours& aContours);
  double Scale() const;

  TTrueTypeFontManager& fManager;
  TVectorPlacement fPlacement;
};

}  // namespace qm
