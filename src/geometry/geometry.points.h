#pragma once
// Outline points and the generic point list that contours are built on.
//
// A point carries a process-wide unique node id so that decorations,
// selections and edits can name one node across edits, and a set of marker
// flags that the contour algorithms use as working state. Neither the id nor
// the flags are ever streamed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.pointstore.h"
#include "foundation/utils.slotstore.h"

namespace qm {

enum class TTrueTypePointFlag : uint8_t {
  ttpfOriginal,
  ttpfPrevIsOff,
  ttpfNextIsOff,
  ttpfMarkForDeletion,
  ttpfProcessed,
  ttpfVirtual,
  ttpfExtendCorners,
  ttpfCornerStart,
  ttpfCornerEnd,
  ttpIsSmooth,
  ttpfSelected,
  ttpfG1,
  ttpfC1,
  ttpfC1BS,
  ttpfG1BS,
  ttpfAlign,
  ttpfCustom
};

QM_ENUM_LAST(TTrueTypePointFlag, ttpfCustom)

// Held in 32 bits, bit n for the flag of ordinal n.
using TTrueTypePointFlags = TEnumSet<TTrueTypePointFlag>;

// Node ids take 39 bits inside the point: after 2^39 - 1 ids the counter
// starts again at 2, so ids are unique among the last half a million million
// made, far more than a session makes.
inline constexpr int64_t kMaxNodeId = (int64_t(1) << 39) - 1;

// A fresh node id from the process-wide counter (the first one is 2).
int64_t NewNodeId();

class TAbstractPoint {
 public:
  TCoordinatePoint Coordinate;
  bool OnCurve = false;
};

// A point's flags, in the low bits of a word whose high bits carry part of
// the point's node id: reading, writing and copying touch the flags only.
class TPointFlagsField {
 public:
  using TSet = TTrueTypePointFlags;
  // Made only inside a point, and never copied on its own (a copy would
  // carry id bits); `p->Flags = {}` clears the flags.
  TPointFlagsField(const TPointFlagsField&) = delete;
  TPointFlagsField& operator=(const TPointFlagsField& aField) { return *this = TSet(aField); }
  TPointFlagsField& operator=(TSet aSet) {
    fWord = (fWord & ~kFlagBits) | uint32_t(aSet.Bits());
    return *this;
  }
  operator TSet() const { return TSet::FromBits(fWord & kFlagBits); }

  TSet::Storage Bits() const { return fWord & kFlagBits; }
  bool Contains(TTrueTypePointFlag aValue) const { return TSet(*this).Contains(aValue); }
  bool IsEmpty() const { return (fWord & kFlagBits) == 0; }
  TPointFlagsField& Include(TTrueTypePointFlag aValue) { return *this = TSet(*this).Include(aValue); }
  TPointFlagsField& Exclude(TTrueTypePointFlag aValue) { return *this = TSet(*this).Exclude(aValue); }
  TPointFlagsField& Change(TTrueTypePointFlag aValue, bool aOn) { return *this = TSet(*this).Change(aValue, aOn); }
  void Clear() { fWord &= ~kFlagBits; }
  TSet operator+(TSet aSet) const { return TSet(*this) + aSet; }
  TSet operator-(TSet aSet) const { return TSet(*this) - aSet; }
  TSet operator*(TSet aSet) const { return TSet(*this) * aSet; }
  TPointFlagsField& operator+=(TSet aSet) { return *this = TSet(*this) + aSet; }
  TPointFlagsField& operator-=(TSet aSet) { return *this = TSet(*this) - aSet; }
  TPointFlagsField& operator*=(TSet aSet) { return *this = TSet(*this) * aSet; }
  TPointFlagsField& operator+=(TTrueTypePointFlag aValue) { return Include(aValue); }
  TPointFlagsField& operator-=(TTrueTypePointFlag aValue) { return Exclude(aValue); }
  bool operator==(TSet aSet) const { return TSet(*this) == aSet; }

 private:
  friend class TTrueTypePoint;
  struct TZero {};
  explicit constexpr TPointFlagsField(TZero) {}
  static constexpr uint32_t kFlagBits = uint32_t(TSet::kValidBits);
  static constexpr int kIdShift = TSet::kCount;
  uint32_t fWord = 0;
};

// One node of a contour. Not copyable: Assign keeps the node (same id),
// AssignAsCopy makes a duplicate that is another node.
//
// Points are made and freed by the million on every open and export, so a
// point is 24 bytes: the coordinate, OnCurve, and the flags and node id
// packed into the eight bytes after it. Points come from the point store, so
// contours refer to them by 32-bit index; a larger derived class's objects
// come from the slot store and cannot be held by a contour.
class TTrueTypePoint : public TAbstractPoint {
 public:
  // At (0, 0), off-curve, no flags, with a new node id.
  TTrueTypePoint() { StoreNodeId(NewNodeId()); }
  TTrueTypePoint(const TCoordinatePoint& aCoordinate, bool aOnCurve) {
    Coordinate = aCoordinate;
    OnCurve = aOnCurve;
    StoreNodeId(NewNodeId());
  }
  TTrueTypePoint(const TTrueTypePoint&) = delete;
  TTrueTypePoint& operator=(const TTrueTypePoint&) = delete;

  QM_POINT_STORE_ALLOCATED(TTrueTypePoint)

 private:
  // The node id's bits above those in the flags word; laid out before
  // Flags so both fill the base's tail.
  uint8_t fNodeIdHigh[3] = {};

 public:
  TPointFlagsField Flags{TPointFlagsField::TZero{}};

  int64_t NodeId() const {
    return int64_t(fNodeIdHigh[0]) << kIdLowBits | int64_t(fNodeIdHigh[1]) << (kIdLowBits + 8) |
           int64_t(fNodeIdHigh[2]) << (kIdLowBits + 16) | int64_t(Flags.fWord >> TPointFlagsField::kIdShift);
  }
  // Raises EArgumentException for an id outside 0 .. kMaxNodeId.
  void SetNodeId(int64_t aNodeId);
  int64_t GetNodeId() const { return NodeId(); }

  // Copies coordinate, OnCurve, flags and the node id.
  void Assign(const TTrueTypePoint& aPoint);
  // Copies coordinate, OnCurve and flags, then takes a new node id.
  void AssignAsCopy(const TTrueTypePoint& aPoint);

  // Same OnCurve and coordinates equal within 1e-7; id and flags not compared.
  bool IsEqual(const TTrueTypePoint& aPoint) const;

  bool IsVirtual() const { return Flags.Contains(TTrueTypePointFlag::ttpfVirtual); }
  void MarkVirtual() { Flags.Include(TTrueTypePointFlag::ttpfVirtual); }
  void MarkReal() { Flags.Exclude(TTrueTypePointFlag::ttpfVirtual); }
  void MarkForDeletion() { Flags.Include(TTrueTypePointFlag::ttpfMarkForDeletion); }
  void MarkProcessed() { Flags.Include(TTrueTypePointFlag::ttpfProcessed); }

  // The composite-glyph transform; both results from the old coordinate.
  // CompIs2By2 does not change the result.
  void Transform(double CompOffsetX, double CompOffsetY, double Compxscale, double Compyscale,
                 double Compscale01, double Compscale10, bool CompIs2By2);
  void TransMatrix(const TCM& aTransformationMatrix);

  // 17 bytes: X and Y as little-endian Doubles, OnCurve as one byte.
  void SaveToStream(TStream& StreamData) const;
  // Any non-zero byte reads as on-curve; flags and node id are not touched.
  void LoadFromStream(TStream& StreamData);
  // 18 bytes: OnCurve as big-endian UInt16 (1 or 0), then X and Y as
  // little-endian Doubles.
  void SaveToProjectStream(TStream& StreamData) const;
  // On-curve only when the 16-bit value is exactly 1.
  void LoadFromProjectStream(TStream& StreamData);

  static constexpr int kStreamSize = 17;
  static constexpr int kProjectStreamSize = 18;

 private:
  static constexpr int kIdLowBits = 32 - TPointFlagsField::kIdShift;
  static_assert(kIdLowBits + 24 == 39, "the node id fills the flags word and three bytes");
  // aNodeId is within 0 .. kMaxNodeId.
  void StoreNodeId(int64_t aNodeId) {
    const uint64_t id = uint64_t(aNodeId);
    Flags.fWord = (Flags.fWord & TPointFlagsField::kFlagBits) |
                  uint32_t(id << TPointFlagsField::kIdShift);
    fNodeIdHigh[0] = uint8_t(id >> kIdLowBits);
    fNodeIdHigh[1] = uint8_t(id >> (kIdLowBits + 8));
    fNodeIdHigh[2] = uint8_t(id >> (kIdLowBits + 16));
  }
};
static_assert(sizeof(TTrueTypePoint) == kPointSlotSize, "a point fills one point slot");

// The point lists that refer to their points by point-store index, not by
// pointer: those whose items all come from the point store.
template <class T>
struct TPointRefsByIndex : std::false_type {};
template <>
struct TPointRefsByIndex<TTrueTypePoint> : std::true_type {};

// Raises the lists' EListError for the index.
[[noreturn]] void RaisePointIndexError(int64_t aIndex, int64_t aCount);

// The point references of one list in 16 bytes (the array, a 32-bit count
// and a 32-bit capacity) instead of a vector's 24, its array from the slot
// store. Every contour holds one, and a large font has hundreds of
// thousands of contours. The entries are 32-bit point-store indices where
// TPointRefsByIndex holds, pointers otherwise; either way the list hands out
// T* by value. Grows as std::vector does (doubling), into whatever room its
// slot has; entries are trivially copied, so moves are memmoves.
template <class T>
class TPointRefArray {
  static constexpr bool kByIndex = TPointRefsByIndex<T>::value;

 public:
  using TEntry = std::conditional_t<kByIndex, uint32_t, T*>;

  // Reads the entries of an indexed list as T*.
  class TIndexIterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T*;

    TIndexIterator() = default;
    explicit TIndexIterator(const uint32_t* aAt) : fAt(aAt) {}
    T* operator*() const { return Decode(*fAt); }
    T* operator[](difference_type aOffset) const { return Decode(fAt[aOffset]); }
    TIndexIterator& operator++() {
      ++fAt;
      return *this;
    }
    TIndexIterator operator++(int) { return TIndexIterator(fAt++); }
    TIndexIterator& operator--() {
      --fAt;
      return *this;
    }
    TIndexIterator operator--(int) { return TIndexIterator(fAt--); }
    TIndexIterator& operator+=(difference_type aOffset) {
      fAt += aOffset;
      return *this;
    }
    TIndexIterator& operator-=(difference_type aOffset) {
      fAt -= aOffset;
      return *this;
    }
    friend TIndexIterator operator+(TIndexIterator aIt, difference_type aOffset) { return aIt += aOffset; }
    friend TIndexIterator operator+(difference_type aOffset, TIndexIterator aIt) { return aIt += aOffset; }
    friend TIndexIterator operator-(TIndexIterator aIt, difference_type aOffset) { return aIt -= aOffset; }
    friend difference_type operator-(TIndexIterator aA, TIndexIterator aB) { return aA.fAt - aB.fAt; }
    friend bool operator==(TIndexIterator aA, TIndexIterator aB) { return aA.fAt == aB.fAt; }
    friend auto operator<=>(TIndexIterator aA, TIndexIterator aB) { return aA.fAt <=> aB.fAt; }

   private:
    const uint32_t* fAt = nullptr;
  };

  using value_type = T*;
  using const_iterator = std::conditional_t<kByIndex, TIndexIterator, T* const*>;

  TPointRefArray() = default;
  TPointRefArray(const TPointRefArray&) = delete;
  TPointRefArray& operator=(const TPointRefArray&) = delete;
  ~TPointRefArray() { FreeSlot(fData, fCapacity * sizeof(TEntry)); }

  size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }
  size_t capacity() const { return fCapacity; }
  T* operator[](size_t aIndex) const { return Decode(fData[aIndex]); }
  const_iterator begin() const { return const_iterator(fData); }
  const_iterator end() const { return const_iterator(fData + fCount); }
  // The entries themselves, for permutations in place.
  TEntry* RawBegin() { return fData; }
  TEntry* RawEnd() { return fData + fCount; }

  void reserve(size_t aCapacity) {
    if (aCapacity > fCapacity) Reallocate(aCapacity);
  }
  // A pointer an indexed list cannot hold is refused before anything
  // changes.
  void push_back(T* aItem) {
    const TEntry entry = Encode(aItem);
    if (fCount == fCapacity) Grow();
    fData[fCount++] = entry;
  }
  // Before aPosition; the end appends.
  void insert(const_iterator aPosition, T* aItem) {
    const size_t index = static_cast<size_t>(aPosition - begin());
    const TEntry entry = Encode(aItem);
    if (fCount == fCapacity) Grow();
    std::memmove(fData + index + 1, fData + index, (fCount - index) * sizeof(TEntry));
    fData[index] = entry;
    ++fCount;
  }
  void erase(const_iterator aPosition) {
    const size_t index = static_cast<size_t>(aPosition - begin());
    std::memmove(fData + index, fData + index + 1, (fCount - index - 1) * sizeof(TEntry));
    --fCount;
  }
  // The entry at aFrom taken out and put back at aTo, as an erase and an
  // insert would.
  void move(size_t aFrom, size_t aTo) {
    if (aFrom < aTo)
      std::rotate(fData + aFrom, fData + aFrom + 1, fData + aTo + 1);
    else if (aTo < aFrom)
      std::rotate(fData + aTo, fData + aFrom, fData + aFrom + 1);
  }

 private:
  static TEntry Encode(T* aItem) {
    if constexpr (kByIndex)
      return PointSlotIndex(aItem);
    else
      return aItem;
  }
  static T* Decode(TEntry aEntry) {
    if constexpr (kByIndex)
      return static_cast<T*>(PointSlotAddress(aEntry));
    else
      return aEntry;
  }

  static constexpr size_t kMaxCount = UINT32_MAX / sizeof(TEntry);
  void Grow() {
    if (fCount >= kMaxCount) throw std::length_error("TPointRefArray");
    Reallocate(fCount == 0 ? 1 : std::min<size_t>(size_t(fCount) * 2, kMaxCount));
  }
  void Reallocate(size_t aCapacity) {
    if (aCapacity > kMaxCount) throw std::length_error("TPointRefArray");
    // The slot's whole room, so the next additions move nothing.
    const size_t room = std::min<size_t>(SlotRoom(aCapacity * sizeof(TEntry)) / sizeof(TEntry), kMaxCount);
    auto* data = static_cast<TEntry*>(AllocateSlot(room * sizeof(TEntry)));
    if (fCount > 0) std::memcpy(data, fData, fCount * sizeof(TEntry));
    FreeSlot(fData, fCapacity * sizeof(TEntry));
    fData = data;
    fCapacity = static_cast<uint32_t>(room);
  }

  TEntry* fData = nullptr;
  uint32_t fCount = 0;
  uint32_t fCapacity = 0;
};

// The list of point references that contours are built on. The list itself
// frees nothing: every addition, deletion and extraction goes through
// Notify, where an owning subclass frees what it deletes.
template <class T>
class TPointObjectList {
 public:
  explicit TPointObjectList(TBezierCurve aBezierCurve) : fBezierCurve(aBezierCurve) {}
  TPointObjectList(const TPointObjectList&) = delete;
  TPointObjectList& operator=(const TPointObjectList&) = delete;
  // A subclass that owns its items clears itself in its own destructor: the
  // notifications cannot reach it from here.
  virtual ~TPointObjectList() = default;

  TBezierCurve BezierCurve() const { return fBezierCurve; }

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Room for aCount items in all, so the additions up to it move nothing.
  void Reserve(int aCount) {
    if (aCount > 0) fItems.reserve(static_cast<size_t>(aCount));
  }
  T* Items(int aIndex) const {
    CheckIndex(aIndex);
    return fItems[static_cast<size_t>(aIndex)];
  }
  T* operator[](int aIndex) const { return Items(aIndex); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  using TItemVector = TPointRefArray<T>;
  typename TItemVector::const_iterator begin() const { return fItems.begin(); }
  typename TItemVector::const_iterator end() const { return fItems.end(); }

  int Add(T* aItem) {
    fItems.push_back(aItem);
    Notify(aItem, TListNotification::cnAdded);
    return Count() - 1;
  }
  // Index = Count appends.
  void Insert(int aIndex, T* aItem) {
    if (aIndex < 0 || aIndex > Count()) RaisePointIndexError(aIndex, Count());
    fItems.insert(fItems.begin() + aIndex, aItem);
    Notify(aItem, TListNotification::cnAdded);
  }
  void Delete(int aIndex) {
    T* item = Items(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    Notify(item, TListNotification::cnRemoved);
  }
  // Takes the item out without the removal that frees it.
  T* Extract(int aIndex) {
    T* item = Items(aIndex);
    fItems.erase(fItems.begin() + aIndex);
    Notify(item, TListNotification::cnExtracted);
    return item;
  }
  T* Extract(T* aItem) {
    const int index = IndexOf(aItem);
    return index < 0 ? nullptr : Extract(index);
  }
  // Index of the deleted item, -1 when absent.
  int Remove(T* aItem) {
    const int index = IndexOf(aItem);
    if (index >= 0) Delete(index);
    return index;
  }
  void Clear() {
    while (!fItems.empty()) Delete(Count() - 1);
  }
  // The first entry that is this object, -1 when absent.
  int IndexOf(const T* aItem) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aItem);
    return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
  }
  void Move(int aCurIndex, int aNewIndex) {
    CheckIndex(aCurIndex);
    CheckIndex(aNewIndex);
    fItems.move(static_cast<size_t>(aCurIndex), static_cast<size_t>(aNewIndex));
  }
  void Exchange(int aIndex1, int aIndex2) {
    CheckIndex(aIndex1);
    CheckIndex(aIndex2);
    std::swap(fItems.RawBegin()[aIndex1], fItems.RawBegin()[aIndex2]);
  }
  void Reverse() { std::reverse(fItems.RawBegin(), fItems.RawEnd()); }

  // Wraps any index into 0 .. Count-1; requires a non-empty list.
  int RealIndex(int64_t aIndex) const {
    const int64_t count = static_cast<int64_t>(fItems.size());
    if (count == 0) RaisePointIndexError(aIndex, 0);
    return static_cast<int>((count + (aIndex % count)) % count);
  }
  T* RealPoint(int64_t aIndex) const { return fItems[static_cast<size_t>(RealIndex(aIndex))]; }
  int PreviousIndex(int aIndex) const { return RealIndex(int64_t(aIndex) - 1); }
  int NextIndex(int aIndex) const { return RealIndex(int64_t(aIndex) + 1); }
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }

  // Moves the first item to the end Index times: a rotation, so the item at
  // Index becomes the first when Index < Count.
  void SetFirstPoint(int aIndex) {
    if (fItems.empty() || aIndex <= 0) return;
    const size_t shift = static_cast<size_t>(aIndex) % fItems.size();
    std::rotate(fItems.RawBegin(), fItems.RawBegin() + shift, fItems.RawEnd());
  }

 protected:
  virtual void Notify(T* /*aItem*/, TListNotification /*aAction*/) {}
  // A new point at aCoordinate appended, or inserted before aIndex (Count
  // appends); the notification decides who frees it.
  T* AddNewItem(const TCoordinatePoint& aCoordinate, bool aOnCurve) {
    T* item = new T(aCoordinate, aOnCurve);
    Add(item);
    return item;
  }
  // Appends aCopy of each item of aSource with room made once and no
  // notifications: for an owner that copies a whole list and frees what it
  // holds itself.
  template <class F>
  void AppendCopiesOf(const TPointObjectList& aSource, F&& aCopy) {
    fItems.reserve(fItems.size() + aSource.fItems.size());
    for (const T* item : aSource.fItems) fItems.push_back(aCopy(*item));
  }
  T* InsertNewItem(int aIndex, const TCoordinatePoint& aCoordinate, bool aOnCurve) {
    if (aIndex < 0 || aIndex > Count()) RaisePointIndexError(aIndex, Count());
    T* item = new T(aCoordinate, aOnCurve);
    Insert(aIndex, item);
    return item;
  }
  void CheckIndex(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) RaisePointIndexError(aIndex, Count());
  }

 private:
  TItemVector fItems;

 protected:
  // After the items, so a subclass's small members fill the padding behind
  // it.
  TBezierCurve fBezierCurve;
};

}  // namespace qm
