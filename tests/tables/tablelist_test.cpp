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
    // Only the variation step writes through the row; a required table is read.
    EXPECT_TRUE(!row.Write || row.Export == TExportStep::Variations);
    EXPECT_TRUE(!row.Required || row.Read != TTableRead::Dropped);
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
