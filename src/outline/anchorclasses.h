#pragma once
// The font's anchor classes: the numbered list of named classes with the one
// permanent cursive (entry/exit) class beside it, non-owning class lists, the
// importance order of classes, and the classes a combining mark attaches by.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "outline/otlf.common.anchors.h"

namespace qm {

QM_DECLARE_EXCEPTION(EAnchorClassError, Exception)

// The last ligature component a reader takes from an anchor's name ("top_2",
// "top_ligComponent_2"), counted from 1: a larger number names no component
// (one per number below it would be made), and the anchor keeps its whole
// name with the readers' warning (AnchorComponentPastLast). VOLT's anchor
// components are bound alike.
constexpr int32_t kLastAnchorComponent = 256;
QString AnchorComponentPastLast(const QString& aAnchorName, int64_t aComponent);

struct TMarkAnchorClasses {
  TAnchorClass* AnchorClassBase = nullptr;
  TAnchorClass* AnchorClassMark = nullptr;
};

class TAnchorClassList : public TObjectEx {
  QM_OBJECTEX(TAnchorClassList, EAnchorClassError)

 public:
  // Answers the serial of the next default class name (a per-font counter).
  using TSerialSource = std::function<uint32_t()>;

  explicit TAnchorClassList(bool aOwnsObjects = true);
  ~TAnchorClassList() override;
  TAnchorClassList(const TAnchorClassList&) = delete;
  TAnchorClassList& operator=(const TAnchorClassList&) = delete;

  // Without a source the list counts on its own.
  void SetSerialSource(TSerialSource aSource) { fSerialSource = std::move(aSource); }

  bool OwnsObjects() const { return fOwnsObjects; }
  int32_t Count() const { return int32_t(fItems.size()); }
  // Index checked: an argument-out-of-range error.
  TAnchorClass* Items(int32_t aIndex) const;
  std::vector<TAnchorClass*>::const_iterator begin() const { return fItems.begin(); }
  std::vector<TAnchorClass*>::const_iterator end() const { return fItems.end(); }
  int32_t IndexOf(const TAnchorClass* aClass) const;
  TAnchorClass& EntryExitClass() const { return *fEntryExitClass; }
  // Frees the named classes of an owning list; the entry/exit class stays.
  void Clear();
  // Takes the class out of the list (freed when the list owns it).
  void Remove(TAnchorClass* aClass);
  // Appends a class of another list (non-owning lists) or one this list
  // takes ownership of.
  void Add(TAnchorClass* aClass);
  // Two classes change places (indexes checked).
  void Exchange(int32_t aIndex1, int32_t aIndex2);

  // Exact, case-sensitive; the entry/exit class is not searched.
  TAnchorClass* FindClass(const QString& aName) const;
  // -1: the entry/exit class; null for an index the list does not have.
  TAnchorClass* FindClassByIndex(int32_t aIndex) const;
  // No check for an existing name; Id is the new index.
  TAnchorClass* CreateClass(const QString& aName);
  // A class with its default name.
  TAnchorClass* CreateDefaultClass();
  // "Anchor_<n>" with the next counter value that no class has.
  TAnchorClass* CreateUniqueClass();
  TAnchorClass* ForceClass(const QString& aName);
  void Merge(const TAnchorClassList& aSource);
  void Assign(const TAnchorClassList& aSource);
  bool SameContent(const TAnchorClassList& aOther) const;
  bool Matches(const TAnchorClassList& aOther) const;
  void RebuildIds();
  void ClearReferences();
  void ForceValidNames();
  // Looked up by name; nothing is created.
  TMarkAnchorClasses GetMarkAnchorClasses(int32_t aMasterCodePoint) const;

  // UInt32 count; per class a big-endian UInt16 byte count and UTF-16BE units.
  void SaveToStreamQM14(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream);
  // The class table of the older anchor block: record 0 names the
  // entry/exit class and is skipped; record i is class i - 1.
  void LoadFromStreamQM13(TStream& aStream);

 private:
  uint32_t NextSerial();

  std::vector<TAnchorClass*> fItems;
  bool fOwnsObjects;
  int32_t fAnchorCounter = 0;
  uint32_t fOwnSerial = 0;
  TSerialSource fSerialSource;
  std::unique_ptr<TAnchorClassCursive> fEntryExitClass;
};

// Refers to the classes of another list.
class TAnchorClassReferenceList : public TAnchorClassList {
 public:
  TAnchorClassReferenceList() : TAnchorClassList(false) {}
};

// A plain non-owning list of classes.
class TAnchorClassRefs : public std::vector<TAnchorClass*> {
 public:
  // By descending score of the texts in the names ("stacked" first).
  void SortByImportance();
  static uint32_t ImportanceScore(const QString& aName);
};

}  // namespace qm
