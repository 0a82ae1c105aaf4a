#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/utils.changehook.h"

using namespace qm;

namespace {

struct TSender {
  TChangeHook<TSender> OnChange;
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

struct TOwner {
  std::vector<const TSender*> Senders;
  int Calls = 0;
  void WithSender(TSender* aSender) { Senders.push_back(aSender); }
  void WithoutSender() { ++Calls; }
};

}  // namespace

// A hook bound to an owner's member calls that member, with the sender or
// without; a callable is kept by the hook, copied deep (the copy outlives
// the original) and freed with it; empty callables and owners leave it empty.
TEST(ChangeHook, CallsTheBoundMemberOrTheCallableItKeeps) {
  using THook = TChangeHook<TSender>;
  TSender sender;
  TOwner owner;
  EXPECT_FALSE(sender.OnChange);
  sender.Changed();

  sender.OnChange = THook::Bind<&TOwner::WithSender>(&owner);
  sender.Changed();
  ASSERT_EQ(owner.Senders.size(), 1u);
  EXPECT_EQ(owner.Senders[0], &sender);
  sender.OnChange = THook::Bind<&TOwner::WithoutSender>(&owner);
  const THook bound = sender.OnChange;
  bound(&sender);
  sender.Changed();
  EXPECT_EQ(owner.Calls, 2);
  EXPECT_EQ(owner.Senders.size(), 1u);
  EXPECT_FALSE(THook::Bind<&TOwner::WithoutSender>(static_cast<TOwner*>(nullptr)));
  EXPECT_FALSE(THook(std::function<void(TSender*)>()));
  sender.OnChange = nullptr;
  EXPECT_FALSE(sender.OnChange);

  auto calls = std::make_shared<int>(0);
  THook copy;
  {
    THook kept = [calls](TSender*) { ++*calls; };
    copy = kept;
    THook moved = std::move(kept);
    EXPECT_FALSE(kept);  // NOLINT(bugprone-use-after-move): a moved hook is empty
    moved(&sender);
    const THook& same = copy;
    copy = same;  // a copy of itself keeps the callable
  }
  copy(&sender);
  EXPECT_EQ(*calls, 2);
  EXPECT_EQ(calls.use_count(), 2);
  copy = nullptr;
  EXPECT_EQ(calls.use_count(), 1);
}
