// The document's reading of glyph names as the layers and anchors ask for
// it (outline/glyphnaming.h), installed while the units register.
// CMakeLists.txt keeps this unit in every program that links the document,
// though nothing calls it by name.
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphnameanalysis.h"
#include "foundation/utils.initializer.h"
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
  QString LigatureName(const QStringList& aNames) override {
    if (aNames.isEmpty()) return QString();
    TComplexGlyphName name(aNames.first());
    for (int i = 1; i < aNames.size(); ++i)
      if (!name.AddGlyph(aNames.at(i))) return QString();
    return name.GlyphName();
  }
  TGlyphOpenTypeType SpacingAccentOTType(int32_t aCodePoint) override { return qm::SpacingAccentOTType(aCodePoint); }
};

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still read names.
void GlyphNamingInitializer(TInitializerEvent aEvent) {
  static TDocumentGlyphNaming naming;
  if (aEvent == TInitializerEvent::ieRegister) InstallGlyphNaming(&naming);
}

}  // namespace

}  // namespace qm

// The symbol the linker is told to keep (src/document/CMakeLists.txt).
extern "C" const bool qm_document_glyph_naming = qm::RegisterUnitInitializer(&qm::GlyphNamingInitializer);
