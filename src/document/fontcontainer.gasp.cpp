/*
 * Generates the gasp ranges first and only then hands them to each primary master's metrics,
 * because UpdateMetrics reads the generated limits.
 */
#include "document/fontcontainer.gasp.h"

#include "document/fontcontainer.h"

namespace qm {

void UpdateGasp(TFontContainer& aFont) {
  TGaspRanges& ranges = aFont.GaspRanges();
  if (!ranges.IsEmpty()) return;
  ranges.Generate(400);
  TFontMasters& masters = aFont.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (TFontMaster* master = masters.Items(i); master->IsPrimary()) ranges.UpdateMetrics(master->Metrics());
}

}  // namespace qm
