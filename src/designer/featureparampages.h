#pragma once
// The designer window's pages for data that belongs to features rather than
// lookups: the optical size values and subfamily names of "size", the
// stylistic set names, a character variant's names and code points, and the
// conditions and feature substitutions of a feature variation. The window
// puts the four pages into pcMain and hands the tree's feature and variation
// selections to FeatureChanged and VariationChanged. The pages edit the
// window's working copy only.
#include <QObject>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qm {

class TCharacterVariant;
class TFontContainer;
class TNameInfo;
class TOpenTypeDesignerForm;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TVarCondition;
class TVarFeatureSubstitution;

class TFeatureParamPages : public QObject {
  Q_OBJECT
 public:
  // Nothing is owned; the pages are parented to aForm.
  TFeatureParamPages(TOpenTypeDesignerForm* aForm, TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet);

  // The tree's notifications.
  void FeatureChanged(QObject* aSender, TOpenTypeFeature* aFeature);
  void VariationChanged(QObject* aSender, TOpenTypeFeatureVariation* aVariation);

  TCharacterVariant* ActiveCharacterVariant() const { return fActiveCharacterVariant; }
  TOpenTypeFeatureVariation* ActiveVariation() const { return fActiveVariation; }

  // Size page.
  void StoreOpticalSizeParams();
  void FillOpticalSizeNames();
  void AddOpticalSizeName();
  void ModifyOpticalSizeName();
  void DeleteOpticalSizeName();
  // Stylistic set page.
  void FillStylisticSetNames();
  void AddStylisticSetName();
  void ModifyStylisticSetName();
  void DeleteStylisticSetName();
  // Character variant page.
  void FillCharacterVariantLists();
  void FillCharacterVariantLabels();
  void FillCharacterVariantNames();
  void AddCharacterVariantName();
  void ModifyCharacterVariantName();
  void DeleteCharacterVariantName();
  void AddCharacterVariantLabels();
  void ModifyCharacterVariantLabels();
  void DeleteCharacterVariantLabels();
  // The code-point box losing the focus, and its validate button.
  void edFPCVCodepointsExit();
  void ParseCharacterVariantCodepoints();
  void ShowCharacterVariantCodepoints();
  void StoreCharacterVariantCodepoints();
  void btnValidateCodepointsClick();
  void UpdateFeatureParamButtons();
  // Variation page.
  void FillVariationLists();
  void FillVariationConditions();
  void FillVariationSubstitutions();
  void AddVariationCondition();
  void ModifyVariationCondition();
  void DeleteVariationCondition();
  void AddVariationSubstitution();
  void ModifyVariationSubstitution();
  void DeleteVariationSubstitution();
  void UpdateVariationButtons();

  QWidget* tsFPSZ = nullptr;
  QWidget* tsFPSS = nullptr;
  QWidget* tsFPCV = nullptr;
  QWidget* tsVariations = nullptr;

  QDoubleSpinBox* seFPSZDesignSize = nullptr;
  QSpinBox* seFPSZSubfamilyValue = nullptr;
  QDoubleSpinBox* seFPSZRangeStartAfter = nullptr;
  QDoubleSpinBox* seFPSZRangeEndAt = nullptr;
  QTreeWidget* lvFPSizeNamingFields = nullptr;
  QPushButton* btnFPSizeAdd = nullptr;
  QPushButton* btnFPSizeModify = nullptr;
  QPushButton* btnFPSizeDelete = nullptr;

  QTreeWidget* lvFPSSNamingFields = nullptr;
  QPushButton* btnFPSSAdd = nullptr;
  QPushButton* btnFPSSModify = nullptr;
  QPushButton* btnFPSSDelete = nullptr;

  QTreeWidget* lvFPCVNamingFieldsLabelTooltipSample = nullptr;
  QPushButton* btnFPCVLTSAdd = nullptr;
  QPushButton* btnFPCVLTSModify = nullptr;
  QPushButton* btnFPCVLTSDelete = nullptr;
  QTreeWidget* lvFPCVNamingFieldsVariants = nullptr;
  QPushButton* btnFPCVVarAdd = nullptr;
  QPushButton* btnFPCVVarModify = nullptr;
  QPushButton* btnFPCVVarDelete = nullptr;
  QLineEdit* edFPCVCodepoints = nullptr;
  QToolButton* btnValidateCodepoints = nullptr;

  QTreeWidget* lvVariationConditions = nullptr;
  QPushButton* btnVarConditionsAdd = nullptr;
  QPushButton* btnVarConditionsModify = nullptr;
  QPushButton* btnVarConditionsDelete = nullptr;
  QTreeWidget* lvVariationSubstitutions = nullptr;
  QPushButton* btnVarSubstitutionsAdd = nullptr;
  QPushButton* btnVarSubstitutionsModify = nullptr;
  QPushButton* btnVarSubstitutionsDelete = nullptr;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void BuildSizePage();
  void BuildStylisticSetPage();
  void BuildCharacterVariantPage();
  void BuildVariationPage();
  void SizeValueChanged();
  // The code points of the box, duplicates and unmapped ones dropped; false
  // when the text cannot be read (aError then says where).
  bool ParseCodepoints(QList<int32_t>& aCodepoints, QString& aError);
  QTreeWidgetItem* AddNameRow(QTreeWidget* aList, TNameInfo* aRecord, const QString& aCaption);
  QTreeWidgetItem* FindItemByLanguage(int32_t aLanguageID) const;
  void SetConditionRow(QTreeWidgetItem* aRow, TVarCondition* aCondition);
  void SetSubstitutionRow(QTreeWidgetItem* aRow, TVarFeatureSubstitution* aSubstitution);
  void VariationsChanged();

  TOpenTypeDesignerForm* fForm;
  TFontContainer* fFontContainer;
  TOpenTypeFeatureSet* fFeatureSet;
  TCharacterVariant* fActiveCharacterVariant = nullptr;   // not owned
  TOpenTypeFeatureVariation* fActiveVariation = nullptr;  // not owned
};

// The row object of a name row, a condition row and a substitution row.
TNameInfo* NameOfRow(const QTreeWidgetItem* aRow);
TVarCondition* ConditionOfRow(const QTreeWidgetItem* aRow);
TVarFeatureSubstitution* SubstitutionOfRow(const QTreeWidgetItem* aRow);

}  // namespace qm
