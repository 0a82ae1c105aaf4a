#pragma once
// One condition of a feature variation (an axis in use with its range of
// values) and one feature substitution ("Feature From" replaced by
// "Feature To"), each edited in a small dialog. The opener sets the inputs,
// runs the dialog and reads the same properties after OK.
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace qm {

class TOpenTypeFeature;
class TOpenTypeFeatureList;
class TVariationAxes;
class TVariationAxis;

class TAddVariationConditionForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddVariationConditionForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize() {}
  void done(int aResult) override;

  TVariationAxes* VariationAxes = nullptr;
  TVariationAxis* Axis = nullptr;
  double MinValue = 0;
  double MaxValue = 0;

  QComboBox* cmbAxis = nullptr;
  QDoubleSpinBox* seMinValue = nullptr;
  QDoubleSpinBox* seMaxValue = nullptr;
  QPushButton* btnOK = nullptr;
};

class TAddVariationSubstitutionForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddVariationSubstitutionForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize() {}
  void done(int aResult) override;

  TOpenTypeFeatureList* Features = nullptr;
  TOpenTypeFeature* FeatureFrom = nullptr;
  TOpenTypeFeature* FeatureTo = nullptr;

  QComboBox* cmbFeatureFrom = nullptr;
  QComboBox* cmbFeatureTo = nullptr;
  QPushButton* btnOK = nullptr;
};

}  // namespace qm
