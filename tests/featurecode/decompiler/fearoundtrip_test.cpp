// Real fonts written as feature files: feaLib builds each text into the
// font with its GSUB, GPOS and GDEF removed, and a fontTools flattening of
// the rebuild must equal the source font's. Writing leaves the feature set's
// project stream as it was. A text compiled, written as a font file, opened
// and written again settles: from the second text on the texts are the same.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <iostream>
#include <memory>

#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/framework/compiler.messages.h"
#include "featurecode/otlf.compiler.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "support/fontfiles.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"

using namespace qm;

namespace {

const QString kFlatten = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/layout_flatten.py");

QString RunPython(const QStringList& aArguments) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), aArguments);
  if (!process.waitForStarted(30000)) return QStringLiteral("<python did not start>");
  process.waitForFinished(600000);
  return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

QByteArray ProjectStream(TOpenTypeFeatureSet& aSet) {
  TMemoryStream stream;
  aSet.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// The lookups the writer says a feature file cannot hold as they are, as
// the flattening names them: table and index in that table.
QString IgnoredLookups(TOpenTypeFeatureSet& aSet, const QString& aWarnings) {
  static const QRegularExpression named(QStringLiteral("^Lookup \"(.*)\": "), QRegularExpression::MultilineOption);
  QStringList names;
  for (auto it = named.globalMatch(aWarnings); it.hasNext();) names << it.next().captured(1);
  QStringList ignored;
  int32_t counts[2] = {0, 0};
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups()) {
    const int32_t index = counts[lookup->IsGPOS()]++;
    if (names.contains(lookup->Name()))
      ignored << QStringLiteral("%1:%2").arg(lookup->IsGPOS() ? QStringLiteral("GPOS") : QStringLiteral("GSUB")).arg(index);
  }
  return ignored.join(QLatin1Char(','));
}

struct TRoundTrip {
  const char* Path;
  // The font holds lookups a feature file cannot say; the writer names them.
  bool Inexpressible;
  // A glyph class renamed before writing, to a name a feature file cannot hold.
  const char* ClassName = nullptr;
};

// The case by its font: printed as bytes, its padding and pointers would
// give the test another name in every build.
void PrintTo(const TRoundTrip& aCase, std::ostream* aOut) { *aOut << aCase.Path; }

// Reads a case's font ("@FIXTURES@" stands for the fixtures folder) with its
// own glyph names; false when the font is not installed.
bool ImportCase(const char* aPath, TFontContainer& aDoc, QString& aShownPath) {
  aShownPath = QString::fromLatin1(aPath).replace(QStringLiteral("@FIXTURES@"), QStringLiteral(QM_TEST_FIXTURES_DIR));
  if (!QFileInfo::exists(aShownPath)) return false;
  TOpenTypeImporter importer(aDoc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aShownPath);
  return true;
}

class FeaRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

}  // namespace

TEST_P(FeaRoundTrip, FeaLibBuildsTheSameLayout) {
  TFontContainer doc;
  QString path;
  if (!ImportCase(GetParam().Path, doc, path)) GTEST_SKIP() << path.toStdString() << " is not installed";
  if (GetParam().ClassName) {
    TGlyphClassList& classes = doc.FeatureSet().GlyphClasses();
    for (int32_t i = 0; i < classes.Count(); ++i)
      if (!classes.Items(i)->IsSingleClass()) {
        classes.Items(i)->SetName(QString::fromUtf8(GetParam().ClassName));
        break;
      }
  }
  const QByteArray before = ProjectStream(doc.FeatureSet());
  QString warnings;
  const QString text = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &doc.FeatureSet(),
                                                                QStringLiteral("Test"), QString(), nullptr, &warnings);
  EXPECT_EQ(ProjectStream(doc.FeatureSet()), before) << "writing changed the feature set";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  if (qEnvironmentVariableIsSet("QM_KEEP_PEER_FONTS")) dir.setAutoRemove(false), printf("%s\n", qPrintable(dir.path()));
  const QString fea = dir.filePath(QStringLiteral("features.fea"));
  QFile file(fea);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  const QString ignored = IgnoredLookups(doc.FeatureSet(), warnings);
  EXPECT_EQ(!ignored.isEmpty(), GetParam().Inexpressible) << warnings.toStdString();
  const QString result = RunPython({kFlatten, path, fea, dir.filePath(QStringLiteral("rebuilt.ttf")), ignored});
  EXPECT_EQ(result.trimmed().toStdString(), "OK") << "warnings: " << warnings.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeaRoundTrip,
                         ::testing::Values(TRoundTrip{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", false},
                                           TRoundTrip{"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", false},
                                           TRoundTrip{"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", false},
                                           TRoundTrip{"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", true},
                                           TRoundTrip{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
                                           TRoundTrip{"@FIXTURES@/fea/decompiler/latin.ttf", false, "kern(2)"},
                                           TRoundTrip{"@FIXTURES@/fea/decompiler/arabic.ttf", false},
                                           // Class-based contexts naming class 0 beside other rules' classes.
                                           TRoundTrip{"@FIXTURES@/shaping/classzero.ttf", false}));

namespace {

class FeaNames : public ::testing::TestWithParam<const char*> {};

// The names of the classes a file defines, glyph classes and mark classes.
QStringList ClassNames(const QString& aText) {
  static const QRegularExpression defined(QStringLiteral("^\\s*@([^\\s=]+)\\s*=|^\\s*markClass .* @([^\\s;]+);"),
                                          QRegularExpression::MultilineOption);
  QStringList names;
  for (auto it = defined.globalMatch(aText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    names << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

}  // namespace

// Written, read back and written again, every class of the file, mark
// classes among them, keeps its name, through any number of rounds; the
// writer renames none.
TEST_P(FeaNames, ClassesKeepTheirNamesThroughRoundTrips) {
  TFontContainer doc;
  QString path;
  if (!ImportCase(GetParam(), doc, path)) GTEST_SKIP() << path.toStdString() << " is not installed";
  const auto written = [&](QString& aWarnings) {
    aWarnings.clear();
    return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &doc.FeatureSet(),
                                                    QStringLiteral("Test"), QString(), nullptr, &aWarnings);
  };
  QString warnings;
  QString text = written(warnings);
  const QStringList names = ClassNames(text);
  ASSERT_TRUE(text.contains(QStringLiteral("markClass "))) << text.left(3000).toStdString();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    TOpenTypeCompiler compiler(&doc.FeatureSet());
    compiler.SetFontContainer(&doc);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, text, result);
    ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
    doc.BeginUpdate();
    doc.FeatureSet().AssignQM14(*result);
    doc.EndUpdate();
    text = written(warnings);
    EXPECT_FALSE(warnings.contains(QStringLiteral(" is written as "))) << warnings.toStdString();
    EXPECT_EQ(ClassNames(text), names);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeaNames,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "@FIXTURES@/fea/decompiler/arabic.ttf"));

namespace {

// The writer's clock, a minute on at each write, from 2027-01-02 02:54 UTC.
struct TMinuteClock {
  QDateTime Next{QDate(2027, 1, 2), QTime(2, 54), QTimeZone::utc()};
  TDecompilerClock Clock() {
    return [this] {
      const QDateTime now = Next;
      Next = Next.addSecs(60);
      return now;
    };
  }
};

QString WriteFea(TOpenTypeFeatureSet& aSet, const TDecompilerClock& aClock, QString* aWarnings = nullptr) {
  return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &aSet, QStringLiteral("Test"),
                                                  QString(), nullptr, aWarnings, aClock);
}

const QString kGeneratedOn = QStringLiteral("# Generated on: ");

QString GeneratedOn(const QString& aText) {
  for (const QString& line : aText.split(QStringLiteral("\r\n")))
    if (line.startsWith(kGeneratedOn)) return line;
  return QString();
}

// The text without the header's line of the minute it was written.
QString WithoutGeneratedOn(const QString& aText) {
  QStringList lines = aText.split(QStringLiteral("\r\n"));
  lines.removeIf([](const QString& aLine) { return aLine.startsWith(kGeneratedOn); });
  return lines.join(QStringLiteral("\r\n"));
}

// The source font copied without GSUB, GPOS and GDEF; the copy's path, or
// the splice's output when it failed.
QString StrippedCopy(const QString& aSource, const QTemporaryDir& aDir) {
  const QString empty = aDir.filePath(QStringLiteral("empty")),
                stripped = aDir.filePath(QStringLiteral("stripped.ttf"));
  QFile(empty).open(QIODevice::WriteOnly);
  const QString spliced =
      RunPython({QStringLiteral(QM_TEST_FIXTURES_DIR "/otl_roundtrip.py"), QStringLiteral("splice"), aSource, stripped,
                 QStringLiteral("GSUB=") + empty, QStringLiteral("GPOS=") + empty, QStringLiteral("GDEF=") + empty});
  return QFileInfo::exists(stripped) ? stripped : spliced;
}

// Per language system its required feature's tag and whether it has aalt.
QStringList LanguageSystemFacts(TOpenTypeFeatureSet& aSet) {
  QStringList facts;
  for (TOpenTypeFeatureScript* script : aSet.Scripts()) {
    std::vector<TOpenTypeFeatureLanguage*> languages{script->DefaultLanguage()};
    for (TOpenTypeFeatureLanguage* language : script->Languages()) languages.push_back(language);
    for (const TOpenTypeFeatureLanguage* language : languages) {
      if (!language) continue;
      bool aalt = false;
      for (const TOpenTypeFeature* feature : language->Features()) aalt = aalt || feature->Tag() == FeatureTag("aalt");
      const TOpenTypeFeature* required = language->RequiredFeature();
      facts << QStringLiteral("%1 %2: required \"%3\"%4")
                   .arg(script->Tag().ToString(), language->IsDefault() ? QStringLiteral("dflt") : language->Tag().ToWideString(),
                        required ? required->Tag().ToWideString() : QString(), aalt ? QStringLiteral(", aalt") : QString());
    }
  }
  facts.sort();
  return facts;
}

QStringList MarkClassLines(const QString& aText) {
  QStringList lines;
  for (const QString& line : aText.split(QLatin1Char('\n')))
    if (line.trimmed().startsWith(QStringLiteral("markClass "))) lines << line.trimmed();
  lines.sort();
  return lines;
}

// Empty when both texts are the same, else their first differing line.
std::string FirstDifference(const QString& aA, const QString& aB) {
  const QStringList a = aA.split(QStringLiteral("\r\n")), b = aB.split(QStringLiteral("\r\n"));
  for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString x = i < a.size() ? a[i] : QStringLiteral("<end>"), y = i < b.size() ? b[i] : QStringLiteral("<end>");
    if (x != y) return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(x.left(300), y.left(300)).toStdString();
  }
  return {};
}

}  // namespace

// DejaVu Sans opened, and a copy of its file without layout to compile onto.
struct FeaCycles : ::testing::Test {
  void SetUp() override {
    if (!ImportCase(kSource, doc, source)) GTEST_SKIP() << kSource << " is not installed";
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/hb-shape"))) GTEST_SKIP() << "hb-shape is not installed";
    ASSERT_TRUE(dir.isValid());
    stripped = StrippedCopy(source, dir);
    ASSERT_TRUE(QFileInfo::exists(stripped)) << stripped.toStdString();
  }
  static constexpr const char* kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  TFontContainer doc;
  QString source;
  QTemporaryDir dir;
  QString stripped;
};

// DejaVu Sans written, compiled onto the font with its layout removed and
// written again, three times: the texts from the first compile on are the
// same (the mark classes of a subtable in the order its rules name them, a
// class that clashing marks split into parts not written as well); the
// required feature keeps its tag " RQD" and aalt stays in the language
// systems that had it, also where its lookups come after others; every
// feature shapes as in the source (hb-shape), in a language without aalt
// too.
TEST_F(FeaCycles, ACompiledFileWritesBackItsOwnText) {
  const QStringList facts = LanguageSystemFacts(doc.FeatureSet());
  ASSERT_TRUE(facts.contains(QStringLiteral("DFLT dflt: required \" RQD\""))) << facts.join(QLatin1Char('\n')).toStdString();
  // Each write a minute after the one before: the texts differ in nothing else.
  TMinuteClock clock;
  QStringList texts{WriteFea(doc.FeatureSet(), clock.Clock())};
  const QString rebuilt = dir.filePath(QStringLiteral("rebuilt.ttf"));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    TFontContainer cycle;
    QString shown;
    ASSERT_TRUE(ImportCase(qPrintable(stripped), cycle, shown));
    TOpenTypeCompiler compiler(&cycle.FeatureSet());
    compiler.SetFontContainer(&cycle);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, texts.back(), result);
    ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
    cycle.BeginUpdate();
    compiler.TakeDocumentChanges().Apply(cycle);
    cycle.FeatureSet().AssignQM14(*result);
    cycle.EndUpdate();
    EXPECT_EQ(LanguageSystemFacts(cycle.FeatureSet()), facts);
    texts << WriteFea(cycle.FeatureSet(), clock.Clock());
    if (round == 1) {
      TCustomTTFExportOptions options;
      TOpenTypeExporter(cycle, options).ExportToFile(rebuilt);
    }
  }
  EXPECT_EQ(MarkClassLines(texts[1]), MarkClassLines(texts[0]));
  EXPECT_EQ(GeneratedOn(texts[3]), QStringLiteral("# Generated on: 2027-01-02 02:57"));
  EXPECT_EQ(FirstDifference(WithoutGeneratedOn(texts[1]), WithoutGeneratedOn(texts[2])), "");
  EXPECT_EQ(FirstDifference(WithoutGeneratedOn(texts[1]), WithoutGeneratedOn(texts[3])), "");
  // Catalan (latn CAT) has no aalt; Serbian is a Cyrillic language.
  for (const QString& options : {QString(), QStringLiteral("--language=ca"), QStringLiteral("--language=sr")}) {
    SCOPED_TRACE(options.toStdString());
    QStringList arguments{QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/shape_features.py"), source, rebuilt};
    if (!options.isEmpty()) arguments << options;
    EXPECT_EQ(RunPython(arguments).trimmed().toStdString(), "OK");
  }
}

namespace {

// The text of a stripped copy of the source font with aText compiled onto
// it, written as a font file, opened again and written as a feature file.
QString ThroughAFontFile(const QString& aStripped, const QString& aText, const QString& aFontFile,
                         const TDecompilerClock& aClock) {
  {
    TFontContainer built;
    QString shown;
    if (!ImportCase(qPrintable(aStripped), built, shown)) return QStringLiteral("<no stripped font>");
    TOpenTypeCompiler compiler(&built.FeatureSet());
    compiler.SetFontContainer(&built);
    QString errors;
    compiler.Output().SetOnMessage(
        [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
          if (aLevel == TCompilerMessageLevel::cmlError)
            errors += FormatCompilerMessage(aLevel, aText, aLine, aCol) + u'\n';
        });
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aText, result);
    if (compiler.Status() != TCompileStatus::csSucceeded) return QStringLiteral("<the compile failed>\n") + errors;
    built.BeginUpdate();
    compiler.TakeDocumentChanges().Apply(built);
    built.FeatureSet().AssignQM14(*result);
    built.EndUpdate();
    TCustomTTFExportOptions options;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TOpenTypeExporter(built, options).ExportToFile(aFontFile);
  }
  TFontContainer reopened;
  QString shown;
  if (!ImportCase(qPrintable(aFontFile), reopened, shown)) return QStringLiteral("<no written font>");
  return WriteFea(reopened.FeatureSet(), aClock);
}

// The writer's clock stopped at 2027-01-02 02:54 UTC: texts written with it
// differ only where they moved.
TDecompilerClock StoppedClock() {
  return [] { return QDateTime(QDate(2027, 1, 2), QTime(2, 54), QTimeZone::utc()); };
}

// aText and the texts of three cycles through font files in aDir, each
// compiled onto aFont (a font without layout).
QStringList ThreeCycles(const QString& aFont, const QString& aText, const QTemporaryDir& aDir) {
  QStringList texts{aText};
  for (int cycle = 1; cycle <= 3; ++cycle)
    texts << ThroughAFontFile(aFont, texts.back(), aDir.filePath(QStringLiteral("cycle%1.ttf").arg(cycle)),
                              StoppedClock());
  return texts;
}

}  // namespace

// DejaVu Sans written, compiled onto the font with its layout removed,
// written as a font file, opened and written again, three times, each write
// a minute after the one before: from the second text on the texts are the
// same line for line but for the minute (the reader meets the classes and
// anchors it names in the same order: a merged attachment lookup's mark
// classes once swapped), and the last font shapes as the source with the
// default features (hb-shape; aalt, which the per-script features become
// one of, is not among them).
TEST_F(FeaCycles, AWrittenAndReopenedFontWritesBackItsOwnText) {
  TMinuteClock clock;
  QString warnings;
  QStringList texts{WriteFea(doc.FeatureSet(), clock.Clock(), &warnings)};
  EXPECT_TRUE(warnings.contains(QStringLiteral("Feature aalt names other lookups in some language systems")))
      << warnings.toStdString();
  for (int cycle = 1; cycle <= 3; ++cycle)
    texts << ThroughAFontFile(stripped, texts.back(), dir.filePath(QStringLiteral("cycle%1.ttf").arg(cycle)),
                              clock.Clock());
  EXPECT_EQ(GeneratedOn(texts[3]), QStringLiteral("# Generated on: 2027-01-02 02:57"));
  EXPECT_EQ(FirstDifference(WithoutGeneratedOn(texts[1]), WithoutGeneratedOn(texts[2])), "");
  EXPECT_EQ(FirstDifference(WithoutGeneratedOn(texts[1]), WithoutGeneratedOn(texts[3])), "");
  EXPECT_EQ(RunPython({QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/shape_features.py"), QStringLiteral("--default"),
                       source, dir.filePath(QStringLiteral("cycle3.ttf"))})
                .trimmed()
                .toStdString(),
            "OK");
}

// Noto Sans Thai's ccmp (the font cut to its glyphs, without layout) as the
// writer once wrote it, compiled onto the font, written as a font file,
// opened and written again, three times: from the second text on the texts
// are the same, the chaining lookup's rules (ten, in three subtables) and
// the classes they name in one order and numbered alike each time; and the
// last font's layout is the one feaLib builds from the first text.
TEST(FeaSettles, AChainingLookupKeepsItsRulesAndClassNumbersThroughFontFiles) {
  const QString font = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/cycles/thai_ccmp.ttf");
  QFile source(QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/cycles/thai_ccmp.fea"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList texts = ThreeCycles(font, QString::fromUtf8(source.readAll()), dir);
  // The rule that moved between the second and the third text.
  ASSERT_TRUE(texts[1].contains(QStringLiteral(" @CG__uni0331' lookup SingleSubstitution1;"))) << texts[1].toStdString();
  EXPECT_EQ(FirstDifference(texts[1], texts[2]), "");
  EXPECT_EQ(FirstDifference(texts[2], texts[3]), "");
  EXPECT_EQ(RunPython({kFlatten, dir.filePath(QStringLiteral("cycle3.ttf")), source.fileName(),
                       dir.filePath(QStringLiteral("fealib.ttf"))})
                .trimmed()
                .toStdString(),
            "OK");
}

namespace {

struct TFontFileCase {
  const char* Name;
  const char* Text;
};
void PrintTo(const TFontFileCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class FeaSettlesThroughFontFiles : public ::testing::TestWithParam<TFontFileCase> {};

}  // namespace

// Feature text compiled onto a font without layout, written as a font file,
// opened and written again, three times: the second and the third text are
// the same. What the font file holds that the text did not say (the pairs
// of two subtables by glyph, a base whose marks left the font, a mark
// filtering set of a lookup that lost its rules) is written the way it
// compiles back.
TEST_P(FeaSettlesThroughFontFiles, TheSecondAndTheThirdTextAreTheSame) {
  const QString font = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/cycles/thai_ccmp.ttf");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList texts = ThreeCycles(font, QString::fromUtf8(GetParam().Text), dir);
  EXPECT_EQ(FirstDifference(texts[2], texts[3]), "") << texts[2].toStdString();
  EXPECT_EQ(FirstDifference(texts[1], texts[2]), "") << texts[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeaSettlesThroughFontFiles,
    ::testing::Values(
        // A class pair of one-glyph classes is written as glyph pairs, in a
        // second subtable.
        TFontFileCase{"GlyphPairsOfTwoSubtables",
                      "languagesystem DFLT dflt;\n@ONE = [uni0E0C]; @TWO = [uni0E0E];\n"
                      "feature kern { pos uni0E1D uni0E0E -10; pos @ONE @TWO -20; } kern;"},
        // The export leaves out the mark of @narrow, which nothing reaches.
        TFontFileCase{"BaseWhoseMarksLeftTheFont",
                      "languagesystem DFLT dflt;\n"
                      "markClass uni0E31 <anchor -89 536> @top;\n"
                      "markClass uni0E31.narrow <anchor -226 536> @narrow;\n"
                      "feature mark { pos base uni0E1D <anchor 300 600> mark @top;\n"
                      "pos base uni0E1B <anchor 200 500> mark @narrow; } mark;"},
        // The compiler drops a substitution of a glyph by itself: the
        // lookup calling it has no rules left, and a font file read leaves
        // it out.
        TFontFileCase{"FilteringSetOfALookupWithoutRules",
                      "languagesystem DFLT dflt;\n"
                      "@F1 = [uni0E31 uni0E34]; @F2 = [uni0E38 uni0E39];\n"
                      "lookup Same { lookupflag UseMarkFilteringSet @F1; sub uni0E31 by uni0E31; } Same;\n"
                      "lookup Ctx { lookupflag UseMarkFilteringSet @F1; sub uni0E1D uni0E31' lookup Same; } Ctx;\n"
                      "lookup Other { lookupflag UseMarkFilteringSet @F2; sub uni0E38 by uni0E38.small; } Other;\n"
                      "feature ccmp { lookup Ctx; lookup Other; } ccmp;"}),
    [](const ::testing::TestParamInfo<TFontFileCase>& aInfo) { return std::string(aInfo.param.Name); });

namespace {

struct TSettleCase {
  const char* Name;
  const char* Text;
  // The lookups the written file defines before its features, by name.
  QStringList Standalone;
};
void PrintTo(const TSettleCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class FeaSettlesInPlace : public ::testing::TestWithParam<TSettleCase> {};

QStringList StandaloneLookups(const QString& aText) {
  static const QRegularExpression block(QStringLiteral("^lookup (\\S+) \\{"), QRegularExpression::MultilineOption);
  QStringList names;
  for (auto it = block.globalMatch(aText); it.hasNext();) names << it.next().captured(1);
  return names;
}

}  // namespace

// Feature text compiled onto a font without layout and written, twice: the
// second write gives the first one's text, the same lookups standalone
// under the same names.
TEST_P(FeaSettlesInPlace, ASecondWriteGivesTheFirstText) {
  QStringList texts{QString::fromUtf8(GetParam().Text)};
  for (int write = 1; write <= 2; ++write) {
    SCOPED_TRACE(write);
    TFontContainer doc;
    QString path;
    ASSERT_TRUE(ImportCase("@FIXTURES@/fea/cycles/thai_ccmp.ttf", doc, path));
    TOpenTypeCompiler compiler(&doc.FeatureSet());
    compiler.SetFontContainer(&doc);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, texts.back(), result);
    ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << texts.back().toStdString();
    doc.BeginUpdate();
    compiler.TakeDocumentChanges().Apply(doc);
    doc.FeatureSet().AssignQM14(*result);
    doc.EndUpdate();
    texts << WriteFea(doc.FeatureSet(), StoppedClock());
    EXPECT_EQ(StandaloneLookups(texts.back()), GetParam().Standalone) << texts.back().toStdString();
  }
  EXPECT_EQ(FirstDifference(texts[1], texts[2]), "") << texts[1].toStdString() << texts[2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeaSettlesInPlace,
    ::testing::Values(
        // The lookup a rule's inline substitution makes comes after the
        // rule's lookup, but a file defines it first in any case: the rule's
        // lookup stays in its feature.
        TSettleCase{"InlineDeletion",
                    "languagesystem DFLT dflt; feature test { sub uni0E0C uni0E0E uni0E1D' by NULL; } test;",
                    {QStringLiteral("MultipleSubstitution1")}},
        // A feature's own lookup before one used at two places stands alone,
        // so that the file keeps the order.
        TSettleCase{"OwnLookupBeforeASharedOne",
                    "languagesystem DFLT dflt;\n"
                    "feature ss01 { sub uni0E0E by uni0E0E.short; } ss01;\n"
                    "lookup Shared { sub uni0E2C by uni0E2C.short; } Shared;\n"
                    "feature ss02 { lookup Shared; } ss02;\n"
                    "feature ss03 { lookup Shared; } ss03;",
                    {QStringLiteral("SingleSubstitution1"), QStringLiteral("Shared")}}),
    [](const ::testing::TestParamInfo<TSettleCase>& aInfo) { return std::string(aInfo.param.Name); });

// Every installed font, run before a release: ctest -L fontsweep. Its text
// written, compiled onto the font without layout, exported, opened and
// written again, twice: the two texts are the same, so every later cycle
// (the same text compiled onto the same font) gives it again. Fonts without
// layout are counted apart. Each font's result is printed as it comes; the
// list goes to fontsweep-feacycles-<shard>.txt in the output folder, with
// the two texts of a font whose text moved.
TEST(FeaCyclesSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "python3 is missing";
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  const TDecompilerClock clock = StoppedClock();
  QStringList report, failed;
  QMap<QString, int> byCategory;
  for (const QString& path : shard.Fonts) {
    QString verdict;
    {
      TFontContainer doc;
      QString shown;
      ImportCase(qPrintable(path), doc, shown);
      if (doc.FeatureSet().Lookups().Count() == 0) {
        ++byCategory[QStringLiteral("no layout")];
        verdict = QStringLiteral("no layout");
      } else {
        QTemporaryDir dir;
        const QString stripped = StrippedCopy(path, dir);
        const QString first = WriteFea(doc.FeatureSet(), clock);
        const QString second = ThroughAFontFile(stripped, first, dir.filePath(QStringLiteral("cycle1.ttf")), clock);
        const QString third = ThroughAFontFile(stripped, second, dir.filePath(QStringLiteral("cycle2.ttf")), clock);
        if (second.startsWith(u'<') || third.startsWith(u'<')) {
          ++byCategory[QStringLiteral("a cycle failed")];
          verdict = QStringLiteral("FAILED\n  ") + (second.startsWith(u'<') ? second : third).left(1200);
        } else if (second != third) {
          const QStringList a = second.split(QStringLiteral("\r\n")), b = third.split(QStringLiteral("\r\n"));
          int differing = 0;
          for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) differing += a.value(i) != b.value(i);
          ++byCategory[QStringLiteral("the text moved")];
          verdict = QStringLiteral("MOVED, %1 lines\n  ").arg(differing) +
                    QString::fromStdString(FirstDifference(second, third));
          // Both texts kept in the test output folder, to be compared whole.
          for (const auto& [text, suffix] : {std::pair{&second, "1"}, std::pair{&third, "2"}}) {
            QFile kept(qmtest::OutputPath(QFileInfo(path).completeBaseName() + QStringLiteral(".cycle%1.fea").arg(QLatin1String(suffix))));
            if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) kept.write(text->toUtf8());
          }
        } else {
          verdict = QStringLiteral("ok");
        }
      }
    }
    report << path + QStringLiteral(": ") + verdict;
    std::cout << "[sweep] " << report.last().toStdString() << std::endl;
    if (verdict != QStringLiteral("ok") && verdict != QStringLiteral("no layout")) failed << path;
  }
  qmtest::WriteSweepReport(report,
                           QStringLiteral("%1 fonts, %2 settled, %3 did not")
                               .arg(shard.Fonts.size())
                               .arg(shard.Fonts.size() - failed.size())
                               .arg(failed.size()),
                           byCategory, QStringLiteral("fontsweep-feacycles-%1.txt").arg(shard.Index));
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

namespace {

class VoltProject : public ::testing::TestWithParam<const char*> {};

}  // namespace

// The fixtures' lookups are all of kinds VOLT can say: voltLib reads the
// project, and every lookup a feature names is defined.
TEST_P(VoltProject, VoltLibReadsIt) {
  const QString path = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/decompiler/") + QLatin1String(GetParam());
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(path);
  const QByteArray before = ProjectStream(doc.FeatureSet());
  const QString text =
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &doc.FeatureSet(), QString(), QString());
  EXPECT_EQ(ProjectStream(doc.FeatureSet()), before) << "writing changed the feature set";
  EXPECT_FALSE(text.contains(QStringLiteral("Bummer"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nEND")));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString vtp = dir.filePath(QStringLiteral("project.vtp"));
  QFile file(vtp);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  const QStringList result =
      RunPython({QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt_check.py"), vtp}).trimmed().split(QLatin1Char('\n'));
  ASSERT_FALSE(result.isEmpty());
  EXPECT_EQ(result.first().toStdString(), "OK") << text.toStdString();
  EXPECT_TRUE(result.last().contains(QStringLiteral("glyphs %1").arg(doc.Count()))) << result.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VoltProject, ::testing::Values("latin.ttf", "arabic.ttf"));
