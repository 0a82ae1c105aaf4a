#pragma once
// The main window's preview pane: a line of text (or every instance of the
// selected glyph) shaped with the active font's layout features and drawn at
// a chosen size, with the names of the shaped glyphs beneath. Typing reshapes
// after a short pause; a repaint without a change of text, settings or font
// draws the last picture again.
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/utils.controls.h"
#include "layout/featureset.selection.h"
#include "platform/widgets/textboxes.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolButton;

namespace qm {

class TBaseLayer;
class TGlyphContainer;
class TFrameFont;
class TGlyphRun;
class TOpenTypeFeatureSet;

// The feature list's width while its splitter moves: at most 500 px, below
// 120 px the minimum, below half of that collapsed to 0 (all at 96 PPI).
int LimitFeatureListWidth(int aWidth, int aPPI);

// The preview's text: the pane's width and at least two lines, a line break
// a line of the preview; the stored preview texts are offered in its menu
// button. Keeps the names of the box it replaced (currentText, setEditText).
class TPreviewTextBox : public TPlainTextBox {
 public:
  explicit TPreviewTextBox(QWidget* aParent);
  QString currentText() const { return toPlainText(); }
  void setEditText(const QString& aText);
  // The stored texts the menu offers.
  void SetItems(const QStringList& aItems) { fItems = aItems; }
  const QStringList& Items() const { return fItems; }
  // Fills aMenu with the stored texts, each setting the box's text.
  void FillMenu(QMenu& aMenu);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int TwoLinesHeight() const;
  QStringList fItems;
};

class TPreviewPane : public QWidget {
 public:
  explicit TPreviewPane(QWidget* aParent = nullptr);
  ~TPreviewPane() override;

  // The active font window (null when none is available), and the repaint
  // of every glyph window a script or feature change asks for.
  std::function<TFrameFont*()> fActiveFrame;
  // A clicked glyph and its layer go to the active window: the font window,
  // or the glyph window, which then edits that glyph on that layer.
  std::function<void(TGlyphContainer*, TBaseLayer*)> fSelectGlyphLayer;
  std::function<void()> fRepaintGlyphWindows;
  // Opens the options dialog on its preview-text page; true on OK.
  std::function<bool()> fEditPreviewTexts;
  // Runs on the shaped run inside the guarded block (tests make it fail).
  std::function<void(TGlyphRun&)> fOnShaped;

  // Reshapes for a change set that can change the drawing (always while
  // all instances are shown); a nested request is ignored.
  void RequestPreviewUpdate(TModelChanges aChanges);
  // Enables the controls and refills the scripts for the active font, or
  // empties and disables them without one.
  void UpdatePreviewPanel(TModelChanges aChanges);
  // Shapes, lays out and draws into the pane's picture now.
  void UpdatePreview();
  TScriptLanguageInfo GetScriptLanguageInfo(TOpenTypeFeatureSet& aFeatureSet) const;
  int AlternateIndex() const;
  void FillScripts(TOpenTypeFeatureSet* aFeatureSet);
  void FillLanguages(TOpenTypeFeatureSet* aFeatureSet);
  void FillFeatureList(TOpenTypeFeatureSet* aFeatureSet);
  void SetPreviewText(const QString& aText, bool aAppend);
  void LoadPreviewSettings();
  void SavePreviewSettings();
  // The stored preview texts into the text box's list.
  void ReloadPreviewTexts();
  void AddToPreviewTexts();
  void CopyInputAsText();
  // The feature list's width through the splitter rule.
  void SetFeatureListWidth(int aWidth);

  TOpenTypeFeatureTagRecList& FeatureTags() { return fFeatureTags; }
  const QImage& Picture() const { return fPicture; }
  // The run's extent in pixels along its first line (tests).
  double LastRunWidth() const { return fLastRunWidth; }
  // How many times the text was shaped (tests).
  int ShapeCount() const { return fShapeCount; }
  int PPI() const;
  // The pause after typing before the text is shaped again.
  static constexpr int kTypingPause = 150;

  QToolButton* btnPreviewInstances = nullptr;
  QToolButton* btnUnderline = nullptr;
  QToolButton* btnStrikeThrough = nullptr;
  QComboBox* cbOTLFScripts = nullptr;
  QComboBox* cbOTLFLanguages = nullptr;
  QComboBox* cbFeatures = nullptr;
  QSpinBox* seAlternates = nullptr;
  QDoubleSpinBox* sePreviewSize = nullptr;
  TPreviewTextBox* edPreviewText = nullptr;
  QToolButton* btnPreviewTexts = nullptr;
  QListWidget* clbFeatures = nullptr;
  QSplitter* SpTBXSplitter1 = nullptr;
  QLineEdit* edPreviewOutput = nullptr;
  QWidget* pbPreview = nullptr;
  QScrollBar* sbPreview = nullptr;
  QMenu* pmPreview = nullptr;
  QTimer* fTypingTimer = nullptr;

 private:
  class TPaintBox;
  friend class TPaintBox;
  void Changed();
  void FeatureChoiceChanged(int aIndex);
  void FeatureItemChanged(QListWidgetItem* aItem);
  void PaintBoxPaint(QPainter& aPainter);
  void PaintBoxMouseDown(const QPoint& aPos);
  void PaintBoxMouseMove(const QPoint& aPos);
  void PaintBoxWheel(int aDelta);
  QString FeatureHint(QListWidgetItem* aItem) const;
  void DrawEmpty();

  TOpenTypeFeatureTagRecList fFeatureTags;
  QImage fPicture;
  bool fInUpdatePreview = false;
  bool fDirty = true;
  bool fFilling = false;
  double fLastRunWidth = 0;
  int fShapeCount = 0;
  // Interpolated layers of the instances shown, alive as long as the run.
  std::vector<std::unique_ptr<TBaseLayer>> fInstanceLayers;
  std::vector<std::unique_ptr<TBaseLayer>> fOldInstanceLayers;
};

}  // namespace qm
