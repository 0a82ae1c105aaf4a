#pragma once
// The left pane of a font window: the category tree with captions, counters,
// pictures and tag flags. It owns the window's category manager, shows and
// hides nodes as categories come and go, remembers what the user collapsed
// (in the settings, shared by all font windows), tells its owner which
// category is focused, and takes drops: font files to open, and glyphs
// dragged from the grid onto export, tag and OpenType-class categories.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"
#include "overview/categories/categories.framework.h"

class QMenu;
class QAction;

namespace qm {

class IUIService;
class TFontContainer;
class TGlyphListView;

enum class TCategoryPopupAction : uint8_t { cpaAddCharacters, cpaCompleteCategory, cpaMissingGlyphs };

// The commands that drops of glyphs run on the grid's selection; each is one
// undoable step of the font manager.
class ICategoryDropCommands {
 public:
  virtual ~ICategoryDropCommands() = default;
  // Copies the grid's selection into the font manager.
  virtual void SyncNeeded() = 0;
  // -1 clears the tag.
  virtual void TagSelection(int aTagIndex, bool aToggle, TSelectionTarget aTarget) = 0;
  virtual void SetSelectionType(TGlyphOpenTypeType aType) = 0;
  virtual void IncludeSelectionInExports(int aExportTag) = 0;
};

// The tree's rows: every category but the virtual ones, whose children stand
// under the virtual category's parent.
class TCategoryTreeModel : public QAbstractItemModel {
 public:
  struct TNode {
    TAbstractCategory* Category = nullptr;
    TNode* Parent = nullptr;
    int Row = 0;
    std::vector<std::unique_ptr<TNode>> Children;
  };
  static constexpr int CategoryRole = Qt::UserRole + 1;

  explicit TCategoryTreeModel(QObject* aParent = nullptr);
  ~TCategoryTreeModel() override;
  // Nodes for the root's sub-categories; answers the default category's node.
  TNode* Build(TAbstractCategory* aRoot);
  void Clear();
  const TNode& Root() const { return fRoot; }
  QModelIndex IndexOf(const TNode* aNode) const;
  static TNode* NodeOf(const QModelIndex& aIndex);
  static TAbstractCategory* CategoryOf(const QModelIndex& aIndex);

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
  // Repaints every row (counters changed).
  void Refresh();

 private:
  TNode* AddNodes(TAbstractCategory* aCategory, TNode* aNode);
  TNode fRoot;
};

// Where a node's counter and caption go in its content rectangle.
struct TCategoryNodeLayout {
  bool ShowCounter = false;
  QRect Counter;
  QRect Caption;
};

class TFrameCategory : public TBVBaseFrame {
 public:
  explicit TFrameCategory(QWidget* aOwner = nullptr);
  ~TFrameCategory() override;

  TCategoryManager& CategoryManager() const { return *fCatMgr; }
  QTreeView* Tree() const { return fTree; }
  TCategoryTreeModel& Model() const { return *fModel; }
  // Builds the tree view once.
  void Initialize();
  // A pass runs on this thread. With aUI, a pass over a font of
  // kLongPassGlyphs glyphs or more that is still going after kMomentMs goes
  // on from where it is, on a worker behind the progress dialog, which can
  // cancel it between categories: the categories it did not reach keep
  // their counts. So an edit's quick pass never shows the dialog. The
  // categories whose count raised go to OnCategoryFailure at the end.
  void RecalculateCategories(TFontContainer& aFontContainer, bool aFull, IUIService* aUI = nullptr);
  static constexpr int32_t kLongPassGlyphs = 16384;
  static constexpr int64_t kMomentMs = 500;
  // Milliseconds of a steady clock (tests give their own).
  std::function<int64_t()> Clock;

  TAbstractCategory* GetFocusedCategory() const;
  TAbstractCategory* GetSelectedCategory() const;
  TAbstractCategory* GetGlyphsCategory() const;
  QModelIndex FindNodeByCategory(const TAbstractCategory* aCategory) const;
  // Focuses and selects the category's node (runs it through OnCategoryChange).
  void FocusCategory(const TAbstractCategory* aCategory);
  // Expands or collapses as the user does (the state is stored).
  void SetExpanded(const TAbstractCategory* aCategory, bool aValue);
  bool IsExpanded(const TAbstractCategory* aCategory) const;
  bool IsNodeVisible(const TAbstractCategory* aCategory) const;
  const QStringList& Collapsed() const { return fCollapsed; }

  void ReinitDPIAwareness(int aCurrentPPI);
  void StyleChanged();
  int DefaultNodeHeight() const { return fNodeHeight; }

  // The grid whose glyph drags the tree takes, and what those drops run.
  void SetGrid(TGlyphListView* aGrid) { fGrid = aGrid; }
  void SetDropCommands(ICategoryDropCommands* aCommands) { fDropCommands = aCommands; }

  std::function<void(TFrameCategory* aSender, TAbstractCategory* aNewCat)> OnCategoryChange;
  std::function<void(TFrameCategory*, TAbstractCategory*, TCategoryPopupAction, bool& aEnabled)> OnCategoryPopupInit;
  std::function<void(TFrameCategory*, TAbstractCategory*, TCategoryPopupAction)> OnCategoryPopupClick;
  std::function<void(QObject* aSender, const QStringList& aFileNames)> DragFontFiles;
  // After a recalculation pass, on the main thread: each category whose
  // count raised, as "name: message" lines. The category keeps its old
  // counts and is counted again in the next pass.
  std::function<void(TFrameCategory* aSender, const QStringList& aFailures)> OnCategoryFailure;

  // ciiNone is image 199 of the icon list, every other value 159 + its ordinal.
  static int ImageIndexOf(TCategoryImageIndex aIndex);
  // Beyond 150 pixels the counter stands at the right edge.
  static TCategoryNodeLayout LayoutNode(const QRect& aContent, int aCounterWidth);
  // The "|"-delimited text of a name list, names with blanks, quotes or
  // delimiters in double quotes; and its reading back.
  static QString DelimitedText(const QStringList& aNames);
  static QStringList FromDelimitedText(const QString& aText);

  // The drop rules, also used by the tree view's drag events.
  bool AcceptsDrop(const QMimeData* aMime, const QObject* aSource, const QModelIndex& aIndex) const;
  bool Drop(const QMimeData* aMime, const QObject* aSource, const QModelIndex& aIndex);

  QMenu* PopupMenu() const { return fPopup; }
  QAction* PopupAction(TCategoryPopupAction aAction) const;

 private:
  void RecalculatePass(TFontContainer& aFontContainer, bool aFull, IUIService* aUI);
  void BuildTreeView();
  void UpdateTreeVisibility();
  void StoreColCat();
  void FocusChanged(const QModelIndex& aIndex);
  void CategoryAnnounced(TAbstractCategory* aCategory);
  QModelIndex Fallback(const QModelIndex& aIndex) const;
  void SelectNode(const QModelIndex& aIndex);
  void PopupInit();

  std::unique_ptr<TCategoryManager> fCatMgr;
  TCategoryTreeModel* fModel = nullptr;
  QTreeView* fTree = nullptr;
  TCategoryTreeModel::TNode* fDefaultCategoryNode = nullptr;
  QStringList fCollapsed;
  bool fSkipStoreColCat = true;
  TGlyphListView* fGrid = nullptr;
  ICategoryDropCommands* fDropCommands = nullptr;
  int fNodeHeight = 19;
  QMenu* fPopup = nullptr;
  QAction* fAddCharacters = nullptr;
  QAction* fCompleteCategory = nullptr;
  QAction* fMissingGlyphs = nullptr;
};

// Draws a node: caption, counter at the right beyond 150 pixels, tag flag.
class TCategoryNodeDelegate : public QStyledItemDelegate {
 public:
  explicit TCategoryNodeDelegate(TFrameCategory& aFrame) : QStyledItemDelegate(aFrame.Tree()), fFrame(aFrame) {}
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

 private:
  TFrameCategory& fFrame;
};

}  // namespace qm
