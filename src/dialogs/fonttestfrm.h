#pragma once
// The font test window: editable sample text set in the temporarily
// registered copy of the font, with size, underline, strike-through, reading
// order, the sample texts and printing. The caller sets the caption,
// TheFontName and ShowColorWarning, calls Initialize, shows the window and
// calls Finalize afterwards (which stores the window's settings and the
// samples).
#include <QString>

#include "dialogs/textsamples.h"
#include "foundation/gui/forms.bvbase.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace qm {

class TFontTestForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TFontTestForm(QWidget* aOwner = nullptr);
  // Stores the placement the window was shown with.
  ~TFontTestForm() override;
  // Its placement under the windows' positions.
  static constexpr const char* kPositionKey = "Test Window";

  QString TheFontName;
  bool ShowColorWarning = false;
  TTextSamples& TextSamples() { return fTextSamples; }
  // <settings folder>/TextSamples.dat.
  static QString TextSamplesFileName();

  void Initialize();
  void Finalize();
  // A size outside the box's range changes nothing.
  void ApplyFontSize(int aValue);
  void SelectTextSample();
  void AddToTextSamples();
  // The sample editor on a copy of the samples; OK takes the copy.
  void EditTextSamples();
  void FillTextSamplesCombo();
  // The popup's state for the memo's current selection.
  void UpdatePopup();

  QToolBar* tbPrintPreview = nullptr;
  QSpinBox* seFontSize = nullptr;
  QToolButton* btnFontTestUnderline = nullptr;
  QToolButton* btnFontTestStrikeThrough = nullptr;
  QComboBox* cbTextSamples = nullptr;
  QToolButton* btnFontTestPrint = nullptr;
  QToolButton* btnFontTestClose = nullptr;
  QPlainTextEdit* mmFontTest = nullptr;
  QLabel* lblFontColorWarning = nullptr;
  QMenu* pmMemo = nullptr;
  QAction* miAddToTextSamples = nullptr;
  QAction* miCut = nullptr;
  QAction* miCopy = nullptr;
  QAction* miPaste = nullptr;
  QAction* miPrint = nullptr;
  QAction* miDelete = nullptr;
  QAction* miSelectAll = nullptr;
  QAction* miRightToLeft = nullptr;
  QAction* miEditTextSamples = nullptr;
  // Shows the sample editor; replaced by tests (answers whether OK was chosen).
  std::function<bool(class TSampleTextForm&)> OnRunSampleEditor;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  // The stored placement, before the window first appears.
  void showEvent(QShowEvent* aEvent) override;

 private:
  void MemoChanged();
  void ApplyStyle();
  void SetReadingOrder(bool aRightToLeft);
  void PrintSampleText();
  TTextSamples fTextSamples;
  bool fUpdating = false;
  bool fPlacementRestored = false;
};

}  // namespace qm
