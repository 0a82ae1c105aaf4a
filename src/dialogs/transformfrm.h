#pragma once
// "Transform Wizard": composes the glyph transformer's program from the step
// kinds of a tree, edits each step's options on its own page and chooses the
// glyph and layer range. The last confirmed program is kept in
// "CurrentTransformProgram.xml" in the settings folder.
#include <QString>
#include <functional>
#include <memory>

#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"
#include "glyphtools/transform/transformprogram.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace qm {

class TFontContainer;

class TTransformForm : public TBVBaseForm {
 public:
  explicit TTransformForm(QWidget* aOwner = nullptr);
  ~TTransformForm() override;

  // Set before Initialize.
  int SelectedGlyphListCount = 0;
  TFontContainer* FontContainer = nullptr;

  void Initialize();
  // Stores the shown step and writes "CurrentTransformProgram.xml"; a failure is ignored.
  void Finalize();
  TSelectionTarget GetTarget() const;
  // Whether the range is the selected glyphs.
  bool UseRangeSelection() const;
  TTransformProgram& TransformProgram() { return fTransformProgram; }
  TBaseTransformFeature* ActiveFeature() const { return fActiveTransformFeature; }

  void LoadProgramFromFile(const QString& aFileName);
  void SaveProgramToFile(const QString& aFileName);
  // The path of "CurrentTransformProgram.xml".
  static QString CurrentProgramPath();

  // Stores the shown page into its step, then shows the selected row's step.
  void CommitAndShowSelected();

  // The file dialogs and the clear confirmation (tests replace them): an
  // empty name is a cancel.
  std::function<QString(const QString& aFolder)> ChooseOpenFile;
  std::function<QString(const QString& aFolder, const QString& aFileName)> ChooseSaveFile;
  std::function<bool(const QString& aQuestion)> Confirm;
  std::function<void(const QString& aText)> ShowInformation;
  std::function<void(const QString& aText)> ShowError;

  static constexpr int HelpContext = 235;
  std::function<void(int aHelpContext)> OnHelp;

  // Controls by the names the tests use.
  QTreeWidget* tvAvailableFeatures;
  QListWidget* lbProgram;
  QLabel* lblProgram;
  QToolButton *sbAdd, *sbRemove, *sbMoveUp, *sbMoveDown, *sbLoad, *sbSave, *sbClear;
  QStackedWidget* pcFeatureSettings;
  QWidget* tsNone;
  QComboBox* cbRangeGlyphs;
  QComboBox* cbRangeLayers;
  QLabel* lblRangeGlyphs;
  QLabel* lblRangeLayers;
  QPushButton *btnOk, *btnCancel, *btnHelp;

  // The page of each step kind (tsNone for others).
  QWidget* PageOf(TFeature aFeature) const;

  QLineEdit* edGlyphOverrideRangeCharacters;
  QPlainTextEdit* mmGlyphOverrideRangeGlyphNames;
  QPushButton* btnGlyphOverrideRangeValidateCodepoints;
  QPushButton* btnGlyphOverrideRangeGlyphNamesCheck;
  QPlainTextEdit* mmGlyphInsertGlyphsNames;
  QCheckBox* cbGlyphInsertGlyphsRanges;
  QPushButton* btnGlyphInsertGlyphsNamesCheck;
  QLineEdit* edGlyphInsertCharactersCharacters;
  QCheckBox* cbGlyphInsertCharactersOverrideRange;
  QPushButton* btnValidateCodepoints;
  QComboBox* cbCompleteCompositesMechanism;
  QComboBox* cbOutlinesPositionCoverage;
  QSpinBox *seOutlinesPositionHorizontal, *seOutlinesPositionVertical;
  QAbstractButton* rbOutlinesPosition[9];
  QSpinBox *seOutlinesMoveHorizontal, *seOutlinesMoveVertical;
  QDoubleSpinBox* seOutlinesRotateAngle;
  QComboBox* cbOutlinesRotateAroundType;
  QAbstractButton* rbOutlinesRotate[9];
  QWidget *pnlOutlinesRotateCorners, *pnlOutlinesRotateFixed;
  QSpinBox *seOutlinesRotateXPos, *seOutlinesRotateYPos;
  QDoubleSpinBox *seOutlinesScaleHorizontal, *seOutlinesScaleVertical;
  QCheckBox *cbOutlinesScalePreserveBearings, *cbOutlinesScalePreserveThickness;
  QLabel* lblOutlinesScaleThicknessAmount;
  QDoubleSpinBox* seOutlinesScaleThicknessAmount;
  QComboBox* cbOutlinesScaleAroundType;
  QAbstractButton* rbOutlinesScale[9];
  QWidget *pnlOutlinesScaleCorners, *pnlOutlinesScaleFixed;
  QSpinBox *seOutlinesScaleXPos, *seOutlinesScaleYPos;
  QCheckBox *cbOutlinesMirrorHorizontal, *cbOutlinesMirrorVertical, *cbOutlinesMirrorPreserveBearings;
  QDoubleSpinBox *seOutlinesSkewHorizontal, *seOutlinesSkewVertical;
  QComboBox* cbOutlinesSkewAroundType;
  QAbstractButton* rbOutlinesSkew[9];
  QWidget *pnlOutlinesSkewCorners, *pnlOutlinesSkewFixed;
  QSpinBox *seOutlinesSkewXPos, *seOutlinesSkewYPos;
  QCheckBox* cbOutlinesOnOffCurveOnCurve;
  QSpinBox* seOutlinesRoundCornersRadius;
  QComboBox* cbOutlinesRoundCornersScope;
  QSpinBox* seOutlinesRoundCornersMaxAngle;
  QCheckBox* chkOutlinesRoundCornersAbsorb;
  QComboBox* cbMetricsWidthType;
  QDoubleSpinBox* edMetricsWidthWidth;
  QComboBox* cbMetricsWidthAdjust;
  QSpinBox *edMetricsBearingsLeft, *edMetricsBearingsRight;
  QComboBox *cbMetricsBearingsLeftType, *cbMetricsBearingsRightType;
  QDoubleSpinBox* seEffectsItalicAngle;
  QCheckBox *cbEffectsItalicSetMetrics, *cbEffectsItalicPreserveBearings;
  QSpinBox *seEffectsBoldHorizontal, *seEffectsBoldVertical;
  QCheckBox *cbEffectsBoldPreserveBearings, *cbEffectsBoldSetMetrics;
  QSpinBox *seEffectsThinHorizontal, *seEffectsThinVertical;
  QCheckBox* seEffectsThinPreserveBearings;
  QSpinBox *seEffectsHollowHorizontal, *seEffectsHollowVertical;
  QCheckBox* cbEffectsHollowPreserveBearings;
  QComboBox* cbRandomMovePointsMoveType;
  QSpinBox *seRandomMovePointsMaxHorizontal, *seRandomMovePointsMaxVertical;
  QPlainTextEdit* mmOtherCommentsContent;

 protected:
  // A script file dropped on the program list is opened.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

 private:
  // Runs the action; an exception is shown and gives false.
  bool Guarded(const std::function<void()>& aAction);
  // The speed buttons' icons at the form's density.
  void ReinitDPIAwareness();
  void BuildPages();
  void BuildTree();
  void UpdateButtons();
  void AddSelectedFeature();
  void StoreActiveFeature();
  void ShowSelectedFeature();
  void RemoveActiveFeature();
  void MoveActiveFeature(int aBy);
  void LoadClick();
  void SaveClick();
  void ClearClick();
  void ApplyEnablingRules();
  void ProgramRowClicked();
  void ValidateCodepoints(QLineEdit* aEdit);
  void CheckGlyphNames(QPlainTextEdit* aMemo, bool aInsert);
  void AddRow(TBaseTransformFeature& aStep);
  void ShowPage(TFeature aFeature);

  TBaseTransformFeature* fActiveTransformFeature = nullptr;
  int fListBoxIndex = -1;
  TTransformProgram fTransformProgram;
  QString fSaveFileName;
  std::vector<QWidget*> fPages;  // by TFeature value
};

}  // namespace qm
