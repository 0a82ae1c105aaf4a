#pragma once
// The localized-name editor: one name's texts per language on a working
// copy, which the caller reads back on OK. A row's language comes from the
// language list or is typed as a number; its text is edited in one line or,
// for the long legal texts, in a memo with load, save and Fix Line Breaks.
#include "foundation/gui/forms.bvbase.h"
#include "fontdata/namedatatypes.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace qm {

class TFontContainer;
class TLineBreakMemo;
class TVarInstance;

class TLocalizedEditForm : public TBVBaseForm {
 public:
  explicit TLocalizedEditForm(QWidget* aOwner = nullptr);
  ~TLocalizedEditForm() override;

  // Set before Initialize.
  TFontContainer* FontContainer = nullptr;
  TVarInstance* VarInstance = nullptr;
  TSingleNameList SingleNameList;
  bool SingleLine = true;

  void Initialize();
  // The entry being edited: set only while exactly one row is selected.
  TSingleName* SingleName() const { return fSingleName; }

  QTreeWidget* vstLocalizedNames = nullptr;
  QAction* acAdd = nullptr;
  QAction* acDelete = nullptr;
  QComboBox* cbLanguageID = nullptr;
  QLineEdit* edContent = nullptr;
  TLineBreakMemo* mmContent = nullptr;
  QPushButton* btnFixLineBreaks = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;

  void AddEntry();
  void DeleteSelected();
  // Text read with its byte-order mark (UTF-8 without); written as UTF-8.
  // A file that cannot be read or written is said in an error box, and the
  // memo keeps its text.
  bool LoadFromFile(const QString& aFileName);
  bool SaveToFile(const QString& aFileName);

 private:
  void BeginUpdate() { ++fUpdateUICount; }
  void EndUpdate() { --fUpdateUICount; }
  void FillRows();
  void RefreshRow(int aRow);
  void SelectEntry(const TSingleName* aWanted);
  void SelectionChanged();
  void LanguageIdChanged();
  void ContentChanged(const QString& aText);
  void UpdateUI();
  void ApplyLayout();

  TSingleName* fSingleName = nullptr;
  int fUpdateUICount = 0;
  QWidget* fButtonPanel = nullptr;
};

}  // namespace qm
