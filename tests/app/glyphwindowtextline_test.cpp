// A glyph window on a glyph without a code point, in the real main window:
// its text line writes the glyph by name, so Shift+P previews that glyph, the
// text tool's Copy puts its name on the system clipboard, and pasting that
// text back makes the same glyph reference.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/mainform.h"
#include "app/mainformfixture.h"
#include "app/mainform.preview.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"

namespace qm {
namespace {

using qmtest::kDejaVu;

struct GlyphWindowTextLine : qmtest::TMainFormOnDejaVu {
  TFontContainer& Font() const { return Form->ActiveFontPanel()->Frame().FontManager()->FontContainer(); }
  TFrameGlyph& OpenGlyph(TGlyphContainer* aGlyph) {
    TFrameGlyph& frame = ShowGlyphWindow(aGlyph);
    frame.PaintBox().setFocus();
    QApplication::processEvents();
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    return frame;
  }
  static void Key(QWidget& aTarget, int aKey, Qt::KeyboardModifiers aMods, const QString& aText, bool aRelease = true) {
    QKeyEvent press(QEvent::KeyPress, aKey, aMods, aText);
    QApplication::sendEvent(&aTarget, &press);
    if (!aRelease) return;
    QKeyEvent release(QEvent::KeyRelease, aKey, aMods, aText);
    QApplication::sendEvent(&aTarget, &release);
  }
  // Runs a main-window command as its menu item does.
  void Run(const char* aName) {
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    QAction* action = Form->Action(QString::fromLatin1(aName));
    ASSERT_NE(action, nullptr) << aName;
    ASSERT_TRUE(action->isEnabled()) << aName;
    action->trigger();
  }
};

TEST_F(GlyphWindowTextLine, AnUnencodedGlyphKeepsItsNameInTheLineThePreviewAndTheClipboard) {
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(Font().GlyphByName(QStringLiteral("dlLtcaron"), glyph));
  ASSERT_LE(glyph->PreferredCodePoint(), 0) << "DejaVu Sans maps dlLtcaron to a character";
  TFrameGlyph& window = OpenGlyph(glyph);
  TControllerGlyph& controller = window.ControllerGlyph();
  TSmartText& line = controller.SmartText();
  const QString named = QStringLiteral("/dlLtcaron\\");

  // The line: one glyph element, written by its name.
  ASSERT_EQ(line.Count(), 1);
  EXPECT_EQ(line.Items(0)->CharType(), TCharType::ctStableId);
  EXPECT_EQ(line.Items(0)->StableId(), glyph->StableId());
  EXPECT_EQ(controller.SmartTextString(), named);

  // Shift+P appends the line to the preview, which shapes that glyph.
  TPreviewPane& preview = Form->Preview();
  preview.edPreviewText->setEditText(QString());
  Key(window.PaintBox(), Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
  EXPECT_EQ(preview.edPreviewText->currentText(), named);
  EXPECT_TRUE(Form->Panel(QStringLiteral("dpPreview"))->isVisible());
  preview.fTypingTimer->stop();
  preview.UpdatePreview();
  EXPECT_EQ(preview.edPreviewOutput->text(), QStringLiteral("/dlLtcaron"));

  // The text tool's Copy: the name on the system clipboard.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  Key(window.PaintBox(), Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  ASSERT_EQ(controller.GlyphMode(), TGlyphMode::GM_TextToolStarted);
  Run("acEditSelectAll");
  ASSERT_EQ(line.SelCount(), 1);
  Run("acEditCopy");
  EXPECT_EQ(QApplication::clipboard()->text(), named);

  // Pasted after it, the text is the same glyph again.
  line.ChangeCurrent(TCursorAction::caEnd, false);
  Run("acEditPaste");
  ASSERT_EQ(line.Count(), 2);
  EXPECT_EQ(line.Items(1)->CharType(), TCharType::ctStableId);
  EXPECT_EQ(line.Items(1)->StableId(), glyph->StableId());
  EXPECT_EQ(line.Text(), QStringLiteral("/dlLtcaron/dlLtcaron\\"));
  EXPECT_EQ(controller.GlyphContainer(), glyph);

  // A name the font lacks is dropped as the text form says; a plain
  // character stays a character.
  QApplication::clipboard()->setText(QStringLiteral("/noSuchGlyph/x"));
  Run("acEditPaste");
  EXPECT_EQ(line.Text(), QStringLiteral("/dlLtcaron/dlLtcaron\\x"));
}

}  // namespace
}  // namespace qm
