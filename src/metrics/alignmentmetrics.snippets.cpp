/*
 * Display texts are looked up by key in one table, and the functions below turn enum values, zone
 * definitions and scopes into such keys. Keys for kinds and categories are put together at run
 * time from a prefix and an array entry, so a search for the full key finds only the table.
 * Changing a key or an enum therefore means changing the table and the arrays together.
 */
#include "metrics/alignmentmetrics.snippets.h"

#include <QStringList>

#include "foundation/utils.format.h"
#include "platform/localization.h"

namespace qm {

namespace {

TTextTable& AlignmentSnippetTable() {
  // The table is built on the first call and then shared by all later ones; as a local static it
  // does not depend on the order in which other files' globals are initialized.
  static TTextTable table(
      {
          {"AlignmentMetrics.Kind.None", "Zone"},
          {"AlignmentMetrics.Kind.Baseline", "Baseline"},
          {"AlignmentMetrics.Kind.XHeight", "x-Height"},
          {"AlignmentMetrics.Kind.CapHeight", "Cap Height"},
          {"AlignmentMetrics.Kind.Ascender", "Ascender"},
          {"AlignmentMetrics.Kind.Descender", "Descender"},
          {"AlignmentMetrics.Kind.Top", "Top"},
          {"AlignmentMetrics.Kind.Bottom", "Bottom"},
          {"AlignmentMetrics.Kind.Custom", "Custom"},
          {"AlignmentMetrics.Usage.DesignLine", "Design line"},
          {"AlignmentMetrics.Usage.BlueZone", "Blue zone"},
          {"AlignmentMetrics.Role.AnchorTop", "Anchor top"},
          {"AlignmentMetrics.Role.AnchorBottom", "Anchor bottom"},
          {"AlignmentMetrics.Scope.Upper", "upper"},
          {"AlignmentMetrics.Scope.Lower", "lower"},
          {"AlignmentMetrics.Scope.SmallCaps", "small caps"},
          {"AlignmentMetrics.Scope.Letter", "letter"},
          {"AlignmentMetrics.Scope.Figure", "figure"},
          {"AlignmentMetrics.Scope.Mark", "mark"},
          {"AlignmentMetrics.Scope.Punctuation", "punctuation"},
          {"AlignmentMetrics.Scope.Other", "other"},
          {"AlignmentMetrics.Scope.External", "Imported filter"},
          {"AlignmentMetrics.Scope.Glyphs", "%d glyphs"},
          {"AlignmentMetrics.AddCaption", "Add Alignment Metric"},
          {"AlignmentMetrics.ModifyCaption", "Modify Alignment Metric"},
          {"AlignmentMetrics.Interpolated", "%s (interpolated, read-only)"},
          {"AlignmentMetrics.ExternalScope", "Imported filter: %s"},
          {"AlignmentMetrics.NothingDetected",
           "Nothing detected: no zone of this script has two reference glyphs with ink in the chosen master(s)."},
          {"AlignmentMetrics.Any", "(any)"},
          {"AlignmentMetrics.Multiple", "Multiple"},
      },
      {});
  return table;
}

}  // namespace

QString AlignmentMetricsText(const QString& aKey) { return AlignmentSnippetTable().Text(aKey); }

QString AlignmentKindDisplayName(TAlignmentMetricKind aKind) {
  // Indexed by the numeric value of the enum, so the entries must stay in its order and cover it
  // fully; a new kind needs an entry here and a Kind text in the table. The entry None shows as
  // "Zone".
  static const char* const keys[] = {"None",      "Baseline", "XHeight", "CapHeight", "Ascender",
                                     "Descender", "Top",      "Bottom",  "Custom"};
  return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Kind.") + QLatin1String(keys[int(aKind)]));
}

QString AlignmentUsageDisplayName(TAlignmentMetricUsage aUsage) {
  // Every usage other than amuBlueZone reads as a design line.
  return AlignmentMetricsText(aUsage == TAlignmentMetricUsage::amuBlueZone
                                  ? QStringLiteral("AlignmentMetrics.Usage.BlueZone")
                                  : QStringLiteral("AlignmentMetrics.Usage.DesignLine"));
}

QString AlignmentRoleDisplayName(TAlignmentMetricRole aRole) {
  switch (aRole) {
    case TAlignmentMetricRole::amrAnchorTop: return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Role.AnchorTop"));
    case TAlignmentMetricRole::amrAnchorBottom:
      return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Role.AnchorBottom"));
    case TAlignmentMetricRole::amrNone: break;
  }
  return QString();
}

QString AlignmentMetricDisplayName(const TAlignmentMetricDef& aDef) {
  return aDef.Name.isEmpty() ? AlignmentKindDisplayName(aDef.Kind) : aDef.Name;
}

// Criteria are listed as script, case, category, suffix, glyph names; the tag latn with lower case
// and the suffix .sc gives "latn + lower + .sc". A scope without criteria gives an empty string.
QString GlyphScopeDisplayText(const TGlyphScope& aScope) {
  // An external scope shows only this general label; its predicate is not part of the text.
  if (aScope.IsExternal) return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.External"));
  QStringList parts;
  if (!aScope.ScriptTag.isEmpty()) parts << aScope.ScriptTag;
  switch (aScope.CaseFilter) {
    case TGlyphCaseFilter::gcfUpper: parts << AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.Upper")); break;
    case TGlyphCaseFilter::gcfLower: parts << AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.Lower")); break;
    case TGlyphCaseFilter::gcfSmallCaps:
      parts << AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.SmallCaps"));
      break;
    case TGlyphCaseFilter::gcfAny: break;
  }
  // Indexed by the enum value like the kind names. The null entry holds the place of gcaAny, which
  // the check below keeps from being looked up.
  static const char* const categories[] = {nullptr, "Letter", "Figure", "Mark", "Punctuation", "Other"};
  if (aScope.Category != TGlyphCategoryFilter::gcaAny)
    parts << AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.") +
                                  QLatin1String(categories[int(aScope.Category)]));
  if (!aScope.Suffix.isEmpty()) parts << aScope.Suffix;
  // One glyph is shown by its name, several only by their number, so three names add "3 glyphs"
  // and the text stays short.
  if (aScope.GlyphNames.size() == 1) {
    parts << aScope.GlyphNames.first();
  } else if (aScope.GlyphNames.size() > 1) {
    const QString format = AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Scope.Glyphs"));
    parts << SafeFormat(format, {int(aScope.GlyphNames.size())});
  }
  return parts.join(QStringLiteral(" + "));
}

}  // namespace qm
