/*
 * Puts a property combined from several items into an edit control. In text controls and combo
 * boxes cpNone disables the control, a state with a value shows that value, and cpMultiple leaves
 * it empty with a hint as placeholder and tooltip. The functions for line edits and combo boxes
 * work out text, index and hint and hand them to SetEditState or SetComboState, which apply them
 * in the order the widgets need. Signals are not blocked, so handlers connected to text or index
 * changes run while a value is being shown.
 */
#include "uicommon/combineddisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/texts.global.h"
#include "foundation/utils.numbers.h"
#include "platform/localization.h"

namespace qm {

namespace {

QString MultipleText() { return GlobalText(GlobalTexts::Multiple); }

void SetEditState(QLineEdit* aEdit, bool aEnabled, const QString& aText, const QString& aHint) {
  aEdit->setEnabled(aEnabled);
  aEdit->setText(aText);
  // setText leaves the cursor at the end; moving it back shows the start of a text too long for
  // the box. The hint appears as placeholder only while the text is empty.
  aEdit->setCursorPosition(0);
  aEdit->setPlaceholderText(aHint);
  aEdit->setToolTip(aHint);
}

// aText is used only for an editable combo with aIndex -1. The index goes first because
// setCurrentIndex rewrites the edit line and would wipe a text set before it. A combo that is not
// editable has no line edit and shows its own placeholder while the index is -1.
void SetComboState(QComboBox* aCombo, bool aEnabled, int aIndex, const QString& aText, const QString& aHint) {
  aCombo->setEnabled(aEnabled);
  aCombo->setCurrentIndex(aIndex);
  if (aCombo->isEditable()) {
    if (aIndex < 0) aCombo->setEditText(aText);
    aCombo->lineEdit()->setPlaceholderText(aHint);
  } else if (aIndex < 0) {
    aCombo->setPlaceholderText(aHint);
  }
  aCombo->setToolTip(aHint);
}

// The name's button: "+N" for names in other languages, else "...";
// it opens the editor for one item only.
void ShowNameButton(QPushButton* aButton, const TCombinedName& aValue) {
  if (aButton == nullptr) return;
  aButton->setEnabled(aValue.fCombined == TCombinedProperty::cpSingle);
  aButton->setText(aValue.fCombined != TCombinedProperty::cpNone && aValue.fNonDefaultCount > 0
                       ? QStringLiteral("+%1").arg(aValue.fNonDefaultCount)
                       : QStringLiteral("..."));
}

QString NameHint(const TCombinedName& aValue) {
  if (aValue.fCombined != TCombinedProperty::cpMultiple) return QString();
  return aValue.fNonDefaultCount > 0
             ? TLocalizationManager::Instance().Text(QStringLiteral("FontPropertiesMultipleLocalized"),
                                                     QStringLiteral("Multiple and Localized"))
             : MultipleText();
}

}  // namespace

void ShowCombinedName(QLineEdit* aEdit, QPushButton* aButton, const TCombinedName& aValue) {
  const bool value = HasCombinedValue(aValue.fCombined);
  SetEditState(aEdit, aValue.fCombined != TCombinedProperty::cpNone, value ? aValue.fValue : QString(), NameHint(aValue));
  ShowNameButton(aButton, aValue);
}

void ShowCombinedNameCombo(QComboBox* aCombo, QPushButton* aButton, const TCombinedName& aValue) {
  const bool value = HasCombinedValue(aValue.fCombined);
  SetComboState(aCombo, aValue.fCombined != TCombinedProperty::cpNone, -1, value ? aValue.fValue : QString(),
                NameHint(aValue));
  // SetComboState cannot show text in a fixed list, so the item is looked up here; a value not in
  // the list gives -1 and leaves nothing selected.
  if (value && !aCombo->isEditable()) aCombo->setCurrentIndex(aCombo->findText(aValue.fValue));
  ShowNameButton(aButton, aValue);
}

void ShowCombinedString(QLineEdit* aEdit, const TCombinedString& aValue) {
  const bool multiple = aValue.fCombined == TCombinedProperty::cpMultiple;
  SetEditState(aEdit, aValue.fCombined != TCombinedProperty::cpNone,
               HasCombinedValue(aValue.fCombined) ? aValue.fValue : QString(), multiple ? MultipleText() : QString());
}

void ShowCombinedStringCombo(QComboBox* aCombo, const TCombinedString& aValue) {
  const bool value = HasCombinedValue(aValue.fCombined);
  const bool multiple = aValue.fCombined == TCombinedProperty::cpMultiple;
  const int index = value && !aCombo->isEditable() ? aCombo->findText(aValue.fValue) : -1;
  SetComboState(aCombo, aValue.fCombined != TCombinedProperty::cpNone, index, value ? aValue.fValue : QString(),
                multiple ? MultipleText() : QString());
}

// aClear empties the text only: the enabled state and the hint still follow the value.
void ShowCombinedStringMemo(QPlainTextEdit* aMemo, const TCombinedString& aValue, bool aClear) {
  const bool multiple = aValue.fCombined == TCombinedProperty::cpMultiple;
  aMemo->setEnabled(aValue.fCombined != TCombinedProperty::cpNone);
  aMemo->setPlainText(!aClear && HasCombinedValue(aValue.fCombined) ? aValue.fValue : QString());
  aMemo->setPlaceholderText(multiple ? MultipleText() : QString());
  aMemo->setToolTip(multiple ? MultipleText() : QString());
}

void ShowCombinedIntegerComboIndex(QComboBox* aCombo, const TCombinedInteger& aValue, int aOffset) {
  int index = -1;
  if (HasCombinedValue(aValue.fCombined)) {
    // Added in 64 bits, so a value near the int limit cannot overflow before the range check. With
    // an offset of -1, value 1 selects item 0, and value 0 gives -1, no selection.
    const int64_t item = int64_t(aValue.fValue) + aOffset;
    index = item >= 0 && item < aCombo->count() ? int(item) : -1;
  }
  SetComboState(aCombo, aValue.fCombined != TCombinedProperty::cpNone, index, QString(),
                aValue.fCombined == TCombinedProperty::cpMultiple ? MultipleText() : QString());
}

void ShowCombinedIntegerComboText(QComboBox* aCombo, const TCombinedInteger& aValue) {
  const bool value = HasCombinedValue(aValue.fCombined);
  SetComboState(aCombo, aValue.fCombined != TCombinedProperty::cpNone, -1,
                value ? QString::number(aValue.fValue) : QString(),
                aValue.fCombined == TCombinedProperty::cpMultiple ? MultipleText() : QString());
}

// Reads an optional sign and the ASCII digits after it and ignores the rest: "400 Regular" gives
// 400, "-12pt" gives -12. Without digits it returns false and leaves aValue alone; a number too
// large for 64 bits also returns false, but aValue is then 0.
bool LeadingInteger(const QString& aText, int64_t& aValue) {
  const QString text = aText.trimmed();
  qsizetype end = 0;
  if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+'))) ++end;
  const qsizetype digits = end;
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
  if (end == digits) return false;
  bool ok = false;
  aValue = text.left(end).toLongLong(&ok);
  return ok;
}

void ShowCombinedLeadingNumberCombo(QComboBox* aCombo, const TCombinedInteger& aValue) {
  if (!HasCombinedValue(aValue.fCombined)) return ShowCombinedIntegerComboText(aCombo, aValue);
  int index = -1;
  for (int i = 0; i < aCombo->count() && index < 0; ++i) {
    int64_t leading = 0;
    if (LeadingInteger(aCombo->itemText(i), leading) && leading == aValue.fValue) index = i;
  }
  SetComboState(aCombo, true, index, QString::number(aValue.fValue), QString());
  // SetComboState has just set an empty placeholder, so the number goes in after it; a fixed list
  // can then show a value that none of its items starts with.
  if (index < 0 && !aCombo->isEditable()) aCombo->setPlaceholderText(QString::number(aValue.fValue));
}

void ShowCombinedIntegerNumberBox(QLineEdit* aBox, const TCombinedInteger& aValue, bool aReadOnly) {
  const bool value = HasCombinedValue(aValue.fCombined);
  const bool multiple = aValue.fCombined == TCombinedProperty::cpMultiple;
  SetEditState(aBox, !aReadOnly && aValue.fCombined != TCombinedProperty::cpNone,
               value ? QString::number(aValue.fValue) : QString(), multiple && !aReadOnly ? MultipleText() : QString());
}

void ShowCombinedDouble(QLineEdit* aBox, const TCombinedDouble& aValue, bool aReadOnly) {
  const bool value = HasCombinedValue(aValue.fCombined);
  const bool multiple = aValue.fCombined == TCombinedProperty::cpMultiple;
  SetEditState(aBox, !aReadOnly && aValue.fCombined != TCombinedProperty::cpNone,
               value ? FloatToStrLocal(aValue.fValue, true) : QString(),
               multiple && !aReadOnly ? MultipleText() : QString());
}

void ShowCombinedBoolean(QCheckBox* aBox, const TCombinedBoolean& aValue) {
  aBox->setEnabled(aValue.fCombined != TCombinedProperty::cpNone);
  if (aValue.fCombined == TCombinedProperty::cpMultiple) {
    // The third state is on only while the items differ; turning it off again for the other states
    // keeps the user's clicks to checked and unchecked.
    aBox->setTristate(true);
    aBox->setCheckState(Qt::PartiallyChecked);
    return;
  }
  aBox->setTristate(false);
  aBox->setChecked(HasCombinedValue(aValue.fCombined) && aValue.fValue);
}

}  // namespace qm
