// What an open costs the default glyph names: the code points of the font's
// glyph names are answered through the names' table, which the first start
// makes (every character's name worked out once) and a later start reads
// back; neither fills the whole list, and the later one works out only the
// names it is asked about.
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
    // The first start works out every character's name once, for the table.
    if (source == TDefaultNamesTable::dntMade)
      EXPECT_GE(report.NamesWorkedOut, UnicodeNames->Count());
    else
      EXPECT_LT(report.NamesWorkedOut, UnicodeNames->Count() / 10);
  }
}
