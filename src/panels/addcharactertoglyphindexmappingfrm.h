#pragma once
// "Select Character": one Unicode character for the glyph, chosen from the
// blocks of the reference data and the named characters of a block, each
// with the glyph the font maps it to. It changes nothing itself; the glyph
// panel gives the character to the glyph as its only code point.
#include "foundation/gui/forms.bvbase.h"

#include <cstdint>

class QPushButton;
class QTreeWidget;

namespace qm {

class TFontContainer;

class TAddCharacterToGlyphIndexMappingForm : public TBVBaseForm {
 public:
  explicit TAddCharacterToGlyphIndexMappingForm(QWidget* aOwner = nullptr);

  // In: the character to show selected (-1: none); out after Finalize: the
  // one selected, -1 when none is.
  int32_t SelectedCharacter = -1;

  void Initialize(TFontContainer* aFont);
  void Finalize();

  QTreeWidget* lvBlocks = nullptr;
  QTreeWidget* lvCharacters = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  static constexpr int HelpContext = 170;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void FillBlocks();
  void FillCharacters();
  TFontContainer* fFont = nullptr;
  bool fShown = false;
};

}  // namespace qm
