#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/zonesandstems.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "support/exceptionmessage.h"
#include "support/fontfiles.h"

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

// A program without zone support makes fonts without zones: asking for them
// raises, and a project that holds them fails to load instead of losing them.
TEST(DocumentZonesAndStems, WithoutZoneSupportAProjectWithZonesFailsToLoad) {
  TFontContainer doc;
  doc.Init(false, 0);
  doc.Stems().Defs().AddNew(TStemOrientation::soVertical, QString());
  const QByteArray block = qmtest::FontBlockBytes(doc);

  struct TWithoutZoneSupport {
    TZonesAndStemsFactory saved = InstallZonesAndStemsFactory(nullptr);
    ~TWithoutZoneSupport() { InstallZonesAndStemsFactory(saved); }
  } withoutZoneSupport;
  TFontContainer bare;
  const QString missing = QStringLiteral("No alignment zone and stem support is installed");
  EXPECT_EQ(qmtest::MessageOf([&] { bare.AlignmentMetrics(); }), missing);
  EXPECT_EQ(qmtest::MessageOf([&] { bare.Stems(); }), missing);
  const QString message = qmtest::MessageOf([&] { qmtest::LoadFontBlock(bare, block); });
  EXPECT_TRUE(message.contains(QLatin1String("\"alignment zones\""))) << message.toStdString();
  EXPECT_TRUE(message.contains(missing)) << message.toStdString();
}
