// The multi-line text dialog: its filters, the encodings it reads, and its
// files written whole.
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>

#include "foundation/applicationsettings.h"
#include "support/testsupport.h"
#include "uicommon/advancededitfrm.h"

using namespace qm;

// Exercises the text dialog through static conversions that need no form and through form
// instances that load, save and repair text. Text given to a form comes back from Text() with its
// line breaks intact, while Memo1 is the editor that shows it. Two tests go through real files in
// the test output folder, and the last of these also touches the shared AppSettings(), which it
// puts back at its end.
TEST(AdvancedEditForm, PipeFiltersBecomeDialogFilters) {
  struct Case {
    const char* Pipe;
    const char* Dialog;
  } cases[] = {
      {"SVG Files (*.svg)|*.svg|All Files (*.*)|*.*", "SVG Files (*.svg);;All Files (*.*)"},
      {"Text|*.txt;*.text", "Text (*.txt *.text)"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TAdvancedEditForm::DialogFilter(QString::fromLatin1(c.Pipe)), QString::fromLatin1(c.Dialog)) << c.Pipe;
}

TEST(AdvancedEditForm, TextIsDecodedByItsByteOrderMark) {
  const QString text = QStringLiteral("<svg>\u00E9\u4E2D</svg>");
  QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
  // Each UTF-16 unit is split into two bytes after its mark: U+4E2D goes in as 2D 4E for the
  // little-endian copy and as 4E 2D for the big-endian one.
  for (QChar ch : text) {
    utf16le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    utf16be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
  }
  EXPECT_EQ(TAdvancedEditForm::DecodeText(text.toUtf8()), text);
  // The mark has to be dropped, since a leading U+FEFF left in the result would make the texts
  // differ.
  EXPECT_EQ(TAdvancedEditForm::DecodeText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
  EXPECT_EQ(TAdvancedEditForm::DecodeText(utf16le), text);
  EXPECT_EQ(TAdvancedEditForm::DecodeText(utf16be), text);
}

TEST(AdvancedEditForm, SaveWritesUtf8AndLoadReplacesTheText) {
  TAdvancedEditForm form;
  form.SetText(QStringLiteral("<svg>\u00E9</svg>"));
  const QString path = qmtest::TestOutputPath(QStringLiteral("edit.svg"));
  ASSERT_TRUE(form.SaveToFile(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The raw bytes show that U+00E9 became C3 A9 and that no byte order mark was put in front.
  EXPECT_EQ(file.readAll(), QByteArray("<svg>\xC3\xA9</svg>"));
  file.close();
  form.SetText(QStringLiteral("other"));
  ASSERT_TRUE(form.LoadFromFile(path));
  EXPECT_EQ(form.Memo1().toPlainText(), QStringLiteral("<svg>\u00E9</svg>"));
  // A file that cannot be read leaves the text.
  EXPECT_FALSE(form.LoadFromFile(path + QStringLiteral(".missing")));
  EXPECT_EQ(form.Text(), QStringLiteral("<svg>\u00E9</svg>"));
}

TEST(AdvancedEditForm, FixLineBreaksIsOfferedForBreaksOtherThanCrLf) {
  TAdvancedEditForm form;
  const struct {
    const char* Text;
    bool Offered;
  } cases[] = {{"one\r\ntwo\r\n", false}, {"one\ntwo", true}, {"one\rtwo", true}, {"one", false}, {"", false}};
  // One form serves all the rows, so the button must also go off again: "one" follows a row that
  // switched it on.
  for (const auto& c : cases) {
    form.SetText(QString::fromLatin1(c.Text));
    EXPECT_EQ(form.Text(), QString::fromLatin1(c.Text)) << "kept as given";
    EXPECT_EQ(form.FixLineBreaksButton().isEnabled(), c.Offered) << c.Text;
  }
  // One of each kind of break: the lone LF and the lone CR each become CR LF, and the pair already
  // there is not doubled.
  form.SetText(QStringLiteral("a\nb\rc\r\nd"));
  form.FixLineBreaksButton().click();
  EXPECT_EQ(form.Text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
  EXPECT_FALSE(form.FixLineBreaksButton().isEnabled());
  EXPECT_EQ(TAdvancedEditForm::NamingFieldCaption(QStringLiteral("Copyright")), QStringLiteral("Edit Naming Field: Copyright"));
  EXPECT_EQ(TAdvancedEditForm::SvgCaption(), QStringLiteral("Edit SVG"));
}

TEST(AdvancedEditForm, ALoadedFileFolderIsWhereTheNextLoadStarts) {
  const QString savedFolder = AppSettings().OpenDialogInitialDirNamingField;
  const QString path = qmtest::TestOutputPath(QStringLiteral("naming.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xEF\xBB\xBFline\r\nnext");
  file.close();
  TAdvancedEditForm form;
  ASSERT_TRUE(form.LoadFromFile(path));
  EXPECT_EQ(form.Text(), QStringLiteral("line\r\nnext"));
  EXPECT_EQ(AppSettings().OpenDialogInitialDirNamingField, QFileInfo(path).absolutePath());
  AppSettings().OpenDialogInitialDirNamingField = savedFolder;
}
