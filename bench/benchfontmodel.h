#pragma once
// The reference data the document benchmarks set up before they measure.
#include <QTemporaryDir>

#include "document/globaldatamodulenon.h"

namespace qmbench {

// The installed data folder and an empty settings folder, so that nothing of
// the user's own copies is measured.
inline void PrepareEnvironment() {
  static QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QUILLMARK_DATA_DIR")) qputenv("QUILLMARK_DATA_DIR", QM_SOURCE_DATA_DIR);
}

// That environment and the reference data, loaded once per process.
inline void InitFontModel() {
  PrepareEnvironment();
  static qm::TdmGlobalNon* module = [] {
    auto* m = new qm::TdmGlobalNon();
    m->InitFontData();
    return m;
  }();
  (void)module;
}

}  // namespace qmbench
