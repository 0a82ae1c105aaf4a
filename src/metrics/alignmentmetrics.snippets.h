#pragma once
// The translatable texts of alignment zones and the display functions built
// on them, for the zone dialog, the glyph editor's painter and the panels.
#include <QString>

#include "metrics/alignmentmetrics.core.h"

namespace qm {

// The current language's text of an "AlignmentMetrics." key, else its
// English default.
QString AlignmentMetricsText(const QString& aKey);

QString AlignmentKindDisplayName(TAlignmentMetricKind aKind);
QString AlignmentUsageDisplayName(TAlignmentMetricUsage aUsage);
// Empty for amrNone.
QString AlignmentRoleDisplayName(TAlignmentMetricRole aRole);
// Its name, else the name of its kind.
QString AlignmentMetricDisplayName(const TAlignmentMetricDef& aDef);
// The translated short text of the scope's criteria, joined by " + ".
QString GlyphScopeDisplayText(const TGlyphScope& aScope);

}  // namespace qm
