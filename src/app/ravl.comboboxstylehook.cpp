/*
 * Sets a combo box's placeholder text and requests a repaint, ignoring a null box.
 */
#include "app/ravl.comboboxstylehook.h"

#include <QComboBox>

namespace qm {

void SetComboBoxTextHint(QComboBox* aComboBox, const QString& aHint) {
  if (!aComboBox) return;
  aComboBox->setPlaceholderText(aHint);
  aComboBox->update();
}

}  // namespace qm
