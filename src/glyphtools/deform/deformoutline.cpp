/*
 * Copies the real points of an outline into deform contours and later writes moved positions back.
 * Two links make the return trip possible: the position of a contour in the list and the point
 * index kept in each node. The source outline must therefore keep its contours and point order
 * between the two calls.
 */
#include "glyphtools/deform/deformoutline.h"

#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm::deform {

std::unique_ptr<TDeformGlyph> DeformGlyphFromOutlineWithContours(TOutlineBase& aOutline,
                                                                 std::vector<TContour*>& aContours) {
  aContours.clear();
  auto glyph = std::make_unique<TDeformGlyph>();
  const TOutlineContours& contours = aOutline.Elements().OutlineContours();
  for (int c = 0; c < contours.Count(); ++c) {
    TContour& contour = contours.Items(c);
    std::vector<TDeformNode> nodes;
    nodes.reserve(size_t(contour.Count()));
    for (int k = 0; k < contour.Count(); ++k) {
      const TTrueTypePoint* p = contour.Items(k);
      // Skipped points still advance k: with point 1 virtual, the nodes get ids 0 and 2.
      if (p->IsVirtual()) continue;
      nodes.push_back({{p->Coordinate.X, p->Coordinate.Y}, p->OnCurve, k});
    }
    if (nodes.size() < 2) continue;
    glyph->Add(std::make_unique<TDeformContour>(std::move(nodes),
                                                contour.BezierCurve() == TBezierCurve::bcCubicCFF));
    // Appended in step with the glyph, so index i means the same contour in both.
    aContours.push_back(&contour);
  }
  if (glyph->Count() == 0) return nullptr;
  return glyph;
}

// Drops the contour list that writing back needs.
std::unique_ptr<TDeformGlyph> DeformGlyphFromOutline(TOutlineBase& aOutline) {
  std::vector<TContour*> contours;
  return DeformGlyphFromOutlineWithContours(aOutline, contours);
}

void ApplyDeformGlyphToContours(const TDeformGlyph& aGlyph, const std::vector<TContour*>& aContours) {
  for (int i = 0; i < aGlyph.Count(); ++i) {
    TContour& contour = *aContours.at(size_t(i));
    for (const TDeformNode& n : aGlyph.Contour(i).Nodes()) {
      TTrueTypePoint* p = contour.Items(n.Id);
      p->Coordinate.X = n.P.X;
      p->Coordinate.Y = n.P.Y;
    }
  }
}

}  // namespace qm::deform
