#pragma once
// What the subtables that split themselves before a font is written share:
// the bytes a subtable takes with every part it leaves to the packer (no
// offset inside a subtable can exceed that), the numbering of the parts
// split off ("AutoSplit_%d", counted from 0 again for every table written)
// and the class a split side of an attachment subtable keeps its glyphs in.
#include <QString>

#include <cstdint>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookupSub;
class TGlyphClass;
class TGlyphCore;
class TOpenTypeFeatureSet;

// The subtable's own bytes and its packed parts, shared only among
// themselves; INT64_MAX when a count of the subtable does not fit 16 bits.
int64_t WrittenSubTableSize(TAbstractFeatureSetLookupSub& aSubTable);
// The largest size a subtable may keep: every offset within it fits.
inline constexpr int64_t kMaxSubTableSize = 65535;

QString NextAutoSplitName();
void ResetAutoSplitCounter();

// The glyphs' class in the set: a lone glyph's single class, else a class of
// the glyphs in order (an equal listed class when there is one, otherwise a
// new one named from the mark attachment prefixes).
TGlyphClass* SplitSideClass(TOpenTypeFeatureSet& aSet, const std::vector<TGlyphCore*>& aGlyphs, bool aM2B,
                            bool aBase);

}  // namespace qm
