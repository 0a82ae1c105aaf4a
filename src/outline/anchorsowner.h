#pragma once
// What a font's anchor lists ask of the feature set that holds them: the
// font, its masters and its axes. layout's TOpenTypeFeatureSet implements it;
// the lists keep it as their owner.
namespace qm {

class TFontContainer;
class TFontMasters;
class TVariationAxes;

class IAnchorsOwner {
 public:
  virtual ~IAnchorsOwner() = default;
  // Each may be null (a feature set of no font, or of no masters yet).
  virtual TFontContainer* AnchorsFont() const = 0;
  virtual TFontMasters* AnchorsMasters() const = 0;
  virtual TVariationAxes* AnchorsAxes() const = 0;
};

}  // namespace qm
