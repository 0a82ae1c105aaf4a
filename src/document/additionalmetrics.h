#pragma once
// The additional metrics of a master (sub- and superscript, strikeout and
// underline), one value per field of its metrics: the values the automatic
// update on export works out, and what says which of them a source stated.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"

namespace qm {

class TVariationMetrics;

enum class TAdditionalMetric : uint8_t {
  amSubscriptXSize,
  amSubscriptYSize,
  amSubscriptXOffset,
  amSubscriptYOffset,
  amSuperscriptXSize,
  amSuperscriptYSize,
  amSuperscriptXOffset,
  amSuperscriptYOffset,
  amStrikeoutSize,
  amStrikeoutPosition,
  amUnderlineThickness,
  amUnderlinePosition
};
QM_ENUM_LAST(TAdditionalMetric, amUnderlinePosition)
using TAdditionalMetrics = TEnumSet<TAdditionalMetric>;

int32_t& AdditionalMetricField(TVariationMetrics& aMetrics, TAdditionalMetric aMetric);

// Their MVAR tags ("sbxs" ... "undo") separated by blanks, in field order,
// and back: other words are passed over.
QString AdditionalMetricsText(TAdditionalMetrics aMetrics);
TAdditionalMetrics AdditionalMetricsFromText(const QString& aText);

}  // namespace qm
