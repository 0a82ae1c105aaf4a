// The generators on fixture fonts (tests/fixtures/featurebuilder, made by
// make_featurebuilder_fixtures.py): the designer's whole run into an empty
// set, written as a feature file, must build under feaLib into the fixture,
// and hb-shape must shape that build as the generated features say. Running
// the generators again, and the importers' anchor calls on a generated font,
// must leave the set as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/otlf.featurebuilder.h"
#include "featurecode/otlf.featurebuilder.run.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "support/fontdatasuite.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

class FeatureBuilderPeer : public qmtest::FontDataSuite {};

// The path ends in a slash, so file names are appended to it directly.
const QString kDir = QStringLiteral(QM_TEST_FIXTURES_DIR "/featurebuilder/");

// Runs a program and gives back one string to compare. A failed run comes back as text too, so the
// caller's equality check fails and prints the reason instead of an empty result.
QString RunPeerProgram(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.start(aProgram, aArguments);
  // A program that cannot be started gives a text such as "<hb-shape did not start>", which equals
  // none of the expected results.
  if (!process.waitForStarted(30000)) return QStringLiteral("<%1 did not start>").arg(aProgram);
  process.waitForFinished(120000);
  const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  // Error output is added only on a non-zero exit code: a Python traceback then shows up in the
  // test message, while warnings from a successful run do not disturb the comparison.
  if (process.exitCode() != 0) return out + QString::fromUtf8(process.readAllStandardError());
  return out;
}

// The fixture font and its anchors ("glyph class base|mark x y",
// "glyph entry|exit x y").
void Load(TFontContainer& aFont, const QString& aName) {
  // The asserts below leave the enclosing function on failure, which is why this loader returns
  // void and hands its results over through aFont.
  TOpenTypeImporter importer(aFont);
  // Glyph names have to stay as the font file has them, because the anchors file, the generated
  // feature text and the expected shaping results all refer to glyphs by name. The option must be
  // set before the import.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(kDir + aName + QStringLiteral(".ttf"));
  QFile file(kDir + aName + QStringLiteral(".anchors.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  TOpenTypeFeatureSet& set = aFont.FeatureSet();
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    // Skips the empty piece after the last line break. Cursive lines have four fields; class lines
    // need a fifth, because their side word pushes the coordinates one place on.
    if (f.size() < 4) continue;
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(aFont.GlyphByName(QString::fromLatin1(f[0]), glyph)) << line.constData();
    TOTGPOSAnchor* anchor;
    // "entry" and "exit" in the second field are reserved for cursive anchors, so an anchor class
    // in these files cannot bear either name.
    if (f[1] == "entry" || f[1] == "exit") {
      anchor = f[1] == "entry" ? set.Anchors().ForceEntry(glyph, nullptr) : set.Anchors().ForceExit(glyph, nullptr);
      anchor->XCoord = int16_t(f[2].toInt());
      anchor->YCoord = int16_t(f[3].toInt());
    } else {
      TAnchorClass* anchorClass = set.AnchorClasses().ForceClass(QString::fromLatin1(f[1]));
      // Only the word "mark" selects the mark side; another word in this field makes a base
      // anchor.
      anchor = set.Anchors().ForceAnchor(glyph, anchorClass, f[2] == "mark", 0, nullptr);
      anchor->XCoord = int16_t(f[3].toInt());
      anchor->YCoord = int16_t(f[4].toInt());
    }
  }
}

// The generation run with every option chosen, the extended fractions and
// ordinals and capital spacing by the em among them.
void RunDesignerOrder(TFontContainer& aFont) {
  // Both runs of a test go through this one set of options, so a difference between their
  // snapshots comes from the generators and not from the settings.
  TFeatureGenerationOptions options;
  options.FractionsAdv = true;
  options.OrdinalsExt = true;
  options.CPSPKind = 1;
  options.CPSPPerc = 5.0;
  GenerateFeatures(&aFont, &aFont.FeatureSet(), options);
}

// Lookup names in list order, and each lookup's text.
struct TSnapshot {
  QStringList Order;
  // Keyed by name, so lookups that merely changed places still compare equal; Order is what shows
  // a move. Of two lookups with the same name only the later text would be kept, but Order would
  // list both.
  std::map<QString, QString> Text;
};

TSnapshot Snapshot(TOpenTypeFeatureSet& aSet) {
  TSnapshot result;
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List()) {
    result.Order << lookup->Name();
    // The text is taken as a string at this moment, so an earlier snapshot stays as it was when a
    // later run rewrites the lookups.
    result.Text[lookup->Name()] = TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, lookup);
  }
  return result;
}

// The set's feature file built into the fixture by feaLib; the built font's path.
QString BuildWithFeaLib(const QString& aSource, const QString& aName, const QString& aOutName, QTemporaryDir& aDir,
                        QString& aLog) {
  // Both files live in the caller's temporary directory, so the returned path is good only as long
  // as aDir exists. Two builds in one directory need different values of aOutName, or the second
  // overwrites the first.
  const QString fea = aDir.filePath(aOutName + QStringLiteral(".fea"));
  const QString out = aDir.filePath(aOutName + QStringLiteral(".ttf"));
  QFile file(fea);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(aSource.toUtf8());
  // Closing writes out the buffered text before the Python process opens the file by its path.
  file.close();
  // The script prints "built" as its last step, so a log of exactly that word means that the font
  // was read, the features compiled and the result saved. An exception ends Python with a non-zero
  // code and leaves the traceback in the log.
  aLog = RunPeerProgram(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                             "from fontTools.feaLib.builder import addOpenTypeFeatures\n"
                             "f = TTFont(sys.argv[1]); addOpenTypeFeatures(f, sys.argv[2]); f.save(sys.argv[3])\n"
                             "print('built')"),
              kDir + aName + QStringLiteral(".ttf"), fea, out});
  return out;
}

QString ShapeWithPeer(const QString& aFont, const QString& aText, const QString& aFeatures, bool aPositions) {
  // Without cluster numbers the output holds glyph names and, if wanted, positions: "a+500" is a
  // glyph with its advance, "acutecomb@-150,0+0" one with an offset before the advance.
  QStringList arguments{QStringLiteral("--no-clusters")};
  if (!aPositions) arguments << QStringLiteral("--no-positions");
  // With no features given, hb-shape applies its default ones, so an empty string tests what a
  // reader gets without choosing anything, such as ligatures and mark placement.
  if (!aFeatures.isEmpty()) arguments << QStringLiteral("--features=") + aFeatures;
  arguments << aFont << aText;
  return RunPeerProgram(QStringLiteral("hb-shape"), arguments);
}

}  // namespace

TEST_F(FeatureBuilderPeer, LatinRunBuildsUnderFeaLibAndShapes) {
  TFontContainer font;
  Load(font, QStringLiteral("latin"));
  // The fixture brings no lookups of its own, so what the snapshots hold later was made by the
  // run.
  ASSERT_TRUE(font.FeatureSet().Lookups().Count() == 0);
  RunDesignerOrder(font);
  const TSnapshot first = Snapshot(font.FeatureSet());
  for (const char* name : {"latn_liga", "latn_frac_basic", "latn_mark_top", "latn_mark_bottom", "latn_ccmp_todotless",
                           "latn_smcp", "latn_c2sc", "latn_ss01", "latn_cv01", "common_numr", "common_dnom", "aalt_alternates"})
    EXPECT_TRUE(first.Order.contains(QLatin1String(name))) << name << "\n" << first.Order.join(' ').toStdString();

  QTemporaryDir dir;
  QString log;
  const QString built = BuildWithFeaLib(
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &font.FeatureSet(), QString(), QString()),
      QStringLiteral("latin"), QStringLiteral("latin"), dir, log);
  // An assert, because the shaping below needs the built font.
  ASSERT_EQ(log, QStringLiteral("built"));
  struct TShape {
    const char* Text;
    const char* Features;
    bool Positions;
    const char* Expected;
  };
  // The fraction rows show both the change and its limit: in "12/25" the digits on both sides of
  // the slash are replaced, while a second slash, as in "1/2/2024", leaves the whole text plain.
  // Mark offsets count from the pen position after the base, hence the subtracted advance.
  const TShape shapes[] = {
      {"1/2", "frac", false, "[one.numr|fraction|two.dnom]"},
      {"12/25", "frac", false, "[one.numr|two.numr|fraction|two.dnom|five.dnom]"},
      {"1/2/2024", "frac", false, "[one|slash|two|slash|two|zero|two|four]"},
      {"fi", "", false, "[f_i]"},
      {"Th", "", false, "[T_h]"},
      // Anchor differences less the base's advance: 250 + 100 - 500, 250 + 40 - 500.
      {"a\u0301", "", true, "[a+500|acutecomb@-150,0+0]"},
      {"a\u0323", "", true, "[a+500|dotbelowcomb@-210,0+0]"},
      // ccmp puts dotless i under a top mark: 120 + 100 - 240.
      {"i\u0301", "", true, "[dotlessi+240|acutecomb@-20,0+0]"},
      {"ab", "smcp", false, "[a.sc|b.sc]"},
      {"a", "ss01", false, "[a.ss01]"},
  };
  for (const TShape& s : shapes)
    EXPECT_EQ(ShapeWithPeer(built, QString::fromUtf8(s.Text), QLatin1String(s.Features), s.Positions), QLatin1String(s.Expected))
        << s.Text << " " << s.Features;

  // Again: the same lookups; only the frac lookups move to the end.
  RunDesignerOrder(font);
  const TSnapshot second = Snapshot(font.FeatureSet());
  // Filtering keeps the order within each part, so the names without the prefix followed by those
  // with it describe the move: A, latn_frac_basic, B becomes A, B, latn_frac_basic.
  QStringList expectedOrder = first.Order.filter(QRegularExpression(QStringLiteral("^(?!latn_frac)")));
  expectedOrder += first.Order.filter(QRegularExpression(QStringLiteral("^latn_frac")));
  EXPECT_EQ(second.Order, expectedOrder);
  EXPECT_EQ(second.Text, first.Text);

  // The importers' calls on a generated font change nothing.
  {
    // The inner block ends the builder's life before the third snapshot is taken.
    TOpenTypeFeatureBuilder b(&font);
    b.AddCursivePositioning();
    b.AddAnchorBased();
  }
  const TSnapshot third = Snapshot(font.FeatureSet());
  EXPECT_EQ(third.Order, second.Order);
  EXPECT_EQ(third.Text, second.Text);
}

// Cursive positions are checked against a second build of the same fixture from handwritten
// features. Both fonts go through the same shaper, so no offsets need to be worked out by hand
// here.
TEST_F(FeatureBuilderPeer, ArabicPositionalFormsAndCursiveAttachment) {
  TFontContainer font;
  Load(font, QStringLiteral("arabic"));
  RunDesignerOrder(font);
  QTemporaryDir dir;
  QString log;
  const QString built = BuildWithFeaLib(
      TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &font.FeatureSet(), QString(), QString()),
      QStringLiteral("arabic"), QStringLiteral("generated"), dir, log);
  ASSERT_EQ(log, QStringLiteral("built"));
  // The same forms and joins written by hand from the anchors file.
  const QString reference = BuildWithFeaLib(QStringLiteral(R"(languagesystem arab dflt;
feature init { sub beh-ar by beh-ar.init; } init;
feature medi { sub beh-ar by beh-ar.medi; } medi;
feature fina { sub beh-ar by beh-ar.fina; sub alef-ar by alef-ar.fina; } fina;
feature curs {
    lookupflag RightToLeft IgnoreMarks;
    pos cursive beh-ar.init <anchor NULL> <anchor 0 150>;
    pos cursive beh-ar.medi <anchor 330 100> <anchor 0 150>;
    pos cursive beh-ar.fina <anchor 550 100> <anchor NULL>;
    pos cursive alef-ar.fina <anchor 280 100> <anchor NULL>;
    pos cursive kashida-ar <anchor 300 100> <anchor 0 150>;
} curs;
)"),
                                            QStringLiteral("arabic"), QStringLiteral("reference"), dir, log);
  ASSERT_EQ(log, QStringLiteral("built"));
  // hb-shape lists right-to-left text in visual order, so the last letter typed comes first:
  // initial, medial and final beh read backwards in the result.
  EXPECT_EQ(ShapeWithPeer(built, QStringLiteral("\u0628\u0628\u0628"), QString(), false),
            QStringLiteral("[beh-ar.fina|beh-ar.medi|beh-ar.init]"));
  EXPECT_EQ(ShapeWithPeer(built, QStringLiteral("\u0628\u0627"), QString(), false), QStringLiteral("[alef-ar.fina|beh-ar.init]"));
  // Three letters in a chain, a join through the kashida U+0640, and two words whose joins are
  // separated by a space.
  for (const char* text : {"\u0628\u0628\u0628", "\u0628\u0640\u0628", "\u0628\u0627 \u0628\u0628"}) {
    // An exit at height 150 meets an entry at 100, and RightToLeft keeps the last letter on the
    // baseline. For three behs the medial form thus drops by 50 and the initial one by 100.
    const QString shaped = ShapeWithPeer(built, QString::fromUtf8(text), QString(), true);
    EXPECT_EQ(shaped, ShapeWithPeer(reference, QString::fromUtf8(text), QString(), true)) << text;
    // Equality alone would also hold if neither font moved a glyph; the "@" shows that an offset
    // was really applied.
    EXPECT_TRUE(shaped.contains(QLatin1Char('@'))) << shaped.toStdString();  // the joins moved something
  }
}

// A real font: NotoSans-Regular's glyphs and anchors (its layout dropped)
// through the whole run; the text must build under feaLib.
TEST_F(FeatureBuilderPeer, NotoSansRunBuildsUnderFeaLib) {
  const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  // The font has to be installed on the machine; without it the test fails and is not skipped.
  ASSERT_TRUE(QFile::exists(noto));
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(noto);
  // Has to stand between import and run: Snapshot reads the whole set, so imported lookups would
  // mix with the generated ones.
  font.FeatureSet().Clear(false);
  RunDesignerOrder(font);
  const TSnapshot first = Snapshot(font.FeatureSet());
  EXPECT_TRUE(first.Order.contains(QStringLiteral("latn_liga"))) << first.Order.join(' ').toStdString();
  QTemporaryDir dir;
  // Written out here because BuildWithFeaLib takes its source font from the fixture directory.
  const QString fea = dir.filePath(QStringLiteral("noto.fea"));
  QFile file(fea);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &font.FeatureSet(), QString(),
                                                      QString())
                 .toUtf8());
  file.close();
  EXPECT_EQ(RunPeerProgram(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                "from fontTools.feaLib.builder import addOpenTypeFeatures\n"
                                "f = TTFont(sys.argv[1]); addOpenTypeFeatures(f, sys.argv[2]); f.save(sys.argv[3])\n"
                                "print('built')"),
                 noto, fea, dir.filePath(QStringLiteral("noto.ttf"))}),
            QStringLiteral("built"));
  RunDesignerOrder(font);
  // Only the texts are compared, since a repeated run may move the frac lookups, as in the Latin
  // test.
  EXPECT_EQ(Snapshot(font.FeatureSet()).Text, first.Text);
}
