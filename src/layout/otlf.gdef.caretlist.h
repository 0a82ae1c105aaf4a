#pragma once
// The GDEF LigCaretList: the ligature carets of a font are the anchors of
// the anchor class named "caret", one LigGlyph per glyph that has such an
// anchor set, the carets of the default master in increasing coordinate
// order; in a variable font a caret that moves between masters is written
// in format 3 with its deltas. Reading makes those anchor sets from the
// table.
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
// The LigCaretList at the stream position: every CaretValue becomes an
// anchor of the "caret" class on the default master, at its coordinate
// (formats 1 and 3) or naming its contour point (format 2, coordinate 0);
// in a variable font the VariationIndex of a format 3 caret gives the
// carets of the masters at its regions' peaks, which the font gains where
// it lacks them. Raises EOTLFTableReaderException for unknown formats,
// glyphs outside the font and counts that run past the table.
void LoadLigCaretList(TOpenTypeFeatureSet& aFeatureSet, TStream& aStream);

}  // namespace qm
