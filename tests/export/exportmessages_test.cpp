// What an export cuts or replaces is told in its messages: a CFF full name
// cut to the 26 characters a Top DICT keeps, and glyph metrics past what the
// metrics tables hold. fontTools reads the values the messages name.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.instances.h"

using namespace qm;

namespace {

// The font written to a file of aName; the last line of fontTools' answer
// to aScript on it (its warnings come before).
QString Ask(const QByteArray& aFont, const QString& aName, const QString& aScript) {
  const QString path = qmtest::TestOutputPath(aName);
  qmtest::WriteFile(path, aFont);
  QString output;
  EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {path}, &output), 0) << output.toStdString();
  EXPECT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), aScript, path}, &output), 0)
      << output.toStdString();
  return output.trimmed().section(QLatin1Char('\n'), -1);
}

}  // namespace

// The warning was raised where no export listened.
TEST(ExportMessages, ACutCFFFullNameIsTold) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QStringLiteral("cff/small.otf")));
  const QString name = QStringLiteral("Quillmark Small Extra Condensed Bold Italic");
  doc.BeginUpdate();
  doc.GetDefaultVarInstance().NameFullFontName.SetDefaultName(name);
  doc.EndUpdate();
  TCustomTTFExportOptions options;
  options.ExportAsCFF = true;
  QStringList warnings;
  const QByteArray font = qmtest::ExportToBytes(doc, options, &warnings);
  EXPECT_TRUE(warnings.contains(QStringLiteral("The full font name \"%1\" is cut to 26 characters in the CFF table.")
                                    .arg(name)))
      << warnings.join('\n').toStdString();
  EXPECT_EQ(Ask(font, QStringLiteral("fullname.otf"),
                QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                               "print(TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0].FullName)")),
            name.left(26));
}

// An advance of 70,000 units is cut to what hmtx holds, and the glyph is
// named.
TEST(ExportMessages, MetricsPastTheTablesAreCutAndTold) {
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, qmtest::FixturePath(QStringLiteral("cff/small.otf")));
  ASSERT_GT(doc.Count(), 2);
  TGlyphContainer* wide = doc.Items(1);
  doc.BeginUpdate();
  wide->Layers().DefaultMaster()->Metrics().InitAW(70000);
  doc.EndUpdate();
  TCustomTTFExportOptions options;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  QStringList warnings;
  const QByteArray font = qmtest::ExportToBytes(doc, options, &warnings);
  EXPECT_TRUE(warnings.contains(
      QStringLiteral("The metrics of these glyphs pass what the metrics tables hold and are cut to fit: %1.")
          .arg(wide->Name())))
      << warnings.join('\n').toStdString();
  EXPECT_EQ(Ask(font, QStringLiteral("wide.ttf"),
                QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                               "print(f['hmtx'][sys.argv[2]][0])")
                    .replace(QStringLiteral("sys.argv[2]"), QStringLiteral("'%1'").arg(wide->Name()))),
            QStringLiteral("65535"));
}
