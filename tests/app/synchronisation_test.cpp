// Mutexes and the registry that numbers them.
#include <QDir>
#include <QTemporaryDir>

#include <thread>

#include "app/threading.synchronisation.h"
#include "app/threading.threadmanager.h"

namespace qm {
namespace {

using namespace qmtest;

// The message of what aAction raises, with its class name.
template <class F>
std::pair<QString, QString> Raised(F&& aAction) {
  // When nothing is raised the pair stays empty, so a comparison with an expected class name
  // fails. Only Exception and its descendants are caught.
  try {
    aAction();
  } catch (const Exception& e) {
    return {QString::fromLatin1(e.ClassName()), e.Message()};
  }
  return {};
}

TEST(ThreadManagerTest, NumbersObjectsInTurnAndKeepsShortTextsTo255Characters) {
  std::vector<TThreadInfoRecord> records;
  // The sink refers to the local vector, so it has to be cleared before the test returns.
  TThreadManager::SetSink([&records](const TThreadInfoRecord& aRecord) { records.push_back(aRecord); });
  const int a = 0, b = 0, c = 0;
  const uint32_t first = TThreadManager::RegisterObject(&a, QStringLiteral("TA"), QStringLiteral("one"));
  const uint32_t second = TThreadManager::RegisterObject(&b, QStringLiteral("TB"), QString(300, QLatin1Char('n')));
  const uint32_t third = TThreadManager::RegisterObject(&c, QString(300, QLatin1Char('c')), QStringLiteral("three"));
  TThreadManager::SetSink({});
  // The numbers follow one another only because nothing else registers an object between the three
  // calls.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0][cThreadInfoKindOffset], static_cast<uint8_t>(TThreadInfoKind::tikObject));
  EXPECT_EQ(ReadShortText(records[0].data() + cThreadInfoNameOffset), QStringLiteral("one"));
  EXPECT_EQ(ReadShortText(records[0].data() + cThreadInfoExtraOffset), QStringLiteral("TA"));
  // The 300 characters are cut to 255 in the name here and in the class text of the third record,
  // so both fields are seen to have the limit.
  EXPECT_EQ(ReadShortText(records[1].data() + cThreadInfoNameOffset), QString(255, QLatin1Char('n')));
  EXPECT_EQ(ReadShortText(records[2].data() + cThreadInfoExtraOffset), QString(255, QLatin1Char('c')));
  // The id in the record is the one answered, little-endian at offset 5.
  const uint32_t stored = records[2][5] | records[2][6] << 8 | records[2][7] << 16 | uint32_t{records[2][8]} << 24;
  // The lowest byte comes first: bytes 3, 1, 0, 0 would give 3 + 256 = 259. The top byte is
  // widened to uint32_t before its shift, so that a high value does not run into the sign bit of
  // an int.
  EXPECT_EQ(stored, third);
}

TEST(ThreadManagerTest, ARunTimeThreadIsAlwaysRecordedUnderOneName) {
  TThreadInfoRecord record{};
  TThreadManager::SetSink([&record](const TThreadInfoRecord& aRecord) { record = aRecord; });
  // The cast gives the null pointer a definite type. No thread object is supplied, only the thread
  // id 77.
  TThreadManager::RegisterThread(static_cast<const TSubThread*>(nullptr), 77);
  TThreadManager::SetSink({});
  EXPECT_EQ(record[cThreadInfoKindOffset], static_cast<uint8_t>(TThreadInfoKind::tikThread));
  EXPECT_EQ(ReadShortText(record.data() + cThreadInfoNameOffset), QStringLiteral("Runtime Thread"));
  // Only one byte of the id is compared, which is enough because 77 fits in it.
  EXPECT_EQ(record[cThreadInfoThreadIdOffset], 77);
}

TEST(ThreadManagerTest, ConcurrentRegistrationsNeverShareANumber) {
  // The vector has its full size before the threads start, and each thread writes only its own 200
  // slots, so no lock is needed: thread 2 fills 400 to 599.
  std::vector<uint32_t> ids(4 * 200);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < 200; ++i)
        ids[static_cast<size_t>(t * 200 + i)] = TThreadManager::RegisterObject(nullptr, QStringLiteral("T"), QString());
    });
  for (std::thread& thread : threads) thread.join();
  // Sorting brings equal numbers together, so adjacent_find reaches the end only when all 800
  // differ.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(MutexTest, CountsHoldsAndIsFreeAfterAsManyReleases) {
  TCustomMutex mutex(QStringLiteral("m"));
  // The same thread may acquire again without blocking, and each acquire adds one to the count.
  mutex.Acquire();
  mutex.Acquire();
  EXPECT_EQ(mutex.LockCount(), 2);
  EXPECT_TRUE(mutex.CallerAcquired());
  // The count is read a second time to show that asking CallerAcquired does not itself leave a
  // hold behind.
  EXPECT_EQ(mutex.LockCount(), 2);
  bool otherGot = true;
  // The attempt needs another thread, since the holder would simply get the mutex again. otherGot
  // starts as true, so the false below must come from the attempt, and the join makes it readable
  // here.
  std::thread([&] { otherGot = mutex.TryAcquire(); }).join();
  EXPECT_FALSE(otherGot);
  mutex.Release();
  mutex.Release();
  EXPECT_FALSE(mutex.Acquired());
  EXPECT_FALSE(mutex.CallerAcquired());
  std::thread([&] {
    otherGot = mutex.TryAcquire();
    // The thread gives back its own hold, because a release from the main thread would be refused.
    if (otherGot) mutex.Release();
  }).join();
  EXPECT_TRUE(otherGot);
  EXPECT_GT(mutex.DebugId(), 0);
  EXPECT_EQ(mutex.DebugName(), QStringLiteral("m"));
}

TEST(MutexTest, MisusesRaiseTheirTextsWithTheClassPrefix) {
  struct TCase {
    const char* name;
    std::function<std::pair<QString, QString>(TCustomMutex&)> misuse;
    QString message;
    int countAfter;
  };
  const std::vector<TCase> cases = {
      {"release without a hold", [](TCustomMutex& m) { return Raised([&] { m.Release(); }); },
       QStringLiteral("Release: Thread is trying to release an unlocked mutex!"), 0},
      {"release from another thread",
       [](TCustomMutex& m) {
         m.Acquire();
         std::pair<QString, QString> raised;
         // The exception is caught inside the helper thread, since one that leaves a std::thread's
         // function ends the program.
         std::thread([&] { raised = Raised([&] { m.Release(); }); }).join();
         return raised;
       },
       QStringLiteral("Release: Thread not owning the mutex is trying to release it!"), 1},
      {"destroy with a hold",
       [](TCustomMutex& m) {
         m.Acquire();
         m.Acquire();
         // Destroy is called as an ordinary method, so the object can still be used after it
         // raises. The 2 at the end of the message is the number of holds.
         return Raised([&] { m.Destroy(); });
       },
       QStringLiteral("Destroy: Mutex was not released! 2"), 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCustomMutex mutex(QStringLiteral("custom"));
    const auto [cls, message] = c.misuse(mutex);
    EXPECT_EQ(cls, QStringLiteral("EMutexException"));
    EXPECT_EQ(message, QStringLiteral("TCustomMutex.") + c.message);
    // A refused call leaves the count as it was. The loop that follows releases the remaining
    // holds from this thread, which owns them, before the mutex goes out of scope.
    EXPECT_EQ(mutex.LockCount(), c.countAfter);
    while (mutex.LockCount() > 0) mutex.Release();
  }
  // A named mutex names its own class.
  QTemporaryDir folder;
  TNamedMutex named(folder.filePath(QStringLiteral("n.lock")));
  const auto [cls, message] = Raised([&] { named.Release(); });
  EXPECT_EQ(cls, QStringLiteral("ENamedMutexException"));
  EXPECT_EQ(message, QStringLiteral("TNamedMutex.Release: Thread is trying to release an unlocked mutex!"));
}

TEST(MutexTest, NamedMutexIsFirstOnlyWhileNoOtherHolderLives) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("Global-id.lock"));
  // The pointer lets the first holder be ended in the middle of the test, while second stays
  // alive.
  auto first = std::make_unique<TNamedMutex>(path, QStringLiteral("Global\\id"));
  EXPECT_TRUE(first->FirstInstance());
  TNamedMutex second(path);
  // Creating a second mutex on a held path succeeds; it just is not the first instance, and cannot
  // take over until the holder is gone.
  EXPECT_FALSE(second.FirstInstance());
  EXPECT_FALSE(second.TryTakeOver());
  first.reset();
  EXPECT_TRUE(second.TryTakeOver());
  // A name in a folder that is not there is refused with the create text.
  const auto [cls, message] = Raised([&] { TNamedMutex(folder.filePath(QStringLiteral("none/x.lock"))); });
  EXPECT_EQ(cls, QStringLiteral("ENamedMutexException"));
  EXPECT_TRUE(message.startsWith(QStringLiteral("TNamedMutex.Create: Failed to create mutex: "))) << qPrintable(message);
}

}  // namespace
}  // namespace qm
