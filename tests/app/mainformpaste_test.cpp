// Pastes into the main window's text boxes. With nothing on the clipboard
// (data without a format, a cleared clipboard; on X11 that is a clipboard
// with no owner, as after a fresh login) Ctrl+V and Shift+Insert leave every
// multi-line box as it was: the Preview's text, the panels' notes, the
// dialogs' lists and the feature code editor in both syntaxes; text still
// pastes. What each writer of the clipboard leaves there (the overview's and
// the glyph window's copies, the text line's, an empty text line's, the code
// editor's output) pastes into the Preview's text as its text or as nothing,
// and Edit > Paste follows it. All of it runs again on a virtual X display,
// where the toolkit's own text control died on the empty clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "app/mainformfixture.h"
#include "apptest.h"
#include "designer/codeeditorfrm.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/testsupport.h"

namespace qm {
namespace {

const char* const kPanelNames[] = {"dpFontProperties", "dpMasters",  "dpVariations", "dpGlyphProperties",
                                   "dpAnchors",        "dpValidation", "dpPalette",  "dpPreview",
                                   "dpTransform"};

// Runs aAction on the first visible modal widget of type T (one opened from
// another modal one shows while the first is still up).
template <class T>
void WhenModalIs(std::function<void(T&)> aAction) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, aAction, tries = 0]() mutable {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if ((!modal || !modal->isVisible()) && ++tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (modal && modal->isVisible()) aAction(*modal);
  });
  timer->start(10);
}

struct MainFormPaste : qmtest::TMainFormOnDejaVu {
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TGlyphContainer* Glyph(const char* aName) const {
    TGlyphContainer* glyph = nullptr;
    Manager().FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  // The overview with aName selected, its tab current and its grid focused.
  void Overview(const char* aName) {
    TFrameFont& frame = Form->ActiveFontPanel()->Frame();
    frame.CloseAllGlyphWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
    frame.SelectGlyph(Glyph(aName)->GlyphIndex());
    Focus(frame.Grid());
  }
  void Focus(QWidget& aWidget) {
    aWidget.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(aWidget.window()));
    aWidget.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(qmtest::WaitUntil([&aWidget] { return aWidget.hasFocus(); })) << aWidget.objectName().toStdString();
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  }
  // A main-window command as its menu item runs it.
  void Run(const char* aName) {
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    QAction* action = Form->Action(QString::fromLatin1(aName));
    ASSERT_TRUE(action->isEnabled()) << aName;
    action->trigger();
  }

  // aBox's page brought forward in its window, the box given the focus; then
  // Ctrl+V and Shift+Insert with nothing on the clipboard change nothing,
  // and text pastes where the box takes it. aChecked names each box tried.
  void CheckPastes(QPlainTextEdit& aBox, QStringList& aChecked) {
    SCOPED_TRACE(aBox.objectName().toStdString());
    EXPECT_TRUE(aBox.inherits("qm::TPlainTextBox")) << "one of the guarded boxes";
    for (QWidget* page = &aBox; page->parentWidget() != nullptr; page = page->parentWidget())
      if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) stack->setCurrentWidget(page);
    ASSERT_TRUE(aBox.isVisible() && aBox.isEnabled()) << "reachable";
    Focus(aBox);
    QTest::keyClick(&aBox, Qt::Key_End, Qt::ControlModifier);
    const QString before = aBox.toPlainText();
    const struct {
      const char* Name;
      std::function<void()> Put;
    } empties[] = {{"data without a format", [] { QApplication::clipboard()->setMimeData(new QMimeData); }},
                   {"a cleared clipboard", [] { QApplication::clipboard()->clear(); }}};
    for (const auto& empty : empties)
      for (const auto& [key, modifier] : {std::pair(Qt::Key_V, Qt::ControlModifier), std::pair(Qt::Key_Insert, Qt::ShiftModifier)}) {
        empty.Put();
        QTest::keyClick(&aBox, key, modifier);
        EXPECT_EQ(aBox.toPlainText(), before) << empty.Name << (key == Qt::Key_V ? ", Ctrl+V" : ", Shift+Insert");
      }
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(&aBox, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(aBox.toPlainText(), aBox.isReadOnly() ? before : before + QStringLiteral("pasted"));
    aChecked << aBox.objectName();
  }
};

// Every multi-line box of the main window, each panel shown and a glyph
// selected for the notes.
TEST_F(MainFormPaste, NothingOnTheClipboardPastesNothingIntoTheWindowsTextBoxes) {
  for (const char* name : kPanelNames) {
    QDockWidget* dock = Form->Panel(QString::fromLatin1(name));
    if (QString::fromLatin1(name) != QLatin1String("dpFontProperties")) {
      Form->addDockWidget(Qt::RightDockWidgetArea, dock);
      dock->setFloating(false);
    }
    dock->show();
  }
  Overview("a");
  QStringList checked;
  for (QPlainTextEdit* box : Form->findChildren<QPlainTextEdit*>()) {
    CheckPastes(*box, checked);
    if (HasFatalFailure()) return;
  }
  for (const char* name : {"edPreviewText", "mmGlyphNote", "mmMasterNote"})
    EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
}

// The dialogs' multi-line boxes, each dialog opened by its command.
TEST_F(MainFormPaste, NothingOnTheClipboardPastesNothingIntoTheDialogsTextBoxes) {
  const struct {
    const char* Command;
    QStringList Boxes;
  } dialogs[] = {
      {"acFontInsertGlyphs", {"mmGlyphNames"}},
      {"acToolsGlyphTransformer", {"mmGlyphOverrideRangeGlyphNames", "mmGlyphInsertGlyphsNames", "mmOtherCommentsContent"}},
      {"acToolsGlyphNamesEdit", {"mmFreeText"}},
      {"acFontInformation", {"MemoHex"}},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.Command);
    Overview("a");
    QStringList checked;
    bool shown = false;
    qmtest::WhenModalShown([this, &checked, &shown](QWidget* aModal) {
      qmtest::CloseModalOnExit closer;
      shown = true;
      for (QPlainTextEdit* box : aModal->findChildren<QPlainTextEdit*>()) {
        CheckPastes(*box, checked);
        if (HasFatalFailure()) break;
      }
      if (auto* dialog = qobject_cast<QDialog*>(aModal)) dialog->reject();
    });
    Run(d.Command);
    EXPECT_TRUE(shown);
    for (const QString& box : d.Boxes) EXPECT_TRUE(checked.contains(box)) << box.toStdString();
  }
}

// The feature code editor, opened from the OpenType designer: its source in
// both syntaxes, its own Paste command, and a paste of its output's copy.
TEST_F(MainFormPaste, NothingOnTheClipboardPastesNothingIntoTheCodeEditor) {
  Overview("a");
  QStringList checked;
  bool edited = false;
  WhenModalIs<TOpenTypeDesignerForm>([this, &checked, &edited](TOpenTypeDesignerForm& aDesigner) {
    qmtest::CloseModalOnExit closeDesigner;
    WhenModalIs<TCodeEditorForm>([this, &checked, &edited](TCodeEditorForm& aEditor) {
      qmtest::CloseModalOnExit closeEditor;
      edited = true;
      TCodeEdit& source = *aEditor.mmoSource;
      for (int syntax : {0, 1}) {
        aEditor.cbCompilerSyntax->setCurrentIndex(syntax);
        source.document()->setModified(false);
        CheckPastes(source, checked);
        if (HasFatalFailure()) break;
        // The editor's Paste and a paste of what Copy Output left.
        const QString before = source.toPlainText();
        QApplication::clipboard()->clear();
        aEditor.acCodePaste->trigger();
        EXPECT_EQ(source.toPlainText(), before) << "the editor's Paste";
        aEditor.acCopyOutput->trigger();
        const QString output = QApplication::clipboard()->text();
        QTest::keyClick(&source, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(source.toPlainText(), before + output) << "its output's copy";
        source.document()->setModified(false);
      }
      aEditor.reject();
    });
    aDesigner.OpenCodeEditor();
    aDesigner.reject();
  });
  Run("acFontOpenTypeDesigner");
  EXPECT_TRUE(edited);
  EXPECT_EQ(checked, (QStringList{"mmoSource", "mmoSource"}));
}

// What each writer of the clipboard leaves there, pasted into the Preview's
// text by the keys and by Edit > Paste, which the window enables again once
// the clipboard changed: its text, or nothing where it holds none.
TEST_F(MainFormPaste, EachWritersCopyPastesIntoThePreviewAsItsText) {
  TPreviewTextBox& preview = *Form->Preview().edPreviewText;
  auto textTool = [this](const char* aGlyph) -> TFrameGlyph& {
    Overview(aGlyph);
    TFrameGlyph& window = ShowGlyphWindow(Glyph(aGlyph));
    Focus(window.PaintBox());
    QTest::keyClick(&window.PaintBox(), Qt::Key_T);
    EXPECT_EQ(window.ControllerGlyph().GlyphMode(), TGlyphMode::GM_TextToolStarted);
    return window;
  };
  const struct {
    const char* Name;
    std::function<void()> Write;
  } writers[] = {
      {"nothing", [] { QApplication::clipboard()->clear(); }},
      {"data without a format", [] { QApplication::clipboard()->setMimeData(new QMimeData); }},
      {"the overview's copy",
       [this] {
         Overview("a");
         Run("acEditCopy");
       }},
      {"the glyph window's copy",
       [this] {
         Overview("a");
         TFrameGlyph& window = ShowGlyphWindow(Glyph("a"));
         Focus(window.PaintBox());
         window.ControllerGlyph().SelectAll();
         Run("acEditCopy");
       }},
      {"the text line's copy",
       [&textTool] {
         TFrameGlyph& window = textTool("a");
         QTest::keyClick(&window.PaintBox(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&window.PaintBox(), Qt::Key_C, Qt::ControlModifier);
       }},
      // Ctrl+A and Ctrl+C on a text line typed empty.
      {"an empty text line's copy",
       [&textTool] {
         TFrameGlyph& window = textTool("a");
         QTest::keyClick(&window.PaintBox(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&window.PaintBox(), Qt::Key_Backspace);
         EXPECT_EQ(window.ControllerGlyph().SmartText().Count(), 0);
         QTest::keyClick(&window.PaintBox(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&window.PaintBox(), Qt::Key_C, Qt::ControlModifier);
       }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.Name);
    QApplication::clipboard()->setText(QStringLiteral("before the writer"));
    writer.Write();
    if (HasFatalFailure()) return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // A text box keeps lines: CR LF and CR come back as LF.
    QString text = mime != nullptr && mime->hasText() ? mime->text() : QString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    preview.setEditText(QStringLiteral("x"));
    Focus(preview);
    QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::WaitUntil([this] { return !Form->CheckPasteFromClipboardPending(); }));
    EXPECT_EQ(Form->Action(QStringLiteral("acEditPaste"))->isEnabled(), mime != nullptr && mime->hasText());
    QTest::keyClick(&preview, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(preview.currentText(), QStringLiteral("x") + text) << "Ctrl+V";
    QTest::keyClick(&preview, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(preview.currentText(), QStringLiteral("x") + text + text) << "Shift+Insert";
    if (QAction* paste = Form->Action(QStringLiteral("acEditPaste")); paste->isEnabled()) {
      paste->trigger();
      EXPECT_EQ(preview.currentText(), QStringLiteral("x") + text + text + text) << "Edit > Paste";
    }
  }
}

// On X11 a cleared clipboard has no owner at all, and the toolkit's text
// control died on Ctrl+V there.
TEST(MainFormPasteOnX, NothingOnTheX11ClipboardPastesNothingIntoTheTextBoxes) {
  if (const QString why = qmtest::WhyNoVirtualDisplay(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  EXPECT_TRUE(qmtest::PassesOnVirtualDisplay(QStringLiteral("MainFormPaste.*"), 4));
}

}  // namespace
}  // namespace qm
