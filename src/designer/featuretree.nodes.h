#pragma once
// What the feature-set tree shows and remembers: one node-data object per
// node (its text and icon, and the feature-set item it stands for), one view
// per top-level category ("Scripts", "Features", "Lookups", "Variations")
// that builds the category's nodes and keeps, across rebuilds, which nodes
// were collapsed or expanded and which had the focus, and the node-state
// lists behind them. States are matched by object identity, so they survive
// a rebuild only for items that are still the same objects.
#include <QString>

#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TVirtualKerningFeatureTree;
struct TFeatureTreeNode;

// ---- node data

class TAbstractNodeData {
 public:
  virtual ~TAbstractNodeData() = default;
  // The image index in the shared 16-pixel list, -1 for none.
  virtual int32_t GetIcon() const = 0;
  virtual QString GetDisplayName() const = 0;
  virtual bool GetShowBold() const { return false; }
  // Set on the data of a node whose item the tree has just deleted: the node
  // and everything below it are no longer recorded.
  bool Ignore() const { return fIgnore; }
  void SetIgnore(bool aValue) { fIgnore = aValue; }

 private:
  bool fIgnore = false;
};

class TCategoryNodeData : public TAbstractNodeData {
 public:
  explicit TCategoryNodeData(const QString& aName) : fName(aName) {}
  int32_t GetIcon() const override { return -1; }
  QString GetDisplayName() const override { return fName; }

 protected:
  QString fName;
};

class TRootCategoryNodeData : public TCategoryNodeData {
 public:
  using TCategoryNodeData::TCategoryNodeData;
};

// Base of the nodes that stand for an item of the feature set.
class TFeatureSetNode : public TAbstractNodeData {};

class TScriptNodeData : public TFeatureSetNode {
 public:
  explicit TScriptNodeData(TOpenTypeFeatureScript* aScript) : fScript(aScript) {}
  int32_t GetIcon() const override;
  QString GetDisplayName() const override;
  TOpenTypeFeatureScript* Script() const { return fScript; }

 private:
  TOpenTypeFeatureScript* fScript;
};

class TLanguageNodeData : public TFeatureSetNode {
 public:
  explicit TLanguageNodeData(TOpenTypeFeatureLanguage* aLanguage) : fLanguage(aLanguage) {}
  int32_t GetIcon() const override;
  QString GetDisplayName() const override;
  bool GetShowBold() const override;
  TOpenTypeFeatureLanguage* Language() const { return fLanguage; }

 private:
  TOpenTypeFeatureLanguage* fLanguage;
};

class TFeatureNodeData : public TFeatureSetNode {
 public:
  // aLanguage: the language system it is shown under; none in the Features category.
  TFeatureNodeData(TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature)
      : fFeature(aFeature), fLanguage(aLanguage) {}
  int32_t GetIcon() const override;
  QString GetDisplayName() const override;
  TOpenTypeFeature* Feature() const { return fFeature; }
  TOpenTypeFeatureLanguage* Language() const { return fLanguage; }

 private:
  TOpenTypeFeature* fFeature;
  TOpenTypeFeatureLanguage* fLanguage;
};

class TLookupNodeData : public TFeatureSetNode {
 public:
  // aFeatureSet is given only in the Lookups category, aFeature only under a feature.
  TLookupNodeData(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup)
      : fLookup(aLookup), fFeatureSet(aFeatureSet), fFeature(aFeature) {}
  int32_t GetIcon() const override;
  QString GetDisplayName() const override;
  TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  TOpenTypeFeature* Feature() const { return fFeature; }
  void ReplaceLookup(TAbstractFeatureSetLookup* aLookupNew) { fLookup = aLookupNew; }

 private:
  TAbstractFeatureSetLookup* fLookup;
  TOpenTypeFeatureSet* fFeatureSet;
  TOpenTypeFeature* fFeature;
};

class TVariationNodeData : public TFeatureSetNode {
 public:
  explicit TVariationNodeData(TOpenTypeFeatureVariation* aVariation) : fVariation(aVariation) {}
  int32_t GetIcon() const override;
  QString GetDisplayName() const override;
  TOpenTypeFeatureVariation* Variation() const { return fVariation; }

 private:
  TOpenTypeFeatureVariation* fVariation;
};

// ---- node states

struct TNodeStateListEntry {
  TOpenTypeFeatureScript* Script = nullptr;
  TOpenTypeFeatureLanguage* Language = nullptr;
  TOpenTypeFeature* Feature = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
};

class TNodeStateList {
 public:
  void Add(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature);
  bool Exists(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature) const;
  bool IsFocused(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                 TAbstractFeatureSetLookup* aLookup) const;
  void SetFocused(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                  TAbstractFeatureSetLookup* aLookup);
  const TNodeStateListEntry& Focus() const { return fFocus; }
  int32_t Count() const { return int32_t(fItems.size()); }
  void Clear() { fItems.clear(); }

 private:
  std::vector<TNodeStateListEntry> fItems;
  TNodeStateListEntry fFocus;
};

// ---- views

class TFeatureSetTreeView : public TRootCategoryNodeData {
 public:
  using TRootCategoryNodeData::TRootCategoryNodeData;

  TFeatureTreeNode* ViewNode() const { return fViewNode; }
  bool Collapsed() const { return fCollapsed; }
  void SetCollapsed(bool aValue) { fCollapsed = aValue; }
  bool ForceFocusPending() const { return fForceFocus; }

  // Adds the category node under aNode and builds it; a pending suggestion
  // is used up.
  void Rebuild(TVirtualKerningFeatureTree& aTree, TOpenTypeFeatureSet* aFeatureSet, TFeatureTreeNode* aNode);
  // Forgets the focus target and keeps the next one through the next rebuild.
  void ForceFocus();
  // Records the category's own state and, with aRecursive, that of every node below it.
  void StoreNodeStates(bool aRecursive);

  virtual void ResetViewStates();
  virtual void RestoreViewStates() {}

 protected:
  virtual void BuildNodes() = 0;
  virtual void ResetFocus() = 0;
  virtual void StoreNodeState(TFeatureTreeNode* aNode) = 0;
  // Adds the category node with aCaption under fRootNode.
  TFeatureTreeNode* AddViewNode();
  void SetCaption(const QString& aCaption) { fName = aCaption; }

  TFeatureTreeNode* fRootNode = nullptr;
  TVirtualKerningFeatureTree* fTreeView = nullptr;
  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TFeatureTreeNode* fViewNode = nullptr;
  bool fForceFocus = false;
  bool fCollapsed = false;
  bool fSelfFocus = false;
};

class TScriptLangFeatLookView : public TFeatureSetTreeView {
 public:
  TScriptLangFeatLookView() : TFeatureSetTreeView(QStringLiteral("Scripts")) {}
  void SuggestFocus(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                    TAbstractFeatureSetLookup* aLookup) {
    fStates.SetFocused(aScript, aLanguage, aFeature, aLookup);
  }
  void ResetViewStates() override;
  const TNodeStateList& States() const { return fStates; }

 protected:
  void BuildNodes() override;
  void ResetFocus() override { fStates.SetFocused(nullptr, nullptr, nullptr, nullptr); }
  void StoreNodeState(TFeatureTreeNode* aNode) override;

 private:
  TNodeStateList fStates;
};

class TFeatureView : public TFeatureSetTreeView {
 public:
  TFeatureView() : TFeatureSetTreeView(QStringLiteral("Features")) {}
  void SuggestFocus(TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) {
    fStates.SetFocused(nullptr, nullptr, aFeature, aLookup);
  }
  void ResetViewStates() override;

 protected:
  void BuildNodes() override;
  void ResetFocus() override { fStates.SetFocused(nullptr, nullptr, nullptr, nullptr); }
  void StoreNodeState(TFeatureTreeNode* aNode) override;

 private:
  TNodeStateList fStates;
};

class TLookupView : public TFeatureSetTreeView {
 public:
  TLookupView() : TFeatureSetTreeView(QStringLiteral("Lookups")) {}
  void SuggestFocus(TAbstractFeatureSetLookup* aLookup) { fFocused = aLookup; }

 protected:
  void BuildNodes() override;
  void ResetFocus() override { fFocused = nullptr; }
  void StoreNodeState(TFeatureTreeNode* aNode) override;

 private:
  TAbstractFeatureSetLookup* fFocused = nullptr;
};

class TVariationsView : public TFeatureSetTreeView {
 public:
  TVariationsView() : TFeatureSetTreeView(QStringLiteral("Variations")) {}
  void SuggestFocus(TOpenTypeFeatureVariation* aVariation) { fFocused = aVariation; }

 protected:
  void BuildNodes() override;
  void ResetFocus() override { fFocused = nullptr; }
  void StoreNodeState(TFeatureTreeNode* aNode) override;

 private:
  TOpenTypeFeatureVariation* fFocused = nullptr;
};

// Owns the four views, in the order Scripts, Features, Lookups, Variations.
class TFeatureSetTreeViewList {
 public:
  void Add(std::unique_ptr<TFeatureSetTreeView> aView) { fItems.push_back(std::move(aView)); }
  int32_t Count() const { return int32_t(fItems.size()); }
  TFeatureSetTreeView* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  void ResetNodeStates();
  void RestoreNodeStates();
  void StoreNodeStates(bool aRecursive);

 private:
  std::vector<std::unique_ptr<TFeatureSetTreeView>> fItems;
};

}  // namespace qm
