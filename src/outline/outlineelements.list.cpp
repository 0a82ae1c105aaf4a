// The element list: ownership, views, creating and copying, lookups, order
// and every stream form of the list.
#include "outline/outlineelements.h"

#include <algorithm>
#include <typeinfo>

#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.contourlist.compatibility.h"
#include "geometry/geometry.contourlist.ops.h"
#include "outline/outline.cachelock.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.glyphs.h"

namespace qm {

namespace {

// Nearly every list is made by an outline, for every layer of every export
// copy: its type tells it at once, where the cross cast cost hundreds of
// instructions.
const IOutlineElementsOwner* OwnerOf(TObjectEx* aParent) {
  // The null test must come first: typeid on a dereferenced null pointer throws. A class derived
  // from TOutlineBase does not match exactly and takes the dynamic_cast, which also turns a null
  // parent into a null owner.
  if (aParent && typeid(*aParent) == typeid(TOutlineBase)) return static_cast<TOutlineBase*>(aParent);
  return dynamic_cast<const IOutlineElementsOwner*>(aParent);
}

}  // namespace

// Every layer has a list: its hook and views are kept small.
static_assert(sizeof(TOutlineElements) <= 96, "an element list fills one 96-byte slot");

// An outline makes its list while it is itself being made; the cast is still
// sound there, as the owner interface is a base of the outline being made
// (whose type, until its own constructor ends, is the outline's).
TOutlineElements::TOutlineElements(TObjectEx* aParent)
    : fParent(aParent), fOwner(OwnerOf(aParent)) {}

// The callback goes first, so nothing is signalled from a list being destroyed. The views go
// before the elements because they refer to contours and members inside them. Elements are deleted
// directly, as Clear would send a signal for each one.
TOutlineElements::~TOutlineElements() {
  fOnChange = nullptr;
  fViews.reset();
  for (TOutlineElement* e : fItems) delete e;
  fItems.clear();
  fComponentCount = 0;
}

TGlyphCore* TOutlineElements::Glyph() const {
  const IOutlineElementsOwner* owner = fOwner.load(std::memory_order_relaxed);
  return owner ? owner->ElementsGlyph() : nullptr;
}

const TBaseLayer* TOutlineElements::GetBaseLayer() const {
  const IOutlineElementsOwner* owner = fOwner.load(std::memory_order_relaxed);
  return owner ? owner->ElementsBaseLayer() : nullptr;
}

// ---------------------------------------------------------------------------
// The generic list

TOutlineElement* TOutlineElements::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

// Compares pointers, not contents, and searches from the front. The answer is the real position,
// whatever index the element has stored.
int TOutlineElements::IndexOf(const TOutlineElement* aElement) const {
  const auto it = std::find(fItems.begin(), fItems.end(), aElement);
  return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

// Every insertion and removal ends here. Only cnRemoved frees the element; after cnExtracted it
// belongs to the caller. The element must already be out of fItems by then, so that a change
// handler cannot meet a freed pointer.
void TOutlineElements::Notify(TOutlineElement* aElement, TListNotification aAction) {
  if (aAction == TListNotification::cnRemoved) delete aElement;
  Changed();
}

// Takes ownership of the element. An index equal to Count() appends. The component count is
// brought up to date before Notify, because a handler may ask the list questions that are answered
// from that count.
void TOutlineElements::InsertElement(int aIndex, std::unique_ptr<TOutlineElement> aElement) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  TOutlineElement* element = aElement.release();
  fItems.insert(fItems.begin() + aIndex, element);
  if (element->GetElementType() == TElementType::etComponent) ++fComponentCount;
  Notify(element, TListNotification::cnAdded);
}

void TOutlineElements::Delete(int aIndex) {
  // Items raises on a bad index before anything changes. The element's type has to be read before
  // Notify, which deletes the element.
  TOutlineElement* element = Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
  if (element->GetElementType() == TElementType::etComponent) --fComponentCount;
  Notify(element, TListNotification::cnRemoved);
}

// Deletes from the back, so no remaining element has to shift. Handlers get one signal per element
// and none for an empty list.
void TOutlineElements::Clear() {
  while (!fItems.empty()) Delete(Count() - 1);
}

// Same steps as Delete, but the element survives and passes to the caller. Its parent is not
// altered here.
std::unique_ptr<TOutlineElement> TOutlineElements::Extract(int aIndex) {
  TOutlineElement* element = Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
  if (element->GetElementType() == TElementType::etComponent) --fComponentCount;
  Notify(element, TListNotification::cnExtracted);
  return std::unique_ptr<TOutlineElement>(element);
}

// The new index counts after the element has been taken out: in A B C D, Move(0, 2) first leaves B
// C D and then gives B C A D. No change is signalled and the views are not invalidated; MoveEx
// does both.
void TOutlineElements::Move(int aCurIndex, int aNewIndex) {
  CheckListIndex(aCurIndex, Count());
  CheckListIndex(aNewIndex, Count());
  if (aCurIndex == aNewIndex) return;
  TOutlineElement* element = fItems[static_cast<size_t>(aCurIndex)];
  fItems.erase(fItems.begin() + aCurIndex);
  fItems.insert(fItems.begin() + aNewIndex, element);
}

void TOutlineElements::Exchange(int aIndex1, int aIndex2) {
  CheckListIndex(aIndex1, Count());
  CheckListIndex(aIndex2, Count());
  std::swap(fItems[static_cast<size_t>(aIndex1)], fItems[static_cast<size_t>(aIndex2)]);
}

// ---------------------------------------------------------------------------
// Views and change signal

void TOutlineElements::Changed() {
  // Dropped before the callback, so a handler that asks for a view gets one built from the current
  // elements.
  fListsValid = false;
  if (fOnChange) fOnChange(this);
}

// Fills both views on first use after a change. The flag is tested without the lock for the common
// case, then again under it, since another thread may have filled the views while this one waited.
void TOutlineElements::ValidateLists() const {
  if (LoadFlag(fListsValid)) return;
  const std::lock_guard<std::recursive_mutex> filling(OutlineCacheLock());
  if (fListsValid) return;
  if (!fViews) fViews = std::make_unique<TViews>();
  fViews->Contours.Clear();
  fViews->Components.Clear();
  for (TOutlineElement* e : fItems) {
    if (TOutlinePath* path = e->AsPath())
      fViews->Contours.AddReference(path->Contour());
    else if (TOutlineComponent* component = e->AsComponent())
      fViews->Components.Add(&component->Component());
  }
  // Set last: the unlocked test at the top would otherwise let another thread read views that are
  // only partly filled.
  StoreFlag(fListsValid, true);
}

// The reference leads into the cached view, which is cleared and refilled at the first request
// after a change. Don't hold it across an edit of the list.
const TOutlineContours& TOutlineElements::OutlineContours() const {
  ValidateLists();
  return fViews->Contours;
}

const TOutlineComponents& TOutlineElements::OutlineComponents() const {
  ValidateLists();
  return fViews->Components;
}

// Builds a separate list on each call, taking no lock and leaving the cached views alone. It
// refers to the contours of the paths, so it must not be used after those paths are deleted.
TOutlineContours TOutlineElements::PathContours() const {
  TOutlineContours contours(false);
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) contours.AddReference(path->Contour());
  return contours;
}

// ---------------------------------------------------------------------------
// Creating and inserting

TOutlinePath* TOutlineElements::AddPath(std::unique_ptr<TContour> aContour) {
  auto path = std::make_unique<TOutlinePath>(this, std::move(aContour));
  // Fetched before the move, which leaves the unique_ptr empty. The list owns the path; the caller
  // only gets a pointer to it.
  TOutlinePath* result = path.get();
  InsertElement(Count(), std::move(path));
  return result;
}

TOutlinePath* TOutlineElements::AddPath(TBezierCurve aBezierCurve) { return InsertPath(Count(), aBezierCurve); }

TOutlineComponent* TOutlineElements::AddComponent() { return InsertComponent(Count()); }

TOutlinePath* TOutlineElements::InsertPath(int aIndex, TBezierCurve aBezierCurve) {
  // InsertElement checks the index too, but testing here raises before an element is made.
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  auto path = std::make_unique<TOutlinePath>(this, aBezierCurve);
  TOutlinePath* result = path.get();
  InsertElement(aIndex, std::move(path));
  return result;
}

TOutlineComponent* TOutlineElements::InsertComponent(int aIndex) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  auto component = std::make_unique<TOutlineComponent>(this);
  TOutlineComponent* result = component.get();
  InsertElement(aIndex, std::move(component));
  return result;
}

TOutlinePath* TOutlineElements::AppendPathCopy(const TContour& aContour) {
  // The list signals its change here, while the contour is still empty; the points arrive with the
  // Assign below.
  TOutlinePath* path = AddPath(TBezierCurve::bcQuadraticTTF);
  path->Contour().Assign(aContour);
  return path;
}

void TOutlineElements::AddContours(const TOutlineContours& aOutlineContours) {
  for (int i = 0; i < aOutlineContours.Count(); ++i) AppendPathCopy(aOutlineContours[i]);
}

// Returns null and leaves the list as it was when the element cannot be placed: a component
// without a glyph, one whose name finds nothing here, or one for which UsesListGlyph holds.
// AddElements and AddComponents ignore the null, so they skip such elements and go on.
TOutlineElement* TOutlineElements::AddElement(const TOutlineElement& aElement) {
  TOutlineElement* copy = nullptr;
  if (const TOutlinePath* path = aElement.AsPath()) {
    copy = AppendPathCopy(path->Contour());
  } else if (const TOutlineComponent* source = aElement.AsComponent()) {
    IMemberGlyph* sourceGlyph = source->Component().Glyph();
    // A member of this font stays bound to its glyph; one of another font is
    // found by name here (an unnamed or twice-named glyph would bind wrong).
    const bool ownFont = sourceGlyph && aElement.Parent() && outlineglyphs::SameFont(*this, *aElement.Parent()) &&
                         outlineglyphs::ValidGlyphAtIndex(*this, sourceGlyph->GlyphIndex()) == sourceGlyph;
    IMemberGlyph* glyph = ownFont ? sourceGlyph
                          : sourceGlyph ? outlineglyphs::GlyphByName(*this, sourceGlyph->GlyphName())
                                        : nullptr;
    // Decided before AddComponent, so a refused member causes no signal and needs no removal.
    if (!glyph || outlineglyphs::UsesListGlyph(glyph, *this)) return nullptr;
    TOutlineComponent* component = AddComponent();
    component->Component().Assign(source->Component());
    // A copy keeps the TrueType flags the font stated for the member.
    component->Component().AssignFlags(source->Component());
    // Comes after both assignments, so the glyph chosen above is the one that stays bound,
    // whatever they copied.
    component->Component().SetGlyphAndIndex(glyph);
    copy = component;
  } else {
    return nullptr;
  }
  copy->Flags = aElement.Flags;
  copy->fMask = aElement.fMask;
  copy->fStrokeAttrs = aElement.fStrokeAttrs;
  return copy;
}

void TOutlineElements::AddElements(const TOutlineElements& aElements) {
  // Adding a list to itself would grow it while the loop is still walking it.
  if (&aElements == this) return;
  for (const TOutlineElement* e : aElements) AddElement(*e);
}

void TOutlineElements::AddComponents(const TOutlineElements& aSrc) {
  if (&aSrc == this) return;
  for (const TOutlineElement* e : aSrc)
    if (e->AsComponent()) AddElement(*e);
}

// Gives this list the components of aSrc in the same order, keeping its own component where the
// glyph matches. With own glyphs A B C and source C A D: C moves to the front (C A B), A is
// already in place, D is inserted (C A D B), and the left-over B is deleted.
void TOutlineElements::SyncComponentsFrom(const TOutlineElements& aSrc) {
  if (&aSrc == this) return;
  // Paths go first, so that from here on every position holds a component and p counts matched
  // members only.
  for (int i = Count() - 1; i >= 0; --i)
    if (!fItems[static_cast<size_t>(i)]->AsComponent()) Delete(i);
  int p = 0;
  for (const TOutlineElement* e : aSrc) {
    const TOutlineComponent* source = e->AsComponent();
    if (!source) continue;
    int found = -1;
    // Positions below p are settled. Searching from p on means that two source members of the same
    // glyph are matched to two different components here, not twice to one.
    for (int q = p; q < Count() && found < 0; ++q) {
      const TOutlineComponent* own = fItems[static_cast<size_t>(q)]->AsComponent();
      if (own && own->Component().Glyph() == source->Component().Glyph()) found = q;
    }
    if (found >= 0) {
      Move(found, p);
    } else {
      TOutlineComponent* component = InsertComponent(p);
      // Only a new component takes over the source's data; a matched one keeps its own matrix and
      // flags.
      component->Component().AssignEx(source->Component());
    }
    ++p;
  }
  // Whatever lies at p or beyond had no partner in the source.
  for (int i = Count() - 1; i >= p; --i) Delete(i);
}

// Copies each element without looking up glyphs or refusing any, which suits lists of the same
// font; AssignUniversal handles the other case. Mask and stroke are carried over here, while
// AddElement also copies Flags.
void TOutlineElements::Assign(const TOutlineElements& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const TOutlineElement* e : aSource) {
    TOutlineElement* copy;
    if (const TOutlinePath* path = e->AsPath()) {
      copy = AppendPathCopy(path->Contour());
    } else {
      TOutlineComponent* component = AddComponent();
      component->Component().AssignEx(e->AsComponent()->Component());
      copy = component;
    }
    copy->fMask = e->fMask;
    copy->fStrokeAttrs = e->fStrokeAttrs;
  }
}

void TOutlineElements::AssignUniversal(const TOutlineElements& aSource) {
  if (&aSource == this) return;
  // Between fonts the elements go through AddElement, which rebinds components by glyph name.
  // Those it refuses are left out, so the result can be shorter than the source and later indexes
  // can differ.
  if (outlineglyphs::SameFont(*this, aSource)) {
    Assign(aSource);
    return;
  }
  Clear();
  for (const TOutlineElement* e : aSource) AddElement(*e);
}

void TOutlineElements::DeleteElementsOfType(TElementType aElementType) {
  // Runs backwards because Delete shifts the elements behind it; a forward loop would step over
  // the one that moves into the gap.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->GetElementType() == aElementType) Delete(i);
}

// ---------------------------------------------------------------------------
// Access by index

bool TOutlineElements::ElementAsPath(int aElementIndex, TOutlinePath*& aElement) const {
  // A bad index is an ordinary false here, not an error as in Items. The out parameter is always
  // set, to null when the index is bad or the element is of the other type.
  aElement = ValidIndex(aElementIndex) ? fItems[static_cast<size_t>(aElementIndex)]->AsPath() : nullptr;
  return aElement != nullptr;
}

bool TOutlineElements::ElementAsComponent(int aElementIndex, TOutlineComponent*& aElement) const {
  aElement = ValidIndex(aElementIndex) ? fItems[static_cast<size_t>(aElementIndex)]->AsComponent() : nullptr;
  return aElement != nullptr;
}

bool TOutlineElements::GetNode(int aElementIndex, int aPointIndex, TTrueTypePoint*& aNode) const {
  aNode = nullptr;
  TOutlinePath* path = nullptr;
  if (!ElementAsPath(aElementIndex, path) || !path->Contour().ValidIndex(aPointIndex)) return false;
  aNode = path->Contour().Items(aPointIndex);
  return true;
}

bool TOutlineElements::GetNode(const TPointSelectionItem& aItem, TTrueTypePoint*& aNode) const {
  return GetNode(aItem.ElementIndex, aItem.PointIndex, aNode);
}

// Treats the points of all paths as one run of numbers; components take up none. With contours of
// 4 and 3 points, index 5 becomes 1 after the first contour and gives the second point of the
// second one. Index 7 is past the end and returns false.
bool TOutlineElements::GetNode(int aPointIndex, TTrueTypePoint*& aNode) const {
  aNode = nullptr;
  if (aPointIndex < 0) return false;
  int remaining = aPointIndex;
  for (const TOutlineElement* e : fItems) {
    const TOutlinePath* path = e->AsPath();
    if (!path) continue;
    const int count = path->Contour().Count();
    if (remaining < count) {
      aNode = path->Contour().Items(remaining);
      return true;
    }
    remaining -= count;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Finding

int TOutlineElements::FindFirst(const QString& aGlyphName) const {
  // A component without a glyph is passed over. The result is a position in the whole element
  // list, paths included, not among the components alone.
  for (int i = 0; i < Count(); ++i) {
    const TOutlineComponent* c = fItems[static_cast<size_t>(i)]->AsComponent();
    if (c && c->Component().Glyph() && c->Component().Glyph()->GlyphName() == aGlyphName) return i;
  }
  return -1;
}

int TOutlineElements::FindLast(const QString& aGlyphName) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TOutlineComponent* c = fItems[static_cast<size_t>(i)]->AsComponent();
    if (c && c->Component().Glyph() && c->Component().Glyph()->GlyphName() == aGlyphName) return i;
  }
  return -1;
}

bool TOutlineElements::FindFirstPath(TOutlinePath*& aElement) {
  // Refreshes the stored indexes first, so the caller can rely on ElementIndex() of the path it
  // gets.
  ForceValidIndexes();
  aElement = nullptr;
  for (TOutlineElement* e : fItems)
    if ((aElement = e->AsPath())) return true;
  return false;
}

bool TOutlineElements::FindFirstComponent(TOutlineComponent*& aElement) {
  ForceValidIndexes();
  aElement = nullptr;
  for (TOutlineElement* e : fItems)
    if ((aElement = e->AsComponent())) return true;
  return false;
}

bool TOutlineElements::FindPointByNodeId(int64_t aNodeId, int& aElementIndex, int& aPointIndex,
                                         TTrueTypePoint*& aNode) {
  aElementIndex = -1;
  aPointIndex = -1;
  aNode = nullptr;
  // Zero never matches, so points that carry no id of their own are not mistaken for a hit.
  if (aNodeId == 0) return false;
  // An answer by stored index would name another element after an edit.
  ForceValidIndexes();
  for (TOutlineElement* e : fItems) {
    const TOutlinePath* path = e->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    for (int i = 0; i < c.Count(); ++i) {
      if (c.Items(i)->GetNodeId() != aNodeId) continue;
      aElementIndex = e->ElementIndex();
      aPointIndex = i;
      aNode = c.Items(i);
      return true;
    }
  }
  return false;
}

// Finds the point nearest the centre of the rectangle, in up to four passes from the strictest
// preference to the loosest. The first pass that finds a point decides, even if a later one would
// find a closer point.
bool TOutlineElements::BestPointInRectangle(const TDoubleRect& aRect, const TPointSelection* aPreferredSelection,
                                            const TBestPointOptions& aOptions, int& aElementIndex, int& aPointIndex,
                                            TTrueTypePoint*& aNode) {
  aElementIndex = -1;
  aPointIndex = -1;
  aNode = nullptr;
  TDoubleRect rect = aRect;
  // Corners given in reverse order are put right before the containment tests.
  rect.NormalizeRect();
  const TCoordinatePoint centre{(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  const bool onCurveWanted = aOptions.PreferOnCurve || aOptions.IgnoreOffCurve;
  ForceValidIndexes();

  // Writes the out parameters only for a hit, so a pass that finds nothing leaves them untouched
  // for the next.
  auto pass = [&](bool aSelectedOnly, bool aOnCurveOnly) {
    double best = 0;
    bool found = false;
    for (TOutlineElement* e : fItems) {
      const TOutlinePath* path = e->AsPath();
      if (!path) continue;
      const TContour& c = path->Contour();
      for (int i = 0; i < c.Count(); ++i) {
        TTrueTypePoint* p = c.Items(i);
        if (!rect.Contains(p->Coordinate)) continue;
        if (aSelectedOnly && !(aPreferredSelection && aPreferredSelection->PointSelectionExists(e->ElementIndex(), i)))
          continue;
        // IgnoreOffCurve bars off-curve points in every pass, whereas PreferOnCurve only does so
        // in the passes that ask for on-curve points.
        if (!p->OnCurve && (aOptions.IgnoreOffCurve || aOnCurveOnly)) continue;
        const double dx = p->Coordinate.X - centre.X;
        const double dy = p->Coordinate.Y - centre.Y;
        // The squared distance orders points just as the distance does, without a root. The strict
        // comparison below keeps the earlier point on a tie.
        const double d = dx * dx + dy * dy;
        if (!found || d < best) {
          found = true;
          best = d;
          aElementIndex = e->ElementIndex();
          aPointIndex = i;
          aNode = p;
        }
      }
    }
    return found;
  };

  // With PreferSelected and PreferOnCurve the order is selected on-curve, any selected, any
  // on-curve, any point. IgnoreOffCurve leaves out the second and fourth passes, and with no
  // option set only the last one runs.
  if (aOptions.PreferSelected && onCurveWanted && pass(true, true)) return true;
  if (aOptions.PreferSelected && !aOptions.IgnoreOffCurve && pass(true, false)) return true;
  if (onCurveWanted && pass(false, true)) return true;
  if (!aOptions.IgnoreOffCurve && pass(false, false)) return true;
  aElementIndex = -1;
  aPointIndex = -1;
  aNode = nullptr;
  return false;
}

// ---------------------------------------------------------------------------
// Order and indexes

void TOutlineElements::ForceValidIndexes() {
  // Stored indexes are not kept up to date by inserting, deleting or moving; code that reads
  // ElementIndex() calls this first. It sends no signal, as the order itself stays the same.
  for (int i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fElementIndex = i;
}

void TOutlineElements::MoveEx(int CurIndex, int NewIndex) {
  Move(CurIndex, NewIndex);
  Changed();
}

// Writes the stored indexes, not the current positions. If A B C were numbered 0 1 2 and then
// reordered to C A B, the stream gets 2 0 1, which is what RestoreIndexesFromStream needs to sort
// them back to A B C. Calling ForceValidIndexes between the reorder and the save would lose that.
void TOutlineElements::SaveIndexesToStream(TStream& aStream) const {
  for (const TOutlineElement* e : fItems) WriteUInt32(aStream, static_cast<uint32_t>(e->fElementIndex));
}

void TOutlineElements::RestoreIndexesFromStream(TStream& aStream) {
  ForceValidIndexes();
  // The stream holds no count, just four bytes per element, so the list must have as many elements
  // as when it was saved. The check comes before the first revert index is changed.
  aStream.RequireRemaining(int64_t(Count()) * 4, "element order");
  for (TOutlineElement* e : fItems) e->fRevertIndex = static_cast<int32_t>(ReadUInt32(aStream));
  SortByRevertIndex();
}

void TOutlineElements::SortByRevertIndex() {
  // A stable sort, so elements with equal revert indexes keep their present order.
  std::stable_sort(fItems.begin(), fItems.end(), [](const TOutlineElement* a, const TOutlineElement* b) {
    return a->fRevertIndex < b->fRevertIndex;
  });
  Changed();
}

// ---------------------------------------------------------------------------
// Geometry over the list

void TOutlineElements::BuildDecomposedCaches() {
  for (TOutlineElement* e : fItems) e->BuildDecomposed();
}

void TOutlineElements::FreeDecomposedCaches() {
  for (TOutlineElement* e : fItems) e->FreeDecomposed();
}

void TOutlineElements::AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                                 const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const {
  for (const TOutlineElement* e : fItems) e->AddToPath(aPathDataClosed, aPathDataOpen, aOutlineDrawOptions, aMatrix);
}

TBoundingRects TOutlineElements::CalcBoundings(double aAngle) const {
  // With paths only there is nothing to decompose. A view that exists is used, and otherwise a
  // temporary list of contours, which spares the lock and the cached views.
  if (fComponentCount == 0) return LoadFlag(fListsValid) ? fViews->Contours.CalcBoundings(aAngle)
                                                         : PathContours().CalcBoundings(aAngle);
  ValidateLists();
  // The scratch list has the same parent, hence the same owner. It holds the decomposed elements
  // until the boundings are calculated and frees them on return.
  TOutlineElements decomposed(Parent());
  Decompose(decomposed);
  return decomposed.OutlineContours().CalcBoundings(aAngle);
}

TInterpolationIssues TOutlineElements::Compatible(const TOutlineElements& aElements) const {
  // Two lists of paths, as most are, compare without making their views:
  // the export's copy compares lists it reads from the document. Empty
  // member lists always agree.
  if (fComponentCount == 0 && aElements.fComponentCount == 0) {
    const bool oursMade = LoadFlag(fListsValid), theirsMade = LoadFlag(aElements.fListsValid);
    // Where a view exists, the local list stays empty and the call below reads the view in its
    // place. Both locals must live until that call has returned.
    const TOutlineContours ours = oursMade ? TOutlineContours(false) : PathContours();
    const TOutlineContours theirs = theirsMade ? TOutlineContours(false) : aElements.PathContours();
    return qm::Compatible(oursMade ? fViews->Contours : ours, theirsMade ? aElements.fViews->Contours : theirs);
  }
  ValidateLists();
  aElements.ValidateLists();
  return qm::Compatible(fViews->Contours, aElements.fViews->Contours) +
         fViews->Components.Compatible(aElements.fViews->Components);
}

TInterpolationIssuesExtended TOutlineElements::CompatibleEx(TOutlineElements& aElements) {
  ValidateLists();
  aElements.ValidateLists();
  return CompatibleExtended(fViews->Contours, aElements.fViews->Contours) +
         fViews->Components.CompatibleExtended(aElements.fViews->Components);
}

// ---------------------------------------------------------------------------
// Streams

void TOutlineElements::SaveElementToStream(TStream& aStream, int aIndex) const {
  const TOutlineElement* e = Items(aIndex);
  WriteUInt8(aStream, static_cast<uint8_t>(e->GetElementType()));
  e->SaveToStream(aStream);
}

void TOutlineElements::LoadElementFromStream(TStream& aStream, int aIndex, uint32_t aVersion) {
  // Tested before the type byte is read, so a bad index leaves the stream where it was.
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  const uint8_t type = ReadUInt8(aStream);
  TOutlineElement* e;
  if (type == static_cast<uint8_t>(TElementType::etPath))
    e = InsertPath(aIndex, TBezierCurve::bcQuadraticTTF);
  else if (type == static_cast<uint8_t>(TElementType::etComponent))
    e = InsertComponent(aIndex);
  else
    throw Exception(QStringLiteral("Unexpected element type"));
  try {
    e->LoadFromStream(aStream, aVersion);
  } catch (...) {
    // A half-read element never stays in the list.
    Delete(IndexOf(e));
    throw;
  }
}

// The count comes first, then for each element a type byte and its own data, the layout
// LoadFromStreamEx reads back.
void TOutlineElements::SaveToStreamEx(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (int i = 0; i < Count(); ++i) SaveElementToStream(aStream, i);
}

void TOutlineElements::LoadFromStreamEx(TStream& aStream, uint32_t aVersion) {
  // The old elements are gone before the stream is read. If reading fails part of the way, the
  // elements completed so far stay and the exception goes on to the caller.
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // Every element takes at least its type byte.
  aStream.RequireRemaining(int64_t(count), "outline elements");
  for (uint32_t i = 0; i < count; ++i) LoadElementFromStream(aStream, Count(), aVersion);
}

void TOutlineElements::SaveElementToStreamUniversal(TStream& aStream, int aIndex) const {
  Items(aIndex)->SaveToStreamUniversal(aStream);
}

void TOutlineElements::LoadElementFromStreamUniversal(TStream& aStream) {
  const uint32_t version = TOutlineElement::kUniversalVersion;
  const uint8_t type = ReadUInt8(aStream);
  if (type == static_cast<uint8_t>(TElementType::etPath)) {
    TOutlinePath* path = AddPath(TBezierCurve::bcQuadraticTTF);
    try {
      path->LoadFromStream(aStream, version);
    } catch (...) {
      Delete(IndexOf(path));
      throw;
    }
    return;
  }
  if (type != static_cast<uint8_t>(TElementType::etComponent))
    throw Exception(QStringLiteral("Unexpected element type"));
  // Read the whole record before deciding whether it can be placed here.
  TCompositeMember member;
  const QString name = member.LoadFromStreamUniversal(aStream, version);
  // The stream names the glyph instead of giving an index, so the record can be read into another
  // font.
  IMemberGlyph* glyph = outlineglyphs::GlyphByName(*this, name);
  if (!glyph || outlineglyphs::UsesListGlyph(glyph, *this)) {
    // The rest of the record still has to be consumed, or the next element would start reading in
    // the middle of this one.
    TOutlineElement::SkipCommonInStream(aStream, version);
    return;
  }
  // The common data is read into a component outside the list. If that read throws, the list is
  // unchanged and, unlike with a path, nothing has to be taken out again.
  TOutlineComponent probe(this);
  probe.LoadCommonFromStream(aStream, version);
  TOutlineComponent* component = AddComponent();
  component->Component().Assign(member);
  component->Component().SetGlyphAndIndex(glyph);
  component->fMask = probe.fMask;
  component->fStrokeAttrs = probe.fStrokeAttrs;
}

void TOutlineElements::SaveToStreamUniversal(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (int i = 0; i < Count(); ++i) SaveElementToStreamUniversal(aStream, i);
}

void TOutlineElements::LoadFromStreamUniversal(TStream& aStream) {
  Clear();
  fLastLoadRejectedCount = 0;
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count), "outline elements");
  for (uint32_t i = 0; i < count; ++i) {
    const int before = Count();
    LoadElementFromStreamUniversal(aStream);
    // A rejected component shows only by the count not growing. Of five records with two that
    // cannot be bound, three elements remain and the rejected count is 2.
    if (Count() == before) ++fLastLoadRejectedCount;
  }
}

void TOutlineElements::SaveMaskFlagsToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const TOutlineElement* e : fItems) WriteBoolean(aStream, e->fMask);
}

void TOutlineElements::LoadMaskFlagsFromStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count), "mask flags");
  for (uint32_t i = 0; i < count; ++i) {
    const bool mask = ReadBoolean(aStream);
    // All stored flags are read even when the list is shorter, which keeps the stream position
    // right for what follows. With 5 flags for 3 elements the last two are dropped; with fewer
    // flags than elements the rest keep their masks.
    if (i < static_cast<uint32_t>(Count())) fItems[i]->fMask = mask;
  }
}

// An unstroked element takes up a single false byte; the other fields follow only after true.
// Their order must stay the same as in LoadStrokeAttrsFromStream.
void TOutlineElements::SaveStrokeAttrsToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const TOutlineElement* e : fItems) {
    const TStrokeAttrs& a = e->fStrokeAttrs;
    WriteBoolean(aStream, a.IsStroked());
    if (!a.IsStroked()) continue;
    WriteDouble(aStream, a.Width);
    WriteDouble(aStream, a.Height);
    WriteUInt32(aStream, static_cast<uint32_t>(a.Pos));
    WriteUInt8(aStream, static_cast<uint8_t>(a.CapStart));
    WriteUInt8(aStream, static_cast<uint8_t>(a.CapEnd));
    WriteBoolean(aStream, a.Fill);
  }
}

void TOutlineElements::LoadStrokeAttrsFromStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count), "stroke attributes");
  for (uint32_t i = 0; i < count; ++i) {
    // Starts from the defaults, so an element stored as unstroked loses any stroke it had before.
    TStrokeAttrs a = TStrokeAttrs::Default();
    if (ReadBoolean(aStream)) {
      a.Width = ReadDouble(aStream);
      a.Height = ReadDouble(aStream);
      // Pos is written as unsigned and cast back, which preserves negative values.
      a.Pos = static_cast<int32_t>(ReadUInt32(aStream));
      a.CapStart = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("stroke cap"));
      a.CapEnd = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("stroke cap"));
      a.Fill = ReadBoolean(aStream);
      // The miter limit is not part of the stream, so each stroked element gets this fixed value.
      a.MiterLimit = 4.0;
    }
    if (i < static_cast<uint32_t>(Count())) fItems[i]->fStrokeAttrs = a;
  }
}

void TOutlineElements::ExportToUFO(QStringList& aOutput) const {
  for (const TOutlineElement* e : fItems) e->ExportToUFO(aOutput);
}

// ---------------------------------------------------------------------------
// Composite connections and dependencies

void TOutlineElements::InitCompositeConnections() {
  for (TOutlineElement* e : fItems)
    if (TOutlineComponent* c = e->AsComponent()) {
      // Binds by the original index kept in the member, so the font's glyphs must be in place
      // before this runs. All members are bound before DeleteInvalidElements looks at the list.
      IMemberGlyph* glyph = outlineglyphs::ValidGlyphAtIndex(*this, c->Component().GlyphIndexOrg);
      if (glyph) c->Component().SetGlyphAndIndex(glyph);
    }
  DeleteInvalidElements();
}

bool TOutlineElements::HasChangedDependancy() const {
  // The component count answers for lists of paths without a walk through the elements.
  if (fComponentCount == 0) return false;
  for (const TOutlineElement* e : fItems)
    if (const TOutlineComponent* c = e->AsComponent())
      if (outlineglyphs::HasChangedDependancy(c->Component().Glyph())) return true;
  return false;
}

TGlyphContainerStates TOutlineElements::HasChangingDependancy() const {
  return outlineglyphs::ChangingDependencyStates({this});
}

bool TOutlineElements::HasMemberChanges() {
  if (fComponentCount == 0) return false;
  bool any = false;
  // Goes on after the first hit, so every member is asked, and signals once at the end however
  // many have changed.
  for (const TOutlineElement* e : fItems)
    if (const TOutlineComponent* c = e->AsComponent())
      if (outlineglyphs::HasMemberChanges(c->Component().Glyph())) any = true;
  if (any) Changed();
  return any;
}

// Stops at the first marked component and, unlike HasMemberChanges, never signals.
bool TOutlineElements::ContainsMarkedComponent() const {
  if (fComponentCount == 0) return false;
  for (const TOutlineElement* e : fItems)
    if (const TOutlineComponent* c = e->AsComponent())
      if (outlineglyphs::IsMarkedUsedBy(c->Component().Glyph())) return true;
  return false;
}

}  // namespace qm
