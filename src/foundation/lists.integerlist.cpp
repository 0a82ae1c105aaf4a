/*
 * Keeps 32-bit integers in a vector and reports additions and removals through Notify, after the
 * vector has been changed. The base Notify only sets the changed flag, and a derived class can
 * override it to follow the values. Loading, assigning and parsing text all clear the list and
 * then add values through Add, so they are reported the same way. The text parser first splits the
 * string into items and then turns each into a number.
 */
#include "foundation/lists.integerlist.h"

#include <algorithm>
#include <bit>

#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

TIntegerList::TIntegerList(std::initializer_list<int32_t> aValues) : fItems(aValues) {}

void TIntegerList::CheckIndex(int32_t aIndex) const {
  // On an empty list First() arrives here with 0 and Last() with -1, and both raise.
  if (aIndex < 0 || aIndex >= Count())
    RaiseListIndexError(aIndex);
}

int32_t TIntegerList::Items(int32_t aIndex) const {
  CheckIndex(aIndex);
  return fItems[size_t(aIndex)];
}

void TIntegerList::SetItems(int32_t aIndex, int32_t aValue) {
  CheckIndex(aIndex);
  // Saved before it is overwritten, because the removal is reported after the new value is in
  // place. Storing an equal value still reports both.
  const int32_t old = fItems[size_t(aIndex)];
  fItems[size_t(aIndex)] = aValue;
  Notify(old, TListNotification::cnRemoved);
  Notify(aValue, TListNotification::cnAdded);
}

int32_t TIntegerList::Add(int32_t aValue) {
  fItems.push_back(aValue);
  Notify(aValue, TListNotification::cnAdded);
  return Count() - 1;
}

void TIntegerList::AddRange(const std::vector<int32_t>& aValues) {
  fItems.reserve(fItems.size() + aValues.size());
  for (int32_t v : aValues) Add(v);
}

void TIntegerList::Insert(int32_t aIndex, int32_t aValue) {
  // An index equal to Count() is allowed and appends.
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  fItems.insert(fItems.begin() + aIndex, aValue);
  Notify(aValue, TListNotification::cnAdded);
}

void TIntegerList::Delete(int32_t aIndex) {
  CheckIndex(aIndex);
  const int32_t old = fItems[size_t(aIndex)];
  fItems.erase(fItems.begin() + aIndex);
  Notify(old, TListNotification::cnRemoved);
}

int32_t TIntegerList::Remove(int32_t aValue) {
  // Only the first match goes; later duplicates stay.
  const int32_t index = IndexOf(aValue);
  if (index >= 0) Delete(index);
  return index;
}

void TIntegerList::Clear() {
  std::vector<int32_t> old;
  // The items are moved out first, so Notify already sees an empty list. Clearing an empty list
  // reports nothing and leaves the changed flag alone.
  old.swap(fItems);
  for (int32_t v : old) Notify(v, TListNotification::cnRemoved);
}

int32_t TIntegerList::IndexOf(int32_t aValue) const {
  const auto it = std::find(fItems.begin(), fItems.end(), aValue);
  return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

void TIntegerList::Sort() { std::sort(fItems.begin(), fItems.end()); }

void TIntegerList::Reserve(int32_t aCapacity) {
  if (aCapacity > 0) fItems.reserve(size_t(aCapacity));
}

// An override that does not call this leaves Changed() unset.
void TIntegerList::Notify(int32_t, TListNotification) { fChanged = true; }

void TIntegerList::LoadFromStream(TStream& aStream) {
  // Done before anything is read, so a stream that fails leaves the list empty.
  Clear();
  const int32_t count = StreamReadInt32(aStream);
  if (count <= 0) return;
  // The product is taken in 64 bits: a count of 1073741824 needs 4294967296 bytes, which 32 bits
  // cannot hold.
  aStream.RequireRemaining(int64_t(count) * 4, "integer list");
  std::vector<int32_t> values(static_cast<size_t>(count));
  aStream.ReadBuffer(values.data(), int64_t(count) * 4);
  if constexpr (std::endian::native == std::endian::big)
    for (int32_t& v : values) v = int32_t(Swap32(uint32_t(v)));
  AddRange(values);
}

void TIntegerList::SaveToStream(TStream& aStream) const {
  StreamWriteInt32(aStream, Count());
  for (int32_t v : fItems) StreamWriteInt32(aStream, v);
}

void TIntegerList::Assign(const TIntegerList& aList) {
  // Without this test Clear() would empty the source before it is copied.
  if (&aList == this) return;
  Clear();
  AddRange(aList.fItems);
}

void TIntegerList::AddUnique(int32_t aValue) {
  if (!Contains(aValue)) Add(aValue);
}

bool TIntegerList::Matches(const TIntegerList& aList) const { return fItems == aList.fItems; }

bool TIntegerList::AllZero() const {
  return std::all_of(fItems.begin(), fItems.end(), [](int32_t v) { return v == 0; });
}

void TIntegerList::Swap(int32_t aIndex1, int32_t aIndex2) {
  // Both indexes are checked before either item moves, so a bad one leaves the list as it was.
  CheckIndex(aIndex1);
  CheckIndex(aIndex2);
  std::swap(fItems[size_t(aIndex1)], fItems[size_t(aIndex2)]);
  Notify(fItems[size_t(aIndex1)], TListNotification::cnAdded);
}

namespace {

// Character 0 is not a blank: it ends the whole text in the splitter below.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// Comma text as stored in settings and project fields: blanks around an item are
// skipped and also end an item; a quoted item runs to the closing quote,
// with a doubled quote standing for one.
QStringList SplitCommaText(const QString& aText) {
  QStringList items;
  const qsizetype n = aText.size();
  qsizetype i = 0;
  // Reading past the end gives character 0, so looking one ahead from the last quote is allowed.
  auto at = [&](qsizetype k) { return k < n ? aText[k] : QChar(0); };
  while (i < n && IsBlank(at(i))) ++i;
  while (i < n) {
    QString item;
    if (at(i) == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (at(i) == QLatin1Char('"')) {
          // "a""b" in quotes therefore yields a"b as one item. A quote that is never closed runs
          // to the end of the text.
          if (at(i + 1) == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += at(i++);
      }
    } else {
      const qsizetype start = i;
      while (i < n && !IsBlank(at(i)) && at(i) != QLatin1Char(',') && at(i) != QChar(0)) ++i;
      item = aText.mid(start, i - start);
    }
    items.append(item);
    while (i < n && IsBlank(at(i))) ++i;
    if (i < n && at(i) == QLatin1Char(',')) {
      // A comma as the very last character adds an empty item, so "1," gives 1 and 0.
      if (i + 1 >= n) items.append(QString());
      do {
        ++i;
      } while (i < n && IsBlank(at(i)));
    } else if (i < n && at(i) == QChar(0)) {
      break;
    }
  }
  return items;
}

}  // namespace

void TIntegerList::FromCommaSeparated(const QString& aString) {
  Clear();
  if (aString.isEmpty()) return;
  // "1 two,3" splits into three items and becomes 1, 0, 3.
  for (const QString& item : SplitCommaText(aString)) Add(ParseIntegerLiteralDef(Trim(item), 0));
}

QString TIntegerList::ToCommaSeparated() const {
  QString result;
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (i > 0) result += QLatin1Char(',');
    result += QString::number(fItems[i]);
  }
  return result;
}

QString TIntegerList::ToLogString() const {
  QString result;
  for (int32_t v : fItems) {
    result += QString::number(v);
    result += QStringLiteral(" | ");
  }
  return result;
}

}  // namespace qm
