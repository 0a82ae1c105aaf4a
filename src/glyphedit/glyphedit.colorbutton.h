#pragma once
// The colour button of the glyph editor's dialogs: a swatch of the colour
// that opens the colour dialog, with the default colour offered in it.
#include <QPushButton>

#include <functional>

#include "fontdata/utils.colors.h"

namespace qm {

class TGlyphEditColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TGlyphEditColorButton(QWidget* aParent = nullptr);

  TColor Color() const { return fColor; }
  void SetColor(TColor aColor);
  TColor DefaultColor = clBlack;

  // Answers the chosen colour through aColor and true, or false for Cancel
  // (tests install their own; the default runs QColorDialog).
  using TChooseColor = std::function<bool(QWidget* aParent, TColor aDefault, TColor& aColor)>;
  static void SetColorDialogHook(TChooseColor aHook);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  void Choose();
  TColor fColor = clBlack;
};

}  // namespace qm
