/*
 * Turns what a dialog or a feature code compile changed into one undo step on the font. The Show
 * methods for the feature set, sequences and tags give the dialog a copy, and the Apply methods
 * compare that copy with the font, returning false when nothing differs. Otherwise they write the
 * old state into a replay item and only then change the font. Each Restore method replays such an
 * item: it saves the current state into a new item of the same kind, then loads the old one, so
 * undo and redo share their code. Document values are captured first, changed, and recorded
 * afterwards.
 */
#include "fontmanager/truetypefontmanager.dialogsteps.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include "actions/fontactions.addglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "document/selectedglyphlist.h"
#include "document/univarsequences.h"
#include "featurecode/otlf.compiler.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "foundation/lists.integerlist.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.lookupclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

namespace qm {

namespace {

// The project form the designer step stores its feature set in.
constexpr int32_t kFeatureSetStreamVersion = 12;

// The feature set from aSource in place of the font's, its layer anchors
// kept with their classes by name.
void ReplaceFeatureSet(TFontContainer& aFont, const std::function<void()>& aReplace) {
  // The anchor classes are captured while the old set still stands, since aReplace overwrites the
  // set they belong to. Clearing the selections and sending the change notice come last, when set
  // and anchors fit together again.
  std::unique_ptr<TLayerAnchorClassCapture> capture = CaptureLayerAnchorClasses(aFont);
  aReplace();
  RestoreLayerAnchorClasses(aFont, *capture);
  aFont.ClearAnchorSelections();
  aFont.OpenTypeFeaturesChanged();
}

// One part of the document values: its byte count, then what aWrite wrote.
template <class F>
void WriteSizedPart(TStream& aStream, F&& aWrite) {
  // The part is built in memory first, because its length has to stand in front of it and is known
  // only after aWrite has run. A part of 10 bytes takes 14 in aStream: 4 for the count and 10 of
  // content.
  TMemoryStream part;
  aWrite(part);
  WriteInt32(aStream, int32_t(part.Size()));
  aStream.WriteBuffer(part.Bytes().constData(), part.Size());
}

// The next part of the step; the reader raises when a part runs short.
std::unique_ptr<TMemoryStream> ReadSizedPart(TStream& aStream) {
  // The size is checked twice before a buffer is allocated: a negative count is refused here, and
  // one larger than what is left by RequireRemaining. A size of 0 is valid and gives an empty
  // stream. Since the part comes back as a stream of its own, a reader that stops early cannot
  // shift the parts after it.
  const int32_t size = ReadInt32(aStream);
  if (size < 0) throw EReadError(QStringLiteral("Compile Feature Code: a damaged undo step"));
  aStream.RequireRemaining(size, "Compile Feature Code");
  QByteArray bytes(size, '\0');
  aStream.ReadBuffer(bytes.data(), size);
  auto part = std::make_unique<TMemoryStream>();
  part->SetBytes(std::move(bytes));
  part->SetPosition(0);
  return part;
}

// Writes six sized parts in the order metrics, instances, style attributes, axes, masters, glyphs.
// LoadDocumentValues reads them back by position, so both must change together. The bytes also
// serve to compare before and after: a value that is not written here is neither noticed as a
// change nor given back by undo.
void SaveDocumentValues(TFontContainer& aFont, TStream& aStream) {
  WriteSizedPart(aStream, [&](TStream& s) { aFont.GlobalMetrics().SaveToStream(s); });
  WriteSizedPart(aStream, [&](TStream& s) {
    TVarInstances& instances = aFont.VarInstances();
    WriteInt32(s, instances.Count());
    for (int i = 0; i < instances.Count(); ++i) instances.Items(i)->SaveToProjectStream(s);
    // The placeholder is not part of the count: with 3 instances the part holds the number 3 and
    // then 4 records.
    instances.Dummy().SaveToProjectStream(s);
  });
  WriteSizedPart(aStream, [&](TStream& s) { aFont.StyleAttributes().SaveToProjectStream(s); });
  WriteSizedPart(aStream, [&](TStream& s) {
    TVariationAxes& axes = aFont.VariationAxes();
    WriteInt32(s, axes.Count());
    for (int i = 0; i < axes.Count(); ++i) axes.Items(i)->SaveToProjectStream(s);
  });
  WriteSizedPart(aStream, [&](TStream& s) {
    TFontMasters& masters = aFont.FontMasters();
    WriteInt32(s, masters.Count());
    for (int i = 0; i < masters.Count(); ++i) masters.Items(i)->SaveToProjectStream(s);
  });
  WriteSizedPart(aStream, [&](TStream& s) {
    // Glyphs are stored in font order without an index, so a record finds its glyph only by
    // position. The name is a value to restore, not a key.
    WriteInt32(s, aFont.Count());
    for (TGlyphContainer* glyph : aFont) {
      WriteUnicodeString(s, glyph->Name());
      WriteInt32(s, int32_t(glyph->OTType()));
      WriteInt32(s, glyph->LigaCompCount());
    }
  });
}

// Counts that differ from the document's mean the step belongs to another
// state: it is refused before anything changes.
void CheckCount(int32_t aStored, int32_t aCurrent, const char* aWhat) {
  // With 3 stored axes and 2 in the font the message ends "the undo step holds 3 axes, the font
  // 2".
  if (aStored != aCurrent)
    throw EReadError(QStringLiteral("Compile Feature Code: the undo step holds %1 %2, the font %3")
                   .arg(aStored)
                   .arg(QLatin1String(aWhat))
                   .arg(aCurrent));
}

// Takes the step apart before touching the font: all six parts are cut out, then the counts are
// read and checked. A step with a missing part or a wrong count therefore leaves the font as it
// was. The master count is the one that may differ, since the list of masters is adjusted to it
// further down.
void LoadDocumentValues(TFontContainer& aFont, TStream& aStream) {
  std::unique_ptr<TMemoryStream> metrics = ReadSizedPart(aStream);
  std::unique_ptr<TMemoryStream> instances = ReadSizedPart(aStream);
  std::unique_ptr<TMemoryStream> style = ReadSizedPart(aStream);
  std::unique_ptr<TMemoryStream> axes = ReadSizedPart(aStream);
  std::unique_ptr<TMemoryStream> masters = ReadSizedPart(aStream);
  std::unique_ptr<TMemoryStream> glyphs = ReadSizedPart(aStream);
  // Each count stands at the front of its part; reading it here leaves the stream at the first
  // record, where the loops below go on.
  const int32_t instanceCount = ReadInt32(*instances);
  const int32_t axisCount = ReadInt32(*axes);
  const int32_t masterCount = ReadInt32(*masters);
  const int32_t glyphCount = ReadInt32(*glyphs);
  CheckCount(instanceCount, aFont.VarInstances().Count(), "instances");
  CheckCount(axisCount, aFont.VariationAxes().Count(), "axes");
  CheckCount(glyphCount, aFont.Count(), "glyphs");
  // A count of 0 would make the loop below delete every master of the font.
  if (masterCount < 1) throw EReadError(QStringLiteral("Compile Feature Code: the undo step holds no master"));

  aFont.GlobalMetrics().LoadFromStream(*metrics, int32_t(TFontContainer::kProjectStreamVersion));
  for (int i = 0; i < instanceCount; ++i)
    aFont.VarInstances().Items(i)->LoadFromProjectStream(*instances, TVarInstance::ProjectStreamVersion);
  // The placeholder was saved after the counted instances and has to be read after them from the
  // same stream.
  aFont.VarInstances().Dummy().LoadFromProjectStream(*instances, TVarInstance::ProjectStreamVersion);
  aFont.StyleAttributes().LoadFromProjectStream(*style);
  for (int i = 0; i < axisCount; ++i)
    aFont.VariationAxes().Items(i)->LoadFromProjectStream(*axes, TVariationAxes::ProjectStreamVersion);
  // A compile adds masters at the end; undo removes them, redo adds them again.
  TFontMasters& fontMasters = aFont.FontMasters();
  while (fontMasters.Count() > masterCount) fontMasters.DeleteMaster(fontMasters.Count() - 1);
  while (fontMasters.Count() < masterCount) fontMasters.AddMaster();
  // By now the font has exactly masterCount masters, so records and masters pair up by index. With
  // 2 stored and 3 in the font, the master at index 2 was deleted and 0 and 1 are loaded. With 3
  // stored and 2 in the font, one was added and all 3 are loaded, which gives the new one its
  // values.
  for (int i = 0; i < masterCount; ++i)
    fontMasters.Items(i)->LoadFromProjectStream(*masters, TFontMasters::ProjectStreamVersion);
  // Both calls follow the loading, because they have to work from the final list of masters.
  fontMasters.RebuildIds();
  fontMasters.InvalidateInstance();
  for (TGlyphContainer* glyph : aFont) {
    // All three fields are read for every glyph in the order they were written, even when the name
    // stays. Leaving one out would put the stream out of step for the glyphs after it.
    const QString name = ReadUnicodeString(*glyphs);
    if (name != glyph->Name()) glyph->SetName(name);
    glyph->SetOTType(TGlyphOpenTypeType(ReadInt32(*glyphs)));
    glyph->SetLigaCompCount(ReadInt32(*glyphs));
  }
  aFont.MastersChanged();
  aFont.FontSettingsChanged();
}

}  // namespace

// Compares with the font's live set. ApplyChangesOpenTypeDesigner and ApplyFeatureCodeEdit both
// decide by this answer whether a feature set item is recorded.
bool TDialogStepCommands::OpenTypeDesignerChanges(TOpenTypeFeatureSet& aFeatureSet) {
  return !aFeatureSet.EqualContent(fManager.FontContainer().FeatureSet());
}

bool TDialogStepCommands::ApplyChangesOpenTypeDesigner(TOpenTypeFeatureSet& aFeatureSet) {
  if (!OpenTypeDesignerChanges(aFeatureSet)) return false;
  TFontContainer& font = fManager.FontContainer();
  RunUndoStep(fManager, QStringLiteral("OpenType Designer Changes"), [&] {
    // The old set goes into the item before the replacement; in the other order undo would give
    // back the new set.
    font.FeatureSet().SaveToProjectStreamRecent(AddReplayStep(fManager, &TDialogStepCommands::RestoreFeatureSet));
    ReplaceFeatureSet(font, [&] { font.FeatureSet().AssignQM14(aFeatureSet); });
  });
  return true;
}

// Swaps the item's set with the current one. After a change from set 1 to set 2 the item holds set
// 1: undo stores 2 in a fresh item and loads 1, redo stores 1 and loads 2. It is static because a
// replay item calls it with just the manager and the stream.
void TDialogStepCommands::RestoreFeatureSet(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  font.FeatureSet().SaveToProjectStreamRecent(AddReplayStep(aManager, &TDialogStepCommands::RestoreFeatureSet));
  // Reading starts at the front of the item, wherever the last write left the stream.
  aStream.SetPosition(0);
  ReplaceFeatureSet(font, [&] { font.FeatureSet().LoadFromProjectStreamRecent(aStream, kFeatureSetStreamVersion); });
}

bool TDialogStepCommands::ApplyUnicodeVariationSequences(const TUniVarSequences& aSequences) {
  TFontContainer& font = fManager.FontContainer();
  if (aSequences.EqualsBinary(font.UniVarSequences())) return false;
  RunUndoStep(fManager, QStringLiteral("Unicode Variation Sequences"), [&] {
    font.UniVarSequences().SaveToStream(
        AddReplayStep(fManager, &TDialogStepCommands::RestoreUnicodeVariationSequences));
    font.UniVarSequences().Assign(aSequences);
    font.EncodingChanged();
  });
  return true;
}

// The same swap as for the feature set. EncodingChanged is sent here as well as in the first
// change, so undo and redo announce the new mapping too.
void TDialogStepCommands::RestoreUnicodeVariationSequences(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  font.UniVarSequences().SaveToStream(AddReplayStep(aManager, &TDialogStepCommands::RestoreUnicodeVariationSequences));
  aStream.SetPosition(0);
  font.LoadUVSFromStream(aStream);
  font.EncodingChanged();
}

bool TDialogStepCommands::ApplyTagSettings(const TTagSettings& aTags) {
  TFontContainer& font = fManager.FontContainer();
  // Tag settings are compared through their saved bytes, so they count as equal when their streams
  // are. Both streams serve only this comparison; the item gets the old settings written anew.
  TMemoryStream current, proposed;
  font.Tags().SaveToStream(current);
  aTags.SaveToStream(proposed);
  if (current.Bytes() == proposed.Bytes()) return false;
  RunUndoStep(fManager, QStringLiteral("Change Tags"), [&] {
    font.Tags().SaveToStream(AddReplayStep(fManager, &TDialogStepCommands::RestoreTagSettings));
    font.Tags().Assign(aTags);
    font.FontOptionsChanged();
  });
  return true;
}

void TDialogStepCommands::RestoreTagSettings(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  font.Tags().SaveToStream(AddReplayStep(aManager, &TDialogStepCommands::RestoreTagSettings));
  aStream.SetPosition(0);
  font.Tags().LoadFromStream(aStream);
  font.FontOptionsChanged();
}

bool TDialogStepCommands::ChangeGlyphNames(const std::vector<std::pair<int32_t, QString>>& aNewNames) {
  TFontContainer& font = fManager.FontContainer();
  // Only real changes are collected: an index the font does not have is skipped, and so is a name
  // that equals the present one once it is cut. An empty list then means no step.
  std::vector<std::pair<TGlyphContainer*, QString>> changes;
  for (const auto& [index, name] : aNewNames) {
    if (!font.ValidGlyphId(index)) continue;
    TGlyphContainer* glyph = font.Items(index);
    // A name keeps what stands before its first line break, as SetName does.
    QString kept = name;
    // A name of "alt", a line feed and "x" breaks at position 3 and is kept as "alt"; on a glyph
    // already named "alt" it counts as no change. Without a break indexOf gives -1 and the name
    // stays whole.
    const qsizetype breakAt = kept.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (breakAt >= 0) kept.truncate(breakAt);
    if (kept != glyph->Name()) changes.emplace_back(glyph, kept);
  }
  if (changes.empty()) return false;
  std::sort(changes.begin(), changes.end(),
            [](const auto& aA, const auto& aB) { return aA.first->GlyphIndex() < aB.first->GlyphIndex(); });
  RunUndoStep(fManager, QStringLiteral("Change Glyph Names"), [&] {
    // The item has all glyph indexes first and all names after them, hence the separate loops. For
    // glyphs 4 and 9 it holds 2, 4, 9, the old name of 4 and the old name of 9. The old names must
    // be written before SetName runs.
    TMemoryStream& item = AddReplayStep(fManager, &TGlyphListCommands::RestoreGlyphNames);
    WriteInt32(item, int32_t(changes.size()));
    for (const auto& change : changes) WriteInt32(item, change.first->GlyphIndex());
    for (const auto& change : changes) TGlyphListCommands::WriteStepString(item, change.first->Name());
    for (const auto& [glyph, name] : changes) glyph->SetName(name);
    font.FontSettingsChanged();
  });
  return true;
}

// Inside an open step: the document values from before, which it gives back.
void TDialogStepCommands::AddDocumentValuesItem(TFontContainer& aFont, const TMemoryStream& aBefore) {
  // The font already holds the new values when this runs, so the item cannot be filled from the
  // font; it gets the bytes saved earlier.
  TMemoryStream& item = AddReplayStep(fManager, &TDialogStepCommands::RestoreDocumentValues);
  item.WriteBuffer(aBefore.Bytes().constData(), aBefore.Bytes().size());
  aFont.MastersChanged();
  aFont.FontSettingsChanged();
}

bool TDialogStepCommands::ApplyDocumentValueChanges(const std::function<void()>& aChange) {
  TFontContainer& font = fManager.FontContainer();
  // aChange runs before the step is opened, since only the comparison afterwards tells whether one
  // is needed.
  TMemoryStream before, after;
  SaveDocumentValues(font, before);
  aChange();
  SaveDocumentValues(font, after);
  if (before.Bytes() == after.Bytes()) return false;
  RunUndoStep(fManager, QStringLiteral("Compile Feature Code"), [&] { AddDocumentValuesItem(font, before); });
  return true;
}

// Changes the document values in the font at once, but the feature set only through aWorkingCopy,
// which is compared with the font at the end. The two differences are judged apart, so the step
// holds the values item, the set item or both. When aEdit has no feature set, the copy stays as
// the caller passed it and may still differ from the font.
bool TDialogStepCommands::ApplyFeatureCodeEdit(TFeatureCodeEdit& aEdit, TOpenTypeFeatureSet& aWorkingCopy,
                                               bool aReplace) {
  TFontContainer& font = fManager.FontContainer();
  TMemoryStream before, after;
  SaveDocumentValues(font, before);
  aEdit.DocumentChanges.Apply(font);
  aEdit.DocumentChanges.Clear();
  SaveDocumentValues(font, after);
  // Copies match masters by name: the set follows the masters it needs.
  if (aEdit.FeatureSet) {
    if (aReplace)
      aWorkingCopy.AssignQM14(*aEdit.FeatureSet);
    else
      aWorkingCopy.Merge(*aEdit.FeatureSet);
  }
  const bool values = before.Bytes() != after.Bytes();
  // This has to follow the assignment or merge, as it judges the copy in its final form.
  const bool layout = OpenTypeDesignerChanges(aWorkingCopy);
  if (!values && !layout) return false;
  RunUndoStep(fManager, QStringLiteral("Compile Feature Code"), [&] {
    // Undo replays the last item first: the set goes back while the masters
    // it was made on stand, and redo adds them before the set again.
    if (values) AddDocumentValuesItem(font, before);
    if (layout) {
      // The same kind of item as a designer change records, so RestoreFeatureSet replays it too.
      font.FeatureSet().SaveToProjectStreamRecent(AddReplayStep(fManager, &TDialogStepCommands::RestoreFeatureSet));
      ReplaceFeatureSet(font, [&] { font.FeatureSet().AssignQM14(aWorkingCopy); });
    }
  });
  return true;
}

// The current values are saved before loading, so that the opposite replay can bring them back.
void TDialogStepCommands::RestoreDocumentValues(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  SaveDocumentValues(font, AddReplayStep(aManager, &TDialogStepCommands::RestoreDocumentValues));
  aStream.SetPosition(0);
  LoadDocumentValues(font, aStream);
}

// ---- the dialogs behind those steps

bool TTrueTypeFontManager::ShowAnchorManager() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  TOpenTypeFeatureSet& own = fFontContainer->FeatureSet();
  TOpenTypeFeatureSet copy(fFontContainer.get());
  // The copy re-creates every lookup by its type, as the font's own set does.
  RegisterDefaultLookupClasses(copy);
  // The variation model is set before AssignQM14, because copying matches masters by name and
  // needs the font's masters to match against. The dialog edits only the copy; when it returns
  // false the copy is dropped and the font keeps its set.
  copy.SetVariationModel(own.FontMasters(), own.ItemVariationStore());
  copy.AssignQM14(own);
  if (!dialogs->ShowAnchorManager(copy)) return false;
  return TDialogStepCommands(*this).ApplyChangesOpenTypeDesigner(copy);
}

bool TTrueTypeFontManager::ShowOpenTypeDesigner(bool aStartAutoKern) {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  TFontContainer& font = *fFontContainer;
  // The designer finds glyphs by name; the renaming lasts only while it is open.
  TMemoryStream names;
  font.SaveGlyphNamesToStream(names);
  font.BeginUpdate();
  font.ForceBasicUniqueGlyphNames();
  font.EndUpdate(false);
  // Used on the normal and on the failing way out, so the user's glyph names come back in both
  // cases.
  const auto restoreNames = [&] {
    font.BeginUpdate();
    names.SetPosition(0);
    font.LoadGlyphNamesFromStream(names);
    font.FontSettingsChanged();
    font.EndUpdate(false);
  };
  bool changed = false;
  try {
    TOpenTypeFeatureSet& own = font.FeatureSet();
    TOpenTypeFeatureSet copy(&font);
    RegisterDefaultLookupClasses(copy);
    copy.SetVariationModel(own.FontMasters(), own.ItemVariationStore());
    copy.AssignQM14(own);
    // The changes are applied while the temporary names are still in force; the names return only
    // after the step is recorded.
    if (dialogs->ShowOpenTypeDesigner(*this, copy, aStartAutoKern))
      changed = TDialogStepCommands(*this).ApplyChangesOpenTypeDesigner(copy);
  } catch (...) {
    restoreNames();
    throw;
  }
  restoreNames();
  return changed;
}

bool TTrueTypeFontManager::ShowUVS() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  // Sorted in place, outside any step: the order is no change of its own.
  TUniVarSequences& own = fFontContainer->UniVarSequences();
  // The copy is taken after the sort, so it starts in the same order as the font's list and an
  // untouched copy compares as equal.
  own.SortByBase();
  TUniVarSequences copy(fFontContainer.get());
  copy.Assign(own);
  if (!dialogs->ShowUVS(*fFontContainer, copy)) return false;
  return TDialogStepCommands(*this).ApplyUnicodeVariationSequences(copy);
}

bool TTrueTypeFontManager::ShowGlyphNames(bool aUseFreeText) {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  std::vector<std::pair<int32_t, QString>> names;
  if (!dialogs->ShowGlyphNames(*fFontContainer, SelectedGlyphList(), aUseFreeText, names)) return false;
  return TDialogStepCommands(*this).ChangeGlyphNames(names);
}

bool TTrueTypeFontManager::ShowTagsForm() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  TTagSettings tags;
  tags.Assign(fFontContainer->Tags());
  if (!dialogs->ShowTags(*fFontContainer, tags)) return false;
  return TDialogStepCommands(*this).ApplyTagSettings(tags);
}

bool TTrueTypeFontManager::ShowAutoMetrics() {
  IFontManagerDialogs* dialogs = Dialogs();
  TAutoMetricsChoice choice;
  if (!dialogs || !dialogs->ShowAutoMetrics(*this, choice)) return false;
  TFontCommands(*this).ActionFontAutoMetrics(choice.WholeFont, choice.Target, choice.Option, choice.Data);
  return true;
}

void TTrueTypeFontManager::ShowInsertGlyphs(int32_t aUnicodeCodepoint) {
  (void)aUnicodeCodepoint;
  IFontManagerDialogs* dialogs = Dialogs();
  TInsertGlyphsChoice choice;
  if (!dialogs || !dialogs->ShowInsertGlyphs(*fFontContainer, choice)) return;
  if (choice.Operation == TInsertGlyphOperation::igoByName)
    InsertGlyphsByName(choice.Target, choice.GlyphNames);
  else if (choice.Operation == TInsertGlyphOperation::igoByNumber)
    TGlyphListCommands(*this).ActionFontGlyphNew(choice.Target, choice.Count);
}

void TTrueTypeFontManager::InsertGlyphsByName(TInsertGlyphTarget aTarget, QStringList aFormulas) {
  // Finds the index of the first new glyph. With 200 glyphs in the font and glyph 7 first in the
  // selection, igtLast gives 200, igtBefore 7 and igtAfter 8. Without a selection, before and
  // after fall back to 0, the front of the font.
  const TSelectedGlyphList& selected = SelectedGlyphList();
  int32_t start = 0;
  if (aTarget == TInsertGlyphTarget::igtLast)
    start = fFontContainer->Count();
  else if (selected.Count() > 0 && aTarget == TInsertGlyphTarget::igtBefore)
    start = selected.GetItems(0);
  else if (selected.Count() > 0 && aTarget == TInsertGlyphTarget::igtAfter)
    start = selected.GetItems(0) + 1;
  RemoveExistingGlyphDefinitions(aFormulas);
  if (aFormulas.isEmpty()) return;
  TGlyphListCommands(*this).ActionFontFormulaNew(start, aFormulas);
}

// Drops formulas whose glyph name is empty or already in the font. The list is walked from the end
// because removeAt shifts later entries: removing entry 1 of 3 moves entry 2 to place 1, but entry
// 2 has been checked by then.
void TTrueTypeFontManager::RemoveExistingGlyphDefinitions(QStringList& aList) const {
  for (qsizetype i = aList.size() - 1; i >= 0; --i) {
    const QString name = TLigatureDefinition(aList[i]).GlyphName();
    TGlyphContainer* glyph = nullptr;
    if (name.isEmpty() || fFontContainer->GlyphByName(name, glyph)) aList.removeAt(i);
  }
}

}  // namespace qm

namespace qm {

int32_t TTrueTypeFontManager::ShowProperties() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return -1;
  std::vector<TTag> deleted;
  int32_t selectGlyphIndex = -1;
  // The result is the glyph to select, and -1 stands for a cancelled dialog as well as for no
  // glyph to select. The dialog only lists the tables to delete; DeleteKeptTables removes them in
  // a step of its own.
  if (!dialogs->ShowFontProperties(*fFontContainer, fFileName, deleted, selectGlyphIndex)) return -1;
  TFontCommands(*this).DeleteKeptTables(deleted);
  return selectGlyphIndex;
}

bool TTrueTypeFontManager::ShowAddCharacter(int32_t aCodepoint) {
  if (!UnicodeBlocks || UnicodeBlocks->Count() == 0) {
    UI().ShowMessage(QStringLiteral("Required Unicode information is missing."), TMsgDlgType::mtError);
    return false;
  }
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  std::vector<int32_t> chosen;
  if (!dialogs->ShowAddCharacters(*this, aCodepoint, chosen)) return false;
  // Characters that already have a glyph are left out: with 65 and 66 chosen and 65 in the font,
  // only 66 is added. When none is missing no action runs, yet the result is true because the
  // dialog was confirmed.
  TIntegerList missing;
  for (int32_t codepoint : chosen)
    if (fFontContainer->GlyphIndexByCodepoint(codepoint) < 0) missing.Add(codepoint);
  if (missing.Count() > 0) AddCharacters(missing, QStringLiteral("Insert Characters"));
  return true;
}

void TTrueTypeFontManager::AddCharacters(const TIntegerList& aCodePoints, const QString& aName) {
  // The action lives on the stack and borrows aCodePoints by pointer, so the list has to stay
  // unchanged until PerformSelectionAction returns.
  TActionFontAddCharacters action(fFontContainer.get(), TActionType::atFontAddCharacters, TSelectionTarget::stFont);
  action.CodePoints = &aCodePoints;
  action.SetName(aName);
  PerformSelectionAction(action);
}

}  // namespace qm
