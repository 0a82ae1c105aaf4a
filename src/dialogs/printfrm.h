#pragma once
// The print dialogs: options of a glyph page, the choice of overview or
// property sheet for the whole font, the progress window of the overview
// worker, and the print jobs on the printer the user set up.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "dialogs/printfontoverviewthread.h"
#include "fontmanager/truetypefontmanager.printing.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace qm {

// The printer every print job of the program starts from (its setup stays
// for the session).
QPrinter& SystemPrinter();
// Shows the printer setup on the system printer (a printer, or a PDF file
// where there is none); false when cancelled.
bool RunPrinterSetup(QWidget* aParent);

// A job on a printer of its own, a copy of the system printer's setup or a
// PDF file of the given resolution.
class TPrinterJob : public IPrintJob {
 public:
  TPrinterJob();
  TPrinterJob(const QString& aPdfFile, int aDotsPerInch);
  ~TPrinterJob() override;
  void SetTitle(const QString& aTitle) override;
  void SetResolution(int aDotsPerInch) override;
  QPagedPaintDevice& Device() override;
  bool Ready() const override;
  bool Abort() override;
  QPrinter& Printer() { return *fPrinter; }

 private:
  std::unique_ptr<QPrinter> fPrinter;
};

class TPrintGlyphForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 169;
  explicit TPrintGlyphForm(QWidget* aOwner = nullptr);
  void Initialize() {}
  void Finalize();
  TPrintGlyphOptions PrintGlyphOptions;
  bool AllowSelection = false;
  QCheckBox* cbPrintBearings;
  QCheckBox* cbPrintGrid;
  QCheckBox* cbPrintPoints;
  QCheckBox* cbFillOutlines;
  QPushButton* btnSetup;
  QPushButton* btnHelp;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};

class TPrintFontForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 168;
  explicit TPrintFontForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize();
  TPrintOverviewOptions PrintOverviewOptions;
  bool AllowSelection = false;
  QComboBox* cbPrintWhat;
  QRadioButton* rbRangeAll;
  QRadioButton* rbRangeSelected;
  QPushButton* btnSetup;
  QPushButton* btnHelp;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};

// Starts the worker when shown; closes with OK when it has finished and
// with Cancel, terminating it, when the user cancels.
class TPrintAbortForm : public TBVBaseForm {
 public:
  // The thread frees itself when it ends.
  TPrintAbortForm(QWidget* aOwner, TPrintFontOverviewThread* aThread);
  ~TPrintAbortForm() override;
  // Cancel, Esc: terminates the worker, which aborts its job.
  void reject() override;
  QPointer<TPrintFontOverviewThread> ThePrintFontOverviewThread;
  // The worker's failure once it has finished.
  QString Failure;
  QLabel* lblPageNumber;
  QLabel* lblGlyphNumber;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void PrintingProgress(int aGlyphs, int aTotalGlyphs, int aPage, int aTotalPages);
  bool fStarted = false;
};

// The font manager's print requests answered by these dialogs; the Run
// functions show them modally (tests replace them).
class TPrintRequests : public IFontManagerPrinting {
 public:
  bool ShowPrintFont(bool aAllowSelection, int& aWhat, TPrintOverviewOptions& aOptions) override;
  bool ShowPrintGlyph(TPrintGlyphOptions& aOptions) override;
  QString PrintOverview(TPrintOverviewRequest aRequest) override;
  std::unique_ptr<IPrintJob> NewPrintJob() override;

 protected:
  virtual bool RunPrintFont(TPrintFontForm& aForm);
  virtual bool RunPrintGlyph(TPrintGlyphForm& aForm);
  virtual void RunPrintAbort(TPrintAbortForm& aForm);
};

}  // namespace qm
