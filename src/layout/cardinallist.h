#pragma once
// A list of unsigned 32-bit numbers with a comma-separated text form and a
// serialized byte form, as the installed-fonts dialog keeps its number lists.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qm {

// The class library's delimited text: values separated by aDelimiter and,
// unless strict, by blanks (characters up to U+0020); a value that begins
// with a double quote runs to the closing one (doubled inside); a delimiter
// that ends the text adds an empty value.
QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter, bool aStrict);

class TCardinalList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  uint32_t Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  const std::vector<uint32_t>& List() const { return fItems; }
  void Add(uint32_t aValue) { fItems.push_back(aValue); }
  // Appends the value unless the list holds it already.
  void AddUnique(uint32_t aValue);
  void Clear() { fItems.clear(); }
  void Assign(const TCardinalList& aSource) { fItems = aSource.fItems; }

  // "1,2,3": decimal, no blanks; empty for an empty list.
  QString ToCommaSeparated() const;
  // Delimited text: commas and blanks separate, a value may be quoted, an
  // empty value between commas or after a final comma counts; each value is
  // a decimal number (negative ones keep their 32-bit pattern), 0 when it is
  // not one.
  void FromCommaSeparated(const QString& aString);

  // Column count 1, item count, an empty column name, the values.
  QByteArray Serialize() const;
  // False on any failure; the list may then hold part of the values.
  bool DeSerialize(const QByteArray& aBytes);
  bool DeSerialize(const void* aBuffer, int64_t aSize);
  // Why the last DeSerialize failed; empty after a success.
  const QString& LastError() const { return fLastError; }

 private:
  std::vector<uint32_t> fItems;
  QString fLastError;
};

}  // namespace qm
