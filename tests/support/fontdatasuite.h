#pragma once

#include <gtest/gtest.h>

#include "document/globaldatamodulenon.h"

namespace qmtest {

// A suite whose tests read the scripts and Unicode data of the global data
// module: made once for the suite, as loading it takes a while. TFixture is
// the fixture it extends.
template <class TFixture = ::testing::Test>
class FontDataSuiteOf : public TFixture {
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

using FontDataSuite = FontDataSuiteOf<>;

}  // namespace qmtest
