/*
 * Keeps pictures of one pixel size in lists and binds those lists to Qt objects by dynamic
 * properties on the objects themselves, so there is no table of bindings to keep in step. Setting
 * a list or an index stores the property and then runs ApplyImage, which reads both back; the two
 * can be set in either order. The list is held as a bare address, so it has to outlive its
 * bindings. The two assigning routines at the end only rebind objects that already have a list and
 * leave the rest as they are.
 */
#include "foundation/gui/forms.imagelists.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

namespace qm {

namespace {

const char* const kListProperty = "qm_imageList";
const char* const kIndexProperty = "qm_imageIndex";
const char* const kTagProperty = "qm_tag";

// Actions of a container that name an image but have no list of their own
// show the container's list.
void ApplyToActions(const QList<QAction*>& aActions, const TImageList* aList) {
  for (QAction* action : aActions) {
    // An action with its own list was given its icon when that list was bound; the container's
    // list must not replace it.
    if (ImageListOf(action)) continue;
    const int index = ImageIndexOf(action);
    if (index >= 0) action->setIcon(aList->Icon(index));
  }
}

// Does nothing until a list is bound. A negative index leaves the present icon in place, whereas
// an index past the end of the list sets a null icon, because that is what Icon() answers. Tab
// bars and item views only get the icon size here; the icons of their tabs and items are not
// touched.
void ApplyImage(QObject* aTarget) {
  const TImageList* list = ImageListOf(aTarget);
  if (!list) return;
  const int index = ImageIndexOf(aTarget);
  const QSize size(list->Size(), list->Size());
  if (auto* button = qobject_cast<QAbstractButton*>(aTarget)) {
    button->setIconSize(size);
    if (index >= 0) button->setIcon(list->Icon(index));
  } else if (auto* action = qobject_cast<QAction*>(aTarget)) {
    if (index >= 0) action->setIcon(list->Icon(index));
  } else if (auto* toolbar = qobject_cast<QToolBar*>(aTarget)) {
    toolbar->setIconSize(size);
    ApplyToActions(toolbar->actions(), list);
  } else if (auto* menu = qobject_cast<QMenu*>(aTarget)) {
    ApplyToActions(menu->actions(), list);
  } else if (auto* menuBar = qobject_cast<QMenuBar*>(aTarget)) {
    ApplyToActions(menuBar->actions(), list);
  } else if (auto* tabs = qobject_cast<QTabBar*>(aTarget)) {
    tabs->setIconSize(size);
  } else if (auto* view = qobject_cast<QAbstractItemView*>(aTarget)) {
    view->setIconSize(size);
  } else if (auto* edit = qobject_cast<QLineEdit*>(aTarget)) {
    ApplyToActions(edit->actions(), list);
  }
}

// Menus are pop-up windows in Qt but belong to the window that owns them.
bool IsOtherWindow(const QObject* aObject, const QWidget* aWindow) {
  const auto* widget = qobject_cast<const QWidget*>(aObject);
  // An object that is not a widget, such as an action, fails the cast and counts as part of this
  // window.
  if (!widget || qobject_cast<const QMenu*>(widget)) return false;
  return widget->isWindow() && widget != aWindow;
}

// Rebinds the descendants of aParent, not aParent itself. aWindow stays the same through the
// recursion, so each widget is compared with the window the walk began in.
void AssignImageListsRec(QObject* aParent, const QWidget* aWindow, const TImageList* aFirst,
                         const TImageList* aSecond) {
  for (QObject* child : aParent->children()) {
    if (IsOtherWindow(child, aWindow)) continue;
    if (ImageListOf(child)) {
      const bool menuBar = qobject_cast<QMenuBar*>(child) != nullptr;
      if (qobject_cast<QToolBar*>(child) || menuBar)
        SetImageList(child, menuBar || ControlTag(child) == 1 ? aFirst : aSecond);
      else
        SetImageList(child, aFirst);
    }
    // Goes down even when the child has no list, because a bound object may sit inside an unbound
    // container.
    AssignImageListsRec(child, aWindow, aFirst, aSecond);
  }
}

void EnableSubItems(const QList<QAction*>& aActions) {
  for (QAction* action : aActions) {
    action->setEnabled(true);
    // A plain action has no menu, which ends the recursion on that branch.
    if (QMenu* menu = action->menu()) EnableSubItems(menu->actions());
  }
}

}  // namespace

// ---- TImageList --------------------------------------------------------------

TImageList::TImageList(QString aName, int aSize) : fName(std::move(aName)), fSize(aSize) {}

// Images take indexes in the order they are added, from 0. A picture of another shape is
// stretched: 32 x 16 added to a list of size 16 is kept as 16 x 16.
int TImageList::Add(const QPixmap& aImage) {
  QPixmap image = aImage;
  if (!image.isNull() && (image.width() != fSize || image.height() != fSize))
    image = image.scaled(fSize, fSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A null image is stored as well, so it uses up an index and the images after it keep the places
  // their callers count on.
  fImages.push_back(image);
  return Count() - 1;
}

QPixmap TImageList::Pixmap(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return QPixmap();
  return fImages[static_cast<size_t>(aIndex)];
}

// Builds the icon from this list's picture first and then from the same index in each family list.
// The range is checked against this list alone; a family list that is shorter answers a null
// pixmap, which the lambda skips.
QIcon TImageList::Icon(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return QIcon();
  QIcon icon;
  auto add = [&icon](const QPixmap& p) {
    if (p.isNull()) return;
    icon.addPixmap(p, QIcon::Normal);
    // Each size brings its own disabled picture, so a disabled control does not have to scale one
    // from another size.
    icon.addPixmap(DisabledImage(p), QIcon::Disabled);
  };
  add(Pixmap(aIndex));
  for (const TImageList* other : fFamily)
    if (other != this) add(other->Pixmap(aIndex));
  return icon;
}

void TImageList::LinkFamily(const std::vector<TImageList*>& aLists) {
  for (TImageList* list : aLists) {
    // Linking again replaces the earlier family. With lists of 16, 24 and 32, the 16 list ends up
    // holding 24 and 32. The links are plain pointers that Icon() follows, so linked lists must
    // live as long as any of them is asked for icons.
    list->fFamily.clear();
    for (TImageList* other : aLists)
      if (other != list) list->fFamily.push_back(other);
  }
}

QPixmap TImageList::DisabledImage(const QPixmap& aImage) {
  // ARGB32 keeps colour and alpha apart, not premultiplied, so the grey comes from the full colour
  // and the alpha can be halved on its own.
  QImage image = aImage.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(line[x]);
      // Opaque pure red (255, 0, 0) becomes grey 87 with alpha 127; a fully transparent pixel
      // stays transparent.
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
    }
  }
  return QPixmap::fromImage(image);
}

// ---- bindings ------------------------------------------------------------------

void SetImageList(QObject* aTarget, const TImageList* aList) {
  if (!aTarget) return;
  // The address is stored as an integer and nothing is owned. A null list is stored as 0, which
  // ImageListOf reads back as no list; the icon last shown then stays.
  aTarget->setProperty(kListProperty, QVariant::fromValue(reinterpret_cast<quintptr>(aList)));
  ApplyImage(aTarget);
}

const TImageList* ImageListOf(const QObject* aTarget) {
  if (!aTarget) return nullptr;
  const QVariant v = aTarget->property(kListProperty);
  return v.isValid() ? reinterpret_cast<const TImageList*>(v.value<quintptr>()) : nullptr;
}

void SetImageIndex(QObject* aTarget, int aIndex) {
  if (!aTarget) return;
  aTarget->setProperty(kIndexProperty, aIndex);
  ApplyImage(aTarget);
  // An action without a list of its own shows the list of the bars and menus it sits in.
  if (auto* action = qobject_cast<QAction*>(aTarget); action && !ImageListOf(action) && aIndex >= 0)
    for (QObject* container : action->associatedObjects())
      if (const TImageList* list = ImageListOf(container)) {
        action->setIcon(list->Icon(aIndex));
        // The first container that has a list decides; later ones are not asked.
        break;
      }
}

int ImageIndexOf(const QObject* aTarget) {
  if (!aTarget) return -1;
  const QVariant v = aTarget->property(kIndexProperty);
  // An unset property must not go through toInt, which would give 0, the index of a real image.
  return v.isValid() ? v.toInt() : -1;
}

void SetControlTag(QObject* aTarget, int aTag) {
  if (aTarget) aTarget->setProperty(kTagProperty, aTag);
}

int ControlTag(const QObject* aTarget) {
  if (!aTarget) return 0;
  const QVariant v = aTarget->property(kTagProperty);
  return v.isValid() ? v.toInt() : 0;
}

// ---- routines over windows ------------------------------------------------------

void AssignButtonImages(QWidget* aForm, const TImageList* aImages) {
  if (!aForm) return;
  // The search is recursive and, unlike AssignFormImageLists, does not stop at child widgets that
  // are windows of their own.
  for (QAbstractButton* button : aForm->findChildren<QAbstractButton*>())
    if (ImageListOf(button)) SetImageList(button, aImages);
}

void AssignFormImageLists(QWidget* aControl, const TImageList* aFirst, const TImageList* aSecond) {
  if (!aControl) return;
  // The window is taken from the control, so the walk may start at a nested panel and still tell
  // its own window from others.
  AssignImageListsRec(aControl, aControl->window(), aFirst, aSecond);
}

void EnableToolbarItems(QWidget* aMainForm) {
  if (!aMainForm) return;
  for (QToolBar* toolbar : aMainForm->findChildren<QToolBar*>()) EnableSubItems(toolbar->actions());
}

}  // namespace qm
