#pragma once
// A named, ordered list of glyphs: every glyph a rule uses is held through a
// class, a lone glyph through a single-glyph class.
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.objects.h"
#include "outline/glyphreflist.h"

namespace qm {

class TGlyphCore;
class TGlyphClassList;
class TGlyphClassReferenceList;
class TOpenTypeCoverageTable;
class TFontCore;
enum class TGlyphContainerFlag : uint8_t;

enum class TGlyphClassSource : uint8_t { gcsUndefined, gcsAuto, gcsFont, gcsUser, gcsSingle, gcsGDEF, gcsSystem };
QM_ENUM_LAST(TGlyphClassSource, gcsSystem)

enum class TGlyphClassFlag : uint8_t { kgfMarkedForDeletion, kgfHasGlyphsDeleting, kgfMarkedForDeletionFull };
QM_ENUM_LAST(TGlyphClassFlag, kgfMarkedForDeletionFull)
using TGlyphClassFlags = TEnumSet<TGlyphClassFlag>;

enum class TClassUniqueState : uint8_t { cusUnknown, cusYes, cusNo };

// The class holds the document's glyph objects in its own order.
using TGlyphList = TGlyphCoreList;

// A hash of the glyph objects in their order: lists that Matches finds equal
// share it.
uint64_t GlyphListContentKey(const TGlyphList& aGlyphs);

class TGlyphClass : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TGlyphClass)

 public:
  TGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphClassSource aSource);
  ~TGlyphClass() override;

  TGlyphClassFlags Flags() const { return fFlags; }
  // Made on first use: most classes never name sub-classes.
  TGlyphClassReferenceList& SubClasses() const;
  bool HasSubClasses() const;
  TGlyphClassSource Source() const { return fSource; }
  void SetSource(TGlyphClassSource aSource);
  void SetName(const QString& aName) override;
  const TGlyphList& Glyphs() const { return fGlyphs; }
  int32_t GlyphCount() const { return fGlyphs.Count(); }
  TGlyphCore* Glyph(int32_t aIndex) const;
  // -1 for an empty class.
  int32_t PrimaryGlyphIndex() const;
  bool TryGetPrimaryGlyph(TGlyphCore*& aGlyph) const;
  bool IsSingleClass() const { return fSource == TGlyphClassSource::gcsSingle; }
  // A single-glyph class of that (non-nil) glyph.
  bool Matches(const TGlyphCore* aGlyph) const;
  // The same glyph objects in the same order.
  bool Matches(const TGlyphClass* aClass) const;
  bool HoldsGlyph(const TGlyphCore* aGlyph) const;
  // The first position of the glyph; -1 when the class lacks it.
  int32_t IndexOfGlyph(const TGlyphCore* aGlyph) const;

  QString GetDisplayName() const override;
  bool GetEmpty() const override { return fGlyphs.IsEmpty(); }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void AssignContentByRef(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  // The glyphs pending deletion with their positions.
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;

  // Glyph ids must name glyphs of the document: others raise EInvalidGlyphId.
  void AddGlyphByID(int32_t aGlyphId);
  void AddGlyphByIDs(const std::vector<uint16_t>& aGlyphIds);
  void AddUniqueGlyphByID(int32_t aGlyphId);
  void AddUniqueByGlyph(TGlyphCore* aGlyph);
  void AddGlyph(TGlyphCore* aGlyph);
  void AddByClass(const TGlyphClass* aClass);
  void AddUniqueByClass(const TGlyphClass* aClass);
  void InsertGlyph(int32_t aIndex, TGlyphCore* aGlyph);
  void DeleteGlyph(int32_t aIndex);
  void ClearGlyphs();
  void BuildFromCoverageTable(const TOpenTypeCoverageTable& aCoverage);
  // The name and the glyphs of the same indexes in this set's document.
  void AssignByValue(const TGlyphClass* aSource);

  void GetGlyphIdList(std::vector<uint16_t>& aIds) const;
  void GetRecursiveGlyphsList(TGlyphList& aGlyphs) const;
  // Sorted by glyph index, without duplicates.
  void BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const;
  bool OverlapsWith(const TGlyphClass* aClass) const;
  // Every glyph of aClass is one of this class's glyphs.
  bool Contains(const TGlyphClass* aClass) const;
  // No glyph twice; aText receives the first repeated glyph's name when the
  // answer is computed.
  bool GetIsUnique(QString& aText);
  void RemoveDupes();
  void SortByCodePoint();
  void SortByGlyphId();

  int32_t MarkGlyphFlags(TGlyphContainerFlag aFlag, int32_t aCount);
  int32_t MarkGlyphFlagsAll(TGlyphContainerFlag aFlag);
  void SetOTTypeCalc(TGlyphOpenTypeType aType, int32_t aLigatureComponentCount);
  bool Deleting() const;
  void CalculateClassDeletionFlags();
  void RemoveDeletingGlyphs();
  void IncludeFlag(TGlyphClassFlag aFlag) { fFlags.Include(aFlag); }
  void ClearFlags() { fFlags = TGlyphClassFlags{}; }

 private:
  friend class TGlyphClassList;

  // The class lists index names and sources; tell them of a change.
  void NamesChanged() const;
  // Every change of the glyph list ends here: it drops the membership cache
  // and tells the lookups' apply indexes and the indexing list.
  void GlyphsChanged();
  TFontCore* Font() const;
  TGlyphCore* GlyphOfId(int32_t aGlyphId) const;

  // What few classes need, made on first use under the class's striped
  // guard: the sub-class list and IndexOfGlyph's cache for larger classes.
  // A large font's layout is mostly single-glyph classes, which need neither.
  struct TRareClass;
  TRareClass& RareClass() const;

  // The one-byte members first: they share the word the base ends in.
  TGlyphClassFlags fFlags;
  TGlyphClassSource fSource;
  TClassUniqueState fUniqueState = TClassUniqueState::cusUnknown;
  mutable bool fPositionsValid = false;
  // How fIndexList filed this class, kept and read by that list alone.
  uint8_t fFiledKind = 0;
  bool fFiledPending = false;
  bool fFiledNamed = false;
  mutable std::unique_ptr<TRareClass> fRareClass;
  TGlyphList fGlyphs;  // not owned
  // The owning list whose index holds this class: told of every change of
  // the glyphs, the name or the source, and of the class's end.
  TGlyphClassList* fIndexList = nullptr;
  uint64_t fFiledKey = 0;
};

}  // namespace qm
