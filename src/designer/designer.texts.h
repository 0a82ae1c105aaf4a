#pragma once
// The designer dialogs' translatable texts (dotted keys, English defaults)
// and the two message boxes they show: an error with OK, a question with
// Yes and No. Both go through the platform's message dialog.
#include <QString>

#include <cstdint>

namespace qm {

QString DesignerText(const char* aKey);
// The singular or plural form for aCount.
QString DesignerCountText(const char* aKey, int64_t aCount);

void DesignerError(const QString& aMessage);
bool DesignerConfirm(const QString& aMessage);

// A typed tag: at most four printable ASCII characters, not blank, padded
// with blanks; the four characters as a little-endian number (first in the
// lowest byte), the form of script, language and feature tags.
bool TryStringToTagSignature(const QString& aText, uint32_t& aSignature);

}  // namespace qm
