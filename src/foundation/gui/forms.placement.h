#pragma once
// Window placements kept in the registry: the string value "Position" under
// "Software\Brightvale\Quillmark\16.0\Position\<window name>", written as
// "visible,maximized,left,top,width,height".
#include <QString>

class QWidget;

namespace qm {

QString PositionKeyPath(const QString& aWindowName);

void SaveFormPosition(QWidget* aForm, const QString& aKey, bool aKeepMaximized);
void SaveMainFormPosition(QWidget* aMainForm, const QString& aKey, bool aKeepMaximized);
// Applies a stored placement whose centre lies in a monitor's work area and
// answers true; otherwise centres the form on the main form's monitor. A field
// missing or not a number keeps the form's current value for it.
bool RestoreFormPosition(QWidget* aForm, const QString& aKey, bool aAllowMaximize);
// The main window's: the same reader, but any field that does not read as a
// number makes the whole value unusable, and without a usable value the form
// gets the default bounds (SetDefaultWindowBounds) instead of being centred.
bool RestoreMainFormPosition(QWidget* aMainForm, const QString& aKey, bool aAllowMaximize);
// 5 % margins and 90 % of the work area of the screen nearest the form's
// top-left corner.
void SetDefaultWindowBounds(QWidget* aForm);

}  // namespace qm
