#pragma once
// The glyph composer: which glyphs of the font make up a composite glyph
// (base first, then its marks), chosen from the definitions derived from
// Unicode or from a name made of marks, with suffixed, cap, narrow and case
// variants; and the manager that rebuilds the selected glyphs as components
// attached by anchors, giving bases and marks the anchors they need.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/selectedglyphlist.h"
#include "foundation/utils.exceptions.h"
#include "outline/componentdepth.h"

namespace qm {

class TAnchorClass;
class TCommonComposite;
class TCommonCompositeMember;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerMaster;
class TOpenTypeFeatureSet;
class TUnicodeMapping;
struct TDoubleRect;

class TGlyphComponent {
 public:
  TGlyphContainer* Glyph = nullptr;  // not owned; null while a candidate
  int32_t MasterCodePoint = -1;
  bool IsMark = false;
  QStringList GlyphNames;
  std::vector<int32_t> CodePoints;

  int32_t FirstCodePoint() const { return CodePoints.empty() ? -1 : CodePoints.front(); }
  void BasedOn(const TCommonCompositeMember& aMember, bool aToLowerCase);
  void BasedOn(const TCommonComposite& aComposite);
  bool Matches(const TCommonCompositeMember& aMember) const;
};

struct TCompositeInfo {
  bool Valid = false;
  TGlyphContainer* Glyph = nullptr;
  bool IsMark = false;
  void Done(TGlyphContainer* aGlyph, bool aIsMark) {
    Valid = true;
    Glyph = aGlyph;
    IsMark = aIsMark;
  }
};

class TComposition {
 public:
  explicit TComposition(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

  int32_t Count() const { return int32_t(fItems.size()); }
  TGlyphComponent& Items(int32_t aIndex) const { return *fItems.at(size_t(aIndex)); }
  void Clear() { fItems.clear(); }
  void Add(std::unique_ptr<TGlyphComponent> aItem) { fItems.push_back(std::move(aItem)); }
  void Insert(int32_t aIndex, std::unique_ptr<TGlyphComponent> aItem) {
    fItems.insert(fItems.begin() + aIndex, std::move(aItem));
  }
  void RemoveFrom(int32_t aIndex) { fItems.erase(fItems.begin() + aIndex, fItems.end()); }

  // One glyph of the font that covers the components from aIndex to the end
  // (at least two of them).
  TCompositeInfo FindComposite(int32_t aIndex, bool aBaseAsSmallCap) const;
  // The base that the component at aIndex follows, or null.
  TGlyphComponent* GetFirstNonMarkBefore(int32_t aIndex) const;

 private:
  TFontContainer* fFontContainer;
  std::vector<std::unique_ptr<TGlyphComponent>> fItems;
};

class TGlyphComposer : public TObjectEx {
  QM_OBJECTEX(TGlyphComposer, Exception)

 public:
  // aNarrowWidth: advance widths below it make a base narrow (-1: none).
  TGlyphComposer(TFontContainer* aFontContainer, int32_t aNarrowWidth);

  // The glyph's names, master code point and definition; empties the result.
  void ComposeByGlyph(int32_t aIndex);
  // From the definition found, covering the longest tails first.
  void ComposeByComposite();
  // From a ligature name whose every part is a mark.
  void ComposeByLigatureName(int32_t aIndex);
  TCompositeInfo FindGlyph(const TGlyphComponent& aCandidate) const;

  bool IsValid() const { return fIsValid; }
  const TComposition& Composition() const { return fComposition; }
  const TCommonComposite* CommonComposite() const { return fCommonComposite; }
  int32_t MasterCodepoint() const { return fMasterCodepoint; }
  bool BaseAsSmallCap() const { return fBaseAsSmallCap; }
  const QString& GlyphNameBase() const { return fGlyphNameBase; }
  const QString& GlyphNameSuffix() const { return fGlyphNameSuffix; }

  // Every component is a mark (true for none).
  bool IsMark() const;
  bool IsStackingCombiningMarks() const;
  // aGlyph's main outline has exactly these glyphs as components, in order.
  bool SameMembers(TGlyphContainer* aGlyph) const;

 private:
  bool IsNarrowBase(int32_t aCodePoint) const;
  TGlyphContainer* Variant(TGlyphContainer* aGlyph, const QString& aSuffix) const;

  bool fIsValid = false;
  TFontContainer* fFontContainer;
  TComposition fComposition;
  int32_t fMasterCodepoint = -1;
  QString fGlyphNameBase;
  QString fGlyphNameSuffix;
  bool fBaseAsSmallCap = false;
  const TCommonComposite* fCommonComposite = nullptr;
  int32_t fNarrowWidth = -1;
};

class TGlyphComposerManager : public TObjectEx {
  QM_OBJECTEX(TGlyphComposerManager, Exception)

 public:
  explicit TGlyphComposerManager(TFontContainer* aFontContainer);

  // Completes every glyph of the list; anchors already there are moved only
  // with aOverrideAnchors.
  void ProcessGlyphs(const TSelectedGlyphList& aGlyphList, bool aOverrideAnchors);
  // The glyphs rebuilt as composites.
  TSelectedGlyphList fProcessedGlyphs;
  // The names of the chosen glyphs left as they were because some glyph
  // would pass a component bound, and the bound.
  std::vector<std::pair<QString, TComponentBound>> fPastBound;

  int32_t NarrowWidth() const { return fNarrowWidth; }

 private:
  void ComputeNarrowWidth();
  void ProcessGlyph(int32_t aIndex, int32_t aDepth, std::vector<bool>& aVisited);
  void BuildComposite(int32_t aIndex, const TGlyphComposer& aComposer);

  TAnchorClass* AnchorClass(TAnchorClass*& aField, const char* aName);
  void PrepareItalic(TGlyphLayerMaster& aLayer);
  double SkewX(double aX, double aYFrom, double aYTo) const;
  void ApplyAnchor(TGlyphLayerMaster& aLayer, TAnchorClass* aClass, bool aMark, bool aOverride, double aX, double aY);
  void SetMarkAnchors(TGlyphLayerMaster& aLayer, int32_t aMarkCp, const TUnicodeMapping& aData, const TDoubleRect& aB,
                      bool aOverride);
  void SetBaseAnchors(TGlyphLayerMaster& aLayer, const TGlyphComposer& aComposer, int32_t aCp,
                      const TUnicodeMapping& aData, int32_t aMarkCp);
  void SetBaseAnchorsForComposition(const TGlyphComposer& aComposer);
  void SetBaseAnchorsFor(TGlyphContainer* aBase, const TGlyphComposer& aComposer, int32_t aBaseCp, int32_t aMarkCp);
  void SetGlyphMarkAnchors(TGlyphContainer* aGlyph, int32_t aCp);

  TFontContainer* fFontContainer;
  TOpenTypeFeatureSet* fFeatureSet;
  double fItalicVector = 0;
  double fItalicAngle = 0;
  int32_t fSize16 = 16, fSize100 = 100, fSize140 = 140;
  int32_t fNarrowWidth = -1;
  TAnchorClass* fAnchorClassTop = nullptr;
  TAnchorClass* fAnchorClassTopRight = nullptr;
  TAnchorClass* fAnchorClassBottom = nullptr;
  TAnchorClass* fAnchorClassCedilla = nullptr;
  TAnchorClass* fAnchorClassOgonek = nullptr;
  TAnchorClass* fAnchorClassHorn = nullptr;
  TAnchorClass* fAnchorClassOverlay = nullptr;
  bool fOverrideAnchors = true;
  const TSelectedGlyphList* fSelectedGlyphs = nullptr;
  TComponentBoundCheck fBound;
};

}  // namespace qm
