/*
 * Two editors extend TActiveData, one for rules over two glyph classes and one for rules over a
 * single class. Rule and glyph pointers are borrowed, while the outline and value instances made
 * from them for the shown layer are owned. Each editor adds its own change set to the one in the
 * base, and ClearChanges empties both. Selecting a rule sets the glyphs, setting glyphs rebuilds
 * the instances, and edits then reach the records through those instances.
 */
#pragma once
// The editors behind the designer's single and pair adjustment pages: the
// selected rule, the glyphs shown for it, and at the shown master or
// location each glyph's outline and each side's value record. Values are
// 16-bit font units: an edit beyond them is clamped, never wrapped. Right
// to left, the pair page shows the second class on the left.
#include <memory>

#include "designer/activedata.h"
#include "layout/otlf.gpos.values.h"

namespace qm {

class TGPOSPair;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookupSub;
class TGlyphContainer;
class TGlyphLayerNew;
class TLayerInstance;

enum class TPairDataChange : uint8_t {
  // Glyph and value changes are named by visible side, left or right, not by first and second
  // class.
  pdcRebuildPairListBox, pdcRebuildPairCombos, pdcHideSettings, pdcGlyphLeft, pdcGlyphRight, pdcValueLeft,
  pdcValueRight
};
// Names the last enumerator, so a value added behind it has to be entered here as well.
QM_ENUM_LAST(TPairDataChange, pdcValueRight)
using TPairDataChanges = TEnumSet<TPairDataChange>;

enum class TSingleDataChange : uint8_t {
  sdcRebuildSingleListBox, sdcRebuildSingleCombo, sdcHideSettings, sdcGlyph, sdcValue
};
QM_ENUM_LAST(TSingleDataChange, sdcValue)
using TSingleDataChanges = TEnumSet<TSingleDataChange>;

class TActiveGPOSPairData : public TActiveData {
 public:
  explicit TActiveGPOSPairData(TBaseLayer* aLayer);
  ~TActiveGPOSPairData() override;

  TPairDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TGPOSPairLookupSub* SubTable() const;
  TGPOSPair* Pair() const { return fPair; }
  void SetPair(TGPOSPair* aPair);
  // A rule alone is not enough: if one of its classes has no primary glyph, both glyphs are null
  // while the rule stays selected.
  bool ValidPair() const { return fPair && fGlyphFirst && fGlyphSecond; }
  TGlyphClass* GroupLeft() const;
  TGlyphClass* GroupRight() const;
  TGlyphContainer* GlyphFirst() const { return fGlyphFirst; }
  TGlyphContainer* GlyphSecond() const { return fGlyphSecond; }
  // For a first glyph A and a second glyph V, left to right gives A and right to left gives V.
  TGlyphContainer* GlyphLeft() const { return RightToLeft() ? fGlyphSecond : fGlyphFirst; }
  TGlyphContainer* GlyphRight() const { return RightToLeft() ? fGlyphFirst : fGlyphSecond; }
  void SetGlyphLeft(TGlyphContainer* aGlyph);
  void SetGlyphRight(TGlyphContainer* aGlyph);
  // Takes the glyphs in class order, whereas SetGlyphLeft and SetGlyphRight go by visible side.
  void SetGlyphs(TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond);
  TGlyphLayerNew* LayerLeft() const;
  TGlyphLayerNew* LayerRight() const;
  // The shown value records; nil without one.
  TOTGPOSValue* ValueLeft() const;
  TOTGPOSValue* ValueRight() const;
  // Not const, because it may refresh the cached answer.
  bool IsBasic();
  // Both sides share one shown layer, so left and right give the same answer.
  bool IsMasterLeft() const { return IsMaster(); }
  bool IsMasterRight() const { return IsMaster(); }

  void AddPair(TGPOSPair* aPair);
  void DeletePair();
  void SetValueLeftCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
  void SetValueRightCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
  void ClearValues();
  void ResetValues();
  // Translates the visible side into first or second: right to left, the left side is the second
  // class.
  void ForceMasterLeft() { ForceMaster(!RightToLeft()); }
  void ForceMasterRight() { ForceMaster(RightToLeft()); }
  void ForceHideSettingsFlag() { fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcHideSettings); }
  void ForceRebuildPairListBox() { fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox); }

  void SetFlags(uint16_t aFlags) override;
  void ClearChanges() override;
  void Init() override;
  void UpdateTuple(TBaseLayer* aLayer) override;
  void AddLayer(TFontMaster* aMaster) override;
  void DeleteLayer(TFontMaster* aMaster) override;
  QString SelectionToPreviewText() override;
  void SelectionDelete() override;

 private:
  bool RightToLeft() const;
  bool IsMaster() const;
  void ForceMaster(bool aFirst);
  void RebuildSide(bool aFirst);
  void StoreResetValues();
  void SetValueCoord(bool aLeft, int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
  TOTGPOSValue* Value(bool aFirst) const;

  TPairDataChanges fRequiredAdditionalUpdatesUI;
  // Borrowed from the subtable's list; it has to be nulled before the list deletes the rule.
  TGPOSPair* fPair = nullptr;
  TGlyphContainer* fGlyphFirst = nullptr;
  TGlyphContainer* fGlyphSecond = nullptr;
  // Copies of both records, taken when the glyphs, the shown layer or the flags are set. An edit
  // leaves them alone, which is what makes a reset possible.
  TOTGPOSValue fResetFirst, fResetSecond;
  // Meaningful only while fRecalcIsBasic is false; the initial false is never given out, since the
  // first IsBasic call scans.
  bool fIsBasic = false;
  bool fRecalcIsBasic = true;
  // The instance types are only declared in this header, so the destructor is defined in the
  // source file, where they are complete.
  std::unique_ptr<TLayerInstance> fLayerInstanceFirst, fLayerInstanceSecond;
  // Null when a glyph or the rule is missing, or when that side of the rule has no value layers.
  std::unique_ptr<TGPOSLayerInstance> fGPOSLayerInstanceFirst, fGPOSLayerInstanceSecond;
};

class TActiveGPOSSingleData : public TActiveData {
 public:
  explicit TActiveGPOSSingleData(TBaseLayer* aLayer);
  ~TActiveGPOSSingleData() override;

  TSingleDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TGPOSSingleLookupSub* SubTable() const;
  TGPOSSingle* Single() const { return fSingle; }
  void SetSingle(TGPOSSingle* aSingle);
  TGlyphClass* GlyphClass() const;
  TGlyphContainer* Glyph() const { return fGlyph; }
  void SetGlyph(TGlyphContainer* aGlyph);
  TGlyphLayerNew* Layer() const;
  TOTGPOSValue* Value() const;
  // The shown record is a master's own.
  bool IsMaster() const;
  bool ValidSingle() const { return fSingle && fGlyph; }

  void AddSingle(TGPOSSingle* aSingle);
  void DeleteSingle();
  void SetValueCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement, int32_t aYPlacement);
  // Zeroes an existing record; a rule without one stays without.
  void ClearValues() { SetValueCoord(0, 0, 0, 0); }
  void ResetValues();
  void ForceHideSettingsFlag() { fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcHideSettings); }

  void SetFlags(uint16_t aFlags) override;
  void ClearChanges() override;
  void Init() override;
  void UpdateTuple(TBaseLayer* aLayer) override;
  void AddLayer(TFontMaster* aMaster) override;
  void DeleteLayer(TFontMaster* aMaster) override;
  QString SelectionToPreviewText() override;
  void SelectionDelete() override;

 private:
  void Rebuild();

  TSingleDataChanges fRequiredAdditionalUpdatesUI;
  TGPOSSingle* fSingle = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  // Copied at each rebuild that finds a record, so it follows the glyph and layer shown.
  TOTGPOSValue fReset;
  std::unique_ptr<TLayerInstance> fLayerInstance;
  // Depends on both glyph and rule: without a glyph it stays null even if the rule has values.
  std::unique_ptr<TGPOSLayerInstance> fGPOSLayerInstance;
};

}  // namespace qm
