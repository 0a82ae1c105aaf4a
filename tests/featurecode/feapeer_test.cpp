// Feature files compiled through the facade into a fresh set for
// NotoSans-Regular and exported with only that set, against feaLib building
// the same file into the same font: the flattened GSUB (per script, language
// and feature the ordered lookups, flags and rules by glyph) and the feature
// parameters must agree, and hb-shape must give the same glyphs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/featureexport.h"
#include "featurecode/otlf.compiler.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// Input font of both builds in the tests that use it. They skip when the system does not have it,
// while the tests built on committed fixture fonts fail instead.
const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
const QString kPeerDir = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/peer");
// Called in two ways: with a font, a feature file and an output path it has feaLib build that font
// and prints the result flattened; with one font alone it just prints that font flattened.
const QString kFlatten = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/gsub_flatten.py");

// Failures come back as text and not as a test failure. Callers therefore look for an expected
// marker in the reference output before comparing, since the same error text from two runs would
// compare equal.
QString RunPeer(const QString& aProgram, const QStringList& aArguments, const QByteArray& aInput = QByteArray()) {
  QProcess process;
  process.start(aProgram, aArguments);
  if (!process.waitForStarted(30000)) return QStringLiteral("<%1 did not start>").arg(aProgram);
  process.write(aInput);
  // Ends the child's standard input once the pending bytes are written. hb-shape reads its text
  // from /dev/stdin in most calls here and would otherwise wait for more until the timeout.
  process.closeWriteChannel();
  process.waitForFinished(120000);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  // The error stream is joined on so that a Python traceback shows up in the assertion that prints
  // this result.
  if (process.exitCode() != 0) return out + QString::fromUtf8(process.readAllStandardError());
  return out;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
QString ReadText(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The document with its own glyph names, its layout replaced by the compile.
QByteArray CompileAndExport(const QString& aFeaFile, std::string& aMessages, const QString& aFont = kNoto) {
  // Declared before the importer and the compiler, which both refer to it, so that it is destroyed
  // after them.
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  // The feature files name glyphs as the font file does, and feaLib looks them up in that same
  // file, so the import must not rename them.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aFont);
  TOpenTypeCompiler compiler(&doc.FeatureSet());
  // The source goes in as plain text below, so the path is passed separately; some sources contain
  // include( statements, which are relative to a file.
  compiler.SetFEAPath(aFeaFile);
  compiler.SetFontContainer(&doc);
  // Messages are gathered here without failing anything; the caller prints them when one of its
  // checks fails.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    aMessages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  // The compile delivers its layout here, apart from the document's own feature set, and the
  // export is then told to use this one.
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, ReadText(aFeaFile), result);
  // An empty array is the failure signal the callers assert on, with aMessages saying why.
  if (compiler.Status() != TCompileStatus::csSucceeded || !result) return QByteArray();
  const QByteArray exported = qmtest::ExportWithFeatureSet(doc, *result);
  return exported;
}

// Collects the tags for hb-shape's --features option. Features such as ss01 are off unless asked
// for, and rules left off would make two different fonts shape alike.
QStringList FeatureTags(const QString& aSource) {
  QStringList tags;
  // Multiline mode lets ^ match at each line start, so "feature ss01 {" gives ss01 while the
  // closing "} ss01;" gives nothing. A reference like "feature liga;" inside aalt matches too,
  // which adds no more than a tag to the list.
  static const QRegularExpression feature(QStringLiteral("^\\s*feature\\s+(\\w{4})"),
                                          QRegularExpression::MultilineOption);
  for (auto it = feature.globalMatch(aSource); it.hasNext();) tags << it.next().captured(1);
  // Included files name their features too.
  for (const QString& name : QDir(kPeerDir + QStringLiteral("/inc")).entryList({QStringLiteral("*.fea")}))
    if (aSource.contains(QStringLiteral("include(")))
      for (auto it = feature.globalMatch(ReadText(kPeerDir + QStringLiteral("/inc/") + name)); it.hasNext();)
        tags << it.next().captured(1);
  // One include( in the source brings in the tags from the whole inc folder, so repeats are
  // likely. Extra tags do no harm: both fonts are shaped with the same list, and hb-shape ignores
  // a feature the font does not have.
  tags.removeDuplicates();
  return tags;
}

// One text per line, each shaped by itself. The last line ends in a newline as well, so the
// newline count, 13, equals the number of glyph runs hb-shape must print.
const QByteArray kWords =
    "abcdef\noffice\nfifi ffi\nxab ab\nyo cde\nfiz\nfi\nabcd dcba\nonetwothree\nABC\nhyphen-case\naceg efg\nbcd\n";

}  // namespace

// Each file is checked twice: by its flattened tables, which show differences no sample word
// reaches, and by shaping, which shows what a text engine makes of those tables.
TEST(FeaPeer, CompilesAsFeaLibBuilds) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Setting the variable keeps the built fonts after the run and prints their folder, so that a
  // difference can be looked into by hand.
  if (qEnvironmentVariableIsSet("QM_KEEP_PEER_FONTS")) dir.setAutoRemove(false), printf("%s\n", qPrintable(dir.path()));
  const QStringList files = QDir(kPeerDir).entryList({QStringLiteral("*.fea")}, QDir::Files, QDir::Name);
  // Without a lower bound an empty folder would let the loop run zero times and the test pass.
  ASSERT_GE(files.size(), 8) << "the committed peer files are missing";
  for (const QString& name : files) {
    // These are the feaLib spellings of other files in the folder. They are picked up below beside
    // the file they belong to and are not cases of their own.
    if (name.endsWith(QStringLiteral(".fealib.fea"))) continue;
    SCOPED_TRACE(name.toStdString());
    const QString fea = kPeerDir + QLatin1Char('/') + name;
    std::string messages;
    const QByteArray font = CompileAndExport(fea, messages);
    ASSERT_FALSE(font.isEmpty()) << messages;
    const QString ours = dir.filePath(name + QStringLiteral(".ours.ttf"));
    qmtest::WriteFile(ours, font);
    // feaLib reads the written-out form of syntax it does not know.
    QString peerFea = fea;
    // For a file x.fea the counterpart is x.fealib.fea. Where there is none, both compilers read
    // the same file.
    peerFea.replace(QStringLiteral(".fea"), QStringLiteral(".fealib.fea"));
    if (!QFileInfo::exists(peerFea)) peerFea = fea;
    const QString peer = dir.filePath(name + QStringLiteral(".fealib.ttf"));
    // This run also writes the peer font, which the shaping below needs, so it has to come first.
    const QString expected = RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, kNoto, peerFea, peer});
    const QString actual = RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, ours});
    // A flattened language system line contains this text and an error message should not, so the
    // comparison below cannot pass on two equal failures.
    ASSERT_TRUE(expected.contains(QStringLiteral(" dflt "))) << expected.toStdString();
    // An EXPECT, so that the shaping still runs and shows whether a table difference has a visible
    // effect.
    EXPECT_EQ(actual.toStdString(), expected.toStdString()) << messages;
    const QString features = FeatureTags(ReadText(fea)).join(QLatin1Char(','));
    // The empty string passes no language. German and Turkish select their own language systems
    // where a file defines them, which the run without a language would not reach.
    for (const char* language : {"", "de", "tr"}) {
      // Glyph names alone are compared here; offsets and advances have their own test.
      QStringList arguments{QStringLiteral("--no-positions"), QStringLiteral("--no-clusters"),
                            QStringLiteral("--features=") + features, QStringLiteral("--text-file=/dev/stdin")};
      if (*language) arguments << QStringLiteral("--language=") + QLatin1String(language);
      const QString theirs = RunPeer(QStringLiteral("hb-shape"), arguments + QStringList{peer}, kWords);
      // One bracketed glyph run per word: hb-shape ran.
      ASSERT_EQ(theirs.count(QLatin1Char('[')), kWords.count('\n')) << theirs.toStdString();
      EXPECT_EQ(RunPeer(QStringLiteral("hb-shape"), arguments + QStringList{ours}, kWords).toStdString(),
                theirs.toStdString())
          << "features " << features.toStdString() << " language " << language;
    }
    // A result fixed by hand, independent of feaLib: with ss01 and ss02 both on, a must end as c.
    // Here the text is an argument after the font, not standard input.
    if (name == QStringLiteral("order.fea")) {
      const QStringList arguments{QStringLiteral("--no-positions"), QStringLiteral("--no-clusters"),
                                  QStringLiteral("--features=ss01,ss02"), ours, QStringLiteral("a")};
      EXPECT_EQ(RunPeer(QStringLiteral("hb-shape"), arguments).trimmed(), QStringLiteral("[c]"));
    }
  }
}

namespace {

const QString kGposDir = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/gpos");

// Kerning pairs and letter sequences first, then base letters and ligature candidates with one or
// two combining marks, to reach mark attachment and marks on marks. Seven lines, so seven glyph
// runs are expected.
const QByteArray kPosWords =
    "AV Ao Ta Ab Va Wo Bb Ae Be LT TAVa\nab cab dab xo xe ne ee ae ao\nabcdefg bcd\nBoAe VeWe\n"
    "q\u0301 q\u0300\u0323 b\u0301 q\u0303 q\u0301\u0301\nff\u0301 ff\u0301\u0301 f\u0301f\u0300\nxxz xzx\n";

// hb-shape's glyphs with their offsets and advances.
QString ShapePeer(const QString& aFont, const QString& aFeatures, bool aVertical) {
  // Unlike the substitution test this leaves positions on, because offsets and advances are the
  // thing compared.
  QStringList arguments{QStringLiteral("--no-clusters"), QStringLiteral("--features=") + aFeatures,
                        QStringLiteral("--text-file=/dev/stdin"), aFont};
  // Top-to-bottom shaping uses vertical advances, so it shows adjustments that a horizontal run
  // does not.
  if (aVertical) arguments << QStringLiteral("--direction=ttb");
  return RunPeer(QStringLiteral("hb-shape"), arguments, kPosWords);
}

}  // namespace

// Positioning files: hb-shape gives the same glyph offsets and advances,
// horizontally and vertically, for our build and feaLib's.
TEST(FeaPeer, PositionsAsFeaLibBuilds) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList files = QDir(kGposDir).entryList({QStringLiteral("*.fea")}, QDir::Files, QDir::Name);
  ASSERT_GE(files.size(), 3) << "the committed positioning files are missing";
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QString fea = kGposDir + QLatin1Char('/') + name;
    std::string messages;
    const QByteArray font = CompileAndExport(fea, messages);
    ASSERT_FALSE(font.isEmpty()) << messages;
    const QString ours = dir.filePath(name + QStringLiteral(".ours.ttf"));
    qmtest::WriteFile(ours, font);
    const QString peer = dir.filePath(name + QStringLiteral(".fealib.ttf"));
    // The printed text is not used; the run is made for the font it writes, and the existence of
    // that file is the test of success.
    RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, kNoto, fea, peer});
    ASSERT_TRUE(QFileInfo::exists(peer)) << "feaLib did not build " << name.toStdString();
    const QString features = FeatureTags(ReadText(fea)).join(QLatin1Char(','));
    // The same feature list serves both directions, so any difference comes from the fonts and not
    // from the request.
    for (const bool vertical : {false, true}) {
      const QString theirs = ShapePeer(peer, features, vertical);
      ASSERT_EQ(theirs.count(QLatin1Char('[')), kPosWords.count('\n')) << theirs.toStdString();
      EXPECT_EQ(ShapePeer(ours, features, vertical).toStdString(), theirs.toStdString()) << "vertical " << vertical << "\n"
                                                                                     << messages;
    }
  }
}

// aalt before its features: the same alternates per glyph as feaLib's build
// (compared as sets: feaLib orders each glyph's alternates by glyph id).
TEST(FeaPeer, AaltGathersTheAlternatesFeaLibGathers) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The tables are not compared flattened here, as the order of alternates may differ;
  // aalt_sets.py prints them in a form that leaves the order out.
  const QString fea = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/aalt/aalt.fea");
  const QString sets = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/aalt_sets.py");
  std::string messages;
  const QByteArray font = CompileAndExport(fea, messages);
  ASSERT_FALSE(font.isEmpty()) << messages;
  const QString ours = dir.filePath(QStringLiteral("aalt.ours.ttf"));
  qmtest::WriteFile(ours, font);
  const QString peer = dir.filePath(QStringLiteral("aalt.fealib.ttf"));
  RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, kNoto, fea, peer});
  ASSERT_TRUE(QFileInfo::exists(peer)) << "feaLib did not build aalt.fea";
  const QString theirs = RunPeer(QStringLiteral("/usr/bin/python3"), {sets, peer});
  // Shows that feaLib's font holds gathered alternates and that the script could read them, before
  // its output is taken as the reference.
  ASSERT_TRUE(theirs.contains(QStringLiteral("d d.sc e"))) << theirs.toStdString();
  EXPECT_EQ(RunPeer(QStringLiteral("/usr/bin/python3"), {sets, ours}).toStdString(), theirs.toStdString())
      << messages;
}

namespace {

const QString kInlineDir = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/inline");

// Every string of one to four of the letters, one a line.
QByteArray ShortStrings(const QByteArray& aLetters) {
  // Starts from one empty string, which is the seed for length one and is never written out
  // itself.
  QByteArrayList strings{QByteArray()};
  QByteArray text;
  // Each round appends each letter to the strings of the round before. Two letters give 2 + 4 + 8
  // + 16 = 30 lines.
  for (int length = 1; length <= 4; ++length) {
    QByteArrayList longer;
    for (const QByteArray& s : strings)
      for (const char c : aLetters) longer << s + c;
    for (const QByteArray& s : longer) text += s + '\n';
    // Just the newest length is carried on; carrying the shorter strings too would write them
    // again in the next round.
    strings = longer;
  }
  return text;
}

}  // namespace

// In-line replacements whose inputs overlap those of the in-line rules
// before them: our build shapes every short string as feaLib's does.
TEST(FeaPeer, OverlappingInlineReplacementsShapeAsFeaLibBuilds) {
  // This font is committed with the tests, so its absence is a failure and not a reason to skip.
  const QString font = kInlineDir + QStringLiteral("/letters.ttf");
  ASSERT_TRUE(QFileInfo::exists(font)) << "the committed fixture is missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Eleven letters give 11 + 121 + 1331 + 14641 = 16104 strings, enough to meet the overlaps in
  // any order within four glyphs.
  const QByteArray strings = ShortStrings("abcdefghxyz");
  // Strings whose shaping feaLib's build gives, as it gives them.
  const struct {
    const char* File;
    std::vector<std::pair<const char*, const char*>> Shaped;
  } cases[] = {
      {"overlap.fea", {{"ay", "[d|y]"}, {"cy", "[d|y]"}, {"ax", "[b|x]"}}},
      {"overlap_wide.fea", {{"af", "[e|f]"}, {"ae", "[f|e]"}, {"be", "[d|e]"}, {"cf", "[e|f]"}, {"ac", "[d|c]"}}},
      {"overlap_same.fea", {{"cy", "[b|y]"}, {"acz", "[b|z]"}, {"ax", "[b|x]"}}},
  };
  // HarfBuzz does not apply a feature called test by itself, so it must be switched on by name.
  const QStringList shape{QStringLiteral("--no-positions"), QStringLiteral("--no-clusters"),
                          QStringLiteral("--features=test"), QStringLiteral("--text-file=/dev/stdin")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const QString fea = kInlineDir + QLatin1Char('/') + QLatin1String(c.File);
    std::string messages;
    const QByteArray built = CompileAndExport(fea, messages, font);
    ASSERT_FALSE(built.isEmpty()) << messages;
    const QString ours = dir.filePath(QLatin1String(c.File) + QStringLiteral(".ours.ttf"));
    qmtest::WriteFile(ours, built);
    const QString peer = dir.filePath(QLatin1String(c.File) + QStringLiteral(".fealib.ttf"));
    RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, font, fea, peer});
    ASSERT_TRUE(QFileInfo::exists(peer)) << "feaLib did not build the file";
    // These checks are on feaLib's font alone. They pin the reference to known results, such as
    // "ay" giving d y, before our font is measured against it.
    for (const auto& [text, shaped] : c.Shaped)
      EXPECT_EQ(RunPeer(QStringLiteral("hb-shape"), shape + QStringList{peer}, text).trimmed(), QLatin1String(shaped))
          << text;
    const QString theirs = RunPeer(QStringLiteral("hb-shape"), shape + QStringList{peer}, strings);
    ASSERT_EQ(theirs.count(QLatin1Char('[')), strings.count('\n')) << theirs.left(200).toStdString();
    // Output line i belongs to input string i, which is what lets a difference be named by its
    // text. The final newline leaves one empty entry at the end of all three lists, so their
    // indexes stay in step.
    const QStringList expected = theirs.split(QLatin1Char('\n'));
    const QStringList actual =
        RunPeer(QStringLiteral("hb-shape"), shape + QStringList{ours}, strings).split(QLatin1Char('\n'));
    // Must hold before the loop, which indexes actual by the length of expected.
    ASSERT_EQ(actual.size(), expected.size());
    const QList<QByteArray> lines = strings.split('\n');
    int differ = 0;
    // The counter rises for each differing line, but just the first three are printed, so that one
    // wrong rule does not flood the log with thousands of strings.
    for (qsizetype i = 0; i < expected.size(); ++i)
      if (actual[i] != expected[i] && ++differ <= 3)
        ADD_FAILURE() << lines[i].toStdString() << ": " << actual[i].toStdString() << ", feaLib "
                      << expected[i].toStdString();
    EXPECT_EQ(differ, 0) << "strings shaped otherwise than feaLib's build\n" << messages;
  }
}

namespace {

const QString kVariableDir = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/variable");

}  // namespace

// Condition sets, variation blocks and variable values compiled into the
// imported two-master fixture, a master added for a value at 650, and the
// variable font exported: fontTools reads the same FeatureVariations, and at
// the default, at 650 and at 900 the same substitutions and GPOS values, as in
// feaLib's build of the same file into the fixture.
TEST(FeaPeer, VariationsAsFeaLibBuilds) {
  // The script has two modes: build has feaLib compile a feature file into a font, and values
  // prints the substitutions and positions of a finished font at several places on the axis.
  const QString oracle = kVariableDir + QStringLiteral("/variable_oracle.py");
  const QString fixture = kVariableDir + QStringLiteral("/two_masters.ttf");
  const QString fea = kVariableDir + QStringLiteral("/variable.fea");
  ASSERT_TRUE(QFileInfo::exists(fixture) && QFileInfo::exists(fea)) << "the committed fixture is missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(fixture);
  // The master counts checked further down, two and then three, start from this.
  ASSERT_EQ(doc.FontMasters().Count(), 2) << "the fixture reads as two masters";

  // The steps are written out here, without CompileAndExport, because the document has to be
  // changed between compiling and exporting.
  TOpenTypeCompiler compiler(&doc.FeatureSet());
  compiler.SetFontContainer(&doc);
  std::string messages;
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, ReadText(fea), result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages;
  ASSERT_TRUE(result);
  // Compiling alone leaves the document as it was; the new master waits in the compiler's pending
  // changes.
  EXPECT_EQ(doc.FontMasters().Count(), 2);
  // Has to happen before the export, which otherwise would find no master at 650 for the value
  // given there.
  compiler.TakeDocumentChanges().Apply(doc);
  EXPECT_EQ(doc.FontMasters().Count(), 3) << "the value at 650 needs a master there";
  const QByteArray exported = qmtest::ExportWithFeatureSet(doc, *result);
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  {
    // The inner block closes the file, and so flushes it, before Python opens it.
    QFile file(ours);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exported);
  }
  const QString peer = dir.filePath(QStringLiteral("fealib.ttf"));
  RunPeer(QStringLiteral("/usr/bin/python3"), {oracle, QStringLiteral("build"), fixture, fea, peer});
  ASSERT_TRUE(QFileInfo::exists(peer)) << "feaLib did not build the file";
  const QString theirs = RunPeer(QStringLiteral("/usr/bin/python3"), {oracle, QStringLiteral("values"), peer});
  // A plain interpolation between -80 at 400 and -120 at 900 would give -100 at 650. The -90 shows
  // that the value set at 650 is really in the reference.
  ASSERT_TRUE(theirs.contains(QStringLiteral("wght=650 latn kern pair A V 0 0 -90 0"))) << theirs.toStdString();
  // The range is in normalized axis coordinates, where 0 is the default and 1 the axis maximum.
  ASSERT_TRUE(theirs.contains(QStringLiteral("variation wght 0.4000..1.0000: rvrn ->"))) << theirs.toStdString();
  EXPECT_EQ(RunPeer(QStringLiteral("/usr/bin/python3"), {oracle, QStringLiteral("values"), ours}).toStdString(),
            theirs.toStdString())
      << messages;
}

// Variable values compiled into the two-master fixture, the feature file
// written of them and read back: the text compiles, and the font built of it
// has the values of the first build at every location fontTools looks at.
// The compile adds a master for the value at 650; in the last two cases the
// other masters have no names.
TEST(FeaPeer, WrittenVariableValuesReadBack) {
  const QString oracle = kVariableDir + QStringLiteral("/variable_oracle.py");
  const QString fixture = kVariableDir + QStringLiteral("/two_masters.ttf");
  ASSERT_TRUE(QFileInfo::exists(fixture)) << "the committed fixture is missing";
  const QString variable = ReadText(kVariableDir + QStringLiteral("/variable.fea"));
  // Expected for variable.fea, which gives 650 a value of its own. The third case below sets just
  // the two ends, so 650 lies halfway: -80 + (-120 - -80) / 2 = -100.
  const std::vector<const char*> kerning{"wght=400 latn kern pair A V 0 0 -80 0", "wght=650 latn kern pair A V 0 0 -90 0",
                                         "wght=900 latn kern pair A V 0 0 -120 0"};
  const struct {
    QString Source;
    bool Unnamed;
    std::vector<const char*> Signs;  // lines of the values
  } cases[] = {
      {variable, false, kerning},
      {variable, true, kerning},
      {QStringLiteral("feature kern { pos A V (wght=400:-80 wght=900:-120); } kern;"), true,
       {"wght=400 DFLT kern pair A V 0 0 -80 0", "wght=650 DFLT kern pair A V 0 0 -100 0",
        "wght=900 DFLT kern pair A V 0 0 -120 0"}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source.left(40).toStdString() + (c.Unnamed ? " unnamed" : ""));
    // A new document for each case, since build adds masters to it and the next case must start
    // from two.
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(fixture);
    ASSERT_EQ(doc.FontMasters().Count(), 2) << "the fixture reads as two masters";
    // Done before the first compile, so the two imported masters lose their names; a master the
    // compile adds comes later and is not touched here.
    if (c.Unnamed)
      for (int i = 0; i < doc.FontMasters().Count(); ++i) doc.FontMasters().Items(i)->SetName(QString());
    // Compiles a source, applies its changes to the shared document, exports, and returns the
    // printed values, or an empty string on failure. It uses EXPECT because the ASSERT macros
    // return without a value, which a lambda returning QString does not allow.
    const auto build = [&](const QString& aSource, const QString& aFile) {
      TOpenTypeCompiler compiler(&doc.FeatureSet());
      compiler.SetFontContainer(&doc);
      std::string messages;
      compiler.Output().SetOnMessage(
          [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
            messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
          });
      std::unique_ptr<TOpenTypeFeatureSet> result;
      compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aSource, result);
      EXPECT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages << aSource.toStdString();
      if (compiler.Status() != TCompileStatus::csSucceeded || !result) return QString();
      // The change stays in the document, so the second build of a case starts with the masters
      // the first one left.
      compiler.TakeDocumentChanges().Apply(doc);
      const QString path = dir.filePath(aFile);
      qmtest::WriteFile(path, qmtest::ExportWithFeatureSet(doc, *result));
      return RunPeer(QStringLiteral("/usr/bin/python3"), {oracle, QStringLiteral("values"), path});
    };
    const QString first = build(c.Source, QStringLiteral("first.ttf"));
    // Checks the first build against known numbers; the comparison at the end would otherwise only
    // show that two builds agree with each other.
    for (const char* sign : c.Signs) EXPECT_TRUE(first.contains(QLatin1String(sign))) << sign << "\n" << first.toStdString();
    // Written from the document's own feature set as the first build left it, so it must come
    // after that build.
    const QString written = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &doc.FeatureSet(),
                                                                     QStringLiteral("Test"), QString());
    EXPECT_EQ(build(written, QStringLiteral("again.ttf")).toStdString(), first.toStdString());
  }
}

// Files whose GPOS hb-shape cannot tell apart: the flattened GPOS equals
// feaLib's build of the file. Cursive rules with one anchor only, across
// subtable statements; features of ignore rules alone, which are chained
// positioning lookups.
TEST(FeaPeer, GposAsFeaLibBuilds) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  // Each Sign proves that the reference contains the case under test. The first shows glyph x with
  // one anchor at (5, 6) and None for the other; the second shows that a kern feature was built.
  const struct {
    const char* File;
    const char* Sign;  // a line of feaLib's build
  } cases[] = {
      {"cursive_subtables.fea", "x (5, 6) None"},
      {"ignore_pos.fea", "GPOS latn dflt kern"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  if (qEnvironmentVariableIsSet("QM_KEEP_PEER_FONTS")) dir.setAutoRemove(false), printf("%s\n", qPrintable(dir.path()));
  // The GPOS lines: the fonts' GDEF differ, feaLib builds none here.
  const auto gpos = [](const QString& aFont) {
    // Run on both fonts through this one lambda, so the same lines are dropped from each side.
    QStringList lines = RunPeer(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/layout_flatten.py"), aFont})
                            .split(QLatin1Char('\n'));
    lines.removeIf([](const QString& aLine) { return aLine.startsWith(QStringLiteral("GDEF")); });
    return lines.join(QLatin1Char('\n')).toStdString();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const QString fea = kGposDir + QLatin1Char('/') + QLatin1String(c.File);
    std::string messages;
    const QByteArray font = CompileAndExport(fea, messages);
    ASSERT_FALSE(font.isEmpty()) << messages;
    const QString ours = dir.filePath(QLatin1String(c.File) + QStringLiteral(".ours.ttf"));
    qmtest::WriteFile(ours, font);
    const QString peer = dir.filePath(QLatin1String(c.File) + QStringLiteral(".fealib.ttf"));
    RunPeer(QStringLiteral("/usr/bin/python3"), {kFlatten, kNoto, fea, peer});
    ASSERT_TRUE(QFileInfo::exists(peer)) << "feaLib did not build the file";
    const std::string theirs = gpos(peer);
    ASSERT_NE(theirs.find(c.Sign), std::string::npos) << theirs;
    EXPECT_EQ(gpos(ours), theirs) << messages;
  }
}

// Features defined out of tag order, a required feature for one language
// system and a language that leaves the default's features out: each
// LangSys table lists the same features in the same order, with the same
// required feature, as feaLib's build of the file (the lookups they hold are
// the flattening tests' affair).
TEST(FeaPeer, LanguageSystemsListTheirFeaturesAsFeaLibDoes) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fea = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/scriptlist/order.fea");
  // Like the flattening script it takes either a font, a feature file and an output path, to build
  // with feaLib and print, or one font just to print.
  const QString dump = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/scriptlist_dump.py");
  std::string messages;
  const QByteArray font = CompileAndExport(fea, messages);
  ASSERT_FALSE(font.isEmpty()) << messages;
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  qmtest::WriteFile(ours, font);
  const QString expected =
      RunPeer(QStringLiteral("/usr/bin/python3"), {dump, kNoto, fea, dir.filePath(QStringLiteral("fealib.ttf"))});
  // TRK is the OpenType tag for Turkish. The line shows that the reference has a required feature
  // there, so the comparison covers that case.
  ASSERT_TRUE(expected.contains(QStringLiteral("GSUB latn TRK required=ccmp"))) << expected.toStdString();
  EXPECT_EQ(RunPeer(QStringLiteral("/usr/bin/python3"), {dump, ours}).toStdString(), expected.toStdString()) << messages;
  // The feature file the program writes of that layout builds the same
  // script lists under feaLib: the required feature is written so.
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  // The round trip starts from the exported font and not from the compiled set, so the required
  // feature must survive export and import as well.
  importer.ImportFromFile(ours);
  const QString written = dir.filePath(QStringLiteral("written.fea"));
  QFile text(written);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &doc.FeatureSet(),
                                                      QStringLiteral("Test"), QString())
                 .toUtf8());
  // The text must be on disk before Python reads it, and QFile may still hold part of it in its
  // buffer until closed.
  text.close();
  // Built into kNoto again, as the reference was, so that the feature text is the one thing that
  // differs between the two feaLib runs.
  EXPECT_EQ(RunPeer(QStringLiteral("/usr/bin/python3"), {dump, kNoto, written, dir.filePath(QStringLiteral("rebuilt.ttf"))})
                .toStdString(),
            expected.toStdString())
      << ReadText(written).toStdString();
}

// A contextual lookup recompiled alone, as the lookup editor does, with an
// in-line replacement, put in the place of the old one and the font
// exported: hb-shape applies the replacement.
TEST(FeaPeer, ALookupRecompiledWithAnInlineRuleShapes) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(kNoto);
  std::string messages;
  // Used by both compilers below, so a failure at the end shows the messages of both steps.
  const auto keep = [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  };
  {
    // Lives in its own block, so this compiler and its result are gone before the second compiler
    // is set up on the changed feature set.
    TOpenTypeCompiler compiler(&doc.FeatureSet());
    compiler.SetFontContainer(&doc);
    compiler.Output().SetOnMessage(keep);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA,
                               QStringLiteral("languagesystem DFLT dflt;\nlookup M { sub a by b; } M;\n"
                                              "lookup L { sub a' lookup M c; } L;\nfeature calt { lookup L; } calt;\n"),
                               result);
    ASSERT_TRUE(result) << messages;
    doc.BeginUpdate();
    // The lookup is recompiled and replaced inside the document's own set, so the compiled layout
    // first has to be put there.
    doc.FeatureSet().AssignQM14(*result);
    doc.EndUpdate();
  }
  TOpenTypeFeatureSet& set = doc.FeatureSet();
  // The old lookup is needed twice: as the one being recompiled, and to mark the place the new one
  // takes.
  TAbstractFeatureSetLookup* old = set.Lookups().FindByName(QStringLiteral("L"));
  ASSERT_NE(old, nullptr);
  TOpenTypeCompiler compiler(&set);
  compiler.SetFontContainer(&doc);
  compiler.Output().SetOnMessage(keep);
  // The rule turns a or b into d before c. A contextual lookup in GSUB cannot hold a replacement
  // itself but calls another lookup for it, so that helper has to reach the set as well.
  TAbstractFeatureSetLookup* lookup =
      compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, old, QStringLiteral("lookup L { sub [a b]' c by d; } L;"));
  ASSERT_NE(lookup, nullptr) << messages;
  doc.BeginUpdate();
  // Replacing comes before deleting, because the old lookup marks the place and must still exist.
  // After DeleteLookup the pointer old must not be used.
  set.ReplaceLookup(old, lookup, true, true);
  set.DeleteLookup(old);
  doc.EndUpdate();
  // Exports the document with its own feature set, where the replaced lookup now is, and not a
  // separate set as the other tests do.
  TCustomTTFExportOptions options;
  options.ExportOption = TGlyphExportOption::eoDesktop;
  // hb-shape prints the glyph names stored in the font, and the expected text below is written
  // with them.
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString font = dir.filePath(QStringLiteral("relookup.ttf"));
  qmtest::WriteFile(font, out.Bytes());
  const QStringList shape{QStringLiteral("--no-positions"), QStringLiteral("--no-clusters"),
                          QStringLiteral("--features=calt"), QStringLiteral("--text-file=/dev/stdin"), font};
  // The old rule would turn "ac" into b c, so d there shows that the new lookup is in use. "bc"
  // covers the second letter of the class, and "ad" must stay as it is because no c follows.
  EXPECT_EQ(RunPeer(QStringLiteral("hb-shape"), shape, "ac\nbc\nad\n").trimmed(),
            QStringLiteral("[d|c]\n[d|c]\n[a|d]"))
      << messages;
}
