// How the feature-file writer lays a feature set out: lookups every language
// system shares at the top of a feature, script and language sections for the
// rest, languages inheriting their default unless they lack part of it, and
// standalone lookups for what is used at two places, nowhere, or by a call.
#include <gtest/gtest.h>

#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/feafixture.h"

using namespace qm;
using qmtest::TFeaFont;

namespace {

// The written text without its comment lines and blank lines.
QStringList Written(const QString& aSource) {
  TFeaFont f;
  qmtest::TFeaRun run = qmtest::CompileFea(f.Font, aSource);
  if (run.Status != TCompileStatus::csSucceeded || !run.Set) return {QString::fromStdString(run.All())};
  f.Font.BeginUpdate();
  f.Font.FeatureSet().AssignQM14(*run.Set);
  f.Font.EndUpdate();
  QStringList lines;
  for (const QString& line : TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA,
                                                                       &f.Font.FeatureSet(), QString(), QString(),
                                                                       nullptr, nullptr)
                                 .split(QStringLiteral("\r\n")))
    if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
  return lines;
}

}  // namespace

TEST(FeaUsage, FeatureBlocksAndStandaloneLookups) {
  const struct {
    const char* What;
    const char* Source;
    QStringList Expected;
  } cases[] = {
      {"a lookup every language system uses is written once at the top",
       "languagesystem DFLT dflt; languagesystem latn dflt;\nfeature liga { sub a by b; } liga;",
       {"languagesystem DFLT dflt;", "languagesystem latn dflt; # Latin default", "feature liga { # Standard Ligatures",
        "    sub a by b;", "} liga;"}},
      {"a feature one language system lacks has no shared lookups",
       "languagesystem DFLT dflt; languagesystem latn dflt;\nfeature liga { script latn; sub a by b; } liga;",
       {"languagesystem DFLT dflt;", "languagesystem latn dflt; # Latin default", "feature liga { # Standard Ligatures",
        "    script latn; # Latin", "        sub a by b;", "} liga;"}},
      // L1 is everywhere; DEU has the default's L2 only, TRK L2 and more, NLD
      // lacks L2. A language is named even with nothing of its own: a
      // language statement is what makes it inherit the script's default.
      {"languages inherit their default unless they lack part of it",
       "languagesystem latn dflt; languagesystem latn DEU; languagesystem latn TRK; languagesystem latn NLD;\n"
       "lookup L1 { sub a by b; } L1; lookup L2 { sub c by d; } L2; lookup L3 { sub e by f; } L3;\n"
       "feature liga { script latn; lookup L1; lookup L2; language DEU; language TRK; lookup L3;"
       " language NLD exclude_dflt; lookup L1; } liga;",
       {"languagesystem latn dflt; # Latin default", "languagesystem latn DEU;  # Latin German",
        "languagesystem latn NLD;  # Latin Dutch", "languagesystem latn TRK;  # Latin Turkish",
        "lookup L1 { # GSUB lookup type SingleSubstitution", "    sub a by b;", "} L1;",
        "feature liga { # Standard Ligatures", "    lookup L1;", "    script latn; # Latin", "        sub c by d;",
        "        language DEU; # German", "        language NLD exclude_dflt; # Dutch", "            lookup L1;",
        "        language TRK; # Turkish", "            sub e by f;", "} liga;"}},
      {"a lookup of two features, and one no feature uses, stand alone",
       "lookup S { sub a by b; } S; lookup U { sub c by d; } U;\n"
       "feature liga { lookup S; } liga; feature calt { lookup S; sub e by f; } calt;",
       {"languagesystem DFLT dflt;", "lookup S { # GSUB lookup type SingleSubstitution", "    sub a by b;", "} S;",
        "lookup U { # GSUB lookup type SingleSubstitution", "    sub c by d;", "} U;",
        "feature calt { # Contextual Alternates", "    lookup S;",
        "    lookup SingleSubstitution1 { # GSUB lookup type SingleSubstitution", "        sub e by f;",
        "    } SingleSubstitution1;", "} calt;", "feature liga { # Standard Ligatures", "    lookup S;", "} liga;"}},
      {"a lookup only a rule calls stands alone before its caller",
       "lookup C { sub a by b; } C;\nfeature calt { sub a' lookup C b; } calt;",
       {"languagesystem DFLT dflt;", "lookup C { # GSUB lookup type SingleSubstitution", "    sub a by b;", "} C;",
        "feature calt { # Contextual Alternates", "    sub a' lookup C b;", "} calt;"}},
      {"a feature without lookups comes first",
       "feature liga { sub a b by c; } liga; feature size { parameters 10 0; } size;",
       {"languagesystem DFLT dflt;", "feature size { # Optical size", "    parameters 10 0;", "} size;",
        "feature liga { # Standard Ligatures", "    sub a b by c;", "} liga;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const QStringList lines = Written(QString::fromLatin1(c.Source));
    EXPECT_EQ(lines, c.Expected) << lines.join(QLatin1Char('\n')).toStdString();
  }
}
