// The name a glyph gets in an exported font: from its code point, else from
// the characters its ligature parts stand for, else from its components,
// else its own name made valid.
#include "document/fontcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.format.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

bool IsBmpPrivateUse(int64_t aCodepoint) { return aCodepoint >= 0xE000 && aCodepoint <= 0xF8FF; }

QString ProductionName(int32_t aCodepoint) {
  return DefaultGlyphNames ? DefaultGlyphNames->GetGlyphName(aCodepoint) : QString();
}

QString Hex4(int64_t aCodepoint) { return Format(QStringLiteral("%.4x"), {static_cast<long long>(aCodepoint)}); }

QString JoinPart(const QString& aText, const QString& aPart) {
  return aText.isEmpty() ? aPart : aText + QLatin1Char('_') + aPart;
}

}  // namespace

QString TGlyphContainer::ReleaseNameFromComponents() const {
  TOutlineBase* outline = MainOutline();
  if (!outline || !outline->HasComposites()) return QString();
  QString joined;
  QString uniForm = QStringLiteral("uni");
  bool uniPossible = true;
  int components = 0;
  const TOutlineElements& elements = outline->Elements();
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineComponent* c = elements[i]->AsComponent();
    if (!c) continue;
    ++components;
    auto* glyph = dynamic_cast<TGlyphContainer*>(c->Component().Glyph());
    const int32_t cp = glyph ? glyph->PreferredCodePoint() : -1;
    QString part;
    if (IsUnicodeScalarValue(cp) && !IsBmpPrivateUse(cp)) {
      part = QLatin1Char('u') + Hex4(cp);
      if (cp <= 0xFFFF)
        uniForm += Hex4(cp);
      else
        uniPossible = false;
    } else {
      if (glyph) part = TComplexGlyphName(glyph->ReleaseName()).GlyphNameWithoutSuffix();
      uniPossible = false;
    }
    joined = JoinPart(joined, part);
  }
  if (components < 2) uniPossible = false;
  QString result = uniPossible && joined.size() >= uniForm.size() ? uniForm : joined;
  if (components == 1) result += QStringLiteral(".alt");
  return result;
}

namespace {

// The name from the components when shorter than the glyph's own (or it has
// none), else the glyph's own name made valid.
QString ReleaseNameFallback(const TGlyphContainer& aGlyph) {
  const QString fromComponents = aGlyph.ReleaseNameFromComponents();
  const QString& own = aGlyph.Name();
  if (!fromComponents.isEmpty() && (own.isEmpty() || fromComponents.size() < own.size())) return fromComponents;
  return MakeValidGlyphName(own);
}

}  // namespace

QString TGlyphContainer::ReleaseName() {
  QString result;
  if (IsMapped()) {
    const int32_t cp = PreferredCodePoint();
    if (cp == 0) return QStringLiteral(".null");
    if (cp == 13) return QStringLiteral("nonmarkingreturn");
    // A private-use or invalid code point names nothing: the components or
    // the glyph's own name do.
    if (IsUnicodeScalarValue(cp) && !IsBmpPrivateUse(cp)) {
      result = ProductionName(cp);
      if (result.isEmpty()) result = (cp <= 0xFFFF ? QStringLiteral("uni") : QStringLiteral("u")) + Hex4(cp);
      return result;
    }
    return ReleaseNameFallback(*this);
  }

  const TComplexGlyphName name(fName);
  bool resolved = true;
  bool uniRun = false;
  for (int i = 0; i < name.Ligatures().size(); ++i) {
    int32_t cp = -1;
    TGlyphContainer* named = nullptr;
    if (FontContainer() && FontContainer()->GlyphByName(name.LigatureWithoutSuffix(i), named) && named != this)
      cp = named->PreferredCodePoint();
    if (!IsUnicodeScalarValue(cp)) cp = CodepointFromGlyphNameText(name.LigatureWithoutSuffix(i));
    if (!IsUnicodeScalarValue(cp)) cp = CodepointFromGlyphNameText(name.Ligatures()[i]);
    if (!IsUnicodeScalarValue(cp) || IsBmpPrivateUse(cp)) {
      resolved = false;
      break;
    }
    const QString listed = ProductionName(cp);
    if (!listed.isEmpty() && listed.size() <= 5) {
      result = JoinPart(result, listed);
      uniRun = false;
    } else if (cp > 0xFFFF) {
      result = JoinPart(result, QLatin1Char('u') + Hex4(cp));
      uniRun = false;
    } else {
      if (!uniRun) {
        result = JoinPart(result, QStringLiteral("uni"));
        uniRun = true;
      }
      result += Hex4(cp);
    }
  }
  if (!resolved) result.clear();
  if (!result.isEmpty() && !name.SuffixList().isEmpty()) result += QLatin1Char('.') + name.GetSuffixes();
  return result.isEmpty() ? ReleaseNameFallback(*this) : result;
}



}  // namespace qm
