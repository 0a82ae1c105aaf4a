/*
 * Renders a set of model changes as text by testing each enum value in ascending order; an empty
 * set gives "{}".
 */
#include "uicommon/mainwindow.calls.h"

#include <QStringList>

namespace qm {

QString ModelChangesText(TModelChanges aChanges) {
  // Indexed by the numeric value of TModelChange, so the order must follow the enum.
  static const char* const kNames[] = {"mcAny",          "mcMenu",          "mcFontProperties",
                                       "mcGlyph",        "mcCoordinates",   "mcMaster",
                                       "mcSelectionMode", "mcGlyphSelection", "mcElementSelection"};
  QStringList names;
  for (int i = 0; i <= static_cast<int>(TModelChange::mcElementSelection); ++i)
    if (aChanges.Contains(static_cast<TModelChange>(i))) names << QString::fromLatin1(kNames[i]);
  return QLatin1Char('{') + names.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace qm
