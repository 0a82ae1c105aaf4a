#pragma once
// What zone and stem definitions are made of alike: an owned, ordered list of
// definitions and value sets keyed by definition id, with their streams and
// interpolation. A kind K (TZoneKind, TStemKind) says what differs:
//   Def, Value             the definition class and what a master holds for it
//   kStreamName            the prefix of the version error ("Stems")
//   kBadLength             the message of a bad string length
//   kValuesName            what RequireRemaining names ("stem values")
//   PutFields, GetFields   a definition's fields between its id and UserEdited;
//                          GetFields also reads the id (K is the definition's friend)
//   PutValue, GetValue     one value
//   Sum, Start, AddDelta, Finish   interpolation's running sum
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "metrics/glyphscope.core.h"
#include "metrics/metriclists.h"

namespace qm {

// A new GUID as braced upper-case text.
inline QString NewMetricDefID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

template <class K>
class TMetricDefList {
 public:
  using Def = typename K::Def;

  int Count() const { return int(fItems.size()); }
  Def* Item(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  Def* FindByID(const QString& aID) const {
    const int index = IndexOfID(aID);
    return index < 0 ? nullptr : Item(index);
  }
  int IndexOfID(const QString& aID) const {
    for (int i = 0; i < Count(); ++i)
      if (Item(i)->ID() == aID) return i;
    return -1;
  }
  int IndexOf(const Def* aDef) const {
    for (int i = 0; i < Count(); ++i)
      if (Item(i) == aDef) return i;
    return -1;
  }
  // Takes ownership.
  Def* Add(std::unique_ptr<Def> aDef) {
    fItems.push_back(std::move(aDef));
    return fItems.back().get();
  }
  void Insert(int aIndex, std::unique_ptr<Def> aDef) {
    aIndex = std::clamp(aIndex, 0, Count());
    fItems.insert(fItems.begin() + aIndex, std::move(aDef));
  }
  void Delete(int aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  // Removes and frees the definition; nothing for one not in the list.
  void Remove(const Def* aDef) {
    const int index = IndexOf(aDef);
    if (index >= 0) fItems.erase(fItems.begin() + index);
  }
  void Clear() { fItems.clear(); }
  void MoveTo(int aFromIndex, int aToIndex) { MoveOwnedItem(fItems, aFromIndex, aToIndex); }
  void Assign(const TMetricDefList& aSource) {
    if (&aSource != this) CopyOwnedItems(fItems, aSource.fItems);
  }

  void SaveToStream(TStream& aStream) const {
    using namespace metricsstream;
    PutInt32(aStream, 1);
    PutInt32(aStream, Count());
    for (const auto& def : fItems) {
      PutString(aStream, def->ID());
      K::PutFields(aStream, *def);
      PutBool(aStream, def->UserEdited);
      PutScope(aStream, def->Scope);
    }
  }

  void LoadFromStream(TStream& aStream) {
    using namespace metricsstream;
    Clear();
    const int32_t version = GetInt32(aStream);
    if (version > 1)
      throw EStreamFormatError(
          Format(QString::fromLatin1(K::kStreamName) + QStringLiteral(": unsupported definition stream version %d"),
                 {version}));
    const int32_t count = GetInt32(aStream);
    for (int32_t i = 0; i < count; ++i) {
      // Added first: what was read before a failure stays.
      Def* def = Add(std::make_unique<Def>());
      K::GetFields(aStream, *def);
      def->UserEdited = GetBool(aStream);
      GetScope(aStream, def->Scope, K::kBadLength);
    }
  }

 protected:
  std::vector<std::unique_ptr<Def>> fItems;
};

// Values keyed by definition id; values of deleted definitions stay until
// Prune. Kept sorted by id, so a stream written twice is the same.
template <class K>
class TMetricValueSet {
 public:
  using Value = typename K::Value;

  int Count() const { return int(fValues.size()); }
  void SetValue(const QString& aID, const Value& aValue) { fValues.insert(aID, aValue); }
  bool TryGetValue(const QString& aID, Value& aValue) const {
    const auto it = fValues.constFind(aID);
    if (it == fValues.cend()) return false;
    aValue = *it;
    return true;
  }
  bool Contains(const QString& aID) const { return fValues.contains(aID); }
  void Remove(const QString& aID) { fValues.remove(aID); }
  void Clear() { fValues.clear(); }
  QStringList IDs() const { return fValues.keys(); }
  // A missing source leaves the set empty.
  void Assign(const TMetricValueSet* aSource) {
    if (aSource == this) return;
    Clear();
    if (aSource) fValues = aSource->fValues;
  }
  void Prune(const TMetricDefList<K>& aDefs) {
    EraseKeysUnless(fValues, [&](const QString& aID) { return aDefs.IndexOfID(aID) >= 0; });
  }

  void SaveToStream(TStream& aStream) const {
    using namespace metricsstream;
    PutInt32(aStream, Count());
    for (auto it = fValues.cbegin(); it != fValues.cend(); ++it) {
      PutString(aStream, it.key());
      K::PutValue(aStream, *it);
    }
  }

  void LoadFromStream(TStream& aStream) {
    using namespace metricsstream;
    Clear();
    const int32_t count = GetInt32(aStream);
    if (count > 0) aStream.RequireRemaining(int64_t(count) * 12, K::kValuesName);
    for (int32_t i = 0; i < count; ++i) {
      const QString id = GetString(aStream, K::kBadLength);
      fValues.insert(id, K::GetValue(aStream));
    }
  }

 protected:
  QMap<QString, Value> fValues;
};

// Each id of the default set, moved by every master's difference to it times
// the master's scalar. aMasters and aScalars are index-aligned; entries of
// aMasters may be null, ids a master lacks keep the default there.
template <class K, class Values>
void InterpolateValueSets(const Values* aDefault, const std::vector<const Values*>& aMasters,
                          const std::vector<double>& aScalars, Values& aResult) {
  if (aDefault == &aResult) {
    // Interpolating into the default set itself reads a copy.
    Values copy;
    copy.Assign(aDefault);
    InterpolateValueSets<K>(&copy, aMasters, aScalars, aResult);
    return;
  }
  aResult.Clear();
  if (!aDefault) return;
  for (const QString& id : aDefault->IDs()) {
    typename K::Value base{};
    aDefault->TryGetValue(id, base);
    typename K::Sum sum = K::Start(base);
    for (size_t j = 0; j < aMasters.size(); ++j) {
      typename K::Value value{};
      if (!aMasters[j] || j >= aScalars.size() || aScalars[j] == 0 || !aMasters[j]->TryGetValue(id, value)) continue;
      K::AddDelta(sum, aScalars[j], value, base);
    }
    aResult.SetValue(id, K::Finish(sum));
  }
}

}  // namespace qm
