// The name a glyph gets in an exported font: from its code point, else from
// the characters its ligature parts stand for, else from its components,
// else its own name made valid.
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphcontainer.releasename.h"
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

// The component glyphs of the glyph's main outline, in element order (null
// for a component whose glyph is not the document's).
template <class TEach>
void EachComponentGlyph(const TGlyphContainer& aGlyph, TEach&& aEach) {
  TOutlineBase* outline = aGlyph.MainOutline();
  if (!outline || !outline->HasComposites()) return;
  const TOutlineElements& elements = outline->Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlineComponent* c = elements[i]->AsComponent())
      aEach(dynamic_cast<TGlyphContainer*>(c->Component().Glyph()));
}

// A component's code point names it in a joined name.
bool NamesByCodePoint(int32_t aCodepoint) { return IsUnicodeScalarValue(aCodepoint) && !IsBmpPrivateUse(aCodepoint); }

// The name from the components, each component without a usable code point
// named by aNameOf.
template <class TNameOf>
QString NameFromComponents(const TGlyphContainer& aGlyph, TNameOf&& aNameOf) {
  QString joined;
  QString uniForm = QStringLiteral("uni");
  bool uniPossible = true;
  int components = 0;
  EachComponentGlyph(aGlyph, [&](TGlyphContainer* aComponent) {
    ++components;
    const int32_t cp = aComponent ? aComponent->PreferredCodePoint() : -1;
    QString part;
    if (NamesByCodePoint(cp)) {
      part = QLatin1Char('u') + Hex4(cp);
      if (cp <= 0xFFFF)
        uniForm += Hex4(cp);
      else
        uniPossible = false;
    } else {
      if (aComponent) part = TComplexGlyphName(aNameOf(*aComponent)).GlyphNameWithoutSuffix();
      uniPossible = false;
    }
    joined = JoinPart(joined, part);
  });
  if (components == 0) return QString();
  if (components < 2) uniPossible = false;
  QString result = uniPossible && joined.size() >= uniForm.size() ? uniForm : joined;
  if (components == 1) result += QStringLiteral(".alt");
  return result;
}

// The name from the components when shorter than the glyph's own (or it has
// none), else the glyph's own name made valid.
QString FallbackName(const TGlyphContainer& aGlyph, const QString& aFromComponents) {
  const QString& own = aGlyph.Name();
  if (!aFromComponents.isEmpty() && (own.isEmpty() || aFromComponents.size() < own.size())) return aFromComponents;
  return MakeValidGlyphName(own);
}

// The release name when the glyph's code point or ligature parts give it;
// false when it falls back to its components or its own name.
bool DirectReleaseName(TGlyphContainer& aGlyph, QString& aName) {
  if (aGlyph.IsMapped()) {
    const int32_t cp = aGlyph.PreferredCodePoint();
    if (cp == 0) {
      aName = QStringLiteral(".null");
      return true;
    }
    if (cp == 13) {
      aName = QStringLiteral("nonmarkingreturn");
      return true;
    }
    // A private-use or invalid code point names nothing: the components or
    // the glyph's own name do.
    if (!NamesByCodePoint(cp)) return false;
    aName = ProductionName(cp);
    if (aName.isEmpty()) aName = (cp <= 0xFFFF ? QStringLiteral("uni") : QStringLiteral("u")) + Hex4(cp);
    return true;
  }

  const TComplexGlyphName name(aGlyph.Name());
  QString result;
  bool uniRun = false;
  TFontContainer* font = aGlyph.FontContainer();
  for (int i = 0; i < name.Ligatures().size(); ++i) {
    int32_t cp = -1;
    TGlyphContainer* named = nullptr;
    if (font && font->GlyphByName(name.LigatureWithoutSuffix(i), named) && named != &aGlyph)
      cp = named->PreferredCodePoint();
    if (!IsUnicodeScalarValue(cp)) cp = CodepointFromGlyphNameText(name.LigatureWithoutSuffix(i));
    if (!IsUnicodeScalarValue(cp)) cp = CodepointFromGlyphNameText(name.Ligatures()[i]);
    if (!NamesByCodePoint(cp)) return false;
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
  if (result.isEmpty()) return false;
  if (!name.SuffixList().isEmpty()) result += QLatin1Char('.') + name.GetSuffixes();
  aName = result;
  return true;
}

}  // namespace

QString TGlyphContainer::ReleaseName() { return TReleaseNames().Of(*this); }

// A glyph named from its components needs their names first: the walk keeps
// its own stack, so a chain of any length needs no deeper call stack, and
// each glyph is worked out once. A component met again while its own name is
// still being worked out (a cycle) is named by its own name.
TReleaseNames::~TReleaseNames() {
  if (fSearched) fSearched->EndFastGlyphNameSearch();
}

const QString& TReleaseNames::Of(TGlyphContainer& aGlyph) {
  if (const auto found = fNames.find(&aGlyph); found != fNames.end()) return found->second;
  // The ligature parts of unmapped glyphs are looked up by name: in the
  // dictionary, not by a scan of the font for each.
  if (!fSearched && aGlyph.FontContainer()) {
    fSearched = aGlyph.FontContainer();
    fSearched->BeginFastGlyphNameSearch();
  }
  std::vector<TGlyphContainer*> stack{&aGlyph};
  while (!stack.empty()) {
    TGlyphContainer* glyph = stack.back();
    if (fNames.count(glyph)) {
      stack.pop_back();
      continue;
    }
    if (fOpen.insert(glyph).second) {
      QString name;
      if (DirectReleaseName(*glyph, name)) {
        fOpen.erase(glyph);
        fNames.emplace(glyph, std::move(name));
        stack.pop_back();
        continue;
      }
      // The glyph stays on the stack, its components above it.
      bool waits = false;
      EachComponentGlyph(*glyph, [&](TGlyphContainer* aComponent) {
        if (!aComponent || NamesByCodePoint(aComponent->PreferredCodePoint()) || fNames.count(aComponent) ||
            fOpen.count(aComponent))
          return;
        stack.push_back(aComponent);
        waits = true;
      });
      if (waits) continue;
    }
    const QString fromComponents = NameFromComponents(*glyph, [&](TGlyphContainer& aComponent) {
      const auto known = fNames.find(&aComponent);
      return known != fNames.end() ? known->second : MakeValidGlyphName(aComponent.Name());
    });
    fOpen.erase(glyph);
    fNames.emplace(glyph, FallbackName(*glyph, fromComponents));
    stack.pop_back();
  }
  return fNames.at(&aGlyph);
}

}  // namespace qm
