/*
 * Ties each additional metric to its tag and its field through one table indexed by the
 * enumeration's ordinal, which serves both field access and the conversion between sets and text.
 */
#include "document/additionalmetrics.h"

#include <QStringList>

#include <iterator>

#include "variations/variations.layers.h"

namespace qm {

namespace {

struct TField {
  const char* Tag;
  int32_t TVariationMetrics::*Value;
};

// In the enumeration's order.
constexpr TField kFields[] = {
    {"sbxs", &TVariationMetrics::SubscriptXSize},     {"sbys", &TVariationMetrics::SubscriptYSize},
    {"sbxo", &TVariationMetrics::SubscriptXOffset},   {"sbyo", &TVariationMetrics::SubscriptYOffset},
    {"spxs", &TVariationMetrics::SuperscriptXSize},   {"spys", &TVariationMetrics::SuperscriptYSize},
    {"spxo", &TVariationMetrics::SuperscriptXOffset}, {"spyo", &TVariationMetrics::SuperscriptYOffset},
    {"strs", &TVariationMetrics::StrikeoutSize},      {"stro", &TVariationMetrics::StrikeoutPosition},
    {"unds", &TVariationMetrics::UnderlineThickness}, {"undo", &TVariationMetrics::UnderlinePosition},
};
// Checks the number of rows only: two rows swapped would still compile, and then give a metric
// another's field and tag.
static_assert(std::size(kFields) == size_t(EnumCount<TAdditionalMetric>));

}  // namespace

int32_t& AdditionalMetricField(TVariationMetrics& aMetrics, TAdditionalMetric aMetric) {
  return aMetrics.*kFields[Ord(aMetric)].Value;
}

QString AdditionalMetricsText(TAdditionalMetrics aMetrics) {
  QStringList tags;
  for (const TAdditionalMetric metric : aMetrics) tags << QLatin1String(kFields[Ord(metric)].Tag);
  return tags.join(QLatin1Char(' '));
}

// Matching is exact and case-sensitive, and since the result is a set, order and repeats don't
// matter: "undo sbxs undo" yields two members and goes back to text as "sbxs undo".
TAdditionalMetrics AdditionalMetricsFromText(const QString& aText) {
  TAdditionalMetrics result;
  for (const QString& word : aText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    for (int i = 0; i < EnumCount<TAdditionalMetric>; ++i)
      if (word == QLatin1String(kFields[i].Tag)) result.Include(TAdditionalMetric(i));
  return result;
}

}  // namespace qm
