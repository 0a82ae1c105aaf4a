/*
 * Builds the print dialogs, runs them modally, and wraps a QPrinter as the print job. Setup made
 * from either options dialog lands on one shared printer, and a job copies that setup when it is
 * created, so a later change does not reach it. For an overview, TPrintRequests gives a job to a
 * worker thread and shows the progress form, whose first show event starts the worker; progress
 * and completion come back through two callbacks. Option structs are filled by Finalize, which has
 * to run after the dialog was accepted and before the form is destroyed.
 */
#include "dialogs/printfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "foundation/gui/forms.help.h"
#include "foundation/utils.format.h"
#include "platform/localization.h"

namespace qm {

namespace {

// Registered during static initialization; the constant exists to make that call happen. Both
// texts take the current number first and the total second, the order PrintingProgress passes them
// in.
const bool kPrintSnippets = RegisterSnippets({
    {QStringLiteral("PrintAbort.PageProgress"), QStringLiteral("page %d out of %d pages")},
    {QStringLiteral("PrintAbort.GlyphProgress"), QStringLiteral("glyph %d out of %d glyphs")},
});

QString PrintText(const char* aKey) { return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey)); }

// Borrowed pointers: the buttons are children of the form given to AddButtons, which deletes them.
struct TButtons {
  QPushButton* Setup;
  QPushButton* Help;
  QPushButton* OK;
  QPushButton* Cancel;
};

// "&Setup..." and "&Help" on the left, OK and Cancel on the right.
TButtons AddButtons(QDialog* aForm, QVBoxLayout* aLayout, int aHelpContext) {
  auto* row = new QHBoxLayout;
  TButtons b{new QPushButton(QStringLiteral("&Setup..."), aForm), new QPushButton(QStringLiteral("&Help"), aForm),
             new QPushButton(QStringLiteral("OK"), aForm), new QPushButton(QStringLiteral("Cancel"), aForm)};
  b.Setup->setObjectName(QStringLiteral("btnSetup"));
  b.Help->setObjectName(QStringLiteral("btnHelp"));
  b.OK->setObjectName(QStringLiteral("btnOK"));
  b.Cancel->setObjectName(QStringLiteral("btnCancel"));
  b.OK->setDefault(true);
  row->addWidget(b.Setup);
  row->addWidget(b.Help);
  row->addStretch();
  row->addWidget(b.OK);
  row->addWidget(b.Cancel);
  // The stretch comes before the button row, so extra height gathers above the buttons and keeps
  // them at the bottom edge.
  aLayout->addStretch();
  aLayout->addLayout(row);
  QObject::connect(b.Setup, &QPushButton::clicked, aForm, [aForm] { RunPrinterSetup(aForm); });
  QObject::connect(b.Help, &QPushButton::clicked, aForm, [aHelpContext] { OpenHelpTopic(aHelpContext); });
  QObject::connect(b.OK, &QPushButton::clicked, aForm, &QDialog::accept);
  QObject::connect(b.Cancel, &QPushButton::clicked, aForm, &QDialog::reject);
  return b;
}

}  // namespace

// Built on the first call and not at program start, because a QPrinter needs the application
// object to exist.
QPrinter& SystemPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

// The dialog edits the shared printer itself. Jobs made afterwards start from the accepted choice,
// while a job that already exists keeps what it copied.
bool RunPrinterSetup(QWidget* aParent) {
  // The print dialog, not the page setup alone: it also offers a PDF file,
  // so there is something to print on without a printer.
  QPrintDialog dialog(&SystemPrinter(), aParent);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dialog.exec() == QDialog::Accepted;
}

// A QPrinter cannot be copied, so the setup is carried over setting by setting: output target,
// page layout, resolution.
TPrinterJob::TPrinterJob() : fPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  QPrinter& system = SystemPrinter();
  if (!system.outputFileName().isEmpty()) {
    // The format is set explicitly because Qt derives PDF from the file name only when it ends in
    // .pdf.
    fPrinter->setOutputFormat(QPrinter::PdfFormat);
    fPrinter->setOutputFileName(system.outputFileName());
  } else {
    fPrinter->setPrinterName(system.printerName());
  }
  // Page layout and resolution follow the choice of target, so they act on the printer or PDF
  // engine the job will use.
  fPrinter->setPageLayout(system.pageLayout());
  fPrinter->setResolution(system.resolution());
}

// Does not consult SystemPrinter(): the page layout is that of a new QPrinter, whatever the
// session's setup says.
TPrinterJob::TPrinterJob(const QString& aPdfFile, int aDotsPerInch)
    : fPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  fPrinter->setOutputFormat(QPrinter::PdfFormat);
  fPrinter->setOutputFileName(aPdfFile);
  fPrinter->setResolution(aDotsPerInch);
}

// Defaulted here because unique_ptr needs the complete QPrinter to delete it, and the header only
// forward declares that class.
TPrinterJob::~TPrinterJob() = default;

void TPrinterJob::SetTitle(const QString& aTitle) { fPrinter->setDocName(aTitle); }

// Has to be called before a QPainter begins on the device; Qt does not support changing the
// resolution during painting.
void TPrinterJob::SetResolution(int aDotsPerInch) { fPrinter->setResolution(aDotsPerInch); }

// The reference is valid only as long as this job lives.
QPagedPaintDevice& TPrinterJob::Device() { return *fPrinter; }

// Also true for a PDF target, which needs no installed printer. It says nothing yet about whether
// painting can begin.
bool TPrinterJob::Ready() const { return fPrinter->isValid(); }

// False when the run could not be aborted, for instance because the printer already has all the
// data.
bool TPrinterJob::Abort() { return fPrinter->abort(); }

// All four boxes start clear; PrintGlyphOptions is written by Finalize and not read here.
TPrintGlyphForm::TPrintGlyphForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("PrintGlyphForm"));
  setWindowTitle(QStringLiteral("Print Glyph"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(box);
  // The box is created as a child of the form and moves into the group box when the grid takes it;
  // Qt's parent ownership deletes it either way.
  auto check = [this](const char* aName, const char* aText) {
    auto* c = new QCheckBox(QString::fromLatin1(aText), this);
    c->setObjectName(QString::fromLatin1(aName));
    return c;
  };
  cbPrintBearings = check("cbPrintBearings", "Print Bearings");
  cbPrintGrid = check("cbPrintGrid", "Print Grid");
  cbPrintPoints = check("cbPrintPoints", "Print Points");
  cbFillOutlines = check("cbFillOutlines", "Fill Outlines");
  grid->addWidget(cbPrintGrid, 0, 0);
  grid->addWidget(cbPrintBearings, 0, 1);
  grid->addWidget(cbPrintPoints, 1, 0);
  grid->addWidget(cbFillOutlines, 1, 1);
  layout->addWidget(box);
  const TButtons b = AddButtons(this, layout, HelpContext);
  btnSetup = b.Setup;
  btnHelp = b.Help;
  btnOK = b.OK;
  btnCancel = b.Cancel;
}

void TPrintGlyphForm::Finalize() {
  PrintGlyphOptions.PrintGrid = cbPrintGrid->isChecked();
  PrintGlyphOptions.PrintBearings = cbPrintBearings->isChecked();
  PrintGlyphOptions.PrintPoints = cbPrintPoints->isChecked();
  PrintGlyphOptions.FillOutlines = cbFillOutlines->isChecked();
}

TPrintFontForm::TPrintFontForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("PrintFontForm"));
  setWindowTitle(QStringLiteral("Print Font"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbPrintWhat = new QComboBox(this);
  cbPrintWhat->setObjectName(QStringLiteral("cbPrintWhat"));
  // The order matters: ShowPrintFont returns the index as aWhat, 0 for glyphs and 1 for
  // properties, and the handler below tests for 0.
  cbPrintWhat->addItems({QStringLiteral("Glyphs"), QStringLiteral("Properties")});
  form->addRow(QStringLiteral("Print &what:"), cbPrintWhat);
  layout->addLayout(form);
  auto* range = new QGroupBox(QStringLiteral("Print range"), this);
  auto* rangeLayout = new QVBoxLayout(range);
  rbRangeAll = new QRadioButton(QStringLiteral("All"), range);
  rbRangeAll->setObjectName(QStringLiteral("rbRangeAll"));
  rbRangeSelected = new QRadioButton(QStringLiteral("Selected"), range);
  rbRangeSelected->setObjectName(QStringLiteral("rbRangeSelected"));
  rbRangeAll->setChecked(true);
  rangeLayout->addWidget(rbRangeAll);
  rangeLayout->addWidget(rbRangeSelected);
  layout->addWidget(range);
  const TButtons b = AddButtons(this, layout, HelpContext);
  btnSetup = b.Setup;
  btnHelp = b.Help;
  btnOK = b.OK;
  btnCancel = b.Cancel;
  // The range applies to glyphs only. Initialize runs last because the line before it may enable
  // "Selected" against AllowSelection: switching to Properties and back to Glyphs would otherwise
  // make it selectable without a selection.
  connect(cbPrintWhat, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    rbRangeAll->setEnabled(aIndex == 0);
    rbRangeSelected->setEnabled(aIndex == 0);
    Initialize();
  });
}

// Only restricts: with AllowSelection true it changes nothing and does not enable the button
// again. AllowSelection must therefore be set before the call.
void TPrintFontForm::Initialize() {
  if (!AllowSelection) {
    rbRangeSelected->setEnabled(false);
    // A range that cannot be chosen is not left chosen.
    rbRangeAll->setChecked(true);
  }
}

// Reads the button even while it is disabled, so with Properties chosen it still gives the range
// picked last.
void TPrintFontForm::Finalize() { PrintOverviewOptions.PrintSelection = rbRangeSelected->isChecked(); }

TPrintAbortForm::TPrintAbortForm(QWidget* aOwner, TPrintFontOverviewThread* aThread)
    : TBVBaseForm(aOwner), ThePrintFontOverviewThread(aThread) {
  setObjectName(QStringLiteral("PrintAbortForm"));
  setWindowTitle(QStringLiteral("Printing"));
  // CustomizeWindowHint is what lets the close button and system menu be taken off, leaving Cancel
  // and Esc as the ways out. Changing flags hides a visible window, so this belongs before the
  // first show.
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint) &
                 ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lblPageNumber = new QLabel(QStringLiteral("0"), this);
  lblPageNumber->setObjectName(QStringLiteral("lblPageNumber"));
  lblGlyphNumber = new QLabel(QStringLiteral("Initialising..."), this);
  lblGlyphNumber->setObjectName(QStringLiteral("lblGlyphNumber"));
  form->addRow(QStringLiteral("Page number:"), lblPageNumber);
  form->addRow(QStringLiteral("Printing glyph:"), lblGlyphNumber);
  layout->addLayout(form);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btnCancel);
  row->addStretch();
  layout->addLayout(row);
  // QDialog::reject is virtual, so the click reaches the override below and terminates the worker.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a form destroyed without reject. The QPointer is null once the thread has deleted itself,
// and terminating twice merely sets the flag again.
TPrintAbortForm::~TPrintAbortForm() {
  if (ThePrintFontOverviewThread) ThePrintFontOverviewThread->Terminate();
}

void TPrintAbortForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // A window can be shown more than once, but the worker must start only once.
  if (fStarted || !ThePrintFontOverviewThread) return;
  fStarted = true;
  TPrintFontOverviewThread* thread = ThePrintFontOverviewThread.data();
  // The failure text is copied into the form because the thread may already be deleted when
  // PrintOverview reads it.
  thread->FinishedPrinting = [this, thread] {
    Failure = thread->Failure();
    accept();
  };
  thread->OnProgress = [this](int aGlyphs, int aTotal, int aPage, int aPages) {
    PrintingProgress(aGlyphs, aTotal, aPage, aPages);
  };
  // Connected before start, like the callbacks, so even a very short run finds everything in
  // place. The thread object belongs to the thread that created it, whose event loop carries out
  // the deletion.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

// With 12, 300, 2, 5 the registered texts give "page 2 out of 5 pages" and "glyph 12 out of 300
// glyphs".
void TPrintAbortForm::PrintingProgress(int aGlyphs, int aTotalGlyphs, int aPage, int aTotalPages) {
  lblPageNumber->setText(Format(PrintText("PrintAbort.PageProgress"), {aPage, aTotalPages}));
  lblGlyphNumber->setText(Format(PrintText("PrintAbort.GlyphProgress"), {aGlyphs, aTotalGlyphs}));
}

void TPrintAbortForm::reject() {
  // The callbacks look at the flag on this thread before they reach the form.
  if (ThePrintFontOverviewThread) ThePrintFontOverviewThread->Terminate();
  // Closing comes after the flag, since PrintOverview destroys the form soon after the modal loop
  // ends and the callbacks hold a bare pointer to it. Failure stays empty, so cancelling is not
  // reported as an error.
  TBVBaseForm::reject();
}

// On cancel both output arguments are left untouched.
bool TPrintRequests::ShowPrintFont(bool aAllowSelection, int& aWhat, TPrintOverviewOptions& aOptions) {
  std::unique_ptr<TPrintFontForm> form(TBVBaseForm::Make<TPrintFontForm>(QApplication::activeWindow()));
  form->AllowSelection = aAllowSelection;
  form->Initialize();
  if (!RunPrintFont(*form)) return false;
  form->Finalize();
  aOptions = form->PrintOverviewOptions;
  aWhat = form->cbPrintWhat->currentIndex();
  return true;
}

bool TPrintRequests::ShowPrintGlyph(TPrintGlyphOptions& aOptions) {
  std::unique_ptr<TPrintGlyphForm> form(TBVBaseForm::Make<TPrintGlyphForm>(QApplication::activeWindow()));
  form->Initialize();
  if (!RunPrintGlyph(*form)) return false;
  form->Finalize();
  aOptions = form->PrintGlyphOptions;
  return true;
}

QString TPrintRequests::PrintOverview(TPrintOverviewRequest aRequest) {
  // NewPrintJob is virtual and may return null, hence the double check before a thread is created.
  std::unique_ptr<IPrintJob> job = NewPrintJob();
  // Told here: the worker's own failures end its printing silently.
  if (!job || !job->Ready()) throw std::runtime_error("No printer is available.");
  // The thread frees itself once it has ended, after the window if cancelled.
  auto* thread = new TPrintFontOverviewThread(std::move(aRequest), std::move(job));
  std::unique_ptr<TPrintAbortForm> form(TBVBaseForm::Make<TPrintAbortForm>(QApplication::activeWindow(), thread));
  // The worker is started, and its self-deletion connected, only in showEvent, so a replacement of
  // RunPrintAbort has to show the form.
  RunPrintAbort(*form);
  return form->Failure;
}

// A new job per call, so each one takes the printer setup as it stands at that moment.
std::unique_ptr<IPrintJob> TPrintRequests::NewPrintJob() { return std::make_unique<TPrinterJob>(); }

bool TPrintRequests::RunPrintFont(TPrintFontForm& aForm) { return aForm.exec() == QDialog::Accepted; }

bool TPrintRequests::RunPrintGlyph(TPrintGlyphForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// The dialog result is ignored: finished or cancelled, PrintOverview goes on to return Failure.
void TPrintRequests::RunPrintAbort(TPrintAbortForm& aForm) { aForm.exec(); }

}  // namespace qm
