#pragma once
// The glyph-name round-trip report: every entry of the default glyph-name
// list read back through the glyph-name parser, listing the names that are
// duplicated, resolve to another character or resolve to nothing, so the
// override file can be mended.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qm {

class TGlyphNames;

namespace devtools {

// The report's lines (aNow gives its heading's time).
QStringList GlyphNameRoundTripLines(const TGlyphNames& aNames, const QDateTime& aNow);

// Writes the report of the program's default names into aFolder (the
// private report folder when empty) and answers its path.
QString GlyphNameRoundTripReport(const QString& aFolder = QString());
QString GlyphNameRoundTripReport(const TGlyphNames& aNames, const QString& aFolder);

}  // namespace devtools
}  // namespace qm
