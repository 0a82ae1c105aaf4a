// The OK/Cancel rows of the small dialogs outside the designer, one table:
// the exact captions, OK the default and accepting, Escape and Cancel
// rejecting, Help opening its topic where the dialog has one.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/guidelinesettings.h"
#include "foundation/gui/forms.help.h"
#include "glyphedit/glyphedit.glyphchooser.h"
#include "panels/localizededitfrm.h"
#include "uicommon/advancededitfrm.h"
#include "uicommon/guidelinedialogs.h"

using namespace qm;

namespace {

// Sorted, because the order of the buttons in a box depends on the platform's layout. Expected
// lists must therefore be written in sorted order too.
QStringList RowCaptions(const QDialogButtonBox& aBox) {
  QStringList texts;
  for (const QAbstractButton* b : aBox.buttons()) texts << b->text();
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The match is exact and includes the ampersand of the shortcut. The result is null when no button
// has the text, which callers must check.
QPushButton* RowButton(const QDialogButtonBox& aBox, const QString& aText) {
  for (QAbstractButton* b : aBox.buttons())
    if (b->text() == aText) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

// The row's captions, default button, help topic and the three ways out.
void CheckRow(QDialog& aForm, const QStringList& aTexts, int aHelpTopic) {
  const QList<QDialogButtonBox*> boxes = aForm.findChildren<QDialogButtonBox*>();
  ASSERT_EQ(boxes.size(), 1);
  const QDialogButtonBox& box = *boxes[0];
  EXPECT_EQ(RowCaptions(box), aTexts);
  QPushButton* ok = RowButton(box, QStringLiteral("&OK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  int topic = 0;
  // The hook refers to the local topic, so it is cleared again before this function returns.
  // Without a Help button topic stays 0, which is why the table gives 0 for those dialogs.
  SetHelpHook([&](int aTopic) { topic = aTopic; });
  if (QPushButton* help = RowButton(box, QStringLiteral("&Help"))) help->click();
  SetHelpHook(nullptr);
  EXPECT_EQ(topic, aHelpTopic);

  aForm.show();
  QTest::keyClick(&aForm, Qt::Key_Escape);
  EXPECT_FALSE(aForm.isVisible());
  // Rejected is also the result of a dialog that was never closed, so the visibility check is what
  // shows that the key worked. The same holds for Cancel below; OK comes last and must change the
  // result.
  EXPECT_EQ(aForm.result(), QDialog::Rejected);
  QPushButton* cancel = RowButton(box, QStringLiteral("&Cancel"));
  ASSERT_NE(cancel, nullptr);
  aForm.show();
  cancel->click();
  EXPECT_FALSE(aForm.isVisible());
  EXPECT_EQ(aForm.result(), QDialog::Rejected);
  aForm.show();
  ok->click();
  EXPECT_FALSE(aForm.isVisible());
  EXPECT_EQ(aForm.result(), QDialog::Accepted);
}

const QStringList kRowOKCancel{QStringLiteral("&Cancel"), QStringLiteral("&OK")};

TEST(DialogButtonRows, CaptionsDefaultEscapeAndHelp) {
  // Some of the factories below capture these two by reference, so they are declared first and
  // outlive every form made from them.
  TFontContainer font;
  TGuideLineSettings settings;
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    QStringList Texts;
    int HelpTopic;
  };
  const TCase cases[] = {
      {"localized names",
       [] { return std::make_unique<TLocalizedEditForm>(); },
       {QStringLiteral("&Cancel"), QStringLiteral("&Help"), QStringLiteral("&OK")},
       287},
      {"advanced edit", [] { return std::make_unique<TAdvancedEditForm>(); }, kRowOKCancel, 0},
      {"guideline", [] { return std::make_unique<TGuideLineModifyForm>(nullptr); }, kRowOKCancel, 0},
      {"guidelines", [&] { return std::make_unique<TGuideLinesForm>(nullptr, settings); }, kRowOKCancel, 0},
      {"glyph chooser",
       [&] { return std::make_unique<TGlyphChooserForm>(nullptr, font, TGlyphMemberFormStyle::gmfsTextTool, -1); },
       kRowOKCancel, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each form is made only when its row runs and is destroyed before the next one.
    std::unique_ptr<QDialog> form = c.Make();
    CheckRow(*form, c.Texts, c.HelpTopic);
  }
}

TEST(DialogButtonRows, TheGuidelinesDialogAppliesOnOKOnly) {
  TGuideLineSettings settings;
  settings.GuidelinesHorizontal().Add(500);
  // Cancel has to run first, as both rounds share the settings: it must leave the one guideline in
  // place for OK to remove. In the other order the list would already be empty when Cancel expects
  // a count of 1.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TGuideLinesForm form(nullptr, settings);
    form.Initialize();
    form.List().setCurrentRow(0);
    form.DeleteClicked();
    form.show();
    QPushButton* button =
        RowButton(*form.findChild<QDialogButtonBox*>(), ok ? QStringLiteral("&OK") : QStringLiteral("&Cancel"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(settings.GuidelinesHorizontal().Count(), ok ? 0 : 1);
  }
}

}  // namespace
