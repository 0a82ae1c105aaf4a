/*
 * Lets the user edit three pairs of title and program location that are kept in the application
 * settings. The constructor builds three equal groups and leaves their fields empty; Initialize
 * copies the settings in and Finalize copies them back. OK and Cancel only close the dialog with
 * their result, so the settings change through Finalize alone, and whoever shows the form calls
 * Initialize before and Finalize after it is accepted. Browse fills one group from a file dialog,
 * whose run step can be replaced.
 */
#include "panels/externalsfrm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// Gives a pointer into the settings, so that one lookup serves both reading in Initialize and
// writing in Finalize. The index is not checked and must be 0 to 2.
QString* Location(int aIndex) {
  TAppSettings& s = AppSettings();
  QString* locations[] = {&s.ExternalsLocation1, &s.ExternalsLocation2, &s.ExternalsLocation3};
  return locations[aIndex];
}

QString* Title(int aIndex) {
  TAppSettings& s = AppSettings();
  QString* titles[] = {&s.ExternalsTitle1, &s.ExternalsTitle2, &s.ExternalsTitle3};
  return titles[aIndex];
}

}  // namespace

TExternalsForm::TExternalsForm(QWidget* aParent) : TBVBaseForm(aParent) {
  setObjectName(QStringLiteral("ExternalsForm"));
  setWindowTitle(QStringLiteral("Configure Externals"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    gbExternal[i] = new QGroupBox(QStringLiteral(" External %1 ").arg(i + 1), this);
    // Object names count from 1 while the arrays count from 0: gbExternal1 is gbExternal[0].
    gbExternal[i]->setObjectName(QStringLiteral("gbExternal%1").arg(i + 1));
    auto* grid = new QGridLayout(gbExternal[i]);
    edTitle[i] = new QLineEdit(gbExternal[i]);
    edTitle[i]->setObjectName(QStringLiteral("edTitle%1").arg(i + 1));
    edLocation[i] = new QLineEdit(gbExternal[i]);
    edLocation[i]->setObjectName(QStringLiteral("edLocation%1").arg(i + 1));
    edLocation[i]->setMinimumWidth(320);
    sbLoad[i] = new QPushButton(gbExternal[i]);
    sbLoad[i]->setObjectName(QStringLiteral("sbLoad%1").arg(i + 1));
    sbLoad[i]->setToolTip(QStringLiteral("Browse"));
    SetImageIndex(sbLoad[i], iiOpen);
    grid->addWidget(new QLabel(QStringLiteral("Title:"), gbExternal[i]), 0, 0);
    grid->addWidget(edTitle[i], 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Location:"), gbExternal[i]), 1, 0);
    grid->addWidget(edLocation[i], 1, 1);
    grid->addWidget(sbLoad[i], 1, 2);
    layout->addWidget(gbExternal[i]);
    // i is captured by value; a reference would outlive the loop variable it refers to.
    connect(sbLoad[i], &QPushButton::clicked, this, [this, i] { Browse(i); });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    // OnHelp is looked at on each click, so it can be set after the form is built.
    if (OnHelp)
      OnHelp(HelpContext);
    else
      OpenHelpTopic(HelpContext);
  });
  // An empty string stands for Cancel as well as for an accepted dialog without a file, so Browse
  // has a single case to test.
  RunBrowseDialog = [](QFileDialog& aDialog) {
    return aDialog.exec() == QDialog::Accepted && !aDialog.selectedFiles().isEmpty() ? aDialog.selectedFiles().first()
                                                                                     : QString();
  };
  AssignIcons();
}

// Called from the constructor, on each show and on a change of screen, since the density can
// differ each time.
void TExternalsForm::AssignIcons() {
  for (QPushButton* button : sbLoad) SetImageList(button, dm().GetScaledIcons(ScaleByPPI(100, FormPPI(this)), true));
}

void TExternalsForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // A move to a screen of another density takes the icons of its size.
  if (QWindow* window = windowHandle())
    connect(window, &QWindow::screenChanged, this, &TExternalsForm::AssignIcons, Qt::UniqueConnection);
  // The signal reports only moves that happen after the connection, so the icons are also fetched
  // here. UniqueConnection above keeps repeated shows from adding further calls.
  AssignIcons();
}

void TExternalsForm::Initialize() {
  for (int i = 0; i < 3; ++i) {
    edTitle[i]->setText(*Title(i));
    edLocation[i]->setText(*Location(i));
  }
}

// The texts are stored as typed apart from the trimming; whether the program exists is not
// checked.
void TExternalsForm::Finalize() {
  for (int i = 0; i < 3; ++i) {
    *Title(i) = Trim(edTitle[i]->text());
    *Location(i) = Trim(edLocation[i]->text());
  }
}

void TExternalsForm::PrepareBrowseDialog(QFileDialog& aDialog, const QString& aLocation) {
  aDialog.setFileMode(QFileDialog::ExistingFile);
  aDialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only programs: the folders to walk through and the files one may run.
  aDialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
  const QString location = Trim(aLocation);
  // The folder is worked out from the text alone, so the file need not exist: "/usr/bin/make"
  // opens "/usr/bin".
  if (!location.isEmpty()) aDialog.setDirectory(QFileInfo(location).absolutePath());
}

void TExternalsForm::Browse(int aIndex) {
  if (aIndex < 0 || aIndex > 2) return;
  QFileDialog dialog(this, QStringLiteral("Select Program"));
  PrepareBrowseDialog(dialog, edLocation[aIndex]->text());
  // An empty RunBrowseDialog counts as Cancel, and Cancel leaves both fields untouched.
  const QString chosen = RunBrowseDialog ? RunBrowseDialog(dialog) : QString();
  if (chosen.isEmpty()) return;
  const QFileInfo file(chosen);
  edLocation[aIndex]->setText(QDir::toNativeSeparators(file.absoluteFilePath()));
  // Replaces a title the user has typed. Only the last extension is cut off: "tool.v2.exe" gives
  // "tool.v2".
  edTitle[aIndex]->setText(file.completeBaseName());
}

}  // namespace qm
