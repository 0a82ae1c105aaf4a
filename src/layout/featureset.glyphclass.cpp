/*
 * Keeps an ordered list of pointers to the document's glyphs, with a name and a source, and
 * answers questions about membership, equality and order. Edits change the glyph list first and
 * then call GlyphsChanged, which drops the position cache and tells the owning list that its index
 * entry for the class is out of date; renames go through NamesChanged in the same way. Two answers
 * are cached: whether a glyph repeats, and where each glyph first stands in a larger class.
 * Concurrent readers may fill these caches, but an edit must not run beside a reader. The streams
 * store glyphs by index, so loading resolves them again in the set's own font.
 */
#include "layout/featureset.glyphclass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.stripedguard.h"
#include "layout/featureset.document.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "outline/glyphcore.h"
#include "outline/glyphedits.h"

namespace qm {

struct TGlyphClass::TRareClass {
  // Null until SubClasses() is first called; a block made for the position map alone leaves it so.
  std::unique_ptr<TGlyphClassReferenceList> SubClasses;
  // Each glyph's first position plus one.
  TGlyphKeyMap<int32_t> Positions;
};

// Every class of a large font's layout counts: its size with the base's.
static_assert(sizeof(TGlyphClass) <= 112, "a glyph class takes one 112-byte slot");

// A new class belongs to no index: fIndexList stays null until a list files the class, so edits
// made before that notify no list.
TGlyphClass::TGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphClassSource aSource)
    : TAbstractFeatureSetObject(aFeatureSet), fSource(aSource) {}

// Called under the class's striped guard. The block, once made, stays until
// the class goes, so a reader that found it made may use it without the guard.
TGlyphClass::TRareClass& TGlyphClass::RareClass() const {
  // The sub-class list and the position map share this block, so a request for either one makes
  // room for both.
  if (!fRareClass) fRareClass = std::make_unique<TRareClass>();
  return *fRareClass;
}

// What a class makes on first use (its membership map, its sub-class list)
// is asked for by shaping, under its set's lock, and by the layout writers
// and other readers without it: the first reader makes it under the class's
// striped guard. Once made the list
// stays, so the reference is good after the guard is left.
TGlyphClassReferenceList& TGlyphClass::SubClasses() const {
  // RareClass() takes no lock itself and relies on this one. The guard is a plain std::mutex, so
  // nothing called under it may ask for the same class's guard again.
  const std::lock_guard<std::mutex> guard(StripedGuard(this));
  TRareClass& rare = RareClass();
  if (!rare.SubClasses) rare.SubClasses = std::make_unique<TGlyphClassReferenceList>(fFeatureSet);
  return *rare.SubClasses;
}

// Asks without creating: calling SubClasses() here would allocate a list for each class that is
// merely tested. The pointer is fetched under the guard and the count read after it, which works
// because a list once made is not replaced.
bool TGlyphClass::HasSubClasses() const {
  const TGlyphClassReferenceList* list = nullptr;
  {
    const std::lock_guard<std::mutex> guard(StripedGuard(this));
    if (fRareClass) list = fRareClass->SubClasses.get();
  }
  return list && list->Count() > 0;
}

// The owning list's index holds raw pointers to this class. ClassGone reads the filing fields kept
// in the class, so it has to run here, while the members are still alive.
TGlyphClass::~TGlyphClass() {
  if (fIndexList) fIndexList->ClassGone(this);
}

// Two name indexes depend on this. The set's serial makes lists that do not own their classes
// rebuild theirs, and ClassChanged marks the class for refiling in its owning list. The cast is
// needed because the list records the pending mark in the class.
void TGlyphClass::NamesChanged() const {
  if (fFeatureSet) fFeatureSet->ClassNamesChanged();
  if (fIndexList) fIndexList->ClassChanged(const_cast<TGlyphClass*>(this));
}

// Leaves fUniqueState alone, so a method whose edit may add or remove a repeated glyph must reset
// that state itself.
void TGlyphClass::GlyphsChanged() {
  // Edits never run beside readers; the flag is written as the readers read it.
  std::atomic_ref<bool>(fPositionsValid).store(false, std::memory_order_relaxed);
  // Empties the map but keeps the block, since the sub-class list in it must survive a glyph edit.
  if (fRareClass) fRareClass->Positions = TGlyphKeyMap<int32_t>();
  if (fIndexList) fIndexList->ClassChanged(this);
  LayoutEdited(FeatureSet());
}

// The source decides how the owning list files the class: a single-glyph class under its glyph,
// others under their content and name. A change of source therefore has to refile it even though
// no glyph moved.
void TGlyphClass::SetSource(TGlyphClassSource aSource) {
  if (aSource == fSource) return;
  fSource = aSource;
  if (fIndexList) fIndexList->ClassChanged(this);
  LayoutEdited(FeatureSet());  // single-glyph or class rule
  NamesChanged();
}

// Single-glyph classes are left out of the name indexes, so naming one needs no notice, and naming
// thousands of them leaves those indexes valid.
void TGlyphClass::SetName(const QString& aName) {
  fName = aName;
  if (!IsSingleClass()) NamesChanged();
}

void TGlyphClass::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignQM14(aSource);
  NamesChanged();
}

TFontCore* TGlyphClass::Font() const { return fFeatureSet ? fFeatureSet->FontContainer() : nullptr; }

// Throws before anything is changed, which lets the bulk loaders resolve a whole list first and
// replace the class's glyphs only when each id was good.
TGlyphCore* TGlyphClass::GlyphOfId(int32_t aGlyphId) const {
  TFontCore* font = Font();
  if (!DocumentValidGlyphId(font, aGlyphId))
    throw EInvalidGlyphId(
        QStringLiteral("Glyph id %1 is outside the font's %2 glyphs").arg(aGlyphId).arg(DocumentGlyphCount(font)));
  return DocumentGlyph(font, aGlyphId);
}

TGlyphCore* TGlyphClass::Glyph(int32_t aIndex) const {
  CheckListIndex(aIndex, GlyphCount());
  return fGlyphs.Values()[size_t(aIndex)];
}

// The primary glyph is simply the first in the current order, so sorting, or inserting at 0, may
// change it.
int32_t TGlyphClass::PrimaryGlyphIndex() const {
  return fGlyphs.IsEmpty() ? -1 : fGlyphs.Values().front()->GlyphIndex();
}

bool TGlyphClass::TryGetPrimaryGlyph(TGlyphCore*& aGlyph) const {
  aGlyph = fGlyphs.IsEmpty() ? nullptr : fGlyphs.Values().front();
  return aGlyph != nullptr;
}

// Looks at the source as well as the glyph: a user class that happens to hold just this glyph does
// not match.
bool TGlyphClass::Matches(const TGlyphCore* aGlyph) const {
  return aGlyph && IsSingleClass() && !fGlyphs.IsEmpty() && fGlyphs.Values().front() == aGlyph;
}

bool TGlyphClass::Matches(const TGlyphClass* aClass) const { return aClass && aClass->fGlyphs.Matches(fGlyphs); }

bool TGlyphClass::HoldsGlyph(const TGlyphCore* aGlyph) const { return IndexOfGlyph(aGlyph) >= 0; }

// Locks only to build the map. The flag is tested once without the guard and again under it, so of
// several readers arriving together one builds and the others find the work done.
int32_t TGlyphClass::IndexOfGlyph(const TGlyphCore* aGlyph) const {
  // Small classes are scanned; larger ones keep a map of their glyphs'
  // first positions until the next change.
  constexpr size_t kScanned = 6;
  // Six glyphs are still scanned; the seventh brings the map into use.
  if (size_t(fGlyphs.Count()) <= kScanned) {
    const auto it = std::find(fGlyphs.Values().begin(), fGlyphs.Values().end(), aGlyph);
    return it == fGlyphs.Values().end() ? -1 : int32_t(it - fGlyphs.Values().begin());
  }
  // The acquire pairs with the release store below: a reader that sees true also sees the finished
  // map.
  if (!std::atomic_ref<bool>(fPositionsValid).load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> guard(StripedGuard(this));
    if (!std::atomic_ref<bool>(fPositionsValid).load(std::memory_order_relaxed)) {
      TGlyphKeyMap<int32_t>& positions = RareClass().Positions;
      // Starts from an empty map, so a build cannot mix with entries left from before.
      positions = TGlyphKeyMap<int32_t>();
      for (int32_t i = 0; i < fGlyphs.Count(); ++i) {
        // Zero marks a glyph not met yet, hence the plus one. For the order A, B, A the first A
        // stores 1, B stores 2, and the second A finds 1 and leaves it; A is then reported at 1 -
        // 1 = 0.
        int32_t& position = positions[fGlyphs.Values()[size_t(i)]];
        if (position == 0) position = int32_t(i) + 1;
      }
      // Must come after the last entry is written, because readers that see the flag use the map
      // without the guard.
      std::atomic_ref<bool>(fPositionsValid).store(true, std::memory_order_release);
    }
  }
  // Made before the flag was set, and kept while it stays set.
  const int32_t* position = fRareClass->Positions.Find(aGlyph);
  return position ? *position - 1 : -1;
}

// A single-glyph class shows its glyph's name and a named class shows "@" before its own, the form
// GetClassByFullName takes apart again. A single-glyph class that is empty falls through to the
// "@" form.
QString TGlyphClass::GetDisplayName() const {
  if (IsSingleClass() && !fGlyphs.IsEmpty()) return fGlyphs.Values().front()->Name();
  return QLatin1Char('@') + fName;
}

void TGlyphClass::AssignContent(const TAbstractFeatureSetObject* aSource) { AssignContentByRef(aSource); }

// Copies the pointers, so both classes then refer to the same glyph objects. For a source
// belonging to another document use AssignByValue, which looks the glyphs up again by index.
void TGlyphClass::AssignContentByRef(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignContentByRef(aSource);
  // Sent before the type test as well, so the base part of the assignment is announced even when
  // the source is no glyph class.
  NamesChanged();
  const auto* source = dynamic_cast<const TGlyphClass*>(aSource);
  if (!source) return;
  fSource = source->fSource;
  fGlyphs = source->fGlyphs;
  // Read as readers of the source write it.
  fUniqueState = std::atomic_ref(const_cast<TClassUniqueState&>(source->fUniqueState)).load(std::memory_order_relaxed);
  GlyphsChanged();
  NamesChanged();
}

void TGlyphClass::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  NamesChanged();  // also when the read stops after the name
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  const uint8_t source = ReadUInt8(aStream);
  fSource = CheckedEnum<TGlyphClassSource>(source, QStringLiteral("glyph class source"));
  NamesChanged();
  // Each glyph takes four bytes, the size the count is checked against before room is reserved for
  // it.
  const int32_t count = ReadCheckedCount(aStream, 4, "glyph");
  fGlyphs.Clear();
  GlyphsChanged();  // also when a bad index stops the read
  fUniqueState = TClassUniqueState::cusUnknown;
  TFontCore* font = Font();
  const int32_t glyphCount = DocumentGlyphCount(font);
  fGlyphs.Values().reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    // Checked before the look-up. A bad index stops the read and leaves the glyphs added so far in
    // the class.
    CheckListIndex(index, glyphCount);
    fGlyphs.Add(DocumentGlyph(font, index));
  }
  GlyphsChanged();
}

// Base data, source byte, glyph count, then one index for each glyph: LoadFromProjectStreamQM13
// reads the same order, so the two must change together.
void TGlyphClass::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  WriteUInt8(aStream, uint8_t(fSource));
  WriteInt32(aStream, GlyphCount());
  for (TGlyphCore* glyph : fGlyphs) WriteInt32(aStream, glyph->GlyphIndex());
}

// Writes a zero count, then the entries, then puts the real count over the zero. For A, B, C with
// B pending, that is the count 1 followed by position 1 and B's glyph index. Run it before the
// glyphs are removed, as the positions refer to the full list.
void TGlyphClass::SaveToUndoStream(TStream& aStream) {
  const int64_t countPosition = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  for (int32_t i = 0; i < fGlyphs.Count(); ++i)
    if (fGlyphs.Values()[size_t(i)]->HasState(TGlyphContainerState::gsDeletePending)) {
      WriteInt32(aStream, int32_t(i));
      WriteInt32(aStream, fGlyphs.Values()[size_t(i)]->GlyphIndex());
      ++count;
    }
  const int32_t le = count;  // the stream is little-endian like the machine
  StreamWriteAt(aStream, &le, 4, countPosition);
}

// Entries were written in rising position, so inserting them in turn rebuilds the old order. With
// A, C left and the entries (1, B), (3, D), the list becomes A, B, C and then A, B, C, D.
void TGlyphClass::LoadFromUndoStream(TStream& aStream) {
  const int32_t count = ReadCheckedCount(aStream, 8, "undo entry");
  if (count == 0) return;
  fUniqueState = TClassUniqueState::cusUnknown;
  TFontCore* font = Font();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t position = ReadInt32(aStream);
    const int32_t glyphIndex = ReadInt32(aStream);
    // A position equal to the count is valid and appends, as D at 3 does in that example.
    if (position < 0 || position > GlyphCount())
      RaiseError(QStringLiteral("Undo/Redo data corrupted: Invalid glyphlist index"));
    if (glyphIndex < 0 || glyphIndex >= DocumentGlyphCount(font))
      RaiseError(QStringLiteral("Undo/Redo data corrupted: Invalid glyph index"));
    fGlyphs.Insert(position, DocumentGlyph(font, glyphIndex));
    // Called for each entry, so if a later one is corrupt the caches and the index already know of
    // the glyphs put back.
    GlyphsChanged();
  }
}

// Repeats are accepted here, so the uniqueness answer becomes unknown; AddUniqueByGlyph is the
// variant that refuses them.
void TGlyphClass::AddGlyph(TGlyphCore* aGlyph) {
  fGlyphs.Add(aGlyph);
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

void TGlyphClass::AddGlyphByID(int32_t aGlyphId) { AddGlyph(GlyphOfId(aGlyphId)); }

void TGlyphClass::AddGlyphByIDs(const std::vector<uint16_t>& aGlyphIds) {
  // Checked first, so a bad id leaves the class as it was.
  TGlyphList glyphs;
  glyphs.Values().reserve(aGlyphIds.size());
  for (uint16_t id : aGlyphIds) glyphs.Add(GlyphOfId(id));
  fGlyphs.Values().insert(fGlyphs.Values().end(), glyphs.Values().begin(), glyphs.Values().end());
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

void TGlyphClass::AddUniqueGlyphByID(int32_t aGlyphId) { AddUniqueByGlyph(GlyphOfId(aGlyphId)); }

void TGlyphClass::AddUniqueByGlyph(TGlyphCore* aGlyph) {
  // Adding a glyph the class does not hold keeps the uniqueness answer.
  if (HoldsGlyph(aGlyph)) return;
  fGlyphs.Add(aGlyph);
  GlyphsChanged();
}

void TGlyphClass::AddByClass(const TGlyphClass* aClass) {
  const TGlyphList glyphs = aClass->fGlyphs;  // aClass may be this class
  fGlyphs.Values().insert(fGlyphs.Values().end(), glyphs.Values().begin(), glyphs.Values().end());
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

// Adds each missing glyph once, in aClass's order: A, B with B, C, C gives A, B, C. No new repeat
// can arise and old ones stay, so the cached uniqueness answer still holds.
void TGlyphClass::AddUniqueByClass(const TGlyphClass* aClass) {
  std::unordered_set<const TGlyphCore*> held(fGlyphs.Values().begin(), fGlyphs.Values().end());
  const TGlyphList glyphs = aClass->fGlyphs;
  for (TGlyphCore* glyph : glyphs)
    if (held.insert(glyph).second) fGlyphs.Add(glyph);
  GlyphsChanged();
}

void TGlyphClass::InsertGlyph(int32_t aIndex, TGlyphCore* aGlyph) {
  // An index equal to the count is allowed and appends.
  if (aIndex < 0 || aIndex > GlyphCount()) RaiseListIndexError(aIndex);
  fGlyphs.Insert(aIndex, aGlyph);
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

void TGlyphClass::DeleteGlyph(int32_t aIndex) {
  CheckListIndex(aIndex, GlyphCount());
  fGlyphs.Delete(aIndex);
  // Removing one of two equal glyphs can make the class unique, so an earlier "no" cannot be kept.
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

void TGlyphClass::ClearGlyphs() {
  fGlyphs.Clear();
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

// Ids are resolved into a separate list, so one outside the font throws with the class still as it
// was.
void TGlyphClass::BuildFromCoverageTable(const TOpenTypeCoverageTable& aCoverage) {
  TGlyphList glyphs;
  glyphs.Values().reserve(size_t(aCoverage.Count()));
  for (uint16_t id : aCoverage.Items()) glyphs.Add(GlyphOfId(id));
  fGlyphs = std::move(glyphs);
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

// Maps glyphs by index: the source's glyph 36 becomes this font's glyph 36, whatever it is called.
// The source kind is not copied, so callers that need it set it themselves.
void TGlyphClass::AssignByValue(const TGlyphClass* aSource) {
  SetName(aSource->fName);
  TGlyphList glyphs;
  glyphs.Values().reserve(size_t(aSource->fGlyphs.Count()));
  for (TGlyphCore* glyph : aSource->fGlyphs) glyphs.Add(GlyphOfId(glyph->GlyphIndex()));
  fGlyphs = std::move(glyphs);
  fUniqueState = TClassUniqueState::cusUnknown;
  GlyphsChanged();
}

// Appends to aIds without clearing it, so a caller can gather several classes in one vector.
void TGlyphClass::GetGlyphIdList(std::vector<uint16_t>& aIds) const {
  for (TGlyphCore* glyph : fGlyphs) aIds.push_back(uint16_t(glyph->GlyphIndex()));
}

// Replaces what aGlyphs held, unlike GetGlyphIdList, which appends.
void TGlyphClass::GetRecursiveGlyphsList(TGlyphList& aGlyphs) const { aGlyphs = fGlyphs; }

void TGlyphClass::BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const {
  aCoverage.Clear();
  std::vector<uint16_t> ids;
  GetGlyphIdList(ids);
  // An OpenType coverage table lists its glyphs in rising order, and std::unique drops only
  // neighbours, so the sort must come first: 40, 12, 40 becomes 12, 40.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (uint16_t id : ids) aCoverage.Add(id);
}

// Compares glyph objects, not indexes, through a hash set, so the cost follows the sum of the two
// sizes. An empty class overlaps nothing.
bool TGlyphClass::OverlapsWith(const TGlyphClass* aClass) const {
  std::unordered_set<const TGlyphCore*> other(aClass->fGlyphs.Values().begin(), aClass->fGlyphs.Values().end());
  for (const TGlyphCore* glyph : fGlyphs)
    if (other.count(glyph)) return true;
  return false;
}

// Repeats do not matter: A, A is contained in A. An empty aClass is contained in any class.
bool TGlyphClass::Contains(const TGlyphClass* aClass) const {
  std::unordered_set<const TGlyphCore*> own(fGlyphs.Values().begin(), fGlyphs.Values().end());
  for (const TGlyphCore* glyph : aClass->fGlyphs)
    if (!own.count(glyph)) return false;
  return true;
}

bool TGlyphClass::GetIsUnique(QString& aText) {
  // Readers may ask beside each other: each finds the same answer, and the
  // cached one is read and written whole.
  std::atomic_ref<TClassUniqueState> state(fUniqueState);
  const TClassUniqueState known = state.load(std::memory_order_relaxed);
  // A cached "no" returns without touching aText, so the caller must not rely on a name being
  // there. An empty class counts as unique.
  if (known != TClassUniqueState::cusUnknown) return known == TClassUniqueState::cusYes;
  std::unordered_set<const TGlyphCore*> seen;
  for (const TGlyphCore* glyph : fGlyphs)
    if (!seen.insert(glyph).second) {
      state.store(TClassUniqueState::cusNo, std::memory_order_relaxed);
      aText = glyph->Name();
      return false;
    }
  state.store(TClassUniqueState::cusYes, std::memory_order_relaxed);
  return true;
}

// Keeps the first of each glyph in place: A, B, A, C, B becomes A, B, C. The result is unique by
// construction, so the answer is stored at once.
void TGlyphClass::RemoveDupes() {
  std::unordered_set<const TGlyphCore*> seen;
  TGlyphList kept;
  kept.Values().reserve(size_t(fGlyphs.Count()));
  for (TGlyphCore* glyph : fGlyphs)
    if (seen.insert(glyph).second) kept.Add(glyph);
  fGlyphs = std::move(kept);
  fUniqueState = TClassUniqueState::cusYes;
  GlyphsChanged();
}

// Equal code points fall back on the glyph index, so the result does not depend on the former
// order. Uniqueness survives a reordering, but positions and the order-dependent content key do
// not, hence GlyphsChanged.
void TGlyphClass::SortByCodePoint() {
  std::stable_sort(fGlyphs.Values().begin(), fGlyphs.Values().end(),
                   [](const TGlyphCore* a, const TGlyphCore* b) {
                     const int32_t ca = a->FirstCodePoint();
                     const int32_t cb = b->FirstCodePoint();
                     if (ca != cb) return ca < cb;
                     return a->GlyphIndex() < b->GlyphIndex();
                   });
  GlyphsChanged();
}

void TGlyphClass::SortByGlyphId() {
  std::stable_sort(
      fGlyphs.Values().begin(), fGlyphs.Values().end(),
      [](const TGlyphCore* a, const TGlyphCore* b) { return a->GlyphIndex() < b->GlyphIndex(); });
  GlyphsChanged();
}

// Covers the first aCount glyphs, or the whole class when aCount is larger, and returns how many
// were newly flagged. Of three glyphs with one flagged already, the result is 2.
int32_t TGlyphClass::MarkGlyphFlags(TGlyphContainerFlag aFlag, int32_t aCount) {
  int32_t changed = 0;
  const int32_t count = std::min(aCount, GlyphCount());
  for (int32_t i = 0; i < count; ++i) {
    TGlyphCore* glyph = fGlyphs.Values()[size_t(i)];
    if (glyph->HasFlag(aFlag)) continue;
    glyph->DoFlagChange(TGlyphContainerFlags{aFlag}, TGlyphContainerFlags{});
    ++changed;
  }
  return changed;
}

int32_t TGlyphClass::MarkGlyphFlagsAll(TGlyphContainerFlag aFlag) { return MarkGlyphFlags(aFlag, GlyphCount()); }

void TGlyphClass::SetOTTypeCalc(TGlyphOpenTypeType aType, int32_t aLigatureComponentCount) {
  NoteGlyphEdit();
  for (TGlyphCore* glyph : fGlyphs) {
    glyph->SetOTTypeCalc(aType);
    // The component count is only ever raised: 3 replaces 2, but a later 2 leaves the 3. The type,
    // in contrast, is overwritten at each call.
    if (glyph->LigaCompCountCalc() < aLigatureComponentCount) glyph->SetLigaCompCountCalc(aLigatureComponentCount);
  }
}

bool TGlyphClass::Deleting() const {
  for (const TGlyphCore* glyph : fGlyphs)
    if (glyph->HasState(TGlyphContainerState::gsDeletePending)) return true;
  return false;
}

// Only sets flags, so a fresh answer needs ClearFlags first. With three glyphs, one pending sets
// kgfHasGlyphsDeleting and three pending set both flags. An empty class gets neither.
void TGlyphClass::CalculateClassDeletionFlags() {
  int32_t pending = 0;
  for (const TGlyphCore* glyph : fGlyphs)
    if (glyph->HasState(TGlyphContainerState::gsDeletePending)) ++pending;
  if (pending > 0) fFlags.Include(TGlyphClassFlag::kgfHasGlyphsDeleting);
  if (pending > 0 && pending == GlyphCount()) fFlags.Include(TGlyphClassFlag::kgfMarkedForDeletion);
}

void TGlyphClass::RemoveDeletingGlyphs() {
  const size_t before = size_t(fGlyphs.Count());
  fGlyphs.Values().erase(std::remove_if(fGlyphs.Values().begin(), fGlyphs.Values().end(),
                                        [](const TGlyphCore* glyph) {
                                          return glyph->HasState(TGlyphContainerState::gsDeletePending);
                                        }),
                         fGlyphs.Values().end());
  if (size_t(fGlyphs.Count()) != before) {
    fUniqueState = TClassUniqueState::cusUnknown;
    GlyphsChanged();
  }
  // At least one glyph must survive. A class whose glyphs are all pending is meant to be freed
  // whole, as CleanClasses does with those flagged kgfMarkedForDeletion.
  Check(!fGlyphs.IsEmpty(), QStringLiteral("Cleanup caused a class to become empty!!!"));
}

// Mixes in each glyph's address, so the order counts and a key means something only within the
// running process; it must not be stored. Different lists can share a key, so a hit has to be
// confirmed with Matches.
uint64_t GlyphListContentKey(const TGlyphList& aGlyphs) {
  uint64_t key = 0xcbf29ce484222325ull ^ uint64_t(aGlyphs.Count());
  for (const TGlyphCore* glyph : aGlyphs) {
    key ^= uint64_t(reinterpret_cast<uintptr_t>(glyph));
    key *= 0x100000001b3ull;
    key ^= key >> 29;
  }
  return key;
}

}  // namespace qm
