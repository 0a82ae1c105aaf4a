#pragma once
// The base of every item of the editable layout model: name and comment, the
// running id that stored references use, the reference counter of the
// feature set's counting passes, the owning feature set, and one virtual
// protocol for display names, copies and the stream forms.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotstore.h"

namespace qm {

class TOpenTypeFeatureSet;
class TAbstractFeatureSetObject;

enum class TOTFeatureSetState : uint8_t { fssMarkedForDeletion };
QM_ENUM_LAST(TOTFeatureSetState, fssMarkedForDeletion)
using TOpenTypeFeatureSetStates = TEnumSet<TOTFeatureSetState>;

// Trace lines of the readers and subtables; recorded nowhere.
inline void OTLFDebugLog(const QString&) {}
inline void OTLFDebugLogFmt(const QString&, std::initializer_list<TFormatArg>) {}

// A small named object that outside code may attach data to.
class TObjectExData : public TObjectEx {
  QM_OBJECTEX(TObjectExData, Exception)

 public:
  const QString& Name() const { return fName; }
  virtual void SetName(const QString& aName) { fName = aName; }
  TObjectEx* UserData() const { return fRare ? fRare->UserData.get() : nullptr; }
  // Takes ownership of the attached object (the compilers attach their tokens).
  void SetUserData(std::unique_ptr<TObjectEx> aData);
  // Printable ASCII stays, runs of blanks and controls become one space,
  // everything else goes; trimmed.
  void ForceValidName();

 protected:
  // What few items carry: attached data and the layout items' comment. A
  // CJK font's layout holds tens of thousands of items, twice while it is
  // exported, and nearly all of them have neither. Made by the writers
  // only, never by a reader.
  struct TRare {
    std::unique_ptr<TObjectEx> UserData;
    QString Comment;
  };
  TRare& Rare();

  QString fName;
  std::unique_ptr<TRare> fRare;
};

// Declares what Assign and AssignByRef need to know of a concrete class:
// its name in messages and whether a source is of its kind.
#define QM_FEATURESET_OBJECT(Name)                                                     \
  QM_OBJECTEX(Name, ::qm::Exception)                                                   \
                                                                                       \
 public:                                                                               \
  bool IsKindOfThis(const ::qm::TAbstractFeatureSetObject* aSource) const override {   \
    return dynamic_cast<const Name*>(aSource) != nullptr;                              \
  }                                                                                    \
                                                                                       \
 private:

class TAbstractFeatureSetObject : public TObjectExData {
  QM_OBJECTEX(TAbstractFeatureSetObject, Exception)

 public:
  // Every export copies the feature set: thousands of rules, pairs and
  // classes, freed on the deferred-freeing thread.
  QM_SLOT_STORE_ALLOCATED(TAbstractFeatureSetObject)
  explicit TAbstractFeatureSetObject(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}
  ~TAbstractFeatureSetObject() override = default;
  TAbstractFeatureSetObject(const TAbstractFeatureSetObject&) = delete;
  TAbstractFeatureSetObject& operator=(const TAbstractFeatureSetObject&) = delete;

  // Every item logs under "DBG:FeatureSet".
  static int32_t GetClassLogTag();

  const QString& Comment() const;
  void SetComment(const QString& aComment);
  int32_t Id234() const { return fId234; }
  void SetId234(int32_t aId) { fId234 = aId; }
  TOpenTypeFeatureSetStates State() const { return fState; }
  void SetState(TOpenTypeFeatureSetStates aState) { fState = aState; }
  int32_t RefCount() const { return fRefCount; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

  QString DisplayName() const { return GetDisplayName(); }
  QString DisplayNameEx() const { return GetDisplayNameEx(); }
  bool Empty() const { return GetEmpty(); }

  // A value copy (references mapped by id into this set); raises for nil.
  void Assign(const TAbstractFeatureSetObject* aSource);
  // A copy that shares the source's references; raises for nil, a source of
  // another kind, or one of another feature set.
  void AssignByRef(const TAbstractFeatureSetObject* aSource);

  // True when aSource is of this item's class or a descendant of it.
  virtual bool IsKindOfThis(const TAbstractFeatureSetObject* aSource) const;

  virtual QString GetDisplayName() const { return fName; }
  virtual QString GetDisplayNameEx() const { return GetDisplayName(); }
  virtual bool GetEmpty() const { return false; }
  virtual void AssignContent(const TAbstractFeatureSetObject* aSource);
  virtual void AssignContentByRef(const TAbstractFeatureSetObject* aSource);
  // Clear, then the name-and-comment block.
  virtual void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion);
  virtual void SaveToProjectStreamQM14(TStream& aStream);
  virtual void SaveToUndoStream(TStream&) {}
  virtual void Clear() {}
  // Clear, then name and comment.
  virtual void AssignQM14(const TAbstractFeatureSetObject* aSource);
  virtual void LoadFromUndoStream(TStream&) {}
  virtual void ClearReferences() { fRefCount = 0; }
  virtual void Reference() { ++fRefCount; }
  virtual void LoadFromFontStream(TStream&) {}
  virtual void SaveToFontStream(TStream&) {}

 protected:
  TOpenTypeFeatureSet* const fFeatureSet;  // not owned
  int32_t fId234 = 0;
  int32_t fRefCount = 0;
  // Last: a derived class's one-byte members follow it in the same word.
  TOpenTypeFeatureSetStates fState;
};

}  // namespace qm
