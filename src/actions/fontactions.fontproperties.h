#pragma once
// The edits of one font-wide property, of the font or of every selected
// master, named instance, axis or STAT axis value, and the edits that replace
// a whole localised name (all languages) of the same objects.
//
// Records (little-endian; fixed values big-endian 16.16; a text is a UInt32
// count of UTF-16 units and the units; a name list is its SaveToStream form):
//   font property: UInt32 property, then the value before the change in the
//     property's stored form (nothing for a property the font does not keep);
//   list property: UInt32 property, UInt32 index, the integer list of the
//     changed items (UInt32 count, Int32 item indexes), then per listed item
//     its value before the change;
//   font name: UInt32 property, then the name list before the change;
//   list name: UInt32 property, the integer list, then per listed item its
//     name list before the change.
// Perform, undo and redo decide by the property alone whether a value is
// stored, so a record reads back exactly as it was written.
#include "actions/fontactions.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/namedatatypes.h"

namespace qm {

class TIntegerList;
class TVarInstance;

// The property actions: the record of the change is copied in by the
// creator and never changed by the action.
class TActionFontPropertyChangeBase : public TActionBase {
  QM_OBJECTEX(TActionFontPropertyChangeBase, Exception)

 public:
  using TActionBase::TActionBase;

  TChangedFontData ChangedFontData;

  // "Set " and the property's display name.
  QString GetName() const override;
};

class TActionFontPropertyChange : public TActionFontPropertyChangeBase {
  QM_OBJECTEX(TActionFontPropertyChange, Exception)

 public:
  using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

// The four list classes share the record and its walk; each knows its list.
class TActionFontListPropertyChange : public TActionFontPropertyChangeBase {
  QM_OBJECTEX(TActionFontListPropertyChange, Exception)

 public:
  using TActionFontPropertyChangeBase::TActionFontPropertyChangeBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  virtual int32_t ItemCount() const = 0;
  // The selected items' indexes, or the list's selection made of them.
  virtual void SyncSelection(TIntegerList& aItems, bool aToList) = 0;
  // Refuses a change the items cannot take, before anything is written.
  virtual void CheckChange(const TIntegerList&) {}
  // Writes the item's current value (when the property has one) and sets
  // it from aIn, or from the change record when aIn is null.
  virtual void Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex, TStream& aOut,
                        TStream* aIn) = 0;
  virtual void Notify(TUniversalFontProperty aProperty) = 0;
};

class TActionFontMastersPropertyChange : public TActionFontListPropertyChange {
  QM_OBJECTEX(TActionFontMastersPropertyChange, Exception)

 public:
  using TActionFontListPropertyChange::TActionFontListPropertyChange;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  void CheckChange(const TIntegerList& aItems) override;
  void Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex, TStream& aOut, TStream* aIn) override;
  void Notify(TUniversalFontProperty aProperty) override;
};

class TActionFontInstancesPropertyChange : public TActionFontListPropertyChange {
  QM_OBJECTEX(TActionFontInstancesPropertyChange, Exception)

 public:
  using TActionFontListPropertyChange::TActionFontListPropertyChange;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  void CheckChange(const TIntegerList& aItems) override;
  void Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex, TStream& aOut, TStream* aIn) override;
  void Notify(TUniversalFontProperty aProperty) override;
};

class TActionFontAxesPropertyChange : public TActionFontListPropertyChange {
  QM_OBJECTEX(TActionFontAxesPropertyChange, Exception)

 public:
  using TActionFontListPropertyChange::TActionFontListPropertyChange;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  void Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex, TStream& aOut, TStream* aIn) override;
  void Notify(TUniversalFontProperty aProperty) override;
};

class TActionFontAxisValuesPropertyChange : public TActionFontListPropertyChange {
  QM_OBJECTEX(TActionFontAxisValuesPropertyChange, Exception)

 public:
  using TActionFontListPropertyChange::TActionFontListPropertyChange;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  void CheckChange(const TIntegerList& aItems) override;
  void Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex, TStream& aOut, TStream* aIn) override;
  void Notify(TUniversalFontProperty aProperty) override;
};

// ---- whole names

class TActionFontSingleNameBase : public TActionBase {
  QM_OBJECTEX(TActionFontSingleNameBase, Exception)

 public:
  using TActionBase::TActionBase;

  TUniversalFontProperty FontProperty = TUniversalFontProperty::ufpUndefined;
  const TSingleNameList* SingleNameList = nullptr;  // not owned

  QString GetName() const override;
};

class TActionFontSetSingleName : public TActionFontSingleNameBase {
  QM_OBJECTEX(TActionFontSetSingleName, Exception)

 public:
  using TActionFontSingleNameBase::TActionFontSingleNameBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionFontListSetSingleName : public TActionFontSingleNameBase {
  QM_OBJECTEX(TActionFontListSetSingleName, Exception)

 public:
  using TActionFontSingleNameBase::TActionFontSingleNameBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  virtual int32_t ItemCount() const = 0;
  virtual void SyncSelection(TIntegerList& aItems, bool aToList) = 0;
  // The item's list the property names; null when it has none.
  virtual TSingleNameList* NameList(int32_t aItem, TUniversalFontProperty aProperty) = 0;
};

class TActionFontInstancesSetSingleName : public TActionFontListSetSingleName {
  QM_OBJECTEX(TActionFontInstancesSetSingleName, Exception)

 public:
  using TActionFontListSetSingleName::TActionFontListSetSingleName;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  TSingleNameList* NameList(int32_t aItem, TUniversalFontProperty aProperty) override;
};

class TActionFontAxesSetSingleName : public TActionFontListSetSingleName {
  QM_OBJECTEX(TActionFontAxesSetSingleName, Exception)

 public:
  using TActionFontListSetSingleName::TActionFontListSetSingleName;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  TSingleNameList* NameList(int32_t aItem, TUniversalFontProperty aProperty) override;
};

class TActionFontAxisValuesSetSingleName : public TActionFontListSetSingleName {
  QM_OBJECTEX(TActionFontAxisValuesSetSingleName, Exception)

 public:
  using TActionFontListSetSingleName::TActionFontListSetSingleName;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  TSingleNameList* NameList(int32_t aItem, TUniversalFontProperty aProperty) override;
};

// Masters have no localised names: the record holds the property and the
// selected masters, and undo selects them again.
class TActionFontMastersSetSingleName : public TActionFontListSetSingleName {
  QM_OBJECTEX(TActionFontMastersSetSingleName, Exception)

 public:
  using TActionFontListSetSingleName::TActionFontListSetSingleName;

 protected:
  int32_t ItemCount() const override;
  void SyncSelection(TIntegerList& aItems, bool aToList) override;
  TSingleNameList* NameList(int32_t, TUniversalFontProperty) override { return nullptr; }
};

// The font's name list of a font property; null for a property without one.
TSingleNameList* FontNameList(TFontContainer& aFont, TUniversalFontProperty aProperty);
// An instance's name list of an instance property; null when none.
TSingleNameList* InstanceNameList(TVarInstance& aInstance, TUniversalFontProperty aProperty);

}  // namespace qm
