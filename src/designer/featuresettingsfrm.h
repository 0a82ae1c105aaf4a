#pragma once
// Which standard features the generation run makes in the designer's working
// set. The choices load from the application settings and go back there only
// on Finalize (after OK); the caller then runs the generators with Options().
#include <functional>
#include <vector>

#include "featurecode/otlf.featurebuilder.run.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QWidget;

namespace qm {

class TAppSettings;

class TFeatureSettingsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 324;

  // aSettings: the program's settings when null.
  explicit TFeatureSettingsForm(QWidget* aOwner = nullptr, TAppSettings* aSettings = nullptr);

  void Initialize();
  void Finalize();
  void PrepareScreenshot();
  // The ticks as they stand.
  TFeatureGenerationOptions Options() const;

  std::function<void(int aHelpContext)> OnHelp;

  QWidget* pnlSettings = nullptr;
  QCheckBox* cbAll = nullptr;
  QCheckBox* cbIncludeLoclCustom = nullptr;
  QCheckBox* cbIncludeLoclCommon = nullptr;
  QCheckBox* cbIncludeLiga = nullptr;
  QCheckBox* cbIncludeHlig = nullptr;
  QCheckBox* cbIncludeDlig = nullptr;
  QCheckBox* cbIncludeAnchorBased = nullptr;
  QCheckBox* cbIncludeFractions = nullptr;
  QCheckBox* cbIncludeFractionsAdv = nullptr;
  QCheckBox* cbIncludeAltFractions = nullptr;
  QCheckBox* cbIncludeOrnaments = nullptr;
  QCheckBox* cbIncludeCapitalSpacing = nullptr;
  QComboBox* cbCapitalSpacing = nullptr;
  QDoubleSpinBox* seCapitalSpacing = nullptr;
  QCheckBox* cbIncludeSmallCapitals = nullptr;
  QCheckBox* cbIncludePetiteCapitals = nullptr;
  QCheckBox* cbIncludeStylisticSets = nullptr;
  QCheckBox* cbIncludeSalt = nullptr;
  QCheckBox* cbIncludeCharacterVariants = nullptr;
  QCheckBox* cbIncludeOrdinals = nullptr;
  QCheckBox* cbIncludeOrdinalsAdv = nullptr;
  QCheckBox* cbIncludeSwsh = nullptr;
  QCheckBox* cbIncludeSinf = nullptr;
  QCheckBox* cbIncludeZero = nullptr;
  QCheckBox* cbIncludeNalt = nullptr;
  QCheckBox* cbIncludeCase = nullptr;
  QCheckBox* cbIncludeSubs = nullptr;
  QCheckBox* cbIncludeSups = nullptr;
  QCheckBox* cbIncludeTitl = nullptr;
  QCheckBox* cbIncludeLnum = nullptr;
  QCheckBox* cbIncludeOnum = nullptr;
  QCheckBox* cbIncludePnum = nullptr;
  QCheckBox* cbIncludeTnum = nullptr;
  QCheckBox* cbIncludeCurs = nullptr;
  QCheckBox* cbIncludeInit = nullptr;
  QCheckBox* cbIncludeMedi = nullptr;
  QCheckBox* cbIncludeFina = nullptr;
  QCheckBox* cbIncludeIsol = nullptr;
  QCheckBox* cbIncludeAalt = nullptr;
  // Kept hidden; nothing reads them.
  QCheckBox* cbIncludeNumr = nullptr;
  QCheckBox* cbIncludeDnom = nullptr;
  QComboBox* cbIncludeFractionsOption = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  // A check box with its setting and the choice of the run it stands for.
  struct TChoice {
    QCheckBox* Box;
    bool TAppSettings::*Setting;
    bool TFeatureGenerationOptions::*Option;
  };
  QCheckBox* Choice(QWidget* aParent, const char* aName, const char* aCaption, bool TAppSettings::*aSetting,
                    bool TFeatureGenerationOptions::*aOption);
  void UpdateDependentControls();
  void AllClicked();

  TAppSettings& fSettings;
  std::vector<TChoice> fChoices;
};

}  // namespace qm
