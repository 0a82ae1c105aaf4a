#pragma once
// The content of one feature set copied into another, apart from the two
// steps of the whole copy that reach beyond the two sets: numbering the
// source's objects (which also numbers its document's axes) and counting the
// copy's references at the end of its update bracket (a mark-to-ligature
// lookup counts a ligature's anchors by its glyph's component count, which
// the copy of the glyphs writes). A document copy that copies its glyphs
// meanwhile on its own thread makes those two steps itself, before and after.
namespace qm {

class TOpenTypeFeatureSet;

// aSource's anchor classes, glyph classes, lookups, features, scripts,
// feature parameters, feature variations and glyph anchors into aCopy, which
// takes its glyphs and masters by index from its own document: assigned, or
// with aMerge merged into what aCopy holds. aSource's ids must be current
// (RebuildIds) and aCopy inside an update bracket. Reads of aCopy's document
// only its glyph list and masters, of aSource's glyphs only their indexes.
void CopyFeatureSetContent(TOpenTypeFeatureSet& aCopy, const TOpenTypeFeatureSet& aSource, bool aMerge);

}  // namespace qm
