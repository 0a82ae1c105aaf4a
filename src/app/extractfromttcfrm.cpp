/*
 * Runs a two-page wizard over a font collection and then a worker that writes the checked members
 * to separate files. ExtractFontsFromCollection drives the path: SetFilename fills the first page,
 * Initialize and exec show the pages, and the results go to TExportFromTTCThread. Both stages
 * share one TTrueTypeCollection owned by the wizard: FillFontList reads its member list,
 * AcceptFonts writes the check marks back into the Selected flags, and the worker saves through
 * the same object. The wizard must therefore still exist while the worker runs.
 */
#include "app/extractfromttcfrm.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/filesystem.selectfolder.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dialogs.progress.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "platform/folders.h"
#include "platform/localization.h"

namespace qm {

namespace {

// A function-local static is built on first use, so the hook can be set before a form exists.
// While it is empty, btnSourceFileClick shows the real file dialog.
TExtractFromTTCForm::TOpenDialog& OpenDialogHook() {
  static TExtractFromTTCForm::TOpenDialog hook;
  return hook;
}

// Pairs of caption and pattern, separated by '|'. The hook gets this text unchanged; for Qt's
// dialog btnSourceFileClick rebuilds it.
const QString cCollectionFilter = QStringLiteral(
    "All Font Collections (*.ttc;*.otc)|*.ttc;*.otc|OpenType Font Collections (*.otc)|*.otc|TrueType Collections "
    "(*.ttc)|*.ttc");

// The reader's verdict counts here, not the file's extension. The member count it also delivers is
// dropped.
bool IsCollection(const QString& aFileName) {
  uint32_t count = 0;
  return !aFileName.isEmpty() && TTrueTypeCollection::IsValidTrueTypeCollection(aFileName, count);
}

// "/tmp/out" becomes "/tmp/out/", while "/tmp/out/" stays as it is. An empty folder would turn
// into the root, but AcceptFonts refuses an empty one before the worker is built.
QString WithDelimiter(const QString& aFolder) {
  return aFolder.endsWith(QLatin1Char('/')) ? aFolder : aFolder + QLatin1Char('/');
}

// A page whose Next follows the wizard's rule, not the page's fields.
class TCollectionPage : public QWizardPage {
 public:
  explicit TCollectionPage(TExtractFromTTCForm* aWizard) : QWizardPage(aWizard), fWizard(aWizard) {}
  // QWizard asks this again when completeChanged is emitted, so the flag and the signal have to
  // change together; SetNextEnabled does both.
  bool isComplete() const override { return fWizard->NextEnabled(); }
  void Changed() { emit completeChanged(); }

 private:
  TExtractFromTTCForm* fWizard;
};

// The last page. Finish needs at least one row, so a collection that could not be read cannot be
// finished.
class TFontsPage : public QWizardPage {
 public:
  explicit TFontsPage(TExtractFromTTCForm* aWizard) : QWizardPage(aWizard), fWizard(aWizard) {}
  bool isComplete() const override { return fWizard->lvTrueTypeFonts->topLevelItemCount() > 0; }
  // QWizard calls this on Finish and keeps the page open when the answer is false.
  bool validatePage() override { return fWizard->AcceptFonts(); }

 private:
  TExtractFromTTCForm* fWizard;
};

}  // namespace

void TExtractFromTTCForm::SetOpenDialogHook(TOpenDialog aHook) { OpenDialogHook() = std::move(aHook); }

TExtractFromTTCForm::TExtractFromTTCForm(QWidget* aOwner)
    : QWizard(aOwner), TheTrueTypeCollection(std::make_unique<TTrueTypeCollection>()) {
  setObjectName(QStringLiteral("TExtractFromTTCForm"));
  setWindowTitle(QStringLiteral("Extract Fonts from OpenType Font Collection Wizard"));
  setModal(true);
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::HaveHelpButton, true);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  setButtonText(QWizard::BackButton, QStringLiteral("< &Back"));
  setButtonText(QWizard::NextButton, QStringLiteral("&Next >"));
  setButtonText(QWizard::FinishButton, TLocalizationManager::Instance().Text(QStringLiteral("GlobalText.Finish"),
                                                                              QStringLiteral("&Finish")));
  setButtonText(QWizard::CancelButton, QStringLiteral("Cancel"));
  setButtonText(QWizard::HelpButton, QStringLiteral("&Help"));
  SetupFormFontAndColor(this);
  connect(this, &QWizard::helpRequested, this, [] { OpenHelpTopic(HelpContext); });

  auto* first = new TCollectionPage(this);
  ts1 = first;
  ts1->setObjectName(QStringLiteral("ts1"));
  ts1->setTitle(QStringLiteral("TrueType Collection"));
  auto* form = new QFormLayout(ts1);
  // Builds one row of edit and browse button. The two pointer references are members of the form
  // that are filled here, so they are null until the calls below have run.
  const auto browseRow = [&](const char* aLabel, const char* aEdit, const char* aButton, QLineEdit*& aLine,
                             QToolButton*& aBrowse) {
    aLine = new QLineEdit(ts1);
    aLine->setObjectName(QString::fromLatin1(aEdit));
    aBrowse = new QToolButton(ts1);
    aBrowse->setObjectName(QString::fromLatin1(aButton));
    aBrowse->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout();
    row->addWidget(aLine, 1);
    row->addWidget(aBrowse);
    auto* label = new QLabel(QString::fromLatin1(aLabel), ts1);
    // The field is a layout, for which QFormLayout sets no buddy itself; without this the label's
    // & shortcut would not reach the edit.
    label->setBuddy(aLine);
    form->addRow(label, row);
  };
  browseRow("&Source file:", "edSourceFile", "btnSourceFile", edSourceFile, btnSourceFile);
  browseRow("&Destination folder:", "edDestinationFolder", "btnDestinationFolder", edDestinationFolder,
            btnDestinationFolder);
  edDestinationFilePrefix = new QLineEdit(ts1);
  edDestinationFilePrefix->setObjectName(QStringLiteral("edDestinationFilePrefix"));
  form->addRow(QStringLiteral("Destination &file prefix:"), edDestinationFilePrefix);
  edSourceFile->setMinimumWidth(ScaleByPPI(320, FormPPI(this)));

  ts2 = new TFontsPage(this);
  ts2->setObjectName(QStringLiteral("ts2"));
  ts2->setTitle(QStringLiteral("TrueType Fonts"));
  auto* fonts = new QVBoxLayout(ts2);
  fonts->addWidget(new QLabel(QStringLiteral("Fonts:"), ts2));
  lvTrueTypeFonts = new QTreeWidget(ts2);
  lvTrueTypeFonts->setObjectName(QStringLiteral("lvTrueTypeFonts"));
  lvTrueTypeFonts->setRootIsDecorated(false);
  lvTrueTypeFonts->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvTrueTypeFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvTrueTypeFonts->setHeaderLabels({QStringLiteral("Font Name"), QStringLiteral("Filename")});
  fonts->addWidget(lvTrueTypeFonts);

  // Explicit ids, because initializePage compares the id it is given with these constants.
  setPage(CollectionPage, ts1);
  setPage(FontsPage, ts2);
  // textEdited reports typing only, whereas textChanged in the next connect also reports setText.
  // SetFilename can thus set the source without this handler, and a folder set by
  // btnDestinationFolderClick still updates Next.
  connect(edSourceFile, &QLineEdit::textEdited, this, [this] { edSourceFileChange(); });
  connect(edDestinationFolder, &QLineEdit::textChanged, this, [this] { edDestinationFolderChange(); });
  connect(btnSourceFile, &QToolButton::clicked, this, [this] { btnSourceFileClick(); });
  connect(btnDestinationFolder, &QToolButton::clicked, this, [this] { btnDestinationFolderClick(); });
  TLocalizationManager::Instance().PerformLocalization(this);
}

// Pairs with the PerformLocalization call that ends the constructor.
TExtractFromTTCForm::~TExtractFromTTCForm() { TLocalizationManager::Instance().CancelLocalization(this); }

// The edits are not registered as wizard fields, so restart does not reset them and SetFilename
// may come first.
void TExtractFromTTCForm::Initialize() {
  restart();
  setStartId(CollectionPage);
}

// "/data/Noto.Sans.ttc" proposes the folder "/data" and the prefix "Noto.Sans_", since
// completeBaseName drops just the last suffix. An empty name clears all three edits.
void TExtractFromTTCForm::SetFilename(const QString& aFileName) {
  FFilename = aFileName;
  edSourceFile->setText(aFileName);
  const QFileInfo info(aFileName);
  QString folder = info.absolutePath();
  // Nothing is written into a system fonts folder.
  if (TSystemUtils::InFontsFolder(folder)) folder = platform::DocumentsDir();
  edDestinationFolder->setText(aFileName.isEmpty() ? QString() : folder);
  edDestinationFilePrefix->setText(aFileName.isEmpty() ? QString() : info.completeBaseName() + QLatin1Char('_'));
  // Needed as a direct call: setText emits textChanged only when the text differs, and a new
  // source in the same folder must still refresh Next.
  edDestinationFolderChange();
}

QString TExtractFromTTCForm::DestinationFolder() const { return edDestinationFolder->text(); }
QString TExtractFromTTCForm::DestinationFilePrefix() const { return edDestinationFilePrefix->text(); }

void TExtractFromTTCForm::SetNextEnabled(bool aValue) {
  // The flag comes first, as completeChanged makes the wizard read it through isComplete.
  fNextEnabled = aValue;
  // The cast holds because the constructor made ts1 a TCollectionPage; the header knows it only as
  // a QWizardPage.
  static_cast<TCollectionPage*>(ts1)->Changed();
}

void TExtractFromTTCForm::edSourceFileChange() { SetNextEnabled(IsCollection(edSourceFile->text())); }

// Asks only that a folder is given. Whether it can be created is left to AcceptFonts.
void TExtractFromTTCForm::edDestinationFolderChange() {
  SetNextEnabled(!edSourceFile->text().isEmpty() && IsCollection(edSourceFile->text()) &&
                 !edDestinationFolder->text().isEmpty());
}

void TExtractFromTTCForm::btnSourceFileClick() {
  const QString start = AppSettings().OpenDialogInitialDirExtractFromTTC;
  QString chosen;
  if (OpenDialogHook()) {
    chosen = OpenDialogHook()(start, cCollectionFilter);
  } else {
    QStringList filters;
    const QStringList parts = cCollectionFilter.split(QLatin1Char('|'));
    // Keeps the captions at positions 0, 2 and 4 and drops the bare patterns between them, as the
    // captions carry their patterns in parentheses.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    chosen = QFileDialog::getOpenFileName(this, QString(), start, filters.join(QStringLiteral(";;")));
  }
  // Cancel leaves the edits and the remembered start folder as they were.
  if (chosen.isEmpty()) return;
  AppSettings().OpenDialogInitialDirExtractFromTTC = QFileInfo(chosen).absolutePath();
  SetFilename(chosen);
}

void TExtractFromTTCForm::btnDestinationFolderClick() {
  // A copy, because SelectFolder overwrites its argument even when it then answers false for a
  // folder that does not exist.
  QString folder = edDestinationFolder->text();
  if (SelectFolder(folder, QString())) edDestinationFolder->setText(folder);
}

// Runs each time Next enters the page, so going back and forward again reads the source anew and
// checks all rows again.
void TExtractFromTTCForm::initializePage(int aId) {
  if (aId == FontsPage) FillFontList();
  QWizard::initializePage(aId);
}

void TExtractFromTTCForm::FillFontList() {
  // The user may have typed another source after SetFilename. Filename() later hands this one to
  // the worker.
  FFilename = edSourceFile->text();
  lvTrueTypeFonts->clear();
  try {
    TheTrueTypeCollection->ExtractFontInfoFromFile(FFilename);
  } catch (const std::exception& e) {
    // Drops whatever the failed read put into the list. The tree then stays empty, which keeps
    // Finish disabled.
    TheTrueTypeCollection->TheGeneralFontInfoList.Clear();
    LocalizedErrorDlg(QString::fromUtf8(e.what()));
  }
  const TGeneralFontInfoList& members = TheTrueTypeCollection->TheGeneralFontInfoList;
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < members.Count(); ++i) {
    // The number is the member's index in the whole collection, checked or not: with the prefix
    // "Sans_" the third member shows "Sans_2.ttf".
    auto* row = new QTreeWidgetItem({members.GetGeneralFontInfo(i)->FullFontName(),
                                     DestinationFilePrefix() + QString::number(i) + QStringLiteral(".ttf")});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
    rows << row;
  }
  lvTrueTypeFonts->addTopLevelItems(rows);
  lvTrueTypeFonts->header()->resizeSection(0, ScaleByPPI(151, FormPPI(this)));
  emit ts2->completeChanged();
}

bool TExtractFromTTCForm::AcceptFonts() {
  TGeneralFontInfoList& members = TheTrueTypeCollection->TheGeneralFontInfoList;
  int selected = 0;
  // Row i stands for member i because FillFontList adds the rows in that order and the tree is not
  // sorted. Sorting it would break the pairing.
  for (int i = 0; i < members.Count() && i < lvTrueTypeFonts->topLevelItemCount(); ++i) {
    const bool checked = lvTrueTypeFonts->topLevelItem(i)->checkState(0) == Qt::Checked;
    members.GetGeneralFontInfo(i)->Selected = checked;
    selected += checked ? 1 : 0;
  }
  if (selected == 0) {
    LocalizedMessageDlg(QStringLiteral("No fonts selected."), TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
    return false;
  }
  const QString folder = DestinationFolder();
  // mkpath also creates missing parents and accepts a folder that exists. Doing it here lets the
  // wizard still refuse and stay open.
  if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
    LocalizedMessageDlg(QStringLiteral("The destination folder is invalid."), TMsgDlgType::mtInformation,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
    return false;
  }
  return true;
}

// Copies the names but only refers to the collection, which the caller has to keep alive.
TExportFromTTCThread::TExportFromTTCThread(TTrueTypeCollection& aCollection, const QString& aSourceFileName,
                                           const QString& aDestFolder, const QString& aDestFilePrefix)
    : TProgressThreadEx(QStringLiteral("TExportFromTTCThread")),
      fCollection(aCollection),
      fSourceFileName(aSourceFileName),
      fDestFolder(WithDelimiter(aDestFolder)),
      fDestFilePrefix(aDestFilePrefix) {
  fCollection.CallingThread = this;
  // The callback captures this thread. The collection outlives it, so the destructor has to clear
  // both members again.
  fCollection.OnProgress = [this](TTrueTypeCollection*, const QString& aActivity, int32_t aPercentage) {
    UpdateProgress(aActivity, aPercentage, false);
  };
}

TExportFromTTCThread::~TExportFromTTCThread() {
  fCollection.CallingThread = nullptr;
  fCollection.OnProgress = nullptr;
}

void TExportFromTTCThread::ExecuteWork() {
  fCollection.SaveExtractedTrueTypeFontsToFileFromFile(fSourceFileName, fDestFolder, fDestFilePrefix);
}

TActionStatus ExtractFontsFromCollection(QWidget* aOwner, const QString& aFileName, const TRunWorker& aRun) {
  TExtractFromTTCForm wizard(aOwner);
  wizard.SetFilename(aFileName);
  wizard.Initialize();
  TActionStatus status;
  if (wizard.exec() != QDialog::Accepted) {
    status.Abort();
    return status;
  }
  // The wizard holds the collection and its choices: it outlives the thread.
  TExportFromTTCThread thread(wizard.Collection(), wizard.Filename(), wizard.DestinationFolder(),
                              wizard.DestinationFilePrefix());
  const QString caption = QStringLiteral("Extracting fonts");
  // An empty std::function tests as false, so the default argument leads to the progress dialog.
  return aRun ? aRun(aOwner, &thread, caption) : ExecuteProgressDialog(aOwner, &thread, caption);
}

}  // namespace qm
