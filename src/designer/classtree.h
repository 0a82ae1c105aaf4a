#pragma once
// The class manager's list of glyph classes: a flat, multi-select list of a
// feature set's classes (single-glyph classes left out), filtered by a text
// that matches class or glyph names, in the set's order or by name. Node
// texts and hints are made when a row is painted or hovered, so a renamed
// class needs only a repaint; adding or removing classes needs a rebuild,
// which keeps the selection when asked to.
#include <QAbstractListModel>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TGlyphClass;
class TGlyphClassReferenceList;
class TOpenTypeFeatureSet;

class TClassNodeData {
 public:
  explicit TClassNodeData(TGlyphClass* aGroup) : fClass(aGroup) {}
  TGlyphClass* GlyphClass() const { return fClass; }

 private:
  TGlyphClass* fClass;
};

class TKerningSetGroupTree;

class TClassTreeModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TClassTreeModel(QObject* aParent) : QAbstractListModel(aParent) {}
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;

 private:
  friend class TKerningSetGroupTree;
  std::vector<std::unique_ptr<TClassNodeData>> fNodes;
};

class TKerningSetGroupTree : public QTreeView {
  Q_OBJECT
 public:
  using TOnGroupChange = std::function<void(TKerningSetGroupTree* aSender, TGlyphClass* aGroup)>;

  TKerningSetGroupTree(QWidget* aOwner, TOpenTypeFeatureSet* aFeatureSet);
  ~TKerningSetGroupTree() override;

  // "name (count)", with " <- not used!" for a class no rule references
  // (by the reference counts last computed for the set).
  static QString NodeText(const TGlyphClass* aClass);
  // "Source: ..." and the first five glyph names, one a line, then
  // "And n more glyph(s)" for the rest.
  static QString NodeHint(const TGlyphClass* aClass);
  // Natural order of the names: digit runs by value, then ordinal.
  static int CompareNodes(const TGlyphClass* aFirst, const TGlyphClass* aSecond);

  TClassNodeData* GetNodeData(int aRow) const;
  int NodeCount() const { return int(fModel->fNodes.size()); }
  TGlyphClass* NodeClass(int aRow) const;
  // The row of the class's node; -1 when it has none.
  int RowOf(const TGlyphClass* aClass) const;
  // Appends the class of every selected node, in row order.
  void GetSelection(TGlyphClassReferenceList& aSelection) const;
  QList<int> SelectedRows() const;
  // The focused row, -1 without one.
  int FocusedRow() const;
  // Clears the selection, then selects and focuses the row.
  void SelectRow(int aRow);
  // Moves a node to another row (its selection and focus go with it).
  void MoveNode(int aFrom, int aTo);

  // Refills the list from the set. Keeping the selection selects the same
  // classes again (the first node when none of them is left); otherwise the
  // classes named like aGlyphClass are selected.
  void Rebuild(bool aKeepSelection, TGlyphClass* aGlyphClass);

  TGlyphClass* ActiveGroup() const { return fActiveGroup; }
  bool KeepSortedByName() const { return fKeepSortedByName; }
  // A change rebuilds keeping the selection.
  void SetKeepSortedByName(bool aValue);
  const QString& Filter() const { return fFilter; }
  // Takes effect at the next rebuild.
  void SetFilter(const QString& aValue) { fFilter = aValue; }

  TOnGroupChange OnGroupChange;

 protected:
  virtual void DoGroupChange(TGlyphClass* aGroup);
  void selectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) override;
  void mousePressEvent(QMouseEvent* aEvent) override;

 private:
  void Changed();

  TOpenTypeFeatureSet* fFeatureSet;
  TClassTreeModel* fModel;
  TGlyphClass* fActiveGroup = nullptr;
  bool fKeepSortedByName = false;
  QString fFilter;
  std::unique_ptr<TGlyphClassReferenceList> fStoredSelection;
  TGlyphClass* fStoredFocus = nullptr;
  bool fRebuilding = false;
};

}  // namespace qm
