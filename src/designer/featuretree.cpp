/*
 * Shows a feature set as a tree of nodes that are thrown away and rebuilt after a structural
 * change, with four category views supplying the nodes. Commands edit the feature set first, then
 * call Rebuild and report through the On... handlers. Model indexes carry raw node pointers, so
 * nodes may be freed only inside a model reset or after the model is detached. Focus drives the
 * active lookup, feature or variation, while the Can... and GetActive... queries read the
 * selection. Two flags, fRebuilding and fInDelete, silence focus reports while nodes or items are
 * in flux.
 */
#include "designer/featuretree.h"

#include <QApplication>
#include <QDataStream>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

#include "designer/codeeditorfrm.h"
#include "designer/deletefeaturelookupfrm.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

// Dragged data is accepted back only in this format; see mimeData and dropMimeData.
const QString TVirtualKerningFeatureTree::kNodeMimeType = QStringLiteral("application/x-quillmark-featuretree-node");

// ---- nodes

int TFeatureTreeNode::Row() const {
  // The row is found by scanning the parent's children, so nothing needs renumbering after a sort.
  // The root answers 0, the same as a first child.
  if (!Parent) return 0;
  for (size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this) return int(i);
  return 0;
}

TFeatureTreeNode* TFeatureTreeNode::PreviousSibling() const {
  if (!Parent) return nullptr;
  const int row = Row();
  // The first child has row 0 and therefore no previous sibling.
  return row > 0 ? Parent->Children[size_t(row - 1)].get() : nullptr;
}

TFeatureTreeNode* TFeatureTreeNode::NextSibling() const {
  if (!Parent) return nullptr;
  const size_t row = size_t(Row()) + 1;
  return row < Parent->Children.size() ? Parent->Children[row].get() : nullptr;
}

namespace {

// Yields null for a null node, for a node without data and for data of another kind, so callers
// can test the kind and fetch the data in one step.
template <class T>
T* FeatureTreeDataOf(const TFeatureTreeNode* aNode) {
  return aNode ? dynamic_cast<T*>(aNode->Data) : nullptr;
}

// A node whose item, or whose ancestor's item, was deleted: its data may
// name freed objects and is not asked for its text.
bool FeatureTreeNodeIgnored(const TFeatureTreeNode* aNode) {
  // The walk goes up through the ancestors, so marking a script also covers the languages,
  // features and lookups beneath it.
  for (; aNode; aNode = aNode->Parent)
    if (aNode->Data && aNode->Data->Ignore()) return true;
  return false;
}

// Parents come before their children in the list, and aNode itself is not included. DoCollapse
// relies on this order.
void CollectFeatureTreeNodes(TFeatureTreeNode* aNode, std::vector<TFeatureTreeNode*>& aList) {
  for (const auto& child : aNode->Children) {
    aList.push_back(child.get());
    CollectFeatureTreeNodes(child.get(), aList);
  }
}

// Features among each parent's children in natural order of their texts;
// the sort is stable and everything else keeps its place.
void SortFeatureTreeNodes(TFeatureTreeNode* aNode) {
  auto& children = aNode->Children;
  // One child of another kind is enough to leave the list as it is, which keeps lookups and
  // categories in the order in which they were added.
  const bool allFeatures =
      !children.empty() && std::all_of(children.begin(), children.end(), [](const auto& aChild) {
        return FeatureTreeDataOf<TFeatureNodeData>(aChild.get()) != nullptr;
      });
  if (allFeatures) {
    std::vector<std::pair<QString, std::unique_ptr<TFeatureTreeNode>>> keyed;
    // Each text is fetched once instead of on each comparison. std::move is a mere cast here; the
    // pointer is emptied inside emplace_back, after the text has been read. The slots in children
    // stay null until the loop below refills them.
    for (auto& child : children) keyed.emplace_back(child->Data->GetDisplayName(), std::move(child));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return NaturalCompareStr(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) children[i] = std::move(keyed[i].second);
  }
  for (auto& child : children) SortFeatureTreeNodes(child.get());
}

}  // namespace

// ---- tree

TVirtualKerningFeatureTree::TVirtualKerningFeatureTree(QWidget* aOwner)
    : QTreeView(aOwner), fRoot(std::make_unique<TFeatureTreeNode>()) {
  setObjectName(QStringLiteral("FeatureTree"));
  setFrameShape(QFrame::NoFrame);
  setHeaderHidden(true);
  // SelectedNode counts on single selection: it answers null unless exactly one row is selected.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setAutoScroll(true);
  setUniformRowHeights(true);

  TAppSettings& settings = AppSettings();
  auto scripts = std::make_unique<TScriptLangFeatLookView>();
  auto features = std::make_unique<TFeatureView>();
  auto lookups = std::make_unique<TLookupView>();
  auto variations = std::make_unique<TVariationsView>();
  // The collapsed states must reach the views before the first Rebuild; the destructor writes them
  // back to the same settings.
  scripts->SetCollapsed(settings.OpenTypeDesignerCollapsedScripts);
  features->SetCollapsed(settings.OpenTypeDesignerCollapsedFeatures);
  lookups->SetCollapsed(settings.OpenTypeDesignerCollapsedLookups);
  variations->SetCollapsed(settings.OpenTypeDesignerCollapsedVariations);
  // fViews takes ownership below; these plain pointers stay valid as long as it keeps the views.
  // They also serve as identities, since a category node's data is compared with them.
  fScriptLangFeatLookView = scripts.get();
  fFeatureView = features.get();
  fLookupView = lookups.get();
  fVariationsView = variations.get();
  // Rebuild visits the views in the order in which they are added here.
  fViews.Add(std::move(scripts));
  fViews.Add(std::move(features));
  fViews.Add(std::move(lookups));
  fViews.Add(std::move(variations));

  // The model reads nodes through fRoot, which the initializer list has already created.
  fModel = new TFeatureTreeModel(*this);
  setModel(fModel);
  // Keeps Expanded on the node in step with the view, whether the user or code opens the branch.
  // SelectFirstLookup and ApplyExpanded read that flag.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& aIndex) {
    if (TFeatureTreeNode* node = NodeOf(aIndex)) node->Expanded = true;
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& aIndex) {
    if (TFeatureTreeNode* node = NodeOf(aIndex)) node->Expanded = false;
  });
}

TVirtualKerningFeatureTree::~TVirtualKerningFeatureTree() {
  // States are stored first, while nodes and views are still there to be read.
  fViews.StoreNodeStates(false);
  TAppSettings& settings = AppSettings();
  settings.OpenTypeDesignerCollapsedScripts = fScriptLangFeatLookView->Collapsed();
  settings.OpenTypeDesignerCollapsedFeatures = fFeatureView->Collapsed();
  settings.OpenTypeDesignerCollapsedLookups = fLookupView->Collapsed();
  settings.OpenTypeDesignerCollapsedVariations = fVariationsView->Collapsed();
  // Focus changes caused by the teardown must not reach the handlers, and the model has to be
  // detached before the nodes behind its indexes are freed.
  fRebuilding = true;
  setModel(nullptr);
  fRoot->Children.clear();
}

// Stores states and scroll offset, replaces the nodes inside a model reset, then restores
// expansion, focus and offset in that order. Node pointers obtained before the call are invalid
// afterwards. A null set leaves an empty tree.
void TVirtualKerningFeatureTree::Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView) {
  fRebuilding = true;
  fViews.ResetNodeStates();
  fViews.StoreNodeStates(aStoreStates);
  const int offset = verticalScrollBar()->value();
  fFeatureSet = aFeatureSet;
  // A target left from an earlier rebuild would point to a node that is freed just below.
  fFocusTarget = nullptr;
  // From here to EndReset the view must not use its old indexes, because their nodes are about to
  // be destroyed.
  fModel->BeginReset();
  fRoot->Children.clear();
  if (fFeatureSet) {
    // These calls reorder the feature set itself, not just its display.
    fFeatureSet->Scripts().SortByName();
    fFeatureSet->Scripts().SortScriptLanguagesByName();
    fFeatureSet->ForceFeatureLookupOrder();
    for (int32_t i = 0; i < fViews.Count(); ++i) fViews.Items(i)->Rebuild(*this, fFeatureSet, fRoot.get());
    // Sorting before EndReset means that rows are final when the view asks for its first index.
    SortFeatureTreeNodes(fRoot.get());
  }
  fModel->EndReset();
  // A reset makes the view forget which branches were open, so the flags kept on the nodes are
  // applied again once indexes can be made.
  ApplyExpanded(fRoot.get());
  if (aStoreStates) RestoreNodeStates();
  // fRebuilding is still set, so this focus change stays silent and is reported once, below.
  if (fFocusTarget) {
    const QModelIndex index = IndexOf(fFocusTarget);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Lays the rows out now so that the scroll bar has its new range; otherwise the saved offset
  // could be cut to an outdated one.
  doItemsLayout();
  verticalScrollBar()->setValue(offset);
  if (aScrollIntoView && fFocusTarget) scrollTo(IndexOf(fFocusTarget), QAbstractItemView::PositionAtCenter);
  fRebuilding = false;
  // Makes up for the reports held back above. FocusChanged compares with the remembered items, so
  // a lookup that is still in focus is not reported again. With no focus the active lookup is
  // dropped without a call to OnLookupChange.
  if (TFeatureTreeNode* focused = FocusedNode())
    FocusChanged(focused);
  else
    fActiveLookup = nullptr;
  DoRebuildDone();
}

void TVirtualKerningFeatureTree::RestoreNodeStates() { fViews.RestoreNodeStates(); }

void TVirtualKerningFeatureTree::ApplyExpanded(TFeatureTreeNode* aNode) {
  for (const auto& child : aNode->Children) {
    if (!child->Children.empty()) {
      // setExpanded fires the signals whose handlers write to child->Expanded, so the wanted value
      // is held in a copy and written back afterwards.
      const bool expanded = child->Expanded;
      setExpanded(IndexOf(child.get()), expanded);
      child->Expanded = expanded;
    }
    ApplyExpanded(child.get());
  }
}

// With aOwned the data is deleted together with the node; otherwise it must outlive the node. No
// row signals are sent, so nodes may be added only during the reset in Rebuild. aParent must not
// be null.
TFeatureTreeNode* TVirtualKerningFeatureTree::AddNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData,
                                                      bool aOwned) {
  auto node = std::make_unique<TFeatureTreeNode>();
  node->Parent = aParent;
  node->Data = aData;
  if (aOwned) node->OwnedData.reset(aData);
  TFeatureTreeNode* raw = node.get();
  aParent->Children.push_back(std::move(node));
  return raw;
}

// Focus and selection can differ: clearing the selection, as SetActiveFeature does when it finds
// nothing, leaves the current index in place.
TFeatureTreeNode* TVirtualKerningFeatureTree::FocusedNode() const { return NodeOf(currentIndex()); }

TFeatureTreeNode* TVirtualKerningFeatureTree::SelectedNode() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.size() == 1 ? NodeOf(rows.first()) : nullptr;
}

// Builds the parent's index first, up to the top. The root gives an invalid index, which is how Qt
// names the invisible top of a model.
QModelIndex TVirtualKerningFeatureTree::IndexOf(const TFeatureTreeNode* aNode) const {
  if (!aNode || aNode == fRoot.get() || !aNode->Parent) return QModelIndex();
  return fModel->index(aNode->Row(), 0, IndexOf(aNode->Parent));
}

TFeatureTreeNode* TVirtualKerningFeatureTree::NodeOf(const QModelIndex& aIndex) const {
  // The pointer was stored by createIndex and is good only until the next reset.
  return aIndex.isValid() ? static_cast<TFeatureTreeNode*>(aIndex.internalPointer()) : nullptr;
}

void TVirtualKerningFeatureTree::FocusNode(TFeatureTreeNode* aNode, bool aScroll) {
  // Lets callers pass the result of a search or of FirstVisibleNode unchecked.
  if (!aNode) return;
  const QModelIndex index = IndexOf(aNode);
  // Moving the current index leads to currentChanged and so to the handlers, unless a rebuild or a
  // delete is running.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (aScroll) scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TVirtualKerningFeatureTree::SelectAndCenter(TFeatureTreeNode* aNode) { FocusNode(aNode, true); }

TFeatureTreeNode* TVirtualKerningFeatureTree::FirstVisibleNode() const {
  // Top-level nodes have no parent row that could be collapsed, so the first of them is visible.
  return fRoot->Children.empty() ? nullptr : fRoot->Children.front().get();
}

std::vector<TFeatureTreeNode*> TVirtualKerningFeatureTree::AllNodes() const {
  // The list is a copy, so callers may change focus or marks while walking it, but not rebuild the
  // tree.
  std::vector<TFeatureTreeNode*> nodes;
  CollectFeatureTreeNodes(fRoot.get(), nodes);
  return nodes;
}

TFeatureTreeNode* TVirtualKerningFeatureTree::FindNode(const std::function<bool(TFeatureTreeNode*)>& aTest) const {
  // Nodes marked as deleted are skipped before the test runs, since tests read the item behind the
  // node. The first match from the top wins.
  for (TFeatureTreeNode* node : AllNodes())
    if (!FeatureTreeNodeIgnored(node) && aTest(node)) return node;
  return nullptr;
}

void TVirtualKerningFeatureTree::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  QTreeView::currentChanged(aCurrent, aPrevious);
  // During a rebuild or a delete the node's item may be half replaced or about to go, so reporting
  // waits until Rebuild ends.
  if (fRebuilding || fInDelete) return;
  FocusChanged(NodeOf(aCurrent));
}

// At most one of the three active items is set. Going from lookup L to feature F calls
// OnLookupChange with null, then OnFeatureChange with F. Going back sets L and clears F silently
// in the first block, so the feature block sees no difference and just OnLookupChange with L is
// called.
void TVirtualKerningFeatureTree::FocusChanged(TFeatureTreeNode* aNode) {
  auto* lookupData = FeatureTreeDataOf<TLookupNodeData>(aNode);
  TAbstractFeatureSetLookup* lookup = lookupData ? lookupData->Lookup() : nullptr;
  if (lookup != fActiveLookup) {
    fActiveLookup = lookup;
    if (lookup) {
      fActiveFeature = nullptr;
      fActiveVariation = nullptr;
    }
    if (OnLookupChange) OnLookupChange(this, lookup);
  }
  auto* featureData = FeatureTreeDataOf<TFeatureNodeData>(aNode);
  TOpenTypeFeature* feature = featureData ? featureData->Feature() : nullptr;
  if (feature != fActiveFeature) {
    fActiveFeature = feature;
    if (feature) {
      fActiveLookup = nullptr;
      fActiveVariation = nullptr;
    }
    if (OnFeatureChange) OnFeatureChange(this, feature);
  }
  auto* variationData = FeatureTreeDataOf<TVariationNodeData>(aNode);
  TOpenTypeFeatureVariation* variation = variationData ? variationData->Variation() : nullptr;
  if (variation != fActiveVariation) {
    fActiveVariation = variation;
    if (variation) {
      fActiveLookup = nullptr;
      fActiveFeature = nullptr;
    }
    if (OnVariationChange) OnVariationChange(this, variation);
  }
}

// ---- queries

TAbstractNodeData* TVirtualKerningFeatureTree::SelectedData() const {
  TFeatureTreeNode* node = SelectedNode();
  return node ? node->Data : nullptr;
}

TAbstractFeatureSetLookup* TVirtualKerningFeatureTree::GetActiveLookup() const {
  // Reads the selection, whereas fActiveLookup follows the focus.
  auto* data = SelectedAs<TLookupNodeData>();
  return data ? data->Lookup() : nullptr;
}

// For a lookup this is the feature it is shown under. A lookup directly below a category has no
// such parent and gives null.
TOpenTypeFeature* TVirtualKerningFeatureTree::GetActiveFeature() const {
  TFeatureTreeNode* node = SelectedNode();
  if (auto* data = FeatureTreeDataOf<TFeatureNodeData>(node)) return data->Feature();
  if (FeatureTreeDataOf<TLookupNodeData>(node))
    if (auto* parent = FeatureTreeDataOf<TFeatureNodeData>(node->Parent)) return parent->Feature();
  return nullptr;
}

TOpenTypeFeatureLanguage* TVirtualKerningFeatureTree::GetActiveLanguage() const {
  const TFeatureTreeNode* node = SelectedNode();
  // The language sits two levels above a lookup and one above a feature. Below the Features
  // category the same steps end on a node that is not a language, and the cast turns that into
  // null.
  if (FeatureTreeDataOf<TLookupNodeData>(node))
    node = node->Parent ? node->Parent->Parent : nullptr;
  else if (FeatureTreeDataOf<TFeatureNodeData>(node))
    node = node->Parent;
  auto* data = FeatureTreeDataOf<TLanguageNodeData>(node);
  return data ? data->Language() : nullptr;
}

TOpenTypeFeatureScript* TVirtualKerningFeatureTree::GetActiveScript() const {
  const TFeatureTreeNode* node = SelectedNode();
  int up = 0;
  // Counts the steps up to the script: lookup, feature, language, script makes three for a lookup.
  // In the other categories the walk ends at another kind of node or runs past the root, and the
  // result is null.
  if (FeatureTreeDataOf<TLookupNodeData>(node))
    up = 3;
  else if (FeatureTreeDataOf<TFeatureNodeData>(node))
    up = 2;
  else if (FeatureTreeDataOf<TLanguageNodeData>(node))
    up = 1;
  for (; up > 0 && node; --up) node = node->Parent;
  auto* data = FeatureTreeDataOf<TScriptNodeData>(node);
  return data ? data->Script() : nullptr;
}

// Joins the texts from the top down, with a separator after the last one too: a node B under A
// gives "A -#- B -#- ". Even a node without text has a non-empty path. A marked node adds an empty
// text because its data may not be read.
QString TVirtualKerningFeatureTree::PathByNode(const TFeatureTreeNode* aNode) const {
  QStringList texts;
  for (; aNode && aNode != fRoot.get(); aNode = aNode->Parent)
    texts.prepend(FeatureTreeNodeIgnored(aNode) ? QString() : aNode->Data->GetDisplayName());
  QString path;
  for (const QString& text : texts) path += text + QStringLiteral(" -#- ");
  return path;
}

bool TVirtualKerningFeatureTree::CanAddItem() const {
  return SelectedNode() && !SelectedAs<TLookupNodeData>();
}
// A category node's data is the view itself, so comparing addresses tells which category is
// selected.
bool TVirtualKerningFeatureTree::CanAddUnlinkedFeature() const { return SelectedData() == fFeatureView; }
bool TVirtualKerningFeatureTree::CanAddUnlinkedLookup() const { return SelectedData() == fLookupView; }
bool TVirtualKerningFeatureTree::CanAddVariation() const { return SelectedData() == fVariationsView; }
bool TVirtualKerningFeatureTree::CanDelete() const { return SelectedAs<TFeatureSetNode>() != nullptr; }
bool TVirtualKerningFeatureTree::CanRename() const { return GetActiveLookup() || GetActiveFeature(); }

bool TVirtualKerningFeatureTree::CanChangeTag() const {
  return SelectedAs<TScriptNodeData>() || SelectedAs<TLanguageNodeData>() || SelectedAs<TFeatureNodeData>();
}

bool TVirtualKerningFeatureTree::CanMoveUp() const {
  TFeatureTreeNode* node = SelectedNode();
  // Siblings are those shown under the same parent, so the first lookup of a feature cannot move
  // up even when others precede it in the set.
  return node && (SelectedAs<TLookupNodeData>() || SelectedAs<TVariationNodeData>()) && node->PreviousSibling();
}

bool TVirtualKerningFeatureTree::CanMoveDown() const {
  TFeatureTreeNode* node = SelectedNode();
  return node && (SelectedAs<TLookupNodeData>() || SelectedAs<TVariationNodeData>()) && node->NextSibling();
}

bool TVirtualKerningFeatureTree::CanClearLookup() const { return SelectedAs<TLookupNodeData>() != nullptr; }

namespace {

int SelectedLookupKind(const TAbstractFeatureSetLookup* aLookup) {
  // With no lookup the answer is -1, which fails the kind tests below without a separate null
  // check.
  return aLookup ? int(aLookup->GetInternalLookupType()) : -1;
}

}  // namespace

bool TVirtualKerningFeatureTree::CanAutoKern() const { return SelectedLookupKind(GetActiveLookup()) == 2; }

bool TVirtualKerningFeatureTree::CanAutoClass() const {
  const int kind = SelectedLookupKind(GetActiveLookup());
  return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 11;
}

bool TVirtualKerningFeatureTree::CanBreakClass() const {
  const int kind = SelectedLookupKind(GetActiveLookup());
  // Kinds 1 to 4, 6, 7 and 11 to 14 qualify; 5 and 10, for instance, do not.
  return (kind >= 1 && kind <= 4) || kind == 6 || kind == 7 || (kind >= 11 && kind <= 14);
}

bool TVirtualKerningFeatureTree::CanOpenInCodeEditor() const { return CodeEditorCanEditLookup(GetActiveLookup()); }

bool TVirtualKerningFeatureTree::CanAutoName() const {
  return fFeatureSet && (fFeatureSet->Features().Count() > 0 || fFeatureSet->Lookups().Count() > 0);
}

// On a feature node the tag alone decides; on a lookup node tag and kind must agree. A lookup of
// kind 11 under "smcp" qualifies, the same lookup under "kern" does not. A lookup below the
// Lookups category has no feature and is refused at once.
bool TVirtualKerningFeatureTree::CanRebuildLookup() const {
  TOpenTypeFeature* feature = GetActiveFeature();
  if (!feature) return false;
  const QString tag = FeatureTagToString(feature->Tag());
  if (SelectedAs<TFeatureNodeData>()) return tag == QLatin1String("ornm");
  TAbstractFeatureSetLookup* lookup = GetActiveLookup();
  if (!lookup) return false;
  const int kind = lookup->GetInternalLookupType();
  static const QStringList kSingleKinds{"c2sc", "smcp", "c2pc", "pcap", "subs", "sups", "sinf",
                                        "case", "dnom", "numr", "nalt", "init", "medi", "fina"};
  if (kSingleKinds.contains(tag)) return kind == 11;
  if (tag == QLatin1String("curs")) return kind == 7;
  if (tag == QLatin1String("cpsp")) return kind == 1;
  return false;
}

// ---- commands

void TVirtualKerningFeatureTree::MoveFocusAway() {
  // Tries the previous sibling, then the next, then the parent, but not the root, which has no
  // index. A node alone at the top keeps the focus.
  TFeatureTreeNode* node = FocusedNode();
  if (!node) return;
  TFeatureTreeNode* target = node->PreviousSibling();
  if (!target) target = node->NextSibling();
  if (!target && node->Parent != fRoot.get()) target = node->Parent;
  if (target) FocusNode(target, false);
}

// Works in three stages: find out what to remove and ask the user, mark the nodes that show it,
// then remove and rebuild. Leaving during the first stage changes nothing.
void TVirtualKerningFeatureTree::DoDelete() {
  TFeatureTreeNode* node = SelectedNode();
  if (!node || !fFeatureSet) return;
  // Nodes that show what goes: their data is no longer read.
  std::function<bool(TAbstractNodeData*)> shows;
  // The removal is put off as a function so that marks and focus are settled before the item
  // disappears.
  std::function<void()> remove;
  if (auto* data = FeatureTreeDataOf<TScriptNodeData>(node)) {
    if (!ConfirmDeleteScript()) return;
    TOpenTypeFeatureScript* script = data->Script();
    // Compares addresses only. One item can be shown by several nodes, and each of them has to be
    // marked.
    shows = [script](TAbstractNodeData* aData) {
      auto* d = dynamic_cast<TScriptNodeData*>(aData);
      return d && d->Script() == script;
    };
    remove = [this, script] { fFeatureSet->DeleteScript(script); };
  } else if (auto* data = FeatureTreeDataOf<TLanguageNodeData>(node)) {
    if (!ConfirmDeleteLanguage()) return;
    TOpenTypeFeatureLanguage* language = data->Language();
    shows = [language](TAbstractNodeData* aData) {
      auto* d = dynamic_cast<TLanguageNodeData*>(aData);
      return d && d->Language() == language;
    };
    remove = [this, language] { fFeatureSet->DeleteLanguage(language); };
  } else if (auto* data = FeatureTreeDataOf<TFeatureNodeData>(node)) {
    TOpenTypeFeatureLanguage* language = data->Language();
    TOpenTypeFeature* feature = data->Feature();
    // The answers select the reach: 0 takes the feature out of this language, 1 calls
    // RemoveFeature on the set, 2 calls DeleteFeature. Outside a language there is no single
    // reference to drop, so that choice is switched off and answer 0 ends without a change.
    const int answer = ConfirmDeleteFeature(language ? TDeleteConfirmationOpts{} : TDeleteConfirmationOpts{
                                                                                       dcoNoSingleRefDelete});
    if (answer == 0 && language) {
      remove = [language, feature] { language->RemoveFeature(feature); };
    } else if (answer == 1) {
      remove = [this, feature] { fFeatureSet->RemoveFeature(feature); };
    } else if (answer == 2) {
      // Only answer 2 marks the other nodes that show the feature; for 0 and 1 the selected node
      // alone is marked.
      shows = [feature](TAbstractNodeData* aData) {
        auto* d = dynamic_cast<TFeatureNodeData*>(aData);
        return d && d->Feature() == feature;
      };
      remove = [this, feature] { fFeatureSet->DeleteFeature(feature); };
    } else {
      return;
    }
  } else if (auto* data = FeatureTreeDataOf<TLookupNodeData>(node)) {
    TOpenTypeFeature* feature = data->Feature();
    TAbstractFeatureSetLookup* lookup = data->Lookup();
    // Same scheme as for features, with the parent feature in the role of the language.
    const int answer = ConfirmDeleteLookup(feature ? TDeleteConfirmationOpts{} : TDeleteConfirmationOpts{
                                                                                     dcoNoSingleRefDelete});
    if (answer == 0 && feature) {
      remove = [feature, lookup] { feature->RemoveLookup(lookup); };
    } else if (answer == 1) {
      remove = [this, lookup] { fFeatureSet->RemoveLookup(lookup); };
    } else if (answer == 2) {
      shows = [lookup](TAbstractNodeData* aData) {
        auto* d = dynamic_cast<TLookupNodeData*>(aData);
        return d && d->Lookup() == lookup;
      };
      remove = [this, lookup] { fFeatureSet->DeleteLookup(lookup); };
    } else {
      return;
    }
  } else if (auto* data = FeatureTreeDataOf<TVariationNodeData>(node)) {
    if (!ConfirmDeleteVariation()) return;
    TOpenTypeFeatureVariation* variation = data->Variation();
    shows = [variation](TAbstractNodeData* aData) {
      auto* d = dynamic_cast<TVariationNodeData*>(aData);
      return d && d->Variation() == variation;
    };
    remove = [this, variation] { fFeatureSet->DeleteVariation(variation); };
  } else {
    return;
  }
  // Set before MoveFocusAway so that its focus change is not reported; Rebuild reports the final
  // focus after the flag is cleared.
  fInDelete = true;
  node->Data->SetIgnore(true);
  if (shows)
    for (TFeatureTreeNode* other : AllNodes())
      if (shows(other->Data)) other->Data->SetIgnore(true);
  // The focus leaves the node while its item still exists.
  MoveFocusAway();
  remove();
  fFeatureSet->UpdateReferenceCounters();
  fInDelete = false;
  // Builds new nodes, and with them the marks of the old ones go.
  Rebuild(fFeatureSet, true, false);
  fFeatureSet->UpdateReferenceCounters();
  DoOpenTypeDataChange();
}

// aDelta is -1 for up and 1 for down. The order changed is that of the set's own list, not one
// kept per feature.
void TVirtualKerningFeatureTree::DoMove(int aDelta) {
  TFeatureTreeNode* node = SelectedNode();
  if (!node || !fFeatureSet) return;
  if (auto* data = FeatureTreeDataOf<TLookupNodeData>(node)) {
    TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
    const int32_t from = lookups.IndexOf(data->Lookup());
    int32_t to = -1;
    // Inside a feature the neighbour on screen may be far away in the set. If the set holds A, B,
    // C, D and the feature shows A and D, moving D up calls Move(3, 0), while a step of one would
    // land on C and look like no move at all.
    if (GetActiveFeature()) {
      auto* sibling = FeatureTreeDataOf<TLookupNodeData>(aDelta < 0 ? node->PreviousSibling() : node->NextSibling());
      if (!sibling) return;
      to = lookups.IndexOf(sibling->Lookup());
    } else {
      to = from + aDelta;
    }
    // Moving past either end gives an invalid index and returns before the rebuild, so no change
    // is reported.
    if (from < 0 || !lookups.ValidIndex(to)) return;
    lookups.Move(from, to);
  } else if (auto* data = FeatureTreeDataOf<TVariationNodeData>(node)) {
    TOpenTypeFeatureVariationList& variations = fFeatureSet->Variations();
    const int32_t from = variations.IndexOf(data->Variation());
    if (from < 0 || !variations.ValidIndex(from + aDelta)) return;
    variations.Move(from, from + aDelta);
  } else {
    return;
  }
  Rebuild(fFeatureSet, true, false);
  DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoDuplicateLookup() {
  TAbstractFeatureSetLookup* lookup = fActiveLookup;
  if (!lookup || !fFeatureSet) return;
  // Feature, script and language are read before the rebuild, which replaces the selected node.
  TOpenTypeFeature* feature = GetActiveFeature();
  TOpenTypeFeatureScript* script = GetActiveScript();
  TOpenTypeFeatureLanguage* language = GetActiveLanguage();
  TAbstractFeatureSetLookup* copy = fFeatureSet->CloneLookup(lookup);
  // A copy made from a lookup inside a feature joins that feature too; otherwise it is just added
  // to the set.
  if (feature && SelectedAs<TLookupNodeData>()) feature->Lookups().Add(copy);
  const TOpenTypeScriptTag scriptTag = script ? script->Tag() : TOpenTypeScriptTag{};
  const TOpenTypeLanguageTag languageTag = language ? language->Tag() : TOpenTypeLanguageTag{};
  Rebuild(fFeatureSet, true, false);
  fFeatureSet->UpdateReferenceCounters();
  // The copy has a node only after the rebuild, so it is selected last. Without a script and a
  // language it is looked up directly below a category.
  if (script && language)
    SetActiveLookup(scriptTag, languageTag, feature, copy);
  else
    SetActiveLookupInLookupsCategory(copy);
  DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoCleanup() {
  if (!fFeatureSet) return;
  // An active lookup with no references is about to be cleaned up, so the focus leaves it while it
  // still exists.
  if (fActiveLookup && fActiveLookup->RefCount() == 0 && FocusedNode()) MoveFocusAway();
  fFeatureSet->CleanUp();
  Rebuild(fFeatureSet, true, true);
  // Rebuild drops the active lookup silently when nothing has the focus, so the handler is told
  // here.
  if (!FocusedNode()) {
    fActiveLookup = nullptr;
    if (OnLookupChange) OnLookupChange(this, nullptr);
  }
  DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoAutoClassAll() {
  if (!fFeatureSet) return;
  // The set does the work on its own lookups; the rebuild then picks up what changed.
  fFeatureSet->AutoClass();
  Rebuild(fFeatureSet, true, false);
  DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoBreakClassAll() {
  if (!fFeatureSet) return;
  fFeatureSet->BreakReferencedClasses();
  Rebuild(fFeatureSet, true, false);
  DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoExpand() {
  if (TFeatureTreeNode* node = SelectedNode()) expandRecursively(IndexOf(node));
}

void TVirtualKerningFeatureTree::DoCollapse() {
  TFeatureTreeNode* node = SelectedNode();
  if (!node) return;
  // The list runs from parent to child and is walked backwards: for A holding B holding C it
  // collapses C, B, then A. Opening A later therefore shows its branches closed.
  std::vector<TFeatureTreeNode*> nodes{node};
  CollectFeatureTreeNodes(node, nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) collapse(IndexOf(*it));
}

// This command and those below hand the work to the owner. An unset handler is skipped, and the
// lookup passed is null when no lookup is active.
void TVirtualKerningFeatureTree::DoAutoKern() {
  if (OnDoAutoKern) OnDoAutoKern(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoAutoClass() {
  if (OnDoAutoClass) OnDoAutoClass(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoBreakClasses() {
  if (OnDoBreakClasses) OnDoBreakClasses(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoClearLookup() {
  if (OnDoClearLookup) OnDoClearLookup(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoOpenInCodeEditor() {
  if (OnDoOpenInCodeEditor) OnDoOpenInCodeEditor(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoTrim() {
  if (OnDoTrim) OnDoTrim(fActiveLookup);
}
void TVirtualKerningFeatureTree::DoRebuildLookup() {
  // The feature comes from the selection, because fActiveFeature is null while a lookup is active.
  if (OnDoRebuildLookup) OnDoRebuildLookup(GetActiveFeature(), fActiveLookup);
}
void TVirtualKerningFeatureTree::DoGenerateAndUpdate() {
  if (OnDoGenerateAndUpdate) OnDoGenerateAndUpdate(this);
}
void TVirtualKerningFeatureTree::DoOpenTypeDataChange() {
  if (OnOpenTypeDataChange) OnOpenTypeDataChange(this);
}
void TVirtualKerningFeatureTree::DoRebuildDone() {
  if (OnRebuildDone) OnRebuildDone(this);
}

bool TVirtualKerningFeatureTree::DropLookup(TFeatureTreeNode* aDragged, TFeatureTreeNode* aTarget,
                                            Qt::DropAction aAction) {
  auto* dragged = FeatureTreeDataOf<TLookupNodeData>(aDragged);
  // Only lookups can be dragged, and only copy and move are understood; other requests are refused
  // before a change is made.
  if (!dragged || !fFeatureSet || (aAction != Qt::CopyAction && aAction != Qt::MoveAction)) return false;
  TAbstractFeatureSetLookup* lookup = dragged->Lookup();
  auto* sourceFeatureData = FeatureTreeDataOf<TFeatureNodeData>(aDragged->Parent);
  TOpenTypeFeature* sourceFeature = sourceFeatureData ? sourceFeatureData->Feature() : nullptr;
  TAbstractFeatureSetLookup* targetLookup = nullptr;
  TOpenTypeFeature* targetFeature = nullptr;
  // Dropped on a lookup, the target feature is the one around it, if there is one. Dropped on a
  // category or on empty space, both targets stay null.
  if (auto* target = FeatureTreeDataOf<TLookupNodeData>(aTarget)) {
    targetLookup = target->Lookup();
    if (auto* parent = FeatureTreeDataOf<TFeatureNodeData>(aTarget->Parent)) targetFeature = parent->Feature();
  } else if (auto* target = FeatureTreeDataOf<TFeatureNodeData>(aTarget)) {
    targetFeature = target->Feature();
  }
  if (aAction == Qt::CopyAction) {
    // A copy links the same lookup to a further feature and creates no new lookup; AddUnique
    // avoids a second link.
    if (targetFeature) targetFeature->Lookups().AddUnique(lookup);
  } else {
    // Between features the link moves along. With no target feature the lookup merely leaves its
    // source feature. Within one feature the links stay and just the order below changes.
    if (sourceFeature != targetFeature) {
      if (sourceFeature) sourceFeature->RemoveLookup(lookup);
      if (targetFeature) targetFeature->Lookups().AddUnique(lookup);
    }
    if (targetLookup) {
      TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
      const int32_t from = lookups.IndexOf(lookup);
      const int32_t to = lookups.IndexOf(targetLookup);
      // The dragged lookup goes to the index its target had in the set, so the order shifts for
      // other features that use it as well.
      if (from >= 0 && to >= 0 && from != to) lookups.Move(from, to);
    }
  }
  Rebuild(fFeatureSet, true, false);
  fFeatureSet->UpdateReferenceCounters();
  DoOpenTypeDataChange();
  return true;
}

void TVirtualKerningFeatureTree::dragMoveEvent(QDragMoveEvent* aEvent) {
  QTreeView::dragMoveEvent(aEvent);
  // The base class decides by its own rules whether a position is acceptable; drags from this tree
  // are accepted everywhere and judged on the drop.
  if (aEvent->source() == this) aEvent->accept();
}

void TVirtualKerningFeatureTree::dropEvent(QDropEvent* aEvent) {
  // Drags from elsewhere are refused before their data is looked at.
  if (aEvent->source() != this) {
    aEvent->ignore();
    return;
  }
  const QModelIndex target = indexAt(aEvent->position().toPoint());
  // The two -1 values mean a drop onto the item, not between rows. An invalid target is allowed
  // and stands for empty space.
  if (fModel->dropMimeData(aEvent->mimeData(), aEvent->dropAction(), -1, -1, target))
    aEvent->acceptProposedAction();
  else
    aEvent->ignore();
}

// ---- navigation

bool TVirtualKerningFeatureTree::SetActiveLanguage(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage) {
  // Matches by tags, not by pointers, so it also works with values saved before a rebuild. If
  // nothing matches, selection and focus stay as they are, and the result is true all the same.
  TFeatureTreeNode* node = FindNode([&](TFeatureTreeNode* aNode) {
    auto* language = FeatureTreeDataOf<TLanguageNodeData>(aNode);
    auto* script = FeatureTreeDataOf<TScriptNodeData>(aNode->Parent);
    return language && script && language->Language()->Tag() == aLanguage && script->Script()->Tag() == aScript;
  });
  if (node) SelectAndCenter(node);
  return true;
}

bool TVirtualKerningFeatureTree::SetActiveFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                  TOpenTypeFeature* aFeature) {
  TFeatureTreeNode* node = FindNode([&](TFeatureTreeNode* aNode) {
    auto* feature = FeatureTreeDataOf<TFeatureNodeData>(aNode);
    // The same feature can appear under several languages and below the Features category; the
    // checks on parent and grandparent pick the one wanted.
    if (!feature || feature->Feature() != aFeature) return false;
    auto* language = FeatureTreeDataOf<TLanguageNodeData>(aNode->Parent);
    auto* script = language ? FeatureTreeDataOf<TScriptNodeData>(aNode->Parent->Parent) : nullptr;
    return script && language->Language()->Tag() == aLanguage && script->Script()->Tag() == aScript;
  });
  if (node)
    SelectAndCenter(node);
  else
    selectionModel()->clearSelection();
  return true;
}

bool TVirtualKerningFeatureTree::SetActiveLookup(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                 TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) {
  TFeatureTreeNode* node = nullptr;
  // Looks for the lookup at its exact place under script, language and feature. Without a feature,
  // or without a match, the entry directly below a category is used instead.
  if (aFeature)
    node = FindNode([&](TFeatureTreeNode* aNode) {
      auto* lookup = FeatureTreeDataOf<TLookupNodeData>(aNode);
      if (!lookup || lookup->Lookup() != aLookup) return false;
      TFeatureTreeNode* featureNode = aNode->Parent;
      auto* feature = FeatureTreeDataOf<TFeatureNodeData>(featureNode);
      if (!feature || feature->Feature() != aFeature) return false;
      auto* language = FeatureTreeDataOf<TLanguageNodeData>(featureNode->Parent);
      auto* script = language ? FeatureTreeDataOf<TScriptNodeData>(featureNode->Parent->Parent) : nullptr;
      return script && language->Language()->Tag() == aLanguage && script->Script()->Tag() == aScript;
    });
  if (node)
    SelectAndCenter(node);
  else
    SetActiveLookupInLookupsCategory(aLookup);
  return true;
}

void TVirtualKerningFeatureTree::SetActiveLookupInLookupsCategory(TAbstractFeatureSetLookup* aLookup) {
  TFeatureTreeNode* node = FindNode([&](TFeatureTreeNode* aNode) {
    auto* lookup = FeatureTreeDataOf<TLookupNodeData>(aNode);
    // The parent must be a category view, which leaves out the nodes that show the lookup inside
    // features.
    return lookup && lookup->Lookup() == aLookup && dynamic_cast<TFeatureSetTreeView*>(aNode->Parent->Data);
  });
  if (node) SelectAndCenter(node);
}

bool TVirtualKerningFeatureTree::SetActiveVariation(TOpenTypeFeatureVariation* aVariation) {
  // Null keeps the present selection.
  if (!aVariation) return true;
  TFeatureTreeNode* node = FindNode([&](TFeatureTreeNode* aNode) {
    auto* variation = FeatureTreeDataOf<TVariationNodeData>(aNode);
    return variation && variation->Variation() == aVariation;
  });
  if (node) SelectAndCenter(node);
  return true;
}

void TVirtualKerningFeatureTree::SelectFirstLookup() {
  // Goes depth first and enters only expanded nodes, so the result is the topmost lookup whose
  // ancestors are all open. Nothing is selected when every lookup is folded away.
  std::function<TFeatureTreeNode*(TFeatureTreeNode*)> visit = [&](TFeatureTreeNode* aNode) -> TFeatureTreeNode* {
    for (const auto& child : aNode->Children) {
      if (FeatureTreeDataOf<TLookupNodeData>(child.get())) return child.get();
      if (child->Expanded)
        if (TFeatureTreeNode* found = visit(child.get())) return found;
    }
    return nullptr;
  };
  if (TFeatureTreeNode* node = visit(fRoot.get())) SelectAndCenter(node);
}

void TVirtualKerningFeatureTree::ForceSelection(int aType) {
  static const char* const kTags[] = {"", "kern", "cpsp", "mark", "case"};
  // Keeps the index inside kTags: 2, for example, picks "cpsp".
  if (aType < 1 || aType > 4) return;
  TFeatureTreeNode* category = fScriptLangFeatLookView->ViewNode();
  if (!category || category->Children.empty()) return;
  // Only the first language of the first script is searched.
  TFeatureTreeNode* script = category->Children.front().get();
  if (script->Children.empty()) return;
  TFeatureTreeNode* language = script->Children.front().get();
  const TOpenTypeFeatureTagRec tag = FeatureTag(kTags[aType]);
  for (const auto& child : language->Children) {
    auto* feature = FeatureTreeDataOf<TFeatureNodeData>(child.get());
    if (!feature || !(feature->Feature()->Tag() == tag)) continue;
    // Focuses the feature's first child without scrolling. A feature without children leaves the
    // focus unchanged.
    if (!child->Children.empty()) FocusNode(child->Children.front().get(), false);
    viewport()->update();
    return;
  }
}

void TVirtualKerningFeatureTree::SuggestFocus(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                                              TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup,
                                              TOpenTypeFeatureVariation* aVariation) {
  // Call this before Rebuild, as the frame does for new items. The views are first told to force
  // the focus, then exactly one receives the target: the first of script, feature and lookup that
  // is set decides, and the variations view is the fallback, even with a null variation.
  for (int32_t i = 0; i < fViews.Count(); ++i) fViews.Items(i)->ForceFocus();
  if (aScript)
    fScriptLangFeatLookView->SuggestFocus(aScript, aLanguage, aFeature, aLookup);
  else if (aFeature)
    fFeatureView->SuggestFocus(aFeature, aLookup);
  else if (aLookup)
    fLookupView->SuggestFocus(aLookup);
  else
    fVariationsView->SuggestFocus(aVariation);
}

void TVirtualKerningFeatureTree::StoreState() {
  // Saves texts instead of node pointers, since a rebuild in between would free the nodes.
  fStoredStateOffsetY = verticalScrollBar()->value();
  const QModelIndexList rows = selectionModel()->selectedRows();
  fStoredStatePath = rows.isEmpty() ? QString() : PathByNode(NodeOf(rows.first()));
}

void TVirtualKerningFeatureTree::RestoreState() {
  // Selection goes first because a new current index can make the view scroll; the saved offset
  // then has the last word.
  SetSelectedPath(fStoredStatePath);
  verticalScrollBar()->setValue(fStoredStateOffsetY);
}

void TVirtualKerningFeatureTree::SetSelectedPath(const QString& aPath) {
  TFeatureTreeNode* found = nullptr;
  // The search runs on after a match, so of several nodes with the same path the last one wins. An
  // empty path matches no node and ends in the branch that clears the active lookup.
  for (TFeatureTreeNode* node : AllNodes())
    if (PathByNode(node) == aPath) found = node;
  if (found) {
    FocusNode(found, false);
  } else {
    fActiveLookup = nullptr;
    if (OnLookupChange) OnLookupChange(this, nullptr);
  }
}

void TVirtualKerningFeatureTree::ReplaceLookup(TAbstractFeatureSetLookup* aLookupOld,
                                               TAbstractFeatureSetLookup* aLookupNew) {
  // Swaps the pointer in place, with no rebuild and no call to OnLookupChange, so selection and
  // expansion survive. The old lookup is compared by address only.
  if (fActiveLookup == aLookupOld) fActiveLookup = aLookupNew;
  for (TFeatureTreeNode* node : AllNodes())
    if (auto* data = FeatureTreeDataOf<TLookupNodeData>(node))
      if (data->Lookup() == aLookupOld) {
        data->ReplaceLookup(aLookupNew);
        fModel->NodeChanged(IndexOf(node));
      }
}

int TVirtualKerningFeatureTree::GetNodePaintState(const TFeatureTreeNode* aNode) const {
  // Returns 0 for a row that is not selected, 1 for a selected row while the tree has keyboard
  // focus and 2 without it. The colour functions at the end use the same numbers.
  if (!aNode || !selectionModel()->isSelected(IndexOf(aNode))) return 0;
  return hasFocus() ? 1 : 2;
}

// ---- model

QModelIndex TFeatureTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (aColumn != 0) return QModelIndex();
  // An invalid parent index stands for the root, which has no index of its own.
  TFeatureTreeNode* parent = aParent.isValid() ? fTree.NodeOf(aParent) : fTree.Root();
  if (!parent || aRow < 0 || size_t(aRow) >= parent->Children.size()) return QModelIndex();
  return createIndex(aRow, 0, parent->Children[size_t(aRow)].get());
}

QModelIndex TFeatureTreeModel::parent(const QModelIndex& aChild) const {
  TFeatureTreeNode* node = fTree.NodeOf(aChild);
  // Children of the root must report an invalid parent, or the view would take the root for a
  // visible row.
  if (!node || !node->Parent || node->Parent == fTree.Root()) return QModelIndex();
  return createIndex(node->Parent->Row(), 0, node->Parent);
}

int TFeatureTreeModel::rowCount(const QModelIndex& aParent) const {
  // By Qt's convention only column 0 has children.
  if (aParent.column() > 0) return 0;
  TFeatureTreeNode* node = aParent.isValid() ? fTree.NodeOf(aParent) : fTree.Root();
  return node ? int(node->Children.size()) : 0;
}

QVariant TFeatureTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  TFeatureTreeNode* node = fTree.NodeOf(aIndex);
  // The view may still repaint a marked node during a delete; it gets an empty value so that the
  // removed item is not read.
  if (!node || FeatureTreeNodeIgnored(node)) return QVariant();
  if (aRole == Qt::DisplayRole) return node->Data->GetDisplayName();
  return QVariant();
}

Qt::ItemFlags TFeatureTreeModel::flags(const QModelIndex& aIndex) const {
  TFeatureTreeNode* node = fTree.NodeOf(aIndex);
  // An invalid index means the empty area, which accepts drops too.
  if (!node) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (FeatureTreeDataOf<TLookupNodeData>(node)) result |= Qt::ItemIsDragEnabled;
  return result;
}

QStringList TFeatureTreeModel::mimeTypes() const { return {TVirtualKerningFeatureTree::kNodeMimeType}; }

// The tree's address and the dragged node's rows from the top.
QMimeData* TFeatureTreeModel::mimeData(const QModelIndexList& aIndexes) const {
  if (aIndexes.isEmpty()) return nullptr;
  TFeatureTreeNode* node = fTree.NodeOf(aIndexes.first());
  if (!FeatureTreeDataOf<TLookupNodeData>(node)) return nullptr;
  QList<int> rows;
  // Records the position as rows from the top: the third child of the first category becomes 0, 2.
  for (const TFeatureTreeNode* n = node; n && n != fTree.Root(); n = n->Parent) rows.prepend(n->Row());
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // The address is only an identity for dropMimeData to compare; it is not turned back into a
  // pointer there.
  out << quint64(reinterpret_cast<quintptr>(&fTree)) << rows;
  auto* mime = new QMimeData();
  mime->setData(TVirtualKerningFeatureTree::kNodeMimeType, bytes);
  return mime;
}

bool TFeatureTreeModel::dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int, int,
                                     const QModelIndex& aParent) {
  // The row and column are ignored, as a drop counts for the target node as a whole.
  if (!aData || !aData->hasFormat(TVirtualKerningFeatureTree::kNodeMimeType)) return false;
  QDataStream in(aData->data(TVirtualKerningFeatureTree::kNodeMimeType));
  quint64 tree = 0;
  QList<int> rows;
  in >> tree >> rows;
  // Refuses damaged data and drags that began in another tree.
  if (in.status() != QDataStream::Ok || tree != quint64(reinterpret_cast<quintptr>(&fTree)) || rows.isEmpty())
    return false;
  TFeatureTreeNode* node = fTree.Root();
  for (int row : rows) {
    // The tree may have been rebuilt since the drag began, so each row is checked against the
    // nodes as they are now. A path that still exists leads to whatever node stands there, and
    // DropLookup checks that it is a lookup.
    if (row < 0 || size_t(row) >= node->Children.size()) return false;
    node = node->Children[size_t(row)].get();
  }
  return fTree.DropLookup(node, fTree.NodeOf(aParent), aAction);
}

// ---- item colours

QColor ItemBackgroundColor(int aState) {
  const QPalette palette = QApplication::palette();
  // State 1 is a selected row with focus, 2 a selected row without it; other values get the plain
  // background. ItemTextColor uses the same split, so text and background match.
  if (aState == 1) return palette.color(QPalette::Active, QPalette::Highlight);
  if (aState == 2) return palette.color(QPalette::Active, QPalette::Button);
  return palette.color(QPalette::Active, QPalette::Base);
}

QColor ItemTextColor(int aState) {
  const QPalette palette = QApplication::palette();
  if (aState == 1) return palette.color(QPalette::Active, QPalette::HighlightedText);
  if (aState == 2) return palette.color(QPalette::Disabled, QPalette::Text);
  return palette.color(QPalette::Active, QPalette::Text);
}

bool IsDarkColor(const QColor& aColor) {
  const QColor rgb = aColor.toRgb();
  // Weighted brightness from 0 to 255, the weights adding up to 1000. Pure green gives 255 * 587 /
  // 1000 = 149 and counts as light; pure blue gives 29 and counts as dark.
  return (rgb.red() * 299 + rgb.green() * 587 + rgb.blue() * 114) / 1000 < 128;
}

QColor ItemAccentColor(int aState, int aKind) {
  static const int kLight[4][3] = {{200, 0, 0}, {200, 0, 0}, {0, 110, 0}, {0, 0, 180}};
  static const int kDark[4][3] = {{255, 190, 190}, {255, 190, 190}, {170, 240, 170}, {180, 215, 255}};
  // Kinds outside 0 to 3 take the nearest row, so 7 is treated as 3. Kinds 0 and 1 share their
  // colours.
  const int kind = std::clamp(aKind, 0, 3);
  // The choice follows the background for the same state, so a dark highlight gets the pale
  // variant even in a light palette: kind 2 then gives 170, 240, 170 instead of 0, 110, 0.
  const int(&row)[3] = IsDarkColor(ItemBackgroundColor(aState)) ? kDark[kind] : kLight[kind];
  return QColor(row[0], row[1], row[2]);
}

}  // namespace qm
