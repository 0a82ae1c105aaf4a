/*
 * Serialises a feature set into one OpenType layout table: header, ScriptList, FeatureList,
 * LookupList and, for variable fonts that have them, FeatureVariations. The parts are built in
 * memory streams first, since the header holds offsets that depend on their sizes. Parts refer to
 * features and lookups by number, so these ids are settled before the first part is built. Lookups
 * follow a size plan made beforehand and fill three streams, for lookup tables, subtables and
 * extension subtables, joined in that order. Offsets into a later stream are thus computed before
 * the earlier one is complete, and sizes are checked against the plan.
 */
#include "layout/otlf.writer.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"

namespace qm {

namespace {

// The four tag bytes in reading order, missing characters as blanks.
void PutTag(QByteArray& aBlock, uint32_t aSignature) {
  for (int i = 0; i < 4; ++i) {
    // The signature keeps its first character in the lowest byte, so the shifts run upwards:
    // 0x544C4644 comes out as D, F, L, T.
    const char c = char((aSignature >> (8 * i)) & 0xFF);
    aBlock.append(c == 0 ? ' ' : c);
  }
}

// Writes at the stream's current position, so the caller must have placed it. An empty part adds
// nothing.
void AppendStream(TStream& aStream, const TMemoryStream& aPart) {
  const QByteArray& bytes = aPart.Bytes();
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// ---- the ScriptList: LangSys tables shared by their bytes, Script tables
// shared only when they hold the same default and no other records.

struct TLangSysTable {
  QByteArray Bytes;
  // Counted from the start of the ScriptList and set only once all scripts are collected; until
  // then it is 0.
  int64_t Offset = 0;
};

struct TLangSysRecord {
  uint32_t Tag = 0;
  TLangSysTable* Table = nullptr;
};

struct TScriptTable {
  TLangSysTable* DefaultLangSysTable = nullptr;
  std::vector<TLangSysRecord> LangSysRecords;
  int64_t Offset = 0;
  // Two bytes for the default offset, two for the record count, then six per record (tag and
  // offset): two records make 16 bytes.
  int64_t CalcSize() const { return 4 + 6 * int64_t(LangSysRecords.size()); }
};

struct TScriptRecord {
  uint32_t Tag = 0;
  TScriptTable* Table = nullptr;
};

// Builds the ScriptList in two passes: AddScript collects scripts and merges equal tables, then
// SaveToStream assigns offsets and emits the bytes. The tables are owned by the two unique_ptr
// vectors, and records merely point into them. An instance serves one save, as nothing resets the
// collected lists.
class TOTLFScriptList {
 public:
  TOTLFScriptList(TOpenTypeFeatureSet& aFeatureSet, std::function<uint16_t(int64_t)> aWord)
      : fFeatureSet(aFeatureSet), fWord(std::move(aWord)) {}

  void SaveToStream(TStream& aStream) {
    for (TOpenTypeFeatureScript* script : fFeatureSet.Scripts().List()) AddScript(script);
    QByteArray bytes;
    // The tables start after the count and the six-byte records. With one script and a single
    // default LangSys table without features, the Script table lies at 8 and, being 4 bytes long,
    // puts the LangSys table at 12.
    int64_t position = 2 + 6 * int64_t(fRecords.size());
    for (const auto& table : fScriptTables) {
      table->Offset = position;
      position += table->CalcSize();
    }
    // LangSys tables come after the last Script table, which keeps the differences taken below
    // positive. This order must match the order in which the bytes are appended.
    for (const auto& table : fLangSysTables) {
      table->Offset = position;
      position += table->Bytes.size();
    }
    PutBigEndianWord(bytes, fWord(int64_t(fRecords.size())));
    for (const TScriptRecord& record : fRecords) {
      PutTag(bytes, record.Tag);
      PutBigEndianWord(bytes, fWord(record.Table->Offset));
    }
    for (const auto& table : fScriptTables) {
      // LangSys offsets count from their own Script table, not from the ScriptList: 12 - 8 gives 4
      // in the smallest case. Zero means that there is no default.
      PutBigEndianWord(bytes,
                       table->DefaultLangSysTable ? fWord(table->DefaultLangSysTable->Offset - table->Offset) : 0);
      PutBigEndianWord(bytes, fWord(int64_t(table->LangSysRecords.size())));
      for (const TLangSysRecord& record : table->LangSysRecords) {
        PutTag(bytes, record.Tag);
        PutBigEndianWord(bytes, fWord(record.Table->Offset - table->Offset));
      }
    }
    for (const auto& table : fLangSysTables) bytes.append(table->Bytes);
    aStream.WriteBuffer(bytes.constData(), bytes.size());
  }

 private:
  void AddScript(TOpenTypeFeatureScript* aScript) {
    auto table = std::make_unique<TScriptTable>();
    if (aScript->DefaultLanguage()) table->DefaultLangSysTable = Force(*aScript->DefaultLanguage());
    // A DFLT script must have a default language system (a damaged source
    // may lack it): one with no features shapes as the missing one did.
    if (!table->DefaultLangSysTable && aScript->Tag().Signature == FeatureTag("DFLT").Signature)
      table->DefaultLangSysTable = Intern(QByteArray::fromHex("0000ffff0000"));
    // The records are written in the order this sort leaves, and OpenType wants them alphabetical
    // by tag.
    aScript->Languages().SortByName();
    for (TOpenTypeFeatureLanguage* language : aScript->Languages().List())
      table->LangSysRecords.push_back({language->Tag().Signature, Force(*language)});
    // A language without a record falls back to the script's default, so records that all repeat
    // the default can go. Comparing pointers is enough because Intern returns one table for equal
    // bytes. If a single language differs, the whole list stays.
    if (table->DefaultLangSysTable) {
      bool allDefault = true;
      for (const TLangSysRecord& record : table->LangSysRecords)
        allDefault = allDefault && record.Table == table->DefaultLangSysTable;
      if (allDefault) table->LangSysRecords.clear();
    }
    TScriptTable* used = nullptr;
    if (table->LangSysRecords.empty())
      for (const auto& listed : fScriptTables)
        if (listed->LangSysRecords.empty() && listed->DefaultLangSysTable == table->DefaultLangSysTable) {
          used = listed.get();
          break;
        }
    if (!used) {
      // The pointer is taken before the move and stays valid, since the table itself does not
      // move. When a listed table was found instead, the new one is simply dropped; its LangSys
      // tables belong to fLangSysTables.
      used = table.get();
      fScriptTables.push_back(std::move(table));
    }
    fRecords.push_back({aScript->Tag().Signature, used});
  }

  // lookupOrderOffset 0, the required feature's index or 0xFFFF, then the
  // other features' indexes: the required one is not listed again.
  TLangSysTable* Force(const TOpenTypeFeatureLanguage& aLanguage) {
    auto table = std::make_unique<TLangSysTable>();
    const TOpenTypeFeature* required = aLanguage.RequiredFeature();
    // A required feature that the language does not list counts as none, so 0xFFFF is written for
    // it.
    if (required && !aLanguage.Features().Contains(required)) required = nullptr;
    std::vector<uint16_t> indexes;
    bool requiredSkipped = false;
    for (const TOpenTypeFeature* feature : aLanguage.Features().List()) {
      if (feature == required && !requiredSkipped) {
        requiredSkipped = true;
        continue;
      }
      indexes.push_back(fWord(feature->Id234()));
    }
    // With features 3, 5 and 7, of which 3 is required, the words are 0, 3, 2, 5, 7: the count
    // covers only the features that remain.
    PutBigEndianWord(table->Bytes, 0);
    PutBigEndianWord(table->Bytes, required ? fWord(required->Id234()) : 0xFFFF);
    PutBigEndianWord(table->Bytes, fWord(int64_t(indexes.size())));
    for (uint16_t index : indexes) PutBigEndianWord(table->Bytes, index);
    return Intern(table->Bytes);
  }

  // The LangSys table of these bytes, shared with any written before.
  TLangSysTable* Intern(const QByteArray& aBytes) {
    for (const auto& listed : fLangSysTables)
      if (listed->Bytes == aBytes) return listed.get();
    // Held by unique_ptr so that pointers handed out earlier survive the growth of the vector.
    auto table = std::make_unique<TLangSysTable>();
    table->Bytes = aBytes;
    fLangSysTables.push_back(std::move(table));
    return fLangSysTables.back().get();
  }

  TOpenTypeFeatureSet& fFeatureSet;
  // The writer's range check: turns a value into a 16-bit word or throws.
  std::function<uint16_t(int64_t)> fWord;
  std::vector<TScriptRecord> fRecords;
  std::vector<std::unique_ptr<TScriptTable>> fScriptTables;
  std::vector<std::unique_ptr<TLangSysTable>> fLangSysTables;
};

}  // namespace

TOpenTypeFeatureSetWriter::TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {
  if (!fFeatureSet) RaiseError(QStringLiteral("FeatureSet is not assigned!"));
}

TOpenTypeFeatureSetWriter::~TOpenTypeFeatureSetWriter() = default;

// The lookup type that stands for an extension: 9 in GPOS, 7 in GSUB. The real type then goes into
// the extension header of each subtable.
uint16_t TOpenTypeFeatureSetWriter::GetExtensionType(const TAbstractFeatureSetLookup* aLookup) {
  return aLookup->IsGPOS() ? 9 : 7;
}

void TOpenTypeFeatureSetWriter::RaiseTooMany() const {
  // Until SaveLookupList has built the plan there is no overrun to quote, and the message goes out
  // without a percentage.
  const int32_t percentage = fPlanned ? fHelper.OverrunPercentage() : 0;
  const QString by = percentage > 0 ? QStringLiteral(" by %1 percent").arg(percentage) : QString();
  throw Exception(
      QStringLiteral("The font contains too many OpenType features. Try to reduce the number of lookups, subtables, "
                     "and rules%1.")
          .arg(by));
}

// Narrows counts, indexes and offsets to 16 bits: 65535 still passes, while 65536 or -1 raises the
// error instead of wrapping to a wrong value.
uint16_t TOpenTypeFeatureSetWriter::Word(int64_t aValue) const {
  if (aValue < 0 || aValue > 65535) RaiseTooMany();
  return uint16_t(aValue);
}

// Offset from a Lookup table to the subtable about to be written at the end of fSubTableStream.
// That stream follows the lookup stream, whose planned size is used because it is still growing.
// With 100 planned bytes, a lookup at 20 and 50 bytes of subtables so far, the result is 130.
uint16_t TOpenTypeFeatureSetWriter::SubTableOffset(int64_t aLookupStart) const {
  return Word(int64_t(fSubTableStream.Bytes().size()) + fLookupListSize - aLookupStart);
}

// Describes a subtable for messages, for example: GSUB feature "liga", lookup "Ligatures",
// subtable 2 of 3. The index counts from zero and is shown from one. A subtable name is added only
// if it says more than the default one.
QString TOpenTypeFeatureSetWriter::GetSubTableContext(const TLookup& aLookup, int32_t aIndex) const {
  const TAbstractFeatureSetLookup* lookup = aLookup.Lookup();
  QString result = lookup->IsGPOS() ? QStringLiteral("GPOS") : QStringLiteral("GSUB");
  QStringList features;
  for (const TOpenTypeFeature* feature : fFeatureSet->Features().List())
    if (feature->Lookups().Contains(lookup)) features << QLatin1Char('"') + feature->DisplayName() + QLatin1Char('"');
  if (!features.isEmpty()) result += QStringLiteral(" feature ") + features.join(QStringLiteral(", ")) + QLatin1Char(',');
  const int32_t count = lookup->SubTables().Count();
  result += QStringLiteral(" lookup \"%1\", subtable %2 of %3").arg(lookup->DisplayName()).arg(aIndex + 1).arg(count);
  const QString name = lookup->SubTables().Items(aIndex)->Name();
  if (!name.isEmpty() && name != QStringLiteral("Subtable %1").arg(aIndex + 1))
    result += QStringLiteral(" (\"%1\")").arg(name);
  return result;
}

void TOpenTypeFeatureSetWriter::SaveToStream(TStream& aStream) {
  ResetAutoSplitCounter();
  fFeatureSet->PrepareForSave();
  // The lookups after one left out move up: every reference is written by id.
  fLeftOut = LookupsOnlyReverseChainingCalls(*fFeatureSet);
  int32_t id = 0;
  // With four lookups and the second left out, the ids are 0, -1, 1, 2. Word rejects -1, so the id
  // of a lookup left out cannot end up as an index in a feature table.
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups())
    lookup->SetId234(fLeftOut.count(lookup) ? -1 : id++);
  // Must run before the parts are built, because it reorders and renumbers the features that they
  // refer to.
  PlaceVariationOnlyFeatures();
  const TFontCore* font = fFeatureSet->FontContainer();
  const bool variable = font ? font->IsVariable() : fFeatureSet->IsVariable();
  const bool withVariations = variable && fFeatureSet->Variations().Count() > 0;

  TMemoryStream variations;
  TMemoryStream lookupList;
  TMemoryStream featureList;
  TMemoryStream scriptList;
  if (withVariations) SaveFeatureVariations(variations);
  SaveLookupList(lookupList);
  SaveFeatureList(featureList);
  SaveScriptList(scriptList);

  // Two version words and three 16-bit offsets make 10 bytes; version 1.1 adds a 32-bit offset to
  // the variations. With a ScriptList of 40 bytes and a FeatureList of 100, version 1.0 has the
  // offsets 10, 50 and 150.
  const int64_t scriptListOffset = withVariations ? 14 : 10;
  const int64_t featureListOffset = scriptListOffset + scriptList.Size();
  const int64_t lookupListOffset = featureListOffset + featureList.Size();
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, withVariations ? 1 : 0);
  WriteUInt16BE(aStream, uint16_t(scriptListOffset));
  WriteUInt16BE(aStream, Word(featureListOffset));
  WriteUInt16BE(aStream, Word(lookupListOffset));
  if (withVariations) {
    const int64_t variationsOffset = lookupListOffset + lookupList.Size();
    // This offset has 32 bits, so the variations may lie beyond the 64K limit that holds for the
    // three lists.
    if (variationsOffset > int64_t(UINT32_MAX)) RaiseTooMany();
    WriteUInt32BE(aStream, uint32_t(variationsOffset));
  }
  AppendStream(aStream, scriptList);
  AppendStream(aStream, featureList);
  AppendStream(aStream, lookupList);
  AppendStream(aStream, variations);
  // The ids given above, -1 among them, were meant for this save only.
  if (!fLeftOut.empty()) fFeatureSet->Lookups().RebuildIds();
}

// Moves features that serve solely as the replacement in a variation to the end of the list and
// leaves them out of fWrittenFeatureCount. FeatureVariations reaches its replacement tables by
// offset, so these features need no record in the FeatureList. One that a language also uses, or
// that is itself replaced, keeps its record.
void TOpenTypeFeatureSetWriter::PlaceVariationOnlyFeatures() {
  std::set<const TOpenTypeFeature*> referenced;
  for (const TOpenTypeFeatureScript* script : fFeatureSet->Scripts().List())
    script->ForEachLanguage([&](const TOpenTypeFeatureLanguage* aLanguage) {
      for (const TOpenTypeFeature* feature : aLanguage->Features().List()) referenced.insert(feature);
    });
  std::set<const TOpenTypeFeature*> alternates;
  for (const TOpenTypeFeatureVariation* variation : fFeatureSet->Variations().List())
    for (const TVarFeatureSubstitution* s : variation->Substitutions().List()) {
      referenced.insert(s->FeatureFrom);
      alternates.insert(s->FeatureTo);
    }
  auto variationOnly = [&](const TOpenTypeFeature* aFeature) {
    return alternates.count(aFeature) > 0 && referenced.count(aFeature) == 0;
  };
  TOpenTypeFeatureList& features = fFeatureSet->Features();
  // The comparison only separates the two groups and prefers neither of two features in the same
  // group.
  features.Sort([&](const TOpenTypeFeature* a, const TOpenTypeFeature* b) {
    return !variationOnly(a) && variationOnly(b);
  });
  // Ids must equal list positions again: LangSys tables write the id, while SaveFeatureList writes
  // records by position.
  features.RebuildIds();
  fWrittenFeatureCount = 0;
  for (const TOpenTypeFeature* feature : features.List())
    if (!variationOnly(feature)) ++fWrittenFeatureCount;
}

void TOpenTypeFeatureSetWriter::SaveScriptList(TStream& aStream) {
  TOTLFScriptList list(*fFeatureSet, [this](int64_t aValue) { return Word(aValue); });
  list.SaveToStream(aStream);
}

void TOpenTypeFeatureSetWriter::SaveFeatureList(TStream& aStream) {
  const TOpenTypeFeatureList& features = fFeatureSet->Features();
  const int64_t start = aStream.Position();
  const int64_t header = 2 + 6 * int64_t(fWrittenFeatureCount);
  // Room for the count and records is reserved first, because the record offsets are known only as
  // the feature tables are written behind it. For three features the header takes 20 bytes, so the
  // first table has offset 20. The records are gathered aside and written into the gap at the end.
  aStream.SetSize(start + header);
  aStream.SetPosition(start + header);
  QByteArray records;
  PutBigEndianWord(records, Word(fWrittenFeatureCount));
  for (int32_t i = 0; i < fWrittenFeatureCount; ++i) {
    const TOpenTypeFeature* feature = features.Items(i);
    PutTag(records, feature->Tag().Signature);
    PutBigEndianWord(records, Word(aStream.Position() - start));
    SaveFeatureTable(aStream, *feature);
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  aStream.WriteBuffer(records.constData(), records.size());
  // Back to the end, so that further output does not overwrite the feature tables.
  aStream.SetPosition(end);
}

void TOpenTypeFeatureSetWriter::SaveFeatureTable(TStream& aStream, const TOpenTypeFeature& aFeature) {
  const int32_t count = aFeature.Lookups().Count();
  const QByteArray& params = aFeature.FeatureParams().Bytes();
  // The parameters follow the lookup indexes directly and their offset counts from the start of
  // this feature table: with three lookups it is 4 + 6 = 10. Zero stands for none.
  WriteUInt16BE(aStream, params.isEmpty() ? 0 : Word(4 + 2 * int64_t(count)));
  WriteUInt16BE(aStream, Word(count));
  for (const TAbstractFeatureSetLookup* lookup : aFeature.Lookups().List()) WriteUInt16BE(aStream, Word(lookup->Id234()));
  AppendStream(aStream, aFeature.FeatureParams());
}

void TOpenTypeFeatureSetWriter::SaveFeatureVariations(TStream& aStream) {
  TTableOptimizer optimizer(&aStream, 0);
  TOpenTypeFeatureVariationList& variations = fFeatureSet->Variations();
  WriteUInt32BE(aStream, 0x00010000);
  WriteUInt32BE(aStream, uint32_t(variations.Count()));
  for (TOpenTypeFeatureVariation* variation : variations.List()) {
    // The position passed is that of the offset field about to be written. The records must follow
    // one another without a gap, which is why ProcessAll waits until after the last one.
    WriteUInt32BE(aStream, optimizer.OptStoreFeatVarConditionSet(aStream, aStream.Position(), *variation));
    WriteUInt32BE(aStream, optimizer.OptStoreFeatVarFeatureSubst(aStream, aStream.Position(), *variation));
  }
  optimizer.ProcessAll(aStream, 0);
}

void TOpenTypeFeatureSetWriter::SaveLookupList(TStream& aStream) {
  // The plan comes first: it supplies the order of the lookups, the duplicates, and the size that
  // SubTableOffset relies on from the first lookup onwards.
  fHelper.Build(*fFeatureSet, fLeftOut);
  fPlanned = true;
  fLookupListSize = fHelper.LookupHeaderSize();
  const int64_t count = fHelper.Count();
  const int64_t header = 2 + 2 * count;
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, Word(count));
  TTableOptimizer optimizer(&fSubTableStream, 0);
  for (int32_t i = 0; i < fHelper.Count(); ++i) {
    TLookup& entry = fHelper.Items(i);
    // A duplicate gets its own entry in the list but points to the table already written. The
    // entry it repeats must therefore come earlier, as its Offset is read here.
    if (entry.Dupe()) {
      entry.Offset = entry.Dupe()->Offset;
    } else {
      entry.Offset = fLookupStream.Size();
      SaveLookup(entry, optimizer);
    }
    // Offsets count from the start of the LookupList, so the header is added: with three lookups
    // it has 8 bytes, and the lookup at 0 in its stream gets offset 8.
    WriteUInt16BE(aStream, Word(header + entry.Offset));
  }
  // Compared before ProcessAll, while the stream holds just the subtables and the reserved
  // extension headers.
  if (fSubTableStream.Size() != fHelper.OptimizerOffset()) throw Exception(QStringLiteral("Feature Optimizer Mismatch."));
  optimizer.ProcessAll(fSubTableStream, 0);
  if (aStream.Position() - start != header)
    throw Exception(QStringLiteral("Internal error: LookupListSize calculation failed"));
  // The subtable offsets already written were computed with the planned size, so any difference
  // here would make them all wrong.
  if (fLookupStream.Size() != fLookupListSize)
    throw Exception(QStringLiteral("Internal error: LookupSize calculation failed"));
  // Possible only now: the extension offsets span the rest of fSubTableStream, whose final size is
  // known once ProcessAll has run.
  WriteExtensionHeaders();
  AppendStream(aStream, fLookupStream);
  AppendStream(aStream, fSubTableStream);
  fExtensionOffset = aStream.Position();
  AppendStream(aStream, fExtensionStream);
}

void TOpenTypeFeatureSetWriter::SaveLookupFlags(TLookup& aLookup) {
  TAbstractFeatureSetLookup* lookup = aLookup.Lookup();
  lookup->UpdateFlags();
  // The mark attachment type is never written: a filter class always
  // travels as a mark filtering set, when it is written at all.
  const uint16_t flags = uint16_t(lookup->Flags() & 0x00FF);
  // Bit 0x0010 announces a filtering set index at the end of the Lookup table, which SaveLookup
  // writes only when there is a filter set. Flags of 0x0210 become 0x0010 with a set and 0
  // without.
  WriteUInt16BE(fLookupStream, aLookup.FilterSet() ? flags : uint16_t(flags & ~0x0010));
}

void TOpenTypeFeatureSetWriter::SaveLookup(TLookup& aLookup, TTableOptimizer& aOptimizer) {
  TAbstractFeatureSetLookup* lookup = aLookup.Lookup();
  const int64_t lookupStart = fLookupStream.Size();
  fLookupStream.SetPosition(lookupStart);
  const uint16_t type = aLookup.Extended ? GetExtensionType(lookup) : OpenTypeLookupTypeOf(lookup);
  // The real type is tested as well, since for an extended lookup the extension type would hide a
  // missing one.
  if (type == 0 || OpenTypeLookupTypeOf(lookup) == 0)
    throw Exception(QStringLiteral("The lookup \"%1\" has no OpenType lookup type and cannot be written.")
                        .arg(lookup->DisplayName()));
  WriteUInt16BE(fLookupStream, type);
  SaveLookupFlags(aLookup);
  WriteUInt16BE(fLookupStream, Word(lookup->SubTables().Count()));
  if (aLookup.Extended) {
    const int64_t extensionSize = fExtensionStream.Size();
    const int64_t lookupSize = fLookupStream.Size();
    const int64_t subTableSize = fSubTableStream.Size();
    // The first attempt lets the subtables of the lookup share data. If an offset then reaches too
    // far, all three streams are cut back to their former sizes and the subtables are written
    // again, each followed by its own data. Only the lookup stream needs repositioning here, as
    // the other two are positioned in SaveExtensionSubTables.
    try {
      SaveExtensionSubTables(aLookup, lookupStart, true);
    } catch (const TableOptimizerOffsetException&) {
      fExtensionStream.SetSize(extensionSize);
      fLookupStream.SetSize(lookupSize);
      fSubTableStream.SetSize(subTableSize);
      fLookupStream.SetPosition(lookupSize);
      SaveExtensionSubTables(aLookup, lookupStart, false);
    }
  } else {
    // Once a subtable cannot be taken from the plan, this one and those after it in the lookup are
    // serialised afresh.
    bool planned = true;
    for (int32_t i = 0; i < aLookup.Count(); ++i) {
      WriteUInt16BE(fLookupStream, SubTableOffset(lookupStart));
      const int64_t before = fSubTableStream.Size();
      fSubTableStream.SetPosition(before);
      aOptimizer.SetSubOffset(before);
      // The text may be asked for after this loop has ended, in ProcessAll, so the index is
      // captured by value. The lookup is an entry of fHelper and outlives the call.
      aOptimizer.SetContext([this, &aLookup, i] { return GetSubTableContext(aLookup, i); });
      planned = planned && WritePlanned(aLookup, i, fSubTableStream, aOptimizer);
      if (!planned) aLookup.Sub(i).LookupSub()->SaveToFontStream(fSubTableStream, &aOptimizer);
      fSubTableStream.Seek(0, TSeekOrigin::soEnd);
      // Even a subtable serialised afresh must have exactly the size planned for it.
      if (fSubTableStream.Size() - before != aLookup.Sub(i).Size())
        throw FontException(QStringLiteral("Lookup Size Mismatch!"));
    }
  }
  // Has to follow the last subtable offset, where a reader expects the index once flag 0x0010 is
  // set.
  if (TGlyphClass* filter = aLookup.FilterSet())
    WriteUInt16BE(fLookupStream, Word(lookup->FeatureSet()->FilterClasses().AddUnique(filter)));
}

// Copies the bytes prepared by the plan, provided that the optimizer takes over the entries
// belonging to them. On false nothing has been appended here and the caller must serialise the
// subtable itself. The position is read first because the entries refer to where the bytes will
// start.
bool TOpenTypeFeatureSetWriter::WritePlanned(TLookup& aLookup, int32_t aIndex, TStream& aStream,
                                             TTableOptimizer& aOptimizer) {
  TLookupSub& sub = aLookup.Sub(aIndex);
  const int64_t at = aStream.Position();
  if (!aLookup.Packer() || !aOptimizer.TakeEntries(*aLookup.Packer(), sub.FirstEntry(), sub.LastEntry(), at))
    return false;
  AppendStream(aStream, sub.Stream());
  return true;
}

void TOpenTypeFeatureSetWriter::SaveExtensionSubTables(TLookup& aLookup, int64_t aLookupStart, bool aShare) {
  TTableOptimizer optimizer(&fExtensionStream, fExtensionStream.Size());
  // Processed subtable by subtable, they are not the plan's.
  bool planned = aShare;
  for (int32_t i = 0; i < aLookup.Count(); ++i) {
    TLookupSub& sub = aLookup.Sub(i);
    // Must precede the SetSize below, because the offset is derived from the current end of
    // fSubTableStream.
    WriteUInt16BE(fLookupStream, SubTableOffset(aLookupStart));
    sub.LookupOffset = fSubTableStream.Size();
    // Reserves the eight bytes of an extension header: format, type and a 32-bit offset.
    // WriteExtensionHeaders fills them in later from LookupOffset and ExtensionOffset.
    fSubTableStream.SetSize(sub.LookupOffset + 8);
    fSubTableStream.SetPosition(sub.LookupOffset + 8);
    const int64_t start = fExtensionStream.Size();
    fExtensionStream.SetPosition(start);
    optimizer.SetSubOffset(start);
    optimizer.SetContext([this, &aLookup, i] { return GetSubTableContext(aLookup, i); });
    sub.ExtensionOffset = start;
    planned = planned && WritePlanned(aLookup, i, fExtensionStream, optimizer);
    if (!planned) sub.LookupSub()->SaveToFontStream(fExtensionStream, &optimizer);
    fExtensionStream.Seek(0, TSeekOrigin::soEnd);
    if (!aShare) {
      // Without sharing, the data of each subtable is placed right behind it, which keeps its
      // offsets short at the price of repeated data.
      optimizer.ProcessAll(fExtensionStream, 0);
      optimizer.ClearFull();
    }
  }
  if (aShare) optimizer.ProcessAll(fExtensionStream, 0);
}

void TOpenTypeFeatureSetWriter::WriteExtensionHeaders() {
  const int64_t area = fSubTableStream.Size();
  for (int32_t i = 0; i < fHelper.Count(); ++i) {
    const TLookup& entry = fHelper.Items(i);
    // A duplicate has no subtables of its own in the streams, and a lookup that is not extended
    // has no header to fill.
    if (entry.Dupe() || !entry.Extended) continue;
    const uint16_t type = OpenTypeLookupTypeOf(entry.Lookup());
    for (int32_t s = 0; s < entry.Count(); ++s) {
      const TLookupSub& sub = entry.Sub(s);
      fSubTableStream.SetPosition(sub.LookupOffset);
      WriteUInt16BE(fSubTableStream, 1);
      WriteUInt16BE(fSubTableStream, type);
      // Counts from the extension header to the subtable in the stream that follows. With an area
      // of 100, a header at 40 and a subtable at 24 in the extension stream, it is 100 + 24 - 40 =
      // 84.
      const int64_t offset = area + sub.ExtensionOffset - sub.LookupOffset;
      if (offset > int64_t(UINT32_MAX)) RaiseTooMany();
      WriteUInt32BE(fSubTableStream, uint32_t(offset));
    }
  }
  fSubTableStream.Seek(0, TSeekOrigin::soEnd);
}

}  // namespace qm
