#pragma once
// The anchor block of older project files: a class table and one entry per
// glyph, class and side, turned into the font's anchor classes and glyph
// anchors.
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "outline/otlf.common.anchors.h"

namespace qm {

class TAnchorClass;
class TAnchorClassManagerEntries;
class TGlyphAnchors;
class TGlyphCore;

// One glyph's anchors of one class and side, as the older block stores them.
class TAnchorClassManagerEntry : public TObjectEx {
  QM_OBJECTEX(TAnchorClassManagerEntry, Exception)

 public:
  // An empty anchor list.
  TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph, bool aMark,
                           TAnchorClass* aClass);
  // One anchor at (aX, aY).
  TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph, bool aMark, int16_t aX,
                           int16_t aY, TAnchorClass* aClass);
  // One anchor at aAnchor's place, (0, 0) without one.
  TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphCore* aGlyph, bool aMark,
                           const TOTGPOSAnchor* aAnchor, TAnchorClass* aClass);

  TGlyphCore* Glyph() const { return fGlyph; }
  TOTGPOSAnchorList& Anchors() { return fAnchors; }
  const TOTGPOSAnchorList& Anchors() const { return fAnchors; }
  bool Mark() const { return fMark; }
  TAnchorClass* CClass() const { return fClass; }
  int32_t RefCount() const { return fRefCount; }
  int32_t Id() const { return fId; }

  // The entry forms after the glyph index: the version-1 single or list
  // anchors (aListForm), or the version-2 list with its NULL flags.
  void LoadFromStreamQM13(TStream& aStream, uint32_t aVersion, bool aListForm = false);
  void LoadFromStreamQM13V2(TStream& aStream);
  // No anchor present and valid.
  bool Empty() const;
  // The slot stays, empty; an index outside the list raises EListError.
  void DeleteAnchor(int32_t aAnchorIndex);
  void LockAnchors(bool aLock);
  // Inherited anchors go: the last one from the list, others become NULL.
  void RemoveInheritedAnchors();
  void Reference() { ++fRefCount; }
  void ClearReferences() { fRefCount = 0; }

 private:
  friend class TAnchorClassManagerEntries;
  TGlyphCore* fGlyph;
  TOTGPOSAnchorList fAnchors;
  bool fMark;
  TAnchorClassManagerEntries* fParent;
  int32_t fRefCount = 0;
  TAnchorClass* fClass;
  int32_t fId = 0;
};

class TAnchorManager;

class TAnchorClassManagerEntries : public TObjectEx {
  QM_OBJECTEX(TAnchorClassManagerEntries, Exception)

 public:
  explicit TAnchorClassManagerEntries(TAnchorManager* aParent) : fParent(aParent) {}

  TAnchorManager* Parent() const { return fParent; }
  int32_t Count() const { return int32_t(fItems.size()); }
  TAnchorClassManagerEntry* Items(int32_t aIndex) const;
  TAnchorClassManagerEntry* Add(std::unique_ptr<TAnchorClassManagerEntry> aEntry);
  void Clear() { fItems.clear(); }

  // Reads the entries of the block (after its class table) and hands their
  // anchors to the glyph anchors; of two entries for one glyph, class and
  // side the first one's anchors are kept. Every entry is read and checked
  // before any reaches the glyph anchors.
  void LoadFromStreamQM13(TStream& aStream, uint32_t aVersion);
  TAnchorClassManagerEntry* FindEntry(const TGlyphCore* aGlyph, bool aMark, const TAnchorClass* aClass) const;
  void DeleteEntry(const TGlyphCore* aGlyph, bool aMark, const TAnchorClass* aClass);
  void DeleteClassReferences(const TAnchorClass* aClass);
  void RebuildIds();
  void ClearReferences();

 private:
  TAnchorManager* fParent;
  std::vector<std::unique_ptr<TAnchorClassManagerEntry>> fItems;
};

class TAnchorManager : public TObjectEx {
  QM_OBJECTEX(TAnchorManager, Exception)

 public:
  // The anchors of the font that the block is read into.
  explicit TAnchorManager(TGlyphAnchors& aGlyphAnchors);
  ~TAnchorManager() override;

  TGlyphAnchors& GlyphAnchors() const { return fGlyphAnchors; }
  TAnchorClassManagerEntries& Entries() { return *fEntries; }

  // Version 1 or 2: the class table, then the entries.
  void LoadFromStream(TStream& aStream);

 private:
  TGlyphAnchors& fGlyphAnchors;
  std::unique_ptr<TAnchorClassManagerEntries> fEntries;
};

}  // namespace qm
