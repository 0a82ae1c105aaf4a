/*
 * Registers a set of named actions, wires them to the feature tree or to the handlers below, and
 * places the same action objects on a toolbar and in a pop-up menu. An edit handled here follows
 * one path: ask the tree what is selected, run a dialog or a call on the feature set, rebuild the
 * tree, then report the change through DoOpenTypeDataChange. Enabled states are recomputed when
 * the selection changes, after a rebuild and when the pop-up closes. Names tie the parts together,
 * so an action must be registered before other code asks for it.
 */
#include "designer/featuresframe.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "designer/changetagfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designer.texts.h"
#include "designer/featuretree.h"
#include "designer/opentypeitemaddfrm.h"
#include "designer/otlfrenamefrm.h"
#include "layout/featureset.h"
#include "layout/featureset.variations.h"

namespace qm {

// The order matters: actions first, then the tree their handlers capture, then the toolbar and
// menu that look the actions up by name. Action() gives null for a name that was not registered,
// and the code here uses the result without a check.
TFeaturesFrame::TFeaturesFrame(QWidget* aOwner) : TBVBaseFrame(aOwner) {
  setObjectName(QStringLiteral("TFeaturesFrame"));
  // An ampersand in a caption marks the mnemonic letter. The actions registered with false start
  // disabled and wait for FeaturesUpdateActions to enable them.
  NewAction("acNewItem", "&New Item", "Add a new script, language, feature or lookup");
  NewAction("acDelete", "&Delete", "Delete the selected script, language, feature and/or lookup", false);
  NewAction("acRename", "Rename", "Rename the selected item", false)->setShortcut(QKeySequence(Qt::Key_F2));
  NewAction("acChangeTag", "&Change Tag", "Change the tag (type) of scripts, languages and features");
  NewAction("acMoveUp", "Move &Up", "Move a lookup up", false);
  NewAction("acMoveDown", "&Move Down", "Move a lookup down", false);
  NewAction("acAutoNaming", "Auto Naming (features and lookups)", "Automatically create names for lookups and features");
  NewAction("acAutoKern", "Auto Kern", "Generate kerning pair values");
  NewAction("acAutoClass", "&Autoclass", "Make classes based on glyphs used within this lookup");
  NewAction("acBreakClasses", "Break Classes", "Break classes within selected lookup");
  NewAction("acAutoClassAll", "Generate Classes (all lookups)", "Make classes based on glyphs from pair and single adjustments");
  NewAction("acBreakClassesAll", "Break Classes (all lookups)", "Break all classes");
  NewAction("acCleanup", "Cleanup", "Permanently deletes all unused lookups and features");
  NewAction("acClearLookup", "&Clear", "Clear the selected lookup");
  NewAction("acTrim", "Trim", "Remove specific items from the selected lookup");
  NewAction("acExpand", "&Expand", "Expand the selected item");
  NewAction("acCollapse", "Co&llapse", "Collapse the selected item");
  NewAction("acCodeEditor", "&Open in Code Editor...", "Open the selected lookup in the code editor")
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8));
  NewAction("acRebuild", "Reb&uild", "Rebuild lookup");
  NewAction("acGenerateAndUpdate", "Generates and Update", "Generate and update OpenType layout features");
  NewAction("acProofing", "Proofing", "Proofing OpenType layout features");
  NewAction("acDuplicateLookup", "&Duplicate", "Duplicate the selected lookup");
  NewAction("acExplorer", "Explorer", "Find and explore where glyphs and glyph classes are used");

  fTree = new TVirtualKerningFeatureTree(this);
  TVirtualKerningFeatureTree* tree = fTree;
  // Binds a registered action to a call. The frame is the context object of the connection, so the
  // call is dropped once the frame is destroyed.
  const auto run = [this](const char* aName, std::function<void()> aCall) {
    connect(Action(QString::fromLatin1(aName)), &QAction::triggered, this, [aCall] { aCall(); });
  };
  run("acNewItem", [this] { acNewItemExecute(); });
  run("acDelete", [tree] { tree->DoDelete(); });
  run("acRename", [this] { acRenameExecute(); });
  run("acChangeTag", [this] { acChangeTagExecute(); });
  run("acMoveUp", [tree] { tree->DoMoveUp(); });
  run("acMoveDown", [tree] { tree->DoMoveDown(); });
  run("acAutoNaming", [this] { acAutoNamingExecute(); });
  run("acAutoKern", [tree] { tree->DoAutoKern(); });
  run("acAutoClass", [tree] { tree->DoAutoClass(); });
  run("acBreakClasses", [tree] { tree->DoBreakClasses(); });
  run("acAutoClassAll", [tree] { tree->DoAutoClassAll(); });
  run("acBreakClassesAll", [tree] { tree->DoBreakClassAll(); });
  run("acCleanup", [this] { acCleanupExecute(); });
  run("acClearLookup", [tree] { tree->DoClearLookup(); });
  run("acTrim", [tree] { tree->DoTrim(); });
  run("acExpand", [tree] { tree->DoExpand(); });
  run("acCollapse", [tree] { tree->DoCollapse(); });
  run("acCodeEditor", [tree] { tree->DoOpenInCodeEditor(); });
  run("acRebuild", [tree] { tree->DoRebuildLookup(); });
  run("acGenerateAndUpdate", [tree] { tree->DoGenerateAndUpdate(); });
  run("acDuplicateLookup", [tree] { tree->DoDuplicateLookup(); });
  // Proofing and Explorer belong to the owner of the frame; without a handler the click does
  // nothing, since calling an empty std::function would throw.
  run("acProofing", [this] {
    if (OnToggleProofing) OnToggleProofing(this);
  });
  run("acExplorer", [this] {
    if (OnToggleExplorer) OnToggleExplorer(this);
  });

  tbFeatures = new QToolBar(QStringLiteral("Features"), this);
  tbFeatures->setObjectName(QStringLiteral("tbFeatures"));
  tbFeatures->setIconSize(QSize(24, 24));
  for (const char* name : {"acGenerateAndUpdate", "acProofing", "acExplorer"}) tbFeatures->addAction(Action(QString::fromLatin1(name)));
  tbFeatures->addSeparator();
  tbFeatures->addAction(Action(QStringLiteral("acNewItem")));
  tbFeatures->addAction(Action(QStringLiteral("acDelete")));
  tbFeatures->addSeparator();
  tbFeatures->addSeparator();
  tbFeatures->addAction(Action(QStringLiteral("acMoveUp")));
  tbFeatures->addAction(Action(QStringLiteral("acMoveDown")));
  tbFeatures->addSeparator();
  auto* advanced = new QMenu(QStringLiteral("Advanced"), this);
  advanced->setObjectName(QStringLiteral("mnuAdvanced"));
  advanced->addAction(Action(QStringLiteral("acAutoNaming")));
  advanced->addAction(Action(QStringLiteral("acAutoKern")));
  advanced->addSeparator();
  for (const char* name : {"acAutoClassAll", "acBreakClassesAll", "acCleanup"}) advanced->addAction(Action(QString::fromLatin1(name)));
  // A menu needs a button to open it from the toolbar; InstantPopup opens it on the first press,
  // as the button has no action of its own.
  auto* advancedButton = new QToolButton(tbFeatures);
  advancedButton->setObjectName(QStringLiteral("tbAdvanced"));
  advancedButton->setText(QStringLiteral("Advanced"));
  advancedButton->setMenu(advanced);
  advancedButton->setPopupMode(QToolButton::InstantPopup);
  tbFeatures->addWidget(advancedButton);

  // The menu holds the same QAction objects as the toolbar, so a change to an action's text,
  // visibility or enabled state shows in both places.
  pmFeatures = new QMenu(this);
  pmFeatures->setObjectName(QStringLiteral("pmFeatures"));
  const auto add = [this](std::initializer_list<const char*> aNames) {
    for (const char* name : aNames) pmFeatures->addAction(Action(QString::fromLatin1(name)));
  };
  add({"acNewItem"});
  pmFeatures->addSeparator();
  add({"acCodeEditor"});
  pmFeatures->addSeparator();
  add({"acDuplicateLookup", "acDelete", "acClearLookup", "acRename", "acChangeTag"});
  pmFeatures->addSeparator();
  add({"acRebuild", "acAutoKern", "acAutoClass", "acBreakClasses", "acTrim"});
  pmFeatures->addSeparator();
  add({"acExpand", "acCollapse"});
  pmFeatures->addSeparator();
  add({"acMoveUp", "acMoveDown"});
  // The rebuild item is kept hidden in the menu.
  Action(QStringLiteral("acRebuild"))->setVisible(false);
  connect(pmFeatures, &QMenu::aboutToShow, this, [this] { pmFeaturesPopup(); });
  // pmFeaturesPopup hides actions that do not fit the selection. A hidden action cannot be chosen
  // by its shortcut either, so these are shown again once the menu closes; otherwise F2 would stay
  // dead after a pop-up on a node that cannot be renamed. The update then puts back the enabled
  // states that the pop-up changed.
  connect(pmFeatures, &QMenu::aboutToHide, this, [this] {
    for (const char* name : {"acRename", "acChangeTag", "acAutoKern"}) Action(QString::fromLatin1(name))->setVisible(true);
    FeaturesUpdateActions();
  });
  fTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the requested position is in viewport coordinates, hence the mapping through
  // viewport() and not through the tree itself.
  connect(fTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { pmFeatures->popup(fTree->viewport()->mapToGlobal(aPos)); });
  // This is the selection model that the tree's constructor got from setModel. Another setModel
  // call would create a new one, and this connection would no longer hear of changes.
  connect(fTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { FeaturesUpdateActions(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tbFeatures);
  layout->addWidget(fTree, 1);
  FeaturesUpdateActions();
}

// Left to QWidget's destructor, the tree would be deleted only after this class's own members,
// such as fActions, were gone.
TFeaturesFrame::~TFeaturesFrame() {
  // The tree writes its states back first, while the frame still stands.
  delete fTree;
  // Makes FeaturesUpdateActions return at once should something still call it.
  fTree = nullptr;
}

// The object name doubles as the key in fActions, so a second action with the same name would
// replace the first in the lookup. The action is also added to the frame itself, which lets its
// shortcut work while the action sits in a closed menu.
QAction* TFeaturesFrame::NewAction(const char* aName, const char* aCaption, const char* aHint, bool aEnabled) {
  auto* action = new QAction(QString::fromLatin1(aCaption), this);
  action->setObjectName(QString::fromLatin1(aName));
  action->setToolTip(QString::fromLatin1(aHint));
  action->setStatusTip(QString::fromLatin1(aHint));
  action->setEnabled(aEnabled);
  addAction(action);
  fActions.insert(action->objectName(), action);
  return action;
}

TOpenTypeFeatureScript* TFeaturesFrame::GetActiveScript() const { return fTree->GetActiveScript(); }
TOpenTypeFeatureLanguage* TFeaturesFrame::GetActiveLanguage() const { return fTree->GetActiveLanguage(); }
TOpenTypeFeature* TFeaturesFrame::GetActiveFeature() const { return fTree->GetActiveFeature(); }
TAbstractFeatureSetLookup* TFeaturesFrame::GetActiveLookup() const { return fTree->GetActiveLookup(); }

void TFeaturesFrame::Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView) {
  fTree->Rebuild(aFeatureSet, aStoreStates, aScrollIntoView);
  // An empty tree yields a null first node, which FocusNode ignores. The false keeps the scroll
  // position that the tree's rebuild has just restored.
  if (!fTree->SelectedNode()) fTree->FocusNode(fTree->FirstVisibleNode(), false);
  // A model reset clears the selection without emitting selectionChanged, so the connection made
  // in the constructor cannot be relied on here.
  FeaturesUpdateActions();
}

// Asks the tree afresh on each call and keeps no state of its own. Duplicate shares the rule of
// Clear, as both need a selected lookup.
void TFeaturesFrame::FeaturesUpdateActions() {
  if (!fTree) return;
  const auto set = [this](const char* aName, bool aEnabled) { Action(QString::fromLatin1(aName))->setEnabled(aEnabled); };
  set("acNewItem", true);
  set("acDelete", fTree->CanDelete());
  set("acRename", fTree->CanRename());
  set("acMoveUp", fTree->CanMoveUp());
  set("acMoveDown", fTree->CanMoveDown());
  set("acChangeTag", fTree->CanChangeTag());
  set("acRebuild", fTree->CanRebuildLookup());
  set("acAutoKern", fTree->CanAutoKern());
  set("acAutoClass", fTree->CanAutoClass());
  set("acBreakClasses", fTree->CanBreakClass());
  set("acClearLookup", fTree->CanClearLookup());
  set("acDuplicateLookup", fTree->CanClearLookup());
  // The lookup passed here is null unless a lookup node is selected.
  EnableLookupCodeEditorAction(Action(QStringLiteral("acCodeEditor")), fTree->GetActiveLookup(),
                               QStringLiteral("Open the selected lookup in the code editor"));
  set("acAutoNaming", fTree->CanAutoName());
}

// New Item stays enabled on the toolbar, but in the pop-up it follows the selection: on a lookup
// node it is greyed, and closing the menu enables it again. Trim is shown under the same rule as
// Auto Kern.
void TFeaturesFrame::pmFeaturesPopup() {
  Action(QStringLiteral("acNewItem"))->setEnabled(fTree->CanAddItem());
  Action(QStringLiteral("acRename"))->setVisible(fTree->CanRename());
  Action(QStringLiteral("acChangeTag"))->setVisible(fTree->CanChangeTag());
  Action(QStringLiteral("acAutoKern"))->setVisible(fTree->CanAutoKern());
  Action(QStringLiteral("acTrim"))->setVisible(fTree->CanAutoKern());
}

bool TFeaturesFrame::RunDialog(QDialog& aForm) { return aForm.exec() == QDialog::Accepted; }

// With the variations category selected, a variation is added straight away; otherwise the wizard
// decides what is created. Both ways end in the same rebuild and change report.
void TFeaturesFrame::acNewItemExecute() {
  TOpenTypeFeatureSet* set = fTree->FeatureSet();
  if (!set) return;
  if (fTree->CanAddVariation()) {
    fTree->SuggestFocus(nullptr, nullptr, nullptr, nullptr, set->Variations().AddVariation());
  } else {
    TOpenTypeItemAddFrm wizard(this);
    // These four fields work in both directions: they start from the selection, and after OK they
    // name the item to focus. With a language selected, script and language are set while feature
    // and lookup are null.
    wizard.fScript = fTree->GetActiveScript();
    wizard.fLanguage = fTree->GetActiveLanguage();
    wizard.fFeature = fTree->GetActiveFeature();
    wizard.fLookup = fTree->GetActiveLookup();
    wizard.fAddingUnlinkedFeature = fTree->CanAddUnlinkedFeature();
    wizard.fCanAddUnlinkedLookup = fTree->CanAddUnlinkedLookup();
    wizard.Initialize(set);
    if (!RunDialog(wizard)) return;
    // The suggestion has to reach the views before Rebuild, which creates the nodes and settles
    // the focus.
    fTree->SuggestFocus(wizard.fScript, wizard.fLanguage, wizard.fFeature, wizard.fLookup, nullptr);
  }
  set->UpdateReferenceCounters();
  Rebuild(set, true, true);
  fTree->DoOpenTypeDataChange();
}

void TFeaturesFrame::acRenameExecute() {
  TOpenTypeFeatureSet* set = fTree->FeatureSet();
  if (!set || !fTree->CanRename()) return;
  TOTLFRenameForm form(this);
  form.fLookup = fTree->GetActiveLookup();
  // The feature is filled in only when no lookup is selected, because GetActiveFeature also
  // answers with the parent feature of a selected lookup. Without the test, renaming a lookup
  // inside a feature would hand both to the form.
  if (!form.fLookup) form.fFeature = fTree->GetActiveFeature();
  form.fFeatureSet = set;
  form.Initialize();
  if (!RunDialog(form)) return;
  // Runs only after OK and before the rebuild, so the new nodes are built from the changed set.
  form.Finalize();
  Rebuild(set, true, false);
  fTree->DoOpenTypeDataChange();
}

void TFeaturesFrame::acChangeTagExecute() {
  TOpenTypeFeatureSet* set = fTree->FeatureSet();
  if (!set || !fTree->CanChangeTag()) return;
  TChangeTagForm form(this);
  // CanChangeTag has ruled out lookup nodes, so a feature found here is the selected node itself.
  // On a script node the language stays null; on a language node both language and script are set.
  if (TOpenTypeFeature* feature = fTree->GetActiveFeature()) {
    form.fFeature = feature;
  } else {
    form.fLanguage = fTree->GetActiveLanguage();
    form.fScript = fTree->GetActiveScript();
  }
  form.fFeatureSet = set;
  form.Initialize();
  if (!RunDialog(form)) return;
  form.Finalize();
  Rebuild(set, true, false);
  fTree->DoOpenTypeDataChange();
}

// Works on the whole set, so no selection is needed.
void TFeaturesFrame::acAutoNamingExecute() {
  TOpenTypeFeatureSet* set = fTree->FeatureSet();
  if (!set) return;
  set->CreatePrettyNamesEx(true, true);
  Rebuild(set, true, false);
  fTree->DoOpenTypeDataChange();
}

void TFeaturesFrame::acCleanupExecute() {
  // The question is asked here because DoCleanup itself starts without one.
  if (DesignerConfirm(DesignerText("FeaturesFrame.Cleanup"))) fTree->DoCleanup();
}

}  // namespace qm
