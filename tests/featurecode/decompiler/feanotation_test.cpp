// The feature-file writer's notation and statements, as exact text.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>

#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/decompiler/decompiler.fea.h"
#include "featurecode/feafixture.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.values.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TFeaFont;

namespace {

// The text of a compiled feature file written again, without its header.
QString Rewritten(TFeaFont& aFont, const QString& aSource, QString* aWarnings = nullptr) {
  // The compile gives a set of its own and leaves the font's to be filled here, by the copy
  // between BeginUpdate and EndUpdate. Several tests rely on that side effect and drop the
  // returned text: they call this helper, then read lookups or classes straight from the font's
  // feature set.
  qmtest::TFeaRun run = qmtest::CompileFea(aFont.Font, aSource);
  EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // EXPECT_EQ above records a failed status but does not leave the function, so a run without a
  // set has to end here before it is dereferenced. The caller then gets an empty text.
  if (!run.Set) return QString();
  aFont.Font.BeginUpdate();
  aFont.Font.FeatureSet().AssignQM14(*run.Set);
  aFont.Font.EndUpdate();
  QString text = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &aFont.Font.FeatureSet(),
                                                          QStringLiteral("F"), QString(), nullptr, aWarnings);
  // The header line with the time of writing would make two equal texts differ when a minute
  // passes between them. The pattern stops at the carriage return, so the line goes with its own
  // line break and the next line stays whole.
  text.remove(QRegularExpression(QStringLiteral("# Generated on: [^\\r]*\\r\\n")));
  return text;
}

// feaLib's parser on the text with the font's glyph names: "OK", or its
// message with the place.
std::string FeaLibParse(TFontContainer& aFont, const QString& aText) {
  QTemporaryDir dir;
  // Problems come back as text instead of a test failure. Callers compare the result with "OK", so
  // whatever else is returned fails there and is shown as the reason.
  if (!dir.isValid()) return "no temporary folder";
  QStringList names;
  // One name per line in glyph order; the script splits the file at line feeds. feaLib needs the
  // list to tell a hyphen inside a glyph name from the hyphen of a range.
  for (int32_t i = 0; i < aFont.Count(); ++i) names << aFont.Items(i)->Name();
  qmtest::WriteTextFile(dir.filePath(QStringLiteral("features.fea")), aText.toUtf8());
  qmtest::WriteTextFile(dir.filePath(QStringLiteral("names.txt")), names.join(QLatin1Char('\n')).toUtf8());
  QProcess python;
  // With -c, sys.argv[0] is "-c" itself, so the two paths that follow are argv[1], the feature
  // text, and argv[2], the glyph names.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom fontTools.feaLib.parser import Parser\n"
                               "names = open(sys.argv[2], encoding='utf-8').read().split('\\n')\n"
                               "Parser(sys.argv[1], glyphNames=names).parse()\nprint('OK')"),
                dir.filePath(QStringLiteral("features.fea")), dir.filePath(QStringLiteral("names.txt"))});
  if (!python.waitForStarted(30000)) return "python did not start";
  python.waitForFinished(120000);
  // Standard error is joined to the output so that a parser exception reaches the test message. It
  // also means that a mere warning on standard error makes the result differ from "OK".
  return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed().toStdString();
}

// A weight axis 400..700: the default master Regular and a master "Bold 2"
// at 700, whose location is written as Bold.
void MakeVariable(TFontContainer& aFont) {
  TVariationAxis* axis = aFont.VariationAxes().AddVariationAxis();
  axis->AxisTag = TTag("wght");
  axis->minValue = 400;
  // The default equals the minimum, so the default master sits at the low end of the axis and the
  // other master at the high end: (700 - 400) / (700 - 400) = 1, the tuple given to AddMaster
  // below. SetCoordinates takes the same places in axis units.
  axis->defaultValue = 400;
  axis->maxValue = 700;
  aFont.VariationAxes().RebuildIds();
  TFontMaster* regular = aFont.FontMasters().DefaultMaster();
  regular->SetName(QStringLiteral("Regular"));
  regular->SetCoordinates(TVarCoordinates({400}));
  TFontMaster* bold = aFont.FontMasters().AddMaster(TVarTuple({1}));
  bold->SetName(QStringLiteral("Bold 2"));
  bold->SetCoordinates(TVarCoordinates({700}));
  aFont.FontMasters().RebuildIds();
}

}  // namespace

// A line break is written before the next line, not after the current one. That is why the output
// ends in a bare "b" until FinishOutput closes it, and why two empty lines asked for in a row come
// out as one: they are only a pending request when "b" arrives.
TEST(FeaNotation, LinesBreakLazily) {
  TFeaFont f;
  TFEADecompiler writer(&f.Font.FeatureSet(), QString(), QString());
  writer.AddLine(QStringLiteral("a"));
  writer.AddEmptyLine();
  writer.AddEmptyLine();
  writer.AddLine(QStringLiteral("b"));
  EXPECT_EQ(writer.Output(), QStringLiteral("a\r\n\r\nb"));
  writer.FinishOutput();
  EXPECT_EQ(writer.Output(), QStringLiteral("a\r\n\r\nb\r\n"));

  // CancelEmptyLine withdraws the pending empty line but not the ordinary break between "a" and
  // "b". Going one indent out and back in leaves the depth at zero, so "b" starts at the margin.
  TFEADecompiler cancelled(&f.Font.FeatureSet(), QString(), QString());
  cancelled.AddLine(QStringLiteral("a"));
  cancelled.AddEmptyLine();
  cancelled.CancelEmptyLine();
  cancelled.IndentDec();
  cancelled.IndentInc();
  cancelled.AddLine(QStringLiteral("b"));
  EXPECT_EQ(cancelled.Output(), QStringLiteral("a\r\nb"));
}

TEST(FeaNotation, Names) {
  struct TCase {
    const char* Name;
    const char* Written;
  };
  // Three treatments show here. Keywords and names starting with a symbol get a backslash, outer
  // spaces are cut while an inner one becomes an underscore, and hyphens, colons and dots inside a
  // name pass unchanged.
  for (const TCase& c : {TCase{"Mark", "\\Mark"}, TCase{"a b", "a_b"}, TCase{" a ", "a"}, TCase{"a.sc", "a.sc"},
                         TCase{"lookup", "\\lookup"}, TCase{"-x", "\\-x"}, TCase{"/x", "\\/x"}, TCase{":x", "\\:x"},
                         TCase{"a-b:c", "a-b:c"}})
    EXPECT_EQ(TFEADecompiler::EscapeName(QLatin1String(c.Name)), QLatin1String(c.Written)) << c.Name;
  // What no feature file can spell.
  for (const char* written : {"1x", "a#b", "a|b", "a;b", "\\1", "-x", "a\\b"})
    EXPECT_FALSE(TFEADecompiler::IsSpelledName(QLatin1String(written))) << written;
  // The check is on the written form, after escaping: "-x" is refused above while "\-x" is
  // accepted here. A backslash does not help a leading digit, as "\1" is refused too.
  for (const char* written : {"a", ".notdef", "\\-x", "a-b", "a:b", "+*^~!", "x/y", "\\sub"})
    EXPECT_TRUE(TFEADecompiler::IsSpelledName(QLatin1String(written))) << written;
  // Refused for its length alone, since the letter "a" by itself is accepted.
  EXPECT_FALSE(TFEADecompiler::IsSpelledName(QString(64, QLatin1Char('a'))));
}

// Glyph names that need care in a feature file: keywords, names that start
// with a symbol, names holding hyphens and colons, a range of such names.
// The written file parses in feaLib with the font's glyph names, and our
// own reader compiles it back to the same rules on the same glyphs; names
// no feature file can spell are each reported.
TEST(FeaNotation, GlyphNamesReadBackInFeaLibAndOurReader) {
  // The place in this list is the number in the source below: n7 is "-x", n9 and n10 are ":c" and
  // "a:b", n15 is "b-x". Adding or moving an entry changes which names the rules cover. The last
  // three follow each other from a to c, so that the class written from @hard holds a range.
  const std::vector<const char*> hard = {"sub",  "by",  "NULL", "Mark", "lookup", "from", "contourpoint", "-x",
                                         "/x",   ":c",  "a:b",  "x-",   "a--b",   "a-b",  "a-x",          "b-x",
                                         "c-x",  "x.1-2", "a.x-y", "b.x-y", "c.x-y"};
  TFeaFont f;
  QString plain;
  f.Font.BeginUpdate();
  for (size_t i = 0; i < hard.size(); ++i) {
    // Plain names first, so that the source compiles without depending on the escaping under test.
    // The hard names are put on the same glyphs after the compile.
    f.Font.AddGlyph()->SetName(QStringLiteral("n%1").arg(i));
    plain += QStringLiteral(" n%1").arg(i);
  }
  f.Font.EndUpdate();
  const QString source = QStringLiteral(
      "languagesystem DFLT dflt;\n@hard = [%1];\n"
      "feature salt { sub @hard by a; } salt;\n"
      "feature ss01 { sub n0 by n1; sub n7 by n8; sub n9 n10 by n11; sub n12' n13 by n14; } ss01;\n"
      "feature ss02 { sub n2 by NULL; sub a by n2; sub n15 from [n14 n16 n17]; } ss02;\n"
      "feature kern { pos n3 n4 -50; pos n5 [n6 n17] -20; } kern;\n").arg(plain);
  qmtest::TFeaRun run = qmtest::CompileFea(f.Font, source);
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  f.Font.BeginUpdate();
  f.Font.FeatureSet().AssignQM14(*run.Set);
  // The rules were compiled under the plain names; renaming the glyphs now makes the writer spell
  // the hard ones in those same rules.
  for (size_t i = 0; i < hard.size(); ++i) f.G(qPrintable(QStringLiteral("n%1").arg(i)))->SetName(QLatin1String(hard[i]));
  f.Font.EndUpdate();
  // Writes with the names the glyphs have at the time of the call, so the one lambda serves the
  // first text, the text after reading back and the text after the second renaming.
  const auto written = [&](QString* aWarnings) {
    return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &f.Font.FeatureSet(),
                                                    QStringLiteral("F"), QString(), nullptr, aWarnings);
  };
  // The rules and classes, wherever the writer puts their lookups.
  const auto rules = [](const QString& aText) {
    // Only rules and class definitions are kept, trimmed and sorted. Indentation, lookup names and
    // the order of lookups may change between two writes without failing the comparison; a
    // changed, lost or added rule still does.
    QStringList lines;
    for (const QString& line : aText.split(QStringLiteral("\r\n"))) {
      const QString rule = line.trimmed();
      if (rule.startsWith(QLatin1String("sub ")) || rule.startsWith(QLatin1String("pos ")) ||
          rule.startsWith(QLatin1Char('@')))
        lines << rule;
    }
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
  };
  QString warnings;
  const QString text = written(&warnings);
  // Each hard name has a legal spelling once escaped, so the writer has nothing to report yet. The
  // warnings tested further down come from the names set later.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
  ASSERT_TRUE(text.contains(QStringLiteral("\\-x"))) << text.toStdString();
  // Both assertions make sure the parse below meets the difficult forms. The range has spaces
  // around its hyphen because the names hold hyphens themselves: "a.x-y-c.x-y" could not be split
  // with certainty.
  ASSERT_TRUE(text.contains(QStringLiteral("a.x-y - c.x-y"))) << text.toStdString();

  EXPECT_EQ(FeaLibParse(f.Font, text), "OK") << text.toStdString();

  // Our reader: nothing missing, and the same rules on the same glyphs.
  qmtest::TFeaRun back = qmtest::CompileFea(f.Font, text);
  ASSERT_EQ(back.Status, TCompileStatus::csSucceeded) << back.All() << text.toStdString();
  EXPECT_EQ(back.All().find("not found"), std::string::npos) << back.All();
  f.Font.BeginUpdate();
  f.Font.FeatureSet().AssignQM14(*back.Set);
  f.Font.EndUpdate();
  EXPECT_EQ(rules(written(nullptr)), rules(text));

  // Names that cannot be spelt are written as they are, each reported.
  f.Font.BeginUpdate();
  const std::vector<QString> unspelt = {QStringLiteral("1x"), QStringLiteral("a#b"), QStringLiteral("a|b"),
                                        QString(64, QLatin1Char('g'))};
  // Replaces the first four hard names, "sub", "by", "NULL" and "Mark". These glyphs stand in the
  // rules and in @hard, so the writer does meet them.
  for (size_t i = 0; i < unspelt.size(); ++i) f.G(hard[i])->SetName(unspelt[i]);
  // A different case from the four above: a space can be mended, so the warning gives the changed
  // spelling x_y instead of saying that the name cannot be spelt.
  f.G("x-")->SetName(QStringLiteral("x y"));
  f.Font.EndUpdate();
  QString reported;
  written(&reported);
  for (const QString& name : unspelt)
    EXPECT_TRUE(reported.contains(QStringLiteral("Glyph \"%1\" has a name a feature file cannot spell").arg(name)))
        << reported.toStdString();
  EXPECT_TRUE(reported.contains(QStringLiteral("Glyph \"x y\" is written as x_y"))) << reported.toStdString();
}

TEST(FeaNotation, ClassesAndRanges) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = f.Font.FeatureSet();
  TFEADecompiler writer(&set, QString(), QString());
  struct TCase {
    std::vector<const char*> Glyphs;
    const char* Written;
  };
  // Three neighbours make a range, two are listed: a.sc, b.sc and c.sc become "a.sc-c.sc", while
  // e.sc stays apart because d.sc is absent. "one two three" shows that glyph names must count up
  // to be joined. Without hyphens in the names the range needs no spaces.
  for (const TCase& c : {TCase{{"a.sc", "b.sc", "c.sc", "e.sc"}, "a.sc-c.sc e.sc"}, TCase{{"a.sc", "b.sc"}, "a.sc b.sc"},
                         TCase{{"one", "two", "three"}, "one two three"}, TCase{{"a", "b", "c", "d"}, "a-d"}}) {
    TGlyphClass c1(&set, TGlyphClassSource::gcsUser);
    for (const char* g : c.Glyphs) c1.AddGlyph(f.G(g));
    EXPECT_EQ(writer.ClassGlyphsText(&c1), QLatin1String(c.Written));
  }
}

TEST(FeaNotation, ValueRecords) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = f.Font.FeatureSet();
  TFontMaster* second = f.Font.FontMasters().AddMaster();
  TFEADecompiler writer(&set, QString(), QString());
  // Builds one value layer per entry, in the order placement x, placement y, advance x, advance y.
  // The first entry belongs to the default master and later ones to the second, so a list should
  // hold at most two.
  auto layers = [&](std::initializer_list<std::array<int16_t, 4>> aValues) {
    auto result = std::make_unique<TGPOSValueLayers>(&set);
    int index = 0;
    for (const auto& v : aValues) {
      TOTGPOSValue& value =
          result->AddMaster(index++ == 0 ? f.Font.FontMasters().DefaultMaster() : second)->Value();
      value.XPlacement = v[0];
      value.YPlacement = v[1];
      value.XAdvance = v[2];
      value.YAdvance = v[3];
    }
    return result;
  };
  // The bare number stands for the x advance. It is used here because the other three fields are
  // zero and both masters agree on -50; a single placement of 10, as in the next line, already
  // calls for the full record.
  EXPECT_EQ(writer.ValueRecordText(*layers({{0, 0, -50, 0}, {0, 0, -50, 0}})), QStringLiteral("-50"));
  EXPECT_EQ(writer.ValueRecordText(*layers({{10, 0, -50, 0}})), QStringLiteral("<10 0 -50 0>"));
  EXPECT_EQ(writer.ValueRecordText(*layers({{0, 0, 0, 30}})), QStringLiteral("<0 0 0 30>"));
  EXPECT_EQ(writer.ValueRecordText(*layers({})), QStringLiteral("()"));
  // The active feature decides what a bare number means. In vkrn it is the y advance, so the value
  // written as "<0 0 0 30>" above shrinks to "30". The setting stays with the writer for later
  // calls.
  writer.SetActiveFeature(FeatureTag("vkrn"));
  EXPECT_EQ(writer.ValueRecordText(*layers({{0, 0, 0, 30}})), QStringLiteral("30"));
}

TEST(FeaNotation, VariableAnchorsAndLocations) {
  TFeaFont f;
  TFontContainer& font = f.Font;
  TOpenTypeFeatureSet& set = font.FeatureSet();
  MakeVariable(font);
  TFontMaster* regular = font.FontMasters().DefaultMaster();
  TFontMaster* bold = font.FontMasters().Items(1);
  TAnchorClass* top = set.AnchorClasses().ForceClass(QStringLiteral("top"));
  TGlyphContainer* a = f.G("a");
  for (TFontMaster* m : {regular, bold}) {
    // X is 250 in both masters and Y is 500 or 520. The two coordinates are judged apart: the
    // constant one stays a plain number, and the other becomes "(500 @Bold:520)", default value
    // first.
    TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(a, top, false, 0, m);
    anchor->XCoord = 250;
    anchor->YCoord = m == bold ? 520 : 500;
  }
  TFEADecompiler writer(&set, QString(), QString());
  writer.WriteLocations(false);
  // No line break at the end, because FinishOutput has not been called on this writer.
  EXPECT_EQ(writer.Output(), QStringLiteral("locationDef wght=400d @Regular; # Default\r\nlocationDef wght=700d @Bold;"));
  EXPECT_EQ(writer.AnchorText(&set.Anchors().FindAnchorSetBase(a, top)->AnchorsLayers(), 0),
            QStringLiteral("<anchor 250 (500 @Bold:520)>"));
  EXPECT_EQ(writer.AnchorText(nullptr, 0), QStringLiteral("<anchor NULL>"));
}

// A variable font's file and single lookup name the masters' locations only
// when a value refers to one: otherwise the text is that of the same rules in
// a font of one master, and feaLib, which knows no locationDef, parses it.
// Where a value does vary, the locations stand before it and our reader
// compiles the text back to the same values.
TEST(FeaNotation, LocationLinesOnlyWhereAValueNamesALocation) {
  const QString locations = QStringLiteral("locationDef wght=400d @Regular; # Default\r\nlocationDef wght=700d @Bold;");
  // Each varying case has a constant partner of the same kind, for a pair value and for an anchor,
  // so both sides of the rule are tested on like statements.
  const struct {
    const char* Source;
    const char* Varying;  // the varying value as written, or nothing
  } cases[] = {
      {"feature kern { pos A B -50; pos a [b c] <0 0 -20 0>; } kern;", ""},
      {"feature kern { pos A B (-50 wght=700d:-70); } kern;", "(-50 @Bold:-70)"},
      {"markClass acutecomb <anchor 0 500> @top;\n"
       "feature mark { pos base a <anchor 250 450> mark @top; } mark;",
       ""},
      {"markClass acutecomb <anchor 0 500> @top;\n"
       "feature mark { pos base a <anchor 250 (450 wght=700d:520)> mark @top; } mark;",
       "<anchor 250 (450 @Bold:520)>"},
      {"feature liga { sub f i by fi; } liga;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    const QString source = QString::fromUtf8(c.Source);
    const QString varying = QString::fromUtf8(c.Varying);
    TFeaFont f;
    MakeVariable(f.Font);
    const QString text = Rewritten(f, source);
    // Fetched after Rewritten, which fills the font's set. Each source makes its rules in a single
    // lookup, so index 0 is the one to write alone.
    TAbstractFeatureSetLookup* lookup = f.Font.FeatureSet().Lookups().Items(0);
    const QString single = TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, lookup);
    if (varying.isEmpty()) {
      // The same source in a font of one master gives the expected text, so this comparison needs
      // no fixed strings and follows changes in the writer's layout.
      TFeaFont plain;
      EXPECT_EQ(text, Rewritten(plain, source));
      EXPECT_EQ(single, TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA,
                                                             plain.Font.FeatureSet().Lookups().Items(0)));
      // Ignoring case also catches the "Named locations" heading, not just the locationDef
      // statements.
      EXPECT_FALSE(text.contains(QStringLiteral("location"), Qt::CaseInsensitive)) << text.toStdString();
      EXPECT_EQ(FeaLibParse(f.Font, text), "OK") << text.toStdString();
      continue;
    }
    const qsizetype defined = text.indexOf(QStringLiteral("#\r\n# Named locations\r\n#\r\n\r\n") + locations +
                                           QStringLiteral("\r\n\r\n"));
    // Greater than zero excludes both a missing block (-1) and one at the very start, where the
    // file's header belongs. The next check works alike: a varying value that is absent gives -1
    // and fails.
    EXPECT_GT(defined, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(varying), defined) << text.toStdString();
    // The single lookup: its header, then the locations, then its rules.
    const QStringList lines = single.split(QStringLiteral("\r\n"));
    // Must be an assertion, as the lines are indexed next. Five is the least that can hold the
    // header, two locations, an empty line and something after them.
    ASSERT_GE(lines.size(), 5) << single.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("lookup "))) << single.toStdString();
    // The third line taken is the empty one after the locations; joining it adds the closing line
    // break of the expected text.
    EXPECT_EQ(lines.mid(1, 3).join(QStringLiteral("\r\n")),
              QStringLiteral("    locationDef wght=400d @Regular; # Default\r\n    locationDef wght=700d @Bold;\r\n"));
    EXPECT_GT(single.indexOf(varying), single.indexOf(QStringLiteral("@Bold;"))) << single.toStdString();
    // Read back, the value varies as before and still names its location.
    qmtest::TFeaRun back = qmtest::CompileFea(f.Font, text);
    ASSERT_EQ(back.Status, TCompileStatus::csSucceeded) << back.All() << text.toStdString();
    f.Font.BeginUpdate();
    f.Font.FeatureSet().AssignQM14(*back.Set);
    f.Font.EndUpdate();
    const QString again = Rewritten(f, text);
    EXPECT_TRUE(again.contains(locations) && again.contains(varying)) << again.toStdString();
  }
}

// Masters whose names have no letter a location name could be made of: each
// location still gets a name of its own that the reader takes, and the text
// reads back to the same values.
TEST(FeaNotation, EveryMasterLocationGetsAName) {
  // A master without a usable letter becomes "Master" with its place counted from one, so "700" in
  // second place gives @Master2. A repeated name gets a number: the second "Bold" is @Bold1. In
  // the last case "Master 1" ends as @Master1, and the nameless second master still has @Master2
  // to itself.
  const struct {
    std::array<const char*, 3> Masters;  // at 400 (the default), 700 and 900
    const char* Lines;
  } cases[] = {
      {{"Regular", "700", "900"},
       "locationDef wght=400d @Regular; # Default|locationDef wght=700d @Master2;|locationDef wght=900d @Master3;"},
      {{"", "", ""},
       "locationDef wght=400d @Master1; # Default|locationDef wght=700d @Master2;|locationDef wght=900d @Master3;"},
      {{"\u592A\u5B57", "Bold", "Bold"},
       "locationDef wght=400d @Master1; # Default|locationDef wght=700d @Bold;|locationDef wght=900d @Bold1;"},
      {{"Master", "", "Master 1"},
       "locationDef wght=400d @Master; # Default|locationDef wght=700d @Master2;|locationDef wght=900d @Master1;"},
  };
  const QString source = QStringLiteral(
      "markClass acutecomb <anchor 0 500> @top;\n"
      "feature kern { pos A B (-50 wght=700d:-70 wght=900d:-90); } kern;\n"
      "feature mark { pos base a <anchor 250 (450 wght=700d:520 wght=900d:560)> mark @top; } mark;");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lines);
    TFeaFont f;
    MakeVariable(f.Font);
    // MakeVariable ends the axis at 700, but the source has values at wght=900d, so the axis must
    // be extended before anything is compiled.
    f.Font.VariationAxes().Items(0)->maxValue = 900;
    TFontMaster* heavy = f.Font.FontMasters().AddMaster(TVarTuple({1}));
    heavy->SetCoordinates(TVarCoordinates({900}));
    f.Font.FontMasters().RebuildIds();
    // Index 0 is the default master, 1 the one at 700 and 2 the one at 900. This overwrites the
    // names that MakeVariable gave to the first two.
    for (int32_t i = 0; i < 3; ++i) f.Font.FontMasters().Items(i)->SetName(QString::fromUtf8(c.Masters[size_t(i)]));
    const QString text = Rewritten(f, source);
    QStringList lines;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
      if (line.startsWith(QStringLiteral("locationDef "))) lines << line;
    EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), c.Lines) << text.toStdString();
    // Read back, the text is written again as it was.
    EXPECT_EQ(Rewritten(f, text), text);
  }
}

TEST(FeaNotation, Statements) {
  struct TCase {
    const char* Source;
    const char* Expected;  // a line of the written file
  };
  // A few forms change on the way. The padded tag "TRK " loses its space, and the class [x y] in a
  // chaining rule is written as a made class @CG_1 while the one after "from" stays in place. In
  // the name string, \0022 and \005C must remain escaped: a literal quote would end the string.
  const TCase cases[] = {
      {"languagesystem latn TRK ; feature liga { sub f i by fi; } liga;", "languagesystem latn TRK;  # Latin Turkish"},
      {"languagesystem DFLT dflt; feature liga { sub f i by fi; } liga;", "languagesystem DFLT dflt;"},
      {"feature size { parameters 100 0; } size;", "    parameters 100 0;"},
      {"feature ss01 { featureNames { name 3 1 0x0407 \"a\\0022b\\005Cc\"; }; sub a by b; } ss01;",
       "        name 3 1 0x0407 \"a\\0022b\\005Cc\"; # German - Germany"},
      {"feature liga { lookupflag RightToLeft IgnoreMarks; sub f i by fi; } liga;",
       "    lookupflag RightToLeft IgnoreMarks;"},
      {"lookup L1 { sub a by b; } L1; feature calt { sub [x y] z a' lookup L1 b; } calt;",
       "    sub @CG_1 z a' lookup L1 b;"},
      {"feature salt { sub a from [b c]; } salt;", "    sub a from [b c];"},
      {"feature ccmp { sub a by b c; } ccmp;", "    sub a by b c;"},
      {"feature calt { ignore sub x a' y; sub a' by b; } calt;", "    ignore sub x a' y;"},
  };
  for (const TCase& c : cases) {
    TFeaFont f;
    const QString text = Rewritten(f, QString::fromUtf8(c.Source));
    if (*c.Expected) {
      // Compares whole lines, so the indentation and the trailing comment in Expected count as
      // well. A search in the unsplit text would accept a line with something more before or after
      // it.
      EXPECT_TRUE(text.split(QStringLiteral("\r\n")).contains(QString::fromUtf8(c.Expected))) << c.Source << "\n"
                                                                                              << text.toStdString();
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << c.Source;
  }
}

TEST(FeaNotation, GDEFClassesFromGlyphTypes) {
  TFeaFont f;
  f.Font.BeginUpdate();
  // Clears the types the fixture font came with; otherwise other glyphs could join the two classes
  // expected below.
  for (TGlyphContainer* g : f.Font) g->SetOTType(TGlyphOpenTypeType::gotUnassigned);
  f.G("a")->SetOTType(TGlyphOpenTypeType::gotBase);
  f.G("acutecomb")->SetOTType(TGlyphOpenTypeType::gotMark);
  f.Font.EndUpdate();
  const QString text = Rewritten(f, QStringLiteral("feature liga { sub f i by fi; } liga;"));
  // GlyphClassDef has four places: base, ligature, mark and component. Unused ones keep their
  // commas, hence "@BASE,, @MARK,". The glyph fi is the result of a ligature rule but its type is
  // unassigned, so the ligature place stays empty.
  EXPECT_TRUE(text.contains(QStringLiteral("@BASE = [a];\r\n@MARK = [acutecomb];\r\n\r\ntable GDEF {\r\n"
                                           "    GlyphClassDef @BASE,, @MARK,;\r\n} GDEF;\r\n")))
      << text.toStdString();
}

TEST(FeaNotation, UnsupportedLanguageAndSingleLookups) {
  TFeaFont f;
  // The cast makes a language value the facade does not write. The answer is a comment line rather
  // than an empty text.
  EXPECT_EQ(TOpenTypeDecompiler::DecompileFeatureSet(static_cast<TOpenTypeCompilerType>(2), &f.Font.FeatureSet(),
                                                     QString(), QString()),
            QStringLiteral("# Decompiling not supported"));
  // Called for its effect on the font; the lookup is then written alone, with its type as a
  // comment and without the line break that ends a whole file.
  Rewritten(f, QStringLiteral("lookup L1 { lookupflag IgnoreMarks; sub a by b; } L1; feature liga { lookup L1; } liga;"));
  TAbstractFeatureSetLookup* lookup = f.Font.FeatureSet().Lookups().Items(0);
  EXPECT_EQ(TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, lookup),
            QStringLiteral("lookup L1 { # GSUB lookup type SingleSubstitution\r\n    lookupflag IgnoreMarks;\r\n"
                           "    sub a by b;\r\n} L1;"));
}

TEST(FeaNotation, PiecesForTheGlyphsWriter) {
  TFeaFont f;
  Rewritten(f, QStringLiteral("@C = [a b]; feature liga { sub f i by fi; sub @C by c; } liga;"));
  TFEADecompiler writer(&f.Font.FeatureSet(), QString(), QString());
  writer.GlyphsPrepare();
  QString code, name;
  writer.GlyphsDecompileLanguagesystems(code);
  EXPECT_EQ(code, QStringLiteral("languagesystem DFLT dflt;\r\n"));
  // The piece replaces what code held: the languagesystem line from the call before is gone. The
  // name comes without its @ and the glyphs without brackets.
  writer.GlyphsDecompileClass(f.Font.FeatureSet().GlyphClasses().GetClassByName(QStringLiteral("C")), name, code);
  EXPECT_EQ(name, QStringLiteral("C"));
  EXPECT_EQ(code, QStringLiteral("a b"));
  // An assertion, because front() on an empty list is undefined.
  ASSERT_EQ(writer.FeaturesAll().size(), 1u);
  // Rules of two types cannot share a lookup, so the feature yields two, each named after its type
  // and a number. The second keeps the class @C by name instead of listing a and b.
  writer.GlyphsDecompileFeature(*writer.FeaturesAll().front(), code);
  EXPECT_EQ(code, QStringLiteral("lookup Ligature1 { # GSUB lookup type Ligature\r\n    sub f i by fi;\r\n} Ligature1;\r\n"
                                 "\r\nlookup SingleSubstitution1 { # GSUB lookup type SingleSubstitution\r\n"
                                 "    sub @C by c;\r\n} SingleSubstitution1;"));
  // The font has a single master, so nothing but white space may come out.
  writer.GlyphsDecompileMasters(code);
  EXPECT_EQ(code.trimmed(), QString());
}

TEST(FeaNotation, OneMarkLookupCarriesItsMarkClasses) {
  TFeaFont f;
  Rewritten(f, QStringLiteral("markClass [acutecomb gravecomb] <anchor 0 500> @top;\n"
                              "feature mark { lookup M { pos base [a b] <anchor 250 450> mark @top; } M; } mark;"));
  TAbstractFeatureSetLookup* lookup = f.Font.FeatureSet().Lookups().Items(0);
  // The anchors of the marks live in the markClass statements, so a lookup written alone has to
  // bring them or "@top" would be undefined. Both the class [acutecomb gravecomb] and the bases [a
  // b] are written one glyph per statement.
  EXPECT_EQ(TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, lookup),
            QStringLiteral("lookup M { # GPOS lookup type MarkToBase\r\n"
                           "    markClass acutecomb <anchor 0 500> @top;\r\n"
                           "    markClass gravecomb <anchor 0 500> @top;\r\n\r\n"
                           "    pos base a <anchor 250 450> mark @top;\r\n"
                           "    pos base b <anchor 250 450> mark @top;\r\n} M;"));
}
