// Variable web fonts from npm (scripts/setup.sh installs them) through
// import and variable TrueType export: advances where the source's HVAR and
// its phantom points disagree, caret offsets the source states, and the
// outlines at the corners of the design space.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "support/fontdatasuite.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.masters.h"
#include "variations/variations.metricsheaders.h"

using namespace qm;

namespace {

using qmtest::kPython;

// The npm font decoded by woff2_decompress into the test's output folder:
// hb-shape reads no WOFF2. Empty when the font or the decoder is missing.
QString DecodedWebFont(const char* aPackage, const char* aFile) {
  const QString woff2 = qmtest::WebFontFile(QString::fromLatin1(aPackage), QString::fromLatin1(aFile));
  const QString decompress = qmtest::InstalledTool(QStringLiteral("woff2_decompress"));
  if (woff2.isEmpty() || decompress.isEmpty()) return {};
  const QString copy = qmtest::TestOutputPath(QString::fromLatin1(aFile));
  QFile::remove(copy);
  if (!QFile::copy(woff2, copy)) return {};
  QString output;
  if (qmtest::RunProgram(decompress, {copy}, &output) != 0) return {};
  const QString ttf = copy.left(copy.size() - 6) + QStringLiteral(".ttf");
  return QFileInfo::exists(ttf) ? ttf : QString();
}

// The font imported with its own names and exported as a variable TrueType
// font beside it.
QString ExportVariable(const QString& aSource) {
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  const QString path = aSource.left(aSource.size() - 4) + QStringLiteral(".export.ttf");
  qmtest::WriteFile(path, qmtest::ImportAndExport(doc, aSource, options));
  return path;
}

QString Shaped(const QString& aFont, const QString& aVariations, const QString& aText) {
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::InstalledTool(QStringLiteral("hb-shape")),
                               {QStringLiteral("--variations=") + aVariations, aFont, aText}, &output),
            0)
      << output.toStdString();
  return output.trimmed();
}

class VariableWebFonts : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kPython) || qmtest::InstalledTool(QStringLiteral("hb-shape")).isEmpty())
      GTEST_SKIP() << "python3 or hb-shape is missing";
  }
};

}  // namespace

// roboto-flex's HVAR and its gvar phantom points disagree: HarfBuzz takes
// the HVAR's advances, and the export's HVAR gives the same at the corners
// of the design space and between them.
TEST_F(VariableWebFonts, AdvancesFollowTheSourcesHVAR) {
  const QString source = DecodedWebFont("@fontsource-variable/roboto-flex", "roboto-flex-latin-full-normal.woff2");
  if (source.isEmpty()) GTEST_SKIP() << "roboto-flex is not installed (scripts/setup.sh)";
  const QString exported = ExportVariable(source);
  const QString text = QStringLiteral("\u00F8Hamburgefonstiv");
  for (const char* location : {"wght=1000,wdth=151,opsz=144", "wght=100,wdth=25,opsz=8", "wght=700,wdth=60",
                               "wght=250,opsz=30,GRAD=-200", "XTRA=603,YOPQ=25"}) {
    SCOPED_TRACE(location);
    EXPECT_EQ(Shaped(exported, QString::fromLatin1(location), text),
              Shaped(source, QString::fromLatin1(location), text));
  }
  // By the measure: the source's advance of "ø" there.
  EXPECT_EQ(Shaped(exported, QStringLiteral("wght=1000,wdth=151,opsz=144"), QStringLiteral("\u00F8")),
            QStringLiteral("[uni00F8=0+1665]"));
}

// recursive states its caret offset, 0, in hhea and varies none in MVAR:
// every master keeps 0, and the export's MVAR has no caret offset either.
TEST_F(VariableWebFonts, StatedCaretOffsetsAreKept) {
  const QString source = DecodedWebFont("@fontsource-variable/recursive", "recursive-latin-full-normal.woff2");
  if (source.isEmpty()) GTEST_SKIP() << "recursive is not installed (scripts/setup.sh)";
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, source);
  ASSERT_TRUE(doc.IsVariable());
  for (int m = 0; m < doc.FontMasters().Count(); ++m)
    if (doc.FontMasters().Items(m)->IsPrimary()) {
      EXPECT_EQ(doc.FontMasters().Items(m)->Metrics().CaretOffset, 0) << doc.FontMasters().Items(m)->Name().toStdString();
    }
  const QString exported = ExportVariable(source);
  QString output;
  const QString script = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "for path in sys.argv[1:]:\n"
      "    f = TTFont(path)\n"
      "    tags = sorted(r.ValueTag for r in f['MVAR'].table.ValueRecord) if 'MVAR' in f else []\n"
      "    print(f['hhea'].caretOffset, ' '.join(tags))\n");
  ASSERT_EQ(qmtest::RunProgram(kPython, {QStringLiteral("-c"), script, source, exported}, &output), 0)
      << output.toStdString();
  const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2) << output.toStdString();
  EXPECT_FALSE(lines[0].contains(QStringLiteral("hcof"))) << lines[0].toStdString();
  EXPECT_FALSE(lines[1].contains(QStringLiteral("hcof"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0"))) << lines[1].toStdString();
}

// recursive's composites vary their component offsets at masters of two
// axes at once, wght=800 slnt=-15 among them, where a neighbour's deltas
// reproduce a master's only to within a fraction of a unit (colon's 90 came
// out 90.07). Every master keeps its own component deltas: fontTools'
// instancer gives the export's offsets equal to the source's there, at
// wght=1000 slnt=-15 and at the other masters, and near them between.
TEST_F(VariableWebFonts, CompositeOffsetsAtMultiAxisMasters) {
  const QString source = DecodedWebFont("@fontsource-variable/recursive", "recursive-latin-full-normal.woff2");
  if (source.isEmpty()) GTEST_SKIP() << "recursive is not installed (scripts/setup.sh)";
  const QString exported = ExportVariable(source);
  QString output;
  EXPECT_EQ(qmtest::RunProgram(kPython,
                               {qmtest::FixturePath(QStringLiteral("composite_offsets_oracle.py")), source, exported,
                                QStringLiteral("wght=1000,slnt=-15"), QStringLiteral("wght=800,slnt=-15"),
                                QStringLiteral("~wght=650,slnt=-7.5,CASL=0.5")},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
}

// The sources leave many points of their masters to inference, and fontTools'
// instancer rounds a point once, from the sum of its deltas at a location.
// The export leaves those points to inference too, so at every corner of
// the design space the instancer gives the export's points the source's
// (recursive's Aacute, point 77, came out at 546 instead of 545 at wght=1000
// slnt=-15, where two headers' roundings added up).
TEST_F(VariableWebFonts, InstancesAtTheCornersAreTheSources) {
  struct Case {
    const char* Package;
    const char* File;
    QStringList Axes;
  };
  const Case cases[] = {
      // CRSV, an axis of three steps, moves nothing there the others do not.
      {"@fontsource-variable/recursive", "recursive-latin-full-normal.woff2",
       {QStringLiteral("wght"), QStringLiteral("slnt"), QStringLiteral("MONO"), QStringLiteral("CASL")}},
      {"@fontsource-variable/roboto-flex", "roboto-flex-latin-full-normal.woff2",
       {QStringLiteral("wght"), QStringLiteral("wdth")}},
  };
  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const QString source = DecodedWebFont(c.Package, c.File);
    if (source.isEmpty()) continue;
    ++tried;
    const QString exported = ExportVariable(source);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(kPython,
                                 QStringList{qmtest::FixturePath(QStringLiteral("instance_corners_oracle.py")),
                                             source, exported} +
                                     c.Axes,
                                 &output),
              0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
  }
  if (tried == 0) GTEST_SKIP() << "recursive and roboto-flex are not installed (scripts/setup.sh)";
}
