/*
 * Keeps the default English wording of the glyph editor's status bar in one table and hands out
 * its entries by key. Lookups and registration share that table, so whichever call comes first
 * builds it. Nothing here fills in a placeholder: the caller gets the pattern and puts in the
 * values. Glyph types are the one case where a number, not a key, picks the text.
 */
#include "foundation/texts.glyphstatus.h"

#include "platform/localization.h"

namespace qm {

namespace {

// The static is built on the first call and C++ runs that build once even when several threads
// arrive together. Being local to a function, it is also ready for callers that run during the
// static initialization of other units.
TTextTable& GlyphStatusTextTable() {
  // The first list holds plain texts, the second a singular and a plural form under one key.
  // Number, order and type of the printf-style placeholders are a contract with the callers, so a
  // changed default must keep them and both forms must agree. A doubled percent sign prints one:
  // 50 and 75.5 in the resizing text give "H:50.00% V:75.50%".
  static TTextTable table(
      {
          {"GlyphStatus.GlyphHint", "Glyph #%s - %s - %s"},
          {"GlyphStatus.NoLayers", "No Layers"},
          {"GlyphStatus.Interpolating", "Interpolating"},
          {"GlyphStatus.Type.Empty", "Empty"},
          {"GlyphStatus.Type.Simple", "Simple"},
          {"GlyphStatus.Type.Composite", "Composite"},
          {"GlyphStatus.Type.Hybrid", "Hybrid"},
          {"GlyphStatus.Type.Unknown", "Unknown"},
          {"GlyphStatus.ContourMode", "Contour mode"},
          {"GlyphStatus.PointMode", "Point mode"},
          {"GlyphStatus.ColorModeCOLR", "Color mode COLR"},
          {"GlyphStatus.ColorModeSVG", "Color mode SVG"},
          {"GlyphStatus.Resizing", "Resizing: H:%.2f%% V:%.2f%%"},
          {"GlyphStatus.SkewHorizontal", "Horizontal skew: %.2f degrees"},
          {"GlyphStatus.SkewVertical", "Vertical skew: %.2f degrees"},
          {"GlyphStatus.Rotating", "Rotating: %.2f degrees"},
          {"GlyphStatus.Knife", "(%.0f,%.0f) - (%.0f,%.0f) length %1.3f angle %1.3f degrees"},
          {"GlyphStatus.Move", "Move (%.0f,%.0f)"},
          {"GlyphStatus.DiagonalGuideline", "Diagonal guideline: point 1 (%d, %d) angle %1.3f degrees"},
          {"GlyphStatus.ColorGlyphSelected", "Glyph [%d] selected"},
          {"GlyphStatus.ComponentsAndContoursSelected", "%s and %s selected"},
          {"GlyphStatus.ComponentSelected", "Selected component [%d] --> %s"},
          {"GlyphStatus.ContourQuadratic", "Quadratic contour"},
          {"GlyphStatus.ContourQuadraticOpen", "Quadratic open contour"},
          {"GlyphStatus.ContourCubic", "Cubic contour"},
          {"GlyphStatus.ContourCubicOpen", "Cubic open contour"},
          {"GlyphStatus.OutlineEmpty", "Empty"},
          {"GlyphStatus.NodeSelected", "Node [contour index: %d point index: %d] selected (%s, %s)"},
          {"GlyphStatus.HandleSelected", "Handle [contour index: %d point index: %d] selected (%s, %s)"},
          {"GlyphStatus.NodeAngle", "Angle (%.2f)"},
          {"GlyphStatus.PointsDistance", "distance between them (%.4f)"},
          {"GlyphStatus.ComponentInfo", "glyph %s, position: (%d, %d)"},
          {"GlyphStatus.ComponentRotate", "rotate: (%.4f degrees)"},
          {"GlyphStatus.ComponentSkew", "skew horizontal: (%.4f degrees)"},
          {"GlyphStatus.ComponentScale", "scale: (%.4f%%, %.4f%%)"},
      },
      {
          TTextTable::OneOther("GlyphStatus.ColorGlyphsSelected", "%d glyph selected", "%d glyphs selected"),
          TTextTable::OneOther("GlyphStatus.ColorGlyphs", "%d glyph", "%d glyphs"),
          TTextTable::OneOther("GlyphStatus.ComponentsSelected", "%d component selected", "%d components selected"),
          TTextTable::OneOther("GlyphStatus.ContoursSelected", "%d contour selected", "%d contours selected"),
          TTextTable::OneOther("GlyphStatus.ContourSelectedClockwise",
                               "%s [%d] with %d node and clockwise direction selected",
                               "%s [%d] with %d nodes and clockwise direction selected"),
          TTextTable::OneOther("GlyphStatus.ContourSelectedCounterClockwise",
                               "%s [%d] with %d node and counter clockwise direction selected",
                               "%s [%d] with %d nodes and counter clockwise direction selected"),
          TTextTable::OneOther("GlyphStatus.ContourSelectedUnknown",
                               "%s [%d] with %d node and unknown direction selected",
                               "%s [%d] with %d nodes and unknown direction selected"),
          TTextTable::OneOther("GlyphStatus.ComponentsNumber", "%d component", "%d components"),
          TTextTable::OneOther("GlyphStatus.ContoursNumber", "%d contour", "%d contours"),
          TTextTable::OneOther("GlyphStatus.NodesNumber", "%d node", "%d nodes"),
          TTextTable::OneOther("GlyphStatus.PointsSelected", "%d point selected", "%d points selected"),
      });
  return table;
}

}  // namespace

void RegisterGlyphStatusTexts() { GlyphStatusTextTable().Register(); }

QString GlyphStatusText(const QString& aKey) { return GlyphStatusTextTable().Text(aKey); }

// With the key GlyphStatus.NodesNumber and the English defaults, a count of 1 picks "%d node" and
// 5 picks "%d nodes".
QString GlyphStatusCountText(const QString& aKey, int64_t aCount) {
  return GlyphStatusTextTable().CountText(aKey, aCount);
}

QString GlyphTypeStatusText(int aGlyphType) {
  // The position is the ordinal, so reordering the entries would change which type each number
  // names.
  static const char* const kKeys[] = {"GlyphStatus.Type.Empty", "GlyphStatus.Type.Simple",
                                      "GlyphStatus.Type.Composite", "GlyphStatus.Type.Hybrid"};
  // Must come before the array is indexed, since -1 or 4 would read outside it. The bound 3 is the
  // last index of the four keys and has to grow with them.
  if (aGlyphType < 0 || aGlyphType > 3) return GlyphStatusText(QStringLiteral("GlyphStatus.Type.Unknown"));
  return GlyphStatusText(QString::fromLatin1(kKeys[aGlyphType]));
}

}  // namespace qm
