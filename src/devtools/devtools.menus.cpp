/*
 * Adds the developer tools to a menu and runs them on request. Each tool object creates its menu
 * items in its constructor, connects them to its run method and lives as long as its QObject
 * parent. A run checks its preconditions, chooses an output place, works under a busy cursor and
 * ends with a message naming the result. The shaping and overview tools can be aborted, which
 * keeps the partial results, while the localization tool puts the user's language back even when
 * the benchmark throws.
 */
#include "devtools/devtools.menus.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "devtools/devtools.common.h"
#include "devtools/devtools.l10nbenchmark.h"
#include "devtools/devtools.shapingtest.h"
#include "document/fontcontainer.h"
#include "foundation/gui/utils.dialogs.h"
#include "outline/drawitdirect.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "platform/folders.h"
#include "platform/localization.h"

namespace qm::devtools {

namespace {

void Inform(const QString& aText, TMsgDlgType aType) {
  LocalizedMessageDlg(aText, aType, Buttons({TMsgDlgBtn::mbOK}), 0);
}

// Answers the top-level window holding the owner, or null when the owner is null or not a widget;
// callers must test for that.
QWidget* MainWindowOf(QObject* aOwner) {
  auto* widget = qobject_cast<QWidget*>(aOwner);
  return widget ? widget->window() : nullptr;
}

}  // namespace

QString ShapingCorpusFolder() {
  return QDir(platform::DataHome()).filePath(QStringLiteral("quillmark/corpus/shaping"));
}

// Only builds the path; whether the list exists is not checked here.
QString DeformCorpusListFile() {
  return QDir(platform::DataHome()).filePath(QStringLiteral("quillmark/corpus/deform-corpus.txt"));
}

// ---- shaping tests

TShapingTestDevTools::TShapingTestDevTools(QObject* aOwner, QMenu* aParent)
    : QObject(aOwner), CorpusFolder(ShapingCorpusFolder()) {
  setObjectName(QStringLiteral("ShapingTestDevTools"));
  fMenu = aParent->addMenu(QStringLiteral("Shaping Test"));
  fMenu->setObjectName(QStringLiteral("miDevToolsShapingTest"));
  fRunAllItem = fMenu->addAction(QStringLiteral("Run All Sets"));
  QString all;
  // The letters of all sets joined into one string, so running everything is the same call as
  // running one set, with a longer argument.
  for (const TShapingTestSet& set : ShapingTestSets()) all += QChar(set.Letter);
  connect(fRunAllItem, &QAction::triggered, this, [this, all] { Run(all); });
  fMenu->addSeparator();
  for (size_t i = 0; i < ShapingTestSets().size(); ++i) {
    const TShapingTestSet& set = ShapingTestSets()[i];
    // The item array has seven slots and is indexed by set, so the list of sets must not grow past
    // seven without enlarging it.
    fSetItems[i] = fMenu->addAction(QString::fromLatin1(set.Caption));
    fSetItems[i]->setData(int(i));
    const QChar letter(set.Letter);
    connect(fSetItems[i], &QAction::triggered, this, [this, letter] { Run(QString(letter)); });
  }
  // The items are refreshed each time the menu opens, so a corpus folder that appears or
  // disappears while the program runs is noticed.
  connect(fMenu, &QMenu::aboutToShow, this, [this] { Popup(); });
  Popup();
}

// The run-all item needs only the corpus folder itself, whereas a set's item needs that set's own
// subfolder.
void TShapingTestDevTools::Popup() {
  fRunAllItem->setEnabled(QFileInfo(CorpusFolder).isDir());
  for (size_t i = 0; i < ShapingTestSets().size(); ++i)
    fSetItems[i]->setEnabled(
        QFileInfo(QDir(CorpusFolder).filePath(QString::fromLatin1(ShapingTestSets()[i].Folder))).isDir());
}

void TShapingTestDevTools::Run(const QString& aLetters) {
  // Checked again here because this method is public and can be called without going through the
  // menu's enabled state.
  if (!QFileInfo(CorpusFolder).isDir()) {
    Inform(QStringLiteral("Corpus folder not found: ") + CorpusFolder, TMsgDlgType::mtError);
    return;
  }
  const QString base = ResultsFolder.isEmpty() ? OutputFolder(QStringLiteral("shaping")) : ResultsFolder;
  // Every run gets a folder named by its time stamp under the base. It is created before the test
  // starts, and failure is thrown rather than shown as a message.
  const QString runFolder = QDir(base).filePath(TimeStamp());
  if (!QDir().mkpath(runFolder)) throw Exception(QStringLiteral("The folder %1 cannot be created.").arg(runFolder));
  TShapingTest test(CorpusFolder, runFolder);
  test.CheckAbort = EscapeCheck();
  // The test can read and change the window title only when the owner belongs to a window;
  // otherwise both callbacks stay unset.
  if (QWidget* window = MainWindowOf(parent())) {
    test.GetCaption = [window] { return window->windowTitle(); };
    test.SetCaption = [window](const QString& aCaption) { window->setWindowTitle(aCaption); };
  }
  try {
    // Lives only inside the try block, so the cursor object is gone before either message box
    // opens, also after an abort.
    TBusyCursor busy;
    test.Execute(aLetters);
  } catch (const EDevToolAbort&) {
    // Only the abort exception is turned into a message; other exceptions leave this method.
    Inform(QStringLiteral("Shaping test aborted. Partial results in ") + runFolder, TMsgDlgType::mtWarning);
    return;
  }
  Inform(QStringLiteral("Shaping test written to ") + runFolder + QStringLiteral("\n\n") + test.Verdict().join(QLatin1Char('\n')),
         TMsgDlgType::mtInformation);
}

// ---- overview benchmark

TOverviewBenchmarkDevTools::TOverviewBenchmarkDevTools(QObject* aOwner, QMenu* aParent,
                                                       std::function<TGlyphListView*()> aActiveGlyphListView,
                                                       TOverviewEnvironment aEnvironment)
    : QObject(aOwner), fActiveGlyphListView(std::move(aActiveGlyphListView)), fEnvironment(std::move(aEnvironment)) {
  setObjectName(QStringLiteral("OverviewBenchmarkDevTools"));
  fMenu = aParent->addMenu(QStringLiteral("Overview Benchmark"));
  fMenu->setObjectName(QStringLiteral("miDevToolsOverviewBenchmark"));
  fRunItem = fMenu->addAction(QStringLiteral("Run Benchmark"));
  connect(fRunItem, &QAction::triggered, this, [this] { Run(); });
  fMenu->addSeparator();
  // An action group is exclusive by default, so checking one method unchecks the others.
  auto* group = new QActionGroup(fMenu);
  for (int m = 0; m < 3; ++m) {
    fMethodItems[m] = fMenu->addAction(SupersampleMethodCaption(m));
    fMethodItems[m]->setCheckable(true);
    fMethodItems[m]->setData(m);
    group->addAction(fMethodItems[m]);
    // Choosing a method takes effect at once: the setting changes first, then the active list, if
    // there is one, has its cells invalidated. The item's index is the method number itself.
    connect(fMethodItems[m], &QAction::triggered, this, [this, m] {
      SetSuperSampleMethod(m);
      if (TGlyphListView* view = fActiveGlyphListView ? fActiveGlyphListView() : nullptr) view->InvalidateCells();
    });
  }
  connect(fMenu, &QMenu::aboutToShow, this, [this] { Popup(); });
  Popup();
}

// Takes the check marks from the current setting, which other code may have changed. Setting a
// check mark does not emit triggered, so this does not select a method again.
void TOverviewBenchmarkDevTools::Popup() {
  fRunItem->setEnabled(fActiveGlyphListView && fActiveGlyphListView());
  for (int m = 0; m < 3; ++m) fMethodItems[m]->setChecked(SuperSampleMethod() == m);
}

QString TOverviewBenchmarkDevTools::MakeRunFolder(TGlyphListView& aListView) const {
  const QString base = OutputBase.isEmpty() ? OutputFolder(QStringLiteral("OverviewBench")) : OutputBase;
  QString font = aListView.FontContainer() ? aListView.FontContainer()->GetDisplayName() : QString();
  // Replaces path separators, characters that some file systems refuse and control characters, so
  // the name stays one folder level: "A/B: Test" becomes "A_B_ Test".
  for (QChar& c : font)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
        c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
        c == QLatin1Char('|') || c.unicode() < 32)
      c = QLatin1Char('_');
  // An empty name would drop the font's level from the path, and "." or ".." would point at the
  // base or its parent, so all three become "font".
  if (font.isEmpty() || font == QLatin1String(".") || font == QLatin1String("..")) font = QStringLiteral("font");
  const QString folder = QDir(QDir(base).filePath(font)).filePath(TimeStamp());
  if (!QDir().mkpath(folder)) throw Exception(QStringLiteral("The folder %1 cannot be created.").arg(folder));
  return folder;
}

void TOverviewBenchmarkDevTools::Run() {
  TGlyphListView* view = fActiveGlyphListView ? fActiveGlyphListView() : nullptr;
  // Stricter than the menu item, which only needs an active list: the list must also be visible
  // and hold glyphs. The view is asked for anew, since it may have changed since the menu was
  // built.
  if (!view || !view->isVisible() || view->ItemCount() == 0) {
    Inform(QStringLiteral("Activate a font overview with glyphs first."), TMsgDlgType::mtInformation);
    return;
  }
  // The folder is made before the benchmark object, which receives its path, so a failure here
  // stops the run before any measuring.
  const QString folder = MakeRunFolder(*view);
  TOverviewBenchmark bench(*view, folder, fEnvironment);
  bench.CheckAbort = EscapeCheck();
  try {
    TBusyCursor busy;
    bench.Execute();
  } catch (const EDevToolAbort&) {
    Inform(QStringLiteral("Overview benchmark aborted. Partial results in ") + folder, TMsgDlgType::mtWarning);
    return;
  }
  Inform(QStringLiteral("Overview benchmark written to ") + folder + QStringLiteral("\n\n") +
             bench.Verdict().join(QLatin1Char('\n')),
         TMsgDlgType::mtInformation);
}

// ---- localisation benchmark

TL10nBenchmarkDevTool::TL10nBenchmarkDevTool(QObject* aOwner, QMenu* aParent) : QObject(aOwner) {
  setObjectName(QStringLiteral("L10nBenchmarkDevTool"));
  fItem = aParent->addAction(QStringLiteral("Localization Benchmark..."));
  fItem->setObjectName(QStringLiteral("miDevToolsL10nBenchmark"));
  connect(fItem, &QAction::triggered, this, [this] { Run(); });
}

void TL10nBenchmarkDevTool::Run() {
  IL10nBench& bench = L10nBench();
  // Seven runs over five languages, each selected twice, give 70 switch rows, and as many again
  // when the JSON part runs.
  const int runs = 7;
  const QStringList languages{QStringLiteral("en"), QStringLiteral("nl"), QStringLiteral("de"), QStringLiteral("ja"),
                              QStringLiteral("zh-CN")};
  // The arg calls apply only to the last literal, so a percent sign in the engine's name is never
  // taken for a placeholder.
  const QString question =
      QStringLiteral("Run the localization benchmark?\r\n\r\nEngine: ") + bench.EngineName() + QStringLiteral("\r\n") +
      QStringLiteral("%1 runs over %2 languages, language files and then translations.json. The language will switch "
                     "repeatedly and is put back afterwards. This takes a while.")
          .arg(runs)
          .arg(languages.size());
  // Any answer other than OK, including closing the dialog, leaves before anything is switched or
  // written.
  if (LocalizedMessageDlg(question, TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}), 0) !=
      TModalResult::mrOk)
    return;
  // A missing folder is passed on as an empty string, which makes discovery keep the manager's
  // current folder.
  const QString languageFolder =
      QFileInfo(TLocalizationManager::LanguagesFolder()).isDir() ? TLocalizationManager::LanguagesFolder() : QString();
  const QString jsonFolder = QDir(platform::ReferenceDataFolder()).filePath(QStringLiteral("Localization"));
  // An empty string here makes the benchmark skip its JSON part, so the file is optional.
  const QString json =
      QFileInfo::exists(QDir(jsonFolder).filePath(QStringLiteral("translations.json"))) ? jsonFolder : QString();
  // Must be read before the benchmark starts, because its first step already selects another
  // language.
  const QString remembered = bench.CurrentLanguage();
  // The namespace is spelled out because the member OutputFolder hides the function of the same
  // name inside this class.
  const QString folder = OutputFolder.isEmpty() ? devtools::OutputFolder(QStringLiteral("l10n")) : OutputFolder;
  const QString file = QDir(folder).filePath(
      QStringLiteral("l10n-bench-%1-%2.csv")
          .arg(bench.EngineName().contains(QLatin1String("TMS")) ? QStringLiteral("tms") : QStringLiteral("old"),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
  try {
    TBusyCursor busy;
    RunL10nBenchmark(bench, file, languageFolder, languages, runs, json);
  } catch (...) {
    // Restores the language and passes the exception on unchanged. An empty remembered language
    // means there is nothing to go back to.
    if (!remembered.isEmpty()) bench.SelectLanguage(remembered);
    throw;
  }
  if (!remembered.isEmpty()) bench.SelectLanguage(remembered);
  Inform(QStringLiteral("Benchmark finished.\n\n") + file, TMsgDlgType::mtInformation);
}

// ---- registration

void RegisterL10nBenchmarkDevTool(QMenu* aParent) { new TL10nBenchmarkDevTool(aParent->parent(), aParent); }

// The new object is not kept here: its QObject parent, the menu's own parent, deletes it. The menu
// therefore needs a parent for the tool to be cleaned up.
void RegisterOverviewBenchmarkDevTools(QMenu* aParent, std::function<TGlyphListView*()> aActiveGlyphListView,
                                       TOverviewEnvironment aEnvironment) {
  new TOverviewBenchmarkDevTools(aParent->parent(), aParent, std::move(aActiveGlyphListView), std::move(aEnvironment));
}

void RegisterShapingTestDevTools(QMenu* aParent) { new TShapingTestDevTools(aParent->parent(), aParent); }

}  // namespace qm::devtools
