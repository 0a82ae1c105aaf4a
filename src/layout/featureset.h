#pragma once
// A font's OpenType layout in editable form. The set owns the scripts, the
// features, the lookups, the glyph classes, the feature parameters and the
// feature variations; it keeps the references between them consistent while
// they are edited, recounts them in one pass, renumbers them for the stored
// forms, knows the lookup classes by type number, builds scripts, language
// systems and features for importers and generators, and reads and writes
// its versioned project and undo streams.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/otlf.exceptions.h"
#include "outline/anchorsowner.h"

namespace qm {

class TFontCore;
class TGlyphCore;
class TGlyphClass;
class TGlyphClassList;
class TGlyphClassReferenceList;
class TFeatureSetLookupList;
class TAbstractFeatureSetLookup;
class TAnchorClass;
class TAnchorClassList;
class TGlyphAnchors;
class TFontMaster;
class TFontMasters;
class TItemVariationStore;
class TVariationAxes;
class TVariationAxis;
class TLookupList;
class TOpenTypeFeature;
class TOpenTypeFeatureList;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureScriptList;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureVariation;
class TOpenTypeFeatureVariationList;
class TFeatureParams;
class TScriptSegment;

class TOpenTypeFeatureSet : public TObjectEx, public TAnchorsOwner {
  QM_OBJECTEX(TOpenTypeFeatureSet, EFeatureSetException)

 public:
  using TLookupFactory = std::function<TAbstractFeatureSetLookup*(TOpenTypeFeatureSet*)>;
  static constexpr int32_t ProjectStreamVersion = 12;

  explicit TOpenTypeFeatureSet(TFontCore* aFontContainer);
  ~TOpenTypeFeatureSet() override;
  TOpenTypeFeatureSet(const TOpenTypeFeatureSet&) = delete;
  TOpenTypeFeatureSet& operator=(const TOpenTypeFeatureSet&) = delete;

  TFontCore* FontContainer() const { return fFontContainer; }
  // The glyphs' anchors and the font's anchor classes, which the mark and
  // cursive lookups use.
  TGlyphAnchors& Anchors() const { return *fAnchors; }
  TAnchorClassList& AnchorClasses() const { return *fAnchorClasses; }
  TGlyphClassList& GlyphClasses() const { return *fGlyphClasses; }
  TFeatureSetLookupList& Lookups() const { return *fLookups; }
  TOpenTypeFeatureScriptList& Scripts() const { return *fScripts; }
  TOpenTypeFeatureList& Features() const { return *fFeatures; }
  // Features made only to stand in feature variations.
  TOpenTypeFeatureList& VarFeatures() const { return *fVarFeatures; }
  TOpenTypeFeatureVariationList& Variations() const { return *fVariations; }
  TFeatureParams& FeatureParams() const { return *fFeatureParams; }
  // Mark attachment classes by class number and mark filtering sets by index.
  TGlyphClassReferenceList& AttachClasses() const { return *fAttachClasses; }
  TGlyphClassReferenceList& FilterClasses() const { return *fFilterClasses; }

  // The font's masters and item variation store, which the value and anchor
  // layers use; the document that owns them hands them over.
  TFontMasters* FontMasters() const { return fFontMasters; }
  TItemVariationStore* ItemVariationStore() const { return fItemVariationStore; }
  // The document's axes, or none while no variation model is attached.
  TVariationAxes* VariationAxes() const;
  void SetVariationModel(TFontMasters* aFontMasters, TItemVariationStore* aItemVariationStore);
  // The font has at least one used variation axis.
  bool IsVariable() const;

  // ---- construction and clearing
  // Everything but the variation-only features and the temporary lookups;
  // the anchors and anchor classes only with aFull.
  void Clear(bool aFull);
  // No scripts, features, lookups, glyph classes, attach, filter or anchor
  // classes (anchors, parameters and variations are not looked at).
  bool IsEmpty() const;

  // ---- lookup classes
  // By internal type number, used to re-create lookups.
  void RegisterLookupClass(int32_t aType, TLookupFactory aFactory);
  bool CanCreateLookup(int32_t aType) const;
  // A new lookup of that type, not yet in any list; raises
  // "Unsupported Lookup type \"%d\"" for a type without a class.
  TAbstractFeatureSetLookup* CreateLookup(int32_t aType);
  // A new lookup of the source's class: unknown lookups of GSUB and GPOS
  // share type 0 and are told apart by their table.
  TAbstractFeatureSetLookup* CreateLookupLike(const TAbstractFeatureSetLookup* aSource);
  // By the LookupType of a GSUB or GPOS table, for the table reader; the
  // unregistered types answer the table's unknown-lookup class when one is
  // registered under type 0, else nothing.
  void RegisterFontLookupClass(bool aGPOS, uint16_t aLookupType, TLookupFactory aFactory);
  TLookupFactory GetGSUBLookupType(uint16_t aLookupType) const;
  TLookupFactory GetGPOSLookupType(uint16_t aLookupType) const;

  // ---- lookups
  TAbstractFeatureSetLookup* AddLookup(int32_t aType);
  TAbstractFeatureSetLookup* AddLookup(const TLookupFactory& aFactory);
  TAbstractFeatureSetLookup* AddTempRevLookup(const TLookupFactory& aFactory);
  TFeatureSetLookupList& TempRevLookups() const { return *fTempRevLookups; }
  void MoveRevToActualLookups();
  // Frees the waiting ones from the aCount-th on: a reader drops them with
  // the lookup or subtable that made them, whose classes go too.
  void DropTempRevLookupsFrom(int32_t aCount);
  // A copy right after the source with a unique name.
  TAbstractFeatureSetLookup* CloneLookup(TAbstractFeatureSetLookup* aLookup);
  // Drops every reference to the lookup, then frees it.
  void DeleteLookup(TAbstractFeatureSetLookup* aLookup);
  void DeleteLookup(const QString& aName);
  // Drops every reference to the lookup; it stays in the list.
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew, bool aRecursive, bool aSwap);
  // For each pair in turn what ReplaceLookup(old, new, true, true) and then
  // DeleteLookup(old) do, in one pass over the features and the lookups: a
  // compile puts thousands of lookups in the place of its placeholders.
  void ReplaceAndDeleteLookups(
      const std::vector<std::pair<TAbstractFeatureSetLookup*, TAbstractFeatureSetLookup*>>& aPairs);
  void ResolveReferences(TLookupList* aLookupList);
  void SortLookupItems();
  void AutoClass();
  void Optimize();
  int32_t GetMaxContext() const;
  void CheckRanges();
  void RemoveEmptyLookups();
  void ForceFeatureLookupOrder();

  // ---- features, scripts, language systems, variations
  void DeleteFeature(TOpenTypeFeature* aFeature);
  void RemoveFeature(TOpenTypeFeature* aFeature);
  void ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
  void DeleteScript(TOpenTypeFeatureScript* aScript);
  void DeleteLanguage(TOpenTypeFeatureLanguage* aLanguage);
  void DeleteVariation(TOpenTypeFeatureVariation* aVariation);
  void ForceValidNames();
  void CreatePrettyNamesEx(bool aForce, bool aSort);
  // The optimizer's pass after a font's layout tables were read into the set.
  void PrepareAfterLoad();

  // ---- glyph classes and glyph deletion
  void RemoveClass(TGlyphClass* aClass);
  void DeleteEmptyGlyphClasses();
  void BreakClass(TGlyphClass* aClass);
  void BreakReferencedClasses();
  void RemoveAnchorClass(TAnchorClass* aAnchorClass);
  void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
  // Out of every lookup and glyph, then out of the list (freed).
  void DeleteAnchorClass(TAnchorClass* aAnchorClass);
  void PrepareForGlyphDeletion();
  void DeleteMarkedGlyphs();
  // Marks the glyphs the lookups in use read or write.
  void MarkGlyphFlags(bool aRecalculateGlyphTypes);

  // ---- masters
  void ForceDefault(TFontMaster* aMaster);
  void ForceIntersections();
  void DeleteMaster(TFontMaster* aMaster);
  void DeleteVarLayers();
  void Reinterpolate(TFontMaster* aMaster);
  void ImportMaster(TFontMaster* aDestination, TOpenTypeFeatureSet& aSource, TFontMaster* aSourceMaster);

  // ---- copying and comparing
  void AssignQM14(TOpenTypeFeatureSet& aSource);
  void Merge(TOpenTypeFeatureSet& aSource);
  // The same project-stream blocks and the same required features.
  bool EqualContent(TOpenTypeFeatureSet& aSource);

  // ---- update brackets and references
  void BeginUpdate() { ++fUpdateCount; }
  // The outermost end recounts the references.
  void EndUpdate();
  bool Updating() const { return fUpdateCount > 0; }
  void ReferencesChanged();
  void UpdateReferenceCounters();
  void UpdateReferenceAnchorCounters();
  void ClearReferences();
  // Renumbers every owning list (before writing and copying).
  void RebuildIds();

  // ---- project and undo streams
  void SaveToProjectStreamEx(TStream& aStream);
  // Raises "Unsupported OpenType feature format %.8x" for a version outside 2..12.
  void LoadFromProjectStreamEx(TStream& aStream);
  void SaveToProjectStreamRecent(TStream& aStream);
  void LoadFromProjectStreamRecent(TStream& aStream, int32_t aVersion);
  void SaveToProjectStream(TStream& aStream);
  void LoadFromProjectStreamQM14(TStream& aStream, int32_t aVersion);
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion);
  void SaveToUndoStream(TStream& aStream);
  void LoadFromUndoStream(TStream& aStream);
  void SaveToUndoStreamMasters(TStream& aStream);
  void LoadFromUndoStreamMasters(TStream& aStream);

  // ---- applying to a glyph run (the drivers of featureset.apply)
  // Chooses the script and language system for the segment and runs them.
  void ApplyToRun(TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex,
                  bool aLayoutMode);
  void ApplyToRunSL(TOpenTypeFeatureScript* aFeatureScript, TOpenTypeFeatureLanguage* aLanguage,
                    TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex,
                    bool aLayoutMode);
  // The staged driver with the default plan.
  void ApplyToRunDefaultShaper(TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                               int32_t aAlternateIndex);

  // ---- optimizer passes
  // Unused features, lookups, subtables, languages, scripts and classes go.
  void CleanUp();

  // ---- binary tables
  // Before a GSUB or GPOS table is written: features and scripts sorted by
  // tag and the set optimized for saving (empty, unreferenced and duplicate
  // features go), variations, glyph classes and lookups prepared, everything
  // renumbered so that ids are table indexes.
  void PrepareForSave();
  // The set as one GSUB or GPOS table (every lookup it holds).
  void SaveToFontStream(TStream& aStream);
  // The GDEF table, after the GSUB and GPOS tables of the same export.
  void SaveToFontGDEFStream(TStream& aStream);
  // Reads nothing: GSUB and GPOS tables are read by the table readers.
  void LoadFromFontStream(TStream&) {}

  // ---- building
  TOpenTypeFeature* AddFeature(TOpenTypeFeatureTagRec aTag, bool aFirst = false);
  TOpenTypeFeature* AddVarFeature(TOpenTypeFeatureTagRec aTag);
  // Appended, then the scripts sorted by tag.
  TOpenTypeFeatureScript* AddScript(TOpenTypeScriptTag aTag);
  TOpenTypeFeatureLanguage* AddLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeLanguageTag aTag);
  void AddFeatureToAll(TOpenTypeFeature* aFeature);
  void PropagateDefaultScriptFeatures();
  void AddLookupToFeature(TOpenTypeScriptTag aScriptTag, TOpenTypeFeatureTagRec aFeatureTag,
                          TAbstractFeatureSetLookup* aLookup, bool aClear);
  // Direction 0: scripts written left to right, 1: right to left, 2: all.
  void AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag, TAbstractFeatureSetLookup* aLookup,
                          uint8_t aDirection = 2);
  TOpenTypeFeature* FindFeature(TOpenTypeScriptTag aScriptTag, TOpenTypeLanguageTag aLanguageTag,
                                TOpenTypeFeatureTagRec aFeatureTag);
  bool FeatureInRTL(const TOpenTypeFeature* aFeature) const;
  static QString PreferredFeatureSuffix(const QString& aFirst, const QString& aSecond);
  // The single and ligature substitution sources of the asked glyphs, for
  // automatic naming (featureset.naming.cpp): of each lookup, the first
  // subtable producing an asked glyph gives aSource its sources (once per
  // asking entry; a glyph may be asked more than once), then aSuffix the
  // lookup's suffix for every entry it gave sources: the preferred tag of
  // the features using it, empty when none does. Each rule and each lookup's
  // features are read once for all the glyphs.
  using TNameSourceVisit = std::function<void(size_t aAsked, const std::vector<TGlyphCore*>& aSources)>;
  using TNameSuffixVisit = std::function<void(size_t aAsked, const QString& aSuffix)>;
  void CollectNameSources(const std::vector<const TGlyphCore*>& aAsked, const TNameSourceVisit& aSource,
                          const TNameSuffixVisit& aSuffix);
  void SplitOverlappingVariations();

  // Serial numbers for the default names of new anchor classes.
  uint32_t NextAnchorClassSerial() { return ++fAnchorClassSerial; }
  // Counts changes of the names and sources of glyph classes, so the class
  // lists know when their name indexes are stale.
  uint64_t ClassNamesSerial() const { return fClassNamesSerial; }
  void ClassNamesChanged() { ++fClassNamesSerial; }

  // Held while a driver applies the set: its lookups fill their caches then
  // (recursive, as a driver may run another over the same set).
  std::recursive_mutex& ApplyLock() const { return fApplyLock; }

 protected:
  // For a set that lists another set's lookups and glyph classes: its
  // lookup and class lists stop owning their items.
  void BorrowLookupsAndClasses();

 private:
  void CopyFrom(TOpenTypeFeatureSet& aSource, bool aMerge);
  void SplitRegion(TOpenTypeFeatureVariation* aVariation, const TVariationAxis* aAxis, double aLo, double aHi);

  friend uint64_t LayoutEditSerial(const TOpenTypeFeatureSet*);
  friend void LayoutEdited(const TOpenTypeFeatureSet*);

  // Before the lists: the class list touches it while it is made.
  uint64_t fClassNamesSerial = 0;
  mutable std::atomic<uint64_t> fEditSerial;  // see featureset.editserial.h
  mutable std::recursive_mutex fApplyLock;
  // The font and its masters are kept by the TAnchorsOwner base.
  TItemVariationStore* fItemVariationStore = nullptr;  // not owned
  std::unique_ptr<TOpenTypeFeatureScriptList> fScripts;
  std::unique_ptr<TOpenTypeFeatureList> fFeatures;
  std::unique_ptr<TFeatureSetLookupList> fLookups;
  std::unique_ptr<TOpenTypeFeatureList> fVarFeatures;
  std::unique_ptr<TOpenTypeFeatureVariationList> fVariations;
  std::unique_ptr<TFeatureSetLookupList> fTempRevLookups;
  std::unique_ptr<TAnchorClassList> fAnchorClasses;
  std::unique_ptr<TGlyphAnchors> fAnchors;
  std::unique_ptr<TGlyphClassList> fGlyphClasses;
  std::unique_ptr<TGlyphClassReferenceList> fAttachClasses;
  std::unique_ptr<TGlyphClassReferenceList> fFilterClasses;
  std::unique_ptr<TFeatureParams> fFeatureParams;
  std::map<int32_t, TLookupFactory> fLookupClasses;
  std::map<uint16_t, TLookupFactory> fGSUBClasses;
  std::map<uint16_t, TLookupFactory> fGPOSClasses;
  int32_t fUpdateCount = 0;
  uint32_t fAnchorClassSerial = 0;
};

}  // namespace qm
