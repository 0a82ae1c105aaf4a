#pragma once
// A document written as a .glyphs file and read back by the program: what
// the file must keep, compared fact by fact. The sweep over the installed
// fonts and the tests of its faults share it.
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace qm {
class TFontContainer;
}

namespace qmtest {

// The document as the export writes it: a copy with valid glyph names and
// no empty lookups, the same preparation the exporter makes.
std::unique_ptr<qm::TFontContainer> GlyphsExportCopy(qm::TFontContainer& aSource);

// The differences between the prepared copy and what the program reads back
// from its file, by category ("glyph names", "code points", "advance widths",
// "outlines", "masters", "kerning"), at most aLimit examples each, with the
// count of all; an empty map when they agree. Outlines agree point for point
// to the thousandth the file holds; a component's matrix to a thousandth
// (its offset to the unit the file rounds it to).
QMap<QString, QString> GlyphsRoundTripDifferences(qm::TFontContainer& aWritten, qm::TFontContainer& aRead,
                                                  int aLimit = 3);

// The kerning of a document: every pair lookup as one text (its flags, then
// per subtable its rules sorted, a class by its glyphs), the lookups sorted.
QStringList KerningDescription(qm::TFontContainer& aFont);

// Reads a .glyphs file into aFont; the compile's warnings and errors, or why
// it raised.
QStringList LoadGlyphsFile(qm::TFontContainer& aFont, const QString& aPath, bool* aSucceeded = nullptr);

}  // namespace qmtest
