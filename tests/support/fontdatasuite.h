#pragma once

#include <gtest/gtest.h>

#include "document/globaldatamodulenon.h"

namespace qmtest {

// A suite whose tests read the scripts and Unicode data of the global data
// module: made once for the suite, as loading it takes a while.
class FontDataSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sModule = new qm::TdmGlobalNon();
    sModule->InitFontData();
  }
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }
  static inline qm::TdmGlobalNon* sModule = nullptr;
};

}  // namespace qmtest
