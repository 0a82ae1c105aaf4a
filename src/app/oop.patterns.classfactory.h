/*
 * Keeps one list of name and class pairs for each Base and turns a name into a new object through
 * the class's Create function. The list is made by the first registration and freed once its last
 * entry goes, so a null pointer stands for an empty registry. Lookups walk the list from the
 * front, and errors are raised as EClassFactoryException.
 */
#pragma once
// A registry from names (compared without regard to case) to classes, kept
// per factory type. Registration happens while units start and stop, on the
// main thread, so it takes no lock.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EClassFactoryException, Exception)

// A class of the factory: a name for messages and how to make one.
template <class Base>
struct TFactoryClass {
  const char* ClassName = nullptr;
  std::function<std::unique_ptr<Base>()> Create;
  // Compares the pointers, not the characters, so a class is recognised again only through the
  // same string address.
  bool operator==(const TFactoryClass& aOther) const { return ClassName == aOther.ClassName; }
};

template <class Base>
class TClassFactory {
 public:
  using TClass = TFactoryClass<Base>;

  // The check ignores case: once "Pen" is registered, "pen" raises and the list stays as it was.
  static void RegisterClass(const QString& aName, const TClass& aClass) {
    if (Registered(aName))
      Raise(QStringLiteral("RegisterClass: Class already registered \"%1\"").arg(aName));
    if (!Items()) Items() = std::make_unique<std::vector<TEntry>>();
    Items()->push_back({aName, aClass});
  }
  // Goes name by name and undoes nothing: with "a", "b", "A" the first two are registered before
  // the third raises.
  static void RegisterClass(const QStringList& aNames, const TClass& aClass) {
    for (const QString& name : aNames) RegisterClass(name, aClass);
  }
  static void UnRegisterClass(const QString& aName) {
    if (!Items()) Raise(QStringLiteral("UnRegisterClass: Empty factory, cannot unregister"));
    const int index = IndexOf(aName);
    if (index < 0) Raise(QStringLiteral("UnRegisterClass: Class not registered, cannot unregister"));
    Items()->erase(Items()->begin() + index);
    FreeWhenEmpty();
  }
  // Drops every name the class was registered under. A class that is not found raises no error
  // here, unlike an unknown name.
  static void UnRegisterClass(const TClass& aClass) {
    if (!Items()) Raise(QStringLiteral("UnRegisterClass: Empty factory, cannot unregister"));
    std::erase_if(*Items(), [&](const TEntry& e) { return e.Class == aClass; });
    FreeWhenEmpty();
  }
  // The null test must come first, because IndexOf dereferences the list.
  static bool Registered(const QString& aName) { return Items() && IndexOf(aName) >= 0; }
  static bool Registered(const TClass& aClass) {
    if (!Items()) return false;
    for (const TEntry& e : *Items())
      if (e.Class == aClass) return true;
    return false;
  }
  // Replaces what the caller's list held with copies, in registration order.
  static void RegisteredClasses(QList<QPair<QString, TClass>>* aList) {
    if (!aList) Raise(QStringLiteral("RegisteredClasses: Cannot store registered classes into a nil pointer"));
    aList->clear();
    if (Items())
      for (const TEntry& e : *Items()) aList->append({e.Name, e.Class});
  }
  static void UnRegisterAll() { Items().reset(); }
  static TClass FindClassType(const QString& aName) {
    if (!Items()) Raise(QStringLiteral("FindClassType: Empty factory, cannot create instance"));
    const int index = IndexOf(aName);
    if (index < 0) Raise(QStringLiteral("FindClassType: Class not registered \"%1\"").arg(aName));
    return (*Items())[static_cast<size_t>(index)].Class;
  }
  static std::unique_ptr<Base> CreateInstance(const QString& aName) { return DoCreateInstance(FindClassType(aName)); }

 protected:
  static std::unique_ptr<Base> DoCreateInstance(const TClass& aClass) {
    if (!aClass.Create) Raise(QStringLiteral("DoCreateInstance: Implement DoCreateInstance in the descendant class"));
    return aClass.Create();
  }

 private:
  struct TEntry {
    QString Name;
    TClass Class;
  };
  [[noreturn]] static void Raise(const QString& aMessage) {
    TObjectEx::ClassRaiseErrorAs<EClassFactoryException>("TClassFactory", aMessage);
  }
  // Being a local static, the pointer is constructed on first use, so units may register during
  // static initialization in whatever order they start.
  static std::unique_ptr<std::vector<TEntry>>& Items() {
    static std::unique_ptr<std::vector<TEntry>> items;
    return items;
  }
  // The list must exist; callers test Items() first. Returns -1 for an unknown name.
  static int IndexOf(const QString& aName) {
    for (size_t i = 0; i < Items()->size(); ++i)
      if ((*Items())[i].Name.compare(aName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  }
  static void FreeWhenEmpty() {
    if (Items() && Items()->empty()) Items().reset();
  }
};

}  // namespace qm
