#include "metrics/stems.core.h"

#include <QUuid>

#include <algorithm>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "metrics/metriclists.h"

namespace qm {

namespace {

constexpr const char* kBadStemsLength = "Stems: invalid string length %d";

struct TSnapEntry {
  QString DefID;
  double Value = 0;
};

QVector<TSnapEntry> CollectSnapEntries(const TStemDefs& aDefs, const TStemValues& aValues,
                                       TStemOrientation aOrientation, int& aDropped) {
  QVector<TSnapEntry> entries;
  aDropped = 0;
  for (const TStemDef* def : aDefs.UnscopedByOrientation(aOrientation)) {
    double value = 0;
    if (!aValues.TryGetValue(def->ID(), value)) continue;
    if (entries.size() < TStemsCore::kMaxSnapEntries)
      entries.append({def->ID(), value});
    else
      ++aDropped;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TSnapEntry& a, const TSnapEntry& b) { return a.Value < b.Value; });
  return entries;
}

}  // namespace

TStemDef::TStemDef() : fID(TStemsCore::NewID()) {}

TStemDef::TStemDef(TStemOrientation aOrientation, const QString& aName) : TStemDef() {
  Orientation = aOrientation;
  Name = aName;
}

void TStemDef::Assign(const TStemDef& aSource) {
  if (&aSource == this) return;
  fID = aSource.fID;
  Name = aSource.Name;
  Orientation = aSource.Orientation;
  Scope = aSource.Scope;
  Role = aSource.Role;
  Origin = aSource.Origin;
  UserEdited = aSource.UserEdited;
}

QString TStemDef::DisplayName() const {
  return Name.isEmpty() ? TStemsCore::OrientationName(Orientation) + QStringLiteral(" stem") : Name;
}

// ---------------------------------------------------------------------------

TStemDef* TStemDefs::FindByID(const QString& aID) const {
  const int index = IndexOfID(aID);
  return index < 0 ? nullptr : Item(index);
}

int TStemDefs::IndexOfID(const QString& aID) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->ID() == aID) return i;
  return -1;
}

TStemDef* TStemDefs::AddNew(TStemOrientation aOrientation, const QString& aName) {
  QString name = aName;
  if (name.isEmpty())
    name = (aOrientation == TStemOrientation::soHorizontal ? QStringLiteral("hStem") : QStringLiteral("vStem")) +
           QString::number(ByOrientation(aOrientation).size());
  fItems.push_back(std::make_unique<TStemDef>(aOrientation, name));
  return fItems.back().get();
}

void TStemDefs::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

void TStemDefs::Remove(const TStemDef* aDef) {
  for (auto it = fItems.begin(); it != fItems.end(); ++it)
    if (it->get() == aDef) {
      fItems.erase(it);
      return;
    }
}

QVector<TStemDef*> TStemDefs::ByOrientation(TStemOrientation aOrientation) const {
  QVector<TStemDef*> result;
  for (const auto& def : fItems)
    if (def->Orientation == aOrientation) result.append(def.get());
  return result;
}

QVector<TStemDef*> TStemDefs::UnscopedByOrientation(TStemOrientation aOrientation) const {
  QVector<TStemDef*> result;
  for (const auto& def : fItems)
    if (def->Orientation == aOrientation && def->Scope.IsEmpty()) result.append(def.get());
  return result;
}

void TStemDefs::MoveTo(int aFromIndex, int aToIndex) { MoveOwnedItem(fItems, aFromIndex, aToIndex); }

void TStemDefs::Assign(const TStemDefs& aSource) {
  if (&aSource != this) CopyOwnedItems(fItems, aSource.fItems);
}

void TStemDefs::SaveToStream(TStream& aStream) const {
  using namespace metricsstream;
  PutInt32(aStream, 1);
  PutInt32(aStream, Count());
  for (const auto& def : fItems) {
    PutString(aStream, def->ID());
    PutString(aStream, def->Name);
    PutEnum(aStream, def->Orientation);
    PutEnum(aStream, def->Role);
    PutEnum(aStream, def->Origin);
    PutBool(aStream, def->UserEdited);
    PutScope(aStream, def->Scope);
  }
}

void TStemDefs::LoadFromStream(TStream& aStream) {
  using namespace metricsstream;
  Clear();
  const int32_t version = GetInt32(aStream);
  if (version > 1)
    throw EStreamFormatError(Format(QStringLiteral("Stems: unsupported definition stream version %d"), {version}));
  const int32_t count = GetInt32(aStream);
  for (int32_t i = 0; i < count; ++i) {
    // Added first: what was read before a failure stays.
    fItems.push_back(std::make_unique<TStemDef>());
    TStemDef* def = fItems.back().get();
    def->fID = GetString(aStream, kBadStemsLength);
    def->Name = GetString(aStream, kBadStemsLength);
    def->Orientation = GetEnum<TStemOrientation>(aStream);
    def->Role = GetEnum<TStemRole>(aStream);
    def->Origin = GetEnum<TStemOrigin>(aStream);
    def->UserEdited = GetBool(aStream);
    GetScope(aStream, def->Scope, kBadStemsLength);
  }
}

// ---------------------------------------------------------------------------

double TStemValues::GetValue(const QString& aID) const {
  const auto it = fDict.constFind(aID);
  if (it == fDict.cend()) throw EListError(Format(QStringLiteral("Stems: no value for definition %s"), {aID}));
  return *it;
}

bool TStemValues::TryGetValue(const QString& aID, double& aValue) const {
  const auto it = fDict.constFind(aID);
  if (it == fDict.cend()) return false;
  aValue = *it;
  return true;
}

void TStemValues::Assign(const TStemValues* aSource) {
  if (aSource == this) return;
  Clear();
  if (aSource) fDict = aSource->fDict;
}

void TStemValues::Prune(const TStemDefs& aDefs) {
  EraseKeysUnless(fDict, [&](const QString& aID) { return aDefs.FindByID(aID) != nullptr; });
}

void TStemValues::SaveToStream(TStream& aStream) const {
  using namespace metricsstream;
  PutInt32(aStream, Count());
  for (auto it = fDict.cbegin(); it != fDict.cend(); ++it) {
    PutString(aStream, it.key());
    PutDouble(aStream, *it);
  }
}

void TStemValues::LoadFromStream(TStream& aStream) {
  using namespace metricsstream;
  Clear();
  const int32_t count = GetInt32(aStream);
  if (count > 0) aStream.RequireRemaining(int64_t(count) * 12, "stem values");
  for (int32_t i = 0; i < count; ++i) {
    const QString id = GetString(aStream, kBadStemsLength);
    fDict.insert(id, GetDouble(aStream));
  }
}

// ---------------------------------------------------------------------------

QString TStemsCore::NewID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString TStemsCore::OrientationName(TStemOrientation aOrientation) {
  return aOrientation == TStemOrientation::soHorizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical");
}

QString TStemsCore::RoleName(TStemRole aRole) {
  switch (aRole) {
    case TStemRole::srStandard: return QStringLiteral("standard");
    case TStemRole::srSecondary: return QStringLiteral("secondary");
    case TStemRole::srHairline: return QStringLiteral("hairline");
    case TStemRole::srNone: break;
  }
  return QString();
}

void TStemsCore::Interpolate(const TStemValues* aDefault, const std::vector<const TStemValues*>& aMasters,
                             const std::vector<double>& aScalars, TStemValues& aResult) {
  if (aDefault == &aResult) {
    TStemValues copy;
    copy.Assign(aDefault);
    Interpolate(&copy, aMasters, aScalars, aResult);
    return;
  }
  aResult.Clear();
  if (!aDefault) return;
  for (const QString& id : aDefault->IDs()) {
    const double base = aDefault->GetValue(id);
    double width = base;
    for (size_t j = 0; j < aMasters.size(); ++j) {
      double value = 0;
      if (!aMasters[j] || j >= aScalars.size() || aScalars[j] == 0 || !aMasters[j]->TryGetValue(id, value)) continue;
      width += aScalars[j] * (value - base);
    }
    aResult.SetValue(id, width);
  }
}

QVector<double> TStemsCore::ToStaticStemSnap(const TStemDefs& aDefs, const TStemValues& aValues,
                                             TStemOrientation aOrientation, int32_t aUnitsPerEm, int& aDropped) {
  const QVector<TSnapEntry> entries = CollectSnapEntries(aDefs, aValues, aOrientation, aDropped);
  const double threshold = std::max(aUnitsPerEm, 1) * 0.5 / 1000;
  QVector<double> result;
  for (const TSnapEntry& entry : entries)
    if (result.isEmpty() || entry.Value - result.last() > threshold) result.append(entry.Value);
  return result;
}

TVariableStemSnap TStemsCore::BuildVariableStemSnap(const TStemDefs& aDefs, const TStemValues& aDefaultValues,
                                                    const std::vector<const TStemValues*>& aMasterValues,
                                                    TStemOrientation aOrientation, int32_t) {
  TVariableStemSnap result;
  const QVector<TSnapEntry> entries = CollectSnapEntries(aDefs, aDefaultValues, aOrientation, result.Dropped);
  for (const TSnapEntry& entry : entries) {
    result.DefIDs << entry.DefID;
    result.Default << entry.Value;
  }
  for (const TStemValues* master : aMasterValues) {
    QVector<double> widths;
    for (const TSnapEntry& entry : entries) {
      double value = entry.Value;
      if (master) master->TryGetValue(entry.DefID, value);
      widths << value;
    }
    result.Masters << widths;
  }
  return result;
}

QStringList TStemsCore::FromStemSnap(TStemDefs& aDefs, TStemValues& aValues, TStemOrientation aOrientation,
                                     const QVector<double>& aSnap) {
  QVector<TStemDef*> reusable;
  for (TStemDef* def : aDefs.UnscopedByOrientation(aOrientation))
    if (def->Origin == TStemOrigin::stoImported) reusable.append(def);
  QStringList result;
  for (int i = 0; i < aSnap.size(); ++i) {
    TStemDef* def = i < reusable.size() ? reusable[i] : nullptr;
    if (!def) {
      def = aDefs.AddNew(aOrientation, QString());
      def->Origin = TStemOrigin::stoImported;
    }
    if (aSnap[i] > 0) aValues.SetValue(def->ID(), aSnap[i]);
    result << def->ID();
  }
  return result;
}

}  // namespace qm
