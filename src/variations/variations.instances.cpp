/*
 * Keeps the named instances of a variable font in step with its axes, its name table, its streams
 * and an index list of selected items. An instance's coordinates follow the order of the used
 * axes, so a change to the axes has to be repeated here through the three axis methods. AddToName
 * fills in the name IDs, and ProcessNaming later matches incoming strings against those IDs.
 * Project loading accepts older versions, while the undo stream holds bare coordinates and relies
 * on an unchanged list.
 */
#include "variations/variations.instances.h"

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// Flags, coordinate count and the counts of the two name lists.
constexpr int64_t kMinInstanceRecordBytes = 2 + 4 + 4 + 4;

}  // namespace

// ---------------------------------------------------------------------------
// TVarInstance

int32_t TVarInstance::ExportedSelection(bool aSymbol, bool aVariable) const {
  // Stated flags go out whole, so bit 8 is then not worked out and neither argument has an effect.
  if (StyleFlagsStated) return Selection;
  // The added spaces make the searches below match whole words: "SemiBold Italic" becomes "
  // SemiBold Italic ", which holds " Italic " but not " Bold ". The match is case-sensitive.
  const QString style = QLatin1Char(' ') + StyleName.DefaultName() + QLatin1Char(' ');
  bool italic = false, bold = false, regular = false;
  // Regular needs the whole style name, not just a word in it. It is withheld when a typographic
  // family is named that differs from the font family, since the style is then one member of a
  // larger family.
  if (style == QStringLiteral(" Regular ")) {
    const QString typographic = NameTypographicFamily.DefaultName();
    regular = typographic.isEmpty() || typographic == NameFontFamily.DefaultName();
  } else {
    bold = style.contains(QStringLiteral(" Bold "));
    italic = style.contains(QStringLiteral(" Italic "));
  }
  // "Bold Italic" gives 1 + 32 = 33, and 33 + 256 = 289 when bit 8 is set as well.
  int32_t selection = 0;
  if (italic) selection |= 1 << 0;
  if (bold) selection |= 1 << 5;
  if (regular) selection |= 1 << 6;
  if (!aSymbol && NameWWSFamily.DefaultName().isEmpty() && NameWWSSubfamily.DefaultName().isEmpty() && !aVariable)
    selection |= 1 << 8;
  return selection;
}

// fItemIndex and fSelected are not copied, as they belong to the place in the owning list. A field
// added to the class has to be added here too, or copies of the list lose it.
void TVarInstance::Assign(const TVarInstance& aSource) {
  if (&aSource == this) return;
  SubfamilyNameID = aSource.SubfamilyNameID;
  PostScriptNameID = aSource.PostScriptNameID;
  flags = aSource.flags;
  fInclude = aSource.fInclude;
  Coordinates.Assign(aSource.Coordinates);
  StyleName.Assign(aSource.StyleName);
  NamePostScript.Assign(aSource.NamePostScript);
  NameTypographicFamily.Assign(aSource.NameTypographicFamily);
  NameTypographicSubfamily.Assign(aSource.NameTypographicSubfamily);
  NameFontFamily.Assign(aSource.NameFontFamily);
  NameFontSubfamily.Assign(aSource.NameFontSubfamily);
  NameUniqueFontID.Assign(aSource.NameUniqueFontID);
  NameFullFontName.Assign(aSource.NameFullFontName);
  NameVersion.Assign(aSource.NameVersion);
  NameCompatibleFull.Assign(aSource.NameCompatibleFull);
  NamePostScriptCIDFindfontName.Assign(aSource.NamePostScriptCIDFindfontName);
  NameWWSFamily.Assign(aSource.NameWWSFamily);
  NameWWSSubfamily.Assign(aSource.NameWWSSubfamily);
  WeightClass = aSource.WeightClass;
  WidthClass = aSource.WidthClass;
  FamilyClass = aSource.FamilyClass;
  Panose = aSource.Panose;
  Selection = aSource.Selection;
  StyleFlagsStated = aSource.StyleFlagsStated;
  MacStyle = aSource.MacStyle;
}

// Stores the IDs the name table hands back, which ProcessNaming and IncludesPostScriptNames depend
// on. An empty PostScript name gets the marker 0xFFFF instead of an entry in the table.
void TVarInstance::AddToName(TNameList& aNameTable) {
  SubfamilyNameID = aNameTable.ForceNameString(StyleName, TValidNameIds::vniSubfamily);
  if (!NamePostScript.DefaultName().isEmpty())
    PostScriptNameID = aNameTable.ForceNameString(NamePostScript, TValidNameIds::vniPostScript);
  else
    PostScriptNameID = NoPostScriptNameID;
}

// The reverse of AddToName: a string read from a name table goes to the name that holds its ID.
// The two tests are independent because one ID may serve both names, and the result says whether
// at least one matched.
bool TVarInstance::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool applied = false;
  if (aNameID == SubfamilyNameID) {
    StyleName.ForceName(aLanguageID, aNameString);
    applied = true;
  }
  if (aNameID == PostScriptNameID) {
    NamePostScript.ForceName(aLanguageID, aNameString);
    applied = true;
  }
  return applied;
}

// The order of the writes is the file format and has to mirror the version 4 path of
// LoadFromProjectStream. A change here needs a higher ProjectStreamVersion and a matching branch
// in the loader.
void TVarInstance::SaveToProjectStream(TStream& aStream) const {
  WriteUInt16BE(aStream, flags);
  Coordinates.SaveToStreamQM14(aStream);
  StyleName.SaveToStream(aStream);
  NamePostScript.SaveToStream(aStream);
  WriteBoolean(aStream, fInclude);
  NameTypographicFamily.SaveToStream(aStream);
  NameTypographicSubfamily.SaveToStream(aStream);
  for (const TSingleNameList* names : {&NameFontFamily, &NameFontSubfamily, &NameUniqueFontID, &NameFullFontName,
                                       &NameVersion, &NameCompatibleFull, &NamePostScriptCIDFindfontName,
                                       &NameWWSFamily, &NameWWSSubfamily})
    names->SaveToStream(aStream);
  WriteUInt32(aStream, static_cast<uint32_t>(WeightClass));
  WriteUInt32(aStream, static_cast<uint32_t>(WidthClass));
  WritePanose(aStream, Panose);
  WriteUInt32(aStream, static_cast<uint32_t>(FamilyClass));
}

void TVarInstance::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  const bool older = aVersion < 2;
  flags = ReadUInt16BE(aStream);
  Coordinates.LoadFromStreamQM14(aStream);
  StyleName.LoadFromStream(aStream, older);
  NamePostScript.LoadFromStream(aStream, older);
  // The version 4 fields lie before the version 3 fields in the stream, so this block has to run
  // first. A version 3 record goes straight from the PostScript name to the font family, and
  // fInclude keeps its default of false.
  if (aVersion >= 4) {
    fInclude = ReadBoolean(aStream);
    NameTypographicFamily.LoadFromStream(aStream);
    NameTypographicSubfamily.LoadFromStream(aStream);
  }
  if (aVersion >= 3) {
    for (TSingleNameList* names : {&NameFontFamily, &NameFontSubfamily, &NameUniqueFontID, &NameFullFontName,
                                   &NameVersion, &NameCompatibleFull, &NamePostScriptCIDFindfontName,
                                   &NameWWSFamily, &NameWWSSubfamily})
      names->LoadFromStream(aStream);
    WeightClass = static_cast<int32_t>(ReadUInt32(aStream));
    WidthClass = static_cast<int32_t>(ReadUInt32(aStream));
    Panose = ReadPanose(aStream);
    FamilyClass = static_cast<int32_t>(ReadUInt32(aStream));
  }
}

// ---------------------------------------------------------------------------
// TVarInstances

TVarInstances::TVarInstances(TVariationAxes& aVariationAxes) : fVariationAxes(aVariationAxes) {}

int TVarInstances::IncludesCount() const {
  int count = 0;
  for (const auto& instance : fItems)
    if (instance->fInclude) ++count;
  return count;
}

TVarInstance* TVarInstances::AddInstance() { return Add(std::make_unique<TVarInstance>()); }

void TVarInstances::Reset() {
  Clear();
  fDummy.Assign(TVarInstance());
}

void TVarInstances::Assign(const TVarInstances& aSource) {
  // Without this test Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (const auto& source : aSource) AddInstance()->Assign(*source);
  // A font without an instance at its default location keeps its names and
  // style values here.
  fDummy.Assign(aSource.fDummy);
}

// With several instances at one location the first in the list wins.
int TVarInstances::FindByCoordinates(const TVarCoordinates& aCoordinates) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->Coordinates.Equals(aCoordinates)) return i;
  return -1;
}

// aInstance is set to null when nothing matches, so an earlier value does not survive. The list
// keeps ownership of the instance.
bool TVarInstances::FindByCoordinates(const TVarCoordinates& aCoordinates, TVarInstance*& aInstance) const {
  const int i = FindByCoordinates(aCoordinates);
  aInstance = i < 0 ? nullptr : fItems[static_cast<size_t>(i)].get();
  return aInstance != nullptr;
}

TVarInstance* TVarInstances::FindBySubfamilyName(const QString& aName) const {
  for (const auto& instance : fItems)
    if (instance->StyleName.DefaultName() == aName) return instance.get();
  return nullptr;
}

// An instance found here keeps its own coordinates, which may differ from aCoordinates within the
// tolerance. A new one goes in with the class defaults, such as weight 400 and width 5, and
// without names.
TVarInstance* TVarInstances::ForceInstance(const TVarCoordinates& aCoordinates) {
  TVarInstance* instance = nullptr;
  if (FindByCoordinates(aCoordinates, instance)) return instance;
  instance = AddInstance();
  instance->Coordinates.Assign(aCoordinates);
  return instance;
}

void TVarInstances::SetFirst(const TVarCoordinates& aCoordinates) {
  const int i = FindByCoordinates(aCoordinates);
  // Both -1 (not found) and 0 (already first) need no move.
  if (i > 0) Move(i, 0);
}

// The first axis weighs most: (400, 100) comes before (400, 125), and both come before (700, 75).
void TVarInstances::SortByTags() {
  Sort([](const TVarInstance& a, const TVarInstance& b) {
    const int n = std::min(a.Coordinates.Count(), b.Coordinates.Count());
    for (int i = 0; i < n; ++i)
      if (const int c = CompareDouble(a.Coordinates[i], b.Coordinates[i])) return c;
    // Lists of different lengths (never in a sound list) order shorter first.
    return CompareInt(a.Coordinates.Count(), b.Coordinates.Count());
  });
}

// Instances that are not included keep the IDs they had, which is -1 if none were assigned.
void TVarInstances::AddToName(TNameList& aNameTable) {
  for (const auto& instance : fItems)
    if (instance->fInclude) instance->AddToName(aNameTable);
}

// The loop goes on after a match, since several instances can share one name ID.
bool TVarInstances::ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString) {
  bool any = false;
  for (const auto& instance : fItems)
    if (instance->ProcessNaming(aLanguageID, aNameID, aNameString)) any = true;
  return any;
}

// Depends on the IDs that AddToName assigns. ID 6 is the font's own PostScript name, so an
// instance pointing there does not count as having a name of its own.
bool TVarInstances::IncludesPostScriptNames() const {
  // An ID not assigned yet (below 0) names nothing.
  for (const auto& instance : fItems)
    if (instance->fInclude && instance->PostScriptNameID >= 0 && instance->PostScriptNameID != 6 &&
        instance->PostScriptNameID != TVarInstance::NoPostScriptNameID)
      return true;
  return false;
}

// Maps that already have entries are left alone. Otherwise each instance, included or not,
// contributes one pair: weight class 700 at design coordinate 120 adds 700 with 120. Width classes
// are turned into percentages first, the scale of the 'wdth' axis.
void TVarInstances::ForceAxisMappings() {
  TVariationAxis* weight = nullptr;
  if (fVariationAxes.FindUsedByTag("wght", weight) && weight->AxisValueMaps.IsEmpty()) {
    for (const auto& instance : fItems)
      weight->AddMap(instance->WeightClass, instance->Coordinates.Items(weight->LocationIndex()));
    weight->AxisValueMaps.Optimize();
  }
  TVariationAxis* width = nullptr;
  if (fVariationAxes.FindUsedByTag("wdth", width) && width->AxisValueMaps.IsEmpty()) {
    for (const auto& instance : fItems)
      width->AddMap(WidthClassToPercent(instance->WidthClass), instance->Coordinates.Items(width->LocationIndex()));
    width->AxisValueMaps.Optimize();
  }
}

// A negative index appends the new coordinate, which starts at 0. The position has to be the
// location index of the new axis, or later coordinates are read for the wrong axis.
void TVarInstances::AddVariationAxis(int aIndex) {
  for (const auto& instance : fItems) {
    if (aIndex < 0)
      instance->Coordinates.Add(0);
    else
      instance->Coordinates.Insert(aIndex, 0);
  }
}

void TVarInstances::DeleteVariationAxis(int aIndex) {
  for (const auto& instance : fItems) instance->Coordinates.Delete(aIndex);
}

void TVarInstances::MoveVariationAxis(int aIndexFrom, int aIndexTo) {
  for (const auto& instance : fItems) instance->Coordinates.Move(aIndexFrom, aIndexTo);
}

// Neither a count nor a version is written, so the matching load needs the same number of
// instances in the same order.
void TVarInstances::SaveToUndoStreamAxis(TStream& aStream) const {
  for (const auto& instance : fItems) instance->Coordinates.SaveToStreamQM14(aStream);
}

void TVarInstances::LoadFromUndoStreamAxis(TStream& aStream) {
  for (const auto& instance : fItems) instance->Coordinates.LoadFromStreamQM14(aStream);
}

void TVarInstances::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, TVarInstance::ProjectStreamVersion);
  WriteUInt32(aStream, static_cast<uint32_t>(Count()));
  for (const auto& instance : fItems) instance->SaveToProjectStream(aStream);
}

void TVarInstances::LoadFromProjectStream(TStream& aStream) {
  Clear();
  // Taken before the read, so that the error message points at the version field itself.
  const int64_t versionPosition = aStream.Position();
  const uint32_t version = ReadUInt32(aStream);
  if (version > TVarInstance::ProjectStreamVersion)
    throw EReadError(Format(QStringLiteral("Unsupported named instances version %d at position %d"),
                            {int64_t(version), versionPosition}));
  const uint32_t count = ReadUInt32(aStream);
  // Checked before the loop so that a damaged count fails early: 1000 instances need at least 14 *
  // 1000 = 14000 bytes. The product is 64-bit and cannot overflow for a 32-bit count.
  aStream.RequireRemaining(kMinInstanceRecordBytes * static_cast<int64_t>(count), "named instances");
  for (uint32_t i = 0; i < count; ++i) {
    auto instance = std::make_unique<TVarInstance>();
    // The record is read before it joins the list, so a read that throws leaves just complete
    // instances behind.
    instance->LoadFromProjectStream(aStream, version);
    Add(std::move(instance));
  }
  RebuildIds();
}

// The stored indexes go stale when items are moved, inserted or deleted, so call this before
// relying on ItemIndex.
void TVarInstances::RebuildIds() {
  for (int i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fItemIndex = i;
}

void TVarInstances::ClearSelection() {
  for (const auto& instance : fItems) instance->fSelected = false;
}

// Null means either no selection or more than one selected instance.
TVarInstance* TVarInstances::SingleSelected() const {
  TVarInstance* result = nullptr;
  for (const auto& instance : fItems)
    if (instance->fSelected) {
      if (result) return nullptr;
      result = instance.get();
    }
  return result;
}

// Renumbers first so that the indexes match present positions. Towards the list they come out in
// ascending order. In the other direction the old selection is dropped, and the given indexes have
// to be valid for the current list.
void TVarInstances::SyncSelection(TIntegerList& aSelection, bool aToList) {
  RebuildIds();
  if (aToList) {
    aSelection.Clear();
    for (const auto& instance : fItems)
      if (instance->fSelected) aSelection.Add(instance->fItemIndex);
  } else {
    ClearSelection();
    for (int32_t index : aSelection) Items(index)->fSelected = true;
  }
}

TCombinedInstanceProperties TVarInstances::CalcCombinedProperties() const {
  TCombinedInstanceProperties result;
  result.Init(fVariationAxes.Used());
  for (const auto& instance : fItems) {
    if (!instance->fSelected) continue;
    // k counts used axes only, since coordinates exist just for those. With axes used, unused,
    // used, the third axis reads coordinate 1.
    int k = 0;
    for (const auto& axis : fVariationAxes)
      if (axis->axisUsed) {
        result.AddAxisValue(k, instance->Coordinates.Items(k));
        ++k;
      }
    result.fInclude.Add(instance->fInclude);
    result.fName.Add(instance->StyleName);
    result.fNamePostscript.Add(instance->NamePostScript);
    result.fNameTypographicFamily.Add(instance->NameTypographicFamily);
    result.fNameTypographicSubfamily.Add(instance->NameTypographicSubfamily);
    result.fNameFontFamily.Add(instance->NameFontFamily);
    result.fNameFontSubfamily.Add(instance->NameFontSubfamily);
    result.fNameUniqueFontID.Add(instance->NameUniqueFontID);
    result.fNameFullFontName.Add(instance->NameFullFontName);
    result.fNameVersion.Add(instance->NameVersion);
    result.fNameWWSFamily.Add(instance->NameWWSFamily);
    result.fNameWWSSubfamily.Add(instance->NameWWSSubfamily);
    result.fNamePostScriptCIDFindfontName.Add(instance->NamePostScriptCIDFindfontName);
    result.fNameCompatibleFull.Add(instance->NameCompatibleFull);
    result.fWeightClass.Add(instance->WeightClass);
    result.fWidthClass.Add(instance->WidthClass);
    result.fPanose.Add(instance->Panose);
    // Splits the class from the subclass: 2053 gives 2053 / 256 = 8 and 2053 % 256 = 5.
    result.fFamilyClass.Add(instance->FamilyClass / 256, instance->FamilyClass % 256);
  }
  return result;
}

}  // namespace qm
