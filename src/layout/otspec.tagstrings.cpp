/*
 * Converts between tag text and packed tags: IsZDigitsTag reads the first character from the
 * lowest byte, and TryStringToTag checks the length and characters before it packs the bytes.
 */
#include "layout/otspec.tagstrings.h"

#include "foundation/utils.ansi.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {
bool IsDigitCode(uint32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

bool IsZDigitsTag(uint32_t aTag) {
  const uint32_t c0 = aTag & 0xFF, c1 = (aTag >> 8) & 0xFF, c2 = (aTag >> 16) & 0xFF, c3 = aTag >> 24;
  return c0 == 'z' && (c1 == 'z' || IsDigitCode(c1)) && IsDigitCode(c2) && IsDigitCode(c3);
}

bool IsValidTagString(const QString& aText) {
  if (aText.size() > 4 || Trim(aText).isEmpty()) return false;
  for (QChar c : aText)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

bool TryStringToTag(const QString& aText, TTag& aTag) {
  if (!IsValidTagString(aText)) return false;
  // The fifth byte ends the C string; "ab" goes out as a, b and two blanks.
  char chars[5] = {' ', ' ', ' ', ' ', 0};
  const QByteArray bytes = StringToAnsi(aText);
  for (int i = 0; i < 4 && i < bytes.size(); ++i) chars[i] = bytes[i];
  aTag = TTag(chars);
  return true;
}

}  // namespace qm
