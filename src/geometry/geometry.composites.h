#pragma once
// Composite members: one placement of another glyph inside a composite
// glyph's outline (the referenced glyph, the TrueType 2x2 transform with its
// offsets, the TrueType composite flags and point-matching numbers, smart
// component coordinates and the placement mode of the automatic positioning),
// the plain list of an outline's members with its interpolation checks, and
// the two small transforms that place an outline on a drawing surface.
//
// The member reaches the glyph it places only through IMemberGlyph, which the
// glyph model implements; geometry never sees glyphs or layers themselves.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.slotstore.h"

namespace qm {

class TBaseLayer;  // a design-space layer; only handed through to the glyph model
class TOutlineContours;

// Which offsets the automatic positioning owns. Stored by ordinal.
enum class TMemberPlacement : uint8_t {
  mpAutomatic,            // both offsets
  mpAutomaticHorizontal,  // offsetX only; the user owns offsetY
  mpManual                // neither
};
QM_ENUM_LAST(TMemberPlacement, mpManual)

// What a composite member needs of the glyph it places.
class IMemberGlyph {
 public:
  // One outline of the glyph at a design-space location (or at smart
  // coordinates), owned by whoever asked for it.
  class TOutlineLayer {
   public:
    virtual ~TOutlineLayer() = default;
    // Appends the layer's outline decomposed into simple contours, each
    // transformed by aMatrix and reversed when aReverse is set.
    virtual void ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aReverse) const = 0;
  };

  virtual ~IMemberGlyph() = default;

  virtual QString GlyphName() const = 0;
  virtual int GlyphIndex() const = 0;
  // Whether this is a document's glyph (the glyph core of outline/ answers
  // true); the member kinds of tests answer false.
  virtual bool IsGlyphCore() const { return false; }
  // The glyph has smart axes.
  virtual bool IsSmartComponent() const = 0;
  // Drops the glyph's cached smart-component interpolators.
  virtual void InvalidateSmartInterpolator() = 0;
  // The glyph's layer at aBaseLayer (interpolated when needed); null when the
  // glyph has none there.
  virtual std::unique_ptr<TOutlineLayer> InstanceNeededEx(const TBaseLayer* aBaseLayer) = 0;
  // The smart instance made from aBase at aSmartCoordinates; null when none
  // could be made.
  virtual std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer& aBase,
                                                               const TVarCoordinates& aSmartCoordinates) = 0;
};

class TCompositeMember {
 public:
  QM_SLOT_STORE_ALLOCATED(TCompositeMember)
  // The identity placement of nothing, AreXYValues set, mpAutomatic.
  TCompositeMember() = default;
  TCompositeMember(const TCompositeMember&) = delete;
  TCompositeMember& operator=(const TCompositeMember&) = delete;

  // Not owned; null while the member is not resolved.
  IMemberGlyph* Glyph() const { return fGlyph; }
  void SetGlyph(IMemberGlyph* aGlyph) { fGlyph = aGlyph; }
  // Also keeps the glyph's index in GlyphIndexOrg.
  void SetGlyphAndIndex(IMemberGlyph* aGlyph);

  // From a stream, until the reference is resolved: sources hold more
  // glyphs than a font, so the whole index.
  uint32_t GlyphIndexOrg = 0;
  bool AreXYValues = true;     // offsets (true) or point numbers to match (false)
  bool UseRound = false;       // ROUND_XY_TO_GRID
  bool UseMetrics = false;     // USE_MY_METRICS
  double xScale = 1;
  double yScale = 1;
  double scale01 = 0;  // x to y
  double scale10 = 0;  // y to x
  double offsetX = 0;
  double offsetY = 0;
  int8_t Match1 = 0;  // point number in the composite built so far
  int8_t Match2 = 0;  // point number in the member's own outline
  bool OverlapCompound = false;
  bool ScaledComponentOffset = false;
  bool UnscaledComponentOffset = false;
  bool OppositeDirection = false;  // reverse the contours when decomposing
  // The TrueType flags above are those a font's glyph record stated, which
  // the export writes as they are; use-my-metrics is worked out anew only
  // for members without them (made here, or reset by the positioning).
  bool FlagsStated = false;

  const TVarCoordinates& SmartCoordinates() const { return fSmartCoordinates; }
  TMemberPlacement Placement() const { return fPlacement; }
  void SetPlacement(TMemberPlacement aValue) { fPlacement = aValue; }

  // [xScale scale10 offsetX; scale01 yScale offsetY; 0 0 1]: a point (x, y)
  // of the referenced glyph lands at (xScale x + scale10 y + offsetX,
  // scale01 x + yScale y + offsetY).
  TCM Matrix() const;
  // Takes entries 0 to 5; the last row is ignored.
  void SetMatrix(const TCM& aMatrix);

  // GlyphIndexOrg, the matrix, OppositeDirection, the smart coordinates and
  // the placement; neither the glyph, the TrueType flags nor the match points.
  void Assign(const TCompositeMember& Source);
  // Assign and the glyph.
  void AssignEx(const TCompositeMember& Source);
  // What Assign leaves: the TrueType flags, the match points and whether a
  // font stated them.
  void AssignFlags(const TCompositeMember& Source);

  bool HasSmartCoordinates() const { return fSmartCoordinates.Count() > 0; }
  // scale01 or scale10 differs from 0 by more than 1e-5.
  bool Is2By2() const;
  bool IsScaled() const;
  // The identity once the offsets are rounded, so offsets up to 0.5 count.
  bool IdentityMatrix() const;
  // The four scale entries within 1e-4.
  bool SameScale(const TCompositeMember& aOther) const;
  // The same glyph object and all nine matrix entries within 1e-7.
  bool Equals(const TCompositeMember& aOther) const;
  // A scale entry that no 2.14 value holds (or that is not a number).
  bool ScaleOutOfBounds() const;
  // Or an offset beyond the 16-bit range once rounded.
  bool OutOfBounds() const;
  bool EngineOwnsX() const;
  bool EngineOwnsY() const;
  // "glyph a, position: (10, 20) rotate: (...)": for display.
  QString Info() const;

  // Copies the values; invalidates the smart interpolators of a smart
  // referenced glyph, whose instances depend on them.
  void SetSmartCoordinates(const TVarCoordinates& aCoordinates);
  void Move(double aDiffX, double aDiffY);
  // The identity matrix, UseMetrics off (no longer as a font stated it).
  void Reset();
  // Clears what the automatic positioning owns before it recomputes it;
  // use-my-metrics, when it is cleared, is no longer as a font stated it.
  void ResetPlacement();
  // Both offsets to whole units, halves to even. aDecimals is not used:
  // component offsets are whole units in every font format.
  void RoundOffset();
  void RoundOffsetEx(int aDecimals);
  // The member placed in a transformed glyph space: aMatrix x Matrix.
  void TransMatrix(const TCM& aMatrix);
  // The same, but xScale and yScale keep their values: the glyph is scaled,
  // its components only move.
  void TransMatrixEx(const TCM& aMatrix);
  // aMatrix x Matrix x inverse(aBaseMatrix); plain TransMatrix when the base
  // cannot be inverted.
  void TransMatrixFollowingBase(const TCM& aMatrix, const TCM& aBaseMatrix);

  // Appends the member's contours at aBaseLayer (at its smart coordinates for
  // a smart component), transformed and reversed as the member says. An
  // unresolved member, or a glyph without a layer there, adds nothing.
  void ConvertCompositeIndexToSimpleEx(TOutlineContours& aOutlineContours, const TBaseLayer* aBaseLayer) const;

  // The project form: UInt32 glyph index, the nine matrix Doubles, the
  // direction byte, the smart coordinates (version 11 on) and the placement
  // byte (version 24 on). An unresolved member writes GlyphIndexOrg.
  void SaveToStreamEx(TStream& aStream) const;
  void LoadFromStreamEx(TStream& aStream, uint32_t aVersion);
  // The same with the glyph's name (UInt32 count of UTF-16 units, then the
  // units) in place of its index; an unresolved member writes an empty name.
  void SaveToStreamUniversal(TStream& aStream) const;
  // Reads the universal form and answers the name for the caller to resolve;
  // the glyph reference is left as it was.
  QString LoadFromStreamUniversal(TStream& aStream, uint32_t aVersion);
  // The legacy outline form; nothing writes it any more.
  void LoadFromStream(TStream& StreamData);

  // The placement and smart-coordinate versions of the project form.
  static constexpr uint32_t kSmartCoordinatesVersion = 11;
  static constexpr uint32_t kPlacementVersion = 24;

 private:
  void SaveTail(TStream& aStream) const;
  void LoadTail(TStream& aStream, uint32_t aVersion);

  IMemberGlyph* fGlyph = nullptr;
  TVarCoordinates fSmartCoordinates;
  TMemberPlacement fPlacement = TMemberPlacement::mpAutomatic;
};

// The members of one outline; owns none of them (each belongs to its
// component element).
class TOutlineComponents {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  TCompositeMember* Items(int aIndex) const;
  TCompositeMember* operator[](int aIndex) const { return Items(aIndex); }
  void Add(TCompositeMember* aMember) { fItems.push_back(aMember); }
  void Clear() { fItems.clear(); }

  // The first failing test: counts, glyphs index by index, then scales.
  TInterpolationIssues Compatible(const TOutlineComponents& aOutlineComponents) const;
  // Members of the same glyph that changed places between the two outlines.
  // A shorter other list raises EListError.
  TInterpolationIssuesExtended CompatibleExtended(const TOutlineComponents& aOutlineComponents) const;
  void ResetUseMyMetrics();

 private:
  std::vector<TCompositeMember*> fItems;
};

// Where and how large a layer's outline is drawn on a surface.
struct TOutlinePositionScaleTransformData {
  const TBaseLayer* Layer = nullptr;  // not owned
  TPointF Origin;                     // where the glyph origin lands
  double Scale = 1;                   // surface units per font unit

  // A glyph point (x, y) lands at (Origin.X + Scale x, Origin.Y - Scale y):
  // y grows downwards on the surface.
  TCM Matrix() const;
};

// The affine transform of the point in Doubles, then each coordinate as a Single.
TPointF MatrixTransformPointF(const TCoordinatePoint& aPoint, const TCM& aMatrix);

}  // namespace qm
