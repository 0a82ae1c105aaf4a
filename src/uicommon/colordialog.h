#pragma once
// The colour dialog every panel and window runs: it starts on a colour and
// shows the custom colours all of them share, kept in the settings, so a
// colour mixed in one window is offered in the next.
#include <QColor>
#include <QList>
#include <QString>

class QColorDialog;

namespace qm {

// The shared custom colours as stored: "#RRGGBB" names separated by commas,
// one per slot of the dialog.
QString CustomColorsToText(const QList<QColor>& aColors);
// Entries that are no colour give an invalid one; at most the dialog's slots.
QList<QColor> CustomColorsFromText(const QString& aText);

// Runs aDialog modally on aColor with the shared custom colours; true with
// the chosen colour in aColor, and the custom colours stored, on OK.
bool ExecuteColorDialog(QColorDialog& aDialog, QColor& aColor);

}  // namespace qm
