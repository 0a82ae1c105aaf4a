#pragma once
// The glyph properties panel: name, code points, OpenType class, ligature
// components, the edited layer's metrics, the glyph and layer tags and the
// note of the active window's glyph. The fields only show; the main window
// commits a field when it loses the focus or on Enter.
#include <QWidget>

#include "fontdata/fontdata.types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QSpinBox;

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;

class TGlyphPropertiesFrame : public QWidget {
 public:
  explicit TGlyphPropertiesFrame(QWidget* aParent = nullptr);

  // Shows the glyph and its edited layer (the fields empty and disabled
  // without a glyph); aFont gives the tag descriptions.
  void SetData(TFontContainer* aFont, TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer);
  TGlyphContainer* Glyph() const { return fGlyph; }
  // The OpenType class chosen in the type box.
  TGlyphOpenTypeType OTType() const;
  // The metric field of aProperty (gpLSB … gpAH), else null.
  QLineEdit* MetricField(TGlyphProperty aProperty) const;
  // The metric a field shows; gpUndefined for any other control.
  TGlyphProperty MetricOf(const QWidget* aControl) const;

  QLineEdit* edName;
  QLineEdit* edCodePoints;
  // Auto-complete: the code point from the name, the name from the code points.
  QToolButton* btnGenerateCodePoint;
  QToolButton* btnGenerateName;
  QComboBox* cbGlyphType;
  QSpinBox* seLigaCompCount;
  QLineEdit* edLSB;
  QLineEdit* edRSB;
  QLineEdit* edAW;
  QLineEdit* edTSB;
  QLineEdit* edBSB;
  QLineEdit* edAH;
  QComboBox* cbTagGlyph;
  QComboBox* cbTagLayer;
  QPlainTextEdit* mmGlyphNote;
  // The row of the vertical metrics, shown only for fonts that have them.
  QWidget* pnlVertMet;

 private:
  void FillTags(QComboBox* aBox, TFontContainer* aFont, int aIndex);
  // The component count shows only for the class Ligature.
  void ShowComponentCount();
  TGlyphContainer* fGlyph = nullptr;
};

}  // namespace qm
