#pragma once
// The working state behind one editor page of the OpenType designer: the
// lookup and subtable shown, the layer of the shown master or location, the
// selected objects, and the change flags that tell the window what to
// rebuild. Editors change the designer's working copy of the feature set
// directly and never touch controls. Beside it the node context, which finds
// the lookup and subtable a trace or explorer node belongs to.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

// The item that takes the place of the one deleted at aIndex: the next one,
// else the new last one, else none.
template <class TList>
auto ItemAfterDelete(const TList& aList, int32_t aIndex) -> decltype(aList.Items(0)) {
  if (aIndex < aList.Count()) return aList.Items(aIndex);
  return aList.Count() > 0 ? aList.Last() : nullptr;
}

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TBaseLayer;
class TBaseLayerInstance;
class TFontMaster;
class TGlyphContainer;
class TGlyphClass;
class TOTLFDebugBase;
class TOTLFExplorerBase;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureVariation;

enum class TCommonDataChange : uint8_t {
  cdcRepaintEditArea, cdcRebuildSubTableList, cdcInvalidateTree, cdcFlags, cdcFilterClass, cdcRebuildFilterClass
};
QM_ENUM_LAST(TCommonDataChange, cdcRebuildFilterClass)
using TCommonDataChanges = TEnumSet<TCommonDataChange>;

class TActiveData : public TObjectEx {
 public:
  // The layer of the master or location the designer shows.
  explicit TActiveData(TBaseLayer* aLayer);
  ~TActiveData() override;
  TActiveData(const TActiveData&) = delete;
  TActiveData& operator=(const TActiveData&) = delete;

  bool Valid() const { return fLookup != nullptr; }
  TCommonDataChanges RequiredUpdatesUI() const { return fRequiredUpdatesUI; }
  TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
  TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }
  TBaseLayerInstance& BaseLayerInstance() const { return *fBaseLayerInstance; }
  // The objects a deletion works on (not owned).
  std::vector<void*>& Selection() { return fSelection; }
  const std::vector<void*>& Selection() const { return fSelection; }

  // Only while Valid.
  uint16_t Flags() const;
  TGlyphClass* FilterClass() const;
  void SetFilterClass(TGlyphClass* aClass);

  void SetLookup(TAbstractFeatureSetLookup* aLookup);
  // The subtable list is rebuilt and the first subtable (or none) shown.
  void Invalidate();
  void SetLookupSub(TAbstractFeatureSetLookupSub* aLookupSub);
  void SetSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aLookupSub);
  // Empties the shown subtable.
  void ClearLookupSub();
  void ForceInvalidateTree() { fRequiredUpdatesUI.Include(TCommonDataChange::cdcInvalidateTree); }
  void ForceRepaint() { fRequiredUpdatesUI.Include(TCommonDataChange::cdcRepaintEditArea); }

  // An equal value changes nothing.
  virtual void SetFlags(uint16_t aFlags);
  virtual void ClearChanges();
  // Resets the editor for the shown subtable; overrides call this first.
  virtual void Init();
  // The designer shows another master or location; overrides call this first.
  virtual void UpdateTuple(TBaseLayer* aLayer);
  virtual void AddLayer(TFontMaster*) {}
  virtual void DeleteLayer(TFontMaster*) {}
  // Glyph names for the preview text.
  virtual QString SelectionToPreviewText() { return QString(); }
  virtual void SelectionDelete() {}

 protected:
  void Require(TCommonDataChange aChange) { fRequiredUpdatesUI.Include(aChange); }

 private:
  TCommonDataChanges fRequiredUpdatesUI;
  TAbstractFeatureSetLookup* fLookup = nullptr;         // not owned
  TAbstractFeatureSetLookupSub* fLookupSub = nullptr;   // not owned
  std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
  std::vector<void*> fSelection;
};

// The class's primary glyph; nil for none or no class.
TGlyphContainer* ClassPrimaryGlyph(const TGlyphClass* aClass);

// Where a trace or explorer node belongs in the feature set (nothing owned).
struct TDesignerNodeContext {
  TOpenTypeFeatureScript* Script = nullptr;
  TOpenTypeFeatureLanguage* Language = nullptr;
  TOpenTypeFeature* Feature = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
  TAbstractFeatureSetLookupSub* LookupSub = nullptr;
  TOpenTypeFeatureVariation* Variation = nullptr;

  void Clear() { *this = TDesignerNodeContext(); }
  // From the node up to the root: the nearest lookup wins, a subtable counts
  // only below it; variation, script, language and feature are taken from
  // the highest node that names them.
  void FromTraceNode(const TOTLFDebugBase* aNode);
  // The lookup and subtable from the highest explorer nodes that name them.
  void FromExplorerNode(const TOTLFExplorerBase* aNode);
};

}  // namespace qm
