/*
 * Turns font-wide commands into actions and runs them through the manager. A typical command
 * creates an action, fills in its fields and passes it to Run; property edits are first checked by
 * ChangesNothing, so that an edit to the value already there records no step. Symbol conversion
 * and table deletion do not use actions: they write replay items themselves, and the static
 * Restore methods and DeleteTableAgain play these back, each adding the item for the opposite
 * direction before it changes the font.
 */
#include "fontmanager/truetypefontmanager.fontcommands.h"

#include "actions/fontactions.fontproperties.h"
#include "actions/fontactions.masterlayers.h"
#include "actions/fontactions.mastermetrics.h"
#include "actions/fontactions.metrics.h"
#include "actions/fontactions.variations.h"
#include "document/fontcontainer.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using P = TUniversalFontProperty;

// Creates an action of a known class, so the caller can set that class's own fields without a
// cast. Nothing happens to the font until the action goes to Run. Commands without extra fields
// use ByKind instead.
template <class TAction>
std::unique_ptr<TAction> Make(TTrueTypeFontManager& aManager, TActionType aKind,
                              TSelectionTarget aTarget = TSelectionTarget::stFont) {
  return std::make_unique<TAction>(&aManager.FontContainer(), aKind, aTarget);
}

// Keeps the lower 32 bits, so a signed 64-bit value can be compared with an unsigned 32-bit field:
// -1 becomes 0xFFFFFFFF, and 0x100000005 becomes 5.
uint32_t Low32(int64_t aValue) { return uint32_t(uint64_t(aValue) & 0xFFFFFFFFu); }

// Both ends count as inside. The property groups are told apart by enum order alone, so a new
// property has to stand between the First and Last markers of its group.
bool InRange(P aProperty, P aFirst, P aLast) { return aProperty >= aFirst && aProperty <= aLast; }

// An index outside the location gives false, which callers take as a real change. With 2 axes,
// indexes 0 and 1 are compared and 2 is not. The test for a negative index comes first, as the
// cast to size_t would turn it into a huge number.
bool SameLocation(const TAxesLocation& aLocation, int32_t aIndex, double aValue) {
  return aIndex >= 0 && size_t(aIndex) < aLocation.size() && aLocation[size_t(aIndex)].Equals(aValue);
}

// Maps a property to its field in c, or to null when it is no plain metric; MastersChangeNothing
// then goes on to its own switch. The pointer leads into c and is valid only as long as c lives. A
// metric without a case here is never recognised as unchanged, so its edits always run.
const TCombinedInteger* MasterMetric(const TCombinedMasterProperties& c, P aProperty) {
  switch (aProperty) {
    case P::ufpMasterTypoAscender: return &c.fTypoAscender;
    case P::ufpMasterTypoDescender: return &c.fTypoDescender;
    case P::ufpMasterTypoLineGap: return &c.fTypoLineGap;
    case P::ufpMasterWinAscent: return &c.fWinAscent;
    case P::ufpMasterWinDescent: return &c.fWinDescent;
    case P::ufpMasterAscender: return &c.fAscender;
    case P::ufpMasterDescender: return &c.fDescender;
    case P::ufpMasterLineGap: return &c.fLineGap;
    case P::ufpMasterCapHeight: return &c.fCapHeight;
    case P::ufpMasterxHeight: return &c.fxHeight;
    case P::ufpMasterCaretOffset: return &c.fCaretOffset;
    case P::ufpMasterVertTypoAscender: return &c.fVertTypoAscender;
    case P::ufpMasterVertTypoDescender: return &c.fVertTypoDescender;
    case P::ufpMasterVertTypoLineGap: return &c.fVertTypoLineGap;
    case P::ufpMasterVertCaretOffset: return &c.fVertCaretOffset;
    case P::ufpMasterSubscriptXSize: return &c.fSubscriptXSize;
    case P::ufpMasterSubscriptYSize: return &c.fSubscriptYSize;
    case P::ufpMasterSubscriptXOffset: return &c.fSubscriptXOffset;
    case P::ufpMasterSubscriptYOffset: return &c.fSubscriptYOffset;
    case P::ufpMasterSuperscriptXSize: return &c.fSuperscriptXSize;
    case P::ufpMasterSuperscriptYSize: return &c.fSuperscriptYSize;
    case P::ufpMasterSuperscriptXOffset: return &c.fSuperscriptXOffset;
    case P::ufpMasterSuperscriptYOffset: return &c.fSuperscriptYOffset;
    case P::ufpMasterStrikeoutPosition: return &c.fStrikeoutPosition;
    case P::ufpMasterStrikeoutSize: return &c.fStrikeoutSize;
    case P::ufpMasterUnderlinePosition: return &c.fUnderlinePosition;
    case P::ufpMasterUnderlineThickness: return &c.fUnderlineThickness;
    default: return nullptr;
  }
}

// Works like MasterMetric, for the name properties of instances: null sends the caller on to its
// switch, and the pointer lives no longer than c.
const TCombinedName* InstanceName(const TCombinedInstanceProperties& c, P aProperty) {
  switch (aProperty) {
    case P::ufpInstanceName: return &c.fName;
    case P::ufpInstanceTypographicFamily: return &c.fNameTypographicFamily;
    case P::ufpInstanceTypographicSubfamily: return &c.fNameTypographicSubfamily;
    case P::ufpInstanceFontFamily: return &c.fNameFontFamily;
    case P::ufpInstanceFontSubfamily: return &c.fNameFontSubfamily;
    case P::ufpInstanceFullFontName: return &c.fNameFullFontName;
    case P::ufpInstanceVersion: return &c.fNameVersion;
    case P::ufpInstanceUniqueFontID: return &c.fNameUniqueFontID;
    case P::ufpInstancePostScript: return &c.fNamePostscript;
    case P::ufpInstanceWWSFamily: return &c.fNameWWSFamily;
    case P::ufpInstanceWWSSubfamily: return &c.fNameWWSSubfamily;
    case P::ufpInstancePostScriptCIDFindfontName: return &c.fNamePostScriptCIDFindfontName;
    case P::ufpInstanceCompatibleFull: return &c.fNameCompatibleFull;
    default: return nullptr;
  }
}

// The index counts from 1, as the ten fields are numbered 1 to 10: 1 gives the family type, 10 the
// x-height, and 0 or 11 gives null.
const TCombinedInteger* PanoseField(const TCombinedPanose& c, int32_t aIndex) {
  const TCombinedInteger* fields[] = {&c.fFamilyType, &c.fSerifStyle, &c.fWeight,   &c.fProportion, &c.fContrast,
                                      &c.fStrokeVariation, &c.fArmStyle, &c.fLetterform, &c.fMidline, &c.fXHeight};
  return aIndex >= 1 && aIndex <= 10 ? fields[aIndex - 1] : nullptr;
}

// The checks from here to InstancesChangeNothing share one rule: true only when the edit is known
// to leave the values as they are. A property without a case gives false, so in doubt the edit is
// carried out.
bool FontChangesNothing(TFontContainer& aFont, const TChangedFontData& d) {
  const P p = d.FontProperty;
  // Name properties are recognised by having a name list and are judged by the default name alone.
  if (TSingleNameList* list = FontNameList(aFont, p)) return list->DefaultName() == d.ValueText;
  const TGlobalMetrics& gm = aFont.GlobalMetrics();
  switch (p) {
    case P::ufpFontUnitsPerEm: return d.ValueInteger == gm.fUnitsPerEm;
    case P::ufpFontCreated: return d.ValueInteger == gm.fCreated;
    case P::ufpFontModified: return d.ValueInteger == gm.fModified;
    case P::ufpFontEmbedding: return d.ValueInteger == gm.fFontEmbedding;
    case P::ufpFontRevision: return d.ValueFixed == gm.fFontRevision;
    case P::ufpFontVendorID: {
      // The stored vendor tag has four characters, so a shorter text is filled with blanks before
      // comparing: "AB" is compared as "AB" and two blanks. Without this, typing the same short ID
      // again would count as a change.
      QString text = d.ValueText;
      while (text.size() < 4) text.append(QLatin1Char(' '));
      return TagToString(gm.fVendID) == text;
    }
    case P::ufpFontUnicodeCharacterRanges:
      // The edit carries the four ranges as wider integers; only their lower 32 bits can be
      // stored, so only those are compared.
      return gm.fUnicodeRange1 == Low32(d.ValueRanges[0]) && gm.fUnicodeRange2 == Low32(d.ValueRanges[1]) &&
             gm.fUnicodeRange3 == Low32(d.ValueRanges[2]) && gm.fUnicodeRange4 == Low32(d.ValueRanges[3]);
    case P::ufpFontCodePageRanges:
      return gm.fCodePageRange1 == Low32(d.ValueRanges[0]) && gm.fCodePageRange2 == Low32(d.ValueRanges[1]);
    case P::ufpFontLastResort: return d.ValueBoolean == gm.LastResort();
    case P::ufpFontUseTypoMetrics: return d.ValueBoolean == gm.fUseTypoMetrics;
    case P::ufpFontDesignLanguages: return d.ValueText == gm.fDataDlng;
    case P::ufpFontSupportedLanguages: return d.ValueText == gm.fDataSlng;
    default: return false;
  }
}

bool AxesChangeNothing(TFontContainer& aFont, const TChangedFontData& d) {
  // The edit is compared with the values combined over the axes, not with one axis, because a
  // single edit can apply to several.
  const TCombinedAxisProperties c = aFont.VariationAxes().CalcCombinedProperties();
  switch (d.FontProperty) {
    case P::ufpAxisTag: return c.fTag.IgnoreUpdate(d.ValueText);
    case P::ufpAxisName: return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpAxisOrdering: return c.fOrdering.Equals(int32_t(d.ValueInteger));
    case P::ufpAxisHidden: return c.fAxisHidden.Equals(d.ValueBoolean);
    case P::ufpAxisDiscrete: return c.fAxisDiscrete.Equals(d.ValueBoolean);
    case P::ufpAxisMapping: return c.fAxisMappings.IgnoreUpdate(d.ValueText);
    default: return false;
  }
}

bool AxisValuesChangeNothing(TFontContainer& aFont, const TChangedFontData& d) {
  // Which member of d is read depends on the property: minimum and maximum use ValueFixed, default
  // and linked value use ValueDouble. Whoever fills d has to set the matching member, or the
  // comparison looks at an unrelated value.
  const TCombinedAxisValueProperties c = aFont.StyleAttributes().StatAxisValues.CalcCombinedProperties();
  switch (d.FontProperty) {
    case P::ufpAxisValueFormat: return c.fFormat.Equals(int32_t(d.ValueInteger));
    case P::ufpAxisValueAxis: return c.fAxisIndex.Equals(int32_t(d.ValueInteger));
    case P::ufpAxisValueName: return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpAxisValueMin: return c.fValueMin.Equals(d.ValueFixed);
    case P::ufpAxisValueMax: return c.fValueMax.Equals(d.ValueFixed);
    case P::ufpAxisValueDefault: return c.fValueDefault.Equals(d.ValueDouble);
    case P::ufpAxisValueLinked: return c.fValueLinked.Equals(d.ValueDouble);
    case P::ufpAxisValueElidable: return c.fElidable.Equals(d.ValueBoolean);
    case P::ufpAxisValueOlderSiblingFont: return c.fOlderSiblingFont.Equals(d.ValueBoolean);
    default: return false;
  }
}

// A caret slope is typed as an angle but kept as rise and run: the edit
// changes nothing when every selected master already holds the pair the
// angle becomes, whatever angle that pair shows.
bool SameCaretSlope(TFontContainer& aFont, bool aVertical, double aAngle) {
  // The angle is converted once with the font's units per em, and the resulting pair is compared
  // with the horizontal or vertical fields of each master.
  int32_t rise = 1, run = 0;
  ItalicAngleToCaretSlope(aAngle, aFont.GlobalMetrics().fUnitsPerEm, rise, run);
  TFontMasters& masters = aFont.FontMasters();
  for (int32_t i = 0; i < masters.Count(); ++i) {
    TFontMaster* master = masters.Items(i);
    // Masters that are not selected have no say. One selected master with another pair makes the
    // edit a real one; with no master selected the loop finds no difference and the result is
    // true.
    if (!master->Selected()) continue;
    const TVariationMetrics& m = master->Metrics();
    if ((aVertical ? m.VertCaretSlopeRise : m.CaretSlopeRise) != rise ||
        (aVertical ? m.VertCaretSlopeRun : m.CaretSlopeRun) != run)
      return false;
  }
  return true;
}

bool MastersChangeNothing(TFontContainer& aFont, const TChangedFontData& d) {
  // The master hinting switch is kept nowhere: a step for it would record
  // an exchange of nothing.
  if (d.FontProperty == P::ufpMasterHinting) return true;
  const TCombinedMasterProperties c = aFont.FontMasters().CalcCombinedProperties();
  // Metrics are signed 32-bit values: the edit's number is cut to 32 bits and read as signed, so
  // 0xFFFFFFFF is compared as -1.
  if (const TCombinedInteger* metric = MasterMetric(c, d.FontProperty))
    return metric->Equals(int32_t(Low32(d.ValueInteger)));
  switch (d.FontProperty) {
    case P::ufpMasterName: return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpMasterIncludeMetrics: return c.fIncludeMetrics.Equals(d.ValueBoolean);
    case P::ufpMasterLocation: return SameLocation(c.fAxesLocation, d.Index, d.ValueDouble);
    case P::ufpMasterItalicAngle: return c.fItalicAngle.Equals(d.ValueDouble);
    case P::ufpMasterCaretSlope: return SameCaretSlope(aFont, false, d.ValueDouble);
    case P::ufpMasterVertCaretSlope: return SameCaretSlope(aFont, true, d.ValueDouble);
    case P::ufpMasterNote: return c.fNote.Equals(d.ValueText);
    default: return false;
  }
}

bool InstancesChangeNothing(TFontContainer& aFont, const TChangedFontData& d) {
  const TCombinedInstanceProperties c = aFont.VarInstances().CalcCombinedProperties();
  // Names are settled first; the switch below sees only properties that InstanceName does not
  // know.
  if (const TCombinedName* name = InstanceName(c, d.FontProperty)) return name->IgnoreUpdate(d.ValueText);
  switch (d.FontProperty) {
    case P::ufpInstanceInclude: return c.fInclude.Equals(d.ValueBoolean);
    case P::ufpInstanceLocation: return SameLocation(c.fAxesLocation, d.Index, d.ValueDouble);
    case P::ufpInstanceWeightClass: return c.fWeightClass.Equals(int32_t(d.ValueInteger));
    case P::ufpInstanceWidthClass: return c.fWidthClass.Equals(int32_t(d.ValueInteger));
    case P::ufpInstancePanose: return c.fPanose.Equals(d.ValuePanose);
    case P::ufpInstancePanoseField: {
      // A field number outside 1 to 10 gives null and so counts as a change. The value is cut to
      // one byte before comparing: 258 is compared as 2.
      const TCombinedInteger* field = PanoseField(c.fPanose, d.Index);
      return field && field->Equals(int32_t(d.ValueInteger & 0xFF));
    }
    case P::ufpInstanceFamilyClassification:
      // ValueRanges[0] is the main class and ValueRanges[1] the subclass. A subclass of -1 means
      // the edit leaves it open, so the main class alone decides. If the instances have no
      // combined value, the edit always goes through.
      return HasCombinedValue(c.fFamilyClass.fCombined) && c.fFamilyClass.fMain.fValue == d.ValueRanges[0] &&
             (d.ValueRanges[1] == -1 || c.fFamilyClass.fSub.fValue == d.ValueRanges[1]);
    default: return false;
  }
}

// Writes what a symbol conversion can change: characters, global metrics, then Panose and family
// class of each instance. RestoreSymbolConversion depends on exactly this order. The number of
// instances is not written; the reader takes it from the font.
void WriteSymbolState(TFontContainer& aFont, TStream& aStream) {
  aFont.SaveCharactersToStream(aStream);
  aFont.GlobalMetrics().SaveToStream(aStream);
  TVarInstances& instances = aFont.VarInstances();
  for (int i = 0; i < instances.Count(); ++i) {
    WritePanose(aStream, instances.Items(i)->Panose);
    WriteInt32(aStream, instances.Items(i)->FamilyClass);
  }
}

}  // namespace

// The common way out for the actions built in this class. An empty caption leaves the action its
// own name. BeforePerform, when set, is called after naming and before performing, so it sees the
// action complete and can still alter it.
bool TFontCommands::Run(TActionBase& aAction, const QString& aCaption) {
  if (!aCaption.isEmpty()) aAction.SetName(aCaption);
  if (BeforePerform) BeforePerform(aAction);
  return fManager.PerformSelectionAction(aAction);
}

// For actions that need nothing beyond their kind and target. The action belongs to this call and
// is destroyed once Run returns.
void TFontCommands::ByKind(TActionType aKind, TSelectionTarget aTarget) {
  std::unique_ptr<TActionBase> action = fManager.CreateActionByType(aKind, aTarget);
  Run(*action);
}

// ---- properties and names

bool TFontCommands::ChangesNothing(const TChangedFontData& aChangedFontData) {
  // Picks the check by property group. A property outside all five groups gives true, since there
  // is nothing it could change; an unknown one inside a group gives false from that group's check.
  TFontContainer& font = fManager.FontContainer();
  const P p = aChangedFontData.FontProperty;
  if (InRange(p, P::ufpFontFirst, P::ufpFontLast)) return FontChangesNothing(font, aChangedFontData);
  if (InRange(p, P::ufpAxisFirst, P::ufpAxisLast)) return AxesChangeNothing(font, aChangedFontData);
  if (InRange(p, P::ufpAxisValueFirst, P::ufpAxisValueLast)) return AxisValuesChangeNothing(font, aChangedFontData);
  if (InRange(p, P::ufpMasterFirst, P::ufpMasterLast)) return MastersChangeNothing(font, aChangedFontData);
  if (InRange(p, P::ufpInstanceFirst, P::ufpInstanceLast)) return InstancesChangeNothing(font, aChangedFontData);
  return true;
}

void TFontCommands::ActionFontPropertyChange(const TChangedFontData& aChangedFontData) {
  const P p = aChangedFontData.FontProperty;
  // Each group has its own action kind, and a property outside the groups ends the command here.
  // The cast further down relies on this choice: the five kinds have to create actions derived
  // from TActionFontPropertyChangeBase.
  TActionType kind;
  if (InRange(p, P::ufpFontFirst, P::ufpFontLast))
    kind = TActionType::atFontPropertyChange;
  else if (InRange(p, P::ufpAxisFirst, P::ufpAxisLast))
    kind = TActionType::atFontAxesPropertyChange;
  else if (InRange(p, P::ufpAxisValueFirst, P::ufpAxisValueLast))
    kind = TActionType::atFontAxisValuesPropertyChange;
  else if (InRange(p, P::ufpMasterFirst, P::ufpMasterLast))
    kind = TActionType::atFontMastersPropertyChange;
  else if (InRange(p, P::ufpInstanceFirst, P::ufpInstanceLast))
    kind = TActionType::atFontInstancesPropertyChange;
  else
    return;
  // Checked before the action is created, so typing the present value again leaves no step behind.
  if (ChangesNothing(aChangedFontData)) return;
  std::unique_ptr<TActionBase> action = fManager.CreateActionByType(kind, TSelectionTarget::stFont);
  static_cast<TActionFontPropertyChangeBase&>(*action).ChangedFontData = aChangedFontData;
  Run(*action);
}

void TFontCommands::ActionFontSetSingleName(TUniversalFontProperty aFontProperty,
                                            const TSingleNameList& aSingleNameList) {
  const P p = aFontProperty;
  // The same five groups as for property changes, but there is no check for an unchanged list: a
  // call with a known property always runs the action.
  TActionType kind;
  if (InRange(p, P::ufpFontFirst, P::ufpFontLast))
    kind = TActionType::atFontSetSingleName;
  else if (InRange(p, P::ufpAxisFirst, P::ufpAxisLast))
    kind = TActionType::atFontAxesSetSingleName;
  else if (InRange(p, P::ufpAxisValueFirst, P::ufpAxisValueLast))
    kind = TActionType::atFontAxisValuesSetSingleName;
  else if (InRange(p, P::ufpMasterFirst, P::ufpMasterLast))
    kind = TActionType::atFontMastersSetSingleName;
  else if (InRange(p, P::ufpInstanceFirst, P::ufpInstanceLast))
    kind = TActionType::atFontInstancesSetSingleName;
  else
    return;
  std::unique_ptr<TActionBase> action = fManager.CreateActionByType(kind, TSelectionTarget::stFont);
  auto& names = static_cast<TActionFontSingleNameBase&>(*action);
  names.FontProperty = aFontProperty;
  // The action holds a pointer to the caller's list, which has to live until Run returns.
  names.SingleNameList = &aSingleNameList;
  Run(*action);
}

// ---- axes and axis values

void TFontCommands::ActionFontAxesAdd(const TTag& aAxisTag) {
  auto action = Make<TActionFontAxesAdd>(fManager, TActionType::atFontAxesAdd);
  action->AxisTag = aAxisTag;
  const QString tag = TagToString(aAxisTag);
  // The caption depends on the tag: "wght" gives "Add Axis wght", while a tag of blanks gives "Add
  // Custom Axis".
  Run(*action, tag.trimmed().isEmpty() ? QStringLiteral("Add Custom Axis") : QStringLiteral("Add Axis ") + tag);
}

void TFontCommands::ActionFontAxesAddGlobal() {
  // Uses the same action class as ActionFontAxesAdd; IsGlobal tells the two apart, and AxisTag
  // keeps its default.
  auto action = Make<TActionFontAxesAdd>(fManager, TActionType::atFontAxesAdd);
  action->IsGlobal = true;
  Run(*action, QStringLiteral("Add Global Axis"));
}

void TFontCommands::ActionFontAxesDelete() { ByKind(TActionType::atFontAxesDelete, TSelectionTarget::stFont); }

void TFontCommands::ActionFontAxisMove(TOrderAction aOrderAction) {
  auto action = Make<TActionFontAxisOrder>(fManager, TActionType::atFontAxisOrder);
  action->OrderAction = aOrderAction;
  Run(*action);
}

void TFontCommands::ActionFontAxisValuesAdd(int32_t aFormat) {
  auto action = Make<TActionFontAxisValuesAdd>(fManager, TActionType::atFontAxisValuesAdd);
  action->Format = aFormat;
  Run(*action);
}

void TFontCommands::ActionFontAxisValuesDelete() {
  ByKind(TActionType::atFontAxisValuesDelete, TSelectionTarget::stFont);
}

void TFontCommands::ActionFontAxisValuesGenerate(bool aFromInstances) {
  auto action = Make<TActionFontAxisValuesGenerate>(fManager, TActionType::atFontAxisValuesGenerate);
  action->FromInstances = aFromInstances;
  Run(*action);
}

void TFontCommands::ActionFontAxisValuesMultiAdd(int32_t aStatAxisValueIndex, TVariationAxis* aAxis, double aValue) {
  auto action = Make<TActionFontAxisValuesMultiAdd>(fManager, TActionType::atFontAxisValuesMultiAdd);
  action->StatAxisValueIndex = aStatAxisValueIndex;
  // The axis is passed on by its index, not by pointer; a null axis becomes -1.
  action->AxisIndex = aAxis ? aAxis->ItemIndex() : -1;
  action->Value = aValue;
  Run(*action);
}

void TFontCommands::ActionFontAxisValuesMultiChange(int32_t aStatAxisValueIndex, TVariationAxis* aAxis,
                                                    double aValue) {
  auto action = Make<TActionFontAxisValuesMultiChange>(fManager, TActionType::atFontAxisValuesMultiChange);
  action->StatAxisValueIndex = aStatAxisValueIndex;
  // As when adding a value, the axis goes in as an index and a missing one as -1.
  action->AxisIndex = aAxis ? aAxis->ItemIndex() : -1;
  action->Value = aValue;
  Run(*action);
}

void TFontCommands::ActionFontAxisValuesMultiDelete(int32_t aStatAxisValueIndex) {
  auto action = Make<TActionFontAxisValuesMultiDelete>(fManager, TActionType::atFontAxisValuesMultiDelete);
  action->StatAxisValueIndex = aStatAxisValueIndex;
  Run(*action);
}

// ---- masters and instances

void TFontCommands::ActionFontMastersAdd(TFontContainer* aFontContainer, TFontMaster* aFontMaster,
                                         const TVarTuple* aTuple) {
  // Font, master and tuple are only pointed to, so the caller has to keep them alive until Run
  // returns.
  auto action = Make<TActionFontMastersAdd>(fManager, TActionType::atFontMastersAdd);
  action->SourceFont = aFontContainer;
  action->SourceMaster = aFontMaster;
  action->Tuple = aTuple;
  Run(*action);
}

void TFontCommands::ActionFontMastersDelete() { ByKind(TActionType::atFontMastersDelete, TSelectionTarget::stFont); }

void TFontCommands::ActionFontMastersSetAsDefault() {
  ByKind(TActionType::atFontMastersSetAsDefault, TSelectionTarget::stFont);
}

void TFontCommands::ActionFontMastersCalc(TCalcProperty aCalcProperty) {
  auto action = Make<TActionFontMastersCalc>(fManager, TActionType::atFontMastersCalc);
  action->CalcProperty = aCalcProperty;
  Run(*action);
}

void TFontCommands::ActionFontMastersAddLayer(TFontMaster* aFontMaster) {
  // Unlike adding or deleting a master, the layer commands use the glyph target, stGlyphs, not the
  // font target.
  auto action = Make<TActionFontMastersAddLayer>(fManager, TActionType::atFontMastersAddLayer, TSelectionTarget::stGlyphs);
  action->FontMaster = aFontMaster;
  Run(*action);
}

void TFontCommands::ActionFontMastersDeleteLayer() {
  ByKind(TActionType::atFontMastersDeleteLayer, TSelectionTarget::stGlyphs);
}

void TFontCommands::ActionFontMastersInterpolate() {
  ByKind(TActionType::atFontMastersInterpolate, TSelectionTarget::stGlyphs);
}

void TFontCommands::ActionFontMastersMakeCompatible() {
  ByKind(TActionType::atFontMastersMakeCompatible, TSelectionTarget::stGlyphs);
}

void TFontCommands::ActionFontMastersFixKinks() {
  ByKind(TActionType::atFontMastersFixKinks, TSelectionTarget::stGlyphs);
}

void TFontCommands::ActionFontInstancesAdd(const TBaseLayer& aLayer) {
  auto action = Make<TActionFontInstancesAdd>(fManager, TActionType::atFontInstancesAdd);
  // The coordinates are worked out from the layer's tuple and the font's axes before Run, so the
  // action does not need the layer itself.
  fManager.FontContainer().VariationAxes().SetCoordinates(action->Coordinates, aLayer.GetTuple(), false);
  Run(*action);
}

void TFontCommands::ActionFontInstancesDelete() {
  ByKind(TActionType::atFontInstancesDelete, TSelectionTarget::stFont);
}

void TFontCommands::ActionFontInstancesGenerate() {
  ByKind(TActionType::atFontInstancesGenerate, TSelectionTarget::stFont);
}

// ---- gasp, alignment zones and stems

void TFontCommands::Gasp(TRangeAction aRangeAction, int32_t aIndex, int32_t aRangeMaxPPEM,
                         int32_t aRangeGaspBehavior) {
  // One action class serves all four range commands, and RangeAction selects what it does. Numbers
  // a command has no use for are passed as 0: all three for delete and generate, the index for
  // add.
  auto action = Make<TActionFontMastersGaspRange>(fManager, TActionType::atFontGaspRange);
  action->RangeAction = aRangeAction;
  action->RangeIndex = aIndex;
  action->RangeMaxPPEM = aRangeMaxPPEM;
  action->RangeGaspBehavior = aRangeGaspBehavior;
  Run(*action);
}

void TFontCommands::ActionFontGaspRangeAdd(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
  Gasp(TRangeAction::raAdd, 0, aRangeMaxPPEM, aRangeGaspBehavior);
}

void TFontCommands::ActionFontGaspRangeChange(int32_t aIndex, int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
  Gasp(TRangeAction::raChange, aIndex, aRangeMaxPPEM, aRangeGaspBehavior);
}

void TFontCommands::ActionFontGaspRangeDelete() { Gasp(TRangeAction::raDelete, 0, 0, 0); }

void TFontCommands::ActionFontGaspRangesGenerate() { Gasp(TRangeAction::raGenerate, 0, 0, 0); }

void TFontCommands::ActionFontAutoMetrics(bool aWholeFont, TSelectionTarget aApplyTo,
                                          TAutoMetricsOption aAutoMetricsOption,
                                          const TAutoMetricsData& aAutoMetricsData) {
  auto action = Make<TActionFontAutoMetrics>(fManager, TActionType::atFontAutoMetrics, TSelectionTarget::stFontGlyphs);
  action->WholeFont = aWholeFont;
  action->ApplyTo = aApplyTo;
  action->AutoMetricsOption = aAutoMetricsOption;
  action->AutoMetricsData = aAutoMetricsData;
  Run(*action);
}

void TFontCommands::ActionFontOpticalMetrics(TCharMetricsObjectList* aCharMetricsList) {
  auto action =
      Make<TActionFontOpticalMetrics>(fManager, TActionType::atFontOpticalMetrics, TSelectionTarget::stFontGlyphs);
  // The list stays with the caller and has to outlive Run.
  action->CharMetricsList = aCharMetricsList;
  Run(*action);
}

void TFontCommands::ActionAlignmentMetricsChange(const TAlignmentMetricsFont* aNewMetrics, const QString& aCaption) {
  auto action = Make<TActionAlignmentMetricsChange>(fManager, TActionType::atAlignmentMetricsChange);
  // The new metrics are borrowed by pointer for the length of the call. The caption goes into the
  // action's own Caption field, not through the caption argument of Run.
  action->NewMetrics = aNewMetrics;
  action->Caption = aCaption;
  Run(*action);
}

void TFontCommands::ActionStemsChange(const TStemsFont* aNewStems, const QString& aCaption) {
  // Built like the change of alignment metrics: the stems are borrowed until Run returns and the
  // caption is a field of the action.
  auto action = Make<TActionStemsChange>(fManager, TActionType::atStemsChange);
  action->NewStems = aNewStems;
  action->Caption = aCaption;
  Run(*action);
}

// ---- steps of their own

void TFontCommands::ToggleAutoUpdateLinkedMetrics() {
  TFontContainer& font = fManager.FontContainer();
  // Flips the setting directly on the font, with no action and no replay item.
  font.SetAutoUpdateLinkedMetrics(!font.AutoUpdateLinkedMetrics());
}

void TFontCommands::ConvertToSymbol() {
  // A font that is already a symbol font is left alone. The test matters beyond saving work: the
  // replay flips the symbol flag instead of storing it, so each recorded conversion has to be a
  // real switch.
  if (!fManager.FontContainer().IsSymbol()) ConvertSymbol(true);
}

void TFontCommands::ConvertToUnicode() {
  if (fManager.FontContainer().IsSymbol()) ConvertSymbol(false);
}

// Does both directions. The state is written into the item before the conversion, as it cannot be
// read from the font afterwards. Both ways out close the step: when something throws, it is ended
// before the error goes on, so later edits do not land in an open step.
void TFontCommands::ConvertSymbol(bool aToSymbol) {
  TFontContainer& font = fManager.FontContainer();
  fManager.UndoBeginUpdate(aToSymbol ? QStringLiteral("Convert to Symbol font") : QStringLiteral("Convert to Unicode font"));
  try {
    WriteSymbolState(font, AddReplayStep(fManager, &TFontCommands::RestoreSymbolConversion));
    if (aToSymbol)
      font.ConvertToSymbolEx();
    else
      font.ConvertToUnicodeEx();
  } catch (...) {
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

// Puts back the state before a conversion and serves undo and redo alike, by first recording the
// current state with itself as the replay. The record has three blocks: characters, metrics,
// instances.
void TFontCommands::RestoreSymbolConversion(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TVarInstances& instances = font.VarInstances();
  // The whole record is read before anything changes: the character block
  // is stepped over, the metrics read aside, the instance values counted.
  aStream.SetPosition(0);
  // The character block is a big-endian count followed by 8 bytes per character. With 3 characters
  // it takes 4 + 24 = 28 bytes, so the metrics start at 28. The length is checked before seeking,
  // because a damaged count could lead past the end.
  const uint32_t characters = ReadUInt32BE(aStream);
  aStream.RequireRemaining(int64_t(characters) * 8, "symbol conversion characters");
  aStream.Seek(int64_t(characters) * 8, TSeekOrigin::soCurrent);
  // The metrics are read into a local object because reading them is also the only way to find
  // where the instances begin.
  TGlobalMetrics metrics;
  metrics.LoadFromStream(aStream, int32_t(TFontContainer::kProjectStreamVersion));
  // An instance takes 14 bytes: 10 for Panose and 4 for the family class. The count comes from the
  // font, so with 2 instances at least 28 bytes must be left.
  aStream.RequireRemaining(int64_t(instances.Count()) * 14, "symbol conversion instances");
  const int64_t instancesAt = aStream.Position();

  // Everything is checked by now. The opposite item is written before the first change, so that it
  // holds the state this replay is about to replace.
  WriteSymbolState(font, AddReplayStep(aManager, &TFontCommands::RestoreSymbolConversion));
  // The record holds no flag; as conversions alternate, the state before is always the opposite of
  // the present one.
  font.SetIsSymbol(!font.IsSymbol());
  aStream.SetPosition(0);
  font.LoadChararactersFromStream(aStream);
  font.GlobalMetrics().Assign(metrics);
  // The metrics are already in place, so the stream jumps from the characters straight to the
  // instances.
  aStream.SetPosition(instancesAt);
  for (int i = 0; i < instances.Count(); ++i) {
    instances.Items(i)->Panose = ReadPanose(aStream);
    instances.Items(i)->FamilyClass = ReadInt32(aStream);
  }
  font.EncodingChanged();
  font.FontSettingsChanged();
}

namespace {

// Looks for the object itself, not for its tag. A table that is not in the list gives -1, which
// InsertTable takes as "at the end".
int32_t IndexOfTable(const TUnknownTables& aTables, const TTableUnknown* aTable) {
  for (int32_t i = 0; i < aTables.Count(); ++i)
    if (aTables.Get(i) == aTable) return i;
  return -1;
}

// The list has no insertion: the tables from aIndex on are moved behind the
// new one through their stream form.
void InsertTable(TUnknownTables& aTables, std::unique_ptr<TTableUnknown> aTable, int32_t aIndex) {
  // A negative index and one at or past the end both mean appending; with 4 tables that is -1, 4
  // or more.
  if (aIndex < 0 || aIndex >= aTables.Count()) {
    aTables.Add(std::move(aTable));
    return;
  }
  // Example: the tables are cmap, glyf, head, name and the new one goes to index 1. Then name,
  // head and glyf are taken off in this order, the new table is added behind cmap, and the three
  // come back in reverse as glyf, head, name.
  std::vector<std::unique_ptr<TTableUnknown>> moved;
  while (aTables.Count() > aIndex) {
    TTableUnknown* last = aTables.Get(aTables.Count() - 1);
    // The table is copied before Delete removes it from the list. The copies are new objects, so
    // pointers to the moved tables from before this call must not be used afterwards.
    auto copy = std::make_unique<TTableUnknown>(last->TableTag());
    TMemoryStream bytes;
    last->SaveToStreamEx(bytes);
    bytes.SetPosition(0);
    copy->LoadFromStreamEx(bytes);
    moved.push_back(std::move(copy));
    aTables.Delete(aTables.Count() - 1);
  }
  aTables.Add(std::move(aTable));
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) aTables.Add(std::move(*it));
}

}  // namespace

// Removes the named tables in one step, with one item for each table. Tags the font has no table
// for are skipped, and if none is left no step is opened.
void TFontCommands::DeleteKeptTables(const std::vector<TTag>& aTags) {
  TUnknownTables& tables = fManager.FontContainer().UnknownTables();
  std::vector<TTableUnknown*> kept;
  for (const TTag& tag : aTags)
    if (TTableUnknown* table = tables.TableByTag(tag)) kept.push_back(table);
  if (kept.empty()) return;
  fManager.UndoBeginUpdate(QStringLiteral("Delete Tables"));
  try {
    for (TTableUnknown* table : kept) {
      // The tag is copied because it is still needed after the table's data has been written, to
      // remove the table by it.
      const TTag tag = table->TableTag();
      TMemoryStream& item = AddReplayStep(fManager, &TFontCommands::RestoreDeletedTable);
      WriteTag(item, tag);
      table->SaveToStreamEx(item);
      // The index is taken just before the removal, in the list as shortened so far. If the tables
      // at 1 and 2 are deleted in this order, both items say 1. Undo starts with the last: the
      // second table returns to 1, then the first is put at 1 and pushes it back to 2.
      WriteInt32(item, IndexOfTable(tables, table));
      tables.RemoveTable(tag);
    }
    fManager.FontContainer().FontSettingsChanged();
  } catch (...) {
    // The step is closed on failure too, so it does not stay open; tables removed by then keep
    // their items.
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

// Undo of a deletion. The item is read in the order it was written: tag, table data, index. The
// table is rebuilt completely before the font or the undo list is touched.
void TFontCommands::RestoreDeletedTable(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  const TTag tag = ReadTag(aStream);
  auto table = std::make_unique<TTableUnknown>(tag);
  table->LoadFromStreamEx(aStream);
  // Where the table stood, when the item says: undo puts several back in
  // reverse order, each at its place.
  const int32_t index = aStream.Remaining() >= 4 ? ReadInt32(aStream) : -1;
  // The opposite item needs only the tag, since DeleteTableAgain takes data and position from the
  // font when it runs.
  WriteTag(AddReplayStep(aManager, &TFontCommands::DeleteTableAgain), tag);
  InsertTable(font.UnknownTables(), std::move(table), index);
  font.FontSettingsChanged();
}

// Redo of a deletion. It writes a full item again, because the next undo needs the data and the
// place of the table as they are now.
void TFontCommands::DeleteTableAgain(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  const TTag tag = ReadTag(aStream);
  TTableUnknown* table = font.UnknownTables().TableByTag(tag);
  // Tested before an item is added, so a missing table leaves both the font and the undo list
  // unchanged.
  if (!table)
    throw FontException(QStringLiteral("Delete Tables: the font keeps no table '%1'").arg(TagToString(tag)));
  TMemoryStream& item = AddReplayStep(aManager, &TFontCommands::RestoreDeletedTable);
  WriteTag(item, tag);
  table->SaveToStreamEx(item);
  // Data and index have to be read before RemoveTable, after which the table is no longer in the
  // list.
  WriteInt32(item, IndexOfTable(font.UnknownTables(), table));
  font.UnknownTables().RemoveTable(tag);
  font.FontSettingsChanged();
}

// Exchanges the palettes in the item with those of the font. The current ones are saved before
// loading, with this same method as their replay, so it works in both directions.
void TFontCommands::RestorePalettes(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  aStream.SetPosition(0);
  TMemoryStream& item = AddReplayStep(aManager, &TFontCommands::RestorePalettes);
  font.SavePalettesToStream(item);
  font.LoadPalettesFromStream(aStream, 2);
  font.FontSettingsChanged();
}

}  // namespace qm
