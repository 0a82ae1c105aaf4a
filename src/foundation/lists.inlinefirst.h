#pragma once
// A list that holds its first item in place and each further item on the
// heap. The layout records that hold one entry per font master or per
// ligature component are almost always single: held this way, such a list
// makes no heap object at all. An item keeps its address while others are
// appended or removed after it; removing the first item moves the second
// into its place.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

template <typename T>
class TInlineFirstList {
 public:
  TInlineFirstList() = default;
  TInlineFirstList(TInlineFirstList&&) noexcept = default;
  TInlineFirstList& operator=(TInlineFirstList&&) noexcept = default;
  TInlineFirstList(const TInlineFirstList&) = delete;
  TInlineFirstList& operator=(const TInlineFirstList&) = delete;

  template <typename Item>
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Item*;
    using reference = Item&;

    TIterator() = default;
    TIterator(const TInlineFirstList* aList, size_t aIndex) : fList(aList), fIndex(aIndex) {}
    Item& operator*() const { return const_cast<TInlineFirstList*>(fList)->At(fIndex); }
    Item* operator->() const { return &**this; }
    TIterator& operator++() {
      ++fIndex;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++fIndex;
      return old;
    }
    bool operator==(const TIterator& aOther) const { return fIndex == aOther.fIndex; }

   private:
    const TInlineFirstList* fList = nullptr;
    size_t fIndex = 0;
  };
  using iterator = TIterator<T>;
  using const_iterator = TIterator<const T>;

  size_t size() const { return fFirst ? 1 + fRest.size() : 0; }
  bool empty() const { return !fFirst; }

  T& At(size_t aIndex) { return aIndex == 0 ? *fFirst : *fRest[aIndex - 1]; }
  const T& At(size_t aIndex) const { return aIndex == 0 ? *fFirst : *fRest[aIndex - 1]; }
  T& operator[](size_t aIndex) { return At(aIndex); }
  const T& operator[](size_t aIndex) const { return At(aIndex); }
  T& Front() { return *fFirst; }
  const T& Front() const { return *fFirst; }
  T& Back() { return fRest.empty() ? *fFirst : *fRest.back(); }
  const T& Back() const { return fRest.empty() ? *fFirst : *fRest.back(); }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  template <typename... Args>
  T& Emplace(Args&&... aArgs) {
    if (!fFirst) return fFirst.emplace(std::forward<Args>(aArgs)...);
    fRest.push_back(std::make_unique<T>(std::forward<Args>(aArgs)...));
    return *fRest.back();
  }
  T& Append(T&& aItem) { return Emplace(std::move(aItem)); }

  // Room for aCount items in all, so appending them moves no pointers.
  void Reserve(size_t aCount) {
    if (aCount > 1) fRest.reserve(aCount - 1);
  }

  void Clear() {
    fRest.clear();
    fFirst.reset();
  }
  void PopBack() {
    if (!fRest.empty())
      fRest.pop_back();
    else
      fFirst.reset();
  }
  void Erase(size_t aIndex) {
    if (aIndex > 0) {
      fRest.erase(fRest.begin() + std::ptrdiff_t(aIndex - 1));
      return;
    }
    if (fRest.empty()) {
      fFirst.reset();
      return;
    }
    std::unique_ptr<T> second = std::move(fRest.front());
    fRest.erase(fRest.begin());
    fFirst.emplace(std::move(*second));
  }
  // Removes every item the predicate accepts, keeping the order of the rest.
  template <typename Predicate>
  void EraseIf(Predicate aPredicate) {
    for (size_t i = size(); i-- > 0;)
      if (aPredicate(std::as_const(At(i)))) Erase(i);
  }

 private:
  std::optional<T> fFirst;
  std::vector<std::unique_ptr<T>> fRest;
};

}  // namespace qm
