// No message box may wait for a click in these tests: each one is printed and
// answered OK (tests that expect a message install their own hook).
#include "platform/widgets/messagedialog.h"

namespace {

class TAnswerMessagesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qm::SetMessageDialogHook([](const qm::TMessageDialogRequest& aRequest) {
      std::fprintf(stderr, "message box: %s\n", qPrintable(aRequest.Message));
      return qm::TModalResult::mrOk;
    });
  }
};

const auto* const cEnvironment = ::testing::AddGlobalTestEnvironment(new TAnswerMessagesEnvironment);

}  // namespace
