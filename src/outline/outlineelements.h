#pragma once
// The elements of a layer's outline and the list that owns them.
//
// An element is a path, which owns one contour and may carry stroke
// attributes, or a component, which owns one composite member placing another
// glyph of the font. The list keeps them in drawing order (positions are the
// element indexes that selections and undo records use), two cached views of
// its contours and members, and the element part of every stream form.
//
// The list's parent is the outline that owns it; the list reaches the glyph
// and the design-space layer through IOutlineElementsOwner, which that
// outline implements. A list without such a parent (a temporary list) has no
// glyph and no layer.
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.changehook.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/geometry.selections.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.movepoints.h"
#include "outline/strokeattrs.h"

namespace qm {

class TBaseLayer;
class TCoordinateList;
struct TStrokeExpansionEntry;
class TContourPairs;
class TGlyphCore;
class TOutlineElements;
class TOutlinePath;
class TOutlineComponent;

QM_DECLARE_EXCEPTION(EOutlineElementError, Exception)

enum class TElementType : uint8_t { etPath, etComponent };
QM_ENUM_LAST(TElementType, etComponent)
using TElementTypes = TEnumSet<TElementType>;

enum class TElementFlag : uint8_t { efSelected, efMarkedForDeletion };
QM_ENUM_LAST(TElementFlag, efMarkedForDeletion)
using TElementFlags = TEnumSet<TElementFlag>;

// What an element list asks of the outline that owns it.
class IOutlineElementsOwner {
 public:
  virtual ~IOutlineElementsOwner() = default;
  // The glyph of the owning layer; null when there is none.
  virtual TGlyphCore* ElementsGlyph() const = 0;
  // The design-space layer of the owning layer; null when there is none.
  virtual const TBaseLayer* ElementsBaseLayer() const = 0;
};

// Tells whether a member follows a base component that was transformed.
class TBaseTransformLookup {
 public:
  virtual ~TBaseTransformLookup() = default;
  // True and the base matrix when aMember follows a base component.
  virtual bool Lookup(const TCompositeMember& aMember, TCM& aBaseMatrix) const = 0;
};

// An element's stroke attributes. Nearly every element has the default
// ones, so the element holds only a pointer, null for the default; once an
// element is given others their room is kept, so a reference to them stays
// good. A path's stroke expansion is kept in the same room: only a stroked
// path has one, so the path itself carries no pointer for it. A copy takes
// the attributes alone.
class TElementStrokeAttrs {
 public:
  TElementStrokeAttrs() = default;
  TElementStrokeAttrs(const TElementStrokeAttrs& aSource) { *this = aSource.Get(); }
  TElementStrokeAttrs& operator=(const TElementStrokeAttrs& aSource) { return *this = aSource.Get(); }
  TElementStrokeAttrs& operator=(const TStrokeAttrs& aValue);

  const TStrokeAttrs& Get() const { return fRoom ? fRoom->Attrs : kDefault; }
  operator const TStrokeAttrs&() const { return Get(); }
  bool IsStroked() const { return fRoom && fRoom->Attrs.IsStroked(); }

 private:
  friend class TOutlinePath;
  struct TRoom {
    TStrokeAttrs Attrs;
    std::shared_ptr<const TStrokeExpansionEntry> Expansion;
  };
  // A cache: written also through a const element.
  const TStrokeExpansionEntry* Expansion() const { return fRoom ? fRoom->Expansion.get() : nullptr; }
  void KeepExpansion(std::shared_ptr<const TStrokeExpansionEntry> aEntry) const {
    if (fRoom) fRoom->Expansion = std::move(aEntry);
  }
  void ResetExpansion() const { KeepExpansion(nullptr); }

  static constexpr TStrokeAttrs kDefault{};
  std::unique_ptr<TRoom> fRoom;
};

class TOutlineElement : public TObjectEx {
  QM_OBJECTEX(TOutlineElement, EOutlineElementError)

 public:
  QM_SLOT_STORE_ALLOCATED(TOutlineElement)
  explicit TOutlineElement(TOutlineElements* aParent);
  ~TOutlineElement() override = default;
  TOutlineElement(const TOutlineElement&) = delete;
  TOutlineElement& operator=(const TOutlineElement&) = delete;

  TElementFlags Flags;

  TOutlineElements* Parent() const { return fParent; }
  // The position as of the list's last ForceValidIndexes.
  int ElementIndex() const { return fElementIndex; }
  TElementType ElementType() const { return GetElementType(); }
  bool Selected() const { return GetSelected(); }
  bool Mask() const { return fMask; }
  // Signals only a real change.
  void SetMask(bool Value);
  const TStrokeAttrs& StrokeAttrs() const { return fStrokeAttrs.Get(); }
  // Always signals.
  void SetStrokeAttrs(const TStrokeAttrs& Value);
  bool IsStroked() const { return fStrokeAttrs.IsStroked(); }

  TOutlinePath* AsPath();
  const TOutlinePath* AsPath() const;
  TOutlineComponent* AsComponent();
  const TOutlineComponent* AsComponent() const;

  // Flag edits signal nothing.
  void MarkSelected() { Flags.Include(TElementFlag::efSelected); }
  void MarkForDeletion() { Flags.Include(TElementFlag::efMarkedForDeletion); }
  void ClearFlags() { Flags.Clear(); }
  bool GetSelected() const { return Flags.Contains(TElementFlag::efSelected); }

  void MoveElement(double aX, double aY);
  // The design-space layer of the outline that owns the element's list.
  const TBaseLayer* GetBaseLayer() const;

  virtual TElementType GetElementType() const = 0;
  virtual void Changed() = 0;
  // The component's decomposition for the list's geometric queries.
  virtual void BuildDecomposed() {}
  virtual void FreeDecomposed() {}

  virtual void LoadFromStream(TStream& aStream, uint32_t aVersion) = 0;
  virtual void SaveToStream(TStream& aStream) const = 0;
  virtual void SaveToStreamUniversal(TStream& aStream) const = 0;
  // Appends the element's lines of a .glif outline.
  virtual void ExportToUFO(QStringList& aOutput) const = 0;
  // Appends the element as plain paths.
  virtual void CopyDecomposed(TOutlineElements& aDest) const = 0;
  // Appends the element as plain contours (strokes not expanded).
  virtual void CopyDecomposed(TOutlineContours& aDest) const = 0;
  virtual void TransMatrix(const TCM& aMatrix) = 0;
  virtual void TransMatrixEx(const TCM& aMatrix) = 0;
  virtual void TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup);
  virtual void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) = 0;
  virtual void OptimizeContour(double aTolerance) = 0;
  virtual void ChangeContourDirection() = 0;
  virtual void RoundCoordinates() = 0;
  virtual void RoundCoordinatesEx(int aDecimals) = 0;
  virtual void ToggleOpenContour() = 0;
  // Closed contours go to aPathDataClosed (closed), open ones to aPathDataOpen.
  virtual void AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                         const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const = 0;
  virtual bool ElementInContour(const TContour& aContour) const = 0;
  // The contour hit at the point (the innermost one of a component), or null.
  virtual const TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const = 0;
  virtual bool IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const = 0;
  virtual bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const = 0;
  virtual bool CompatibleBasic(const TOutlineElement& aElement) const = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsInvalid() const = 0;
  virtual TDoubleRect VisualBoundingBox() const = 0;
  virtual bool IsEqual(const TOutlineElement& aElement) const = 0;
  virtual bool OutOfBounds() const = 0;

  // The fields every element form ends with: mask (from version 18), then
  // the stroked flag and, when stroked, the stroke attributes (from 19).
  void SaveCommonToStream(TStream& aStream) const;
  void LoadCommonFromStream(TStream& aStream, uint32_t aVersion);
  static void SkipCommonInStream(TStream& aStream, uint32_t aVersion);

  static constexpr uint32_t kMaskVersion = 18;
  static constexpr uint32_t kStrokeVersion = 19;
  static constexpr uint32_t kUniversalVersion = 31;

 protected:
  // Appends the paths of a decomposed list (contour, mask, or aMask, and
  // stroke attributes) to aDest.
  static void CopyPieces(const TOutlineElements& aPieces, TOutlineElements& aDest, bool aMask);

  bool fMask = false;
  TElementStrokeAttrs fStrokeAttrs;
  TOutlineElements* fParent;
  int fElementIndex = -1;
  int fRevertIndex = 0;

  friend class TOutlineElements;
  friend class TOutlinePath;
  friend class TOutlineComponent;
};

class TOutlinePath : public TOutlineElement {
  QM_OBJECTEX(TOutlinePath, EOutlineElementError)

 public:
  // Takes ownership of the contour.
  TOutlinePath(TOutlineElements* aParent, std::unique_ptr<TContour> aContour);
  TOutlinePath(TOutlineElements* aParent, TBezierCurve aBezierCurve);
  ~TOutlinePath() override;

  TContour& Contour() const { return *fContour; }

  // The outline contours of the stroked path, held by the path; null when
  // the path is not stroked. The expansion is keyed by what it is made of
  // (points, open or closed, curve kind, stroke attributes, the thread's
  // keep-overlaps mode), so it is right after any change, also one that
  // bypasses Changed, and copies and restored paths of the same shape share
  // one expansion. Expansions under a stroke schedule are the path's own.
  const TOutlineContours* GetExpandedContours() const;
  void InvalidateCachedExpansion() { fStrokeAttrs.ResetExpansion(); }
  bool HasCachedExpansion() const { return CachedExpansion() != nullptr; }
  // The keep-overlaps mode the cache was built under.
  bool CachedExpansionKeepOverlaps() const;

  TElementType GetElementType() const override { return TElementType::etPath; }
  void Changed() override;
  void LoadFromStream(TStream& aStream, uint32_t aVersion) override;
  void SaveToStream(TStream& aStream) const override;
  void SaveToStreamUniversal(TStream& aStream) const override;
  void ExportToUFO(QStringList& aOutput) const override;
  void CopyDecomposed(TOutlineElements& aDest) const override;
  void CopyDecomposed(TOutlineContours& aDest) const override;
  void TransMatrix(const TCM& aMatrix) override;
  void TransMatrixEx(const TCM& aMatrix) override;
  void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) override;
  void OptimizeContour(double aTolerance) override;
  void ChangeContourDirection() override;
  void RoundCoordinates() override;
  void RoundCoordinatesEx(int aDecimals) override;
  void ToggleOpenContour() override;
  void AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                 const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const override;
  bool ElementInContour(const TContour& aContour) const override;
  const TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const override;
  bool IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const override;
  bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const override;
  bool CompatibleBasic(const TOutlineElement& aElement) const override;
  bool IsEmpty() const override;
  bool IsInvalid() const override;
  TDoubleRect VisualBoundingBox() const override;
  bool IsEqual(const TOutlineElement& aElement) const override;
  bool OutOfBounds() const override;

 private:
  const TStrokeExpansionEntry* CachedExpansion() const { return fStrokeAttrs.Expansion(); }

  std::unique_ptr<TContour> fContour;
};

class TOutlineComponent : public TOutlineElement {
  QM_OBJECTEX(TOutlineComponent, EOutlineElementError)

 public:
  explicit TOutlineComponent(TOutlineElements* aParent);
  ~TOutlineComponent() override;

  TCompositeMember& Component() const { return *fCompositeMember; }
  // The decomposition of the running list query; null outside one.
  const TOutlineElements* Decomposed() const { return fDecomposed.get(); }

  TElementType GetElementType() const override { return TElementType::etComponent; }
  void Changed() override;
  void BuildDecomposed() override;
  void FreeDecomposed() override;
  void LoadFromStream(TStream& aStream, uint32_t aVersion) override;
  void SaveToStream(TStream& aStream) const override;
  void SaveToStreamUniversal(TStream& aStream) const override;
  void ExportToUFO(QStringList& aOutput) const override;
  void CopyDecomposed(TOutlineElements& aDest) const override;
  void CopyDecomposed(TOutlineContours& aDest) const override;
  void TransMatrix(const TCM& aMatrix) override;
  void TransMatrixEx(const TCM& aMatrix) override;
  void TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup) override;
  void SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) override;
  void OptimizeContour(double aTolerance) override;
  void ChangeContourDirection() override;
  void RoundCoordinates() override;
  void RoundCoordinatesEx(int aDecimals) override;
  void ToggleOpenContour() override;
  void AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                 const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const override;
  bool ElementInContour(const TContour& aContour) const override;
  const TContour* PointInElement(const TCoordinatePoint& aPoint, double aMargin) const override;
  bool IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const override;
  bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const override;
  bool CompatibleBasic(const TOutlineElement& aElement) const override;
  bool IsEmpty() const override;
  bool IsInvalid() const override;
  TDoubleRect VisualBoundingBox() const override;
  bool IsEqual(const TOutlineElement& aElement) const override;
  bool OutOfBounds() const override;

 private:
  // A decomposition made for one question, owned by the caller.
  std::unique_ptr<TOutlineElements> MakeDecomposed() const;

  std::unique_ptr<TCompositeMember> fCompositeMember;
  std::unique_ptr<TOutlineElements> fDecomposed;
};

// Counts of a selection by element kind.
struct TElementSelectionInfo {
  int SelectedComponents = 0;
  int SelectedContours = 0;
  void Init() { SelectedComponents = SelectedContours = 0; }
};

struct TBestPointOptions {
  bool PreferSelected = false;
  bool PreferOnCurve = false;
  bool IgnoreOffCurve = false;
};

class TOutlineElements : public TObjectEx {
  QM_OBJECTEX(TOutlineElements, EOutlineElementError)

 public:
  QM_SLOT_STORE_ALLOCATED(TOutlineElements)
  using TNotifyEvent = TChangeHook<TOutlineElements>;
  // What DoContourAction runs on every path (the font options have another
  // enumeration of this name).
  enum class TContourAction : uint8_t { caExtendCorners, caSingleStroke, caDoubleStroke, caInitFlags };

  // aParent: the owning outline (an IOutlineElementsOwner), or null.
  explicit TOutlineElements(TObjectEx* aParent);
  ~TOutlineElements() override;
  TOutlineElements(const TOutlineElements&) = delete;
  TOutlineElements& operator=(const TOutlineElements&) = delete;

  // Null while the list is shared (below).
  TObjectEx* Parent() const { return fParent.load(std::memory_order_relaxed); }
  int LastLoadRejectedCount() const { return fLastLoadRejectedCount; }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent aEvent) { fOnChange = std::move(aEvent); }
  // The views, rebuilt when invalid (a cache: also of a list held const).
  const TOutlineContours& OutlineContours() const;
  const TOutlineComponents& OutlineComponents() const;
  const TOutlineContours& GetOutlineContours() const { return OutlineContours(); }
  const TOutlineComponents& GetOutlineComponents() const { return OutlineComponents(); }

  // The glyph and layer of the owning outline; null for a free list.
  TGlyphCore* Glyph() const;
  const TBaseLayer* GetBaseLayer() const;

  // The generic list.
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Room for aCount elements in all, for a reader that knows how many come.
  void Reserve(int aCount) {
    if (aCount > 0) fItems.reserve(static_cast<size_t>(aCount));
  }
  // The components among the elements, kept on every change of the list:
  // the walks that ask only whether a list has members need not visit the
  // elements of a list of paths.
  int ComponentCount() const { return fComponentCount; }
  bool HasComponents() const { return fComponentCount > 0; }
  // Index checked; raises EListError.
  TOutlineElement* Items(int aIndex) const;
  TOutlineElement* operator[](int aIndex) const { return Items(aIndex); }
  // The elements' vector comes from the slot store: every layer has one.
  using TItemVector = std::vector<TOutlineElement*, TSlotAllocator<TOutlineElement*>>;
  TItemVector::const_iterator begin() const { return fItems.begin(); }
  TItemVector::const_iterator end() const { return fItems.end(); }
  int IndexOf(const TOutlineElement* aElement) const;
  // Frees the element.
  void Delete(int aIndex);
  void Clear();
  // Takes the element out without freeing it.
  std::unique_ptr<TOutlineElement> Extract(int aIndex);
  // Moves and exchanges send no change signal.
  void Move(int aCurIndex, int aNewIndex);
  void Exchange(int aIndex1, int aIndex2);

  // Views and change signal.
  void Changed();
  void ValidateLists() const;

  // Creating and inserting.
  TOutlinePath* AddPath(std::unique_ptr<TContour> aContour);
  TOutlinePath* AddPath(TBezierCurve aBezierCurve);
  TOutlineComponent* AddComponent();
  TOutlinePath* InsertPath(int aIndex, TBezierCurve aBezierCurve);
  TOutlineComponent* InsertComponent(int aIndex);
  void AddContours(const TOutlineContours& aOutlineContours);
  // A copy of an element of any list or font; null for a component whose
  // glyph this font lacks or whose glyph uses this list's glyph.
  TOutlineElement* AddElement(const TOutlineElement& aElement);
  void AddElements(const TOutlineElements& aElements);
  void AddComponents(const TOutlineElements& aSrc);
  void SyncComponentsFrom(const TOutlineElements& aSrc);
  void Assign(const TOutlineElements& aSource);
  void AssignUniversal(const TOutlineElements& aSource);
  // The elements of a list of another font with the same glyph order, as
  // reading aSource's project form back gives them: new nodes without flags,
  // components naming this font's glyph at their glyph's index and keeping
  // the placement the form holds and the TrueType flags (which it does
  // not), strokes without their miter limit.
  void CloneFrom(const TOutlineElements& aSource);

  void DeleteElementsOfType(TElementType aElementType);
  void ClearComponents() { DeleteElementsOfType(TElementType::etComponent); }
  void ClearPaths() { DeleteElementsOfType(TElementType::etPath); }

  // Access by index.
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  bool ElementAsPath(int aElementIndex, TOutlinePath*& aElement) const;
  bool ElementAsComponent(int aElementIndex, TOutlineComponent*& aElement) const;
  bool GetNode(int aElementIndex, int aPointIndex, TTrueTypePoint*& aNode) const;
  bool GetNode(const TPointSelectionItem& aItem, TTrueTypePoint*& aNode) const;
  // By running point number over all paths in element order.
  bool GetNode(int aPointIndex, TTrueTypePoint*& aNode) const;

  // Finding.
  int FindFirst(const QString& aGlyphName) const;
  int FindLast(const QString& aGlyphName) const;
  bool FindFirstPath(TOutlinePath*& aElement);
  bool FindFirstComponent(TOutlineComponent*& aElement);
  // The element index answered names the element also after structural
  // edits: the indexes are made valid first.
  bool FindPointByNodeId(int64_t aNodeId, int& aElementIndex, int& aPointIndex, TTrueTypePoint*& aNode);
  bool BestPointInRectangle(const TDoubleRect& aRect, const TPointSelection* aPreferredSelection,
                            const TBestPointOptions& aOptions, int& aElementIndex, int& aPointIndex,
                            TTrueTypePoint*& aNode);

  // Order and indexes.
  void ForceValidIndexes();
  void MoveEx(int CurIndex, int NewIndex);
  void SaveIndexesToStream(TStream& aStream) const;
  void RestoreIndexesFromStream(TStream& aStream);
  void SortByRevertIndex();

  // Geometry over the list.
  void BuildDecomposedCaches();
  void FreeDecomposedCaches();
  void AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                 const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const;
  TBoundingRects CalcBoundings(double aAngle) const;
  // CalcBoundings' point box alone.
  TDoubleRect CalcPointBounding() const;
  TInterpolationIssues Compatible(const TOutlineElements& aElements) const;
  TInterpolationIssuesExtended CompatibleEx(TOutlineElements& aElements);

  // Streams.
  void SaveToStreamEx(TStream& aStream) const;
  void LoadFromStreamEx(TStream& aStream, uint32_t aVersion);
  void SaveElementToStream(TStream& aStream, int aIndex) const;
  void LoadElementFromStream(TStream& aStream, int aIndex, uint32_t aVersion);
  void SaveToStreamUniversal(TStream& aStream) const;
  void LoadFromStreamUniversal(TStream& aStream);
  void SaveElementToStreamUniversal(TStream& aStream, int aIndex) const;
  void LoadElementFromStreamUniversal(TStream& aStream);
  void SaveMaskFlagsToStream(TStream& aStream) const;
  void LoadMaskFlagsFromStream(TStream& aStream);
  void SaveStrokeAttrsToStream(TStream& aStream) const;
  void LoadStrokeAttrsFromStream(TStream& aStream);
  // The .glif lines of every element in order.
  void ExportToUFO(QStringList& aOutput) const;

  // Composite connections and dependencies.
  void InitCompositeConnections();
  bool HasChangedDependancy() const;
  TGlyphContainerStates HasChangingDependancy() const;
  bool HasMemberChanges();
  bool ContainsMarkedComponent() const;
  bool ContainsScaledComponent() const { return CheckScaledComponents(nullptr); }

  // Checks (Part of the validation): true when they found something.
  bool CheckContourDirection(TElementSelection& aContoursWrongDirection, TElementSelection& aContoursOverlapping);
  bool CheckDuplicateElements(TElementSelection& aSelection, TElementTypes aElementTypes) const;
  bool CheckDuplicateContours(TElementSelection& aSelection) const;
  bool CheckDuplicateComponents(TElementSelection& aSelection) const;
  bool CheckDuplicateKnots(TPointSelection& aDuplicateKnots) const;
  bool CheckEmptyComposites(TElementSelection& aSelection) const;
  bool CheckIntersectingElements(TElementSelection& aIntersectingElements, TElementSelection& aIntersectingComponents,
                                 TCoordinateList* aContoursPoints, TCoordinateList* aComponentsPoints);
  bool CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                            bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                            double TheMaximumRedundantOnCurvePointDistance,
                            double TheMaximumRedundantOffCurvePointDistance) const;
  bool CheckScaledComponents(TElementSelection* aSelection) const;
  bool NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aSelection) const;
  bool HasOpenContours() const;

  // Fixes and deletions.
  bool CorrectContourDirections(int aStartIndex);
  void FixAllNotAreXYValues();
  bool FixDuplicateKnots();
  void ForceFirstOnCurve();
  // Drops the members of empty glyphs (unless aKeepEmptyMembers: a TrueType
  // record places an empty glyph as well as any other) and decomposes those
  // whose scale no 2.14 value holds or whose direction is reversed.
  bool ForceSupportedComponents(bool aKeepEmptyMembers = false);
  void DeleteElements(const TElementSelection& aSelection);
  void DeleteMarkedElements();
  void DeleteInvalidElements();
  bool DeleteOpenContours();
  bool DeleteSinglePointContours();
  void ClearMarks();
  void MarkAllSelected();

  // Decompositions.
  void Decompose(TOutlineElements& aDest) const;
  // The element's paths take its place in the list.
  void DecomposeElement(int aIndex);
  // Each selected component gives way to its glyph's elements at this list's
  // layer as they stand (the glyph's own components stay components), placed
  // by the component, masks when it is one, appended selected at the end; the
  // other elements' marks are cleared. True when a component went.
  bool DecomposeSelectedComponents(const TElementSelection& aSelection);

  // Contour operations over all paths.
  void ChangeContourDirections();
  void ChangeThickness(int SizeX, int SizeY);
  void MakeHollow(int SizeX, int SizeY);
  bool InsertOnCurveExtremePoints(bool aPerform, TCoordinateList* aIntersectingPoints, bool aLocal, bool aRound,
                                  const TDoubleRect& aBoundingBox);
  void DoContourAction(TContourAction aAction);
  void ExtendCorners() { DoContourAction(TContourAction::caExtendCorners); }
  void InitContourFlags() { DoContourAction(TContourAction::caInitFlags); }
  void PerformSingleStroke() { DoContourAction(TContourAction::caSingleStroke); }
  void PerformDoubleStroke() { DoContourAction(TContourAction::caDoubleStroke); }
  void AddOverlap();
  void DoDeletePoints(const TPointSelection& aPointSelection, bool aSmart, double aMargin, TStream* aUndoStream);
  bool DoMovePoints(const TPointSelection& aPointSelection, double aOffsetX, double aOffsetY, TPointActions aActions,
                    double aJoinMargin, TStream* aUndoStream);
  void SaveMovedPointsToStream(TStream& aStream) const;
  void SaveDeletedContoursToStream(TStream& aStream);

  // Components.
  void MoveGlyph(const IMemberGlyph* aGlyph, double aDiffX, double aDiffY);
  QString GenerateGlyphName() const;

  // Geometric queries.
  bool ElementsAtPos(const TCoordinatePoint& aPos, double aMargin, TElementSelection& aSelection,
                     TElementTypes aElementTypes);
  bool ElementsInContour(const TContour& aContour, TElementSelection* aSelection, bool aAll);
  bool IntersectsWithContour(const TContour& aContour, TCoordinateList* aPoints) const;
  bool IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const;

  // Edits and transforms.
  void PerformSegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd, double aMargin);
  void SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin, TPointSelection& aPointSelection);
  bool PointsInRectangle(TDoubleRect aRect, TPointSelection& aSelection);
  bool PointsInContour(const TContour& aContour, TPointSelection& aSelection);
  bool PointOnOutline(const TCoordinatePoint& aPos, double aMargin) const;
  bool SegmentAtPos(const TCoordinatePoint& aPos, double aMargin, int& aElementIndex, int& aFirstIndex,
                    int& aLastIndex) const;
  void PerformMakeCompatible(TOutlineElements& aMainElements);
  void TransMatrix(const TCM& aMatrix);
  void TransMatrixEx(const TCM& aMatrix);
  void TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup);
  void TransMatrixSolo(const TCM& aMatrix, TCornerKind aCornerKind);
  void OptimizeContours(double aTolerance);
  void OptimizeSelectedContours(const TElementSelection& aSelection);
  void RoundCoordinates();
  void RoundCoordinatesEx(int aDecimals);
  void SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance);
  void ResetComposites();
  void ResetCompositePlacements();
  bool UsesGlyph(int aGlyphIndex) const;
  void ProcessElementsOutOfBounds();
  bool RemoveOpenCornerLoops(double aMaxLeg, const TElementSelection* aSelection);
  // Whether RemoveOpenCornerLoops (without a selection) would change the list.
  bool HasOpenCornerLoops(double aMaxLeg) const;
  bool RemoveContoursWithOneAndTwoPoints() { return RemoveContoursWithFewerPoints(3); }
  bool SelectContoursWithFewerPoints(TElementSelection& aSelection, int aCount) const;
  bool RemoveContoursWithFewerPoints(int aCount);
  bool RemoveDuplicateComponents();
  bool RemoveDuplicateContours();
  bool RemoveEmptyComponents();
  bool RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                             double TheMaximumRedundantOnCurvePointDistance,
                             double TheMaximumRedundantOffCurvePointDistance);
  void BuildContourPairs(TContourPairs& aPairs, TElementSelection* aSelection) const;
  void UpdateContourDirections();
  TElementSelectionInfo SelectionInfo(const TElementSelection& aSelection) const;
  void UpdateSelection(TElementSelection& aSelection);

 private:
  // The paths' contours gathered for one question, leaving the views unmade.
  TOutlineContours PathContours() const;
  void Notify(TOutlineElement* aElement, TListNotification aAction);
  void InsertElement(int aIndex, std::unique_ptr<TOutlineElement> aElement);
  TOutlinePath* AppendPathCopy(const TContour& aContour);
  bool CloseDraggedContour(double aJoinMargin);
  bool JoinDraggedContours(double aJoinMargin);
  void MakeComponentsCompatible(TOutlineElements& aMainElements);
  void MakePathsCompatible(TOutlineElements& aMainElements);
  bool FindCornerStartPair(TTrueTypePoint*& aPoint1, TOutlinePath*& aPath1, int& aIndex1, TTrueTypePoint*& aPoint2,
                           TOutlinePath*& aPath2, int& aIndex2) const;

  TItemVector fItems;  // owned
  int fComponentCount = 0;  // of fItems
  mutable bool fListsValid = false;
  // The views: the paths' contours and the components, not owned. Made by
  // the first question that needs them and kept (callers keep references);
  // the boxes of a list of paths, asked of every glyph, need none.
  struct TViews {
    TOutlineContours Contours{false};
    TOutlineComponents Components;
  };
  mutable std::unique_ptr<TViews> fViews;
  TNotifyEvent fOnChange;
  int fLastLoadRejectedCount = 0;
  // The outlines reading the list while it is shared; 0 while the one outline
  // that made it owns it. A shared list has neither parent nor owner (an
  // outline that read it may be gone) and no change hook, and nothing
  // changes it: an outline that changes it takes a copy first
  // (TOutlineBase, the only one that shares lists).
  std::atomic<int32_t> fReaders{0};
  friend class TOutlineBase;
  // Atomic: an outline takes the list back on its thread (or shares it)
  // while other threads read through it.
  std::atomic<TObjectEx*> fParent;
  // fParent as the owner it is, found once: boxes ask it for every member.
  std::atomic<const IOutlineElementsOwner*> fOwner;
};

// Builds the components' decompositions for one query and frees them when
// the scope ends, also when an exception passes.
class TDecomposedCachesScope {
 public:
  explicit TDecomposedCachesScope(TOutlineElements& aElements) : fElements(aElements) {
    try {
      fElements.BuildDecomposedCaches();
    } catch (...) {
      fElements.FreeDecomposedCaches();
      throw;
    }
  }
  ~TDecomposedCachesScope() { fElements.FreeDecomposedCaches(); }
  TDecomposedCachesScope(const TDecomposedCachesScope&) = delete;
  TDecomposedCachesScope& operator=(const TDecomposedCachesScope&) = delete;

 private:
  TOutlineElements& fElements;
};

}  // namespace qm
