#include "foundation/gui/forms.buttonrow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "foundation/gui/forms.help.h"

namespace qm {

TDialogButtonRow AddDialogButtonRow(QDialog* aDialog, std::function<int()> aHelpTopic, const QString& aOKName) {
  return AddDialogButtonRowWithHelp(
      aDialog, [topic = std::move(aHelpTopic)] { OpenHelpTopic(topic()); }, aOKName);
}

TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, std::function<void()> aOnHelp, const QString& aOKName) {
  TDialogButtonRow row;
  row.Box = new QDialogButtonBox(aDialog);
  row.OK = row.Box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  row.OK->setObjectName(aOKName);
  row.OK->setDefault(true);
  row.Cancel = row.Box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  row.Cancel->setObjectName(QStringLiteral("btnCancel"));
  row.Help = row.Box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  row.Help->setObjectName(QStringLiteral("btnHelp"));
  QObject::connect(row.Cancel, &QPushButton::clicked, aDialog, &QDialog::reject);
  QObject::connect(row.Help, &QPushButton::clicked, aDialog, [help = std::move(aOnHelp)] { help(); });
  return row;
}

TDialogButtonRow AddDialogButtonRowWithHelp(QDialog* aDialog, const THelpHook* aOwnHook, int aTopic,
                                            const QString& aOKName) {
  return AddDialogButtonRowWithHelp(
      aDialog, [aOwnHook, aTopic] { ShowHelpOrManual(*aOwnHook, aTopic); }, aOKName);
}

}  // namespace qm
