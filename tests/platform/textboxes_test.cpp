// The program's text boxes take a paste of nothing (mime data without a
// format, which kills the toolkit's own text control) as nothing, by every
// way a paste comes in, and text still pastes. Offscreen the empty data is
// put on the clipboard by the test; the run on a virtual X display meets
// X11's clipboard without an owner and an empty primary selection as well.
// The sources make no other multi-line text box.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/widgets/textboxes.h"
#include "support/testsupport.h"

namespace qm {
namespace {

// What lies on the clipboard before a paste.
enum class TContent { EmptyData, Cleared, Text };

const char* ContentName(TContent aContent) {
  switch (aContent) {
    case TContent::EmptyData: return "data without a format";
    case TContent::Cleared: return "a cleared clipboard";
    case TContent::Text: return "text";
  }
  return "";
}

void PutOnClipboard(TContent aContent, QClipboard::Mode aMode) {
  QClipboard* clipboard = QApplication::clipboard();
  switch (aContent) {
    case TContent::EmptyData: clipboard->setMimeData(new QMimeData, aMode); break;
    case TContent::Cleared: clipboard->clear(aMode); break;
    case TContent::Text: clipboard->setText(QStringLiteral("pasted"), aMode); break;
  }
}

struct TBox {
  const char* Name;
  std::function<std::unique_ptr<QAbstractScrollArea>()> Make;
  std::function<QString(QAbstractScrollArea&)> Text;
};

const TBox kBoxes[] = {
    {"plain text box", [] { return std::make_unique<TPlainTextBox>(QStringLiteral("typed")); },
     [](QAbstractScrollArea& a) { return static_cast<TPlainTextBox&>(a).toPlainText(); }},
    {"browser made editable",
     [] {
       auto box = std::make_unique<TTextBrowserBox>();
       box->setReadOnly(false);
       box->setPlainText(QStringLiteral("typed"));
       return box;
     },
     [](QAbstractScrollArea& a) { return static_cast<TTextBrowserBox&>(a).toPlainText(); }},
};

struct TextBoxes : ::testing::Test {
  void TearDown() override { QApplication::clipboard()->clear(); }
  // The box shown with the focus, its caret after its text.
  std::unique_ptr<QAbstractScrollArea> Shown(const TBox& aBox) {
    std::unique_ptr<QAbstractScrollArea> box = aBox.Make();
    box->resize(300, 120);
    box->show();
    box->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box.get()));
    box->setFocus();
    EXPECT_TRUE(qmtest::WaitUntil([&box] { return box->hasFocus(); }));
    QTest::keyClick(box.get(), Qt::Key_End, Qt::ControlModifier);
    return box;
  }
};

// The paste keys and the context menu's Paste, with each kind of content;
// the menu is opened while text lay on the clipboard, so its Paste is
// enabled when the clipboard empties under it.
TEST_F(TextBoxes, APasteOfNothingInsertsNothingAndTextStillPastes) {
  const struct {
    const char* Name;
    std::function<void(QAbstractScrollArea&, TContent)> Paste;
  } ways[] = {
      {"Ctrl+V",
       [](QAbstractScrollArea& aBox, TContent aContent) {
         PutOnClipboard(aContent, QClipboard::Clipboard);
         QTest::keyClick(&aBox, Qt::Key_V, Qt::ControlModifier);
       }},
      {"Shift+Insert",
       [](QAbstractScrollArea& aBox, TContent aContent) {
         PutOnClipboard(aContent, QClipboard::Clipboard);
         QTest::keyClick(&aBox, Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"the context menu's Paste",
       [](QAbstractScrollArea& aBox, TContent aContent) {
         PutOnClipboard(TContent::Text, QClipboard::Clipboard);
         std::unique_ptr<QMenu> menu;
         if (auto* plain = qobject_cast<QPlainTextEdit*>(&aBox)) menu.reset(plain->createStandardContextMenu());
         if (auto* rich = qobject_cast<QTextEdit*>(&aBox)) menu.reset(rich->createStandardContextMenu());
         ASSERT_NE(menu, nullptr);
         QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
         ASSERT_NE(paste, nullptr);
         ASSERT_TRUE(paste->isEnabled());
         PutOnClipboard(aContent, QClipboard::Clipboard);
         paste->trigger();
       }},
  };
  for (const TBox& kind : kBoxes)
    for (const auto& way : ways)
      for (TContent content : {TContent::EmptyData, TContent::Cleared, TContent::Text}) {
        SCOPED_TRACE(std::string(kind.Name) + ", " + way.Name + ", " + ContentName(content));
        std::unique_ptr<QAbstractScrollArea> box = Shown(kind);
        way.Paste(*box, content);
        EXPECT_EQ(kind.Text(*box), content == TContent::Text ? QStringLiteral("typedpasted") : QStringLiteral("typed"));
      }
}

// The middle button pastes the primary selection where the system has one.
TEST_F(TextBoxes, TheMiddleButtonPastesNothingFromAnEmptySelection) {
  if (!QApplication::clipboard()->supportsSelection()) GTEST_SKIP() << "no primary selection on this platform";
  for (const TBox& kind : kBoxes)
    for (TContent content : {TContent::EmptyData, TContent::Cleared, TContent::Text}) {
      SCOPED_TRACE(std::string(kind.Name) + ", " + ContentName(content));
      std::unique_ptr<QAbstractScrollArea> box = Shown(kind);
      PutOnClipboard(content, QClipboard::Selection);
      // Below the text: the caret goes to its end.
      QTest::mouseClick(box->viewport(), Qt::MiddleButton, {}, QPoint(box->viewport()->width() - 5, 80));
      EXPECT_EQ(kind.Text(*box), content == TContent::Text ? QStringLiteral("typedpasted") : QStringLiteral("typed"));
    }
}

TEST(TextBoxesOnX, APasteOfNothingOnTheX11ClipboardInsertsNothing) {
  if (const QString why = qmtest::WhyNoVirtualDisplay(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  EXPECT_TRUE(qmtest::PassesOnVirtualDisplay(QStringLiteral("TextBoxes.*"), 2));
}

// Every multi-line text box the sources make is one of the guarded ones.
TEST(TextBoxSources, NoSourceMakesAnUnguardedTextBox) {
  const QString src = QStringLiteral(QM_SOURCE_DATA_DIR "/../src");
  // Made on the heap or derived from, or a variable of its own.
  const QRegularExpression made(QStringLiteral(R"((new\s+|public\s+|make_unique<)Q(PlainTextEdit|TextEdit|TextBrowser)\b)"));
  const QRegularExpression variable(QStringLiteral(R"(^\s*Q(PlainTextEdit|TextEdit|TextBrowser)\s+\w+\s*[({;=])"));
  QStringList found;
  int files = 0;
  QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    const QString name = file.fileName().mid(src.size() + 1);
    if (name == QLatin1String("platform/widgets/textboxes.h")) continue;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    ++files;
    int line = 0;
    for (const QByteArray& text : file.readAll().split('\n')) {
      ++line;
      const QString code = QString::fromUtf8(text);
      if (made.match(code).hasMatch() || variable.match(code).hasMatch()) found << QStringLiteral("%1:%2").arg(name).arg(line);
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_EQ(found, QStringList{});
}

}  // namespace
}  // namespace qm
