#pragma once
// The font's layout model as far as it stands: the document it belongs to,
// the glyph classes, the lookups, the attachment and filter classes that GDEF
// numbers, the registry of lookup classes by internal type number, update
// brackets with the reference-counting pass, and the anchor class counter.
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "foundation/utils.exceptions.h"
#include "layout/otlf.exceptions.h"

namespace qm {

class TFontContainer;
class TGlyphClassList;
class TGlyphClassReferenceList;
class TFeatureSetLookupList;
class TAbstractFeatureSetLookup;
class TFontMasters;
class TItemVariationStore;

class TOpenTypeFeatureSet : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureSet, EFeatureSetException)

 public:
  using TLookupFactory = std::function<TAbstractFeatureSetLookup*(TOpenTypeFeatureSet*)>;

  explicit TOpenTypeFeatureSet(TFontContainer* aFontContainer);
  ~TOpenTypeFeatureSet() override;
  TOpenTypeFeatureSet(const TOpenTypeFeatureSet&) = delete;
  TOpenTypeFeatureSet& operator=(const TOpenTypeFeatureSet&) = delete;

  TFontContainer* FontContainer() const { return fFontContainer; }
  TGlyphClassList& GlyphClasses() const { return *fGlyphClasses; }
  TFeatureSetLookupList& Lookups() const { return *fLookups; }
  // Mark attachment classes by class number and mark filtering sets by index.
  TGlyphClassReferenceList& AttachClasses() const { return *fAttachClasses; }
  TGlyphClassReferenceList& FilterClasses() const { return *fFilterClasses; }

  // The font's masters and item variation store, which the value and anchor
  // layers use; the document that owns them hands them over.
  TFontMasters* FontMasters() const { return fFontMasters; }
  TItemVariationStore* ItemVariationStore() const { return fItemVariationStore; }
  void SetVariationModel(TFontMasters* aFontMasters, TItemVariationStore* aItemVariationStore);
  // The font has at least one used variation axis.
  bool IsVariable() const;

  // The lookup classes by internal type number, used to re-create lookups.
  void RegisterLookupClass(int32_t aType, TLookupFactory aFactory);
  bool CanCreateLookup(int32_t aType) const;
  // A new lookup of that type, not yet in any list; raises
  // "Unsupported Lookup type \"%d\"" for a type without a class.
  TAbstractFeatureSetLookup* CreateLookup(int32_t aType);
  // CreateLookup, appended to the lookup list.
  TAbstractFeatureSetLookup* AddLookup(int32_t aType);
  // Removes every call of the lookup from the other lookups, then frees it.
  void DeleteLookup(TAbstractFeatureSetLookup* aLookup);

  void BeginUpdate() { ++fUpdateCount; }
  // The outermost end recounts the references.
  void EndUpdate();
  bool Updating() const { return fUpdateCount > 0; }
  void UpdateReferenceCounters();
  // Renumbers every owning list (before writing and copying).
  void RebuildIds();

  // Serial numbers for the default names of new anchor classes.
  uint32_t NextAnchorClassSerial() { return ++fAnchorClassSerial; }
  // Counts changes of the names and sources of glyph classes, so the class
  // lists know when their name indexes are stale.
  uint64_t ClassNamesSerial() const { return fClassNamesSerial; }
  void ClassNamesChanged() { ++fClassNamesSerial; }

 private:
  // Before the lists: the class list touches it while it is made.
  uint64_t fClassNamesSerial = 0;
  TFontContainer* fFontContainer;  // not owned
  TFontMasters* fFontMasters = nullptr;               // not owned
  TItemVariationStore* fItemVariationStore = nullptr;  // not owned
  std::unique_ptr<TGlyphClassList> fGlyphClasses;
  std::unique_ptr<TFeatureSetLookupList> fLookups;
  std::unique_ptr<TGlyphClassReferenceList> fAttachClasses;
  std::unique_ptr<TGlyphClassReferenceList> fFilterClasses;
  std::map<int32_t, TLookupFactory> fLookupClasses;
  int32_t fUpdateCount = 0;
  uint32_t fAnchorClassSerial = 0;
};

}  // namespace qm
