// The child program of the benchmarks that time or weigh our side as a
// whole process, as their peers run (ots-sanitize, the woff2 tools, a
// fontTools script): it does one piece of work on a file and exits.
//
//   bench_child start                   the reference data loaded, nothing else
//   bench_child libraries               the shared libraries this program maps, one a line
//   bench_child import FONT             the sfnt import alone (no reference data, names kept)
//   bench_child open FONT               the reference data, then the font opened as the program opens it
//   bench_child export FONT OUT         that open, then the export with plain options in the font's
//                                       own outline format, written to the file OUT as the program
//                                       writes an exported font (straight into a file beside it)
//   bench_child export-cff FONT OUT     the same with CFF outlines, whatever the font's own
//   bench_child export-program FONT DIR File > Open and File > Export's road: the font read by the
//                                       program's load thread, then its export thread (a snapshot of
//                                       the document, exported on the worker) writing into the folder
//                                       DIR, in the font's own outline format
//   bench_child woff2 FONT OUT          FONT written as WOFF2 to OUT
//   bench_child unwoff2 WOFF2 OUT       a WOFF2 file rebuilt into a plain sfnt at OUT
//
// Exit 0 when the work is done, 1 when it fails (the reason on standard
// error), 2 for a wrong command line.
#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/exportthreads.h"
#include "export/opentypeexporter.h"
#include "export/woffexporter.h"
#include "fontmanager/fontmodel.install.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "tables/opentypeimporter.h"
#include "tables/woffimporter.h"

using namespace qm;

namespace {

QByteArray Read(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + aPath.toStdString());
  return file.readAll();
}

void Write(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size())
    throw std::runtime_error("cannot write " + aPath.toStdString());
}

// The font opened as the program opens it (the file read into memory at its
// size); whether its outlines were CFF.
bool Open(TFontContainer& aDocument, const QString& aPath) {
  TMemoryStream stream;
  stream.LoadFromFile(aPath);
  TOpenTypeImporter importer(aDocument);
  importer.ImportFromStream(stream);
  return importer.FontWasCFF();
}

// A worker run to its end from this (main) thread, which answers its calls
// meanwhile; its failure thrown.
void RunToItsEnd(TProgressThreadEx& aThread, const char* aWhat) {
  aThread.Start();
  if (!aThread.WaitFor() || aThread.FinishedState() != TProgressThreadState::tfCompleted)
    throw std::runtime_error(std::string(aWhat) + ": " + aThread.FinishedText().toStdString());
}

// As the font manager opens a font file (its bytes read into memory for the
// load thread, freed after) and exports it from File > Export (the export
// thread, which takes a snapshot of the document, into a folder).
void OpenAndExportAsTheProgram(const QString& aIn, const QString& aFolder) {
  TFontContainer document;
  bool cff = false;
  {
    TMemoryStream stream;
    stream.LoadFromFile(aIn);
    TFontLoadThread load(stream, document,
                         AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto);
    RunToItsEnd(load, "the load thread");
    cff = load.OpenTypeImporter().FontWasCFF();
  }
  if (document.Count() == 0) throw std::runtime_error("no glyphs opened");
  TTrueTypeFontExportThread thread(document, nullptr);
  thread.Options().ExportAsCFF = cff;
  thread.Options().Folder = aFolder;
  RunToItsEnd(thread, "the export thread");
  if (thread.Exporter().WrittenFiles().isEmpty()) throw std::runtime_error("no font written");
}

int Run(const QString& aMode, const QString& aIn, const QString& aOut) {
  if (aMode == QLatin1String("start")) {
    qmbench::InitFontModel();
  } else if (aMode == QLatin1String("libraries")) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read /proc/self/maps");
    QByteArrayList mapped;
    for (const QByteArray& line : maps.readAll().split('\n')) {
      const qsizetype at = line.indexOf('/');
      if (at >= 0 && line.contains(".so") && !mapped.contains(line.mid(at))) mapped << line.mid(at);
    }
    std::fputs((mapped.join('\n') + '\n').constData(), stdout);
  } else if (aMode == QLatin1String("import")) {
    const QByteArray bytes = Read(aIn);
    TFontContainer document;
    TOpenTypeImporter importer(document);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(bytes);
    importer.ImportFromStream(stream);
    if (document.Count() == 0) throw std::runtime_error("no glyphs imported");
  } else if (aMode == QLatin1String("open")) {
    qmbench::InitFontModel();
    TFontContainer document;
    Open(document, aIn);
    if (document.Count() == 0) throw std::runtime_error("no glyphs opened");
  } else if ((aMode == QLatin1String("export") || aMode == QLatin1String("export-cff")) && !aOut.isEmpty()) {
    qmbench::InitFontModel();
    TFontContainer document;
    TCustomTTFExportOptions options;
    options.ExportAsCFF = Open(document, aIn) || aMode == QLatin1String("export-cff");
    TOpenTypeExporter exporter(document, options);
    exporter.ExportToFile(aOut);
  } else if (aMode == QLatin1String("export-program") && !aOut.isEmpty()) {
    qmbench::InitFontModel();
    OpenAndExportAsTheProgram(aIn, aOut);
  } else if (aMode == QLatin1String("woff2") && !aOut.isEmpty()) {
    const QByteArray font = Read(aIn);
    TWOFFExporter exporter;
    TMemoryStream stream(font);
    exporter.LoadTTFFromStream(stream);
    Write(aOut, exporter.SaveWOFF2());
  } else if (aMode == QLatin1String("unwoff2") && !aOut.isEmpty()) {
    const QByteArray web = Read(aIn);
    TWOFFImporter importer;
    TMemoryStream in(web);
    importer.LoadWOFFFromStream(in);
    TMemoryStream out;
    importer.SaveTTFToStream(out);
    Write(aOut, out.Bytes());
  } else {
    std::fprintf(stderr, "usage: bench_child start | libraries | import FONT | open FONT | export FONT OUT | "
                         "export-cff FONT OUT | export-program FONT DIR | woff2 FONT OUT | unwoff2 WOFF2 OUT\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The hooks a program that opens fonts installs.
  InstallFontModel();
  const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const QString in = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  if (mode != QLatin1String("start") && mode != QLatin1String("libraries") && in.isEmpty())
    return Run(QString(), in, out);
  try {
    return Run(mode, in, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_child %s: %s\n", argv[1], e.what());
    return 1;
  }
}
