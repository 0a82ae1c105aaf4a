/*
 * Builds every dialog's button row in MakeRow; the public overloads differ in captions, in what
 * Help does and in whether OK is connected. The box is a child of the dialog and so is deleted
 * with it, but the caller still has to place it in a layout.
 */
#include "foundation/gui/forms.buttonrow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "foundation/gui/forms.help.h"

namespace qm {

TDialogButtonRow AddDialogButtonRow(QDialog* aDialog, std::function<int()> aHelpTopic, const QString& aOKName) {
  // The wrapping lambda is never empty, so this row always has a Help button and aHelpTopic must
  // be callable.
  return AddDialogButtonRowWithHelp(
      aDialog, [topic = std::move(aHelpTopic)] { OpenHelpTopic(topic()); }, aOKName);
}

namespace {

// Without aOnHelp the row has no Help button.
TDialogButtonRow MakeRow(QDialog* aDialog, const QString& aOKText, const QString& aCancelText, const QString& aOKName,
                         std::function<void()> aOnHelp) {
  TDialogButtonRow row;
  row.Box = new QDialogButtonBox(aDialog);
  row.OK = row.Box->addButton(aOKText, QDialogButtonBox::AcceptRole);
  row.OK->setObjectName(aOKName);
  row.OK->setDefault(true);
  row.Cancel = row.Box->addButton(aCancelText, QDialogButtonBox::RejectRole);
  row.Cancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(row.Cancel, &QPushButton::clicked, aDialog, &QDialog::reject);
  // Without a handler row.Help stays null, so callers test it before use.
  if (aOnHelp) {
    row.Help = row.Box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    row.Help->setObjectName(QStringLiteral("btnHelp"));
    // With the dialog as context object the connection ends when the dialog is destroyed.
    QObject::connect(row.Help, &QPushButton::clicked, aDialog, [help = std::move(aOnHelp)] { help(); });
  }
  return row;
}

}  // namespace

TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, std::function<void()> aOnHelp, const QString& aOKName) {
  return MakeRow(aDialog, QStringLiteral("OK"), QStringLiteral("Cancel"), aOKName, std::move(aOnHelp));
}

TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, const THelpHook* aOwnHook, int aTopic,
                                            const QString& aOKName) {
  // The pointer is dereferenced on the click and must not be null; an empty hook behind it leads
  // to the manual.
  return AddDialogButtonRowWithHelp(
      aDialog, [aOwnHook, aTopic] { ShowHelpOrManual(*aOwnHook, aTopic); }, aOKName);
}

TDialogButtonRow AddDialogButtonRow(QDialog* aDialog, int aHelpTopic) {
  // Stays empty for a topic of 0 or below, which makes MakeRow leave Help out.
  std::function<void()> help;
  if (aHelpTopic > 0) help = [aHelpTopic] { OpenHelpTopic(aHelpTopic); };
  TDialogButtonRow row = MakeRow(aDialog, QStringLiteral("&OK"), QStringLiteral("&Cancel"), QStringLiteral("btnOK"),
                                 std::move(help));
  QObject::connect(row.OK, &QPushButton::clicked, aDialog, &QDialog::accept);
  return row;
}

}  // namespace qm
