// The layout writer encodes the lookups whose subtables encode apart on
// several threads: the font it writes is the one a single thread writes.
// Run under the thread checker too, on real fonts with mark, pair, ligature,
// single and alternate lookups.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "exporttestsupport.h"
#include "foundation/applicationsettings.h"
#include "foundation/threading.parallel.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

QByteArray ExportEncoded(TFontContainer& aDoc) {
  TCustomTTFExportOptions options;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  return qmtest::ExportToBytes(aDoc, options);
}

}  // namespace

TEST(LayoutEncoding, LookupsEncodedOnSeveralThreadsWriteTheBytesOfOneThread) {
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads on this machine";
  AppSettings().FontExportForceNotdef = true;
  int fonts = 0;
  for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"}) {
    SCOPED_TRACE(path);
    if (!QFileInfo::exists(QString::fromLatin1(path))) continue;
    ++fonts;
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(QString::fromLatin1(path));
    const QByteArray spread = ExportEncoded(doc);
    // Inside a body every ParallelFor runs inline: one thread does it all.
    QByteArray single;
    ParallelFor(1, 1, [&](int64_t, int64_t) { single = ExportEncoded(doc); });
    ASSERT_FALSE(spread.isEmpty());
    EXPECT_TRUE(spread == single) << "sizes " << spread.size() << " and " << single.size();
    // The threads take the lookups in another order each time.
    EXPECT_TRUE(ExportEncoded(doc) == single);
  }
  if (fonts == 0) GTEST_SKIP() << "no Noto font installed";
}
