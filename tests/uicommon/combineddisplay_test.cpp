// The common value of several selected items in a panel's fields: what each
// of the four states shows, and that a mixed field left alone sends nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "fontdata/combinedproperties.h"
#include "uicommon/combineddisplay.h"

using namespace qm;
using CP = TCombinedProperty;

namespace {

// "E" enabled or "-", then the text in brackets and the hint after a slash.
std::string EditState(const QLineEdit& aEdit) {
  // A field showing Bold gives "E[Bold]/", and a mixed one gives "E[]/Multiple". The brackets keep
  // an empty text apart from a missing one.
  return std::string(aEdit.isEnabled() ? "E" : "-") + "[" + aEdit.text().toStdString() + "]/" +
         aEdit.placeholderText().toStdString();
}
// The caption follows the letter directly, so an enabled button with two translations reads "E+2".
std::string ButtonState(const QPushButton& aButton) {
  std::string state = aButton.isEnabled() ? "E" : "-";
  state += aButton.text().toStdString();
  return state;
}

// The default flag is set in every row, which leaves the state, the text and the count of other
// names as the only things that vary.
TCombinedName Name(CP aState, const char* aText, int aOthers) {
  TCombinedName name;
  name.fCombined = aState;
  name.fValue = QString::fromUtf8(aText);
  name.fHasDefault = true;
  name.fNonDefaultCount = aOthers;
  return name;
}

}  // namespace

TEST(CombinedDisplay, NamesByStateWithTheirButton) {
  const struct {
    const char* Case;
    TCombinedName Value;
    const char* Edit;
    const char* Button;
  } cases[] = {
      {"none", Name(CP::cpNone, "", 0), "-[]/", "-..."},
      {"one item", Name(CP::cpSingle, "Bold", 0), "E[Bold]/", "E..."},
      {"one item with two translations", Name(CP::cpSingle, "Bold", 2), "E[Bold]/", "E+2"},
      {"several, the same", Name(CP::cpSame, "Bold", 0), "E[Bold]/", "-..."},
      {"several, different", Name(CP::cpMultiple, "", 0), "E[]/Multiple", "-..."},
      {"different and translated", Name(CP::cpMultiple, "", 1), "E[]/Multiple and Localized", "-+1"},
  };
  QLineEdit edit;
  QPushButton button;
  // The button is on only in the two single-item rows. Its caption depends on the count alone:
  // "..." for zero, otherwise a plus sign and the number, even while the button is off.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // The same two widgets serve every row, and the leftover text proves that the empty states
    // clear the field instead of leaving it as it was.
    edit.setText(QStringLiteral("stale"));
    ShowCombinedName(&edit, &button, c.Value);
    EXPECT_EQ(EditState(edit), c.Edit);
    EXPECT_EQ(ButtonState(button), c.Button);
  }
}

TEST(CombinedDisplay, NumbersTextsAndChecksByState) {
  const struct {
    CP State;
    const char* Integer;
    const char* ReadOnly;
    const char* Double;
    const char* Text;
    Qt::CheckState Check;
    bool CheckEnabled;
  } cases[] = {
      {CP::cpNone, "-[]/", "-[]/", "-[]/", "-[]/", Qt::Unchecked, false},
      {CP::cpSingle, "E[-250]/", "-[-250]/", "E[12.5]/", "E[Note]/", Qt::Checked, true},
      {CP::cpSame, "E[-250]/", "-[-250]/", "E[12.5]/", "E[Note]/", Qt::Checked, true},
      {CP::cpMultiple, "E[]/Multiple", "-[]/", "E[]/Multiple", "E[]/Multiple", Qt::PartiallyChecked, true},
  };
  QLineEdit integer, readOnly, number, text;
  QCheckBox check;
  // The first row switches the widgets off, so the later rows also prove that they are switched on
  // again. The read-only field stays off in every state and gets no hint when the values differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.State));
    TCombinedInteger i;
    i.fCombined = c.State;
    // The value is filled in for every state, also for none and multiple, where -250 must not
    // appear. The same goes for the other three types.
    i.fValue = -250;
    TCombinedDouble d;
    d.fCombined = c.State;
    d.fValue = 12.5;
    TCombinedString s;
    s.fCombined = c.State;
    s.fValue = QStringLiteral("Note");
    TCombinedBoolean b;
    b.fCombined = c.State;
    // With the value true, an unchecked box for none and a partly checked one for multiple can
    // come only from the state.
    b.fValue = true;
    ShowCombinedIntegerNumberBox(&integer, i);
    ShowCombinedIntegerNumberBox(&readOnly, i, true);
    ShowCombinedDouble(&number, d);
    ShowCombinedString(&text, s);
    ShowCombinedBoolean(&check, b);
    EXPECT_EQ(EditState(integer), c.Integer);
    EXPECT_EQ(EditState(readOnly), c.ReadOnly);
    EXPECT_EQ(EditState(number), c.Double);
    EXPECT_EQ(EditState(text), c.Text);
    EXPECT_EQ(check.checkState(), c.Check);
    EXPECT_EQ(check.isEnabled(), c.CheckEnabled);
  }
  // A memo told to clear shows nothing even for a single value.
  QPlainTextEdit memo;
  TCombinedString s;
  s.fCombined = CP::cpSingle;
  s.fValue = QStringLiteral("Note");
  ShowCombinedStringMemo(&memo, s);
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("Note"));
  // Clearing empties the text but does not switch the memo off.
  ShowCombinedStringMemo(&memo, s, true);
  EXPECT_EQ(memo.toPlainText(), QString());
  EXPECT_TRUE(memo.isEnabled());
}

TEST(CombinedDisplay, CombosByIndexByTextAndByLeadingNumber) {
  QComboBox list;
  list.addItems({QStringLiteral("Ultra-condensed"), QStringLiteral("Extra-condensed"), QStringLiteral("Condensed")});
  TCombinedInteger v;
  v.fCombined = CP::cpSingle;
  v.fValue = 2;
  // The offset is added to the value to get the row: 2 - 1 gives row 1, while 9 - 1 gives 8, past
  // the last row 2, and so selects nothing.
  ShowCombinedIntegerComboIndex(&list, v, -1);
  EXPECT_EQ(list.currentIndex(), 1) << "value 2 at offset -1";
  v.fValue = 9;
  ShowCombinedIntegerComboIndex(&list, v, -1);
  EXPECT_EQ(list.currentIndex(), -1) << "outside the list";
  v.fCombined = CP::cpMultiple;
  // With offset 0 this would be a valid row, so the empty selection below is due to the state and
  // not to the range.
  v.fValue = 1;
  ShowCombinedIntegerComboIndex(&list, v, 0);
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.placeholderText(), QStringLiteral("Multiple"));
  v.fCombined = CP::cpNone;
  ShowCombinedIntegerComboIndex(&list, v, 0);
  EXPECT_FALSE(list.isEnabled());

  QComboBox weights;
  // The box must be editable, because a number that matches no row is shown as plain text.
  weights.setEditable(true);
  weights.addItems({QStringLiteral("100 Thin"), QStringLiteral("400 Regular"), QStringLiteral("700 Bold")});
  v.fCombined = CP::cpSame;
  // Rows are matched by the number they begin with, so 400 picks "400 Regular". For 450 no row
  // fits, and the number itself goes into the edit with no row selected.
  v.fValue = 400;
  ShowCombinedLeadingNumberCombo(&weights, v);
  EXPECT_EQ(weights.currentIndex(), 1);
  EXPECT_EQ(weights.currentText(), QStringLiteral("400 Regular"));
  v.fValue = 450;
  ShowCombinedLeadingNumberCombo(&weights, v);
  EXPECT_EQ(weights.currentIndex(), -1);
  EXPECT_EQ(weights.currentText(), QStringLiteral("450"));
  // The value is still 450 here, yet it must not be shown. The hint is read from the line edit, as
  // the box is editable.
  v.fCombined = CP::cpMultiple;
  ShowCombinedLeadingNumberCombo(&weights, v);
  EXPECT_EQ(weights.currentText(), QString());
  EXPECT_EQ(weights.lineEdit()->placeholderText(), QStringLiteral("Multiple"));
  EXPECT_TRUE(weights.isEnabled());

  int64_t n = 0;
  // Blanks in front are skipped and reading stops after the digits. A number further on does not
  // count, nor does a sign without digits.
  EXPECT_TRUE(LeadingInteger(QStringLiteral(" 700 Bold"), n));
  EXPECT_EQ(n, 700);
  EXPECT_FALSE(LeadingInteger(QStringLiteral("Bold 700"), n));
  EXPECT_FALSE(LeadingInteger(QStringLiteral("-"), n));
}
