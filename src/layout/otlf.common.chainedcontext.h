#pragma once
// Context (GSUB 5, GPOS 7) and chained-context (GSUB 6, GPOS 8) lookups.
// Both read all three binary formats into the rule model; both are written
// as chained-context subtables, in the format the rules allow, and a plain
// context lookup re-created from its internal type number becomes a chained
// one with the same rules. The chained rule-set stores of the table packer
// live here.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "layout/otlf.common.basecontext.h"

namespace qm {

class TOpenTypeCoverageTable;
class TTableOptimizer;

// A ChainedSequenceRuleSet or ChainedClassSequenceRuleSet: a count, then
// one offset per rule, each rule a plain table of these bytes; equal sets
// are stored once.
uint32_t OptStoreChainedSequenceRuleSet(TTableOptimizer& aOptimizer, TStream& aStream, int64_t aPosition,
                                        const std::vector<QByteArray>& aRules);

class TAbstractChainedContextLookupSub : public TAbstractContextBaseLookupSub {
  QM_FEATURESET_OBJECT(TAbstractChainedContextLookupSub)

 public:
  using TAbstractContextBaseLookupSub::TAbstractContextBaseLookupSub;

  // Class 0 anywhere: format 2; single glyphs only: format 3 for one rule
  // of at most 3 positions, else 1; otherwise 3 for one rule, else 2.
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractContextBaseLookupSub::SaveToFontStream;
  int32_t SaveFormat() const;
  // Moves the rules from the first one after an overlap of one side's
  // classes into a new subtable right behind this one.
  void PrepareForSave() override;
  // Without class 0 the exclusions have nothing to exclude from.
  void PrepareForFontSave() override;

 protected:
  void ReadContextFormat2(TStream& aStream) override;
  void ReadContextFormat3(TStream& aStream) override;
  bool ReadRule(TStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) override;
  void ReadClassRule(TStream& aStream, const TChainedContextFormat2Helper& aHelper, int32_t aClassIndex,
                     TContextRule* aRule) override;
  // A format 2 rule starts only at a glyph of the subtable's Coverage: each
  // rule's first input class becomes the part of it the Coverage names (a
  // rule left without one goes). Answers the classes replaced with the
  // glyphs they lost, for ReplaceExclusions.
  std::vector<std::pair<TGlyphClass*, TGlyphClass*>> RestrictFirstClasses(
      const TOpenTypeCoverageTable& aCoverage, const std::vector<TGlyphClass*>& aInputClasses);
  // An input exclusion that is a replaced class excludes only the glyphs
  // the Coverage left out.
  void ReplaceExclusions(const std::vector<std::pair<TGlyphClass*, TGlyphClass*>>& aReplaced);

 private:
  void WriteFormat1(TStream& aStream, TTableOptimizer& aOptimizer);
  void WriteFormat2(TStream& aStream, TTableOptimizer& aOptimizer);
  void WriteFormat3(TStream& aStream, TTableOptimizer& aOptimizer);
  void FillFormat2Helper(TChainedContextFormat2Helper& aHelper) const;
  // The classes of a side that no rule uses become that side's exclusions.
  void CollectExclusions(const TChainedContextFormat2Helper& aHelper);
  // One Coverage sequence of format 3; false when a Coverage is empty.
  bool ReadCoverageSequence(TStream& aStream, int64_t aStart, TGlyphClassReferenceList& aList,
                            std::map<int64_t, TGlyphClass*>& aRead);
};

// Plain context subtables read their own formats and are written as the
// chained-context subtables of the same rules (no backtrack, no lookahead),
// which shape alike.
class TAbstractContextLookupSub : public TAbstractChainedContextLookupSub {
  QM_FEATURESET_OBJECT(TAbstractContextLookupSub)

 public:
  using TAbstractChainedContextLookupSub::TAbstractChainedContextLookupSub;

 protected:
  void ReadContextFormat2(TStream& aStream) override;
  void ReadContextFormat3(TStream& aStream) override;
  bool ReadRule(TStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) override;
  void ReadClassRule(TStream& aStream, const TChainedContextFormat2Helper& aHelper, int32_t aClassIndex,
                     TContextRule* aRule) override;
};

class TGSUBContextLookupSub : public TAbstractContextLookupSub {
  QM_FEATURESET_OBJECT(TGSUBContextLookupSub)
 public:
  using TAbstractContextLookupSub::TAbstractContextLookupSub;
};
class TGPOSContextLookupSub : public TAbstractContextLookupSub {
  QM_FEATURESET_OBJECT(TGPOSContextLookupSub)
 public:
  using TAbstractContextLookupSub::TAbstractContextLookupSub;
};
class TGSUBChainedContextLookupSub : public TAbstractChainedContextLookupSub {
  QM_FEATURESET_OBJECT(TGSUBChainedContextLookupSub)
 public:
  using TAbstractChainedContextLookupSub::TAbstractChainedContextLookupSub;
};
class TGPOSChainedContextLookupSub : public TAbstractChainedContextLookupSub {
  QM_FEATURESET_OBJECT(TGPOSChainedContextLookupSub)
 public:
  using TAbstractChainedContextLookupSub::TAbstractChainedContextLookupSub;
};

// Plain context lookups report the chained lookups' type numbers: 15 for
// GSUB, 5 for GPOS.
class TGSUBContextLookup : public TAbstractContextBaseLookup {
  QM_FEATURESET_OBJECT(TGSUBContextLookup)
 public:
  using TAbstractContextBaseLookup::TAbstractContextBaseLookup;
  uint8_t GetInternalLookupType() const override { return 15; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBContextLookupSub(FeatureSet(), this); }
};
class TGPOSContextLookup : public TAbstractContextBaseLookup {
  QM_FEATURESET_OBJECT(TGPOSContextLookup)
 public:
  using TAbstractContextBaseLookup::TAbstractContextBaseLookup;
  uint8_t GetInternalLookupType() const override { return 5; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSContextLookupSub(FeatureSet(), this); }
};
class TGSUBChainedContextLookup : public TAbstractContextBaseLookup {
  QM_FEATURESET_OBJECT(TGSUBChainedContextLookup)
 public:
  using TAbstractContextBaseLookup::TAbstractContextBaseLookup;
  uint8_t GetInternalLookupType() const override { return 15; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBChainedContextLookupSub(FeatureSet(), this); }
};
class TGPOSChainedContextLookup : public TAbstractContextBaseLookup {
  QM_FEATURESET_OBJECT(TGPOSChainedContextLookup)
 public:
  using TAbstractContextBaseLookup::TAbstractContextBaseLookup;
  uint8_t GetInternalLookupType() const override { return 5; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSChainedContextLookupSub(FeatureSet(), this); }
};

// Registers the chained-context classes for the type numbers 15 and 5.
void RegisterContextLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
