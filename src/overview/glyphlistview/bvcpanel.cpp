/*
 * Draws a panel from the outside inwards: outer bevel, border and inner bevel each shrink one
 * rectangle, and what remains is the face with its caption. The setters store a value and ask for
 * a repaint. Whether the face is painted also decides the widget attributes, which must change
 * together with that flag because Qt uses them to decide about erasing.
 */
#include "overview/glyphlistview/bvcpanel.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace qm {

TBvcPanel::TBvcPanel(QWidget* aParent) : QWidget(aParent), fColor(palette().color(QPalette::Window)) {
  UpdateAttributes();
}

void TBvcPanel::UpdateAttributes() {
  // Unpainted, the face is left to what lies beneath: no erasing first.
  setAutoFillBackground(false);
  // The two attributes are kept opposite. The first promises Qt that the panel covers its whole
  // area; the second tells it to fill in no background for a face that stays unpainted.
  setAttribute(Qt::WA_OpaquePaintEvent, fPaintThePanel);
  setAttribute(Qt::WA_NoSystemBackground, !fPaintThePanel);
}

void TBvcPanel::SetPaintThePanel(bool aValue) {
  if (fPaintThePanel == aValue) return;
  fPaintThePanel = aValue;
  UpdateAttributes();
  update();
}

void TBvcPanel::SetBevelOuter(TPanelBevel aValue) {
  fBevelOuter = aValue;
  update();
}

void TBvcPanel::SetBevelWidth(int aValue) {
  // A bevel is at least one pixel wide, so 0 becomes 1; to have none, the bevel kind is bvNone.
  // The border below may be 0.
  fBevelWidth = std::max(1, aValue);
  update();
}

void TBvcPanel::SetBorderWidth(int aValue) {
  fBorderWidth = std::max(0, aValue);
  update();
}

void TBvcPanel::SetColor(const QColor& aValue) {
  fColor = aValue;
  update();
}

void TBvcPanel::SetCaption(const QString& aValue) {
  fCaption = aValue;
  update();
}

QColor TBvcPanel::HighlightColor() const { return palette().color(QPalette::Light); }
QColor TBvcPanel::ShadowColor() const { return palette().color(QPalette::Dark); }

void TBvcPanel::Frame3D(QPainter& aPainter, QRect& aRect, TPanelBevel aBevel) const {
  const QColor topLeft = aBevel == TPanelBevel::bvLowered ? ShadowColor() : HighlightColor();
  const QColor bottomRight = aBevel == TPanelBevel::bvLowered ? HighlightColor() : ShadowColor();
  // Each pass draws a ring one pixel wide and moves aRect inside it, so the caller goes on with
  // the remaining area: width 2 turns 100 by 40 into 96 by 36. The loop ends early when nothing is
  // left.
  for (int i = 0; i < fBevelWidth && aRect.width() > 0 && aRect.height() > 0; ++i) {
    aPainter.fillRect(QRect(aRect.left(), aRect.top(), aRect.width(), 1), topLeft);
    aPainter.fillRect(QRect(aRect.left(), aRect.top(), 1, aRect.height()), topLeft);
    aPainter.fillRect(QRect(aRect.left(), aRect.bottom(), aRect.width(), 1), bottomRight);
    aPainter.fillRect(QRect(aRect.right(), aRect.top(), 1, aRect.height()), bottomRight);
    aRect.adjust(1, 1, -1, -1);
  }
}

void TBvcPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  if (fBevelOuter != TPanelBevel::bvNone) Frame3D(painter, r, fBevelOuter);
  for (int i = 0; i < fBorderWidth && r.width() > 0 && r.height() > 0; ++i) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), fColor);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), fColor);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), fColor);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), fColor);
    r.adjust(1, 1, -1, -1);
  }
  if (fBevelInner != TPanelBevel::bvNone) Frame3D(painter, r, fBevelInner);
  // The frame is already drawn; the face is left to the child that covers it.
  if (!fPaintThePanel) return;
  painter.fillRect(r, fColor);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const int lineHeight = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
  QRect text = r;
  // Centres a strip one line high: in a face 40 high with a line of 10, it starts 15 below the
  // top.
  text.setTop(r.top() + (r.height() - lineHeight) / 2);
  text.setHeight(lineHeight);
  Qt::Alignment align = (fAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
  if (layoutDirection() == Qt::RightToLeft) align = QStyle::visualAlignment(Qt::RightToLeft, align);
  painter.drawText(text, int(align) | Qt::TextExpandTabs, fCaption);
}

}  // namespace qm
