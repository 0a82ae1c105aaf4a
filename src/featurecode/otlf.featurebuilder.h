#pragma once
// Generating layout features from what a font holds. Built so far: the mark,
// mkmk and mark-to-ligature positioning from the glyphs' anchors and the
// cursive attachment from their entry and exit anchors, one set of lookups
// per script of the font's glyphs. Running a generator again replaces its
// lookups by name and in place.
#include <QString>

#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAnchorClass;
class TFontContainer;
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

  // Per script: mark, mkmk and mark-to-ligature lookups for every anchor class.
  void AddAnchorBased();
  // Per script: one curs lookup from the entry and exit anchors.
  void AddCursivePositioning();

  // The scripts of the font's glyphs, ordered by script name without case.
  const std::vector<TOpenTypeScriptTag>& Scripts() const { return fScripts; }
  // The Latin mark class of the anchor class "top", once made.
  TGlyphClass* ClassMarkTop() const { return fClassMarkTop; }

  static bool IsRightToLeft(TOpenTypeScriptTag aScript);

 private:
  void AddMarkFeatures(TOpenTypeScriptTag aScript);
  void AddMarkFeaturesForAnchorClass(TOpenTypeScriptTag aScript, TAnchorClass* aAnchorClass);
  void AddCursiveForScript(TOpenTypeScriptTag aScript);
  TAbstractFeatureSetLookup* ForceNewLookup(int32_t aType, const QString& aName);
  TGlyphClass* ForceNewClass(const QString& aName);
  void RemoveUnreferenced(TGlyphClass* aClass);
  void Register(TOpenTypeScriptTag aScript, const char* aFeature, TAbstractFeatureSetLookup* aLookup);

  TFontContainer* fFontContainer;
  std::vector<TOpenTypeScriptTag> fScripts;
  TGlyphClass* fClassMarkTop = nullptr;
};

}  // namespace qm
