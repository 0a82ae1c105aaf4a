#pragma once
// The glyph picker of the glyph window: the font's glyphs by name, narrowed
// by a filter (a decoration's "_corner." and the like, which the user may
// change), one glyph or several by the style asked.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"

class QLineEdit;
class QListWidget;

namespace qm {

class TFontContainer;

class TGlyphChooserForm : public TBVBaseForm {
 public:
  TGlyphChooserForm(QWidget* aOwner, TFontContainer& aFont, TGlyphMemberFormStyle aStyle, int32_t aCurrentGlyph);
  void SetFilter(const QString& aFilter);
  // The glyph indexes chosen, in font order.
  std::vector<int32_t> Chosen() const;
  QLineEdit& EdFilter() const { return *fFilter; }
  QListWidget& List() const { return *fList; }

 private:
  void Refill();

  TFontContainer& fFont;
  int32_t fCurrentGlyph;
  QLineEdit* fFilter;
  QListWidget* fList;
};

// False when cancelled or nothing was chosen.
bool ExecuteGlyphChooser(QWidget* aOwner, TFontContainer& aFont, TGlyphMemberFormStyle aStyle,
                         int32_t aCurrentGlyph, const QString& aFilter, std::vector<int32_t>& aGlyphs);

}  // namespace qm
