#pragma once
// Message dialogs whose button captions follow the user-interface language.
#include <QString>

#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

// OK when in the set, else Yes when in the set, else Retry.
TMsgDlgBtn DefaultDialogButton(TMsgDlgButtons aButtons);

TModalResult LocalizedMessageDlg(const QString& aMessage, TMsgDlgType aType, TMsgDlgButtons aButtons,
                                 int aHelpContext);
TModalResult LocalizedErrorDlg(const QString& aMessage);

}  // namespace qm
