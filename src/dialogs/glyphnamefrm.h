#pragma once
// "Edit Glyph Names" and "Find and Replace Glyph Names": many glyph names
// changed at once, by editing them as lines of text or by one find and
// replace (plain or a regular expression) over all or the selected glyphs.
// The dialog changes nothing; the caller takes the new names after OK.
#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TSelectedGlyphList;

class TGlyphNameForm : public TBVBaseForm {
 public:
  explicit TGlyphNameForm(QWidget* aOwner = nullptr);

  // Edit mode with aUseFreeText, find and replace otherwise.
  void Initialize(TFontContainer& aFontContainer, const TSelectedGlyphList& aGlyphList, bool aUseFreeText);
  // (glyph index, new name) for every row whose name changes, in row order.
  std::vector<std::pair<int32_t, QString>> NewGlyphNames() const;
  // Stores the search and replace histories and the two options.
  void Finalize();

  // The help topic of Help; OnHelp answers it (the user manual without one).
  static constexpr int HelpContext = 330;
  std::function<void(int aHelpContext)> OnHelp;

  QWidget* pnlSearchReplace;
  QComboBox* cbSearchText;
  QComboBox* cbReplaceText;
  QCheckBox* cbSearchCaseSensitive;
  QCheckBox* cbRegularExpression;
  QRadioButton* rbScopeGlobal;
  QRadioButton* rbScopeSelected;
  QToolButton* btnAddRE;
  QMenu* pmRegExp;
  QWidget* pnlFreeEdit;
  QPlainTextEdit* mmFreeText;
  QWidget* pnlEdit;
  QLabel* lblInstructions;
  QTreeWidget* vstGlyphNames;
  QLabel* lblInfo;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  void FillGlyphList();
  void UpdateNewNames();
  void SearchReplaceTextChange();
  QString NewNameOf(int aRow, const QStringList& aLines, bool aPatternValid) const;

  TFontContainer* fFontContainer = nullptr;
  const TSelectedGlyphList* fSelectedGlyphList = nullptr;
  bool fUseFreeText = false;
  QRegularExpression fRegex;
  bool fUpdating = false;
  std::vector<TGlyphContainer*> fRows;
  std::vector<QString> fNewNames;
};

}  // namespace qm
