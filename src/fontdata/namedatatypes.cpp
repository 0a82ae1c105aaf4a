/*
 * Holds two kinds of name lists and moves them to and from a stream. TSingleNameList allows
 * several entries for one language: lookups take the first, DeleteName takes them all.
 * TNameInfoList merges equal pairs when names are added, but loading appends records as stored, so
 * duplicates can occur there too. Entries live on the heap, so a returned pointer outlasts growth
 * and sorting and ends with the removal of its entry. Loading empties the list first; if a read
 * then raises, the entries read so far remain.
 */
#include "fontdata/namedatatypes.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// A count read from a stream, checked against the smallest size its entries take.
int64_t CheckedCount(TStream& aStream, int64_t aCount, int64_t aEntrySize, const char* aWhat) {
  // A zero or negative count stands for an empty list. The product is formed in 64 bits: 1000
  // entries of 12 bytes ask for 12000 remaining bytes before the first entry is made.
  if (aCount <= 0) return 0;
  aStream.RequireRemaining(aCount * aEntrySize, aWhat);
  return aCount;
}
}  // namespace

// ---------------------------------------------------------------------------
// TSingleNameList

TSingleName* TSingleNameList::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

// Counts entries, not languages: two entries for 1031 count as 2.
int TSingleNameList::NonDefaultCount() const {
  return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& e) { return !e->IsDefault(); }));
}

TSingleName* TSingleNameList::AddName(int32_t aLanguage, const QString& aValue) {
  fItems.push_back(std::make_unique<TSingleName>(aLanguage, aValue));
  return fItems.back().get();
}

TSingleName* TSingleNameList::ForceName(int32_t aLanguage, const QString& aValue) {
  if (TSingleName* entry = FindName(aLanguage)) {
    entry->Value = aValue;
    return entry;
  }
  return AddName(aLanguage, aValue);
}

TSingleName* TSingleNameList::FindName(int32_t aLanguage) const {
  for (const auto& e : fItems)
    if (e->Language == aLanguage) return e.get();
  return nullptr;
}

// An empty result can mean a missing entry or an empty text; FindName tells the two apart.
QString TSingleNameList::NameByLanguage(int32_t aLanguage) const {
  const TSingleName* entry = FindName(aLanguage);
  return entry ? entry->Value : QString();
}

void TSingleNameList::DeleteName(int32_t aLanguage) {
  std::erase_if(fItems, [&](const auto& e) { return e->Language == aLanguage; });
}

void TSingleNameList::ClearEmpty() {
  std::erase_if(fItems, [](const auto& e) { return e->Value.isEmpty(); });
}

void TSingleNameList::ClearNonDefault() {
  std::erase_if(fItems, [](const auto& e) { return !e->IsDefault(); });
}

// Adds to what aLanguages already holds, so one list can gather the languages of several name
// lists.
void TSingleNameList::CollectLanguages(TIntegerList& aLanguages) const {
  for (const auto& e : fItems) aLanguages.AddUnique(e->Language);
}

void TSingleNameList::Assign(const TSingleNameList& aSource) {
  // Without this test the clear below would destroy the source before it is read. The copy
  // appends, so repeated languages are kept, unlike in TNameInfoList::Assign.
  if (&aSource == this) return;
  fItems.clear();
  for (const auto& e : aSource.fItems) AddName(e->Language, e->Value);
}

// The sort is stable, so entries of one language keep their order and FindName still returns the
// same one.
void TSingleNameList::SortByLanguage() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a->Language < b->Language; });
}

// Sorting makes insertion order irrelevant: 1033 "Bold", 1031 "Fett" equals 1031 "Fett", 1033
// "Bold". Entries that share a language must still follow in the same order. Both lists end up
// sorted even when the answer is false.
bool TSingleNameList::Same(TSingleNameList& aOther) {
  SortByLanguage();
  aOther.SortByLanguage();
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (fItems[i]->Language != aOther.fItems[i]->Language) return false;
    if (fItems[i]->Value != aOther.fItems[i]->Value) return false;
  }
  return true;
}

void TSingleNameList::SaveToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (const auto& e : fItems) {
    WriteUInt32(aStream, static_cast<uint32_t>(e->Language));
    WriteUnicodeString(aStream, e->Value);
  }
}

void TSingleNameList::LoadFromStream(TStream& aStream, bool aFromQM14Alfa) {
  fItems.clear();
  if (aFromQM14Alfa) {
    // An entry takes at least 12 bytes here: language, discarded value and text count, 4 bytes
    // each.
    const int64_t count = CheckedCount(aStream, ReadInt32(aStream), 12, "localised name entries");
    for (int64_t i = 0; i < count; ++i) {
      const int32_t language = ReadInt32(aStream);
      ReadInt32(aStream);  // a value the pre-release form carried and nothing uses
      AddName(language, ReadUnicodeString(aStream));
    }
    return;
  }
  // The smallest entry is 8 bytes, a language and the count of an empty text.
  const int64_t count = CheckedCount(aStream, ReadUInt32(aStream), 8, "localised name entries");
  for (int64_t i = 0; i < count; ++i) {
    // The cast restores the sign lost in saving: -1 is stored as 4294967295 and comes back as -1.
    const int32_t language = static_cast<int32_t>(ReadUInt32(aStream));
    AddName(language, ReadUnicodeString(aStream));
  }
}

// ---------------------------------------------------------------------------
// TNameInfoList

TNameInfo* TNameInfoList::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

TNameInfo* TNameInfoList::FindByLangName(int32_t aLanguageID, int32_t aNameID) const {
  for (const auto& e : fItems)
    if (e->LanguageID == aLanguageID && e->NameID == aNameID) return e.get();
  return nullptr;
}

// Unlike AddName in TSingleNameList, this does not add a second record for a pair that is already
// listed; it overwrites the first one found.
TNameInfo* TNameInfoList::AddName(int32_t aLanguageID, int32_t aNameID, const QString& aContent) {
  TNameInfo* record = FindByLangName(aLanguageID, aNameID);
  if (!record) {
    fItems.push_back(std::make_unique<TNameInfo>(aLanguageID, aNameID, aContent));
    return fItems.back().get();
  }
  record->LanguageID = aLanguageID;
  record->NameID = aNameID;
  record->NameString = aContent;
  return record;
}

TNameInfo* TNameInfoList::ForceName(int32_t aLanguageID, int32_t aNameID, const QString& aContent) {
  if (TNameInfo* record = FindByLangName(aLanguageID, aNameID)) {
    record->NameString = aContent;
    return record;
  }
  return AddName(aLanguageID, aNameID, aContent);
}

QString TNameInfoList::DefaultName(int32_t aNameID) const {
  const TNameInfo* record = FindByLangName(DefaultNameLanguage, aNameID);
  return record ? record->NameString : QString();
}

// Records under aNameID in languages that the list lacks stay as they are. If the list holds a
// language twice, the later text wins.
void TNameInfoList::AddNonDefault(const TSingleNameList& aSingleNameList, int32_t aNameID) {
  for (int i = 0; i < aSingleNameList.Count(); ++i) {
    const TSingleName* entry = aSingleNameList.Get(i);
    if (!entry->IsDefault()) ForceName(entry->Language, aNameID, entry->Value);
  }
}

void TNameInfoList::DeleteByLanguageName(int32_t aLanguageID, int32_t aNameID) {
  // Runs backwards so that an erase does not shift the indexes still to be visited, and goes on
  // after a hit because a loaded list may hold the pair twice.
  for (int i = Count() - 1; i >= 0; --i) {
    const TNameInfo& r = *fItems[static_cast<size_t>(i)];
    if (r.LanguageID == aLanguageID && r.NameID == aNameID) fItems.erase(fItems.begin() + i);
  }
}

void TNameInfoList::Assign(const TNameInfoList& aSource) {
  if (&aSource == this) return;
  fItems.clear();
  // A repeated pair keeps the place of its first record.
  for (const auto& e : aSource.fItems) AddName(e->LanguageID, e->NameID, e->NameString);
}

// Orders by name ID, then language: the language and name pairs (1033, 2), (1033, 1), (1031, 1)
// become (1031, 1), (1033, 1), (1033, 2). Equal pairs keep their order, so FindByLangName returns
// the same record as before.
void TNameInfoList::SortByNameId() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    if (a->NameID != b->NameID) return a->NameID < b->NameID;
    return a->LanguageID < b->LanguageID;
  });
}

// Apply this once to a text. "<Font Family> <Font Family Not Localized>" becomes "<Font Family
// Localized> <Font Family>", and a second pass would turn the new plain placeholder into the
// localised one as well.
QString UpdateNameTemplateTagsToV5(const QString& aText) {
  // The family and subfamily pairs change the same way: the plain placeholder
  // becomes the localised one, the "Not Localized" one becomes the plain one.
  // The order keeps a rewritten placeholder from being rewritten again.
  QString text = aText;
  text.replace(QLatin1String("<Font Family>"), QLatin1String("<Font Family Localized>"), Qt::CaseInsensitive);
  text.replace(QLatin1String("<Font Family Not Localized>"), QLatin1String("<Font Family>"), Qt::CaseInsensitive);
  text.replace(QLatin1String("<Font Subfamily>"), QLatin1String("<Font Subfamily Localized>"), Qt::CaseInsensitive);
  text.replace(QLatin1String("<Font Subfamily Not Localized>"), QLatin1String("<Font Subfamily>"),
               Qt::CaseInsensitive);
  return text;
}

void TNameInfoList::UpdateTagsToV5() {
  for (const auto& e : fItems) e->NameString = UpdateNameTemplateTagsToV5(e->NameString);
}

void TNameInfoList::SaveToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (const auto& e : fItems) {
    WriteInt32(aStream, e->LanguageID);
    WriteInt32(aStream, e->NameID);
    WriteUnicodeString(aStream, e->NameString);
  }
}

void TNameInfoList::LoadFromStream(TStream& aStream) {
  fItems.clear();
  const int64_t count = CheckedCount(aStream, ReadUInt32(aStream), 12, "name records");
  for (int64_t i = 0; i < count; ++i) {
    // Read into locals first: C++ does not fix the order in which call arguments are evaluated,
    // and the stream holds the language before the name ID.
    const int32_t language = ReadInt32(aStream);
    const int32_t nameId = ReadInt32(aStream);
    // Stored records are appended as they are, pairs not merged.
    fItems.push_back(std::make_unique<TNameInfo>(language, nameId, ReadUnicodeString(aStream)));
  }
}

}  // namespace qm
