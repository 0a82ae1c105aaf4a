/*
 * Runs the designer window: it builds the tree, the editor pages, the canvas and the preview, and
 * keeps them in step with the selected lookup and subtable. A selection goes from LookupChanged
 * through LookupSubChanged and SyncDesignPage to SelectEditorPage, which hands the subtable to the
 * editors and shows the matching page. Changes run inside BeginUpdate/EndUpdate or the
 * lookup-change pair; when the last bracket closes, UpdateView refreshes the controls from the
 * changes the current editor reports. Edits go into a working copy, whose serialized bytes are
 * compared with a baseline to tell whether anything is left to apply.
 */
#include "designer/opentypedesignerfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "designer/activecontext.h"
#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"
#include "designer/activemark.h"
#include "designer/codeeditorfrm.h"
#include "designer/codeeditorsettings.h"
#include "designer/designercontextpages.h"
#include "designer/designersimplepage.h"
#include "designer/designerlistmenu.h"
#include "designer/designer.texts.h"
#include "designer/designercanvas.h"
#include "designer/designerproofingfrm.h"
#include "designer/designersearchfrm.h"
#include "designer/designersettingsfrm.h"
#include "designer/featureparampages.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/anchormanagerfrm.h"
#include "designer/snappingsplitter.h"
#include "document/globaldatamodulenon.h"
#include "designer/gpospages.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.placement.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/gui/widewarningfrm.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.lookuptypes.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Used both for saving in the destructor and for restoring in showEvent; with two different keys
// the stored position would not be found again.
const QString kDesignerPlacementKey = QStringLiteral("OTLD");

// The lookup flag bits the settings bar writes.
constexpr uint16_t kFlagRightToLeft = 1;
// The bits are independent and combine by OR: a lookup that runs right to left and ignores marks
// has 1 | 8 = 9.
constexpr uint16_t kFlagIgnoreBase = 2;
constexpr uint16_t kFlagIgnoreLigatures = 4;
constexpr uint16_t kFlagIgnoreMarks = 8;

// The labels the mark page shows for its lookup kinds.
struct TMarkLabels {
  // The group captions go above the class and the value controls, and stand in for a glyph caption
  // that is empty.
  const char* GroupFirst;
  const char* GroupSecond;
  // Empty means that SelectEditorPage repeats the group caption: for kind 3 the first glyph label
  // reads "Base" as well.
  const char* GlyphFirst;
  const char* GlyphSecond;
  // Whether the component index box and its label are shown; of the kinds below, 6 alone sets it.
  bool CompIndex;
};

// Returns false and leaves aLabels as it was for a kind the mark page does not edit, so the caller
// has to start from blank labels. The kinds listed here must stay the same as those
// EditorPageOfLookupKind sends to depMarkToBase, or the page would come up without captions.
bool MarkLabelsOfKind(int aKind, TMarkLabels& aLabels) {
  switch (aKind) {
    case 3: aLabels = {"Base", "Mark", "", "", false}; return true;
    case 4: aLabels = {"First Mark", "Second Mark", "First", "Second", false}; return true;
    case 6: aLabels = {"Ligature", "Mark", "", "", true}; return true;
    case 7: aLabels = {"Exit", "Entry", "", "", false}; return true;
    default: return false;
  }
}

// Writes the whole set to memory, so two states can be compared as plain bytes without walking
// their structure. The cost grows with the set, which is why it is called at single moments such
// as applying and closing and not on each edit.
QByteArray SetContent(TOpenTypeFeatureSet& aSet) {
  TMemoryStream stream;
  aSet.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// The code editor's "Settings" opens the designer settings on their code page.
bool RunCodeEditorSettings(QWidget* aOwner, TOpenTypeFeatureEditorSettings& aSettings) {
  TFormOpenTypeDesignerSettings form(aOwner);
  form.Initialize(1);
  // Cancel leaves here before aSettings is written, so the code editor keeps the settings it had.
  if (form.exec() != QDialog::Accepted) return false;
  form.Finalize();
  aSettings.Assign(form.CodeSettings());
  aSettings.ForceQuickPick(form.CodeSettings().QuickPick());
  return true;
}

}  // namespace

// Gives the index of the page in pcEditor. Kind 0, which SelectEditorPage passes when there is no
// lookup, and kinds not listed give depNone. A new kind needs a case here and, if it is edited on
// the mark page, one in MarkLabelsOfKind too.
int EditorPageOfLookupKind(int aKind) {
  switch (aKind) {
    case 1: return depSingle;
    case 2: return depPair;
    case 3:
    case 4:
    case 6:
    case 7: return depMarkToBase;
    // Plain and chained context lookups share one page.
    case 5:
    case 8:
    case 15:
    case 16: return depChainedContext;
    case 11:
    case 12:
    case 13:
    case 14: return depSimple;
    case 17: return depRevChainContext;
    default: return depNone;
  }
}

TOpenTypeDesignerForm::TOpenTypeDesignerForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                             TOpenTypeFeatureSet* aFeatureSet, IMainWindowCalls* aMainWindow)
    : TBVBaseForm(aOwner),
      fFontManager(aFontManager),
      fFontContainer(&aFontManager->FontContainer()),
      fFeatureSet(aFeatureSet),
      fBaseLayerInstance(std::make_unique<TBaseLayerInstance>()),
      fMainWindow(aMainWindow) {
  setObjectName(QStringLiteral("TOpenTypeDesignerForm"));
  setWindowTitle(QStringLiteral("OpenType Designer - ") + fFontManager->Project().GetName());
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  setMinimumSize(600, 500);
  SetupFormFontAndColor(this);
  TCodeEditorForm::SetSettingsDialogRunner(&RunCodeEditorSettings);
  TFontMaster* master = fFontContainer->FontMasters().DefaultMaster();
  fBaseLayerInstance->SetLayer(master);
  // The editors must exist before BuildControls runs, because the pages are given raw pointers to
  // them there. They all start on the default master.
  fActiveGPOSSingle = std::make_unique<TActiveGPOSSingleData>(master);
  fActiveGPOSPair = std::make_unique<TActiveGPOSPairData>(master);
  fActiveGPOSMark = std::make_unique<TActiveGPOSMarkData>(master);
  fActiveChain = std::make_unique<TActiveChainedContextData>(master);
  fActiveGSUBSimple = std::make_unique<TActiveGSUBSimpleData>(master);
  fActiveReverse = std::make_unique<TActiveGSUBReverseData>(master);
  BuildControls();
  HookTreeCommands();
  BuildMasters();
  resize(1127, 604);
  AfterConstruction();
  // After the window's own localisation, which would retitle them.
  CreateToolWindows();
}

TOpenTypeDesignerForm::~TOpenTypeDesignerForm() {
  try {
    TAppSettings& settings = AppSettings();
    // A window that was not shown has no sizes the user chose; saving them would overwrite the
    // stored ones.
    if (fShown) {
      SaveFormPosition(this, PositionKeyPath(kDesignerPlacementKey), true);
      settings.OpenTypeDesignerPreviewHeight = pnlPreview->height();
      settings.OpenTypeDesignerTreeWidth = pnlLeft->width();
      settings.OpenTypeDesignerMarkWidth = tsMarkToBase->spMarkVisual->PaneSize();
      settings.OpenTypeDesignerPairWidth = tsPair->spPairVisual->PaneSize();
      settings.OpenTypeDesignerSimpleWidth = tsSimple->spSimpleVisual->PaneSize();
      settings.OpenTypeDesignerSingleWidth = tsSingle->spSingleVisual->PaneSize();
    }
    // The canvas is a child widget and is deleted by the QWidget base, after the unique_ptr
    // members holding the editors are gone. It lets go of its editor here so that it does not
    // outlive it with a dangling pointer.
    Panel14->SetActiveData(nullptr);
    settings.OpenTypeDesignerPreviewSampleText = edPreviewText->currentText();
    settings.OpenTypeDesignerZoomFactor = Panel14->ActualZoomFactor();
    settings.OpenTypeDesignerPreviewSampleFontSize = sePreviewSize->value();
    settings.OpenTypeDesignerPreviewScript = cbOTLFScripts->currentText();
    settings.OpenTypeDesignerPreviewLanguage = cbOTLFLanguages->currentText();
    Panel14->SetActiveData(nullptr);
    // The editors hold the copy's lookups; they go before anything else does.
    for (TActiveData* editor : {static_cast<TActiveData*>(fActiveGPOSSingle.get()),
                                static_cast<TActiveData*>(fActiveGPOSPair.get()),
                                static_cast<TActiveData*>(fActiveGPOSMark.get()),
                                static_cast<TActiveData*>(fActiveChain.get()),
                                static_cast<TActiveData*>(fActiveGSUBSimple.get()),
                                static_cast<TActiveData*>(fActiveReverse.get())})
      editor->SetLookup(nullptr);
  } catch (...) {  // a destructor lets nothing out
  }
}

// ---- building

void TOpenTypeDesignerForm::BuildControls() {
  // The order of this method matters: the lookup bar makes the check box the pair page is given,
  // the editor pages need their editors, and the toolbar needs the canvas and the two actions
  // created near the end.
  FeaturesFrame1 = new TFeaturesFrame(this);
  FeaturesFrame1->setObjectName(QStringLiteral("FeaturesFrame1"));
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  tree.OnLookupChange = [this](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) {
    // The bracket holds back the view update at the end of LookupChanged; EndLookupChange then
    // runs it once, with a change reported. The catch closes the bracket as well, since a count
    // left above zero would hold back all later view updates.
    BeginLookupChange();
    try {
      LookupChanged(FeaturesFrame1, aLookup);
    } catch (...) {
      EndLookupChange();
      throw;
    }
    EndLookupChange();
    FeaturesFrame1->FeaturesUpdateActions();
  };
  tree.OnDoOpenInCodeEditor = [this](TAbstractFeatureSetLookup* aLookup) { OpenLookupInCodeEditor(aLookup, true); };
  tree.OnDoGenerateAndUpdate = [this](QObject*) { GenerateAndUpdateFeatures(); };
  fParamPages = new TFeatureParamPages(this, fFontContainer, fFeatureSet);
  fListMenu = new TDesignerListMenu(this);
  tree.OnFeatureChange = [this](TVirtualKerningFeatureTree* aTree, TOpenTypeFeature* aFeature) {
    fParamPages->FeatureChanged(aTree, aFeature);
  };
  tree.OnVariationChange = [this](TVirtualKerningFeatureTree* aTree, TOpenTypeFeatureVariation* aVariation) {
    fParamPages->VariationChanged(aTree, aVariation);
  };

  pnlLeft = new QWidget(this);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  auto* leftRows = new QVBoxLayout(pnlLeft);
  leftRows->setContentsMargins(0, 0, 0, 0);
  leftRows->addWidget(FeaturesFrame1);

  // The order of the addWidget calls gives the pages their indexes, and the dmp constants passed
  // to setCurrentIndex have to match it: tsMainNone gets 0, tsDesign 1, and the parameter pages
  // follow.
  pcMain = new QStackedWidget(this);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  const auto addMainPage = [this](const char* aName, const char* aTitle) {
    QWidget* page = BuildEditorPage(QString::fromLatin1(aName), QString::fromLatin1(aTitle));
    pcMain->addWidget(page);
    return page;
  };
  addMainPage("tsMainNone", "");
  auto* tsDesign = new QWidget(this);
  tsDesign->setObjectName(QStringLiteral("tsDesign"));
  auto* designRows = new QVBoxLayout(tsDesign);
  designRows->setContentsMargins(0, 0, 0, 0);
  designRows->addWidget(BuildLookupBar());
  pcEditor = new QStackedWidget(tsDesign);
  pcEditor->setObjectName(QStringLiteral("pcEditor"));
  designRows->addWidget(pcEditor, 1);
  // One canvas serves several editor pages. It starts hidden with the window as its parent, and
  // PlaceEditArea moves it into the page that needs it. Its callbacks open and close the window's
  // own update brackets, so edits made on the canvas refresh the view like any others.
  Panel14 = new TDesignerCanvas(fFontContainer, this);
  Panel14->OnBeginUpdate = [this] { BeginUpdate(); };
  Panel14->OnEndUpdate = [this](bool aHasChanged) { EndUpdate(aHasChanged); };
  Panel14->IsUpdating = [this] { return fIsUpdating; };
  Panel14->hide();
  pcMain->addWidget(tsDesign);
  pcMain->addWidget(fParamPages->tsFPSZ);
  pcMain->addWidget(fParamPages->tsFPSS);
  pcMain->addWidget(fParamPages->tsFPCV);
  pcMain->addWidget(fParamPages->tsVariations);
  // Connected after the pages are in, so filling the stack starts no page synchronisation. That
  // step also uses acCodeEditor, which is created further down.
  connect(pcMain, &QStackedWidget::currentChanged, this, [this] { SyncDesignPage(); });

  // As with pcMain, the order of insertion sets the indexes that the dep constants stand for;
  // EditorPageOfLookupKind, ActiveData and PlaceEditArea all rely on it.
  pcEditor->addWidget(BuildEditorPage(QStringLiteral("tsNone"), QString()));
  tsSingle = new TSingleAdjustmentPage(this, fFontContainer, fFeatureSet, fActiveGPOSSingle.get());
  pcEditor->addWidget(tsSingle);
  tsPair = new TPairAdjustmentPage(this, fFontContainer, fFeatureSet, fActiveGPOSPair.get());
  // The box sits on the lookup bar and not on the page, so BuildLookupBar has to run before this
  // line.
  tsPair->SetPairPosFormatBox(cbPairPosFormat1);
  pcEditor->addWidget(tsPair);
  tsMarkToBase = new TMarkAttachmentPage(this, fFontContainer, fFeatureSet, fActiveGPOSMark.get());
  tsMarkToBase->OnEditClass = [this](TGlyphClass* aClass) { ShowClassManager(aClass); };
  // Second pointers to controls of the mark page. SelectEditorPage sets their captions and
  // visibility through these when the kind of lookup changes.
  lblMarkGroupFirst = tsMarkToBase->lblMarkGroupFirst;
  lblMarkGroupSecond = tsMarkToBase->lblMarkGroupSecond;
  lblMarkValuesFirst = tsMarkToBase->lblMarkValuesFirst;
  lblMarkValuesSecond = tsMarkToBase->lblMarkValuesSecond;
  lblMarkFirst = tsMarkToBase->lblMarkFirst;
  lblMarkSecond = tsMarkToBase->lblMarkSecond;
  lblCompIndex = tsMarkToBase->lblCompIndex;
  cmbMarkCompIndex = tsMarkToBase->cmbMarkCompIndex;
  pcEditor->addWidget(tsMarkToBase);
  tsChainedContext = new TChainedContextPage(*this, *fActiveChain);
  pcEditor->addWidget(tsChainedContext);
  tsSimple = new TSimpleSubstPage(*this, *fActiveGSUBSimple);
  pcEditor->addWidget(tsSimple);
  Panel14->PaintSimple = [this](TDesignerCanvas& aCanvas, QImage& aImage, double aRatio) {
    tsSimple->PaintSimpleEditArea(aCanvas, aImage, aRatio);
  };
  tsRevChainContext = new TRevChainContextPage(*this, *fActiveReverse);
  pcEditor->addWidget(tsRevChainContext);

  pnlRight = new QWidget(this);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  auto* rightRows = new QVBoxLayout(pnlRight);
  rightRows->setContentsMargins(0, 0, 0, 0);
  rightRows->addWidget(pcMain);

  splTop = new TSnappingSplitter(Qt::Horizontal, this);
  splTop->setObjectName(QStringLiteral("splTop"));
  // The tree is at most a third of the window wide.
  splTop->SetSnap(0, 0);
  splTop->addWidget(pnlLeft);
  splTop->addWidget(pnlRight);
  splTop->setStretchFactor(1, 1);
  auto* pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* topRows = new QVBoxLayout(pnlTop);
  topRows->setContentsMargins(0, 0, 0, 0);
  topRows->addWidget(splTop);

  pnlPreview = new QFrame(this);
  pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
  pnlPreview->setFrameShape(QFrame::StyledPanel);
  BuildPreviewPanel();
  // The preview takes any stored height and may be dragged down to nothing;
  // the handle keeps it at 120 pixels or more while dragged.
  pnlPreview->setMinimumHeight(1);

  splContent = new TSnappingSplitter(Qt::Vertical, this);
  splContent->setObjectName(QStringLiteral("splContent"));
  splContent->addWidget(pnlTop);
  splContent->addWidget(pnlPreview);
  splContent->setStretchFactor(0, 1);
  splContent->SetSnap(1, 120);
  splContent->setCollapsible(0, false);
  splContent->setCollapsible(1, true);

  auto* buttons = new QHBoxLayout;
  // aButton refers to the member pointer, so the lambda fills in btnImport and the others itself.
  // In a dialog a push button is auto-default unless told otherwise, and Return in a field could
  // then press one of these commands.
  const auto button = [this, buttons](QPushButton*& aButton, const char* aName, const char* aCaption) {
    aButton = new QPushButton(QString::fromUtf8(aCaption), this);
    aButton->setObjectName(QString::fromLatin1(aName));
    aButton->setAutoDefault(false);
    buttons->addWidget(aButton);
  };
  button(btnImport, "btnImport", "&Import...");
  button(btnExport, "btnExport", "&Export");
  button(btnClear, "btnClear", "Clear");
  button(btnCodeEditor, "btnCodeEditor", "Co&de Editor...");
  button(btnKernWizard, "btnKernWizard", "Kern Wizard...");
  connect(btnImport, &QPushButton::clicked, this, [this] { ImportScript(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { ExportScript(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { ClearFeatureSet(); });
  connect(btnCodeEditor, &QPushButton::clicked, this, [this] { OpenCodeEditor(); });
  connect(btnKernWizard, &QPushButton::clicked, this, [this] { ShowKernWizard(); });
  tmrOpenFiles = new QTimer(this);
  tmrOpenFiles->setObjectName(QStringLiteral("tmrOpenFiles"));
  // With a single shot and an interval of 0 the timeout comes once control is back in the event
  // loop, so a dropped file is opened after the drop handler has returned.
  tmrOpenFiles->setSingleShot(true);
  tmrOpenFiles->setInterval(0);
  connect(tmrOpenFiles, &QTimer::timeout, this, [this] { OpenFilesTimer(); });
  setAcceptDrops(true);
  buttons->addStretch(1);
  // Passed as a function and not as a number, because the help topic depends on the page and the
  // lookup that are current when help is asked for.
  const TDialogButtonRow row = AddDialogButtonRow(this, [this] { return CurrentHelpContext(); });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  btnOK->setText(QStringLiteral("&OK"));
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnHelp->setText(QStringLiteral("&Help"));
  btnApply = new QPushButton(QStringLiteral("&Apply"), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnApply->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
  buttons->addWidget(row.Box);
  buttons->addWidget(btnApply);

  acCodeEditor = new QAction(QStringLiteral("&Code Editor"), this);
  acCodeEditor->setObjectName(QStringLiteral("acCodeEditor"));
  acCodeEditor->setEnabled(false);
  // Enabled for a lookup with subtables: the code editor on that lookup.
  connect(acCodeEditor, &QAction::triggered, this, [this] { OpenLookupInCodeEditor(fActiveLookup, true); });
  acClassManager = new QAction(QStringLiteral("&Class Manager"), this);
  acClassManager->setObjectName(QStringLiteral("acClassManager"));
  connect(acClassManager, &QAction::triggered, this, [this] { ShowClassManager(nullptr); });
  addAction(acClassManager);
  // Needs the canvas and both actions above, so it cannot move up to where the lookup bar is
  // built.
  BuildToolBar();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splContent, 1);
  layout->addLayout(buttons);
}

// Makes a frame with a centred title and no editing controls. BuildControls uses it for the pages
// shown when nothing is selected; the title label gets the page's object name with "Title" added.
QWidget* TOpenTypeDesignerForm::BuildEditorPage(const QString& aName, const QString& aTitle) {
  // The page's own editor comes with its part; until then its frame shows.
  auto* page = new QFrame(this);
  page->setObjectName(aName);
  page->setFrameShape(QFrame::StyledPanel);
  auto* rows = new QVBoxLayout(page);
  auto* title = new QLabel(aTitle, page);
  title->setObjectName(aName + QStringLiteral("Title"));
  title->setAlignment(Qt::AlignCenter);
  rows->addWidget(title, 1);
  return page;
}

// Runs before pcEditor is created, so nothing in here may set off ApplyLookupFlags, which asks
// ActiveData for the current page of pcEditor.
QWidget* TOpenTypeDesignerForm::BuildLookupBar() {
  pnlVisualDesignerTop = new QWidget(this);
  pnlVisualDesignerTop->setObjectName(QStringLiteral("pnlVisualDesignerTop"));
  auto* rows = new QVBoxLayout(pnlVisualDesignerTop);
  rows->setContentsMargins(4, 4, 4, 4);
  auto* first = new QHBoxLayout;
  lblSubtables = new QLabel(QStringLiteral("SubTable"), pnlVisualDesignerTop);
  lblSubtables->setObjectName(QStringLiteral("lblSubtables"));
  cmbSubTable = new QComboBox(pnlVisualDesignerTop);
  cmbSubTable->setObjectName(QStringLiteral("cmbSubTable"));
  cmbSubTable->setMinimumWidth(160);
  spbManageSubtables = new QToolButton(pnlVisualDesignerTop);
  spbManageSubtables->setObjectName(QStringLiteral("spbManageSubtables"));
  spbManageSubtables->setText(QStringLiteral("..."));
  spbManageSubtables->setToolTip(QStringLiteral("Manage subtables"));
  connect(spbManageSubtables, &QToolButton::clicked, this, [this] { ManageSubtables(); });
  btnClearSubtable = new QPushButton(QStringLiteral("Clear Subtable"), pnlVisualDesignerTop);
  btnClearSubtable->setObjectName(QStringLiteral("btnClearSubtable"));
  btnClearSubtable->setAutoDefault(false);
  first->addWidget(lblSubtables);
  first->addWidget(cmbSubTable);
  first->addWidget(spbManageSubtables);
  first->addWidget(btnClearSubtable);
  first->addStretch(1);
  // Each entry carries its subtable as a void pointer, cast back here to the type it was stored
  // from. Index -1, sent when the box is emptied, and changes made during an update are ignored.
  connect(cmbSubTable, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (fIsUpdating || aIndex < 0) return;
    LookupSubChanged(fActiveLookup, static_cast<TAbstractFeatureSetLookupSub*>(
                                        cmbSubTable->itemData(aIndex).value<void*>()));
  });
  connect(btnClearSubtable, &QPushButton::clicked, this, [this] { ClearSubtable(); });

  auto* second = new QHBoxLayout;
  // Connected to toggled, which a setChecked from code sends as well as a click. Code that merely
  // shows a lookup's flags therefore has to block the boxes' signals, as ShowLookupFlags does.
  const auto check = [this, second](QCheckBox*& aBox, const char* aName, const char* aCaption) {
    aBox = new QCheckBox(QString::fromLatin1(aCaption), pnlVisualDesignerTop);
    aBox->setObjectName(QString::fromLatin1(aName));
    second->addWidget(aBox);
    connect(aBox, &QCheckBox::toggled, this, [this] { ApplyLookupFlags(); });
  };
  check(cbRightToLeft, "cbRightToLeft", "&Right to Left");
  check(cbIgnoreBase, "cbIgnoreBase", "Ignore &Base Glyphs");
  check(cbIgnoreLigatures, "cbIgnoreLigatures", "Ignore &Ligatures");
  check(cbIgnoreMarks, "cbIgnoreMarks", "Ignore &Marks");
  auto* filterLabel = new QLabel(QStringLiteral("Mark Filtering Set:"), pnlVisualDesignerTop);
  cbMarkFilter = new QComboBox(pnlVisualDesignerTop);
  cbMarkFilter->setObjectName(QStringLiteral("cbMarkFilter"));
  cbMarkFilter->setMinimumWidth(120);
  connect(cbMarkFilter, &QComboBox::currentIndexChanged, this, [this] { ApplyLookupFlags(); });
  lblMarkAttachNM = new QLabel(QStringLiteral("Process Marks:"), pnlVisualDesignerTop);
  cbMarkAttachNM = new QComboBox(pnlVisualDesignerTop);
  cbMarkAttachNM->setObjectName(QStringLiteral("cbMarkAttachNM"));
  // Filled before its signal is connected: the first item added becomes current, and that change
  // would otherwise call ApplyLookupFlags while pcEditor does not exist yet.
  cbMarkAttachNM->addItems({QStringLiteral("All"), QStringLiteral("None")});
  lblMarkAttachNM->hide();
  cbMarkAttachNM->hide();
  connect(cbMarkAttachNM, &QComboBox::currentIndexChanged, this, [this] { ApplyLookupFlags(); });
  cbPairPosFormat1 = new QCheckBox(QStringLiteral("Pair Pos Format 1"), pnlVisualDesignerTop);
  cbPairPosFormat1->setObjectName(QStringLiteral("cbPairPosFormat1"));
  cbPairPosFormat1->setEnabled(false);
  second->addStretch(1);
  auto* third = new QHBoxLayout;
  third->addWidget(filterLabel);
  third->addWidget(cbMarkFilter);
  third->addWidget(lblMarkAttachNM);
  third->addWidget(cbMarkAttachNM);
  third->addWidget(cbPairPosFormat1);
  third->addStretch(1);
  rows->addLayout(first);
  rows->addLayout(second);
  rows->addLayout(third);
  return pnlVisualDesignerTop;
}

// The lookup bar's first row: the edit area's zoom and view actions, the
// code editor, and the settings at the right.
void TOpenTypeDesignerForm::BuildToolBar() {
  tbMain = new QToolBar(pnlVisualDesignerTop);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QComboBox* zoomBox = Panel14->ZoomBox();
  zoomBox->setMinimumWidth(90);
  tbMain->addWidget(zoomBox);
  // The box belonged to the canvas until now, and Qt hides a widget when its parent changes, so it
  // is shown again explicitly.
  zoomBox->show();
  // "&Zoom" only repaints: no button of its own, the window keeps it.
  addAction(Panel14->acZoom);
  tbMain->addAction(Panel14->acZoomReset);
  tbMain->addAction(Panel14->acZoomAnchor);
  tbMain->addAction(acClassManager);
  tbMain->addAction(acCodeEditor);
  tbMain->addAction(Panel14->acAnchorCloud);
  // An empty widget that takes up the spare width and so pushes the settings action to the right
  // end.
  auto* gap = new QWidget(tbMain);
  gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbMain->addWidget(gap);
  tbMain->addAction(Panel14->acSettings);
  // The cast relies on BuildLookupBar having given the panel a QVBoxLayout. Index 0 puts the
  // toolbar above the three rows added there.
  static_cast<QVBoxLayout*>(pnlVisualDesignerTop->layout())->insertWidget(0, tbMain);
}

// ---- life cycle

void TOpenTypeDesignerForm::Initialize() {
  // The bracket holds the view update back while the tree, the selection, the zoom and the preview
  // controls are filled; EndUpdate then runs it once for all of them.
  BeginUpdate();
  try {
    pcMain->setCurrentIndex(dmpDesign);
    // The pages' item lists share one context menu.
    fListMenu->AttachNamedLists(pcEditor);
    // Taken before LookupChanged, which makes the window title from it. Without a lookup the title
    // is this caption alone, so an empty one would wipe the title.
    fCaptionOrg = windowTitle();
    fActiveGPOSMark->SetAnchorClasses(&fFeatureSet->AnchorClasses());
    RebuildTree(false, true);
    LookupChanged(nullptr, nullptr);
    LookupSubChanged(nullptr, nullptr);
    pcEditor->setCurrentIndex(depNone);
    const int upm = fFontContainer->GlobalMetrics().fUnitsPerEm;
    // A first zoom from the page's height before the window is laid out; DeferredStart sets it
    // again when the real height is known.
    Panel14->InitializeZoom(InitialZoomFactor(AppSettings().OpenTypeDesignerZoomFactor, pcEditor->height(), upm));
    sePreviewSize->setValue(AppSettings().OpenTypeDesignerPreviewSampleFontSize);
    // Without the data module there are no sample lines to offer, and the box shows just the
    // stored text.
    if (dmGlobalNon) edPreviewText->addItems(dmGlobalNon->PreviewText);
    // The list's first entry is no text of the user's: the stored one, or none.
    edPreviewText->setCurrentIndex(-1);
    edPreviewText->setEditText(AppSettings().OpenTypeDesignerPreviewSampleText);
    FillScripts(AppSettings().OpenTypeDesignerPreviewScript, AppSettings().OpenTypeDesignerPreviewLanguage);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
  // Comes last, so that whatever filling the window may have altered in the copy belongs to the
  // baseline and does not count as an edit.
  TakeCopyAsApplied();
}

// Compares content, not a history of edits: a value changed and then set back to what it was gives
// the same bytes and so no change.
bool TOpenTypeDesignerForm::HasChanges() { return SetContent(*fFeatureSet) != fBaseline; }

// Has to follow each step that brings the copy and the font to the same state, such as a
// successful apply. Left out, the next HasChanges would still report work that is already in the
// font.
void TOpenTypeDesignerForm::TakeCopyAsApplied() { fBaseline = SetContent(*fFeatureSet); }

void TOpenTypeDesignerForm::showEvent(QShowEvent* aEvent) {
  // Restoring and the deferred start belong to the first show; a window hidden and shown again
  // keeps its current sizes and selection. The flag also tells the destructor that there are sizes
  // worth storing.
  if (!fShown) {
    fShown = true;
    RestoreFormPosition(this, PositionKeyPath(kDesignerPlacementKey), true);
    // A negative height means nothing was stored: the designed sizes stay.
    const int32_t previewHeight = AppSettings().OpenTypeDesignerPreviewHeight;
    if (previewHeight >= 0) {
      // The splitters get their sizes from the laid-out window.
      layout()->activate();
      // With a total of 600 and a stored height of 150 the panes are asked for 450 and 150. A
      // stored height above the total gives 0 for the upper pane and not a negative size.
      const int total = splContent->height() > 0 ? splContent->height() : height();
      splContent->setSizes({std::max(0, total - previewHeight), previewHeight});
      const int treeWidth = AppSettings().OpenTypeDesignerTreeWidth;
      const int width = splTop->width() > 0 ? splTop->width() : this->width();
      splTop->setSizes({treeWidth, std::max(0, width - treeWidth)});
      // The pages' list panes, each given when its page is first laid out.
      tsPair->spPairVisual->SetPaneSize(AppSettings().OpenTypeDesignerPairWidth);
      tsSingle->spSingleVisual->SetPaneSize(AppSettings().OpenTypeDesignerSingleWidth);
      tsMarkToBase->spMarkVisual->SetPaneSize(AppSettings().OpenTypeDesignerMarkWidth);
      tsSimple->spSimpleVisual->SetPaneSize(AppSettings().OpenTypeDesignerSimpleWidth);
    }
    // A lookup the opener chose stays; otherwise the tree's first.
    if (!fActiveLookup) FeaturesFrame1->Tree().SelectFirstLookup();
    // The rest waits until the window is up.
    QMetaObject::invokeMethod(this, [this] { DeferredStart(); }, Qt::QueuedConnection);
  }
  TBVBaseForm::showEvent(aEvent);
}

// Queued by the first showEvent, so it runs from the event loop once that handler has returned.
// The kern wizard is modal and therefore comes last, after the preview has been brought up to
// date.
void TOpenTypeDesignerForm::DeferredStart() {
  // Now the edit area has its size: the zoom from the shown height.
  Panel14->InitializeZoom(AppSettings().OpenTypeDesignerZoomFactor);
  fReadyToRock = true;
  UpdatePreview(true, true);
  if (fStartAutoKern) ShowKernWizard();
}

double TOpenTypeDesignerForm::ActualZoomFactor() const { return Panel14->ActualZoomFactor(); }

void TOpenTypeDesignerForm::SetActualZoomFactor(double aZoom) { Panel14->SetZoomFactor(aZoom); }

void TOpenTypeDesignerForm::RebuildTree(bool aStoreStates, bool aScrollIntoView) {
  FeaturesFrame1->Rebuild(fFeatureSet, aStoreStates, aScrollIntoView);
}

// ---- the update protocol

void TOpenTypeDesignerForm::BeginUpdate() {
  // Brackets nest. Every BeginUpdate needs one EndUpdate on each way out, exceptions included,
  // which is why the callers close it in a catch as well. Signal handlers test fIsUpdating to tell
  // changes made by code from those made by the user.
  ++fUpdateCount;
  fIsUpdating = true;
}

void TOpenTypeDesignerForm::EndUpdate(bool aHasChanged) {
  // The count before the decrement tells whether this was the outermost bracket. With two open,
  // the inner call sees 2 and does nothing more; the outer one sees 1 and updates the view with
  // its own aHasChanged, so the value given by the inner call is lost. An open lookup change
  // leaves the update to EndLookupChange.
  const int32_t was = fUpdateCount--;
  if (fUpdateCount == 0) fIsUpdating = false;
  if (was == 1 && fLookupChangeCount == 0) UpdateView(aHasChanged);
}

void TOpenTypeDesignerForm::InUpdate(bool aHasChanged, const std::function<void()>& aBody) {
  // Does for a caller's function what the other methods write out by hand: the bracket is closed
  // whether aBody returns or throws, and the exception goes on to the caller.
  BeginUpdate();
  try {
    aBody();
  } catch (...) {
    EndUpdate(aHasChanged);
    throw;
  }
  EndUpdate(aHasChanged);
}

void TOpenTypeDesignerForm::BeginLookupChange() {
  // A second counter beside the one of BeginUpdate, for work that may select or replace lookups.
  // While it is above zero, EndUpdate leaves the view alone, so no page is refreshed halfway
  // through a replacement.
  ++fLookupChangeCount;
  fIsLookupChanging = true;
}

void TOpenTypeDesignerForm::EndLookupChange() {
  const int32_t was = fLookupChangeCount--;
  if (was == 1) fIsLookupChanging = false;
  // Whichever of the two brackets closes last updates the view. If an update is still open here,
  // its EndUpdate finds this count at zero and does it; otherwise it happens now, with a change
  // reported.
  if (fLookupChangeCount == 0 && fUpdateCount == 0) UpdateView(true);
}

// A counter of its own for feature updates: closing it lowers the flag but starts no view update.
void TOpenTypeDesignerForm::BeginUpdateFeature() {
  ++fUpdateFeatureCount;
  fIsUpdatingFeature = true;
}

void TOpenTypeDesignerForm::EndUpdateFeature() {
  if (--fUpdateFeatureCount == 0) fIsUpdatingFeature = false;
}

// ---- lookup and subtable selection

TActiveData* TOpenTypeDesignerForm::ActiveData() const {
  // The current page decides which editor is meant, so the answer changes as soon as pcEditor
  // switches. On the empty page it is null, and callers have to test for that.
  switch (pcEditor->currentIndex()) {
    case depSingle: return fActiveGPOSSingle.get();
    case depPair: return fActiveGPOSPair.get();
    case depMarkToBase: return fActiveGPOSMark.get();
    case depChainedContext: return fActiveChain.get();
    case depSimple: return fActiveGSUBSimple.get();
    case depRevChainContext: return fActiveReverse.get();
    default: return nullptr;
  }
}

// The sender is not used. A null aLookup means no selection: the caption goes back to the plain
// one, the subtable box empties and the editors lose their subtable. Passing false to EndUpdate
// lets a mere selection leave the preview as it is when no outer bracket is open.
void TOpenTypeDesignerForm::LookupChanged(QObject*, TAbstractFeatureSetLookup* aLookup) {
  BeginUpdate();
  try {
    fActiveLookup = aLookup;
    // One arg call with three strings fills all places in a single pass, so a lookup whose name
    // contains "%3" is shown as it is and not filled in again.
    if (aLookup)
      setWindowTitle(QStringLiteral("%1 : %2 (%3)")
                         .arg(fCaptionOrg, aLookup->Name(), LookupTypeName(aLookup->GetInternalLookupType())));
    else
      setWindowTitle(fCaptionOrg);
    RebuildSubTables();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

// For a new selection: fills the box from the active lookup and moves on to its first subtable, or
// to none. RebuildSubTableCombo, in contrast, refreshes the box and keeps the current subtable.
void TOpenTypeDesignerForm::RebuildSubTables() {
  {
    // Emptying and filling the box changes its current index several times; with its signals
    // blocked, the one LookupSubChanged call at the end is the only one. The block ends with the
    // inner scope, before that call.
    const QSignalBlocker quiet(cmbSubTable);
    lblSubtables->setText(QStringLiteral("Subtable"));
    if (fActiveLookup) lblSubtables->setText(QStringLiteral("%1 subtables").arg(fActiveLookup->SubTables().Count()));
    cmbSubTable->clear();
    if (fActiveLookup)
      for (int32_t i = 0; i < fActiveLookup->SubTables().Count(); ++i) {
        TAbstractFeatureSetLookupSub* sub = fActiveLookup->SubTables().Items(i);
        cmbSubTable->addItem(sub->DisplayName(), QVariant::fromValue<void*>(sub));
      }
    if (cmbSubTable->count() > 0) cmbSubTable->setCurrentIndex(0);
  }
  // The box can hold entries only if there is an active lookup, so the count also guards the use
  // of fActiveLookup.
  LookupSubChanged(fActiveLookup, cmbSubTable->count() > 0 ? fActiveLookup->SubTables().Items(0) : nullptr);
}

void TOpenTypeDesignerForm::RebuildSubTableCombo() {
  // This runs from UpdateCommonView, when fIsUpdating may already be false. Without the blocker,
  // the first entry added would become current and its signal would switch the designer to the
  // first subtable.
  const QSignalBlocker quiet(cmbSubTable);
  lblSubtables->setText(QStringLiteral("Subtable"));
  cmbSubTable->clear();
  if (!fActiveLookup) return;
  lblSubtables->setText(CountText(fActiveLookup->SubTables().Count(), QStringLiteral("subtable")));
  for (int32_t i = 0; i < fActiveLookup->SubTables().Count(); ++i) {
    TAbstractFeatureSetLookupSub* sub = fActiveLookup->SubTables().Items(i);
    cmbSubTable->addItem(sub->DisplayName(), QVariant::fromValue<void*>(sub));
    // Finds the current subtable by its pointer and not by its old index, so it stays selected
    // when subtables before it were added or removed.
    if (sub == fActiveLookupSub) cmbSubTable->setCurrentIndex(i);
  }
}

void TOpenTypeDesignerForm::LookupSubChanged(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub) {
  BeginUpdate();
  try {
    fActiveLookupSub = aSub;
    // If this changes the page, currentChanged already calls SyncDesignPage. The direct call below
    // covers the case where the design page was showing before, for which Qt sends no signal.
    if (aLookup) pcMain->setCurrentIndex(dmpDesign);
    SyncDesignPage();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TOpenTypeDesignerForm::SyncDesignPage() {
  // With a parameter or variation page in front, the editors keep what they had. They are brought
  // up to date when pcMain comes back to the design page.
  if (pcMain->currentIndex() != dmpDesign) return;
  SelectEditorPage();
  EnableLookupCodeEditorAction(acCodeEditor, fActiveLookup, QStringLiteral("Open the lookup in the code editor"));
}

void TOpenTypeDesignerForm::SelectEditorPage() {
  // A lookup without subtables leaves nothing to choose from, so the box is disabled for it too.
  cmbSubTable->setEnabled(fActiveLookupSub != nullptr);
  const std::initializer_list<TActiveData*> editors = {fActiveGPOSSingle.get(), fActiveGPOSPair.get(),
                                                       fActiveGPOSMark.get(),   fActiveChain.get(),
                                                       fActiveGSUBSimple.get(), fActiveReverse.get()};
  BeginUpdate();
  try {
    if (!fActiveLookupSub) {
      // The editors still learn the lookup although there is no subtable to edit, and the second
      // loop takes away the subtable they held before. ManageSubtables depends on this when it
      // passes null before subtables can be deleted.
      for (TActiveData* editor : editors) editor->SetLookup(fActiveLookup);
      pcEditor->setCurrentIndex(depNone);
      for (TActiveData* editor : editors) editor->SetSubTable(fActiveLookup, nullptr);
    } else {
      const int kind = fActiveLookup ? fActiveLookup->GetInternalLookupType() : 0;
      const int page = EditorPageOfLookupKind(kind);
      // Blank for kinds without mark labels, so that the hidden mark page does not keep the
      // captions of the lookup shown before.
      TMarkLabels labels{"", "", "", "", false};
      const bool mark = MarkLabelsOfKind(kind, labels);
      if (mark) {
        lblCompIndex->setVisible(labels.CompIndex);
        cmbMarkCompIndex->setVisible(labels.CompIndex);
      }
      const QString groupFirst = QString::fromLatin1(labels.GroupFirst);
      const QString groupSecond = QString::fromLatin1(labels.GroupSecond);
      const QString glyphFirst = QString::fromLatin1(labels.GlyphFirst);
      const QString glyphSecond = QString::fromLatin1(labels.GlyphSecond);
      lblMarkGroupFirst->setText(groupFirst);
      lblMarkValuesFirst->setText(groupFirst);
      lblMarkGroupSecond->setText(groupSecond);
      lblMarkValuesSecond->setText(groupSecond);
      // For kind 4 the group label reads "First Mark" and this one "First"; for kind 7 there is no
      // glyph caption and both read "Exit".
      lblMarkFirst->setText(glyphFirst.isEmpty() ? groupFirst : glyphFirst);
      lblMarkSecond->setText(glyphSecond.isEmpty() ? groupSecond : glyphSecond);
      pcEditor->setCurrentIndex(page);
      if (page != depNone) pcMain->setCurrentIndex(dmpDesign);
      // All editors are told, not just the one whose page is showing; otherwise a hidden one could
      // go on holding a subtable of an earlier lookup that is deleted later.
      for (TActiveData* editor : editors) editor->SetSubTable(fActiveLookup, fActiveLookupSub);
    }
    PlaceEditArea();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// ---- the view update

void TOpenTypeDesignerForm::UpdateView(bool aHasChanged) {
  // Reached when the last bracket has closed, so fIsUpdating is already false. Controls filled
  // from here on would pass for user input in handlers that test that flag, which is why the
  // methods below block signals before they write.
  EnableLookupFlags(pcEditor->currentIndex() != depNone);
  cbPairPosFormat1->setEnabled(false);
  if (TActiveData* editor = ActiveData()) {
    ++fUpdatingViewCount;
    try {
      // Both steps read the same set of required updates, so it is cleared after the second one.
      // An error clears it too, and the changes are not carried over into the next update.
      UpdateCommonView(*editor);
      UpdatePage(*editor);
    } catch (...) {
      editor->ClearChanges();
      --fUpdatingViewCount;
      throw;
    }
    editor->ClearChanges();
    --fUpdatingViewCount;
  }
  btnClearSubtable->setEnabled(cmbSubTable->currentIndex() >= 0 && ActiveData() != nullptr);
  spbManageSubtables->setEnabled(fActiveLookup != nullptr);
  // ActiveData is null on the empty page, so it is tested before the selection is asked for.
  btnAddSelectionToPreview->setEnabled(ActiveData() && !ActiveData()->SelectionToPreviewText().isEmpty());
  // Only a change is shaped again: a jump from a proofing or explorer node
  // must leave the trace and the nodes it was made from.
  if (aHasChanged) UpdatePreview(true, true);
  // The tree's rows count the items of their lookups: every edit may change them.
  if (aHasChanged) FeaturesFrame1->Tree().viewport()->update();
  vstMasters->viewport()->update();
  UpdateMasterActions();
  Panel14->UpdateActions();
}

// Handles the parts of a change that do not depend on the page: canvas, filter box, flag boxes,
// subtable box and tree. It touches what the editor has marked and leaves the rest, so a small
// edit does not refill the boxes.
void TOpenTypeDesignerForm::UpdateCommonView(TActiveData& aEditor) {
  const TCommonDataChanges changes = aEditor.RequiredUpdatesUI();
  if (changes.Contains(TCommonDataChange::cdcRepaintEditArea)) Panel14->PaintBox()->update();
  if (changes.Contains(TCommonDataChange::cdcRebuildFilterClass)) RebuildMarkFilterCombo(aEditor);
  // An editor without a valid subtable has no flags to show; the boxes then stay as they are.
  if (changes.Contains(TCommonDataChange::cdcFlags) && aEditor.Valid()) ShowLookupFlags(aEditor.Flags());
  if (changes.Contains(TCommonDataChange::cdcInvalidateTree)) {
    RebuildSubTableCombo();
    FeaturesFrame1->Tree().viewport()->update();
  }
}

void TOpenTypeDesignerForm::UpdatePage(TActiveData& aEditor) {
  // Passed to the single, pair and mark pages. The canvas itself is repainted at the end whatever
  // this says.
  const bool repaint = aEditor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcRepaintEditArea);
  // Before the page's own update, so that the canvas already sits in this page and has its editor
  // when the page refreshes.
  PlaceEditArea();
  switch (pcEditor->currentIndex()) {
    case depSingle: tsSingle->UpdateView(repaint); break;
    case depPair: tsPair->UpdateView(repaint); break;
    case depMarkToBase: tsMarkToBase->UpdateView(repaint); break;
    case depChainedContext: tsChainedContext->UpdateViewChain(); break;
    case depRevChainContext: tsRevChainContext->UpdateViewReverse(); break;
    case depSimple: tsSimple->UpdateViewSimple(); break;
    default: break;
  }
  Panel14->PaintBox()->update();
}

void TOpenTypeDesignerForm::PlaceEditArea() {
  // The single, pair and mark pages hold it in their visual area and tell it
  // what their boxes allow; other visual pages hold it in the page itself.
  const int index = pcEditor->currentIndex();
  // Stays null for pages outside the single, pair and mark group. The simple page then supplies
  // its own area as host, while the context pages and the empty page have none and the canvas is
  // hidden.
  TGPOSPageBase* gpos = nullptr;
  std::function<TCanvasBoxes()> boxes;
  switch (index) {
    case depSingle: gpos = tsSingle; boxes = [this] { return tsSingle->CanvasBoxes(); }; break;
    case depPair: gpos = tsPair; boxes = [this] { return tsPair->CanvasBoxes(); }; break;
    case depMarkToBase: gpos = tsMarkToBase; boxes = [this] { return tsMarkToBase->CanvasBoxes(); }; break;
    default: break;
  }
  QWidget* host = gpos ? gpos->VisualArea() : index == depSimple ? tsSimple->pnlSimpleVisualArea : nullptr;
  // Moved only when the host is a different one, because a new parent hides the widget in Qt and
  // adds it to a layout again. The setVisible call further down shows it after a move.
  if (host && Panel14->parentWidget() != host) {
    Panel14->setParent(host);
    if (auto* rows = qobject_cast<QBoxLayout*>(host->layout()))
      rows->addWidget(Panel14, 1);
    else if (host->layout())
      host->layout()->addWidget(Panel14);
  }
  Panel14->setVisible(host != nullptr);
  // A drag runs view updates: the same editor again keeps it going.
  TActiveData* editor = host ? ActiveData() : nullptr;
  if (Panel14->ActiveData() != editor) Panel14->SetActiveData(editor);
  // Set on every call. For pages outside the single, pair and mark group it is an empty function,
  // so the canvas does not go on asking a page it has left. The lambdas read the boxes when they
  // are called, not now.
  Panel14->Boxes = std::move(boxes);
}

void TOpenTypeDesignerForm::RebuildMarkFilterCombo(TActiveData& aEditor) {
  // Emptying and filling the box changes its index, and each change would otherwise run
  // ApplyLookupFlags and write a filter nobody chose.
  const QSignalBlocker quiet(cbMarkFilter);
  cbMarkFilter->clear();
  cbMarkFilter->addItem(QStringLiteral("None"), QVariant::fromValue<void*>(nullptr));
  TGlyphClass* current = aEditor.Valid() ? aEditor.FilterClass() : nullptr;
  // Entry 0 is "None" and stays selected unless the lookup's own filter class turns up in the
  // list. Single-glyph classes are left out, so the entry's position is taken from the box's count
  // and not from i.
  int selected = 0;
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t i = 0; i < classes.Count(); ++i) {
    TGlyphClass* glyphClass = classes.Items(i);
    if (glyphClass->IsSingleClass()) continue;
    cbMarkFilter->addItem(glyphClass->Name(), QVariant::fromValue<void*>(glyphClass));
    if (glyphClass == current) selected = cbMarkFilter->count() - 1;
  }
  cbMarkFilter->setCurrentIndex(selected);
}

void TOpenTypeDesignerForm::ShowLookupFlags(uint16_t aFlags) {
  // Without the blockers the first box that changes would write back a mix of old and new flags.
  // Going from 0 to 9, checking the first box would call ApplyLookupFlags while the marks box is
  // still clear, and 1 would be written in place of 9.
  const QSignalBlocker a(cbRightToLeft), b(cbIgnoreBase), c(cbIgnoreLigatures), d(cbIgnoreMarks);
  cbRightToLeft->setChecked(aFlags & kFlagRightToLeft);
  cbIgnoreBase->setChecked(aFlags & kFlagIgnoreBase);
  cbIgnoreLigatures->setChecked(aFlags & kFlagIgnoreLigatures);
  cbIgnoreMarks->setChecked(aFlags & kFlagIgnoreMarks);
}

void TOpenTypeDesignerForm::EnableLookupFlags(bool aEnable) {
  for (QWidget* control : std::initializer_list<QWidget*>{cbRightToLeft, cbIgnoreBase, cbIgnoreLigatures,
                                                          cbIgnoreMarks, cbMarkFilter})
    control->setEnabled(aEnable);
  // When disabled, the boxes are also cleared so that they do not show the flags of a lookup that
  // is no longer being edited. Index -1 leaves the filter box blank, which is different from the
  // entry "None".
  if (aEnable) return;
  ShowLookupFlags(0);
  const QSignalBlocker quiet(cbMarkFilter);
  cbMarkFilter->setCurrentIndex(-1);
}

void TOpenTypeDesignerForm::ApplyLookupFlags() {
  TActiveData* editor = ActiveData();
  // Needs an editor with a valid subtable to write to, and ignores signals caused by the
  // designer's own updates.
  if (!editor || !editor->Valid() || fIsUpdating) return;
  BeginUpdate();
  try {
    uint16_t flags = 0;
    if (cbRightToLeft->isChecked()) flags |= kFlagRightToLeft;
    if (cbIgnoreBase->isChecked()) flags |= kFlagIgnoreBase;
    if (cbIgnoreLigatures->isChecked()) flags |= kFlagIgnoreLigatures;
    if (cbIgnoreMarks->isChecked()) flags |= kFlagIgnoreMarks;
    // Index 0 is "None" and -1 is no entry at all; both mean no filter class, so just the entries
    // from 1 on are read as class pointers.
    const int filter = cbMarkFilter->currentIndex();
    auto* filterClass = filter > 0 ? static_cast<TGlyphClass*>(cbMarkFilter->itemData(filter).value<void*>()) : nullptr;
    // Equal values change nothing: the editors compare before they write.
    if (filterClass != editor->FilterClass()) editor->SetFilterClass(filterClass);
    editor->SetFlags(flags);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TOpenTypeDesignerForm::ClearSubtable() {
  TActiveData* editor = ActiveData();
  if (!editor || !editor->Valid()) return;
  // Asked before the bracket opens, so the view is not held back while the question is on screen,
  // and a refusal needs nothing undone.
  if (!DesignerConfirm(QStringLiteral("Are you sure you want to clear the subtable?"))) return;
  BeginUpdate();
  try {
    editor->ClearLookupSub();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// ---- window commands

void TOpenTypeDesignerForm::ApplyChanges() {
  // The byte comparison comes first and spares the apply step when the copy is unchanged. The
  // baseline moves only after a successful apply; if that step returns false, the message says
  // that no changes were found.
  const bool applied = HasChanges() && TDialogStepCommands(*fFontManager).ApplyChangesOpenTypeDesigner(*fFeatureSet);
  if (applied) TakeCopyAsApplied();
  LocalizedMessageDlg(applied ? QStringLiteral("The changes have been applied.") : QStringLiteral("No changes have been found."),
                      TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
}

bool TOpenTypeDesignerForm::ConfirmClose() {
  // With the warning switched off the window closes at once, without serializing the set for a
  // comparison.
  if (!AppSettings().WarnBeforeCloseOpenTypeDesigner) return true;
  // Two tests in order of effort: equal bytes settle the matter, and just a copy that differs is
  // checked against the font manager. No question is asked if either finds nothing.
  if (!HasChanges() || !TDialogStepCommands(*fFontManager).OpenTypeDesignerChanges(*fFeatureSet)) return true;
  const TWideWarningAnswer answer =
      ShowWideWarningDialog(this, DesignerText("Dialogs.ConfirmCloseCaption"),
                            DesignerText("Dialogs.ConfirmCloseMessage"), true);
  // The choice about showing the warning again is stored on Yes alone; any other answer keeps the
  // window open and leaves the setting as it was.
  if (answer.Result != TModalResult::mrYes) return false;
  AppSettings().WarnBeforeCloseOpenTypeDesigner = answer.ShowAgain;
  return true;
}

// Ctrl+W ends here too, as does Escape through QDialog, so these ways out share one question.
void TOpenTypeDesignerForm::reject() {
  if (ConfirmClose()) TBVBaseForm::reject();
}

void TOpenTypeDesignerForm::closeEvent(QCloseEvent* aEvent) {
  // The close box goes through the same question as Cancel.
  if (result() != QDialog::Accepted && !ConfirmClose()) {
    aEvent->ignore();
    return;
  }
  TBVBaseForm::closeEvent(aEvent);
}

void TOpenTypeDesignerForm::keyPressEvent(QKeyEvent* aEvent) {
  // The modifiers are compared as a whole, so Ctrl+Shift+L is not taken here and goes on to the
  // base class.
  if (aEvent->modifiers() == Qt::ControlModifier && aEvent->key() == Qt::Key_L) {
    ToggleTopSplitter();
    return;
  }
  if (aEvent->modifiers() == Qt::ControlModifier && aEvent->key() == Qt::Key_W) {
    reject();
    return;
  }
  // Return commits the field it was pressed in (the box has done so when it
  // passes the key on); the window closes only by its own buttons.
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
    aEvent->accept();
    return;
  }
  TBVBaseForm::keyPressEvent(aEvent);
}

void TOpenTypeDesignerForm::ToggleTopSplitter() {
  QList<int> sizes = splContent->sizes();
  if (sizes.size() != 2) return;
  // A top pane with a height is folded away and its sizes are remembered: {400, 150} becomes {0,
  // 550}, and the next call brings back {400, 150}. The pane must be collapsible first, or the
  // splitter would hold it at its minimum height.
  if (sizes[0] > 0) {
    fTopSizes = sizes;
    splContent->setCollapsible(0, true);
    splContent->setSizes({0, sizes[0] + sizes[1]});
  } else {
    // The pane may also have been folded without sizes being stored; then the height is split in
    // half, so 550 gives 275 and 275. Collapsing is forbidden again after the pane has its height
    // back.
    splContent->setSizes(fTopSizes.size() == 2 ? fTopSizes : QList<int>{sizes[1] / 2, sizes[1] / 2});
    splContent->setCollapsible(0, false);
  }
}

void TOpenTypeDesignerForm::ManageSubtables() {
  if (!fActiveLookup) return;
  // The manager deletes subtables at once: the pages let go of the shown one
  // (its rules and the rows that name them) before it runs.
  LookupSubChanged(fActiveLookup, nullptr);
  // The manager works directly on the active lookup, so fActiveLookup has to stay the same until
  // it is finished.
  TSubLookupMgr manager(this, fActiveLookup);
  manager.Initialize();
  // Whatever the manager did, the box, the references and the tree follow.
  if (RunSubtableManager)
    RunSubtableManager(manager);
  else
    manager.exec();
  // The box is filled first, which selects the first remaining subtable or none. The reference
  // counters are recomputed before the tree is rebuilt from the same set. The bracket makes one
  // view update of it all.
  BeginUpdate();
  try {
    RebuildSubTables();
    fFeatureSet->UpdateReferenceCounters();
    RebuildTree(true, false);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
  manager.Finalize();
  UpdatePreview(true, true);
}

}  // namespace qm
