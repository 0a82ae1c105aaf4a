#pragma once
// An sfnt table that the program keeps as raw bytes until the font is written
// again, with the sized form used inside the document's kept-table lists.
#include <memory>
#include <vector>

#include "fontdata/tablebase.h"

namespace qm {

class TTableStream : public TStreamTable {
 public:
  explicit TTableStream(const TTag& aTableTag) : TStreamTable(aTableTag) {}

  // A uint32 little-endian byte count, then that many bytes from the stream's
  // position. The count is checked against the bytes left first.
  void LoadFromStreamEx(TStream& aStream);
  void SaveToStreamEx(TStream& aStream) const;
};

// An owning list of kept tables in the order they were added. Stream form:
// version 2 and the count (uint32 little-endian each), then per table its tag
// (four bytes, blank padded) and its sized bytes. A stored version of 1 is an
// empty list.
template <class T>
class TTableStreamList {
 public:
  TTableStreamList() = default;
  TTableStreamList(const TTableStreamList&) = delete;
  TTableStreamList& operator=(const TTableStreamList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Raises EListError outside the list.
  T* Get(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[size_t(aIndex)].get();
  }
  T* Add(std::unique_ptr<T> aTable) {
    fItems.push_back(std::move(aTable));
    return fItems.back().get();
  }
  T* AddTable(const TTag& aTag) { return Add(std::make_unique<T>(aTag)); }
  void Delete(int32_t aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  void Clear() { fItems.clear(); }

  // Appends to the list: it is not cleared first.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  void Assign(const TTableStreamList& aSource);

 private:
  std::vector<std::unique_ptr<T>> fItems;
};

// Shared by both kinds of list.
void LoadTableStreamList(TStream& aStream, const std::function<TTableStream*(const TTag&)>& aAdd);
void SaveTableStreamList(TStream& aStream, const std::vector<const TTableStream*>& aTables);

template <class T>
void TTableStreamList<T>::LoadFromStream(TStream& aStream) {
  LoadTableStreamList(aStream, [this](const TTag& aTag) -> TTableStream* { return AddTable(aTag); });
}

template <class T>
void TTableStreamList<T>::SaveToStream(TStream& aStream) const {
  std::vector<const TTableStream*> tables;
  tables.reserve(fItems.size());
  for (const auto& item : fItems) tables.push_back(item.get());
  SaveTableStreamList(aStream, tables);
}

template <class T>
void TTableStreamList<T>::Assign(const TTableStreamList& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const auto& item : aSource.fItems) AddTable(item->TableTag())->Assign(*item);
}

}  // namespace qm
