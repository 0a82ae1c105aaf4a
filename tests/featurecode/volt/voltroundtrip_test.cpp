// A font's layout written as a VOLT project by our VOLT writer and compiled
// back: the exported font's GSUB, GPOS and GDEF, flattened by fontTools,
// equal the source font's, but for the feature parameters, which a VOLT
// project does not hold.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/featureexport.h"
#include "featurecode/otlf.compiler.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// The script is called in two ways: with a font alone it prints the flattened layout, as Flatten
// uses it, and with a font, a feature file and a path in the temporary directory it prints a
// verdict, as VoltProject uses it.
const QString kFlatten = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/layout_flatten.py");

// What python prints on stderr is appended to the dump, so a traceback shows up in the comparison
// instead of being lost. The exit code is not looked at; the caller has to check that the text is
// really a dump.
QString Flatten(const QString& aFont) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {kFlatten, aFont});
  if (!process.waitForStarted(30000)) return QStringLiteral("<python did not start>");
  process.waitForFinished(600000);
  return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

class VoltRoundTrip : public ::testing::TestWithParam<const char*> {};

// The font's layout written as a project and compiled back into it, the
// font exported to aOut; false with the messages when the compile failed.
bool RoundTrip(const QString& aPath, const QString& aOut, std::string& aMessages) {
  // One document serves for the whole trip: it is the source of the project, the glyph set the
  // project is compiled against, and the font that is exported.
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  // The project refers to glyphs by name, as in DEF_GLYPH "lig1" ID 6, so the names stay as the
  // font has them.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aPath);
  const QString project =
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &doc.FeatureSet(), QString(), QString());
  TOpenTypeCompiler compiler(&doc.FeatureSet());
  compiler.SetFontContainer(&doc);
  // The callback writes into the caller's string by reference and is set before the compile, so
  // the messages are there even when the result is false. Only errors and warnings are kept.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    if (aLevel == TCompilerMessageLevel::cmlError || aLevel == TCompilerMessageLevel::cmlWarning)
      aMessages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, project, result);
  // Both are asked for: the status tells that the compile succeeded, and the result is
  // dereferenced for the export below.
  if (compiler.Status() != TCompileStatus::csSucceeded || !result) return false;
  // The compile hands over its changes to the document separately from the feature set. They have
  // to be applied before the export, or the font would be written from the glyph data as it was
  // before the compile.
  compiler.TakeDocumentChanges().Apply(doc);
  const QByteArray exported = qmtest::ExportWithFeatureSet(doc, *result);
  // The file is closed when the function returns, so the font is complete on disk by the time the
  // caller starts a tool on it.
  QFile file(aOut);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(exported);
  return true;
}

// Runs a tool to its end and returns stdout followed by stderr. A bare name such as hb-shape is
// looked up on the PATH. A tool that does not start yields a text naming it, which callers tell
// from real output by its form.
QString RunTool(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.start(aProgram, aArguments);
  if (!process.waitForStarted(30000)) return QStringLiteral("<%1 did not start>").arg(aProgram);
  process.waitForFinished(600000);
  return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

}  // namespace

TEST_P(VoltRoundTrip, CompilesBackToTheSameLayout) {
  QString path = QString::fromLatin1(GetParam());
  // The marker in the parameter is replaced by the fixture directory, so
  // "@FIXTURES@/gdef/ligatures.ttf" becomes a full path.
  path.replace(QStringLiteral("@FIXTURES@"), QStringLiteral(QM_TEST_FIXTURES_DIR));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  std::string messages;
  ASSERT_TRUE(RoundTrip(path, ours, messages)) << messages;
  QString expected = Flatten(path);
  // Lines for feature parameters are cut from the source font's dump only; if our export wrote
  // any, the comparison would fail. With the multiline option ^ matches at each line start, and
  // the newline goes with the line: "GSUB ss01 ..." and "GPOS size ..." disappear without a gap,
  // "GSUB liga ..." stays.
  expected.remove(QRegularExpression(QStringLiteral("^(GSUB|GPOS) (ss\\d\\d|cv\\d\\d|size) [^\n]*\n"),
                                     QRegularExpression::MultilineOption));
  // Without this check a python that fails the same way for both fonts would give two equal texts,
  // and the comparison below would pass without having compared a layout.
  ASSERT_TRUE(expected.contains(QStringLiteral("GPOS"))) << expected.left(2000).toStdString();
  EXPECT_EQ(Flatten(ours).toStdString(), expected.toStdString()) << messages;
}

INSTANTIATE_TEST_SUITE_P(Fonts, VoltRoundTrip,
                         ::testing::Values("@FIXTURES@/fea/decompiler/latin.ttf", "@FIXTURES@/fea/decompiler/arabic.ttf",
                                           "@FIXTURES@/gdef/ligatures.ttf"));

// Through a project and back every glyph keeps its class and the components
// in use: a ligature of more than one is written with COMPONENTS and read
// back with them; a glyph defined without COMPONENTS reads none, which for a
// ligature of one component is one in use again.
TEST(VoltGlyphData, GlyphsKeepTheComponentsInUse) {
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/gdef/ligatures.ttf"));
  const QString project =
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &doc.FeatureSet(), QString(), QString());
  // Code points are written in decimal: 57344 is U+E000 and 97 is U+0061. lig1 and ligX are
  // ligatures without COMPONENTS, lig3 and ligR carry their three.
  for (const char* line : {"DEF_GLYPH \"lig1\" ID 6 UNICODE 57344 TYPE LIGATURE END_GLYPH",
                           "DEF_GLYPH \"lig3\" ID 7 TYPE LIGATURE COMPONENTS 3 END_GLYPH",
                           "DEF_GLYPH \"ligR\" ID 8 TYPE LIGATURE COMPONENTS 3 END_GLYPH",
                           "DEF_GLYPH \"ligX\" ID 9 UNICODE 57345 TYPE LIGATURE END_GLYPH",
                           "DEF_GLYPH \"a\" ID 1 UNICODE 97 TYPE BASE END_GLYPH"})
    EXPECT_TRUE(project.contains(QLatin1String(line))) << line << "\n" << project.left(1500).toStdString();
  // The snapshot is taken before the compile, since applying the document changes below writes to
  // these same glyphs. It is indexed by position, so it relies on the document keeping its glyph
  // order.
  std::vector<std::pair<TGlyphOpenTypeType, int32_t>> before;
  for (TGlyphContainer* glyph : doc) before.emplace_back(glyph->OTTypeUsed(), glyph->LigaCompCountUsed());

  TOpenTypeCompiler compiler(&doc.FeatureSet());
  compiler.SetFontContainer(&doc);
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, project, result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  compiler.TakeDocumentChanges().Apply(doc);
  for (int32_t g = 0; g < doc.Count(); ++g) {
    // Adds the glyph's name to a failure in this round of the loop, which would otherwise show
    // only the two values.
    SCOPED_TRACE(doc.Items(g)->Name().toStdString());
    EXPECT_EQ(doc.Items(g)->OTTypeUsed(), before[size_t(g)].first);
    EXPECT_EQ(doc.Items(g)->LigaCompCountUsed(), before[size_t(g)].second);
  }
  // These are the stored counts, not the ones in use compared above: lig1 was defined without
  // COMPONENTS and so stores 0, although one component is in use, while lig3 stores the 3 it was
  // given.
  const std::pair<const char*, int32_t> counts[] = {{"lig1", 0}, {"lig3", 3}, {"ligR", 3}, {"ligX", 0}, {"a", 0}};
  for (const auto& [name, count] : counts) {
    TGlyphContainer* glyph = nullptr;
    // A fatal check, because the glyph pointer stays null when the name is not found and is
    // dereferenced next.
    ASSERT_TRUE(doc.GlyphByName(QString::fromLatin1(name), glyph)) << name;
    EXPECT_EQ(glyph->LigaCompCount(), count) << name;
  }
}

namespace {

class VoltProject : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Own projects and the feature files that say the same: feaLib's build of
// the file flattens like our build of the project. "own" by hand; "contexts"
// (make_contexts.py) attaches marks only in or outside a context.
TEST_P(VoltProject, BuildsAsTheEquivalentFeatureFile) {
  const QString font = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/decompiler/latin.ttf");
  // The parameter is a base name shared by a pair of files: "own" stands for own.vtp and own.fea,
  // which have to be changed together.
  const QString base = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/") + QLatin1String(GetParam());
  const QString project = base + QStringLiteral(".vtp");
  const QString fea = base + QStringLiteral(".fea");
  QFile source(project);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "the committed project is missing";
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(font);
  TOpenTypeCompiler compiler(&doc.FeatureSet());
  compiler.SetFontContainer(&doc);
  std::string messages;
  // Unlike in RoundTrip, messages of any level are collected here.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, QString::fromUtf8(source.readAll()), result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages;
  compiler.TakeDocumentChanges().Apply(doc);
  const QByteArray exported = qmtest::ExportWithFeatureSet(doc, *result);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  QFile file(ours);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(exported);
  // Closed by hand because the file object lives until the end of the test, while python reads the
  // font before that; unflushed bytes would be missing from it.
  file.close();
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {kFlatten, ours, fea, dir.filePath(QStringLiteral("fealib.ttf"))});
  ASSERT_TRUE(process.waitForStarted(30000));
  process.waitForFinished(120000);
  // Stderr is part of the verdict, so even a warning next to the "OK" makes the test fail and is
  // shown. Trimming takes off the newline after the word.
  const QString verdict = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
  EXPECT_EQ(verdict.trimmed().toStdString(), "OK") << messages;
}

INSTANTIATE_TEST_SUITE_P(Projects, VoltProject, ::testing::Values("own", "contexts"));

namespace {

class VoltShaping : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Real fonts: hb-shape gives the same glyphs and positions for every
// character of the font and runs of letters with marks, before and after.
TEST_P(VoltShaping, ShapesAsTheSourceFont) {
  const QString path = QString::fromLatin1(GetParam());
  // These are system fonts, so a machine without one skips that case instead of failing it.
  if (!QFileInfo::exists(path)) GTEST_SKIP() << path.toStdString() << " is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  std::string messages;
  ASSERT_TRUE(RoundTrip(path, ours, messages)) << messages;
  const QString text = dir.filePath(QStringLiteral("text.txt"));
  {
    // The inner block closes the file before hb-shape opens it. The text is made from the source
    // font's path and used for both fonts, so the two runs shape the same input.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RunTool(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/shaping_text.py"), path})
                   .toUtf8());
  }
  const QString theirs = RunTool(QStringLiteral("hb-shape"), {path, QStringLiteral("--text-file=") + text});
  // hb-shape prints a bracketed glyph run for a line of text, so the brackets count the shaped
  // lines. An error text or a near-empty input stays under the limit and cannot pass as two equal
  // outputs.
  ASSERT_GT(theirs.count(QLatin1Char('[')), 500) << theirs.left(500).toStdString();
  // Compared as a plain condition, so a failure prints the compile messages and not the two long
  // outputs.
  EXPECT_TRUE(RunTool(QStringLiteral("hb-shape"), {ours, QStringLiteral("--text-file=") + text}) == theirs) << messages;
}

INSTANTIATE_TEST_SUITE_P(Fonts, VoltShaping,
                         ::testing::Values("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"));

namespace {

class VoltNames : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Our compile keeps the groups and lookups fontTools' voltLib reads from the
// same project, once "_ref" bodies, backslash sub-lookups and pair-format
// suffixes are allowed for.
TEST_P(VoltNames, AgreeWithVoltLib) {
  QString path = QString::fromLatin1(GetParam());
  path.replace(QStringLiteral("@FIXTURES@"), QStringLiteral(QM_TEST_FIXTURES_DIR));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  QString project;
  // A project is compiled as it stands over the glyphs of latin.ttf; a font is first written as a
  // project from its own layout.
  if (path.endsWith(QStringLiteral(".vtp"))) {
    importer.ImportFromFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/decompiler/latin.ttf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    project = QString::fromUtf8(file.readAll());
  } else {
    if (!QFileInfo::exists(path)) GTEST_SKIP() << path.toStdString() << " is not installed";
    importer.ImportFromFile(path);
    project = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &doc.FeatureSet(), QString(),
                                                       QString());
    // From here the path names the written project instead of the font, so that volt_names.py
    // reads the same text our compiler gets.
    path = dir.filePath(QStringLiteral("project.vtp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project.toUtf8());
  }
  TOpenTypeCompiler compiler(&doc.FeatureSet());
  compiler.SetFontContainer(&doc);
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, project, result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  QStringList theirs = RunTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/volt_names.py"), path})
                           .trimmed()
                           .split(QLatin1Char('\n'));
  // The script's first line starts with "glyphs "; anything else, such as a traceback, stops the
  // test here and is printed.
  ASSERT_TRUE(!theirs.isEmpty() && theirs.first().startsWith(QStringLiteral("glyphs "))) << theirs.join('\n').toStdString();
  theirs.removeFirst();
  QStringList ours;
  for (const QString& line : theirs)
    if (line.startsWith(QStringLiteral("group "))) {
      // Skips the six characters of "group ", so "group X" looks up the class X. The line is added
      // to our list whether or not the class is found: a missing group is reported here, and the
      // comparison at the end turns on the lookups.
      EXPECT_NE(result->GlyphClasses().GetClassByName(line.mid(6)), nullptr) << line.toStdString();
      ours << line;
    }
  for (const TAbstractFeatureSetLookup* lookup : result->Lookups()) ours << QStringLiteral("lookup ") + lookup->Name();
  // Only our list is sorted, so the script has to print its lines in this same order, groups
  // before lookups. Repeated names are kept, and have to occur as often on both sides.
  ours.sort();
  EXPECT_EQ(ours.join('\n').toStdString(), theirs.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Projects, VoltNames,
                         ::testing::Values("@FIXTURES@/fea/volt/own.vtp", "@FIXTURES@/fea/decompiler/latin.ttf",
                                           "@FIXTURES@/fea/decompiler/arabic.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
