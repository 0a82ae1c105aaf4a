#pragma once
// The two process-wide stores of composite definitions: those of the data
// file "CompositeData.xml" (TCommonComposites) and those derived from the
// Unicode decompositions (TAnchorComposites). Each is made on its first use
// and stays read-only afterwards, so builders on two threads may read it at
// the same time; what a build resolves it keeps in arrays of its own.
#include <QString>

#include <atomic>

#include "foundation/utils.exceptions.h"
#include "glyphtools/composites/compositedefinitions.h"

namespace qm {

class TCommonCompositesInstance1 : public TCommonCompositesInstance {
 public:
  // Reads the user's "Composites/CompositeData.xml", else the one that comes
  // with the program. A file that cannot be read leaves the definitions read
  // whole before the fault; the fault is kept for the first user to report.
  TCommonCompositesInstance1();
  // The same from that file (an empty name reads nothing).
  explicit TCommonCompositesInstance1(const QString& aFileName);

  const QString& FileName() const { return fFileName; }
  // The fault met while reading, with the file, line and column; empty
  // when the file was read whole or is missing.
  const QString& LoadError() const { return fLoadError; }
  // The fault once: true with the message on the first call after a faulty
  // read, false afterwards.
  bool TakeLoadError(QString& aMessage) const;

 private:
  void Load(const QString& aFileName);

  QString fFileName;
  QString fLoadError;
  mutable std::atomic<bool> fLoadErrorTaken{false};
};

class TCommonCompositesInstance2 : public TCommonCompositesInstance {
 public:
  // Derives the definitions from the Unicode data loaded by then.
  TCommonCompositesInstance2();
};

class TCommonComposites : public TSingleton<TCommonCompositesInstance1> {};
class TAnchorComposites : public TSingleton<TCommonCompositesInstance2> {};

}  // namespace qm
