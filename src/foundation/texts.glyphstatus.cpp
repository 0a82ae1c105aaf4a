#include "foundation/texts.glyphstatus.h"

#include <mutex>

#include "platform/localization.h"

namespace qm {

namespace {

const TSnippetRec kPlain[] = {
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
};

TNumberSnippetRec Counted(const char* aKey, const char* aOne, const char* aOther) {
  return TNumberSnippetRec{QString::fromLatin1(aKey), {QString(), QString::fromLatin1(aOne), QString(), QString(),
                                                       QString(), QString::fromLatin1(aOther)}};
}

const TNumberSnippetRec kCounted[] = {
    Counted("GlyphStatus.ColorGlyphsSelected", "%d glyph selected", "%d glyphs selected"),
    Counted("GlyphStatus.ColorGlyphs", "%d glyph", "%d glyphs"),
    Counted("GlyphStatus.ComponentsSelected", "%d component selected", "%d components selected"),
    Counted("GlyphStatus.ContoursSelected", "%d contour selected", "%d contours selected"),
    Counted("GlyphStatus.ContourSelectedClockwise", "%s [%d] with %d node and clockwise direction selected",
            "%s [%d] with %d nodes and clockwise direction selected"),
    Counted("GlyphStatus.ContourSelectedCounterClockwise",
            "%s [%d] with %d node and counter clockwise direction selected",
            "%s [%d] with %d nodes and counter clockwise direction selected"),
    Counted("GlyphStatus.ContourSelectedUnknown", "%s [%d] with %d node and unknown direction selected",
            "%s [%d] with %d nodes and unknown direction selected"),
    Counted("GlyphStatus.ComponentsNumber", "%d component", "%d components"),
    Counted("GlyphStatus.ContoursNumber", "%d contour", "%d contours"),
    Counted("GlyphStatus.NodesNumber", "%d node", "%d nodes"),
    Counted("GlyphStatus.PointsSelected", "%d point selected", "%d points selected"),
};

std::mutex gLock;
bool gRegistered = false;

}  // namespace

void RegisterGlyphStatusTexts() {
  std::lock_guard<std::mutex> lock(gLock);
  if (gRegistered) return;
  auto& m = TLocalizationManager::Instance();
  for (const TSnippetRec& r : kPlain) m.RegisterSnippet(r);
  for (const TNumberSnippetRec& r : kCounted) m.RegisterNumberSnippet(r);
  gRegistered = true;
}

void UnregisterGlyphStatusTexts() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gRegistered) return;
  auto& m = TLocalizationManager::Instance();
  for (const TSnippetRec& r : kPlain) m.UnregisterSnippet(r.Key);
  for (const TNumberSnippetRec& r : kCounted) m.UnregisterSnippet(r.Key);
  gRegistered = false;
}

QString GlyphStatusText(const QString& aKey) {
  RegisterGlyphStatusTexts();
  return TLocalizationManager::Instance().Text(aKey);
}

QString GlyphStatusCountText(const QString& aKey, int64_t aCount) {
  RegisterGlyphStatusTexts();
  return TLocalizationManager::Instance().CountText(aKey, aCount);
}

}  // namespace qm
