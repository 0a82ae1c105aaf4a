#pragma once
// A panel that can leave its face unpainted: bevels and border are drawn,
// the face and caption only with PaintThePanel, so a child that paints
// everything itself (the glyph canvas) is never erased first.
#include <QColor>
#include <QWidget>

namespace qm {

enum class TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised };

class TBvcPanel : public QWidget {
 public:
  explicit TBvcPanel(QWidget* aParent = nullptr);

  bool PaintThePanel() const { return fPaintThePanel; }
  void SetPaintThePanel(bool aValue);
  TPanelBevel BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TPanelBevel aValue);
  TPanelBevel BevelInner() const { return fBevelInner; }
  int BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(int aValue);
  int BorderWidth() const { return fBorderWidth; }
  void SetBorderWidth(int aValue);
  QColor Color() const { return fColor; }
  void SetColor(const QColor& aValue);
  QString Caption() const { return fCaption; }
  void SetCaption(const QString& aValue);
  Qt::Alignment Alignment() const { return fAlignment; }

  // Frame colours: the palette's light and dark roles.
  QColor HighlightColor() const;
  QColor ShadowColor() const;

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  void UpdateAttributes();
  void Frame3D(class QPainter& aPainter, QRect& aRect, TPanelBevel aBevel) const;

  bool fPaintThePanel = false;
  TPanelBevel fBevelOuter = TPanelBevel::bvRaised;
  TPanelBevel fBevelInner = TPanelBevel::bvNone;
  int fBevelWidth = 1;
  int fBorderWidth = 0;
  QColor fColor;
  QString fCaption;
  Qt::Alignment fAlignment = Qt::AlignHCenter;
};

}  // namespace qm
