#include "foundation/utils.exceptions.h"

#include <QHash>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace qm {

namespace {

std::atomic<TRegLogTagHook> gRegLogTagHook{nullptr};

// Used until the logging facade installs its hook: same name, same id.
int32_t LocalRegLogTag(const QString& aName) {
  static std::mutex lock;
  static QHash<QString, int32_t> tags;
  std::lock_guard<std::mutex> guard(lock);
  auto it = tags.constFind(aName);
  if (it != tags.constEnd()) return it.value();
  const int32_t id = static_cast<int32_t>(tags.size()) + 1;
  tags.insert(aName, id);
  return id;
}

}  // namespace

TExceptionText DescribeException(const std::exception& aException) {
  if (const auto* own = dynamic_cast<const Exception*>(&aException))
    return {QString::fromLatin1(own->ClassName()), own->Message()};
  const char* mangled = typeid(aException).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  TExceptionText text{QString::fromLatin1(status == 0 && name ? name : mangled), QString::fromUtf8(aException.what())};
  std::free(name);
  return text;
}

TExceptionText DescribeException(const std::exception_ptr& aException) {
  try {
    if (aException) std::rethrow_exception(aException);
  } catch (const std::exception& e) {
    return DescribeException(e);
  } catch (...) {
  }
  return {QStringLiteral("Exception"), QStringLiteral("Unknown exception")};
}

[[noreturn]] void RaiseListIndexError(int64_t aIndex) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
}

void SetRegLogTagHook(TRegLogTagHook aHook) { gRegLogTagHook.store(aHook); }

int32_t TObjectEx::RegLogTag(const QString& aName) {
  if (TRegLogTagHook hook = gRegLogTagHook.load()) return hook(aName);
  return LocalRegLogTag(aName);
}

int32_t TObjectEx::GetClassLogTag() {
  static std::atomic<int32_t> tag{0};
  if (tag.load(std::memory_order_relaxed) == 0) tag = RegLogTag(QStringLiteral("Default"));
  return tag.load(std::memory_order_relaxed);
}

void TObjectEx::LogCommand(const QString&, int32_t) {}

bool TObjectEx::Equals(const TObjectEx*) const {
  Check(false, QStringLiteral("TObjectEx.Equals -> This is probably not what you are looking for!"));
  return false;
}

QString TObjectEx::ToString() const {
  Check(false, QStringLiteral("TObjectEx.ToString -> This is probably not what you are looking for!"));
  return QString();
}

}  // namespace qm
