#pragma once
// How a panel shows the common value of the selected items (one item,
// several that agree, several that differ, none) in its fields. Nothing
// selected clears a field: disabled, no text, no hint, no item, and a "..."
// button disabled. Differing values leave the field enabled and empty with
// the hint "Multiple", so leaving it untouched changes nothing.
#include "fontdata/combinedproperties.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

// A name edit with its "..." button (may be null): the button opens the
// editor for one item only and reads "+N" for N names in other languages.
void ShowCombinedName(QLineEdit* aEdit, QPushButton* aButton, const TCombinedName& aValue);
void ShowCombinedNameCombo(QComboBox* aCombo, QPushButton* aButton, const TCombinedName& aValue);

void ShowCombinedString(QLineEdit* aEdit, const TCombinedString& aValue);
void ShowCombinedStringCombo(QComboBox* aCombo, const TCombinedString& aValue);
// aClear empties the memo whatever the value.
void ShowCombinedStringMemo(QPlainTextEdit* aMemo, const TCombinedString& aValue, bool aClear = false);

// A list combo by item: the value plus aOffset is the item index (-1 when
// outside the list).
void ShowCombinedIntegerComboIndex(QComboBox* aCombo, const TCombinedInteger& aValue, int aOffset);
// A combo by text: the value as its text.
void ShowCombinedIntegerComboText(QComboBox* aCombo, const TCombinedInteger& aValue);
// A combo whose items begin with a number: the item whose leading integer
// is the value, else no item and the number as text.
void ShowCombinedLeadingNumberCombo(QComboBox* aCombo, const TCombinedInteger& aValue);

// Number boxes (line edits with a validator). Read-only boxes are disabled
// and show the common value or nothing.
void ShowCombinedIntegerNumberBox(QLineEdit* aBox, const TCombinedInteger& aValue, bool aReadOnly = false);
void ShowCombinedDouble(QLineEdit* aBox, const TCombinedDouble& aValue, bool aReadOnly = false);

// Differing values show the third (partly checked) state.
void ShowCombinedBoolean(QCheckBox* aBox, const TCombinedBoolean& aValue);

// The leading integer of a combo's item text ("450 Medium" gives 450).
bool LeadingInteger(const QString& aText, int64_t& aValue);

}  // namespace qm
