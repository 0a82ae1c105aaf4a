#pragma once
// The main window's Find panel: the query with its history (most recent
// first, kept while the window lives), the options and the scope. The search
// itself is the active font window's.
#include <QWidget>

#include "overview/categories/category.search.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qm {

class TSearchPanel : public QWidget {
 public:
  explicit TSearchPanel(QWidget* aParent = nullptr);

  // Puts a non-empty query at the front of the history, once.
  void AddToHistory(const QString& aText);
  QStringList History() const;
  TSearchFlags Flags() const;
  TSearchScope Scope() const;
  QString Query() const;

  QComboBox* cbSearchText = nullptr;
  QGroupBox* gbOptions = nullptr;
  QCheckBox* cbFindCaseSens = nullptr;
  QCheckBox* cbFindWholeWords = nullptr;
  QGroupBox* rgFindScope = nullptr;
  QRadioButton* rbScopeGlobal = nullptr;
  QRadioButton* rbScopeCategory = nullptr;
  QPushButton* btnSearch = nullptr;
  QPushButton* btnSearchList = nullptr;
  QPushButton* btnSearcHelp = nullptr;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};

}  // namespace qm
