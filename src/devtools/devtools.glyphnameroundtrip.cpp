/*
 * Reads each named entry of a glyph name table back through the glyph name parser and reports the
 * names that do not lead back to their own codepoint. One function builds the lines and touches no
 * files, while the report functions pick the table and folder, take the time and save the result.
 * Duplicate detection and the read-back are separate checks, so one entry can give two lines.
 */
#include "devtools/devtools.glyphnameroundtrip.h"

#include <QDir>
#include <QHash>

#include "devtools/devtools.common.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.format.h"

namespace qm::devtools {

namespace {

// At least four hex digits: 0x41 gives "0041", and 0x1F600 keeps its five digits as "1F600".
QString Hex4(int32_t aValue) { return Format(QStringLiteral("%.4X"), {aValue}); }

}  // namespace

QStringList GlyphNameRoundTripLines(const TGlyphNames& aNames, const QDateTime& aNow) {
  QStringList lines{QStringLiteral("Glyph name round-trip report - ") + aNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    QString(70, QLatin1Char('=')), QString()};
  // The first codepoint seen for each name; later entries with that name are reported against it
  // and never replace it.
  QHash<QString, int32_t> firstOwner;
  int ok = 0, conflicts = 0, unresolved = 0, duplicates = 0;
  TIntegerList resolved;
  for (int i = 0; i < aNames.Count(); ++i) {
    const TGlyphName entry = aNames.GetItem(i);
    // Unnamed entries get no verdict but still count in the "names" total, so ok, conflicts and
    // unresolved can add up to less than names.
    if (entry.GlyphName.isEmpty()) continue;
    const auto owner = firstOwner.constFind(entry.GlyphName);
    if (owner != firstOwner.constEnd()) {
      ++duplicates;
      lines << Format(QStringLiteral("DUPLICATE   %.4X  %-28s also the name of %.4X (which the reverse lookup serves)"),
                      {entry.Codepoint, entry.GlyphName, *owner});
    } else {
      firstOwner.insert(entry.GlyphName, entry.Codepoint);
    }
    // The list is reused between entries, so it is emptied before each parse.
    resolved.Clear();
    const bool any = ParseGlyphNameCodepoints(entry.GlyphName, resolved) && resolved.Count() > 0;
    // A name passes only when it gives exactly one codepoint and that is the entry's own. If 0041
    // and 0391 were both named "A" and the parser answered 0041, the first would be ok and the
    // second both a duplicate and a conflict.
    if (any && resolved.Count() == 1 && resolved.Items(0) == entry.Codepoint) {
      ++ok;
    } else if (any) {
      ++conflicts;
      QStringList codes;
      for (int k = 0; k < resolved.Count(); ++k) codes << Hex4(resolved.Items(k));
      const QString reason = CodepointOfGlyphName(entry.GlyphName) >= 0
                                 ? QStringLiteral("the AGL owns this name")
                                 : QStringLiteral("the first table entry with this name wins");
      lines << Format(QStringLiteral("CONFLICT    %.4X  %-28s resolves to %s (%s)"),
                      {entry.Codepoint, entry.GlyphName, codes.join(QLatin1Char(' ')), reason});
    } else {
      ++unresolved;
      lines << Format(QStringLiteral("UNRESOLVED  %.4X  %-28s resolves to nothing"), {entry.Codepoint, entry.GlyphName});
    }
  }
  lines << QString() << QString(70, QLatin1Char('='))
        << Format(QStringLiteral("names: %d   ok: %d   conflicts: %d   unresolved: %d   duplicates: %d"),
                  {aNames.Count(), ok, conflicts, unresolved, duplicates})
        << QStringLiteral("A conflicting or duplicated name cannot be used as a friendly glyph")
        << QStringLiteral("name spelling; FriendlySpelling falls back to the uniXXXX form for it.")
        << QStringLiteral("Fix: an override entry in glyphnamesnew.dat with an unclaimed name.");
  return lines;
}

QString GlyphNameRoundTripReport(const TGlyphNames& aNames, const QString& aFolder) {
  const QDateTime now = QDateTime::currentDateTime();
  // The same moment goes into the heading and the file name, so the two agree.
  const QStringList lines = GlyphNameRoundTripLines(aNames, now);
  const QString folder = aFolder.isEmpty() ? OutputFolder() : aFolder;
  if (!QDir().mkpath(folder)) throw Exception(QStringLiteral("The folder %1 cannot be created.").arg(folder));
  const QString path =
      QDir(folder).filePath(QStringLiteral("glyphname-roundtrip-report-") + TimeStamp(now) + QStringLiteral(".txt"));
  SaveAnsi(path, lines);
  return path;
}

QString GlyphNameRoundTripReport(const QString& aFolder) {
  // The default table is a pointer that may still be unset, so it is tested before being
  // dereferenced.
  if (!DefaultGlyphNames) throw Exception(QStringLiteral("The default glyph names are not loaded."));
  return GlyphNameRoundTripReport(*DefaultGlyphNames, aFolder);
}

}  // namespace qm::devtools
