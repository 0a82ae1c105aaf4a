#pragma once
// Glyph anchors: for each glyph, each anchor class and each side (base or
// mark) an anchor list per font master, indexed by ligature component. One
// font-wide object holds a container per glyph that has anchors; helper,
// background and smart layers keep set lists of their own of the same type.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.probetable.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"
#include "geometry/geometry.selections.h"
#include "outline/anchorclasses.h"
#include "outline/anchorsowner.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"

namespace qm {

class TAnchorContainer;
class TBaseGlyphLayer;
class TBaseLayer;
class TFontCore;
class TFontMaster;
class TFontMasterReferenceList;
class TFontMasters;
class TGlyphAnchors;
class TGlyphCore;
class TVariationAxes;
class TVarAnchorSetList;
struct TMarkArbitration;

QM_DECLARE_EXCEPTION(EGlyphAnchorError, Exception)

enum class TAnchorType : uint8_t { atBase, atMark, atEntry, atExit };
QM_ENUM_LAST(TAnchorType, atExit)

// A set's anchors at one design-space location: the master's own layer (not
// owned) or a layer interpolated for the occasion (owned).
class TVarAnchorLayerInstance : public TObjectEx {
 public:
  explicit TVarAnchorLayerInstance(TVarAnchorLayerMaster* aLayer) : fLayer(aLayer) {}
  explicit TVarAnchorLayerInstance(std::unique_ptr<TVarAnchorLayerMaster> aLayer)
      : fOwned(std::move(aLayer)), fLayer(fOwned.get()) {}

  TVarAnchorLayerMaster& Layer() const { return *fLayer; }
  TOTGPOSAnchorList& Anchors() const { return fLayer->Anchors(); }
  bool OwnsLayer() const { return fOwned != nullptr; }
  // The slot's anchor when it exists and is not NULL, else null.
  TOTGPOSAnchor* ValidAnchor(int32_t aIndex) const;

 private:
  std::unique_ptr<TVarAnchorLayerMaster> fOwned;
  TVarAnchorLayerMaster* fLayer;
};

class TVarAnchorSet : public TObjectEx {
  QM_OBJECTEX(TVarAnchorSet, EGlyphAnchorError)

 public:
  QM_SLOT_STORE_ALLOCATED(TVarAnchorSet)
  TVarAnchorSet(TVarAnchorSetList* aParent, TAnchorClass* aAnchorClass, bool aMark);

  TVarAnchorSetList* Parent() const { return fParent; }
  TVarAnchorLayers& AnchorsLayers() { return fLayers; }
  const TVarAnchorLayers& AnchorsLayers() const { return fLayers; }
  bool Mark = false;
  TAnchorClass* AnchorClass = nullptr;  // not owned

  TAnchorType AnchorType() const;
  QString AnchorClassTypeName() const;
  // The anchor at component aIndex of the layer for aLayer (null: the
  // default master); null without such a layer, an index error outside it.
  TOTGPOSAnchor* FindAnchor(int32_t aIndex, const TBaseLayer* aLayer) const;
  // The ligature's component count for a base set of a ligature, else 1.
  int32_t UsedAnchorCount() const;
  // Int32 class id, mark byte, the layer list.
  void SaveToProjectStream(TStream& aStream) const;

 private:
  TVarAnchorSetList* fParent;
  TVarAnchorLayers fLayers;
};

class TVarAnchorSetList : public TObjectEx {
  QM_OBJECTEX(TVarAnchorSetList, EGlyphAnchorError)

 public:
  // A glyph's list.
  explicit TVarAnchorSetList(TAnchorContainer* aParent);
  // A layer's own list: no parent; the anchors of the feature set's font and
  // its class list (either may come later through SetFeatureSet).
  TVarAnchorSetList(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses);
  ~TVarAnchorSetList() override;
  TVarAnchorSetList(const TVarAnchorSetList&) = delete;
  TVarAnchorSetList& operator=(const TVarAnchorSetList&) = delete;

  TAnchorContainer* Parent() const { return fParent; }
  TAnchorsOwner* GetFeatureSet() const;
  TAnchorClassList* Classes() const;
  void SetFeatureSet(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses);

  int32_t Count() const { return int32_t(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TVarAnchorSet* Items(int32_t aIndex) const;
  std::vector<std::unique_ptr<TVarAnchorSet>>::const_iterator begin() const { return fItems.begin(); }
  std::vector<std::unique_ptr<TVarAnchorSet>>::const_iterator end() const { return fItems.end(); }
  void Delete(int32_t aIndex);
  // Deletes the set when it is in the list.
  void Remove(TVarAnchorSet* aSet);
  void Clear() { fItems.clear(); }

  TVarAnchorSet* FindAnchorSet(const TAnchorClass* aAnchorClass, bool aMark) const;
  TVarAnchorSet* ForceAnchorSet(TAnchorClass* aAnchorClass, bool aMark);
  bool HasMarkAnchors() const;
  // Trailing NULL anchors, then empty layers, then empty sets.
  void Compact();
  void DeleteClassReferences(const TAnchorClass* aClass);
  void DeleteLayer(const TBaseLayer* aBaseLayer);
  void DeleteMaster(const TFontMaster* aFontMaster);
  void DeleteVarLayers();
  // Per set: a layer for aMaster where missing, interpolated from the set's
  // other layers; one for every font master; aMaster's layer recomputed.
  void ForceDefault(TFontMaster* aMaster);
  void ForceIntersections();
  void Reinterpolate(TFontMaster* aMaster);
  void ClearReferences();
  void ClearInternalFlags();
  void LockAnchors(bool aLock);
  void SortByAnchorClass();
  // Classes resolved by name in this list's class list (the entry/exit class
  // for a cursive one); a set whose class cannot be resolved is dropped with
  // a warning.
  void Assign(const TVarAnchorSetList& aSource);
  void Merge(const TVarAnchorSetList& aSource);

  // UInt32 count, then the set records.
  void SaveToProjectStream(TStream& aStream) const;
  // Adds to the list: a set read replaces the layers of a matching set.
  void LoadFromStreamQM14(TStream& aStream);

 private:
  void MergeSets(const TVarAnchorSetList& aSource);

  TAnchorContainer* fParent = nullptr;
  TAnchorsOwner* fFeatureSet = nullptr;
  TAnchorClassList* fClasses = nullptr;
  std::vector<std::unique_ptr<TVarAnchorSet>> fItems;
};

class TAnchorContainer : public TObjectEx {
  QM_OBJECTEX(TAnchorContainer, EGlyphAnchorError)

 public:
  QM_SLOT_STORE_ALLOCATED(TAnchorContainer)
  TAnchorContainer(TGlyphAnchors* aOwner, TGlyphCore* aGlyph);
  ~TAnchorContainer() override;

  TGlyphAnchors* Owner() const { return fOwner; }
  TGlyphCore* Glyph() const { return fGlyph; }
  TVarAnchorSetList& VarAnchorSetList() { return fSets; }
  const TVarAnchorSetList& VarAnchorSetList() const { return fSets; }

 private:
  TGlyphAnchors* fOwner;
  TGlyphCore* fGlyph;
  TVarAnchorSetList fSets;
};

// Glyph to its first anchor container: one flat table probed slot after
// slot, keyed by the glyph's address, where a node per glyph cost an
// allocation; the readers and the writers ask for nearly every glyph.
class TAnchorContainerIndex {
 public:
  void Clear();
  void Reserve(size_t aCount);
  // The first container filed for a glyph stays.
  void Insert(const TGlyphCore* aGlyph, TAnchorContainer* aContainer);
  TAnchorContainer* Find(const TGlyphCore* aGlyph) const;

 private:
  struct TSlot {
    const TGlyphCore* Glyph = nullptr;  // null: a free slot
    TAnchorContainer* Container = nullptr;
    bool Filled() const { return Glyph != nullptr; }
    size_t Hash() const { return ProbeAddressHash(Glyph); }
  };

  TProbeTable<TSlot> fTable;
  TAnchorContainer* fNullGlyph = nullptr;  // a container without a glyph
};

class TGlyphAnchors : public TObjectEx {
  QM_OBJECTEX(TGlyphAnchors, EGlyphAnchorError)

 public:
  // The classes are those of the same feature set.
  TGlyphAnchors(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses);
  ~TGlyphAnchors() override;
  TGlyphAnchors(const TGlyphAnchors&) = delete;
  TGlyphAnchors& operator=(const TGlyphAnchors&) = delete;

  TAnchorsOwner* FeatureSet() const { return fFeatureSet; }
  TAnchorClassList& Classes() const { return *fClasses; }
  TFontCore* FontContainer() const;
  TFontMasters* Masters() const;
  TFontMaster* DefaultMaster() const;

  int32_t Count() const { return int32_t(fItems.size()); }
  TAnchorContainer* Items(int32_t aIndex) const;
  void Clear() {
    fItems.clear();
    ContainersChanged();
  }

  // Lookups create nothing.
  TAnchorContainer* ByGlyph(const TGlyphCore* aGlyph) const;
  bool FindByGlyph(const TGlyphCore* aGlyph, TVarAnchorSetList*& aList) const;
  TVarAnchorSet* FindAnchorSet(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark) const;
  TVarAnchorSet* FindAnchorSetBase(const TGlyphCore* aGlyph, const TAnchorClass* aClass) const;
  TVarAnchorSet* FindAnchorSetMark(const TGlyphCore* aGlyph, const TAnchorClass* aClass) const;
  TVarAnchorSet* FindAnchorSetEntry(const TGlyphCore* aGlyph) const;
  TVarAnchorSet* FindAnchorSetExit(const TGlyphCore* aGlyph) const;
  // The slot's anchor (NULL or not) on aLayer (null: the default master);
  // null when anything is missing or the index is outside the list.
  TOTGPOSAnchor* FindAnchor(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark,
                            int32_t aComponentIndex, const TBaseLayer* aLayer) const;
  TOTGPOSAnchor* FindAnchor(const TGlyphCore* aGlyph, int32_t aAnchorClassId, bool aMark,
                            int32_t aComponentIndex, const TBaseLayer* aLayer) const;
  TOTGPOSAnchor* FindEntry(const TGlyphCore* aGlyph, const TBaseLayer* aLayer) const;
  TOTGPOSAnchor* FindExit(const TGlyphCore* aGlyph, const TBaseLayer* aLayer) const;
  TOTGPOSAnchorList* FindBaseAnchors(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass,
                                     const TBaseLayer* aLayer) const;
  bool GlyphHasMarkAnchors(const TGlyphCore* aGlyph) const;
  // Glyphs with a mark set of the class, in container order, each once;
  // with aUsable, only the glyphs it accepts (a base's script test).
  void MarksOfClass(const TAnchorClass* aAnchorClass, std::vector<TGlyphCore*>& aList,
                    const std::function<bool(const TGlyphCore*)>& aUsable = nullptr) const;
  // The marks usable with aForBase's script (all of them for null).
  void MarksOfClass(const TAnchorClass* aAnchorClass, std::vector<TGlyphCore*>& aList,
                    TGlyphCore* aForBase) const;
  // The set's anchors at aLayer's location (null: the default master);
  // an empty interpolated layer when the glyph has no such set. Never null.
  std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEx(const TGlyphCore* aGlyph,
                                                            const TAnchorClass* aAnchorClass, bool aMark,
                                                            const TBaseLayer* aLayer) const;
  std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEx(TVarAnchorSet& aSet, const TBaseLayer* aLayer) const;
  std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEntry(const TGlyphCore* aGlyph,
                                                               const TBaseLayer* aLayer) const;
  std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededExit(const TGlyphCore* aGlyph,
                                                              const TBaseLayer* aLayer) const;

  // ---- composites: a member's anchors carried into the composite at the
  // member's place. The four scales are the member's 2x2 transform: an
  // anchor (x, y) becomes (aScaleX x + aScale10 y, aScale01 x + aScaleY y),
  // then the offset is added; both rounded halves to even.
  void AssignKnownBaseMarks(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, int32_t aComponentIndex,
                            int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aMaster, double aScaleX, double aScaleY,
                            double aScale01, double aScale10);
  void AssignKnownCursiveEntry(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, int32_t aOffsetX,
                               int32_t aOffsetY, TFontMaster* aLayer, double aScaleX, double aScaleY,
                               double aScale01, double aScale10);
  void AssignKnownCursiveExit(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, int32_t aOffsetX,
                              int32_t aOffsetY, TFontMaster* aLayer, double aScaleX, double aScaleY, double aScale01,
                              double aScale10);
  // A mark member's own base anchors (for further marks) land where the
  // mark sits, on every master layer of the composite.
  void AssignKnownMarkMarksCool(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo,
                                TAnchorClass* aAnchorClassMark, TAnchorClass* aAnchorClassBase,
                                int32_t aComponentIndex, double aScaleX, double aScaleY, double aScale01,
                                double aScale10);
  void AssignKnownMarkMarksCool(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, TAnchorClass* aAnchorClass,
                                int32_t aComponentIndex);

  // ---- marks of composites
  bool IsAttachableMarkMember(TGlyphCore* aGlyph) const;
  // False with an empty result for a nil composite.
  bool ArbitrateCompositeMarks(TGlyphCore* aComposite, const std::vector<TGlyphCore*>& aMarkMembers,
                               std::vector<TMarkArbitration>& aResult) const;
  bool ArbitrateCompositeMarks(const std::vector<TGlyphCore*>& aMarkMembers, int32_t aCompositeCp,
                               int32_t aCompositeRawCp, std::vector<TMarkArbitration>& aResult) const;
  TAnchorClass* AnchorClassForCodePoint(int32_t aCodePoint) const;
  // aMasterCodePoint takes no part.
  TAnchorClass* GetBestMarkAnchorClass(int32_t aMasterCodePoint, const TGlyphCore* aGlyphBase,
                                       const TGlyphCore* aGlyphMark) const;
  // The class of the base's anchor; aAnchorClassMark that of the mark's.
  TAnchorClass* GetMarkAttachPair(const TGlyphCore* aGlyphBase, const TGlyphCore* aGlyphMark,
                                  int32_t aEffCodePoint, TAnchorClass*& aAnchorClassMark) const;
  TMarkAnchorClasses GetMarkAnchorClassesFallback(const TGlyphCore* aGlyph) const;
  // The anchor placed on exactly that layer: a smart layer's own set at
  // the default master (else its first layer), a helper's or background's
  // own set at its master, a master layer's glyph anchor; null for any
  // other layer or anything missing. The slot may be NULL.
  TOTGPOSAnchor* AuthoredAnchor(const TGlyphCore* aGlyph, TBaseGlyphLayer* aLayer, int32_t aAnchorClassId,
                                bool aMark, int32_t aComponentIndex) const;
  // Whether a valid glyph anchor of the layer's master lies in aRect; with
  // a selection, every such anchor joins it (the selection is cleared first).
  bool AnchorsInRectangle(TBaseGlyphLayer* aGlyphLayer, const TDoubleRect& aRect,
                          TAnchorSelection* aAnchors) const;
  // The masters of the glyph's anchor layers, each once, appended.
  void CollectMasters(const TGlyphCore* aGlyph, TFontMasterReferenceList& aMasters) const;
  // Drops, from the last to the first, the glyph's selected anchors that are
  // missing or NULL on aLayer.
  void ValidateSelection(const TGlyphCore* aGlyph, const TBaseLayer* aLayer, TAnchorSelection& aSelection) const;

  // Creation: what is missing is made, nothing is duplicated.
  TVarAnchorSetList& ForceByGlyph(TGlyphCore* aGlyph);
  // A missing container is made at aIndex (kept inside the store), where
  // undo puts back one that was dropped.
  TVarAnchorSetList& ForceByGlyphAt(TGlyphCore* aGlyph, int32_t aIndex);
  // The glyph's container's place in the store, -1 without one.
  int32_t IndexOfGlyph(const TGlyphCore* aGlyph) const;
  TVarAnchorSet* ForceAnchorSet(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark);
  TVarAnchorSet* ForceAnchorSetEntry(TGlyphCore* aGlyph);
  TVarAnchorSet* ForceAnchorSetExit(TGlyphCore* aGlyph);
  // aMaster null: the default master.
  TOTGPOSAnchorList& ForceAnchors(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                  TFontMaster* aMaster);
  TOTGPOSAnchor* ForceAnchor(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                             int32_t aComponentIndex, TFontMaster* aMaster);
  TOTGPOSAnchor* ForceEntry(TGlyphCore* aGlyph, TFontMaster* aMaster);
  TOTGPOSAnchor* ForceExit(TGlyphCore* aGlyph, TFontMaster* aMaster);

  // Edits of one glyph.
  void DeleteAnchor(TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex,
                    const TBaseLayer* aActiveLayer);
  void DeleteByGlyph(const TGlyphCore* aGlyph);
  void LockAnchors(const TGlyphCore* aGlyph, bool aLock);
  void TransMatrix(const TGlyphCore* aGlyph, const TBaseLayer* aLayer, const TCM& aMatrix);
  void ReferenceAnchor(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark,
                       int32_t aComponentIndex);
  void RemoveInheritedAnchors(const TGlyphCore* aGlyph);
  bool NormalizeAnchorClass(const TGlyphCore* aGlyph, TAnchorClass* aFromClass, TAnchorClass* aToClass,
                            bool aMark);
  // Compacts the glyph's set list and drops its container once empty.
  void CompactGlyph(const TGlyphCore* aGlyph);

  // Font-wide.
  void ReplaceAnchorClass(const TAnchorClass* aAnchorClassFrom, TAnchorClass* aAnchorClassTo);
  void DeleteClassReferences(const TAnchorClass* aClass);
  void DeleteMaster(const TFontMaster* aFontMaster);
  void DeleteMarkedGlyphs();
  void DeleteVarLayers();
  void ForceDefault(TFontMaster* aMaster);
  void ForceIntersections();
  void Reinterpolate(TFontMaster* aMaster);
  void ClearReferences();
  void ClearInternalFlags();
  void CompactAll();
  void SortEx();
  // Glyphs matched by glyph index; an index beyond this font's glyphs is
  // an index error.
  void Assign(const TGlyphAnchors& aSource);
  void Merge(const TGlyphAnchors& aSource);
  // Master aSrcMaster of another font's anchors into aDstMaster, glyphs
  // matched by name. A source set without a layer of aSrcMaster gives an
  // empty layer (anchors between masters are not interpolated here).
  void ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource, const TFontMaster* aSrcMaster);

  // Streams.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream);
  void SaveToUndoStream(TStream& aStream) const;
  void LoadFromUndoStream(TStream& aStream);
  void SaveToUndoStreamMasters(TStream& aStream) const;
  void LoadFromUndoStreamMasters(TStream& aStream);
  // One glyph with every master layer keyed by its design-space location.
  void SaveToUniversalStream(TStream& aStream, const TGlyphCore* aGlyph) const;
  void LoadFromUniversalStream(TStream& aStream, TGlyphCore* aGlyph, double aScale);
  // One glyph's anchors at one layer (null: the default master), without
  // locations: the layer's own, or interpolated from the masters where the
  // layer lies between them.
  void SaveToUniversalStreamInstance(TStream& aStream, const TGlyphCore* aGlyph,
                                     const TBaseLayer* aBaseLayer) const;
  // Replaces the glyph's anchors of aBaseLayer; other masters' stay.
  void LoadFromUniversalStreamInstance(TStream& aStream, TGlyphCore* aGlyph, double aScale,
                                       TFontMaster* aBaseLayer);

 private:
  TGlyphCore* GlyphAtIndex(uint32_t aIndex) const;
  // The member's sets of one type, slot by slot, into the composite.
  void AssignKnown(TGlyphCore* aGlyphFrom, TGlyphCore* aGlyphTo, TAnchorType aType, int32_t aComponentIndex,
                   int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aMaster, double aScaleX, double aScaleY,
                   double aScale01, double aScale10);

  // The containers changed: ByGlyph's index is built again on next use.
  void ContainersChanged() const {
    fByGlyph.Clear();
    fByGlyphValid = false;
  }

  TAnchorsOwner* fFeatureSet;
  TAnchorClassList* fClasses;
  std::vector<std::unique_ptr<TAnchorContainer>> fItems;
  // Glyph to its (first) container; the writers ask for every glyph.
  mutable TAnchorContainerIndex fByGlyph;
  mutable bool fByGlyphValid = false;
};

// The anchor classes of the layers' own anchor sets, kept by name while the
// feature set (and with it every anchor class) is replaced.
class TLayerAnchorClassCapture : public TObjectEx {
 public:
  struct TEntry {
    TVarAnchorSetList* List;
    TVarAnchorSet* Set;
    QString Name;
    bool Cursive;
  };
  std::vector<TEntry> Entries;
};

std::unique_ptr<TLayerAnchorClassCapture> CaptureLayerAnchorClasses(TFontCore& aFontContainer);
// Sets whose class the new feature set lacks are removed from their list.
void RestoreLayerAnchorClasses(TFontCore& aFontContainer, const TLayerAnchorClassCapture& aCapture);

}  // namespace qm
