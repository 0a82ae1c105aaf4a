#pragma once
// Real fonts for shaping tests: imported through the sfnt import, which
// reads GDEF, GSUB and GPOS into the document's feature set; a whole
// shaping pass in the form hb-shape prints.
#include <QString>
#include <QStringList>

#include <optional>

#include "document/fontcontainer.h"

namespace realfont {

// The folder of the system's TrueType fonts.
inline const QString kFonts = QStringLiteral("/usr/share/fonts/truetype/");

using namespace qm;

// False when the file is missing or cannot be read.
bool OpenShapingFont(TFontContainer& aFont, const QString& aPath);

// Text, Prepare, the layout driver on every segment (layout mode unless
// aFeatures is given, then the plain path with those features), the layout
// on one line at scale 1; "name@x,y+advance" per glyph (the offset only when
// not zero), right-to-left segments in visual order like hb-shape. With
// QM_DUMP_TRACE set in the environment the pass's trace goes to stderr.
QStringList Shape(TFontContainer& aFont, const QString& aText, const QStringList& aFeatures = {});

// The glyph names after the character steps of the plain path (mirroring,
// mark checks, normalization), before any lookup, in logical order.
QStringList CharacterSteps(TFontContainer& aFont, const QString& aText);

// Whether the font's GSUB has lookups the reader kept as bytes only.
bool HasUnreadGSUBLookups(TFontContainer& aFont);

// hb-shape's glyphs of the text, without clusters; nothing when it is not
// installed. aFeatures: its --features argument.
std::optional<QStringList> HarfBuzz(const QString& aPath, const QString& aText, const QString& aFeatures = {});

}  // namespace realfont
