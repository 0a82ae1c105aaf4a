#pragma once
// What the layers and anchors ask of glyph names: the ligature parts and
// suffixes of a name, read the document's way (document/glyphnameanalysis),
// which installs its implementation while the units register. Without one
// (a program that links no document) a name is its own one part, with no
// suffix to strip.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.types.h"

namespace qm {

class IGlyphNaming {
 public:
  virtual ~IGlyphNaming() = default;
  // Each ligature part of the name with its script and without the name's
  // suffixes ("f_i.sc" gives f and i); none for a name starting with "_".
  virtual QStringList LigatureParts(const QString& aName) = 0;
  // The name without its suffixes ("a-cy.sc" gives a-cy).
  virtual QString WithoutSuffix(const QString& aName) = 0;
  // The text before the first "-" of the text before the first ".".
  virtual QString Base(const QString& aName) = 0;
  // The names joined as one ligature name; empty when two parts carry
  // different scripts.
  virtual QString LigatureName(const QStringList& aNames) = 0;
  // gotMark for a spacing accent or a compatibility form of a nonspacing
  // mark, else gotUnassigned.
  virtual TGlyphOpenTypeType SpacingAccentOTType(int32_t aCodePoint) = 0;
};

void InstallGlyphNaming(IGlyphNaming* aNaming);
// The installed one; never null (the plain naming above when none is).
IGlyphNaming& GlyphNaming();

}  // namespace qm
