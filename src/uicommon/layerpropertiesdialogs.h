#pragma once
// The property dialogs of a glyph's helper layers, smart-component axes and
// smart layers. Each edits the object it is given in place, and only on OK;
// none records an undo step (the callers of the smart dialogs do).
#include <QColor>
#include <QString>

#include <memory>
#include <vector>

#include "fontdata/utils.colors.h"
#include "foundation/gui/forms.bvbase.h"

class QColorDialog;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qm {

class TGlyphLayerDesignHelper;
class TGlyphLayerSmart;
class TSmartAxes;
class TSmartAxis;

// ---- pieces the layer dialogs share ---------------------------------------

// The opacity track bar (0 to 100, a tick every 10); aValueLabel follows it as "N%".
QSlider* NewOpacityTrackBar(QWidget* aParent, QLabel* aValueLabel);
// A sunken panel that shows one colour.
QFrame* NewColorPanel(QWidget* aParent);
void SetColorPanel(QFrame* aPanel, const QColor& aColor);
QColor ColorPanelColor(const QFrame* aPanel);
// "OK" (default, accepts) and "Cancel" (rejects) at the foot of aDialog's layout.
QWidget* NewOKCancelRow(QDialog* aDialog, QPushButton*& aOK, QPushButton*& aCancel);

// ---- helper layer -----------------------------------------------------------

class TFormLayerProperties : public TBVBaseForm {
 public:
  explicit TFormLayerProperties(QWidget* aOwner);
  void LoadFromLayer(const TGlyphLayerDesignHelper& aLayer);
  void SaveToLayer(TGlyphLayerDesignHelper& aLayer) const;
  // "Choose...": the colour dialog on fLayerColor; on OK the colour, made opaque.
  void ChooseColorClick();
  void SetLayerColor(TAlphaColor aColor);

  QLabel* lblName;
  QLineEdit* edName;
  QLabel* lblOpacity;
  QSlider* trbOpacity;
  QLabel* lblOpacityValue;
  QLabel* lblColor;
  QFrame* pnlColor;
  QPushButton* btnChooseColor;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QColorDialog* fColorDialog;
  TAlphaColor fLayerColor = 0;
};

bool ExecuteLayerPropertiesDialog(QWidget* aOwner, TGlyphLayerDesignHelper& aLayer);

// ---- smart axis ---------------------------------------------------------------

class TFormSmartAxis : public TBVBaseForm {
 public:
  explicit TFormSmartAxis(QWidget* aOwner);
  void LoadFromAxis(const TSmartAxis& aAxis);
  // Text that is no number gives 0, 50 and 100; the order is not checked.
  void SaveToAxis(TSmartAxis& aAxis) const;

  QLabel *lblName, *lblMinValue, *lblDefaultValue, *lblMaxValue;
  QLineEdit *edName, *edMinValue, *edDefaultValue, *edMaxValue;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};

bool ExecuteSmartAxisDialog(QWidget* aOwner, TSmartAxis& aAxis);

// ---- smart layer --------------------------------------------------------------

// One row of the smart layer dialog: an axis's name, its slider in user units
// and the slider's value.
struct TAxisEditor {
  QLabel* AxisLabel = nullptr;
  QSlider* TrackBar = nullptr;
  QLabel* ValueLabel = nullptr;
  TSmartAxis* Axis = nullptr;  // not owned
};

class TFormSmartLayerProperties : public TBVBaseForm {
 public:
  explicit TFormSmartLayerProperties(QWidget* aOwner);
  // Builds one row per axis and shows the layer's location in user units.
  void LoadFromLayer(TGlyphLayerSmart& aLayer, TSmartAxes& aSmartAxes);
  // The name, and the tuple anew: one normalised value per row.
  void SaveToLayer(TGlyphLayerSmart& aLayer) const;
  const std::vector<std::unique_ptr<TAxisEditor>>& AxisEditors() const { return fAxisEditors; }

  QLabel* lblName;
  QLineEdit* edName;
  QLabel* lblAxisValues = nullptr;  // only with at least one axis
  QPushButton* btnOK;
  QPushButton* btnCancel;

 private:
  void BuildAxisEditors();

  std::vector<std::unique_ptr<TAxisEditor>> fAxisEditors;
  TSmartAxes* fSmartAxes = nullptr;  // not owned
};

bool ExecuteSmartLayerPropertiesDialog(QWidget* aOwner, TGlyphLayerSmart& aLayer, TSmartAxes& aSmartAxes);

}  // namespace qm
