#pragma once
// The metric and reference lines dialog of the glyph editor: whether the
// lines show, are locked, their colour and style, and which lines. It edits a
// working copy and hands it to the project's settings only on OK.
#include <array>

#include "document/quillmarkprojectsettings.h"
#include "foundation/gui/forms.bvbase.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qm {

class TGlyphEditColorButton;

class TMetricsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TMetricsForm(QWidget* aOwner, TMetricsSettings& aSettings);
  ~TMetricsForm() override;

  static constexpr int HelpContext = 251;
  static constexpr TColor DefaultLineColor = 0x000260DF;  // RGB 223, 96, 2
  // The line of each row of the check list, top to bottom.
  static const std::array<TMetricReferenceLine, 12>& RowLines();

  void Initialize();
  void OKButtonClick();
  void cbShowFixedGridLinesClick();

  QCheckBox* cbShowFixedGridLines = nullptr;
  QFrame* pnlFixedGridOptions = nullptr;
  TGlyphEditColorButton* btnColorRefLines = nullptr;
  QRadioButton* rbSolid = nullptr;
  QRadioButton* rbDots = nullptr;
  QRadioButton* rbDashDotDot = nullptr;
  QListWidget* clbInclude = nullptr;
  QCheckBox* cbLockMetrics = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  TMetricsSettings& fSettings;
  TMetricsSettings fGUISettings;
  QButtonGroup* fStyleGroup = nullptr;
};

bool ExecuteMetricsForm(QWidget* aOwner, TMetricsSettings& aSettings);

}  // namespace qm
