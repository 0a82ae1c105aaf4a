// The developer menu, shown only with the developer switch: reports over a
// corpus of fonts, switches for testing and screen recordings.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <cstdlib>

#include "app/devtools.menutools.h"
#include "app/mainform.h"
#include "app/stemscorpusreport.h"
#include "devtools/devtools.common.h"
#include "devtools/devtools.deformcorpus.h"
#include "devtools/devtools.glyphnameroundtrip.h"
#include "devtools/devtools.menus.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.garbagecollector.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"

namespace qm {

// Builds the Developer Tools menu in one pass and holds the handlers behind its entries. A local
// helper creates each top-level entry here from a name, a caption and a callable, and an entry
// given no callable stays disabled. The handlers run later, on a click, and read the form's state
// at that moment. The three reports take the same path: run under a wait cursor, then show either
// the exception's text or the path written. The two corpus reports first check that their list
// file exists and stop with an error box if it doesn't.
QString TMainFormQuillmark::StemsCorpusListFile() {
  return QDir(platform::DataHome()).filePath(QStringLiteral("quillmark/corpus/stems-corpus.txt"));
}

void TMainFormQuillmark::GlyphNameRoundTripReport() {
  QString written;
  try {
    // Scoped to the try block, so it is destroyed before either the error or the success message
    // opens.
    devtools::TBusyCursor busy;
    written = devtools::GlyphNameRoundTripReport();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  LocalizedMessageDlg(QStringLiteral("Glyph name round-trip report written to ") + written, TMsgDlgType::mtInformation,
                      Buttons({TMsgDlgBtn::mbOK}), 0);
}

// Runs only when the list exists; otherwise the message names the path that was looked for, and no
// report is started.
void TMainFormQuillmark::DeformCorpusReport() {
  const QString list = devtools::DeformCorpusListFile();
  if (!QFileInfo::exists(list)) {
    LocalizedMessageDlg(QStringLiteral("Corpus list not found: ") + list, TMsgDlgType::mtError,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
    return;
  }
  QString written;
  try {
    devtools::TBusyCursor busy;
    written = devtools::DeformCorpusReport(list);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  LocalizedMessageDlg(QStringLiteral("Deform corpus report written to ") + written, TMsgDlgType::mtInformation,
                      Buttons({TMsgDlgBtn::mbOK}), 0);
}

void TMainFormQuillmark::CreateDeveloperMenu() {
  fDevMenu = menuBar()->addMenu(QStringLiteral("Developer Tools"));
  fDevMenu->setObjectName(QStringLiteral("miDevTools"));
  // Uses fDevMenu, so the menu must be assigned before the first call. The action is returned so
  // that callers can go on to hide it or make it checkable.
  auto item = [this](const char* aName, const QString& aCaption, std::function<void()> aRun) {
    QAction* action = fDevMenu->addAction(aCaption);
    action->setObjectName(QString::fromLatin1(aName));
    // An empty std::function, passed as {}, tests false here and leaves the entry greyed out. An
    // empty lambda is still a callable and keeps its entry enabled.
    if (aRun)
      connect(action, &QAction::triggered, this, std::move(aRun));
    else
      action->setEnabled(false);  // nothing to do yet
    return action;
  };
  item("miDevToolsScreenshotMacro1", QStringLiteral("Screenshot macro 1"), {});
  item("miDevToolsScreenshotMacro2", QStringLiteral("Screenshot macro 2 (website)"), {});
  item("miDevToolsHideDeveloperMenu", QStringLiteral("Hide Developer Menu"),
       [this] { fDevMenu->menuAction()->setVisible(false); });
  item("miDevToolsVideoMode", QStringLiteral("Video mode"), [this] {
    fDevMenu->menuAction()->setVisible(false);
    // Leaves the maximized or full-screen state first, so that the size set next applies to a
    // normal window. That size excludes the window frame.
    showNormal();
    resize(1920, 1080);
    setWindowTitle(QStringLiteral("Quillmark Professional"));
  });
  // Marks itself; Set Anchors reads it.
  QAction* report = item("miDevToolsSetAnchorsReport", QStringLiteral("Set Anchors report + trace"), [] {});
  // Qt flips the check mark on each click, so the handler has nothing to do; it is there only to
  // keep the entry enabled.
  report->setCheckable(true);
  item("miDevToolsStemsCorpusReport", QStringLiteral("Stems Corpus Report"), [this] {
    const QString list = StemsCorpusListFile();
    if (!QFileInfo::exists(list)) {
      LocalizedMessageDlg(QStringLiteral("Corpus list not found: ") + list, TMsgDlgType::mtError,
                          Buttons({TMsgDlgBtn::mbOK}), 0);
      return;
    }
    QString written;
    // Override cursors form a stack, so this call needs one matching restore on the error path and
    // one on the success path, each before its message opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      written = WriteStemsCorpusReport(list);
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      ShowError(QString::fromUtf8(e.what()));
      return;
    }
    QApplication::restoreOverrideCursor();
    LocalizedMessageDlg(QStringLiteral("Stems corpus report written to ") + written, TMsgDlgType::mtInformation,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
  });
  item("miDevToolsDeformCorpusReport", QStringLiteral("Deform Corpus Report"), [this] { DeformCorpusReport(); });
  item("miDevToolsGlyphNameReport", QStringLiteral("Glyph Name Round-Trip Report"),
       [this] { GlyphNameRoundTripReport(); });
  QMenu* ab = fDevMenu->addMenu(QStringLiteral("A/B Testing"));
  for (const auto& [name, caption] : {std::pair{"miDevToolsABTestingA", "Set variant A"},
                                      std::pair{"miDevToolsABTestingB", "Set variant B"}}) {
    // Added directly because the helper puts its entries into the top-level menu, not this
    // submenu; hence the name and the disabled state are set by hand.
    QAction* action = ab->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(false);
  }
  // Never shown: nothing runs behind them.
  item("miDevToolsFontLog", QStringLiteral("Font Log"), {})->setVisible(false);
  // Works one way: a second click sets the same inactive state again.
  item("miDevToolsDisableGarbageCollector", QStringLiteral("Disable garbage collector"),
       [] { TGarbageCollector::SetActive(false); });
  // Displays font data and changes no size: family, point size, line height in pixels and screen
  // dpi. The point size reads -1 if the font was set in pixels.
  item("miDevToolsIncreaseFontSize", QStringLiteral("Increase Font Size"), [this] {
    const QFontMetrics metrics(font());
    // Falls back to 96 without a screen; the cast drops the fraction, so 120.5 shows as 120.
    const int ppi = screen() ? static_cast<int>(screen()->logicalDotsPerInch()) : 96;
    LocalizedMessageDlg(QStringLiteral("Font %1 %2 %3 %4").arg(font().family()).arg(font().pointSize()).arg(
                            metrics.height()).arg(ppi),
                        TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
  });
  // Sets the state on the actions themselves, so a menu that shows the same action has it enabled
  // too.
  item("miDevToolsEnableAllToolbarIcons", QStringLiteral("Enable All Toolbar Icons"), [this] {
    for (const auto& [name, bar] : fToolBars)
      for (QAction* action : bar->actions()) action->setEnabled(true);
  });
  item("miDevToolsGenerateGlyphNames", QStringLiteral("GN"), {})->setVisible(false);
  item("miDevToolsFontTesterAction", QStringLiteral("Font Tester Action"), {});
  // The callback looks up the active panel on each call and gives null when there is none. The
  // tool set, by contrast, is chosen once, while the menu is built.
  AddDeveloperMenuTools(
      fDevMenu,
      [this]() -> TGlyphListView* {
        TDockPanelFont* panel = ActiveFontPanel();
        return panel ? &panel->Frame().Grid() : nullptr;
      },
      fAllDeveloperTools ? TDeveloperToolSet::dtsAll : TDeveloperToolSet::dtsLocalisationOnly);
  // Ends at once; a modified font is asked about first, so no work is lost unasked.
  item("miDevToolsBoink", QStringLiteral("Boink!"), [this] {
    // With no font panels open this is false, and the program ends without a question.
    const bool modified = std::any_of(fFontPanels.begin(), fFontPanels.end(),
                                      [](TDockPanelFont* aPanel) { return aPanel->Frame().Modified(); });
    // Anything but Yes, including closing the box, keeps the program running.
    if (modified &&
        LocalizedMessageDlg(QStringLiteral("A font has changes that are not saved. Do you want to end the program "
                                           "anyway and lose them?"),
                            TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                            0) != TModalResult::mrYes)
      return;
    // A set fTerminate takes the place of the hard exit. std::_Exit ends the process without
    // running destructors or atexit handlers, so no normal shutdown work happens after it.
    if (fTerminate)
      fTerminate();
    else
      std::_Exit(0);
  });
}

}  // namespace qm
