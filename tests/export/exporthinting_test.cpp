// A hinted font imported and exported with the default hinting setting keeps
// its own hinting: the TrueType programs and every glyph's instructions, or
// the CFF Private DICT's zones and stems, as fontTools reads them; the gasp
// ranges and version.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Gives back one string in every case: the script's trimmed answer, or a failure text that carries
// its output. The caller therefore needs a single comparison with "OK", and a mismatch prints the
// whole reason in the test log.
QString RunHintingOracle(const QString& aSource, const QString& aExported) {
  QProcess process;
  // Merging stderr into stdout puts a Python traceback into the returned text, which is where the
  // test looks for the missing fontTools module.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("/usr/bin/python3"),
                {qmtest::FixturePath(QStringLiteral("hinting_oracle.py")), aSource, aExported});
  // The exit status and code mean something only once the process has finished, so the wait comes
  // first; its limit is ten minutes.
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QStringLiteral("the oracle failed: ") + QString::fromUtf8(process.readAll());
  return QString::fromUtf8(process.readAll()).trimmed();
}

}  // namespace

TEST(ExportHinting, TheDefaultSettingKeepsTheFontsOwnHinting) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "python3 is not installed";
  const struct {
    const char* Font;
    bool AsCFF;
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", false},
      {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", true},
  };
  qmtest::TReferenceData data;
  AppSettings().FontExportForceNotdef = true;
  QTemporaryDir dir;
  for (const auto& c : cases) {
    const QString path = QString::fromLatin1(c.Font);
    SCOPED_TRACE(c.Font);
    // A font that is not installed is passed over and the others are still compared.
    if (!QFileInfo::exists(path)) continue;
    TFontContainer doc;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = c.AsCFF;
    // The test is about untouched options; a changed default stops here instead of showing up as a
    // hinting difference.
    ASSERT_EQ(options.IncludeHinting, TTTFETriStateValue::tsvDefault);
    const QByteArray font = qmtest::ImportAndExport(doc, path, options);
    const QString exported = dir.filePath(QFileInfo(path).completeBaseName() + options.FileExtension());
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(font), font.size());
    // Closing flushes the buffered bytes, which another process reads next.
    file.close();
    const QString result = RunHintingOracle(path, exported);
    if (result.contains(QStringLiteral("No module named 'fontTools'"))) GTEST_SKIP() << "fontTools is not available";
    EXPECT_EQ(result.toStdString(), "OK");
  }
}
