/*
 * Implements stem definitions, their width sets and the conversion to and from StemSnap arrays.
 * Both export paths first collect the unscoped definitions of one orientation that have a width,
 * capped and sorted by one shared helper. The static path then merges close widths, while the
 * variable path keeps one entry per definition so that its arrays line up across masters. Import
 * goes the other way and writes widths into definitions marked as imported.
 */
#include "metrics/stems.core.h"

#include <algorithm>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "metrics/metriclists.h"

namespace qm {

namespace {

struct TSnapEntry {
  QString DefID;
  double Value = 0;
};

// The cap applies in list order, before sorting: with 14 widths the last two definitions are
// dropped even if they are the narrowest. The stable sort keeps list order among equal widths.
QVector<TSnapEntry> CollectSnapEntries(const TStemDefs& aDefs, const TStemValues& aValues,
                                       TStemOrientation aOrientation, int& aDropped) {
  QVector<TSnapEntry> entries;
  aDropped = 0;
  for (const TStemDef* def : aDefs.UnscopedByOrientation(aOrientation)) {
    double value = 0;
    // A definition without a width is passed over and does not count as dropped.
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

// Delegates to the default constructor, which is where the id is made.
TStemDef::TStemDef(TStemOrientation aOrientation, const QString& aName) : TStemDef() {
  Orientation = aOrientation;
  Name = aName;
}

QString TStemDef::DisplayName() const {
  return Name.isEmpty() ? TStemsCore::OrientationName(Orientation) + QStringLiteral(" stem") : Name;
}

// ---------------------------------------------------------------------------

void TStemKind::PutFields(TStream& aStream, const Def& aDef) {
  using namespace metricsstream;
  PutString(aStream, aDef.Name);
  PutEnum(aStream, aDef.Orientation);
  PutEnum(aStream, aDef.Role);
  PutEnum(aStream, aDef.Origin);
}

void TStemKind::GetFields(TStream& aStream, Def& aDef) {
  using namespace metricsstream;
  aDef.fID = GetString(aStream, kBadLength);
  aDef.Name = GetString(aStream, kBadLength);
  aDef.Orientation = GetEnum<TStemOrientation>(aStream);
  aDef.Role = GetEnum<TStemRole>(aStream);
  aDef.Origin = GetEnum<TStemOrigin>(aStream);
}

void TStemKind::PutValue(TStream& aStream, double aValue) { metricsstream::PutDouble(aStream, aValue); }

double TStemKind::GetValue(TStream& aStream) { return metricsstream::GetDouble(aStream); }

// ---------------------------------------------------------------------------

TStemDef* TStemDefs::AddNew(TStemOrientation aOrientation, const QString& aName) {
  QString name = aName;
  // The number is the count before adding, so the first horizontal definition becomes hStem0 and
  // the third hStem2.
  if (name.isEmpty())
    name = (aOrientation == TStemOrientation::soHorizontal ? QStringLiteral("hStem") : QStringLiteral("vStem")) +
           QString::number(ByOrientation(aOrientation).size());
  return Add(std::make_unique<TStemDef>(aOrientation, name));
}

QVector<TStemDef*> TStemDefs::ByOrientation(TStemOrientation aOrientation) const {
  QVector<TStemDef*> result;
  for (const auto& def : fItems)
    if (def->Orientation == aOrientation) result.append(def.get());
  return result;
}

// The pointers still belong to the list; the returned vector only borrows them.
QVector<TStemDef*> TStemDefs::UnscopedByOrientation(TStemOrientation aOrientation) const {
  QVector<TStemDef*> result;
  for (const auto& def : fItems)
    if (def->Orientation == aOrientation && def->Scope.IsEmpty()) result.append(def.get());
  return result;
}

// ---------------------------------------------------------------------------

double TStemValues::GetValue(const QString& aID) const {
  const auto it = fValues.constFind(aID);
  // A missing width is an error here; code that expects gaps uses TryGetValue instead.
  if (it == fValues.cend()) throw EListError(Format(QStringLiteral("Stems: no value for definition %s"), {aID}));
  return *it;
}

// ---------------------------------------------------------------------------

QString TStemsCore::NewID() { return NewMetricDefID(); }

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
  InterpolateValueSets<TStemKind>(aDefault, aMasters, aScalars, aResult);
}

QVector<double> TStemsCore::ToStaticStemSnap(const TStemDefs& aDefs, const TStemValues& aValues,
                                             TStemOrientation aOrientation, int32_t aUnitsPerEm, int& aDropped) {
  const QVector<TSnapEntry> entries = CollectSnapEntries(aDefs, aValues, aOrientation, aDropped);
  // At 1000 units per em the threshold is 0.5, at 2048 it is 1.024. The lower bound of 1 keeps it
  // positive for a zero or negative em.
  const double threshold = std::max(aUnitsPerEm, 1) * 0.5 / 1000;
  QVector<double> result;
  // Compares with the last width kept, not the last one seen: at a threshold of 0.5, the widths
  // 80, 80.4 and 80.8 give 80 and 80.8. This needs the ascending order of the entries.
  for (const TSnapEntry& entry : entries)
    if (result.isEmpty() || entry.Value - result.last() > threshold) result.append(entry.Value);
  return result;
}

TVariableStemSnap TStemsCore::BuildVariableStemSnap(const TStemDefs& aDefs, const TStemValues& aDefaultValues,
                                                    const std::vector<const TStemValues*>& aMasterValues,
                                                    TStemOrientation aOrientation, int32_t) {
  TVariableStemSnap result;
  const QVector<TSnapEntry> entries = CollectSnapEntries(aDefs, aDefaultValues, aOrientation, result.Dropped);
  // The default widths fix the order for all masters, so another master's array need not be
  // ascending. Equal widths stay separate, because their definitions may differ elsewhere.
  for (const TSnapEntry& entry : entries) {
    result.DefIDs << entry.DefID;
    result.Default << entry.Value;
  }
  for (const TStemValues* master : aMasterValues) {
    QVector<double> widths;
    for (const TSnapEntry& entry : entries) {
      // A null master yields the default widths, so it still gets a row and Masters stays aligned
      // with aMasterValues.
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
  // Gathered before anything is added, so definitions created below are not taken for reusable
  // ones. With two imported definitions and three snap entries, the third entry gets a new
  // definition.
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
    // A zero or negative entry stores no width, but its id is still returned so that the result
    // keeps one id per entry.
    if (aSnap[i] > 0) aValues.SetValue(def->ID(), aSnap[i]);
    result << def->ID();
  }
  return result;
}

}  // namespace qm
