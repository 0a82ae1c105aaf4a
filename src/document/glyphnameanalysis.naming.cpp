/*
 * Answers outline's questions about glyph names by parsing each name afresh with the document's
 * name analysis; the adapter keeps no state between calls.
 */
#include "document/glyphnameanalysis.naming.h"

#include "document/glyphcontainer.dependencies.h"
#include "document/glyphnameanalysis.h"
#include "outline/glyphnaming.h"

namespace qm {

namespace {

class TDocumentGlyphNaming final : public IGlyphNaming {
 public:
  QStringList LigatureParts(const QString& aName) override {
    const TComplexGlyphName name(aName);
    QStringList result;
    for (int i = 0; i < name.Ligatures().size(); ++i) result.append(name.LigatureWithoutSuffix(i));
    return result;
  }
  QString WithoutSuffix(const QString& aName) override {
    return TGlyphNameBaseSuffix::FromGlyphName(aName).GlyphNameWithoutSuffix();
  }
  QString Base(const QString& aName) override { return TGlyphNameBaseSuffix::FromGlyphName(aName).Base; }
  // The parts join from left to right, so f and i give "f_i". A single part that AddGlyph refuses
  // makes the whole result empty, not a shorter ligature.
  QString LigatureName(const QStringList& aNames) override {
    if (aNames.isEmpty()) return QString();
    TComplexGlyphName name(aNames.first());
    for (int i = 1; i < aNames.size(); ++i)
      if (!name.AddGlyph(aNames.at(i))) return QString();
    return name.GlyphName();
  }
  TGlyphOpenTypeType SpacingAccentOTType(int32_t aCodePoint) override { return qm::SpacingAccentOTType(aCodePoint); }
};

}  // namespace

void InstallDocumentGlyphNaming() {
  // Outline receives a bare pointer, so the object is static and outlives this call.
  static TDocumentGlyphNaming naming;
  InstallGlyphNaming(&naming);
}

}  // namespace qm
