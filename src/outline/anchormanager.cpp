/*
 * Reads the older anchor block and turns it into the font's anchor classes and glyph anchors. The
 * manager checks the version, loads the class table straight into the font's class list, and then
 * lets the entry list read its records, which refer to those classes by number. Entries are only a
 * staging area: they are collected first, then handed to the glyph anchors and dropped. They point
 * to glyphs and classes without owning them.
 */
#include "outline/anchormanager.h"

#include <QDebug>

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

void WarnWithoutParent(const TAnchorClassManagerEntries* aParent) {
  // A debug report only: the entry is usable without its list.
  if (!aParent) qWarning("Parent MUST be assigned!");
}

}  // namespace

// ---------------------------------------------------------------------------
// TAnchorClassManagerEntry

TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph,
                                                   bool aMark, TAnchorClass* aClass)
    : fGlyph(aGlyph), fMark(aMark), fParent(aParent), fClass(aClass) {
  WarnWithoutParent(aParent);
}

TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph,
                                                   bool aMark, int16_t aX, int16_t aY, TAnchorClass* aClass)
    : TAnchorClassManagerEntry(aParent, aGlyph, aMark, aClass) {
  TOTGPOSAnchor* anchor = fAnchors.Add();
  anchor->XCoord = aX;
  anchor->YCoord = aY;
}

// Only the coordinates are taken from aAnchor; its other fields are not carried over.
TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph,
                                                   bool aMark, const TOTGPOSAnchor* aAnchor, TAnchorClass* aClass)
    : TAnchorClassManagerEntry(aParent, aGlyph, aMark, aAnchor ? aAnchor->XCoord : int16_t(0),
                               aAnchor ? aAnchor->YCoord : int16_t(0), aClass) {}

// aListForm matters only for version 1, which has two anchor layouts; version 2 has a single one.
void TAnchorClassManagerEntry::LoadFromStreamQM13(TStream& aStream, uint32_t aVersion, bool aListForm) {
  if (aVersion == 2) {
    LoadFromStreamQM13V2(aStream);
    return;
  }
  if (aVersion != 1) RaiseError(QStringLiteral("Unsupported anchor format %.8x"), {aVersion});
  if (aListForm) {
    fAnchors.LoadFromStreamLegacyV2(aStream);
  } else {
    fAnchors.Clear();
    fAnchors.LoadFromStreamLegacyV1(aStream);
  }
}

void TAnchorClassManagerEntry::LoadFromStreamQM13V2(TStream& aStream) { fAnchors.LoadFromStream(aStream); }

bool TAnchorClassManagerEntry::Empty() const { return !fAnchors.ContainsExistingAnchors(); }

void TAnchorClassManagerEntry::DeleteAnchor(int32_t aAnchorIndex) {
  CheckListIndex(aAnchorIndex, fAnchors.Count());
  fAnchors.DeleteAnchor(aAnchorIndex);
}

void TAnchorClassManagerEntry::LockAnchors(bool aLock) { fAnchors.LockAnchors(aLock); }

// Runs from the end so that a run of inherited anchors at the tail is deleted one by one, each
// being the last in its turn. An inherited anchor with others behind it is only marked NULL, which
// keeps their indexes. With four anchors, of which 1 and 3 are inherited, 3 is deleted, 1 becomes
// NULL and three slots remain.
void TAnchorClassManagerEntry::RemoveInheritedAnchors() {
  for (int32_t i = fAnchors.Count() - 1; i >= 0; --i) {
    TOTGPOSAnchor* anchor = fAnchors.Item(i);
    if (!anchor->WasInherited()) continue;
    if (i == fAnchors.Count() - 1)
      fAnchors.Delete(i);
    else
      anchor->IsNULL = true;
  }
}

// ---------------------------------------------------------------------------
// TAnchorClassManagerEntries

TAnchorClassManagerEntry* TAnchorClassManagerEntries::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

// Takes ownership and makes this list the parent, whatever parent the entry was built with. The
// returned pointer survives growth of the vector, since entries are allocated one by one, and ends
// when the entry is erased.
TAnchorClassManagerEntry* TAnchorClassManagerEntries::Add(std::unique_ptr<TAnchorClassManagerEntry> aEntry) {
  aEntry->fParent = this;
  fItems.push_back(std::move(aEntry));
  return fItems.back().get();
}

// Glyph and class are compared by address, not by name; the first match wins.
TAnchorClassManagerEntry* TAnchorClassManagerEntries::FindEntry(const TGlyphCore* aGlyph, bool aMark,
                                                                const TAnchorClass* aClass) const {
  for (const auto& e : fItems)
    if (e->fGlyph == aGlyph && e->fMark == aMark && e->fClass == aClass) return e.get();
  return nullptr;
}

void TAnchorClassManagerEntries::DeleteEntry(const TGlyphCore* aGlyph, bool aMark, const TAnchorClass* aClass) {
  for (auto it = fItems.begin(); it != fItems.end(); ++it)
    if ((*it)->fGlyph == aGlyph && (*it)->fMark == aMark && (*it)->fClass == aClass) {
      fItems.erase(it);
      // Erasing invalidates the iterator, so the loop must end here; a second entry with the same
      // key would stay.
      return;
    }
}

// Frees every entry of the class but not the class itself.
void TAnchorClassManagerEntries::DeleteClassReferences(const TAnchorClass* aClass) {
  std::erase_if(fItems, [aClass](const auto& e) { return e->fClass == aClass; });
}

void TAnchorClassManagerEntries::RebuildIds() {
  for (size_t i = 0; i < fItems.size(); ++i) fItems[i]->fId = int32_t(i);
}

void TAnchorClassManagerEntries::ClearReferences() {
  for (auto& e : fItems) e->ClearReferences();
}

// The font's class list must be loaded before this call, since each entry names its class by
// number.
void TAnchorClassManagerEntries::LoadFromStreamQM13(TStream& aStream, uint32_t aVersion) {
  TGlyphAnchors& anchors = fParent->GlyphAnchors();
  TAnchorClassList& classes = anchors.Classes();
  TFontCore* font = anchors.FontContainer();
  if (!font) RaiseError(QStringLiteral("Anchors read without a font"));
  auto glyphAt = [font](int32_t aIndex) {
    CheckListIndex(aIndex, font->Count());
    return font->Items(aIndex);
  };
  // Entries may be left from an earlier load that ended in an error.
  Clear();
  const int32_t count = ReadInt32(aStream);
  // An entry takes at least a glyph index, one anchor, a class and flags.
  if (count > 0) aStream.RequireRemaining(int64_t(count) * 14, "anchor entries");
  for (int32_t i = 0; i < count; ++i) {
    TGlyphCore* glyph = nullptr;
    bool listForm = false;
    if (aVersion == 1) {
      const int32_t first = ReadInt32(aStream);
      // In version 1 the first number is either the glyph index itself or -2, which announces the
      // list form and is followed by the index.
      listForm = first == -2;
      glyph = glyphAt(listForm ? ReadInt32(aStream) : first);
    } else {
      glyph = glyphAt(ReadInt32(aStream));
    }
    // Side and class follow the anchors in the stream, so the entry starts with placeholders that
    // are filled in below.
    auto entry = std::make_unique<TAnchorClassManagerEntry>(this, glyph, false, nullptr);
    entry->LoadFromStreamQM13(aStream, aVersion, listForm);
    const int32_t classNumber = ReadInt32(aStream);
    if (classNumber == 0) {
      entry->fClass = &classes.EntryExitClass();
    } else {
      // Number 0 is the entry/exit class, so number 3 means list index 2. The subtraction is done
      // in 64 bits because the lowest 32-bit value would overflow; negative numbers then fail the
      // index check.
      CheckListIndex(int64_t(classNumber) - 1, classes.Count());
      entry->fClass = classes.Items(classNumber - 1);
    }
    // Only the lowest bit counts: flags of 5 give a mark entry, flags of 4 do not.
    entry->fMark = (ReadInt32(aStream) & 1) != 0;
    Add(std::move(entry));
  }
  for (const auto& entry : fItems) {
    TOTGPOSAnchorList& target = anchors.ForceAnchors(entry->fGlyph, entry->fClass, entry->fMark, nullptr);
    // Only an empty list is filled, so anchors from an earlier entry, or already present before
    // the load, are kept.
    if (target.Count() == 0) target.Assign(entry->fAnchors);
  }
  // The anchors have been handed over, so the list is empty again after a successful load.
  Clear();
}

// ---------------------------------------------------------------------------
// TAnchorManager

TAnchorManager::TAnchorManager(TGlyphAnchors& aGlyphAnchors)
    : fGlyphAnchors(aGlyphAnchors), fEntries(std::make_unique<TAnchorClassManagerEntries>(this)) {}

TAnchorManager::~TAnchorManager() = default;

// The classes must come first, as the entries look them up by number. Loading them clears the
// font's named classes, so pointers to classes that list owned must not be used afterwards.
void TAnchorManager::LoadFromStream(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  if (version != 1 && version != 2) RaiseError(QStringLiteral("Unsupported anchor format %.8x"), {uint32_t(version)});
  fGlyphAnchors.Classes().LoadFromStreamQM13(aStream);
  fEntries->LoadFromStreamQM13(aStream, uint32_t(version));
}

}  // namespace qm
