#pragma once
// The two-page wizard that splits a font collection (.ttc, .otc) into one
// font file per chosen member, and the worker that writes them: the
// collection reader's split, run behind the progress dialog.
#include <QWizard>

#include <functional>
#include <memory>

#include "foundation/threading.progressthread.h"
#include "tables/truetypecollection.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QToolButton;

namespace qm {

class TExtractFromTTCForm : public QWizard {
  Q_OBJECT
 public:
  explicit TExtractFromTTCForm(QWidget* aOwner = nullptr);
  ~TExtractFromTTCForm() override;

  static constexpr int HelpContext = 222;
  static constexpr int CollectionPage = 0;
  static constexpr int FontsPage = 1;

  const QString& Filename() const { return FFilename; }
  // Shows the file and proposes the destination folder and prefix.
  void SetFilename(const QString& aFileName);
  void Initialize();
  TTrueTypeCollection& Collection() { return *TheTrueTypeCollection; }
  QString DestinationFolder() const;
  QString DestinationFilePrefix() const;
  // Whether Next may leave the first page.
  bool NextEnabled() const { return fNextEnabled; }

  void btnSourceFileClick();
  void btnDestinationFolderClick();
  void edSourceFileChange();
  void edDestinationFolderChange();
  // Leaving the second page: the checked members become the selection; false
  // (with a message) when none is checked or the folder cannot be made.
  bool AcceptFonts();

  QLineEdit* edSourceFile = nullptr;
  QToolButton* btnSourceFile = nullptr;
  QLineEdit* edDestinationFolder = nullptr;
  QToolButton* btnDestinationFolder = nullptr;
  QLineEdit* edDestinationFilePrefix = nullptr;
  QTreeWidget* lvTrueTypeFonts = nullptr;

  // Answers the chosen collection, empty for Cancel (tests replace the file dialog).
  using TOpenDialog = std::function<QString(const QString& aStartFolder, const QString& aFilter)>;
  static void SetOpenDialogHook(TOpenDialog aHook);

 protected:
  void initializePage(int aId) override;

 private:
  void SetNextEnabled(bool aValue);
  void FillFontList();

  QString FFilename;
  std::unique_ptr<TTrueTypeCollection> TheTrueTypeCollection;
  QWizardPage* ts1 = nullptr;
  QWizardPage* ts2 = nullptr;
  bool fNextEnabled = false;
};

// Writes the selected members of a collection through its reader.
class TExportFromTTCThread : public TProgressThreadEx {
 public:
  TExportFromTTCThread(TTrueTypeCollection& aCollection, const QString& aSourceFileName, const QString& aDestFolder,
                       const QString& aDestFilePrefix);
  ~TExportFromTTCThread() override;

 protected:
  void ExecuteWork() override;

 private:
  TTrueTypeCollection& fCollection;
  QString fSourceFileName;
  QString fDestFolder;
  QString fDestFilePrefix;
};

// The main window's command: the wizard for the file (or none), then on OK
// the extraction behind the progress dialog "Extracting fonts". Answers how it
// ended; cancelled (and no thread started) when the wizard was cancelled.
// aRun runs the thread (the progress dialog unless a caller brings its own).
using TRunWorker = std::function<TActionStatus(QWidget* aOwner, TProgressThreadEx* aThread, const QString& aCaption)>;
TActionStatus ExtractFontsFromCollection(QWidget* aOwner, const QString& aFileName, const TRunWorker& aRun = {});

}  // namespace qm
