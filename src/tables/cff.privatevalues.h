#pragma once
// What a static CFF font's Private DICT holds: the values the document
// gives it (zones, stems, ForceBold), and in their place, while the document
// still gives what it gave when the font was opened, the font's own.
#include "document/sourcefontfacts.h"

namespace qm {

class TBaseLayer;
class TCFFFontEntry;
class TFontContainer;
class TVarInstance;

// The instance that names a static CFF font: the named instance at the
// default master, else the first, else the placeholder.
TVarInstance& CFFNamingInstance(TFontContainer& aFont);

// The Private DICT values the document gives a font drawn at aLayer: the
// zones from its alignment metrics, the stems from its stems, ForceBold from
// the instance's weight class (600 and more) or bold bit. What the document
// holds nothing of stays at its default.
TCFFPrivateValues DerivedPrivateValues(TFontContainer& aFont, const TBaseLayer& aLayer,
                                       const TVarInstance& aInstance);

// The values to write for aDerived: where the document's font was opened
// from a name-keyed CFF font, each group (the zones, the horizontal stems,
// the vertical stems, ForceBold) that is
// still what the document gave then is the font's own, and so are the values
// the document holds nothing of.
TCFFPrivateValues PrivateValuesToWrite(const TSourceFontFacts& aFacts, const TCFFPrivateValues& aDerived);

// A font DICT's Private values, and the values set into one.
TCFFPrivateValues PrivateValuesOf(const TCFFFontEntry& aEntry);
void SetPrivateValues(TCFFFontEntry& aEntry, const TCFFPrivateValues& aValues);

}  // namespace qm
