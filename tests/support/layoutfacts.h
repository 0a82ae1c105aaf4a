#pragma once
// What a picture of a window shows of its layout, as facts a test can
// compare exactly: the texts it shows, and the faults of its layouts (a
// widget a layout places that reaches outside its parent, covers another
// widget of the same layout, or is squeezed below the least size its layout
// allows it: a text cut off, a box too short for its value).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <utility>
#include <vector>

namespace qmtest {

namespace layoutfaults {

inline QString Name(const QWidget* aWidget) {
  const QString name = aWidget->objectName();
  return name.isEmpty() ? QString::fromLatin1(aWidget->metaObject()->className()) : name;
}

inline QString RectText(const QRect& aRect) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(aRect.x()).arg(aRect.y()).arg(aRect.width()).arg(aRect.height());
}

// The shown widgets aLayout and the layouts inside it place, with their items.
inline void Placed(QLayout* aLayout, const QWidget* aWindow, std::vector<std::pair<QWidget*, QLayoutItem*>>& aOut) {
  for (int i = 0; i < aLayout->count(); ++i) {
    QLayoutItem* item = aLayout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      if (widget->isVisibleTo(aWindow)) aOut.emplace_back(widget, item);
    } else if (QLayout* inner = item->layout()) {
      Placed(inner, aWindow, aOut);
    }
  }
}

// The child widgets a layout of the window may place: a scroll area's own
// bars and their frames are the area's business, only what its viewport
// shows counts.
inline QList<QWidget*> Children(QWidget* aParent) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(aParent)) return {area->viewport()};
  QList<QWidget*> children;
  for (QWidget* child : aParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) children << child;
  return children;
}

inline void Collect(QWidget* aParent, const QWidget* aWindow, QStringList& aFaults) {
  if (QLayout* layout = aParent->layout()) {
    std::vector<std::pair<QWidget*, QLayoutItem*>> placed;
    Placed(layout, aWindow, placed);
    for (size_t i = 0; i < placed.size(); ++i) {
      QWidget* widget = placed[i].first;
      const QRect box = widget->geometry();
      if (!aParent->rect().contains(box))
        aFaults << Name(widget) + QStringLiteral(" ") + RectText(box) + QStringLiteral(" outside ") + Name(aParent) +
                       QStringLiteral(" ") + RectText(aParent->rect());
      const QSize least = placed[i].second->minimumSize();
      if (box.width() < least.width() || box.height() < least.height())
        aFaults << Name(widget) + QStringLiteral(" %1x%2 below its least %3x%4")
                                      .arg(box.width())
                                      .arg(box.height())
                                      .arg(least.width())
                                      .arg(least.height());
      for (size_t j = i + 1; j < placed.size(); ++j)
        if (box.intersects(placed[j].first->geometry()))
          aFaults << Name(widget) + QStringLiteral(" covers ") + Name(placed[j].first);
    }
  }
  for (QWidget* child : Children(aParent))
    if (child->isVisibleTo(aWindow)) Collect(child, aWindow, aFaults);
}

}  // namespace layoutfaults

// One line per fault, in the order of the widget tree; empty for a window
// whose layouts place every shown widget in its room. The window is laid out
// first.
inline QStringList LayoutFaults(QWidget* aWindow) {
  aWindow->ensurePolished();
  if (QLayout* layout = aWindow->layout()) layout->activate();
  QCoreApplication::processEvents();
  QStringList faults;
  layoutfaults::Collect(aWindow, aWindow, faults);
  return faults;
}

// The texts the window shows, in the order of its widget tree: labels,
// buttons (a check box or radio button marked "[x]" when checked), the
// tabs of a tab bar on one line (the current one marked), group box
// titles, line edits, spin boxes and the current entries of combo boxes, each
// followed by " (off)" when it is disabled. Empty texts, hidden widgets
// and pages not shown are left out.
inline QStringList ShownTexts(QWidget* aWindow) {
  QStringList texts;
  const auto walk = [&texts, aWindow](const auto& aSelf, QWidget* aParent) -> void {
    for (QWidget* w : layoutfaults::Children(aParent)) {
      if (!w->isVisibleTo(aWindow)) continue;
      QString text;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
        if (button->isCheckable() && button->isChecked() && !text.isEmpty()) text = QStringLiteral("[x] ") + text;
      } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
          titles << (i == tabs->currentIndex() ? QStringLiteral("[x] ") : QString()) + tabs->tabText(i);
        text = titles.join(QStringLiteral(" | "));
      } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        text = group->title();
      } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's or spin box's own edit is read through its owner.
        if (!qobject_cast<QComboBox*>(aParent) && !qobject_cast<QAbstractSpinBox*>(aParent)) text = edit->text();
      } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        text = combo->currentText();
      } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        text = spin->text();
      }
      if (!text.isEmpty()) texts << text + (w->isEnabled() ? QString() : QStringLiteral(" (off)"));
      aSelf(aSelf, w);
    }
  };
  walk(walk, aWindow);
  return texts;
}

}  // namespace qmtest
