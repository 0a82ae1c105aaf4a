#pragma once
// Writes a feature set as one binary GSUB or GPOS table: header, ScriptList,
// FeatureList, LookupList with every lookup of the set and, in a variable
// font with feature variations, the FeatureVariations table. Equal lookups
// share one Lookup table, equal LangSys tables are written once, and the
// lookups the plan picks become Extension lookups whose real subtables lie
// behind all others. Every 16-bit offset and count is checked: data that
// does not fit raises instead of wrapping.
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/otlf.writer.lookups.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;
class TTableOptimizer;

class TOpenTypeFeatureSetWriter : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureSetWriter, Exception)

 public:
  // Raises "FeatureSet is not assigned!" without a set.
  explicit TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeFeatureSetWriter() override;

  // The whole table at the stream's position. Prepares the set first, sorts
  // each script's language systems, keeps the lookups' flag 0x10 in step
  // with their filter classes and adds those classes to the set's filter
  // class list, whose positions are the mark filtering set numbers.
  void SaveToStream(TStream& aStream);

  // 7 for a GSUB lookup, 9 for a GPOS lookup.
  static uint16_t GetExtensionType(const TAbstractFeatureSetLookup* aLookup);
  // Names the lookup, its features and the subtable in overflow messages.
  QString GetSubTableContext(const TLookup& aLookup, int32_t aIndex) const;

 private:
  // Features that only stand in feature variations are no FeatureList
  // entries: they move behind the others and are written only as the
  // alternate Feature tables of their substitutions.
  void PlaceVariationOnlyFeatures();
  void SaveScriptList(TStream& aStream);
  void SaveFeatureList(TStream& aStream);
  void SaveFeatureTable(TStream& aStream, const TOpenTypeFeature& aFeature);
  void SaveFeatureVariations(TStream& aStream);
  void SaveLookupList(TStream& aStream);
  void SaveLookup(TLookup& aLookup, TTableOptimizer& aOptimizer);
  void SaveLookupFlags(TLookup& aLookup);
  void SaveExtensionSubTables(TLookup& aLookup, int64_t aLookupStart, bool aShare);
  // The plan's bytes of the subtable at the stream's position, its entries
  // taken into aOptimizer; false, with nothing written, where the packer
  // would have shared them otherwise (the subtable is written anew then,
  // and so is every later one of its lookup, whose entries may refer to
  // it).
  bool WritePlanned(TLookup& aLookup, int32_t aIndex, TStream& aStream, TTableOptimizer& aOptimizer);
  void WriteExtensionHeaders();
  // The offset from the Lookup table at aLookupStart to the subtable area's
  // current end; raises the "too many OpenType features" error beyond 16 bits.
  uint16_t SubTableOffset(int64_t aLookupStart) const;
  // A 16-bit field of the table's own structure.
  uint16_t Word(int64_t aValue) const;
  [[noreturn]] void RaiseTooMany() const;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  TLookupObjectList fHelper;
  // Lookups only reverse chaining rules call: their pairs stand in those
  // subtables, so they take no place in the LookupList.
  std::unordered_set<const TAbstractFeatureSetLookup*> fLeftOut;
  TMemoryStream fLookupStream;
  TMemoryStream fSubTableStream;
  TMemoryStream fExtensionStream;
  int64_t fExtensionOffset = 0;
  int64_t fLookupListSize = 0;
  bool fPlanned = false;
  int32_t fWrittenFeatureCount = 0;
};

}  // namespace qm
