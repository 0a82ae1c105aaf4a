/*
 * Implements the scripts, language systems and features of an OpenType feature set, together with
 * their lists, naming, copying and project storage. A script owns its language systems and keeps
 * the default one apart from the list; a language system refers to features of the set's feature
 * list, and each feature refers to lookups. Because those references are plain pointers, copying
 * maps them by position and the project stream stores them as indexes, so the features must be in
 * place before the scripts are copied or loaded. Counting and removal calls travel the same path,
 * from script list to script to language system.
 */
#include "layout/featureset.scripts.h"

#include <algorithm>
#include <unordered_set>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.uniquenames.h"

namespace qm {

namespace {

// Compares without regard to ASCII case, so "Kern1" counts as present when the list holds "kern1".
bool ContainsName(const QStringList& aNames, const QString& aName) {
  const QString key = LowerAscii(aName);
  for (const QString& name : aNames)
    if (LowerAscii(name) == key) return true;
  return false;
}

// Runs of digits compare by value, the rest by character; ties by an
// ordinal comparison.
int NaturalCompare(const QString& a, const QString& b) {
  int i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      // Leading zeros are skipped, so that the number of remaining digits reflects the size of the
      // value.
      int si = i, sj = j;
      while (si < a.size() && a[si] == u'0') ++si;
      while (sj < b.size() && b[sj] == u'0') ++sj;
      int ei = si, ej = sj;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // More digits mean a larger number: "kern2" comes before "kern10", one digit against two.
      // Comparing lengths also avoids converting long runs, which could overflow.
      if (ei - si != ej - sj) return (ei - si) < (ej - sj) ? -1 : 1;
      for (int k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      // Equal values may have runs of different length, as in "a01" and "a1", so each index moves
      // to the end of its own run.
      i = ei;
      j = ej;
      continue;
    }
    // Letters compare without case here; a difference in case alone is left to the final
    // comparison.
    const QChar ca = a[i].toLower(), cb = b[j].toLower();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // Everything up to the end of the shorter text was equal, so the one with text left over sorts
  // later.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Separates names that are equal by value, such as "a01" and "a1", so 0 is returned only for
  // identical strings and sorting gives a repeatable order.
  return a.compare(b);
}

// Feature, language and script tags all pass through this pair, so the two must stay in step for
// projects to load again.
void WriteTagBytes(TStream& aStream, uint32_t aSignature) { WriteUInt32(aStream, aSignature); }
uint32_t ReadTagBytes(TStream& aStream) { return ReadUInt32(aStream); }

}  // namespace

// ---------------------------------------------------------------------------
// Feature

TOpenTypeFeature::TOpenTypeFeature(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureTagRec aTag)
    : TAbstractFeatureSetObject(aFeatureSet),
      fTag(aTag),
      fFeatureParams(std::make_unique<TMemoryStream>()),
      fLookups(std::make_unique<TFeatureSetLookupReferenceList>(aFeatureSet)) {}

TOpenTypeFeature::~TOpenTypeFeature() = default;

// An unnamed feature shows the description of its tag instead, so the text in front of the
// brackets does not depend on a name being set.
QString TOpenTypeFeature::GetDisplayName() const {
  const QString name = fName.isEmpty() ? FeatureTagDescription(fTag) : fName;
  return name + QStringLiteral(" (") + FeatureTagToString(fTag) + u')';
}

QString TOpenTypeFeature::GetDisplayNameEx() const {
  QString text = fName + QStringLiteral(" (") + FeatureTagToString(fTag) + u')';
  // The note is only as current as the reference counters, which the set has to refresh
  // beforehand.
  if (fRefCount == 0) text += QStringLiteral(" <- not used!");
  return text;
}

void TOpenTypeFeature::AssignContent(const TAbstractFeatureSetObject* aSource) {
  // The cast is to a reference, so a source of another type throws std::bad_cast before anything
  // is changed.
  const auto& source = dynamic_cast<const TOpenTypeFeature&>(*aSource);
  TAbstractFeatureSetObject::AssignContent(aSource);
  fTag = source.fTag;
  // The tag was written straight to the field, so the edit is reported here.
  LayoutEdited(FeatureSet());
  fFeatureParams->SetBytes(source.fFeatureParams->Bytes());
  // Rewinds the copy, so that the next reader starts at the first parameter byte.
  fFeatureParams->SetPosition(0);
  fLookups->Assign(*source.fLookups);
}

void TOpenTypeFeature::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  fTag.Signature = ReadTagBytes(aStream);
  LayoutEdited(FeatureSet());
  fLookups->LoadFromProjectStream(aStream, aVersion);
  // Streams older than version 9 end the feature after its lookups; reading a size there would
  // consume bytes of the next object.
  if (aVersion >= 9) {
    // Remembered before the read, so that the error names the position of the size field itself.
    const int64_t at = aStream.Position();
    const int32_t size = ReadInt32BE(aStream);
    if (size < 0) throw EReadError(QStringLiteral("Negative feature parameter size %1 at position %2").arg(size).arg(at));
    if (size > 0) {
      // Checked before Clear, so the old parameters are not dropped ahead of the check on the new
      // length.
      aStream.RequireRemaining(size, "feature parameters");
      fFeatureParams->Clear();
      fFeatureParams->CopyFrom(aStream, size);
      fFeatureParams->SetPosition(0);
    }
  }
}

void TOpenTypeFeature::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  WriteTagBytes(aStream, fTag.Signature);
  fLookups->SaveToProjectStream(aStream);
  const QByteArray& params = fFeatureParams->Bytes();
  // The size is written even when it is zero, because the loader expects the field from version 9
  // on.
  WriteInt32BE(aStream, int32_t(params.size()));
  if (!params.isEmpty()) aStream.WriteBuffer(params.constData(), params.size());
}

// Lookups compare as sorted pointers, so their order does not matter but repeats do: 1, 1, 2 does
// not match 1, 2, 2. Pointers only agree within one feature set. Names play no part, which lets
// OptimizeDuplicateFeatures fold differently named features.
bool TOpenTypeFeature::Matches(const TOpenTypeFeature* aFeature) const {
  if (!aFeature || aFeature->fTag != fTag || aFeature->fLookups->Count() != fLookups->Count()) return false;
  std::vector<TAbstractFeatureSetLookup*> mine = fLookups->List(), theirs = aFeature->fLookups->List();
  std::sort(mine.begin(), mine.end());
  std::sort(theirs.begin(), theirs.end());
  return mine == theirs;
}

void TOpenTypeFeature::ReferenceLookups(bool aIncludeRev) {
  fLookups->ReferenceItems();
  fLookups->ReferenceLookups(aIncludeRev);
}

// ---------------------------------------------------------------------------
// Feature references

TOpenTypeFeature* TOpenTypeFeatureReferenceList::FindByTag(TOpenTypeFeatureTagRec aTag) const {
  // Several features may share a tag; the first in reference order is returned, or null if there
  // is none.
  for (TOpenTypeFeature* feature : fItems)
    if (feature->Tag() == aTag) return feature;
  return nullptr;
}

TOpenTypeFeature* TOpenTypeFeatureReferenceList::FindByName(const QString& aName) const {
  for (TOpenTypeFeature* feature : fItems)
    if (feature->Name() == aName) return feature;
  return nullptr;
}

void TOpenTypeFeatureReferenceList::AddFeaturesByTagByRef(const TFeatureSetObjectList<TOpenTypeFeature>& aFeatures,
                                                          TOpenTypeFeatureTagRec aTag) {
  // Takes every feature with the tag, in the order of the source list.
  for (TOpenTypeFeature* feature : aFeatures.List())
    if (feature->Tag() == aTag) Add(feature);
}

void TOpenTypeFeatureReferenceList::Assign(const TOpenTypeFeatureReferenceList& aSource) {
  // The targets are collected before Clear, so the references are not lost if a look-up fails or
  // if the source is this same list.
  std::vector<TOpenTypeFeature*> features;
  features.reserve(aSource.List().size());
  const TOpenTypeFeatureList& own = fFeatureSet->Features();
  // The source's id is used as a position in this set's own feature list. Both sets must hold
  // corresponding features in the same order, which TOpenTypeFeatureList::Assign provides.
  for (const TOpenTypeFeature* source : aSource.List()) features.push_back(own.Items(source->Id234()));
  Clear();
  fItems.reserve(features.size());
  for (TOpenTypeFeature* feature : features) Add(feature);
}

void TOpenTypeFeatureReferenceList::ReferenceLookups(bool aIncludeRev) {
  // Iterates over a copy, so the walk stays valid if the reference list changes during the calls.
  for (TOpenTypeFeature* feature : std::vector<TOpenTypeFeature*>(fItems)) feature->ReferenceLookups(aIncludeRev);
}

void TOpenTypeFeatureReferenceList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  for (TOpenTypeFeature* feature : fItems) feature->RemoveLookup(aLookup);
}

void TOpenTypeFeatureReferenceList::LoadFromProjectStream(TStream& aStream, int32_t) {
  Clear();
  // Each reference takes 4 bytes, the single index read in the loop.
  const int32_t count = ReadCheckedCount(aStream, 4, "feature reference");
  const TOpenTypeFeatureList& features = fFeatureSet->Features();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    // The index refers to the features already loaded, so a damaged index is reported here before
    // it can be used to reach into the list.
    if (!features.ValidIndex(index))
      fFeatureSet->RaiseError(QStringLiteral("Kerning feature index out of bounds (%d)"), {index});
    Add(features.Items(index));
  }
}

// ---------------------------------------------------------------------------
// Language system

TOpenTypeFeatureLanguage::TOpenTypeFeatureLanguage(TOpenTypeFeatureSet* aFeatureSet,
                                                   TOpenTypeFeatureLanguageList* aParent, TOpenTypeLanguageTag aTag)
    : TAbstractFeatureSetObject(aFeatureSet),
      fFeatures(std::make_unique<TOpenTypeFeatureReferenceList>(aFeatureSet)),
      fTag(aTag),
      fParent(aParent) {}

TOpenTypeFeatureLanguage::~TOpenTypeFeatureLanguage() = default;

QString TOpenTypeFeatureLanguage::GetDisplayName() const {
  // The default language system has a fixed name and shows no tag.
  if (IsDefault()) return QStringLiteral("Default");
  return LanguageTagDescription(fTag) + QStringLiteral(" (") + LanguageTagToString(fTag) + u')';
}

void TOpenTypeFeatureLanguage::AssignContent(const TAbstractFeatureSetObject* aSource) {
  const auto& source = dynamic_cast<const TOpenTypeFeatureLanguage&>(*aSource);
  TAbstractFeatureSetObject::AssignContent(aSource);
  fTag = source.fTag;
  LayoutEdited(FeatureSet());
  // Must come before the required feature is mapped, because the test below looks it up among
  // these references.
  fFeatures->Assign(*source.fFeatures);
  fRequiredFeature = nullptr;
  if (source.fRequiredFeature) {
    // The required feature is one of the source's references: map it by id.
    const TOpenTypeFeatureList& own = fFeatureSet->Features();
    if (own.ValidIndex(source.fRequiredFeature->Id234())) fRequiredFeature = own.Items(source.fRequiredFeature->Id234());
    // Keeps the rule that a required feature is also one of the language's references; otherwise
    // there is none.
    if (fRequiredFeature && !fFeatures->Contains(fRequiredFeature)) fRequiredFeature = nullptr;
  }
}

void TOpenTypeFeatureLanguage::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  fTag.Signature = ReadTagBytes(aStream);
  LayoutEdited(FeatureSet());
  fRequiredFeature = nullptr;
  // Resolves stored indexes against the set's feature list, which therefore has to be loaded by
  // now.
  fFeatures->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureLanguage::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  WriteTagBytes(aStream, fTag.Signature);
  fFeatures->SaveToProjectStream(aStream);
}

// Drops one reference only. If the feature is listed twice, one entry remains, and it also stays
// the required feature until the last entry is gone.
void TOpenTypeFeatureLanguage::RemoveFeature(TOpenTypeFeature* aFeature) {
  const int32_t index = fFeatures->IndexOf(aFeature);
  if (index >= 0) fFeatures->Extract(index);
  if (fRequiredFeature == aFeature && !fFeatures->Contains(aFeature)) fRequiredFeature = nullptr;
}

// Drops every reference, unlike RemoveFeature, so the required feature can be cleared without
// looking for leftovers.
void TOpenTypeFeatureLanguage::DeleteFeature(TOpenTypeFeature* aFeature) {
  fFeatures->RemoveAll(aFeature);
  if (fRequiredFeature == aFeature) fRequiredFeature = nullptr;
}

// ---------------------------------------------------------------------------
// Language list

TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::FindByTag(TOpenTypeLanguageTag aTag) const {
  for (TOpenTypeFeatureLanguage* language : fItems)
    if (language->Tag() == aTag) return language;
  return nullptr;
}

// Returns the existing language system or adds a new one, so repeated calls with one tag do not
// create duplicates. The list keeps ownership of the result.
TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::ForceByEnum(TOpenTypeLanguageTag aTag) {
  if (TOpenTypeFeatureLanguage* language = FindByEnum(aTag)) return language;
  auto* language = new TOpenTypeFeatureLanguage(fFeatureSet, this, aTag);
  Add(language);
  return language;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureLanguageList::FindByDisplayName(const QString& aName) const {
  for (TOpenTypeFeatureLanguage* language : fItems)
    if (language->GetDisplayName() == aName) return language;
  return nullptr;
}

void TOpenTypeFeatureLanguageList::Assign(const TOpenTypeFeatureLanguageList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TOpenTypeFeatureLanguage* source : aSource.List()) {
    auto* language = new TOpenTypeFeatureLanguage(fFeatureSet, this, source->Tag());
    // Added before its content is copied, so the list already holds the object if the copy throws.
    Add(language);
    language->Assign(source);
  }
}

void TOpenTypeFeatureLanguageList::DeleteEmptyLanguages() {
  // Walks down because Delete shifts the later items.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Empty()) Delete(i);
}

void TOpenTypeFeatureLanguageList::ReferenceFeatures() {
  for (TOpenTypeFeatureLanguage* language : fItems) language->ReferenceFeatures();
}

void TOpenTypeFeatureLanguageList::ReferenceLookups(bool aIncludeRev) {
  for (TOpenTypeFeatureLanguage* language : fItems) language->ReferenceLookups(aIncludeRev);
}

void TOpenTypeFeatureLanguageList::RemoveFeature(TOpenTypeFeature* aFeature) {
  for (TOpenTypeFeatureLanguage* language : fItems) language->RemoveFeature(aFeature);
}

void TOpenTypeFeatureLanguageList::SortByName() {
  Sort([](const TOpenTypeFeatureLanguage* a, const TOpenTypeFeatureLanguage* b) {
    // Sorts by the key of the tag and not by the displayed description.
    return a->Tag().SortKey() < b->Tag().SortKey();
  });
}

void TOpenTypeFeatureLanguageList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  // A language system takes at least its two texts, its tag and its count.
  const int32_t count = ReadCheckedCount(aStream, 16, "language system");
  for (int32_t i = 0; i < count; ++i) {
    // The default tag is only a placeholder until the stored one is read.
    auto* language = new TOpenTypeFeatureLanguage(fFeatureSet, this, DefaultLanguageTag);
    Add(language);
    language->LoadFromProjectStreamQM13(aStream, aVersion);
  }
}

// ---------------------------------------------------------------------------
// Script

TOpenTypeFeatureScript::TOpenTypeFeatureScript(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeScriptTag aTag)
    : TAbstractFeatureSetObject(aFeatureSet),
      fLanguages(std::make_unique<TOpenTypeFeatureLanguageList>(aFeatureSet, this)),
      fTag(aTag) {}

TOpenTypeFeatureScript::~TOpenTypeFeatureScript() {
  // The default language was given the list as its parent, so it is destroyed before the list.
  fDefaultLanguage.reset();
  fLanguages.reset();
}

QString TOpenTypeFeatureScript::GetDisplayName() const {
  return ScriptNameOfTag(fTag) + QStringLiteral(" (") + ScriptTagText(fTag) + u')';
}

// Reads exactly what SaveToProjectStreamQM14 writes: tag, flags, the default language if there is
// one, then the others. Neither side calls the base class, so a script's stored form begins
// directly with its tag.
void TOpenTypeFeatureScript::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  Clear();
  fTag.Signature = ReadTagBytes(aStream);
  LayoutEdited(FeatureSet());
  const int32_t flags = ReadInt32(aStream);
  // Bit 0 tells that a default language follows. It has to be read first, since its data stands
  // before the list in the stream.
  if (flags & 1) AddLanguage(DefaultLanguageTag)->LoadFromProjectStreamQM13(aStream, aVersion);
  fLanguages->LoadFromProjectStream(aStream, aVersion);
}

void TOpenTypeFeatureScript::SaveToProjectStreamQM14(TStream& aStream) {
  WriteTagBytes(aStream, fTag.Signature);
  WriteInt32(aStream, fDefaultLanguage ? 1 : 0);
  if (fDefaultLanguage) fDefaultLanguage->SaveToProjectStreamQM14(aStream);
  fLanguages->SaveToProjectStream(aStream);
}

// Removes the languages but leaves the tag, so callers that want another tag set it themselves.
void TOpenTypeFeatureScript::Clear() {
  fLanguages->Clear();
  fDefaultLanguage.reset();
  LayoutEdited(FeatureSet());
}

// Adds without looking for an existing language of the same tag; ForceLanguage is the call that
// checks first. The script keeps ownership of the returned object.
TOpenTypeFeatureLanguage* TOpenTypeFeatureScript::AddLanguage(TOpenTypeLanguageTag aTag) {
  auto* language = new TOpenTypeFeatureLanguage(fFeatureSet, fLanguages.get(), aTag);
  // The default language system lives in its own slot and never enters the list, which is why
  // look-ups have to treat its tag separately.
  if (aTag.IsDefault())
    SetDefaultLanguage(language);
  else
    fLanguages->Add(language);
  return language;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureScript::ForceLanguage(TOpenTypeLanguageTag aTag) {
  if (!aTag.IsDefault()) return fLanguages->ForceByEnum(aTag);
  // The slot is checked first, since AddLanguage would replace a default language that is already
  // there.
  return fDefaultLanguage ? fDefaultLanguage.get() : AddLanguage(aTag);
}

bool TOpenTypeFeatureScript::ContainsLanguage(TOpenTypeLanguageTag aTag) const {
  return aTag.IsDefault() ? fDefaultLanguage != nullptr : fLanguages->FindByEnum(aTag) != nullptr;
}

bool TOpenTypeFeatureScript::ContainsFeature(const TOpenTypeFeature* aFeature) const {
  bool found = false;
  // The callback cannot stop the walk, but once found is true the remaining languages are not
  // searched.
  ForEachLanguage([&](TOpenTypeFeatureLanguage* l) { found = found || l->ContainsFeature(aFeature); });
  return found;
}

void TOpenTypeFeatureScript::AssignScript(const TOpenTypeFeatureScript& aSource) {
  Clear();
  SetTag(aSource.fTag);
  fListedIn = aSource.fListedIn;
  fLanguages->Assign(*aSource.fLanguages);
  // The default language is not part of the list copied above, so it is recreated in its slot, and
  // only if the source has one.
  if (aSource.fDefaultLanguage) AddLanguage(DefaultLanguageTag)->Assign(aSource.fDefaultLanguage.get());
}

void TOpenTypeFeatureScript::DeleteEmptyLanguages() {
  // The list's own clean-up does not see the default slot, so it is emptied here.
  if (fDefaultLanguage && fDefaultLanguage->Empty()) SetDefaultLanguage(nullptr);
  fLanguages->DeleteEmptyLanguages();
}

void TOpenTypeFeatureScript::ReferenceFeatures() {
  ForEachLanguage([](TOpenTypeFeatureLanguage* l) { l->ReferenceFeatures(); });
}

void TOpenTypeFeatureScript::ReferenceLookups(bool aIncludeRev) {
  ForEachLanguage([aIncludeRev](TOpenTypeFeatureLanguage* l) { l->ReferenceLookups(aIncludeRev); });
}

// Takes one reference from each language system, whereas DeleteFeature below takes all of them.
void TOpenTypeFeatureScript::RemoveFeature(TOpenTypeFeature* aFeature) {
  ForEachLanguage([aFeature](TOpenTypeFeatureLanguage* l) { l->RemoveFeature(aFeature); });
}

void TOpenTypeFeatureScript::DeleteFeature(TOpenTypeFeature* aFeature) {
  ForEachLanguage([aFeature](TOpenTypeFeatureLanguage* l) { l->DeleteFeature(aFeature); });
}

void TOpenTypeFeatureScript::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  ForEachLanguage([aLookup](TOpenTypeFeatureLanguage* l) { l->RemoveLookup(aLookup); });
}

// ---------------------------------------------------------------------------
// Script list

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::FindByTag(TOpenTypeScriptTag aTag) const {
  for (TOpenTypeFeatureScript* script : fItems)
    if (script->Tag() == aTag) return script;
  return nullptr;
}

TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::FindByDisplayName(const QString& aName) const {
  for (TOpenTypeFeatureScript* script : fItems)
    if (script->GetDisplayName() == aName) return script;
  return nullptr;
}

// Finds or creates, so a tag asked for twice gives the same script both times.
TOpenTypeFeatureScript* TOpenTypeFeatureScriptList::ForceByEnum(TOpenTypeScriptTag aTag) {
  if (TOpenTypeFeatureScript* script = FindByEnum(aTag)) return script;
  auto* script = new TOpenTypeFeatureScript(fFeatureSet, aTag);
  Add(script);
  return script;
}

void TOpenTypeFeatureScriptList::Assign(const TOpenTypeFeatureScriptList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TOpenTypeFeatureScript* source : aSource.List()) {
    auto* script = new TOpenTypeFeatureScript(fFeatureSet, source->Tag());
    Add(script);
    // Copies languages whose features are mapped by position, so this set's feature list must have
    // been assigned before its scripts.
    script->AssignScript(*source);
  }
  // Renumbers the items once all are in place, because ids are used as positions elsewhere.
  RebuildIds();
}

// Belongs before DeleteEmptyScripts: a script holding nothing but empty languages may count as
// empty only after this call.
void TOpenTypeFeatureScriptList::DeleteEmptyLanguages() {
  for (TOpenTypeFeatureScript* script : fItems) script->DeleteEmptyLanguages();
}

void TOpenTypeFeatureScriptList::DeleteEmptyScripts() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Empty()) Delete(i);
}

void TOpenTypeFeatureScriptList::ReferenceFeatures() {
  for (TOpenTypeFeatureScript* script : fItems) script->ReferenceFeatures();
}

void TOpenTypeFeatureScriptList::ReferenceLookups() {
  for (TOpenTypeFeatureScript* script : fItems) script->ReferenceLookups(true);
}

void TOpenTypeFeatureScriptList::RemoveFeature(TOpenTypeFeature* aFeature) {
  for (TOpenTypeFeatureScript* script : fItems) script->RemoveFeature(aFeature);
}

void TOpenTypeFeatureScriptList::SortByName() {
  Sort([](const TOpenTypeFeatureScript* a, const TOpenTypeFeatureScript* b) {
    // Borrows the sort key of feature tags by wrapping the script's signature, so scripts and
    // features are ordered by the same rule.
    return TOpenTypeFeatureTagRec{a->Tag().Signature}.SortKey() < TOpenTypeFeatureTagRec{b->Tag().Signature}.SortKey();
  });
}

void TOpenTypeFeatureScriptList::SortScriptLanguagesByName() {
  for (TOpenTypeFeatureScript* script : fItems) script->Languages().SortByName();
}

void TOpenTypeFeatureScriptList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  // A script takes at least its tag, its flags and its language count.
  const int32_t count = ReadCheckedCount(aStream, 12, "script");
  for (int32_t i = 0; i < count; ++i) {
    // The zero tag is replaced as soon as the script reads its own.
    auto* script = new TOpenTypeFeatureScript(fFeatureSet, TOpenTypeScriptTag{0});
    Add(script);
    script->LoadFromProjectStreamQM13(aStream, aVersion);
  }
}

// ---------------------------------------------------------------------------
// Feature list

TOpenTypeFeature* TOpenTypeFeatureList::FindByName(const QString& aName) const {
  for (TOpenTypeFeature* feature : fItems)
    if (feature->Name() == aName) return feature;
  return nullptr;
}

TOpenTypeFeature* TOpenTypeFeatureList::FindByTag(TOpenTypeFeatureTagRec aTag) const {
  for (TOpenTypeFeature* feature : fItems)
    if (feature->Tag() == aTag) return feature;
  return nullptr;
}

bool TOpenTypeFeatureList::HasUniqueName(const TOpenTypeFeature* aFeature) const {
  // Surrounding blanks and ASCII case are ignored, so " Kern" and "kern" clash. A name that is
  // empty after trimming is never unique.
  const QString name = LowerAscii(Trim(aFeature->Name()));
  if (name.isEmpty()) return false;
  for (const TOpenTypeFeature* other : fItems)
    if (other != aFeature && LowerAscii(Trim(other->Name())) == name) return false;
  return true;
}

bool TOpenTypeFeatureList::IncludesLookup(const TAbstractFeatureSetLookup* aLookup) const {
  for (const TOpenTypeFeature* feature : fItems)
    if (feature->Lookups().Contains(aLookup)) return true;
  return false;
}

void TOpenTypeFeatureList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  for (TOpenTypeFeature* feature : fItems) feature->RemoveLookup(aLookup);
}

namespace {

// What a number follows in a numbered name: a base ending in a digit takes
// "_" first.
QString NumberedBase(const QString& aBase) {
  // Keeps the added number apart from the base: "ss01" gives "ss01_1", where "ss011" would read as
  // another number. The upper bound limits this to ASCII digits, since isDigit accepts other
  // scripts' digits too.
  if (!aBase.isEmpty() && aBase.back().isDigit() && aBase.back().unicode() <= '9') return aBase + u'_';
  return aBase;
}

// aName when it is free (and no number is forced), else aBase with the first
// free number from aStart; aTaken answers whether a name is in use.
template <typename TTaken>
QString UniqueName(const TTaken& aTaken, const QString& aName, const QString& aBase, int32_t aStart,
                   bool aForceNumber) {
  // A free name is returned as it is. If "kern" is taken, base "kern" and start 1 give "kern1", or
  // "kern2" if that is in use as well.
  if (!aName.isEmpty() && !aTaken(aName) && !aForceNumber) return aName;
  const QString base = NumberedBase(aBase);
  // Needs no upper limit, because a finite list of names leaves some number free.
  for (int32_t n = aStart;; ++n) {
    const QString candidate = base + QString::number(n);
    if (!aTaken(candidate)) return candidate;
  }
}

}  // namespace

QString TOpenTypeFeatureList::MakeUniqueName(const QStringList& aNames, const QString& aName, const QString& aBase,
                                             int32_t aStart, bool aForceNumber) {
  // Every candidate walks the whole list, which suits single requests; CreatePrettyNames uses a
  // hash set for the same question.
  return UniqueName([&aNames](const QString& aCandidate) { return ContainsName(aNames, aCandidate); }, aName, aBase,
                    aStart, aForceNumber);
}

void TOpenTypeFeatureList::ForceUniqueName(TOpenTypeFeature* aFeature) {
  // MakeUniqueName over the other features' names, in one pass over them.
  const QString name = aFeature->Name();
  const QString own = LowerAscii(name);
  const QString base = NumberedBase(FeatureTagShortName(aFeature->Tag()));
  TFreeNumber numbers(LowerAscii(base));
  // An empty name never counts as free, so an unnamed feature always gets a numbered one.
  bool ownFree = !name.isEmpty();
  for (const TOpenTypeFeature* other : fItems) {
    // The feature's own name must not count as taken, or it would be renamed on every call.
    if (other == aFeature) continue;
    if (ownFree && EqualsLowerAscii(other->Name(), own)) ownFree = false;
    numbers.Add(other->Name());
  }
  // Keeps the present name when no other feature has it; otherwise the pass above has already
  // found the number to append.
  aFeature->SetName(ownFree ? name : base + QString::number(numbers.First()));
}

TOpenTypeFeatureList::TNamer::TNamer(TOpenTypeFeatureList& aList) : fList(aList) {}

// Serves runs that append and name many features: the table of names is carried from call to call,
// so the list need not be read again for each feature.
void TOpenTypeFeatureList::TNamer::ForceUniqueName(TOpenTypeFeature* aFeature) {
  // A feature the table knows already is named by the list's own pass.
  if (!ReadAppendedNames(fList, fRead, aFeature, fNames, [](const QString& aName) { return LowerAscii(aName); }))
    return fList.ForceUniqueName(aFeature);
  const QString name = aFeature->Name();
  if (name.isEmpty() || fNames.Taken(LowerAscii(name))) {
    const QString base = NumberedBase(FeatureTagShortName(aFeature->Tag()));
    aFeature->SetName(base + QString::number(fNames.FirstFree(LowerAscii(base))));
  } else {
    aFeature->SetName(name);
  }
  // Records the name as the feature now holds it, so the next call sees it as taken.
  fNames.Add(LowerAscii(aFeature->Name()));
}

void TOpenTypeFeatureList::CreatePrettyNames(bool aForce) {
  TFeatureNamingCounter perTag;
  // Tags are counted in a pass of their own, because the first feature of a tag must already know
  // whether others follow. Three forced features with the short name "kern" become "kern1",
  // "kern2" and "kern3", while a lone one stays "kern".
  for (const TOpenTypeFeature* feature : fItems) perTag.IncGetCount(feature->Tag());
  // The names given so far in their ASCII lower case, as ContainsName
  // compares them: a font's hundreds of features (one per script and
  // language system) asked the whole list, lowering each name, for every
  // numbered candidate.
  std::unordered_set<QString> taken;
  // The set holds lower-cased names, so each candidate has to be lowered the same way before the
  // look-up.
  const auto isTaken = [&taken](const QString& aCandidate) { return taken.count(LowerAscii(aCandidate)) != 0; };
  for (TOpenTypeFeature* feature : fItems) {
    const QString shortName = FeatureTagShortName(feature->Tag());
    QString name;
    // Without force, only blank names are replaced here. Existing names go through the other
    // branch and change only if an earlier feature took the same name, so the first holder in the
    // list keeps it.
    if (aForce || Trim(feature->Name()).isEmpty())
      name = UniqueName(isTaken, shortName, shortName, 1, perTag.GetCount(feature->Tag()) > 1);
    else
      name = UniqueName(isTaken, feature->Name(), shortName, 1, false);
    feature->SetName(name);
    taken.insert(LowerAscii(name));
  }
}

void TOpenTypeFeatureList::ForceValidNames() {
  // Correcting names can make two of them equal, so uniqueness is restored afterwards.
  for (TOpenTypeFeature* feature : fItems) feature->ForceValidName();
  CreatePrettyNames(false);
}

void TOpenTypeFeatureList::Assign(const TOpenTypeFeatureList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TOpenTypeFeature* source : aSource.List()) {
    auto* feature = new TOpenTypeFeature(fFeatureSet, source->Tag());
    Add(feature);
    feature->Assign(source);
  }
  // Language references are copied by feature id, so the ids must match the positions before any
  // script is assigned.
  RebuildIds();
}

void TOpenTypeFeatureList::SortByNaturalName() {
  // The comparison with 0 turns the three-way result into the "less than" that a sort needs.
  Sort([](const TOpenTypeFeature* a, const TOpenTypeFeature* b) { return NaturalCompare(a->Name(), b->Name()) < 0; });
}

void TOpenTypeFeatureList::SortByTag() {
  Sort([](const TOpenTypeFeature* a, const TOpenTypeFeature* b) { return a->Tag().SortKey() < b->Tag().SortKey(); });
}

void TOpenTypeFeatureList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  // A feature takes at least its two texts, its tag and its lookup count.
  const int32_t count = ReadCheckedCount(aStream, 16, "feature");
  for (int32_t i = 0; i < count; ++i) {
    auto* feature = new TOpenTypeFeature(fFeatureSet, TOpenTypeFeatureTagRec{0});
    // The list takes the feature before it is read, so a damaged stream does not leave it without
    // an owner.
    Add(feature);
    feature->LoadFromProjectStreamQM13(aStream, aVersion);
  }
}

}  // namespace qm
