#pragma once
// The edits of the design space: adding, deleting and moving axes; adding
// (new, at a location, copied from another font), deleting and choosing the
// default master; adding, deleting and generating named instances; adding,
// deleting and generating STAT axis values and editing the axis/value pairs
// of one of them. The delete records keep full copies of what goes, with the
// data that depends on it; the add records keep nothing at perform time,
// their undo removes the last entry (the one they appended) and records what
// a redo needs.
//
// Records (little-endian; an integer list is a UInt32 count and Int32 item
// indexes, ascending):
//   add axis: undo writes the removed axis's tag (four bytes) and Boolean
//     unused;
//   delete axes: the list, per axis Boolean unused and the axis, then the
//     axis-dependent data of the font; its undo writes the list only;
//   axis order: UInt32 from, UInt32 to;
//   add master: the list of the added masters;
//   delete masters (and the undo of an add): the list, per master the
//     master, then the masters' glyph layers and layout data; their inverse
//     writes the list only;
//   default master: UInt32 item index of the default before the change;
//   add instance: undo writes the removed instance's coordinates;
//   delete instances: the list and the instances; undo writes the list;
//   generate instances: every instance before the change;
//   add axis value: undo writes the removed value's format (UInt32);
//   delete axis values: the list and the values; undo writes the list;
//   generate axis values: every value before the change;
//   axis/value pairs: UInt32 value position and that value before the change.
// An index or count of a record that does not fit the lists raises the font
// exception before anything changes.
#include "actions/fontactions.h"
#include "fontdata/fontdata.tuples.h"

namespace qm {

class TFontMaster;
class TFontMasters;
class TIntegerList;
class TStatAxisValue;

class TActionFontAxesAdd : public TActionBase {
  QM_OBJECTEX(TActionFontAxesAdd, Exception)

 public:
  using TActionBase::TActionBase;

  TTag AxisTag;
  // An unused axis: no coordinate in masters, instances or the shown layer.
  bool IsGlobal = false;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  // Appends the axis, selected, and gives masters and instances their
  // starting coordinates from the registered tags.
  void AddAxis(const TTag& aTag, bool aIsGlobal);
};

class TActionFontAxesDelete : public TActionBase {
  QM_OBJECTEX(TActionFontAxesDelete, Exception)

 public:
  using TActionBase::TActionBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void DeleteAxes(TStream& aStream, const TIntegerList& aList);
};

class TActionFontAxisOrder : public TActionBase {
  QM_OBJECTEX(TActionFontAxisOrder, Exception)

 public:
  using TActionBase::TActionBase;

  TOrderAction OrderAction = TOrderAction::oaUp;

  // "Axis " and the order action's name.
  QString GetName() const override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionFontMastersGeneric : public TActionBase {
  QM_OBJECTEX(TActionFontMastersGeneric, Exception)

 public:
  using TActionBase::TActionBase;

 protected:
  void DeleteMasters(TStream& aStream, const TIntegerList& aList);
  void RestoreMasters(TStream& aStreamIn, TStream& aStreamOut);
};

class TActionFontMastersAdd : public TActionFontMastersGeneric {
  QM_OBJECTEX(TActionFontMastersAdd, Exception)

 public:
  using TActionFontMastersGeneric::TActionFontMastersGeneric;

  // None: one "New Master" at the default location. With a source font: its
  // master SourceMaster, else a master interpolated at Tuple, else all its
  // masters. Not owned.
  TFontContainer* SourceFont = nullptr;
  TFontMaster* SourceMaster = nullptr;
  const TVarTuple* Tuple = nullptr;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  TFontMaster* NewMaster();
  void AddMasterAtTuple(const TVarTuple& aTuple);
  void CopyMaster(TFontMasters& aSourceMasters, TFontMaster* aSourceMaster);
};

class TActionFontMastersDelete : public TActionFontMastersGeneric {
  QM_OBJECTEX(TActionFontMastersDelete, Exception)

 public:
  using TActionFontMastersGeneric::TActionFontMastersGeneric;

  // The default master is never deleted.
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionFontMastersSetAsDefault : public TActionBase {
  QM_OBJECTEX(TActionFontMastersSetAsDefault, Exception)

 public:
  using TActionBase::TActionBase;

  // The first selected master becomes the default.
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

// ---- named instances

class TActionFontInstancesAdd : public TActionBase {
  QM_OBJECTEX(TActionFontInstancesAdd, Exception)

 public:
  using TActionBase::TActionBase;

  // One design-space value per used axis.
  TVarCoordinates Coordinates;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  // Named after the master there, else after the location; weight and
  // width classes from the wght and wdth coordinates.
  void AddNewInstance();
};

class TActionFontInstancesDelete : public TActionBase {
  QM_OBJECTEX(TActionFontInstancesDelete, Exception)

 public:
  using TActionBase::TActionBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void DeleteInstances(TStream& aStream, const TIntegerList& aList);
};

class TActionFontInstancesGenerate : public TActionBase {
  QM_OBJECTEX(TActionFontInstancesGenerate, Exception)

 public:
  using TActionBase::TActionBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

// ---- STAT axis values

class TActionFontAxisValuesAdd : public TActionBase {
  QM_OBJECTEX(TActionFontAxisValuesAdd, Exception)

 public:
  using TActionBase::TActionBase;

  int32_t Format = 1;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  // A value "New" on the first axis at its default.
  void AddNewAxisValue(int32_t aFormat);
};

class TActionFontAxisValuesDelete : public TActionBase {
  QM_OBJECTEX(TActionFontAxisValuesDelete, Exception)

 public:
  using TActionBase::TActionBase;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void DeleteAxisValues(TStream& aStream, const TIntegerList& aList);
};

class TActionFontAxisValuesGenerate : public TActionBase {
  QM_OBJECTEX(TActionFontAxisValuesGenerate, Exception)

 public:
  using TActionBase::TActionBase;

  // From the named instances, else the standard values of the used axes.
  bool FromInstances = false;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

// The axis/value pairs of the multi-axis value at StatAxisValueIndex.
class TActionFontAxisValuesMultiGeneric : public TActionBase {
  QM_OBJECTEX(TActionFontAxisValuesMultiGeneric, Exception)

 public:
  using TActionBase::TActionBase;

  int32_t StatAxisValueIndex = 0;
  int32_t AxisIndex = 0;  // item index of an axis (add and change)
  double Value = 0;

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  virtual void ChangePairs(TStatAxisValue& aValue) = 0;
};

class TActionFontAxisValuesMultiAdd : public TActionFontAxisValuesMultiGeneric {
  QM_OBJECTEX(TActionFontAxisValuesMultiAdd, Exception)

 public:
  using TActionFontAxisValuesMultiGeneric::TActionFontAxisValuesMultiGeneric;

 protected:
  void ChangePairs(TStatAxisValue& aValue) override;
};

class TActionFontAxisValuesMultiChange : public TActionFontAxisValuesMultiGeneric {
  QM_OBJECTEX(TActionFontAxisValuesMultiChange, Exception)

 public:
  using TActionFontAxisValuesMultiGeneric::TActionFontAxisValuesMultiGeneric;

 protected:
  void ChangePairs(TStatAxisValue& aValue) override;
};

class TActionFontAxisValuesMultiDelete : public TActionFontAxisValuesMultiGeneric {
  QM_OBJECTEX(TActionFontAxisValuesMultiDelete, Exception)

 public:
  using TActionFontAxisValuesMultiGeneric::TActionFontAxisValuesMultiGeneric;

 protected:
  void ChangePairs(TStatAxisValue& aValue) override;
};

}  // namespace qm
