#pragma once
// The design-space slider box: one row per used axis with a slider and a
// number box. It shows a location and reports each change the user makes,
// once, as the coordinates of every used axis; filling the rows reports
// nothing. Below the axes, a smart part does the same for a smart
// component's axes. The wheel over the box scrolls it and moves no value.
#include <QScrollArea>

#include "fontdata/fontdata.types.h"

#include <functional>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QSlider;
class QWheelEvent;

namespace qm {

class TVarCoordinates;
class TSmartAxes;
class TVarTuple;
class TVariationAxes;
class TVariationBox;

class TVariationPanel : public QWidget {
 public:
  explicit TVariationPanel(TVariationBox& aBox, QWidget* aParent);
  static constexpr int kHeight = 52;

  void Fill(const QString& aName, double aMinimum, double aDefault, double aMaximum, double aValue);
  // Steps of the slider per unit of value: 1, 10, 100 or 1000.
  int Factor() const { return fFactor; }
  double Value() const;
  QLabel& Label() const { return *fLabel; }
  QSlider& Trackbar() const { return *fTrackbar; }
  QDoubleSpinBox& Edit() const { return *fEdit; }
  std::function<void()> OnValueChanged;

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void Layout();
  void EditChanged();
  void TrackbarChanged(int aPosition);

  TVariationBox& fVariationBox;
  QLabel* fLabel = nullptr;
  QSlider* fTrackbar = nullptr;
  QDoubleSpinBox* fEdit = nullptr;
  int fPosition = 0;
  int fFactor = 1;
};

class TVariationBox : public QScrollArea {
 public:
  explicit TVariationBox(QWidget* aParent = nullptr);

  // The normalised location in the axes' design space (extrapolated).
  void SetData(const TVarTuple& aTuple, const TVariationAxes* aVariationAxes);
  void SetCoordinates(const TVarCoordinates& aCoordinates, const TVariationAxes* aVariationAxes);
  void HideData();
  // A smart component's location on its glyph's smart axes, one row each.
  void SetSmartData(const TSmartAxes& aSmartAxes, const TVarCoordinates& aCoordinates);
  void HideSmartData();
  TUpdateStatus UpdateStatus() const { return fUpdateStatus; }
  void SetUpdateStatus(TUpdateStatus aStatus) { fUpdateStatus = aStatus; }

  // Rows by the axis's location index; rows beyond the used axes are hidden.
  const std::vector<TVariationPanel*>& Rows() const { return fVariationPanels; }
  QWidget& MainPanel() const { return *fMainPanel; }
  const std::vector<TVariationPanel*>& SmartRows() const { return fSmartPanels; }
  QWidget& SmartPanel() const { return *fSmartPanel; }

  // The box, then the coordinates of every used axis by location index.
  std::function<void(TVariationBox&, const TVarCoordinates&)> OnCoordinatesChanged;
  // The box, then one coordinate per smart axis shown.
  std::function<void(TVariationBox&, const TVarCoordinates&)> OnSmartCoordinatesChanged;

  // The rows shown, main and smart, one under the other.
  int ContentHeight() const;
  // Tall enough for every row shown (at least one).
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  // The wheel anywhere over the box scrolls it, by the wheel's delta in
  // pixels; over a slider or a number box it moves no value.
  void wheelEvent(QWheelEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void CoordinatesChanged();
  void SmartCoordinatesChanged();
  // The row at aIndex of aRows, made when missing.
  TVariationPanel& Row(std::vector<TVariationPanel*>& aRows, QWidget* aParent, size_t aIndex,
                       void (TVariationBox::*aChanged)());
  void AlignMainPanel();
  void ScrollByWheel(QWheelEvent& aEvent);

  QWidget* fContent = nullptr;
  QWidget* fMainPanel = nullptr;
  QWidget* fSmartPanel = nullptr;
  std::vector<TVariationPanel*> fVariationPanels;
  std::vector<TVariationPanel*> fSmartPanels;
  int fSmartCount = 0;
  const TVariationAxes* fVariationAxes = nullptr;
  TUpdateStatus fUpdateStatus = TUpdateStatus::usIdle;
};

}  // namespace qm
