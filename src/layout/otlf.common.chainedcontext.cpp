/*
 * Reads and writes the context and chained context subtables of GSUB and GPOS, which match a glyph
 * sequence and then apply other lookups inside it. Whether a format names glyphs, class values or
 * coverages, reading turns each rule into a TContextRule holding lists of glyph classes, which the
 * feature set shares. In format 2 the value of a class is its index in a
 * TChainedContextFormat2Helper vector, with class 0 at index 0; reading and writing both rest on
 * that. For saving, PrepareForSave splits off rules whose classes overlap, SaveFormat picks a
 * format from the rules left, and the writers pass coverages, class definitions and rule sets to
 * the table optimizer.
 */
#include "layout/otlf.common.chainedcontext.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"

namespace qm {

namespace {

// Appends the value high byte first, so 0x0123 becomes 01 23. A -1 from IndexOfEqual arrives cast
// to 0xFFFFFFFF and throws as well, so a class missing from the helper stops the save instead of
// being written as value 0xFFFF.
void PutCheckedWord(QByteArray& aBytes, uint32_t aValue) {
  if (aValue > 0xFFFF)
    throw EOTLFTableWriterException(
        Format(QStringLiteral("A context rule holds %d entries, more than a 16-bit count can hold"), {int64_t(aValue)}));
  aBytes.append(char(aValue >> 8));
  aBytes.append(char(aValue & 0xFF));
}

// The limit for counts that go straight to the stream: 65535 passes, 65536 throws. Without it the
// cast would wrap and write 0 for 65536.
uint16_t CheckedContextCount(int64_t aCount) {
  if (aCount > 0xFFFF)
    throw EOTLFTableWriterException(
        Format(QStringLiteral("A context subtable holds %d entries, more than a 16-bit count can hold"), {aCount}));
  return uint16_t(aCount);
}

// A null class, or one whose primary glyph index is negative, is written as glyph 0. Only the
// format 1 writer calls this, and SaveFormat picks that format only when AllClassesSingle holds,
// so one glyph stands for the whole class.
uint16_t GlyphOf(const TGlyphClass* aClass) {
  const int32_t index = aClass ? aClass->PrimaryGlyphIndex() : -1;
  return index < 0 ? 0 : uint16_t(index);
}

// Writes the record count, then a sequence position and a lookup number per record. A linked Table
// supplies the number through Id234, and the stored Index counts only without one; negative values
// become 0. WriteFormat3 writes its records by the same rules, so a change here belongs there too.
void PutRecords(QByteArray& aBytes, const TContextRule& aRule) {
  PutCheckedWord(aBytes, uint32_t(aRule.SubstTables().Count()));
  for (const TContextSubstTable* record : aRule.SubstTables()) {
    PutCheckedWord(aBytes, uint32_t(std::max(record->Sequence, 0)));
    PutCheckedWord(aBytes, uint32_t(record->Table ? record->Table->Id234() : std::max(record->Index, 0)));
  }
}

// The position of the first class with the same glyphs, -1 when none.
int32_t IndexOfEqual(const std::vector<TGlyphClass*>& aList, const TGlyphClass* aClass) {
  // Identity is tested first, so a null entry equals a null argument, and Matches runs only when
  // both pointers are set.
  for (size_t i = 0; i < aList.size(); ++i)
    if (aList[i] == aClass || (aList[i] && aClass && aList[i]->Matches(aClass))) return int32_t(i);
  return -1;
}

// Keeps the order in which classes are first seen, which later becomes their class values. Of
// several equal classes only the first stays, so a later one has to be looked up with IndexOfEqual
// and not by its pointer. Null is ignored.
void AddUnique(std::vector<TGlyphClass*>& aList, TGlyphClass* aClass) {
  if (aClass && IndexOfEqual(aList, aClass) < 0) aList.push_back(aClass);
}

// A class of the glyphs of the ids, shared with an equal one of the set.
TGlyphClass* SharedClass(TOpenTypeFeatureSet* aSet, TGlyphClassSource aSource, const std::vector<uint16_t>& aIds,
                         const TFontCore* aFont) {
  // Ids the font lacks are dropped, and without a font the class stays empty.
  auto* c = new TGlyphClass(aSet, aSource);
  for (uint16_t id : aIds)
    if (aFont && aFont->ValidGlyphId(id)) c->AddGlyphByID(id);
  TGlyphClass* shared = c;
  // ForceByClass gets the pointer variable and can exchange it for the equal class of the set, so
  // from here on only shared may be used, not c. A name is made only when the call returns true.
  if (aSet->GlyphClasses().ForceByClass(shared)) aSet->GlyphClasses().CreateUniqueContextClassName(shared);
  return shared;
}

// Offset 0 yields an empty definition. The Clear comes before that test because the chained reader
// uses one object for three sides, and a missing table would otherwise show the classes of the
// side before it.
void ReadClassDefAt(TStream& aStream, int64_t aStart, uint16_t aOffset, TOTClassDef& aClassDef) {
  aClassDef.Clear();
  if (aOffset == 0) return;
  const int64_t back = aStream.Position();
  aStream.SetPosition(aStart + aOffset);
  aClassDef.LoadFromStream(aStream);
  aStream.SetPosition(back);
}

}  // namespace

// Registers a rule set for the offset field at aPosition, with each rule as a child behind its own
// 16-bit offset. The caller must write the returned placeholder at exactly that position, which is
// why callers pass the current stream position and write at once. The size check is called for its
// exception alone, and sharing waits until the set has all its rules.
uint32_t OptStoreChainedSequenceRuleSet(TTableOptimizer& aOptimizer, TStream& aStream, int64_t aPosition,
                                        const std::vector<QByteArray>& aRules) {
  CheckedContextCount(int64_t(aRules.size()));
  auto* set = aOptimizer.AddEntry<TTableOptimizerRefs>(aStream, aPosition, TOffsetFormat::ofuint16);
  for (const QByteArray& rule : aRules) aOptimizer.AddChild(set, TOffsetFormat::ofuint16, rule);
  aOptimizer.ShareRecursive(set);
  return TTableOptimizer::Placeholder(TOffsetFormat::ofuint16);
}

// ---- plain context subtables

bool TAbstractContextLookupSub::ReadRule(TStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) {
  // The plain form stores both counts ahead of the glyphs, while the chained form has a count
  // before each sequence and the records at the end.
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  const uint16_t recordCount = ReadUInt16BE(aStream);
  // The first glyph comes from the caller, as the rule does not store it, yet glyphCount includes
  // it: a count of 3 means two more words follow. The test for more than 1 also keeps a count of 0
  // from turning into 65535 through the cast of -1.
  std::vector<uint16_t> ids{aFirstGlyph};
  if (glyphCount > 1) {
    const std::vector<uint16_t> rest = gsubread::Words(aStream, uint16_t(glyphCount - 1), "context rule glyphs");
    ids.insert(ids.end(), rest.begin(), rest.end());
  }
  for (uint16_t id : ids) {
    // A rule on a glyph the font lacks would match glyph 0.
    if (!ValidGlyphId(id))
      throw EOTLFTableReaderException(Format(QStringLiteral("Context rule glyph %d is outside the font"), {int32_t(id)}),
                                      1, aStream.Position());
    aRule->Input().Add(FeatureSet()->GlyphClasses().ForceByGlyphId(id));
  }
  ReadLookupRecords(aStream, aRule, recordCount);
  return true;
}

void TAbstractContextLookupSub::ReadContextFormat2(TStream& aStream) {
  // Offsets in the subtable count from its format word, so the start is taken before that word is
  // read and skipped.
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t classDefOffset = ReadUInt16BE(aStream);
  const uint16_t setCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, setCount, "class rule set offsets");
  // The plain form has a single class definition and refuses to go on without it; the chained
  // reader takes a missing one as empty.
  if (classDefOffset == 0) throw EOTLFTableReaderException(QStringLiteral("ClassDef table offset is 0 ?"), 2, start);
  TOTClassDef classDef;
  ReadClassDefAt(aStream, start, classDefOffset, classDef);
  TChainedContextFormat2Helper helper;
  ReadClassDefinition(classDef, helper.Input);
  for (int32_t k = 0; k < setCount; ++k) {
    // Offset 0 means that no rule starts with this class. It is tested before the range, so with
    // classes 0 to 2 an empty set 3 is passed over while a filled set 3 throws.
    if (offsets[size_t(k)] == 0) continue;
    if (k >= int32_t(helper.Input.size()))
      throw EOTLFTableReaderException(
          Format(QStringLiteral("Class rule set %d names no class of the ClassDef"), {k}), 2, start);
    aStream.SetPosition(start + offsets[size_t(k)]);
    ReadClassRuleSet(aStream, helper, k);
  }
  // Without a Coverage (damaged data) the classes stay as they are.
  std::vector<std::pair<TGlyphClass*, TGlyphClass*>> replaced;
  if (coverageOffset != 0) {
    TOpenTypeCoverageTable coverage;
    gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
    replaced = RestrictFirstClasses(coverage, helper.Input);
  }
  // Classes no rule names keep their glyphs away from class 0, as in the
  // chained form.
  TGlyphClass* class0 = FeatureSet()->GlyphClasses().Class0();
  // Index 0 is class 0 itself, so the search starts at 1. It has to run after
  // RestrictFirstClasses: a class that was cut down may no longer be named by a rule, and then
  // lands here whole until ReplaceExclusions trims it to its uncovered glyphs.
  for (size_t i = 1; i < helper.Input.size(); ++i) {
    bool used = false;
    for (const TContextRule* rule : *fRules) used = used || rule->Input().Contains(helper.Input[i]);
    if (!used && helper.Input[i] != class0 && fInputExcl->FindEqualClass(helper.Input[i]) < 0)
      fInputExcl->Add(helper.Input[i]);
  }
  ReplaceExclusions(replaced);
}

// The class of the first position is the index of the rule set, already checked by
// ReadContextFormat2; the rule stores values only from the second position on. A value outside the
// helper throws, where the chained reader cuts the sequence short.
void TAbstractContextLookupSub::ReadClassRule(TStream& aStream, const TChainedContextFormat2Helper& aHelper,
                                              int32_t aClassIndex, TContextRule* aRule) {
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  const uint16_t recordCount = ReadUInt16BE(aStream);
  aRule->Input().Add(aHelper.Input.at(size_t(aClassIndex)));
  if (glyphCount > 1)
    for (uint16_t value : gsubread::Words(aStream, uint16_t(glyphCount - 1), "class rule values")) {
      if (value >= aHelper.Input.size())
        throw EOTLFTableReaderException(
            Format(QStringLiteral("Class value %d names no class of the ClassDef"), {int32_t(value)}), 2,
            aStream.Position());
      aRule->Input().Add(aHelper.Input[value]);
    }
  ReadLookupRecords(aStream, aRule, recordCount);
}

// Holds exactly one rule, with one coverage per glyph position, the first included. Each coverage
// becomes a shared class of the glyphs the font has.
void TAbstractContextLookupSub::ReadContextFormat3(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  const uint16_t recordCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, glyphCount, "context coverage offsets");
  auto* rule = new TContextRule(FeatureSet());
  fRules->Add(rule);
  for (uint16_t offset : offsets) {
    TOpenTypeCoverageTable coverage;
    gsubread::CoverageAt(aStream, start, offset, coverage);
    rule->Input().Add(SharedClass(FeatureSet(), TGlyphClassSource::gcsFont, coverage.Items(),
                                  FeatureSet()->FontContainer()));
  }
  // The records follow the offset array directly, so this read depends on the stream standing
  // there again after the coverages were fetched.
  ReadLookupRecords(aStream, rule, recordCount);
}

// ---- chained-context subtables: reading

bool TAbstractChainedContextLookupSub::ReadRule(TStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) {
  // Reads one counted sequence. The input count includes the first glyph, which is not stored: a
  // count of 3 reads two words, and a count of 0 reads none but still adds aFirstGlyph. A glyph
  // outside the font gives false, not an exception as in the plain form; the rule then keeps what
  // was added so far and the stream stands before the next sequence, not at the end of the rule.
  auto readSequence = [&](TGlyphClassReferenceList& aList, bool aFirst) {
    const uint16_t count = ReadUInt16BE(aStream);
    std::vector<uint16_t> ids;
    if (aFirst) ids.push_back(aFirstGlyph);
    const uint16_t stored = aFirst ? (count > 0 ? uint16_t(count - 1) : 0) : count;
    const std::vector<uint16_t> read = gsubread::Words(aStream, stored, "chained rule glyphs");
    ids.insert(ids.end(), read.begin(), read.end());
    for (uint16_t id : ids) {
      if (!ValidGlyphId(id)) return false;
      aList.Add(FeatureSet()->GlyphClasses().ForceByGlyphId(id));
    }
    return true;
  };
  if (!readSequence(aRule->BackTrack(), false) || !readSequence(aRule->Input(), true) ||
      !readSequence(aRule->LookAhead(), false))
    return false;
  ReadLookupRecordList(aStream, aRule);
  return true;
}

// The order of steps matters: the three class definitions fill the helper, the rule sets are read
// against it, the first classes are cut to the Coverage, and only then are the unnamed classes
// collected and trimmed.
void TAbstractChainedContextLookupSub::ReadContextFormat2(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t backTrackOffset = ReadUInt16BE(aStream);
  const uint16_t inputOffset = ReadUInt16BE(aStream);
  const uint16_t lookAheadOffset = ReadUInt16BE(aStream);
  const uint16_t setCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, setCount, "chained class rule set offsets");
  TChainedContextFormat2Helper helper;
  TOTClassDef classDef;
  ReadClassDefAt(aStream, start, backTrackOffset, classDef);
  ReadClassDefinition(classDef, helper.BackTrack);
  ReadClassDefAt(aStream, start, inputOffset, classDef);
  ReadClassDefinition(classDef, helper.Input);
  ReadClassDefAt(aStream, start, lookAheadOffset, classDef);
  ReadClassDefinition(classDef, helper.LookAhead);
  // Sets beyond the last input class are left unread: with 3 classes and 5 sets, only sets 0 to 2
  // count. The plain reader throws for such a set when its offset is not 0.
  const int32_t sets = std::min<int32_t>(setCount, int32_t(helper.Input.size()));
  for (int32_t k = 0; k < sets; ++k) {
    if (offsets[size_t(k)] == 0) continue;
    aStream.SetPosition(start + offsets[size_t(k)]);
    ReadClassRuleSet(aStream, helper, k);
  }
  // Without a Coverage (damaged data) the classes stay as they are.
  std::vector<std::pair<TGlyphClass*, TGlyphClass*>> replaced;
  if (coverageOffset != 0) {
    TOpenTypeCoverageTable coverage;
    gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
    replaced = RestrictFirstClasses(coverage, helper.Input);
  }
  CollectExclusions(helper);
  ReplaceExclusions(replaced);
}

// A class rule applies only where the first glyph is in the Coverage too, but a rule here has no
// coverage of its own. The limit is therefore moved into the first class: with class {a, b, c} and
// a, b covered, the rule starts with {a, b}. Returns pairs of the whole class and its uncovered
// part, here {c}, for ReplaceExclusions. Other positions of a rule keep the whole class, as the
// Coverage says nothing about them.
std::vector<std::pair<TGlyphClass*, TGlyphClass*>> TAbstractChainedContextLookupSub::RestrictFirstClasses(
    const TOpenTypeCoverageTable& aCoverage, const std::vector<TGlyphClass*>& aInputClasses) {
  std::set<int32_t> covered;
  for (uint16_t id : aCoverage.Items())
    if (ValidGlyphId(id)) covered.insert(id);
  // Glyphs of all classes but class 0; whatever glyph of the font is absent from this set belongs
  // to class 0.
  std::set<int32_t> classed;
  for (size_t i = 1; i < aInputClasses.size(); ++i)
    for (const TGlyphCore* g : aInputClasses[i]->Glyphs()) classed.insert(g->GlyphIndex());
  TGlyphClass* class0 = FeatureSet()->GlyphClasses().Class0();
  const TFontCore* font = FeatureSet()->FontContainer();
  // No ids give null, which later removes the rule; a single id gives the glyph's own class, and
  // more give a shared one.
  auto classOf = [&](const std::vector<uint16_t>& aIds) -> TGlyphClass* {
    if (aIds.empty()) return nullptr;
    if (aIds.size() == 1) return FeatureSet()->GlyphClasses().ForceByGlyphId(aIds[0]);
    return SharedClass(FeatureSet(), TGlyphClassSource::gcsFont, aIds, font);
  };
  // What each first class becomes: itself, a smaller class, or none.
  std::map<TGlyphClass*, TGlyphClass*> restricted;
  std::vector<std::pair<TGlyphClass*, TGlyphClass*>> replaced;
  auto restrict = [&](TGlyphClass* aClass) -> TGlyphClass* {
    // Rules that share a first class must get the same result, and the class may add only one pair
    // to replaced, so each answer is kept, null included.
    auto found = restricted.find(aClass);
    if (found != restricted.end()) return found->second;
    std::vector<uint16_t> kept, lost;
    if (aClass == class0) {
      // Class 0 starts at covered glyphs of no class; the writer covers
      // every such glyph of the font, so it stays while that is all of them.
      const int32_t count = font ? font->Count() : 0;
      // In a font of glyphs 0 to 4 with 1 and 2 classed, class 0 is 0, 3 and 4. If the Coverage
      // has only 0 and 3, glyph 4 is lost and the rule gets the explicit class {0, 3}; if it has 4
      // as well, class 0 stays. Without a font nothing is lost and it stays too.
      for (int32_t id = 0; id < count; ++id)
        if (!classed.count(id)) (covered.count(id) ? kept : lost).push_back(uint16_t(id));
    } else {
      for (const TGlyphCore* g : aClass->Glyphs())
        (covered.count(g->GlyphIndex()) ? kept : lost).push_back(uint16_t(g->GlyphIndex()));
    }
    TGlyphClass* result = lost.empty() ? aClass : classOf(kept);
    // Class 0 adds no pair, as it is not among the exclusions. Nor does a class with no covered
    // glyph: its rules go, and it can then stay an exclusion with all its glyphs.
    if (result && result != aClass && aClass != class0) replaced.emplace_back(aClass, classOf(lost));
    restricted.emplace(aClass, result);
    return result;
  };
  // Runs backwards because deleting a rule moves those after it down by one. A rule goes when no
  // covered glyph can start it, since it could not match.
  for (int32_t r = fRules->Count() - 1; r >= 0; --r) {
    TContextRule* rule = fRules->Items(r);
    if (rule->Input().Count() == 0) continue;
    TGlyphClass* first = rule->Input().Items(0);
    TGlyphClass* kept = restrict(first);
    if (kept == first) continue;
    if (!kept) {
      fRules->Delete(r);
      continue;
    }
    rule->Input().Extract(0);
    rule->Input().Insert(0, kept);
  }
  return replaced;
}

// A class that a rule still names at another position is not among the exclusions and is passed
// over. Otherwise the uncovered part takes the place of the whole: {a, b, c} becomes {c} once a
// rule starts with {a, b}. Leaving the whole class would make the two overlap in the input class
// definition. The same index is used because the order of exclusions decides their class values.
void TAbstractChainedContextLookupSub::ReplaceExclusions(
    const std::vector<std::pair<TGlyphClass*, TGlyphClass*>>& aReplaced) {
  for (const auto& [whole, lost] : aReplaced) {
    const int32_t index = fInputExcl->IndexOf(whole);
    if (index < 0) continue;
    fInputExcl->Extract(index);
    if (lost && fInputExcl->FindEqualClass(lost) < 0) fInputExcl->Insert(index, lost);
  }
}

void TAbstractChainedContextLookupSub::ReadClassRule(TStream& aStream, const TChainedContextFormat2Helper& aHelper,
                                                     int32_t aClassIndex, TContextRule* aRule) {
  // A value that names no class of its side ends that sequence.
  auto readSequence = [&](TGlyphClassReferenceList& aList, const std::vector<TGlyphClass*>& aClasses, bool aFirst) {
    const uint16_t count = ReadUInt16BE(aStream);
    if (aFirst) aList.Add(aHelper.Input.at(size_t(aClassIndex)));
    const uint16_t stored = aFirst ? (count > 0 ? uint16_t(count - 1) : 0) : count;
    bool ended = false;
    // All stored values are read even after the sequence has ended, or the next count would be
    // taken from the wrong place. With 3 classes, the values 1, 7, 2 add only class 1: the 2 is
    // dropped because it follows the 7.
    for (uint16_t value : gsubread::Words(aStream, stored, "chained class rule values")) {
      if (value >= aClasses.size()) ended = true;
      if (!ended) aList.Add(aClasses[value]);
    }
  };
  readSequence(aRule->BackTrack(), aHelper.BackTrack, false);
  readSequence(aRule->Input(), aHelper.Input, true);
  readSequence(aRule->LookAhead(), aHelper.LookAhead, false);
  ReadLookupRecordList(aStream, aRule);
}

// Collects, for each side, the classes that no rule names. They still matter because class 0 means
// every glyph in no class: if such a class were forgotten on saving, its glyphs would fall into
// class 0 and match rules they did not match before. It needs the finished rules, so it runs after
// the rule sets are read and restricted.
void TAbstractChainedContextLookupSub::CollectExclusions(const TChainedContextFormat2Helper& aHelper) {
  auto collect = [this](const std::vector<TGlyphClass*>& aClasses, TGlyphClassReferenceList& aExclusions,
                        TGlyphClassReferenceList& (TContextRule::*aSide)() const) {
    for (size_t i = 1; i < aClasses.size(); ++i) {
      bool used = false;
      for (const TContextRule* rule : *fRules) used = used || (rule->*aSide)().Contains(aClasses[i]);
      if (!used && aExclusions.FindEqualClass(aClasses[i]) < 0) aExclusions.Add(aClasses[i]);
    }
  };
  collect(aHelper.BackTrack, *fBackTrackExcl, &TContextRule::BackTrack);
  collect(aHelper.Input, *fInputExcl, &TContextRule::Input);
  collect(aHelper.LookAhead, *fLookAheadExcl, &TContextRule::LookAhead);
}

// aRead maps the stream position of a coverage to its class and is shared by the three sequences
// of a rule, so an offset used again yields the same class without a second read. The result is
// false when a coverage has no glyph of the font, though the remaining offsets are still handled.
bool TAbstractChainedContextLookupSub::ReadCoverageSequence(TStream& aStream, int64_t aStart,
                                                            TGlyphClassReferenceList& aList,
                                                            std::map<int64_t, TGlyphClass*>& aRead) {
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "chained coverage offsets");
  bool ok = true;
  for (uint16_t offset : offsets) {
    const int64_t at = aStart + offset;
    auto found = aRead.find(at);
    if (found != aRead.end()) {
      aList.Add(found->second);
      continue;
    }
    TOpenTypeCoverageTable coverage;
    gsubread::CoverageAt(aStream, aStart, offset, coverage);
    std::vector<uint16_t> ids;
    for (uint16_t id : coverage.Items())
      if (ValidGlyphId(id)) ids.push_back(id);
    if (ids.empty()) {
      ok = false;
      continue;
    }
    TGlyphClass* c = ids.size() == 1 ? FeatureSet()->GlyphClasses().ForceByGlyphId(ids[0])
                                     : SharedClass(FeatureSet(), TGlyphClassSource::gcsFont, ids,
                                                   FeatureSet()->FontContainer());
    aRead[at] = c;
    aList.Add(c);
  }
  return ok;
}

void TAbstractChainedContextLookupSub::ReadContextFormat3(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);
  // The rule is held here until it is complete, so it is freed when a read throws or a sequence
  // fails. A position without a usable glyph can match nothing, so the whole rule is dropped and
  // its records are not read.
  auto rule = std::make_unique<TContextRule>(FeatureSet());
  std::map<int64_t, TGlyphClass*> read;
  const bool ok = ReadCoverageSequence(aStream, start, rule->BackTrack(), read) &&
                  ReadCoverageSequence(aStream, start, rule->Input(), read) &&
                  ReadCoverageSequence(aStream, start, rule->LookAhead(), read);
  if (!ok) return;
  ReadLookupRecordList(aStream, rule.get());
  fRules->Add(rule.release());
}

// ---- chained-context subtables: writing

int32_t TAbstractChainedContextLookupSub::SaveFormat() const {
  // Class 0 can be stored only through a class definition, so it forces format 2. Otherwise single
  // glyphs take format 1, except for a lone rule of at most 3 positions: one backtrack, one input
  // and one lookahead glyph give 3 and format 3, a fourth glyph gives format 1. With wider classes
  // a lone rule takes format 3 and several take format 2. Format 3 is thus returned for exactly
  // one rule, as WriteFormat3 demands.
  if (UsesClass0()) return 2;
  const bool one = fRules->Count() == 1;
  if (AllClassesSingle()) {
    if (!one) return 1;
    const TContextRule* rule = fRules->Items(0);
    return rule->BackTrack().Count() + rule->Input().Count() + rule->LookAhead().Count() <= 3 ? 3 : 1;
  }
  return one ? 3 : 2;
}

// aOptimizer is dereferenced in each case, so it must not be null.
void TAbstractChainedContextLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  switch (SaveFormat()) {
    case 1:
      WriteFormat1(aStream, *aOptimizer);
      break;
    case 2:
      WriteFormat2(aStream, *aOptimizer);
      break;
    default:
      WriteFormat3(aStream, *aOptimizer);
  }
}

void TAbstractChainedContextLookupSub::WriteFormat1(TStream& aStream, TTableOptimizer& aOptimizer) {
  // The rule set at a given index serves the coverage glyph at that index, so the rules are sorted
  // before both the coverage and the class tree are built from them. The sort changes the order in
  // fRules itself.
  fRules->SortByClass();
  WriteUInt16BE(aStream, 1);
  TOpenTypeCoverageTable coverage;
  BuildInputCoverage(coverage);
  WriteUInt16BE(aStream, uint16_t(aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                               coverage)));
  TClassTree tree;
  GetClassTree(*fRules, tree);
  WriteUInt16BE(aStream, CheckedContextCount(int64_t(tree.size())));
  for (const TClassTreeItem& group : tree) {
    std::vector<QByteArray> rules;
    for (const TContextRule* rule : group.Rules) {
      QByteArray bytes;
      PutCheckedWord(bytes, uint32_t(rule->BackTrack().Count()));
      for (const TGlyphClass* c : rule->BackTrack()) PutCheckedWord(bytes, GlyphOf(c));
      // The count covers the whole input, but the loop starts at 1 since the coverage already
      // gives the first glyph: for f, i, l this writes 3, i, l. ReadRule undoes the same step.
      PutCheckedWord(bytes, uint32_t(rule->Input().Count()));
      for (int32_t p = 1; p < rule->Input().Count(); ++p) PutCheckedWord(bytes, GlyphOf(rule->Input().Items(p)));
      PutCheckedWord(bytes, uint32_t(rule->LookAhead().Count()));
      for (const TGlyphClass* c : rule->LookAhead()) PutCheckedWord(bytes, GlyphOf(c));
      PutRecords(bytes, *rule);
      rules.push_back(bytes);
    }
    WriteUInt16BE(aStream, uint16_t(OptStoreChainedSequenceRuleSet(aOptimizer, aStream, aStream.Position(), rules)));
  }
}

// Gives each class its value through its index. First classes of rules come before the others
// because the rule set array reaches up to the highest of them: for the rules A B and C A the
// input is class 0, A, C, B, so three sets are enough, where plain order of appearance would put C
// at 3 and need four. The exclusions come last, but must be there so that their glyphs stay out of
// class 0.
void TAbstractChainedContextLookupSub::FillFormat2Helper(TChainedContextFormat2Helper& aHelper) const {
  TGlyphClass* class0 = FeatureSet()->GlyphClasses().Class0();
  aHelper.BackTrack = {class0};
  aHelper.Input = {class0};
  aHelper.LookAhead = {class0};
  for (const TContextRule* rule : *fRules)
    if (rule->Input().Count() > 0) AddUnique(aHelper.Input, rule->Input().Items(0));
  for (const TContextRule* rule : *fRules) {
    for (TGlyphClass* c : rule->BackTrack()) AddUnique(aHelper.BackTrack, c);
    for (TGlyphClass* c : rule->Input()) AddUnique(aHelper.Input, c);
    for (TGlyphClass* c : rule->LookAhead()) AddUnique(aHelper.LookAhead, c);
  }
  for (TGlyphClass* c : *fBackTrackExcl) AddUnique(aHelper.BackTrack, c);
  for (TGlyphClass* c : *fInputExcl) AddUnique(aHelper.Input, c);
  for (TGlyphClass* c : *fLookAheadExcl) AddUnique(aHelper.LookAhead, c);
}

// Writes the coverage, the three class definitions and the rule sets in that order. Definitions,
// rules and set order all take their values from one helper, which must be filled after the
// grouping, since its order follows the order of the rules.
void TAbstractChainedContextLookupSub::WriteFormat2(TStream& aStream, TTableOptimizer& aOptimizer) {
  // The rule sets are read back in the order of their class values, given
  // here as the rules name the classes: the rules read back stand as
  // written, but for those of one first class, which come together. Only
  // rules of one first class can meet the same glyph, so nothing shapes
  // otherwise, and a subtable read back is written the same way again.
  fRules->GroupByFirstClass();
  WriteUInt16BE(aStream, 2);
  TChainedContextFormat2Helper helper;
  FillFormat2Helper(helper);
  TOpenTypeCoverageTable coverage;
  BuildInputCoverage(coverage);
  // A rule that starts with class 0 starts at any glyph in no input class:
  // the Coverage must name those glyphs for the rule to stay reachable.
  const TGlyphClass* class0 = FeatureSet()->GlyphClasses().Class0();
  const bool startsWithClass0 = std::any_of(fRules->begin(), fRules->end(), [class0](const TContextRule* r) {
    return r->Input().Count() > 0 && r->Input().Items(0) == class0;
  });
  if (const TFontCore* font = FeatureSet()->FontContainer(); startsWithClass0 && font) {
    // The search skips index 0, which is class 0 itself. Excluded classes are part of
    // helper.Input, so their glyphs count as classed and are not added to the coverage.
    for (int32_t id = 0; id < font->Count(); ++id) {
      const TGlyphCore* glyph = font->Items(id);
      const bool inClass = std::any_of(helper.Input.begin() + 1, helper.Input.end(),
                                       [glyph](const TGlyphClass* c) { return c->HoldsGlyph(glyph); });
      if (!inClass) coverage.AddUnique(uint16_t(id));
    }
    // The added ids stand behind those of the other first classes, while an OpenType coverage
    // needs its glyph ids in ascending order.
    coverage.SortByGlyphIndex();
  }
  WriteUInt16BE(aStream, uint16_t(aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                               coverage)));
  for (const std::vector<TGlyphClass*>* side : {&helper.BackTrack, &helper.Input, &helper.LookAhead}) {
    TOTClassDef classDef;
    // Class 0 is never listed, as a glyph gets value 0 by being absent from the definition.
    // AddFromGlyphClass is given no value, so the classes must be added in index order for the
    // written values to agree with the helper.
    for (size_t i = 1; i < side->size(); ++i) {
      if ((*side)[i] == class0) throw EFeatureSetException(QStringLiteral("What now?"));
      classDef.AddFromGlyphClass((*side)[i]);
    }
    WriteUInt16BE(aStream, uint16_t(aOptimizer.OptStoreClassDefinition(aStream, aStream.Position(),
                                                                        TOffsetFormat::ofuint16, classDef)));
  }
  TClassTree tree;
  GetClassTree(*fRules, tree);
  int32_t setCount = 0;
  // The array ends at the highest class that starts a rule; later classes need no entry. If rules
  // start with values 1 and 3, the count is 4.
  for (const TClassTreeItem& group : tree) setCount = std::max(setCount, IndexOfEqual(helper.Input, group.GlyphClass) + 1);
  WriteUInt16BE(aStream, CheckedContextCount(setCount));
  for (int32_t value = 0; value < setCount; ++value) {
    const TClassTreeItem* group = nullptr;
    for (const TClassTreeItem& g : tree)
      if (IndexOfEqual(helper.Input, g.GlyphClass) == value) group = &g;
    // Sets are found by position, so a class without rules still takes up a slot with offset 0.
    // That is the case for value 0 whenever no rule starts with class 0.
    if (!group) {
      WriteUInt16BE(aStream, 0);
      continue;
    }
    std::vector<QByteArray> rules;
    for (const TContextRule* rule : group->Rules) {
      QByteArray bytes;
      PutCheckedWord(bytes, uint32_t(rule->BackTrack().Count()));
      // FillFormat2Helper has entered each class of each rule, so these lookups find an index.
      // Backtrack, input and lookahead each have their own numbering, and one class can have a
      // different value on each side.
      for (const TGlyphClass* c : rule->BackTrack()) PutCheckedWord(bytes, uint32_t(IndexOfEqual(helper.BackTrack, c)));
      PutCheckedWord(bytes, uint32_t(rule->Input().Count()));
      for (int32_t p = 1; p < rule->Input().Count(); ++p)
        PutCheckedWord(bytes, uint32_t(IndexOfEqual(helper.Input, rule->Input().Items(p))));
      PutCheckedWord(bytes, uint32_t(rule->LookAhead().Count()));
      for (const TGlyphClass* c : rule->LookAhead()) PutCheckedWord(bytes, uint32_t(IndexOfEqual(helper.LookAhead, c)));
      PutRecords(bytes, *rule);
      rules.push_back(bytes);
    }
    WriteUInt16BE(aStream, uint16_t(OptStoreChainedSequenceRuleSet(aOptimizer, aStream, aStream.Position(), rules)));
  }
}

void TAbstractChainedContextLookupSub::WriteFormat3(TStream& aStream, TTableOptimizer& aOptimizer) {
  if (fRules->Count() != 1) throw EFeatureSetException(QStringLiteral("Cannot store format 3 with multiple rules!"));
  const TContextRule* rule = fRules->Items(0);
  WriteUInt16BE(aStream, 3);
  // Each position gets its own coverage, the first input position included, so unlike formats 1
  // and 2 the subtable has no leading coverage and no rule sets.
  for (const TGlyphClassReferenceList* side : {&rule->BackTrack(), &rule->Input(), &rule->LookAhead()}) {
    WriteUInt16BE(aStream, CheckedContextCount(side->Count()));
    for (const TGlyphClass* c : *side) {
      TOpenTypeCoverageTable coverage;
      c->BuildCoverageTable(coverage);
      WriteUInt16BE(aStream, uint16_t(aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                                   coverage)));
    }
  }
  WriteUInt16BE(aStream, CheckedContextCount(rule->SubstTables().Count()));
  for (const TContextSubstTable* record : rule->SubstTables()) {
    WriteUInt16BE(aStream, uint16_t(std::max(record->Sequence, 0)));
    WriteUInt16BE(aStream, uint16_t(record->Table ? record->Table->Id234() : std::max(record->Index, 0)));
  }
}

// A class definition gives a glyph one value, so the classes of a side must not overlap in format
// 2. The rules are walked in order, and the first one that brings an overlap moves with all later
// rules into a new subtable: after input {a, b}, a rule with {b, c} starts the new one. Backtrack,
// input and lookahead are checked apart, so the same glyph may appear on different sides.
void TAbstractChainedContextLookupSub::PrepareForSave() {
  if (fRules->Count() < 2) return;
  std::vector<TGlyphClass*> sides[3];
  // Per side, the class each glyph was first seen in: two classes of a side
  // overlap when a glyph of the one added later already has another owner.
  // Each class is looked at once, where comparing every pair again after
  // each rule grew with the cube of the classes.
  std::unordered_map<const TGlyphCore*, const TGlyphClass*> owners[3];
  bool overlap = false;
  for (int32_t r = 0; r < fRules->Count(); ++r) {
    const TContextRule* rule = fRules->Items(r);
    const TGlyphClassReferenceList* lists[3] = {&rule->BackTrack(), &rule->Input(), &rule->LookAhead()};
    for (int s = 0; s < 3; ++s)
      for (TGlyphClass* c : *lists[s]) {
        const size_t before = sides[s].size();
        AddUnique(sides[s], c);
        // An unchanged size means an equal class was there already, and its glyphs have their
        // owner. Once an overlap is known, nothing more needs checking.
        if (overlap || sides[s].size() == before) continue;
        for (const TGlyphCore* glyph : c->Glyphs()) {
          const auto [it, added] = owners[s].emplace(glyph, c);
          // Meeting the same glyph twice within one class is no overlap, hence the comparison with
          // c.
          if (!added && it->second != c) {
            overlap = true;
            break;
          }
        }
      }
    // An overlap inside rule 0 alone takes effect only at rule 1. The first rule then stays by
    // itself, and a lone rule without class 0 can be stored in format 3, where overlapping classes
    // do no harm.
    if (r >= 1 && overlap) {
      // The cast relies on the parent lookup creating subtables of this family. The new one goes
      // directly behind this one, because subtables are tried in order and the earlier rules must
      // keep precedence.
      auto* rest = static_cast<TAbstractChainedContextLookupSub*>(Parent()->CreateSubTable());
      TFeatureSetLookupSubList& list = Parent()->SubTables();
      list.Insert(list.IndexOf(this) + 1, rest);
      while (fRules->Count() > r) rest->Rules().Add(fRules->Extract(r));
      // Both subtables need the exclusions, as either may have rules that use class 0. The call
      // then ends, so an overlap among the moved rules is left for a call on the new subtable.
      for (TGlyphClass* c : *fBackTrackExcl) rest->BackTrackExcl().Add(c);
      for (TGlyphClass* c : *fInputExcl) rest->InputExcl().Add(c);
      for (TGlyphClass* c : *fLookAheadExcl) rest->LookAheadExcl().Add(c);
      return;
    }
  }
}

// Exclusions only matter for what class 0 means. When no rule uses it they are cleared, since
// FillFormat2Helper would otherwise still write them as extra classes.
void TAbstractChainedContextLookupSub::PrepareForFontSave() {
  TAbstractContextBaseLookupSub::PrepareForFontSave();
  if (UsesClass0()) return;
  fBackTrackExcl->Clear();
  fInputExcl->Clear();
  fLookAheadExcl->Clear();
}

// Two separate numberings are filled here: 5 stands for chained GPOS in RegisterLookupClass but
// for plain GSUB context in RegisterFontLookupClass. In the latter the flag is true for GPOS, and
// the numbers are the OpenType lookup types, 5 and 6 in GSUB, 7 and 8 in GPOS.
void RegisterContextLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterLookupClass(15, [](TOpenTypeFeatureSet* s) { return new TGSUBChainedContextLookup(s); });
  aSet.RegisterLookupClass(5, [](TOpenTypeFeatureSet* s) { return new TGPOSChainedContextLookup(s); });
  // The table reader keeps the plain kind as read.
  aSet.RegisterFontLookupClass(false, 5, [](TOpenTypeFeatureSet* s) { return new TGSUBContextLookup(s); });
  aSet.RegisterFontLookupClass(false, 6, [](TOpenTypeFeatureSet* s) { return new TGSUBChainedContextLookup(s); });
  aSet.RegisterFontLookupClass(true, 7, [](TOpenTypeFeatureSet* s) { return new TGPOSContextLookup(s); });
  aSet.RegisterFontLookupClass(true, 8, [](TOpenTypeFeatureSet* s) { return new TGPOSChainedContextLookup(s); });
}

}  // namespace qm
