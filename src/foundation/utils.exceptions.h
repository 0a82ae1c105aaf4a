#pragma once
// The exception base of the program, the common object base TObjectEx and the
// generic singleton behind the process-wide services.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>

#include "foundation/utils.format.h"

namespace qm {

// Base of every exception the program raises. The message is UTF-16 text.
class Exception : public std::exception {
 public:
  explicit Exception(QString aMessage) : fMessage(std::move(aMessage)), fUtf8(fMessage.toUtf8()) {}
  const QString& Message() const noexcept { return fMessage; }
  const char* what() const noexcept override { return fUtf8.constData(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  QString fMessage;
  QByteArray fUtf8;
};

// Declares an exception class derived from another with its own class name.
#define QM_DECLARE_EXCEPTION(Name, Base)                                         \
  class Name : public Base {                                                     \
   public:                                                                       \
    using Base::Base;                                                            \
    const char* ClassName() const noexcept override { return #Name; }            \
  };

// What a caught exception says of itself: a program exception's class name
// and message, a library exception's type and text, and "Exception" with
// "Unknown exception" for anything else.
struct TExceptionText {
  QString ClassName;
  QString Message;
};
TExceptionText DescribeException(const std::exception& aException);
TExceptionText DescribeException(const std::exception_ptr& aException);

QM_DECLARE_EXCEPTION(EConvertError, Exception)
QM_DECLARE_EXCEPTION(EArgumentException, Exception)
QM_DECLARE_EXCEPTION(EListError, Exception)
QM_DECLARE_EXCEPTION(EStreamError, Exception)
QM_DECLARE_EXCEPTION(EReadError, EStreamError)
QM_DECLARE_EXCEPTION(EWriteError, EStreamError)
QM_DECLARE_EXCEPTION(EFileStreamError, EStreamError)

// "List index out of bounds (<index>)", the one message of every list's index check.
[[noreturn]] void RaiseListIndexError(int64_t aIndex);
inline void CheckListIndex(int64_t aIndex, int64_t aCount) {
  if (aIndex < 0 || aIndex >= aCount) RaiseListIndexError(aIndex);
}

// Hook through which tag registration reaches the logging facade once it exists.
// Without a hook, tags are numbered by a small process-wide registry.
using TRegLogTagHook = int32_t (*)(const QString& aName);
void SetRegLogTagHook(TRegLogTagHook aHook);

// Common base of the program's own classes. Its "class-level" operations are
// static: a class that wants its own exception class or class name uses
// QM_OBJECTEX(Name, ExceptionClass), which hides the base's statics, so
// `RaiseError` inside (or through) that class raises its own exception class.
class TObjectEx {
 public:
  using ExceptionClass = Exception;
  static constexpr const char* ClassName() { return "TObjectEx"; }

  virtual ~TObjectEx() = default;
  virtual const char* GetClassName() const { return ClassName(); }

  // One tag shared by every class that does not register its own ("Default").
  static int32_t GetClassLogTag();
  static int32_t RegLogTag(const QString& aName);

  // Logging hooks: all quiet in the base, as in the program's logging facade.
  static void LogText(const QString&) {}
  static void LogMessage(const QString&) {}
  static void LogMessageFormat(const QString&, std::initializer_list<TFormatArg>) {}
  static void LogError(const QString&) {}
  static void LogError(const QString&, std::initializer_list<TFormatArg>) {}
  static void LogFatal(const QString&) {}
  static void LogFatal(const QString&, std::initializer_list<TFormatArg>) {}
  static void LogWarning(const QString&) {}
  static void LogWarning(const QString&, std::initializer_list<TFormatArg>) {}
  static void LogCommand(const QString& aString, int32_t aTag);
  static void ClassLogFormat(const QString&, std::initializer_list<TFormatArg>) {}
  static void ClassLogWarningFormat(const QString&, std::initializer_list<TFormatArg>) {}
  static void CheckValidInstance() {}

  // Cheap checks: they only answer the condition; the caller decides.
  static bool Check(bool aCondition, const QString&) { return aCondition; }
  static bool Check(bool aCondition, const QString&, std::initializer_list<TFormatArg>) { return aCondition; }

  // Raises the class's exception class with the message unchanged.
  [[noreturn]] static void RaiseError(const QString& aError) { throw ExceptionClass(aError); }
  [[noreturn]] static void RaiseError(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
    throw ExceptionClass(SafeFormat(aFormat, aArgs));
  }

  // Raises E with "<class name>.<message>", after passing it to LogError.
  template <class E>
  [[noreturn]] static void ClassRaiseErrorAs(const char* aClassName, const QString& aError) {
    const QString message = QString::fromLatin1(aClassName) + QLatin1Char('.') + aError;
    LogError(message);
    throw E(message);
  }
  [[noreturn]] static void ClassRaiseError(const QString& aError) {
    ClassRaiseErrorAs<ExceptionClass>(ClassName(), aError);
  }

  // Object identity is not value equality: callers must compare what they mean.
  virtual bool Equals(const TObjectEx* aOther) const;
  virtual QString ToString() const;
};

// Gives a class derived from TObjectEx its own class name and exception class.
#define QM_OBJECTEX(Name, ExClass)                                                          \
 public:                                                                                    \
  using ExceptionClass = ExClass;                                                           \
  static constexpr const char* ClassName() { return #Name; }                                \
  const char* GetClassName() const override { return #Name; }                               \
  [[noreturn]] static void RaiseError(const QString& aError) { throw ExClass(aError); }     \
  [[noreturn]] static void RaiseError(const QString& aFormat,                               \
                                      std::initializer_list<::qm::TFormatArg> aArgs) {      \
    throw ExClass(::qm::SafeFormat(aFormat, aArgs));                                        \
  }                                                                                         \
  [[noreturn]] static void ClassRaiseError(const QString& aError) {                         \
    ::qm::TObjectEx::ClassRaiseErrorAs<ExClass>(#Name, aError);                             \
  }                                                                                         \
                                                                                            \
 private:

// Gives a class its own log tag, registered under its class name on first use.
#define QM_CLASS_LOG_TAG(Name)                                                              \
 public:                                                                                    \
  static int32_t GetClassLogTag() {                                                         \
    static std::atomic<int32_t> tag{0};                                                     \
    if (tag.load(std::memory_order_relaxed) == 0) tag = RegLogTag(QStringLiteral(#Name));   \
    return tag.load(std::memory_order_relaxed);                                             \
  }                                                                                         \
                                                                                            \
 private:

// A TObjectEx for objects that implement listener interfaces but are owned
// and freed explicitly: interface look-ups never take ownership.
class TIObjectExNonRef : public TObjectEx {
 public:
  static constexpr int32_t S_OK = 0;
  static constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
  // Hands out the interface when the object implements it.
  template <class I>
  int32_t QueryInterface(I*& aResult) {
    aResult = dynamic_cast<I*>(this);
    return aResult ? S_OK : E_NOINTERFACE;
  }
  int32_t _AddRef() { return -1; }
  int32_t _Release() { return -1; }
};

// Lazily created process-wide instance of T, created under a lock on first use
// and freed on request (or at process end, without letting anything escape).
template <class T>
class TSingleton : public TObjectEx {
 public:
  enum : uint8_t { stNone = 0, stCreating = 1, stCreated = 2, stFreeing = 3, stFreed = 4 };

  static T& Instance() {
    State& s = GetState();
    const uint8_t state = s.state.load();
    if (state == stFreeing) RaiseError(QStringLiteral("It is not wise to talk to me while I'm moving out of here!"));
    if (state == stFreed) RaiseError(QStringLiteral("You are too late, as I'm already gone..."));
    std::lock_guard<std::recursive_mutex> lock(s.cs);
    if (!s.instance) {
      if (s.state.load() == stCreating) RaiseError(QStringLiteral("It's me again, so big problem here..."));
      s.state = stCreating;
      try {
        s.instance = new T();
      } catch (...) {
        s.state = stNone;
        throw;
      }
      s.state = stCreated;
    }
    return *s.instance;
  }

  static void FreeInstance() {
    State& s = GetState();
    if (!s.alive.exchange(false)) RaiseError(QStringLiteral("This singleton has already been freed!"));
    std::lock_guard<std::recursive_mutex> lock(s.cs);
    if (s.state.load() == stFreed) return;
    if (s.instance) {
      s.state = stFreeing;
      T* instance = s.instance;
      s.instance = nullptr;
      try {
        delete instance;
      } catch (...) {
        s.state = stFreed;
        throw;
      }
      s.state = stFreed;
    }
  }

  static uint8_t InstanceState() { return GetState().state.load(); }
  static bool HasInstance() {
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.cs);
    return s.instance != nullptr;
  }

 private:
  struct State {
    std::recursive_mutex cs;
    std::atomic<uint8_t> state{stNone};
    std::atomic<bool> alive{true};
    T* instance = nullptr;
    ~State() {
      // Static tear-down: free a forgotten instance; nothing may escape here.
      if (alive.load()) {
        try {
          FreeInstance();
        } catch (...) {
        }
      }
    }
  };
  static State& GetState() {
    static State state;
    return state;
  }
};

}  // namespace qm
