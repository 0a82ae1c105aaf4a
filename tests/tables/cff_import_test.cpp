// CFF-flavoured fonts open into the document as fontTools reads them, with
// the Private DICT's hinting values in the font's zones and stems; the 'CFF '
// table written back from the document passes the sanitizer and reads back
// in fontTools as the document's outlines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "geometry/geometry.composites.h"
#include "importtestsupport.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecff.h"

using namespace qm;

namespace {

using qmtest::kPython;
// The trailing slash is needed, since file names are appended to this text as they are.
const QString kCantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/");

// Coordinates are compared as whole thousandths, so 12.5 becomes "12500" and two numbers that
// differ only in how they would print as decimals do not count as a difference.
QString K(double v) { return QString::number(int64_t(std::nearbyint(v * 1000))); }

// The oracle's form of a layer's outline.
QString OutlineText(TFontContainer& aFont, TOutlineBase& aOutline) {
  // Contours and components are gathered apart, so the text lists contours first whatever the
  // order of the elements. Points read "x,y,1" on the curve and "x,y,0" off it, joined by spaces,
  // with "|" between contours.
  QStringList contours, components;
  for (const TOutlineElement* e : aOutline.Elements()) {
    if (const TOutlinePath* path = e->AsPath()) {
      QStringList points;
      for (const TTrueTypePoint* p : path->Contour())
        points << K(p->Coordinate.X) + QLatin1Char(',') + K(p->Coordinate.Y) + (p->OnCurve ? ",1" : ",0");
      contours << points.join(QLatin1Char(' '));
    } else if (const TOutlineComponent* c = e->AsComponent()) {
      const TCompositeMember& m = c->Component();
      // The index is compared with the glyph count in 64 bits before it is narrowed to 32, and one
      // outside the font is written as "?" instead of being looked up.
      const QString name = int64_t(m.GlyphIndexOrg) < aFont.Count() ? aFont.Items(int32_t(m.GlyphIndexOrg))->Name() : QStringLiteral("?");
      // The three texts go in with a single arg call, so a percent sign inside a glyph name is not
      // taken for another placeholder.
      components << QStringLiteral("C:%1,%2,%3").arg(name, K(m.offsetX), K(m.offsetY));
    }
  }
  // An outline without contours is written as "-", so the field is never blank. A glyph made of
  // one component named acute, moved by 10 units, reads "- C:acute,10000,0".
  QString text = contours.isEmpty() ? QStringLiteral("-") : contours.join(QLatin1Char('|'));
  if (!components.isEmpty()) text += QLatin1Char(' ') + components.join(QLatin1Char(' '));
  return text;
}

// Runs the interpreter to its end and answers whether it exited with 0. aError is set only on
// failure, and aOutput may be null when the caller wants just the result.
bool RunPython(const QStringList& aArgs, QStringList* aOutput, QString& aError) {
  if (!QFileInfo::exists(kPython)) {
    aError = QStringLiteral("no python3");
    return false;
  }
  QProcess process;
  process.start(kPython, aArgs);
  // The wait ends after 300000 ms, five minutes, and a script that takes longer counts as failed.
  // A process that could not start fails here too, as there is nothing to wait for.
  if (!process.waitForFinished(300000) || process.exitCode() != 0) {
    aError = QString::fromUtf8(process.readAllStandardError());
    return false;
  }
  // Blank lines are dropped, so a caller's index into the output counts only lines that have text.
  if (aOutput)
    *aOutput = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return true;
}

// A script that fails is reported here without stopping the test, and the list comes back empty.
// CompareWithOracle counts a list of fewer than two lines as a difference, so a silent oracle
// cannot pass for agreement.
QStringList CFFOracle(const QString& aFont) {
  QStringList lines;
  QString error;
  if (!RunPython({qmtest::FixturePath(QStringLiteral("cff/cff_oracle.py")), aFont}, &lines, error))
    ADD_FAILURE() << "oracle: " << error.toStdString();
  return lines;
}

// Answers the number of differences; the first few are reported.
int CompareWithOracle(TFontContainer& aFont, const QStringList& aOracle, const QString& aWhat) {
  int differences = 0;
  // Counting goes on after the sixth report, so the answer is the full number while the log of a
  // badly broken font stays short.
  auto differ = [&](const QString& aText) {
    if (++differences <= 6) ADD_FAILURE() << aWhat.toStdString() << ": " << aText.toStdString();
  };
  if (aOracle.size() < 2) differ(QStringLiteral("the oracle printed nothing"));
  for (const QString& line : aOracle) {
    // A line starting with N holds the glyph count. The others hold a tag, glyph index, name and
    // advance, then the outline.
    const QStringList f = line.split(QLatin1Char(' '));
    if (f[0] == QLatin1String("N")) {
      if (aFont.Count() != f[1].toInt()) differ(QStringLiteral("%1 glyphs, fontTools %2").arg(aFont.Count()).arg(f[1]));
      continue;
    }
    const int g = f[1].toInt();
    // A glyph beyond the end of the font cannot be fetched. The mismatch itself is reported from
    // the N line, so nothing is counted here.
    if (g >= aFont.Count()) continue;
    TGlyphContainer* glyph = aFont.Items(g);
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    if (glyph->Name() != f[2]) differ(QStringLiteral("glyph %1 named %2, fontTools %3").arg(g).arg(glyph->Name(), f[2]));
    // Without a layer there is neither an advance nor an outline to read, so this glyph ends with
    // one difference and the loop goes on.
    if (!layer) {
      differ(QStringLiteral("glyph %1 has no layer").arg(g));
      continue;
    }
    if (layer->Metrics().IntValueAW() != f[3].toInt())
      differ(QStringLiteral("glyph %1 advance %2, fontTools %3").arg(g).arg(layer->Metrics().IntValueAW()).arg(f[3]));
    // The outline contains spaces of its own, so the fields from the fifth on are joined again
    // before the comparison.
    const QString expected = f.mid(4).join(QLatin1Char(' '));
    const QString actual = OutlineText(aFont, layer->Outline());
    if (actual != expected) differ(QStringLiteral("glyph %1 outline\n  %2\n  fontTools %3").arg(g).arg(actual.left(300), expected.left(300)));
  }
  return differences;
}

// Glyph names are left as the font has them, since they are compared with the oracle's. The
// importer is handed back so that a caller can ask it about the font, and an import error passes
// through to the caller as an exception.
std::unique_ptr<TOpenTypeImporter> ImportCFF(TFontContainer& aFont, const QString& aPath) {
  auto importer = std::make_unique<TOpenTypeImporter>(aFont);
  importer->FixGlyphNames = TFixGlyphNames::fgnNever;
  importer->ImportFromFile(aPath);
  return importer;
}

// Sorting by name makes the fonts run in the same order each time. If the directory does not exist
// the list is empty, which the caller turns into a skipped test.
QStringList CantarellFonts() {
  QStringList result;
  for (const QString& name : QDir(kCantarell).entryList({QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
    result << kCantarell + name;
  return result;
}

// Answers the first definition with exactly this name, or null, which the caller has to test
// before asking for a value.
TAlignmentMetricDef* ZoneNamed(TAlignmentMetricsFont& aZones, const QString& aName) {
  for (int i = 0; i < aZones.Defs().Count(); ++i)
    if (aZones.Defs().Item(i)->Name == aName) return aZones.Defs().Item(i);
  return nullptr;
}

}  // namespace

TEST(CFFImport, EveryCantarellFontEqualsFontTools) {
  const QStringList fonts = CantarellFonts();
  if (fonts.isEmpty()) GTEST_SKIP() << "fonts-cantarell is not installed";
  for (const QString& path : fonts) {
    TFontContainer font;
    std::unique_ptr<TOpenTypeImporter> importer;
    // A font that is refused is recorded as a failure, and the loop goes on to the remaining
    // fonts. Each font gets a new document, so nothing carries over from the one before.
    try {
      importer = ImportCFF(font, path);
    } catch (const Exception& e) {
      ADD_FAILURE() << path.toStdString() << ": " << e.Message().toStdString();
      continue;
    }
    EXPECT_TRUE(importer->FontWasCFF()) << path.toStdString();
    EXPECT_EQ(CompareWithOracle(font, CFFOracle(path), QFileInfo(path).fileName()), 0);
  }
}

TEST(CFFImport, CantarellRegularHintingValues) {
  const QString path = kCantarell + QStringLiteral("Cantarell-Regular.otf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-cantarell is not installed";
  TFontContainer font;
  ImportCFF(font, path);
  TFontMaster* master = font.FontMasters().DefaultMaster();
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  // A zone's value is its position and a signed overshoot: 482 with 10 covers 482 to 492, and the
  // baseline's 0 with -10 covers -10 to 0. These are the pairs expected again in the exported
  // BlueValues below.
  const struct {
    TAlignmentProxy proxy;
    TAlignmentMetricValue value;
  } builtIns[] = {{TAlignmentProxy::apBaseline, {0, -10}},
                  {TAlignmentProxy::apXHeight, {482, 10}},
                  {TAlignmentProxy::apCapHeight, {694, 10}}};
  for (const auto& b : builtIns) EXPECT_EQ(zones.GetValue(zones.Defs().FindProxy(b.proxy), master), b.value);
  // The two zones that have no proxy in the table above can only be found by their names.
  TAlignmentMetricDef* zone1 = ZoneNamed(zones, QStringLiteral("Zone 1"));
  TAlignmentMetricDef* bottom1 = ZoneNamed(zones, QStringLiteral("Bottom zone 1"));
  ASSERT_TRUE(zone1 && bottom1);
  EXPECT_EQ(zones.GetValue(zone1, master), TAlignmentMetricValue::Make(739, 10));
  EXPECT_EQ(zones.GetValue(bottom1, master), TAlignmentMetricValue::Make(-217, -10));
  // An exact comparison works here because 0.0625 is 1/16, which a double holds without rounding.
  EXPECT_EQ(zones.BlueScale, 0.0625);
  EXPECT_EQ(zones.BlueFuzz, 1);
  EXPECT_EQ(zones.BlueShift, 7);
  double width = 0;
  EXPECT_TRUE(font.Stems().StandardValue(master, TStemOrientation::soHorizontal, width));
  EXPECT_EQ(width, 80);
  EXPECT_TRUE(font.Stems().StandardValue(master, TStemOrientation::soVertical, width));
  EXPECT_EQ(width, 70);

  TAlignmentBlueWarnings warnings;
  // The way back: the zones just read are turned into the two DICT arrays again. The baseline pair
  // -10, 0 leads BlueValues although it lies at the bottom, while the other bottom zone, -217 with
  // -10, becomes -227, -217 in OtherBlues.
  const TAlignmentBlueResult blue = zones.ExportBlueValues(master, &warnings);
  EXPECT_EQ(blue.BlueValues, (QVector<int32_t>{-10, 0, 482, 492, 694, 704, 739, 749}));
  EXPECT_EQ(blue.OtherBlues, (QVector<int32_t>{-227, -217}));
  EXPECT_TRUE(warnings.isEmpty());
}

TEST(CFFImport, CIDKeyedFontTakesTheMostUsedFontDict) {
  const QString path = qmtest::FixturePath(QStringLiteral("cff/cid.otf"));
  TFontContainer font;
  ImportCFF(font, path);
  EXPECT_EQ(CompareWithOracle(font, CFFOracle(path), QStringLiteral("cid.otf")), 0);
  // The fixture's Private DICTs by Font DICT, as fontTools reads them.
  QStringList lines;
  QString error;
  // The script counts the glyphs of each Font DICT and takes the largest count, the lower index
  // winning a tie: with 3, 5 and 5 glyphs for DICTs 0, 1 and 2 it picks 1. It prints that DICT's
  // BlueValues on one line and its StdVW on the next.
  ASSERT_TRUE(RunPython({QStringLiteral("-c"), QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\nfrom collections import Counter\n"
      "top = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0]\n"
      "order = TTFont(sys.argv[1]).getGlyphOrder()\n"
      "fds = Counter(top.FDSelect[i] for i in range(len(order)))\n"
      "best = sorted(fds.items(), key=lambda kv: (-kv[1], kv[0]))[0][0]\n"
      "p = top.FDArray[best].Private\n"
      "print(' '.join(str(v) for v in getattr(p, 'BlueValues', [])))\n"
      "print(getattr(p, 'StdVW', 0))\n"), path}, &lines, error)) << error.toStdString();
  ASSERT_GE(lines.size(), 2);
  QVector<int32_t> expected;
  for (const QString& v : lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) expected << v.toInt();
  TFontMaster* master = font.FontMasters().DefaultMaster();
  // The expected list is compared after a round trip through the document's zones, so both the
  // import and the export have to keep the values.
  EXPECT_EQ(font.AlignmentMetrics().ExportBlueValues(master).BlueValues, expected);
  // The script prints 0 when the DICT has no StdVW, and then there is no standard width to
  // compare.
  if (lines[1].toDouble() != 0) {
    double width = 0;
    EXPECT_TRUE(font.Stems().StandardValue(master, TStemOrientation::soVertical, width));
    EXPECT_EQ(width, lines[1].toDouble());
  }
}

TEST(CFFImport, StemSnapPostNamesAndAccentedEndchar) {
  QTemporaryDir dir;
  // StdHW counts as a stem of its own only if StemSnapH does not list it. With 68 and 68,72 there
  // are two stems; with 70 and 68,72 there are three: 68, 70 and 72.
  struct Case {
    const char* post;
    QStringList privateValues;
    int horizontalStems;
    double standard;
  } cases[] = {
      {"names", {QStringLiteral("StdHW=68"), QStringLiteral("StemSnapH=68,72")}, 2, 68},
      {"none", {QStringLiteral("StdHW=70"), QStringLiteral("StemSnapH=68,72")}, 3, 70},
  };
  for (const Case& c : cases) {
    // The file is named after the case, so the second font does not overwrite the first in the
    // shared directory.
    const QString path = dir.filePath(QStringLiteral("h%1.otf").arg(c.post));
    QString error;
    ASSERT_TRUE(RunPython(QStringList{qmtest::FixturePath(QStringLiteral("cff/make_hinted_cff.py")), path,
                                      QString::fromLatin1(c.post)} + c.privateValues,
                          nullptr, error))
        << error.toStdString();
    TFontContainer font;
    ImportCFF(font, path);
    EXPECT_EQ(CompareWithOracle(font, CFFOracle(path), path), 0);
    TStemsFont& stems = font.Stems();
    EXPECT_EQ(stems.Defs().ByOrientation(TStemOrientation::soHorizontal).size(), c.horizontalStems) << c.post;
    TStemDef* standard = stems.StandardDef(TStemOrientation::soHorizontal);
    // This has to stop the test, as the definition is dereferenced a few lines below.
    ASSERT_TRUE(standard);
    double width = 0;
    EXPECT_TRUE(stems.TryGetValue(standard, font.FontMasters().DefaultMaster(), width));
    EXPECT_EQ(width, c.standard) << c.post;
    EXPECT_EQ(standard->Origin, TStemOrigin::stoImported);
  }
  // Without 'post' the CFF names do not help.
  const QString absent = dir.filePath(QStringLiteral("absent.otf"));
  QString error;
  ASSERT_TRUE(RunPython({qmtest::FixturePath(QStringLiteral("cff/make_hinted_cff.py")), absent,
                         QStringLiteral("absent")},
                        nullptr, error));
  TFontContainer font;
  // The line after the import is reached only if nothing was thrown, so reaching it is the
  // failure.
  try {
    ImportCFF(font, absent);
    ADD_FAILURE() << "a CFF font without post opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The font is not valid, as maxp, CFF, CFF2, post and/ or hmtx table(s) "
                                          "are missing! (missing: post)"));
  }
}

// The tables decide what the outlines are: a CFF font whose sfnt version
// says 1.0 (or anything but "OTTO") opens as fontTools reads it, with a
// warning; refused, it is refused for what it lacks.
TEST(CFFImport, TheTablesNotTheSfntVersionDecideTheOutlines) {
  const QString path = qmtest::FixturePath(QStringLiteral("cff/small.otf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is taken apart once and put together again for each case with only the version
  // changed, so one oracle run on the untouched file serves all three.
  const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  const QStringList oracle = CFFOracle(path);
  // The warning prints the version as two 16-bit halves in decimal: 0x74727565 gives 0x7472 =
  // 29810 and 0x7565 = 30053. A null text stands for a version that must raise no warning at all.
  struct Case {
    uint32_t Version;
    const char* Warning;
  } cases[] = {{0x00010000, "The sfnt version 1.0 does not name CFF outlines; the CFF table is read."},
               {0x74727565, "The sfnt version 29810.30053 does not name CFF outlines; the CFF table is read."},
               {0x4F54544F, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    // Created anew for each case and before the import, so the warnings checked below belong to
    // this case alone.
    qmtest::CollectedWarnings warnings;
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(qmtest::BuildSfnt(tables, c.Version));
    importer.ImportFromStream(stream);
    EXPECT_TRUE(importer.FontWasCFF());
    // After the import the importer reports the version for CFF outlines, whatever number the
    // stream carried.
    EXPECT_EQ(importer.Version().Value(), 0x4F54544F);
    EXPECT_EQ(CompareWithOracle(font, oracle, path), 0);
    if (c.Warning) {
      EXPECT_TRUE(warnings.Contains(QString::fromLatin1(c.Warning))) << warnings.List().join('\n').toStdString();
    } else {
      EXPECT_TRUE(warnings.List().isEmpty()) << warnings.List().join('\n').toStdString();
    }
  }
  std::vector<qmtest::SfntTable> withoutPost = tables;
  std::erase_if(withoutPost, [](const qmtest::SfntTable& t) { return t.Tag == "post"; });
  TFontContainer font;
  TOpenTypeImporter importer(font);
  // The version says 1.0 here as well. As the message has to end with post as the one missing
  // table, the font must have been judged as CFF and not as one lacking TrueType outline tables.
  TMemoryStream stream(qmtest::BuildSfnt(withoutPost, 0x00010000));
  try {
    importer.ImportFromStream(stream);
    ADD_FAILURE() << "a CFF font without post opened";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(missing: post)"))) << e.Message().toStdString();
  }
}

// Damaged 'CFF ' tables end in an error or in glyphs left empty with a
// warning, never in a crash or a hang.
TEST(CFFImport, DamagedTablesFailCleanly) {
  for (const char* fixture : {"cff/small.otf", "cff/cid.otf"}) {
    QFile file(qmtest::FixturePath(QString::fromLatin1(fixture)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
    QByteArray cff;
    for (const auto& t : tables)
      if (t.Tag == "CFF ") cff = t.Data;
    ASSERT_FALSE(cff.isEmpty());
    QVector<QByteArray> damaged;
    // The cuts run from an empty table, through ones inside the header and the first structures,
    // to one that lacks only its last byte.
    for (int cut : {0, 3, 4, 9, 30, int(cff.size()) / 3, int(cff.size()) / 2, int(cff.size()) - 1})
      damaged << cff.left(cut);
    // Damage starts after the four header bytes and is spread over the table in about 97 steps. At
    // 5000 bytes the step is 51, which gives 98 places and, with three values at each, 294 damaged
    // tables. A table shorter than 97 bytes is stepped through byte by byte.
    for (int i = 4; i < cff.size(); i += std::max(1, int(cff.size()) / 97))
      for (char value : {char(0xFF), char(0x00), char(0x1C)}) {
        QByteArray bytes = cff;
        bytes[i] = value;
        damaged << bytes;
      }
    int failed = 0;
    for (const QByteArray& bytes : damaged) {
      // Only the CFF table is exchanged and the rest of the font stays as it was, so a failure
      // comes from the damaged bytes.
      std::vector<qmtest::SfntTable> copy = tables;
      for (auto& t : copy)
        if (t.Tag == "CFF ") t.Data = bytes;
      TFontContainer font;
      TOpenTypeImporter importer(font);
      importer.FixGlyphNames = TFixGlyphNames::fgnNever;
      TMemoryStream stream(qmtest::BuildSfnt(copy, 0x4F54544F));
      // Either outcome is accepted, because a changed byte may do no harm or may already have had
      // that value. An error must be of this exception type and carry a message.
      try {
        importer.ImportFromStream(stream);
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().isEmpty());
        ++failed;
      }
    }
    EXPECT_GT(failed, 0) << fixture;  // the truncations at least are refused
  }
}

// The charstrings of a font share one budget, whatever each glyph spends
// within its own: the import stops at the glyph that passes it, with an
// error naming that glyph, where a glyph's own failure leaves only it empty.
TEST(CFFImport, TheFontsCharstringsShareOneBudget) {
  QFile file(qmtest::FixturePath(QStringLiteral("cff/small.otf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray font = file.readAll();
  TTableCFF table("CFF ");
  for (const auto& t : qmtest::ReadSfntTables(font))
    if (t.Tag == "CFF ") {
      TMemoryStream stream(t.Data);
      table.LoadFromStream(stream);
    }
  ASSERT_NE(table.FirstFont(), nullptr);
  // What the glyphs spend, added up glyph after glyph.
  TCFFFontBudget total;
  // Running totals: entry g holds the operations and points spent by glyphs 0 to g together.
  std::vector<std::pair<int64_t, int64_t>> after;
  for (int g = 0; g < table.GetGlyphCount(); ++g) {
    // The same budget object goes to each glyph, which is what makes its counters add up. The
    // outline itself is not needed.
    table.FirstFont()->GetGlyphOutline(g, &total);
    after.emplace_back(total.Operations, total.Points);
  }
  // The last glyph that spends both.
  int k = int(after.size()) - 1;
  while (k > 0 && (after[k].first == after[k - 1].first || after[k].second == after[k - 1].second)) --k;
  // Glyph k must have one before it, as the point limit below is taken from entry k - 1.
  ASSERT_GT(k, 0);
  const int last = int(after.size()) - 1;
  // Limits equal to the full totals are enough, so a budget may be used up to its last unit. The
  // empty string means that there was no error.
  EXPECT_EQ(qmtest::ImportUnderCharStringBudget(font, after[last].first, after[last].second), QString());
  // If the operations stand at 90 after glyph k - 1 and 100 after k, a limit of 99 lasts through k
  // - 1 and breaks at k. The point limit stays at its full total, so only the operations can run
  // out.
  EXPECT_EQ(qmtest::ImportUnderCharStringBudget(font, after[k].first - 1, after[last].second),
            QStringLiteral("Charstring operation budget of %1 for the font spent at glyph %2")
                .arg(after[k].first - 1)
                .arg(k));
  // Here the points may reach just what the glyphs before k spend, so the first point that k adds
  // is one too many.
  EXPECT_EQ(
      qmtest::ImportUnderCharStringBudget(font, after[last].first, after[k - 1].second),
      QStringLiteral("Charstring point budget of %1 for the font spent at glyph %2").arg(after[k - 1].second).arg(k));
  // The defaults leave room for the heaviest real fonts many times over.
  EXPECT_EQ(TCFFFontBudget().OperationLimit, kCFFFontOperationBudget);
}
