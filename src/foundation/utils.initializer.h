#pragma once
// Process-wide registry of start-up and shut-down procedures. Units that own a
// process-wide service register a procedure with a priority instead of
// creating the service during static initialization; the program entry runs
// them by ascending priority once, and in reverse order at shut-down.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm {

enum class TInitializerEvent : uint8_t { ieRegister = 0, ieInitialize = 1, ieFinalize = 2 };

using TInitializerProc = void (*)(TInitializerEvent);

struct TInitializerEntry {
  int32_t fPriority = 0;
  TInitializerProc fProc = nullptr;
};

class TUnitInitializer {
 public:
  enum : uint8_t { stOpen = 0, stRegistrationClosed = 1, stInitializing = 2, stInitialized = 3, stFinalizing = 4,
                   stFinalized = 5 };

  TUnitInitializer() = delete;

  static void Register(TInitializerProc aInitializerProc, int32_t aPriority);
  static void RegisterDone();
  static void Initialize();
  static void Finalize();

  static uint8_t State();
  // Failures of initializer procedures, "<event> <priority>: <message>": the
  // procedures' exceptions do not stop the others, but they are not lost.
  static QStringList Failures();

  // Test support: forget every entry and return to the open state.
  static void ResetForTesting();
};

// Registers a procedure from a unit's static initialization:
//   static const bool registered = RegisterUnitInitializer(&MyInitializer);
// calls the procedure with ieRegister, on which it calls TUnitInitializer::Register.
bool RegisterUnitInitializer(TInitializerProc aProc);

}  // namespace qm
