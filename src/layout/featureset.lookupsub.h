#pragma once
// The base of every lookup subtable and a lookup's owning subtable list: the
// operations through which the feature set edits, references, checks,
// prepares, streams and applies rules, each with a neutral default, and the
// frame of a subtable's project stream.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "layout/featureset.lists.h"
#include "layout/featureset.objects.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAnchorClass;
class TFontMaster;
class TGlyphClass;
class TGlyphCore;
class TLookupList;
class TScriptSegment;
class TTableOptimizer;

// Bit 0: an extra-data block follows; bit 1: pair adjustment keeps format 1.
namespace lookupsubflag {
inline constexpr uint16_t HasExtraData = 0x0001;
inline constexpr uint16_t PairKeepFormat1 = 0x0002;
}  // namespace lookupsubflag

class TAbstractFeatureSetLookupSub : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TAbstractFeatureSetLookupSub)

 public:
  TAbstractFeatureSetLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
      : TAbstractFeatureSetObject(aFeatureSet), fParent(aParent) {}

  TAbstractFeatureSetLookup* Parent() const { return fParent; }
  uint16_t InternalFlags() const { return fInternalFlags; }
  void SetInternalFlags(uint16_t aFlags) { fInternalFlags = aFlags; }
  int32_t ItemCount() const { return GetItemCount(); }
  int32_t FullItemCount() const { return GetFullItemCount(); }
  bool IsGPOS() const;
  bool IsGSUB() const;

  // "Name (items/full items)", "Name (items)" or the name alone.
  QString GetDisplayName() const override;
  bool GetEmpty() const override { return true; }
  // The frame: name and comment, then (version 10 on) the internal flags and
  // a skipped extra-data block; the subtable's rules follow.
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

  virtual void ForceDefault(TFontMaster*) {}
  virtual void ForceIntersections() {}
  virtual void DeleteVarLayers() {}
  virtual void DeleteMaster(TFontMaster*) {}
  virtual void Reinterpolate(TFontMaster*) {}
  virtual void BreakClass(TGlyphClass* aClass) = 0;
  virtual void RemoveClass(TGlyphClass* aClass) = 0;
  virtual int32_t GetContextInputCount() const { return 1; }
  virtual int32_t GetItemCount() const { return 0; }
  virtual int32_t GetFullItemCount() const { return -1; }
  // Applies the rules at one glyph; true when a rule matched and applied.
  virtual bool ApplyAt(TScriptSegment*, int32_t, int32_t) { return false; }
  // The glyphs at which ApplyAt may apply, added to aGlyphs; false when the
  // kind cannot tell (any glyph). At any other glyph ApplyAt answers false
  // and leaves in the segment and its trace only what PassOver leaves, so
  // the run loop passes over it. The answer may change with the glyphs of
  // classes and with what moves the layout edit serial, and else only with
  // what StartKey adds.
  virtual bool StartGlyphs(std::vector<const TGlyphCore*>&) { return false; }
  virtual void StartKey(std::vector<uintptr_t>&) const {}
  virtual void PassOver(TScriptSegment*) {}
  // What PassOver takes of the trace's numbers short of a break point, with
  // the trace at this subtable: the context rules it counts as tried. 0 for
  // a kind whose PassOver leaves nothing; the run loop then need not ask it
  // where its trace call would change nothing.
  virtual int32_t PassOverNumbers() const { return 0; }
  virtual int32_t GetMaxContext() const { return 0; }
  // What automatic naming reads of a substitution: aVisit(produced glyph,
  // the glyphs it is produced from) for each glyph a rule produces, in rule
  // order; a glyph a rule's output holds twice is produced once, at its first
  // place.
  using TNamingSourceVisit = std::function<void(const TGlyphCore*, const std::vector<TGlyphCore*>&)>;
  virtual void ForEachNamingSource(const TNamingSourceVisit&) const {}
  virtual bool Matches(const TAbstractFeatureSetLookupSub*) const { return false; }
  // Subtables Matches finds equal share it, so equal ones are found by
  // hash; 0 where a kind hashes nothing of its content.
  virtual uint64_t ContentHash() const { return 0; }
  virtual void AutoClass() {}
  virtual void CalculateDeletionFlags() {}
  virtual void ClearValues() {}
  virtual void DeleteMarkedGlyphs() {}
  virtual bool GetInputClass(int32_t, TGlyphClass*) { return true; }
  virtual void CheckRanges() {}
  virtual void RemoveInvalidItems() {}
  virtual void ReferenceAnchors() {}
  virtual void ReferenceClasses(bool) {}
  virtual void ReferenceLookups(bool) {}
  virtual void DeleteMarkedItems() {}
  virtual void RemoveAnchorClass(TAnchorClass*) {}
  virtual void ReplaceAnchorClass(TAnchorClass*, TAnchorClass*) {}
  virtual void ReplaceLookup(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookup*) {}
  virtual void ResolveLookupReferences(TLookupList*) {}
  virtual int32_t MarkGlyphFlags() { return 0; }
  virtual void PrepareForSave() {}
  virtual void PrepareForFontSave() {}
  // Writes the extra-data block of the project stream; the base keeps none.
  virtual void SaveInternalData(TStream&) { fInternalFlags = 0; }
  // Reads the extra-data block of aSize bytes; the base skips it.
  virtual void LoadInternalData(TStream& aStream, int32_t aSize) { aStream.Seek(aSize, TSeekOrigin::soCurrent); }
  virtual void MoveCodepoints() {}
  virtual void LoadFromUndoStreamMasters(TStream&) {}
  virtual void SaveToUndoStreamMasters(TStream&) {}
  virtual void SortItems() {}
  // Adds explorer nodes under aGroup for the rules that use the glyph or the
  // class; the explorer tree brings the bodies.
  virtual void BuildExplorer(TObjectEx*, TGlyphCore*, TGlyphClass*) {}
  // The binary subtable written through the layout table packer.
  virtual void SaveToFontStream(TStream&, TTableOptimizer*) {}
  using TAbstractFeatureSetObject::SaveToFontStream;

  // Every class this subtable uses (other than single-glyph classes) is
  // broken into its glyphs, then the rules are sorted.
  void BreakReferencedClasses();

 private:
  friend class TAbstractFeatureSetLookup;

  TAbstractFeatureSetLookup* fParent;  // the owning lookup
  uint16_t fInternalFlags = 0;
};

class TFeatureSetLookupSubList : public TFeatureSetObjectList<TAbstractFeatureSetLookupSub> {
 public:
  TFeatureSetLookupSubList(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
      : TFeatureSetObjectList<TAbstractFeatureSetLookupSub>(aFeatureSet, true), fParent(aParent) {}

  TAbstractFeatureSetLookup* Parent() const { return fParent; }

  // Copies made through the parent lookup's subtable class.
  void Assign(const TFeatureSetLookupSubList& aSource);
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
  // The first n subtables read their undo data; raises when the stream
  // names more subtables than the list holds.
  void LoadFromUndoStream(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStreamMasters(TStream& aStream);
  void SaveToUndoStreamMasters(TStream& aStream);

  TAbstractFeatureSetLookupSub* FindByName(const QString& aName) const;
  int32_t GetItemCount() const;
  // -1 when empty; otherwise the sum up to the first subtable without one.
  int32_t GetFullItemCount() const;
  int32_t GetMaxContext() const;
  // The first subtable that applies at the glyph wins; "rand" asks for a
  // random alternate.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex);
  // Walks the segment: staged through ShaperNext while the segment runs a
  // shaper lookup, else by its run index, backwards for a reverse lookup.
  // A glyph that no subtable may start gets only what trying each leaves
  // in the trace.
  void ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex);
  int32_t MarkGlyphFlags();
  bool Matches(const TFeatureSetLookupSubList& aOther) const;
  bool GetInputClass(int32_t aIndex, TGlyphClass* aClass);
  void RemoveEmptySubTables();
  // Subtables a split inserts behind the one being prepared are prepared too.
  void PrepareForSave();
  void PrepareForFontSave();

  void BreakReferencedClasses();
  void MoveCodepoints();
  void AutoClass();
  void CalculateDeletionFlags();
  void CheckRanges();
  void ClearValues();
  void DeleteMarkedGlyphs();
  void DeleteMaster(TFontMaster* aMaster);
  void DeleteVarLayers();
  void ForceDefault(TFontMaster* aMaster);
  void ForceIntersections();
  void RemoveInvalidItems();
  void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
  void RemoveClass(TGlyphClass* aClass);
  void BreakClass(TGlyphClass* aClass);
  void ReferenceAnchors();
  void ReferenceClasses(bool aIncludeSingle);
  void ReferenceLookups(bool aIncludeRev);
  void ResolveLookupReferences(TLookupList* aLookupList);
  void SortItems();

 private:
  // The glyphs some subtable may start at, kept until a layout edit or a
  // change of the subtables.
  struct TStartFilter;
  std::shared_ptr<const TStartFilter> StartFilter();
  // ApplyAt, or only what it would leave when no subtable may start at the glyph.
  bool TryAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex, const TStartFilter* aFilter);

  std::shared_ptr<const TStartFilter> fStartFilter;

  friend class TAbstractFeatureSetLookup;
  TAbstractFeatureSetLookup* fParent;
};

// ---------------------------------------------------------------------------
// Matches and ContentHash of the subtable kinds whose rules are one list

// Folds one key into a content hash.
constexpr uint64_t MixContentHash(uint64_t aHash, uint64_t aKey) { return (aHash ^ aKey) * 0x100000001b3ull; }
// Two different subtables, each under a lookup, the lookups of one internal type.
bool UnderLookupsOfOneType(const TAbstractFeatureSetLookupSub* aA, const TAbstractFeatureSetLookupSub* aB);
// aOther as a TSub when it may match aThis (another subtable of its kind under
// a lookup of the same internal type), else null.
template <class TSub>
const TSub* MatchCandidate(const TSub* aThis, const TAbstractFeatureSetLookupSub* aOther) {
  const auto* other = dynamic_cast<const TSub*>(aOther);
  return other && UnderLookupsOfOneType(aThis, other) ? other : nullptr;
}
// Whether two rule lists hold matching rules in one order.
template <class TList>
bool RuleListsMatch(const TList& aA, const TList& aB) {
  if (aA.Count() != aB.Count()) return false;
  for (int32_t i = 0; i < aA.Count(); ++i)
    if (!aA.Items(i)->Matches(aB.Items(i))) return false;
  return true;
}
// A rule list's content hash: its count, then aFold(hash, rule) for each rule
// in order, which folds the rule's keys in with MixContentHash.
template <class TList, class TFold>
uint64_t RuleListContentHash(const TList& aList, TFold aFold) {
  uint64_t hash = uint64_t(aList.Count());
  for (int32_t i = 0; i < aList.Count(); ++i) hash = aFold(hash, aList.Items(i));
  return hash;
}

// Whether run loops pass over the glyphs that no subtable of a lookup may
// start (on unless turned off: tests compare the traces of both ways).
void SetPassOverUnstartableGlyphs(bool aValue);
bool PassOverUnstartableGlyphs();

}  // namespace qm
