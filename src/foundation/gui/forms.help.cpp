/*
 * Finds a help page and opens it, with two levels of override: a dialog's own hook goes first,
 * then the program-wide hook, then the page on disk. ShowHelpOrManual bypasses the program-wide
 * hook and goes straight from the dialog's hook to the manual.
 */
#include "foundation/gui/forms.help.h"

#include <QFileInfo>

#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// A function-local static is constructed on first use, so the hook may be set during static
// initialization too.
THelpHook& Hook() {
  static THelpHook hook;
  return hook;
}

}  // namespace

QString HelpTopicPath(int aTopic) {
  QString path;
  if (TSystemUtils::GetBestSourceDataPath(QStringLiteral("Help"), QString::number(aTopic) + QStringLiteral(".html"),
                                          path))
    return QFileInfo(path).absoluteFilePath();
  // A topic without its own page falls back to the index.
  if (TSystemUtils::GetBestSourceDataPath(QStringLiteral("Help"), QStringLiteral("index.html"), path))
    return QFileInfo(path).absoluteFilePath();
  return QString();
}

void OpenHelpTopic(int aTopic) {
  if (Hook()) {
    Hook()(aTopic);
    return;
  }
  const QString path = HelpTopicPath(aTopic);
  if (path.isEmpty()) {
    LocalizedErrorDlg(SafeFormat(QStringLiteral("The help (topic %d) is not installed."), {aTopic}));
    return;
  }
  // The page is there: what failed is the program that shows it, and the
  // path lets the user open the page some other way.
  if (!TSystemUtils::LaunchFile(path))
    LocalizedErrorDlg(SafeFormat(QStringLiteral("No program could open the help page %s. Open it in a web browser."),
                                 {path}));
}

// An empty function restores the normal page lookup.
void SetHelpHook(THelpHook aHook) { Hook() = std::move(aHook); }

void ShowHelp(const THelpHook& aOwnHook, int aTopic) {
  if (aOwnHook)
    aOwnHook(aTopic);
  else
    OpenHelpTopic(aTopic);
}

void ShowHelpOrManual(const THelpHook& aOwnHook, int aTopic) {
  if (aOwnHook)
    aOwnHook(aTopic);
  else
    TSystemUtils::OpenUserManualPDF();
}

}  // namespace qm
