#pragma once
// Automatic glyph naming: the plan of new names for one run over the whole
// document (TNewNames), and what the layout says about a glyph still without
// a name: the glyphs that single and ligature substitutions produce it from,
// each with the feature tag under which the substitution applies
// (TGlyphNameData with its TGNDSubst sources). The run itself is
// TFontContainer::AutoNameGlyphs.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/fontcontainer.naming.h"
#include "document/glyphlists.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.constants.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphContainer;
class TNewNames;
class TOpenTypeFeatureSet;

// The position in PreferredFeatureTags (fontdata.constants.h), 100 for any other tag, 10000 for "aalt".
int32_t PreferredFeatureRank(const QString& aTag);

// Held by value in its plan: a font names thousands of glyphs in one run.
class TNewName {
 public:
  TNewName(TNewNames* aParent, TGlyphContainer* aGlyph);

  TGlyphContainer* Glyph() const { return fGlyph; }
  const QString& OriginalName() const { return fOriginalName; }
  // The former name taken apart.
  TGlyphNameBaseSuffix Original() const;
  // Those parts when the former name has a suffix, else null: only they are
  // kept, as most of a font's thousands of names have none.
  const TGlyphNameBaseSuffix* Suffixed() const { return fSuffixed.get(); }
  // The glyph's current name: a new name is applied at once.
  QString NewName() const;
  // An empty value becomes "glyphN" (unencoded) or the code point's name;
  // the result passes through the run's unique names onto the glyph.
  void SetNewName(const QString& aValue);

  bool Smart = false;

 private:
  TNewNames* fParent;
  TGlyphContainer* fGlyph;
  QString fOriginalName;
  std::unique_ptr<const TGlyphNameBaseSuffix> fSuffixed;
};

class TNewNames {
 public:
  TNewNames() = default;
  TNewNames(const TNewNames&) = delete;
  TNewNames& operator=(const TNewNames&) = delete;

  // Room for aCount entries; an entry's address holds until the plan grows.
  void Reserve(int32_t aCount) { fItems.reserve(static_cast<size_t>(aCount)); }
  void AddFromGlyph(TGlyphContainer* aGlyph);
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TNewName* Items(int32_t aIndex) const {
    return const_cast<TNewName*>(&fItems.at(static_cast<size_t>(aIndex)));
  }
  TUniqueNameList& UniqueNames() { return fUniqueNames; }

  void SetNewName(int32_t aIndex, const QString& aGlyphName) { DoSetNewName(aIndex, aGlyphName, false); }
  void SetNewNameSmart(int32_t aIndex, const QString& aGlyphName) { DoSetNewName(aIndex, aGlyphName, true); }
  // Only for a glyph still without a name.
  void DoSetNewName(int32_t aIndex, const QString& aGlyphName, bool aSmart);
  // The suffixed variants of glyphs named from their characters follow them.
  void ProcessSmartOnes();
  // uni0041.sc becomes A.sc once uni0041 became A.
  void SetBase(const QString& aOld, const QString& aNew);
  // The former name in its production form when it spells characters.
  void SetNewAsOriginal(int32_t aIndex);

 private:
  std::vector<TNewName> fItems;
  TUniqueNameList fUniqueNames;
};

enum class TReboundStatus : uint8_t { rsIdle, rsFound, rsDone, rsRebound, rsReboundFound, rsReboundDone };

struct TGlyphNameInfo {
  bool Valid = false;
  QString Base;
  QString Suffix;
};

// One substitution source of a glyph.
class TGNDSubst : public TObjectEx {
 public:
  TGlyphContainerList Glyphs;
  QString Suffix;

  TGlyphNameInfo NameFromSingle(TNewNames& aNewNames) const;
  TGlyphNameInfo NameFromLigature(TNewNames& aNewNames) const;
};

class TGlyphNameData : public TObjectEx {
 public:
  TGlyphNameData(TNewNames* aNewNames, TGlyphContainer* aGlyph) : fNewNames(aNewNames), Glyph(aGlyph) {}

  // A new, empty source; the subtable fills its glyphs.
  TGNDSubst* AddFromSingle() { return Add(); }
  TGNDSubst* AddFromLigature() { return Add(); }
  // Every source added since the last call gets aSuffix.
  void SetSuffix(const QString& aSuffix);
  // By the rank of their suffix, then by the suffix; aalt last.
  void SortByPreferredPrefix();
  bool AllowNameFrom() const;
  bool NameFromSubstitute();
  bool NameFromLigature();
  void SetGenerated(const QString& aBase, const QString& aSuffix) {
    GeneratedBase = aBase;
    GeneratedSuffix = aSuffix;
  }
  int32_t Count() const { return static_cast<int32_t>(fList.size()); }
  TGNDSubst* Items(int32_t aIndex) const { return fList.at(static_cast<size_t>(aIndex)).get(); }

  TNewNames* fNewNames;
  TGlyphContainer* Glyph;
  QString GeneratedBase;
  QString GeneratedSuffix;
  TReboundStatus ReboundStatus = TReboundStatus::rsIdle;

 private:
  TGNDSubst* Add();
  bool NameFrom(bool aLigature);

  std::vector<std::unique_ptr<TGNDSubst>> fList;
  int32_t fLastSuffixIndex = -1;
};

// The substitution sources of the data's glyph in the feature set, each
// lookup's suffixed with its features' preferred tag, sorted; true when it
// gained one.
bool GetSuggestedGlyphNameInfo(TOpenTypeFeatureSet& aFeatureSet, TGlyphNameData* aGlyphNameData);
// The same for many glyphs at once: each rule and each lookup's features
// are read once for all of them.
void GetSuggestedGlyphNameInfo(TOpenTypeFeatureSet& aFeatureSet, const std::vector<TGlyphNameData*>& aList);

}  // namespace qm
