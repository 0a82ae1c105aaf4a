/*
 * Presents the glyph grid to assistive tools as a list with one item per cell. The installed
 * factory makes a list interface for a grid, and that creates cell interfaces on demand and
 * remembers them by index. A cell stores no text or state of its own but asks the grid at each
 * call, so it follows changes of selection, focus and scrolling.
 */
#include "overview/glyphlistview/glyphlistview.accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <cmath>

#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

namespace {

class TGlyphCellAccessible : public QAccessibleInterface {
 public:
  TGlyphCellAccessible(TGlyphListView* aGrid, QAccessibleInterface* aParent, int aIndex)
      : fGrid(aGrid), fParent(aParent), fIndex(aIndex) {}
  // The grid pointer turns null when the grid is destroyed, and the index can fall behind the end
  // when the list gets shorter; either makes the cell invalid.
  bool isValid() const override { return fGrid && fIndex < fGrid->ItemCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return fParent->window(); }
  QAccessibleInterface* parent() const override { return fParent; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text aText) const override {
    return fGrid && (aText == QAccessible::Name || aText == QAccessible::Description) ? fGrid->AccessibleText(fIndex)
                                                                                      : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!fGrid) return {};
    const QRect r = fGrid->ItemRect(fIndex);
    const double ratio = fGrid->DevicePixelRatio();
    // The grid measures in device pixels, while Qt expects logical screen coordinates. With a
    // ratio of 2, a cell at y 300 scrolled by 100 lies at 100, and a width of 75 becomes 38. Sizes
    // are rounded up so that no edge is cut off.
    const QPoint topLeft = fGrid->viewport()->mapToGlobal(
        QPoint(int(std::floor(r.x() / ratio)), int(std::floor((r.y() - fGrid->ScrollOffset()) / ratio))));
    return QRect(topLeft, QSize(int(std::ceil(r.width() / ratio)), int(std::ceil(r.height() / ratio))));
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    if (fGrid) {
      s.selected = fGrid->IsSelected(fIndex);
      s.focused = fGrid->FocusedItem() == fIndex;
      s.invisible = !fGrid->IsItemInView(fIndex, true);
    }
    return s;
  }

 private:
  QPointer<TGlyphListView> fGrid;
  QAccessibleInterface* fParent;
  int fIndex;
};

class TGlyphListViewAccessible : public QAccessibleWidget {
 public:
  explicit TGlyphListViewAccessible(TGlyphListView* aGrid) : QAccessibleWidget(aGrid, QAccessible::List) {}
  ~TGlyphListViewAccessible() override {
    // The cells have no QObject whose end would remove them, so the list takes its registered
    // children away itself.
    for (QAccessible::Id id : std::as_const(fChildren)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return Grid()->ItemCount(); }
  QAccessibleInterface* child(int aIndex) const override {
    if (aIndex < 0 || aIndex >= Grid()->ItemCount()) return nullptr;
    // A cell is created once per index and then found by its id, so repeated calls return the same
    // interface.
    if (auto it = fChildren.constFind(aIndex); it != fChildren.constEnd())
      return QAccessible::accessibleInterface(*it);
    auto* cell = new TGlyphCellAccessible(Grid(), const_cast<TGlyphListViewAccessible*>(this), aIndex);
    fChildren.insert(aIndex, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  // Searches only cells that child has already created; any other interface gives -1.
  int indexOfChild(const QAccessibleInterface* aChild) const override {
    for (auto it = fChildren.constBegin(); it != fChildren.constEnd(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == aChild) return it.key();
    return -1;
  }

 private:
  TGlyphListView* Grid() const { return static_cast<TGlyphListView*>(widget()); }
  mutable QHash<int, QAccessible::Id> fChildren;
};

QAccessibleInterface* Factory(const QString& aClassName, QObject* aObject) {
  Q_UNUSED(aClassName);
  // The cast decides, not the class name, so derived grids match too. Returning nullptr leaves
  // other objects to other factories.
  if (auto* grid = dynamic_cast<TGlyphListView*>(aObject)) return new TGlyphListViewAccessible(grid);
  return nullptr;
}

}  // namespace

void InstallGlyphListViewAccessibility() {
  // A static local is initialised once, so repeated calls install the factory only the first time.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace qm
