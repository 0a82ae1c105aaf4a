#pragma once
// The export settings of one project: a page for desktop fonts (section
// "options.ttf") and one for web fonts ("options.woff"). Before an export
// only that page shows and its output path is checked. The controls are the
// working copy: the project's settings change only on an OK whose checks
// passed, so Cancel and a refused OK leave them as they were, and an OK on
// what was shown (the proposed folder, say) leaves the project unmodified.
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qm {

class TFontContainer;
class TMemIniFile;
class TQuillmarkProject;
class TVFVariableFonts;

enum class TExportSettingsFormStyle : uint8_t { esfsExportFont, esfsExportWebfont, esfsSettings };

class TExportSettingsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  // The controls of one page (the web page's are named with "WOFF" for "TTF").
  struct TPage {
    QWidget* Sheet = nullptr;
    QGridLayout* Grid = nullptr;
    QLabel* lblInstances = nullptr;
    QComboBox* cbInstances = nullptr;
    QComboBox* cbVersion = nullptr;  // web page only
    QComboBox* cbOutlineFormat = nullptr;
    QComboBox* cbComponents = nullptr;
    QComboBox* cbContours = nullptr;
    QComboBox* cbColor = nullptr;
    QComboBox* cbPSName = nullptr;
    QComboBox* cbHinting = nullptr;
    QLabel* lblOpenContours = nullptr;
    QComboBox* cbOpenContours = nullptr;
    QLabel* lblOutputPath = nullptr;
    QLineEdit* edOutputPath = nullptr;
    QToolButton* btnOutputPath = nullptr;
    QComboBox* cbExistingFiles = nullptr;
    bool Web = false;
  };

  explicit TExportSettingsForm(TQuillmarkProject& aProject);
  ~TExportSettingsForm() override;

  static constexpr int HelpContext = 199;
  static constexpr int DesktopPage = 0;
  static constexpr int WebPage = 1;

  void Initialize(TExportSettingsFormStyle aStyle);
  TExportSettingsFormStyle Style() const { return fStyle; }
  void UpdateGui();
  // Checks the path (export styles), then stores every key; the dialog closes
  // only when the checks passed.
  void btnOkClick();
  void btnSubsetsClick();
  void BrowseOutputPath(TPage& aPage);
  void PrepareScreenshot();

  bool IsSingleFileOutput(const TPage& aPage) const;
  bool IsUsableOutputFolder(const QString& aFolder) const;
  QString SuggestOutputFolder(const QString& aFolder) const;
  // The list row of an "instances" value, and back.
  static int InstancesToIndex(int aStored);
  static int IndexToInstances(int aIndex);

  TPage Desktop;
  TPage Web;
  QTabWidget* pcTabs = nullptr;
  QPushButton* btnSubsets = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  // Replaces the subsets dialog of variable fonts (tests): answers the edited
  // definitions on OK; nullptr puts the panels' dialog back.
  using TSubsetsDialog = std::function<bool(QWidget* aOwner, TFontContainer& aFont, TVFVariableFonts& aResult)>;
  static void SetSubsetsDialog(TSubsetsDialog aDialog);
  // Answers the chosen file, empty for Cancel (tests replace the file dialog).
  using TSaveDialog = std::function<QString(const QString& aTitle, const QString& aFilter, const QString& aDefaultExt,
                                            const QString& aStartFolder, const QString& aFileName)>;
  static void SetSaveDialogHook(TSaveDialog aHook);

 private:
  void BuildPage(TPage& aPage, bool aWeb);
  void LoadSettings();
  void LoadPage(TPage& aPage, const QString& aSection);
  void SavePage(const TPage& aPage, const QString& aSection, TMemIniFile& aTarget) const;
  void UpdatePage(TPage& aPage);
  bool CheckOutputPath(const TPage& aPage);
  // What both pages would store, as lines.
  QStringList PagesAsStored() const;

  TQuillmarkProject& fProject;
  TFontContainer& fFont;
  TExportSettingsFormStyle fStyle = TExportSettingsFormStyle::esfsSettings;
  bool fUpdating = false;
  // The pages as they were first shown: an OK that leaves them so stores
  // them without marking the project changed.
  QStringList fShown;
};

}  // namespace qm
