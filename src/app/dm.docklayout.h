#pragma once
// Keeping docked panels' floating windows on screen: a layout just loaded may
// place them on a monitor that is gone or give them an absurd size, and a
// panel dragged nearly off the screen is brought back before it is shown.
// The rectangle routines are pure; the widget forms apply them to windows.
#include <QList>
#include <QRect>

class QWidget;

namespace qm {

// A floating site of a loaded layout (index from 0 in the manager's order):
// wider or higher than 20000 pixels it becomes 200 x 200; when the middle of
// its top edge or its centre lies outside the work area of the monitor
// nearest its centre, it moves, keeping its size, to that monitor's top left
// plus index x (width / 20, height / 20).
QRect RepairFloatingRect(const QRect& aRect, int aIndex, const QList<QRect>& aWorkAreas);

// A floating panel's window: its top within the work area (at most its
// bottom - m), and at least 2m of its width on the screen, m = 32 x ppi / 96.
QRect KeepRectOnScreen(const QRect& aRect, const QRect& aWorkArea, int aPPI);

// The forms for floating windows: their frames on the screens there are.
void RepairDockLayout(const QList<QWidget*>& aFloatingSites);
void KeepFloatingPanelOnScreen(QWidget* aFloatingWindow);

// Of the areas, the one nearest to a point (containing it, else the closest).
QRect NearestArea(const QList<QRect>& aAreas, const QPoint& aPoint);

}  // namespace qm
