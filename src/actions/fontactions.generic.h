#pragma once
// The outline edits of one layer whose undo record is the whole outline from
// before the change (TActionOutlineGeneric, which reads its own kind to know
// what to do), and the small background, mask and stroke classes.
#include <vector>

#include "actions/fontactions.outline.h"
#include "glyphtools/transform/roundcornersunit.h"

namespace qm {

class TOutlinePath;

class TActionOutlineGeneric : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineGeneric, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  int32_t RoundCornerRadius = 0;
  TRoundCornerScope RoundCornerScope = TRoundCornerScope::rcsOuter;
  int32_t RoundCornerMaxAngle = 170;
  bool RoundCornerAbsorb = false;

  TAutoSelect GetAutoSelectAll() const override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  // Round corners are planned once on the default master and applied to
  // every master, so compatible masters are rounded alike; a join at two
  // points cuts on the side the default master chooses, so they stay alike.
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void RunOperation(TGlyphLayerNew* aLayer);
  void JoinContours(TGlyphLayerNew* aLayer);
  // Which neighbours a two-point join cuts: 0 none, 1 those after the first
  // point, 2 those before it.
  int JoinSide(TGlyphLayerNew* aLayer) const;
  void SplitContours(TGlyphLayerNew* aLayer);
  void BreakAtSelectedPoint(TGlyphLayerNew* aLayer);
  void SplitSelfIntersectingContours(TGlyphLayerNew* aLayer);
  void AddOverlap(TGlyphLayerNew* aLayer);
  void CorrectContourDirections(TGlyphLayerNew* aLayer);
  TRoundCornerOptions RoundCornerOptions() const;
  void MakeRoundPlans(TGlyphLayerNew* aLayer);
  void RoundCorners(TGlyphLayerNew* aLayer);

  std::vector<TContourCornerPlan> fRoundPlans;
  bool fRoundPlansReady = false;
  // -1 while each layer chooses its own side.
  int fJoinSide = -1;
  std::vector<TAbsorbSet> fRoundAbsorbSets;
};

class TActionOutlineSwapWithBackground : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineSwapWithBackground, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// Clear (112), add to (113) and set as (114) the background.
class TActionOutlineBackgroundGeneric : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineBackgroundGeneric, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;
  // Clear Background: only a layer with a background that holds something.
  void PrepareGlyph(TGlyphContainer* aGlyph) override;
  void PrepareLayer(TGlyphLayerNew* aLayer) override;
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// Set (116), clear (117) and toggle (118) the mask flag of the selected elements.
class TActionOutlineMaskGeneric : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineMaskGeneric, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// Set (119), clear (120) and toggle (121) the stroke of the selected elements.
class TActionOutlineStrokeGeneric : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineStrokeGeneric, Exception)

 public:
  static constexpr double kDefaultStrokeWidth = 50;
  using TActionOutlineBase::TActionOutlineBase;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

}  // namespace qm
