#pragma once

// A change signal of an object every glyph has several of (its outline, its
// element list, its metrics, its tags). Nearly all are bound to one member
// of their owner, which two words hold with no storage of their own, where a
// std::function took four; a free listener (a test, a tool) gives any
// callable, which is kept on the heap.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace qm {

template <class TSender>
class TChangeHook {
 public:
  using TFunction = std::function<void(TSender*)>;

  TChangeHook() noexcept = default;
  TChangeHook(std::nullptr_t) noexcept {}  // NOLINT: "SetOnChange(nullptr)" unhooks
  // Any callable taking the sender; an empty std::function leaves the hook empty.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TChangeHook> &&
                                              std::is_invocable_v<F&, TSender*>>>
  TChangeHook(F&& aFunction) {  // NOLINT: a lambda converts as it did to std::function
    TFunction function(std::forward<F>(aFunction));
    if (function) fTarget = new TFunction(std::move(function));
  }

  // aOwner's member Member, called with the sender or with nothing; a null
  // owner gives an empty hook.
  template <auto Member, class TOwner>
  static TChangeHook Bind(TOwner* aOwner) noexcept {
    TChangeHook hook;
    if (aOwner) {
      hook.fTarget = aOwner;
      hook.fCall = &CallMember<Member, TOwner>;
    }
    return hook;
  }

  TChangeHook(const TChangeHook& aOther) : fCall(aOther.fCall) {
    fTarget = aOther.OwnsFunction() ? new TFunction(*static_cast<const TFunction*>(aOther.fTarget)) : aOther.fTarget;
  }
  TChangeHook(TChangeHook&& aOther) noexcept : fTarget(aOther.fTarget), fCall(aOther.fCall) {
    aOther.fTarget = nullptr;
    aOther.fCall = nullptr;
  }
  TChangeHook& operator=(TChangeHook aOther) noexcept {
    std::swap(fTarget, aOther.fTarget);
    std::swap(fCall, aOther.fCall);
    return *this;
  }
  ~TChangeHook() {
    if (OwnsFunction()) delete static_cast<TFunction*>(fTarget);
  }

  explicit operator bool() const noexcept { return fTarget != nullptr; }
  void operator()(TSender* aSender) const {
    if (fCall)
      fCall(fTarget, aSender);
    else if (fTarget)
      (*static_cast<TFunction*>(fTarget))(aSender);
  }

 private:
  using TCall = void (*)(void* aTarget, TSender* aSender);

  template <auto Member, class TOwner>
  static void CallMember(void* aTarget, TSender* aSender) {
    TOwner* owner = static_cast<TOwner*>(aTarget);
    if constexpr (std::is_invocable_v<decltype(Member), TOwner*, TSender*>)
      (owner->*Member)(aSender);
    else
      (owner->*Member)();
  }
  // A callable is kept without a call of its own.
  bool OwnsFunction() const noexcept { return fTarget != nullptr && fCall == nullptr; }

  void* fTarget = nullptr;  // the owner, or the TFunction kept
  TCall fCall = nullptr;
};

}  // namespace qm
