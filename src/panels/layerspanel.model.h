#pragma once
// The layers panel's model, without a view: it reads the document (never
// changes it), builds the tree of one glyph's masters and what each holds,
// flattens it into a depth-first list whose positions a tree view keeps as
// its items' data, and holds the panel's focus (what the panel has
// selected, apart from the view's own selection). Main thread only.
//
// Roots, in order: the master nodes (the masters the glyph has a layer for,
// in layer order, then masters that only carry anchors; in the font
// overview every master), the "Smart Component" group, the "Color Layers"
// group, the SVG node. Under a master: its outline elements, its helper
// layers with their elements, the "Smart layers" group of a smart
// component, its reference artwork.
//
// Nodes name document objects without owning them and are valid only until
// the document changes: the view rebuilds the tree then, and never keeps a
// node across a rebuild. The focus outlives a rebuild and is matched again
// through the same document objects and indices; a rebuild drops what of
// it no longer exists (a helper or smart layer, an artwork item, an
// element index, a colour member, the master itself) and the focus falls
// back to what still holds it (the layer, then the master), so nothing
// keeps a pointer to a deleted master or layer. Only masters of the
// document's master list get nodes, whatever a layer or an anchor still
// names.
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

#include "panels/layerspanel.types.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;
class TGlyphLayerSmart;
class TOutlineBase;
class TSmartAxes;

// lpckStructureChanged is never raised.
enum class TLayersPanelChangeKind : uint8_t { lpckRebuilt, lpckNodeUpdated, lpckSelectionChanged, lpckStructureChanged };

struct TLayersPanelChange {
  TLayersPanelChangeKind Kind = TLayersPanelChangeKind::lpckRebuilt;
  TLayerNode* Node = nullptr;  // null unless the change concerns one node
};

using TLayersPanelChangeEvent = std::function<void(TObjectEx* aSender, const TLayersPanelChange& aChange)>;

class TLayersPanelModel : public TObjectEx {
  QM_OBJECTEX(TLayersPanelModel, Exception)

 public:
  TLayersPanelModel();
  ~TLayersPanelModel() override;
  TLayersPanelModel(const TLayersPanelModel&) = delete;
  TLayersPanelModel& operator=(const TLayersPanelModel&) = delete;

  const TLayerNodeList& RootChildren() const { return fRootChildren; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  TGlyphContainer* Glyph() const { return fGlyph; }
  bool IsFullFont() const { return fIsFullFont; }
  const TLayerFocusState& FocusState() const { return fFocusState; }
  const std::vector<int>& SelectedElementIndices() const { return fSelectedElementIndices; }
  const std::vector<int>& SelectedColorIndices() const { return fSelectedColorIndices; }
  bool ColorGroupExpanded() const { return fColorGroupExpanded; }
  void SetColorGroupExpanded(bool aValue) { fColorGroupExpanded = aValue; }
  bool SmartGroupExpanded() const { return fSmartGroupExpanded; }
  void SetSmartGroupExpanded(bool aValue) { fSmartGroupExpanded = aValue; }
  const TLayersPanelChangeEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TLayersPanelChangeEvent aValue) { fOnChange = std::move(aValue); }

  // The whole tree anew for aGlyph (may be null) of aFontContainer; a null
  // document leaves the tree empty and raises nothing. aIsFullFont: for the
  // font overview rather than a glyph window. Raises lpckSelectionChanged
  // when focus that no longer exists was dropped, then lpckRebuilt.
  void BuildTree(TFontContainer* aFontContainer, TGlyphContainer* aGlyph, bool aIsFullFont);

  // Each setter clears the focus and both index lists first, fills what it
  // names and raises lpckSelectionChanged.
  void ClearFocus();
  void SetFocusToMaster(TFontMaster* aMaster);
  void SetFocusToHelperLayer(TFontMaster* aMaster, TObjectEx* aLayer);
  void SetFocusToArtwork(TFontMaster* aMaster, TObjectEx* aItem);
  // aParentLayer: the helper or smart layer holding the element, null for
  // the master's own layer.
  void SetFocusToElement(TFontMaster* aMaster, TObjectEx* aParentLayer, int aElementIndex, TLayerFocusKind aKind);
  void SetFocusToElements(TFontMaster* aMaster, TObjectEx* aParentLayer, const std::vector<int>& aIndices,
                          TLayerFocusKind aKind);
  void SetFocusToColorGlyph(int aIndex);
  // One more focused colour member, after the first; raises nothing.
  void AddFocusedColorIndex(int aIndex);
  void SetFocusToColorGroup();
  void SetFocusToSVG();
  void SetFocusToSmartLayer(TFontMaster* aMaster, TObjectEx* aLayer);

  bool IsNodeFocused(const TLayerNode* aNode) const;

  // Null outside 0 .. FlatCount - 1.
  TLayerNode* NodeAtFlatIndex(int aIndex) const;
  int FlatCount() const { return static_cast<int>(fFlatNodes.size()); }
  // -1 for a node not in the list.
  int FlatIndexOf(const TLayerNode* aNode) const;

  // The name of a smart layer: its tuple as "axis=user value" pairs beside
  // its own name, "Default" when both are empty.
  static QString SmartLayerName(TGlyphLayerSmart& aLayer, const TSmartAxes& aAxes);
  // "%d B" below 1024 bytes, "%.1f KB" below 1048576, else "%.1f MB".
  static QString SizeText(int64_t aBytes);

 private:
  TLayerNodeMaster* EnsureMasterNode(TFontMaster* aMaster);
  void AddMasterChildren(TLayerNodeMaster& aNode);
  void AddElementNodes(TLayerNode& aParent, const TOutlineBase& aOutline);
  void AddFlat(TLayerNode* aNode);
  // The node of kind aKind standing for aObject, or null.
  TLayerNode* NodeOfObject(TLayerNodeKind aKind, const TObjectEx* aObject) const;
  // What of the focus no longer exists in the new tree is dropped; true
  // when the focus changed.
  bool DropVanishedFocus();
  void ResetFocus();
  void Notify(TLayersPanelChangeKind aKind, TLayerNode* aNode = nullptr);

  TLayerNodeList fRootChildren;
  TFontContainer* fFontContainer = nullptr;  // not owned
  TGlyphContainer* fGlyph = nullptr;  // not owned
  bool fIsFullFont = false;
  bool fColorGroupExpanded = true;
  bool fSmartGroupExpanded = true;
  TLayersPanelChangeEvent fOnChange;
  TLayerFocusState fFocusState;
  std::vector<int> fSelectedElementIndices;
  std::vector<int> fSelectedColorIndices;
  std::vector<TLayerNode*> fFlatNodes;  // not owning
  std::unordered_map<const TLayerNode*, int> fFlatIndex;
};

}  // namespace qm
