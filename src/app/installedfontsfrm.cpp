/*
 * Lists the installed fonts in a tree that can be sorted and filtered, previews one face and opens
 * the chosen ones. OpenInstalledFonts drives it: SetInitialChoice, Initialize, exec, Finalize,
 * then LoadFontFile for each face. Initialize starts the shared InstalledFontsList, whose
 * callbacks Progress and Completed rebuild the rows through FillList. Model, proxy and form pass
 * plain pointers to that list's TFontItem objects, and the Selected flag in them carries the
 * selection across rebuilds. fInUpdate marks selection changes made by a rebuild or filter, so
 * that they are not taken for the user's.
 */
#include "app/installedfontsfrm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

#include "app/mainform.h"
#include "app/ui.routines.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.placement.h"
#include "foundation/utils.common.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// Sizes the parallel arrays of widths, captions and kinds, all indexed by column. A new column
// needs an entry at the same place in each.
constexpr int cColumnCount = 6;
constexpr int cColumnWidths[cColumnCount] = {28, 180, 100, 160, 70, 200};
const char* const cColumnCaptions[cColumnCount] = {"", "Font Family Name", "Font Style", "File Name", "Size", "Folder"};
const QString cPlacementKey = QStringLiteral("Open Installed Fonts");

int CompareText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Takes 64 bits so that the difference of two 32-bit values fits, and answers only -1, 0 or 1
// because narrowing a large difference to int could change its sign.
int Sign(int64_t aValue) { return aValue < 0 ? -1 : aValue > 0 ? 1 : 0; }

// Reads the pointer that the model publishes as a number under Qt::UserRole. It works for indexes
// of the proxy too, which forwards data to its source. An invalid index gives an empty QVariant
// and so a null pointer, which is why callers test the answer.
TFontItem* ItemOf(const QModelIndex& aIndex) {
  return reinterpret_cast<TFontItem*>(aIndex.data(Qt::UserRole).value<quintptr>());
}

QString WithoutOneTrailingDelimiter(QString aPath) {
  // The size test keeps the root "/" whole; "/usr/share/fonts/" becomes "/usr/share/fonts".
  if (aPath.size() > 1 && aPath.endsWith(QLatin1Char('/'))) aPath.chop(1);
  return aPath;
}

// A font for the face at aSize points, at the form's density.
QFont PreviewFont(const TFontItem& aItem, int aSize, int aFormPPI) {
  QFont font(aItem.FontFamilyName.left(31));
  // A weight of 0 or less leaves QFont's default. Others are clamped to 1 to 1000, the range QFont
  // accepts.
  if (aItem.Weight > 0) font.setWeight(QFont::Weight(std::clamp(aItem.Weight, 1, 1000)));
  font.setItalic(aItem.Italic);
  const int screen = ScreenPPI();
  const int size = ScaleByScreenPPI(aSize, aFormPPI);
  // An inch has 72 points, so a size of 20 on a screen of 96 dots per inch gives 20 * 96 / 72 =
  // 26.67, rounded to 27 pixels. The minimum of 1 is there because setPixelSize does not take 0 or
  // less.
  font.setPixelSize(std::max(1, int(std::lround(double(size) * screen / 72.0))));
  return font;
}

}  // namespace

// ---- the shared routines ----------------------------------------------------

QString FontItemColumnText(const TFontItem& aItem, int aKind) {
  // aKind is not a column position; InstalledFontsColumnKind translates one into the other.
  switch (aKind) {
    case 0: return aItem.FontFamilyName;
    case 1: return aItem.Style;
    case 2: return aItem.FontTypeToString();
    case 3: return aItem.FileSize > 0 ? QString::number(aItem.FileSize) : QString();
    case 4: return QFileInfo(aItem.FileName).fileName();
    // Keeps the last slash: "/a/b.ttf" gives "/a/". Without a slash lastIndexOf answers -1, so
    // left(0) gives an empty text.
    case 5: return aItem.FileName.left(aItem.FileName.lastIndexOf(QLatin1Char('/')) + 1);
    default: return QString();
  }
}

// Orders by family, weight, upright before italic, font type and at last the full file name. Each
// key counts only when all before it are equal, and text is compared without regard to case.
int CompareFontItems(const TFontItem& aFirst, const TFontItem& aSecond) {
  if (int c = CompareText(aFirst.FontFamilyName, aSecond.FontFamilyName)) return c;
  if (int c = Sign(int64_t(aFirst.Weight) - aSecond.Weight)) return c;
  if (aFirst.Italic != aSecond.Italic) return aFirst.Italic ? 1 : -1;
  if (int c = CompareText(aFirst.FontTypeToString(), aSecond.FontTypeToString())) return c;
  return CompareText(aFirst.FileName, aSecond.FileName);
}

int CompareFontItemNodes(const TFontItem* aFirst, const TFontItem* aSecond, int aKind) {
  // A missing item sorts before an existing one and two missing ones are equal, which keeps the
  // order consistent for the sort.
  if (!aFirst) return aSecond ? -1 : 0;
  if (!aSecond) return 1;
  int c = 0;
  switch (aKind) {
    case 0: return CompareFontItems(*aFirst, *aSecond);
    case 1:
      // Equal styles are ordered by family alone, unlike the other kinds, which fall back on
      // CompareFontItems at the end.
      c = CompareText(aFirst->Style, aSecond->Style);
      return c ? c : CompareText(aFirst->FontFamilyName, aSecond->FontFamilyName);
    case 2: c = CompareText(aFirst->FontTypeToSortString(), aSecond->FontTypeToSortString()); break;
    // Compares the sizes themselves, not the kilobyte text that the cell shows.
    case 3: c = Sign(int64_t(aFirst->FileSize) - aSecond->FileSize); break;
    // No column of this dialog maps to kind 6, and FontItemColumnText has no text for it.
    case 6: c = Sign(int64_t(aFirst->Weight) - aSecond->Weight); break;
    case 4:
    case 5: c = CompareText(FontItemColumnText(*aFirst, aKind), FontItemColumnText(*aSecond, aKind)); break;
    default: break;
  }
  return c ? c : CompareFontItems(*aFirst, *aSecond);
}

int InstalledFontsColumnKind(int aColumn) {
  // Column 3, "File Name", has kind 4 and column 4, "Size", has kind 3. The columns are logical
  // ones, so dragging a header section elsewhere does not change its kind.
  static const int kinds[cColumnCount] = {2, 0, 1, 4, 3, 5};
  return aColumn >= 0 && aColumn < cColumnCount ? kinds[aColumn] : 0;
}

// A click on the column already sorted upwards turns it downwards; a click on another column, or
// on one sorted downwards, sorts upwards. The old indicator has to be read before it is replaced.
void HandleSortHeaderClick(QTreeView* aTree, int aColumn, bool aResort) {
  if (!aTree || aColumn < 0) return;
  QHeaderView* header = aTree->header();
  const Qt::SortOrder order = header->sortIndicatorSection() == aColumn && header->sortIndicatorOrder() == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  header->setSortIndicator(aColumn, order);
  if (aResort) aTree->sortByColumn(aColumn, order);
}

// Both kinds of collection share one icon, and a type not listed gets the general font file icon.
int FontTypeStateImageIndex(TFontDataType aType) {
  switch (aType) {
    case TFontDataType::fdtTrueTypeCollectionTT:
    case TFontDataType::fdtTrueTypeCollectionCFF: return iiFontCollection;
    case TFontDataType::fdtOpenTypeTT: return iiFontTrueType;
    case TFontDataType::fdtOpenTypeTTVar: return iiFontTrueTypeVariable;
    case TFontDataType::fdtOpenTypeCFF: return iiFontCFF;
    case TFontDataType::fdtOpenTypeCFFVar: return iiFontCFFVariable;
    default: return iiFontFile;
  }
}

// Centres the image in the cell's height. With a height of 21 and an image of 16 the offset is (21
// - 16 - 1) / 2 = 2; with a height of 14 it is -3 / 2 = -1, so the image starts slightly above the
// cell.
void DrawFontTypeStateImage(QPainter& aPainter, const QRect& aCell, const TImageList* aImages, TFontDataType aType) {
  if (!aImages) return;
  const QPixmap image = aImages->Pixmap(FontTypeStateImageIndex(aType));
  if (image.isNull()) return;
  // The division truncates towards zero, as the row may be lower than the image.
  aPainter.drawPixmap(aCell.left() + 2, aCell.top() + (aCell.height() - aImages->Size() - 1) / 2, image);
}

// Repeats the sort that the header shows, for use after the items changed. Section -1 means no
// sort column, for which a sort proxy returns to the order of its source.
void ResortTree(QTreeView* aTree) {
  if (!aTree || !aTree->header()) return;
  aTree->sortByColumn(aTree->header()->sortIndicatorSection(), aTree->header()->sortIndicatorOrder());
}

// ---- model, order and drawing ---------------------------------------------

class TInstalledFontsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : int(Rows.size()); }
  int columnCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : cColumnCount; }
  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    if (!aIndex.isValid() || size_t(aIndex.row()) >= Rows.size()) return QVariant();
    const TFontItem& item = *Rows[size_t(aIndex.row())];
    const int kind = InstalledFontsColumnKind(aIndex.column());
    switch (aRole) {
      // Given for every column, so ItemOf works with whichever index a view or the sort hands
      // over. The pointer is valid only as long as the shared list keeps the item.
      case Qt::UserRole: return QVariant::fromValue(quintptr(&item));
      case Qt::DisplayRole:
        // The first column shows only the icon that the delegate draws; its tooltip gives the type
        // in words.
        if (aIndex.column() == 0) return QVariant();
        if (kind == 3) return FormatKilobytes(item.FileSize);
        // The slash goes only for display; sorting uses the text of kind 5 with it.
        if (kind == 5) return WithoutOneTrailingDelimiter(FontItemColumnText(item, 5));
        return FontItemColumnText(item, kind);
      case Qt::ToolTipRole: return aIndex.column() == 0 ? item.FontTypeToString() : QVariant();
      case Qt::TextAlignmentRole:
        return kind == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      default: return QVariant();
    }
  }
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override {
    if (aOrientation != Qt::Horizontal || aSection < 0 || aSection >= cColumnCount) return QVariant();
    if (aRole == Qt::DisplayRole) return QString::fromLatin1(cColumnCaptions[aSection]);
    if (aRole == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
    // Section 4 is the size, aligned right like its cells.
    if (aRole == Qt::TextAlignmentRole && aSection == 4) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
  }
  // Takes the pointers over anew between the two reset calls, which make proxy and view drop their
  // old indexes. The view's selection is lost with them, so FillList builds it again from the
  // Selected flags.
  void Reset() {
    beginResetModel();
    Rows.clear();
    const TInstalledFonts& list = InstalledFontsList();
    for (int i = 0; i < list.Count(); ++i) Rows.push_back(list.Items(i));
    endResetModel();
  }
  std::vector<TFontItem*> Rows;
};

class TInstalledFontsProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // aFilter has to be in upper case already, since filterAcceptsRow converts only the family name.
  // edFilterChange sees to that.
  void SetFilter(const QString& aFilter) {
    Filter = aFilter;
    invalidateRowsFilter();
  }
  QString Filter;

 protected:
  bool filterAcceptsRow(int aRow, const QModelIndex& aParent) const override {
    if (Filter.isEmpty()) return true;
    const TFontItem* item = ItemOf(sourceModel()->index(aRow, 0, aParent));
    return item && item->FontFamilyName.toUpper().contains(Filter);
  }
  bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override {
    // Both indexes lie in the sort column, so either one gives the kind. For descending order the
    // proxy itself turns the result round.
    return CompareFontItemNodes(ItemOf(aLeft), ItemOf(aRight), InstalledFontsColumnKind(aLeft.column())) < 0;
  }
};

namespace {

// Typing finds a row by its text of the sort column's kind (the family
// without a sort column): the first row from the current one on, wrapping,
// whose text starts with what was typed, ignoring case. Keys typed in quick
// succession add up, unless the current row was changed meanwhile.
class TFontItemTree : public QTreeView {
 public:
  using QTreeView::QTreeView;
  void keyboardSearch(const QString& aSearch) override {
    if (aSearch.isEmpty() || !model() || model()->rowCount() == 0) return;
    // Has to be read before start() sets the clock back. An invalid clock, as at first or after
    // currentChanged, begins a new text.
    const bool more = fTyped.isValid() && fTyped.elapsed() <= QApplication::keyboardInputInterval();
    fTyped.start();
    fText = more ? fText + aSearch : aSearch;
    const int sorted = header()->sortIndicatorSection();
    // Without a sort column the section is -1, and column 1, the family, is searched.
    const int kind = InstalledFontsColumnKind(sorted >= 0 && sorted < cColumnCount ? sorted : 1);
    const int rows = model()->rowCount();
    const int start = currentIndex().isValid() ? currentIndex().row() : 0;
    for (int i = 0; i < rows; ++i) {
      // With 10 rows and row 8 current the order is 8, 9, 0 and so on to 7. Beginning at the
      // current row lets a growing text stay on a row that still matches.
      const QModelIndex index = model()->index((start + i) % rows, 0);
      const TFontItem* item = ItemOf(index);
      if (!item || !FontItemColumnText(*item, kind).startsWith(fText, Qt::CaseInsensitive)) continue;
      // setCurrentIndex calls currentChanged at once. Without this flag that call would invalidate
      // the clock and the next key would start a new text.
      fSearching = true;
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      fSearching = false;
      scrollTo(index);
      return;
    }
  }

 protected:
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override {
    QTreeView::currentChanged(aCurrent, aPrevious);
    if (!fSearching) fTyped.invalidate();
  }

 private:
  QElapsedTimer fTyped;
  QString fText;
  bool fSearching = false;
};

class TInstalledFontsDelegate : public QStyledItemDelegate {
 public:
  // Holds references to the form's fields instead of copies, so a change of preview, row height,
  // density or icons is seen at the next use without telling the delegate. The fields have to live
  // as long as it paints.
  TInstalledFontsDelegate(QObject* aParent, const bool& aPreview, const int& aRowHeight, const int& aPPI,
                          const TImageList* const& aStateImages)
      : QStyledItemDelegate(aParent), fPreview(aPreview), fRowHeight(aRowHeight), fPPI(aPPI),
        fStateImages(aStateImages) {}
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QStyledItemDelegate::paint(aPainter, aOption, aIndex);
    // The first column's type icon, over the painted cell.
    if (aIndex.column() != 0) return;
    if (const TFontItem* item = ItemOf(aIndex))
      DrawFontTypeStateImage(*aPainter, aOption.rect, fStateImages, item->FVFontType);
  }
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    // The base call fills in the whole option, font included, so the changes below have to follow
    // it.
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    aOption->textElideMode = Qt::ElideRight;
    // The family in the face itself while the preview toggle is down.
    if (fPreview && InstalledFontsColumnKind(aIndex.column()) == 0)
      if (const TFontItem* item = ItemOf(aIndex)) aOption->font = PreviewFont(*item, 20, fPPI);
  }
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    // Only the width comes from the content. The tree has uniform row heights and applies one
    // height to all rows, so ApplyRowHeight has to announce a new one.
    return QSize(QStyledItemDelegate::sizeHint(aOption, aIndex).width(), fRowHeight);
  }

 private:
  const bool& fPreview;
  const int& fRowHeight;
  const int& fPPI;
  const TImageList* const& fStateImages;
};

}  // namespace

// ---- the dialog -------------------------------------------------------------

TInstalledFontsForm::TInstalledFontsForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TInstalledFontsForm"));
  setWindowTitle(QStringLiteral("Open Installed Fonts"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  SetupFormFontAndColor(this);
  const int ppi = FormPPI(this);
  setMinimumSize(ScaleByPPI(480, ppi), ScaleByPPI(300, ppi));
  resize(ScaleByPPI(760, ppi), ScaleByPPI(520, ppi));

  sbShowPreview = new QToolButton(this);
  sbShowPreview->setObjectName(QStringLiteral("sbShowPreview"));
  sbShowPreview->setText(QStringLiteral("Font"));
  sbShowPreview->setToolTip(QStringLiteral("Show the family names in their own fonts"));
  sbShowPreview->setCheckable(true);
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setPlaceholderText(QStringLiteral("Filter"));
  edFilter->setClearButtonEnabled(true);
  pnlInfo = new QWidget(this);
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  lblInfo = new QLabel(QStringLiteral("Updating the list of installed fonts..."), pnlInfo);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  pbInfo = new QProgressBar(pnlInfo);
  pbInfo->setObjectName(QStringLiteral("pbInfo"));
  pbInfo->setTextVisible(false);
  auto* info = new QHBoxLayout(pnlInfo);
  info->setContentsMargins(0, 0, 0, 0);
  info->addWidget(lblInfo);
  info->addWidget(pbInfo, 1);
  auto* filterBar = new QHBoxLayout();
  filterBar->addWidget(sbShowPreview);
  filterBar->addWidget(edFilter, 1);
  filterBar->addWidget(pnlInfo, 1);

  fModel = new TInstalledFontsModel(this);
  fProxy = new TInstalledFontsProxy(this);
  // The view sees only the proxy, so row numbers taken from it are proxy rows; fModel->Rows is
  // indexed by source rows.
  fProxy->setSourceModel(fModel);
  fProxy->setDynamicSortFilter(true);
  vstFontsPro = new TFontItemTree(this);
  vstFontsPro->setObjectName(QStringLiteral("vstFontsPro"));
  vstFontsPro->setModel(fProxy);
  vstFontsPro->setItemDelegate(new TInstalledFontsDelegate(this, fPreviewOn, fRowHeight, fPPI, fStateImages));
  vstFontsPro->setRootIsDecorated(false);
  vstFontsPro->setUniformRowHeights(true);
  vstFontsPro->setAllColumnsShowFocus(true);
  vstFontsPro->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vstFontsPro->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstFontsPro->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vstFontsPro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vstFontsPro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vstFontsPro->header()->setSectionsMovable(true);
  // Has to precede setSortingEnabled, which sorts at once by the indicator. Section -1 keeps the
  // order of the shared list until a header is clicked.
  vstFontsPro->header()->setSortIndicator(-1, Qt::AscendingOrder);
  vstFontsPro->setSortingEnabled(true);
  for (int column = 0; column < cColumnCount; ++column)
    vstFontsPro->header()->resizeSection(column, ScaleByPPI(cColumnWidths[column], ppi));

  pnlPreviewArea = new QWidget(this);
  pnlPreviewArea->setObjectName(QStringLiteral("pnlPreviewArea"));
  pnlPreviewArea->setAutoFillBackground(true);
  pnlPreviewArea->setBackgroundRole(QPalette::Base);
  edPreview = new QLineEdit(pnlPreviewArea);
  edPreview->setObjectName(QStringLiteral("edPreview"));
  edPreview->setFrame(false);
  lblFilename = new QLabel(pnlPreviewArea);
  lblFilename->setObjectName(QStringLiteral("lblFilename"));
  auto* preview = new QVBoxLayout(pnlPreviewArea);
  preview->addWidget(edPreview, 1);
  preview->addWidget(lblFilename);
  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->addWidget(vstFontsPro);
  splitter->addWidget(pnlPreviewArea);
  splitter->setChildrenCollapsible(false);
  vstFontsPro->setMinimumHeight(ScaleByPPI(60, ppi));
  pnlPreviewArea->setMinimumHeight(ScaleByPPI(60, ppi));
  // Only the list has a stretch factor, so it takes the extra height when the dialog grows.
  splitter->setStretchFactor(0, 1);

  lblCount = new QLabel(this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; }, QStringLiteral("btnOk"));
  auto* buttons = buttonRow.Box;
  btnOk = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(lblCount, 1);
  bottom->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filterBar);
  layout->addWidget(splitter, 1);
  layout->addLayout(bottom);

  tmrInfo = new QTimer(this);
  // Completed starts this timer, so its message stays for 1.5 seconds before the panel hides.
  tmrInfo->setInterval(1500);
  tmrInfo->setSingleShot(true);
  connect(tmrInfo, &QTimer::timeout, pnlInfo, &QWidget::hide);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(edFilter, &QLineEdit::textChanged, this, [this] { edFilterChange(); });
  connect(sbShowPreview, &QToolButton::clicked, this, [this] { sbShowPreviewClick(); });
  // setModel creates a new selection model, so this connection has to come after it and would have
  // to be made again for another model.
  connect(vstFontsPro->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& aSelected, const QItemSelection& aDeselected) {
            // While FillList or edFilterChange works, selection changes are not the user's and
            // must not overwrite the Selected flags.
            if (!fInUpdate) {
              // The user has now chosen, so later rebuilds no longer bring back the last dialog's
              // choice.
              fInitialChoice.clear();
              // The flags live in the shared list, so a selection survives the rebuilds.
              for (const QModelIndex& index : aDeselected.indexes())
                if (TFontItem* item = ItemOf(index)) item->Selected = false;
              for (const QModelIndex& index : aSelected.indexes())
                if (TFontItem* item = ItemOf(index)) item->Selected = true;
            }
            UpdateCount();
            SelectionChanged();
          });
  connect(vstFontsPro->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  // A double click can leave nothing selected, for instance with Ctrl held; the dialog then stays
  // open.
  connect(vstFontsPro, &QTreeView::doubleClicked, this, [this] {
    if (!vstFontsPro->selectionModel()->selectedRows().isEmpty()) accept();
  });
  UpdateCount();
  UpdatePreview();
  AfterConstruction();
}

TInstalledFontsForm::~TInstalledFontsForm() {
  // Comes first, so that the shared list is stopped before the widgets its callbacks use are gone.
  Stop();
  // What the user saw and set; a dialog never shown leaves it alone.
  if (!fShown) return;
  SaveFormPosition(this, PositionKeyPath(cPlacementKey), false);
  // showEvent reads the widths only behind a leading "1", so column n stands at position n + 1.
  QStringList widths{QStringLiteral("1")};
  for (int column = 0; column < cColumnCount; ++column)
    widths << QString::number(vstFontsPro->header()->sectionSize(column));
  TAppSettings& settings = AppSettings();
  settings.InstalledFontsColumns = widths.join(QLatin1Char(','));
  settings.InstalledFontsShowPreview = sbShowPreview->isChecked();
  settings.InstalledFontsPreviewText = edPreview->text();
  if (splitter->sizes().size() == 2) settings.InstalledFontsPreviewHeight = splitter->sizes()[1];
}

// fListening lets this be called twice, by Finalize and again by the destructor, with the list
// stopped once. If Initialize never ran, the shared list is left alone.
void TInstalledFontsForm::Stop() {
  if (!fListening) return;
  fListening = false;
  InstalledFontsList().Stop();
}

void TInstalledFontsForm::Initialize() {
  pnlInfo->show();
  TInstalledFonts& list = InstalledFontsList();
  // Both callbacks are in place before Update, so no report is missed. They capture the form,
  // which is why Stop has to run before it goes.
  list.OnProgress = [this](TInstalledFonts*) { Progress(); };
  list.OnUpdated = [this](TInstalledFonts*) { Completed(); };
  fListening = true;
  // Lets FillList preselect a row once, as soon as there are rows.
  fFirstTime = true;
  list.Update();
}

void TInstalledFontsForm::Finalize() {
  // Stopped first, so that no further rebuild is set off while the rows are collected.
  Stop();
  fFontItems.clear();
  const QModelIndexList rows = vstFontsPro->selectionModel()->selectedRows();
  std::vector<int> order;
  for (const QModelIndex& row : rows) order.push_back(row.row());
  // selectedRows promises no order. Sorting the row numbers makes the faces come out as displayed:
  // rows picked as 7, 2, 5 are taken as 2, 5, 7.
  std::sort(order.begin(), order.end());
  for (int row : order)
    if (TFontItem* item = ItemOf(fProxy->index(row, 0))) fFontItems.push_back(item);
}

void TInstalledFontsForm::Progress() {
  const TInstalledFonts& list = InstalledFontsList();
  // At least 1, since a range from 0 to 0 turns QProgressBar into a busy indicator. The value
  // below is capped because setValue ignores one beyond the maximum.
  pbInfo->setMaximum(std::max(1, list.NumberOfFilesFound()));
  pbInfo->setValue(std::min(list.NumberOfFilesProcessed(), pbInfo->maximum()));
  FillList();
}

void TInstalledFontsForm::Completed() {
  pbInfo->setValue(pbInfo->maximum());
  tmrInfo->start();
  lblInfo->setText(QStringLiteral("List of installed fonts updated."));
  // PrepareScreenshot waits for this flag.
  fUpdated = true;
  FillList();
}

// Faces are named by file and collection index rather than by pointer, so they can be found again
// among newly read items. Call it before Initialize, so the first rebuild can already use them.
void TInstalledFontsForm::SetInitialChoice(const std::vector<std::pair<QString, int32_t>>& aFaces) {
  fInitialChoice = aFaces;
}

void TInstalledFontsForm::FillList() {
  // From here until the flag falls, selection changes belong to the rebuild and leave the Selected
  // flags alone.
  fInUpdate = true;
  fModel->Reset();
  WidenFamilyColumn();
  // The last choice returns as its faces come in (the list's refresh clears it).
  for (TFontItem* item : fModel->Rows)
    if (std::find(fInitialChoice.begin(), fInitialChoice.end(), std::pair{item->FileName, item->CollectionIndex}) !=
        fInitialChoice.end())
      item->Selected = true;
  // Collects all rows first, so that one select call raises one signal instead of one for each
  // row. Only column 0 is gathered; the Rows flag extends it to the whole row.
  QItemSelection selection;
  for (int row = 0; row < fProxy->rowCount(); ++row) {
    const QModelIndex index = fProxy->index(row, 0);
    if (const TFontItem* item = ItemOf(index); item && item->Selected) selection.select(index, index);
  }
  vstFontsPro->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  fInUpdate = false;
  // Happens only for the first list with rows, so a user who later deselects everything is not
  // given a row again.
  if (fFirstTime && fProxy->rowCount() > 0) {
    fFirstTime = false;
    if (selection.isEmpty()) {
      // fInUpdate is off by now, so the selection handler sets this item's Selected flag and the
      // row survives the next rebuild.
      vstFontsPro->selectionModel()->setCurrentIndex(fProxy->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  UpdateCount();
  SelectionChanged();
}

void TInstalledFontsForm::WidenFamilyColumn() {
  // Whole family names: the column grows to the longest one (never shrinks
  // below what it was, which may be the user's width).
  int column = -1;
  for (int c = 0; c < cColumnCount; ++c)
    if (InstalledFontsColumnKind(c) == 0) column = c;
  if (column < 0) return;
  // Measures in the tree's own font, not in the faces that the preview toggle shows.
  const QFontMetrics metrics(vstFontsPro->font());
  int widest = 0;
  for (const TFontItem* item : fModel->Rows) widest = std::max(widest, metrics.horizontalAdvance(item->FontFamilyName));
  // Qt's item views leave the focus margin plus 1 pixel on both sides of a text. With a focus
  // margin of 2 and a longest name of 200 pixels the column needs 200 + 2 * 3 = 206; without the
  // addition that name would be elided.
  const int margin = 2 * (vstFontsPro->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vstFontsPro) + 1);
  QHeaderView* header = vstFontsPro->header();
  if (widest + margin > header->sectionSize(column)) header->resizeSection(column, widest + margin);
}

void TInstalledFontsForm::edFilterChange() {
  // Upper case is what SetFilter expects, and trimming makes a text of blanks count as no filter.
  fFilter = Trim(edFilter->text()).toUpper();
  // Filtering takes hidden rows out of the view's selection while the handler stands aside. The
  // loop below clears their flags instead, with the same test as filterAcceptsRow; the two have to
  // agree, or a hidden row would come back selected at the next rebuild.
  fInUpdate = true;
  fProxy->SetFilter(fFilter);
  fInUpdate = false;
  // A row the filter hides is no longer chosen.
  for (TFontItem* item : fModel->Rows)
    if (item->Selected && !fFilter.isEmpty() && !item->FontFamilyName.toUpper().contains(fFilter)) item->Selected = false;
  UpdateCount();
  SelectionChanged();
}

// Answers the rows that pass the filter, in the order shown.
std::vector<TFontItem*> TInstalledFontsForm::VisibleItems() const {
  std::vector<TFontItem*> items;
  for (int row = 0; row < fProxy->rowCount(); ++row) items.push_back(ItemOf(fProxy->index(row, 0)));
  return items;
}

void TInstalledFontsForm::SelectItem(const TFontItem* aItem, bool aSelected) {
  // Looks only at rows that pass the filter, so nothing changes for an item it hides.
  for (int row = 0; row < fProxy->rowCount(); ++row) {
    const QModelIndex index = fProxy->index(row, 0);
    if (ItemOf(index) != aItem) continue;
    vstFontsPro->selectionModel()->select(
        index, (aSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection, so earlier selected rows
    // stay. SelectionChanged then previews this item, as it prefers the current row.
    if (aSelected) vstFontsPro->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return;
  }
}

QString TInstalledFontsForm::CountText() const { return lblCount->text(); }

void TInstalledFontsForm::UpdateCount() {
  // Counts the whole shared list, not just the rows that pass the filter. With three rows chosen
  // the label reads like "250 fonts    3 selected".
  QString text = SafeFormat(QStringLiteral("%d fonts"), {InstalledFontsList().Count()});
  const int selected = int(vstFontsPro->selectionModel()->selectedRows().size());
  if (selected > 0) text += QStringLiteral("    ") + SafeFormat(QStringLiteral("%d selected"), {selected});
  lblCount->setText(text);
}

// Picks the face to preview: the current row if it is selected, otherwise the topmost selected
// row, otherwise none. If rows 4 and 9 are selected and the current row 6 has just been
// deselected, row 4 is shown.
void TInstalledFontsForm::SelectionChanged() {
  QItemSelectionModel* selection = vstFontsPro->selectionModel();
  TFontItem* item = nullptr;
  const QModelIndex current = selection->currentIndex();
  if (current.isValid() && selection->isRowSelected(current.row(), current.parent())) item = ItemOf(current);
  if (!item) {
    int first = -1;
    // The rows come in no promised order, so the smallest number is searched for.
    for (const QModelIndex& row : selection->selectedRows())
      if (first < 0 || row.row() < first) first = row.row();
    if (first >= 0) item = ItemOf(fProxy->index(first, 0));
  }
  // Also set when null, and before the two calls below, which read it to clear the file name and
  // hide the preview text.
  fSelectedFontItem = item;
  UpdateFileName();
  UpdatePreview();
}

void TInstalledFontsForm::UpdateFileName() {
  if (!fSelectedFontItem) {
    lblFilename->clear();
    return;
  }
  // Fits the path to the label's present width, so it has to be done again after each resize.
  lblFilename->setText(ShortenPathToWidth(fSelectedFontItem->FileName, fontMetrics(), lblFilename->width() - 16));
}

void TInstalledFontsForm::UpdatePreview() {
  edPreview->setVisible(fSelectedFontItem != nullptr);
  if (fSelectedFontItem) edPreview->setFont(PreviewFont(*fSelectedFontItem, 30, FormPPI(this)));
}

void TInstalledFontsForm::ApplyRowHeight() {
  // The delegate reads these three fields through its references, so they have to be set before
  // the signal below makes the view lay out its rows again.
  fPreviewOn = sbShowPreview->isChecked();
  fPPI = FormPPI(this);
  fRowHeight = ScaleByPPI(fPreviewOn ? 28 : 21, fPPI);
  // The delegate's height changed for every row.
  emit fProxy->layoutChanged();
}

void TInstalledFontsForm::sbShowPreviewClick() { ApplyRowHeight(); }

void TInstalledFontsForm::showEvent(QShowEvent* aEvent) {
  // Settings are restored at the first show only, so a later show keeps what the user changed.
  // fShown also tells the destructor that there is something to save.
  if (!fShown) {
    fShown = true;
    TAppSettings& settings = AppSettings();
    // Stored column widths are applied only together with a stored window position.
    if (RestoreFormPosition(this, PositionKeyPath(cPlacementKey), false)) {
      const QStringList widths = settings.InstalledFontsColumns.split(QLatin1Char(','));
      // "1,28,200" sets column 0 to 28 and column 1 to 200, and the others keep their width. Parts
      // that are not numbers or not above 0 are skipped.
      if (widths.size() > 1 && widths[0] == QLatin1String("1"))
        for (int column = 0; column < cColumnCount && column + 1 < widths.size(); ++column) {
          bool ok = false;
          const int width = widths[column + 1].toInt(&ok);
          if (ok && width > 0) vstFontsPro->header()->resizeSection(column, width);
        }
    }
    // A negative value leaves the sizes to the splitter.
    if (settings.InstalledFontsPreviewHeight >= 0) {
      const int total = splitter->height();
      // With a total of 400 and a stored height of 120 the list gets 280. The minimum of 1 covers
      // a stored height that exceeds the total.
      splitter->setSizes({std::max(1, total - settings.InstalledFontsPreviewHeight), settings.InstalledFontsPreviewHeight});
    }
    edPreview->setText(settings.InstalledFontsPreviewText);
    sbShowPreview->setChecked(settings.InstalledFontsShowPreview);
    // setChecked does not emit clicked, so sbShowPreviewClick has not run and the row height has
    // to be applied here.
    ApplyRowHeight();
    AssignStateImages();
  }
  TBVBaseForm::showEvent(aEvent);
}

void TInstalledFontsForm::AssignStateImages() {
  // The larger icons of the form's scale: the toolbar size.
  fStateImages = dm().GetScaledIcons(ScaleByPPI(100, FormPPI(this)), false);
  // The delegate sees the new list through its reference, so repainting is enough.
  vstFontsPro->viewport()->update();
}

void TInstalledFontsForm::changeEvent(QEvent* aEvent) {
  TBVBaseForm::changeEvent(aEvent);
  // Another screen may have another density and so need icons of another size. Before the first
  // show nothing is loaded, as showEvent does that.
  if (aEvent->type() == QEvent::ScreenChangeInternal && fShown) AssignStateImages();
}

// The zero timer has the form as its context, so the call is dropped if the form is destroyed
// first.
void TInstalledFontsForm::resizeEvent(QResizeEvent* aEvent) {
  TBVBaseForm::resizeEvent(aEvent);
  // The label has its new width once the layout ran.
  QTimer::singleShot(0, this, [this] { UpdateFileName(); });
}

void TInstalledFontsForm::PrepareScreenshot() {
  // Waits for Completed to set the flag, so Initialize has to come before, or the loop does not
  // end. Events are processed in between to keep the dialog working.
  while (!fUpdated) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  pnlInfo->hide();
  vstFontsPro->clearSelection();
  // The selection handler has cleared the flags of the rows it was told of; this also clears those
  // the filter hides.
  for (TFontItem* item : fModel->Rows) item->Selected = false;
  for (int row = 0; row < fModel->rowCount(QModelIndex()); ++row) {
    const TFontItem* item = fModel->Rows[size_t(row)];
    // setRowHidden wants the row of the view's model, which sorting and filtering make differ from
    // the row in fModel.
    const QModelIndex index = fProxy->mapFromSource(fModel->index(row, 0));
    vstFontsPro->setRowHidden(index.row(), QModelIndex(),
                              QFileInfo(item->FileName).fileName().startsWith(QLatin1String("cache"), Qt::CaseInsensitive));
  }
  for (int row = 0; row < fProxy->rowCount(); ++row) {
    const QModelIndex index = fProxy->index(row, 0);
    // If the list has no such family, nothing is selected.
    if (ItemOf(index)->FontFamilyName == QLatin1String("Arial Narrow")) {
      vstFontsPro->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      vstFontsPro->scrollTo(index, QAbstractItemView::PositionAtCenter);
      break;
    }
  }
  vstFontsPro->viewport()->update();
  btnOk->setFocus();
  update();
  // Lets the pending repaints run before the caller goes on.
  QApplication::processEvents();
}

// Lasts as long as the program runs, so the next dialog can offer the same faces. It holds names
// and indexes instead of item pointers, which a refresh of the shared list could leave dangling.
std::vector<std::pair<QString, int32_t>>& LastInstalledFontsChoice() {
  static std::vector<std::pair<QString, int32_t>> faces;
  return faces;
}

bool OpenInstalledFonts(TMainFormQuillmark& aMainForm) {
  TInstalledFontsForm form(&aMainForm);
  form.SetInitialChoice(LastInstalledFontsChoice());
  form.Initialize();
  // Cancel returns before the remembered choice is touched, so the earlier one stays.
  if (form.exec() != QDialog::Accepted) return false;
  form.Finalize();
  LastInstalledFontsChoice().clear();
  for (const TFontItem* item : form.FontItems()) LastInstalledFontsChoice().emplace_back(item->FileName, item->CollectionIndex);
  // The loop below runs over a copy, so a change to the remembered choice during loading cannot
  // disturb it.
  const std::vector<std::pair<QString, int32_t>> chosen = LastInstalledFontsChoice();
  // The choice is already stored here, so it is offered again even if the user declines to open
  // that many files.
  if (chosen.empty() || !aMainForm.ConfirmOpenFiles(static_cast<int>(chosen.size()))) return false;
  for (const auto& [file, index] : chosen) aMainForm.LoadFontFile(file, index);
  return true;
}

}  // namespace qm
