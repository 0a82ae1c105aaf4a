#pragma once
// Path decorations turned into outline points: corner pieces spliced in at
// their node, caps replacing an open path's end (or added as closed paths on
// stroked paths), segment pieces replacing the segment that leaves a node.
// The same placement gives the editor's hit contours without changing the
// layer, and keeps caps on the right nodes when strokes are expanded.
//
// A decoration glyph's anchors "origin", "left", "right", "node1", "node2"
// and "width" steer the placement; they are read from the glyph's base-side
// anchor set of the class of that name (the mark side when it has none).
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseLayer;
class TContour;
class TGlyphCore;
class TGlyphLayerNew;
class TLayerInstance;
class TPathDecoration;

struct TDecomposedPointV2 {
  TCoordinatePoint Coordinate;
  bool OnCurve = true;
};
using TDecomposedPointsV2 = std::vector<TDecomposedPointV2>;

struct TDecorationHitContourV2 {
  int32_t ContourIndex = -1;  // the host path's element index
  int32_t NodeIndex = -1;
  QString GlyphName;
  std::unique_ptr<TContour> Contour;  // open, the host's curve kind
};

class TDecorationHitContoursV2 {
 public:
  TDecorationHitContoursV2();
  ~TDecorationHitContoursV2();
  TDecorationHitContoursV2(const TDecorationHitContoursV2&) = delete;
  TDecorationHitContoursV2& operator=(const TDecorationHitContoursV2&) = delete;

  int32_t Count() const { return int32_t(fItems.size()); }
  const TDecorationHitContourV2& Items(int32_t aIndex) const;
  void Add(int32_t aContourIndex, int32_t aNodeIndex, const QString& aGlyphName, std::unique_ptr<TContour> aContour);
  // Frees every contour.
  void Clear();

 private:
  std::vector<TDecorationHitContourV2> fItems;
};

// A cap on a stroked path, remembered before the stroke is expanded.
struct TCapReindexInfo {
  TPathDecoration* Decoration = nullptr;  // not owned
  int32_t HostElementIndex = -1;
  TCoordinatePoint HostEndpoint;
  double HostTangentX = 0, HostTangentY = 0;
  double StrokeWidth = 0, StrokeHeight = 0;
  int32_t StrokePos = 0;
  bool IsStart = false;
};

// A cap taken off a stroked path before expansion, to be woven into the
// expanded outline afterwards. The context owns the decoration (taken out of
// the layer's list) and the cap layer's instance.
struct TCapWeaveContext {
  TCapWeaveContext();
  ~TCapWeaveContext();
  TCapWeaveContext(TCapWeaveContext&&) noexcept;
  TCapWeaveContext& operator=(TCapWeaveContext&&) noexcept;

  int32_t HostElementIndex = -1;
  bool IsStartCap = false;
  TCoordinatePoint HostEndpoint;
  double HostTangentX = 0, HostTangentY = 0;
  double StrokeWidth = 0, StrokeHeight = 0;
  int32_t StrokePos = 0;
  TGlyphLayerNew* CapLayer = nullptr;  // the instance's layer or the glyph's own
  std::unique_ptr<TLayerInstance> CapInstance;
  const TBaseLayer* HostBaseLayer = nullptr;
  std::unique_ptr<TPathDecoration> Decoration;
};

class TPathDecorationDecomposerV2 {
 public:
  // One decoration's glyph, the layer its pieces come from and the instance
  // that layer may live in.
  struct TDecorationWork {
    TDecorationWork();
    ~TDecorationWork();
    TDecorationWork(TDecorationWork&&) noexcept;
    TDecorationWork& operator=(TDecorationWork&&) noexcept;

    TPathDecoration* Decoration = nullptr;  // not owned
    TGlyphCore* Glyph = nullptr;       // not owned
    TGlyphLayerNew* Layer = nullptr;        // the instance's layer or the glyph's own
    std::unique_ptr<TLayerInstance> Instance;
    const TBaseLayer* HostBaseLayer = nullptr;
  };
  struct TCornerWork : TDecorationWork {
    bool HostNeighborsValid = false;
    TCoordinatePoint HostTargetPt, HostPrevPt, HostNextPt;
  };
  using TCapWork = TDecorationWork;
  using TSegmentWork = TDecorationWork;
  struct TCollectedWork {
    std::vector<TCornerWork> Corners;
    std::vector<TCapWork> Caps;
    std::vector<TSegmentWork> Segments;
    bool Empty() const { return Corners.empty() && Caps.empty() && Segments.empty(); }
  };

  // Replaces the decorations of the layer by outline points. Decorations
  // that could not be placed (no glyph, layer, node or piece) stay in the
  // list; the placed ones are removed.
  static void DecomposeLayer(TGlyphLayerNew& aLayer);
  // One open contour per placed piece; the layer is not changed.
  static void ComputeHitContours(TGlyphLayerNew& aLayer, TDecorationHitContoursV2& aResults);
  // The corner decoration at that node; false (nothing changed) when there
  // is none or it gives no piece.
  static bool DecomposeCornerAt(TGlyphLayerNew& aLayer, int32_t aContourIndex, int32_t aNodeIndex);

  // Around a stroke expansion: the caps of stroked paths are bound again to
  // the expanded outline's point at their stroke end.
  static std::vector<TCapReindexInfo> CaptureCapsForReindex(TGlyphLayerNew& aLayer);
  static void UpdateCapIndicesAfterExpansion(TGlyphLayerNew& aLayer, const std::vector<TCapReindexInfo>& aInfo);

  // The cap-weaving alternative: butt ends for the expansion, the caps
  // woven into the expanded outline afterwards.
  static std::vector<TCapWeaveContext> PrepareLayerForStrokeExpansion(TGlyphLayerNew& aLayer);
  static void WeaveStrokedCaps(TGlyphLayerNew& aLayer, std::vector<TCapWeaveContext>& aContexts);
  static void FreeCapWeaveContexts(std::vector<TCapWeaveContext>& aContexts);

  // The two side points of a stroke end at E, t pointing into the path.
  static void ComputeCapSidePoints(const TCoordinatePoint& aE, const TCoordinatePoint& aT, bool aIsStart,
                                   double aWidth, double aHeight, int32_t aPos, TCoordinatePoint& aS1,
                                   TCoordinatePoint& aS2);

  // The pieces of one decoration (exposed for the editor and the tests).
  static TDecomposedPointsV2 DecomposeCorner(const TCornerWork& aWork, const TContour& aHost, int32_t aNodeIndex,
                                             bool aWrongWay);
  static std::vector<TDecomposedPointsV2> DecomposeCap(const TDecorationWork& aWork, const TContour& aHost,
                                                       int32_t aNodeIndex, bool aStroked, double aWidth,
                                                       double aHeight, int32_t aPos);
  static TDecomposedPointsV2 DecomposeSegment(const TDecorationWork& aWork, const TContour& aHost,
                                              int32_t aNodeIndex);

 private:
  static TCollectedWork CollectDecorationWork(TGlyphLayerNew& aLayer);
  static bool FindWork(TGlyphLayerNew& aLayer, TPathDecoration* aDecoration, TDecorationWork& aWork);
};

}  // namespace qm
