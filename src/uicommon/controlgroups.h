#pragma once
// Switching a whole group of controls at once: a panel and everything in
// it, or every check box inside it.
class QWidget;

namespace qm {

// Sets aControl and every child control below it, one by one, so a child
// that was switched off on its own follows the group again. Labels and
// plain frames keep their own state. A list view also takes the window
// colour when on and the button-face colour when off.
void SetControlsEnabled(QWidget* aControl, bool aEnabled);

// Checks or clears aControl when it is a check box, and every check box
// inside it.
void SetCheckBoxesChecked(QWidget* aControl, bool aChecked);

}  // namespace qm
