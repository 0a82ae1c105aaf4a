#pragma once
// The layers panel: the tree of the active glyph's masters, elements,
// helper and smart layers, artwork and colour members as the layers model
// builds it, each row with a thumbnail, the compatibility letters and the
// eye, lock and colour columns. Its focus and the glyph editor's editing
// target follow each other: the editor's selection is shown as the tree's
// selection, a row chosen in the tree becomes what the editor edits.
// Visibility, lock and colour clicks change the document at once, without
// an undo step, and mark it modified. Main thread only.
#include <QAbstractItemModel>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"
#include "panels/layerspanel.commands.h"
#include "panels/layerspanel.model.h"

class QMenu;
class QPainter;
class QStyleOptionViewItem;
class QToolBar;

namespace qm {

class TActiveFormInfo;
class TFontPalette;
class TBaseLayer;
class TFontMaster;
class TFrameGlyph;
class TFrameLayers;
class TGlyphContainer;
class TTrueTypeFontManager;
struct TOutlineDrawOptions;

// The tree view's model over the layers model: an item is a node, its
// internal pointer the node, its user data the node's flat index. Reset
// whenever the layers model rebuilds, as nodes die then.
class TLayersItemModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TLayersItemModel(TLayersPanelModel& aModel, QObject* aParent = nullptr);
  void BeginRebuild() { beginResetModel(); }
  void EndRebuild() { endResetModel(); }
  TLayerNode* NodeOf(const QModelIndex& aIndex) const;
  QModelIndex IndexOf(const TLayerNode* aNode, int aColumn = 0) const;
  // The row's text in column 0, as the panel draws it.
  std::function<QString(const TLayerNode&)> NameText;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent) const override;
  int columnCount(const QModelIndex& aParent) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;

 private:
  const TLayerNodeList* ChildrenOf(const QModelIndex& aParent) const;
  TLayersPanelModel& fModel;
};

// Passes clicks in the status, eye, lock and colour columns to the panel
// before the tree selects anything.
class TLayersTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TLayersTreeView(TFrameLayers& aFrame, QWidget* aParent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override;

 private:
  TFrameLayers& fFrame;
};

class TFrameLayers : public TBVBaseFrame, public TLayersPanelHost {
  Q_OBJECT
 public:
  explicit TFrameLayers(QWidget* aOwner = nullptr);
  ~TFrameLayers() override;

  void SetData(TActiveFormInfo* aActiveFormInfo);
  void RefreshData();
  void SyncSelection();
  void LayerChanged(TBaseLayer* aLayer);
  // The previous or next master row; null when there is none.
  TFontMaster* LayerChange(TLayerChange aLayerChange);
  void StyleChanged();
  void LanguageChanged(QObject* aSender) override;

  TLayersPanelModel& Model() { return *fModel; }
  TLayersItemModel& ItemModel() { return *fItemModel; }
  TTrueTypeFontManager* FontManager() const { return fFontManager; }
  TGlyphContainer* Glyph() const { return fGlyph; }
  // The text of column 0 and column 1 of a row, as drawn.
  QString NameText(const TLayerNode& aNode) const;
  QString StatusText(const TLayerNode& aNode) const;
  bool IsBoldRow(const TLayerNode& aNode) const;

  void RebuildLayerTree() override;
  void ApplyFocusToTree();
  void DeriveFocusFromEditor() override;
  void PushFocusToEditor() override;
  void PushColorMemberSelection() override;
  // Enables and checks the toolbar's actions for the focused row.
  void UpdateLayerActions();
  TLayersPanelCommands& Commands() { return *fCommands; }
  TLayersPanelActions& Actions() { return *fActions; }
  // Shows and captions the context menu's items for the focused row.
  void PrepareContextMenu();
  TFontMaster* FocusedMaster() const { return fModel->FocusState().MasterRef; }
  TFontMaster* OwningMaster(const TLayerNode* aNode) const;
  static TObjectEx* ElementParentLayer(const TLayerNode* aNode);
  std::vector<int> CollectSelectedElements(const TFontMaster* aMaster, const TObjectEx* aParentLayer,
                                           int aFirstIndex) const;

  // A click in column 1 to 4 of the row; true when it was handled.
  bool MouseToggle(const QModelIndex& aIndex);
  void PaintCell(QPainter& aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex);

  // The main window's side, which tests replace: the refresh of the user
  // interface for a set of changes, the repaint of the active font's glyph
  // windows, and the colour dialog (true with aColor changed on OK).
  std::function<void(TModelChanges)> OnModelChanged;
  std::function<void()> OnUpdateActiveGlyphForms;
  std::function<bool(QColor& aColor)> ChooseColor;
  // The palette picker (true with aIndex changed when another entry was chosen).
  std::function<bool(const TFontPalette* aPalette, int& aIndex)> ChoosePaletteIndex;
  // The main window's compatibility option toggle and refresh of every font's glyph windows.
  std::function<void(TCompatibilityOption)> OnToggleCompatibility;
  std::function<void()> OnUpdateAllGlyphForms;
  // Moves the active window to a master chosen in the tree; without it the
  // tracker moves it.
  std::function<void(TBaseLayer*)> OnMoveToLayer;

  QToolBar* tbMasters = nullptr;
  TLayersTreeView* vstMasters = nullptr;
  QMenu* pmContextMenu = nullptr;
  QMenu* miAddLayer = nullptr;
  QAction* miLayerMakeCompatible = nullptr;

  // TLayersPanelHost
  void RepaintEditor() override;
  void RepaintRow(TLayerNode* aNode) override;
  void RepaintFontGlyphWindows() override;
  void ClearAuxiliaryLayer() override;
  bool HasGlyphWindow() const override;
  TBaseGlyphLayer* ActiveLayer() const override;
  void ToggleCompatibility(TCompatibilityOption aOption) override;
  void EditAcrossLayersChanged() override;
  // The glyph window's own commands: the traced picture as one step, its
  // SVG text dialog, and its glyph and layer made the font manager's.
  void ImportFromBackground(const QImage& aImage, int aX, int aY) override;
  void EditSVG() override;
  void SyncGlyphWindow() override;
  void ReselectGlyph() override;

 private:
  void TreeSelectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected);
  void StoreExpansion(const QModelIndex& aIndex, bool aExpanded);
  void ExpandAsModel(const QModelIndex& aParent);
  void RepaintGlyphForms();
  // aBackground: the row's colour under the square.
  void DrawThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare, const QColor& aBackground);
  void DrawLayerThumbnail(QPainter& aPainter, TGlyphLayerNew& aLayer, const QRect& aSquare);
  void DrawElementThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare,
                            const QColor& aBackground);
  // The outline options of every thumbnail, filled or not.
  void ThumbnailOptions(TOutlineDrawOptions& aOptions) const;
  QColor TintColor() const;
  void DrawColorGroupThumbnail(QPainter& aPainter, const QRect& aSquare);
  void DrawSVGThumbnail(QPainter& aPainter, const QRect& aSquare);
  const TFontPalette* ThumbnailPalette() const;
  QImage ColorThumbnailSquare(int aSize) const;
  void DrawArtworkThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare);
  QColor InkColor() const;

  void BuildToolbar();
  void BuildContextMenu();
  void FillAddLayerMenu();
  void UpdateCommandState();

  std::unique_ptr<TLayersPanelModel> fModel;
  std::unique_ptr<TLayersPanelCommands> fCommands;
  TLayersPanelActions* fActions = nullptr;
  TLayersItemModel* fItemModel = nullptr;
  bool fDerivingSelection = false;
  bool fSyncingFromPanel = false;
  bool fProgrammaticExpand = false;
  TActiveFormInfo* fActiveFormInfo = nullptr;  // not owned
  // Not owned; a glyph window can close before the panel hears of it.
  QPointer<TFrameGlyph> fFrameGlyph;
  TFrameGlyph* TrackedGlyphWindow() const;
  TTrueTypeFontManager* fFontManager = nullptr;  // not owned
  TGlyphContainer* fGlyph = nullptr;             // not owned
  int fViewCounter = 0;
  int fViewActivation = 0;
  // Counts the rebuilds: a node kept across a modal dialog is used only
  // when none happened meanwhile.
  int fRebuilds = 0;
};

}  // namespace qm
