#pragma once
// The panel on the left of the OpenType designer: a toolbar, the
// feature-set tree and its pop-up menu, and the actions that turn the tree's
// commands and the item dialogs into buttons and menu entries. Each action
// is enabled from the tree's availability queries; the tree is rebuilt after
// a dialog changed the feature set.
#include <QHash>

#include "foundation/gui/forms.bvbase.h"

class QAction;
class QMenu;
class QToolBar;

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TVirtualKerningFeatureTree;

class TFeaturesFrame : public TBVBaseFrame {
  Q_OBJECT
 public:
  explicit TFeaturesFrame(QWidget* aOwner = nullptr);
  ~TFeaturesFrame() override;

  TVirtualKerningFeatureTree& Tree() const { return *fTree; }
  QAction* Action(const QString& aName) const { return fActions.value(aName); }
  QToolBar* ToolBar() const { return tbFeatures; }
  QMenu* PopupMenu() const { return pmFeatures; }

  TOpenTypeFeatureScript* GetActiveScript() const;
  TOpenTypeFeatureLanguage* GetActiveLanguage() const;
  TOpenTypeFeature* GetActiveFeature() const;
  TAbstractFeatureSetLookup* GetActiveLookup() const;

  // The tree's rebuild; with nothing selected afterwards the first visible node is selected.
  void Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView);
  void FeaturesUpdateActions();
  // What the pop-up menu shows for the selection, before it opens.
  void pmFeaturesPopup();
  void ReinitDPIAwareness(int) {}

  void acNewItemExecute();
  void acRenameExecute();
  void acChangeTagExecute();
  void acAutoNamingExecute();
  void acCleanupExecute();

  std::function<void(QObject*)> OnToggleProofing;
  std::function<void(QObject*)> OnToggleExplorer;

 protected:
  // Shows an item dialog modally; true on OK (tests replace it).
  virtual bool RunDialog(QDialog& aForm);

 private:
  QAction* NewAction(const char* aName, const char* aCaption, const char* aHint, bool aEnabled = true);

  TVirtualKerningFeatureTree* fTree = nullptr;
  QToolBar* tbFeatures = nullptr;
  QMenu* pmFeatures = nullptr;
  QHash<QString, QAction*> fActions;
};

}  // namespace qm
