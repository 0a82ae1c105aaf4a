#pragma once
// The "Font Information" dialog: figures computed over the whole font (each
// maximum with the glyph reaching it; a double-click goes to that glyph) and
// the kept tables the program does not read, with a hex view; such tables may
// be marked for deletion, which the caller applies on OK.
#include <QString>
#include <QStringList>

#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class TFontContainer;
class TTableUnknown;

// The hex view's lines of a table's first 4096 bytes: the offset in four
// upper-case digits, the bytes in two each (a blank after the eighth), padded
// to 38 characters, a blank and the bytes as characters (a blank below 32).
QStringList TableHexDumpLines(const QByteArray& aData);

class TFontPropertiesForm : public TBVBaseForm {
 public:
  static constexpr int HelpContextStatistics = 188;
  static constexpr int HelpContextTables = 190;

  explicit TFontPropertiesForm(QWidget* aOwner = nullptr);

  void SetFileName(const QString& aFileName) { fFileName = aFileName; }
  void SetFontContainer(TFontContainer* aFont) { fFontContainer = aFont; }
  void Initialize() {}
  void Finalize() {}
  // Fills both pages (the caller, before showing it).
  void Fill();

  int32_t SelectGlyphIndex() const { return fSelectGlyphIndex; }
  // The tables the user deleted, in order; still the document's.
  const std::vector<TTableUnknown*>& DeletedTableTags() const { return fDeletedTableTags; }

  QTabWidget* Pages() const { return fPages; }
  QTreeWidget* Properties() const { return lvProperties; }
  QTreeWidget* Tables() const { return lvTablesUnsupported; }
  QPushButton* DeleteButton() const { return btnDelete; }
  QPlainTextEdit* HexMemo() const { return MemoHex; }
  QLabel* FileNameLabel() const { return lblFilename; }

 private:
  void FillStatistics();
  void FillUnsupportedTables();
  void TableSelectionChanged();
  void DeleteTable();
  void ShowTableHexDump(TTableUnknown* aTable);
  void PropertyDoubleClicked(QTreeWidgetItem* aItem);

  QString fFileName;
  TFontContainer* fFontContainer = nullptr;
  int32_t fSelectGlyphIndex = -1;
  std::vector<TTableUnknown*> fDeletedTableTags;

  QLabel* lblFilename;
  QTabWidget* fPages;
  QTreeWidget* lvProperties;
  QTreeWidget* lvTablesUnsupported;
  QPushButton* btnDelete;
  QPlainTextEdit* MemoHex;
  QPushButton* btnOK;
  QPushButton* btnHelp;
};

}  // namespace qm
