/*
 * Converts a list of 32-bit numbers to and from comma-separated text and a byte form. Reading text
 * splits it into values first, then turns each into a number, so a bad value becomes 0 and keeps
 * its place instead of failing the whole list. The byte form is stricter: a mismatch raises an
 * exception, which becomes a false result and a stored message.
 */
#include "layout/cardinallist.h"

#include <QStringList>

#include <algorithm>

#include "foundation/utils.format.h"
#include "foundation/utils.serialization.h"

namespace qm {

namespace {

bool IsBlank(QChar aChar) { return aChar.unicode() >= 1 && aChar.unicode() <= 0x20; }

// A decimal number in the signed or unsigned 32-bit range as its bit
// pattern; 0 for anything else.
uint32_t NumberOf(const QString& aText) {
  // The 64-bit parse lets both ranges through before the cut to 32 bits: "-1" gives 4294967295,
  // while "4294967296" is out of range and gives 0.
  bool ok = false;
  const qlonglong value = Trim(aText).toLongLong(&ok, 10);
  if (!ok || value < -2147483648LL || value > 4294967295LL) return 0;
  return uint32_t(int64_t(value) & 0xFFFFFFFFLL);
}

}  // namespace

QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter, bool aStrict) {
  QStringList items;
  const int n = int(aText.size());
  auto blank = [&](int i) { return !aStrict && i < n && IsBlank(aText[i]); };
  int p = 0;
  while (blank(p)) ++p;
  // Each pass consumes at least one character, since an empty unquoted item arises only at a
  // delimiter, which is then skipped; "a,,b" gives "a", "" and "b".
  while (p < n) {
    QString item;
    if (aText[p] == QLatin1Char('"')) {
      ++p;
      // Without a closing quote the value runs to the end of the text.
      while (p < n) {
        if (aText[p] == QLatin1Char('"')) {
          if (p + 1 < n && aText[p + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += aText[p++];
      }
    } else {
      const int start = p;
      while (p < n && aText[p] != aDelimiter && !(!aStrict && IsBlank(aText[p]))) ++p;
      item = aText.mid(start, p - start);
    }
    items << item;
    while (blank(p)) ++p;
    if (p < n && aText[p] == aDelimiter) {
      // The loop ends at the end of the text, so the empty value after a final delimiter has to be
      // added here.
      if (p + 1 >= n) items << QString();
      do {
        ++p;
      } while (blank(p));
    }
  }
  return items;
}

void TCardinalList::AddUnique(uint32_t aValue) {
  if (std::find(fItems.begin(), fItems.end(), aValue) == fItems.end()) fItems.push_back(aValue);
}

QString TCardinalList::ToCommaSeparated() const {
  QStringList parts;
  for (uint32_t value : fItems) parts << QString::number(value);
  return parts.join(QLatin1Char(','));
}

void TCardinalList::FromCommaSeparated(const QString& aString) {
  fItems.clear();
  if (aString.isEmpty()) return;
  for (const QString& item : SplitDelimitedText(aString, QLatin1Char(','), false)) fItems.push_back(NumberOf(item));
}

QByteArray TCardinalList::Serialize() const {
  TBinarySerializer writer;
  writer.Write(int8_t(1));
  writer.Write(int32_t(fItems.size()));
  writer.Write(QString());
  for (uint32_t value : fItems) writer.Write(value);
  return writer.AsRawByteString();
}

bool TCardinalList::DeSerialize(const QByteArray& aBytes) { return DeSerialize(aBytes.constData(), aBytes.size()); }

bool TCardinalList::DeSerialize(const void* aBuffer, int64_t aSize) {
  fLastError.clear();
  try {
    TBinaryDeSerializer reader(aBuffer, aSize);
    if (reader.ReadInteger() != 1) throw Exception(QStringLiteral("TCardinalList can have only 1 column"));
    const int32_t count = reader.ReadCount(6);
    // Sized before the values are read, so a failure further on leaves zeros in the unread places.
    fItems.assign(size_t(count), 0);
    // The column name is dropped, but must be read to reach the values.
    reader.ReadString();
    for (int32_t i = 0; i < count; ++i) fItems[size_t(i)] = reader.ReadCardinal();
    return true;
  } catch (const Exception& e) {
    fLastError = e.Message();
    return false;
  }
}

}  // namespace qm
