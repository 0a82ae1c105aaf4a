#pragma once
// The code editor's search and replace dialogs: the text to find (and to put
// in its place) in editable boxes with their histories, the options and the
// direction. OK moves an entered text to the top of its history; a history
// read back holds its first 10 entries, joined by CR LF.
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;
class QRadioButton;

namespace qm {

class TTextSearchDialog : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TTextSearchDialog(QWidget* aOwner = nullptr);

  bool SearchBackwards() const;
  void SetSearchBackwards(bool aValue);
  bool SearchCaseSensitive() const;
  void SetSearchCaseSensitive(bool aValue);
  bool SearchFromCursor() const;
  void SetSearchFromCursor(bool aValue);
  bool SearchInSelectionOnly() const;
  void SetSearchInSelectionOnly(bool aValue);
  bool SearchWholeWords() const;
  void SetSearchWholeWords(bool aValue);
  bool SearchRegularExpression() const;
  void SetSearchRegularExpression(bool aValue);
  QString SearchText() const;
  void SetSearchText(const QString& aText);
  QString SearchTextHistory() const;
  void SetSearchTextHistory(const QString& aHistory);

  void done(int aResult) override;

  QComboBox* cbSearchText = nullptr;
  QCheckBox* cbSearchCaseSensitive = nullptr;
  QCheckBox* cbSearchWholeWords = nullptr;
  QCheckBox* cbSearchFromCursor = nullptr;
  QCheckBox* cbSearchSelectedOnly = nullptr;
  QCheckBox* cbRegularExpression = nullptr;
  QRadioButton* rbForward = nullptr;
  QRadioButton* rbBackward = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  // The first 10 entries of a box's list, joined by CR LF.
  static QString HistoryOf(const QComboBox* aBox);
  static void SetHistory(QComboBox* aBox, const QString& aHistory);
  // The entered text, when not empty, to the top of the box's list.
  static void MoveTextToTop(QComboBox* aBox);
  // Where the replace dialog puts its second box.
  QFormLayout* fTextRows = nullptr;
};

class TTextReplaceDialog : public TTextSearchDialog {
  Q_OBJECT
 public:
  explicit TTextReplaceDialog(QWidget* aOwner = nullptr);

  QString ReplaceText() const;
  void SetReplaceText(const QString& aText);
  QString ReplaceTextHistory() const;
  void SetReplaceTextHistory(const QString& aHistory);

  void done(int aResult) override;

  QComboBox* cbReplaceText = nullptr;
};

}  // namespace qm
