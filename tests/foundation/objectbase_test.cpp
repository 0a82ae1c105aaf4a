/*
 * Checks how the object base classes raise errors and answer interface queries, and how TSingleton
 * creates, refuses and frees its instance. A singleton's state belongs to its type and outlasts
 * the test, so each singleton test has a helper type of its own. Where FAIL() follows a call, it
 * reports that the expected exception did not come.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/utils.exceptions.h"

using namespace qm;

namespace {

QM_DECLARE_EXCEPTION(EWidgetException, Exception)

class TWidgetThing : public TObjectEx {
  // Ties the class to its exception type, so that an inherited RaiseError throws EWidgetException.
  QM_OBJECTEX(TWidgetThing, EWidgetException)
  QM_CLASS_LOG_TAG(TWidgetThing)
 public:
  void Fail() { RaiseError(QStringLiteral("broken %d"), {3}); }
};

struct IListener {
  virtual ~IListener() = default;
  virtual void Changed() = 0;
};
// Not implemented by TListenerObject, for the query that must fail.
struct IOther {
  virtual ~IOther() = default;
};
class TListenerObject : public TIObjectExNonRef, public IListener {
 public:
  void Changed() override {}
};

std::atomic<int> gConstructed{0};
// The slow constructor keeps the first thread inside creation while the others arrive, and the
// counter shows whether a second one got in.
struct TCounted {
  TCounted() {
    ++gConstructed;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};
using TCountedSingleton = TSingleton<TCounted>;

// Declared ahead so that the alias exists when the constructor below uses it.
struct TSelfAsking;
using TSelfAskingSingleton = TSingleton<TSelfAsking>;
struct TSelfAsking {
  TSelfAsking() { TSelfAskingSingleton::Instance(); }
};

struct TNeverUsed {};

}  // namespace

TEST(ObjectBase, RaiseErrorUsesTheClassExceptionAndKeepsTheMessage) {
  try {
    TWidgetThing().Fail();
    FAIL();
  } catch (const EWidgetException& e) {
    EXPECT_EQ(e.Message(), "broken 3");
    EXPECT_STREQ(e.ClassName(), "EWidgetException");
  }
  try {
    TObjectEx::RaiseError("plain");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "plain");
  }
  // A bad format never raises a conversion error; its failure becomes the message.
  try {
    // A text argument does not fit %d, so formatting itself fails. The class's own exception still
    // arrives, with the failure and the pattern in its message.
    TWidgetThing::RaiseError(QStringLiteral("%d"), {"x"});
  } catch (const EWidgetException& e) {
    EXPECT_TRUE(e.Message().startsWith("Format raised an EConvertError exception for %d"));
  }
}

TEST(ObjectBase, ClassRaiseErrorPrefixesTheClassName) {
  try {
    TWidgetThing::ClassRaiseError("went wrong");
    FAIL();
  } catch (const EWidgetException& e) {
    EXPECT_EQ(e.Message(), "TWidgetThing.went wrong");
  }
}

TEST(ObjectBase, ChecksAndIdentityOperations) {
  TObjectEx a;
  // Equals is false even for the object itself, so it cannot serve as an identity test.
  EXPECT_FALSE(a.Equals(&a));
  EXPECT_EQ(a.ToString(), "");
  EXPECT_TRUE(TObjectEx::Check(true, "x"));
  // A failed check returns the condition and does not throw.
  EXPECT_FALSE(TObjectEx::Check(false, "%d", {1}));
  EXPECT_NE(TWidgetThing::GetClassLogTag(), 0);
  EXPECT_EQ(TWidgetThing::GetClassLogTag(), TWidgetThing::GetClassLogTag());
  EXPECT_NE(TWidgetThing::GetClassLogTag(), TObjectEx::GetClassLogTag());
}

TEST(ObjectBase, NonRefQueryInterface) {
  TListenerObject obj;
  IListener* listener = nullptr;
  EXPECT_EQ(obj.QueryInterface(listener), TIObjectExNonRef::S_OK);
  // With two bases the IListener part may lie at another address than the object, so the query
  // must give the converted pointer.
  EXPECT_EQ(listener, static_cast<IListener*>(&obj));
  // Starts as a non-null value that is never dereferenced, to show that a failed query clears the
  // pointer.
  IOther* other = reinterpret_cast<IOther*>(1);
  EXPECT_EQ(obj.QueryInterface(other), TIObjectExNonRef::E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // The -1 means that nothing is counted. The object lives on the stack, so a release must not
  // delete it.
  EXPECT_EQ(obj._AddRef(), -1);
  EXPECT_EQ(obj._Release(), -1);
}

TEST(Singleton, ConcurrentFirstUseCreatesOnce) {
  std::vector<std::thread> threads;
  std::vector<TCounted*> seen(8);
  // The index is captured by value because the loop changes it. Each thread writes only its own
  // slot, so the vector needs no lock, and it is read after all joins.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &TCountedSingleton::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(gConstructed.load(), 1);
  for (TCounted* p : seen) EXPECT_EQ(p, seen[0]);
  TCountedSingleton::FreeInstance();
  EXPECT_EQ(TCountedSingleton::InstanceState(), TCountedSingleton::stFreed);
  try {
    // A freed singleton is not created again: both another use and a second free raise an error.
    TCountedSingleton::Instance();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You are too late, as I'm already gone...");
  }
  try {
    TCountedSingleton::FreeInstance();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "This singleton has already been freed!");
  }
}

TEST(Singleton, ConstructorAskingForItselfIsRefused) {
  try {
    // The constructor asks for the instance while it is still being made. The inner call throws,
    // and the error passes through the constructor to this caller.
    TSelfAskingSingleton::Instance();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "It's me again, so big problem here...");
  }
}

TEST(Singleton, FreeBeforeUseFreesNothing) {
  // Freeing before the first use is no error and leaves the state at stNone, not stFreed.
  TSingleton<TNeverUsed>::FreeInstance();
  EXPECT_EQ(TSingleton<TNeverUsed>::InstanceState(), TSingleton<TNeverUsed>::stNone);
  EXPECT_FALSE(TSingleton<TNeverUsed>::HasInstance());
}
