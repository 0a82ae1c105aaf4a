#pragma once
// A fixture's edit of the document made as the program makes every change:
// inside the document's update bracket, whose end tells the listeners.
#include <utility>

namespace qmtest {

template <class TDocument, class F>
void Edit(TDocument& aDocument, F&& aEdit) {
  aDocument.BeginUpdate();
  try {
    std::forward<F>(aEdit)();
  } catch (...) {
    aDocument.EndUpdate();
    throw;
  }
  aDocument.EndUpdate();
}

}  // namespace qmtest
