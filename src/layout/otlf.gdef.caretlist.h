#pragma once
// The GDEF LigCaretList: the ligature carets of a font are the anchors of
// the anchor class named "caret" on the default master, one LigGlyph per
// glyph that has such an anchor set, the carets in increasing coordinate
// order. Reading makes those anchor sets from the table.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qm {

class TOpenTypeFeatureSet;
class TStream;

inline const QString kCaretAnchorClassName = QStringLiteral("caret");

// The whole LigCaretList with offsets from its start; empty when no glyph
// has carets.
QByteArray SaveLigCaretList(TOpenTypeFeatureSet& aFeatureSet);
// The LigCaretList at the stream position: every CaretValue of formats 1
// and 3 becomes an anchor at its coordinate of the "caret" class on the
// default master; a caret at a contour point (format 2) names no coordinate
// and is not kept. Raises EOTLFTableReaderException for unknown formats,
// glyphs outside the font and counts that run past the table.
void LoadLigCaretList(TOpenTypeFeatureSet& aFeatureSet, TStream& aStream);

}  // namespace qm
