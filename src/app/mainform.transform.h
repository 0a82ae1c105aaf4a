#pragma once
// The Transform panel: the position, size, scale, rotation and skew of the
// glyph window's selection, measured from the working point the nine
// position buttons choose. A box is applied when it is committed (focus out
// or Enter), as one change to the selection.
#include <QWidget>

#include "fontdata/fontdata.geometry.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace qm {

class TFrameGlyph;

// What the panel measures and changes: the glyph window's selection.
class ITransformTarget {
 public:
  virtual ~ITransformTarget() = default;
  // Not Valid without a selection.
  virtual TSelectionMetrics CalcSelectionMetrics(TWorkingPoint aPoint) = 0;
  // The working point of aReference moves to (aX, aY).
  virtual void ApplyPosition(const TSelectionMetrics& aReference, double aX, double aY) = 0;
  // Factors about the working point.
  virtual void ApplyScale(const TSelectionMetrics& aReference, double aScaleX, double aScaleY) = 0;
  // By aRadians (counter-clockwise) about the working point.
  virtual void ApplyRotation(const TSelectionMetrics& aReference, double aRadians) = 0;
  virtual void ApplySkew(const TSelectionMetrics& aReference, double aRadians) = 0;
};

// A glyph window's selection: its selected picture when it has one, else
// its outline selection, each change one step of the controller.
class TGlyphWindowTransformTarget : public ITransformTarget {
 public:
  explicit TGlyphWindowTransformTarget(TFrameGlyph& aFrame) : fFrame(aFrame) {}
  TSelectionMetrics CalcSelectionMetrics(TWorkingPoint aPoint) override;
  void ApplyPosition(const TSelectionMetrics& aReference, double aX, double aY) override;
  void ApplyScale(const TSelectionMetrics& aReference, double aScaleX, double aScaleY) override;
  void ApplyRotation(const TSelectionMetrics& aReference, double aRadians) override;
  void ApplySkew(const TSelectionMetrics& aReference, double aRadians) override;

 private:
  TFrameGlyph& fFrame;
};

// A number with at most two decimals, without trailing zeros ("12.5", "100").
QString FormatTwoDecimals(double aValue);
// A box's number: either decimal separator, a trailing "%" or "°" and blanks
// ignored; false when it is none.
bool ReadBoxNumber(const QString& aText, double& aValue);

class TTransformPanel : public QWidget {
 public:
  explicit TTransformPanel(QWidget* aParent = nullptr);

  // The working point of the checked position button (wpCenter with none).
  TWorkingPoint GetWorkingPoint() const;
  // Checks the button of aPoint (the middle one for a point no button has).
  void SetWorkingPoint(TWorkingPoint aPoint);
  // Refills the boxes from the target's selection (none: all disabled).
  void UpdateTransformPanel(ITransformTarget* aTarget);
  const TSelectionMetrics& SelectionMetrics() const { return fSelectionMetrics; }
  // Whether aControl is one of the boxes that apply.
  bool IsTransformBox(const QWidget* aControl) const;
  // Applies the box aControl to the target, against the metrics shown.
  // A box that cannot be read shows the message, shows its value again and
  // changes nothing; false then.
  bool ApplyBox(const QWidget* aControl, ITransformTarget& aTarget);
  // A position button was clicked (the main window refills the panel).
  std::function<void()> OnWorkingPointChanged;

  QLineEdit* edTransformPosX;
  QLineEdit* edTransformPosY;
  QLineEdit* edTransformSizeH;
  QLineEdit* edTransformSizeV;
  QLineEdit* edTransformScaleH;
  QLineEdit* edTransformScaleV;
  QLineEdit* edTransformRotate;
  QLineEdit* edTransformSkewH;
  QCheckBox* cbTransformLockAspectRatio;
  QWidget* pnlPositionCorners;
  QRadioButton* rbPosition[9];

 private:
  void ShowMetrics();
  void Couple(QLineEdit* aChanged);
  // A position box: empty gives the value shown last.
  bool ReadPosition(QLineEdit* aBox, double aShown, double& aValue);
  bool ReadNumber(QLineEdit* aBox, double& aValue);
  void Refuse(QLineEdit* aBox, const QString& aWhy);

  TSelectionMetrics fSelectionMetrics;
  bool fUpdatingUI = false;
};

}  // namespace qm
