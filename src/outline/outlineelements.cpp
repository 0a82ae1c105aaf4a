/*
 * Implements the two kinds of outline element: paths, which own a contour, and components, which
 * place another glyph through a composite member. A stroked path gets its contours by expansion,
 * looked for first in the entry it holds, then in a process-wide cache, and computed when both
 * miss. Decomposing walks down through the member glyphs and yields plain paths; the outermost
 * call on a thread sets up a table so that a shared member is walked once. Point boxes use a
 * second thread-local table in the same way, and fall back to a real decomposition when a box
 * cannot be worked out from the members' boxes. A component's hit tests read the copy left by
 * BuildDecomposed, so that has to run before them.
 */
#include "outline/outlineelements.h"

#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.editing.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/polypolygonunit.optimizer.h"
#include "outline/contouroperations.h"
#include "outline/glyphlayer.h"
#include "outline/outline.cachelock.h"
#include "outline/outlineelements.glyphs.h"
#include "outline/outlineelements.memberboxes.h"
#include "outline/strokeexpand.schedule.h"

namespace qm {

// ---------------------------------------------------------------------------
// Stroke expansions keyed by what they are made of

// The source of an expansion and the expansion. Shared entries are never
// changed once made.
struct TStrokeExpansionEntry {
  std::vector<double> Coordinates;  // x, y per point
  // One entry per point, so its size doubles as the source's point count; Coordinates holds twice
  // as many.
  std::vector<uint8_t> OnCurve;
  bool Closed = true;
  TBezierCurve Kind = TBezierCurve::bcQuadraticTTF;
  TStrokeAttrs Attrs;
  // Part of the key: CopyDecomposed asks with overlaps kept, so one unchanged path may need a
  // different expansion from one call to the next.
  bool KeepOverlaps = false;
  // The schedule the expansion was made under (not shared then), else null.
  const TStrokeScheduleContext* Schedule = nullptr;
  // A copy of the context's mode, since the same context may be in another mode at a later call.
  // It counts only while Schedule is set.
  TStrokeScheduleMode ScheduleMode = TStrokeScheduleMode::smCollect;
  // Lets SameSource turn down a differing entry with one integer comparison. The full source is
  // still compared after it, so two sources that share a hash are kept apart.
  uint64_t Hash = 0;
  TOutlineContours Contours;

  // Checks the entry a path already holds against its live contour, without building a new entry
  // or hashing anything. The schedule counts here, unlike in SameSource.
  bool Matches(const TContour& aContour, const TStrokeAttrs& aAttrs, bool aKeepOverlaps,
               const TStrokeScheduleContext* aSchedule) const {
    // The point count is settled before the loop below, which indexes both vectors by the
    // contour's points.
    if (Closed != aContour.Closed() || Kind != aContour.BezierCurve() || KeepOverlaps != aKeepOverlaps ||
        Schedule != aSchedule || !(Attrs == aAttrs) || OnCurve.size() != size_t(aContour.Count()))
      return false;
    if (aSchedule && ScheduleMode != aSchedule->Mode) return false;
    // Coordinates are compared exactly, so the smallest move of a point makes the entry stale.
    for (int i = 0; i < aContour.Count(); ++i) {
      const TTrueTypePoint& p = *aContour[i];
      if (Coordinates[2 * size_t(i)] != p.Coordinate.X || Coordinates[2 * size_t(i) + 1] != p.Coordinate.Y ||
          OnCurve[size_t(i)] != uint8_t(p.OnCurve))
        return false;
    }
    return true;
  }

  // Compares two finished keys for the shared cache. Schedule and ScheduleMode are left out
  // because entries made under a schedule do not enter that cache.
  bool SameSource(const TStrokeExpansionEntry& aOther) const {
    return Hash == aOther.Hash && Closed == aOther.Closed && Kind == aOther.Kind &&
           KeepOverlaps == aOther.KeepOverlaps && Attrs == aOther.Attrs && OnCurve == aOther.OnCurve &&
           Coordinates == aOther.Coordinates;
  }
};

namespace {

// Folds one value into a running hash. The result depends on the order of the calls, so points
// have to be mixed in contour order.
uint64_t MixHash(uint64_t aHash, uint64_t aValue) {
  aHash ^= aValue + 0x9E3779B97F4A7C15ull + (aHash << 6) + (aHash >> 2);
  return aHash;
}

// Values that compare equal must give equal bits, because SameSource compares the doubles by
// value: -0.0 == 0.0, yet their bit patterns differ in the sign bit and would hash apart.
uint64_t BitsOf(double aValue) {
  if (aValue == 0) aValue = 0;  // -0 and 0 expand alike
  uint64_t bits;
  std::memcpy(&bits, &aValue, sizeof bits);
  return bits;
}

// A new entry holding the source of aContour's expansion (no contours yet).
std::shared_ptr<TStrokeExpansionEntry> MakeExpansionEntry(const TContour& aContour, const TStrokeAttrs& aAttrs,
                                                           bool aKeepOverlaps,
                                                           const TStrokeScheduleContext* aSchedule) {
  auto entry = std::make_shared<TStrokeExpansionEntry>();
  entry->Closed = aContour.Closed();
  entry->Kind = aContour.BezierCurve();
  entry->Attrs = aAttrs;
  entry->KeepOverlaps = aKeepOverlaps;
  entry->Schedule = aSchedule;
  if (aSchedule) entry->ScheduleMode = aSchedule->Mode;
  entry->Coordinates.reserve(2 * size_t(aContour.Count()));
  entry->OnCurve.reserve(size_t(aContour.Count()));
  // The hash starts from the point count and the packed flags: Closed in bit 0, Kind from bit 1,
  // the overlap flag in bit 8. A closed contour whose kind has the value 1, with overlaps kept,
  // gives 1 | 2 | 256 = 259.
  uint64_t h = MixHash(uint64_t(aContour.Count()), uint64_t(entry->Closed) | uint64_t(entry->Kind) << 1 |
                                                       uint64_t(aKeepOverlaps) << 8);
  for (int i = 0; i < aContour.Count(); ++i) {
    const TTrueTypePoint& p = *aContour[i];
    entry->Coordinates.push_back(p.Coordinate.X);
    entry->Coordinates.push_back(p.Coordinate.Y);
    entry->OnCurve.push_back(uint8_t(p.OnCurve));
    h = MixHash(MixHash(MixHash(h, BitsOf(p.Coordinate.X)), BitsOf(p.Coordinate.Y)), uint64_t(p.OnCurve));
  }
  h = MixHash(MixHash(h, BitsOf(aAttrs.Width)), BitsOf(aAttrs.Height));
  // Pos goes through uint32_t first so that a negative value stays in the low 32 bits: -1 becomes
  // 0xFFFFFFFF instead of spreading ones over the caps at bits 32 and 40 and the fill flag at bit
  // 48.
  h = MixHash(h, uint64_t(uint32_t(aAttrs.Pos)) | uint64_t(aAttrs.CapStart) << 32 | uint64_t(aAttrs.CapEnd) << 40 |
                     uint64_t(aAttrs.Fill) << 48);
  entry->Hash = MixHash(h, BitsOf(aAttrs.MiterLimit));
  return entry;
}

// The process-wide expansions, most recently used first: a drawing's
// flattened copy, an undone edit and a second master of the same shape find
// the expansion already made.
class TStrokeExpansionCache {
 public:
  // A function-local static is built at the first call, and the language guarantees that threads
  // arriving together build it once.
  static TStrokeExpansionCache& Instance() {
    static TStrokeExpansionCache cache;
    return cache;
  }

  // Scans from the most recently used entry and returns null on a miss. The caller gets shared
  // ownership, so the expansion outlives a later removal from the list.
  std::shared_ptr<const TStrokeExpansionEntry> Find(const TStrokeExpansionEntry& aSource) {
    std::lock_guard<std::mutex> lock(fLock);
    for (auto it = fItems.begin(); it != fItems.end(); ++it) {
      if (!(*it)->SameSource(aSource)) continue;
      // Splicing relinks the node without copying it or touching a reference count; the entry is
      // then at the front, where it is returned from.
      if (it != fItems.begin()) fItems.splice(fItems.begin(), fItems, it);
      return fItems.front();
    }
    return nullptr;
  }

  // Puts the entry in front and drops the least recently used one when a 513th comes in; paths
  // that hold the dropped entry keep it alive. Equal entries are not looked for: two threads that
  // missed together each add their own, and Find returns whichever stands nearer the front.
  void Add(std::shared_ptr<const TStrokeExpansionEntry> aEntry) {
    std::lock_guard<std::mutex> lock(fLock);
    fItems.push_front(std::move(aEntry));
    if (fItems.size() > kCapacity) fItems.pop_back();
  }

 private:
  // Bounds the memory held as well as the length of the scan made under the lock.
  static constexpr size_t kCapacity = 512;
  std::mutex fLock;
  std::list<std::shared_ptr<const TStrokeExpansionEntry>> fItems;
};

}  // namespace

// ---------------------------------------------------------------------------
// TOutlineElement

TElementStrokeAttrs& TElementStrokeAttrs::operator=(const TStrokeAttrs& aValue) {
  // The room is allocated at the first value that differs from the default, so an element without
  // a stroke pays for a pointer only. Once made, the room stays, even when the default is assigned
  // again. An expansion already in it is left alone here; dropping it is up to the caller.
  if (fRoom)
    fRoom->Attrs = aValue;
  else if (!(aValue == kDefault))
    fRoom = std::make_unique<TRoom>(TRoom{aValue, nullptr});
  return *this;
}

// The parent is pointed to, not owned, and may be null, which is why its uses are guarded.
TOutlineElement::TOutlineElement(TOutlineElements* aParent) : fParent(aParent) {}

void TOutlineElement::SetMask(bool Value) {
  // Setting the same value again must not cost a path its expansion or make the parent list
  // refresh.
  if (Value == fMask) return;
  fMask = Value;
  Changed();
}

void TOutlineElement::SetStrokeAttrs(const TStrokeAttrs& Value) {
  fStrokeAttrs = Value;
  Changed();
}

// Paths and components are the only element classes, each naming its type:
// asking the type costs a small part of a dynamic cast, and every walk over
// an element list asks it of each element.
TOutlinePath* TOutlineElement::AsPath() {
  // The static cast relies on GetElementType naming the object's real class, so a further element
  // class needs a type value of its own.
  return GetElementType() == TElementType::etPath ? static_cast<TOutlinePath*>(this) : nullptr;
}
const TOutlinePath* TOutlineElement::AsPath() const {
  return GetElementType() == TElementType::etPath ? static_cast<const TOutlinePath*>(this) : nullptr;
}
TOutlineComponent* TOutlineElement::AsComponent() {
  return GetElementType() == TElementType::etComponent ? static_cast<TOutlineComponent*>(this) : nullptr;
}
const TOutlineComponent* TOutlineElement::AsComponent() const {
  return GetElementType() == TElementType::etComponent ? static_cast<const TOutlineComponent*>(this) : nullptr;
}

// Goes through the element's own TransMatrix, so a path moves its points while a component moves
// its member's placement.
void TOutlineElement::MoveElement(double aX, double aY) {
  TCM m;
  MatrixInitTranslation(m, aX, aY);
  TransMatrix(m);
}

const TBaseLayer* TOutlineElement::GetBaseLayer() const { return fParent ? fParent->GetBaseLayer() : nullptr; }

// The lookup matters to components only, which override this; an element with its own points just
// takes the matrix.
void TOutlineElement::TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* /*aLookup*/) {
  TransMatrix(aMatrix);
}

// Writes the mask, then a stroked flag, then the stroke fields if that flag is set, in the order
// ReadCommon expects. Attributes that do not amount to a stroke are not kept: they come back as
// the default.
void TOutlineElement::SaveCommonToStream(TStream& aStream) const {
  WriteBoolean(aStream, fMask);
  const TStrokeAttrs& stroke = fStrokeAttrs.Get();
  const bool stroked = stroke.IsStroked();
  WriteBoolean(aStream, stroked);
  if (!stroked) return;
  WriteDouble(aStream, stroke.Width);
  WriteDouble(aStream, stroke.Height);
  WriteInt32(aStream, stroke.Pos);
  WriteUInt8(aStream, static_cast<uint8_t>(stroke.CapStart));
  WriteUInt8(aStream, static_cast<uint8_t>(stroke.CapEnd));
  WriteBoolean(aStream, stroke.Fill);
}

namespace {

// Reads the common fields into aMask / aAttrs; aStroked tells whether the
// stroke fields were present. Both stay untouched for the parts the version
// does not hold.
void ReadCommon(TStream& aStream, uint32_t aVersion, bool& aMask, TStrokeAttrs& aAttrs, bool& aStrokeRead) {
  aStrokeRead = false;
  // The version checks nest: a record older than the mask holds neither part, and one older than
  // the stroke ends after the mask.
  if (aVersion < TOutlineElement::kMaskVersion) return;
  aMask = ReadBoolean(aStream);
  if (aVersion < TOutlineElement::kStrokeVersion) return;
  // Set before the flag is read: it says that the version stores stroke data, not that this
  // element is stroked.
  aStrokeRead = true;
  if (!ReadBoolean(aStream)) {
    aAttrs = TStrokeAttrs::Default();
    return;
  }
  aAttrs.Width = ReadDouble(aStream);
  aAttrs.Height = ReadDouble(aStream);
  aAttrs.Pos = ReadInt32(aStream);
  aAttrs.CapStart = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("stroke cap"));
  aAttrs.CapEnd = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("stroke cap"));
  aAttrs.Fill = ReadBoolean(aStream);
}

}  // namespace

void TOutlineElement::LoadCommonFromStream(TStream& aStream, uint32_t aVersion) {
  // Read into copies first, so a short record leaves the element as it was.
  bool mask = fMask;
  // Starts from the current values, so what an older version does not hold stays as the element
  // has it.
  TStrokeAttrs attrs = fStrokeAttrs;
  bool strokeRead = false;
  ReadCommon(aStream, aVersion, mask, attrs, strokeRead);
  // Reached only when the whole record was read. Changed is not called from here;
  // TOutlinePath::LoadFromStream does that once the contour and these fields are both in place.
  fMask = mask;
  fStrokeAttrs = attrs;
}

// Runs the same reader as loading and throws the values away, so skipping moves the stream on by
// exactly what loading would consume.
void TOutlineElement::SkipCommonInStream(TStream& aStream, uint32_t aVersion) {
  bool mask = false;
  TStrokeAttrs attrs;
  bool strokeRead = false;
  ReadCommon(aStream, aVersion, mask, attrs, strokeRead);
}

// ---------------------------------------------------------------------------
// TOutlinePath

TOutlinePath::TOutlinePath(TOutlineElements* aParent, std::unique_ptr<TContour> aContour)
    : TOutlineElement(aParent), fContour(std::move(aContour)) {
  // The other methods use fContour without a check, so a null argument becomes an empty quadratic
  // contour.
  if (!fContour) fContour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  fContour->SetParent(this);
}

TOutlinePath::TOutlinePath(TOutlineElements* aParent, TBezierCurve aBezierCurve)
    : TOutlinePath(aParent, std::make_unique<TContour>(aBezierCurve)) {}

TOutlinePath::~TOutlinePath() = default;

// A path is 48 bytes: its stroke expansion is kept with its stroke
// attributes, which only stroked paths have.
static_assert(sizeof(TOutlinePath) <= 48, "a path fills one 48-byte slot");

// Drops the expansion before telling the parent, so that whatever the parent does in response does
// not meet contours of the old shape.
void TOutlinePath::Changed() {
  fStrokeAttrs.ResetExpansion();
  if (fParent) fParent->Changed();
}

// Returns null for a path that is not stroked. Otherwise the contours belong to the entry this
// path holds and stay valid until that entry is reset or replaced, for instance by Changed or by a
// call under another overlap setting. Although const, the method updates that entry.
const TOutlineContours* TOutlinePath::GetExpandedContours() const {
  if (!IsStroked()) {
    fStrokeAttrs.ResetExpansion();
    return nullptr;
  }
  // Both settings come from the surroundings of the call, not from the path, so they are read each
  // time and checked against the entry held.
  const bool keepOverlaps = StrokeKeepOverlaps();
  const TStrokeScheduleContext* schedule = CurrentStrokeSchedule();
  if (const TStrokeExpansionEntry* cached = CachedExpansion();
      cached && cached->Matches(*fContour, fStrokeAttrs, keepOverlaps, schedule))
    return &cached->Contours;
  // The stale entry goes before the work starts: if the expansion throws, the path is left holding
  // none.
  fStrokeAttrs.ResetExpansion();
  std::shared_ptr<TStrokeExpansionEntry> entry = MakeExpansionEntry(*fContour, fStrokeAttrs, keepOverlaps, schedule);
  // A schedule steers the expansion: its results are not shared.
  if (!schedule)
    if (std::shared_ptr<const TStrokeExpansionEntry> found = TStrokeExpansionCache::Instance().Find(*entry)) {
      // The path shares the cached entry instead of copying it, so several equal paths may point
      // at the same contours.
      fStrokeAttrs.KeepExpansion(std::move(found));
      return &CachedExpansion()->Contours;
    }
  // A failed expansion leaves no half-built cache.
  ContourOperations().ExpandStroke(fContour.get(), fStrokeAttrs, fContour->BezierCurve(), &entry->Contours);
  // The entry is complete when it is added and is not touched afterwards: from here on other
  // threads may find it and read its contours outside the lock.
  if (!schedule) TStrokeExpansionCache::Instance().Add(entry);
  // Only a stroked path gets here, and its attributes have their room.
  fStrokeAttrs.KeepExpansion(std::move(entry));
  return &CachedExpansion()->Contours;
}

// Tells which kind of expansion is held at the moment, without making one. False also stands for
// no expansion at all.
bool TOutlinePath::CachedExpansionKeepOverlaps() const {
  const TStrokeExpansionEntry* cached = CachedExpansion();
  return cached && cached->KeepOverlaps;
}

// Reads the contour before the common fields, as SaveToStream writes them. Changed comes last,
// when the shape and the stroke are both the new ones.
void TOutlinePath::LoadFromStream(TStream& aStream, uint32_t aVersion) {
  fContour->LoadFromProjectStream(aStream, aVersion);
  LoadCommonFromStream(aStream, aVersion);
  Changed();
}

void TOutlinePath::SaveToStream(TStream& aStream) const {
  fContour->SaveToProjectStream(aStream);
  SaveCommonToStream(aStream);
}

void TOutlinePath::SaveToStreamUniversal(TStream& aStream) const {
  // The leading type byte lets a reader choose the element class before it reads the rest, which
  // for a path is the same as in SaveToStream.
  WriteUInt8(aStream, static_cast<uint8_t>(TElementType::etPath));
  SaveToStream(aStream);
}

// The type of a point depends on the point before it: off-curve points get none, an on-curve point
// after another on-curve point is a line, and one after an off-curve point ends a curve of the
// contour's kind. The first on-curve point of an open contour is a move. An open quadratic contour
// of on, off, on thus gives move, no type, qcurve.
void TOutlinePath::ExportToUFO(QStringList& aOutput) const {
  aOutput.append(QStringLiteral("    <contour>"));
  const TContour& c = *fContour;
  for (int i = 0; i < c.Count(); ++i) {
    const TTrueTypePoint* p = c.Items(i);
    QString type;
    if (i == 0 && !c.Closed() && p->OnCurve)
      type = QStringLiteral(" type=\"move\"");
    else if (!p->OnCurve)
      type.clear();
    else if (c.PointBefore(i)->OnCurve)
      type = QStringLiteral(" type=\"line\"");
    else if (c.BezierCurve() == TBezierCurve::bcQuadraticTTF)
      type = QStringLiteral(" type=\"qcurve\"");
    else
      type = QStringLiteral(" type=\"curve\"");
    // Coordinates are written as whole units: an x of 10.4 comes out as 10.
    aOutput.append(QStringLiteral("      <point x=\"%1\" y=\"%2\"%3/>")
                       .arg(RoundToInt(p->Coordinate.X))
                       .arg(RoundToInt(p->Coordinate.Y))
                       .arg(type));
  }
  aOutput.append(QStringLiteral("    </contour>"));
}

// A stroked path is replaced by the contours of its expansion, which carry its mask but no stroke.
// When the expansion is empty, or the path has no stroke, the path is copied as it is, attributes
// included.
void TOutlinePath::CopyDecomposed(TOutlineElements& aDest) const {
  if (IsStroked()) {
    const TOutlineContours* expanded;
    {
      // The scope covers just this call. The contours stay valid after it ends, because the path
      // holds their entry and nothing in the loop below asks it for another.
      TStrokeKeepOverlapsScope keep(true);
      expanded = GetExpandedContours();
    }
    if (expanded && !expanded->IsEmpty()) {
      for (int i = 0; i < expanded->Count(); ++i) {
        if ((*expanded)[i].IsEmpty()) continue;
        TOutlinePath* piece = aDest.AddPath(TBezierCurve::bcQuadraticTTF);
        piece->Contour().Assign((*expanded)[i]);
        // The field is written directly, so the copy does not raise a Changed of its own.
        piece->fMask = fMask;
      }
      return;
    }
  }
  TOutlinePath* copy = aDest.AddPath(fContour->BezierCurve());
  copy->Contour().Assign(*fContour);
  copy->fMask = fMask;
  copy->fStrokeAttrs = fStrokeAttrs;
}

// Gives the bare contour: a contour list has no place for the mask, and the stroke is not expanded
// here.
void TOutlinePath::CopyDecomposed(TOutlineContours& aDest) const { aDest.AddDuplicateFrom(*fContour); }

// Only the points are transformed. The stroke's Width and Height stay as they are, so a scaled
// path keeps its stroke size, and its expansion has to be made anew.
void TOutlinePath::TransMatrix(const TCM& aMatrix) {
  fContour->TransMatrixComplete(aMatrix);
  Changed();
}

void TOutlinePath::TransMatrixEx(const TCM& aMatrix) { TransMatrix(aMatrix); }

void TOutlinePath::SetBezierCurve(TBezierCurve aBezierCurve, double aTolerance) {
  // The qualifier is needed: inside the class, the member of the same name hides the free
  // function.
  qm::SetBezierCurve(*fContour, aBezierCurve, aTolerance);
  Changed();
}

void TOutlinePath::OptimizeContour(double aTolerance) {
  qm::OptimizeContour(*fContour, aTolerance, true);
  Changed();
}

void TOutlinePath::ChangeContourDirection() {
  fContour->ChangeDirection();
  Changed();
}

void TOutlinePath::RoundCoordinates() {
  fContour->RoundCoordinates();
  Changed();
}

void TOutlinePath::RoundCoordinatesEx(int aDecimals) {
  fContour->RoundCoordinatesEx(aDecimals);
  InvalidateCachedExpansion();
}

// The cached expansion belongs to the old shape.
void TOutlinePath::ToggleOpenContour() {
  fContour->ToggleOpenContour();
  InvalidateCachedExpansion();
}

namespace {

QPointF ToPathPoint(const TTrueTypePoint& aPoint, const TCM& aMatrix) {
  const TPointF p = MatrixTransformPointF(aPoint.Coordinate, aMatrix);
  return QPointF(p.X, p.Y);
}

// Two neighbouring off-curve points of a quadratic contour imply an on-curve point halfway between
// them: (0, 0) and (10, 20) give (5, 10), which is then transformed.
QPointF MidPathPoint(const TTrueTypePoint& a, const TTrueTypePoint& b, const TCM& aMatrix) {
  TTrueTypePoint mid(CoordinateMidPoint(a.Coordinate, b.Coordinate), true);
  return ToPathPoint(mid, aMatrix);
}

// Quadratic contours are walked from the last point towards the first.
void AddQuadraticContourToPath(const TContour& c, QPainterPath& aPath, const TCM& m) {
  // Starts at the last point if it is on the curve, else at the first, else at the point implied
  // between the two. For A on, B off, C on it moves to C, then draws one curve with control B to
  // A, and the caller's closeSubpath adds the line from A back to C.
  const int count = c.Count();
  int i;
  if (c.Last()->OnCurve) {
    aPath.moveTo(ToPathPoint(*c.Last(), m));
    i = count - 2;
  } else if (c.First()->OnCurve) {
    aPath.moveTo(ToPathPoint(*c.First(), m));
    // The start was the first point, so the last one is still to be drawn and the walk comes back
    // to the start.
    i = count - 1;
  } else {
    aPath.moveTo(MidPathPoint(*c.First(), *c.Last(), m));
    i = count - 1;
  }
  while (i >= 0) {
    const TTrueTypePoint& p = *c.Items(i);
    if (p.OnCurve) {
      aPath.lineTo(ToPathPoint(p, m));
      --i;
      continue;
    }
    const TTrueTypePoint& before = *c.PointNear(i - 1, 0);
    if (before.OnCurve) {
      aPath.quadTo(ToPathPoint(p, m), ToPathPoint(before, m));
      // Steps over the on-curve point the curve has just ended on. From i = 0 this gives -2, which
      // ends the loop as -1 does.
      i -= 2;
    } else {
      aPath.quadTo(ToPathPoint(p, m), MidPathPoint(p, before, m));
      // The curve ended on an implied point, so the off-curve point before it is still to be used,
      // as the control of the next curve.
      --i;
    }
  }
}

// Needs at least two points, since the second is read when the first is off the curve. Off-curve
// points are taken as pairs of controls followed by an end point: on, off, off, on moves to point
// 0 and draws one cubic through 1 and 2 to 3.
void AddCubicContourToPath(const TContour& c, QPainterPath& aPath, const TCM& m) {
  const int count = c.Count();
  int index;
  if (c.Items(0)->OnCurve) {
    aPath.moveTo(ToPathPoint(*c.Items(0), m));
    index = 1;
  } else if (c.Items(1)->OnCurve) {
    aPath.moveTo(ToPathPoint(*c.Items(1), m));
    index = 2;
  } else {
    aPath.moveTo(ToPathPoint(*c.Last(), m));
    // Both first points are controls, so the curve they shape starts at the last point, and the
    // walk begins with them.
    index = 0;
  }
  while (index < count) {
    const TTrueTypePoint& p = *c.Items(index);
    if (p.OnCurve) {
      aPath.lineTo(ToPathPoint(p, m));
      ++index;
    } else {
      aPath.cubicTo(ToPathPoint(p, m), ToPathPoint(*c.PointNear(index, 1), m), ToPathPoint(*c.PointNear(index, 2), m));
      index += 3;
    }
  }
}

}  // namespace

// Draws the contour itself, not its stroke expansion. Closed and open contours go to separate
// paths, so the caller can treat them differently.
void TOutlinePath::AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                             const TOutlineDrawOptions& /*aOutlineDrawOptions*/, const TCM& aMatrix) const {
  const TContour& c = *fContour;
  if (c.IsEmpty()) return;
  QPainterPath& path = c.Closed() ? aPathDataClosed : aPathDataOpen;
  // A lone point is handled apart because the cubic walk reads a second one.
  if (c.Count() == 1) {
    path.moveTo(ToPathPoint(*c.First(), aMatrix));
    path.lineTo(ToPathPoint(*c.First(), aMatrix));
  } else if (c.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
    AddQuadraticContourToPath(c, path, aMatrix);
  } else {
    AddCubicContourToPath(c, path, aMatrix);
  }
  // Closing also draws the straight side back to the start, which the walks leave out.
  if (c.Closed()) path.closeSubpath();
}

bool TOutlinePath::ElementInContour(const TContour& aContour) const { return InContour(*fContour, aContour); }

const TContour* TOutlinePath::PointInElement(const TCoordinatePoint& aPoint, double aMargin) const {
  // The contour returned still belongs to this path.
  return PointInContour(*fContour, aPoint, aMargin) ? fContour.get() : nullptr;
}

bool TOutlinePath::IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const {
  return OverlapsWithContourInternaly(*fContour, aContour, true, aIntersectingPoints, nullptr);
}

bool TOutlinePath::IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const {
  // Turns the question round: the other element is asked about this contour, so paths and
  // components each answer in their own way and no type test is needed here.
  return aElement.IntersectsWithContour(*fContour, aPoints);
}

// Compares the number of points only; the curve kinds and the on-curve flags may differ.
bool TOutlinePath::CompatibleBasic(const TOutlineElement& aElement) const {
  const TOutlinePath* other = aElement.AsPath();
  return other && other->fContour->Count() == fContour->Count();
}

bool TOutlinePath::IsEmpty() const { return fContour->IsEmpty(); }
bool TOutlinePath::IsInvalid() const { return fContour->IsEmpty(); }
// The box of the contour alone, without the width of a stroke.
TDoubleRect TOutlinePath::VisualBoundingBox() const { return fContour->CalculateVisualBoundingBox(); }

// Looks at the contours only: two paths that differ just in mask or stroke count as equal.
bool TOutlinePath::IsEqual(const TOutlineElement& aElement) const {
  const TOutlinePath* other = aElement.AsPath();
  return other && qm::Equals(*fContour, *other->fContour);
}

bool TOutlinePath::OutOfBounds() const { return fContour->OutOfBounds(); }

// ---------------------------------------------------------------------------
// TOutlineComponent

TOutlineComponent::TOutlineComponent(TOutlineElements* aParent)
    : TOutlineElement(aParent), fCompositeMember(std::make_unique<TCompositeMember>()) {}

TOutlineComponent::~TOutlineComponent() = default;

// A copy made by BuildDecomposed is not refreshed here, so after an edit it shows the old state
// until it is built again.
void TOutlineComponent::Changed() {
  if (fParent) fParent->Changed();
}

// Takes a snapshot for ElementInContour, PointInElement and the two intersection tests. Without it
// they report no hit.
void TOutlineComponent::BuildDecomposed() { fDecomposed = MakeDecomposed(); }

void TOutlineComponent::FreeDecomposed() { fDecomposed.reset(); }

std::unique_ptr<TOutlineElements> TOutlineComponent::MakeDecomposed() const {
  // The new list gets the same owner as the list this component is in, or none when the component
  // stands alone.
  auto list = std::make_unique<TOutlineElements>(fParent ? fParent->Parent() : nullptr);
  CopyDecomposed(*list);
  return list;
}

void TOutlineComponent::LoadFromStream(TStream& aStream, uint32_t aVersion) {
  fCompositeMember->LoadFromStreamEx(aStream, aVersion);
  if (fParent) {
    // The stream holds a glyph index, which only the parent list can resolve, so the member has to
    // be loaded first. Without a parent, or with an index that finds no glyph, the member's glyph
    // is not set here.
    IMemberGlyph* glyph = outlineglyphs::GlyphAtIndex(*fParent, fCompositeMember->GlyphIndexOrg);
    if (glyph) fCompositeMember->SetGlyph(glyph);
  }
  LoadCommonFromStream(aStream, aVersion);
}

void TOutlineComponent::SaveToStream(TStream& aStream) const {
  fCompositeMember->SaveToStreamEx(aStream);
  SaveCommonToStream(aStream);
}

void TOutlineComponent::SaveToStreamUniversal(TStream& aStream) const {
  WriteUInt8(aStream, static_cast<uint8_t>(TElementType::etComponent));
  // Unlike a path, a component writes its member in another form here than in SaveToStream.
  fCompositeMember->SaveToStreamUniversal(aStream);
  SaveCommonToStream(aStream);
}

// Writes only what differs from an unscaled member at the origin. Offsets are rounded before the
// test, so 0.4 writes nothing; a member with xScale 0.5 and offsetX 12.3 gets xScale="0.5"
// xOffset="12". Each step puts the text so far in front of the new attribute.
void TOutlineComponent::ExportToUFO(QStringList& aOutput) const {
  const TCompositeMember& m = *fCompositeMember;
  const TFormatSettings& fs = InvariantFormatSettings();
  QString attrs;
  if (!SameValueStrict(m.xScale, 1)) attrs = Format(QStringLiteral("%s xScale=\"%g\""), {attrs, m.xScale}, fs);
  if (!SameValueStrict(m.scale01, 0)) attrs = Format(QStringLiteral("%s xyScale=\"%g\""), {attrs, m.scale01}, fs);
  if (!SameValueStrict(m.scale10, 0)) attrs = Format(QStringLiteral("%s yxScale=\"%g\""), {attrs, m.scale10}, fs);
  if (!SameValueStrict(m.yScale, 1)) attrs = Format(QStringLiteral("%s yScale=\"%g\""), {attrs, m.yScale}, fs);
  if (RoundToInt(m.offsetX) != 0)
    attrs = Format(QStringLiteral("%s xOffset=\"%d\""), {attrs, RoundToInt(m.offsetX)}, fs);
  if (RoundToInt(m.offsetY) != 0)
    attrs = Format(QStringLiteral("%s yOffset=\"%d\""), {attrs, RoundToInt(m.offsetY)}, fs);
  // A member without a glyph is still written, with an empty base name.
  const QString name = m.Glyph() ? m.Glyph()->GlyphName() : QString();
  aOutput.append(Format(QStringLiteral("  <component base=\"%s\"%s/>"), {EscapeXml(name), attrs}, fs));
}

// A member glyph at one of its layers, as the walks below key what they keep.
using TMemberAtLayer = std::pair<const IMemberGlyph*, const TBaseLayer*>;
// Hashes the two addresses, not what lies behind them. An entry therefore holds only while the
// glyph and the layer live unchanged, which is why the tables keyed this way last no longer than a
// scope.
struct TMemberAtLayerHash {
  size_t operator()(const TMemberAtLayer& aKey) const {
    const auto a = reinterpret_cast<uintptr_t>(aKey.first), b = reinterpret_cast<uintptr_t>(aKey.second);
    return size_t((a * 0x9E3779B97F4A7C15ull) ^ (b + (a >> 7)));
  }
};

namespace {

// What one decomposition keeps of the members it decomposed: a member glyph
// at a layer is decomposed once however often the components below name it
// (a shared member would otherwise be decomposed once per road down to it).
// Only the outermost decomposition on a thread keeps them, for its own run,
// in which nothing changes.
class TDecomposedMembers {
 public:
  using TKey = TMemberAtLayer;
  using THash = TMemberAtLayerHash;
  // The pieces are kept in the member glyph's own coordinates, before matrix, direction and mask
  // of the component are applied, so one entry serves each placement of the glyph.
  std::unordered_map<TKey, std::unique_ptr<TOutlineElements>, THash> Pieces;
};

// Points at the table of the outermost scope on this thread and owns nothing; null while no
// decomposition runs.
thread_local TDecomposedMembers* tDecomposedMembers = nullptr;

class TDecomposeScope {
 public:
  TDecomposeScope() {
    // A nested scope leaves fMembers null and uses the table that is already there.
    if (tDecomposedMembers) return;
    fMembers = std::make_unique<TDecomposedMembers>();
    tDecomposedMembers = fMembers.get();
  }
  ~TDecomposeScope() {
    // Only the scope that made the table clears the pointer, and does so before fMembers itself is
    // destroyed.
    if (fMembers) tDecomposedMembers = nullptr;
  }
  TDecomposeScope(const TDecomposeScope&) = delete;
  TDecomposeScope& operator=(const TDecomposeScope&) = delete;

 private:
  std::unique_ptr<TDecomposedMembers> fMembers;
};

}  // namespace

void TOutlineElements::Decompose(TOutlineElements& aDest) const {
  // Opened here, so that all components of this list share one table instead of each making its
  // own.
  const TDecomposeScope scope;
  for (const TOutlineElement* e : fItems) e->CopyDecomposed(aDest);
}

// Copies the paths and skips everything else; the lists made by Decompose hold only paths. aMask
// can turn a piece into a mask but does not clear a mask the piece already has.
void TOutlineElement::CopyPieces(const TOutlineElements& aPieces, TOutlineElements& aDest, bool aMask) {
  for (const TOutlineElement* e : aPieces) {
    const TOutlinePath* piece = e->AsPath();
    if (!piece) continue;
    TOutlinePath* path = aDest.AddPath(piece->Contour().BezierCurve());
    path->Contour().Assign(piece->Contour());
    path->fMask = aMask || piece->Mask();
    path->fStrokeAttrs = piece->StrokeAttrs();
  }
}

// Gets the glyph's pieces in its own coordinates, from the table or by decomposing its outline,
// then reverses and transforms them and adds them to aDest. A member without a glyph, or whose
// glyph has no layer here, adds nothing.
void TOutlineComponent::CopyDecomposed(TOutlineElements& aDest) const {
  IMemberGlyph* glyph = fCompositeMember->Glyph();
  if (!glyph) return;
  const TBaseLayer* baseLayer = GetBaseLayer();
  // The shape of a smart member depends on its coordinates as well, which are not in the table's
  // key. Such a member neither reads the table nor adds to it.
  const bool smartMember = fCompositeMember->HasSmartCoordinates() && glyph->IsSmartComponent();
  const TDecomposeScope scope;
  // The source's paths keep their masks and strokes, so a mask in the
  // referenced glyph still cuts and a stroke still draws as one.
  TOutlineElements pieces(fParent ? fParent->Parent() : nullptr);
  const TDecomposedMembers::TKey key{glyph, baseLayer};
  const auto kept = smartMember ? tDecomposedMembers->Pieces.end() : tDecomposedMembers->Pieces.find(key);
  if (kept != tDecomposedMembers->Pieces.end()) {
    // Works on a copy, because the direction and the matrix applied below must not reach the kept
    // pieces.
    CopyPieces(*kept->second, pieces, false);
  } else {
    const std::unique_ptr<IMemberGlyph::TOutlineLayer> instance = glyph->InstanceNeededEx(baseLayer);
    if (!instance) return;
    std::unique_ptr<IMemberGlyph::TOutlineLayer> smart;
    if (smartMember) smart = glyph->SmartInstanceFromBase(*instance, fCompositeMember->SmartCoordinates());
    // Only a TLayerInstance gives access to its elements. Another kind of layer delivers finished
    // contours, with matrix and direction already applied, so that branch returns without the
    // steps at the end.
    const auto* source = dynamic_cast<const TLayerInstance*>(smart ? smart.get() : instance.get());
    if (!source) {
      TOutlineContours contours;
      (smart ? *smart : *instance).ConvertToSimple(contours, fCompositeMember->Matrix(), fCompositeMember->OppositeDirection);
      for (int i = 0; i < contours.Count(); ++i) {
        TOutlinePath* path = aDest.AddPath(contours[i].BezierCurve());
        path->Contour().Assign(contours[i]);
        path->fMask = fMask;
      }
      return;
    }
    // Declared outside the call because the outline returned may live in it, and has to last until
    // the elements have been decomposed.
    std::unique_ptr<TGlyphLayerTemp> decorated;
    TOutlineBase& outline = source->DecomposableOutline(baseLayer, decorated);
    // This is where the recursion goes down: components in this outline come back to
    // CopyDecomposed and find the same table.
    outline.ElementsToRead().Decompose(pieces);
    if (!smartMember) {
      auto copy = std::make_unique<TOutlineElements>(nullptr);
      // Copied now, while the pieces are still as the glyph has them.
      CopyPieces(pieces, *copy, false);
      tDecomposedMembers->Pieces.emplace(key, std::move(copy));
    }
  }
  if (fCompositeMember->OppositeDirection) pieces.ChangeContourDirections();
  pieces.TransMatrix(fCompositeMember->Matrix());
  // When the component is a mask, all its pieces become masks; otherwise each keeps its own
  // setting.
  CopyPieces(pieces, aDest, fMask);
}

// Replaces each selected component by what its glyph holds one level down, and returns whether
// there was a component to replace. Paths in the selection are left alone.
bool TOutlineElements::DecomposeSelectedComponents(const TElementSelection& aSelection) {
  // Marks left from earlier work would be deleted along with the components at the end.
  ClearMarks();
  bool any = false;
  // The copies go at the end, so the indexes of the selection stand.
  const int count = Count();
  for (const TElementSelectionItem& item : aSelection) {
    // Compared with the count taken before the loop, so copies added on the way cannot be mistaken
    // for selected elements.
    if (item.ElementIndex < 0 || item.ElementIndex >= count) continue;
    TOutlineElement* element = fItems[static_cast<size_t>(item.ElementIndex)];
    const TOutlineComponent* component = element->AsComponent();
    // The mark also catches a component that is listed twice: the second time it is passed over
    // and not copied again.
    if (!component || element->Flags.Contains(TElementFlag::efMarkedForDeletion)) continue;
    // Marked before the glyph is looked up, so a component without a glyph or a layer is removed
    // with nothing put in its place.
    element->MarkForDeletion();
    any = true;
    const TCompositeMember& member = component->Component();
    IMemberGlyph* glyph = member.Glyph();
    if (!glyph) continue;
    const std::unique_ptr<IMemberGlyph::TOutlineLayer> instance = glyph->InstanceNeededEx(GetBaseLayer());
    if (!instance) continue;
    std::unique_ptr<IMemberGlyph::TOutlineLayer> smart;
    if (member.HasSmartCoordinates() && glyph->IsSmartComponent())
      smart = glyph->SmartInstanceFromBase(*instance, member.SmartCoordinates());
    const IMemberGlyph::TOutlineLayer& layer = smart ? *smart : *instance;
    TOutlineElements pieces(Parent());
    if (const auto* source = dynamic_cast<const TLayerInstance*>(&layer)) {
      // One level: the glyph's own members stay members.
      pieces.Assign(source->Layer().Outline().ElementsToRead());
      // The elements were assigned to a list of their own, so the source glyph keeps its outline.
      // A member among them takes the matrix into its own placement, while a path moves its
      // points.
      pieces.TransMatrix(member.Matrix());
      if (member.OppositeDirection) pieces.ChangeContourDirections();
    } else {
      // A glyph that is not the document's gives its contours.
      TOutlineContours contours;
      // Matrix and direction are applied in the conversion, so they must not be applied to the
      // pieces again.
      layer.ConvertToSimple(contours, member.Matrix(), member.OppositeDirection);
      pieces.AddContours(contours);
    }
    // Only ever switches masks on: under an unmasked component each piece keeps its own setting.
    if (component->Mask())
      for (TOutlineElement* piece : pieces) piece->SetMask(true);
    pieces.MarkAllSelected();
    AddElements(pieces);
  }
  // Deleting shifts the elements behind, so it waits until the selection's indexes are no longer
  // needed.
  DeleteMarkedElements();
  return any;
}

// The member boxes a scope keeps, by member glyph and layer: what the
// glyph's instance there gives, worked out the first time it is asked for.
struct TMemberPointBox {
  bool HasInstance = false;  // the glyph has a layer there
  bool Boxable = false;      // a plain layer whose box stands without decomposing it
  // Any and Box count only when Boxable is true: a walk that gives up halfway leaves the values it
  // had merged so far.
  bool Any = false;          // it has points
  TDoubleRect Box;
};

class TMemberPointBoxes {
 public:
  using TKey = TMemberAtLayer;
  using THash = TMemberAtLayerHash;
  std::unordered_map<TKey, TMemberPointBox, THash> Boxes;
};

namespace {

thread_local TMemberPointBoxes* tMemberBoxes = nullptr;

void MergePointBox(TDoubleRect& aBox, bool& aAny, const TDoubleRect& aMore) {
  // The first box is taken as it is, so the starting value of aBox does not enter the result and
  // cannot pull it towards the origin.
  aBox = aAny ? TIntersecting::MergeBoundingBoxes(aBox, aMore) : aMore;
  aAny = true;
}

// Declared ahead because the walk is mutually recursive: a list asks its members, a member asks
// its glyph, and the glyph asks its own list.
bool DecomposedPointBox(const TOutlineElements& aElements, TDoubleRect& aBox, bool& aAny);

// One side of a box through x -> aScale * x + aOffset, computed as a point's
// coordinate is: rounding keeps the order of doubles, so the smallest point
// stays the smallest (the largest, under a negative scale).
void ScaleSides(double aLow, double aHigh, double aScale, double aOffset, double& aNewLow, double& aNewHigh) {
  // A negative scale swaps the sides: 10 to 30 with scale -2 and offset 5 gives -15 and -55, so
  // the new range is -55 to -15.
  const double low = aScale * aLow + aOffset, high = aScale * aHigh + aOffset;
  aNewLow = aScale < 0 ? high : low;
  aNewHigh = aScale < 0 ? low : high;
}

// What the member glyph's instance at aLayer gives as its point box.
TMemberPointBox MemberGlyphBox(IMemberGlyph& aGlyph, const TBaseLayer* aLayer) {
  TMemberPointBox result;
  const std::unique_ptr<IMemberGlyph::TOutlineLayer> instance = aGlyph.InstanceNeededEx(aLayer);
  // No layer is a valid answer, not a failure: the member then adds no points, just as
  // CopyDecomposed adds no pieces.
  if (!instance) return result;
  result.HasInstance = true;
  const auto* source = dynamic_cast<const TLayerInstance*>(instance.get());
  // Path decorations can change the contours, so the stored points would not give the right box.
  if (!source || !source->Layer().PathDecorations().IsEmpty()) return result;
  result.Boxable = DecomposedPointBox(source->Layer().Outline().ElementsToRead(), result.Box, result.Any);
  return result;
}

// A member placed by an offset and a scale along each axis moves and scales
// its glyph's points, and their box with them; anything else (a rotation or
// skew) is left to the decomposed copy. aLayer is the composite's layer.
bool MemberPointBox(const TOutlineComponent& aComponent, const TBaseLayer* aLayer, TDoubleRect& aBox, bool& aAny) {
  // True means that aBox is right so far, also when the member had nothing to add; false means
  // that the elements have to be decomposed.
  const TCompositeMember& member = aComponent.Component();
  IMemberGlyph* glyph = member.Glyph();
  if (!glyph) return true;
  const TCM m = member.Matrix();
  // With these two at zero, x and y do not mix: m[0] and m[4] scale, m[2] and m[5] shift, and each
  // side of the box can be moved by itself.
  if (m[1] != 0 || m[3] != 0) return false;
  TMemberPointBox found;
  if (tMemberBoxes) {
    // The entry is held by reference: working out a box adds the entries of
    // the member's own members, which may rehash the map.
    const auto [at, added] = tMemberBoxes->Boxes.try_emplace({glyph, aLayer});
    // A rehash of an unordered_map invalidates iterators but not references, so after this line
    // the entry is reached through kept and not through the iterator.
    TMemberPointBox& kept = at->second;
    if (added) kept = MemberGlyphBox(*glyph, aLayer);
    found = kept;
  } else {
    // With no scope open, the box is worked out for this call alone.
    found = MemberGlyphBox(*glyph, aLayer);
  }
  if (!found.HasInstance) return true;
  // Smart coordinates change the points, so the box of the plain instance does not apply. The test
  // follows the one for a missing layer, where the coordinates make no difference.
  if (member.HasSmartCoordinates() && glyph->IsSmartComponent()) return false;
  if (!found.Boxable) return false;
  if (!found.Any) return true;
  const TDoubleRect& box = found.Box;
  TDoubleRect moved;
  if (m[0] == 1 && m[4] == 1) {
    moved = {box.Left + m[2], box.Top + m[5], box.Right + m[2], box.Bottom + m[5]};
  } else {
    ScaleSides(box.Left, box.Right, m[0], m[2], moved.Left, moved.Right);
    // Top is passed as the low side and Bottom as the high one.
    ScaleSides(box.Top, box.Bottom, m[4], m[5], moved.Top, moved.Bottom);
  }
  MergePointBox(aBox, aAny, moved);
  return true;
}

// The point box of the decomposed elements without making them. An empty
// contour boxes at the origin wherever it is placed, and a stroke becomes
// other contours: those are left to the copy. The list's layer is asked for
// once, for its first member.
bool DecomposedPointBox(const TOutlineElements& aElements, TDoubleRect& aBox, bool& aAny) {
  // A false result can come after some boxes were merged, so the caller must then discard aBox and
  // aAny. True with aAny still false means there are no points at all.
  const TBaseLayer* listLayer = nullptr;
  bool listLayerKnown = false;
  for (const TOutlineElement* e : aElements) {
    if (const TOutlinePath* path = e->AsPath()) {
      if (path->IsStroked() || path->Contour().IsEmpty()) return false;
      MergePointBox(aBox, aAny, path->Contour().CalculateFullBoundingBox());
    } else if (const TOutlineComponent* component = e->AsComponent()) {
      const TBaseLayer* layer = nullptr;
      // The remembered layer holds only for members that name this list as their parent; others
      // are asked for their own.
      if (component->Parent() == &aElements) {
        if (!listLayerKnown) {
          listLayer = aElements.GetBaseLayer();
          listLayerKnown = true;
        }
        layer = listLayer;
      } else {
        layer = component->GetBaseLayer();
      }
      if (!MemberPointBox(*component, layer, aBox, aAny)) return false;
    }
  }
  return true;
}

}  // namespace

// If a scope is already open on this thread, this one owns nothing and the outer table stays in
// use. Kept boxes are not checked again, so the glyphs must not change while a scope is open.
TMemberBoxScope::TMemberBoxScope() {
  if (tMemberBoxes) return;
  fBoxes = std::make_unique<TMemberPointBoxes>();
  tMemberBoxes = fBoxes.get();
}

TMemberBoxScope::~TMemberBoxScope() {
  // Only the scope that made the table takes the pointer back, before the table is freed.
  if (fBoxes && tMemberBoxes == fBoxes.get()) tMemberBoxes = nullptr;
}

TDoubleRect TOutlineElements::CalcPointBounding() const {
  // Without components no decomposition is needed: the contour view is used directly when it is
  // valid, and obtained through PathContours otherwise.
  if (fComponentCount == 0) return LoadFlag(fListsValid) ? fViews->Contours.CalculateContourGlyfBoundings()
                                                         : PathContours().CalculateContourGlyfBoundings();
  ValidateLists();
  // Each member glyph's box once, however many roads lead down to it.
  const TMemberBoxScope memberBoxes;
  TDoubleRect box;
  bool any = false;
  // No points gives an empty rectangle instead of whatever box was left as.
  if (DecomposedPointBox(*this, box, any)) return any ? box : TDoubleRect{};
  // The box could not be derived, so the partial result is dropped and the decomposed contours are
  // measured.
  TOutlineElements decomposed(Parent());
  Decompose(decomposed);
  return decomposed.OutlineContours().CalculateContourGlyfBoundings();
}

void TOutlineComponent::CopyDecomposed(TOutlineContours& aDest) const {
  fCompositeMember->ConvertCompositeIndexToSimpleEx(aDest, GetBaseLayer());
}

void TOutlineComponent::TransMatrix(const TCM& aMatrix) { fCompositeMember->TransMatrix(aMatrix); }

void TOutlineComponent::TransMatrixEx(const TCM& aMatrix) { fCompositeMember->TransMatrixEx(aMatrix); }

void TOutlineComponent::TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup) {
  TCM base;
  // base is used only when the lookup reports that it filled it; without a lookup, or for a member
  // it does not know, the plain transform applies.
  if (aLookup && aLookup->Lookup(*fCompositeMember, base))
    fCompositeMember->TransMatrixFollowingBase(aMatrix, base);
  else
    fCompositeMember->TransMatrix(aMatrix);
}

// The points belong to the referenced glyph, so converting or optimizing a component must not
// touch them.
void TOutlineComponent::SetBezierCurve(TBezierCurve, double) {}
void TOutlineComponent::OptimizeContour(double) {}

void TOutlineComponent::ChangeContourDirection() {
  // Only the flag is flipped; the contours are reversed when the component is decomposed. A second
  // call restores the first state.
  fCompositeMember->OppositeDirection = !fCompositeMember->OppositeDirection;
  Changed();
}

void TOutlineComponent::RoundCoordinates() { fCompositeMember->RoundOffset(); }
void TOutlineComponent::RoundCoordinatesEx(int aDecimals) { fCompositeMember->RoundOffsetEx(aDecimals); }
void TOutlineComponent::ToggleOpenContour() {}

void TOutlineComponent::AddToPath(QPainterPath& aPathDataClosed, QPainterPath& aPathDataOpen,
                                  const TOutlineDrawOptions& aOutlineDrawOptions, const TCM& aMatrix) const {
  // Decomposes afresh at each call, so drawing needs no BuildDecomposed and follows the glyph's
  // present shape, at the cost of a full walk.
  MakeDecomposed()->AddToPath(aPathDataClosed, aPathDataOpen, aOutlineDrawOptions, aMatrix);
}

bool TOutlineComponent::ElementInContour(const TContour& aContour) const {
  return fDecomposed && fDecomposed->ElementsInContour(aContour, nullptr, true);
}

// Gives the contour of the first hit. It lives in the copy made by BuildDecomposed, so the pointer
// ends with FreeDecomposed or the next build.
const TContour* TOutlineComponent::PointInElement(const TCoordinatePoint& aPoint, double aMargin) const {
  if (!fDecomposed) return nullptr;
  TElementSelection hits;
  if (!fDecomposed->ElementsAtPos(aPoint, aMargin, hits, {TElementType::etPath, TElementType::etComponent}))
    return nullptr;
  TOutlinePath* path = nullptr;
  return fDecomposed->ElementAsPath(hits.Items(0).ElementIndex, path) ? &path->Contour() : nullptr;
}

bool TOutlineComponent::IntersectsWithContour(const TContour& aContour, TCoordinateList* aIntersectingPoints) const {
  return fDecomposed && fDecomposed->IntersectsWithContour(aContour, aIntersectingPoints);
}

bool TOutlineComponent::IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const {
  return fDecomposed && fDecomposed->IntersectsWithElement(aElement, aPoints);
}

// Only the glyph has to agree; matrix and offset may differ. Two components that both lack a glyph
// count as compatible.
bool TOutlineComponent::CompatibleBasic(const TOutlineElement& aElement) const {
  const TOutlineComponent* other = aElement.AsComponent();
  return other && other->fCompositeMember->Glyph() == fCompositeMember->Glyph();
}

bool TOutlineComponent::IsEmpty() const { return outlineglyphs::MainOutlineIsEmpty(fCompositeMember->Glyph()); }

// Differs from IsEmpty: a component whose glyph has nothing to draw is still valid, while one
// without a glyph is not.
bool TOutlineComponent::IsInvalid() const { return fCompositeMember->Glyph() == nullptr; }

TDoubleRect TOutlineComponent::VisualBoundingBox() const {
  // Measures a temporary decomposition, so the result does not depend on whether BuildDecomposed
  // was called.
  return MakeDecomposed()->OutlineContours().CalculateContourVisualBoundings();
}

bool TOutlineComponent::IsEqual(const TOutlineElement& aElement) const {
  const TOutlineComponent* other = aElement.AsComponent();
  return other && fCompositeMember->Equals(*other->fCompositeMember);
}

bool TOutlineComponent::OutOfBounds() const { return fCompositeMember->OutOfBounds(); }

}  // namespace qm
