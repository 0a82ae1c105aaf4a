/*
 * Checks the texts the metrics code shows for alignment definitions, glyph scopes and stems.
 * Definitions without a name fall back on a text derived from their kind or orientation, scopes
 * are joined from the parts that are set, and widths are formatted with the settings passed in.
 * Expected strings are compared in full, so a change in wording, order or separator fails here.
 */
#include <gtest/gtest.h>

#include "metrics/alignmentmetrics.snippets.h"
#include "metrics/stems.snippets.h"

namespace qm {
namespace {

TEST(MetricsTexts, DisplayNamesOfZones) {
  EXPECT_EQ(AlignmentKindDisplayName(TAlignmentMetricKind::amkNone), QStringLiteral("Zone"));
  EXPECT_EQ(AlignmentKindDisplayName(TAlignmentMetricKind::amkXHeight), QStringLiteral("x-Height"));
  EXPECT_EQ(AlignmentKindDisplayName(TAlignmentMetricKind::amkCustom), QStringLiteral("Custom"));
  EXPECT_EQ(AlignmentUsageDisplayName(TAlignmentMetricUsage::amuBlueZone), QStringLiteral("Blue zone"));
  EXPECT_EQ(AlignmentUsageDisplayName(TAlignmentMetricUsage::amuDesignLine), QStringLiteral("Design line"));
  EXPECT_EQ(AlignmentRoleDisplayName(TAlignmentMetricRole::amrAnchorBottom), QStringLiteral("Anchor bottom"));
  // The empty role has no text at all, unlike the empty kind above, which still gives "Zone".
  EXPECT_TRUE(AlignmentRoleDisplayName(TAlignmentMetricRole::amrNone).isEmpty());
  TAlignmentMetricDef def(TAlignmentMetricKind::amkCapHeight, QString());
  EXPECT_EQ(AlignmentMetricDisplayName(def), QStringLiteral("Cap Height"));
  def.Name = QStringLiteral("Caps");
  EXPECT_EQ(AlignmentMetricDisplayName(def), QStringLiteral("Caps"));
}

TEST(MetricsTexts, ScopeTexts) {
  // Parts that are not set add neither text nor separator, so a default scope gives an empty
  // string.
  TGlyphScope scope;
  EXPECT_TRUE(GlyphScopeDisplayText(scope).isEmpty());
  scope.ScriptTag = QStringLiteral("latn");
  scope.CaseFilter = TGlyphCaseFilter::gcfSmallCaps;
  scope.Category = TGlyphCategoryFilter::gcaPunctuation;
  scope.Suffix = QStringLiteral(".sc");
  scope.GlyphNames = {QStringLiteral("a"), QStringLiteral("b")};
  EXPECT_EQ(GlyphScopeDisplayText(scope), QStringLiteral("latn + small caps + punctuation + .sc + 2 glyphs"));
  // A single glyph is shown by its name, where two gave a count.
  scope.GlyphNames = {QStringLiteral("a")};
  EXPECT_EQ(StemScopeText(scope), QStringLiteral("latn + small caps + punctuation + .sc + a"));
  // The external flag wins over the other fields, which are all still set here.
  scope.IsExternal = true;
  EXPECT_EQ(GlyphScopeDisplayText(scope), QStringLiteral("Imported filter"));
}

TEST(MetricsTexts, StemTexts) {
  TStemDef def(TStemOrientation::soHorizontal, QString());
  EXPECT_EQ(StemDefinitionText(def), QStringLiteral("Horizontal"));
  def.Name = QStringLiteral("Bar");
  EXPECT_EQ(StemDefinitionText(def), QStringLiteral("Bar"));
  EXPECT_EQ(StemsText(QStringLiteral("Stems.StandardMark")), QString(QChar(0x2713)));
  TFormatSettings comma;
  comma.DecimalSeparator = QLatin1Char(',');
  struct TCase {
    double width;
    const char* text;
  };
  // At most two decimals, with trailing zeros dropped: 80.254 gives "80,25", and 79.999 rounds up
  // to 80.00 and prints as "80".
  const TCase cases[] = {{80, "80"}, {80.5, "80,5"}, {80.25, "80,25"}, {80.254, "80,25"}, {79.999, "80"}, {0, "0"}};
  for (const TCase& c : cases) EXPECT_EQ(StemWidthText(c.width, comma), QLatin1String(c.text)) << c.width;
  EXPECT_EQ(StemWidthText(12.5, InvariantFormatSettings()), QStringLiteral("12.5"));
}

}  // namespace
}  // namespace qm
