#include "fuzzsupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fontdata/unitwarningcollector.h"

namespace qmfuzz {

void Begin() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives as long as the process
  qm::TWarningCollector::Clear();
}

void Fail(const char* aWhat) {
  std::fprintf(stderr, "fuzz target fault: %s\n", aWhat);
  std::fflush(stderr);
  std::abort();
}

QByteArray Input::Block(size_t aMax) {
  const size_t length = std::min<size_t>({Word(), aMax, Left()});
  QByteArray block(reinterpret_cast<const char*>(fData + fPos), qsizetype(length));
  fPos += length;
  return block;
}

QByteArray Input::Rest() {
  QByteArray rest(reinterpret_cast<const char*>(fData + fPos), qsizetype(Left()));
  fPos = fSize;
  return rest;
}

}  // namespace qmfuzz
