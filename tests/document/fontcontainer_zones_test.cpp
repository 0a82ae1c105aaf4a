#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"

using namespace qm;

// The document owns its zones and stems on its own masters and clears them with itself.
TEST(DocumentZonesAndStems, BoundToTheMastersAndClearedWithTheDocument) {
  TFontContainer doc;
  doc.FontMasters().AddDefault();
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  master->Metrics().xHeight = 480;
  EXPECT_EQ(doc.AlignmentMetrics().FontMasters(), &doc.FontMasters());
  EXPECT_EQ(doc.Stems().FontMasters(), &doc.FontMasters());
  TAlignmentMetricDef* x = doc.AlignmentMetrics().Defs().FindProxy(TAlignmentProxy::apXHeight);
  EXPECT_EQ(doc.AlignmentMetrics().GetValue(x, master).Position, 480);
  doc.AlignmentMetrics().BlueScale = 0.0625;
  TStemDef* stem = doc.Stems().Defs().AddNew(TStemOrientation::soVertical, QString());
  doc.Stems().SetValue(stem, master, 80);

  doc.ClearAll();
  EXPECT_FALSE(doc.AlignmentMetrics().HasStoredValues());
  EXPECT_EQ(doc.AlignmentMetrics().BlueScale, TAlignmentMetricsFont::kDefaultBlueScale);
  EXPECT_EQ(doc.Stems().Defs().Count(), 0);
}
