#include "uicommon/controlgroups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace qm {

namespace {

// Labels and bare frames (lines, shapes) only show something: they are not
// controls of their own and keep the state they were given.
bool IsPassive(const QWidget* aWidget) {
  if (qobject_cast<const QLabel*>(aWidget) != nullptr) return true;
  return aWidget->metaObject() == &QFrame::staticMetaObject;
}

void ApplyEnabled(QWidget* aControl, bool aEnabled) {
  aControl->setEnabled(aEnabled);
  if (auto* list = qobject_cast<QAbstractItemView*>(aControl)) {
    // The style's own colours, whatever the list had before.
    const QPalette style = QApplication::palette(list);
    const QColor back = style.color(QPalette::Active, aEnabled ? QPalette::Base : QPalette::Button);
    QPalette palette = list->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, QPalette::Base, back);
    list->setPalette(palette);
  }
  for (QObject* child : aControl->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow() || IsPassive(widget)) continue;
    ApplyEnabled(widget, aEnabled);
  }
}

}  // namespace

void SetControlsEnabled(QWidget* aControl, bool aEnabled) {
  if (aControl != nullptr) ApplyEnabled(aControl, aEnabled);
}

void SetCheckBoxesChecked(QWidget* aControl, bool aChecked) {
  if (aControl == nullptr) return;
  if (auto* box = qobject_cast<QCheckBox*>(aControl)) box->setChecked(aChecked);
  for (QObject* child : aControl->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
      SetCheckBoxesChecked(widget, aChecked);
}

}  // namespace qm
