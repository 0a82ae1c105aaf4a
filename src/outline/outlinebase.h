#pragma once
// The outline of one glyph layer: its elements in drawing order, the
// TrueType instruction bytes, and four cached bounding boxes in two flavours
// (plain, and flattened with masks, strokes and decorations applied). Most
// geometric work is the element list's; the outline adds the caches, the
// change signal, the counts, the composite questions that need the glyph
// graph, decomposition and the transforms that carry the layer's metrics.
//
// The boxes are computed lazily, all four of a flavour in one pass, and not
// while the owning glyph is loading; an outline without a layer never
// recomputes them.
//
// A copy made with TCloneOutlines::coShare (an export's snapshot and copies)
// and the outline it copies read one element list, shared, until either
// changes it: readers of the outline's own members and ElementsToRead() read
// that list, Elements() takes a copy of it first (or takes it back when no
// other outline reads it any more). The last outline to let it go frees it,
// so either side may be changed or freed first, on any thread. The side that
// copies has new elements from then on: a pointer kept from before reads the
// list as it was, which that outline keeps until it goes.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.changehook.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "outline/outlineelements.h"

namespace qm {

class TBaseGlyphLayer;
class TBaseLayer;
class TComponentBoundCheck;
class TContour;
class TCoordinateList;
class TFontCore;
class TFontMasterReferenceList;
namespace outlineencoding {
struct TRecordBoxes;
}

// The font's italic angle in degrees at a design-space layer (the default
// master's without one); 0 without a font.
double FontItalicAngle(TFontCore* aFont, const TBaseLayer* aLayer);

QM_DECLARE_EXCEPTION(EOutlineBase, Exception)


// The process-wide limits above which an outline is not validated; the main
// window (and every headless entry point) copies them from the application
// settings. They start at 0.
struct TOutlineValidationLimits {
  static int MaxNumberOfPoints;
  static int MaxNumberOfContours;
  static int MaxNumberOfCompositeGlyphMembers;
};

class TDrawCanvas;

// How a copy of an outline takes its elements: copied, or shared with the
// source outline until one of them changes them (the export's snapshot and
// copies, which change few of the outlines they hold).
enum class TCloneOutlines : uint8_t { coCopy, coShare };

class TOutlineBase : public TObjectEx, public IOutlineElementsOwner {
  QM_OBJECTEX(TOutlineBase, EOutlineBase)

 public:
  QM_SLOT_STORE_ALLOCATED(TOutlineBase)
  using TNotifyEvent = TChangeHook<TOutlineBase>;

  // aParent may be null (a free outline: no glyph, no layer, no box updates).
  explicit TOutlineBase(TBaseGlyphLayer* aParent);
  ~TOutlineBase() override;
  TOutlineBase(const TOutlineBase&) = delete;
  TOutlineBase& operator=(const TOutlineBase&) = delete;

  TBaseGlyphLayer* Parent() const { return fParent; }
  // An outline moved to another layer (swap with the background) measures
  // and flattens as part of that layer from then on.
  void SetParent(TBaseGlyphLayer* aParent);
  const TBaseLayer* BaseLayer() const;
  TGlyphCore* Glyph() const;
  // The TrueType instructions, made on first use: most layers, every
  // master of a variable font among them, have none.
  TMemoryStream& InstructionStream();
  // Read only: an empty stream where there are none.
  const TMemoryStream& Instructions() const;
  // Lets an empty instruction stream go, once a reader has filled it.
  void DropEmptyInstructions();
  // The elements, the outline's own: a shared list (CloneFrom with coShare)
  // is copied first, as CloneFrom copies it, unless no other outline reads
  // it any more.
  TOutlineElements& Elements() const {
    TOutlineElements* list = fList.load(std::memory_order_acquire);
    if (list->fReaders.load(std::memory_order_acquire) == 0) [[likely]]
      return *list;
    return OwnElements();
  }
  // The elements to read, without copying a shared list: nothing may change
  // through it (a path or point it hands out may be another outline's too).
  const TOutlineElements& ElementsToRead() const { return ReadList(); }
  // Whether the elements are a shared list (CloneFrom with coShare, on
  // either side), which Elements() copies or takes back.
  bool SharesElements() const { return ReadList().fReaders.load(std::memory_order_acquire) > 0; }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }
  THasOverlap HasOverlap2() const { return fHasOverlap2; }
  void SetHasOverlap2(THasOverlap aValue) { fHasOverlap2 = aValue; }
  TOutlineStates State() const { return fState; }

  // IOutlineElementsOwner
  TGlyphCore* ElementsGlyph() const override { return Glyph(); }
  const TBaseLayer* ElementsBaseLayer() const override { return BaseLayer(); }

  // ---- change and copying
  // Marks both box flavours outdated and calls OnChange.
  void Changed();
  // Empties the instructions and the elements (the list signals each removal).
  void Clear();
  // The elements through their universal form, and the instruction bytes.
  void Assign(const TOutlineBase& aSource);
  // As Assign, with the elements copied directly (connections kept).
  void CopyFromEx(const TOutlineBase& aSource);
  void AssignWithConnections(const TOutlineBase& aSource) { CopyFromEx(aSource); }
  // The elements (TOutlineElements::CloneFrom) and the instructions, as the
  // precise record read back gives them. With coShare, elements that such a
  // copy would give back unchanged (paths alone, neither masks nor strokes,
  // no flags on them or their points) become a list both outlines read until
  // one of them asks Elements(). aSource must not change while it is copied.
  void CloneFrom(const TOutlineBase& aSource, TCloneOutlines aOutlines = TCloneOutlines::coCopy);
  bool IsEmpty() { return GlyphType() == TGlyphType::gtEmpty; }

  // The element list drawn by the renderer; background layers, decorations
  // and colour layers are the layer's business.
  void DrawOnBitmap(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                    const TOutlinePositionScaleTransformData& aData) const;

  // ---- bounding boxes (font units)
  TDoubleRect BoundingBox();
  // BoundingBox's value without computing the other boxes, which stay
  // outdated until asked for.
  TDoubleRect PointBoundingBox();
  TDoubleRect BoundingBoxInk();
  TDoubleRect BoundingBoxOn();
  TDoubleRect BoundingBoxRevSlanted();
  TDoubleRect BoundingBoxFlattened();
  TDoubleRect BoundingBoxInkFlattened();
  TDoubleRect BoundingBoxOnFlattened();
  TDoubleRect BoundingBoxRevSlantedFlattened();
  void UpdateBoundingBoxes();
  void UpdateFlattenedBoundingBoxes();
  bool BoundingBoxesOutdated() const { return fBoundingBoxesOutdated; }
  bool FlattenedBoundingBoxesOutdated() const { return fBoundingBoxesFlattenedOutdated; }
  // Raise EListError for an index beyond the elements (respectively components).
  TDoubleRect ElementVisualBoundingBox(int aIndex) const;
  TDoubleRect GlyphVisualBoundingBox(int Index);
  TDoubleRect GetSkewedBoundingBox(int TheMember, double TheAngle);
  TDoubleRect VisualBoundingBoxSkewedMember(int aMemberIndex, double aAngleX) {
    return GetSkewedBoundingBox(aMemberIndex, aAngleX);
  }
  TDoubleRect VisualBoundingBoxSkewed(double aAngleX);
  bool VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int aIndex, int aCount, double aAngleX);
  // The point box and all four flattened boxes become the given box, both
  // flavours count as current; ink, on-curve and slanted boxes stay.
  void WOFF2ForceBoundingBox(int axMin, int ayMin, int axMax, int ayMax);

  // ---- counts and classification
  int NumberOfPoints();
  int NumberOfContours();
  int NumberOfCompositePoints();
  int NumberOfCompositeContours();
  int NumberOfComponentsElements();
  int NumberOfComponentDepth();
  int SizeOfInstructions() const { return fInstructions ? static_cast<int>(fInstructions->Bytes().size()) : 0; }
  TGlyphType GlyphType();
  bool HasContours();
  bool HasComposites();
  bool HasOutlines();
  // Small enough for validation under the process-wide limits.
  bool AllowValidation();
  QString GetStatusGlyphInfoBasic();

  // ---- composite graph
  // A cycle counts as use.
  bool UsesGlyph(int aGlyphIndex);
  // Appends a component of aGlyph unless it would make a cycle or let some
  // glyph nest past the component bound (asked of aBound when given, which
  // then counts the refusal).
  bool AddGlyphMember(TGlyphCore* aGlyph, TComponentBoundCheck* aBound = nullptr);
  // Adds the masters of the master layers of every component's glyph.
  void CollectMasters(TFontMasterReferenceList& aFontMasters);
  // True when a component's glyph is marked for deletion (or, with
  // aAllMembers, when there is any component); those glyphs' masters join aMasters.
  bool NeedsSimplification(TFontMasterReferenceList& aMasters, bool aAllMembers);
  bool HasComponentsMarkedForDeletion();
  void DecomposeComponentsMarkedForDeletion();
  TInterpolationIssues Compatible(TOutlineBase& aOutline) { return ReadList().Compatible(aOutline.ReadList()); }
  TInterpolationIssuesExtended CompatibleEx(TOutlineBase& aOutline) {
    // The extended check writes its findings into both outlines' contours.
    return Elements().CompatibleEx(aOutline.Elements());
  }
  TGlyphContainerStates HasChangingDependancy() const { return ReadList().HasChangingDependancy(); }
  bool HasChangedDependancy() const { return ReadList().HasChangedDependancy(); }
  bool HasMemberChanges();
  // A shared list holds no components: nothing to connect or fix.
  void InitCompositeConnections() {
    if (!SharesElements()) Elements().InitCompositeConnections();
  }
  void FixAllNotAreXYValues() {
    if (!SharesElements()) Elements().FixAllNotAreXYValues();
  }
  bool ContainsScaledComponent() { return ReadList().ContainsScaledComponent(); }
  void MoveGlyph(TGlyphCore* aGlyph, double aDiffX, double aDiffY);

  // ---- decomposition
  void ConvertToSimple(TOutlineContours& aOutlineContours);
  void ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aOppositeDirection);
  void ConvertToSimple(TOutlineElements& aElements, const TElementSelection& aSelectionIn,
                       TElementSelection& aSelectionOut);
  void Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut);
  // The elements' one-level decomposition of the selected components; the
  // instructions, written for the points as they were, go when one went.
  bool DecomposeSelectedComponents(const TElementSelection& aSelection);
  void Decompose();
  void DecomposeHybrids();
  void FlattenComponents();
  // Every contour starts on the curve; contours of one point go.
  void ForceFirstOnCurve();
  void DeleteSinglePointContours();
  void ForceSupportedComponents(bool aKeepEmptyMembers = false);

  // ---- transformations
  void TransMatrix(const TCM& aMatrix) { TransMatrixFollowing(aMatrix, nullptr); }
  void TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup);
  void MoveOutline(double aDiffX, double aDiffY);
  void ScaleOutline(double aScale);
  void DoTransformScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPoint,
                        const TBaseTransformLookup* aLookup);
  void DoTransformScalePerContour(double aScaleX, double aScaleY, TCornerKind aCornerKind);
  void ChangeThickness(int SizeX, int SizeY);

  // ---- checks and clean-up
  bool CheckContourDirection(TElementSelection& aContoursWrongDirection, TElementSelection& aContoursOverlapping);
  bool CheckDuplicateKnots(TPointSelection& aSelection) { return ReadList().CheckDuplicateKnots(aSelection); }
  bool CheckIntersectingElements(TElementSelection& aIntersectingElements, TElementSelection& aIntersectingComponents,
                                 TCoordinateList* aContoursPoints, TCoordinateList* aComponentsPoints) {
    return Elements().CheckIntersectingElements(aIntersectingElements, aIntersectingComponents, aContoursPoints,
                                                aComponentsPoints);
  }
  bool CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                            bool aAllowOnCurveDiagonals, bool aAllowOffCurveDiagonals,
                            double aMaximumRedundantOnCurvePointDistance,
                            double aMaximumRedundantOffCurvePointDistance) {
    return ReadList().CheckRedundantPoints(aRedundantPoints, aSuspiciousPoints, aAllowOnCurveDiagonals,
                                           aAllowOffCurveDiagonals, aMaximumRedundantOnCurvePointDistance,
                                           aMaximumRedundantOffCurvePointDistance);
  }
  bool CheckDuplicateContours(TElementSelection& aSelection) { return ReadList().CheckDuplicateContours(aSelection); }
  bool CheckDuplicateCompositeGlyphs(TElementSelection& aSelection) {
    return ReadList().CheckDuplicateComponents(aSelection);
  }
  bool CheckEmptyComposites(TElementSelection& aSelection) { return ReadList().CheckEmptyComposites(aSelection); }
  bool CheckScaledComponents(TElementSelection& aSelection) { return ReadList().CheckScaledComponents(&aSelection); }
  bool NeedsAddOnCurveExtremes(TCoordinateList* aOffCurveExtremePoints, bool aLocal);
  bool NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aSelection) {
    return ReadList().NeedsRemoveContoursWithOneAndTwoPoints(aSelection);
  }
  bool IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const {
    return ReadList().IntersectsWithContour(aContour, aIntersectingPoints);
  }
  void OptimizeContours(double aTolerance) { Elements().OptimizeContours(aTolerance); }
  bool RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                             double TheMaximumRedundantOnCurvePointDistance,
                             double TheMaximumRedundantOffCurvePointDistance) {
    return Elements().RemoveRedundantPoints(AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                            TheMaximumRedundantOnCurvePointDistance,
                                            TheMaximumRedundantOffCurvePointDistance);
  }
  bool RemoveDuplicateContours() { return Elements().RemoveDuplicateContours(); }
  bool RemoveDuplicateComponents() { return Elements().RemoveDuplicateComponents(); }
  bool RemoveEmptyComponents() { return Elements().RemoveEmptyComponents(); }
  bool RemoveContoursWithOneAndTwoPoints() { return Elements().RemoveContoursWithOneAndTwoPoints(); }
  bool FixDuplicateKnots() { return Elements().FixDuplicateKnots(); }
  // Duplicate components only when no contour went.
  bool RemoveDuplicateElements();
  bool CorrectContourDirections() { return Elements().CorrectContourDirections(0); }
  // Drops the elements beyond the 16-bit coordinates.
  void ProcessElementsOutOfBounds();
  bool AddOnCurveExtremes(bool Local);
  void AddMissingGlyphOutlines(int TheWidth, int TheHeight, int Thickness);

  // ---- hit tests
  bool PointOnOutline(const TCoordinatePoint& aPos, double aMargin) const {
    return ReadList().PointOnOutline(aPos, aMargin);
  }
  bool PointsInRectangle(const TDoubleRect& aRect, TPointSelection& aSelection) {
    return Elements().PointsInRectangle(aRect, aSelection);
  }
  bool PointsInContour(const TContour& aContour, TPointSelection& aSelection) {
    return Elements().PointsInContour(aContour, aSelection);
  }
  bool ElementsInContour(const TContour& aContour, TElementSelection& aSelection) {
    return Elements().ElementsInContour(aContour, &aSelection, false);
  }
  bool GlyphInContour(const TContour& aContour) { return Elements().ElementsInContour(aContour, nullptr, true); }
  bool HasPointOnOutlineMostLeft(double aYPos, TCoordinatePoint& aPoint) const;
  bool HasPointOnOutlineMostRight(double aYPos, TCoordinatePoint& aPoint) const;
  bool HasPointOnCenterLeftStem(double aYPos, TCoordinatePoint& aPoint) const;
  bool HasPointOnOutlineMostTop(double aXPos, TCoordinatePoint& aPoint) const;
  bool HasPointOnOutlineVertTopBot(double aXPos, TCoordinatePoint& aPoint) const;

  // ---- byte forms
  // The TrueType glyph record at the stream position (nothing when empty);
  // aInternal does not change the record.
  virtual void SaveToStreamTTF(TStream& aStream, bool aHasOverlap, bool aIncludeHinting, bool aInternal);
  void SaveToStreamWoffComposite(TStream& aStream);
  // The record from StartPos, to end at or before EndPos; the caller
  // connects the components (InitCompositeConnections).
  void LoadFromGlyfStream(TStream& aStream, int aGlyphId, int64_t StartPos, int64_t EndPos);
  virtual void SaveToUniversalStream(TStream& aStream) const;
  virtual void LoadFromUniversalStream(TStream& aStream, double aScale);
  void PreciseSaveToStreamEx(TStream& aStream) const;
  // aVersion: the enclosing layer record's.
  void PreciseLoadFromStreamEx(TStream& aStream, int aVersion);
  virtual void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);
  virtual void SaveHintingDataToStream(TStream& aStream) const;
  // Replaces the instructions and signals a change.
  virtual void LoadHintingDataFromStream(TStream& aStream);
  virtual QString ToPath(bool aSingleLine, const QString& aFill);

  // ---- hinting data
  bool HasHintingData() const { return fInstructions && !fInstructions->Bytes().isEmpty(); }
  void RemoveHintingData();
  int64_t HintingDataCopyFrom(TStream& Source, int64_t Count);

 private:
  void HookElements(TOutlineElements& aList) const;
  // An outline lets go of a shared list: the last one frees it.
  static void Release(TOutlineElements* aList);
  void CalcBoundingBoxes();
  void CalcFlattenedBoundingBoxes();
  bool MayUpdateBoxes() const;
  double ItalicAngle() const;
  void CopyPlainToFlattened();
  // Before the plain boxes change while the flattened ones count as current
  // and are the plain ones: the flattened ones keep their values apart.
  void KeepFlattened();
  // The anchors that belong to this outline's layer follow its transforms.
  void TransformLayerAnchors(const TCM& aMatrix);
  void StoreRecordBoxes(const outlineencoding::TRecordBoxes& aBoxes);
  // The composite counts and depth walk down the members, each outline once.
  int CompositeCount(bool aPoints);
  int ComponentDepth();

  // The instructions of aSource's, at position 0, or none.
  void AssignInstructions(const TOutlineBase& aSource);
  // The list read, own or shared.
  const TOutlineElements& ReadList() const { return *fList.load(std::memory_order_acquire); }
  // Elements() for a shared list: a copy, or the list itself when no other
  // outline reads it, made the own list.
  TOutlineElements& OwnElements() const;
  // An empty own list in place of a shared one, for a change that replaces
  // every element.
  void DropShared();
  // aList in place of the own list, which goes.
  void ReplaceOwnList(std::unique_ptr<TOutlineElements> aList);
  // Shares aSource's elements from now on, when a copy would give them back
  // unchanged; false (nothing done) otherwise.
  bool ShareElementsOf(const TOutlineBase& aSource);
  // A shared list this outline no longer reads, kept until the outline goes
  // (or lets go of another): a thread that still reads it through this
  // outline, as a composite's member on another thread, finds it there.
  void Retire(TOutlineElements* aList) const;
  TNotifyEvent fOnChange;
  std::unique_ptr<TMemoryStream> fInstructions;  // null: none
  // The list read: owned (its readers 0), or shared and counted among its
  // readers. Replaced, also from a reader that holds the outline const, by
  // Elements() when shared.
  mutable std::atomic<TOutlineElements*> fList;
  mutable TOutlineElements* fRetired = nullptr;  // counted among its readers
  TBaseGlyphLayer* fParent;
  TDoubleRect fBoundingBoxPoint{};
  TDoubleRect fBoundingBoxInk{};
  TDoubleRect fBoundingBoxOn{};
  TDoubleRect fBoundingBoxRevSlanted{};
  THasOverlap fHasOverlap2 = THasOverlap::hoUnknown;
  bool fBoundingBoxesOutdated = false;
  TOutlineStates fState;
  bool fBoundingBoxesFlattenedOutdated = false;
  // The flattened boxes where they differ from the plain ones (masks,
  // strokes, decorations, a forced box); null where they are the plain ones,
  // as in most outlines.
  struct TFlattenedBoxes {
    TDoubleRect Point{};
    TDoubleRect Ink{};
    TDoubleRect On{};
    TDoubleRect RevSlanted{};
  };
  std::unique_ptr<TFlattenedBoxes> fFlattened;
};

}  // namespace qm
