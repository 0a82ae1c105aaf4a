#pragma once
// The OK, Cancel and Help row that ends the program's dialogs.
#include <QString>

#include <functional>

#include "foundation/gui/forms.help.h"

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace qm {

struct TDialogButtonRow {
  QDialogButtonBox* Box = nullptr;
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;
  QPushButton* Help = nullptr;
};

// OK is the default button and is left for the dialog to connect (dialogs
// check their input before they accept); Cancel rejects; Help opens the topic
// aHelpTopic gives at the time it is pressed. aOKName is the OK button's
// object name.
TDialogButtonRow AddDialogButtonRow(QDialog* aDialog, std::function<int()> aHelpTopic,
                                    const QString& aOKName = QStringLiteral("btnOK"));
// The same row for a dialog whose Help does its own work (a test's hook, or
// the manual where no topic exists).
TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, std::function<void()> aOnHelp,
                                            const QString& aOKName = QStringLiteral("btnOK"));
// The same row for a dialog whose Help goes to its own hook, else to the user
// manual (ShowHelpOrManual). The hook is read when Help is pressed, so the
// dialog may set it after the row is made; it must outlive the dialog's row.
TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, const THelpHook* aOwnHook, int aTopic,
                                            const QString& aOKName = QStringLiteral("btnOK"));
// The row of a dialog whose OK closes it at once (what it checks, it checks in
// done): "&OK", the default button, accepts and "&Cancel" rejects, their
// captions with mnemonics; Help ("&Help") only for a topic above 0.
TDialogButtonRow AddDialogButtonRow(QDialog* aDialog, int aHelpTopic = 0);

}  // namespace qm
