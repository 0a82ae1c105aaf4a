// Marks on their bases after a round trip: a real font's GDEF, GSUB and GPOS
// read and written back pass ots-sanitize, decode to the same lookups and
// shape every base + mark text of its attachment lookups as the unchanged
// font does.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.reader.gdef.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"

using namespace qm;
using tablerwtest::TTableDocument;

namespace {

void LoadGDEF(TTableDocument& aDocument, const QByteArray& aGDEF) {
  TMemoryStream table(aGDEF);
  aDocument.Font.BeginUpdate();
  TGDEFOpenTypeFeatureSetReader(&aDocument.Set()).LoadFromStream(table);
  aDocument.Font.EndUpdate(false);
}

// GSUB and GPOS each from a set of its own; the GPOS set takes the GSUB
// set's mark filtering sets first, so GDEF, written from it, fits both.
QMap<QByteArray, QByteArray> RewriteTables(const QMap<QByteArray, QByteArray>& aTables) {
  const int32_t glyphs = tablerwtest::GlyphCountOf(aTables);
  TTableDocument gsub(glyphs), gpos(glyphs);
  LoadGDEF(gsub, aTables.value("GDEF"));
  LoadGDEF(gpos, aTables.value("GDEF"));
  QMap<QByteArray, QByteArray> written;
  tablerwtest::ReadTable(gsub.Set(), aTables.value("GSUB"), false);
  written.insert("GSUB", gsub.Write());
  for (const TGlyphClass* c : gsub.Set().FilterClasses().List()) {
    std::vector<int> ids;
    for (const TGlyphCore* glyph : c->Glyphs()) ids.push_back(glyph->GlyphIndex());
    gpos.Set().FilterClasses().AddUnique(gpos.ClassOf(ids.size() == 1 ? std::vector<int>{ids[0]} : ids));
  }
  tablerwtest::ReadTable(gpos.Set(), aTables.value("GPOS"), true);
  written.insert("GPOS", gpos.Write());
  written.insert("GDEF", gpos.WriteGDEF());
  return written;
}

}  // namespace

// Noto Sans Devanagari's large mark sets; Noto Serif Tibetan Bold's
// mark-to-base subtable of 1,246 bases by 7 mark classes, whose anchors need
// offsets beyond 16 bits unless the subtable is split.
TEST(MarkShaping, MarksSitWhereTheyDidBeforeTheRoundTrip) {
  const char* const fonts[] = {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                               "/usr/share/fonts/truetype/noto/NotoSerifTibetan-Bold.ttf"};
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString roundtrip = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  const QString combinations = qmtest::FixturePath(QStringLiteral("mark_combinations.py"));
  for (const QString& tool : {python, QStringLiteral("/usr/bin/hb-shape"), QStringLiteral("/usr/bin/ots-sanitize")})
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
  for (const char* name : fonts) {
    const QString font = QString::fromLatin1(name);
    SCOPED_TRACE(name);
    if (!QFileInfo::exists(font)) continue;
    const tablerwtest::TToolRun texts = tablerwtest::RunTool(python, {combinations, font});
    if (texts.ExitCode != 0) GTEST_SKIP() << "fontTools is not available";
    const QStringList lines = texts.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 100);

    const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(font);
    QMap<QByteArray, QByteArray> written;
    ASSERT_NO_THROW(written = RewriteTables(tables));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ttf"));
    QStringList splice{roundtrip, QStringLiteral("splice"), font, copy};
    for (auto it = written.begin(); it != written.end(); ++it)
      splice << QString::fromLatin1(it.key()) + QLatin1Char('=') +
                    tablerwtest::SaveFile(dir.filePath(QString::fromLatin1(it.key()) + QStringLiteral(".bin")),
                                          it.value());
    const tablerwtest::TToolRun spliced = tablerwtest::RunTool(python, splice);
    ASSERT_EQ(spliced.ExitCode, 0) << spliced.Output.toStdString();
    const tablerwtest::TToolRun sanitized =
        tablerwtest::RunTool(QStringLiteral("/usr/bin/ots-sanitize"), {copy, dir.filePath(QStringLiteral("ots.ttf"))});
    EXPECT_EQ(sanitized.ExitCode, 0) << sanitized.Output.toStdString();
    const tablerwtest::TToolRun compared = tablerwtest::RunTool(python, {roundtrip, QStringLiteral("compare"), font, copy});
    EXPECT_EQ(compared.ExitCode, 0) << compared.Output.toStdString();
    const tablerwtest::TToolRun shaped =
        tablerwtest::RunTool(python, QStringList{roundtrip, QStringLiteral("shape"), font, copy} + lines);
    EXPECT_EQ(shaped.ExitCode, 0) << shaped.Output.toStdString();
  }
}

// A base or ligature component without the mark's anchor is written as a
// NULL offset, so the mark stays where the pen left it; an anchor at (0, 0)
// in its place would pull the mark back onto the glyph's origin.
TEST(MarkShaping, MarksWithoutAnAnchorOnTheirBaseStayUnattachedAfterTheRoundTrip) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString hbShape = QStringLiteral("/usr/bin/hb-shape");
  for (const QString& tool : {python, hbShape})
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
  QTemporaryDir dir;
  const QString fixture = dir.filePath(QStringLiteral("nullanchor.ttf"));
  if (tablerwtest::RunTool(python, {qmtest::FixturePath(QStringLiteral("make_null_anchor_fixture.py")), fixture})
          .ExitCode != 0)
    GTEST_SKIP() << "fontTools cannot build the font";
  const struct {
    QString Font;
    const char* Unicodes;
    const char* Expected;
  } cases[] = {
      // Cantarell's A has no anchor of the horn's class in its mark-to-base subtable.
      {QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"), "U+0041,U+031B",
       "[A=0+626|uni031B=0+0]"},
      // The acute after the i meets the ligature's second component, which has none.
      {fixture, "U+0066,U+00ED", "[fi=0+500|acute=0+0]"},
  };
  const QString roundtrip = qmtest::FixturePath(QStringLiteral("otl_roundtrip.py"));
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Font.toStdString());
    if (!QFileInfo::exists(c.Font)) continue;
    const QString shapeArgument = QStringLiteral("--unicodes=") + QLatin1String(c.Unicodes);
    ASSERT_EQ(tablerwtest::RunTool(hbShape, {c.Font, shapeArgument}).Output.trimmed(), QLatin1String(c.Expected))
        << "the input font shapes otherwise";
    QMap<QByteArray, QByteArray> written;
    ASSERT_NO_THROW(written = RewriteTables(tablerwtest::ReadFontTables(c.Font)));
    const QString copy = dir.filePath(QStringLiteral("copy%1.font").arg(++index));
    QStringList splice{roundtrip, QStringLiteral("splice"), c.Font, copy};
    for (auto it = written.begin(); it != written.end(); ++it)
      splice << QString::fromLatin1(it.key()) + QLatin1Char('=') +
                    tablerwtest::SaveFile(dir.filePath(QStringLiteral("%1-%2.bin").arg(index).arg(
                                              QString::fromLatin1(it.key()))),
                                          it.value());
    const tablerwtest::TToolRun spliced = tablerwtest::RunTool(python, splice);
    ASSERT_EQ(spliced.ExitCode, 0) << spliced.Output.toStdString();
    EXPECT_EQ(tablerwtest::RunTool(hbShape, {copy, shapeArgument}).Output.trimmed(), QLatin1String(c.Expected));
  }
}
