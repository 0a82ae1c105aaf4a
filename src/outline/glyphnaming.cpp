#include "outline/glyphnaming.h"

namespace qm {

namespace {

// The whole name is its one part: nothing is split without the document.
class TPlainNaming final : public IGlyphNaming {
 public:
  QStringList LigatureParts(const QString& aName) override { return aName.isEmpty() ? QStringList() : QStringList{aName}; }
  QString WithoutSuffix(const QString& aName) override { return aName; }
  QString Base(const QString& aName) override { return aName; }
  QString LigatureName(const QStringList&) override { return QString(); }
  TGlyphOpenTypeType SpacingAccentOTType(int32_t) override { return TGlyphOpenTypeType::gotUnassigned; }
};

TPlainNaming gPlainNaming;
constinit IGlyphNaming* gNaming = nullptr;

}  // namespace

void InstallGlyphNaming(IGlyphNaming* aNaming) { gNaming = aNaming; }

IGlyphNaming& GlyphNaming() { return gNaming ? *gNaming : gPlainNaming; }

}  // namespace qm
