#pragma once
// "Open Installed Fonts": the program-wide list of installed faces, filled
// by its own thread while the dialog shows it, with a filter on the family,
// sorting by any column, a preview of the chosen face and the chosen faces as
// the result. Also the routines that sort and show lists of font items.
#include <QString>

#include <vector>

#include "foundation/gui/forms.bvbase.h"
#include "tables/installedfonts.h"

class QEvent;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QRect;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;

namespace qm {

class TImageList;
class TInstalledFontsModel;
class TInstalledFontsProxy;
class TMainFormQuillmark;

using TFontItemList = std::vector<TFontItem*>;

// Column kinds: 0 family, 1 style, 2 font type, 3 file size, 4 file name,
// 5 folder, 6 weight (compared only).
QString FontItemColumnText(const TFontItem& aItem, int aKind);
// Family (ignoring case), weight, upright before italic, type text, path.
int CompareFontItems(const TFontItem& aFirst, const TFontItem& aSecond);
// A missing item sorts first; then the kind's own order, then the default one.
int CompareFontItemNodes(const TFontItem* aFirst, const TFontItem* aSecond, int aKind);
// The column kind of a column of the installed-fonts list.
int InstalledFontsColumnKind(int aColumn);
// A click on a header: a new column sorts ascending, the sort column turns
// round; with aResort the tree is sorted at once.
void HandleSortHeaderClick(QTreeView* aTree, int aColumn, bool aResort);
// The icon of a font type in the program's icon list: the collection icon,
// OpenType TrueType and CFF each with its variable form, the plain font file
// for anything else.
int FontTypeStateImageIndex(TFontDataType aType);
// Draws that icon of aImages in a list's first cell: 2 pixels in from its
// left, (row height - image height - 1) / 2 below its top.
void DrawFontTypeStateImage(QPainter& aPainter, const QRect& aCell, const TImageList* aImages, TFontDataType aType);
// Sorts a tree again by its header's sort column and order.
void ResortTree(QTreeView* aTree);

class TInstalledFontsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TInstalledFontsForm(QWidget* aOwner = nullptr);
  ~TInstalledFontsForm() override;

  static constexpr int HelpContext = 183;

  // Receives the list's events and starts its enumeration.
  void Initialize();
  // Stops the enumeration; the items of the selected rows, in the list's order, go to FontItems.
  void Finalize();
  void PrepareScreenshot();
  const TFontItemList& FontItems() const { return fFontItems; }
  // The faces to select once the list holds them (file and collection
  // member), until the user chooses otherwise.
  void SetInitialChoice(const std::vector<std::pair<QString, int32_t>>& aFaces);
  const TFontItem* SelectedFontItem() const { return fSelectedFontItem; }
  bool Updated() const { return fUpdated; }
  QString CountText() const;
  // The rows shown, in their order.
  std::vector<TFontItem*> VisibleItems() const;
  void SelectItem(const TFontItem* aItem, bool aSelected);

  void edFilterChange();
  void sbShowPreviewClick();
  void FillList();
  // The family column as wide as the longest family name.
  void WidenFamilyColumn();

  QToolButton* sbShowPreview = nullptr;
  QLineEdit* edFilter = nullptr;
  QWidget* pnlInfo = nullptr;
  QLabel* lblInfo = nullptr;
  QProgressBar* pbInfo = nullptr;
  QTreeView* vstFontsPro = nullptr;
  QSplitter* splitter = nullptr;
  QWidget* pnlPreviewArea = nullptr;
  QLineEdit* edPreview = nullptr;
  QLabel* lblFilename = nullptr;
  QLabel* lblCount = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
  QTimer* tmrInfo = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

 private:
  void Progress();
  void Completed();
  void SelectionChanged();
  void UpdateCount();
  void UpdateFileName();
  void UpdatePreview();
  void ApplyRowHeight();
  // The list's type icons at the form's density.
  void AssignStateImages();
  void Stop();

  TInstalledFontsModel* fModel = nullptr;
  TInstalledFontsProxy* fProxy = nullptr;
  TFontItemList fFontItems;
  TFontItem* fSelectedFontItem = nullptr;
  QString fFilter;
  bool fUpdated = false;
  bool fFirstTime = true;
  std::vector<std::pair<QString, int32_t>> fInitialChoice;
  bool fInUpdate = false;
  bool fShown = false;
  bool fListening = false;
  // What the row delegate draws by.
  bool fPreviewOn = true;
  int fRowHeight = 28;
  int fPPI = 96;
  const TImageList* fStateImages = nullptr;
};

// The main window's "Open Installed Font": the dialog, then every chosen face
// into the open-files queue. True when something was queued.
bool OpenInstalledFonts(TMainFormQuillmark& aMainForm);
// The faces chosen the last time the main window's dialog was confirmed,
// selected again when it opens next (kept while the program runs).
std::vector<std::pair<QString, int32_t>>& LastInstalledFontsChoice();

}  // namespace qm
