#pragma once
// The main window's placement at start-up: the "Position" value that
// SaveMainFormPosition wrote ("visible,maximized,left,top,width,height"), or
// the default placement when the value is missing, damaged or off-screen.
#include <QString>

class QWidget;

namespace qm {

// aWindowName names the key as SaveMainFormPosition does ("Main Window").
// The stored rectangle is used only when its centre lies in a screen's work
// area; aSetShowCommand also applies the stored maximized state (when
// aAllowMaximized). False, with the default placement, otherwise.
bool RestoreMainWindowPlacement(QWidget* aForm, const QString& aWindowName, bool aAllowMaximized,
                                bool aSetShowCommand);
// 5 % margins and 90 % of the work area of the screen nearest the form's
// top-left corner.
void SetDefaultWindowBounds(QWidget* aForm);

}  // namespace qm
