#pragma once
// The feature-set tree of the OpenType designer: one feature set shown under
// four categories, always in this order: "Scripts" (scripts, their language
// systems, features and lookups), "Features", "Lookups" and "Variations". It
// reports the chosen lookup, feature or variation through its events, answers
// which commands apply to the selection, and carries out the structural ones
// itself: delete, move a lookup or variation, duplicate a lookup, drag a
// lookup to another feature, clean up, build or break classes everywhere.
// Every rebuild replaces all nodes; the views keep collapsed and expanded
// nodes and the focus across it for items that are still the same objects.
// The categories' own collapsed states live in the application settings.
//
// Also here: the item colours of the designer's owner-drawn lists.
#include <QAbstractItemModel>
#include <QColor>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "designer/featuretree.nodes.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"

namespace qm {

class TFeatureTreeModel;

// One node of the tree; owns its children and, except for a view's
// category node, its data.
struct TFeatureTreeNode {
  TFeatureTreeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TFeatureTreeNode>> Children;
  std::unique_ptr<TAbstractNodeData> OwnedData;
  TAbstractNodeData* Data = nullptr;
  bool Expanded = false;
  int Row() const;
  TFeatureTreeNode* PreviousSibling() const;
  TFeatureTreeNode* NextSibling() const;
};

class TVirtualKerningFeatureTree : public QTreeView {
  Q_OBJECT
 public:
  // The MIME type of a dragged lookup node.
  static const QString kNodeMimeType;

  explicit TVirtualKerningFeatureTree(QWidget* aOwner = nullptr);
  // Writes the four categories' collapsed states back to the settings.
  ~TVirtualKerningFeatureTree() override;

  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  TFeatureTreeModel& Model() const { return *fModel; }
  TFeatureSetTreeViewList& Views() { return fViews; }

  void Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView);
  void RestoreNodeStates();

  // ---- nodes (the views build through these)
  TFeatureTreeNode* Root() const { return fRoot.get(); }
  TFeatureTreeNode* AddNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData, bool aOwned);
  // The node the running rebuild focuses.
  void SetFocusTarget(TFeatureTreeNode* aNode) { fFocusTarget = aNode; }
  TFeatureTreeNode* FocusedNode() const;
  TFeatureTreeNode* SelectedNode() const;
  QModelIndex IndexOf(const TFeatureTreeNode* aNode) const;
  TFeatureTreeNode* NodeOf(const QModelIndex& aIndex) const;
  // Focuses and selects the node (nothing for none).
  void FocusNode(TFeatureTreeNode* aNode, bool aScroll);
  // The first node in visible order below the root.
  TFeatureTreeNode* FirstVisibleNode() const;
  // Nodes of the last build in tree order.
  std::vector<TFeatureTreeNode*> AllNodes() const;

  // ---- queries on the single selected node
  TAbstractFeatureSetLookup* GetActiveLookup() const;
  TOpenTypeFeature* GetActiveFeature() const;
  TOpenTypeFeatureLanguage* GetActiveLanguage() const;
  TOpenTypeFeatureScript* GetActiveScript() const;
  // The node's text and those of its ancestors from the top, each followed by " -#- ".
  QString PathByNode(const TFeatureTreeNode* aNode) const;

  bool CanAddItem() const;
  bool CanAddUnlinkedFeature() const;
  bool CanAddUnlinkedLookup() const;
  bool CanAddVariation() const;
  bool CanDelete() const;
  bool CanRename() const;
  bool CanChangeTag() const;
  bool CanMoveUp() const;
  bool CanMoveDown() const;
  bool CanClearLookup() const;
  bool CanAutoKern() const;
  bool CanAutoClass() const;
  bool CanBreakClass() const;
  bool CanOpenInCodeEditor() const;
  bool CanAutoName() const;
  bool CanRebuildLookup() const;

  // ---- commands
  void DoDelete();
  void DoMoveUp() { DoMove(-1); }
  void DoMoveDown() { DoMove(1); }
  void DoDuplicateLookup();
  void DoCleanup();
  void DoAutoClassAll();
  void DoBreakClassAll();
  void DoExpand();
  void DoCollapse();
  void DoAutoKern();
  void DoAutoClass();
  void DoBreakClasses();
  void DoClearLookup();
  void DoOpenInCodeEditor();
  void DoTrim();
  void DoRebuildLookup();
  void DoGenerateAndUpdate();
  void DoOpenTypeDataChange();
  void DoRebuildDone();
  // A lookup dropped on aTarget (a lookup or feature node) with the copy or
  // move effect; true when the drop was taken.
  bool DropLookup(TFeatureTreeNode* aDragged, TFeatureTreeNode* aTarget, Qt::DropAction aAction);

  // ---- navigation
  bool SetActiveLanguage(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage);
  bool SetActiveFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage, TOpenTypeFeature* aFeature);
  bool SetActiveLookup(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage, TOpenTypeFeature* aFeature,
                       TAbstractFeatureSetLookup* aLookup);
  void SetActiveLookupInLookupsCategory(TAbstractFeatureSetLookup* aLookup);
  bool SetActiveVariation(TOpenTypeFeatureVariation* aVariation);
  void SelectFirstLookup();
  // 1 "kern", 2 "cpsp", 3 "mark", 4 "case" of the first language system of the first script.
  void ForceSelection(int aType);
  void SuggestFocus(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                    TAbstractFeatureSetLookup* aLookup, TOpenTypeFeatureVariation* aVariation);
  void StoreState();
  void RestoreState();
  void SetSelectedPath(const QString& aPath);
  void ReplaceLookup(TAbstractFeatureSetLookup* aLookupOld, TAbstractFeatureSetLookup* aLookupNew);

  // 0 not selected, 1 selected while the tree has the focus, 2 selected without it.
  int GetNodePaintState(const TFeatureTreeNode* aNode) const;

  // ---- events (raised only when assigned)
  std::function<void(TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup*)> OnLookupChange;
  std::function<void(TVirtualKerningFeatureTree*, TOpenTypeFeature*)> OnFeatureChange;
  std::function<void(TVirtualKerningFeatureTree*, TOpenTypeFeatureVariation*)> OnVariationChange;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoAutoKern;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoAutoClass;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoBreakClasses;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoClearLookup;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoOpenInCodeEditor;
  std::function<void(TOpenTypeFeature*, TAbstractFeatureSetLookup*)> OnDoRebuildLookup;
  std::function<void(TAbstractFeatureSetLookup*)> OnDoTrim;
  std::function<void(QObject*)> OnOpenTypeDataChange;
  std::function<void(QObject*)> OnRebuildDone;
  std::function<void(QObject*)> OnDoGenerateAndUpdate;

  TAbstractFeatureSetLookup* ActiveLookup() const { return fActiveLookup; }
  TOpenTypeFeature* ActiveFeature() const { return fActiveFeature; }
  TOpenTypeFeatureVariation* ActiveVariation() const { return fActiveVariation; }

 protected:
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  void dragMoveEvent(QDragMoveEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

 private:
  friend class TFeatureTreeModel;
  void FocusChanged(TFeatureTreeNode* aNode);
  void DoMove(int aDelta);
  // Moves the focus to the previous sibling, else the next, else the parent.
  void MoveFocusAway();
  TAbstractNodeData* SelectedData() const;
  template <class T>
  T* SelectedAs() const {
    return dynamic_cast<T*>(SelectedData());
  }
  void ApplyExpanded(TFeatureTreeNode* aNode);
  TFeatureTreeNode* FindNode(const std::function<bool(TFeatureTreeNode*)>& aTest) const;
  void SelectAndCenter(TFeatureTreeNode* aNode);

  TOpenTypeFeatureSet* fFeatureSet = nullptr;
  TFeatureSetTreeViewList fViews;
  TScriptLangFeatLookView* fScriptLangFeatLookView = nullptr;
  TFeatureView* fFeatureView = nullptr;
  TLookupView* fLookupView = nullptr;
  TVariationsView* fVariationsView = nullptr;
  std::unique_ptr<TFeatureTreeNode> fRoot;
  TFeatureTreeModel* fModel = nullptr;
  TFeatureTreeNode* fFocusTarget = nullptr;

  TAbstractFeatureSetLookup* fActiveLookup = nullptr;
  TOpenTypeFeature* fActiveFeature = nullptr;
  TOpenTypeFeatureVariation* fActiveVariation = nullptr;
  bool fInDelete = false;
  bool fRebuilding = false;
  int fStoredStateOffsetY = 0;
  QString fStoredStatePath;
};

// The item model over the tree's nodes; lookup nodes can be dragged.
class TFeatureTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TFeatureTreeModel(TVirtualKerningFeatureTree& aTree) : QAbstractItemModel(&aTree), fTree(aTree) {}

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& aIndexes) const override;
  // The drop target is aParent (the node under the pointer); aRow and aColumn are not used.
  bool dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                    const QModelIndex& aParent) override;

  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void NodeChanged(const QModelIndex& aIndex) { emit dataChanged(aIndex, aIndex); }

 private:
  TVirtualKerningFeatureTree& fTree;
};

// Item colours of owner-drawn lists; aState 0 normal, 1 selected in a focused
// control, 2 selected in an unfocused control.
QColor ItemBackgroundColor(int aState);
QColor ItemTextColor(int aState);
bool IsDarkColor(const QColor& aColor);
// aKind 0 to 3, in its dark-background form on a dark background.
QColor ItemAccentColor(int aState, int aKind);

}  // namespace qm
