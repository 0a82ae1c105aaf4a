/*
 * Checks the translation between the filter text of a Glyphs file and a glyph scope, in both
 * directions. Text made of known clauses joined by AND becomes fields of the scope; other text is
 * kept whole as an external predicate and written back unchanged. The round trips therefore
 * compare text rather than scopes, since some spellings are normalized on the way. The last test
 * does the same for the names of alignment metrics and of scripts.
 */
#include <gtest/gtest.h>

#include "metrics/alignmentmetrics.glyphsfilter.h"

namespace qm {
namespace {

// Builds an expected scope. The external flag and predicate keep their defaults, so a scope made
// here stands for a filter that was fully understood.
TGlyphScope Scope(const char* aScript, TGlyphCaseFilter aCase, TGlyphCategoryFilter aCategory, const char* aSuffix,
                  QStringList aNames = {}) {
  TGlyphScope scope;
  scope.ScriptTag = QLatin1String(aScript);
  scope.CaseFilter = aCase;
  scope.Category = aCategory;
  scope.Suffix = QLatin1String(aSuffix);
  scope.GlyphNames = aNames;
  return scope;
}

TEST(GlyphsFilter, ReadsTheClausesItKnows) {
  using C = TGlyphCaseFilter;
  using G = TGlyphCategoryFilter;
  struct TCase {
    const char* filter;
    TGlyphScope expected;
  };
  // Script names are matched in any letter case and become OpenType tags, with devanagari giving
  // the newer dev2. A case may be a number or a word, a single = works like ==, and a pattern
  // counts as a suffix only when its one star comes first.
  const TCase cases[] = {
      {"", TGlyphScope()},
      {"   ", TGlyphScope()},
      {R"(script == "latin" and case == 2)", Scope("latn", C::gcfLower, G::gcaAny, "")},
      {R"(script == "Cyrillic" AND case = upper)", Scope("cyrl", C::gcfUpper, G::gcaAny, "")},
      {R"(script == "devanagari")", Scope("dev2", C::gcfAny, G::gcaAny, "")},
      {"case == smallcaps", Scope("", C::gcfSmallCaps, G::gcaAny, "")},
      {R"(category == "Number")", Scope("", C::gcfAny, G::gcaFigure, "")},
      {R"(name like "*.sc")", Scope("", C::gcfAny, G::gcaAny, ".sc")},
      {R"(name endsWith ".alt")", Scope("", C::gcfAny, G::gcaAny, ".alt")},
      {R"(name == "a.ss01")", Scope("", C::gcfAny, G::gcaAny, "", {"a.ss01"})},
      {R"(name IN { "alef-hb", "bet-hb" })", Scope("", C::gcfAny, G::gcaAny, "", {"alef-hb", "bet-hb"})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.filter);
    const TGlyphScope scope = ScopeFromGlyphsFilter(QString::fromUtf8(c.filter));
    // Summary goes into the failure message because the scope itself has no readable print form
    // here.
    EXPECT_TRUE(scope.Equals(c.expected)) << qPrintable(scope.Summary());
  }
}

TEST(GlyphsFilter, WhatItCannotExpressStaysExternalAndVerbatim) {
  // Each entry breaks one rule: a wildcard elsewhere than one leading star, an empty name or list,
  // brackets, OR or the && and || signs, two clauses on one field, a value with no counterpart, an
  // unknown field, or an unfinished clause.
  const char* const filters[] = {
      R"(name like "*.sc*")",
      R"(name like "a*.sc")",
      R"(name like "*.s?")",
      "name IN {}",
      R"(name IN {"a", ""})",
      R"((script == "latin"))",
      R"(script == "latin" OR case == 1)",
      R"(case == 1 || case == 2)",
      R"(case == 1 && category == "Letter")",
      "case == 1 AND case == 2",
      R"(name == "a" AND name like "*.sc")",
      "case == 4",
      R"(script == "Common")",
      R"(script == "nonsense")",
      R"(category == "Symbol")",
      "weight > 400",
      "case",
      "== 2",
  };
  for (const char* filter : filters) {
    SCOPED_TRACE(filter);
    // The added outer spaces must be trimmed away, while the text between them has to survive
    // character for character.
    const QString text = QStringLiteral("  ") + QString::fromUtf8(filter) + QStringLiteral(" ");
    const TGlyphScope scope = ScopeFromGlyphsFilter(text);
    EXPECT_TRUE(scope.IsExternal);
    EXPECT_EQ(scope.ExternalPredicate, QString::fromUtf8(filter));
    // Clauses that were understood before the failure must not remain set: in script == "latin" OR
    // case == 1 the first half is valid, yet the tag stays empty.
    EXPECT_TRUE(scope.ScriptTag.isEmpty());
    EXPECT_EQ(scope.CaseFilter, TGlyphCaseFilter::gcfAny);
    EXPECT_EQ(GlyphsFilterFromScope(scope), QString::fromUtf8(filter));
  }
}

TEST(GlyphsFilter, WritesClausesInOrderAndReadsThemBack) {
  using C = TGlyphCaseFilter;
  using G = TGlyphCategoryFilter;
  struct TCase {
    TGlyphScope scope;
    const char* filter;
  };
  // The clauses come out as script, case, category, name, whatever was set. A suffix gets its dot
  // if it lacks one, one glyph name is written with == and several with IN, and the default scope
  // gives empty text.
  const TCase cases[] = {
      {TGlyphScope(), ""},
      {Scope("latn", C::gcfLower, G::gcaLetter, ""), R"(script == "latin" AND case == 2 AND category == "Letter")"},
      {Scope("", C::gcfSmallCaps, G::gcaPunctuation, "sc"), R"(case == 3 AND category == "Punctuation" AND name like "*.sc")"},
      {Scope("", C::gcfAny, G::gcaAny, ".sc"), R"(name like "*.sc")"},
      {Scope("grek", C::gcfUpper, G::gcaAny, "", {"Alpha"}), R"(script == "greek" AND case == 1 AND name == "Alpha")"},
      {Scope("", C::gcfAny, G::gcaMark, "", {"a", "b"}), R"(category == "Mark" AND name IN {"a", "b"})"},
      {Scope("deva", C::gcfAny, G::gcaOther, ""), R"(script == "devanagari" AND category == "Other")"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.filter);
    const QString written = GlyphsFilterFromScope(c.scope);
    EXPECT_EQ(written, QString::fromUtf8(c.filter));
    const TGlyphScope read = ScopeFromGlyphsFilter(written);
    EXPECT_FALSE(read.IsExternal);
    // Comparing scopes would fail here: the suffix sc reads back from "*.sc" as .sc, and deva
    // reads back as dev2. The text is what stays fixed.
    EXPECT_EQ(GlyphsFilterFromScope(read), written);
  }
  // A suffix with glyph names is written as two name clauses: only one is read.
  const QString both = GlyphsFilterFromScope(Scope("", C::gcfAny, G::gcaAny, ".sc", {"a"}));
  // Reading the text as external loses nothing, since the predicate keeps both clauses and writes
  // them out again.
  EXPECT_TRUE(ScopeFromGlyphsFilter(both).IsExternal);
  EXPECT_EQ(GlyphsFilterFromScope(ScopeFromGlyphsFilter(both)), both);
  // The older Indic tag reads back as the newer one.
  EXPECT_EQ(ScopeFromGlyphsFilter(GlyphsFilterFromScope(Scope("deva", C::gcfAny, G::gcaAny, ""))).ScriptTag,
            QStringLiteral("dev2"));
}

TEST(GlyphsFilter, MetricTypes) {
  struct TCase {
    const char* type;
    bool zone;
    TAlignmentMetricKind kind;
  };
  // Type names are matched without regard to letter case or outer spaces. An empty or unfamiliar
  // name is still a zone, of the custom kind, whereas the italic angle is no zone at all.
  const TCase cases[] = {
      {" Cap Height ", true, TAlignmentMetricKind::amkCapHeight}, {"ascender", true, TAlignmentMetricKind::amkAscender},
      {"x-height", true, TAlignmentMetricKind::amkXHeight},      {"Baseline", true, TAlignmentMetricKind::amkBaseline},
      {"descender", true, TAlignmentMetricKind::amkDescender},   {"topHeight", true, TAlignmentMetricKind::amkTop},
      {"bodyHeight", true, TAlignmentMetricKind::amkTop},        {"", true, TAlignmentMetricKind::amkCustom},
      {"midHeight", true, TAlignmentMetricKind::amkCustom},      {"italic angle", false, TAlignmentMetricKind::amkNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    TAlignmentMetricKind kind = TAlignmentMetricKind::amkNone;
    EXPECT_EQ(KindFromGlyphsType(QString::fromUtf8(c.type), kind), c.zone);
    // For a type that is no zone only the return value counts; the kind is left unchecked.
    if (c.zone) {
      EXPECT_EQ(kind, c.kind);
    }
  }
  EXPECT_EQ(GlyphsTypeFromKind(TAlignmentMetricKind::amkCapHeight), QStringLiteral("cap height"));
  // Both topHeight and bodyHeight read as this kind, so bodyHeight does not come back under its
  // own name.
  EXPECT_EQ(GlyphsTypeFromKind(TAlignmentMetricKind::amkTop), QStringLiteral("topHeight"));
  for (TAlignmentMetricKind kind : {TAlignmentMetricKind::amkNone, TAlignmentMetricKind::amkBottom,
                                    TAlignmentMetricKind::amkCustom})
    EXPECT_TRUE(GlyphsTypeFromKind(kind).isEmpty());
  // Old and new script tags share one name, so the tag's version is not kept in the text.
  EXPECT_EQ(GlyphsScriptName(QStringLiteral("bng2")), QStringLiteral("bengali"));
  EXPECT_EQ(GlyphsScriptName(QStringLiteral("orya")), QStringLiteral("oriya"));
  EXPECT_EQ(GlyphsScriptName(QStringLiteral("latn")), QStringLiteral("latin"));
}

}  // namespace
}  // namespace qm
