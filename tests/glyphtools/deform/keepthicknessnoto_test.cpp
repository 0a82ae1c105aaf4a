// NotoSans "n", "H" and "o" scaled to 70 % of their width: kept thick, their
// vertical stems win back at least half of what the plain scale takes from
// them. fontTools measures the exported fonts against the source.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "glyphtools/deform/deformoutline.h"
#include "glyphtools/deform/keepthicknessscale.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

namespace qm::deform {
namespace {

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* const kGlyphs[] = {"n", "H", "o"};

class KeepThicknessNoto : public qmtest::FontDataSuite {
 protected:
  // Created before the test body and released in TearDown, so it spans every import, scale and
  // export of one test.
  void SetUp() override { settings = std::make_unique<qmtest::TFreshUserSettings>(); }
  void TearDown() override { settings.reset(); }

  // The font with the glyphs scaled, exported to aName; its path.
  QString Scaled(bool aKeep, const QString& aName, TKeepThicknessReport& aReport) {
    // Each call imports the font anew, so the plain and the kept export both start from the
    // unscaled source.
    TFontContainer doc;
    qmtest::ImportWithSourceNames(doc, QString::fromLatin1(kNoto));
    for (const char* name : kGlyphs) {
      const int index = doc.GlyphIndexByName(QString::fromLatin1(name));
      // ASSERT_ macros need a function returning void. Here a missing glyph is recorded as a
      // failure and skipped, and the export still runs.
      EXPECT_GE(index, 0) << name;
      if (index < 0) continue;
      TGlyphLayerMaster* layer = doc.Items(index)->Layers().DefaultMaster();
      if (aKeep) {
        // Each glyph goes in as a single layer with its own call, about the reference point (0,
        // 0): 70 % across, 100 % up, thickness kept in full.
        EXPECT_TRUE(ScaleKeepingThickness(doc, {{&layer->Outline(), layer->BaseLayer(), {0, 0}}}, 70, 100, 100,
                                          &aReport))
            << name;
      } else {
        // The deform glyph is a copy of the outline. The conversion also collects the contours it
        // came from, so that the scaled points can be written back to the same places.
        std::vector<TContour*> contours;
        auto g = DeformGlyphFromOutlineWithContours(layer->Outline(), contours);
        g->Transform(TDMatrix::Scale(0.7, 1, {0, 0}));
        ApplyDeformGlyphToContours(*g, contours);
        layer->Outline().Changed();
      }
    }
    TCustomTTFExportOptions options;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    const QByteArray font = qmtest::ExportToBytes(doc, options);
    const QString path = qmtest::TestOutputPath(aName);
    // The file closes when this function returns, so the whole font is on disk before another
    // process opens the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(font) == font.size()) << path.toStdString();
    return path;
  }

  std::unique_ptr<qmtest::TFreshUserSettings> settings;
};

TEST_F(KeepThicknessNoto, StemsWinBackAtLeastHalfOfTheirLoss) {
  // A missing font fails the test, while a missing Python only skips it.
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kNoto))) << "fonts-noto-core is not installed";
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  TKeepThicknessReport report, none;
  const QString plain = Scaled(false, QStringLiteral("noto_plain70.ttf"), none);
  const QString kept = Scaled(true, QStringLiteral("noto_kept70.ttf"), report);
  // The same report goes through three calls with one layer each, and the groups add up to 3.
  EXPECT_EQ(report.Groups, 3);
  EXPECT_TRUE(report.Unsolved.empty());

  QProcess oracle;
  // The script gets the source font, the plain one and the kept one, then each glyph with the
  // heights to measure at.
  oracle.start(QStringLiteral("/usr/bin/python3"),
               {qmtest::FixturePath(QStringLiteral("stem_widths_oracle.py")), QString::fromLatin1(kNoto), plain, kept,
                QStringLiteral("n@0.2,0.4"), QStringLiteral("H@0.25,0.75"), QStringLiteral("o@0.5")});
  // Waits at most two minutes. The exit code and the output are read only after the process has
  // ended.
  ASSERT_TRUE(oracle.waitForFinished(120000));
  ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
  const QJsonArray rows = QJsonDocument::fromJson(oracle.readAllStandardOutput()).array();
  // Five heights in all (two for n, two for H, one for o) give two rows each. Output that is not a
  // JSON array parses to an empty one and stops here too.
  ASSERT_EQ(rows.size(), 10);
  for (const QJsonValue& v : rows) {
    const QJsonObject row = v.toObject();
    const std::string where = QString::fromLatin1("%1 at %2 %3")
                                  .arg(row[QLatin1String("glyph")].toString())
                                  .arg(row[QLatin1String("y")].toDouble())
                                  .arg(row[QLatin1String("side")].toString())
                                  .toStdString();
    const double source = row[QLatin1String("source")].toDouble();
    const double scaled = row[QLatin1String("plain")].toDouble();
    const double keptWidth = row[QLatin1String("kept")].toDouble();
    // Keeps the divisor below well away from zero: a stem of 40 loses about 12 units to the plain
    // scale.
    ASSERT_GT(source, 40) << where;
    EXPECT_NEAR(scaled, 0.7 * source, 1.5) << where;  // the plain scale loses 30 %
    // The share of the loss that is won back. A stem of 90 falls to 63, a loss of 27, so the kept
    // one must measure at least 76.5.
    EXPECT_GE((keptWidth - scaled) / (source - scaled), 0.5) << where << ": " << source << " " << scaled << " "
                                                               << keptWidth;
    EXPECT_LE(keptWidth, source + 2) << where;
  }
}

}  // namespace
}  // namespace qm::deform

namespace qm::deform {
namespace {

// Every basic Latin letter: the identity leaves it within 1e-6, and a
// keep-thickness scale to 70 % keeps its points and turns no contour.
TEST_F(KeepThicknessNoto, LettersStayWholeAndTheIdentityLeavesThem) {
  ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kNoto))) << "fonts-noto-core is not installed";
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, QString::fromLatin1(kNoto));
  QStringList names;
  // Adds the pair of each step, "A", "a", "B", "b" and so on, 52 names in all.
  for (char c = 'A'; c <= 'Z'; ++c) names << QString(QLatin1Char(c)) << QString(QLatin1Char(char(c - 'A' + 'a')));
  for (const QString& name : names) {
    const int index = doc.GlyphIndexByName(name);
    ASSERT_GE(index, 0) << name.toStdString();
    TGlyphLayerMaster* layer = doc.Items(index)->Layers().DefaultMaster();
    // Taken before any scaling and independent of the outline, so it stays the reference while the
    // layer is overwritten twice.
    const auto source = DeformGlyphFromOutline(layer->Outline());
    if (!source) continue;  // a composite
    ASSERT_TRUE(ScaleKeepingThickness(doc, {{&layer->Outline(), layer->BaseLayer(), {0, 0}}}, 100, 100, 100));
    const auto same = DeformGlyphFromOutline(layer->Outline());
    for (int c = 0; c < source->Count(); ++c)
      for (size_t k = 0; k < source->Contour(c).Nodes().size(); ++k) {
        EXPECT_NEAR(same->Contour(c).Nodes()[k].P.X, source->Contour(c).Nodes()[k].P.X, 1e-6) << name.toStdString();
        EXPECT_NEAR(same->Contour(c).Nodes()[k].P.Y, source->Contour(c).Nodes()[k].P.Y, 1e-6) << name.toStdString();
      }
    TKeepThicknessReport report;
    // Runs on the outline the identity call has just written, which the loop above has compared
    // with the source.
    ASSERT_TRUE(ScaleKeepingThickness(doc, {{&layer->Outline(), layer->BaseLayer(), {0, 0}}}, 70, 100, 100, &report));
    const auto scaled = DeformGlyphFromOutline(layer->Outline());
    auto plain = source->Clone();
    plain->Transform(TDMatrix::Scale(0.7, 1, {0, 0}));
    // Equal hashes mean that no node was added, dropped or changed between on-curve and off-curve.
    EXPECT_EQ(scaled->TopologyHash(), source->TopologyHash()) << name.toStdString();
    // The plainly scaled copy has the size the result should have, so a contour is compared with
    // its own shape at 70 % width, not at full width.
    EXPECT_EQ(scaled->OrientationFlips(*plain, 2), 0) << name.toStdString();
  }
}

}  // namespace
}  // namespace qm::deform
