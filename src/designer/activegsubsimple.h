#pragma once
// The editor behind the designer's page for single, multiple, alternate and
// ligature substitutions: the selected rule, the input and output glyph
// shown for it, and for single substitutions the rule taken apart into
// glyph pairs. Substitution rules carry nothing per master.
#include <vector>

#include "designer/activedata.h"
#include "layout/otlf.gsub.single.h"

namespace qm {

class TAbstractGSUBSimpleLookupSub;
class TGSUBSimpleItem;

enum class TSubSingleDataChange : uint8_t {
  dcRepaintListBox, dcRebuildListBox, dcSelectedItem, dcRebuildPairCombos, dcGlyphInput, dcGlyphOutput
};
QM_ENUM_LAST(TSubSingleDataChange, dcGlyphOutput)
using TSubSingleDataChanges = TEnumSet<TSubSingleDataChange>;

class TActiveGSUBSimpleData : public TActiveData {
 public:
  explicit TActiveGSUBSimpleData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

  TSubSingleDataChanges RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
  TAbstractGSUBSimpleLookupSub* SubTable() const;
  // The selected single substitution glyph by glyph: input i to output i up
  // to the shorter class, every input to the one output when there is one.
  const std::vector<TFlatListItem>& SingleSubsList();
  TGSUBSimpleItem* SelectedItem() const { return fSelectedItem; }
  void SetSelectedItem(TGSUBSimpleItem* aItem);
  TGlyphContainer* GlyphInput() const { return fGlyphInput; }
  void SetGlyphInput(TGlyphContainer* aGlyph);
  TGlyphContainer* GlyphOutput() const { return fGlyphOutput; }
  void SetGlyphOutput(TGlyphContainer* aGlyph);

  void AddItem(TGSUBSimpleItem* aItem);
  void DeleteSelectedItem();
  // After the designer changed the selected rule's input (output) classes.
  void InputChanged();
  void OutputChanged();
  void ForceRebuildSelectedItem();

  void SetFlags(uint16_t aFlags) override;
  void ClearChanges() override;
  void Init() override;
  QString SelectionToPreviewText() override;
  void SelectionDelete() override;

 private:
  void Require(TSubSingleDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
  void Select(TGSUBSimpleItem* aItem);

  bool fValidSingleSubsList = false;
  TSubSingleDataChanges fRequiredAdditionalUpdatesUI;
  std::vector<TFlatListItem> fSingleSubsList;
  TGSUBSimpleItem* fSelectedItem = nullptr;  // not owned
  TGlyphContainer* fGlyphOutput = nullptr;
  TGlyphContainer* fGlyphInput = nullptr;
};

}  // namespace qm
