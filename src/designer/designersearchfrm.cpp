/*
 * Searches the working set as the user types and shows the result as a tree. UpdateExplorer hands
 * the box's text to fOpenTypeExplorer, then copies the resulting groups into fModel as rows that
 * merely point at the explorer's nodes; the view gets text and icons back through ExplorerData.
 * Because rows point into the results, the model has to let go of them before the explorer
 * changes. The toggles act afterwards: DoFilter hides rows of the present result without a new
 * search.
 */
#include "designer/designersearchfrm.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

#include "designer/referencetree.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.placement.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.explorer.h"

namespace qm {

namespace {

const QString kExplorerPlacementKey = QStringLiteral("OTLE");

using TExplorerTreeNode = TReferenceTreeModel::TNode;

// The model keeps its payload as a bare void*, so this cast holds only while UpdateExplorer passes
// Add a TOTLFExplorerBase*; storing a derived pointer type instead could shift the address. A null
// row gives a null node.
TOTLFExplorerBase* ExplorerNodeOf(const TExplorerTreeNode* aNode) {
  return aNode ? static_cast<TOTLFExplorerBase*>(aNode->Data) : nullptr;
}

QAction* NewToggle(QWidget* aOwner, const char* aName, const QString& aText, const QString& aHint, int aImage) {
  auto* action = new QAction(aText, aOwner);
  action->setObjectName(QString::fromLatin1(aName));
  action->setCheckable(true);
  action->setToolTip(aHint);
  SetImageList(action, &dm().ilIcons16);
  SetImageIndex(action, aImage);
  aOwner->addAction(action);
  return action;
}

}  // namespace

// The font manager and feature set are kept by reference and also handed to the explorer as
// pointers, so both must outlive the form. Signals are connected after the widgets and fModel
// exist, since their handlers use all of them.
TOpenTypeDesignerSearchForm::TOpenTypeDesignerSearchForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager,
                                                         TOpenTypeFeatureSet& aFeatureSet)
    : TBVBaseForm(aOwner),
      fFontManager(aFontManager),
      fFeatureSet(aFeatureSet),
      fOpenTypeExplorer(std::make_unique<TOTLFExplorerRoot>(&aFontManager.FontContainer(), &aFeatureSet)) {
  setObjectName(QStringLiteral("OpenTypeDesignerSearchForm"));
  setWindowFlags(Qt::Tool);
  setModal(false);
  setWindowTitle(QStringLiteral("OpenType Explorer"));
  fPPI = FormPPI(this);
  SetupFormFontAndColor(this, fPPI);
  resize(ScaleByPPI(400, fPPI), ScaleByPPI(500, fPPI));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("tbExplorer"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  edSearch = new QComboBox(toolbar);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  edSearch->setEditable(true);
  // Without this, pressing Enter would add the typed text to the drop-down list.
  edSearch->setInsertPolicy(QComboBox::NoInsert);
  edSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  toolbar->addWidget(edSearch);
  // The toggles start off with every window and are not kept.
  acFilterGSUB = NewToggle(this, "acFilterGSUB", QStringLiteral("Filter GSUB"), QStringLiteral("Filter excluding GSUB"),
                           iiLookupSingle);
  acFilterGPOS = NewToggle(this, "acFilterGPOS", QStringLiteral("Filter GPOS"), QStringLiteral("Filter excluding GPOS"),
                           iiLookupPairPos);
  acFilterContext = NewToggle(this, "acFilterContext", QStringLiteral("Filter Context"),
                              QStringLiteral("Filter excluding Contextual"), iiLookupChainContext);
  toolbar->addActions({acFilterGSUB, acFilterGPOS, acFilterContext});
  layout->addWidget(toolbar);

  vstExplorer = new QTreeView(this);
  vstExplorer->setObjectName(QStringLiteral("vstExplorer"));
  fModel = new TReferenceTreeModel([this](void* aData, int aRole) { return ExplorerData(aData, aRole); }, this);
  SetupReferenceTreeView(*vstExplorer, *fModel);
  layout->addWidget(vstExplorer, 1);

  connect(edSearch, &QComboBox::editTextChanged, this, [this] { UpdateExplorer(); });
  for (QAction* toggle : {acFilterGSUB, acFilterGPOS, acFilterContext})
    connect(toggle, &QAction::toggled, this, [this] { DoFilter(); });
  // A view gets its selection model together with its model, so this has to follow
  // SetupReferenceTreeView.
  connect(vstExplorer->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& aCurrent) {
            if (TOTLFExplorerBase* node = NodeAt(aCurrent); node && fExplorerDataOnSelectItem)
              fExplorerDataOnSelectItem(this, node, aCurrent.column());
          });

  RestoreFormPosition(this, PositionKeyPath(kExplorerPlacementKey), false);
  ScaleForPPI();
  AfterConstruction();
}

TOpenTypeDesignerSearchForm::~TOpenTypeDesignerSearchForm() {
  try {
    // A form that was never shown must not overwrite the placement stored by an earlier one.
    if (fShownOnce) SaveFormPosition(this, PositionKeyPath(kExplorerPlacementKey), false);
  } catch (...) {
    // Nothing leaves a destructor; the placement stays as it was.
  }
}

// Scaling 100 by the density gives the icon size as a percentage. fPPI is refreshed here so that
// event can tell when the density changes again.
void TOpenTypeDesignerSearchForm::ScaleForPPI() {
  fPPI = FormPPI(this);
  const int scale = ScaleByPPI(100, fPPI);
  AssignFormImageLists(this, dm().GetScaledIcons(scale, true), dm().GetScaledIcons(scale, false));
}

bool TOpenTypeDesignerSearchForm::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // Moved to a monitor of another density.
  if (aEvent->type() == QEvent::ScreenChangeInternal && FormPPI(this) != fPPI) ScaleForPPI();
  return result;
}

// Qt marks a widget visible before sending this event, so UpdateExplorer passes its isVisible test
// and searches.
void TOpenTypeDesignerSearchForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  fShownOnce = true;
  UpdateExplorer();
}

// The model calls this with a row's Data. An invalid QVariant, returned for a null node, a missing
// icon or another role, tells the view that there is nothing to draw.
QVariant TOpenTypeDesignerSearchForm::ExplorerData(void* aData, int aRole) const {
  const auto* node = static_cast<const TOTLFExplorerBase*>(aData);
  if (!node) return {};
  if (aRole == Qt::DisplayRole) return node->DisplayName();
  if (aRole == Qt::DecorationRole) {
    const QIcon icon = OpenTypeNodeIcon(node->GetIcon());
    return icon.isNull() ? QVariant() : QVariant(icon);
  }
  return {};
}

void TOpenTypeDesignerSearchForm::UpdateExplorer() {
  if (!isVisible()) {
    // The working set may change before the window shows again: hold none
    // of its objects meanwhile.
    fModel->Clear();
    // The rows went first because they point at the nodes dropped here.
    fOpenTypeExplorer->Clear();
    return;
  }
  // The old rows still point at the previous results, so the model enters its rebuild before
  // Update may replace them.
  fModel->BeginRebuild();
  fOpenTypeExplorer->SetSearchString(edSearch->currentText());
  fOpenTypeExplorer->Update();
  // A std::function, so that the lambda can call itself by name. Each item becomes a row under
  // aUnder, and an item that is itself a group has its members added under that row.
  std::function<void(const TOTLFExplorerGroup&, TExplorerTreeNode*)> add = [&](const TOTLFExplorerGroup& aGroup,
                                                                               TExplorerTreeNode* aUnder) {
    const TOTLFExplorerBases& items = aGroup.Items();
    for (int32_t i = 0; i < items.Count(); ++i) {
      TOTLFExplorerBase* item = items.Items(i);
      TExplorerTreeNode* node = fModel->Add(aUnder, item);
      if (const auto* group = dynamic_cast<const TOTLFExplorerGroup*>(item)) add(*group, node);
    }
  };
  // The root gets no row of its own: with a null parent its members become the top level.
  add(*fOpenTypeExplorer, nullptr);
  fModel->EndRebuild();
  // The rows are new, so the toggles have to be applied to them again.
  DoFilter();
  vstExplorer->expandAll();
}

// Checked toggles add up: with GPOS and Context on, a lookup goes when either test holds. Rows
// that are not lookups, or have none attached, are shown. Every row is set on each pass, so that
// unchecking a toggle brings its rows back.
void TOpenTypeDesignerSearchForm::DoFilter() {
  const bool gsub = acFilterGSUB->isChecked(), gpos = acFilterGPOS->isChecked(), context = acFilterContext->isChecked();
  for (TExplorerTreeNode* node : fModel->AllNodes()) {
    bool hidden = false;
    if (const auto* lookupNode = dynamic_cast<const TOTLFExplorerLookup*>(ExplorerNodeOf(node)))
      if (const TAbstractFeatureSetLookup* lookup = lookupNode->Lookup())
        hidden = (gsub && lookup->IsGSUB()) || (gpos && lookup->IsGPOS()) || (context && lookup->IsChainedContext());
    fModel->SetHidden(*vstExplorer, node, hidden);
  }
}

// The pointer should not be kept across UpdateExplorer, which clears or renews the results.
TOTLFExplorerBase* TOpenTypeDesignerSearchForm::NodeAt(const QModelIndex& aIndex) const {
  return ExplorerNodeOf(fModel->NodeOf(aIndex));
}

std::vector<TOTLFExplorerBase*> TOpenTypeDesignerSearchForm::VisibleNodes() const {
  std::vector<TOTLFExplorerBase*> nodes;
  for (const TExplorerTreeNode* node : fModel->AllNodes())
    if (TReferenceTreeModel::IsVisible(node)) nodes.push_back(ExplorerNodeOf(node));
  return nodes;
}

}  // namespace qm
