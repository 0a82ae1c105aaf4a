/*
 * Supplies the wording the user sees for stems: labels, messages, scopes and widths. The wording
 * comes from one table of English defaults keyed by "Stems." names and built at the first lookup,
 * while a scope is delegated to the alignment metrics' routine. A width skips the table: it is
 * formatted with two decimals and then trimmed as text.
 */
#include "metrics/stems.snippets.h"

#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.snippets.h"
#include "platform/localization.h"

namespace qm {

namespace {

TTextTable& StemsSnippetTable() {
  static TTextTable table(
      {
          {"Stems.Orientation.Vertical", "Vertical"},
          {"Stems.Orientation.Horizontal", "Horizontal"},
          {"Stems.StandardMark", QString(QChar(0x2713))},
          {"Stems.Multiple", "Multiple"},
          {"Stems.AddCaption", "Add Stem"},
          {"Stems.ModifyCaption", "Modify Stem"},
          {"Stems.Interpolated", "%s (interpolated, read-only)"},
          {"Stems.ExternalScope", "Imported filter: %s"},
          {"Stems.NothingDetected",
           "Nothing detected: no stems were found in the letters and figures of the chosen master(s)."},
          {"Stems.MissingValues", "%d stem value(s) are missing in %d master(s)."},
          {"Stems.NoMissingValues", "Every stem has a value in every master."},
      },
      {});
  return table;
}

}  // namespace

QString StemsText(const QString& aKey) { return StemsSnippetTable().Text(aKey); }

QString StemOrientationText(TStemOrientation aOrientation) {
  return StemsText(aOrientation == TStemOrientation::soVertical ? QStringLiteral("Stems.Orientation.Vertical")
                                                                : QStringLiteral("Stems.Orientation.Horizontal"));
}

QString StemDefinitionText(const TStemDef& aDef) {
  return aDef.Name.isEmpty() ? StemOrientationText(aDef.Orientation) : aDef.Name;
}

QString StemScopeText(const TGlyphScope& aScope) { return GlyphScopeDisplayText(aScope); }

QString StemWidthText(double aWidth) { return StemWidthText(aWidth, UserFormatSettings()); }

QString StemWidthText(double aWidth, const TFormatSettings& aSettings) {
  QString text = FormatFixed(aWidth, 2, false, aSettings);
  const QChar separator = aSettings.DecimalSeparator;
  // Zeros go only when a decimal separator is present; without this test a whole "100" would
  // shrink to "1". With it, "80.50" becomes "80.5".
  if (text.contains(separator)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // "80.00" has lost its zeros and stands as "80." here, so the bare separator goes too.
    if (text.endsWith(separator)) text.chop(1);
  }
  // A text of "-0.00" is trimmed to "-0" above; the sign would only puzzle the reader.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

}  // namespace qm
