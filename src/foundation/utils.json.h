#pragma once
// A small JSON reader for reference data files whose meaning depends on what
// QJsonDocument drops: object members stay in file order with repeated names
// kept, every scalar keeps its source text (the number 233 reads "233", not
// 233.0), and errors name their line and column. Nesting is capped so that a
// hostile file cannot exhaust the stack.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

// Messages read "line L, column C: what" (both counted from 1, columns in
// characters).
QM_DECLARE_EXCEPTION(EJsonError, Exception)

enum class TJsonKind { jkNull, jkFalse, jkTrue, jkNumber, jkString, jkArray, jkObject };

inline constexpr int JsonMaxDepth = 256;

class TJsonValue {
 public:
  TJsonValue() = default;

  TJsonKind Kind() const { return fKind; }
  bool IsNull() const { return fKind == TJsonKind::jkNull; }
  bool IsBool() const { return fKind == TJsonKind::jkFalse || fKind == TJsonKind::jkTrue; }
  bool IsNumber() const { return fKind == TJsonKind::jkNumber; }
  bool IsString() const { return fKind == TJsonKind::jkString; }
  bool IsArray() const { return fKind == TJsonKind::jkArray; }
  bool IsObject() const { return fKind == TJsonKind::jkObject; }

  // The text form of a scalar: a string's characters, a number as written,
  // "true", "false" or "null". Empty for arrays and objects.
  const QString& Text() const { return fText; }
  // The text read as a decimal 32-bit integer with an optional sign.
  bool TryInt32(int32_t& aValue) const;

  // Elements of an array, members of an object (in file order); 0 otherwise.
  int Count() const { return int(fItems.size()); }
  const TJsonValue& Item(int aIndex) const { return fItems.at(size_t(aIndex)); }
  // The member name at aIndex of an object.
  const QString& Name(int aIndex) const { return fNames.at(size_t(aIndex)); }
  // The first member of that exact name, or null (also for non-objects).
  const TJsonValue* Find(const QString& aName) const;

 private:
  friend class TJsonParser;
  TJsonKind fKind = TJsonKind::jkNull;
  QString fText;
  std::vector<QString> fNames;  // objects: one per item
  std::vector<TJsonValue> fItems;
};

// Reads one JSON value filling the whole text (blanks around it allowed);
// raises EJsonError.
TJsonValue ParseJson(const QString& aText);
// The same from UTF-8 bytes; a leading byte-order mark is skipped, and bytes
// that are not UTF-8 raise EJsonError with their place.
TJsonValue ParseJsonUtf8(const QByteArray& aBytes);
// Decodes strict UTF-8 (byte-order mark skipped) or raises EJsonError.
QString DecodeJsonUtf8(const QByteArray& aBytes);
// What a JSON file's loading found wrong.
enum class TJsonFileFault { jffNotFound, jffUnreadable, jffBadText };

// The one failure of LoadJsonFile. Message() is "NAME: what", NAME the file's
// name without its folder; Detail() is the what alone: "not found", "not a
// file", the system's read error, or "line L, column C: what" for bad text.
class EJsonFileError : public EJsonError {
 public:
  EJsonFileError(TJsonFileFault aFault, const QString& aFileName, const QString& aDetail);
  const char* ClassName() const noexcept override { return "EJsonFileError"; }
  TJsonFileFault Fault() const { return fFault; }
  const QString& Detail() const { return fDetail; }

 private:
  TJsonFileFault fFault;
  QString fDetail;
};

// Reads a whole UTF-8 JSON file (byte-order mark skipped), the one way the
// reference data files are loaded; raises EJsonFileError.
TJsonValue LoadJsonFile(const QString& aFileName);

// The text read as a decimal 32-bit integer with an optional sign.
bool TryJsonInt32(const QString& aText, int32_t& aValue);

}  // namespace qm
