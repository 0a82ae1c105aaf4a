#pragma once
// What a compile would change in the font document beyond the feature set
// (table values per master, names, STAT values, GDEF glyph classes, masters
// a location needs, VOLT glyph data). A compile never writes the document:
// it records each edit here, and the caller applies the whole list on the
// main thread after a successful real compile, as one update and one undo
// step. A syntax check, a failed or a cancelled compile applies nothing.
#include <QString>
#include <memory>
#include <vector>

namespace qm {

class TFontContainer;

class TDocumentChange {
 public:
  virtual ~TDocumentChange() = default;
  virtual void Apply(TFontContainer& aFont) const = 0;
  // One line for logs and tests.
  virtual QString Description() const = 0;
};

class TDocumentChangeList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  const TDocumentChange& Items(int32_t aIndex) const { return *fItems.at(size_t(aIndex)); }
  void Add(std::unique_ptr<TDocumentChange> aChange) { fItems.push_back(std::move(aChange)); }
  void Clear() { fItems.clear(); }
  // Every change in order, inside one update bracket of the document; the
  // bracket closes also when a change raises.
  void Apply(TFontContainer& aFont) const;

 private:
  std::vector<std::unique_ptr<TDocumentChange>> fItems;
};

}  // namespace qm
