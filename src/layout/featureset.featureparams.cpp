/*
 * Keeps the names and values behind the size, ss01 to ss20 and cv01 to cv99 features and turns
 * them into name records and FeatureParams tables. On import the name ids from the font's tables
 * must be in place first; ProcessNaming then compares a name record's id with them and keeps a
 * match under a kind or set number instead of the font's id. On export AddToName draws new ids
 * from one allocator shared by the three groups, writes the names under them and puts the table
 * bytes into the features with the tag. The project stream holds no font name ids.
 */
#include "layout/featureset.featureparams.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"

namespace qm {

namespace {

constexpr uint16_t kWindows = 3;
constexpr uint16_t kUnicodeBmp = 1;

// Raises instead of letting the cast wrap, which would turn 65536 into 0. Both 0 and 65535 are
// accepted.
uint16_t Checked16(int64_t aValue, const char* aWhat) {
  if (aValue < 0 || aValue > 0xFFFF)
    TOpenTypeFeatureSet::RaiseError(QStringLiteral("The %s %d does not fit in 16 bits"),
                                    {QString::fromLatin1(aWhat), aValue});
  return uint16_t(aValue);
}

void SetName(TNameList& aTable, const TNameInfo& aName, uint16_t aNameId) {
  aTable.SetNameString(kWindows, kUnicodeBmp, Checked16(aName.LanguageID, "language id"), aNameId, aName.NameString);
}

// Every feature with the tag gets the table's bytes as its FeatureParams.
void SetFeatureParams(TOpenTypeFeatureList& aFeatures, TOpenTypeFeatureTagRec aTag, const TMemoryStream& aTable) {
  for (TOpenTypeFeature* feature : aFeatures.List())
    if (feature->Tag() == aTag) {
      feature->FeatureParams().SetBytes(aTable.Bytes());
      // Rewound so that a reader of the parameters starts at the first byte of the table.
      feature->FeatureParams().SetPosition(0);
    }
}

// Pads the number to two digits, so "ss" with 3 gives "ss03" and "cv" with 99 gives "cv99". Larger
// numbers would not fit a four-letter tag.
TOpenTypeFeatureTagRec NumberedTag(const char* aLetters, int32_t aNumber) {
  const QByteArray text = QByteArray(aLetters) + QByteArray::number(aNumber).rightJustified(2, '0');
  return FeatureTag(text.constData());
}

}  // namespace

// ---------------------------------------------------------------------------

bool TNameIdAllocator::Free(uint32_t aId) const {
  // The name list alone is not enough: a block can reserve ids that never get a record, and those
  // must not be handed out again. The cast below loses nothing because Block stays within 0xFFFF.
  if (fTaken.count(aId)) return false;
  for (int i = 0; i < fNames.Count(); ++i)
    if (fNames.Get(i)->ContainsNameId(uint16_t(aId))) return false;
  return true;
}

uint16_t TNameIdAllocator::Block(int32_t aCount) {
  // First fit from 256 on each call. With 257 in use, a block of 3 fails at 256 and 257 and is
  // given 258 to 260, while a later single id still gets 256. The last id of a block may be 65535.
  // Callers pass a count of at least 1.
  for (uint32_t first = 256; first + uint32_t(aCount) - 1 <= 0xFFFF; ++first) {
    bool free = true;
    for (uint32_t id = first; free && id < first + uint32_t(aCount); ++id) free = Free(id);
    if (!free) continue;
    for (uint32_t id = first; id < first + uint32_t(aCount); ++id) fTaken.insert(id);
    return uint16_t(first);
  }
  TOpenTypeFeatureSet::RaiseError(QStringLiteral("No block of %d free font-specific name ids is left"), {aCount});
}

// ---------------------------------------------------------------------------

void TFeatureParamOpticalSize::Assign(const TFeatureParamOpticalSize& aSource) {
  // UISubfamilyNameID is not copied: it belongs to one font's name table, and AddToName sets it
  // anew.
  DesignSize = aSource.DesignSize;
  SubfamilyValue = aSource.SubfamilyValue;
  RangeStartAfter = aSource.RangeStartAfter;
  RangeEndAt = aSource.RangeEndAt;
  Names.Assign(aSource.Names);
}

void TFeatureParamOpticalSize::Clear() {
  // UISubfamilyNameID keeps its value, but with SubfamilyValue at 0 ProcessNaming does not look at
  // it.
  DesignSize = SubfamilyValue = RangeStartAfter = RangeEndAt = 0;
  Names.Clear();
}

bool TFeatureParamOpticalSize::AddNaming(int32_t aLanguageID, int32_t, const QString& aNameString) {
  // The feature has a single name per language, so the name id is ignored and 0 is stored for it.
  // The first name of a language wins; a later one is refused with false.
  if (Names.FindByLangName(aLanguageID, 0)) return false;
  Names.AddName(aLanguageID, 0, aNameString);
  return true;
}

bool TFeatureParamOpticalSize::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  if (SubfamilyValue != 0 && aNameID == UISubfamilyNameID) return AddNaming(aLanguageID, aNameID, aNameString);
  return false;
}

void TFeatureParamOpticalSize::AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures,
                                         TNameIdAllocator& aIds) {
  const TOpenTypeFeatureTagRec tag = FeatureTag("size");
  if (!aFeatures.FindByTag(tag)) return;
  if (DesignSize != 0 && SubfamilyValue != 0) {
    // One id serves the names of all languages; the records differ only in language id.
    UISubfamilyNameID = aIds.Next();
    for (int i = 0; i < Names.Count(); ++i) SetName(aNameTable, *Names.Get(i), UISubfamilyNameID);
  } else {
    // Without a subfamily the name id and range must be zero in the table. The range is cleared in
    // this object too, so it is also gone from a later save.
    UISubfamilyNameID = RangeStartAfter = RangeEndAt = 0;
  }
  TMemoryStream table;
  // The table is five 16-bit values in this fixed order, ten bytes, with the name id in the
  // middle.
  for (uint16_t v : {DesignSize, SubfamilyValue, UISubfamilyNameID, RangeStartAfter, RangeEndAt})
    WriteUInt16BE(table, v);
  SetFeatureParams(aFeatures, tag, table);
}

void TFeatureParamOpticalSize::LoadFromStream(TStream& aStream) {
  // Eight bytes are the four 16-bit values of SaveToStream; unlike the font table, the project
  // stream has no name id between them.
  aStream.RequireRemaining(8, "optical size");
  DesignSize = ReadUInt16BE(aStream);
  SubfamilyValue = ReadUInt16BE(aStream);
  RangeStartAfter = ReadUInt16BE(aStream);
  RangeEndAt = ReadUInt16BE(aStream);
  Names.LoadFromStream(aStream);
}

void TFeatureParamOpticalSize::SaveToStream(TStream& aStream) const {
  for (uint16_t v : {DesignSize, SubfamilyValue, RangeStartAfter, RangeEndAt}) WriteUInt16BE(aStream, v);
  Names.SaveToStream(aStream);
}

// ---------------------------------------------------------------------------

TFeatureParamStylisticSets::TFeatureParamStylisticSets() {
  // No name id is negative, so ProcessNaming matches nothing for a set until its entry is filled
  // in.
  for (int i = 0; i < 20; ++i) Ids.Add(-1);
}

bool TFeatureParamStylisticSets::AddNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  if (Names.FindByLangName(aLanguageID, aNameID)) return false;
  Names.AddName(aLanguageID, aNameID, aNameString);
  return true;
}

void TFeatureParamStylisticSets::AddSet(int32_t aIndex, const TNameInfoList& aNames) {
  // The names are stored under aIndex whatever NameID they had. A language the set already has
  // keeps its old name, so this adds to a set and does not replace it.
  for (int i = 0; i < aNames.Count(); ++i) AddNaming(aNames.Get(i)->LanguageID, aIndex, aNames.Get(i)->NameString);
}

void TFeatureParamStylisticSets::GetNamesByStylisticSet(int32_t aIndex, TNameInfoList& aNames) const {
  aNames.Clear();
  for (int i = 0; i < Names.Count(); ++i)
    if (Names.Get(i)->NameID == aIndex) aNames.AddName(Names.Get(i)->LanguageID, aIndex, Names.Get(i)->NameString);
}

bool TFeatureParamStylisticSets::IncludesStylisticSet(int32_t aIndex) const {
  for (int i = 0; i < Names.Count(); ++i)
    if (Names.Get(i)->NameID == aIndex) return true;
  return false;
}

bool TFeatureParamStylisticSets::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool answer = false;
  // The loop goes on after a match because sets may share one name id: with id 260 in entries 0
  // and 4, the name is kept for sets 1 and 5.
  for (int32_t set = 1; set <= 20; ++set)
    if (Ids.Items(set - 1) == aNameID) answer = AddNaming(aLanguageID, set, aNameString);
  return answer;
}

void TFeatureParamStylisticSets::AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures,
                                           TNameIdAllocator& aIds) {
  for (int32_t set = 1; set <= 20; ++set) {
    const TOpenTypeFeatureTagRec tag = NumberedTag("ss", set);
    // Both are needed: names without a feature have no place to go, and a feature without names
    // keeps the parameters it had.
    if (!aFeatures.FindByTag(tag) || !IncludesStylisticSet(set)) continue;
    const uint16_t id = aIds.Next();
    for (int i = 0; i < Names.Count(); ++i)
      if (Names.Get(i)->NameID == set) SetName(aNameTable, *Names.Get(i), id);
    TMemoryStream table;
    // The table is four bytes: version 0, then the name id shared by the set's languages.
    WriteUInt16BE(table, 0);
    WriteUInt16BE(table, id);
    SetFeatureParams(aFeatures, tag, table);
  }
}

// ---------------------------------------------------------------------------

void TCharacterVariant::Init() {
  // Resets only what is tied to one font's name table; Names and Characters are the content and
  // stay.
  FeatUiLabelNameId = FeatUiTooltipNameId = SampleTextNameId = 0;
  NumberOfNamedParameters = FirstParamUiLabelNamedId = 0;
}

void TCharacterVariant::Assign(const TCharacterVariant& aSource) {
  Names.Assign(aSource.Names);
  Characters = aSource.Characters;
}

void TCharacterVariant::Clear() {
  Names.Clear();
  Characters.Clear();
}

void TCharacterVariant::LoadFromStream(TStream& aStream) {
  Names.LoadFromStream(aStream);
  Characters.LoadFromStream(aStream);
}

void TCharacterVariant::SaveToStream(TStream& aStream) const {
  Names.SaveToStream(aStream);
  Characters.SaveToStream(aStream);
}

TFeatureParamCharacterVariants::TFeatureParamCharacterVariants() {
  // All variants exist from the start, empty ones included, so the loops over them and Items need
  // no null check.
  for (int32_t i = 0; i < VariantCount; ++i) fItems.push_back(std::make_unique<TCharacterVariant>());
}

bool TFeatureParamCharacterVariants::IncludesCharacterVariant(int32_t aIndex) const {
  return aIndex >= 0 && aIndex < VariantCount && !fItems[size_t(aIndex)]->IsEmpty();
}

void TFeatureParamCharacterVariants::LoadFeatureParamsFromStream(int32_t aIndex, TStream& aStream) {
  TCharacterVariant& v = Items(aIndex);
  // Seven 16-bit values: the format, the five fields and the character count.
  aStream.RequireRemaining(14, "character variant parameters");
  ReadUInt16BE(aStream);  // format
  v.FeatUiLabelNameId = ReadUInt16BE(aStream);
  v.FeatUiTooltipNameId = ReadUInt16BE(aStream);
  v.SampleTextNameId = ReadUInt16BE(aStream);
  v.NumberOfNamedParameters = ReadUInt16BE(aStream);
  v.FirstParamUiLabelNamedId = ReadUInt16BE(aStream);
  const uint16_t count = ReadUInt16BE(aStream);
  // Checked before the loop, so a table cut short adds no characters. Each takes three bytes: a
  // count of 200 needs 600 more.
  aStream.RequireRemaining(int64_t(count) * 3, "character variant characters");
  for (uint16_t i = 0; i < count; ++i) v.Characters.Add(int32_t(ReadUInt24BE(aStream)));
  v.IsAvailable = true;
}

bool TFeatureParamCharacterVariants::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool added = false;
  // Each variant and kind is tried, since one name id may serve several. Fields not set hold 0, so
  // an id of 0 must be kept out by the caller, as TFeatureParams::ProcessNaming does.
  for (const auto& item : fItems) {
    TCharacterVariant& v = *item;
    auto add = [&](int32_t aKind) {
      v.Names.AddName(aLanguageID, aKind, aNameString);
      added = true;
    };
    if (aNameID == v.FeatUiLabelNameId) add(cvname::Label);
    if (aNameID == v.FeatUiTooltipNameId) add(cvname::Tooltip);
    if (aNameID == v.SampleTextNameId) add(cvname::SampleText);
    // The parameter ids are a half-open run. With a first id of 300 and 3 parameters, ids 300 to
    // 302 become kinds 100 to 102, and 303 is no match.
    if (v.NumberOfNamedParameters != 0 && aNameID >= v.FirstParamUiLabelNamedId &&
        aNameID < int32_t(v.FirstParamUiLabelNamedId) + v.NumberOfNamedParameters)
      add(aNameID - v.FirstParamUiLabelNamedId + cvname::FirstParameter);
  }
  return added;
}

void TFeatureParamCharacterVariants::Assign(const TFeatureParamCharacterVariants& aSource) {
  fItems.clear();
  fItems.reserve(aSource.fItems.size());
  for (const auto& source : aSource.fItems) {
    // New variants start with zero name ids and IsAvailable false, so nothing from the target's
    // earlier font remains.
    fItems.push_back(std::make_unique<TCharacterVariant>());
    fItems.back()->Assign(*source);
  }
}

void TFeatureParamCharacterVariants::Clear() {
  for (const auto& item : fItems) item->Clear();
}

void TFeatureParamCharacterVariants::AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures,
                                               TNameIdAllocator& aIds) {
  for (int32_t i = 0; i < VariantCount; ++i) {
    TCharacterVariant& v = *fItems[size_t(i)];
    // Done before the test below, so a skipped variant does not keep ids from an earlier export.
    // The zeros also tell the switch that a kind has no id yet.
    v.Init();
    const TOpenTypeFeatureTagRec tag = NumberedTag("cv", i + 1);
    if (!aFeatures.FindByTag(tag) || v.Names.Count() == 0) continue;
    v.Names.SortByNameId();
    // The named parameters take one consecutive block, numbered from kind 100.
    int32_t parameters = 0;
    // The size comes from the highest kind, not from the number of names: kinds 100 and 102 give
    // 3. The id for 101 is then reserved without a record, which keeps kind and id in step.
    for (int n = 0; n < v.Names.Count(); ++n)
      if (v.Names.Get(n)->NameID >= cvname::FirstParameter)
        parameters = std::max(parameters, v.Names.Get(n)->NameID - cvname::FirstParameter + 1);
    for (int n = 0; n < v.Names.Count(); ++n) {
      const TNameInfo& name = *v.Names.Get(n);
      uint16_t id = 0;
      switch (name.NameID) {
        case cvname::Label:
          // The first name of a kind takes the id, and its names in other languages reuse it.
          if (!v.FeatUiLabelNameId) v.FeatUiLabelNameId = aIds.Next();
          id = v.FeatUiLabelNameId;
          break;
        case cvname::Tooltip:
          if (!v.FeatUiTooltipNameId) v.FeatUiTooltipNameId = aIds.Next();
          id = v.FeatUiTooltipNameId;
          break;
        case cvname::SampleText:
          if (!v.SampleTextNameId) v.SampleTextNameId = aIds.Next();
          id = v.SampleTextNameId;
          break;
        default:
          // This continues the loop over the names, not just the switch, so no record is written
          // for the name.
          if (name.NameID < cvname::FirstParameter) continue;  // no kind of ours
          if (!v.FirstParamUiLabelNamedId) {
            v.NumberOfNamedParameters = Checked16(parameters, "number of named parameters");
            v.FirstParamUiLabelNamedId = aIds.Block(parameters);
          }
          // With the block starting at 300, kind 102 gets id 302, the reverse of the mapping in
          // ProcessNaming.
          id = uint16_t(v.FirstParamUiLabelNamedId + name.NameID - cvname::FirstParameter);
          break;
      }
      SetName(aNameTable, name, id);
    }
    TMemoryStream table;
    WriteUInt16BE(table, 0);
    // The order must match LoadFeatureParamsFromStream, which reads these fields back by position,
    // then the count and the 24-bit characters.
    for (uint16_t value : {v.FeatUiLabelNameId, v.FeatUiTooltipNameId, v.SampleTextNameId,
                           v.NumberOfNamedParameters, v.FirstParamUiLabelNamedId})
      WriteUInt16BE(table, value);
    WriteUInt16BE(table, Checked16(v.Characters.Count(), "character count"));
    for (int32_t c : v.Characters) WriteUInt24BE(table, uint32_t(c));
    SetFeatureParams(aFeatures, tag, table);
  }
}

void TFeatureParamCharacterVariants::LoadFromStream(TStream& aStream) {
  // The stream has no count or index: the variants follow one another, empty ones too. A change of
  // VariantCount would therefore make existing projects unreadable.
  for (const auto& item : fItems) item->LoadFromStream(aStream);
}

void TFeatureParamCharacterVariants::SaveToStream(TStream& aStream) const {
  for (const auto& item : fItems) item->SaveToStream(aStream);
}

// ---------------------------------------------------------------------------

void TFeatureParams::AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures) {
  // One allocator for the three groups keeps them from sharing ids, and the order of the calls
  // decides which group gets the lowest ones.
  TNameIdAllocator ids(aNameTable);
  fCharacterVariants.AddToName(aNameTable, aFeatures, ids);
  // With a design size of 0, the FeatureParams bytes of existing size features are left as they
  // are.
  if (fOpticalSize.IncludesContent()) fOpticalSize.AddToName(aNameTable, aFeatures, ids);
  fStylisticSets.AddToName(aNameTable, aFeatures, ids);
}

bool TFeatureParams::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  // Id 0 means no name in the variants' fields, so it would match the unused label, tooltip and
  // sample text of every variant.
  if (aNameID == 0) return false;
  // The results are stored first because a chained || would stop at the first match, and the same
  // name id may belong to more than one group.
  const bool a = fCharacterVariants.ProcessNaming(aLanguageID, aNameID, aNameString);
  const bool b = fOpticalSize.ProcessNaming(aLanguageID, aNameID, aNameString);
  const bool c = fStylisticSets.ProcessNaming(aLanguageID, aNameID, aNameString);
  return a || b || c;
}

void TFeatureParams::Assign(const TFeatureParams& aSource) {
  fCharacterVariants.Assign(aSource.fCharacterVariants);
  fOpticalSize.Assign(aSource.fOpticalSize);
  fStylisticSets.Assign(aSource.fStylisticSets);
}

void TFeatureParams::Clear() {
  fCharacterVariants.Clear();
  fOpticalSize.Clear();
  fStylisticSets.Clear();
}

void TFeatureParams::LoadFromProjectStream(TStream& aStream) {
  Clear();
  // The three parts have no markers between them, so their order must be the one
  // SaveToProjectStream writes.
  fOpticalSize.LoadFromStream(aStream);
  fStylisticSets.LoadFromStream(aStream);
  fCharacterVariants.LoadFromStream(aStream);
}

void TFeatureParams::LoadFromProjectStreamQM13(TStream& aStream, int32_t) {
  // In this format one byte precedes each part; it is read only to step over it.
  ReadUInt8(aStream);
  fOpticalSize.LoadFromStream(aStream);
  ReadUInt8(aStream);
  fStylisticSets.LoadFromStream(aStream);
  ReadUInt8(aStream);
  aStream.RequireRemaining(2, "character variant marker");
  // The variants are read only behind this marker. With another value they are left alone, and the
  // two bytes are consumed all the same.
  if (ReadUInt16BE(aStream) == 1244) fCharacterVariants.LoadFromStream(aStream);
}

void TFeatureParams::SaveToProjectStream(TStream& aStream) const {
  fOpticalSize.SaveToStream(aStream);
  fStylisticSets.SaveToStream(aStream);
  fCharacterVariants.SaveToStream(aStream);
}

// ---------------------------------------------------------------------------

TFeatureParam::TFeatureParam(TOpenTypeFeatureSet* aFeatureSet, const QString& aName)
    : TAbstractFeatureSetObject(aFeatureSet) {
  fName = aName;
}

// Objects of a type set earlier are not released, so going back to that type finds its content
// again. FeatureParamType tells which one counts, not which pointers are set.
void TFeatureParam::SetFeatureParamType(TFeatureParamType aType) {
  fType = aType;
  switch (aType) {
    case TFeatureParamType::fptsize:
      if (!fOpticalSize) fOpticalSize = std::make_unique<TFeatureParamOpticalSize>();
      break;
    case TFeatureParamType::fptsset:
      if (!fStylisticSet) fStylisticSet = std::make_unique<TNameInfoList>();
      break;
    case TFeatureParamType::fptcvar:
      if (!fCharacterVariant) fCharacterVariant = std::make_unique<TCharacterVariant>();
      break;
    case TFeatureParamType::fptUnknown:
      break;
  }
}

TFeatureParam* TFeatureParamList::AddFeatureParam(TOpenTypeFeatureSet* aFeatureSet, const QString& aName) {
  fItems.push_back(std::make_unique<TFeatureParam>(aFeatureSet, aName));
  // The list owns the object. It is held by pointer, so the result stays valid when the vector
  // grows.
  return fItems.back().get();
}

TFeatureParam* TFeatureParamList::FindByName(const QString& aName) const {
  // AddFeatureParam accepts a name twice, so the search runs from the end and the later block
  // hides the earlier.
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
    if ((*it)->Name() == aName) return it->get();
  return nullptr;
}

}  // namespace qm
