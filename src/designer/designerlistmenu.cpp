/*
 * Gives the designer's item lists one shared context menu whose entries stand in for whichever
 * actions belong to the list that opened it. A right press passes through the event filter, which
 * moves the selection and then runs the list's click handler or emits its clicked signal. The
 * later menu request goes to Popup, which rebinds the entries and shows the menu, so they start
 * from the state the new selection left behind. Choosing an entry triggers the bound action, and
 * while the binding lasts the entry follows that action's changes.
 */
#include "designer/designerlistmenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <array>
#include <utility>

#include "designer/kerningnewfrms.h"
#include "designer/kernlistboxview.h"

namespace qm {

namespace {

struct TNamedBinding {
  const char* List;
  TListMenuBinding Binding;
};

// The strings follow the member order of TListMenuBinding, so a name in the wrong position lands
// on the wrong entry. Keep the array size equal to the number of rows: a surplus element would
// have a null List, which compares equal to the empty object name of an unnamed view.
const std::array<TNamedBinding, 12> kBindings = {{
    {"lbChainBack",
     {"acBacktrackClassEdit", "", "acBacktrackAdd", "acBacktrackDelete", "acBacktrackMoveUp", "acBacktrackMoveDown"}},
    {"lbChainBackExcl", {"", "", "acBackTrackExclAdd", "acBackTrackExclDel", "", ""}},
    {"lbChainInput", {"acInputClassEdit", "", "acInputAdd", "acInputDelete", "acInputMoveUp", "acInputMoveDown"}},
    {"lbChainInputExcl", {"", "", "acInputExclAdd", "acInputExclDel", "", ""}},
    {"lbChainAhead",
     {"acLookaheadClassEdit", "", "acLookaheadAdd", "acLookaheadDelete", "acLookaheadMoveUp", "acLookaheadMoveDown"}},
    {"lbChainAheadExcl", {"", "", "acLookaheadExclAdd", "acLookaheadExclDel", "", ""}},
    {"lbChainSubst",
     {"acSubstSelect", "acSubstCodeEditor", "acSubstAdd", "acSubstDelete", "acSubstMoveUp", "acSubstMoveDown"}},
    {"lbRevChainSubst",
     {"acRevSubstSelect", "acRevCodeEditor", "acRevSubstAdd", "acRevSubstDelete", "acRevSubstMoveUp",
      "acRevSubstMoveDown"}},
    {"lbKerningSingle", {"", "", "acSingleAdd", "acSingleDelete", "", ""}},
    {"lbKerningPairs", {"", "", "acPairAdd", "acPairDelete", "", ""}},
    {"lbKerningMarkLeft", {"acMarkClassEditFirst", "", "acMarkAddFirst", "acMarkDeleteFirst", "", ""}},
    {"lbKerningMarkRight", {"acMarkClassEditSecond", "", "acMarkAddSecond", "acMarkDeleteSecond", "", ""}},
}};

const char* const kBoundProperty = "qmBoundAction";
const char* const kAttachedProperty = "qmListMenuAttached";

// Page lists whose menu has no command entries.
bool IsPlainPageList(const QString& aListName) {
  return aListName == QLatin1String("lbRevChainedBackTrack") || aListName == QLatin1String("lbRevChainedLookahead") ||
         aListName == QLatin1String("lbSubSingle");
}

}  // namespace

// Exact, case-sensitive match. An unknown name yields empty strings rather than null pointers, and
// HostAction turns those into no action.
TListMenuBinding ListMenuBindingOf(const QString& aListName) {
  for (const TNamedBinding& entry : kBindings)
    if (aListName == QLatin1String(entry.List)) return entry.Binding;
  return {};
}

TDesignerListMenu::TDesignerListMenu(QWidget* aHost) : QObject(aHost), fHost(aHost) {
  pmContext = new QMenu(aHost);
  pmContext->setObjectName(QStringLiteral("pmContext"));
  const auto entry = [this](QAction*& aEntry, const char* aName) {
    aEntry = pmContext->addAction(QString());
    aEntry->setObjectName(QString::fromLatin1(aName));
    aEntry->setVisible(false);
    QAction* self = aEntry;
    // Connected once for the menu's lifetime. The bound action is looked up at the moment of
    // triggering, so rebinding needs no reconnect here.
    connect(aEntry, &QAction::triggered, this, [this, self] {
      if (QAction* bound = BoundAction(self)) bound->trigger();
    });
  };
  entry(miSelectItem, "miSelectItem");
  entry(miCodeEditor, "miCodeEditor");
  pmContext->addSeparator();
  entry(miAddItem, "miAddItem");
  pmContext->addSeparator();
  entry(miDeleteItem, "miDeleteItem");
  pmContext->addSeparator();
  entry(miMoveItemUp, "miMoveItemUp");
  entry(miMoveItemDown, "miMoveItemDown");
}

QAction* TDesignerListMenu::HostAction(const char* aName) const {
  // The search covers all descendants of the host, so action names must be unique there. An empty
  // name or one not found gives null, which hides the entry.
  if (!aName || !*aName) return nullptr;
  return fHost->findChild<QAction*>(QString::fromLatin1(aName));
}

QAction* TDesignerListMenu::BoundAction(QAction* aEntry) const {
  return aEntry ? aEntry->property(kBoundProperty).value<QAction*>() : nullptr;
}

// Passing a null aAction clears the entry: no text, no icon, disabled and hidden.
void TDesignerListMenu::BindEntry(QAction* aEntry, QAction* aAction) {
  // A binding left from an earlier opening stops following its action.
  if (QAction* old = BoundAction(aEntry)) disconnect(old, &QAction::changed, aEntry, nullptr);
  aEntry->setProperty(kBoundProperty, QVariant::fromValue(aAction));
  const auto copy = [aEntry, aAction] {
    aEntry->setText(aAction ? aAction->text() : QString());
    aEntry->setIcon(aAction ? aAction->icon() : QIcon());
    aEntry->setEnabled(aAction && aAction->isEnabled());
  };
  copy();
  aEntry->setVisible(aAction != nullptr);
  // With the entry as context object, the connection ends when either action is destroyed, and the
  // disconnect above can find it by receiver.
  if (aAction) connect(aAction, &QAction::changed, aEntry, copy);
}

void TDesignerListMenu::Bind(QWidget* aList) {
  for (QAction* entry : {miSelectItem, miCodeEditor, miAddItem, miDeleteItem, miMoveItemUp, miMoveItemDown})
    BindEntry(entry, nullptr);
  // A null list counts as unnamed and leaves all entries hidden. For lbChainBackExcl only the add
  // and delete entries can appear, bound to acBackTrackExclAdd and acBackTrackExclDel.
  const TListMenuBinding binding = ListMenuBindingOf(aList ? aList->objectName() : QString());
  BindEntry(miSelectItem, HostAction(binding.SelectItem));
  BindEntry(miCodeEditor, HostAction(binding.CodeEditor));
  BindEntry(miAddItem, HostAction(binding.AddItem));
  BindEntry(miDeleteItem, HostAction(binding.DeleteItem));
  BindEntry(miMoveItemUp, HostAction(binding.MoveItemUp));
  BindEntry(miMoveItemDown, HostAction(binding.MoveItemDown));
}

void TDesignerListMenu::Popup(QWidget* aList, const QPoint& aGlobal) {
  Bind(aList);
  pmContext->popup(aGlobal);
}

void TDesignerListMenu::AttachNamedLists(QWidget* aRoot) {
  for (QAbstractItemView* list : aRoot->findChildren<QAbstractItemView*>()) {
    const QString name = list->objectName();
    // AttachList itself makes no such check, and a second call would connect the menu request
    // twice. Lists that need their own click handler must therefore be attached before this runs.
    if (list->property(kAttachedProperty).toBool()) continue;
    bool named = IsPlainPageList(name);
    for (const TNamedBinding& entry : kBindings) named = named || name == QLatin1String(entry.List);
    if (named) AttachList(list);
  }
}

void TDesignerListMenu::AttachList(QAbstractItemView* aList, std::function<void()> aClick) {
  aList->setProperty(kAttachedProperty, true);
  aList->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse presses arrive at the viewport, not the view, so the filter sits there and uses this
  // property to get back to the list.
  aList->viewport()->setProperty("qmListMenuView", QVariant::fromValue(static_cast<QObject*>(aList)));
  aList->viewport()->installEventFilter(this);
  if (aClick) {
    fClicks[aList] = std::move(aClick);
    // The map is keyed by address; without the erase, a later list at the same address could
    // inherit a stale handler.
    connect(aList, &QObject::destroyed, this, [this, aList] { fClicks.erase(aList); });
  }
  // For a scroll area the requested position is in viewport coordinates, hence the mapping through
  // the viewport.
  connect(aList, &QWidget::customContextMenuRequested, this,
          [this, aList](const QPoint& aPos) { Popup(aList, aList->viewport()->mapToGlobal(aPos)); });
}

bool TDesignerListMenu::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::MouseButtonPress) {
    auto* view = qobject_cast<QAbstractItemView*>(aWatched->property("qmListMenuView").value<QObject*>());
    auto* mouse = static_cast<QMouseEvent*>(aEvent);
    if (view && DoListRightClickSelect(view, mouse->button(), mouse->position().toPoint())) {
      // The list's click handler runs as for a left click.
      const auto click = fClicks.find(view);
      if (click != fClicks.end()) {
        // Runs even when the press hit no item, so the handler must cope with an empty selection.
        // The clicked signal below needs a valid index.
        click->second();
      } else {
        const QModelIndex hit = view->indexAt(mouse->position().toPoint());
        if (hit.isValid()) emit view->clicked(hit);
      }
      // The press is not consumed; the view still handles it itself.
      return false;
    }
  }
  return QObject::eventFilter(aWatched, aEvent);
}

bool DoListRightClickSelect(QObject* aSender, Qt::MouseButton aButton, const QPoint& aPos) {
  auto* view = qobject_cast<QAbstractItemView*>(aSender);
  if (aButton != Qt::RightButton || !view || !view->model()) return false;
  const QModelIndex hit = view->indexAt(aPos);
  if (hit.isValid()) {
    view->setCurrentIndex(hit);
    return true;
  }
  const int count = view->model()->rowCount(view->rootIndex());
  const QModelIndex last = count > 0 ? view->model()->index(count - 1, 0, view->rootIndex()) : QModelIndex();
  // An empty list counts as below everywhere. With three rows of 20 pixels from the top, the last
  // ends at 59: a press at y 60 clears the selection, while one beside a row at y 59 keeps it, yet
  // the function still answers true.
  const bool below = !last.isValid() || aPos.y() > view->visualRect(last).bottom();
  if (below && view->viewport()->rect().contains(aPos)) {
    // The item index past the end: nothing stays selected.
    view->clearSelection();
    // Clearing the selection alone would keep the current index, which code reading the current
    // row would still see.
    view->setCurrentIndex(QModelIndex());
  }
  return true;
}

bool SelectGlyphOrClass(QWidget* aOwner, TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                        TGlyphClass*& aClass, bool aAllowClass0) {
  TKerningNewSingleForm form(aOwner, aFontContainer, aFeatureSet);
  form.SetGlyphType(TFilterGlyphType::fgtAll);
  form.Initialize(TKerningNewSingleFormStyle::knsfItemSelect, false, aAllowClass0);
  form.SetSelected(aClass);
  // Cleared only after the preselection has used it, so a cancelled dialog hands back null rather
  // than the old class.
  aClass = nullptr;
  if (form.exec() != QDialog::Accepted) return false;
  form.Finalize();
  aClass = ClassOfItem(form.GetSelected(), aFeatureSet, true);
  // An accepted dialog that yields no class also counts as no choice.
  return aClass != nullptr;
}

}  // namespace qm
