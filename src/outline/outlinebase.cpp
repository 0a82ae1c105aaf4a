/*
 * Holds the elements of one outline and answers for it: boxes, counts, walks down the members,
 * decomposition, transformations and probes. Several outlines may read one element list; questions
 * go through ReadList, while code that changes elements goes through Elements, after DropShared
 * where the old content is to be replaced anyway. Changes end in Changed, which marks the plain
 * and the flattened boxes outdated and tells the listener. The boxes are calculated again only
 * when asked for, under one lock.
 */
#include "outline/outlinebase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/utils.format.h"
#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.extremes.h"
#include "outline/componentdepth.h"
#include "outline/drawitdirect.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outline.cachelock.h"
#include "outline/outlineelements.layers.h"
#include "outline/pathdecorations.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

// Without a layer the default master decides; without a font or any master the angle is 0, which
// callers take as upright.
double FontItalicAngle(TFontCore* aFont, const TBaseLayer* aLayer) {
  if (!aFont) return 0.0;
  TFontMasters& masters = aFont->FontMasters();
  if (!aLayer) aLayer = masters.DefaultMaster();
  if (!aLayer) return 0.0;
  return masters.MetricsNeeded(*aLayer)->MetricsEx().ItalicAngle;
}

// Until they are set the limits are 0, and AllowValidation then lets through only an outline
// without elements.
int TOutlineValidationLimits::MaxNumberOfPoints = 0;
int TOutlineValidationLimits::MaxNumberOfContours = 0;
int TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers = 0;

// Instructions and flattened boxes sit behind pointers that are allocated on demand, which keeps
// the object small. A new member that takes it past 240 bytes stops the build here.
static_assert(sizeof(TOutlineBase) <= 240, "an outline fills one 240-byte slot");

TOutlineBase::TOutlineBase(TBaseGlyphLayer* aParent)
    : fList(new TOutlineElements(this)), fParent(aParent) {
  HookElements(*fList.load(std::memory_order_relaxed));
}

TOutlineBase::~TOutlineBase() {
  // Cleared first, so that nothing the teardown sets off reaches the listener through Changed with
  // a half-destroyed outline.
  fOnChange = nullptr;
  TOutlineElements* list = fList.load(std::memory_order_acquire);
  // A shared list is changed by no one, not even here: others may read it.
  if (list->fReaders.load(std::memory_order_acquire) == 0) {
    list->SetOnChange(nullptr);
    delete list;
  } else {
    Release(list);
  }
  // The retired list still counts this outline as a reader, so that share has to be given back too
  // or the list would never be deleted.
  if (fRetired) Release(fRetired);
}

// Gives up one reader's share. fetch_sub returns the count before the subtraction, so whoever sees
// 1 was the last reader and deletes the list. It is meant for shared lists alone: an own list has
// a count of 0 and is deleted directly.
void TOutlineBase::Release(TOutlineElements* aList) {
  if (aList->fReaders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete aList;
}

// Routes the list's change signal to Changed. It is const, with a cast inside, because OwnElements
// is const too and has to hook the list it hands out.
void TOutlineBase::HookElements(TOutlineElements& aList) const {
  aList.SetOnChange(
      TOutlineElements::TNotifyEvent::Bind<&TOutlineBase::Changed>(const_cast<TOutlineBase*>(this)));
}

// The boxes depend on the parent as well as on the elements: its layer gives the italic angle and
// its decorations alter the flattened shape. The elements stay the same, so the listener is not
// told.
void TOutlineBase::SetParent(TBaseGlyphLayer* aParent) {
  if (fParent == aParent) return;
  fParent = aParent;
  fBoundingBoxesOutdated = true;
  fBoundingBoxesFlattenedOutdated = true;
}

const TBaseLayer* TOutlineBase::BaseLayer() const { return fParent ? fParent->BaseLayer() : nullptr; }

TGlyphCore* TOutlineBase::Glyph() const { return fParent ? fParent->Glyph() : nullptr; }

// ---------------------------------------------------------------------------
// Change and copying

void TOutlineBase::Changed() {
  // Both sets go stale together, since the flattened boxes are measured from the same elements or
  // are simply the plain ones.
  fBoundingBoxesOutdated = true;
  fBoundingBoxesFlattenedOutdated = true;
  // Called after the flags are set, so a listener that asks for a box at once gets a newly
  // calculated one.
  if (fOnChange) fOnChange(this);
}

void TOutlineBase::Clear() {
  // Instructions belong to the points that are about to go. A shared list is then swapped for an
  // empty one, which saves copying elements only to remove them.
  fInstructions.reset();
  if (SharesElements())
    DropShared();
  else
    Elements().Clear();
}

namespace {

// The slot of a lock among a few, so copies of different outlines on
// different threads seldom wait for each other.
std::mutex& CopyLockOf(const void* aOutline) {
  // With an alignment of 16, outlines at 0x1000 and 0x1010 give 256 and 257, hence slots 0 and 1,
  // while 0x1400 gives 320 and lands in slot 0 again. As two outlines can meet in one slot and
  // std::mutex is not recursive, a thread must not hold the lock of one outline while taking that
  // of another; ShareElementsOf therefore leaves the source's lock before it calls DropShared.
  static std::mutex locks[64];
  return locks[(reinterpret_cast<uintptr_t>(aOutline) / alignof(std::max_align_t)) % 64];
}

// What a copy (TOutlineElements::CloneFrom) gives back unchanged: paths
// alone, without masks, strokes or flags, on points without flags (the copy
// makes new points without flags, and strokes lose their miter limit).
bool CopiesUnchanged(const TOutlineElements& aElements) {
  // ShareElementsOf starts sharing a list only after this holds, and other methods build on it:
  // HasMemberChanges expects no components in a shared list, ProcessElementsOutOfBounds no flags.
  // Loosening the test here means checking them as well.
  for (const TOutlineElement* e : aElements) {
    const TOutlinePath* path = e->AsPath();
    if (!path || e->Mask() || e->IsStroked() || !e->Flags.IsEmpty()) return false;
    for (const TTrueTypePoint* p : path->Contour())
      if (!p->Flags.IsEmpty()) return false;
  }
  return true;
}

}  // namespace

// Gives a list that this outline alone may change: the present one if it is not shared, the shared
// one taken back if no other reader is left, or else a copy. References to elements taken before
// the call may still point into the old list afterwards, so they should be fetched again.
TOutlineElements& TOutlineBase::OwnElements() const {
  // Two threads can ask at once (a composite's member read while its own
  // glyph is on another thread): one copies, the other then finds the copy.
  const std::lock_guard<std::mutex> copying(CopyLockOf(this));
  TOutlineElements* shared = fList.load(std::memory_order_acquire);
  // 0 marks an own list; otherwise it counts the outlines with a share, retired shares included.
  // Say A and B share a list, count 2. B changes and gets a copy, but its share moves to fRetired
  // and the count stays 2, so A copies too when it changes. Had B been destroyed instead, the
  // count would be 1 and A would take the list back.
  const int32_t readers = shared->fReaders.load(std::memory_order_acquire);
  if (readers == 0) return *shared;
  auto* self = const_cast<TOutlineBase*>(this);
  if (readers == 1) {
    // No other outline reads it, and none can start to (a copy of this
    // outline waits for the lock): it is this outline's again, as it stands.
    shared->fParent.store(self, std::memory_order_relaxed);
    shared->fOwner.store(self, std::memory_order_relaxed);
    HookElements(*shared);
    // Written last and with release order, so a thread that reads 0 here also sees the new owner
    // and parent.
    shared->fReaders.store(0, std::memory_order_release);
    return *shared;
  }
  auto own = std::make_unique<TOutlineElements>(self);
  // Copied before it is hooked: the outline stays as it was, so it signals
  // no change.
  own->CloneFrom(*shared);
  HookElements(*own);
  TOutlineElements& list = *own;
  // The pointer is published only when the copy is complete and hooked, so a thread that loads it
  // with acquire order never meets a half-filled list.
  fList.store(own.release(), std::memory_order_release);
  Retire(shared);
  return list;
}

// Keeps the replaced list until the next one is retired or the outline is destroyed, so references
// read from it just before the swap stay valid that long. Its share stays counted meanwhile, which
// also stops another outline from taking the list back and changing it under such a reader.
void TOutlineBase::Retire(TOutlineElements* aList) const {
  if (fRetired) Release(fRetired);
  fRetired = aList;
}

// Swaps a shared list for an empty own one. An own list is left with all its elements, so callers
// that want new content must still overwrite it. Calling this before Elements spares a copy that
// would be thrown away at once.
void TOutlineBase::DropShared() {
  TOutlineElements* shared = fList.load(std::memory_order_acquire);
  if (shared->fReaders.load(std::memory_order_acquire) == 0) return;
  const bool any = !shared->IsEmpty();
  {
    const std::lock_guard<std::mutex> replacing(CopyLockOf(this));
    auto own = std::make_unique<TOutlineElements>(this);
    HookElements(*own);
    fList.store(own.release(), std::memory_order_release);
    Retire(shared);
  }
  // As removing the elements from an own list signals.
  if (any) Changed();
}

// Takes over aList as the outline's own list. After DropShared the present list surely has no
// other reader, so it is deleted outright and not retired; elements read from it earlier are gone.
// The swap itself signals nothing, so the caller calls Changed afterwards.
void TOutlineBase::ReplaceOwnList(std::unique_ptr<TOutlineElements> aList) {
  DropShared();
  TOutlineElements* old = fList.load(std::memory_order_relaxed);
  old->SetOnChange(nullptr);
  HookElements(*aList);
  fList.store(aList.release(), std::memory_order_release);
  delete old;
}

// Lets this outline read aSource's list in place of a copy. False means nothing was touched and
// copying is left to the caller: for the outline itself, an empty source, or elements that a copy
// would alter. On true the old elements and instructions are gone and the change has been
// signalled.
bool TOutlineBase::ShareElementsOf(const TOutlineBase& aSource) {
  if (&aSource == this) return false;
  TOutlineElements* source;
  {
    // Not while aSource takes its list back or copies it on another thread.
    const std::lock_guard<std::mutex> sharing(CopyLockOf(&aSource));
    source = aSource.fList.load(std::memory_order_acquire);
    if (source->IsEmpty()) return false;
    if (source->fReaders.load(std::memory_order_acquire) == 0) {
      if (!CopiesUnchanged(*source)) return false;
      // aSource's own list becomes a shared one, read by aSource alone so
      // far: no owner that may go before it, no hook, no change.
      source->SetOnChange(nullptr);
      source->fParent.store(nullptr, std::memory_order_relaxed);
      source->fOwner.store(nullptr, std::memory_order_relaxed);
      source->fReaders.store(1, std::memory_order_release);
    }
    // Counted while aSource's lock is still held. On a first sharing the count goes from 0 to 1
    // for aSource and to 2 here; without the lock, aSource could see the 1 in between, take the
    // list back and change it while this outline reads it.
    source->fReaders.fetch_add(1, std::memory_order_acq_rel);
  }
  fInstructions.reset();
  // The new share is already counted at this point, so an outline that read the very same list
  // before cannot see it deleted when its old share is retired.
  DropShared();
  TOutlineElements* own = fList.load(std::memory_order_relaxed);
  own->SetOnChange(nullptr);
  fList.store(source, std::memory_order_release);
  delete own;
  // As the copy of the elements signals.
  Changed();
  return true;
}

// Makes the stream on first use, so this is for writing; a mere question should go to
// Instructions, which allocates nothing for the outline.
TMemoryStream& TOutlineBase::InstructionStream() {
  if (!fInstructions) fInstructions = std::make_unique<TMemoryStream>();
  return *fInstructions;
}

// All outlines without instructions answer with the same empty stream, so callers need no null
// check.
const TMemoryStream& TOutlineBase::Instructions() const {
  static const TMemoryStream kNone;
  return fInstructions ? *fInstructions : kNone;
}

// A source without hinting data removes this outline's stream too, so no old instructions remain
// beside the new points.
void TOutlineBase::AssignInstructions(const TOutlineBase& aSource) {
  if (!aSource.HasHintingData()) {
    fInstructions.reset();
    return;
  }
  InstructionStream().SetBytes(aSource.fInstructions->Bytes());
}

void TOutlineBase::DropEmptyInstructions() {
  if (fInstructions && fInstructions->Bytes().isEmpty()) fInstructions.reset();
}

// Differs from CopyFromEx only in the list call, AssignUniversal here and Assign there. The self
// check has to come first: DropShared could otherwise empty the very list that is to be read. If
// aSource shares this outline's list, aSource's own share keeps that list alive through the drop.
void TOutlineBase::Assign(const TOutlineBase& aSource) {
  if (&aSource == this) return;
  DropShared();
  Elements().AssignUniversal(aSource.ReadList());
  AssignInstructions(aSource);
}

void TOutlineBase::CopyFromEx(const TOutlineBase& aSource) {
  if (&aSource == this) return;
  DropShared();
  Elements().Assign(aSource.ReadList());
  AssignInstructions(aSource);
}

// ---------------------------------------------------------------------------
// Bounding boxes

bool TOutlineBase::MayUpdateBoxes() const {
  // Without a parent there is no layer to take the angle and decorations from, and during loading
  // the elements may still be incomplete. The box getters then return what is stored, and the
  // outdated flags stay set, so the first question after loading calculates.
  if (!fParent) return false;
  const TGlyphCore* glyph = fParent->Glyph();
  return !(glyph && glyph->HasState(TGlyphContainerState::gsLoading));
}

double TOutlineBase::ItalicAngle() const {
  const TGlyphCore* glyph = Glyph();
  return glyph ? FontItalicAngle(glyph->FontContainer(), BaseLayer()) : 0.0;
}

void TOutlineBase::CalcBoundingBoxes() {
  // While fFlattened is null the flattened getters answer with the plain boxes. Flattened boxes
  // that are still valid are therefore saved before the lines below overwrite the plain ones.
  KeepFlattened();
  const TBoundingRects rects = ReadList().CalcBoundings(ItalicAngle());
  fBoundingBoxPoint = rects.BoundingBoxPoint;
  fBoundingBoxInk = rects.BoundingBoxInk;
  fBoundingBoxOn = rects.BoundingBoxOn;
  fBoundingBoxRevSlanted = rects.BoundingBoxRevSlanted;
}

// One lock serves the boxes of all outlines. It must be recursive, because a thread that fills the
// flattened boxes can go on to fill the plain ones: CalcFlattenedBoundingBoxes calls
// CopyPlainToFlattened, which calls UpdateBoundingBoxes.
std::recursive_mutex& OutlineCacheLock() {
  static std::recursive_mutex lock;
  return lock;
}

void TOutlineBase::UpdateBoundingBoxes() {
  // Checked first without the lock, so valid boxes cost no waiting, and again under it, as another
  // thread may have filled them meanwhile. The flag is cleared only after the boxes are written;
  // the other way round, a thread that skips the lock could read half-filled ones.
  // UpdateFlattenedBoundingBoxes follows the same order.
  if (!LoadFlag(fBoundingBoxesOutdated) || !MayUpdateBoxes()) return;
  const std::lock_guard<std::recursive_mutex> filling(OutlineCacheLock());
  if (!fBoundingBoxesOutdated) return;
  CalcBoundingBoxes();
  StoreFlag(fBoundingBoxesOutdated, false);
}

// Nothing is copied: a null fFlattened stands for flattened boxes equal to the plain ones, which
// must be up to date for that.
void TOutlineBase::CopyPlainToFlattened() {
  UpdateBoundingBoxes();
  fFlattened.reset();
}

// Outdated flattened boxes are not worth keeping, and those with storage of their own do not
// depend on the plain ones.
void TOutlineBase::KeepFlattened() {
  if (fBoundingBoxesFlattenedOutdated || fFlattened) return;
  fFlattened = std::make_unique<TFlattenedBoxes>(
      TFlattenedBoxes{fBoundingBoxPoint, fBoundingBoxInk, fBoundingBoxOn, fBoundingBoxRevSlanted});
}

namespace {

// Decorations on the layer, a mask element or a stroked path: the flattened
// boxes then differ from the plain ones.
bool NeedsFlattening(TBaseGlyphLayer* aParent, const TOutlineElements& aElements) {
  TPathDecorations* decorations = aParent ? aParent->GetPathDecorations() : nullptr;
  if (decorations && !decorations->IsEmpty()) return true;
  bool mask = false;
  bool stroked = false;
  for (int i = 0; i < aElements.Count() && !(mask && stroked); ++i) {
    const TOutlineElement* element = aElements.Items(i);
    mask = mask || element->Mask();
    stroked = stroked || (element->ElementType() == TElementType::etPath && element->IsStroked());
  }
  return mask || stroked;
}

}  // namespace

// Where decorations, masks or strokes change the shape, a flattened copy of the layer is built and
// measured. The plain boxes stand in when nothing needs flattening, when the parent is not a
// TGlyphLayerNew, or when BuildFlattenedTemp gives no layer.
void TOutlineBase::CalcFlattenedBoundingBoxes() {
  // A working copy, as the flattening itself makes them, is measured as it
  // stands: flattening it again could go on without end.
  if (NeedsFlattening(fParent, ReadList()) && !dynamic_cast<TGlyphLayerTemp*>(fParent)) {
    if (auto* layer = dynamic_cast<TGlyphLayerNew*>(fParent)) {
      if (std::unique_ptr<TGlyphLayerTemp> flat = layer->BuildFlattenedTemp()) {
        const TBoundingRects rects = flat->Outline().Elements().CalcBoundings(ItalicAngle());
        fFlattened = std::make_unique<TFlattenedBoxes>(TFlattenedBoxes{
            rects.BoundingBoxPoint, rects.BoundingBoxInk, rects.BoundingBoxOn, rects.BoundingBoxRevSlanted});
        return;
      }
    }
  }
  CopyPlainToFlattened();
}

void TOutlineBase::UpdateFlattenedBoundingBoxes() {
  if (!LoadFlag(fBoundingBoxesFlattenedOutdated) || !MayUpdateBoxes()) return;
  const std::lock_guard<std::recursive_mutex> filling(OutlineCacheLock());
  if (!fBoundingBoxesFlattenedOutdated) return;
  CalcFlattenedBoundingBoxes();
  StoreFlag(fBoundingBoxesFlattenedOutdated, false);
}

TDoubleRect TOutlineBase::BoundingBox() {
  UpdateBoundingBoxes();
  return fBoundingBoxPoint;
}
// Spares the full calculation when only the point box is wanted. A valid box comes from the store;
// an outdated one is measured directly from the elements without being stored, so the flag stays
// set for the other boxes. Where MayUpdateBoxes forbids updating, the stored box is returned as in
// BoundingBox.
TDoubleRect TOutlineBase::PointBoundingBox() {
  if (!LoadFlag(fBoundingBoxesOutdated) || !MayUpdateBoxes()) return fBoundingBoxPoint;
  return ReadList().CalcPointBounding();
}
TDoubleRect TOutlineBase::BoundingBoxInk() {
  UpdateBoundingBoxes();
  return fBoundingBoxInk;
}
TDoubleRect TOutlineBase::BoundingBoxOn() {
  UpdateBoundingBoxes();
  return fBoundingBoxOn;
}
TDoubleRect TOutlineBase::BoundingBoxRevSlanted() {
  UpdateBoundingBoxes();
  return fBoundingBoxRevSlanted;
}
TDoubleRect TOutlineBase::BoundingBoxFlattened() {
  UpdateFlattenedBoundingBoxes();
  return fFlattened ? fFlattened->Point : fBoundingBoxPoint;
}
TDoubleRect TOutlineBase::BoundingBoxInkFlattened() {
  UpdateFlattenedBoundingBoxes();
  return fFlattened ? fFlattened->Ink : fBoundingBoxInk;
}
TDoubleRect TOutlineBase::BoundingBoxOnFlattened() {
  UpdateFlattenedBoundingBoxes();
  return fFlattened ? fFlattened->On : fBoundingBoxOn;
}
TDoubleRect TOutlineBase::BoundingBoxRevSlantedFlattened() {
  UpdateFlattenedBoundingBoxes();
  return fFlattened ? fFlattened->RevSlanted : fBoundingBoxRevSlanted;
}

TDoubleRect TOutlineBase::ElementVisualBoundingBox(int aIndex) const {
  return ReadList().Items(aIndex)->VisualBoundingBox();
}

// Index counts the components alone, not all elements. The member is turned into plain contours at
// this outline's layer and these are measured; nothing is stored.
TDoubleRect TOutlineBase::GlyphVisualBoundingBox(int Index) {
  const TOutlineComponents& components = ReadList().OutlineComponents();
  CheckListIndex(Index, components.Count());
  TOutlineContours contours;
  components[Index]->ConvertCompositeIndexToSimpleEx(contours, BaseLayer());
  return contours.CalculateContourVisualBoundings();
}

// Works like GlyphVisualBoundingBox, with the contours skewed before they are measured. They are a
// local copy, so the member keeps its shape.
TDoubleRect TOutlineBase::GetSkewedBoundingBox(int TheMember, double TheAngle) {
  const TOutlineComponents& components = ReadList().OutlineComponents();
  CheckListIndex(TheMember, components.Count());
  TOutlineContours contours;
  components[TheMember]->ConvertCompositeIndexToSimpleEx(contours, BaseLayer());
  TSkewRecord skew;
  skew.AngleX = TheAngle;
  const TCM matrix = skew.Matrix();
  for (int i = 0; i < contours.Count(); ++i) contours[i].TransMatrixComplete(matrix);
  return contours.CalculateContourVisualBoundings();
}

// Measures decomposed contours, so components count as well; VisualBoundingBoxRangeSkewed looks at
// the contours of this outline's own list only.
TDoubleRect TOutlineBase::VisualBoundingBoxSkewed(double aAngleX) {
  TOutlineContours contours;
  ConvertToSimple(contours);
  TDoubleRect box{};
  contours.VisualBoundingBoxRangeSkewed(box, 0, 0, aAngleX);
  return box;
}

bool TOutlineBase::VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int aIndex, int aCount, double aAngleX) {
  return ReadList().OutlineContours().VisualBoundingBoxRangeSkewed(aBoundingBox, aIndex, aCount, aAngleX);
}

// Fixes the box by given values instead of measuring. Both sets are marked valid, so the values
// hold until the next Changed or SetParent. The flattened boxes get storage of their own and so no
// longer follow the plain ones.
void TOutlineBase::WOFF2ForceBoundingBox(int axMin, int ayMin, int axMax, int ayMax) {
  fBoundingBoxPoint = TDoubleRect{static_cast<double>(axMin), static_cast<double>(ayMin),
                                  static_cast<double>(axMax), static_cast<double>(ayMax)};
  fFlattened = std::make_unique<TFlattenedBoxes>(
      TFlattenedBoxes{fBoundingBoxPoint, fBoundingBoxPoint, fBoundingBoxPoint, fBoundingBoxPoint});
  fBoundingBoxesOutdated = false;
  fBoundingBoxesFlattenedOutdated = false;
}

// ---------------------------------------------------------------------------
// Counts and classification

// Every element is a path or a component.
int TOutlineBase::NumberOfContours() { return ReadList().Count() - ReadList().ComponentCount(); }

int TOutlineBase::NumberOfPoints() {
  // Counted on the paths themselves: the contour view is not made for it.
  int n = 0;
  for (const TOutlineElement* e : ReadList())
    if (const TOutlinePath* path = e->AsPath()) n += path->Contour().Count();
  return n;
}

int TOutlineBase::NumberOfComponentsElements() { return ReadList().ComponentCount(); }

namespace {

// The main outline of a component's glyph, or null.
TOutlineBase* MainOutlineOfMember(const TCompositeMember& aMember) {
  TGlyphCore* glyph = GlyphCoreOf(aMember.Glyph());
  return glyph ? glyph->MainOutline() : nullptr;
}

// The main outlines down the members of aStart, each settled once, members
// before their users: aOwn(outline) starts a member outline's value and
// aJoin(value, member's value) takes in a member's; aStart's own starts at 0.
// A member whose walk is open (it closes a cycle) is passed by.
template <class Own, class Join>
int64_t WalkMembers(TOutlineBase& aStart, Own aOwn, Join aJoin) {
  // The members' outlines, when none holds components, answer at once.
  const TOutlineComponents& first = aStart.ElementsToRead().OutlineComponents();
  // Joins the direct members' own values, which is the full answer when none of them has
  // components. As soon as one does, this value is dropped and the walk below starts again from 0.
  int64_t value = 0;
  bool deeper = false;
  for (int i = 0; i < first.Count() && !deeper; ++i)
    if (TOutlineBase* main = MainOutlineOfMember(*first[i]); main && main != &aStart) {
      deeper = main->ElementsToRead().HasComponents();
      value = aJoin(value, aOwn(*main));
    }
  if (!deeper) return value;
  // One outline on the way down: the index of the member to look at next and the value joined so
  // far. The explicit stack takes the place of recursion, so deep nesting does not use up the call
  // stack.
  struct TStep {
    TOutlineBase* Outline;
    int Next = 0;
    int64_t Value = 0;
  };
  // A settled value is joined at each use but walked for once. If A uses B twice and B, without
  // points of its own, uses C with 10 points, counting settles C at 10 and B at 10, and A joins B
  // twice to reach 20.
  std::unordered_map<const TOutlineBase*, int64_t> settled;
  std::unordered_set<const TOutlineBase*> open{&aStart};
  std::vector<TStep> walk{{&aStart}};
  while (true) {
    TStep& step = walk.back();
    const TOutlineComponents& components = step.Outline->ElementsToRead().OutlineComponents();
    if (step.Next < components.Count()) {
      TOutlineBase* main = MainOutlineOfMember(*components[step.Next]);
      if (!main || open.contains(main)) {
        ++step.Next;
      } else if (const auto it = settled.find(main); it != settled.end()) {
        step.Value = aJoin(step.Value, it->second);
        ++step.Next;
      } else {
        open.insert(main);
        walk.push_back({main, 0, aOwn(*main)});  // step is stale from here on
      }
      continue;
    }
    const int64_t done = step.Value;
    open.erase(step.Outline);
    walk.pop_back();
    if (walk.empty()) return done;
    settled.emplace(step.Outline, done);
    TStep& user = walk.back();
    // The user did not move on when it pushed this member, so it takes in the value and steps to
    // its next member here.
    user.Value = aJoin(user.Value, done);
    ++user.Next;
  }
}

int SaturatedInt(int64_t aValue) { return int(std::min<int64_t>(aValue, std::numeric_limits<int>::max())); }

}  // namespace

// Counts what the members bring in; this outline's own points or contours are not part of it.
// Repeated use multiplies quickly: one point doubled over 31 levels makes 2147483648, one more
// than an int holds. Each join is therefore cut at the int maximum, which also keeps every sum
// well within 64 bits.
int TOutlineBase::CompositeCount(bool aPoints) {
  return SaturatedInt(WalkMembers(
      *this,
      [aPoints](TOutlineBase& aOutline) -> int64_t {
        return aPoints ? aOutline.NumberOfPoints() : aOutline.NumberOfContours();
      },
      [](int64_t aValue, int64_t aMember) {
        return std::min<int64_t>(aValue + aMember, std::numeric_limits<int>::max());
      }));
}

int TOutlineBase::NumberOfCompositePoints() { return CompositeCount(true); }
int TOutlineBase::NumberOfCompositeContours() { return CompositeCount(false); }

// A member counts as one more than its own depth and the deepest decides: members of depth 0 and 2
// give max(0 + 1, 2 + 1) = 3. An outline with no member outline to go down to has depth 0.
int TOutlineBase::ComponentDepth() {
  return SaturatedInt(WalkMembers(
      *this, [](TOutlineBase&) -> int64_t { return 0; },
      [](int64_t aValue, int64_t aMember) { return std::max(aValue, aMember + 1); }));
}

int TOutlineBase::NumberOfComponentDepth() { return ComponentDepth(); }

TGlyphType TOutlineBase::GlyphType() {
  const bool contours = NumberOfContours() > 0;
  const bool components = NumberOfComponentsElements() > 0;
  if (contours) return components ? TGlyphType::gtHybrid : TGlyphType::gtSimple;
  return components ? TGlyphType::gtComposite : TGlyphType::gtEmpty;
}

bool TOutlineBase::HasContours() {
  const TGlyphType t = GlyphType();
  return t == TGlyphType::gtSimple || t == TGlyphType::gtHybrid;
}

bool TOutlineBase::HasComposites() { return ReadList().HasComponents(); }

bool TOutlineBase::HasOutlines() {
  // A path answers whatever the members before it give.
  if (ReadList().Count() > ReadList().ComponentCount()) return true;
  if (ReadList().ComponentCount() == 0) return false;
  // The member outline at this outline's layer, or the glyph's main one.
  const auto memberOutline = [](const TOutlineBase& aUser, const TOutlineElement& aElement) -> TOutlineBase* {
    // Reached only for lists without a path. As every element is a path or a component,
    // AsComponent cannot be null here.
    TGlyphCore* glyph = GlyphCoreOf(aElement.AsComponent()->Component().Glyph());
    if (!glyph) return nullptr;
    if (TGlyphLayerMaster* layer = glyph->Layers().FindByLayer(aUser.BaseLayer())) return &layer->Outline();
    return glyph->MainOutline();
  };
  // Mostly the first member has a path of its own.
  for (const TOutlineElement* e : ReadList())
    if (const TOutlineBase* member = memberOutline(*this, *e); member && member != this &&
        member->ReadList().Count() > member->ReadList().ComponentCount())
      return true;
  // Else a search down the members, each outline looked at once.
  std::vector<TOutlineBase*> pending{this};
  // This outline counts as seen from the start, and insert reports true only for a new entry, so a
  // cycle among the members ends the search instead of repeating it.
  std::unordered_set<const TOutlineBase*> seen{this};
  while (!pending.empty()) {
    const TOutlineBase& outline = *pending.back();
    pending.pop_back();
    const TOutlineElements& elements = outline.ReadList();
    if (elements.Count() > elements.ComponentCount()) return true;
    for (const TOutlineElement* e : elements)
      if (TOutlineBase* member = memberOutline(outline, *e); member && seen.insert(member).second)
        pending.push_back(member);
  }
  return false;
}

bool TOutlineBase::AllowValidation() {
  // Own and member counts are not added up; the larger is held against the limit, so 300 own and
  // 500 member points are judged as 500. A count equal to its limit still passes.
  return std::max(NumberOfPoints(), NumberOfCompositePoints()) <= TOutlineValidationLimits::MaxNumberOfPoints &&
         std::max(NumberOfContours(), NumberOfCompositeContours()) <= TOutlineValidationLimits::MaxNumberOfContours &&
         NumberOfComponentsElements() <= TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers;
}

// Two components and one contour of four points read "2 components, 1 contour, 4 nodes". Nodes are
// named only along with contours, and "Empty" stands for an outline with neither.
QString TOutlineBase::GetStatusGlyphInfoBasic() {
  QString result;
  const int components = NumberOfComponentsElements();
  if (components > 0)
    result = components == 1 ? QStringLiteral("1 component") : Format(QStringLiteral("%d components"), {components});
  const int contours = NumberOfContours();
  if (contours > 0) {
    if (!result.isEmpty()) result += QStringLiteral(", ");
    result += contours == 1 ? QStringLiteral("1 contour") : Format(QStringLiteral("%d contours"), {contours});
    result += QStringLiteral(", ");
    const int points = NumberOfPoints();
    result += points == 1 ? QStringLiteral("1 node") : Format(QStringLiteral("%d nodes"), {points});
  }
  if (result.isEmpty()) result = QStringLiteral("Empty");
  return result;
}

// ---------------------------------------------------------------------------
// Composite graph

bool TOutlineBase::UsesGlyph(int aGlyphIndex) { return ReadList().UsesGlyph(aGlyphIndex); }

// Refuses a null glyph, the outline's own glyph, one whose outline at this layer already uses that
// glyph, since the new member would close a cycle, and one that does not fit the component bound.
// A caller may bring its own check in aBound; otherwise ComponentFitsBound decides. An outline
// without a glyph skips the last two tests, having nothing to compare with.
bool TOutlineBase::AddGlyphMember(TGlyphCore* aGlyph, TComponentBoundCheck* aBound) {
  TGlyphCore* own = Glyph();
  if (!aGlyph || aGlyph == own) return false;
  if (own) {
    const std::unique_ptr<TLayerInstance> instance = aGlyph->Layers().InstanceNeededEx(BaseLayer());
    if (instance && instance->Layer().Outline().UsesGlyph(own->GlyphIndex())) return false;
    if (aBound ? !aBound->Fits(*own, *aGlyph) : !ComponentFitsBound(*own, *aGlyph)) return false;
  }
  TOutlineComponent* component = Elements().AddComponent();
  component->Component().SetGlyphAndIndex(aGlyph);
  Changed();
  return true;
}

void TOutlineBase::CollectMasters(TFontMasterReferenceList& aFontMasters) {
  const TOutlineComponents& components = ReadList().OutlineComponents();
  for (int i = 0; i < components.Count(); ++i)
    if (const TGlyphCore* glyph = GlyphCoreOf(components[i]->Glyph()))
      CollectGlyphMasters(*glyph, aFontMasters);
}

// Answers whether a member qualifies and gathers the masters of those that do in the same pass. It
// does not stop at the first hit, as later members may bring further masters. Without aAllMembers
// only members pending deletion qualify.
bool TOutlineBase::NeedsSimplification(TFontMasterReferenceList& aMasters, bool aAllMembers) {
  bool result = false;
  const TOutlineComponents& components = ReadList().OutlineComponents();
  for (int i = 0; i < components.Count(); ++i) {
    const TGlyphCore* glyph = GlyphCoreOf(components[i]->Glyph());
    if (!glyph || (!aAllMembers && !glyph->HasState(TGlyphContainerState::gsDeletePending))) continue;
    CollectGlyphMasters(*glyph, aMasters);
    result = true;
  }
  return result;
}

bool TOutlineBase::HasComponentsMarkedForDeletion() {
  const TOutlineComponents& components = ReadList().OutlineComponents();
  for (int i = 0; i < components.Count(); ++i) {
    const TGlyphCore* glyph = GlyphCoreOf(components[i]->Glyph());
    if (glyph && glyph->HasState(TGlyphContainerState::gsDeletePending)) return true;
  }
  return false;
}

void TOutlineBase::DecomposeComponentsMarkedForDeletion() {
  // All indexes are collected first and decomposed in one go: a component at index 1 that becomes
  // two contours would move the element at index 2 to 3. With no marked member the selection stays
  // empty, and Decompose leaves the outline untouched.
  TElementSelection selection;
  const TOutlineElements& elements = ReadList();
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineComponent* c = elements.Items(i)->AsComponent();
    if (!c) continue;
    const TGlyphCore* glyph = GlyphCoreOf(c->Component().Glyph());
    if (glyph && glyph->HasState(TGlyphContainerState::gsDeletePending)) selection.AddSelection(i);
  }
  TElementSelection out;
  Decompose(selection, out);
}

// A change in a member's glyph does not touch this outline's own list, so it is passed on here
// through Changed to make the boxes outdated.
bool TOutlineBase::HasMemberChanges() {
  // A shared list holds no components, whose changes these are.
  if (SharesElements() || !Elements().HasMemberChanges()) return false;
  Changed();
  return true;
}

void TOutlineBase::MoveGlyph(TGlyphCore* aGlyph, double aDiffX, double aDiffY) {
  // Asked on the list for reading, so that an outline of paths alone does not get its shared list
  // copied for nothing.
  if (!ReadList().HasComponents()) return;
  Elements().MoveGlyph(aGlyph, aDiffX, aDiffY);
}

// ---------------------------------------------------------------------------
// Decomposition

void TOutlineBase::ConvertToSimple(TOutlineContours& aOutlineContours) {
  ConvertToSimple(aOutlineContours, MatrixIdentity(), false);
}

// Decomposes into a temporary list, so this outline stays as it is. The resulting contours are
// appended to aOutlineContours, which keeps what it held.
void TOutlineBase::ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aOppositeDirection) {
  TOutlineElements temp(nullptr);
  ReadList().Decompose(temp);
  if (aOppositeDirection) temp.ChangeContourDirections();
  const TOutlineContours& contours = temp.OutlineContours();
  for (int i = 0; i < contours.Count(); ++i) {
    // The list is local to this call, so changing its contours through the cast reaches no other
    // outline.
    TContour& contour = const_cast<TContour&>(contours[i]);
    contour.TransMatrixComplete(aMatrix);
    aOutlineContours.AddDuplicateFrom(contour);
  }
}

// Carries the whole list over to aElements in its order, decomposing only the selected elements.
// aSelectionOut receives the new indexes: of three elements with the middle one selected, a
// component of two contours, an empty aElements ends with four elements and the selection 1 and 2.
void TOutlineBase::ConvertToSimple(TOutlineElements& aElements, const TElementSelection& aSelectionIn,
                                   TElementSelection& aSelectionOut) {
  aSelectionOut.Clear();
  TOutlineElements& elements = Elements();
  // The selection is compared with each element's stored index, which must therefore match its
  // position first.
  elements.ForceValidIndexes();
  for (TOutlineElement* e : elements) {
    if (!aSelectionIn.SelectionExists(e->ElementIndex())) {
      aElements.AddElement(*e);
      continue;
    }
    const int before = aElements.Count();
    e->CopyDecomposed(aElements);
    for (int i = before; i < aElements.Count(); ++i) aSelectionOut.AddSelection(i);
  }
}

// The two selections must be different objects, since aSelectionOut is cleared before aSelectionIn
// is read. An empty selection returns at once and leaves aSelectionOut as it was.
void TOutlineBase::Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut) {
  if (aSelectionIn.Count() == 0) return;
  TOutlineElements temp(this);
  ConvertToSimple(temp, aSelectionIn, aSelectionOut);
  // The result is complete in temp by now. Clearing also drops the instructions, which were
  // written for the old points.
  Clear();
  Elements().Assign(temp);
}

bool TOutlineBase::DecomposeSelectedComponents(const TElementSelection& aSelection) {
  if (!Elements().DecomposeSelectedComponents(aSelection)) return false;
  fInstructions.reset();
  Changed();
  return true;
}

void TOutlineBase::Decompose() {
  // Paths alone decompose into the same paths: a shared list stays shared.
  if (SharesElements() && !ReadList().HasComponents()) {
    fInstructions.reset();
    Changed();
    return;
  }
  // Decomposed into temp first, because DropShared leaves the outline empty.
  TOutlineElements temp(this);
  ReadList().Decompose(temp);
  fInstructions.reset();
  DropShared();
  Elements().Assign(temp);
  Changed();
}

// A glyph of components alone stays as it is; only a mix of contours and components is turned into
// contours.
void TOutlineBase::DecomposeHybrids() {
  if (GlyphType() == TGlyphType::gtHybrid) Decompose();
}

void TOutlineBase::FlattenComponents() {
  // At depth 1 the components already refer to outlines without components, so there is nothing to
  // flatten. Depth 2 is the first with a component inside a component.
  if (NumberOfComponentDepth() < 2) return;
  auto flattened = std::make_unique<TOutlineElements>(this);
  AddFlattened(ReadList(), *flattened, MatrixIdentity());
  ReplaceOwnList(std::move(flattened));
  Changed();
}

void TOutlineBase::ForceSupportedComponents(bool aKeepEmptyMembers) {
  // A list of paths has no component to drop or decompose.
  if (!ReadList().HasComponents()) return;
  if (Elements().ForceSupportedComponents(aKeepEmptyMembers)) RemoveHintingData();
}

// ---------------------------------------------------------------------------
// Transformations

void TOutlineBase::TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup) {
  // The layer's anchors get the same matrix as the elements, so they keep their place relative to
  // the shape.
  Elements().TransMatrixFollowing(aMatrix, aLookup);
  TransformLayerAnchors(aMatrix);
  Changed();
}

void TOutlineBase::TransformLayerAnchors(const TCM& aMatrix) {
  const TBaseLayer* base = BaseLayer();
  if (!fParent || !base) return;
  // Helper and smart layers carry anchors of their own; master layers and
  // backgrounds (whose outline a swap may have traded with the master's)
  // move the glyph's anchors of their master.
  auto* layer = dynamic_cast<TGlyphLayerNew*>(fParent);
  if (layer && layer->GetAnchors() && !dynamic_cast<TBackgroundLayer*>(layer)) {
    for (const auto& set : *layer->GetAnchors())
      if (TVarAnchorLayerPrimary* primary = set->AnchorsLayers().FindByLayer(base))
        primary->Anchors().TransMatrix(aMatrix, false);
    return;
  }
  TGlyphCore* glyph = Glyph();
  TFontCore* font = glyph ? glyph->FontContainer() : nullptr;
  if (font) font->GlyphAnchors().TransMatrix(glyph, base, aMatrix);
}

void TOutlineBase::MoveOutline(double aDiffX, double aDiffY) {
  TCM m = MatrixIdentity();
  MatrixTranslate(m, aDiffX, aDiffY);
  TransMatrix(m);
  Changed();
}

// Goes straight to the list and not through TransMatrixFollowing, so TransformLayerAnchors is not
// called for this scaling.
void TOutlineBase::ScaleOutline(double aScale) {
  TCM m = MatrixIdentity();
  MatrixScaleUniform(m, aScale);
  Elements().TransMatrixEx(m);
  Changed();
}

// Goes through TransMatrixFollowing, so the layer's anchors are scaled along with the elements.
void TOutlineBase::DoTransformScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPoint,
                                    const TBaseTransformLookup* aLookup) {
  TResizeRecord resize;
  resize.ScaleX = aScaleX;
  resize.ScaleY = aScaleY;
  resize.V2PointOrgFrom = aPoint;
  TransMatrixFollowing(resize.Matrix(), aLookup);
  Changed();
}

void TOutlineBase::DoTransformScalePerContour(double aScaleX, double aScaleY, TCornerKind aCornerKind) {
  TResizeRecord resize;
  resize.ScaleX = aScaleX;
  resize.ScaleY = aScaleY;
  Elements().TransMatrixSolo(resize.Matrix(), aCornerKind);
  Changed();
}

void TOutlineBase::ChangeThickness(int SizeX, int SizeY) {
  Elements().ChangeThickness(SizeX, SizeY);
  Changed();
}

// ---------------------------------------------------------------------------
// Checks and clean-up

bool TOutlineBase::CheckContourDirection(TElementSelection& aContoursWrongDirection,
                                         TElementSelection& aContoursOverlapping) {
  // On coordinates rounded to 3 decimals, so noise does not flip a verdict.
  TOutlineElements temp(this);
  // Rounding is done on a copy, so the outline keeps its exact coordinates.
  temp.Assign(ReadList());
  temp.RoundCoordinatesEx(3);
  return temp.CheckContourDirection(aContoursWrongDirection, aContoursOverlapping);
}

bool TOutlineBase::NeedsAddOnCurveExtremes(TCoordinateList* aOffCurveExtremePoints, bool aLocal) {
  const TDoubleRect box = BoundingBoxOn();
  return Elements().InsertOnCurveExtremePoints(false, aOffCurveExtremePoints, aLocal, true, box);
}

// Contours come first, and a call that removed some returns before it looks at the components.
bool TOutlineBase::RemoveDuplicateElements() {
  if (Elements().RemoveDuplicateContours()) return true;
  return Elements().RemoveDuplicateComponents();
}

bool TOutlineBase::AddOnCurveExtremes(bool Local) {
  // Taken before the loop, so every contour is judged against the same box even after an earlier
  // one has gained points. A local run passes an empty box and saves the calculation.
  const TDoubleRect box = Local ? TDoubleRect{} : BoundingBoxOn();
  bool any = false;
  for (TOutlineElement* e : Elements())
    if (TOutlinePath* p = e->AsPath())
      if (InsertOnCurveExtremePoints(p->Contour(), true, nullptr, Local, true, box)) any = true;
  if (any) Changed();
  return any;
}

// Draws an upright frame. Width 1000, height 1400 and thickness 100 give an outer contour from 256
// to 1256 across and 0 to 1400 up, and an inner one from 356 to 1156 and 100 to 1300. The two run
// in opposite directions, which makes the inner one a hole under nonzero filling. Twice the
// thickness must stay below both width and height, or the inner contour turns inside out.
void TOutlineBase::AddMissingGlyphOutlines(int TheWidth, int TheHeight, int Thickness) {
  Clear();
  auto outer = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  outer->AddNewPoint(256, 0, true);
  outer->AddNewPoint(256, TheHeight, true);
  outer->AddNewPoint(256 + TheWidth, TheHeight, true);
  outer->AddNewPoint(256 + TheWidth, 0, true);
  Elements().AddPath(std::move(outer));
  auto inner = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  inner->AddNewPoint(256 + Thickness, Thickness, true);
  inner->AddNewPoint(256 + TheWidth - Thickness, Thickness, true);
  inner->AddNewPoint(256 + TheWidth - Thickness, TheHeight - Thickness, true);
  inner->AddNewPoint(256 + Thickness, TheHeight - Thickness, true);
  Elements().AddPath(std::move(inner));
}

// ---------------------------------------------------------------------------
// Probes

namespace {

enum class TProbe : uint8_t { pMostLeft, pMostRight, pCenterLeft, pMostTop, pVertTopBot };

// Finds where a straight line meets the outline by crossing it with a large rectangle that has one
// side on that line. For a horizontal probe at 200 that side runs from (-50000, 200) to (50000,
// 200), and the others must lie clear of the outline, so its coordinates and aPos have to stay
// within 50000 either way. Without a crossing aPoint is left unchanged.
bool Probe(const TOutlineElements& aElements, double aPos, TProbe aProbe, TCoordinatePoint& aPoint) {
  TContour probe(TBezierCurve::bcQuadraticTTF);
  const bool horizontal = aProbe == TProbe::pMostLeft || aProbe == TProbe::pMostRight ||
                          aProbe == TProbe::pCenterLeft;
  if (horizontal) {
    probe.AddNewPointDouble(-50000, aPos, true);
    probe.AddNewPointDouble(50000, aPos, true);
    probe.AddNewPointDouble(50000, 50000, true);
    probe.AddNewPointDouble(-50000, 50000, true);
  } else {
    probe.AddNewPointDouble(aPos, -50000, true);
    probe.AddNewPointDouble(aPos, 50000, true);
    probe.AddNewPointDouble(50000, 50000, true);
    probe.AddNewPointDouble(50000, -50000, true);
  }
  TCoordinateList crossings;
  aElements.IntersectsWithContour(probe, &crossings);
  if (crossings.Count() == 0) return false;
  switch (aProbe) {
    case TProbe::pMostLeft: aPoint = crossings.PointMostLeft(); break;
    case TProbe::pMostRight: aPoint = crossings.PointMostRight(); break;
    case TProbe::pCenterLeft: aPoint = crossings.PointCenterLeft(); break;
    case TProbe::pMostTop: aPoint = crossings.PointMostTop(); break;
    case TProbe::pVertTopBot:
      // Takes the second crossing in vertical order, or the only one if the line meets the outline
      // once. There is at least one, as an empty list has returned above.
      crossings.SortVertical();
      aPoint = crossings.Count() == 1 ? crossings[0] : crossings[1];
      break;
  }
  return true;
}

}  // namespace

bool TOutlineBase::HasPointOnOutlineMostLeft(double aYPos, TCoordinatePoint& aPoint) const {
  return Probe(ReadList(), aYPos, TProbe::pMostLeft, aPoint);
}
bool TOutlineBase::HasPointOnOutlineMostRight(double aYPos, TCoordinatePoint& aPoint) const {
  return Probe(ReadList(), aYPos, TProbe::pMostRight, aPoint);
}
bool TOutlineBase::HasPointOnCenterLeftStem(double aYPos, TCoordinatePoint& aPoint) const {
  return Probe(ReadList(), aYPos, TProbe::pCenterLeft, aPoint);
}
bool TOutlineBase::HasPointOnOutlineMostTop(double aXPos, TCoordinatePoint& aPoint) const {
  return Probe(ReadList(), aXPos, TProbe::pMostTop, aPoint);
}
bool TOutlineBase::HasPointOnOutlineVertTopBot(double aXPos, TCoordinatePoint& aPoint) const {
  return Probe(ReadList(), aXPos, TProbe::pVertTopBot, aPoint);
}

// ---------------------------------------------------------------------------
// Hinting data

void TOutlineBase::ForceFirstOnCurve() {
  if (SharesElements()) {
    // A shared list is copied only when a contour turns.
    bool turns = false;
    for (const TOutlineElement* e : ReadList())
      if (const TOutlinePath* path = e->AsPath()) {
        const TContour& c = path->Contour();
        // Points off, on or off, off, on make a contour turn; off, off, off does not, nor does a
        // single point. The count is tested before each index is used. The condition has to match
        // the one in the list's own ForceFirstOnCurve: a narrower test here would leave a shared
        // outline unturned.
        turns = turns || (c.Count() >= 2 && !c.Items(0)->OnCurve &&
                          (c.Items(1)->OnCurve || (c.Count() > 2 && c.Items(2)->OnCurve)));
      }
    if (!turns) return;
  }
  Elements().ForceFirstOnCurve();
}

void TOutlineBase::ProcessElementsOutOfBounds() {
  if (SharesElements()) {
    // A shared list has no flags to clear: it is copied only when it loses
    // an element.
    bool any = false;
    for (const TOutlineElement* e : ReadList()) any = any || e->OutOfBounds();
    if (!any) return;
  }
  Elements().ProcessElementsOutOfBounds();
}

void TOutlineBase::DeleteSinglePointContours() {
  if (SharesElements()) {
    // A shared list is copied only when it loses a contour.
    TElementSelection selection;
    // The limit of 2 asks for contours of fewer than two points; if there are none, the list stays
    // shared.
    if (!ReadList().SelectContoursWithFewerPoints(selection, 2)) return;
  }
  Elements().DeleteSinglePointContours();
}

// Signals a change even when there were no instructions to remove.
void TOutlineBase::RemoveHintingData() {
  fInstructions.reset();
  Changed();
}

// Appends to the instructions already there, so data that arrives in parts adds up. A Count of 0
// or less returns before the stream is made, and an outline without instructions stays without
// one.
int64_t TOutlineBase::HintingDataCopyFrom(TStream& Source, int64_t Count) {
  if (Count <= 0) return 0;
  TMemoryStream& instructions = InstructionStream();
  instructions.Seek(0, TSeekOrigin::soEnd);
  return instructions.CopyFrom(Source, Count);
}

}  // namespace qm

namespace qm {

// Draws from the list for reading, so drawing never makes a shared list be copied.
void TOutlineBase::DrawOnBitmap(TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                                const TOutlinePositionScaleTransformData& aData) const {
  DrawElementsOnCanvas(aCanvas, ReadList(), aOptions, aData);
}

}  // namespace qm
