/*
 * Keeps running counts per feature tag or lookup type, maps source objects to their destinations
 * within a feature set, and compares text for sorting. The counters scan a plain list and add an
 * entry the first time a key is counted, so numbering starts at 1. The object map pairs a list of
 * entries with an index into it, and both grow together.
 */
#include "layout/featureset.helpers.h"

#include "layout/featureset.lookup.h"

namespace qm {

int32_t TFeatureNamingCounter::GetCount(TOpenTypeFeatureTagRec aTag) const {
  for (const TEntry& e : fItems)
    if (e.Feature == aTag.Signature) return e.Count;
  return 0;
}

int32_t TFeatureNamingCounter::IncGetCount(TOpenTypeFeatureTagRec aTag) {
  for (TEntry& e : fItems)
    if (e.Feature == aTag.Signature) return ++e.Count;
  fItems.push_back(TEntry{aTag.Signature, 1});
  return 1;
}

int32_t TLookupNamingCounter::IncGetCount(int32_t aLookupType) {
  for (TEntry& e : fItems)
    if (e.LookupType == aLookupType) return ++e.Count;
  fItems.push_back(TEntry{aLookupType, 1});
  return 1;
}

int32_t TLookupNamingCounter::IncGetCount(const TAbstractFeatureSetLookup* aLookup) {
  return IncGetCount(aLookup->GetInternalLookupType());
}

void TJoinSplitHelper::Add(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
                           TAbstractFeatureSetObject* aDest) {
  // Takes the size before the push as the new entry's position, so it must run first. emplace
  // leaves an existing key alone: after a repeated add, Find still answers the first destination.
  fFirst.emplace(TKey{aFeatureSet, aSource}, fItems.size());
  fItems.push_back(TEntry{aFeatureSet, aSource, aDest});
}

bool TJoinSplitHelper::Find(const TOpenTypeFeatureSet* aFeatureSet, const TAbstractFeatureSetObject* aSource,
                            TAbstractFeatureSetObject*& aDest) const {
  const auto it = fFirst.find(TKey{aFeatureSet, aSource});
  // aDest keeps its earlier value on a miss.
  if (it == fFirst.end()) return false;
  aDest = fItems[it->second].Dest;
  return true;
}

// Letters outside A to Z stay unchanged, whatever the locale.
QString LowerAscii(const QString& aText) {
  QString result = aText;
  for (QChar& c : result)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return result;
}

namespace {

bool IsDigit(QChar aChar) { return aChar >= QLatin1Char('0') && aChar <= QLatin1Char('9'); }

}  // namespace

int32_t NaturalCompareStr(const QString& aFirst, const QString& aSecond) {
  qsizetype i = 0, j = 0;
  const qsizetype n = aFirst.size(), m = aSecond.size();
  while (i < n && j < m) {
    if (IsDigit(aFirst[i]) && IsDigit(aSecond[j])) {
      // Digit runs by value: leading zeros aside, the longer run is larger,
      // then the first differing digit decides.
      qsizetype ei = i, ej = j;
      while (ei < n && IsDigit(aFirst[ei])) ++ei;
      while (ej < m && IsDigit(aSecond[ej])) ++ej;
      // Stops one short of the run's end, so "000" still compares as the digit 0.
      qsizetype si = i, sj = j;
      while (si < ei - 1 && aFirst[si] == QLatin1Char('0')) ++si;
      while (sj < ej - 1 && aSecond[sj] == QLatin1Char('0')) ++sj;
      // For "a2" and "a10" the runs have lengths 1 and 2, giving -1.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (qsizetype k = 0; k < ei - si; ++k)
        if (aFirst[si + k] != aSecond[sj + k]) return aFirst[si + k] < aSecond[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const char32_t a = QChar::toCaseFolded(char32_t(aFirst[i].unicode()));
    const char32_t b = QChar::toCaseFolded(char32_t(aSecond[j].unicode()));
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < n || j < m) return i < n ? 1 : -1;
  // Breaks ties left by case or leading zeros: "a02" sorts before "a2", and only identical strings
  // give 0.
  const int c = aFirst.compare(aSecond, Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t NaturalCompareStringListItems(const QStringList& aList, int32_t aIndex1, int32_t aIndex2) {
  return NaturalCompareStr(aList.at(aIndex1), aList.at(aIndex2));
}

}  // namespace qm
