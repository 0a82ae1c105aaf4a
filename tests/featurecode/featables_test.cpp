// Table blocks of feature files: messages with their places, and the values
// that reach the document only when a real compile's change list is applied.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>

#include "document/glyphcontainer.h"
#include "feafixture.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "fontdata/fontglobalmetrics.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.stat.h"

using namespace qm;
using namespace qmtest;

namespace {

// A font with a weight axis 100..900 and an instance at its default master.
struct TAxisFont : TFeaFont {
  // The axis goes in before the instance, which then copies the default master's coordinates.
  // Tests that read the default instance's weight class, width class or Panose need a real
  // instance here, not the list's Dummy.
  TAxisFont() {
    Font.BeginUpdate();
    TVariationAxis* wght = Font.AddVariationAxis(-1, false);
    wght->InitByTag(TTag("wght"));
    wght->minValue = 100;
    wght->defaultValue = 400;
    wght->maxValue = 900;
    TVarInstance* instance = Font.AddVarInstance();
    instance->Coordinates = Font.FontMasters().DefaultMaster()->Coordinates();
    Font.EndUpdate();
  }
};

// Runs one compile with aFont attached and hands back the recorded changes without applying them;
// the caller decides whether and when to call Apply. Messages are appended to aMessages and never
// cleared, so two runs that share a string show both outputs. A failed compile marks the test as
// failed but still returns the list, since EXPECT_EQ does not stop the function.
TDocumentChangeList Compile(TFontContainer& aFont, const QString& aSource, bool aSyntaxCheck, std::string& aMessages) {
  TOpenTypeCompiler compiler(&aFont.FeatureSet());
  compiler.SetFontContainer(&aFont);
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    aMessages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  // Only a real compile fills this. It is dropped on return, because the callers want the change
  // list and not the compiled features.
  std::unique_ptr<TOpenTypeFeatureSet> result;
  if (aSyntaxCheck)
    compiler.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, aSource);
  else
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aSource, result);
  EXPECT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << aMessages;
  return compiler.TakeDocumentChanges();
}

// Returns what the script printed, for a text comparison by the caller. A non-zero exit code adds
// the error output, so a Python traceback shows up in the failed comparison, and a process that
// does not start yields a text that matches no dump.
QString RunPython(const QStringList& aArguments) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), aArguments);
  if (!process.waitForStarted(30000)) return QStringLiteral("<python did not start>");
  process.waitForFinished(120000);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitCode() != 0) return out + QString::fromUtf8(process.readAllStandardError());
  return out;
}

// The 'g' format with 10 significant digits leaves out trailing zeros, so 400.0 prints as "400"
// and 62.5 as "62.5". The result is compared as text, so a change here must be matched in
// tables_dump.py.
QString Number(double aValue) { return QString::number(aValue, 'g', 10); }

// The document's values in the lines of tables_dump.py, sorted.
QString DumpDocument(TFontContainer& aFont) {
  // Lines may be added in any order because they are sorted at the end, but each one must match
  // the script's spelling character for character.
  QStringList lines;
  const TGlobalMetrics& m = aFont.GlobalMetrics();
  TFontMaster* master = aFont.FontMasters().DefaultMaster();
  // Weight class, width class and Panose are read from the default instance, the typo and win
  // metrics from the default master, and the rest of the head and OS/2 lines from the global
  // metrics.
  const TVarInstance& instance = aFont.GetDefaultVarInstance();
  const TPanose& p = instance.Panose;
  // The revision is printed as its raw 16.16 integer, so 2.5 would appear as 163840 (0x28000),
  // which keeps rounding of decimals out of the comparison.
  lines << QStringLiteral("head.fontRevision %1").arg(m.fFontRevision.Value())
        << QStringLiteral("OS/2.fsType %1").arg(m.fFontEmbedding)
        << QStringLiteral("OS/2.panose %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
               .arg(p.FamilyType)
               .arg(p.SerifStyle)
               .arg(p.Weight)
               .arg(p.Proportion)
               .arg(p.Contrast)
               .arg(p.StrokeVariation)
               .arg(p.ArmStyle)
               .arg(p.Letterform)
               .arg(p.Midline)
               .arg(p.XHeight);
  // Eight hex digits with leading zeros, one 32-bit word at a time: 5 becomes "00000005".
  auto hex = [](uint32_t aValue) { return QStringLiteral("%1").arg(aValue, 8, 16, QLatin1Char('0')); };
  // The vendor ID is trimmed so that blanks padding a short ID do not count as a difference.
  // WinDescent is negated because the document holds it with the opposite sign to the printed one.
  lines << QStringLiteral("OS/2.unicodeRange ") + hex(m.fUnicodeRange1) + QLatin1Char(' ') + hex(m.fUnicodeRange2) +
               QLatin1Char(' ') + hex(m.fUnicodeRange3) + QLatin1Char(' ') + hex(m.fUnicodeRange4)
        << QStringLiteral("OS/2.codePageRange ") + hex(m.fCodePageRange1) + QLatin1Char(' ') + hex(m.fCodePageRange2)
        << QStringLiteral("OS/2.vendor ") + QString::fromLatin1(m.fVendID.Data(), m.fVendID.Length()).trimmed()
        << QStringLiteral("OS/2.weightClass %1").arg(instance.WeightClass)
        << QStringLiteral("OS/2.widthClass %1").arg(instance.WidthClass)
        << QStringLiteral("OS/2.typoAscender %1").arg(master->Metrics().TypoAscender)
        << QStringLiteral("OS/2.winDescent %1").arg(-master->Metrics().WinDescent);
  // Writes one line per language record, with the language as four hex digits: 1033 becomes 0409.
  // A missing or surplus translation therefore shows up as a missing or surplus line.
  auto names = [&](const TSingleNameList& aList, const QString& aPrefix) {
    for (int i = 0; i < aList.Count(); ++i)
      lines << aPrefix + QStringLiteral("%1 ").arg(aList.Get(i)->Language, 4, 16, QLatin1Char('0')) +
                   aList.Get(i)->Value;
  };
  // The list returned for an id is dereferenced at once, so an id added here must be one that has
  // a list.
  for (int32_t id : {7, 9, 11}) names(*aFont.GetSingleNameListByNameID(id), QStringLiteral("name %1 ").arg(id));
  const TStyleAttributes& style = aFont.StyleAttributes();
  names(style.ElidedFallbackNames, QStringLiteral("STAT.elided "));
  for (int i = 0; i < aFont.VariationAxes().Count(); ++i) {
    const TVariationAxis* axis = aFont.VariationAxes().Items(i);
    lines << QStringLiteral("STAT.axis %1 %2 %3")
                 .arg(QString::fromLatin1(axis->AxisTag.Data(), axis->AxisTag.Length()))
                 .arg(axis->axisOrdering)
                 .arg(axis->Names.NameByLanguage(1033));
  }
  // The final sort loses the order of the axis values, so this dump compares their content only;
  // ValuesReachTheDocumentWhenApplied checks their order.
  for (int i = 0; i < style.StatAxisValues.Count(); ++i) {
    const TStatAxisValue* v = style.StatAxisValues.Items(i);
    // One tag=value pair per axis, in the order the combination stores them, such as "wght=700
    // ital=1".
    QStringList where;
    for (int k = 0; k < v->axisCombinations.Count(); ++k) {
      const TAxisItem* item = v->axisCombinations.Items(k);
      where << QString::fromLatin1(item->axis->AxisTag.Data(), item->axis->AxisTag.Length()) + QLatin1Char('=') +
                   Number(item->value);
    }
    QString extra;
    // Range limits are 16.16 fixed-point numbers and need the division: 13107200 / 65536 gives
    // 200. The linked value of format 3 is already a plain number. Formats 1 and 4 add nothing,
    // and the extra text brings its own leading space so that they leave no double blank.
    if (v->format == 2)
      extra = QStringLiteral(" range=%1..%2")
                  .arg(Number(v->rangeMinValue.Value() / 65536.0), Number(v->rangeMaxValue.Value() / 65536.0));
    else if (v->format == 3)
      extra = QStringLiteral(" linked=") + Number(v->linkedValue);
    // A linked value comes out as "STAT.value format=3 flags=3 wght=400 linked=700 name=Regular".
    // The three strings go into one arg call, so a percent sign inside a name is not taken for a
    // placeholder.
    lines << QStringLiteral("STAT.value format=%1 flags=%2 %3%4 name=%5")
                 .arg(v->format)
                 .arg(v->Flags())
                 .arg(where.join(QLatin1Char(' ')), extra, v->ValueNames.NameByLanguage(1033));
  }
  std::sort(lines.begin(), lines.end());
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

// The same file built by feaLib into the same font gives the same values.
TEST(FeaTableBlocks, ValuesAsFeaLibBuildsThem) {
  const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  const QString dir = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/tables");
  const QString fea = dir + QStringLiteral("/tables.fea");
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(noto);
  // An import that yields no glyphs stops the test here, before an empty document is compared with
  // the script's output.
  ASSERT_GT(doc.Count(), 0) << "NotoSans-Regular is missing";
  QFile file(fea);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::string messages;
  const TDocumentChangeList changes = Compile(doc, QString::fromUtf8(file.readAll()), false, messages);
  // The compile only records, so the document has to be changed here, before DumpDocument reads
  // it.
  changes.Apply(doc);
  // The script gets the same font and the same feature file, so both sides start from equal input.
  const QString theirs = RunPython({dir + QStringLiteral("/tables_dump.py"), noto, fea});
  EXPECT_EQ(DumpDocument(doc).toStdString(), theirs.toStdString()) << messages;
}

TEST(FeaTableBlocks, MessagesAtTheirPlaces) {
  // Places are (line: column), counted from 1 in UTF-16 units. In the first case the emoji takes
  // two columns, 26 and 27, which puts the X at 38. Some messages point at the start of the
  // statement and others at the offending token: 0x8000 fits in 16 bits and is warned about at
  // nameid, column 14, while 70000 does not fit and is a syntax error at the number, column 21.
  // CodePageRange takes bit numbers up to 63 as well as code pages, so 63 and 1252 pass where 64
  // and 1300 fail.
  const struct {
    const char* Source;
    const char* Line;
  } cases[] = {
      {"table name { nameid 256 \"\xF0\x9F\x98\x80\"; nameid X \"a\"; } name;",
       "[Error] (1: 38): Syntax error: Unexpected \"X\""},
      {"table name { nameid 2 \"Bold\"; } name;",
       "[Warning] (1: 14): Name id 2 cannot be set from the feature file. Ignoring record."},
      {"table name { nameid 6 \"PS\"; } name;",
       "[Warning] (1: 14): Name id 6 cannot be set from the feature file. Ignoring record."},
      {"table name { nameid 0x8000 \"x\"; } name;", "[Warning] (1: 14): Name id out of range."},
      {"table name { nameid 300 1 0 0 \"x\"; } name;",
       "[Warning] (1: 14): Ignoring obsolete name platform; only Windows platform (3) is used"},
      {"table name { nameid 70000 \"x\"; } name;", "[Error] (1: 21): Syntax error: Value out of bounds (0..65535)"},
      {"table head { FontRevision x; } head;", "[Error] (1: 27): Syntax error: Unexpected \"x\""},
      {"table head { Revision 1; } head;", "[Error] (1: 14): Syntax error: Unexpected \"Revision\""},
      {"table OS/2 { UnicodeRange 0 1 128; } OS/2;", "[Error] (1: 31): Syntax error: Bit number out of range: 128"},
      {"table OS/2 { CodePageRange 63 64; } OS/2;", "[Error] (1: 31): Syntax error: Bit number out of range: 64"},
      {"table OS/2 { CodePageRange 1252 1300; } OS/2;", "[Error] (1: 33): Syntax error: Bit number out of range: 1300"},
      {"table OS/2 { UnicodeRange 0 x; } OS/2;", "[Error] (1: 29): Syntax error: Unexpected \"x\""},
      {"table OS/2 { Vendor \"ABCDE\"; } OS/2;",
       "[Error] (1: 21): Syntax error: \"\"ABCDE\" is not a valid vendor ID\" expected but \"\"ABCDE\"\" found"},
      {"table OS/2 { Panose 1 2 3; } OS/2;", "[Error] (1: 26): Syntax error: Unexpected \";\""},
      {"table STAT { AxisValue { location wght 1200; name \"X\"; }; } STAT;",
       "[Warning] (1: 40): Value (1200.00) out of bounds (100.00..900.00)"},
      {"table STAT { AxisValue { location wght 400 50 1000; }; } STAT;",
       "[Warning] (1: 47): Value (1000.00) out of bounds (100.00..900.00)"},
      {"table STAT { AxisValue { location wdth 100; }; } STAT;", "[Warning] (1: 35): Axis wdth not found"},
      {"table STAT { AxisValue { flag Hidden; }; } STAT;",
       "[Warning] (1: 31): axis flag value \"Hidden\" is not supported"},
      {"table STAT { Axis wght; } STAT;", "[Error] (1: 14): Syntax error: Unexpected \"Axis\""},
      {"table STAT { AxisValue { name \"X\"; }; } STAT;",
       "[Warning] (1: 14): Axis value without a location ignored"},
      {"table STAT { AxisValue { location wdth 100; name \"X\"; }; } STAT;",
       "[Warning] (1: 14): Axis value without a location ignored"},
      {"table STAT { ElidedFallbackName { name 1 \"Regular\"; }; } STAT;",
       "[Warning] (1: 35): Ignoring obsolete name platform; only Windows platform (3) is used"},
      {"table GDEF { LigatureCaretByPos a 300; } GDEF;", "[Warning] (1: 38): Unexpected ligature caret for a"},
      {"table GDEF { LigatureCaretByPos fi; } GDEF;", "[Error] (1: 35): Syntax error: Unexpected \";\""},
  };
  // Each case gets a fresh font, so no axis value or name from one source can affect the next.
  // Only the presence of the expected line is checked; the status is not, since the table mixes
  // errors that stop a compile with warnings that do not.
  for (const auto& c : cases) {
    TAxisFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromUtf8(c.Source));
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

// An axis value placed on no axis of the font is no value: none reaches
// the document, where it would stand on the first axis at 0.
TEST(FeaTableBlocks, AnAxisValueWithoutALocationIsDropped) {
  TAxisFont f;
  // The first value names no location, the second names an axis the font lacks, and only the third
  // can be placed.
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("table STAT { AxisValue { name \"X\"; };\n"
                                                        "AxisValue { location wdth 100; name \"Y\"; };\n"
                                                        "AxisValue { location wght 400; name \"Z\"; }; } STAT;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // The comparison is exact, so a change recorded for X or Y would fail it. The clear has to come
  // first, or it would remove the value added by the same block.
  EXPECT_EQ(run.Changes, (std::vector<std::string>{"STAT clear axis values", "STAT AxisValue wght=400"}));
}

// A syntax check records nothing; the real compile's changes set every
// value once applied, and not before.
TEST(FeaTableBlocks, ValuesReachTheDocumentWhenApplied) {
  TAxisFont f;
  // Old content is planted so that the test can tell replacing from adding: one axis value at 700
  // and a trademark in language 1033.
  f.Font.StyleAttributes().StatAxisValues.AddStatAxisValue()->AddAxisValue(f.Font.VariationAxes().Items(0), 700);
  f.Font.GlobalMetrics().fNameTrademark.ForceName(1033, QStringLiteral("old"));
  // The numbers sit on borders: Unicode bits 31 and 32 fall on either side of a word boundary, 127
  // is the last bit, and Panose 258 does not fit a byte. The four axis values cover one format
  // each: a single number gives format 1, a value with minimum and maximum format 2, two numbers
  // format 3, and two locations format 4.
  const QString source = QStringLiteral(
      "table head { FontRevision 2.5; } head;\n"
      "table OS/2 { FSType 4; Panose 2 11 5 2 4 5 4 258 2 4; UnicodeRange 0 1 31 32 127;\n"
      "  CodePageRange 0 437 1251; Vendor \"QM\"; WeightClass 600; WidthClass 3; FamilyClass 2049; } OS/2;\n"
      "table name { nameid 7 \"Mark\"; nameid 7 3 1 0x0407 \"Marke\"; nameid 9 \"Someone\"; } name;\n"
      "table STAT {\n"
      "  ElidedFallbackName { name \"Regular\"; name 3 1 0x0407 \"Normal\"; };\n"
      "  DesignAxis wght 1 { name \"Weight\"; };\n"
      "  DesignAxis ital 0 { name \"Italic\"; };\n"
      "  AxisValue { location wght 400; name \"Regular\"; flag ElidableAxisValueName; };\n"
      "  AxisValue { location wght 300 200 350; name \"Light\"; };\n"
      "  AxisValue { location wght 400 700; name \"Regular\"; flag OlderSiblingFontAttribute ElidableAxisValueName; "
      "};\n"
      "  AxisValue { location wght 700; location ital 1; name \"Bold Italic\"; };\n"
      "} STAT;\n");
  std::string messages;
  EXPECT_TRUE(Compile(f.Font, source, true, messages).IsEmpty());
  const TDocumentChangeList changes = Compile(f.Font, source, false, messages);
  EXPECT_EQ(f.Font.GlobalMetrics().fFontEmbedding, 8);  // nothing written during the compile
  // The one value left is the planted one, so clearing the old values also waits for Apply.
  EXPECT_EQ(f.Font.StyleAttributes().StatAxisValues.Count(), 1);
  changes.Apply(f.Font);

  const TGlobalMetrics& m = f.Font.GlobalMetrics();
  // 2.5 * 65536 = 163840 = 0x28000.
  EXPECT_EQ(m.fFontRevision.Value(), 0x28000);
  EXPECT_EQ(m.fFontEmbedding, 4);
  // Bits 0, 1 and 31 give 1 + 2 + 0x80000000. Bit 32 is bit 0 of the second word, and 127 - 96 =
  // 31 is the top bit of the fourth.
  EXPECT_EQ(m.fUnicodeRange1, 0x80000003u);
  EXPECT_EQ(m.fUnicodeRange2, 1u);
  EXPECT_EQ(m.fUnicodeRange3, 0u);
  EXPECT_EQ(m.fUnicodeRange4, 0x80000000u);
  // Bit number 0 and code page 1251, which is bit 2, give 1 + 4 = 5. Code page 437 is bit 63, the
  // top bit of the second word.
  EXPECT_EQ(m.fCodePageRange1, 5u);
  EXPECT_EQ(m.fCodePageRange2, 0x80000000u);
  EXPECT_EQ(QString::fromLatin1(m.fVendID.Data(), m.fVendID.Length()), QStringLiteral("QM"));
  TVarInstance& instance = f.Font.GetDefaultVarInstance();
  // The getter returns a reference and cannot signal a missing instance by null, so the Dummy is
  // ruled out before its fields are read.
  ASSERT_NE(&instance, &f.Font.VarInstances().Dummy());
  EXPECT_EQ(instance.WeightClass, 600);
  EXPECT_EQ(instance.WidthClass, 3);
  // 2049 = 8 * 256 + 1: class 8 in the high byte, subclass 1 in the low byte.
  EXPECT_EQ(instance.FamilyClass, 0x0801);
  const TPanose panose{2, 11, 5, 2, 4, 5, 4, 2, 2, 4};  // the low byte of 258
  EXPECT_EQ(instance.Panose, panose);
  // The planted "old" has been replaced in the same language, and the second nameid 7 adds German
  // beside it instead of overwriting it.
  EXPECT_EQ(m.fNameTrademark.NameByLanguage(1033), QStringLiteral("Mark"));
  EXPECT_EQ(m.fNameTrademark.NameByLanguage(0x0407), QStringLiteral("Marke"));
  EXPECT_EQ(m.fNameDesigner.NameByLanguage(1033), QStringLiteral("Someone"));

  const TStyleAttributes& style = f.Font.StyleAttributes();
  EXPECT_EQ(style.ElidedFallbackNames.NameByLanguage(1033), QStringLiteral("Regular"));
  EXPECT_EQ(style.ElidedFallbackNames.NameByLanguage(0x0407), QStringLiteral("Normal"));
  TVariationAxis* wght = f.Font.VariationAxes().FindByTag(TTag("wght"));
  // The font started with wght alone, so this axis exists only because DesignAxis ital added it.
  TVariationAxis* ital = f.Font.VariationAxes().FindByTag(TTag("ital"));
  ASSERT_TRUE(wght && ital);
  EXPECT_TRUE(wght->axisUsed);
  EXPECT_FALSE(ital->axisUsed);  // a style axis only
  // The ordering is the number written after the tag, not the order of declaration: wght is
  // declared first and still gets 1.
  EXPECT_EQ(wght->axisOrdering, 1);
  EXPECT_EQ(ital->axisOrdering, 0);
  EXPECT_EQ(ital->Names.NameByLanguage(1033), QStringLiteral("Italic"));

  // The value written before the block is gone.
  const TStatAxisValues& values = style.StatAxisValues;
  ASSERT_EQ(values.Count(), 4);
  // Flags add up: OlderSiblingFontAttribute is 1 and ElidableAxisValueName is 2, so the third
  // entry has 3. Value is that of the first location, which for the format 4 entry is wght 700;
  // its ital part is checked after the loop.
  const struct {
    uint16_t Format;
    uint16_t Flags;
    const char* Name;
    double Value;
  } expected[] = {{1, 2, "Regular", 400}, {2, 0, "Light", 300}, {3, 3, "Regular", 400}, {4, 0, "Bold Italic", 700}};
  for (int i = 0; i < 4; ++i) {
    const TStatAxisValue* v = values.Items(i);
    EXPECT_EQ(v->format, expected[i].Format) << i;
    EXPECT_EQ(v->Flags(), expected[i].Flags) << i;
    EXPECT_EQ(v->ValueNames.NameByLanguage(1033), QString::fromLatin1(expected[i].Name)) << i;
    // Stops the test before Items(0) is read from an empty combination.
    ASSERT_GE(v->axisCombinations.Count(), 1);
    EXPECT_EQ(v->axisCombinations.Items(0)->axis, wght);
    EXPECT_EQ(v->axisCombinations.Items(0)->value, expected[i].Value);
  }
  // In "300 200 350" the first number is the value itself, followed by minimum and maximum. The
  // limits are stored as 16.16, hence the shift by 16.
  EXPECT_EQ(values.Items(1)->rangeMinValue.Value(), 200 << 16);
  EXPECT_EQ(values.Items(1)->rangeMaxValue.Value(), 350 << 16);
  EXPECT_EQ(values.Items(2)->linkedValue, 700);
  ASSERT_EQ(values.Items(3)->axisCombinations.Count(), 2);
  // Locations keep the order of the source, so ital comes second.
  EXPECT_EQ(values.Items(3)->axisCombinations.Items(1)->axis, ital);
  EXPECT_EQ(values.Items(3)->axisCombinations.Items(1)->value, 1);
}

// Without a font the blocks are read in full and nothing is recorded.
TEST(FeaTableBlocks, IgnoredWithoutAFont) {
  TFeaFont f;
  // Built by hand because the Compile helper would attach the font. Here the compiler gets the
  // feature set only, and SetFontContainer is not called.
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  std::string messages;
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA,
                             QStringLiteral("table name { nameid 9 \"x\"; } name;\n"
                                            "table STAT { AxisValue { location wght 5000; }; } STAT;\n"
                                            "table head { FontRevision 1.1; } head;"),
                             result);
  EXPECT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages;
  EXPECT_TRUE(compiler.TakeDocumentChanges().IsEmpty());
  EXPECT_NE(messages.find("[Warning] (1: 1): [Only supported on loading UFO] table name"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("[Warning] (3: 1): [Only supported on loading UFO] table head"), std::string::npos)
      << messages;
  // A weight of 5000 draws no range warning here, whereas 1200 does in MessagesAtTheirPlaces,
  // where the font has a weight axis.
  EXPECT_EQ(messages.find("out of bounds"), std::string::npos) << messages;
}

// Carets become the component points of the "caret" anchors; a glyph that
// GlyphClassDef makes a ligature earlier in the file is not warned.
TEST(FeaTableBlocks, LigatureCaretsByPosition) {
  TFeaFont f;
  // The commas separate the four glyph classes: base, ligature, mark and component. Only the
  // second is filled. The statement has to precede the carets, since it is what makes the two
  // glyphs ligatures by the time they are read.
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("table GDEF { GlyphClassDef , [fi f_f], , ;\n"
                                                        "  LigatureCaretByPos [fi f_f] 300 -20; } GDEF;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_EQ(run.All().find("Unexpected ligature caret"), std::string::npos) << run.All();
  // The anchors are looked up in the compiled feature set of the run, not in the font.
  TAnchorClass* caret = run.Set->AnchorClasses().FindClass(QStringLiteral("caret"));
  ASSERT_NE(caret, nullptr);
  for (const char* name : {"fi", "f_f"}) {
    TVarAnchorSet* set = run.Set->Anchors().FindAnchorSet(f.G(name), caret, false);
    ASSERT_NE(set, nullptr) << name;
    const TOTGPOSAnchorList& anchors = set->AnchorsLayers().Items(0)->Anchors();
    // Two carets give two points in source order, not sorted by position: 300 stays first and -20
    // second. The caret position becomes the x coordinate, and y is 0.
    ASSERT_EQ(anchors.Count(), 2) << name;
    EXPECT_EQ(anchors.Item(0)->XCoord, 300);
    EXPECT_EQ(anchors.Item(1)->XCoord, -20);
    EXPECT_EQ(anchors.Item(1)->YCoord, 0);
  }
}
