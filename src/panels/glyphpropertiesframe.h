#pragma once
// The glyph properties panel: name, code points, OpenType class, ligature
// components, the edited layer's metrics, the glyph and layer tags and the
// note of the active window's glyph, combined over every selected glyph
// ("Multiple" where they differ). The name and the code points are checked
// as they are typed, the result on the field's trailing indicator. The
// fields only show; the main window commits a field when it loses the focus
// or on Enter. The frame commits only the custom tag colour and the
// character picked for the glyph.
#include <QWidget>

#include <vector>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.types.h"

class QAction;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QSpinBox;

namespace qm {

class TActiveFormInfo;
class TGlyphContainer;
class TGlyphLayerNew;

// A layer's integer value of a metric as the panel shows it (side bearings
// along the slant); empty for a property that is no metric.
QString MetricValueText(const TGlyphLayerNew& aLayer, TGlyphProperty aProperty);

class TGlyphPropertiesFrame : public QWidget {
 public:
  explicit TGlyphPropertiesFrame(QWidget* aParent = nullptr);
  ~TGlyphPropertiesFrame() override;

  // Refills every field from the tracker's window (empty and disabled
  // without a layer).
  void SetData(TActiveFormInfo* aActiveFormInfo);
  // The selected glyph of the last fill.
  TGlyphContainer* Glyph() const { return fGlyph; }
  // What the last fill combined over the selection.
  const TCombinedGlyphProperties& Combined() const { return fCombined; }
  // The OpenType class chosen in the type box; none chosen reads as unassigned.
  TGlyphOpenTypeType OTType() const;
  // The metric field of aProperty (gpLSB … gpAH), else null.
  QLineEdit* MetricField(TGlyphProperty aProperty) const;
  QLabel* MetricLabel(TGlyphProperty aProperty) const;
  QAction* MetricIndicator(TGlyphProperty aProperty) const;
  // The metric a field shows; gpUndefined for any other control.
  TGlyphProperty MetricOf(const QWidget* aControl) const;

  // The picker and the colour dialog, each a commit of its own.
  void SelectCodepoint();
  void ChooseTagColor();

  QLineEdit* edName;
  // Trailing: the name's problem; its tool tip the message.
  QAction* NameIndicator;
  QToolButton* btnGenerateName;
  QLineEdit* edCodePoints;
  // Leading: the character picker; trailing: the code points' problem.
  QAction* CodePointsPicker;
  QAction* CodePointsIndicator;
  QToolButton* btnSelectCodepoint;
  QToolButton* btnGenerateCodePoint;
  QLabel* lblUnicodeName;
  QComboBox* cbGlyphType;
  QLabel* lblComponent;
  QSpinBox* seLigaCompCount;
  QLineEdit* edLSB;
  QLineEdit* edRSB;
  QLineEdit* edAW;
  QLineEdit* edTSB;
  QLineEdit* edBSB;
  QLineEdit* edAH;
  QLabel* lblValueLSB;
  QLabel* lblValueRSB;
  QLabel* lblValueAW;
  QLabel* lblValueTSB;
  QLabel* lblValueBSB;
  QLabel* lblValueAH;
  // The row of the vertical metrics, shown only for fonts that have them.
  QWidget* pnlVertMet;
  QComboBox* cbTagGlyph;
  QComboBox* cbTagLayer;
  QToolButton* btnTagColor;
  QPlainTextEdit* mmGlyphNote;
  QLabel* lblGlyphNoteMultiple;
  QColorDialog* ColorDialog1;

 private:
  struct TMetricRow;
  const TMetricRow* Row(TGlyphProperty aProperty) const;
  void Clear();
  void FillTags(QComboBox* aBox, const TCombinedTag& aTag, const QString& aFirst);
  // The class box and the component row for aType.
  void ShowClass(TGlyphOpenTypeType aType);
  void CheckName();
  void CheckCodePoints();

  // LSB, RSB, AW, TSB, BSB, AH.
  std::vector<TMetricRow> fRows;
  TActiveFormInfo* fActiveFormInfo = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  TCombinedGlyphProperties fCombined;
  int fUpdating = 0;
};

}  // namespace qm
