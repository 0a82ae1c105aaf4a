// The VOLT writer's text, exactly, on sets compiled from feature files.
#include <gtest/gtest.h>

#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/feafixture.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"

using namespace qm;
using qmtest::TFeaFont;

namespace {

TOpenTypeFeatureSet& Compiled(TFeaFont& aFont, const QString& aSource) {
  qmtest::TFeaRun run = qmtest::CompileFea(aFont.Font, aSource);
  EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  aFont.Font.BeginUpdate();
  if (run.Set) aFont.Font.FeatureSet().AssignQM14(*run.Set);
  aFont.Font.EndUpdate();
  return aFont.Font.FeatureSet();
}

QString Volt(TOpenTypeFeatureSet& aSet, QString* aWarnings = nullptr) {
  return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &aSet, QString(), QString(), nullptr,
                                                  aWarnings);
}

}  // namespace

TEST(VoltWriter, ProjectText) {
  TFeaFont f;
  f.Font.BeginUpdate();
  f.Font.AddCharacter(65, f.G("a")->GlyphIndex());
  f.Font.AddCharacter(97, f.G("a")->GlyphIndex());
  f.Font.AddCharacter(66, f.G("b")->GlyphIndex());
  f.Font.EndUpdate();
  TOpenTypeFeatureSet& set = Compiled(
      f, QStringLiteral("@L = [a b]; @R = [c d];\n"
                        "feature kern { pos @L @R 10; subtable; pos @L [x y] 20; subtable; pos [x y] @R <5 0 0 0>; "
                        "pos [z] @R <0 0 0 0>; } kern;"));
  const QString text = Volt(set);
  const QString name = set.Lookups().Items(0)->Name();
  for (const QString& part : {
           QStringLiteral("DEF_GLYPH \"a\" ID 0 UNICODEVALUES \"65,97\""),
           QStringLiteral("DEF_GLYPH \"b\" ID 1 UNICODE 66"),
           QStringLiteral("DEF_LOOKUP \"") + name + QStringLiteral("\\3_PPF2\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
                                                                    "AS_POSITION\r\nADJUST_PAIR\r\n"),
           QStringLiteral(" LOOKUP \"") + name + QStringLiteral("\\1_PPF2\" LOOKUP \"") + name +
               QStringLiteral("\\2_PPF2\" LOOKUP \"") + name + QStringLiteral("\\3_PPF2\"\r\nEND_FEATURE"),
           QStringLiteral(" 1 1 BY POS DX 5 END_POS POS END_POS\r\n"),
           QStringLiteral("COMPILER_USEEXTENSIONLOOKUPS\r\nEND"),
       })
    EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nEND")));
}

TEST(VoltWriter, ReverseChainingCallingAMultipleSubstitution) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(
      f, QStringLiteral("lookup M { sub a by b c; } M; feature rclt { rsub x a' y by b; } rclt;"));
  // Point the reverse chaining rule at the multiple substitution.
  TAbstractFeatureSetLookup* multiple = set.Lookups().FindByName(QStringLiteral("M"));
  ASSERT_TRUE(multiple);
  for (TAbstractFeatureSetLookup* lookup : set.Lookups())
    if (lookup->GetInternalLookupType() == 17)
      for (TContextSubstTable* record :
           static_cast<TGSUBRevChainingContextLookupSub*>(lookup->SubTables().Items(0))->Rule().SubstTables())
        record->Table = multiple;
  const QString text = Volt(set);
  EXPECT_TRUE(text.contains(QStringLiteral(" REVERSAL\r\nIN_CONTEXT\r\nLEFT GLYPH \"x\"\r\nRIGHT GLYPH \"y\"\r\n"
                                           "END_CONTEXT\r\nAS_SUBSTITUTION\r\nReverse chaining context substitution "
                                           "requires a single substitution lookup\r\n")))
      << text.toStdString();
}

TEST(VoltWriter, NamesVoltCannotHold) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(f, QStringLiteral("@Caps = [A B]; @caps = [a b]; feature liga { sub @Caps by C; "
                                                        "sub @caps by c; } liga;"));
  TGlyphClass* quoted = set.GlyphClasses().GetClassByName(QStringLiteral("Caps"));
  ASSERT_TRUE(quoted);
  const QByteArray before = [&] {
    TMemoryStream stream;
    set.SaveToProjectStreamEx(stream);
    return stream.Bytes();
  }();
  QString warnings;
  const QString text = Volt(set, &warnings);
  EXPECT_TRUE(text.contains(QStringLiteral("DEF_GROUP \"Caps\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("DEF_GROUP \"caps_1\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("SUB GROUP \"caps_1\"")));
  TMemoryStream after;
  set.SaveToProjectStreamEx(after);
  EXPECT_EQ(after.Bytes(), before);
  quoted->SetName(QStringLiteral("Ca\"ps"));
  const QString renamed = Volt(set, &warnings);
  EXPECT_TRUE(renamed.contains(QStringLiteral("DEF_GROUP \"Ca_ps\""))) << renamed.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("\"Ca\"ps\" is written as \"Ca_ps\""))) << warnings.toStdString();
}

TEST(VoltWriter, SingleLookup) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(f, QStringLiteral("lookup L { lookupflag IgnoreMarks; sub a by b; } L; "
                                                        "feature liga { lookup L; } liga;"));
  EXPECT_EQ(TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcVOLT, set.Lookups().Items(0)),
            QStringLiteral("DEF_LOOKUP \"L\" PROCESS_BASE SKIP_MARKS DIRECTION LTR\r\nAS_SUBSTITUTION\r\n"
                           "SUB GLYPH \"a\"\r\nWITH GLYPH \"b\"\r\nEND_SUB\r\nEND_SUBSTITUTION"));
}
