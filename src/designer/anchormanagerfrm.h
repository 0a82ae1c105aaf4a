#pragma once
// List dialogs that edit the layout model in place: the anchor classes of a
// feature set (add, rename, delete with every reference, reorder, sort), the
// subtables of one lookup and the rules of a context subtable (add, rename,
// delete, reorder); and the choice of lookups from a feature set. Whether
// the change lasts is the opener's matter. Names are asked through
// InputQuery, which tests replace.
#include <memory>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QListWidget;
class QPushButton;

namespace qm {

class TAbstractContextBaseLookupSub;
class TAbstractFeatureSetLookup;
class TFeatureSetLookupReferenceList;
class TAnchorClass;
class TOpenTypeFeatureSet;

class TAnchorManagerForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAnchorManagerForm(QWidget* aOwner = nullptr);

  void Initialize(TOpenTypeFeatureSet* aFeatureSet);
  void Finalize() {}
  void UpdateActions();
  // The class names in list order.
  QStringList Names() const;

  QListWidget* lbClasses = nullptr;
  QAction* acAdd = nullptr;
  QAction* acRename = nullptr;
  QAction* acDelete = nullptr;
  QAction* acMoveUp = nullptr;
  QAction* acMoveDown = nullptr;
  QAction* acSortByName = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  // A one-line input box; false when cancelled.
  virtual bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue);

 private:
  void Fill(TAnchorClass* aSelect, int aRow);
  TAnchorClass* SelectedClass() const;
  void Add();
  void Rename();
  void Delete();
  void Move(int aDelta);
  void SortByName();

  TOpenTypeFeatureSet* fFeatureSet = nullptr;
};

class TSubLookupMgr : public TBVBaseForm {
  Q_OBJECT
 public:
  TSubLookupMgr(QWidget* aOwner, TAbstractFeatureSetLookup* aLookup);

  void Initialize();
  void Finalize() {}
  void UpdateActions();
  QStringList Names() const;

  QListWidget* lbLookups = nullptr;
  QAction* acNewLookup = nullptr;
  QAction* acRename = nullptr;
  QAction* acDelete = nullptr;
  QAction* acMoveUp = nullptr;
  QAction* acMovedown = nullptr;
  QAction* acEditSelectAll = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  virtual bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue);

 private:
  void Fill(int aSelectRow);
  QList<int> SelectedRows() const;
  void Add();
  void Rename();
  void Delete();
  void Move(int aDelta);

  TAbstractFeatureSetLookup* fLookup;
};

class TRuleMgr : public TBVBaseForm {
  Q_OBJECT
 public:
  TRuleMgr(QWidget* aOwner, TAbstractContextBaseLookupSub* aLookupSub);
  void Initialize();
  void Finalize() {}
  void UpdateActions();
  QStringList Names() const;

  QListWidget* lbRules = nullptr;
  QAction* acNewLookup = nullptr;
  QAction* acDelete = nullptr;
  QAction* acRename = nullptr;
  QAction* acMoveUp = nullptr;
  QAction* acMovedown = nullptr;
  QAction* acEditSelectAll = nullptr;
  QPushButton* btnOk = nullptr;

 protected:
  virtual bool InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue);

 private:
  void Fill(int aSelectRow);
  void Add();
  void Rename();
  void Delete();
  void Move(int aDelta);
  TAbstractContextBaseLookupSub* fLookupSub;
};

// Lookups of a feature set to choose from, less those excluded and the
// context positioning ones; a double click accepts.
class TSelectLookupTableForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TSelectLookupTableForm(QWidget* aOwner, TOpenTypeFeatureSet* aFeatureSet);
  ~TSelectLookupTableForm() override;
  TFeatureSetLookupReferenceList& ExcludeList() const { return *fExcludeList; }
  void Initialize();
  void Finalize() {}
  // The chosen lookups in list order.
  QList<TAbstractFeatureSetLookup*> SelectedLookups() const;

  QListWidget* lbLookupTables = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  TOpenTypeFeatureSet* fFeatureSet;
  std::unique_ptr<TFeatureSetLookupReferenceList> fExcludeList;
};

}  // namespace qm
