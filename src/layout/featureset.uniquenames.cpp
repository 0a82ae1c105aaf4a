#include "layout/featureset.uniquenames.h"

namespace qm {

bool EqualsLowerAscii(QStringView aText, QStringView aLowered) {
  if (aText.size() != aLowered.size()) return false;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i].unicode();
    if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != aLowered[i].unicode()) return false;
  }
  return true;
}

void TFreeNumber::Add(QStringView aName) {
  const qsizetype digits = aName.size() - fPrefix.size();
  // QString::number writes no sign and no leading zero; nine digits stay
  // below the largest number a list of names can need.
  if (digits < 1 || digits > 9 || aName[fPrefix.size()] == QLatin1Char('0') ||
      !EqualsLowerAscii(aName.first(fPrefix.size()), fPrefix))
    return;
  int32_t number = 0;
  for (qsizetype i = fPrefix.size(); i < aName.size(); ++i) {
    const char16_t c = aName[i].unicode();
    if (c < u'0' || c > u'9') return;
    number = number * 10 + (c - u'0');
  }
  fTaken.push_back(number);
}

int32_t TFreeNumber::First() const {
  // Of k names at most k numbers are taken: one of 1 .. k + 1 is free.
  std::vector<bool> taken(fTaken.size() + 2, false);
  for (const int32_t number : fTaken)
    if (size_t(number) < taken.size()) taken[size_t(number)] = true;
  int32_t first = 1;
  while (taken[size_t(first)]) ++first;
  return first;
}

int32_t TNameTable::FirstFree(const QString& aPrefixKey) {
  int32_t& next = fNext.try_emplace(aPrefixKey, 1).first->second;
  while (Taken(aPrefixKey + QString::number(next))) ++next;
  return next;
}

}  // namespace qm
