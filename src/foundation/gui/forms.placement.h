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
// answers true; otherwise centres the form on the main form's monitor.
bool RestoreFormPosition(QWidget* aForm, const QString& aKey, bool aAllowMaximize);

}  // namespace qm
