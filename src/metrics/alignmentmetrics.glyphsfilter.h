#pragma once
// Zone and stem scopes as the glyph filter expressions of the .glyphs
// source format (script == "latin" AND case == 2), and zone kinds as its
// metric type texts. A filter the scope criteria cannot express becomes an
// external scope holding the filter verbatim, so it is written back
// unchanged.
#include <QString>

#include "metrics/alignmentmetrics.core.h"

namespace qm {

TGlyphScope ScopeFromGlyphsFilter(const QString& aFilter);
QString GlyphsFilterFromScope(const TGlyphScope& aScope);
// False for a type that is no alignment zone ("italic angle").
bool KindFromGlyphsType(const QString& aType, TAlignmentMetricKind& aKind);
// Empty for kinds without a type text.
QString GlyphsTypeFromKind(TAlignmentMetricKind aKind);
// The script name used in filters: "latin", "devanagari" for dev2 and deva.
QString GlyphsScriptName(const QString& aScriptTag);

}  // namespace qm
