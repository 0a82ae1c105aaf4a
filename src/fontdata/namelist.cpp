/*
 * Keeps name strings as a tree: TNameList owns platforms, a platform owns languages, and a
 * language owns fields of name ID and text. Calls at the top find the branch and pass the rest
 * down. Setting a string creates missing branches, looking one up reports a miss by null or false,
 * and deleting a missing one raises. Where duplicates exist, lookups search from the back, so the
 * last one added counts. ForceNameString builds on this to share one ID between equal names.
 */
#include "fontdata/namelist.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "fontdata/namedatatypes.h"
#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

// Platform 1 numbers languages in its own way, with 0 for English, so Windows IDs such as 1033 do
// not apply there.
constexpr uint16_t kMacLanguage = 0;

[[noreturn]] void RaiseNotFound() { RaiseFontException(QStringLiteral("Name string not found!")); }

template <class T>
void DeleteAt(std::vector<std::unique_ptr<T>>& aItems, int aIndex) {
  // The check must come first, since erasing at an index outside the vector is undefined.
  CheckListIndex(aIndex, static_cast<int64_t>(aItems.size()));
  aItems.erase(aItems.begin() + aIndex);
}

}  // namespace

// ---------------------------------------------------------------------------
// TNameField, TNameLanguageList, TNamePlatformList

void TNameField::SetNameString(const QString& aText) {
  // The text ends at its first null character: "Bold", a null and "x" are stored as "Bold", and a
  // text that starts with a null becomes empty.
  const qsizetype zero = aText.indexOf(QChar(0));
  fNameString = zero < 0 ? aText : aText.left(zero);
}

TNameField* TNameLanguageList::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fFields[static_cast<size_t>(aIndex)].get();
}

void TNameLanguageList::Delete(int aIndex) { DeleteAt(fFields, aIndex); }

// SetNameString goes through this lookup too, so a text that was just set is the one read back
// even if the ID occurs twice.
TNameField* TNameLanguageList::GetField(uint16_t aNameID) const {
  for (auto it = fFields.rbegin(); it != fFields.rend(); ++it)
    if ((*it)->NameID == aNameID) return it->get();
  return nullptr;
}

void TNameLanguageList::SetNameString(uint16_t aNameID, const QString& aNameString) {
  if (TNameField* field = GetField(aNameID))
    field->SetNameString(aNameString);
  else
    fFields.push_back(std::make_unique<TNameField>(aNameID, aNameString));
}

// True with an empty text means the field exists and is empty. On false aNameString keeps its old
// value.
bool TNameLanguageList::GetNameString(uint16_t aNameID, QString& aNameString) const {
  const TNameField* field = GetField(aNameID);
  if (!field) return false;
  aNameString = field->NameString();
  return true;
}

// Removes one field, the last with the ID and so the one GetField returns. An earlier field with
// the same ID then becomes the visible one.
void TNameLanguageList::DeleteNameString(uint16_t aNameID) {
  for (int i = Count() - 1; i >= 0; --i)
    if (fFields[static_cast<size_t>(i)]->NameID == aNameID) {
      fFields.erase(fFields.begin() + i);
      return;
    }
  RaiseNotFound();
}

// Copies the fields only: LanguageID stays as it is, and the two platform arguments have no
// influence on the texts.
void TNameLanguageList::Assign(const TNameLanguageList& aSource, uint16_t, uint16_t) {
  if (&aSource == this) return;
  fFields.clear();
  for (const auto& f : aSource.fFields) fFields.push_back(std::make_unique<TNameField>(f->NameID, f->NameString()));
}

TNameLanguageList* TNamePlatformList::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fLanguages[static_cast<size_t>(aIndex)].get();
}

void TNamePlatformList::Delete(int aIndex) { DeleteAt(fLanguages, aIndex); }

// Matches by address, not by language ID. The list is destroyed with its removal, so aLanguageList
// must not be used afterwards; a list that is not held here changes nothing.
void TNamePlatformList::Remove(const TNameLanguageList* aLanguageList) {
  std::erase_if(fLanguages, [&](const auto& l) { return l.get() == aLanguageList; });
}

TNameLanguageList* TNamePlatformList::GetNameLanguageList(uint16_t aLanguageID) const {
  for (auto it = fLanguages.rbegin(); it != fLanguages.rend(); ++it)
    if ((*it)->LanguageID == aLanguageID) return it->get();
  return nullptr;
}

// Reusing the existing list keeps one list per language here, and its fields stay untouched.
TNameLanguageList* TNamePlatformList::AddLanguage(uint16_t aLanguageID) {
  if (TNameLanguageList* existing = GetNameLanguageList(aLanguageID)) return existing;
  fLanguages.push_back(std::make_unique<TNameLanguageList>(aLanguageID));
  return fLanguages.back().get();
}

void TNamePlatformList::SetNameStringEx(uint16_t aLanguageID, uint16_t aNameID, const QString& aNameString) {
  AddLanguage(aLanguageID)->SetNameString(aNameID, aNameString);
}

bool TNamePlatformList::GetNameStringEx(uint16_t aLanguageID, uint16_t aNameID, QString& aNameString) const {
  const TNameLanguageList* language = GetNameLanguageList(aLanguageID);
  return language && language->GetNameString(aNameID, aNameString);
}

// A language whose last field goes stays behind as an empty list until RemoveEmptyLanguageLists is
// called.
void TNamePlatformList::DeleteNameString(uint16_t aLanguageID, uint16_t aNameID) {
  TNameLanguageList* language = GetNameLanguageList(aLanguageID);
  if (!language) RaiseNotFound();
  language->DeleteNameString(aNameID);
}

bool TNamePlatformList::ContainsNameId(uint16_t aNameID) const {
  return std::any_of(fLanguages.begin(), fLanguages.end(), [&](const auto& l) { return l->ContainsNameId(aNameID); });
}

void TNamePlatformList::Assign(const TNamePlatformList& aSource) {
  if (&aSource == this) return;
  fLanguages.clear();
  // If the source holds a language twice, the second Assign replaces the fields of the first,
  // which is also the list the source's own lookup would return. This platform keeps its own
  // platform and encoding IDs.
  for (const auto& l : aSource.fLanguages)
    AddLanguage(l->LanguageID)->Assign(*l, aSource.PlatformID, PlatformID);
}

void TNamePlatformList::RemoveEmptyLanguageLists() {
  std::erase_if(fLanguages, [](const auto& l) { return l->Count() == 0; });
}

// ---------------------------------------------------------------------------
// TNameList

TNamePlatformList* TNameList::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fPlatforms[static_cast<size_t>(aIndex)].get();
}

// Appends without looking for the pair, so callers that want a single platform ask
// GetNamePlatformList first, as SetNameString does. The list owns the result, and the pointer
// stays valid while other platforms are added.
TNamePlatformList* TNameList::AddPlatform(uint16_t aPlatformID, uint16_t aEncodingID) {
  fPlatforms.push_back(std::make_unique<TNamePlatformList>(aPlatformID, aEncodingID));
  return fPlatforms.back().get();
}

// Removes only the platform that the lookup returns, the last of its pair. A missing pair is
// ignored here, whereas DeleteNameString raises.
void TNameList::DeletePlatform(uint16_t aPlatformID, uint16_t aEncodingID) {
  const TNamePlatformList* platform = GetNamePlatformList(aPlatformID, aEncodingID);
  if (platform) std::erase_if(fPlatforms, [&](const auto& p) { return p.get() == platform; });
}

TNamePlatformList* TNameList::GetNamePlatformList(int aPlatformID, int aEncodingID) const {
  // The IDs arrive as int, so a negative value can stand for no platform, and 65537 does not wrap
  // round to match platform 1.
  if (aPlatformID < 0 || aEncodingID < 0) return nullptr;
  for (auto it = fPlatforms.rbegin(); it != fPlatforms.rend(); ++it)
    if ((*it)->PlatformID == aPlatformID && (*it)->PlatformSpecificEncodingID == aEncodingID) return it->get();
  return nullptr;
}

void TNameList::SetNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID,
                              const QString& aNameString) {
  TNamePlatformList* platform = GetNamePlatformList(aPlatformID, aEncodingID);
  if (!platform) platform = AddPlatform(aPlatformID, aEncodingID);
  platform->SetNameStringEx(aLanguageID, aNameID, aNameString);
}

void TNameList::DeleteNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID) {
  TNamePlatformList* platform = GetNamePlatformList(aPlatformID, aEncodingID);
  if (!platform) RaiseNotFound();
  platform->DeleteNameString(aLanguageID, aNameID);
}

// Writes only to platforms that already exist and creates none. With 1033 "Bold" and 1031 "Fett",
// platform 1 gets "Bold" under language 0 and platform 3 gets both; IDs 18 and 20 skip platform 3.
// Languages missing from the list keep their old text.
void TNameList::FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t aNameID) {
  for (const auto& platform : fPlatforms) {
    if (platform->PlatformID == 1) {
      platform->SetNameStringEx(kMacLanguage, aNameID, aSingleNameList.DefaultName());
    } else if (platform->PlatformID == 3 && aNameID != 18 && aNameID != 20) {
      for (int i = 0; i < aSingleNameList.Count(); ++i) {
        const TSingleName* name = aSingleNameList.Get(i);
        platform->SetNameStringEx(static_cast<uint16_t>(name->Language), aNameID, name->Value);
      }
    }
  }
}

// Encoding 1 is preferred and encoding 0 is the fallback; the result is null when neither exists,
// which ForceNameString relies on.
TNamePlatformList* TNameList::GetWindowsPlatform() const {
  if (TNamePlatformList* p = GetNamePlatformList(3, 1)) return p;
  return GetNamePlatformList(3, 0);
}

namespace {
// Tells which existing IDs a caller may share. From the IDs 1, 2, 6 and 300, vniSubfamily accepts
// 2 and 300, vniPostScript 6 and 300, and vniFontSpecific only 300.
bool NameIdAllowed(uint16_t aNameID, TValidNameIds aValid) {
  switch (aValid) {
    case TValidNameIds::vniAll: return true;
    case TValidNameIds::vniFontSpecific: return aNameID >= 256;
    case TValidNameIds::vniSubfamily: return aNameID >= 256 || aNameID == 2 || aNameID == 17;
    case TValidNameIds::vniPostScript: return aNameID >= 256 || aNameID == 6;
  }
  return false;
}

// Every field of the ID, in every language, has an equal entry of its
// language in aNames, and there are as many such fields as entries.
bool SameNames(const TNamePlatformList& aPlatform, uint16_t aNameID, const TSingleNameList& aNames) {
  int fields = 0;
  for (int i = 0; i < aPlatform.Count(); ++i) {
    const TNameLanguageList* language = aPlatform.Get(i);
    for (int k = 0; k < language->Count(); ++k) {
      const TNameField* field = language->Get(k);
      if (field->NameID != aNameID) continue;
      const TSingleName* name = aNames.FindName(language->LanguageID);
      if (!name || name->Value != field->NameString()) return false;
      ++fields;
    }
  }
  // The count catches languages the platform lacks: a single matching field for 1033 against
  // entries for 1033 and 1031 gives 1 against 2, so no match.
  return fields == aNames.Count();
}
}  // namespace

// Only the Windows platform is compared; without one the names go straight to a new ID. A reused
// ID leaves the tree unchanged.
uint16_t TNameList::ForceNameString(const TSingleNameList& aNames, TValidNameIds aValidNameIds) {
  if (const TNamePlatformList* windows = GetWindowsPlatform()) {
    std::vector<uint16_t> ids;
    for (int i = 0; i < windows->Count(); ++i) {
      const TNameLanguageList* language = windows->Get(i);
      for (int k = 0; k < language->Count(); ++k) {
        const uint16_t id = language->Get(k)->NameID;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      }
    }
    // IDs are tried in the order they first appear in the platform, not by number, and the first
    // match wins.
    for (uint16_t id : ids)
      if (NameIdAllowed(id, aValidNameIds) && SameNames(*windows, id, aNames)) return id;
  }
  // The free ID is found before anything is written, so running out of IDs raises with the tree
  // unchanged.
  const uint16_t id = GetNextAvailableFontSpecificNameId();
  FromSingleNameList(aNames, id);
  return id;
}

// Takes the lowest ID from 256 up that no platform uses, gaps included: with 256, 257 and 259
// taken it returns 258. Nothing is reserved, so a second call returns the same ID until a name is
// stored under it.
uint16_t TNameList::GetNextAvailableFontSpecificNameId() const {
  // The counter is wider than the ID because a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (uint32_t id = 256; id <= 0xFFFF; ++id) {
    const bool used = std::any_of(fPlatforms.begin(), fPlatforms.end(),
                                  [&](const auto& p) { return p->ContainsNameId(static_cast<uint16_t>(id)); });
    if (!used) return static_cast<uint16_t>(id);
  }
  RaiseFontException(QStringLiteral("No free font-specific name ID is left."));
}

}  // namespace qm
