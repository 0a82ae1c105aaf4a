// The Edit menu's clipboard, delete and selection commands and the paste:
// a focused text field takes them first, then the active font overview or
// glyph window.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "document/fontcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

namespace {

// The line edit of the focused control (a combo box's own), else null.
QLineEdit* FocusedLineEdit(QWidget* aFocused) {
  if (auto* edit = qobject_cast<QLineEdit*>(aFocused)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(aFocused)) return combo->lineEdit();
  return nullptr;
}

bool IsEditField(QWidget* aFocused) {
  return qobject_cast<QLineEdit*>(aFocused) != nullptr || qobject_cast<QComboBox*>(aFocused) != nullptr ||
         qobject_cast<QPlainTextEdit*>(aFocused) != nullptr;
}

// A typed Delete, as the field would get it from the keyboard.
void SendDeleteKey(QWidget* aTarget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(aTarget, &press);
  QApplication::sendEvent(aTarget, &release);
}

// The editing keys a focused text field keeps from the window's commands.
bool IsFieldEditingKey(const QKeyEvent& aKey) {
  const Qt::KeyboardModifiers mods = aKey.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                         Qt::MetaModifier);
  const int key = aKey.key();
  if (mods == Qt::ControlModifier)
    return key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z ||
           key == Qt::Key_Y || key == Qt::Key_Insert;
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return key == Qt::Key_Z;
  if (mods == Qt::ShiftModifier) return key == Qt::Key_Delete || key == Qt::Key_Insert;
  return mods == Qt::NoModifier && key == Qt::Key_Delete;
}

// The text a focused widget edits: a line edit (an editable combo box's or
// a number box's own), a memo; null for anything else.
QObject* EditedText(QObject* aWidget) {
  if (auto* edit = qobject_cast<QLineEdit*>(aWidget)) return edit;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(aWidget)) return memo;
  if (auto* combo = qobject_cast<QComboBox*>(aWidget)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(aWidget)) return spin->findChild<QLineEdit*>();
  return nullptr;
}

// What the active window has selected: the overview's glyphs, or the
// glyph window's elements, points and anchors.
QString SelectionSummary(const TMainFormQuillmark::TActiveWindow& aWindow) {
  if (aWindow.Glyph != nullptr) {
    TBaseGlyphLayer* layer = aWindow.Glyph->ValidGlyph() ? aWindow.Glyph->ControllerGlyph().ActiveLayer() : nullptr;
    if (layer == nullptr) return QString();
    TGlyphLayerSelection& s = layer->Selection();
    return QStringLiteral("%1 %2 %3")
        .arg(s.ElementSelection().Count())
        .arg(s.PointSelection().Count())
        .arg(s.AnchorSelection().Count());
  }
  return aWindow.Manager != nullptr ? QString::number(aWindow.Manager->SelectedGlyphList().Count()) : QString();
}

}  // namespace

// While a text field has the focus, the editing keys (select all, the
// clipboard, undo and redo, delete) act on its text, not on the font: the
// field claims them before the window's shortcuts are looked up, and gets
// Ctrl+Y as redo where the desktop's key bindings leave it out.
class TFieldShortcutGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    const QEvent::Type type = aEvent->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(aEvent);
    QObject* text = EditedText(aWatched);
    if (text == nullptr || !IsFieldEditingKey(*key)) return false;
    if (type == QEvent::ShortcutOverride) {
      key->accept();
      return true;
    }
    if (key->key() != Qt::Key_Y) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(text))
      edit->redo();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(text))
      memo->redo();
    return true;
  }
};

void TMainFormQuillmark::InstallEditCommands() {
  auto on = [this](const char* aName, std::function<void()> aRun) {
    InstallHandler(QString::fromLatin1(aName), std::move(aRun));
  };
  // Cut and Copy go to a focused text field first, then to the active
  // window's selection.
  auto toClipboard = [this](bool aCut) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return;
    if (QLineEdit* edit = FocusedLineEdit(focused)) return aCut ? edit->cut() : edit->copy();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) return aCut ? memo->cut() : memo->copy();
    const TActiveWindow w = ActiveWindow();
    if (w.Font != nullptr) aCut ? w.Font->Selection().Cut() : w.Font->Selection().Copy();
    if (w.Glyph != nullptr) {
      TGlyphFrameCommands commands(*w.Glyph);
      aCut ? commands.CutSelection() : commands.CopySelection();
    }
  };
  on("acEditCut", [toClipboard] { toClipboard(true); });
  on("acEditCopy", [toClipboard] { toClipboard(false); });
  // A field taking the focus, and a selection made in it, change what Cut
  // and Copy work on.
  auto* guard = new TFieldShortcutGuard(this);
  connect(qApp, &QApplication::focusChanged, this, [this, guard](QWidget*, QWidget* aNow) {
    if (!fCmd) return;
    if (aNow != nullptr && EditedText(aNow) != nullptr) aNow->installEventFilter(guard);
    disconnect(fCmd->FieldSelectionWatch);
    if (QLineEdit* edit = FocusedLineEdit(aNow))
      fCmd->FieldSelectionWatch = connect(edit, &QLineEdit::selectionChanged, this, [this] { TextToolChanged(); });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(aNow))
      fCmd->FieldSelectionWatch = connect(memo, &QPlainTextEdit::copyAvailable, this, [this] { TextToolChanged(); });
    TextToolChanged();
  });
  on("acEditDelete", [this] {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return;
    if (IsEditField(focused)) return SendDeleteKey(focused);
    const TActiveWindow w = ActiveWindow();
    // Only the window's own view deletes: a panel with the focus keeps the selection.
    if (w.Font != nullptr && (focused == &w.Font->Grid() || w.Font->Grid().isAncestorOf(focused)))
      return w.Font->Selection().Delete();
    if (w.Glyph != nullptr && focused == &w.Glyph->PaintBox()) return w.Glyph->ControllerGlyph().DeleteSelection();
    if (w.Font != nullptr || w.Glyph != nullptr)
      ShowCommandStatus(w.Font != nullptr ? QStringLiteral("Delete works on the glyphs of the grid while it has the "
                                                           "focus: click into the grid first.")
                                          : QStringLiteral("Delete works on the outline while the glyph's canvas has "
                                                           "the focus: click into the canvas first."));
  });
  on("acEditSelectAll", [this] {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return;
    if (QLineEdit* edit = FocusedLineEdit(focused)) return edit->selectAll();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) return memo->selectAll();
    const TActiveWindow w = ActiveWindow();
    // The glyph grid is the overview's own; any other list or tree selects its rows.
    auto* view = qobject_cast<QAbstractItemView*>(focused);
    if (view != nullptr && view->model() != nullptr) return view->selectAll();
    const QString before = SelectionSummary(w);
    if (w.Font != nullptr) {
      w.Font->Selection().SelectAll();
      w.Font->ShowManagerSelection();
    }
    if (w.Glyph != nullptr) w.Glyph->ControllerGlyph().SelectAll();
    if (SelectionSummary(w) == before) ShowCommandStatus(QStringLiteral("Select All: everything is selected already."));
    ModelChanged({TModelChange::mcGlyphSelection});
  });
  on("acEditClearSelection", [this] {
    const TActiveWindow w = ActiveWindow();
    const QString before = SelectionSummary(w);
    if (w.Font != nullptr) {
      w.Font->Selection().DeselectSelection();
      w.Font->ShowManagerSelection();
    }
    if (w.Glyph != nullptr) w.Glyph->ControllerGlyph().DeselectSelection();
    if (SelectionSummary(w) == before) ShowCommandStatus(QStringLiteral("Clear Selection: nothing is selected."));
    ModelChanged({TModelChange::mcGlyphSelection});
  });
  on("acEditInvertSelection", [this] {
    const TActiveWindow w = ActiveWindow();
    const QString before = SelectionSummary(w);
    if (w.Font != nullptr) {
      w.Font->Selection().Invert();
      w.Font->ShowManagerSelection();
    }
    if (w.Glyph != nullptr) TGlyphFrameCommands(*w.Glyph).InvertSelection();
    if (SelectionSummary(w) == before) ShowCommandStatus(QStringLiteral("Invert Selection: there is nothing to select."));
    ModelChanged({TModelChange::mcGlyphSelection});
  });
  on("acEditPaste", [this] {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return;
    if (QLineEdit* edit = FocusedLineEdit(focused)) return edit->paste();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) return memo->paste();
    const TActiveWindow w = ActiveWindow();
    if (w.Font != nullptr) FrameFontPaste();
    if (w.Glyph != nullptr) FrameGlyphPaste();
  });
  on("acEditPasteSpecial", [this] {
    if (TFrameFont* font = ActiveWindow().Font) font->Selection().PasteSpecial();
  });
  on("acEditSelectComposites", [this] {
    if (TFrameFont* font = ActiveWindow().Font) {
      font->Selection().SelectComposites();
      font->ShowManagerSelection();
      ModelChanged({TModelChange::mcGlyphSelection});
    }
  });
  for (int tag = -1; tag < 5; ++tag)
    on(QStringLiteral("acEditSelectTaggedGlyphs%1").arg(tag + 1).toLatin1().constData(), [this, tag] {
      TFrameFont* font = ActiveWindow().Font;
      if (font == nullptr) return;
      font->Selection().SelectTaggedGlyphs(tag);
      font->ShowManagerSelection();
      if (font->Selection().Count() == 0)
        ShowCommandStatus(tag < 0 ? QStringLiteral("No Tag: every glyph has a tag.")
                                  : QStringLiteral("%1: no glyph has this tag.")
                                        .arg(Action(QStringLiteral("acEditSelectTaggedGlyphs%1").arg(tag + 1))
                                                 ->text()
                                                 .remove(QLatin1Char('&'))));
      ModelChanged({TModelChange::mcGlyphSelection});
    });
}

void TMainFormQuillmark::FrameGlyphPaste() {
  if (TFrameGlyph* glyph = ActiveWindow().Glyph) {
    TBusyBracket busy(*this);
    TGlyphFrameCommands(*glyph).PasteSelection();
  }
}

void TMainFormQuillmark::SelectGlyph(int32_t aGlyphIndex) {
  const TActiveWindow w = ActiveWindow();
  if (w.Font != nullptr) w.Font->SelectGlyph(aGlyphIndex);
  if (w.Glyph != nullptr) w.Glyph->SelectGlyph(aGlyphIndex);
}

void TMainFormQuillmark::QueueDraggedFontFiles(const QStringList& aFileNames) {
  for (const QString& name : aFileNames) QueueFile(TQueuedFile{name, -1, {}});
}

}  // namespace qm
