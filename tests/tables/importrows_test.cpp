// The import runs from the table rows: every table whose row names an import
// step is taken by that step, and no step takes another's table. Between
// them the fonts here hold a table of every row with an import step, so a
// new row is tried too.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <initializer_list>
#include <tuple>
#include <vector>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tablelist.h"

using namespace qm;

namespace {

QByteArray BigEndian16(std::initializer_list<int> aValues) {
  QByteArray bytes;
  for (const int v : aValues) bytes.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
  return bytes;
}

// A small TrueType font with the tables no fixture has: a legacy kern table
// of one pair and a VOLT source.
QByteArray KernAndVoltFont() {
  const std::vector<std::tuple<int, int, bool>> square = {{50, 0, true}, {50, 700, true}, {450, 700, true}, {450, 0, true}};
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables(
      {{".notdef", 500, {square}, {}}, {"A", 600, {square}, {0x41}}, {"V", 600, {square}, {0x56}}});
  // Version 0 with one horizontal format 0 subtable: A V -80.
  const QByteArray kern = BigEndian16({0, 1, 0, 20, 0x0001, 1, 6, 0, 0, 1, 2, -80});
  tables.push_back({"kern", kern});
  tables.push_back({"TSIV", QByteArray("END\n")});
  return qmtest::BuildSfnt(tables);
}

}  // namespace

TEST(ImportRows, EachTableIsTakenByTheStepItsRowNames) {
  const struct {
    const char* Name;
    QByteArray Font;
  } cases[] = {
      {"tablerows/tablerows.ttf", qmtest::ReadFile(qmtest::FixturePath(QStringLiteral("tablerows/tablerows.ttf")))},
      {"cffexport/vertical2.otf", qmtest::ReadFile(qmtest::FixturePath(QStringLiteral("cffexport/vertical2.otf")))},
      {"cff/small.otf", qmtest::ReadFile(qmtest::FixturePath(QStringLiteral("cff/small.otf")))},
      {"gdef/classes.ttf", qmtest::ReadFile(qmtest::FixturePath(QStringLiteral("gdef/classes.ttf")))},
      {"kern and TSIV", KernAndVoltFont()},
  };
  QSet<const TTableRow*> tried;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(c.Font.isEmpty());
    const QStringList tags = qmtest::TableTags(c.Font);
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(c.Font);
    ASSERT_NO_THROW(importer.ImportFromStream(stream));

    QStringList expected;
    for (const QString& tag : tags) {
      const TTableRow* row = FindTableRow(TTag(tag.toLatin1().constData()));
      if (!row || row->Import == TImportStep::None) continue;
      tried.insert(row);
      // A TrueType font's masters take their metrics with the glyph variations.
      if (row->Import == TImportStep::MasterMetrics && !tags.contains(QStringLiteral("CFF2"))) continue;
      expected << tag;
    }
    QStringList taken;
    for (const TTakenTable& t : importer.TakenTables()) {
      taken << QString::fromLatin1(t.Row->Tag);
      EXPECT_EQ(t.Step, t.Row->Import) << t.Row->Tag;
    }
    expected.sort();
    taken.sort();
    EXPECT_EQ(taken, expected);
  }
  for (const TTableRow& row : TableRows())
    EXPECT_TRUE(row.Import == TImportStep::None || tried.contains(&row))
        << row.Tag << ": no font here has this table; give one of them the table";
}
