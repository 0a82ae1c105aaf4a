// The editing keys in the tool panels' text fields: while a field has the
// focus, select all, cut, copy, paste, undo and redo work on its text and
// never on the font's glyphs or its undo store.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/apptest.h"
#include "app/mainform.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "overview/fontwindow.h"

namespace qm {
namespace {

struct MainFormFields : qmtest::TPanelWindowTest {
  void SetUp() override {
    StartSettings();
    if (!QFileInfo::exists(qmtest::kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    OpenWindow(qmtest::kDejaVu, 1400, 1000);
    // Every panel docked and shown.
    for (const char* name : {"dpFontProperties", "dpMasters", "dpVariations", "dpGlyphProperties", "dpAnchors",
                             "dpValidation", "dpPalette", "dpPreview", "dpTransform", "dpFind"}) {
      QDockWidget* dock = Form->Panel(QString::fromLatin1(name));
      if (QString::fromLatin1(name) != QLatin1String("dpFind")) {
        Form->addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->setFloating(false);
      }
      dock->show();
    }
    QApplication::processEvents();
  }
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TGlyphContainer* Glyph(const char* aName) const {
    TGlyphContainer* glyph = nullptr;
    Manager().FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  // The fields of the panels one can type into.
  QList<QWidget*> Fields() const {
    QList<QWidget*> fields;
    for (const char* name : {"dpFontProperties", "dpMasters", "dpVariations", "dpGlyphProperties", "dpAnchors",
                             "dpValidation", "dpPalette", "dpPreview", "dpTransform", "dpFind"})
      for (QWidget* w : Form->Panel(QString::fromLatin1(name))->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(Form.get()) || !w->isEnabled() || !w->isVisible()) continue;
        auto* edit = qobject_cast<QLineEdit*>(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        const bool field = (edit != nullptr && !edit->isReadOnly() && qobject_cast<QComboBox*>(w->parentWidget()) == nullptr &&
                            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) == nullptr) ||
                           (combo != nullptr && combo->isEditable()) || qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
                           qobject_cast<QPlainTextEdit*>(w) != nullptr;
        if (field) fields << w;
      }
    return fields;
  }
  // The keys pressed in every field; what each changed of the font.
  QStringList PressEditingKeys() {
    QStringList changed;
    TSelectedGlyphList& glyphs = Manager().SelectedGlyphList();
    const QList<QWidget*> fields = Fields();
    EXPECT_GT(fields.size(), 20);
    for (QWidget* field : fields) {
      if (!field->isVisible() || !field->isEnabled()) continue;
      const QString id = field->parentWidget()->objectName() + QLatin1Char('/') + field->objectName();
      if (QApplication::activeWindow() != field->window()) {
        field->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(field->window())) << id.toStdString();
      }
      field->setFocus(Qt::OtherFocusReason);
      // On X the focus arrives with the server's answer, later under load.
      const auto hasFocus = [field] {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr && (focused == field || field->isAncestorOf(focused));
      };
      if (!QTest::qWaitFor(hasFocus, 5000)) {
        ADD_FAILURE() << id.toStdString() << " takes no focus";
        continue;
      }
      QApplication::clipboard()->setText(QStringLiteral("7"));
      const int selected = glyphs.Count();
      const int undos = Manager().UndoRedoRepeat().UndoCount();
      const int redos = Manager().UndoRedoRepeat().RedoCount();
      const QString outline = GlyphSelection();
      const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
      } keys[] = {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                  {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier},
                  {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
      for (const auto& k : keys) {
        QTest::keyClick(QApplication::focusWidget(), k.Key, k.Modifiers);
        QApplication::processEvents();
        const QString key = QKeySequence(int(k.Modifiers) | int(k.Key)).toString();
        if (glyphs.Count() != selected || GlyphSelection() != outline) changed << id + QStringLiteral(" ") + key + QStringLiteral(": selection");
        if (Manager().UndoRedoRepeat().UndoCount() != undos || Manager().UndoRedoRepeat().RedoCount() != redos)
          changed << id + QStringLiteral(" ") + key + QStringLiteral(": undo");
      }
      // What was typed goes; nothing is committed.
      if (QApplication::focusWidget() != nullptr) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QApplication::processEvents();
    }
    return changed;
  }
  QString GlyphSelection() const {
    auto* panel = dynamic_cast<TDockPanelGlyph*>(Form->Tabs().currentWidget());
    if (panel == nullptr) return QString();
    TBaseGlyphLayer* layer = panel->FrameGlyph().ControllerGlyph().ActiveLayer();
    return layer == nullptr ? QString()
                            : QStringLiteral("%1 %2")
                                  .arg(layer->Selection().ElementSelection().Count())
                                  .arg(layer->Selection().PointSelection().Count());
  }
};

// A step to undo and one to redo, and one selected glyph: a key that reached
// the font would show.
void MakeSteps(TTrueTypeFontManager& aManager, TGlyphContainer* aGlyph) {
  aManager.LayerState(aGlyph->Layers().DefaultMaster(), false);
  aManager.LayerState(aGlyph->Layers().DefaultMaster(), true);
  aManager.PerformUndo();
}

TEST_F(MainFormFields, InTheOverviewTheKeysStayInTheFields) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  frame.SelectGlyph(Glyph("a")->GlyphIndex());
  MakeSteps(Manager(), Glyph("b"));
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_EQ(PressEditingKeys(), QStringList{});
}

TEST_F(MainFormFields, InAGlyphWindowTheKeysStayInTheFields) {
  TFrameGlyph* glyph = OpenGlyphWindow(Glyph("a"));
  ASSERT_NE(glyph, nullptr);
  glyph->ControllerGlyph().DeselectSelection();
  MakeSteps(Manager(), Glyph("b"));
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_EQ(PressEditingKeys(), QStringList{});
}

// The Font Properties panel floats on a fresh profile: its fields keep the
// keys from the window behind them too.
TEST_F(MainFormFields, InAFloatingPanelTheKeysStayInItsFields) {
  QDockWidget* dock = Form->Panel(QStringLiteral("dpFontProperties"));
  dock->setFloating(true);
  dock->show();
  QApplication::processEvents();
  Form->ActiveFontPanel()->Frame().SelectGlyph(Glyph("a")->GlyphIndex());
  MakeSteps(Manager(), Glyph("b"));
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_EQ(PressEditingKeys(), QStringList{});
}

// Desktops bind the keys differently: X11's bindings give a field redo on
// Ctrl+Shift+Z only, so nothing of Qt's own keeps Ctrl+Y from the window's
// Redo. The fields' tests run again on a virtual X display when one can be
// started.
TEST(MainFormFieldsOnX, TheKeysStayInTheFieldsWithTheDesktopsKeyBindings) {
  if (const QString why = qmtest::WhyNoVirtualDisplay(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  EXPECT_TRUE(qmtest::PassesOnVirtualDisplay(QStringLiteral("MainFormFields.*"), 3));
}

}  // namespace
}  // namespace qm
