// A program linked against the model's libraries as an outside program links
// them: no linker options, no test support, only InstallFontModel. It opens a
// CFF font, a UFO and a .glyphs file through the font manager and compiles a
// feature file into the CFF font, and exits non-zero naming what failed.
// With --without-install it skips the install and expects the CFF font to be
// refused for want of the zones-and-stems hook: nothing is installed by
// linking alone.
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <memory>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "featurecode/framework/compiler.messages.h"
#include "featurecode/otlf.compiler.h"
#include "fontmanager/fontmodel.install.h"
#include "fontmanager/truetypefontmanager.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"

using namespace qm;

namespace {

int Fail(const char* aWhat, const QString& aPath, const QString& aWhy) {
  std::fprintf(stderr, "%s %s: %s\n", aWhat, qPrintable(aPath), qPrintable(aWhy));
  return 1;
}

// Opens aPath into aManager: an error message, or empty when it opened with glyphs.
QString Open(TTrueTypeFontManager& aManager, const QString& aPath) {
  try {
    const TActionStatus status = aManager.LoadFontFromFile(aPath);
    if (!status.IsSuccess()) return status.fInfo.isEmpty() ? QStringLiteral("not opened") : status.fInfo;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  if (aManager.FontContainer().Count() == 0) return QStringLiteral("no glyphs");
  return QString();
}

QString CompileFeatureFile(TFontContainer& aFont, const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("cannot be read");
  QString messages;
  TOpenTypeCompiler compiler(&aFont.FeatureSet());
  compiler.SetFEAPath(aPath);
  compiler.SetFontContainer(&aFont);
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol) + QLatin1Char('\n');
  });
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, QString::fromUtf8(file.readAll()), result);
  if (compiler.Status() != TCompileStatus::csSucceeded || !result) return messages;
  if (result->Lookups().Count() == 0) return QStringLiteral("compiled to no lookup");
  return QString();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool install = !args.removeAll(QStringLiteral("--without-install"));
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: plainlink_import [--without-install] FONT.otf FONT.ufo FONT.glyphs FEATURES.fea\n");
    return 2;
  }
  if (install) InstallFontModel();
  TdmGlobalNon data;
  data.InitFontData();

  if (!install) {
    TTrueTypeFontManager manager;
    const QString error = Open(manager, args[0]);
    if (!error.contains(QStringLiteral("No alignment zone and stem support is installed")))
      return Fail("without the install, the CFF font", args[0], error.isEmpty() ? QStringLiteral("opened") : error);
    std::printf("refused without the install: %s\n", qPrintable(error));
    return 0;
  }

  TTrueTypeFontManager cff;
  for (int i = 0; i < 3; ++i) {
    TTrueTypeFontManager other;
    TTrueTypeFontManager& manager = i == 0 ? cff : other;
    const QString error = Open(manager, args[i]);
    if (!error.isEmpty()) return Fail("opening", args[i], error);
    std::printf("opened %s: %d glyphs\n", qPrintable(args[i]), int(manager.FontContainer().Count()));
  }
  const QString error = CompileFeatureFile(cff.FontContainer(), args[3]);
  if (!error.isEmpty()) return Fail("compiling", args[3], error);
  std::printf("compiled %s\n", qPrintable(args[3]));
  return 0;
}
