/*
 * Takes TUnitInitializer through registering, initializing and finalizing, and checks the order of
 * calls, the failures it keeps and the errors raised in the wrong state. Each procedure registers
 * itself with a priority when it receives ieRegister and writes later events to gCalls. The
 * initializer's state is static, so the fixture resets it before and after each test. The last two
 * tests end a child process to see what is reported at exit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"
#include "support/exceptionmessage.h"

using namespace qm;
using qmtest::MessageOf;

namespace {

// Each entry is the event's number and the priority: "1:7" is priority 7 initialized, "2:7" the
// same one finalized.
std::vector<QString> gCalls;

void Proc9(TInitializerEvent e) {
  if (e == TInitializerEvent::ieRegister) TUnitInitializer::Register(&Proc9, 9);
  else gCalls.push_back(QStringLiteral("%1:9").arg(int(e)));
}
void Proc0(TInitializerEvent e) {
  if (e == TInitializerEvent::ieRegister) TUnitInitializer::Register(&Proc0, 0);
  else gCalls.push_back(QStringLiteral("%1:0").arg(int(e)));
}
void Proc7Throws(TInitializerEvent e) {
  if (e == TInitializerEvent::ieRegister) {
    TUnitInitializer::Register(&Proc7Throws, 7);
    return;
  }
  // Recorded before the throw, so the failed call shows in the list too.
  gCalls.push_back(QStringLiteral("%1:7").arg(int(e)));
  if (e == TInitializerEvent::ieInitialize) throw Exception("service 7 failed");
}

class InitializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TUnitInitializer::ResetForTesting();
    gCalls.clear();
  }
  void TearDown() override { TUnitInitializer::ResetForTesting(); }
};

}  // namespace

TEST_F(InitializerTest, RunsByPriorityAndFinalizesInReverseEvenAfterAFailure) {
  // Registered as 9, 0, 7, so neither registration order nor its reverse gives the expected 0, 7,
  // 9.
  RegisterUnitInitializer(&Proc9);
  RegisterUnitInitializer(&Proc0);
  RegisterUnitInitializer(&Proc7Throws);
  TUnitInitializer::Initialize();
  EXPECT_EQ(gCalls, (std::vector<QString>{"1:0", "1:7", "1:9"}));
  ASSERT_EQ(TUnitInitializer::Failures().size(), 1);
  EXPECT_EQ(TUnitInitializer::Failures().first(), "Initialize 7: service 7 failed");
  gCalls.clear();
  TUnitInitializer::Finalize();
  // Priority 7 is finalized although its initialization threw.
  EXPECT_EQ(gCalls, (std::vector<QString>{"2:9", "2:7", "2:0"}));
  EXPECT_EQ(TUnitInitializer::State(), TUnitInitializer::stFinalized);
}

TEST_F(InitializerTest, CallsInTheWrongStateRaiseBeforeAnythingChanges) {
  EXPECT_EQ(MessageOf([] { TUnitInitializer::Finalize(); }), "TUnitInitializer.Finalize : State != initialized!");
  RegisterUnitInitializer(&Proc0);
  TUnitInitializer::Initialize();
  EXPECT_EQ(MessageOf([] { TUnitInitializer::Register(&Proc9, 9); }),
            "TUnitInitializer.RegisterFinalizer : You are too late, register process already completed!\"");
  gCalls.clear();
  EXPECT_EQ(MessageOf([] { TUnitInitializer::Initialize(); }), "TUnitInitializer.Initialize : Already initialized!\"");
  // The refused second call must not have run Proc0 again.
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(MessageOf([] { TUnitInitializer::RegisterDone(); }),
            "TUnitInitializer.RegisterDone : Invalid State Change!\"");
  TUnitInitializer::Finalize();
  EXPECT_EQ(gCalls, (std::vector<QString>{"2:0"}));  // the late registrant never joined
}

TEST_F(InitializerTest, RegisterDoneStillAllowsInitialize) {
  RegisterUnitInitializer(&Proc0);
  TUnitInitializer::RegisterDone();
  // RegisterDone closes registration while initializing is still open.
  EXPECT_THROW(TUnitInitializer::Register(&Proc9, 9), Exception);
  TUnitInitializer::Initialize();
  EXPECT_EQ(gCalls, (std::vector<QString>{"1:0"}));
  TUnitInitializer::Finalize();
}

TEST_F(InitializerTest, EndingWithoutFinalizeIsReportedWithoutAborting) {
  // Static destruction must not raise; the process ends normally and says why.
  // A fresh child process: a forked one would inherit no threads for the
  // services' own static tear-down to join.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit runs static destructors, where the message is written. The text is matched against
  // the child's standard error, and exit code 0 shows that it did not abort.
  EXPECT_EXIT(
      {
        RegisterUnitInitializer(&Proc0);
        TUnitInitializer::Initialize();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "TUnitInitializer.Destroy : State != finalized");
}

TEST_F(InitializerTest, UnitsOnlyRegisteredEndQuietly) {
  // Nothing was initialized, so there is nothing to finalize and nothing to say.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A plain string would have to be found in the output; the matcher demands that it is absent.
  EXPECT_EXIT(
      {
        RegisterUnitInitializer(&Proc0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("State != finalized")));
}
