/*
 * Edits the lists behind a variable font: axes, masters, named instances and STAT axis values,
 * with undo and redo passing records through streams. Deletions share one pattern: gather the
 * selected indexes, check them, store the list and the items, delete from the highest index down,
 * and on undo insert from the lowest up. Adding an axis, instance or axis value stores nothing at
 * first; its undo removes the last item and keeps just enough for redo to build it again. Records
 * have no field names, so each read must follow the order of its write.
 */
#include "actions/fontactions.variations.h"

#include "document/fontcontainer.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "layout/featureset.h"
#include "outline/glyphlayers.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

bool IsTag(const TTag& aTag, const char* aText) { return TagToString(aTag) == QLatin1String(aText); }

// A stored list: ascending, and each entry below aLimit (the count of the
// list it names, grown by the entries an undo inserts before it).
void CheckList(const TIntegerList& aList, int32_t aCount, bool aInserting, const QString& aWhat) {
  int32_t previous = -1;
  for (int32_t i = 0; i < aList.Count(); ++i) {
    const int32_t item = aList.Items(i);
    // While inserting, the list grows by one with each entry. With 3 items left and the stored
    // indexes 1, 3, 5 the limits are 4, 5, 6 and all fit; the list 1, 5 fails, as its second limit
    // is 5.
    const int32_t limit = aInserting ? aCount + i + 1 : aCount;
    // The comparison with previous refuses duplicates as well as falling indexes. Deleting from
    // the end and inserting from the start are correct only for strictly ascending lists.
    if (item < 0 || item >= limit || item <= previous)
      throw FontException(QStringLiteral("%1: item %2 does not fit the list of %3 (damaged record)")
                              .arg(aWhat)
                              .arg(item)
                              .arg(aCount));
    previous = item;
  }
}

// The index is 64 bits wide so that a UInt32 from a record keeps its value: 4294967295 fails the
// upper bound here and does not turn into -1. On an empty list every position fails, which is how
// the callers passing Count() - 1 catch having nothing to remove.
void CheckPosition(int64_t aIndex, int32_t aCount, const QString& aWhat) {
  if (aIndex < 0 || aIndex >= aCount)
    throw FontException(QStringLiteral("%1: position %2 is outside the list of %3").arg(aWhat).arg(aIndex).arg(aCount));
}

// The used axis with the tag, or null.
TVariationAxis* UsedAxis(TFontContainer& aFont, const char* aTag) {
  TVariationAxis* axis = nullptr;
  return aFont.VariationAxes().FindUsedByTag(TTag(aTag), axis) ? axis : nullptr;
}

// Goes from coordinates to a tuple to an interpolated layer, so the angle is the one the masters
// yield at that location, not a value stored with an instance.
double InterpolatedItalicAngle(TFontContainer& aFont, const TVarCoordinates& aCoordinates) {
  TVarTuple tuple;
  aFont.VariationAxes().SetTuple(tuple, aCoordinates);
  TLayerInterpolated layer(tuple);
  return aFont.FontMasters().MetricsNeeded(layer)->MetricsEx().ItalicAngle;
}

void SetMasterCoordinate(TFontMaster* aMaster, int aLocation, float aValue) {
  // Changes a copy and hands the whole set back, so the new value goes through the master's
  // setter.
  TVarCoordinates coordinates = aMaster->Coordinates();
  coordinates.SetItems(aLocation, aValue);
  aMaster->SetCoordinates(coordinates);
}

}  // namespace

// ---- axes

void TActionFontAxesAdd::AddAxis(const TTag& aTag, bool aIsGlobal) {
  // Perform and redo both come through here. The coordinates on the new axis are therefore worked
  // out afresh on redo, from the instances and masters as they are then, and not read from a
  // record.
  const TTag tag = NormalizeTag(aTag);
  TFontContainer& font = *fFontContainer;
  TVariationAxes& axes = font.VariationAxes();
  TFontMasters& masters = font.FontMasters();
  TVarInstances& instances = font.VarInstances();
  axes.ClearSelection();
  TVariationAxis* axis = font.AddVariationAxis(-1, aIsGlobal);
  axis->SetSelected(true);
  axis->InitByTag(tag);
  // Only a non-global axis gets coordinates; LocationIndex is its slot in the coordinate sets of
  // the instances and masters.
  if (!aIsGlobal) {
    const int at = axis->LocationIndex();
    float masterDefault = 0;
    const bool byClass = IsTag(tag, "wght") || IsTag(tag, "wdth");
    // The instances are filled before the masters, because for wght and wdth a master takes its
    // value from the instance that bears its name.
    for (int i = 0; i < instances.Count(); ++i) {
      TVarInstance* instance = instances.Items(i);
      if (IsTag(tag, "wght")) {
        instance->Coordinates.SetItems(at, float(instance->WeightClass));
      } else if (IsTag(tag, "wdth")) {
        // The wdth axis counts in percent of the normal width, so the width class has to be
        // converted; the weight class above is used as it is.
        instance->Coordinates.SetItems(at, float(WidthClassToPercent(instance->WidthClass)));
      } else if (IsTag(tag, "opsz")) {
        instance->Coordinates.SetItems(at, 11);
      } else if (IsTag(tag, "ital")) {
        // ital works as a switch: a slanted location gets 1 and an upright one is left alone. slnt
        // below takes the angle itself.
        if (!SameValueLoose(InterpolatedItalicAngle(font, instance->Coordinates), 0))
          instance->Coordinates.SetItems(at, 1);
      } else if (IsTag(tag, "slnt")) {
        instance->Coordinates.SetItems(at, float(InterpolatedItalicAngle(font, instance->Coordinates)));
      }
    }
    // These are the values for masters that no instance is named after. A master called Bold gets
    // 700 from an instance Bold of weight class 700, and 400 if there is no such instance.
    if (IsTag(tag, "wght")) masterDefault = 400;
    if (IsTag(tag, "wdth")) masterDefault = 100;
    for (int i = 0; i < masters.Count(); ++i) {
      TFontMaster* master = masters.Items(i);
      const double angle = master->MetricsEx().ItalicAngle;
      if (IsTag(tag, "opsz")) {
        SetMasterCoordinate(master, at, 11);
      } else if (IsTag(tag, "ital")) {
        // For ital and slnt only primary masters are written; the others keep the coordinate they
        // have.
        if (master->IsPrimary() && !SameValueLoose(angle, 0)) SetMasterCoordinate(master, at, 1);
      } else if (IsTag(tag, "slnt")) {
        if (master->IsPrimary()) SetMasterCoordinate(master, at, float(angle));
      } else if (byClass) {
        TVarInstance* named = instances.FindBySubfamilyName(master->Name());
        SetMasterCoordinate(master, at, named ? named->Coordinates.Items(at) : masterDefault);
      }
    }
  }
  font.AxesChanged();
  font.FontSettingsChanged();
}

void TActionFontAxesAdd::PerformFont(TStream&) { AddAxis(AxisTag, IsGlobal); }

void TActionFontAxesAdd::UndoFont(TStream&, TStream& aStreamOut) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  // Undo relies on the added axis still being the last one. The perform recorded nothing, so the
  // tag and the global flag are taken from the axis itself before it is deleted.
  CheckPosition(axes.Count() - 1, axes.Count(), Name());
  TVariationAxis* last = axes.Last();
  WriteTag(aStreamOut, last->AxisTag);
  // The flag stored is the global one, the inverse of axisUsed, because that is what RedoFont
  // passes on to AddAxis.
  WriteBoolean(aStreamOut, !last->axisUsed);
  fFontContainer->DeleteVariationAxis(axes.Count() - 1);
  axes.ClearSelection();
  fFontContainer->AxesChanged();
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxesAdd::RedoFont(TStream& aStreamIn, TStream&) {
  const TTag tag = ReadTag(aStreamIn);
  const bool global = ReadBoolean(aStreamIn);
  AddAxis(tag, global);
}

void TActionFontAxesDelete::DeleteAxes(TStream& aStream, const TIntegerList& aList) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  CheckList(aList, axes.Count(), false, Name());
  // The record holds the index list, then the global flag and project data of each axis, then the
  // font's own undo block. All of it is written while the axes are still in place.
  aList.SaveToStream(aStream);
  for (int32_t index : aList) {
    TVariationAxis* axis = axes.Items(index);
    axis->MarkForDeletion();
    WriteBoolean(aStream, !axis->axisUsed);
    axis->SaveToProjectStream(aStream);
  }
  fFontContainer->SaveToUndoStreamAxis(aStream);
  // Going from the highest index down keeps the remaining indexes right. For 1 and 3 the order is
  // 3, then 1; starting with 1 would move the axis at 4 into place 3 and delete that one.
  for (int32_t i = aList.Count() - 1; i >= 0; --i) fFontContainer->DeleteVariationAxis(aList.Items(i));
  fFontContainer->AxesChanged();
}

void TActionFontAxesDelete::PerformFont(TStream& aStream) {
  TIntegerList list;
  // With true, SyncSelection gathers the selected indexes into the list; with false, as in
  // UndoFont, it selects the listed items.
  fFontContainer->VariationAxes().SyncSelection(list, true);
  DeleteAxes(aStream, list);
  SetChangedNothing(list.Count() == 0);
}

void TActionFontAxesDelete::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  CheckList(list, axes.Count(), true, Name());
  list.SaveToStream(aStreamOut);
  // In ascending order each axis lands on its old index, because those below it are back already.
  // The global flag comes before the project data in the stream, as AddVariationAxis needs it to
  // create the axis.
  for (int32_t index : list) {
    const bool global = ReadBoolean(aStreamIn);
    TVariationAxis* axis = fFontContainer->AddVariationAxis(index, global);
    axis->LoadFromProjectStream(aStreamIn, TVariationAxes::ProjectStreamVersion);
  }
  axes.RebuildIds();
  axes.SyncSelection(list, false);
  // The font's undo block was written after the axes and is read last, when all of them are in the
  // list again.
  fFontContainer->LoadFromUndoStreamAxis(aStreamIn);
  fFontContainer->AxesChanged();
}

void TActionFontAxesDelete::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  // Redo deletes the axes listed by the undo, whatever is selected by now.
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  DeleteAxes(aStreamOut, list);
}

QString TActionFontAxisOrder::GetName() const {
  if (!fName.isEmpty()) return fName;
  return QStringLiteral("Axis ") + OrderActionName(OrderAction);
}

void TActionFontAxisOrder::PerformFont(TStream& aStream) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  // Only the first selected axis moves. With none selected, from stays -1 and the check below
  // throws.
  int32_t from = -1;
  for (int i = 0; i < axes.Count() && from < 0; ++i)
    if (axes.Items(i)->Selected()) from = i;
  CheckPosition(from, axes.Count(), Name());
  const int32_t to = OrderAction == TOrderAction::oaUp ? from - 1 : from + 1;
  // Moving the first axis up gives -1 and moving the last one down gives the count. Both throw
  // here, before anything is written or moved.
  CheckPosition(to, axes.Count(), Name());
  WriteUInt32(aStream, uint32_t(from));
  WriteUInt32(aStream, uint32_t(to));
  fFontContainer->MoveVariationAxis(from, to);
}

void TActionFontAxisOrder::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const int64_t from = ReadUInt32(aStreamIn);
  const int64_t to = ReadUInt32(aStreamIn);
  const int32_t count = fFontContainer->VariationAxes().Count();
  CheckPosition(from, count, Name());
  CheckPosition(to, count, Name());
  // The pair is written back the other way round, so this method can replay its own output. The
  // record 2, 1 moves the axis from 1 to 2 and leaves 1, 2; replaying that moves it from 2 to 1.
  WriteUInt32(aStreamOut, uint32_t(to));
  WriteUInt32(aStreamOut, uint32_t(from));
  fFontContainer->MoveVariationAxis(int32_t(to), int32_t(from));
}

// ---- masters

void TActionFontMastersGeneric::DeleteMasters(TStream& aStream, const TIntegerList& aList) {
  // Used for deleting masters and for undoing their addition. The record written here is the one
  // RestoreMasters reads: the list, the masters, then the font's undo block.
  TFontMasters& masters = fFontContainer->FontMasters();
  masters.RebuildIds();
  CheckList(aList, masters.Count(), false, Name());
  // The whole list is tested before anything is marked or written, so the exception leaves the
  // masters and the stream as they were.
  for (int32_t index : aList)
    if (masters.Items(index) == masters.DefaultMaster())
      throw FontException(QStringLiteral("%1: the default master cannot be deleted").arg(Name()));
  aList.SaveToStream(aStream);
  for (int32_t index : aList) {
    TFontMaster* master = masters.Items(index);
    master->MarkForDeletion();
    master->SaveToProjectStream(aStream);
  }
  fFontContainer->SaveToUndoStreamMasters(aStream);
  for (int32_t i = aList.Count() - 1; i >= 0; --i) fFontContainer->DeleteMaster(aList.Items(i));
  masters.RebuildIds();
  masters.ClearSelection();
  fFontContainer->MastersChanged();
}

void TActionFontMastersGeneric::RestoreMasters(TStream& aStreamIn, TStream& aStreamOut) {
  TFontMasters& masters = fFontContainer->FontMasters();
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  CheckList(list, masters.Count(), true, Name());
  // Only the index list is passed on: the next DeleteMasters saves the masters' data anew.
  list.SaveToStream(aStreamOut);
  for (int32_t index : list) {
    TFontMaster* master = masters.InsertMaster(index);
    master->LoadFromProjectStream(aStreamIn, TFontMasters::ProjectStreamVersion);
  }
  masters.RebuildIds();
  masters.SyncSelection(list, false);
  fFontContainer->LoadFromUndoStreamMasters(aStreamIn);
  fFontContainer->MastersChanged();
}

TFontMaster* TActionFontMastersAdd::NewMaster() {
  TFontMaster* master = fFontContainer->FontMasters().AddMaster();
  fFontContainer->FontMasters().RebuildIds();
  master->SetName(QStringLiteral("New Master"));
  // Being selected is how PerformFont finds the masters it has added: it clears the selection
  // first and gathers the selected indexes at the end.
  master->SetSelected(true);
  master->ForceColor();
  return master;
}

void TActionFontMastersAdd::AddMasterAtTuple(const TVarTuple& aTuple) {
  TFontMaster* master = NewMaster();
  master->SetTuple(aTuple);
  master->SetNameFromCoordinates();
  // The new master gets its data by interpolation at its tuple: first the font-wide values, then
  // the layers of each glyph, then the feature data. The tuple therefore has to be set before
  // these calls.
  fFontContainer->FontMasters().Reinterpolate(master);
  for (TGlyphContainer* glyph : *fFontContainer) glyph->Layers().Reinterpolate(master);
  fFontContainer->FeatureSet().Reinterpolate(master);
}

void TActionFontMastersAdd::CopyMaster(TFontMasters& aSourceMasters, TFontMaster* aSourceMaster) {
  TFontContainer& font = *fFontContainer;
  TFontMaster* master = NewMaster();
  std::unique_ptr<TMetricsInstance> metrics = aSourceMasters.MetricsNeeded(*aSourceMaster);
  const double angle = metrics->MetricsEx().ItalicAngle;
  TVarCoordinates coordinates = master->Coordinates();
  // An axis that this font lacks or does not use is passed over, so a source with a different set
  // of axes gives only the values that have a place here.
  auto set = [&](const char* aTag, float aValue) {
    if (TVariationAxis* axis = UsedAxis(font, aTag)) coordinates.SetItems(axis->LocationIndex(), aValue);
  };
  TVarInstance* instance = nullptr;
  // The values are set from the weakest source to the strongest: instance classes, fixed value and
  // italic angle first, then the source master's own location, which overwrites them. An instance
  // of weight class 400 on a source location of wght 450 ends as 450.
  if (SourceFont->VarInstances().FindByCoordinates(aSourceMaster->Coordinates(), instance)) {
    set("wght", float(instance->WeightClass));
    set("wdth", float(WidthClassToPercent(instance->WidthClass)));
  }
  set("opsz", 11);
  if (!SameValueLoose(angle, 0)) set("ital", 1);
  set("slnt", float(angle));
  TDSLocation location;
  // Axes are matched by tag and not by position, since the two fonts may list them in a different
  // order.
  SourceFont->VariationAxes().SetLocation(location, *aSourceMaster);
  for (int i = 0; i < location.Count(); ++i) {
    TVariationAxis* axis = nullptr;
    if (font.VariationAxes().FindUsedByTag(location.Items(i)->Tag, axis))
      coordinates.SetItems(axis->LocationIndex(), float(location.Items(i)->Value));
  }
  // The coordinates must be in place before the axis values are updated and the tuple is
  // recalculated.
  master->SetCoordinates(coordinates);
  font.UpdateAxesValues();
  master->RecalcTuple();
  font.FontMasters().ForceUniqueName(master, aSourceMaster->Name());
  master->Metrics().Assign(metrics->Metrics());
  master->MetricsEx().Assign(metrics->MetricsEx());
  master->SetNote(aSourceMaster->Note());
  font.ImportMasterData(master, *SourceFont, aSourceMaster);
}

void TActionFontMastersAdd::PerformFont(TStream& aStream) {
  TFontMasters& masters = fFontContainer->FontMasters();
  masters.ClearSelection();
  // What the caller has set picks the case: no source font gives a blank master, a source master
  // is copied, a tuple gives an interpolated master, and a source font alone brings in all its
  // masters. SourceMaster goes before Tuple, and a tuple counts only together with a source font.
  if (!SourceFont) {
    NewMaster();
  } else if (SourceMaster) {
    CopyMaster(SourceFont->FontMasters(), SourceMaster);
  } else if (Tuple) {
    AddMasterAtTuple(*Tuple);
  } else {
    for (int i = 0; i < SourceFont->FontMasters().Count(); ++i)
      CopyMaster(SourceFont->FontMasters(), SourceFont->FontMasters().Items(i));
  }
  // The new indexes are the whole record. Undo needs no more to delete the masters, and
  // DeleteMasters then saves their data for redo.
  TIntegerList list;
  masters.SyncSelection(list, true);
  list.SaveToStream(aStream);
  fFontContainer->MastersChanged();
  fFontContainer->LayerInstance().SetLayer(masters.Last());
}

void TActionFontMastersAdd::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  DeleteMasters(aStreamOut, list);
}

void TActionFontMastersAdd::RedoFont(TStream& aStreamIn, TStream& aStreamOut) { RestoreMasters(aStreamIn, aStreamOut); }

void TActionFontMastersDelete::PerformFont(TStream& aStream) {
  TFontMasters& masters = fFontContainer->FontMasters();
  // DeleteMasters throws when the default master is in its list, so it is deselected beforehand.
  // With Light, Bold and the default selected, Light and Bold go.
  if (TFontMaster* defaultMaster = masters.DefaultMaster()) defaultMaster->SetSelected(false);
  TIntegerList list;
  masters.SyncSelection(list, true);
  DeleteMasters(aStream, list);
  // Nothing selected but the default master, which stays: no step.
  SetChangedNothing(list.Count() == 0);
}

void TActionFontMastersDelete::UndoFont(TStream& aStreamIn, TStream& aStreamOut) { RestoreMasters(aStreamIn, aStreamOut); }

void TActionFontMastersDelete::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  DeleteMasters(aStreamOut, list);
}

void TActionFontMastersSetAsDefault::PerformFont(TStream& aStream) {
  TFontMasters& masters = fFontContainer->FontMasters();
  masters.RebuildIds();
  TFontMaster* chosen = nullptr;
  for (int i = 0; i < masters.Count() && !chosen; ++i)
    if (masters.Items(i)->Selected()) chosen = masters.Items(i);
  if (!chosen || !masters.DefaultMaster())
    throw FontException(QStringLiteral("%1: no master is selected").arg(Name()));
  // The record is the index of the old default, which has to be read before SetDefaultMaster
  // changes it, as does the comparison below. RebuildIds above brings the item indexes up to date.
  WriteUInt32(aStream, uint32_t(masters.DefaultMaster()->ItemIndex()));
  // The default master chosen again: no step.
  SetChangedNothing(chosen == masters.DefaultMaster());
  masters.SetDefaultMaster(chosen);
  fFontContainer->InvalidateVariations();
  fFontContainer->MastersChanged();
}

void TActionFontMastersSetAsDefault::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TFontMasters& masters = fFontContainer->FontMasters();
  masters.RebuildIds();
  const int64_t index = ReadUInt32(aStreamIn);
  CheckPosition(index, masters.Count(), Name());
  // The default being replaced is written before the change, so the output has the form of the
  // input and can be swapped back. Without a default, 0 is stored.
  WriteUInt32(aStreamOut, uint32_t(masters.DefaultMaster() ? masters.DefaultMaster()->ItemIndex() : 0));
  masters.SetDefaultMaster(masters.Items(int(index)));
  fFontContainer->InvalidateVariations();
  fFontContainer->MastersChanged();
}

// ---- named instances

void TActionFontInstancesAdd::AddNewInstance() {
  TFontContainer& font = *fFontContainer;
  TVarInstances& instances = font.VarInstances();
  instances.ClearSelection();
  TVarInstance* instance = font.AddVarInstance();
  instances.RebuildIds();
  instance->SetSelected(true);
  instance->SetInclude(true);
  instance->Coordinates = Coordinates;
  TFontMaster* master = nullptr;
  // A master at exactly these coordinates lends its name; elsewhere the axes make up a name for
  // the location.
  const QString name = font.FontMasters().FindByCoordinates(Coordinates, master)
                           ? master->Name()
                           : font.VariationAxes().DisplayName(Coordinates);
  instance->StyleName.SetDefaultName(name);
  // The classes follow from the coordinates wherever the font uses the axis: wght 650 gives weight
  // class 650. Without the axis the instance keeps the class it was created with.
  if (TVariationAxis* axis = UsedAxis(font, "wght"))
    instance->WeightClass = RoundToInt(Coordinates.Items(axis->LocationIndex()));
  if (TVariationAxis* axis = UsedAxis(font, "wdth"))
    instance->WidthClass = WidthPercentToWidthClass(Coordinates.Items(axis->LocationIndex()));
  font.FontSettingsChanged();
  font.AxesChanged();
  // The shown layer moves to the location of the new instance.
  TVarTuple tuple;
  font.VariationAxes().SetTuple(tuple, Coordinates);
  font.LayerInstance().SetInstance(tuple);
}

void TActionFontInstancesAdd::PerformFont(TStream&) {
  // There must be one coordinate for each used axis. A set made for other axes is refused before
  // an instance exists.
  if (Coordinates.Count() != fFontContainer->VariationAxes().Used())
    throw FontException(QStringLiteral("%1: %2 coordinates for %3 axes")
                            .arg(Name())
                            .arg(Coordinates.Count())
                            .arg(fFontContainer->VariationAxes().Used()));
  AddNewInstance();
}

void TActionFontInstancesAdd::UndoFont(TStream&, TStream& aStreamOut) {
  TVarInstances& instances = fFontContainer->VarInstances();
  CheckPosition(instances.Count() - 1, instances.Count(), Name());
  // Undo takes the last instance for the added one. Its coordinates are enough for redo, since the
  // name and the classes are derived from them again.
  instances.Last()->Coordinates.SaveToStreamQM14(aStreamOut);
  fFontContainer->DeleteInstance(instances.Count() - 1);
  instances.ClearSelection();
  fFontContainer->FontSettingsChanged();
  fFontContainer->AxesChanged();
}

void TActionFontInstancesAdd::RedoFont(TStream& aStreamIn, TStream&) {
  Coordinates.LoadFromStreamQM14(aStreamIn);
  // PerformFont does not use its stream parameter, so handing it the input stream writes nothing
  // there. It does repeat the test of the coordinate count, now on the loaded set.
  PerformFont(aStreamIn);
}

void TActionFontInstancesDelete::DeleteInstances(TStream& aStream, const TIntegerList& aList) {
  TVarInstances& instances = fFontContainer->VarInstances();
  CheckList(aList, instances.Count(), false, Name());
  aList.SaveToStream(aStream);
  // The instances are saved in ascending order, the order in which UndoFont inserts them, and
  // before the first deletion.
  for (int32_t index : aList) instances.Items(index)->SaveToProjectStream(aStream);
  for (int32_t i = aList.Count() - 1; i >= 0; --i) fFontContainer->DeleteInstance(aList.Items(i));
  instances.RebuildIds();
  instances.ClearSelection();
  fFontContainer->FontSettingsChanged();
  fFontContainer->AxesChanged();
}

void TActionFontInstancesDelete::PerformFont(TStream& aStream) {
  TIntegerList list;
  fFontContainer->VarInstances().SyncSelection(list, true);
  DeleteInstances(aStream, list);
  SetChangedNothing(list.Count() == 0);
}

void TActionFontInstancesDelete::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TVarInstances& instances = fFontContainer->VarInstances();
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  CheckList(list, instances.Count(), true, Name());
  list.SaveToStream(aStreamOut);
  // An empty instance is inserted first and then loads its own data, which leaves the stream at
  // the start of the next one.
  for (int32_t index : list)
    instances.Insert(index, std::make_unique<TVarInstance>())
        ->LoadFromProjectStream(aStreamIn, TVarInstance::ProjectStreamVersion);
  instances.RebuildIds();
  instances.SyncSelection(list, false);
  fFontContainer->FontSettingsChanged();
  fFontContainer->AxesChanged();
}

void TActionFontInstancesDelete::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  DeleteInstances(aStreamOut, list);
}

void TActionFontInstancesGenerate::PerformFont(TStream& aStream) {
  // The list is kept in memory as well as in the record, so that it can be compared byte for byte
  // with the result.
  TMemoryStream before;
  fFontContainer->VarInstances().SaveToProjectStream(before);
  aStream.WriteBuffer(before.Bytes().constData(), before.Bytes().size());
  fFontContainer->GenerateInstancesFromAxisValues(fFontContainer->VarInstances());
  // The instances generated as they were already: no step.
  TMemoryStream after;
  fFontContainer->VarInstances().SaveToProjectStream(after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontSettingsChanged();
}

void TActionFontInstancesGenerate::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  // The current list is saved before the stored one replaces it, so undo and replay are the same
  // swap.
  fFontContainer->VarInstances().SaveToProjectStream(aStreamOut);
  fFontContainer->VarInstances().LoadFromProjectStream(aStreamIn);
  fFontContainer->FontSettingsChanged();
}

// ---- STAT axis values

void TActionFontAxisValuesAdd::AddNewAxisValue(int32_t aFormat) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  // A new axis value starts on the first axis, so a font without axes is refused before the list
  // is touched.
  CheckPosition(0, axes.Count(), Name());
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  values.ClearSelection();
  TStatAxisValue* value = values.AddStatAxisValue();
  values.RebuildIds();
  value->SetSelected(true);
  value->format = uint16_t(aFormat);
  TVariationAxis* axis = axes.Items(0);
  value->AddAxisValue(axis, axis->defaultValue);
  value->ValueNames.SetDefaultName(QStringLiteral("New"));
  // The format decides which extra fields are filled. On an axis from 100 to 900 with default 400
  // the value is 400; format 2 adds the range 100 to 900, format 3 the linked value 900.
  if (aFormat == 2) {
    DoubleToFixedRec(value->rangeMinValue, axis->minValue);
    DoubleToFixedRec(value->rangeMaxValue, axis->maxValue);
  } else if (aFormat == 3) {
    value->linkedValue = axis->maxValue;
  }
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesAdd::PerformFont(TStream&) { AddNewAxisValue(Format); }

void TActionFontAxisValuesAdd::UndoFont(TStream&, TStream& aStreamOut) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  CheckPosition(values.Count() - 1, values.Count(), Name());
  // The format alone is kept, because redo builds the entry from the first axis again; later edits
  // to the entry are not in the record.
  WriteUInt32(aStreamOut, values.Last()->format);
  values.Delete(values.Count() - 1);
  values.ClearSelection();
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesAdd::RedoFont(TStream& aStreamIn, TStream&) {
  // The mask keeps the low 16 bits, the width of the format field.
  AddNewAxisValue(int32_t(ReadUInt32(aStreamIn) & 0xFFFFu));
}

void TActionFontAxisValuesDelete::DeleteAxisValues(TStream& aStream, const TIntegerList& aList) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  CheckList(aList, values.Count(), false, Name());
  aList.SaveToStream(aStream);
  for (int32_t index : aList) values.Items(index)->SaveToProjectStream(aStream);
  for (int32_t i = aList.Count() - 1; i >= 0; --i) values.Delete(aList.Items(i));
  values.RebuildIds();
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesDelete::PerformFont(TStream& aStream) {
  TIntegerList list;
  fFontContainer->StyleAttributes().StatAxisValues.SyncSelection(list, true);
  DeleteAxisValues(aStream, list);
  SetChangedNothing(list.Count() == 0);
}

void TActionFontAxisValuesDelete::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  CheckList(list, values.Count(), true, Name());
  list.SaveToStream(aStreamOut);
  for (int32_t index : list) values.InsertStatAxisValue(index)->LoadFromProjectStream(aStreamIn, 2);
  values.RebuildIds();
  values.SyncSelection(list, false);
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesDelete::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TIntegerList list;
  list.LoadFromStream(aStreamIn);
  DeleteAxisValues(aStreamOut, list);
}

void TActionFontAxisValuesGenerate::PerformFont(TStream& aStream) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  TMemoryStream before;
  values.SaveToProjectStream(before);
  aStream.WriteBuffer(before.Bytes().constData(), before.Bytes().size());
  // The list is emptied so that the generated values replace the old ones and do not join them.
  // This must come after the save above, which undo depends on.
  values.Clear();
  if (FromInstances)
    fFontContainer->GenerateAxisValuesFromInstances();
  else
    fFontContainer->GenerateDefaultAxisValues();
  TMemoryStream after;
  values.SaveToProjectStream(after);
  SetChangedNothing(after.Bytes() == before.Bytes());
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesGenerate::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  values.SaveToProjectStream(aStreamOut);
  values.LoadFromProjectStream(aStreamIn, 2);
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesMultiGeneric::PerformFont(TStream& aStream) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  CheckPosition(StatAxisValueIndex, values.Count(), Name());
  // Deleting pairs involves no axis, so AxisIndex is tested only for adding and changing. The
  // ChangePairs methods rely on this test and look the axis up without one of their own.
  if (fActionType != TActionType::atFontAxisValuesMultiDelete)
    CheckPosition(AxisIndex, fFontContainer->VariationAxes().Count(), Name());
  TStatAxisValue* value = values.Items(StatAxisValueIndex);
  WriteUInt32(aStream, uint32_t(StatAxisValueIndex));
  // The complete axis value is saved before ChangePairs alters it, so one UndoFont serves adding,
  // changing and deleting pairs alike.
  value->SaveToProjectStream(aStream);
  ChangePairs(*value);
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesMultiGeneric::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TStatAxisValues& values = fFontContainer->StyleAttributes().StatAxisValues;
  const int64_t index = ReadUInt32(aStreamIn);
  CheckPosition(index, values.Count(), Name());
  TStatAxisValue* value = values.Items(int(index));
  WriteUInt32(aStreamOut, uint32_t(index));
  // The current state goes out behind the same index before the stored one is loaded, which gives
  // the output the layout of the input.
  value->SaveToProjectStream(aStreamOut);
  value->LoadFromProjectStream(aStreamIn, 2);
  fFontContainer->FontSettingsChanged();
}

void TActionFontAxisValuesMultiAdd::ChangePairs(TStatAxisValue& aValue) {
  // Clearing first leaves the new pair as the only selected one.
  aValue.axisCombinations.ClearSelection();
  aValue.axisCombinations.AddAxisValue(fFontContainer->VariationAxes().Items(AxisIndex), Value)->SetSelected(true);
}

void TActionFontAxisValuesMultiChange::ChangePairs(TStatAxisValue& aValue) {
  for (int i = 0; i < aValue.axisCombinations.Count(); ++i) {
    TAxisItem* item = aValue.axisCombinations.Items(i);
    // Each selected pair gets the same axis and value; with none selected the axis value stays as
    // it is.
    if (!item->Selected()) continue;
    item->axis = fFontContainer->VariationAxes().Items(AxisIndex);
    item->value = Value;
  }
}

void TActionFontAxisValuesMultiDelete::ChangePairs(TStatAxisValue& aValue) {
  // Counting down keeps a deletion from shifting the pairs still to be visited.
  for (int i = aValue.axisCombinations.Count() - 1; i >= 0; --i)
    if (aValue.axisCombinations.Items(i)->Selected()) aValue.axisCombinations.Delete(i);
}

}  // namespace qm
