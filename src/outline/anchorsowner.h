#pragma once
// What a font's anchor lists read of the feature set that holds them: the
// font and its masters. layout's TOpenTypeFeatureSet is one (its base class
// holds the two), so the lists read them without a virtual call: mark
// attachment asks for the default master per glyph.
namespace qm {

class TFontCore;
class TFontMasters;
class TVariationAxes;

class TAnchorsOwner {
 public:
  // Each may be null (a feature set of no font, or of no masters yet).
  TFontCore* AnchorsFont() const { return fFontContainer; }
  TFontMasters* AnchorsMasters() const { return fFontMasters; }
  TVariationAxes* AnchorsAxes() const;

 protected:
  explicit TAnchorsOwner(TFontCore* aFontContainer) : fFontContainer(aFontContainer) {}
  ~TAnchorsOwner() = default;

  TFontCore* fFontContainer;        // not owned
  TFontMasters* fFontMasters = nullptr;  // not owned
};

}  // namespace qm
