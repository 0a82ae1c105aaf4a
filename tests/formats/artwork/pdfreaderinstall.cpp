// The user interface installs the PDF reader beside the model's readers;
// this program reads PDF artwork without linking a user interface, so it
// installs the reader as the user interface does, before any test runs.
#include <gtest/gtest.h>

#include "formats/artwork/pdf/pdfinstall.h"

namespace {

class TPDFReaderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { qm::InstallPDFArtworkReader(); }
};

[[maybe_unused]] const ::testing::Environment* const kPDFReader =
    ::testing::AddGlobalTestEnvironment(new TPDFReaderEnvironment);

}  // namespace
