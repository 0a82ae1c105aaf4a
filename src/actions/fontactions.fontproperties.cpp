/*
 * Changes one property of the font, or of the selected masters, instances, axes or STAT axis
 * values, and keeps the replaced value so that the step can be taken back. Perform writes a header
 * and then swaps: the old value goes to the record, the new one comes from the change data. Undo
 * reads such a record and, while restoring the value, writes the opposite record in the same
 * layout. Both directions share the exchange code, so what it writes for a property must match
 * what it reads. The whole-name actions at the end do the same with complete name lists.
 */
#include "actions/fontactions.fontproperties.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"

namespace qm {

namespace {

using P = TUniversalFontProperty;

// Keeps the lower 32 bits without any range check: 5 stays 5, 4294967301 becomes 5 as well, and -1
// becomes 0xFFFFFFFF. Cast back to int32_t, a small negative value such as -20 comes out as -20
// again, which the signed metrics rely on.
uint32_t Low32(int64_t aValue) { return uint32_t(uint64_t(aValue) & 0xFFFFFFFFu); }

// Writes the current value to Out, then sets the one read from In, or the
// change's value when In is null (perform).
struct TExchange {
  // Out and In are two different streams. Values carry no tag or length of their own kind in the
  // record, so a member must read from In the same form that it writes to Out; a change to one
  // half needs the same change to the other.
  TStream& Out;
  TStream* In;
  const TChangedFontData& New;

  // An empty name leaves the list without a default entry, so the undo of a
  // name the list did not have takes the entry away again.
  void Name(TSingleNameList& aList) {
    WriteUnicodeString(Out, aList.DefaultName());
    const QString text = In ? ReadUnicodeString(*In) : New.ValueText;
    if (text.isEmpty())
      aList.DeleteName(DefaultNameLanguage);
    else
      aList.SetDefaultName(text);
  }
  // Text and Bool return the new value instead of storing it, because some of their targets are
  // reached through setters. The old value is passed as an argument, so it is in the record before
  // the setter runs.
  QString Text(const QString& aCurrent) {
    WriteUnicodeString(Out, aCurrent);
    return In ? ReadUnicodeString(*In) : New.ValueText;
  }
  template <class T>
  void U32(T& aField, uint32_t aNew) {
    // The record holds 32 bits whatever the type of the field is; the cast to T on the way back
    // fits the value to the field.
    WriteUInt32(Out, uint32_t(aField));
    aField = T(In ? ReadUInt32(*In) : aNew);
  }
  void I32(int32_t& aField, int32_t aNew) {
    WriteInt32(Out, aField);
    aField = In ? ReadInt32(*In) : aNew;
  }
  void I64(int64_t& aField, int64_t aNew) {
    WriteInt64(Out, aField);
    aField = In ? ReadInt64(*In) : aNew;
  }
  void Fixed(TFixedRec& aField, const TFixedRec& aNew) {
    WriteFixedRecBE(Out, aField);
    aField = In ? ReadFixedRecBE(*In) : aNew;
  }
  void Dbl(double& aField, double aNew) {
    WriteDouble(Out, aField);
    aField = In ? ReadDouble(*In) : aNew;
  }
  bool Bool(bool aCurrent, bool aNew) {
    WriteBoolean(Out, aCurrent);
    return In ? ReadBoolean(*In) : aNew;
  }
  // A tag as its four characters; a shorter text is padded with blanks.
  void Tag(TTag& aTag, const QString& aNew) {
    WriteUnicodeString(Out, TagToString(aTag));
    // Only the first four characters count: "ABCDE" gives the tag "ABCD". The cut applies to a
    // text from the record too.
    QString text = (In ? ReadUnicodeString(*In) : aNew).left(4);
    aTag = StringToTag(text);
  }
};

// Swaps one property of the font itself. Names are tried first, since they share one path through
// their list; the rest go by case. A property with no case here writes and reads nothing, so its
// record is the property number alone and still replays.
void ExchangeFont(TFontContainer& aFont, P aProperty, TExchange& x) {
  if (TSingleNameList* list = FontNameList(aFont, aProperty)) {
    x.Name(*list);
    return;
  }
  TGlobalMetrics& gm = aFont.GlobalMetrics();
  const TChangedFontData& d = x.New;
  switch (aProperty) {
    case P::ufpFontUnitsPerEm:
      // The limits apply to the new value only: 8 becomes 16 and 20000 becomes 16384. An undo puts
      // the recorded number back as it stands.
      x.U32(gm.fUnitsPerEm, uint32_t(std::clamp(int32_t(Low32(d.ValueInteger)), 16, 16384)));
      break;
    case P::ufpFontRevision: x.Fixed(gm.fFontRevision, d.ValueFixed); break;
    case P::ufpFontCreated: x.I64(gm.fCreated, d.ValueInteger); break;
    case P::ufpFontModified: x.I64(gm.fModified, d.ValueInteger); break;
    case P::ufpFontEmbedding: x.U32(gm.fFontEmbedding, Low32(d.ValueInteger)); break;
    case P::ufpFontVendorID: x.Tag(gm.fVendID, d.ValueText); break;
    case P::ufpFontUnicodeCharacterRanges:
    case P::ufpFontCodePageRanges: {
      uint32_t* unicode[] = {&gm.fUnicodeRange1, &gm.fUnicodeRange2, &gm.fUnicodeRange3, &gm.fUnicodeRange4};
      uint32_t* codePages[] = {&gm.fCodePageRange1, &gm.fCodePageRange2};
      const bool isUnicode = aProperty == P::ufpFontUnicodeCharacterRanges;
      uint32_t** fields = isUnicode ? &unicode[0] : &codePages[0];
      const int count = isUnicode ? 4 : 2;
      // The record has no count: the property decides whether four or two numbers follow, in the
      // order of the arrays above. The cast to Int32 and back keeps all 32 bits, so a range with
      // its top bit set survives the round trip.
      for (int i = 0; i < count; ++i) WriteInt32(x.Out, int32_t(*fields[i]));
      for (int i = 0; i < count; ++i) *fields[i] = x.In ? uint32_t(ReadInt32(*x.In)) : Low32(d.ValueRanges[size_t(i)]);
      break;
    }
    case P::ufpFontLastResort: gm.SetLastResort(x.Bool(gm.LastResort(), d.ValueBoolean)); break;
    case P::ufpFontDesignLanguages: gm.fDataDlng = x.Text(gm.fDataDlng); break;
    case P::ufpFontSupportedLanguages: gm.fDataSlng = x.Text(gm.fDataSlng); break;
    case P::ufpFontUseTypoMetrics: gm.fUseTypoMetrics = x.Bool(gm.fUseTypoMetrics, d.ValueBoolean); break;
    default: break;
  }
}

// Maps a property to the member that holds it, so that one line in the masters' Exchange serves
// all these metrics. Null means that the property is none of them and the caller has to look
// further. A new plain metric needs its case here.
int32_t TVariationMetrics::* MasterMetric(P aProperty) {
  using M = TVariationMetrics;
  switch (aProperty) {
    case P::ufpMasterTypoAscender: return &M::TypoAscender;
    case P::ufpMasterTypoDescender: return &M::TypoDescender;
    case P::ufpMasterTypoLineGap: return &M::TypoLineGap;
    case P::ufpMasterWinAscent: return &M::WinAscent;
    case P::ufpMasterWinDescent: return &M::WinDescent;
    case P::ufpMasterCapHeight: return &M::CapHeight;
    case P::ufpMasterxHeight: return &M::xHeight;
    case P::ufpMasterCaretOffset: return &M::CaretOffset;
    case P::ufpMasterVertTypoAscender: return &M::VertTypoAscender;
    case P::ufpMasterVertTypoDescender: return &M::VertTypoDescender;
    case P::ufpMasterVertTypoLineGap: return &M::VertTypoLineGap;
    case P::ufpMasterVertCaretOffset: return &M::VertCaretOffset;
    case P::ufpMasterSubscriptXSize: return &M::SubscriptXSize;
    case P::ufpMasterSubscriptYSize: return &M::SubscriptYSize;
    case P::ufpMasterSubscriptXOffset: return &M::SubscriptXOffset;
    case P::ufpMasterSubscriptYOffset: return &M::SubscriptYOffset;
    case P::ufpMasterSuperscriptXSize: return &M::SuperscriptXSize;
    case P::ufpMasterSuperscriptYSize: return &M::SuperscriptYSize;
    case P::ufpMasterSuperscriptXOffset: return &M::SuperscriptXOffset;
    case P::ufpMasterSuperscriptYOffset: return &M::SuperscriptYOffset;
    case P::ufpMasterStrikeoutPosition: return &M::StrikeoutPosition;
    case P::ufpMasterStrikeoutSize: return &M::StrikeoutSize;
    case P::ufpMasterUnderlinePosition: return &M::UnderlinePosition;
    case P::ufpMasterUnderlineThickness: return &M::UnderlineThickness;
    default: return nullptr;
  }
}

// The same lookup for the metrics kept in the extended record; it is asked after MasterMetric has
// returned null.
int32_t TMetricsExtended::* MasterMetricEx(P aProperty) {
  switch (aProperty) {
    case P::ufpMasterAscender: return &TMetricsExtended::Ascender;
    case P::ufpMasterDescender: return &TMetricsExtended::Descender;
    case P::ufpMasterLineGap: return &TMetricsExtended::LineGap;
    default: return nullptr;
  }
}

// The items of a stored list: ascending and in the list, or the font
// exception before anything changes.
void CheckItems(const TIntegerList& aItems, int32_t aCount, const QString& aWhat) {
  // Starting at -1 lets item 0 pass as the first one. The comparison with the previous item also
  // catches duplicates: in 0, 2, 2 the second 2 fails, because it is not above the 2 before it. An
  // empty list passes.
  int32_t previous = -1;
  for (int32_t item : aItems) {
    if (item < 0 || item >= aCount || item <= previous)
      throw FontException(
          QStringLiteral("%1: item %2 is not in the list of %3 (damaged record)").arg(aWhat).arg(item).arg(aCount));
    previous = item;
  }
}

// The stored number goes through CheckedEnum before it may choose a case, since it comes from a
// stream and not from the caller.
P ReadProperty(TStream& aStream) {
  return CheckedEnum<P>(ReadUInt32(aStream), QStringLiteral("font property"));
}

}  // namespace

// Returns the font's own list, not a copy, so the caller edits the font through the pointer. Null
// tells that the property is not a font name, and callers use that as their test. The elided
// fallback name is the one list here that lives in the style attributes instead of the global
// metrics.
TSingleNameList* FontNameList(TFontContainer& aFont, TUniversalFontProperty aProperty) {
  TGlobalMetrics& gm = aFont.GlobalMetrics();
  switch (aProperty) {
    case P::ufpFontName: return &gm.fFontName;
    case P::ufpFontCopyright: return &gm.fNameCopyright;
    case P::ufpFontTrademark: return &gm.fNameTrademark;
    case P::ufpFontDescription: return &gm.fNameDescription;
    case P::ufpFontLicense: return &gm.fNameLicense;
    case P::ufpFontLicenseURL: return &gm.fNameLicenseURL;
    case P::ufpFontVendor: return &gm.fNameVendor;
    case P::ufpFontVendorURL: return &gm.fNameVendorURL;
    case P::ufpFontDesigner: return &gm.fNameDesigner;
    case P::ufpFontDesignerURL: return &gm.fNameDesignerURL;
    case P::ufpFontSample: return &gm.fNameSample;
    case P::ufpFontVarPostScriptPrefix: return &gm.fNameVarPostScriptPrefix;
    case P::ufpFontElidedFallbackName: return &aFont.StyleAttributes().ElidedFallbackNames;
    default: return nullptr;
  }
}

// The counterpart for the names of one instance. The pointer leads into aInstance and is good only
// as long as that instance exists; null again means that the property is not a name.
TSingleNameList* InstanceNameList(TVarInstance& aInstance, TUniversalFontProperty aProperty) {
  switch (aProperty) {
    case P::ufpInstanceName: return &aInstance.StyleName;
    case P::ufpInstanceTypographicFamily: return &aInstance.NameTypographicFamily;
    case P::ufpInstanceTypographicSubfamily: return &aInstance.NameTypographicSubfamily;
    case P::ufpInstanceFontFamily: return &aInstance.NameFontFamily;
    case P::ufpInstanceFontSubfamily: return &aInstance.NameFontSubfamily;
    case P::ufpInstanceFullFontName: return &aInstance.NameFullFontName;
    case P::ufpInstanceVersion: return &aInstance.NameVersion;
    case P::ufpInstanceUniqueFontID: return &aInstance.NameUniqueFontID;
    case P::ufpInstancePostScript: return &aInstance.NamePostScript;
    case P::ufpInstanceWWSFamily: return &aInstance.NameWWSFamily;
    case P::ufpInstanceWWSSubfamily: return &aInstance.NameWWSSubfamily;
    case P::ufpInstancePostScriptCIDFindfontName: return &aInstance.NamePostScriptCIDFindfontName;
    case P::ufpInstanceCompatibleFull: return &aInstance.NameCompatibleFull;
    default: return nullptr;
  }
}

// A name already set on the action wins; otherwise the caption is built from the property, so it
// follows ChangedFontData as it is at the time of the call.
QString TActionFontPropertyChangeBase::GetName() const {
  if (!fName.isEmpty()) return fName;
  return QStringLiteral("Set ") + UniversalFontPropertyName(ChangedFontData.FontProperty);
}

// ---- the font

void TActionFontPropertyChange::PerformFont(TStream& aStream) {
  // The property leads the record, because the undo needs it to know which form of value follows.
  WriteUInt32(aStream, uint32_t(ChangedFontData.FontProperty));
  TExchange x{aStream, nullptr, ChangedFontData};
  ExchangeFont(*fFontContainer, ChangedFontData.FontProperty, x);
  fFontContainer->FontSettingsChanged();
}

// Takes the property from the record and not from ChangedFontData, which may hold nothing useful
// on a replay. The property is written to the new record before the exchange adds the value, so
// the opposite record can be read by this same method.
void TActionFontPropertyChange::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const P property = ReadProperty(aStreamIn);
  WriteUInt32(aStreamOut, uint32_t(property));
  TExchange x{aStreamOut, &aStreamIn, ChangedFontData};
  ExchangeFont(*fFontContainer, property, x);
  fFontContainer->FontSettingsChanged();
}

// ---- the lists

void TActionFontListPropertyChange::PerformFont(TStream& aStream) {
  const P property = ChangedFontData.FontProperty;
  TIntegerList items;
  // With true the current selection fills the list; the undo passes false to send a list the other
  // way.
  SyncSelection(items, true);
  // Checked before the first write, so a refused change leaves both the record and the font
  // untouched.
  CheckChange(items);
  WriteUInt32(aStream, uint32_t(property));
  WriteUInt32(aStream, uint32_t(ChangedFontData.Index));
  items.SaveToStream(aStream);
  // The values follow one after another in the order of the items, with no separators. An Exchange
  // that read more or less than it wrote for one item would shift the values of all items after
  // it.
  for (int32_t item : items) Exchange(item, property, ChangedFontData.Index, aStream, nullptr);
  Notify(property);
  // No item selected: nothing changed, no step.
  SetChangedNothing(items.Count() == 0);
}

void TActionFontListPropertyChange::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const P property = ReadProperty(aStreamIn);
  // The index is stored as unsigned and cast back, so a value of -1 makes the trip as 0xFFFFFFFF
  // and returns as -1.
  const int32_t index = int32_t(ReadUInt32(aStreamIn));
  TIntegerList items;
  items.LoadFromStream(aStreamIn);
  // The item numbers must be known to fit the list before CheckChange, which fetches the items by
  // these numbers.
  CheckItems(items, ItemCount(), Name());
  // What CheckChange looks at comes from the record on a replay.
  ChangedFontData.FontProperty = property;
  ChangedFontData.Index = index;
  CheckChange(items);
  WriteUInt32(aStreamOut, uint32_t(property));
  WriteUInt32(aStreamOut, uint32_t(index));
  items.SaveToStream(aStreamOut);
  // Makes the recorded items the selection again, whatever was selected in the meantime. The loop
  // below works on the list itself and does not ask the selection.
  SyncSelection(items, false);
  // Both records advance together: for each item the present value goes out before the stored one
  // is read and set.
  for (int32_t item : items) Exchange(item, property, index, aStreamOut, &aStreamIn);
  Notify(property);
}

// ---- masters

int32_t TActionFontMastersPropertyChange::ItemCount() const { return fFontContainer->FontMasters().Count(); }

void TActionFontMastersPropertyChange::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->FontMasters().SyncSelection(aItems, aToList);
}

// Only a location uses the index, as the number of an axis. It is tested against each selected
// master before any of them is changed, so an index that fits the first master but not a later one
// cannot leave the change half done. With two coordinates, 0 and 1 pass and 2 raises the
// exception.
void TActionFontMastersPropertyChange::CheckChange(const TIntegerList& aItems) {
  if (ChangedFontData.FontProperty != P::ufpMasterLocation) return;
  for (int32_t item : aItems) {
    const int count = fFontContainer->FontMasters().Items(item)->Coordinates().Count();
    if (ChangedFontData.Index < 0 || ChangedFontData.Index >= count)
      throw FontException(QStringLiteral("%1: axis %2 is not among the master's %3 coordinates")
                              .arg(Name())
                              .arg(ChangedFontData.Index)
                              .arg(count));
  }
}

void TActionFontMastersPropertyChange::Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex,
                                                TStream& aOut, TStream* aIn) {
  TFontMasters& masters = fFontContainer->FontMasters();
  TFontMaster* master = masters.Items(aItem);
  TExchange x{aOut, aIn, ChangedFontData};
  const TChangedFontData& d = ChangedFontData;
  // The two lookups take the plain integer metrics; the signed cast after Low32 keeps negative
  // values such as a descender of -200.
  if (int32_t TVariationMetrics::* field = MasterMetric(aProperty)) {
    x.I32(master->Metrics().*field, int32_t(Low32(d.ValueInteger)));
    return;
  }
  if (int32_t TMetricsExtended::* field = MasterMetricEx(aProperty)) {
    x.I32(master->MetricsEx().*field, int32_t(Low32(d.ValueInteger)));
    return;
  }
  switch (aProperty) {
    case P::ufpMasterName: master->SetName(x.Text(master->Name())); break;
    case P::ufpMasterNote: master->SetNote(x.Text(master->Note())); break;
    case P::ufpMasterItalicAngle: x.Dbl(master->MetricsEx().ItalicAngle, d.ValueDouble); break;
    case P::ufpMasterIncludeMetrics: {
      const bool primary = master->IsPrimary();
      // The flag tells the reader whether metrics follow. An intermediate master writes a lone
      // false, while a primary one adds both sets of metrics, which this step may make it give up.
      WriteBoolean(aOut, primary);
      if (primary) {
        master->Metrics().SaveToProjectStream(aOut);
        master->MetricsEx().SaveToProjectStream(aOut);
      }
      if (aIn) {
        if (ReadBoolean(*aIn)) {
          // The master is made primary first and the stored metrics are loaded after it, so that
          // the recorded values are the ones that remain.
          masters.ForcePrimary(master);
          master->Metrics().LoadFromProjectStream(*aIn);
          master->MetricsEx().LoadFromProjectStream(*aIn);
        } else {
          masters.ForceIntermediate(master);
        }
      } else if (d.ValueBoolean) {
        masters.ForcePrimary(master);
      } else if (!master->IsDefault()) {
        // When the new value is false the default master is left as it is, although its state has
        // been recorded like that of the others.
        masters.ForceIntermediate(master);
      }
      break;
    }
    case P::ufpMasterLocation: {
      // Works on a copy and hands it back through SetCoordinates, so the master receives the
      // changed set as a whole. The coordinates are floats; as a Double in the record each one
      // returns exactly. CheckChange has already tested aIndex.
      TVarCoordinates coordinates = master->Coordinates();
      WriteDouble(aOut, double(coordinates.Items(aIndex)));
      coordinates.SetItems(aIndex, aIn ? float(ReadDouble(*aIn)) : float(d.ValueDouble));
      master->SetCoordinates(coordinates);
      break;
    }
    case P::ufpMasterCaretSlope:
    case P::ufpMasterVertCaretSlope: {
      const bool vertical = aProperty == P::ufpMasterVertCaretSlope;
      TVariationMetrics& metrics = master->Metrics();
      // References to the chosen pair let one block serve both slopes. Rise and run belong
      // together: both old values are recorded before either one changes, and both are read back
      // in the same order.
      int32_t& rise = vertical ? metrics.VertCaretSlopeRise : metrics.CaretSlopeRise;
      int32_t& run = vertical ? metrics.VertCaretSlopeRun : metrics.CaretSlopeRun;
      WriteInt32(aOut, rise);
      WriteInt32(aOut, run);
      if (aIn) {
        rise = ReadInt32(*aIn);
        run = ReadInt32(*aIn);
      } else {
        // Only a perform converts from the angle, using the units per em of that moment. The undo
        // restores the stored pair directly, so neither rounding nor a later change of the units
        // per em can alter it.
        ItalicAngleToCaretSlope(d.ValueDouble, fFontContainer->GlobalMetrics().fUnitsPerEm, rise, run);
      }
      break;
    }
    default: break;  // ufpMasterHinting and the markers keep nothing
  }
}

// Runs once after all items have been exchanged, in both directions, so the font is told of the
// whole change and not of each master.
void TActionFontMastersPropertyChange::Notify(TUniversalFontProperty aProperty) {
  if (aProperty == P::ufpMasterItalicAngle) fFontContainer->ItalicAngleChanged();
  if (aProperty == P::ufpMasterLocation) fFontContainer->MastersLocationChanged();
  // The comparison covers a run of the enumeration, so it depends on the order in which the
  // properties are declared. A metric placed outside these two ends would not invalidate the
  // instance.
  if (aProperty == P::ufpMasterIncludeMetrics ||
      (aProperty >= P::ufpMasterTypoAscender && aProperty <= P::ufpMasterUnderlineThickness))
    fFontContainer->FontMasters().InvalidateInstance();
  fFontContainer->FontSettingsChanged();
}

// ---- instances

int32_t TActionFontInstancesPropertyChange::ItemCount() const { return fFontContainer->VarInstances().Count(); }

void TActionFontInstancesPropertyChange::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->VarInstances().SyncSelection(aItems, aToList);
}

// The same test as for the masters, against the coordinates of each selected instance. It keeps
// Exchange from reaching past the end of them.
void TActionFontInstancesPropertyChange::CheckChange(const TIntegerList& aItems) {
  if (ChangedFontData.FontProperty != P::ufpInstanceLocation) return;
  for (int32_t item : aItems) {
    const int count = fFontContainer->VarInstances().Items(item)->Coordinates.Count();
    if (ChangedFontData.Index < 0 || ChangedFontData.Index >= count)
      throw FontException(QStringLiteral("%1: axis %2 is not among the instance's %3 coordinates")
                              .arg(Name())
                              .arg(ChangedFontData.Index)
                              .arg(count));
  }
}

void TActionFontInstancesPropertyChange::Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t aIndex,
                                                  TStream& aOut, TStream* aIn) {
  TVarInstance* instance = fFontContainer->VarInstances().Items(aItem);
  TExchange x{aOut, aIn, ChangedFontData};
  const TChangedFontData& d = ChangedFontData;
  // The names are settled first; the switch below sees only properties that have no name list.
  if (TSingleNameList* list = InstanceNameList(*instance, aProperty)) {
    x.Name(*list);
    return;
  }
  switch (aProperty) {
    case P::ufpInstanceInclude: instance->SetInclude(x.Bool(instance->Include(), d.ValueBoolean)); break;
    case P::ufpInstanceLocation:
      WriteDouble(aOut, double(instance->Coordinates.Items(aIndex)));
      instance->Coordinates.SetItems(aIndex, aIn ? float(ReadDouble(*aIn)) : float(d.ValueDouble));
      break;
    case P::ufpInstanceWeightClass: x.U32(instance->WeightClass, Low32(d.ValueInteger)); break;
    case P::ufpInstanceWidthClass: x.U32(instance->WidthClass, Low32(d.ValueInteger)); break;
    case P::ufpInstancePanose:
    case P::ufpInstancePanoseField: {
      // A change of one field still records the whole panose, so both properties have the same
      // record form and an undo simply puts all ten fields back.
      WritePanose(aOut, instance->Panose);
      if (aIn) {
        instance->Panose = ReadPanose(*aIn);
      } else if (aProperty == P::ufpInstancePanose) {
        instance->Panose = d.ValuePanose;
      } else {
        TPanose& p = instance->Panose;
        uint8_t* fields[] = {&p.FamilyType, &p.SerifStyle, &p.Weight,   &p.Proportion, &p.Contrast,
                             &p.StrokeVariation, &p.ArmStyle, &p.Letterform, &p.Midline, &p.XHeight};
        // The index counts from 1: 1 is FamilyType and 3 is Weight. An index outside 1 to 10
        // changes no field. The mask keeps the low byte, so 258 would be stored as 2.
        if (d.Index >= 1 && d.Index <= 10) *fields[d.Index - 1] = uint8_t(d.ValueInteger & 0xFF);
      }
      break;
    }
    case P::ufpInstanceFamilyClassification: {
      // Class and subclass share one number, the class in the higher byte. A negative subclass
      // counts as 0: class 8 with subclass 2 gives 8 * 256 + 2 = 2050, and class 8 with -1 gives
      // 2048.
      const int64_t subclass = d.ValueRanges[1] < 0 ? 0 : d.ValueRanges[1];
      x.U32(instance->FamilyClass, Low32(d.ValueRanges[0] * 256 + subclass));
      break;
    }
    default: break;
  }
}

// Including or moving an instance also reports changed axes; other properties, the names among
// them, only report changed font settings.
void TActionFontInstancesPropertyChange::Notify(TUniversalFontProperty aProperty) {
  if (aProperty == P::ufpInstanceInclude || aProperty == P::ufpInstanceLocation) fFontContainer->AxesChanged();
  fFontContainer->FontSettingsChanged();
}

// ---- axes

int32_t TActionFontAxesPropertyChange::ItemCount() const { return fFontContainer->VariationAxes().Count(); }

void TActionFontAxesPropertyChange::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->VariationAxes().SyncSelection(aItems, aToList);
}

// The index parameter has no name because no axis property has parts to choose from. A value with
// no case writes nothing and reads nothing.
void TActionFontAxesPropertyChange::Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t, TStream& aOut,
                                             TStream* aIn) {
  TVariationAxis* axis = fFontContainer->VariationAxes().Items(aItem);
  TExchange x{aOut, aIn, ChangedFontData};
  const TChangedFontData& d = ChangedFontData;
  switch (aProperty) {
    case P::ufpAxisTag: x.Tag(axis->AxisTag, d.ValueText); break;
    case P::ufpAxisName: x.Name(axis->Names); break;
    // The ordering is cut to 16 bits on a perform, so 65537 becomes 1.
    case P::ufpAxisOrdering: x.U32(axis->axisOrdering, Low32(d.ValueInteger) & 0xFFFFu); break;
    case P::ufpAxisHidden: axis->axisHidden = x.Bool(axis->axisHidden, d.ValueBoolean); break;
    case P::ufpAxisDiscrete: axis->axisDiscrete = x.Bool(axis->axisDiscrete, d.ValueBoolean); break;
    // The mapping travels as its text form in both directions; recording the old one and setting
    // the new one therefore depend on GetMappingsString and SetMappingsString agreeing on that
    // form.
    case P::ufpAxisMapping: axis->SetMappingsString(x.Text(axis->GetMappingsString())); break;
    default: break;
  }
}

void TActionFontAxesPropertyChange::Notify(TUniversalFontProperty aProperty) {
  // Of the axis properties only the mapping reports changed axes; a new tag, name or flag reports
  // the settings alone.
  if (aProperty == P::ufpAxisMapping) fFontContainer->AxesChanged();
  fFontContainer->FontSettingsChanged();
}

// ---- STAT axis values

int32_t TActionFontAxisValuesPropertyChange::ItemCount() const {
  return fFontContainer->StyleAttributes().StatAxisValues.Count();
}

void TActionFontAxisValuesPropertyChange::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->StyleAttributes().StatAxisValues.SyncSelection(aItems, aToList);
}

// Guards the two properties that work on the first axis combination of a value; the others have
// nothing to test here.
void TActionFontAxisValuesPropertyChange::CheckChange(const TIntegerList& aItems) {
  const P property = ChangedFontData.FontProperty;
  if (property != P::ufpAxisValueAxis && property != P::ufpAxisValueDefault) return;
  const int32_t axes = fFontContainer->VariationAxes().Count();
  // An empty selection skips the range test, so such a change ends as a step that changed nothing
  // instead of raising an exception. With three axes the positions 0 to 2 are accepted.
  if (property == P::ufpAxisValueAxis && !aItems.IsEmpty() &&
      (ChangedFontData.ValueInteger < 0 || ChangedFontData.ValueInteger >= axes))
    throw FontException(QStringLiteral("%1: axis %2 is not among the font's %3 axes")
                            .arg(Name())
                            .arg(ChangedFontData.ValueInteger)
                            .arg(axes));
  // Exchange takes combination 0 without asking, so a value that has none must be refused here,
  // before the first item is changed.
  for (int32_t item : aItems)
    if (fFontContainer->StyleAttributes().StatAxisValues.Items(item)->axisCombinations.IsEmpty())
      throw FontException(QStringLiteral("%1: axis value %2 has no axis").arg(Name()).arg(item));
}

void TActionFontAxisValuesPropertyChange::Exchange(int32_t aItem, TUniversalFontProperty aProperty, int32_t,
                                                   TStream& aOut, TStream* aIn) {
  TStatAxisValue* value = fFontContainer->StyleAttributes().StatAxisValues.Items(aItem);
  TExchange x{aOut, aIn, ChangedFontData};
  const TChangedFontData& d = ChangedFontData;
  switch (aProperty) {
    case P::ufpAxisValueFormat: x.U32(value->format, Low32(d.ValueInteger) & 0xFFFFu); break;
    case P::ufpAxisValueName: x.Name(value->ValueNames); break;
    case P::ufpAxisValueAxis: {
      TAxisItem* first = value->axisCombinations.Items(0);
      WriteUInt32(aOut, uint32_t(first->axis ? first->axis->ItemIndex() : 0));
      // The axis is recorded by its position in the font's list, since a pointer would mean
      // nothing in a stream. Widening the unsigned number to 64 bits keeps a very large one
      // positive, and the upper limit below then catches it.
      const int64_t position = aIn ? int64_t(ReadUInt32(*aIn)) : d.ValueInteger;
      TVariationAxes& axes = fFontContainer->VariationAxes();
      if (position < 0 || position >= axes.Count())
        throw FontException(
            QStringLiteral("%1: axis %2 is not among the font's %3 axes").arg(Name()).arg(position).arg(axes.Count()));
      first->axis = axes.Items(int(position));
      break;
    }
    case P::ufpAxisValueMin: x.Fixed(value->rangeMinValue, d.ValueFixed); break;
    case P::ufpAxisValueDefault: x.Dbl(value->axisCombinations.Items(0)->value, d.ValueDouble); break;
    case P::ufpAxisValueMax: x.Fixed(value->rangeMaxValue, d.ValueFixed); break;
    case P::ufpAxisValueLinked: x.Dbl(value->linkedValue, d.ValueDouble); break;
    case P::ufpAxisValueElidable: value->SetElidable(x.Bool(value->Elidable(), d.ValueBoolean)); break;
    case P::ufpAxisValueOlderSiblingFont:
      value->SetOlderSiblingFont(x.Bool(value->OlderSiblingFont(), d.ValueBoolean));
      break;
    default: break;
  }
}

void TActionFontAxisValuesPropertyChange::Notify(TUniversalFontProperty) { fFontContainer->FontSettingsChanged(); }

// ---- whole names

QString TActionFontSingleNameBase::GetName() const {
  if (!fName.isEmpty()) return fName;
  return QStringLiteral("Set ") + UniversalFontPropertyName(FontProperty);
}

namespace {

// Lets a null list stand for an empty one, so a caller can clear the names without making a list.
// The empty list is shared and constant, which is why it is returned by const reference.
const TSingleNameList& NewNames(const TSingleNameList* aList) {
  static const TSingleNameList kEmpty;
  return aList ? *aList : kEmpty;
}

}  // namespace

// Records the complete old list and not just the default name, so entries in other languages come
// back as well. A property that is no font name leaves the property number as the whole record.
void TActionFontSetSingleName::PerformFont(TStream& aStream) {
  WriteUInt32(aStream, uint32_t(FontProperty));
  if (TSingleNameList* list = FontNameList(*fFontContainer, FontProperty)) {
    list->SaveToStream(aStream);
    list->Assign(NewNames(SingleNameList));
  }
  fFontContainer->FontSettingsChanged();
}

// Asks for the list by the recorded property, so it takes the same branch as the perform did. The
// present list is saved before LoadFromStream replaces it.
void TActionFontSetSingleName::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const P property = ReadProperty(aStreamIn);
  WriteUInt32(aStreamOut, uint32_t(property));
  if (TSingleNameList* list = FontNameList(*fFontContainer, property)) {
    list->SaveToStream(aStreamOut);
    list->LoadFromStream(aStreamIn);
  }
  fFontContainer->FontSettingsChanged();
}

// The header here is the property and the items; unlike the property change above there is no
// index. The selection is read once into items, and the record and the loop both use that list.
void TActionFontListSetSingleName::PerformFont(TStream& aStream) {
  WriteUInt32(aStream, uint32_t(FontProperty));
  TIntegerList items;
  SyncSelection(items, true);
  items.SaveToStream(aStream);
  for (int32_t item : items)
    if (TSingleNameList* list = NameList(item, FontProperty)) {
      // Items without a list for this property are skipped and write nothing. The undo skips them
      // too, because it asks with the same property, and so the lists in the record stay matched
      // to their items.
      list->SaveToStream(aStream);
      list->Assign(NewNames(SingleNameList));
    }
  fFontContainer->FontSettingsChanged();
  SetChangedNothing(items.Count() == 0);
}

void TActionFontListSetSingleName::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const P property = ReadProperty(aStreamIn);
  TIntegerList items;
  items.LoadFromStream(aStreamIn);
  // Comes before anything is written or selected, so a damaged item list leaves the font and its
  // selection as they were.
  CheckItems(items, ItemCount(), Name());
  WriteUInt32(aStreamOut, uint32_t(property));
  items.SaveToStream(aStreamOut);
  SyncSelection(items, false);
  for (int32_t item : items)
    if (TSingleNameList* list = NameList(item, property)) {
      // The save has to precede the load for each item; the other way round the new record would
      // hold the restored names and a redo would change nothing.
      list->SaveToStream(aStreamOut);
      list->LoadFromStream(aStreamIn);
    }
  fFontContainer->FontSettingsChanged();
}

int32_t TActionFontInstancesSetSingleName::ItemCount() const { return fFontContainer->VarInstances().Count(); }
void TActionFontInstancesSetSingleName::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->VarInstances().SyncSelection(aItems, aToList);
}
TSingleNameList* TActionFontInstancesSetSingleName::NameList(int32_t aItem, TUniversalFontProperty aProperty) {
  return InstanceNameList(*fFontContainer->VarInstances().Items(aItem), aProperty);
}

int32_t TActionFontAxesSetSingleName::ItemCount() const { return fFontContainer->VariationAxes().Count(); }
void TActionFontAxesSetSingleName::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->VariationAxes().SyncSelection(aItems, aToList);
}
// An axis has one name list, so any property other than its name gives null and the item is passed
// over.
TSingleNameList* TActionFontAxesSetSingleName::NameList(int32_t aItem, TUniversalFontProperty aProperty) {
  return aProperty == P::ufpAxisName ? &fFontContainer->VariationAxes().Items(aItem)->Names : nullptr;
}

int32_t TActionFontAxisValuesSetSingleName::ItemCount() const {
  return fFontContainer->StyleAttributes().StatAxisValues.Count();
}
void TActionFontAxisValuesSetSingleName::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->StyleAttributes().StatAxisValues.SyncSelection(aItems, aToList);
}
// As with the axes, a single property leads to a list; the pointer goes to the names inside the
// axis value itself, so they are changed in place.
TSingleNameList* TActionFontAxisValuesSetSingleName::NameList(int32_t aItem, TUniversalFontProperty aProperty) {
  return aProperty == P::ufpAxisValueName ? &fFontContainer->StyleAttributes().StatAxisValues.Items(aItem)->ValueNames
                                          : nullptr;
}

int32_t TActionFontMastersSetSingleName::ItemCount() const { return fFontContainer->FontMasters().Count(); }
void TActionFontMastersSetSingleName::SyncSelection(TIntegerList& aItems, bool aToList) {
  fFontContainer->FontMasters().SyncSelection(aItems, aToList);
}

}  // namespace qm
