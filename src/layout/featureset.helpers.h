#pragma once
// Small helpers of the layout model: the counters behind generated feature
// and lookup names, the bookkeeping of which object of one feature set
// became which object of another, and the natural order of names.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fontdata/otspec.features.h"
#include "layout/featureset.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetObject;
class TOpenTypeFeatureSet;

// Counts per feature tag, in the order of first appearance.
class TFeatureNamingCounter {
 public:
  int32_t GetCount(TOpenTypeFeatureTagRec aTag) const;
  // The new count: 1 on first use.
  int32_t IncGetCount(TOpenTypeFeatureTagRec aTag);

 private:
  struct TEntry {
    uint32_t Feature;
    int32_t Count;
  };
  std::vector<TEntry> fItems;
};

// Counts per internal lookup type number.
class TLookupNamingCounter {
 public:
  int32_t IncGetCount(int32_t aLookupType);
  int32_t IncGetCount(const TAbstractFeatureSetLookup* aLookup);

 private:
  struct TEntry {
    int32_t LookupType;
    int32_t Count;
  };
  std::vector<TEntry> fItems;
};

// Which object of a source set was copied to which object of a target set.
class TJoinSplitHelper {
 public:
  void Add(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource, TAbstractFeatureSetObject* aDest);
  // The first entry with that very target set and source object.
  bool Find(const TOpenTypeFeatureSet* aFeatureSet, const TAbstractFeatureSetObject* aSource,
            TAbstractFeatureSetObject*& aDest) const;
  int32_t Count() const { return int32_t(fItems.size()); }

 private:
  struct TEntry {
    TOpenTypeFeatureSet* FeatureSet;
    TAbstractFeatureSetObject* Source;
    TAbstractFeatureSetObject* Dest;
  };
  using TKey = std::pair<const TOpenTypeFeatureSet*, const TAbstractFeatureSetObject*>;
  struct TKeyHash {
    size_t operator()(const TKey& aKey) const {
      return std::hash<const void*>()(aKey.first) * 31 ^ std::hash<const void*>()(aKey.second);
    }
  };
  std::vector<TEntry> fItems;
  // The export's split asks for every feature of every language system:
  // the first entry of each pair, found without a walk over the list.
  std::unordered_map<TKey, size_t, TKeyHash> fFirst;
};

// A feature set that lists the lookups and glyph classes of another set (the
// export's GSUB and GPOS halves); its scripts, languages and features are
// its own. Freeing it leaves the borrowed items alone.
class TVirtualOpenTypeFeatureSet : public TOpenTypeFeatureSet {
 public:
  explicit TVirtualOpenTypeFeatureSet(TFontCore* aFontContainer) : TOpenTypeFeatureSet(aFontContainer) {
    BorrowLookupsAndClasses();
  }
  // Copies nothing: a virtual set only lists what it borrows.
  void AssignQM14(TOpenTypeFeatureSet&) {}
};

// Runs of digits compare by value, letters without regard to case; strings
// that are equal so compare by their UTF-16 code units, so "Alpha" and
// "alpha" are never equal. Negative, 0 or positive.
int32_t NaturalCompareStr(const QString& aFirst, const QString& aSecond);
int32_t NaturalCompareStringListItems(const QStringList& aList, int32_t aIndex1, int32_t aIndex2);

// A to Z lowered, every other character kept (names compare so whatever the
// locale).
QString LowerAscii(const QString& aText);

}  // namespace qm
