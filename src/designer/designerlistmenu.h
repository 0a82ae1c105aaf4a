#pragma once
// The one context menu of the designer's item lists. A right click first
// selects the item under the pointer (below the last item: none); the menu's
// entries then take caption, picture, enabled state and command from the
// actions of the list that opened it. The bindings go by the list's object
// name and find the actions by theirs among the window's children, so a page
// only names its list and actions and attaches the list.
//
// Also the picking step of the chained context page: one glyph or class.
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <map>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

namespace qm {

class TFontContainer;
class TGlyphClass;
class TOpenTypeFeatureSet;

// The object names of the actions bound to a list's entries; empty: no entry.
struct TListMenuBinding {
  const char* SelectItem = "";
  const char* CodeEditor = "";
  const char* AddItem = "";
  const char* DeleteItem = "";
  const char* MoveItemUp = "";
  const char* MoveItemDown = "";
};

// The bindings of the list of that object name; all empty for any other list.
TListMenuBinding ListMenuBindingOf(const QString& aListName);

class TDesignerListMenu : public QObject {
  Q_OBJECT
 public:
  // The actions are looked up among aHost's descendants.
  explicit TDesignerListMenu(QWidget* aHost);

  // Right click selection and the menu. (The kerning pages' lists take
  // their Delete and Insert keys themselves.)
  // aClick runs after a right click as a left click's handler would; without
  // it the list's clicked signal goes out for the item hit.
  void AttachList(QAbstractItemView* aList, std::function<void()> aClick = {});
  // Attaches every not yet attached item list below aRoot that the pages
  // name (the table's lists, lbRevChainedBackTrack, lbRevChainedLookahead,
  // lbSubSingle).
  void AttachNamedLists(QWidget* aRoot);
  // Binds the entries for aList (the menu's opening step).
  void Bind(QWidget* aList);
  // Binds and opens the menu at aGlobal.
  void Popup(QWidget* aList, const QPoint& aGlobal);
  // The action an entry is bound to, nil when none.
  QAction* BoundAction(QAction* aEntry) const;
  QWidget* Host() const { return fHost; }

  QMenu* pmContext = nullptr;
  QAction* miSelectItem = nullptr;
  QAction* miCodeEditor = nullptr;
  QAction* miAddItem = nullptr;
  QAction* miDeleteItem = nullptr;
  QAction* miMoveItemUp = nullptr;
  QAction* miMoveItemDown = nullptr;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  QAction* HostAction(const char* aName) const;
  void BindEntry(QAction* aEntry, QAction* aAction);
  QWidget* fHost;
  std::map<const QObject*, std::function<void()>> fClicks;
};

// The mouse-down step of every page list: on the right button, the item
// under aPos becomes current, or none when aPos lies below the last item.
// Answers whether the sender was a list and the button the right one.
bool DoListRightClickSelect(QObject* aSender, Qt::MouseButton aButton, const QPoint& aPos);

// Asks for one glyph or class, aClass preselected. On OK aClass is the
// chosen class, or the one-glyph class of the chosen glyph (made once, found
// again on the next pick); false when cancelled, aClass then nil.
bool SelectGlyphOrClass(QWidget* aOwner, TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                        TGlyphClass*& aClass, bool aAllowClass0);

}  // namespace qm
