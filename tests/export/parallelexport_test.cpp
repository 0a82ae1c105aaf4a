#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/threading.parallel.h"
#include "tables/opentypeimporter.h"

using namespace qm;

// An export spreads its per-glyph steps over the worker threads; the font it
// writes is the one written when every step runs in turn on one thread (an
// export made inside a parallel body runs its own parallel steps inline).
// Real fonts give the steps simple glyphs, composites, nested and scaled
// members and empty glyphs side by side.
TEST(ParallelExport, WritesTheBytesOfAnExportMadeOnOneThread) {
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads";
  AppSettings().FontExportForceNotdef = true;
  int exported = 0;
  for (const char* file : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    const QString path = QString::fromLatin1(file);
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(file);
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(path);
    TCustomTTFExportOptions options;
    const QByteArray spread = qmtest::ExportToBytes(doc, options);
    QByteArray inTurn;
    ParallelFor(2, 1, [&](int64_t aBegin, int64_t) {
      if (aBegin == 0) inTurn = qmtest::ExportToBytes(doc, options);
    });
    ASSERT_FALSE(spread.isEmpty());
    EXPECT_EQ(spread.size(), inTurn.size());
    EXPECT_TRUE(spread == inTurn);
    // The kept workers write the same font again.
    EXPECT_TRUE(qmtest::ExportToBytes(doc, options) == spread);
    ++exported;
  }
  if (exported == 0) GTEST_SKIP() << "no font installed";
}
