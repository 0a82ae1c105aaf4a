#pragma once
// Image lists and the routines that hand them to image-bearing controls.
// A control, action or menu "has" an image list when one was bound to it with
// SetImageList; it names its image by index (SetImageIndex). Binding a list
// refreshes the icon and the icon size, so swapping lists for a new screen
// scale is one walk over a window.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <vector>

class QObject;
class QWidget;

namespace qm {

// The same images at one pixel size. Lists that hold the same images at other
// sizes can be linked as a family: icons taken from a list then carry every
// size, and each view picks the one that fits.
class TImageList {
 public:
  TImageList(QString aName, int aSize);

  const QString& Name() const { return fName; }
  int Size() const { return fSize; }
  int Count() const { return static_cast<int>(fImages.size()); }

  // Adds an image, scaled to the list's size when it has another; answers its index.
  int Add(const QPixmap& aImage);
  void Clear() { fImages.clear(); }
  // A null pixmap when the index is outside the list.
  QPixmap Pixmap(int aIndex) const;
  // The image as normal and as disabled (blended and grey) icon, with the
  // family's sizes added; a null icon when the index is outside the list.
  QIcon Icon(int aIndex) const;

  // Links lists that hold the same images at other sizes.
  static void LinkFamily(const std::vector<TImageList*>& aLists);

  // The disabled form of an image: grey, half transparent.
  static QPixmap DisabledImage(const QPixmap& aImage);

 private:
  QString fName;
  int fSize;
  std::vector<QPixmap> fImages;
  std::vector<const TImageList*> fFamily;
};

// Binding of image lists and indexes to controls (buttons, tool bars, menus,
// actions, tab bars, item views, line edits).
void SetImageList(QObject* aTarget, const TImageList* aList);
const TImageList* ImageListOf(const QObject* aTarget);
void SetImageIndex(QObject* aTarget, int aIndex);
// -1 when none was set.
int ImageIndexOf(const QObject* aTarget);
// A tool bar with tag 1 takes the menu-size list (AssignFormImageLists).
void SetControlTag(QObject* aTarget, int aTag);
int ControlTag(const QObject* aTarget);

// Every button below the form that already has an image list gets the new one.
void AssignButtonImages(QWidget* aForm, const TImageList* aImages);
// Walks the objects below a control within its window: menus, actions,
// buttons, tab bars, item views and line edits that already have a list get
// the first list; tool bars get the first list when they are a menu bar or
// carry tag 1, else the second. Widgets that are windows of their own
// (other than menus) are skipped with everything below them.
void AssignFormImageLists(QWidget* aControl, const TImageList* aFirst, const TImageList* aSecond);
// Enables every action of every tool bar below the main form, sub-menus included.
void EnableToolbarItems(QWidget* aMainForm);

}  // namespace qm
