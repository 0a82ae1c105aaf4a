#pragma once
// The translatable texts of stems and their display routines, for the stem
// dialog and the panels.
#include <QString>

#include "foundation/utils.format.h"
#include "metrics/stems.core.h"

namespace qm {

// The current language's text of a "Stems." key, else its English default.
QString StemsText(const QString& aKey);

QString StemOrientationText(TStemOrientation aOrientation);
// Its name, else its orientation text (without the word "stem").
QString StemDefinitionText(const TStemDef& aDef);
QString StemScopeText(const TGlyphScope& aScope);
// "0.##": at most two decimals, no trailing zeros; in the user's format
// settings, or in the given ones.
QString StemWidthText(double aWidth);
QString StemWidthText(double aWidth, const TFormatSettings& aSettings);

}  // namespace qm
