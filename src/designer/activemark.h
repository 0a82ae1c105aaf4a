#pragma once
// The editor behind the designer's attachment page, for mark-to-base,
// mark-to-mark, mark-to-ligature and cursive subtables: one class of each
// list (Base on the left, Mark on the right), one glyph of each, and the two
// anchors that attach them at the shown master or location. Anchors live in
// the feature set's glyph anchors; a mark subtable only records which anchor
// class each mark class uses (its n-th pair belongs to its n-th mark class).
// Coordinates are 16-bit font units: an edit beyond them is clamped.
#include <memory>

#include "designer/activedata.h"

namespace qm {

class TAnchorClass;
class TAnchorClassList;
class TGPOSXXXLookupSub;
class TGlyphContainer;
class TGlyphLayerNew;
class TLayerInstance;
class TMarkBaseSetAnchorPairList;
class TOTGPOSAnchor;
class TVarAnchorLayerInstance;
class TVarAnchorLayerMaster;

enum class TMarkDataChange : uint8_t {
  mdcRebuildMarkListBox, mdcRebuildAnchorCombo, mdcRebuildMarkComboLeft, mdcRebuildMarkComboRight,
  mdcRebuildComponentIndex, mdcAnchor, mdcGroupLeft, mdcGroupRight, mdcGlyphLeft, mdcGlyphRight, mdcValueLeft,
  mdcValueRight
};
QM_ENUM_LAST(TMarkDataChange, mdcValueRight)
using TMarkDataChanges = TEnumSet<TMarkDataChange>;

enum class TSelectionPart : uint8_t { spNone, spBase, spMark };

class TActiveGPOSMarkData : public TActiveData {
 public:
  explicit TActiveGPOSMarkData(TBaseLayer* aLayer);
  ~TActiveGPOSMarkData() override;

  TMarkDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TAnchorClassList* AnchorClasses() const { return fAnchorClasses; }
  void SetAnchorClasses(TAnchorClassList* aClasses) { fAnchorClasses = aClasses; }
  TGPOSXXXLookupSub* SubTable() const;
  bool IsCursive() const { return fIsCursive; }
  TSelectionPart SelectionPart() const { return fSelectionPart; }
  void SetSelectionPart(TSelectionPart aPart) { fSelectionPart = aPart; }

  TAnchorClass* AnchorClass() const { return fAnchorClass; }
  void SetAnchorClass(TAnchorClass* aClass);
  int32_t ComponentIndex() const { return fComponentIndex; }
  void SetComponentIndex(int32_t aIndex);
  int32_t ComponentCount() const { return fComponentCount; }
  void SetComponentCount(int32_t aCount) { fComponentCount = aCount; }
  TGlyphContainer* GlyphLeft() const { return fGlyphLeft; }
  void SetGlyphLeft(TGlyphContainer* aGlyph);
  TGlyphContainer* GlyphRight() const { return fGlyphRight; }
  void SetGlyphRight(TGlyphContainer* aGlyph);
  TGlyphClass* GroupLeft() const { return fGroupLeft; }
  void SetGroupLeft(TGlyphClass* aGroup);
  TGlyphClass* GroupRight() const { return fGroupRight; }
  void SetGroupRight(TGlyphClass* aGroup);
  TVarAnchorLayerMaster* AnchorLayerLeft() const;
  TVarAnchorLayerMaster* AnchorLayerRight() const;
  TGlyphLayerNew* LayerLeft() const;
  TGlyphLayerNew* LayerRight() const;
  TOTGPOSAnchor* ValueLeft() const { return fValueLeft; }
  TOTGPOSAnchor* ValueRight() const { return fValueRight; }

  void AddBase(TGlyphClass* aGroup);
  void AddMark(TGlyphClass* aGroup);
  void ChangeAnchor(TAnchorClass* aAnchorClass);
  void ReinitAnchor();
  void DeleteBase();
  void DeleteMark();

  void SetValueLeftCoord(int32_t aXCoord, int32_t aYCoord);
  void SetValueRightCoord(int32_t aXCoord, int32_t aYCoord);
  void ClearValues();
  void ResetValues();
  // Reset has the values of the shown pair to go back to.
  bool CanResetValues() const { return fValueLeft && fValueRight && fResetLeft && fResetRight; }
  void AnchorFirstAsNull() { AnchorAsNull(true); }
  void AnchorSecondAsNull() { AnchorAsNull(false); }
  void SameFirst() { Same(true); }
  void SameSecond() { Same(false); }
  void SelectNext();
  void SelectPrevious();

  void ClearChanges() override;
  void Init() override;
  void UpdateTuple(TBaseLayer* aLayer) override;
  void AddLayer(TFontMaster* aMaster) override;
  void DeleteLayer(TFontMaster* aMaster) override;
  QString SelectionToPreviewText() override;
  void SelectionDelete() override;

 private:
  TMarkBaseSetAnchorPairList* Pairs() const { return fIsCursive ? nullptr : fPairs; }
  TAnchorClass* PairAnchor(const TGlyphClass* aMarkClass) const;
  void RebuildSide(bool aLeft);
  void StoreResetValues();
  void SetValueCoord(bool aLeft, int32_t aXCoord, int32_t aYCoord);
  void AnchorAsNull(bool aLeft);
  void Same(bool aLeft);
  void Require(TMarkDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }

  TMarkDataChanges fRequiredAdditionalUpdatesUI;
  bool fIsCursive = false;
  TMarkBaseSetAnchorPairList* fPairs = nullptr;  // not owned
  TAnchorClassList* fAnchorClasses = nullptr;    // not owned
  TAnchorClass* fAnchorClass = nullptr;
  TGlyphContainer* fGlyphLeft = nullptr;
  TGlyphContainer* fGlyphRight = nullptr;
  TGlyphClass* fGroupLeft = nullptr;
  TGlyphClass* fGroupRight = nullptr;
  TOTGPOSAnchor* fValueRight = nullptr;
  TOTGPOSAnchor* fValueLeft = nullptr;
  std::unique_ptr<TOTGPOSAnchor> fResetLeft, fResetRight;
  int32_t fComponentIndex = 0;
  int32_t fComponentCount = 0;
  std::unique_ptr<TVarAnchorLayerInstance> fInstanceAnchorLeft, fInstanceAnchorRight;
  std::unique_ptr<TLayerInstance> fInstanceOutlineLeft, fInstanceOutlineRight;
  TSelectionPart fSelectionPart = TSelectionPart::spNone;
};

}  // namespace qm
