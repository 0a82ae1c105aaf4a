#include "fontmanager/truetypefontmanager.dialogsteps.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "document/selectedglyphlist.h"
#include "document/univarsequences.h"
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

namespace qm {

namespace {

// The project form the designer step stores its feature set in.
constexpr int32_t kFeatureSetStreamVersion = 12;

// The feature set from aSource in place of the font's, its layer anchors
// kept with their classes by name.
void ReplaceFeatureSet(TFontContainer& aFont, const std::function<void()>& aReplace) {
  std::unique_ptr<TLayerAnchorClassCapture> capture = CaptureLayerAnchorClasses(aFont);
  aReplace();
  RestoreLayerAnchorClasses(aFont, *capture);
  aFont.ClearAnchorSelections();
  aFont.OpenTypeFeaturesChanged();
}

}  // namespace

bool TDialogStepCommands::OpenTypeDesignerChanges(TOpenTypeFeatureSet& aFeatureSet) {
  return !aFeatureSet.EqualContent(fManager.FontContainer().FeatureSet());
}

bool TDialogStepCommands::ApplyChangesOpenTypeDesigner(TOpenTypeFeatureSet& aFeatureSet) {
  if (!OpenTypeDesignerChanges(aFeatureSet)) return false;
  TFontContainer& font = fManager.FontContainer();
  RunUndoStep(fManager, QStringLiteral("OpenType Designer Changes"), [&] {
    font.FeatureSet().SaveToProjectStreamRecent(AddReplayStep(fManager, &TDialogStepCommands::RestoreFeatureSet));
    ReplaceFeatureSet(font, [&] { font.FeatureSet().AssignQM14(aFeatureSet); });
  });
  return true;
}

void TDialogStepCommands::RestoreFeatureSet(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  font.FeatureSet().SaveToProjectStreamRecent(AddReplayStep(aManager, &TDialogStepCommands::RestoreFeatureSet));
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

void TDialogStepCommands::RestoreUnicodeVariationSequences(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  font.UniVarSequences().SaveToStream(AddReplayStep(aManager, &TDialogStepCommands::RestoreUnicodeVariationSequences));
  aStream.SetPosition(0);
  font.LoadUVSFromStream(aStream);
  font.EncodingChanged();
}

bool TDialogStepCommands::ApplyTagSettings(const TTagSettings& aTags) {
  TFontContainer& font = fManager.FontContainer();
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
  std::vector<std::pair<TGlyphContainer*, QString>> changes;
  for (const auto& [index, name] : aNewNames) {
    if (!font.ValidGlyphId(index)) continue;
    TGlyphContainer* glyph = font.Items(index);
    // A name keeps what stands before its first line break, as SetName does.
    QString kept = name;
    const qsizetype breakAt = kept.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (breakAt >= 0) kept.truncate(breakAt);
    if (kept != glyph->Name()) changes.emplace_back(glyph, kept);
  }
  if (changes.empty()) return false;
  std::sort(changes.begin(), changes.end(),
            [](const auto& aA, const auto& aB) { return aA.first->GlyphIndex() < aB.first->GlyphIndex(); });
  RunUndoStep(fManager, QStringLiteral("Change Glyph Names"), [&] {
    TMemoryStream& item = AddReplayStep(fManager, &TGlyphListCommands::RestoreGlyphNames);
    WriteInt32(item, int32_t(changes.size()));
    for (const auto& change : changes) WriteInt32(item, change.first->GlyphIndex());
    for (const auto& change : changes) TGlyphListCommands::WriteStepString(item, change.first->Name());
    for (const auto& [glyph, name] : changes) glyph->SetName(name);
    font.FontSettingsChanged();
  });
  return true;
}

// ---- the dialogs behind those steps

bool TTrueTypeFontManager::ShowAnchorManager() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  TOpenTypeFeatureSet& own = fFontContainer->FeatureSet();
  TOpenTypeFeatureSet copy(fFontContainer.get());
  // The copy re-creates every lookup by its type, as the font's own set does.
  RegisterDefaultLookupClasses(copy);
  copy.SetVariationModel(own.FontMasters(), own.ItemVariationStore());
  copy.AssignQM14(own);
  if (!dialogs->ShowAnchorManager(copy)) return false;
  return TDialogStepCommands(*this).ApplyChangesOpenTypeDesigner(copy);
}

bool TTrueTypeFontManager::ShowUVS() {
  IFontManagerDialogs* dialogs = Dialogs();
  if (!dialogs) return false;
  // Sorted in place, outside any step: the order is no change of its own.
  TUniVarSequences& own = fFontContainer->UniVarSequences();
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

void TTrueTypeFontManager::RemoveExistingGlyphDefinitions(QStringList& aList) const {
  for (qsizetype i = aList.size() - 1; i >= 0; --i) {
    const QString name = TLigatureDefinition(aList[i]).GlyphName();
    TGlyphContainer* glyph = nullptr;
    if (name.isEmpty() || fFontContainer->GlyphByName(name, glyph)) aList.removeAt(i);
  }
}

}  // namespace qm
