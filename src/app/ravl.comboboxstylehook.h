#pragma once
// The grey prompt a combo box shows while nothing is chosen. Qt's combo box
// draws its placeholder text in every style (in the disabled text colour,
// mirrored for right-to-left boxes); this gives it the hint and leaves the
// box with no item chosen when it had none.
#include <QString>

class QComboBox;

namespace qm {

void SetComboBoxTextHint(QComboBox* aComboBox, const QString& aHint);

}  // namespace qm
