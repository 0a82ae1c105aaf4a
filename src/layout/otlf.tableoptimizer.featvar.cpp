// The packer's entries of the FeatureVariations table: condition sets and
// feature table substitutions with their alternate Feature tables.
#include <QByteArray>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.tableoptimizer.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// Builds the two tables a FeatureVariations record points to and hands them to the packer as
// recursive entries. Each store call adds an entry for a 32-bit offset field and answers a
// placeholder, which the packer overwrites once the tables are placed. A condition set stores its
// children first and is then compared, while a substitution table is compared by its own copies of
// the data and stores children only when it is new. Counts and indexes pass a range check that
// raises instead of truncating.
uint16_t Word(int64_t aValue, const char* aWhat) {
  if (aValue < 0 || aValue > 65535)
    throw EOTLFTableWriterException(
        QStringLiteral("%1 (%2) does not fit a 16-bit field").arg(QLatin1String(aWhat)).arg(aValue));
  return uint16_t(aValue);
}

// An alternate Feature table: its lookups by index, then its parameters.
QByteArray FeatureTableBytes(const TOpenTypeFeature& aFeature) {
  QByteArray bytes;
  const int32_t count = aFeature.Lookups().Count();
  const QByteArray& params = aFeature.FeatureParams().Bytes();
  // The parameters follow the 4-byte header and the 2-byte indexes, so 3 lookups put them at 4 + 2
  // * 3 = 10. Without parameters the offset is 0, meaning NULL.
  PutBigEndianWord(bytes, params.isEmpty() ? 0 : Word(4 + 2 * int64_t(count), "A featureParamsOffset"));
  PutBigEndianWord(bytes, Word(count, "A lookup index count"));
  for (const TAbstractFeatureSetLookup* lookup : aFeature.Lookups().List())
    PutBigEndianWord(bytes, Word(lookup->Id234(), "A lookup index"));
  bytes.append(params);
  return bytes;
}

class TTableOptimizerConditionSet : public TTableOptimizerRefs {
 public:
  using TTableOptimizerRefs::TTableOptimizerRefs;
};

// majorVersion 1, minorVersion 0, then per substitution the replaced
// feature's index and a 32-bit offset to its alternate Feature table. Two
// are equal only when they replace the same features (by index) by tables
// of the same bytes.
class TTableOptimizerFeatureSubsts : public TTableOptimizerRecursive {
 public:
  explicit TTableOptimizerFeatureSubsts(TOffsetFormat aOffsetFormat) : TTableOptimizerRecursive(aOffsetFormat, true) {}

  // Parallel to Tables and, once the children are stored, to Refs: position i describes one
  // substitution in all three.
  std::vector<uint16_t> FeatureIndexes;
  // Kept after the children are stored, because later entries are compared with these bytes.
  std::vector<QByteArray> Tables;
  std::vector<TTableOptimizerBase*> Refs;  // owned by the packer

  const std::vector<TTableOptimizerBase*>& Children() const override { return Refs; }
  void ForgetChildren() override { Refs.clear(); }
  void WriteContent(TStream& aStream) override {
    WriteUInt16BE(aStream, 1);
    WriteUInt16BE(aStream, 0);
    WriteUInt16BE(aStream, Word(int64_t(Refs.size()), "A substitution count"));
    for (size_t i = 0; i < Refs.size(); ++i) {
      WriteUInt16BE(aStream, FeatureIndexes[i]);
      // The base is this table's own start, so fOffset must already be set when the content is
      // written.
      WriteChildOffset(aStream, Refs[i], fOffset);
    }
  }
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override {
    const auto* other = dynamic_cast<const TTableOptimizerFeatureSubsts*>(&aEntry);
    return other && other->FeatureIndexes == FeatureIndexes && other->Tables == Tables;
  }
};

}  // namespace

uint32_t TTableOptimizer::OptStoreFeatVarConditionSet(TStream& aStream, int64_t aPosition,
                                                      const TOpenTypeFeatureVariation& aVariation) {
  const TVarConditions& conditions = aVariation.Conditions();
  // Checked before the entry is added, so a count that is too large leaves nothing behind in the
  // packer.
  Word(conditions.Count(), "A condition count");
  auto* set = AddEntry<TTableOptimizerConditionSet>(aStream, aPosition, TOffsetFormat::ofuint32);
  for (const TVarCondition* condition : conditions.List()) {
    QByteArray bytes;
    PutBigEndianWord(bytes, 1);
    PutBigEndianWord(bytes, Word(condition->Axis->LocationIndex(), "An axis index"));
    // F2Dot14 is a signed 16-bit fixed-point value with 14 fraction bits: 1.0 becomes 0x4000 and
    // -0.5 becomes 0xE000.
    PutBigEndianWord(bytes, DoubleToF2Dot14(condition->NormalizedMinValue()));
    PutBigEndianWord(bytes, DoubleToF2Dot14(condition->NormalizedMaxValue()));
    AddChild(set, TOffsetFormat::ofuint32, bytes);
  }
  // The conditions must already be children here, since they are what the comparison reads. The
  // placeholder is the same whether or not the set is shared.
  ShareRecursive(set);
  return tableoptimizer::kPlaceholder32;
}

uint32_t TTableOptimizer::OptStoreFeatVarFeatureSubst(TStream& aStream, int64_t aPosition,
                                                      TOpenTypeFeatureVariation& aVariation) {
  TVarFeatureSubstitutions& substitutions = aVariation.Substitutions();
  // This changes the caller's variation, and it must come before the count and the loop so that
  // both see the final list.
  substitutions.SortAndRemoveDupes();
  Word(substitutions.Count(), "A substitution count");
  auto* entry = AddEntry<TTableOptimizerFeatureSubsts>(aStream, aPosition, TOffsetFormat::ofuint32);
  for (const TVarFeatureSubstitution* s : substitutions.List()) {
    entry->FeatureIndexes.push_back(Word(s->FeatureFrom->Id234(), "A feature index"));
    entry->Tables.push_back(FeatureTableBytes(*s->FeatureTo));
  }
  // A shared entry returns with Refs still empty, so no alternate Feature table is stored for it.
  if (ShareRecursive(entry)) return tableoptimizer::kPlaceholder32;
  for (const QByteArray& table : entry->Tables) entry->Refs.push_back(AddChild(TOffsetFormat::ofuint32, table));
  return tableoptimizer::kPlaceholder32;
}

}  // namespace qm
