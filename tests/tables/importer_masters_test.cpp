// The last step of the import: the masters the font leaves unnamed get names
// from its instances, and colours.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

void Append16(QByteArray& aBytes, int aValue) {
  aBytes.append(char((aValue >> 8) & 0xFF));
  aBytes.append(char(aValue & 0xFF));
}

// A format 0 'name' table of Windows English records, ids ascending.
QByteArray NameTable(const std::vector<std::pair<int, QString>>& aNames) {
  QByteArray records, strings;
  for (const auto& [id, text] : aNames) {
    QByteArray utf16;
    for (QChar c : text) Append16(utf16, c.unicode());
    for (int field : {3, 1, 0x409, id, int(utf16.size()), int(strings.size())}) Append16(records, field);
    strings += utf16;
  }
  QByteArray table;
  Append16(table, 0);
  Append16(table, int(aNames.size()));
  Append16(table, 6 + 12 * int(aNames.size()));
  return table + records + strings;
}

TFontMaster* ImportedDefaultMaster(TFontContainer& aFont, std::vector<qmtest::SfntTable> aTables, TImportContext aContext) {
  TMemoryStream stream(qmtest::BuildSfnt(aTables));
  TOpenTypeImporter importer(aFont);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromStream(stream, aContext);
  return aFont.FontMasters().DefaultMaster();
}

}  // namespace

TEST(ImporterMasters, TheDefaultMasterIsNamedAfterTheStyleAndColoured) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({{".notdef", 500, {}, {}}});
  tables.push_back({"name", NameTable({{1, QStringLiteral("Sample")}, {2, QStringLiteral("Bold")},
                                       {17, QStringLiteral("Semibold Wide")}})});
  TFontContainer font;
  TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::Normal);
  ASSERT_TRUE(master);
  EXPECT_EQ(master->Name(), QStringLiteral("Semibold Wide"));
  EXPECT_NE(master->Color(), TAlphaColor(0));
}

TEST(ImporterMasters, ARewrittenWebFontStopsBeforeTheMasters) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({{".notdef", 500, {}, {}}});
  tables.push_back({"name", NameTable({{17, QStringLiteral("Semibold")}})});
  TFontContainer font;
  TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::ForWoffExport);
  ASSERT_TRUE(master);
  EXPECT_EQ(master->Name(), QString());
  EXPECT_EQ(master->Color(), TAlphaColor(0));
}
