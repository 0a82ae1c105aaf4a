#pragma once
// The unique names of the feature set's lists: the numbered candidate a new
// item takes, found in one pass over a list's names or looked up in a table
// of them, where asking the whole list for each candidate in turn made
// naming many items cubic.
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

// Whether aText in ASCII lower case is aLowered, without a copy.
bool EqualsLowerAscii(QStringView aText, QStringView aLowered);

// The first number n from 1 on for which a prefix followed by n, as
// QString::number writes it, is none of the names added, compared in ASCII
// lower case: one pass over a list's names, where asking the whole list for
// each numbered candidate in turn took a pass per number. The prefix is
// given lowered, the names as the list compares them otherwise (trimmed or
// not).
class TFreeNumber {
 public:
  explicit TFreeNumber(const QString& aLoweredPrefix) : fPrefix(aLoweredPrefix) {}
  void Add(QStringView aName);
  int32_t First() const;

 private:
  QString fPrefix;
  std::vector<int32_t> fTaken;
};

// The names of a list that only grows, in the form it compares them (its
// keys): whether a name is taken is looked up, and the first free number
// after a prefix is searched from where the last search for that prefix
// ended, since the names it found taken stay taken.
class TNameTable {
 public:
  void Add(const QString& aKey) { fTaken.insert(aKey); }
  bool Taken(const QString& aKey) const { return fTaken.count(aKey) != 0; }
  // The first n from 1 on for which aPrefixKey followed by n (as
  // QString::number writes it) is not taken.
  int32_t FirstFree(const QString& aPrefixKey);

 private:
  std::unordered_set<QString> fTaken;
  std::unordered_map<QString, int32_t> fNext;
};

// A namer's reading of its list: the names of the items appended since it
// last read (aRead on), as aKey gives them, all but aItem's; whether aItem
// was among them, so that its name is not in the table yet.
template <class TList, class TItem, class TKey>
bool ReadAppendedNames(const TList& aList, int32_t& aRead, const TItem* aItem, TNameTable& aNames, TKey aKey) {
  bool appended = false;
  for (; aRead < aList.Count(); ++aRead) {
    const TItem* item = aList.Items(aRead);
    if (item == aItem)
      appended = true;
    else
      aNames.Add(aKey(item->Name()));
  }
  return appended;
}

}  // namespace qm
