// The table list: each row makes the class that takes its own tag, a tag
// has one row, and the write orders place each table once.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "fontdata/fontdata.streams.h"
#include "tables/tablelist.h"

using namespace qm;

TEST(TableList, EachRowMakesATableOfItsTag) {
  QSet<QString> tags;
  for (const TTableRow& row : TableRows()) {
    SCOPED_TRACE(row.Tag);
    const QString tag = QString::fromLatin1(row.Tag);
    EXPECT_EQ(tag.size(), 4);
    EXPECT_FALSE(tags.contains(tag)) << "listed twice";
    tags << tag;
    EXPECT_EQ(FindTableRow(TTag(row.Tag)), &row);
    // A dropped table is never made; the others are, by a class that takes
    // the tag (the modelled ones refuse any other).
    EXPECT_EQ(row.Make == nullptr, row.Read == TTableRead::Dropped);
    if (row.Make) {
      std::unique_ptr<TFontTable> table;
      EXPECT_NO_THROW(table = row.Make(TTag(row.Tag)));
      ASSERT_NE(table, nullptr);
      EXPECT_TRUE(SameTag(table->TableTag(), TTag(row.Tag)));
    }
    // A required table is read; a table the import makes is taken by a
    // step (which one: ImportRows), a dropped one by none.
    EXPECT_TRUE(!row.Required || row.Read != TTableRead::Dropped);
    EXPECT_EQ(row.Make != nullptr, row.Import != TImportStep::None);
    // A row the export writes names what writes it, unless its step copies
    // the document's kept tables; one it does not write names nothing.
    const bool builds = row.Build || row.Metrics;
    if (row.Export == TExportStep::None || row.Export == TExportStep::Hinting) {
      EXPECT_FALSE(row.Create || builds);
    } else {
      EXPECT_TRUE(builds);
    }
    EXPECT_EQ(row.Export == TExportStep::Metrics, row.Metrics && !row.Build);
    // A step that makes its tables has no maker to make them first.
    for (const TExportStep step : {TExportStep::Names, TExportStep::Layout, TExportStep::Style,
                                   TExportStep::Variations, TExportStep::Signature})
      EXPECT_TRUE(row.Export != step || !row.Create);
  }
  EXPECT_EQ(FindTableRow(TTag("zzzz")), nullptr);
  // A short tag is the blank-padded one.
  EXPECT_EQ(FindTableRow(TTag("cvt")), FindTableRow(TTag("cvt ")));
}

TEST(TableList, WriteOrdersPlaceEachTableOnce) {
  for (const bool cff : {false, true}) {
    SCOPED_TRACE(cff ? "CFF" : "TrueType");
    QStringList order = TableWriteOrder(cff);
    EXPECT_EQ(order.removeDuplicates(), 0);
    EXPECT_EQ(order.value(0), QStringLiteral("head"));
    for (const QString& tag : order) EXPECT_NE(FindTableRow(TTag(tag.toLatin1().constData())), nullptr) << tag.toStdString();
    // Each flavour orders its own outline tables only.
    EXPECT_EQ(order.contains(QStringLiteral("glyf")), !cff);
    EXPECT_EQ(order.contains(QStringLiteral("CFF ")), cff);
  }
}

TEST(TableList, RequiredTablesAreCheckedInTheImportOrder) {
  QStringList tags;
  for (const TTableRow* row : RequiredTableRows()) tags << QString::fromLatin1(row->Tag);
  EXPECT_EQ(tags, QStringList({"head", "maxp", "hhea", "hmtx"}));
}
