#pragma once
// The anchors in force for one glyph on one layer, each with where it comes
// from, and the arbitration that decides which Unicode mark a mark member of
// a composite stands for: from the decomposition of the composite's
// character, the members' own characters and their above/below side.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "outline/glyphanchors.h"

namespace qm {

class TBaseGlyphLayer;
class TBaseLayer;
class TGlyphCore;

enum class TAnchorOrigin : uint8_t { aoAuthoredHere, aoInheritedMaster, aoInterpolated };
QM_ENUM_LAST(TAnchorOrigin, aoInterpolated)

class TEffectiveAnchor : public TObjectEx {
 public:
  TAnchorClass* AnchorClass = nullptr;  // not owned
  int32_t ClassId = 0;
  bool Mark = false;
  int32_t ComponentIndex = 0;
  int32_t X = 0;
  int32_t Y = 0;
  bool AutoAttach = false;
  int32_t RefCount = 0;
  TAnchorType AnchorType = TAnchorType::atBase;
  QString TypeName;
  TAnchorOrigin Origin = TAnchorOrigin::aoAuthoredHere;

  // Only anchors placed on the layer itself can be edited there.
  bool Editable() const { return Origin == TAnchorOrigin::aoAuthoredHere; }
};

// A snapshot: it does not follow later edits of the anchors.
class TEffectiveAnchors : public TObjectEx {
 public:
  // aBaseLayer null: the layer's own base layer.
  TEffectiveAnchors(const TGlyphAnchors& aAnchors, const TGlyphCore* aGlyph, TBaseGlyphLayer* aLayer,
                    const TBaseLayer* aBaseLayer);

  int32_t Count() const { return int32_t(fItems.size()); }
  TEffectiveAnchor* Items(int32_t aIndex) const;
  std::vector<std::unique_ptr<TEffectiveAnchor>>::const_iterator begin() const { return fItems.begin(); }
  std::vector<std::unique_ptr<TEffectiveAnchor>>::const_iterator end() const { return fItems.end(); }
  TEffectiveAnchor* Find(int32_t aClassId, bool aMark, int32_t aComponentIndex) const;

 private:
  // One entry per valid slot of aList; aRefs (may be null) gives the
  // reference counts by slot where it is long enough.
  void AddSlots(const TVarAnchorSet& aSet, const TOTGPOSAnchorList& aList, const TOTGPOSAnchorList* aRefs,
                const std::function<TAnchorOrigin(int32_t)>& aOrigin);

  std::vector<std::unique_ptr<TEffectiveAnchor>> fItems;
};

struct TMarkArbitration {
  int32_t SlotCp = 0;
  int32_t OwnCp = 0;
  int32_t EffCp = 0;
  bool Combining = true;
  int32_t MemberSide = 0;  // 0 unknown, 1 above, 2 below, 3 other
  int32_t DecompSide = 0;
  int32_t OwnCcc = 0;

  bool IsClassChange() const;
  bool IsAttachOverride() const;
};

// The code point a glyph stands for: code points, stacked-mark names, the
// name without suffix, ligature parts, then the base name; private use only
// as a last resort. 0 for nil.
int32_t ResolveGlyphCodePoint(TGlyphCore* aGlyph);
bool IsPrivateUseCodePoint(int32_t aCodePoint);
// The mark a base's shape asks for in place of the one its decomposition
// names (a caron on d or t is drawn as a comma above right, and so on).
int32_t AdjustMarkForBase(int32_t aBase, int32_t aMark);
// 0 unknown, 1 above, 2 below, 3 other.
int32_t MarkSideOfCodePoint(int32_t aCodePoint);
// The anchor class names a Hebrew point attaches by, with and without the
// "-hebr" ending; empty for anything else.
QStringList HebrewMarkAnchorNames(int32_t aCodePoint);

struct TCodePointDecomposition {
  struct TItem {
    int32_t CodePoint = 0;
    bool Combining = false;
  };
  int32_t Base = 0;
  std::vector<TItem> Marks;
};
// The base and the marks a composite's character decomposes into, with the
// marks adjusted for the base.
TCodePointDecomposition DecomposeCompositeCodePoint(int32_t aCodePoint);

}  // namespace qm
