// The names and style values of a static font come out of its export as
// they went in: opened with the settings of a fresh user and exported with
// plain options, the font says what the source said in names 1 to 6, 16 and
// 17, the OS/2 and head style values, post's fixed pitch and the CFF Top
// DICT's names, as fontTools reads them; and so it does again after its
// project was saved and reopened.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "foundation/classes.streams.h"
#include "layout/tablerwtestsupport.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

struct TStyleCase {
  const char* Path;
  bool AsCFF;
};

// Bold with redundant typographic names; a CFF font; two monospaced fonts;
// a typographic family apart from the family name; a style the name does not
// say (ExtraLight, fsSelection 0, macStyle 64: the font states them).
const TStyleCase kStyleCases[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false},
    {"/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf", true},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", false},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", false},
};

using qmtest::kPython;

QStringList StyleFacts(const QString& aPath) {
  const tablerwtest::TToolRun run =
      tablerwtest::RunTool(kPython, {qmtest::FixturePath(QStringLiteral("style_oracle.py")), aPath});
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  return run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ExportedFacts(TFontContainer& aDoc, const TStyleCase& aCase, const QString& aName) {
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aCase.AsCFF;
  const QByteArray font = qmtest::ExportToBytes(aDoc, options);
  const QString path = tablerwtest::SaveFile(qmtest::TestOutputPath(aName + options.FileExtension()), font);
  EXPECT_FALSE(path.isEmpty());
  return StyleFacts(path);
}

QStringList Without(QStringList aFacts, const QString& aPrefix) {
  aFacts.removeIf([&](const QString& aFact) { return aFact.startsWith(aPrefix); });
  return aFacts;
}

// A source without a CFF Weight gets its subfamily name there.
void ExpectFacts(QStringList aExported, const QStringList& aSource) {
  if (Without(aSource, QStringLiteral("CFF Weight")) == aSource) aExported = Without(aExported, QStringLiteral("CFF Weight"));
  EXPECT_EQ(aExported.join(QLatin1Char('\n')), aSource.join(QLatin1Char('\n')));
}

class ExportStyle : public ::testing::TestWithParam<TStyleCase> {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "python3 is not installed";
    if (!QFileInfo::exists(QString::fromLatin1(GetParam().Path))) GTEST_SKIP() << "font not installed";
  }
};

std::string StyleCaseName(const ::testing::TestParamInfo<TStyleCase>& aInfo) {
  return qmtest::TestNameFromPath(QString::fromLatin1(aInfo.param.Path));
}

}  // namespace

TEST_P(ExportStyle, ExportSaysWhatTheSourceSaid) {
  const QString source = QString::fromLatin1(GetParam().Path);
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(source);
  ExpectFacts(ExportedFacts(doc, GetParam(), QStringLiteral("export")), StyleFacts(source));
}

// A saved and reopened project says it all again: the FONT block holds the
// names and the OS/2 values, the side block the style flags the font stated.
TEST_P(ExportStyle, AReopenedProjectKeepsThem) {
  const QString source = QString::fromLatin1(GetParam().Path);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("style.qmp"));
  {
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(source);
    TQuillmarkProject project;
    project.SetFontContainer(&doc);
    project.SetFileName(file);
    ASSERT_TRUE(project.SaveToFile());
  }
  TFontContainer reopened;
  TQuillmarkProject project;
  project.SetFontContainer(&reopened);
  project.SetFileName(file);
  project.LoadFromFile();
  ExpectFacts(ExportedFacts(reopened, GetParam(), QStringLiteral("reopened")), StyleFacts(source));
}

INSTANTIATE_TEST_SUITE_P(StaticFonts, ExportStyle, ::testing::ValuesIn(kStyleCases), StyleCaseName);
