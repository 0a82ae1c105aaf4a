#pragma once
// What the layer list needs to lay out composites and to build smart
// instances: the smart-component interpolator it caches per master (made by
// smartinterpolator through an installed maker), the kerning between base
// members (given by the shaping engine through an installed hook) and the
// member transforms of anchors.
#include <cstdint>
#include <functional>
#include <memory>

#include "fontdata/fontdata.tuples.h"

namespace qm {

class TAnchorClass;
class TBaseGlyphLayer;
class TBaseLayer;
class TCompositeMember;
class TFontCore;
class TFontMaster;
class TGlyphCore;
class TGlyphLayerSmart;
class TGlyphLayers;
class TUnicodeMapping;

// The smart layers of one master of a smart component turned into instances
// at smart coordinates.
class ISmartComponentInterpolator {
 public:
  virtual ~ISmartComponentInterpolator() = default;
  // Null when the glyph has no smart data for the master.
  virtual TBaseGlyphLayer* DefaultLayer() const = 0;
  // A new smart layer that belongs to no list (the caller frees it), with
  // outline, metrics and own anchors at the coordinates.
  virtual std::unique_ptr<TGlyphLayerSmart> GenerateInstance(const TVarCoordinates& aSmartCoordinates) = 0;
};

// Makes and prepares the interpolator of a glyph's smart layers for a master
// (null: the default master); null when it cannot be made.
using TSmartInterpolatorFactory =
    std::function<std::unique_ptr<ISmartComponentInterpolator>(TGlyphLayers& aLayers, TFontMaster* aMaster)>;
// Without a maker, smart instances are plain copies of their base layer.
void SetSmartInterpolatorFactory(TSmartInterpolatorFactory aFactory);
const TSmartInterpolatorFactory& SmartInterpolatorFactory();

struct TMemberKerning {
  int32_t XAdvance = 0;    // the first glyph's advance adjustment
  int32_t XPlacement = 0;  // the first glyph's horizontal placement
};

// The font's kerning of aPrevious then aGlyph at aLayer, for laying out base
// members side by side. document/fontcontainer.memberkerning.cpp installs
// it while the units register; without it members abut.
using TMemberPairKerningProc = TMemberKerning (*)(TFontCore& aFont, TGlyphCore* aPrevious,
                                                  TGlyphCore* aGlyph, TBaseLayer* aLayer);
void SetMemberPairKerning(TMemberPairKerningProc aProc);

// (xScale x + scale10 y, scale01 x + yScale y) for a scaled member, rounded
// halves to even; unchanged otherwise. No offset.
void TransformAnchorByMember(const TCompositeMember* aMember, int32_t& x, int32_t& y);
void TransformPointByMember(const TCompositeMember* aMember, double& x, double& y);
// The anchor of a smart member's instance at its smart coordinates; false,
// x and y unchanged, when the member or glyph is not smart or the instance
// has no valid anchor of the set.
bool SmartMemberAnchor(const TCompositeMember* aMember, TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass,
                       bool aMark, const TBaseLayer* aLayer, int32_t& x, int32_t& y);
// A smart member's base anchors as its instance has them, into the composite.
void CopySmartBaseAnchors(const TCompositeMember* aMember, TGlyphCore* aComponentGlyph,
                          TGlyphCore* aCompositeGlyph, int32_t aComponentIndex, int32_t aDiffX, int32_t aDiffY,
                          TFontMaster* aLayer);
// The Unicode data of a member: its preferred code point, else that of its
// ligature name without suffix.
const TUnicodeMapping* UnicodeInfoOfMember(TGlyphCore* aGlyph);

}  // namespace qm
