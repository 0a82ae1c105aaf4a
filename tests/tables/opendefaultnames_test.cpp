// What an open costs the default glyph names: the code points of the font's
// glyph names are answered from the names' table, which the first start
// makes (every character's name worked out once) and a later start reads
// back; neither fills the whole list.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

TEST(OpenDefaultNames, AnOpenOfAFewHundredGlyphsFillsNoList) {
  // 733 glyphs, the code points of about 200 of their names asked.
  const QString font = QStringLiteral("/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf");
  if (!QFileInfo::exists(font)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QTemporaryDir cache;
  qmtest::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
  for (const TDefaultNamesTable source : {TDefaultNamesTable::dntMade, TDefaultNamesTable::dntRead}) {
    SCOPED_TRACE(source == TDefaultNamesTable::dntMade ? "first start" : "next start");
    TdmGlobalNon module;
    module.InitFontData();
    TFontContainer document;
    TMemoryStream stream;
    stream.LoadFromFile(font);
    TOpenTypeImporter importer(document);
    importer.ImportFromStream(stream);
    EXPECT_GT(document.Count(), 700);
    EXPECT_FALSE(DefaultGlyphNames->IsFilled());
    const TDefaultNamesReport report = module.DefaultNamesReport();
    EXPECT_EQ(report.Table, source);
    EXPECT_GT(report.NamesAsked, 100);
    if (source == TDefaultNamesTable::dntMade) {
      // Every character once, for the table, and a few alone before it was there.
      EXPECT_GE(report.NamesWorkedOut, UnicodeNames->Count());
      EXPECT_LT(report.NamesWorkedOut, UnicodeNames->Count() + document.Count());
    } else {
      EXPECT_EQ(report.NamesWorkedOut, 0);
    }
  }
}
