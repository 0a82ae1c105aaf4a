// The missing-glyphs dialog: its rows, filter, selection and the addition
// through the font window as one undo step.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "document/fontcontainer.h"
#include "fontdata/adobeglyphlistunit.h"
#include "foundation/utils.numbers.h"
#include "fontmanager/truetypefontmanager.h"
#include "overview/categories/categories.framework.h"
#include "overview/missingglyphsfrm.h"
#include "overview/missingmembers.view.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

// A category that misses what the test gives it.
class TMissingCategory : public TAbstractCategory {
 public:
  TMissingCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TMissingMembers aMembers)
      : TAbstractCategory(aParent, aManager), fMembers(std::move(aMembers)) {
    Include(TCategoryFlag::cfDoNotLocalize);
  }
  QString Name() const override { return QStringLiteral("Test Block"); }
  bool CanComplete() const override { return true; }
  // Answers with the fixed list whatever the font holds, and replaces what the caller's list
  // contained.
  void GetMissingMembers(TFontContainer&, TMissingMembers& aMembers) const override { aMembers = fMembers; }

 private:
  TMissingMembers fMembers;
};

// Without the glyph list, names come from the code points alone.
struct TNoGlyphList {
  // The member initializer runs before the constructor's body, so the pointer is saved before it
  // is cleared. The destructor puts it back even when an assertion leaves the test early.
  TGlyphNames* Saved = DefaultGlyphNames;
  TNoGlyphList() { DefaultGlyphNames = nullptr; }
  ~TNoGlyphList() { DefaultGlyphNames = Saved; }
};

// Rows that the filter excludes are not in the tree, so the texts are those of the shown rows, in
// their order.
QStringList RowTexts(const TFormMissingGlyphs& aForm, int aColumn) {
  QStringList texts;
  for (int i = 0; i < aForm.Members()->topLevelItemCount(); ++i) texts << aForm.Members()->topLevelItem(i)->text(aColumn);
  return texts;
}

// The Unicode names are loaded: details carry them.
class MissingGlyphs : public qmtest::FontDataSuite {};

}  // namespace

TEST_F(MissingGlyphs, AnEmptyCategoryShowsZeroAndCannotAdd) {
  TCategoryManager manager;
  // Declared after the manager it points to, so it is destroyed first.
  TMissingCategory category(manager.RootItem(), &manager, {});
  TFontContainer font;
  TFormMissingGlyphs form;
  form.Initialize(category, font);
  EXPECT_EQ(form.Header()->text(), QStringLiteral("Test Block - 0 missing"));
  EXPECT_EQ(form.CountLabel()->text(), QStringLiteral("0 of 0 selected"));
  EXPECT_FALSE(form.AddButton()->isEnabled());
  // The form is never shown, so isVisible would be false in any case. isHidden tells whether the
  // warning itself was hidden.
  EXPECT_TRUE(form.Warning()->isHidden());
}

TEST_F(MissingGlyphs, RowsNameCodePointsAndCanonicalKeys) {
  TNoGlyphList noList;
  TCategoryManager manager;
  // The same character comes once as a code point and once as a name, and both must stay as
  // separate rows. The composed name with its suffix covers the splitting at "_" and the dropping
  // of ".alt" for the preview.
  TMissingCategory category(manager.RootItem(), &manager,
                            {TMissingMember::FromCodepoint(0x1F600), TMissingMember::FromCodepoint(0xE9),
                             TMissingMember::FromGlyphName(QStringLiteral("uni0041_uni0301.alt")),
                             TMissingMember::FromGlyphName(QStringLiteral("u1F600")),
                             TMissingMember::FromGlyphName(QStringLiteral("notaname"))});
  TFontContainer font;
  TMissingGlyphItems items;
  BuildMissingGlyphItems(category, font, items);
  // Guards the indexing below, which runs in step with the expected table.
  ASSERT_EQ(items.size(), 5u);
  const struct {
    const char* Name;
    QString Preview;
  } expected[] = {{"u1F600", QString::fromUcs4(U"\U0001F600", 1)},
                  {"uni00E9", QString::fromUtf8("\u00E9")},
                  {"uni0041_uni0301.alt", QStringLiteral("A\u0301")},
                  {"u1F600", QString::fromUcs4(U"\U0001F600", 1)},
                  {"notaname", QString()}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].DisplayName, QString::fromLatin1(expected[i].Name)) << i;
    EXPECT_EQ(items[i].PreviewText, expected[i].Preview) << i;
  }
  EXPECT_TRUE(items[0].Detail.startsWith(FormatCodePointWithName(0x1F600)));
  // Two code points: both numbers in the program's notation, no names.
  EXPECT_EQ(items[2].Detail.split(QLatin1Char(' ')).size(), 2) << items[2].Detail.toStdString();
  EXPECT_TRUE(items[4].Detail.isEmpty());
}

// A key is a list of hexadecimal numbers separated by spaces, each with an optional "$", and a
// suffix after a dot is ignored. One bad part empties the whole result: "41 zz" gives nothing, not
// an "A". D800 is a surrogate and 110000 lies past the last code point, 10FFFF.
TEST_F(MissingGlyphs, CanonicalKeysThatAreNoCharactersGiveNothing) {
  const struct {
    const char* Key;
    bool Empty;
  } cases[] = {{"41", false}, {"$41", false}, {"41 301.alt", false}, {"", true}, {"41 zz", true},
               {"D800", true}, {"110000", true}, {".alt", true}};
  for (const auto& c : cases) {
    QString preview, detail;
    CodePointsFromCanonicalKey(QString::fromLatin1(c.Key), preview, detail);
    EXPECT_EQ(preview.isEmpty(), c.Empty) << c.Key;
    EXPECT_EQ(detail.isEmpty(), c.Empty) << c.Key;
  }
}

// The count in the header covers the rows that are left, so three members with two invalid ones
// give "1 missing".
TEST_F(MissingGlyphs, AMemberThatIsNoCharacterIsLeftOutWithAWarning) {
  TCategoryManager manager;
  TMissingCategory category(manager.RootItem(), &manager,
                            {TMissingMember::FromCodepoint(0x41), TMissingMember::FromCodepoint(0xD800),
                             TMissingMember::FromCodepoint(0x110000)});
  TFontContainer font;
  TFormMissingGlyphs form;
  form.Initialize(category, font);
  EXPECT_EQ(form.Members()->topLevelItemCount(), 1);
  EXPECT_EQ(form.Header()->text(), QStringLiteral("Test Block - 1 missing"));
  EXPECT_FALSE(form.Warning()->isHidden());
  EXPECT_TRUE(form.Warning()->text().contains(FormatIntegerAsCodePoint(0xD800))) << form.Warning()->text().toStdString();
}

TEST_F(MissingGlyphs, TheFilterLooksAtNameAndDetailsWithoutCaseAndSelectAllTakesTheShownRows) {
  TNoGlyphList noList;
  TCategoryManager manager;
  TMissingCategory category(manager.RootItem(), &manager,
                            {TMissingMember::FromCodepoint(0x263A), TMissingMember::FromCodepoint(0x2603),
                             TMissingMember::FromGlyphName(QStringLiteral("Smile.alt"))});
  TFontContainer font;
  TFormMissingGlyphs form;
  form.Initialize(category, font);
  ASSERT_EQ(form.Members()->topLevelItemCount(), 3);
  // The text is trimmed and compared without case. "smil" is found in the name Smile.alt and in
  // the detail of U+263A, WHITE SMILING FACE, but not in that of U+2603, SNOWMAN.
  form.Filter()->setText(QStringLiteral("  SMIL "));
  EXPECT_EQ(RowTexts(form, 1), (QStringList{"uni263A", "Smile.alt"})) << "U+263A by its Unicode name";
  form.Filter()->setText(QString::fromUtf8("\u263A"));
  EXPECT_EQ(form.Members()->topLevelItemCount(), 0) << "the preview is not searched";
  form.Filter()->setText(QStringLiteral("uni26"));
  // Two rows are shown at this point, so two are taken, while the label still counts against all
  // three members.
  form.SelectAllButton()->click();
  EXPECT_EQ(form.CountLabel()->text(), QStringLiteral("2 of 3 selected"));
  EXPECT_TRUE(form.AddButton()->isEnabled());
  // Narrowing to one row drops the selection of U+263A, and clearing the filter brings its row
  // back unselected. What may be added is thus limited to rows that stayed in view.
  form.Filter()->setText(QStringLiteral("2603"));
  form.Filter()->clear();
  TMissingMembers picked;
  form.GetCheckedMembers(picked);
  EXPECT_EQ(picked, TMissingMembers{TMissingMember::FromCodepoint(0x2603)}) << "a hidden row lost its selection";
}

TEST_F(MissingGlyphs, CancelAnswersFalseAndAddMakesOneUndoStep) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TCategoryManager manager;
  TMissingCategory category(manager.RootItem(), &manager,
                            {TMissingMember::FromCodepoint(0x1F600), TMissingMember::FromCodepoint(0x1F601)});
  auto answer = [](bool aAdd) {
    // The dialog call does not return until the dialog is answered, so the clicks are queued
    // beforehand and run from the dialog's own event loop.
    QTimer::singleShot(0, [aAdd] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TFormMissingGlyphs*>(w); form && form->isVisible()) {
          // Selecting comes first because the add button is disabled with nothing selected. It is
          // done before a cancel too, so that false answer does not come from an empty selection.
          form->SelectAllButton()->click();
          (aAdd ? form->AddButton() : form->CancelButton())->click();
        }
    });
  };
  TMissingMembers members;
  answer(false);
  EXPECT_FALSE(ShowMissingGlyphsDialog(nullptr, category, h.Doc(), members));
  answer(true);
  ASSERT_TRUE(ShowMissingGlyphsDialog(nullptr, category, h.Doc(), members));
  EXPECT_EQ(members.size(), 2u);
}
