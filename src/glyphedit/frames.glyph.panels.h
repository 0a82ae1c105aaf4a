#pragma once
// The context panel at the bottom centre of the glyph canvas: the properties
// of a path decoration, an anchor, a smart component (a slider and a number
// box per axis) or the stroke attributes of the selected paths, editable in
// place. Slider and stroke edits are previews until committed; the commit
// makes one undo step from the state before the edit to the new one.
#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "overlap/strokeexpand.types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace qm {

class TCompositeMember;
class TControllerGlyph;
class TGlyphContainer;

// What the panel asks of the window it sits in.
class IContextInfoActions {
 public:
  virtual ~IContextInfoActions() = default;
  virtual void UpdateDecorationScale(double aScaleX, double aScaleY) = 0;
  // 0 outside, 1 inside, 2 middle, 4 none.
  virtual void UpdateDecorationOptions(int32_t aAlignment) = 0;
  virtual void UpdateDecorationFit(bool aFit) = 0;
  virtual void ChangePathDecorationGlyph() = 0;
  virtual void GoToPathDecorationSourceAt(int32_t aContourIndex, int32_t aNodeIndex) = 0;
  virtual void RemovePathDecoration() = 0;
  virtual void UpdateAnchorPosition(int32_t aX, int32_t aY) = 0;
  virtual void PreviewSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates) = 0;
  virtual void CommitSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aOriginal,
                                      const TVarCoordinates& aNew) = 0;
  virtual void PreviewStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aAttrs) = 0;
  virtual void CommitStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aOriginal,
                                 const std::vector<TStrokeAttrs>& aNew) = 0;
  // The stroke attributes of the active layer's element, false outside it.
  virtual bool ElementStrokeAttrs(int32_t aElementIndex, TStrokeAttrs& aAttrs) = 0;
  // The glyph a preview changes; null without one.
  virtual TGlyphContainer* PreviewGlyph() = 0;
  // Whether aGlyph is still a glyph of the font.
  virtual bool GlyphAlive(TGlyphContainer* aGlyph) = 0;
};

// 1, 10, 100 or 1000: the first giving at least 256 slider steps over the
// axis, 1000 at most.
double SmartSliderFactor(double aMinimum, double aMaximum);

class TContextInfoPanel : public QFrame {
 public:
  TContextInfoPanel(IContextInfoActions& aActions, QWidget* aPaintBox);
  ~TContextInfoPanel() override;

  // 0 hides the panel after committing pending slider and stroke changes.
  void ShowContextInfoPanel(int32_t aKind);
  // Commits a pending slider change only.
  void HideContextInfoPanel();
  void ShowDecorationInfo(const QString& aName, TPathDecorationType aType, double aScaleX, double aScaleY,
                          int32_t aOptions, int32_t aContourIndex, int32_t aNodeIndex);
  void ShowAnchorInfo(const QString& aClassName, bool aMark, int32_t aX, int32_t aY);
  // One row per smart axis of the glyph the member refers to.
  void ShowSmartComponentInfo(const TCompositeMember& aMember, int32_t aElementIndex);
  void ShowStrokeInfo(const std::vector<int32_t>& aIndices);
  // The window goes to another glyph: what is pending becomes its step.
  void CommitPendingPreviews() {
    CommitSmartDrag();
    CommitPanelStroke();
  }
  // Where nothing can be committed (the window closes, Esc in a drag): the
  // layer goes back to the state before the preview.
  void CancelPendingPreviews();
  // The canvas was resized: the panel stays at the bottom centre.
  void Recenter();

  int32_t Kind() const { return fKind; }
  bool SmartDragging() const { return fSmartDragging; }
  bool StrokeDragging() const { return fStrokeDragging; }
  int32_t SmartRowCount() const { return fSmartSliderCount; }
  QSlider* SmartSlider(int32_t aRow) const;
  QDoubleSpinBox* SmartEdit(int32_t aRow) const;
  QLabel* SmartLabel(int32_t aRow) const;
  double SmartFactor(int32_t aRow) const;
  const std::vector<TStrokeAttrs>& StrokeOriginalAttrs() const { return fStrokeOriginalAttrs; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  struct TSmartSliderInfo {
    QLabel* SliderLabel = nullptr;
    QSlider* Trackbar = nullptr;
    QDoubleSpinBox* Edit = nullptr;
    double Factor = 1;
    double Default = 0;
  };
  void BuildDecorationPanel();
  void BuildAnchorPanel();
  void BuildStrokePanel();
  void PlacePanel(int32_t aWidth, int32_t aHeight);
  void DecoScaleChanged();
  void DecoAlignClicked(int32_t aAlignment);
  void AnchorEditDone();
  void EnsureSmartSlider(int32_t aIndex);
  void SetSmartSlider(int32_t aIndex, const QString& aName, double aMin, double aDefault, double aMax, double aValue);
  void SmartSliderChanged(int32_t aRow, bool aFromSlider);
  TVarCoordinates CollectSmartCoordinates() const;
  void CommitSmartDrag();
  std::vector<TStrokeAttrs> BuildPanelStrokeAttrs() const;
  void EnableStrokeControls();
  void PreviewPanelStroke();
  void CommitPanelStroke();
  void StrokeBoxEdited(QLineEdit* aBox);
  void StrokeListChosen(QComboBox* aList);
  void StrokeFillClicked();
  void StrokedClicked();

  IContextInfoActions& fActions;
  QWidget* fPaintBox;
  int32_t fKind = 0;
  bool fUpdatingContextInfo = false;
  // decoration
  QFrame* pnlInfoDecoration = nullptr;
  QLabel* lblDecoName = nullptr;
  QPushButton* btnDecoChange = nullptr;
  QLabel* lblDecoScale = nullptr;
  QSpinBox* seDecoScaleX = nullptr;
  QSpinBox* seDecoScaleY = nullptr;
  QToolButton* btnDecoAlignOut = nullptr;
  QToolButton* btnDecoAlignIn = nullptr;
  QToolButton* btnDecoAlignMid = nullptr;
  QToolButton* btnDecoAlignNone = nullptr;
  QPushButton* btnDecoSource = nullptr;
  QPushButton* btnDecoRemove = nullptr;
  QCheckBox* cbDecoFit = nullptr;
  int32_t fContextDecoContourIndex = -1;
  int32_t fContextDecoNodeIndex = -1;
  // anchor
  QFrame* pnlInfoAnchor = nullptr;
  QLabel* lblAnchorName = nullptr;
  QLabel* lblAnchorType = nullptr;
  QSpinBox* seAnchorX = nullptr;
  QSpinBox* seAnchorY = nullptr;
  bool fAnchorInfoValid = false;
  QString fAnchorInfoClassName;
  bool fAnchorInfoMark = false;
  int32_t fAnchorInfoX = 0, fAnchorInfoY = 0;
  // smart component
  QFrame* pnlInfoSmart = nullptr;
  QLabel* lblSmartName = nullptr;
  std::vector<TSmartSliderInfo> fSmartSliders;
  int32_t fSmartSliderCount = 0;
  int32_t fSmartAxisCount = 0;
  int32_t fSmartElementIndex = -1;
  TVarCoordinates fSmartOriginalCoordinates;
  bool fSmartDragging = false;
  TGlyphContainer* fSmartGlyph = nullptr;
  // stroke
  QFrame* pnlInfoStroke = nullptr;
  QCheckBox* chkStroked = nullptr;
  QLineEdit* edStrokeWidth = nullptr;
  QLineEdit* edStrokeHeight = nullptr;
  QCheckBox* chkStrokeFill = nullptr;
  QComboBox* cbStrokePos = nullptr;
  QComboBox* cbStrokeCapStart = nullptr;
  QComboBox* cbStrokeCapEnd = nullptr;
  std::vector<QWidget*> fStrokeDependents;
  std::vector<int32_t> fStrokeElementIndices;
  std::vector<TStrokeAttrs> fStrokeOriginalAttrs;
  bool fStrokeDragging = false;
  TGlyphContainer* fStrokeGlyph = nullptr;
};

}  // namespace qm
