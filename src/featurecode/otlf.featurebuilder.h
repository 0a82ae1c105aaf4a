#pragma once
// Generating layout features from what a font holds. Built so far: the mark,
// mkmk and mark-to-ligature positioning from the glyphs' anchors, the glyph
// composition (ccmp) that goes with it (dotless letters before top marks,
// mark variants after narrow letters, capitals and small capitals, stacked
// marks named by their components) and the cursive attachment from entry and
// exit anchors, one set of lookups per script of the font's glyphs. Running
// a generator again replaces its lookups by name and in place.
#include <QString>

#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAnchorClass;
class TFontContainer;
class TGlyphContainer;
class TGlyphClass;
class TOpenTypeFeatureSet;

class TOpenTypeFeatureBuilder : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureBuilder, Exception)

 public:
  // The font's glyph names are looked up fast until the builder is freed, so
  // they must not change meanwhile.
  explicit TOpenTypeFeatureBuilder(TFontContainer* aFontContainer);
  ~TOpenTypeFeatureBuilder() override;
  TOpenTypeFeatureBuilder(const TOpenTypeFeatureBuilder&) = delete;
  TOpenTypeFeatureBuilder& operator=(const TOpenTypeFeatureBuilder&) = delete;

  // The font's own set unless pointed elsewhere.
  TOpenTypeFeatureSet* FeatureSet = nullptr;

  // Per script: mark, mkmk and mark-to-ligature lookups for every anchor
  // class, then the ccmp lookups.
  void AddAnchorBased();
  // Per script: one curs lookup from the entry and exit anchors.
  void AddCursivePositioning();

  // The scripts of the font's glyphs, ordered by script name without case.
  const std::vector<TOpenTypeScriptTag>& Scripts() const { return fScripts; }
  // The Latin mark class of the anchor class "top", once made.
  TGlyphClass* ClassMarkTop() const { return fClassMarkTop; }

  static bool IsRightToLeft(TOpenTypeScriptTag aScript);
  // Ink width of the widest mark that has a "narrow" variant; -1 without one.
  int32_t NarrowWidth() const { return fNarrowWidth; }

 private:
  void AddMarkFeatures(TOpenTypeScriptTag aScript);
  void AddMarkFeaturesForAnchorClass(TOpenTypeScriptTag aScript, TAnchorClass* aAnchorClass);
  void AddCursiveForScript(TOpenTypeScriptTag aScript);
  void AddDotlessSubst();
  void AddNarrowMarkSubst();
  void AddCaseMarkSubst();
  void AddCapMarkSubst();
  // A single lookup (not registered) from marks to variants, and a chained
  // one (registered in ccmp) that applies it to a mark after a base class.
  void AddMarkVariantRule(TGlyphClass* aBases, const QString& aMarkClass, const QString& aKind,
                          const std::vector<TGlyphContainer*>& aMarks, const std::vector<TGlyphContainer*>& aVariants);
  void AddStackedMarks(TOpenTypeScriptTag aScript);
  void CollectSuffixVariants(std::vector<TGlyphContainer*>& aBases, std::vector<TGlyphContainer*>& aVariants,
                             const QString& aSuffix, bool aMarks);
  void CalcNarrowWidth();
  TAbstractFeatureSetLookup* ForceNewLookup(int32_t aType, const QString& aName);
  TGlyphClass* ForceNewClass(const QString& aName);
  void RemoveUnreferenced(TGlyphClass* aClass);
  void Register(TOpenTypeScriptTag aScript, const char* aFeature, TAbstractFeatureSetLookup* aLookup);

  TFontContainer* fFontContainer;
  std::vector<TOpenTypeScriptTag> fScripts;
  TGlyphClass* fClassMarkTop = nullptr;
  int32_t fNarrowWidth = -1;
};

}  // namespace qm
