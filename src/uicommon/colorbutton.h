#pragma once
// The colour button of the panels and dialogs: a swatch of the active colour
// whose menu offers the default colour, a grid of common colours and the
// colour dialog. Colours are window colours (red in the low byte).
#include <QToolButton>

#include <functional>

#include "fontdata/utils.colors.h"

class QAction;
class QMenu;
class QWidgetAction;

namespace qm {

// The menu's grid of common colours, 8 by 5; a click chooses one.
class TColorPaletteItem : public QWidget {
  Q_OBJECT
 public:
  explicit TColorPaletteItem(QWidget* aParent = nullptr);
  static int ColorCount();
  static TColor ColorAt(int aIndex);
  // The cell of the colour, -1 when the grid has none.
  static int IndexOf(TColor aColor);
  TColor Color() const { return fColor; }
  void SetColor(TColor aColor);
  QRect CellRect(int aIndex) const;
  QSize sizeHint() const override;
  std::function<void(TColor)> OnColorClick;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

 private:
  TColor fColor = clBlack;
};

class TSpTBXColorButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TSpTBXColorButton(QWidget* aParent = nullptr);

  TColor ColorActive() const { return fColorActive; }
  // A new value checks "Default" exactly when it is the default colour,
  // moves the grid to it, repaints and tells OnChange.
  void SetColorActive(TColor aValue);
  TColor ColorDefault() const { return fColorDefault; }
  void SetColorDefault(TColor aValue);
  std::function<void()> OnChange;

  // The swatch's rectangle and the colour it is filled with (the active
  // colour, or blended with the button face while disabled).
  QRect SwatchRect() const;
  QColor SwatchColor() const;
  QSize sizeHint() const override;

  QMenu* pmColor = nullptr;
  QAction* btnColorDefault = nullptr;
  QWidgetAction* btnColorPalette = nullptr;
  TColorPaletteItem* ColorPalette = nullptr;
  QAction* btnColorMore = nullptr;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  void MoreColors();

  TColor fColorActive = clBlack;
  TColor fColorDefault = clBlack;
};

}  // namespace qm
