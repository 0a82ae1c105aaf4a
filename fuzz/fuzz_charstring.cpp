// A Type 2 charstring with local and global subroutines: the input holds the
// global subroutines, the local ones and then the charstring, each block
// with a two-byte length; the subroutine counts come first.
#include <cstddef>
#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "fuzzsupport.h"
#include "tables/cff.charstrings.h"
#include "tables/cff.primitives.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const int globals = input.Byte() % 8, locals = input.Byte() % 8;
  TCFFSubroutines globalSubrs, localSubrs;
  for (int i = 0; i < globals; ++i) globalSubrs.Add(input.Block(4096));
  for (int i = 0; i < locals; ++i) localSubrs.Add(input.Block(4096));
  globalSubrs.CalculateBias(2);
  localSubrs.CalculateBias(2);
  const QByteArray charString = input.Rest();
  qmfuzz::Guarded([&] {
    TCFFCharStringInterpreter interpreter(globalSubrs, localSubrs, MatrixIdentity());
    interpreter.Interpret(charString);
    if (interpreter.OperationsDone() > kCFFOperationBudget + 1) qmfuzz::Fail("the operation budget was passed");
  });
  return 0;
}
