#pragma once
// Sets of an enumeration held as bits by ordinal (bit n for the value of
// ordinal n), in as many bytes as the enumeration needs: 1 for up to 8
// values, 2 for up to 16, 4 for up to 32, 8 for up to 64. That byte image is
// what the program's streams and undo steps store, so it must not change.
//
// An enumeration takes part once it declares its last value with
// QM_ENUM_LAST(Type, LastValue) in namespace qm.
#include <QtEndian>

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "foundation/classes.streams.h"

namespace qm {

template <class E>
struct TEnumInfo;  // specialised by QM_ENUM_LAST

#define QM_ENUM_LAST(Type, Last)                                  \
  template <>                                                     \
  struct TEnumInfo<Type> {                                        \
    static constexpr int Count = static_cast<int>(Type::Last) + 1; \
  };

// The number of values of an enumeration.
template <class E>
inline constexpr int EnumCount = TEnumInfo<E>::Count;

template <class E>
constexpr int Ord(E aValue) {
  return static_cast<int>(aValue);
}

template <class E>
constexpr bool IsValidOrdinal(int64_t aOrdinal) {
  return aOrdinal >= 0 && aOrdinal < EnumCount<E>;
}

namespace detail {
template <int Count>
using TSetStorage = std::conditional_t<
    (Count <= 8), uint8_t,
    std::conditional_t<(Count <= 16), uint16_t, std::conditional_t<(Count <= 32), uint32_t, uint64_t>>>;
}  // namespace detail

template <class E>
class TEnumSet {
  static_assert(std::is_enum_v<E>);
  static_assert(EnumCount<E> >= 1 && EnumCount<E> <= 64, "a set holds at most 64 values");

 public:
  using Element = E;
  using Storage = detail::TSetStorage<EnumCount<E>>;
  static constexpr int kCount = EnumCount<E>;
  static constexpr int kByteSize = sizeof(Storage);
  // The bits that stand for values; bits above them never get set.
  static constexpr Storage kValidBits =
      kCount == 64 ? Storage(~uint64_t(0)) : Storage((uint64_t(1) << kCount) - 1);

  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> aValues) {
    for (E v : aValues) Include(v);
  }

  // From a stored bit image; bits without a value are dropped, so a damaged
  // image never yields an ordinal outside the enumeration.
  static constexpr TEnumSet FromBits(uint64_t aBits) {
    TEnumSet s;
    s.fBits = Storage(aBits & kValidBits);
    return s;
  }
  static constexpr TEnumSet Full() { return FromBits(kValidBits); }

  constexpr Storage Bits() const { return fBits; }
  constexpr bool Contains(E aValue) const {
    return IsValidOrdinal<E>(Ord(aValue)) && (fBits & Bit(aValue)) != 0;
  }
  // Values outside the enumeration are ignored.
  constexpr TEnumSet& Include(E aValue) {
    if (IsValidOrdinal<E>(Ord(aValue))) fBits = Storage(fBits | Bit(aValue));
    return *this;
  }
  constexpr TEnumSet& Exclude(E aValue) {
    if (IsValidOrdinal<E>(Ord(aValue))) fBits = Storage(fBits & ~Bit(aValue));
    return *this;
  }
  constexpr TEnumSet& Change(E aValue, bool aOn) { return aOn ? Include(aValue) : Exclude(aValue); }
  constexpr void Clear() { fBits = 0; }
  constexpr bool IsEmpty() const { return fBits == 0; }
  constexpr int Size() const {
    int n = 0;
    for (Storage b = fBits; b != 0; b = Storage(b & (b - 1))) ++n;
    return n;
  }

  // Set algebra: + union, - difference, * intersection.
  constexpr TEnumSet operator+(TEnumSet o) const { return FromBits(fBits | o.fBits); }
  constexpr TEnumSet operator-(TEnumSet o) const { return FromBits(fBits & ~o.fBits); }
  constexpr TEnumSet operator*(TEnumSet o) const { return FromBits(fBits & o.fBits); }
  constexpr TEnumSet& operator+=(TEnumSet o) { return *this = *this + o; }
  constexpr TEnumSet& operator-=(TEnumSet o) { return *this = *this - o; }
  constexpr TEnumSet& operator*=(TEnumSet o) { return *this = *this * o; }
  constexpr TEnumSet operator+(E v) const { return TEnumSet(*this).Include(v); }
  constexpr TEnumSet operator-(E v) const { return TEnumSet(*this).Exclude(v); }
  constexpr TEnumSet& operator+=(E v) { return Include(v); }
  constexpr TEnumSet& operator-=(E v) { return Exclude(v); }
  // Every value of this set is in o.
  constexpr bool IsSubsetOf(TEnumSet o) const { return (fBits & ~o.fBits) == 0; }
  constexpr bool Intersects(TEnumSet o) const { return (fBits & o.fBits) != 0; }
  constexpr bool operator==(const TEnumSet&) const = default;

  // The members in ordinal order.
  class Iterator {
   public:
    constexpr Iterator(Storage aBits, int aOrdinal) : fBits(aBits), fOrdinal(aOrdinal) { Skip(); }
    constexpr E operator*() const { return static_cast<E>(fOrdinal); }
    constexpr Iterator& operator++() {
      ++fOrdinal;
      Skip();
      return *this;
    }
    constexpr bool operator==(const Iterator& o) const { return fOrdinal == o.fOrdinal; }

   private:
    constexpr void Skip() {
      while (fOrdinal < kCount && ((fBits >> fOrdinal) & 1) == 0) ++fOrdinal;
    }
    Storage fBits;
    int fOrdinal;
  };
  constexpr Iterator begin() const { return Iterator(fBits, 0); }
  constexpr Iterator end() const { return Iterator(0, kCount); }

 private:
  static constexpr Storage Bit(E aValue) { return Storage(Storage(1) << Ord(aValue)); }
  Storage fBits = 0;
};

// The set's bytes, little-endian, as the program's own streams hold it.
template <class E>
void WriteEnumSet(TStream& aStream, TEnumSet<E> aSet) {
  const auto bits = qToLittleEndian(aSet.Bits());
  aStream.WriteBuffer(&bits, sizeof(bits));
}

// Raises EReadError when the stream ends inside the set.
template <class E>
TEnumSet<E> ReadEnumSet(TStream& aStream) {
  typename TEnumSet<E>::Storage bits = 0;
  aStream.ReadBuffer(&bits, sizeof(bits));
  return TEnumSet<E>::FromBits(qFromLittleEndian(bits));
}

}  // namespace qm
