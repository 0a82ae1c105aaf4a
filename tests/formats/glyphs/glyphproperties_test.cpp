// The glyph property table: rows, columns, ordering and enclosure of the flat
// list, the condensed code-point ranges, and the delivery to the clipboard
// or a file with a byte-order mark that Python's csv module reads back.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "formats/glyphs/glyphproperties.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.numbers.h"
#include "glyphstestsupport.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// Each point is x, y and an on-curve flag. The x values run from 10 to 590, so a 600 wide glyph
// has a left bearing of 10 and a right bearing of 600 - 590 = 10, the numbers expected in the LSB
// and RSB columns.
const std::vector<std::vector<std::tuple<int, int, bool>>> kTriangle = {{{10, 0, true}, {300, 700, true}, {590, 0, true}}};

// .notdef (no code point), A (U+0041 and U+0061), comma, tab, a private use
// glyph and a glyph whose name holds a double quote; all 600 wide with side
// bearings of 10 but .notdef.
class GlyphProperties : public ::testing::Test {
 protected:
  // The notation is a process-wide setting, so its value is kept here and put back in TearDown;
  // the expected texts need the "$41" form.
  void SetUp() override {
    fNotation = CurrentCodePointNotation.load();
    CurrentCodePointNotation = cpnHexadecimalDollar;
    TMemoryStream stream;
    const QByteArray bytes = qmtest::MiniFont({{".notdef", 500, {}, {}},
                                               {"A", 600, kTriangle, {0x41, 0x61}},
                                               {"comma", 600, kTriangle, {0x2C}},
                                               {"tab", 600, kTriangle, {0x09}},
                                               {"pua", 600, kTriangle, {0xE000}},
                                               {"say\"hi", 600, kTriangle, {0xA2}}});
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end of the stream; the importer has to start at the first
    // byte.
    stream.SetPosition(0);
    TOpenTypeImporter importer(font);
    // Names must arrive as written, since the tests expect "pua" and the name with a double quote
    // unchanged.
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromStream(stream);
    // The tests address glyphs by fixed index, such as 3 for the tab and 4 for the private use
    // glyph.
    ASSERT_EQ(font.Count(), 6);
  }
  void TearDown() override { CurrentCodePointNotation = fNotation; }

  // Runs a new exporter over the whole font, so no rows carry over between calls. The two
  // callbacks replace real Unicode data with simple bounds: a block below 0x80 and a script from
  // 0x41 to 0x7F. The tab and comma therefore have a block but a blank script, and $A2 has
  // neither.
  QString Export(const TExportOptions& aOptions) {
    TGlyphPropertiesExporter exporter(aOptions);
    exporter.OnGetBlockName = [](int32_t c) { return c < 0x80 ? QStringLiteral("Basic Latin") : QString(); };
    exporter.OnGetScriptName = [](int32_t c) { return c >= 0x41 && c < 0x80 ? QStringLiteral("Latin") : QString(); };
    for (int32_t i = 0; i < font.Count(); ++i) exporter.ConsiderGlyph(*font.Items(i));
    exporter.Finish(ui);
    // Copied out because the exporter ends with this call; after an export that raises an error
    // they still hold the previous run's counts.
    rows = exporter.ExportedRowCount();
    codePoints = exporter.ExportedCodePointCount();
    ranges = exporter.RangeCount();
    return exporter.AsText();
  }
  // Walks the enum by ordinal, so a column added to TGlyphColumn joins in and changes the expected
  // header and rows.
  static TGlyphColumns AllColumns() {
    TGlyphColumns columns;
    for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) columns.Include(TGlyphColumn(c));
    return columns;
  }

  TFontContainer font;
  qmtest::TRecordingUIService ui;
  uint8_t fNotation = 1;
  int32_t rows = 0, codePoints = 0, ranges = 0;
};

// The default order is by code point, which puts glyph 3 ($09) first, and a glyph has one row per
// code point, so A appears twice. Without an enclosure nothing is escaped: the comma's character
// stands bare between two delimiters. The tab's character is written as a space.
TEST_F(GlyphProperties, FlatListRowsAndColumns) {
  TExportOptions options;
  options.Columns = AllColumns();
  options.ExcludeUnencoded = true;
  const QString text = Export(options);
  EXPECT_EQ(text,
            QStringLiteral("Glyph index,Code-point,Character,Glyph name,Unicode block,Script,LSB,RSB,AW\r\n"
                           "3,$09, ,tab,Basic Latin,,10,10,600\r\n"
                           "2,$2C,,,comma,Basic Latin,,10,10,600\r\n"
                           "1,$41,A,A,Basic Latin,Latin,10,10,600\r\n"
                           "1,$61,a,A,Basic Latin,Latin,10,10,600\r\n"
                           "5,$A2,\u00a2,say\"hi,,,10,10,600\r\n"
                           "4,$E000,\ue000,pua,,,10,10,600\r\n"));
  // Seven lines are written, but the header does not count as a row.
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(ui.Log.last(), QStringLiteral("text: ") + text);

  // By glyph order, some columns, no header, a glyph without code points,
  // private use left out; the unencoded row has blank code point and character.
  options.Columns = TGlyphColumns{TGlyphColumn::gcGlyphIndex, TGlyphColumn::gcCodePoint, TGlyphColumn::gcCharacter};
  options.Ordering = TExportOrdering::eoByGlyphOrder;
  options.IncludeColumnNames = false;
  options.ExcludeUnencoded = false;
  options.ExcludePUA = true;
  options.Delimiter = QLatin1Char('\t');
  EXPECT_EQ(Export(options), QStringLiteral("0\t \t \r\n1\t$41\tA\r\n1\t$61\ta\r\n2\t$2C\t,\r\n3\t$09\t \r\n5\t$A2\t\u00a2\r\n"));
  // The row without a code point sorts ahead of $09.
  options.Ordering = TExportOrdering::eoByCodePoint;
  EXPECT_TRUE(Export(options).startsWith(QStringLiteral("0\t \t \r\n3\t$09")));
}

// A quote inside a double-quoted field is doubled, so say"hi becomes "say""hi". The comma glyph
// shows why the enclosure matters: its character is the delimiter itself.
TEST_F(GlyphProperties, EnclosuresQuoteEveryField) {
  TExportOptions options;
  options.Columns = TGlyphColumns{TGlyphColumn::gcCharacter, TGlyphColumn::gcGlyphName};
  options.ExcludeUnencoded = true;
  options.IncludeColumnNames = false;
  options.Enclosure = TExportFieldEnclosure::feDoubleQuote;
  const QString text = Export(options);
  EXPECT_TRUE(text.contains(QStringLiteral("\",\",\"comma\"\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"\u00a2\",\"say\"\"hi\"\r\n"))) << text.toStdString();
  options.Enclosure = TExportFieldEnclosure::feSingleQuote;
  options.Delimiter = QLatin1Char(';');
  EXPECT_TRUE(Export(options).contains(QStringLiteral("'A';'A'\r\n'a';'A'\r\n")));
}

TEST_F(GlyphProperties, CodePointsThatAreNoCharacterGiveAnEmptyField) {
  font.BeginUpdate();
  // 0xD800 is a surrogate and stands for no character by itself. The code point is still listed,
  // but its character field is empty, unlike the blank of an unencoded row.
  font.AddCharacter(0xD800, 4);
  font.EndUpdate(true);
  TExportOptions options;
  options.Columns = TGlyphColumns{TGlyphColumn::gcCodePoint, TGlyphColumn::gcCharacter, TGlyphColumn::gcGlyphName};
  options.IncludeColumnNames = false;
  options.ExcludeUnencoded = true;
  EXPECT_TRUE(Export(options).contains(QStringLiteral("$D800,,pua\r\n")));
}

TEST_F(GlyphProperties, CondensedRanges) {
  font.BeginUpdate();
  // Comma, A and a already belong to glyphs 2 and 1; skipping them leaves one glyph per code
  // point, so the count taken below starts without duplicates.
  for (int c = 0x20; c <= 0x7E; ++c)
    if (c != 0x2C && c != 0x41 && c != 0x61) font.AddCharacter(c, 0);
  // 0xA1 is left out, so $A0 stands alone, while 0xA2 from the fixture's last glyph joins 0xA3 to
  // 0xA5.
  for (int c : {0xA0, 0xA3, 0xA4, 0xA5}) font.AddCharacter(c, 0);
  font.EndUpdate(true);
  TExportOptions options;
  options.FormatKind = TExportFormat::efCondensedRanges;
  options.ExcludePUA = true;
  // The tab and the private use code point are left out; A's two code points
  // and comma join the run.
  font.BeginUpdate();
  font.Items(3)->ClearCodePoints();
  font.EndUpdate(true);
  EXPECT_EQ(Export(options), QStringLiteral("$20\u2013$7E, $A0, $A2\u2013$A5"));
  EXPECT_EQ(ranges, 3);
  // The same code point in two glyphs is listed once and counted twice.
  font.BeginUpdate();
  font.AddCharacter(0x41, 2);
  font.EndUpdate(true);
  // Export overwrites codePoints, so the earlier count has to be saved first.
  const int32_t before = codePoints;
  EXPECT_EQ(Export(options), QStringLiteral("$20\u2013$7E, $A0, $A2\u2013$A5"));
  EXPECT_EQ(codePoints, before + 1);
  CurrentCodePointNotation = cpnDecimal;
  EXPECT_EQ(Export(options), QStringLiteral("32\u2013126, 160, 162\u2013165"));
  // Nothing collected: empty text, also on the clipboard.
  TGlyphPropertiesExporter empty(options);
  // Finish without any glyph considered still has to deliver its empty text.
  empty.Finish(ui);
  EXPECT_EQ(empty.AsText(), QString());
  EXPECT_EQ(ui.Log.last(), QStringLiteral("text: "));
}

TEST_F(GlyphProperties, FilesHaveAByteOrderMarkAndReadBackInPythonsCsv) {
  TExportOptions options;
  options.Columns = TGlyphColumns{TGlyphColumn::gcGlyphIndex, TGlyphColumn::gcCharacter, TGlyphColumn::gcGlyphName};
  options.FileFormat = TExportFileFormat::ffFile;
  options.ExcludeUnencoded = true;
  EXPECT_EQ(qmtest::ErrorOf([&] { Export(options); }), QStringLiteral("OutputPath is required for file export."));
  options.OutputPath = qmtest::TestOutputPath(QStringLiteral("properties.csv"));
  // Removes the output of an earlier run, so the bytes read below can come from this export alone.
  QFile::remove(options.OutputPath);
  options.Enclosure = TExportFieldEnclosure::feDoubleQuote;
  const QString text = Export(options);
  const QByteArray bytes = qmtest::ReadFile(options.OutputPath);
  // The mark takes three bytes in UTF-8, which is why the comparison with the text begins at byte
  // 3.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(bytes.mid(3), text.toUtf8());
  QProcess python;
  // The utf-8-sig codec drops the mark, which would otherwise stick to "Glyph index", and
  // newline='' leaves the \r\n row ends to the csv module. Joining with "|" shows the field
  // borders after unquoting.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys\nfor row in csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                               "newline='')): print('|'.join(row))"),
               options.OutputPath});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
            QStringLiteral("Glyph index|Character|Glyph name\n3| |tab\n2|,|comma\n1|A|A\n1|a|A\n5|\u00a2|say\"hi\n4|\ue000|pua\n"));
}

}  // namespace
