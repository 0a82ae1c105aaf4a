#pragma once
// The designer's explorer, a tool window above the designer: the user types
// a glyph name, or "@" and a class name, and the window lists as a tree the
// classes that hold the glyph and the lookups, subtables and rules of the
// designer's working set that use it. Three toggles hide lookups of GSUB,
// of GPOS or contextual ones. A hidden window does not search: it lets go
// of its results and searches again when shown.
#include <QModelIndex>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QComboBox;
class QTreeView;

namespace qm {

class TOTLFExplorerBase;
class TOTLFExplorerRoot;
class TOpenTypeDesignerSearchForm;
class TOpenTypeFeatureSet;
class TReferenceTreeModel;
class TTrueTypeFontManager;

using TExplorerDataOnSelectItem =
    std::function<void(TOpenTypeDesignerSearchForm* aSender, TOTLFExplorerBase* aNode, int aColumn)>;

class TOpenTypeDesignerSearchForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TOpenTypeDesignerSearchForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager, TOpenTypeFeatureSet& aFeatureSet);
  ~TOpenTypeDesignerSearchForm() override;

  // Searches again for the box's text, only while the window is shown.
  void UpdateExplorer();

  TExplorerDataOnSelectItem fExplorerDataOnSelectItem;

  TTrueTypeFontManager& FontManager() const { return fFontManager; }
  TOpenTypeFeatureSet& FeatureSet() const { return fFeatureSet; }
  TOTLFExplorerRoot& Explorer() const { return *fOpenTypeExplorer; }
  // The explorer node of a row of the tree.
  TOTLFExplorerBase* NodeAt(const QModelIndex& aIndex) const;
  // The explorer nodes of the rows shown, in order.
  std::vector<TOTLFExplorerBase*> VisibleNodes() const;

  QComboBox* edSearch = nullptr;
  QAction* acFilterGSUB = nullptr;
  QAction* acFilterGPOS = nullptr;
  QAction* acFilterContext = nullptr;
  QTreeView* vstExplorer = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  void DoFilter();
  void ScaleForPPI();
  QVariant ExplorerData(void* aData, int aRole) const;

  TTrueTypeFontManager& fFontManager;
  TOpenTypeFeatureSet& fFeatureSet;  // the designer's working set
  std::unique_ptr<TOTLFExplorerRoot> fOpenTypeExplorer;
  TReferenceTreeModel* fModel = nullptr;
  bool fShownOnce = false;
  int fPPI = 96;
};

}  // namespace qm
