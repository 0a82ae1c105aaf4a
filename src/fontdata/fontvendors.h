#pragma once
// The registered OS/2 vendor IDs with their display names, read from
// "vendor.dat" (or the built-in copy of the same list) and completed with a
// few entries of the program's own.
#include <QString>

#include <memory>
#include <vector>

namespace qm {

class TStream;

struct TFontVendor {
  QString Id;  // always four characters, padded with blanks
  QString Name;
};

class TFontVendors {
 public:
  void Clear() { fItems.clear(); }
  // Raises when the file cannot be opened.
  void LoadFromFile(const QString& aFileName);
  // UTF-8 lines (a byte-order mark is allowed); ";" starts a comment.
  void LoadFromStream(TStream& aStream);

  int Count() const { return static_cast<int>(fItems.size()); }
  const TFontVendor& Get(int aIndex) const;
  // Exact, case-sensitive, four characters with blanks; -1 when none.
  int IndexOf(const QString& aId) const;
  QString GetVendor(const QString& aId) const;
  // A blank ID is ignored; an existing ID gets the new name.
  void AddVendor(const QString& aId, const QString& aName);

 private:
  std::vector<TFontVendor> fItems;
};

extern TFontVendors* FontVendorList;

}  // namespace qm
