#pragma once
// The program's help: one HTML page per topic number in the reference data's
// "Help" folder ("<topic>.html", else "index.html"), opened by the desktop's
// opener.
#include <QString>

#include <functional>

namespace qm {

// The page of the topic; empty when no help is installed.
QString HelpTopicPath(int aTopic);
// Opens the topic's page; tells the user when no help is installed, or when
// no program could open the page (with its path).
void OpenHelpTopic(int aTopic);

// While set, topics go to the hook instead of the desktop (tests).
using THelpHook = std::function<void(int aTopic)>;
void SetHelpHook(THelpHook aHook);

// A dialog's Help button: its own hook when it has one, else the topic's page.
void ShowHelp(const THelpHook& aOwnHook, int aTopic);
// The same for the dialogs whose Help opens the user manual without a hook.
void ShowHelpOrManual(const THelpHook& aOwnHook, int aTopic);

}  // namespace qm
