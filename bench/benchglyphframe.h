/*
 * Gives glyph-editing benchmarks a controller host without a window, plus the setup for a point
 * drag. The frame answers the controller's questions about size, zoom and coordinates from three
 * numbers fixed at construction, and drops its requests to repaint, scroll or show information.
 * LargestGlyph picks the heaviest glyph of a font, and ReadyForPointDrag then puts that glyph, or
 * another, into a controller with its points selected. The drag itself is left to the caller,
 * which gets the start position in font coordinates.
 */
#pragma once
// The frame a benchmark's glyph window draws into: a fixed canvas at zoom 1,
// font (x, y) at pixel (x + 100, origin - y), every other call a no-op.
#include <cstdint>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/controller.glyph.types.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

namespace qmbench {

class TBenchGlyphFrame : public qm::IControllerGlyphActions {
 public:
  TBenchGlyphFrame(int32_t aWidth, int32_t aHeight, float aOriginY)
      : fWidth(aWidth), fHeight(aHeight), fOriginY(aOriginY) {}
  void RefreshGlyph() override {}
  void InvalidatePaintBox() override {}
  void InvalidateIfActive() override {}
  void UpdateStatus() override {}
  void DoUpdateStatusBar(const QString&, const QString&, int32_t) override {}
  void AutoScrollToCursor() override {}
  int32_t GetPaintBoxWidth() override { return fWidth; }
  int32_t GetPaintBoxHeight() override { return fHeight; }
  void GlyphModeChanged(qm::TGlyphMode, qm::TGlyphMode) override {}
  void SetMeasureLabels(const QString&, const QString&, const QString&, const QString&) override {}
  void FreeDrawGlobalInc() override {}
  void FreeDrawGlobalDec() override {}
  void DoTextToolChange() override {}
  void DoResetToolBar() override {}
  void UpdateCaption() override {}
  int32_t ScaleForPPI(int32_t aValue) override { return aValue; }
  qm::TGuideline* EditGuideline(qm::TGuideLineSettings&, qm::TGuideline*) override { return nullptr; }
  // Goes through the two single-axis conversions, so a point and its separate coordinates can't
  // disagree.
  qm::TPointF ScreenToFontPoint(const qm::TPointF& p) override { return {ScreenToFontX(p.X), ScreenToFontY(p.Y)}; }
  float ScreenToFontX(float aX) override { return aX - 100; }
  // The flip is its own inverse, hence the same formula in FontToScreenY: with an origin of 800,
  // pixel row 100 is font y 700, and font y 700 is row 100.
  float ScreenToFontY(float aY) override { return fOriginY - aY; }
  float FontToScreenX(float aX) override { return aX + 100; }
  float FontToScreenY(float aY) override { return fOriginY - aY; }
  void ZoomAtPoint(double, const qm::TPoint&) override {}
  void SetActualZoomFactor(double, bool) override {}
  void CenterCoordinate(const qm::TPointF&) override {}
  // Must stay 1 while the conversions above have no scale factor; requests to zoom are ignored, so
  // the two keep agreeing.
  double ActualZoomFactor() override { return 1; }
  void ScrollByFloat(float, float) override {}
  void ScrollByInteger(int32_t, int32_t) override {}
  // The same mapping written as an offset subtracted from x and from the negated y: with an origin
  // of 800, font y 700 gives -700 - (-800) = 100, as FontToScreenY does. Change the 100 here and
  // in both x conversions together.
  qm::TCoordinatePoint GetScrollPosition() override { return {-100, -fOriginY}; }
  void SetEditorCursor(qm::TEditorCursor, bool) override {}
  void RefreshMouseCursor() override {}
  int32_t GetSelectedPaletteIndex() override { return -1; }
  void ApplyGuidelineSettings() override {}
  void ShowContextInfoPanel(int32_t) override {}
  void HideContextInfoPanel() override {}
  void ShowDecorationInfo(const QString&, qm::TPathDecorationType, double, double, int32_t, int32_t,
                          int32_t) override {}
  void ShowSmartComponentInfo(const qm::TCompositeMember&, int32_t) override {}
  void ShowAnchorInfo(const QString&, bool, int32_t, int32_t) override {}
  void ShowStrokeInfo(const std::vector<int32_t>&) override {}

 private:
  // Only reported to the controller; no conversion clips or clamps to this size.
  int32_t fWidth, fHeight;
  // The pixel row on which font y 0 lies.
  float fOriginY;
};


// The glyph whose default master has the most points, and that count.
inline qm::TGlyphContainer* LargestGlyph(qm::TFontContainer& aFont, int& aPoints) {
  // Stays null, with aPoints 0, when the font has no glyphs or none has a point.
  qm::TGlyphContainer* largest = nullptr;
  aPoints = 0;
  for (int32_t g = 0; g < aFont.Count(); ++g) {
    const int points = aFont.Items(g)->Layers().DefaultMaster()->Outline().NumberOfPoints();
    // Strictly greater, so the first of equals wins: counts 40, 90, 90 give the second glyph.
    if (points > aPoints) {
      aPoints = points;
      largest = aFont.Items(g);
    }
  }
  return largest;
}

// The controller shows aGlyph's default master in point mode with every
// point selected, ready for a drag; the first on-curve point is where the
// drag starts.
inline qm::TCoordinatePoint ReadyForPointDrag(qm::TControllerGlyph& aController, qm::TFontContainer& aFont,
                                              qm::TGlyphContainer* aGlyph) {
  aController.BaseLayerInstance().SetLayer(aFont.FontMasters().DefaultMaster());
  aController.SetAvailable(true);
  aController.SetGlyphContainer(aGlyph);
  aController.SetSelectionMode(qm::TElementSelectionMode::smPoint);
  // Fetched only after the layer and glyph are set, since the selection and the outline below are
  // both read from it.
  qm::TBaseGlyphLayer& layer = *aController.ActiveLayer();
  layer.Selection().SelectAllPoints();
  qm::TTrueTypePoint* node = nullptr;
  // The empty body is intended: the condition does the stepping, and node is read only after
  // GetNode has succeeded.
  for (int i = 0; layer.Outline().Elements().GetNode(0, i, node) && !node->OnCurve; ++i) {}
  return node->Coordinate;
}

}  // namespace qmbench
