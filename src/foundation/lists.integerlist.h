#pragma once
// A list of 32-bit integers that notes whether it was changed, with its
// little-endian stream form and its comma-separated text form. Offset lists,
// character selections and packed point and delta lists derive from it.
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/classes.streams.h"

namespace qm {

enum class TListNotification : uint8_t { cnAdded, cnRemoved, cnExtracted };

class TIntegerList {
 public:
  using const_iterator = std::vector<int32_t>::const_iterator;

  TIntegerList() = default;
  TIntegerList(std::initializer_list<int32_t> aValues);
  TIntegerList(const TIntegerList&) = default;
  TIntegerList& operator=(const TIntegerList&) = default;
  virtual ~TIntegerList() = default;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  int32_t Items(int32_t aIndex) const;
  int32_t operator[](int32_t aIndex) const { return Items(aIndex); }
  void SetItems(int32_t aIndex, int32_t aValue);
  int32_t First() const { return Items(0); }
  int32_t Last() const { return Items(Count() - 1); }
  const_iterator begin() const { return fItems.begin(); }
  const_iterator end() const { return fItems.end(); }
  const std::vector<int32_t>& Values() const { return fItems; }

  int32_t Add(int32_t aValue);
  void AddRange(const std::vector<int32_t>& aValues);
  void Insert(int32_t aIndex, int32_t aValue);
  void Delete(int32_t aIndex);
  // Index of the removed value, -1 when absent.
  int32_t Remove(int32_t aValue);
  void Clear();
  int32_t IndexOf(int32_t aValue) const;
  bool Contains(int32_t aValue) const { return IndexOf(aValue) >= 0; }
  void Sort();
  void Reserve(int32_t aCapacity);

  bool Changed() const { return fChanged; }
  void ResetChanges() { fChanged = false; }

  // Int32 count, then each value, little-endian. Loading checks the count
  // against the bytes left before it allocates.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  void Assign(const TIntegerList& aList);
  void AddUnique(int32_t aValue);
  bool Matches(const TIntegerList& aList) const;
  // True for an empty list as well.
  bool AllZero() const;
  void Swap(int32_t aIndex1, int32_t aIndex2);
  // Items split at commas and blanks, quotes allowed; an item that is no
  // integer (an empty one too) becomes 0.
  void FromCommaSeparated(const QString& aString);
  QString ToCommaSeparated() const;
  // "1 | 2 | ": every value followed by the separator.
  QString ToLogString() const;

 protected:
  // Every addition, removal or replacement passes here.
  virtual void Notify(int32_t aValue, TListNotification aAction);

 private:
  void CheckIndex(int32_t aIndex) const;

  std::vector<int32_t> fItems;
  bool fChanged = false;
};

}  // namespace qm
