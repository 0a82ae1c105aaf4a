/*
 * Splits a contour segment, drags a segment or cuts contours along a line, one glyph layer at a
 * time. Each perform writes the layer's outline before it changes anything, and each undo
 * exchanges that outline with the current one through SwapOutlines, so what an undo writes has the
 * layout it has just read. The split adds two point selections, which its undo writes back crossed
 * over. The knife works on copies of the contours and touches the layer's paths only after a cut
 * has succeeded.
 */
#include "actions/fontactions.segments.h"

#include <algorithm>
#include <vector>

#include "actions/fontactions.points.h"
#include "document/fontcontainer.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.contourlist.ops.h"
#include "outline/glyphlayer.h"
#include "outline/outlineelements.h"

namespace qm {

const char* const kKnifeOverlapMessage =
    "This operation is not allowed on intersecting contours. Please change the contours so they no longer overlap, "
    "and try again. [Error E8138]";

namespace {

// The current outline has to be saved before the load replaces it. The other way round, the
// restored outline would be written out and the state needed by the opposite step would be lost.
void SwapOutlines(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveOutlineToStream(aStreamOut);
  aLayer->LoadOutlineFromStream(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
}

}  // namespace

// ---- TActionOutlineContourSplitSegment

bool TActionOutlineContourSplitSegment::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineContourSplitSegment::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveOutlineToStream(aStream);
  // The selection is stored twice: here as it was before the split, and again below as
  // SplitContourSegmentAtPos left it. UndoLayerChange depends on that order.
  fPointSelection.SaveToStream(aStream);
  aLayer->Outline().Elements().SplitContourSegmentAtPos(Pos, Margin, fPointSelection);
  fPointSelection.SaveToStream(aStream);
  aLayer->Selection().PointSelection().Assign(fPointSelection);
  aLayer->Outline().Changed();
}

void TActionOutlineContourSplitSegment::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                        TStream& aStreamOut) {
  SwapOutlines(aLayer, aStreamIn, aStreamOut);
  // The first stored selection is the one to show now, the second belongs to the state being left.
  // A record holding A, B shows A and writes B, A; replaying that one shows B and writes A, B.
  fPointSelection.LoadFromStream(aStreamIn);
  TPointSelection other;
  other.LoadFromStream(aStreamIn);
  other.SaveToStream(aStreamOut);
  fPointSelection.SaveToStream(aStreamOut);
  PresentPointSelection(aLayer);
}

// ---- TActionOutlineContourMoveSegment

bool TActionOutlineContourMoveSegment::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineContourMoveSegment::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveOutlineToStream(aStream);
  aLayer->Outline().Elements().PerformSegmentMove(PosStart, PosEnd, Margin);
  aLayer->Outline().Changed();
}

void TActionOutlineContourMoveSegment::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                       TStream& aStreamOut) {
  SwapOutlines(aLayer, aStreamIn, aStreamOut);
}

// ---- TActionOutlineContourKnifeOperation

bool TActionOutlineContourKnifeOperation::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

namespace {

// The knife cuts the layer's ink contours: components, masks and stroked
// paths are no contours it can cut, and turned into plain paths they would
// be lost or drawn as ink. The cut pieces take the cut paths' place.
void ReplaceCutPaths(TOutlineElements& aElements, const std::vector<TOutlineElement*>& aCut,
                     const TOutlineContours& aPieces) {
  // The pieces go in at the lowest index of a cut path, found before the deletion shifts the list.
  // With cut paths at 1 and 3 of five elements, three elements stay and the pieces start at 1.
  int at = aElements.Count();
  // Marks already set on other elements would make DeleteMarkedElements remove those as well.
  aElements.ClearMarks();
  for (TOutlineElement* e : aCut) {
    at = std::min(at, aElements.IndexOf(e));
    e->MarkForDeletion();
  }
  aElements.DeleteMarkedElements();
  at = std::min(at, aElements.Count());
  for (int i = 0; i < aPieces.Count(); ++i)
    aElements.InsertPath(at + i, aPieces[i].BezierCurve())->Contour().Assign(aPieces[i]);
}

}  // namespace

void TActionOutlineContourKnifeOperation::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveOutlineToStream(aStream);
  aLayer->Selection().ClearSelections();
  TOutlineElements& elements = aLayer->Outline().Elements();
  const TLineDouble line{PosStart, PosEnd};
  // The two lists run in parallel: the element to replace and its contour. The pointers in sources
  // lead into the layer, so they must not be used once ReplaceCutPaths has deleted the elements.
  std::vector<TOutlineElement*> cut;
  std::vector<const TContour*> sources;
  for (TOutlineElement* e : elements)
    if (TOutlinePath* path = e->AsPath(); path && !e->Mask() && !e->IsStroked()) {
      cut.push_back(e);
      sources.push_back(&path->Contour());
    }
  TOutlineContours copies(true);
  bool allCubic = true;
  for (const TContour* c : sources) {
    copies.AddDuplicateFrom(*c);
    if (c->BezierCurve() != TBezierCurve::bcCubicCFF) allCubic = false;
  }
  const TBezierCurve curve = allCubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
  // The engine takes one curve type for the whole cut, so a single contour that is not cubic turns
  // all the copies quadratic. The layer's own contours are not converted.
  if (!allCubic) SetAllBezierCurves(copies, TBezierCurve::bcQuadraticTTF, 1.0);
  TContourMSIManager engine(curve, 0);
  const TCutThroughResult result = engine.CutThroughContours(copies, line);
  if (result == TCutThroughResult::ccrCutPerformed) {
    ReplaceCutPaths(elements, cut, engine.OutlineContours);
  } else if (result == TCutThroughResult::ccrOverlappingContours) {
    DeferMessage(QString::fromLatin1(kKnifeOverlapMessage), TMsgDlgType::mtError);
  } else {
    // One contour at a time. Only a contour the line really cut counts: a
    // line that misses everything leaves the layer as it is.
    TOutlineContours collected(true);
    int cuts = 0;
    for (const TContour* c : sources) {
      // Here each contour is cut in its own curve type, on a scratch copy, so the source stays
      // whole for the branch below.
      TContour scratch(c->BezierCurve());
      scratch.Assign(*c);
      TContourMSIManager single(c->BezierCurve(), 0);
      if (single.CutThroughContour(scratch, line) && single.OutlineContours.Count() > 1) {
        collected.AddContours(single.OutlineContours);
        ++cuts;
      } else {
        // Uncut contours are collected too, because ReplaceCutPaths removes every path in cut, not
        // just the divided ones. If one of three paths falls into two pieces, four contours go
        // back.
        collected.AddDuplicateFrom(*c);
      }
    }
    if (cuts > 0) ReplaceCutPaths(elements, cut, collected);
  }
  aLayer->Outline().Changed();
}

void TActionOutlineContourKnifeOperation::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                          TStream& aStreamOut) {
  SwapOutlines(aLayer, aStreamIn, aStreamOut);
}

}  // namespace qm
