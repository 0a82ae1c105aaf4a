/*
 * Runs the editing actions on the open font and keeps the steps that undo and redo them.
 * PerformSelectionAction prepares an action for the selected glyphs, takes out the instructions it
 * would invalidate, runs it and writes everything a replay needs into one stream.
 * RestorePerformSelectionAction reads that stream, applies it and writes the counter step with the
 * direction flipped, so undo and redo share one path. Smaller changes, such as removed hinting or
 * a master's enabled flag, have restore methods built the same way. Each undo group is paired with
 * a BeginUpdate of the font container, so whoever closes or cancels the group must also end that
 * update.
 */
#include "fontmanager/truetypefontmanager.h"

#include <algorithm>
#include <set>

#include "actions/fontactions.factory.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

// Adds an item to the undo store and returns its stream, which the caller fills with what aReplay
// will read. The callback keeps a plain pointer to the manager; that holds because the manager
// owns the store. To be undone and redone in turn, aReplay has to add the counter step itself, as
// the restore methods below do.
TMemoryStream& AddReplayStep(TTrueTypeFontManager& aManager, void (*aReplay)(TTrueTypeFontManager&, TMemoryStream&)) {
  TTrueTypeFontManager* manager = &aManager;
  return *aManager.UndoRedoRepeat().Add(
      [manager, aReplay](TUndoRedoRepeatItem*, TMemoryStream& aStep) { aReplay(*manager, aStep); });
}

// Runs aChange inside one undo group. When it throws, the group is closed and not cancelled, so
// items recorded before the failure stay undoable, and the exception goes on to the caller.
void RunUndoStep(TTrueTypeFontManager& aManager, const QString& aCaption, const std::function<void()>& aChange) {
  aManager.UndoBeginUpdate(aCaption);
  try {
    aChange();
  } catch (...) {
    aManager.EndUndoStep();
    throw;
  }
  aManager.EndUndoStep();
}

// Like RunUndoStep, but aChanged decides afterwards whether the group stays. It is asked only when
// aChange has returned; if either of them throws, the group is closed as a normal step, because
// part of the change may already be recorded.
bool RunUndoStepIfChanged(TTrueTypeFontManager& aManager, const QString& aCaption, const std::function<void()>& aChange,
                          const std::function<bool()>& aChanged) {
  aManager.UndoBeginUpdate(aCaption);
  bool changed = true;
  try {
    aChange();
    changed = aChanged();
  } catch (...) {
    aManager.EndUndoStep();
    throw;
  }
  if (changed) {
    aManager.EndUndoStep();
    return true;
  }
  // Nothing to undo: the group goes, and the font keeps its saved state.
  aManager.UndoRedoRepeat().UndoCancelUpdate();
  // UndoBeginUpdate opened both the undo group and an update of the font container. Cancelling
  // ends only the group, so the update has to be ended here or the container would stay in its
  // updating state.
  aManager.FontContainer().EndUpdate();
  return false;
}

// Forwards to the window's service; the requests that open a dialog are
// refused while an undo group is open.
class TTrueTypeFontManager::TGuardedUI : public IUIService {
 public:
  // Only the reference is stored, because the manager is still being constructed at this point.
  // Target reads fUI at each call, so the window's service can be set or replaced later, but it
  // must be set before the first forwarded request.
  explicit TGuardedUI(TTrueTypeFontManager& aOwner) : fOwner(aOwner) {}

  void ShowMessage(const QString& aText, TMsgDlgType aType) override {
    Check(aText);
    Target().ShowMessage(aText, aType);
  }
  bool AskYesNo(const QString& aText, TMsgDlgType aType) override {
    Check(aText);
    return Target().AskYesNo(aText, aType);
  }
  bool ConfirmWithDontShowAgain(const QString& aCaption, const QString& aText, bool& aShowAgain) override {
    Check(aText);
    return Target().ConfirmWithDontShowAgain(aCaption, aText, aShowAgain);
  }
  // Beeping, opening a link and the clipboard calls are forwarded without Check, so they also work
  // while a group is open.
  void Beep() override { Target().Beep(); }
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    Check(aCaption);
    return Target().RunWithProgress(aThread, aCaption);
  }
  bool ChooseFile(const TFileChoice& aChoice, QString& aFileName) override {
    Check(aChoice.Caption);
    return Target().ChooseFile(aChoice, aFileName);
  }
  bool ChooseFolder(const QString& aCaption, QString& aFolder) override {
    Check(aCaption);
    return Target().ChooseFolder(aCaption, aFolder);
  }
  void OpenUrl(const QString& aUrl) override { Target().OpenUrl(aUrl); }
  void OpenClipboardWithRetry() override { Target().OpenClipboardWithRetry(); }
  void CloseClipboardQuietly() override { Target().CloseClipboardQuietly(); }
  void PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) override {
    Target().PutStreamOnClipboard(aStream, aFormatName);
  }
  void GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) override {
    Target().GetStreamFromClipboard(aStream, aFormatName);
  }
  void CopyTextToClipboard(const QString& aText) override { Target().CopyTextToClipboard(aText); }
  bool ClipboardHasFormat(const QString& aFormatName) override { return Target().ClipboardHasFormat(aFormatName); }
  bool ClipboardHasBitmap() override { return Target().ClipboardHasBitmap(); }
  bool ClipboardHasSVG() override { return Target().ClipboardHasSVG(); }
  bool ClipboardHasPDF() override { return Target().ClipboardHasPDF(); }
  bool ClipboardHasEPS() override { return Target().ClipboardHasEPS(); }

 private:
  IUIService& Target() { return *fOwner.fUI; }
  // Any state other than urrsNone refuses the request, and the exception quotes the text or
  // caption that would have been shown. Callers therefore have to close or cancel their group
  // before they show a message.
  void Check(const QString& aWhat) {
    if (fOwner.fUndoRedoRepeat->UndoRedoRepeatState() != TUndoRedoRepeatState::urrsNone)
      throw FontException(QStringLiteral("A dialog cannot open while an undo step is being written (%1)").arg(aWhat));
  }

  TTrueTypeFontManager& fOwner;
};

namespace {

// The layer the selection shows is referenced, not owned: once an edit (or
// its replay) has deleted that master, the default master is shown instead.
void KeepShownMaster(TBaseLayerInstance& aInstance, TFontMasters& aMasters) {
  // The pointer is only compared with the masters the font still has and is not followed, since
  // the master behind it may already be deleted. An instance that owns its layer cannot lose it
  // this way and is left alone.
  const TBaseLayer* layer = aInstance.Layer();
  if (!layer || aInstance.OwnsLayer()) return;
  for (int i = 0; i < aMasters.Count(); ++i)
    if (aMasters.Items(i) == layer) return;
  aInstance.SetLayer(aMasters.DefaultMaster());
}

// These two values stand where a layer reference otherwise holds a master index. Both are
// negative, so a replay can tell them from a master, which it recognises by a reference of 0 or
// more.
constexpr int32_t kAuxiliaryLayerReference = -2;
constexpr int32_t kNoMasterReference = -1;

bool IsLayerTarget(TSelectionTarget aTarget) {
  return aTarget == TSelectionTarget::stActiveLayer || aTarget == TSelectionTarget::stAllLayers;
}

bool IsFontTarget(TSelectionTarget aTarget) {
  return aTarget == TSelectionTarget::stFont || aTarget == TSelectionTarget::stFontGlyphs;
}

// Looks for the master whose ItemIndex equals aIndex, which is the number the undo steps store,
// and not for a position in the list. Gives null when there is none; most callers turn that into
// an exception naming the step.
TFontMaster* MasterByIndex(TFontContainer& aFont, int32_t aIndex) {
  TFontMasters& masters = aFont.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (masters[i]->ItemIndex() == aIndex) return masters[i];
  return nullptr;
}

// Clears the marks an earlier run left on the layers. TakeHinting decides by these marks, so a
// stale one would take the instructions out of a layer the present action has nothing to do with.
void ClearEngineStates(TFontContainer& aFont) {
  for (int g = 0; g < aFont.Count(); ++g)
    for (const auto& item : aFont.Items(g)->Layers()) {
      TGlyphLayerNew* layer = item.get();
      TLayerStates states = layer->States();
      states.Exclude(TLayerState::lsCustom);
      states.Exclude(TLayerState::lsRemoveHinting);
      states.Exclude(TLayerState::lsHasMemberRemoveHinting);
      layer->SetStates(states);
    }
}

QString GlyphText(TGlyphContainer* aGlyph) {
  if (aGlyph->Name().isEmpty()) return QStringLiteral("Glyph %1").arg(aGlyph->GlyphIndex());
  return QStringLiteral("Glyph %1 (%2)").arg(aGlyph->GlyphIndex()).arg(aGlyph->Name());
}

}  // namespace

TTrueTypeFontManager::TTrueTypeFontManager()
    : fFontContainer(std::make_unique<TFontContainer>()),
      fUndoRedoRepeat(std::make_unique<TbvcUndoRedoRepeatStreamer>()),
      fSelectedLayerInstance(std::make_unique<TBaseLayerInstance>()),
      fSelectedGlyphList(std::make_unique<TSelectedGlyphList>()),
      fSelectedCharacterList(std::make_unique<TCharacterRange>()),
      fGuardedUI(std::make_unique<TGuardedUI>(*this)) {
  // The project is made in the body because it needs the finished font container, to which it gets
  // a plain pointer.
  fProject = std::make_unique<TQuillmarkProject>();
  fProject->SetFontContainer(fFontContainer.get());
  fProject->OnNameChange = [this](TQuillmarkProject*, const QString& aFileName) { ProjectNameChanged(aFileName); };
}

// The project goes first, as it points to the font container without owning it. The resets fix
// this order whatever the order of the members in the class.
TTrueTypeFontManager::~TTrueTypeFontManager() {
  fProject.reset();
  fFontContainer.reset();
  fUndoRedoRepeat.reset();
  fSelectedLayerInstance.reset();
  fSelectedGlyphList.reset();
  fSelectedCharacterList.reset();
}

IUIService& TTrueTypeFontManager::UI() { return *fGuardedUI; }

void TTrueTypeFontManager::ProjectNameChanged(const QString& aFileName) { SetFilename(aFileName); }

// Also the path by which a new project name arrives through OnNameChange. The value is stored
// before the callback runs, so a listener that asks for the file name gets the new one.
void TTrueTypeFontManager::SetFilename(const QString& aValue) {
  fFileName = aValue;
  if (UpdateFileName) UpdateFileName(this, aValue);
}

// ---- selection and display

void TTrueTypeFontManager::SetSelectedGlyph(TGlyphContainer* aGlyph) {
  // The shown layer is taken over from the font container's own instance. A null glyph still does
  // this and leaves the glyph selection empty.
  fSelectedLayerInstance->Assign(fFontContainer->LayerInstance());
  fSelectedGlyphList->Clear();
  if (aGlyph) fSelectedGlyphList->SetSelected(aGlyph->GlyphIndex(), true);
}

// Selects the glyph together with the master this layer belongs to. Unlike SetSelectedGlyph, a
// null argument leaves the present selection untouched.
void TTrueTypeFontManager::SetSelectedGlyphLayer(TGlyphLayerMaster* aGlyphLayer) {
  if (!aGlyphLayer) return;
  fSelectedLayerInstance->SetLayer(aGlyphLayer->Master());
  fSelectedGlyphList->Clear();
  fSelectedGlyphList->SetSelected(aGlyphLayer->GlyphIndex(), true);
}

// The project stores a plain number. One below 0 or above ocDoubleStroke, as a damaged or foreign
// project may hold, counts as ocExclude and is not cast to a value the enumeration lacks.
TOpenContours TTrueTypeFontManager::OpenContours() const {
  const int32_t value = fProject->GetOpenContours();
  if (value < 0 || value > int32_t(TOpenContours::ocDoubleStroke)) return TOpenContours::ocExclude;
  return TOpenContours(value);
}

TGlyphOutlineMode TTrueTypeFontManager::OutlineMode() const {
  return TFontContainer::OutlineMode(OpenContours(), AppSettings().GlyphOutlineFillMode);
}

void TTrueTypeFontManager::InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                                                  bool aInEditor) const {
  const auto& settings = AppSettings();
  fFontContainer->InitOutlineDrawOptions(aOutlineDrawOptions, aCurrentPPI, TGlyphDrawMode(settings.GlyphDrawMode),
                                         OutlineMode(), settings.FilledOutline, aInEditor);
  // Set after the container's own initialisation so that this choice stands. Both stroke settings
  // draw the contour open; what separates them reaches the container through OutlineMode.
  switch (OpenContours()) {
    case TOpenContours::ocClose: aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmClose; break;
    case TOpenContours::ocExclude: aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmExclude; break;
    case TOpenContours::ocSingleStroke:
    case TOpenContours::ocDoubleStroke: aOutlineDrawOptions.OpenContourMode = TOpenContourMode::ocmOpen; break;
  }
}

// Builds a text in which a glyph appears as its character or as a slash and its name. A glyph
// mapped to 65 gives A, an unmapped one named a.alt gives /a.alt. It stops after 255 entries;
// entries are counted, not text units, so a character above U+FFFF counts once though it takes two
// units. Indexes outside the font are skipped.
QString TTrueTypeFontManager::GetSelectedGlyphsPreviewText() const {
  QString text;
  int count = 0;
  for (int32_t i = 0; i < fSelectedGlyphList->Count() && count < 255; ++i) {
    const int32_t index = fSelectedGlyphList->GetItems(i);
    if (!fFontContainer->ValidGlyphId(index)) continue;
    TGlyphContainer* glyph = fFontContainer->Items(index);
    const int32_t cp = glyph->IsMapped() ? glyph->FirstCodePoint() : -1;
    // Code point 47 is the slash that introduces a name, so that glyph has to be written by name
    // as well. Control characters, 0 to 31 and 127 to 159, would not be visible in the text and go
    // the same way, as do unmapped glyphs with -1.
    const bool control = cp < 0 || cp <= 31 || cp == 47 || (cp >= 127 && cp <= 159);
    if (!control) {
      // A surrogate value is no character: it is left out without an entry.
      if (cp <= 0xD7FF || (cp >= 0xE000 && cp <= 0x10FFFF)) {
        const char32_t scalar = char32_t(cp);
        text += QString::fromUcs4(&scalar, 1);
        ++count;
      }
      continue;
    }
    text += QLatin1Char('/') + glyph->Name();
    ++count;
  }
  return text;
}

// ---- the engine

std::unique_ptr<TActionBase> TTrueTypeFontManager::CreateActionByType(TActionType aActionType,
                                                                     TSelectionTarget aTarget) {
  // A factory set on the manager replaces the standard one. Replays create their actions here too,
  // through ReadActionHeader, so such a factory must also answer for the types stored in the undo
  // steps.
  if (fActionFactory) return fActionFactory(fFontContainer.get(), aActionType, aTarget);
  return qm::CreateActionByType(fFontContainer.get(), aActionType, aTarget);
}

void TTrueTypeFontManager::PerformActionByType(TActionType aActionType, TSelectionTarget aTarget,
                                               const QString& aName) {
  std::unique_ptr<TActionBase> action = CreateActionByType(aActionType, aTarget);
  action->SetName(aName);
  PerformSelectionAction(*action);
}

// Settles stAllLayers for one glyph; any other target is returned unchanged. An auxiliary layer is
// edited alone. Otherwise the whole glyph is changed when editing across layers is on and its
// layers are compatible, else just the active layer. One run can therefore treat glyph 5 as
// stGlyphs and glyph 6 as stActiveLayer. The action must already have its auxiliary layer and its
// across setting.
TSelectionTarget TTrueTypeFontManager::EffectiveTarget(TGlyphContainer* aGlyph, const TActionBase& aAction) const {
  if (aAction.Target() != TSelectionTarget::stAllLayers) return aAction.Target();
  if (aAction.AuxiliaryLayer()) return TSelectionTarget::stActiveLayer;
  if (aAction.EditAcrossLayers() && aGlyph->Layers().CompatibleLayers()) return TSelectionTarget::stGlyphs;
  return TSelectionTarget::stActiveLayer;
}

// The auxiliary layer wins over the selected one, whichever glyph is asked for. The result can be
// null when the glyph has no layer for the selected instance; an edit then records the glyph as
// not included.
TGlyphLayerNew* TTrueTypeFontManager::TargetLayer(TGlyphContainer* aGlyph) const {
  if (fAuxiliaryLayer) return fAuxiliaryLayer;
  return aGlyph->Layers().FindByLayer(fSelectedLayerInstance->Layer());
}

// The order is type, target, across setting, then the action's own header. ReadActionHeader reads
// the same order, and it needs the first two to create the object that can read the rest.
void TTrueTypeFontManager::WriteActionHeader(TStream& aStream, TActionBase& aAction) {
  WriteUInt16(aStream, uint16_t(aAction.ActionType()));
  WriteUInt8(aStream, uint8_t(aAction.Target()));
  WriteBoolean(aStream, aAction.EditAcrossLayers());
  aAction.SaveHeaderToStream(aStream);
}

std::unique_ptr<TActionBase> TTrueTypeFontManager::ReadActionHeader(TStream& aStream) {
  const uint16_t kind = ReadUInt16(aStream);
  const uint8_t target = ReadUInt8(aStream);
  // The type and the target are checked before they are used as enumeration values, so a damaged
  // step ends in an exception and not in an action of an undefined kind.
  if (kind >= kActionTypeCount) throw FontException(QStringLiteral("Unknown action type"));
  auto action = CreateActionByType(TActionType(kind), CheckedEnum<TSelectionTarget>(target, QStringLiteral("action target")));
  action->SetEditAcrossLayers(ReadBoolean(aStream));
  action->LoadHeaderFromStream(aStream);
  return action;
}

// Turns a stored or selected index into a glyph, or throws with aWhere as the start of the
// message. Replays use it so that a step that does not fit the font is refused before the index is
// used.
TGlyphContainer* TTrueTypeFontManager::CheckedGlyph(int32_t aIndex, const QString& aWhere) const {
  if (!fFontContainer->ValidGlyphId(aIndex))
    throw FontException(QStringLiteral("%1: glyph %2 is not in the font (%3 glyphs)")
                            .arg(aWhere)
                            .arg(aIndex)
                            .arg(fFontContainer->Count()));
  return fFontContainer->Items(aIndex);
}

// Finds the layer in two stages, first the master by its index and then the glyph's layer for it,
// with a message for each, so the text shows whether the font or just this glyph lacks it.
TGlyphLayerNew* TTrueTypeFontManager::CheckedMasterLayer(TGlyphContainer* aGlyph, int32_t aMasterIndex,
                                                         const QString& aWhere) const {
  TFontMaster* master = MasterByIndex(*fFontContainer, aMasterIndex);
  if (!master)
    throw FontException(QStringLiteral("%1: glyph %2, master %3 is not in the font (%4 masters)")
                            .arg(aWhere)
                            .arg(aGlyph->GlyphIndex())
                            .arg(aMasterIndex)
                            .arg(fFontContainer->FontMasters().Count()));
  TGlyphLayerNew* layer = aGlyph->Layers().FindByMaster(master);
  if (!layer)
    throw FontException(QStringLiteral("%1: glyph %2 (%3) has no layer for master %4 (%5)")
                            .arg(aWhere)
                            .arg(aGlyph->GlyphIndex())
                            .arg(aGlyph->Name())
                            .arg(aMasterIndex)
                            .arg(master->Name()));
  return layer;
}

// An offset of 0 passes and means that the section is absent; no section can start there because
// the header does. An offset equal to the stream size passes too, as the start of a section
// without bytes.
int64_t TTrueTypeFontManager::CheckedOffset(TStream& aStream, int32_t aOffset, const char* aWhat) const {
  if (aOffset < 0 || aOffset > aStream.Size())
    throw FontException(QStringLiteral("Undo step: the %1 offset %2 lies outside the step (%3 bytes)")
                            .arg(QLatin1String(aWhat))
                            .arg(aOffset)
                            .arg(aStream.Size()));
  return aOffset;
}

// Writes how a replay finds the edited layer again. A smart or design helper layer has no master,
// so it is named by position: layer 3 of glyph 12 becomes -2, 12, 3. Otherwise a single master
// index is written, or -1 when the selection shows a location that is no master.
void TTrueTypeFontManager::WriteLayerReference(TStream& aStream) {
  if (fAuxiliaryLayer && (dynamic_cast<TGlyphLayerSmart*>(fAuxiliaryLayer) ||
                          dynamic_cast<TGlyphLayerDesignHelper*>(fAuxiliaryLayer))) {
    WriteInt32(aStream, kAuxiliaryLayerReference);
    const int32_t glyph = fSelectedGlyphList->Count() > 0 ? fSelectedGlyphList->GetItems(0) : -1;
    WriteInt32(aStream, glyph);
    WriteInt32(aStream, fFontContainer->ValidGlyphId(glyph) ? fFontContainer->Items(glyph)->Layers().IndexOf(fAuxiliaryLayer) : -1);
    return;
  }
  TBaseLayer* layer = fSelectedLayerInstance->Layer();
  if (layer && layer->IsMaster()) {
    WriteInt32(aStream, layer->ItemIndex());
    return;
  }
  // A location of its own may still lie exactly on a master. Then that master's index is stored,
  // and the replay can find the layer.
  TFontMaster* master = nullptr;
  if (layer && fFontContainer->FontMasters().FindByTuple(layer->GetTuple(), master) && master) {
    WriteInt32(aStream, master->ItemIndex());
    return;
  }
  WriteInt32(aStream, kNoMasterReference);
}

namespace {

// What a layer's instructions are written for: its outline (taken while it
// holds none) and its metrics.
QByteArray HintedShape(const TGlyphLayerNew& aLayer) {
  // The result is only compared as bytes, before a run and after it. The side offsets and advance
  // values are included because changed metrics make the instructions as stale as a changed
  // outline.
  TMemoryStream shape;
  aLayer.Outline().PreciseSaveToStreamEx(shape);
  const TOutlineMetrics& metrics = aLayer.Metrics();
  WriteDouble(shape, metrics.HorizontalOffset());
  WriteDouble(shape, metrics.VerticalOffset());
  WriteDouble(shape, metrics.ValueAW());
  WriteDouble(shape, metrics.ValueAH());
  return shape.Bytes();
}

const TLayerStates kRemovesHinting{TLayerState::lsRemoveHinting, TLayerState::lsHasMemberRemoveHinting};

// What the project keeps of a glyph outside its own record: its master
// anchors, its helper layers and the anchors of its backgrounds and smart
// layers.
QByteArray SideRecords(TFontContainer& aFont, TGlyphContainer& aGlyph) {
  // These bytes are compared and not read back. Without them, an action that moves just an anchor
  // would look like one that changed nothing, and its record would be dropped.
  TMemoryStream stream;
  aFont.FeatureSet().Anchors().SaveToUniversalStream(stream, &aGlyph);
  aGlyph.Layers().SaveAuxiliaryToStream(stream);
  aGlyph.SaveLayerAnchorsChunk(stream, TLayerAnchorSectionKind::lasMasterBackground);
  aGlyph.SaveLayerAnchorsChunk(stream, TLayerAnchorSectionKind::lasSmartOwn);
  return stream.Bytes();
}

}  // namespace

// What one run of PerformSelectionAction took out: filled by TakeHinting, completed with the
// recorded glyphs during the run and consumed by WriteHinting. The layer pointers are not owned,
// and the run may delete the layers behind them.
struct TTrueTypeFontManager::THintingTaken {
  struct TEntry {
    int32_t Glyph = 0;
    int32_t Master = 0;
    // Only compared until it is found again in its glyph's layers.
    TGlyphLayerNew* Layer = nullptr;
    QByteArray Instructions;  // as SaveHintingDataToStream writes them
  };
  struct TShape {
    int32_t Glyph = 0;
    TGlyphLayerNew* Layer = nullptr;
    QByteArray Before;
  };
  std::vector<TEntry> Entries;
  // Every layer marked, directly or through a member, once instructions
  // were taken.
  std::vector<TShape> Shapes;
  // The glyphs the run wrote a record of.
  std::set<int32_t> Recorded;
};

// Takes the instructions out of every marked layer and remembers them. The first loop passes the
// marks on to composites, whose instructions depend on the outlines of their members. The second
// collects, and only after it are the instructions removed.
void TTrueTypeFontManager::TakeHinting(THintingTaken& aTaken) {
  for (int g = 0; g < fFontContainer->Count(); ++g)
    for (const auto& layer : fFontContainer->Items(g)->Layers()) layer->SetHasMemberRemoveHinting();
  // Every entry is read before any instructions go, so a failure on the
  // way leaves the document as it was.
  for (int g = 0; g < fFontContainer->Count(); ++g)
    for (const auto& item : fFontContainer->Items(g)->Layers()) {
      TGlyphLayerNew* layer = item.get();
      if (!layer->States().Intersects(kRemovesHinting)) continue;
      const TBaseLayer* base = layer->BaseLayer();
      // A layer without a base layer is passed over, since an entry names its layer by master
      // index and could not be found again. A layer without instructions has nothing to keep.
      if (!base || !layer->Outline().HasHintingData()) continue;
      TMemoryStream instructions;
      layer->Outline().SaveHintingDataToStream(instructions);
      aTaken.Entries.push_back({g, base->ItemIndex(), layer, instructions.Bytes()});
    }
  if (aTaken.Entries.empty()) return;
  // The removal comes before the shapes are taken, so both sides of the later comparison are
  // outlines without instructions. Otherwise taking the instructions out would itself count as a
  // change.
  for (const THintingTaken::TEntry& entry : aTaken.Entries) entry.Layer->Outline().RemoveHintingData();
  for (int g = 0; g < fFontContainer->Count(); ++g)
    for (const auto& item : fFontContainer->Items(g)->Layers())
      if (item->States().Intersects(kRemovesHinting)) aTaken.Shapes.push_back({g, item.get(), HintedShape(*item)});
}

// Decides which layers lose their instructions for good, gives them back to the others and writes
// the block for the replay. The block is an Int32 count, then for each entry the glyph, the master
// and the instructions. Returns where it starts, or 0 when nothing was written. With aKeepAll all
// entries are written and no layer gets anything back.
int64_t TTrueTypeFontManager::WriteHinting(TStream& aStream, THintingTaken& aTaken, bool aKeepAll) {
  if (aTaken.Entries.empty()) return 0;
  auto found = [this](int32_t aGlyph, const TGlyphLayerNew* aLayer) {
    return fFontContainer->ValidGlyphId(aGlyph) && fFontContainer->Items(aGlyph)->Layers().IndexOf(aLayer) >= 0;
  };
  // A layer the run took away or replaced cannot be compared: then every
  // composite built on it may have changed too, and all entries stay.
  const bool compare =
      !aKeepAll && std::all_of(aTaken.Shapes.begin(), aTaken.Shapes.end(),
                               [&](const THintingTaken::TShape& aShape) { return found(aShape.Glyph, aShape.Layer); });
  // Kept: written into the block. Taken: the layer goes without.
  std::vector<bool> keep(aTaken.Entries.size(), true), taken(aTaken.Entries.size(), true);
  if (compare) {
    // The marks anew: a layer changed when its shape did, a composite when
    // one of its members did (however deep).
    for (int g = 0; g < fFontContainer->Count(); ++g)
      for (const auto& item : fFontContainer->Items(g)->Layers()) item->DoStateChange({}, {TLayerState::lsCustom, TLayerState::lsHasMemberRemoveHinting});
    // The direct mark is set anew by comparison, replacing the one given before the run, which
    // only said that the layer might change. The loop after this one then carries it to
    // composites, so it must not run earlier.
    for (const THintingTaken::TShape& shape : aTaken.Shapes) {
      TLayerStates states = shape.Layer->States();
      if (HintedShape(*shape.Layer) == shape.Before)
        states.Exclude(TLayerState::lsRemoveHinting);
      else
        states.Include(TLayerState::lsRemoveHinting);
      shape.Layer->SetStates(states);
    }
    for (int g = 0; g < fFontContainer->Count(); ++g)
      for (const auto& item : fFontContainer->Items(g)->Layers()) item->SetHasMemberRemoveHinting();
    // A layer left as it was gets its instructions back; its glyph's record,
    // taken while they were out, would lose them on undo: the block keeps
    // them for the replay to put back after the records.
    for (size_t i = 0; i < aTaken.Entries.size(); ++i) {
      // Suppose glyphs 5, 7 and 9 gave up instructions, 5 was changed, 7 uses 5 and 9 stayed as it
      // was without a record. Then 5 and 7 are taken and kept in the block, while 9 is neither, so
      // the count is 2 and 9 gets its instructions back. Had 9 been recorded, it would get them
      // back and still be in the block.
      taken[i] = aTaken.Entries[i].Layer->States().Intersects(kRemovesHinting);
      keep[i] = taken[i] || aTaken.Recorded.count(aTaken.Entries[i].Glyph) > 0;
    }
  }
  TMemoryStream entries;
  WriteInt32(entries, 0);
  int32_t count = 0;
  for (size_t i = 0; i < aTaken.Entries.size(); ++i) {
    const THintingTaken::TEntry& entry = aTaken.Entries[i];
    if (!keep[i]) continue;
    WriteInt32(entries, entry.Glyph);
    WriteInt32(entries, entry.Master);
    entries.WriteBuffer(entry.Instructions.constData(), entry.Instructions.size());
    ++count;
  }
  // Giving instructions back has to wait until the shapes have been compared, because those are
  // taken without them.
  for (size_t i = 0; i < aTaken.Entries.size(); ++i)
    if (!taken[i]) {
      TMemoryStream instructions(aTaken.Entries[i].Instructions);
      aTaken.Entries[i].Layer->Outline().LoadHintingDataFromStream(instructions);
    }
  // With no entry left, nothing is appended and 0 tells the step that it has no hinting block.
  // Otherwise the real count replaces the placeholder at the start of the buffer before it is
  // copied.
  if (count == 0) return 0;
  StreamWriteAt(entries, &count, 4, 0);
  const int64_t offset = aStream.Position();
  aStream.CopyFrom(entries, 0);
  return offset;
}

// fClock, when set, supplies the time in place of the system clock.
void TTrueTypeFontManager::StampLastChange(TGlyphContainer* aGlyph) {
  aGlyph->SetLastChange(fClock ? fClock() : NowDateTime());
}

// Runs one action on the selection as one undo step. The result is true when there was nothing to
// do, and false when the active layer is no master, a glyph stopped the run or the action aborted.
// A failure part-way restores the glyph concerned, keeps the finished ones undoable and throws.
bool TTrueTypeFontManager::PerformSelectionAction(TActionBase& aAction) {
  const QString name = aAction.Name();
  TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.PerformSelectionAction"), name);
  TExceptionHandler::StoreTrail(QStringLiteral("Edit"), name);
  const TSelectionTarget target = aAction.Target();
  if (target == TSelectionTarget::stVisibleLayers)
    throw FontException(QStringLiteral("%1: an edit cannot target the visible layers").arg(name));
  // An interpolated location has no layer that could hold the edit, so the command just beeps.
  // This comes before the action is set up and before any group is open.
  if (target == TSelectionTarget::stActiveLayer && !fAuxiliaryLayer) {
    TBaseLayer* layer = fSelectedLayerInstance->Layer();
    if (!layer || !layer->IsMaster()) {
      UI().Beep();
      return false;
    }
  }
  // These settings must precede the Prepare calls: EffectiveTarget reads the auxiliary layer and
  // the across setting from the action, not from the manager.
  aAction.SetSelectedGlyphList(fSelectedGlyphList.get());
  aAction.SetSelectedLayerInstance(fSelectedLayerInstance.get());
  aAction.SetAuxiliaryLayer(fAuxiliaryLayer);
  aAction.SetEditAcrossLayers(AppSettings().EditAcrossLayers);
  aAction.SetUIService(fUI);
  ClearEngineStates(*fFontContainer);

  // The glyphs in selection order; an index outside the font is refused now.
  std::vector<TGlyphContainer*> glyphs;
  if (!IsFontTarget(target))
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i)
      glyphs.push_back(CheckedGlyph(fSelectedGlyphList->GetItems(i), name));
  // Preparation follows the same choice of whole glyph or single layer as the run itself. It has
  // to be complete before TakeHinting, which looks at the marks on the layers. For font targets
  // the list of glyphs is empty, so only stFontGlyphs prepares single glyphs, in the loop further
  // down.
  aAction.Prepare();
  for (TGlyphContainer* glyph : glyphs) {
    const TSelectionTarget effective = EffectiveTarget(glyph, aAction);
    if (effective == TSelectionTarget::stGlyphs) {
      aAction.PrepareGlyph(glyph);
    } else if (effective == TSelectionTarget::stActiveLayer) {
      if (TGlyphLayerNew* layer = TargetLayer(glyph)) aAction.PrepareLayer(layer);
    }
  }
  if (target == TSelectionTarget::stFontGlyphs)
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i)
      aAction.PrepareGlyph(CheckedGlyph(fSelectedGlyphList->GetItems(i), name));
  // When the action declines, no undo group has been opened and no instructions have been taken,
  // so there is nothing to close. The messages can be shown at once.
  if (!aAction.Perform()) {
    aAction.ShowDeferredMessages(UI());
    return true;
  }

  BeginActionUndoStep(aAction);
  bool goOn = true;
  // The step holds something to restore: removed hinting or a finished
  // record (a failed glyph is put back and holds nothing).
  bool recorded = false;
  // A glyph or layer record was written.
  bool included = false;
  THintingTaken taken;
  int64_t offsets = 0;
  int64_t selectionOffset = 0, hintingOffset = 0, dataOffset = 0;
  TMemoryStream* step = nullptr;
  try {
    step = fUndoRedoRepeat->Add(
        [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStream) { RestorePerformSelectionAction(aSender, aStream); });
    WriteActionHeader(*step, aAction);
    // The first flag says that the step holds data, the second that replaying it is an undo.
    // RestorePerformSelectionAction writes the second one inverted into its counter step.
    WriteBoolean(*step, true);
    WriteBoolean(*step, true);
    offsets = step->Position();
    // Room for the offsets of selection, hinting and data, 12 bytes that finish fills in. The
    // sections can thus stand in any order, and a value left at 0 marks one as absent.
    for (int i = 0; i < 3; ++i) WriteInt32(*step, 0);
    selectionOffset = step->Position();
    if (target == TSelectionTarget::stFont) {
      selectionOffset = 0;
    } else if (target == TSelectionTarget::stFontGlyphs || target == TSelectionTarget::stGlyphs) {
      fSelectedGlyphList->SaveToStream(*step);
    } else if (IsLayerTarget(target)) {
      fSelectedGlyphList->SaveToStream(*step);
      WriteLayerReference(*step);
    }
    TakeHinting(taken);
    // A font record may renumber glyphs: its step keeps every entry, before
    // the record. A glyph or layer run writes the block after its records,
    // once it knows which layers it changed.
    if (IsFontTarget(target)) hintingOffset = WriteHinting(*step, taken, true);
    // Taken instructions alone make the step worth keeping if a font action fails later. For glyph
    // and layer runs the value is worked out again after WriteHinting, which may have given them
    // all back.
    recorded = !taken.Entries.empty();
    dataOffset = step->Position();
  } catch (...) {
    // Nothing of the document changed yet: the group goes.
    fUndoRedoRepeat->UndoCancelUpdate();
    fFontContainer->EndUpdate();
    throw;
  }

  // Once the group holds a record, a failure still leaves a replayable step:
  // the glyph being changed is put back from its snapshot and recorded as not
  // included, and so is every glyph after it.
  auto finish = [&]() {
    // Goes back to fill in the offsets, then returns to the end so that a later write does not
    // land on top of the sections.
    const int64_t end = step->Position();
    step->SetPosition(offsets);
    WriteInt32(*step, int32_t(selectionOffset));
    WriteInt32(*step, int32_t(hintingOffset));
    WriteInt32(*step, int32_t(dataOffset));
    step->SetPosition(end);
  };
  size_t current = 0;
  TMemoryStream snapshot;
  int64_t recordStart = 0;
  // A glyph the action left as it was (its project form and what the
  // project keeps of it elsewhere) holds no record: it is written as not
  // included, and the hinting taken from it goes back.
  QByteArray sideBefore;
  // Must run before the action touches the glyph. The snapshot serves twice: it restores the glyph
  // after a failure, and it shows afterwards whether anything changed.
  auto takeSnapshot = [&](TGlyphContainer* aGlyph) {
    aGlyph->SaveGlyphToStreamQM14(snapshot);
    if (aAction.ChangeLiesInGlyph()) sideBefore = SideRecords(*fFontContainer, *aGlyph);
  };
  // Decides after the run whether the glyph's record stays. The comparison is made only if the
  // action says that its change lies in the glyph; for other actions equal glyph data proves
  // nothing, and the record is kept.
  auto keepRecord = [&](TGlyphContainer* aGlyph) {
    if (aAction.ChangeLiesInGlyph()) {
      TMemoryStream after;
      aGlyph->SaveGlyphToStreamQM14(after);
      if (after.Bytes() == snapshot.Bytes() && SideRecords(*fFontContainer, *aGlyph) == sideBefore) {
        // Cuts the record off together with its include flag and writes false in their place. The
        // replay still finds one flag for this glyph and stays in step with the selection.
        step->SetSize(recordStart);
        step->SetPosition(recordStart);
        WriteBoolean(*step, false);
        return;
      }
    }
    taken.Recorded.insert(aGlyph->GlyphIndex());
    recorded = included = true;
    StampLastChange(aGlyph);
  };
  try {
    if (IsFontTarget(target)) {
      // A font record that fails part-way stays readable for what it did, or
      // is taken back whole (the actions see to it).
      aAction.PerformFont(*step);
      recorded = true;
    } else {
      for (current = 0; current < glyphs.size(); ++current) {
        TGlyphContainer* glyph = glyphs[current];
        const TSelectionTarget effective = EffectiveTarget(glyph, aAction);
        // The choice made for this glyph is stored and not worked out again on replay, since
        // whether its layers are compatible may differ by then. The byte lies before recordStart,
        // so cutting a record off leaves it in place.
        if (target == TSelectionTarget::stAllLayers) WriteUInt8(*step, uint8_t(effective));
        recordStart = step->Position();
        snapshot.Clear();
        if (effective == TSelectionTarget::stGlyphs) {
          if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) aAction.AssignSelections(main);
          // Once PerformGlyph has returned false, goOn excludes the glyphs that follow. They still
          // get their false flag, because the replay walks the whole stored selection and expects
          // one for each.
          const bool include = goOn && aAction.IncludeGlyph(glyph);
          WriteBoolean(*step, include);
          if (include) {
            takeSnapshot(glyph);
            goOn = aAction.PerformGlyph(glyph, *step);
            keepRecord(glyph);
          }
        } else if (effective == TSelectionTarget::stActiveLayer) {
          TGlyphLayerNew* layer = goOn ? TargetLayer(glyph) : nullptr;
          bool include = false;
          if (layer) {
            aAction.AssignSelections(layer);
            include = aAction.IncludeLayer(layer);
          }
          // Written even when the glyph has no such layer. With three selected glyphs of which the
          // second lacks the layer, the flags read true, false, true, and only the first and third
          // are followed by a record.
          WriteBoolean(*step, include);
          if (include) {
            takeSnapshot(glyph);
            aAction.PerformLayer(layer, *step);
            keepRecord(glyph);
          } else {
            aAction.SkipLayer();
          }
        }
        glyph->Layers().PreventSelectionOutOfBounds();
      }
      // Comes after the last record, when it is known which layers changed. If no glyph was
      // included and all instructions went back, recorded turns false and the step is dropped
      // below.
      hintingOffset = WriteHinting(*step, taken, false);
      recorded = included || hintingOffset != 0;
    }
    finish();
  } catch (...) {
    try {
      // Bytes beyond dataOffset mean that the font action wrote at least part of its record, so
      // the step must stay to take that part back.
      if (IsFontTarget(target)) recorded = recorded || step->Size() > dataOffset;
      // When current has reached the end of the list, the failure came after the last glyph, and
      // there is no half-done record to remove.
      if (!IsFontTarget(target) && current < glyphs.size()) {
        TGlyphContainer* failed = glyphs[current];
        const TSelectionTarget effective = EffectiveTarget(failed, aAction);
        // Each pass clears the snapshot and only takeSnapshot fills it, so an empty one means that
        // the action had not yet begun to change this glyph.
        if (snapshot.Size() > 0) {
          snapshot.SetPosition(0);
          failed->LoadGlyphFromStreamQM14(snapshot, int(TFontContainer::kGlyphOutlinesVersion));
        }
        step->SetSize(recordStart);
        step->SetPosition(recordStart);
        if (effective == TSelectionTarget::stGlyphs || effective == TSelectionTarget::stActiveLayer)
          WriteBoolean(*step, false);
        for (size_t later = current + 1; later < glyphs.size(); ++later) {
          const TSelectionTarget next = EffectiveTarget(glyphs[later], aAction);
          if (target == TSelectionTarget::stAllLayers) WriteUInt8(*step, uint8_t(next));
          if (next == TSelectionTarget::stGlyphs || next == TSelectionTarget::stActiveLayer) WriteBoolean(*step, false);
        }
      }
      if (!IsFontTarget(target)) {
        // After a failure the entries are all kept and their layers stay without instructions;
        // undoing the step puts them back. That avoids comparing layers in a document whose run
        // was cut short.
        hintingOffset = WriteHinting(*step, taken, true);
        recorded = included || hintingOffset != 0;
      }
      finish();
    } catch (...) {
      // The snapshot could not be put back: the step keeps what it has.
    }
    if (recorded) {
      // An error while closing the group is dropped here, so that the rethrow below reports the
      // failure that started it.
      try {
        EndUndoStep();
      } catch (...) {
      }
    } else {
      fUndoRedoRepeat->UndoCancelUpdate();
      try {
        fFontContainer->EndUpdate();
      } catch (...) {
      }
    }
    throw;
  }
  // The run may have removed the shown master, so the instance is set right before the selection
  // is synchronised with it.
  KeepShownMaster(*fSelectedLayerInstance, fFontContainer->FontMasters());
  fFontContainer->ForceSyncSelection();
  // A run that changed nothing (no glyph or layer included or changed, no hinting
  // removed, or a font action that says so) leaves no step to undo.
  if (IsFontTarget(target) ? aAction.ChangedNothing() && hintingOffset == 0 : !recorded) {
    fUndoRedoRepeat->UndoCancelUpdate();
    fFontContainer->EndUpdate();
  } else {
    EndUndoStep();
  }
  // The messages wait until the group is closed or cancelled, since the guarded service refuses to
  // open a dialog before that.
  aAction.ShowDeferredMessages(UI());
  // An action that failed part-way (an import that could not read a file)
  // keeps what it did, but the command did not succeed.
  return goOn && !aAction.Aborted();
}

// Replays a step in either direction and records the opposite one while reading. The counter step
// gets the same header and sections with its own offsets, as its sections stand in the order
// hinting, selection, data. Glyphs, masters and hinting layers are looked up first, and the
// changes start with the data section.
void TTrueTypeFontManager::RestorePerformSelectionAction(TUndoRedoRepeatItem*, TMemoryStream& aStream) {
  TMemoryStream& out = *fUndoRedoRepeat->Add(
      [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStep) { RestorePerformSelectionAction(aSender, aStep); });
  aStream.SetPosition(0);
  std::unique_ptr<TActionBase> action = ReadActionHeader(aStream);
  const QString name = action->Name();
  TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.RestorePerformSelectionAction"), name);
  TExceptionHandler::StoreTrail(QStringLiteral("Undo.replay"), name);
  action->SetSelectedGlyphList(fSelectedGlyphList.get());
  const TSelectionTarget target = action->Target();
  WriteActionHeader(out, *action);
  const bool hasData = ReadBoolean(aStream);
  WriteBoolean(out, hasData);
  if (!hasData) return;
  const bool undo = ReadBoolean(aStream);
  WriteBoolean(out, !undo);
  const int64_t selectionOffset = CheckedOffset(aStream, ReadInt32(aStream), "selection");
  const int64_t hintingOffset = CheckedOffset(aStream, ReadInt32(aStream), "hinting");
  const int64_t dataOffset = CheckedOffset(aStream, ReadInt32(aStream), "data");
  const int64_t offsets = out.Position();
  for (int i = 0; i < 3; ++i) WriteInt32(out, 0);
  int64_t newSelection = 0, newHinting = 0, newData = 0;

  // Everything is found before anything changes: a step that names glyphs
  // or layers the font does not have is refused whole.
  std::vector<TGlyphLayerNew*> hintingLayers;
  std::vector<std::pair<int32_t, int32_t>> hintingEntries;
  if (hintingOffset != 0) {
    aStream.SetPosition(hintingOffset);
    newHinting = out.Position();
    const int32_t count = ReadInt32(aStream);
    if (count < 0) throw FontException(QStringLiteral("Undo step %1: damaged hinting count %2").arg(name).arg(count));
    // An entry has at least 12 bytes: glyph, master and the length of its instructions. A count of
    // 3 thus needs 36 bytes after it, and a damaged large count is refused before the loop starts.
    aStream.RequireRemaining(int64_t(count) * 12, "hinting entries");
    WriteInt32(out, count);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t glyphIndex = ReadInt32(aStream);
      const int32_t masterIndex = ReadInt32(aStream);
      TGlyphLayerNew* layer = CheckedMasterLayer(CheckedGlyph(glyphIndex, name), masterIndex, name);
      WriteInt32(out, glyphIndex);
      WriteInt32(out, masterIndex);
      // Saves what the layer holds now, before the records change it, so that replaying the
      // counter step comes back to this state. The stored instructions are only skipped here, by
      // their big-endian length, and loaded at the end.
      layer->Outline().SaveHintingDataToStream(out);
      const uint32_t size = ReadUInt32BE(aStream);
      aStream.RequireRemaining(size, "hinting instructions");
      aStream.Seek(size, TSeekOrigin::soCurrent);
      hintingLayers.push_back(layer);
      hintingEntries.emplace_back(glyphIndex, masterIndex);
    }
  }
  int32_t reference = kNoMasterReference;
  int32_t referenceGlyph = -1;
  int32_t referenceLayer = -1;
  if (selectionOffset > 0) {
    aStream.SetPosition(selectionOffset);
    newSelection = out.Position();
    // The stored selection replaces the current one, since the records that follow are in its
    // order and carry no glyph index here. It is also what the user then sees selected.
    fSelectedGlyphList->LoadFromStream(aStream);
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) CheckedGlyph(fSelectedGlyphList->GetItems(i), name);
    fSelectedGlyphList->SaveToStream(out);
    if (IsLayerTarget(target)) {
      reference = ReadInt32(aStream);
      WriteInt32(out, reference);
      if (reference == kAuxiliaryLayerReference) {
        referenceGlyph = ReadInt32(aStream);
        referenceLayer = ReadInt32(aStream);
        WriteInt32(out, referenceGlyph);
        // A reference of -1 is let through at this point. It matters only if a layer record was
        // really written, and the loop below refuses the step in that case.
        WriteInt32(out, referenceLayer);
      } else if (reference >= 0 && !MasterByIndex(*fFontContainer, reference)) {
        throw FontException(QStringLiteral("Undo step %1: master %2 is not in the font (%3 masters)")
                                .arg(name)
                                .arg(reference)
                                .arg(fFontContainer->FontMasters().Count()));
      }
    }
  }
  if (dataOffset > 0) {
    aStream.SetPosition(dataOffset);
    newData = out.Position();
    if (IsFontTarget(target)) {
      if (undo)
        action->UndoFont(aStream, out);
      else
        action->RedoFont(aStream, out);
      // Glyphs the record marked for deletion have to leave the list and the indexes have to be
      // renewed before the entries are looked up again, because that lookup goes by glyph index.
      fFontContainer->MoveGlyphsMarkedForDeletion();
      fFontContainer->UpdateIndexes();
      // A font record may give glyphs new layer objects: the hinting goes
      // to the layers the entries name now.
      for (size_t i = 0; i < hintingEntries.size(); ++i)
        hintingLayers[i] = CheckedMasterLayer(CheckedGlyph(hintingEntries[i].first, name), hintingEntries[i].second, name);
    } else {
      // Stays null for an auxiliary layer and for a location without a master. In the loop, which
      // only serves to name the layer in the message if it cannot be found.
      TFontMaster* replayMaster = reference >= 0 ? MasterByIndex(*fFontContainer, reference) : nullptr;
      for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
        TGlyphContainer* glyph = CheckedGlyph(fSelectedGlyphList->GetItems(i), name);
        TSelectionTarget effective = target;
        if (target == TSelectionTarget::stAllLayers) {
          effective = CheckedEnum<TSelectionTarget>(ReadUInt8(aStream), QStringLiteral("effective target"));
          if (effective != TSelectionTarget::stGlyphs && effective != TSelectionTarget::stActiveLayer)
            throw FontException(QStringLiteral("Undo step %1: glyph %2 has the effective target %3")
                                    .arg(name)
                                    .arg(glyph->GlyphIndex())
                                    .arg(int(effective)));
          WriteUInt8(out, uint8_t(effective));
        }
        if (effective == TSelectionTarget::stGlyphs) {
          const bool include = ReadBoolean(aStream);
          WriteBoolean(out, include);
          // A glyph without a record has just this flag, so the stream already stands at the next
          // glyph. Copying the flag to the counter step first keeps both steps the same shape.
          if (!include) continue;
          if (undo)
            action->UndoGlyph(glyph, aStream, out);
          else
            action->RedoGlyph(glyph, aStream, out);
        } else if (effective == TSelectionTarget::stActiveLayer) {
          const bool include = ReadBoolean(aStream);
          WriteBoolean(out, include);
          if (!include) continue;
          TGlyphLayerNew* layer = nullptr;
          QString which;
          if (reference == kAuxiliaryLayerReference) {
            if (referenceLayer >= 0 && referenceLayer < glyph->Layers().Count()) layer = glyph->Layers()[referenceLayer];
            which = QStringLiteral("layer %1").arg(referenceLayer);
          } else if (replayMaster) {
            layer = glyph->Layers().FindByMaster(replayMaster);
            which = QStringLiteral("the layer of master %1 (%2)").arg(reference).arg(replayMaster->Name());
          } else {
            which = QStringLiteral("a layer at an interpolated location");
          }
          // A layer record carries no length: without its layer the rest of
          // the step cannot be read, so the replay stops here.
          if (!layer)
            throw FontException(QStringLiteral("Undo step %1: glyph %2 (%3) has no %4")
                                    .arg(name)
                                    .arg(glyph->GlyphIndex())
                                    .arg(glyph->Name())
                                    .arg(which));
          if (undo)
            action->UndoLayer(layer, aStream, out);
          else
            action->RedoLayer(layer, aStream, out);
        }
      }
    }
  }
  // The instructions go in last, because replaying a glyph record would overwrite them. The first
  // 4 bytes skipped are the count, the 8 before each entry its glyph and master, which were
  // resolved above into hintingLayers in the same order.
  if (hintingOffset != 0) {
    aStream.SetPosition(hintingOffset + 4);
    for (TGlyphLayerNew* layer : hintingLayers) {
      aStream.Seek(8, TSeekOrigin::soCurrent);
      layer->Outline().LoadHintingDataFromStream(aStream);
    }
  }
  const int64_t end = out.Position();
  out.SetPosition(offsets);
  WriteInt32(out, int32_t(newSelection));
  WriteInt32(out, int32_t(newHinting));
  WriteInt32(out, int32_t(newData));
  out.SetPosition(end);
  KeepShownMaster(*fSelectedLayerInstance, fFontContainer->FontMasters());
  fFontContainer->ForceSyncSelection();
}

// ---- undo groups

void TTrueTypeFontManager::UndoBeginUpdate(const QString& aName) {
  // The container's update is opened first and taken back if the group cannot be opened, so after
  // an exception neither is left open.
  fFontContainer->BeginUpdate();
  TExceptionHandler::StoreInfo(QStringLiteral("TTrueTypeFontManager.UndoBeginUpdate"), aName);
  TExceptionHandler::StoreTrail(QStringLiteral("Undo.begin"), aName);
  try {
    fUndoRedoRepeat->UndoBeginUpdate(aName);
  } catch (...) {
    fFontContainer->EndUpdate();
    throw;
  }
}

// Closes what UndoBeginUpdate opened, in the opposite order, and ends the container's update even
// when closing the group fails. It also invalidates the internal copy state; a cancelled group
// does not pass through here and leaves that state as it was.
void TTrueTypeFontManager::EndUndoStep() {
  fValidInternalCopyState = false;
  try {
    fUndoRedoRepeat->UndoEndUpdate();
  } catch (...) {
    fFontContainer->EndUpdate();
    throw;
  }
  fFontContainer->EndUpdate();
}

// Opens the group with a caption that names the place when exactly one valid glyph is selected.
// Scaling the layer Regular of glyph 12 named A gives "Glyph 12 (A) - Regular - Scale"; across
// layers the layer name is left out. With several glyphs or a font target the action's name stands
// alone.
void TTrueTypeFontManager::BeginActionUndoStep(TActionBase& aAction) {
  QString caption = aAction.Name();
  if (fSelectedGlyphList->Count() == 1 && fFontContainer->ValidGlyphId(fSelectedGlyphList->GetItems(0))) {
    TGlyphContainer* glyph = fFontContainer->Items(fSelectedGlyphList->GetItems(0));
    const TSelectionTarget target = aAction.Target();
    const bool across = aAction.EditAcrossLayers();
    if (target == TSelectionTarget::stGlyphs || (target == TSelectionTarget::stAllLayers && across)) {
      caption = GlyphText(glyph) + QStringLiteral(" - ") + caption;
    } else if (target == TSelectionTarget::stActiveLayer || (target == TSelectionTarget::stAllLayers && !across)) {
      TGlyphLayerNew* layer = TargetLayer(glyph);
      caption = GlyphText(glyph) + QStringLiteral(" - ") +
                (layer ? layer->DisplayName() + QStringLiteral(" - ") : QString()) + caption;
    }
  }
  UndoBeginUpdate(caption);
}

// Gives a prefix that ends in its own separator, so callers just append their text. For glyph 12
// and master Bold it is "Glyph 12 - Bold - " in a variable font and "Glyph 12 - " in a static one.
// Without a valid glyph it is empty, and the caption is the bare text.
QString TTrueTypeFontManager::GlyphMasterCaption(TGlyphContainer* aGlyph, const TFontMaster* aMaster) {
  if (!aGlyph || aGlyph->GlyphIndex() < 0) return QString();
  if (fFontContainer->IsVariable() && aMaster)
    return QStringLiteral("Glyph %1 - %2 - ").arg(aGlyph->GlyphIndex()).arg(aMaster->Name());
  return QStringLiteral("Glyph %1 - ").arg(aGlyph->GlyphIndex());
}

QString TTrueTypeFontManager::GlyphLayerCaption(TGlyphLayerNew* aLayer) {
  if (!aLayer || aLayer->GlyphIndex() < 0) return QString();
  if (fFontContainer->IsVariable() && aLayer->BaseLayer())
    return QStringLiteral("Glyph %1 - %2 - ").arg(aLayer->GlyphIndex()).arg(aLayer->BaseLayer()->GetName());
  return QStringLiteral("Glyph %1 - ").arg(aLayer->GlyphIndex());
}

// Leaves the group open; the caller ends it with EndUndoStep, also when its change throws.
void TTrueTypeFontManager::BeginGlyphMasterUndoStep(TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                                    const QString& aText) {
  UndoBeginUpdate(GlyphMasterCaption(aGlyph, aMaster) + aText);
}

// Opens a group for a change to one layer and first takes out the instructions the change would
// make stale. If that fails the group is closed here, so callers must place this call before their
// own try block, as LayerState does, or they would close it twice.
void TTrueTypeFontManager::BeginLayerUndoStep(TGlyphLayerNew* aLayer, const QString& aText) {
  UndoBeginUpdate(GlyphLayerCaption(aLayer) + aText);
  try {
    RemoveLayerHintingWithUsers(aLayer);
  } catch (...) {
    EndUndoStep();
    throw;
  }
}

// The pair of glyph and master index by which ReadHeaderGlyphLayer finds the layer again. A layer
// without a base layer is written as -1.
void TTrueTypeFontManager::WriteHeaderGlyphLayer(TStream& aStream, TGlyphLayerNew* aLayerMaster) {
  WriteInt32(aStream, aLayerMaster->GlyphIndex());
  WriteInt32(aStream, aLayerMaster->BaseLayer() ? aLayerMaster->BaseLayer()->ItemIndex() : -1);
}

void TTrueTypeFontManager::WriteHeaderAnchorLayer(TStream& aStream, TGlyphContainer* aGlyph, const TBaseLayer* aLayer) {
  WriteInt32(aStream, aGlyph->GlyphIndex());
  WriteInt32(aStream, aLayer ? aLayer->ItemIndex() : -1);
}

void TTrueTypeFontManager::WriteHeaderFlags(TStream& aStream, uint16_t aFlags) { WriteUInt16BE(aStream, aFlags); }

TGlyphLayerNew* TTrueTypeFontManager::ReadHeaderGlyphLayer(TStream& aStream) {
  const int32_t glyphIndex = ReadInt32(aStream);
  const int32_t masterIndex = ReadInt32(aStream);
  return CheckedMasterLayer(CheckedGlyph(glyphIndex, QStringLiteral("Layer step")), masterIndex,
                            QStringLiteral("Layer step"));
}

// Records the instructions in an item of their own and removes them. They are saved before the
// removal, and a layer without any adds no item, so calling this twice for one layer is harmless.
void TTrueTypeFontManager::RemoveLayerHinting(TGlyphLayerNew* aLayerMaster) {
  if (!aLayerMaster || !aLayerMaster->Outline().HasHintingData()) return;
  TMemoryStream& stream = *fUndoRedoRepeat->Add(
      [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStream) { RestoreLayerHinting(aSender, aStream); });
  WriteHeaderGlyphLayer(stream, aLayerMaster);
  aLayerMaster->Outline().SaveHintingDataToStream(stream);
  aLayerMaster->Outline().RemoveHintingData();
}

// Composites that place this glyph lose their instructions as well, since those refer to points
// that come from it. Only layers of the same master are looked at, as the others do not show the
// changed outline. For a layer that is not a glyph master, its own instructions are all that goes.
void TTrueTypeFontManager::RemoveLayerHintingWithUsers(TGlyphLayerNew* aLayer) {
  RemoveLayerHinting(aLayer);
  auto* master = dynamic_cast<TGlyphLayerMaster*>(aLayer);
  if (!master) return;
  const int glyphIndex = master->GlyphIndex();
  for (int g = 0; g < fFontContainer->Count(); ++g) {
    TGlyphLayerMaster* user = fFontContainer->Items(g)->Layers().FindByLayer(master->BaseLayer());
    if (user && user != master && user->Outline().UsesGlyph(glyphIndex)) RemoveLayerHinting(user);
  }
}

// Undoes RemoveLayerHinting. The counter item needs only the glyph and master, because
// RepeatRemoveLayerHinting saves the instructions afresh when it takes them out again; the two
// methods alternate for as long as the user undoes and redoes.
void TTrueTypeFontManager::RestoreLayerHinting(TUndoRedoRepeatItem*, TMemoryStream& aStream) {
  TMemoryStream& out = *fUndoRedoRepeat->Add(
      [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStep) { RepeatRemoveLayerHinting(aSender, aStep); });
  aStream.SetPosition(0);
  TGlyphLayerNew* layer = ReadHeaderGlyphLayer(aStream);
  WriteHeaderGlyphLayer(out, layer);
  layer->Outline().LoadHintingDataFromStream(aStream);
}

void TTrueTypeFontManager::RepeatRemoveLayerHinting(TUndoRedoRepeatItem*, TMemoryStream& aStream) {
  TMemoryStream& out = *fUndoRedoRepeat->Add(
      [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStep) { RestoreLayerHinting(aSender, aStep); });
  aStream.SetPosition(0);
  TGlyphLayerNew* layer = ReadHeaderGlyphLayer(aStream);
  WriteHeaderGlyphLayer(out, layer);
  layer->Outline().SaveHintingDataToStream(out);
  layer->Outline().RemoveHintingData();
}

// The enabled flag has an item of its own (Int32 master index, Boolean the
// flag before), so that undo and redo bring it back.
void TTrueTypeFontManager::LayerState(TGlyphLayerMaster* aLayerMaster, bool aEnable) {
  if (!aLayerMaster || !aLayerMaster->Master()) return;
  // Stands outside the try block because it closes its group itself when it fails. Switching a
  // master on or off also drops the instructions of this layer and of the composites using it,
  // within the same step.
  BeginLayerUndoStep(aLayerMaster, QStringLiteral("Layer State Change"));
  try {
    TFontMaster* master = aLayerMaster->Master();
    TMemoryStream& stream = *fUndoRedoRepeat->Add(
        [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStream) { RestoreLayerState(aSender, aStream); });
    WriteInt32(stream, master->ItemIndex());
    // The old flag must be written before SetEnabled, or undo would restore the new one.
    WriteBoolean(stream, master->Enabled());
    master->SetEnabled(aEnable);
  } catch (...) {
    EndUndoStep();
    throw;
  }
  EndUndoStep();
}

// Serves as its own inverse. If a master was switched off, the step holds true: undo writes the
// present false into the counter step and sets true, and redo does the reverse. The master is
// looked up before anything is set, so a step naming an unknown one changes nothing.
void TTrueTypeFontManager::RestoreLayerState(TUndoRedoRepeatItem*, TMemoryStream& aStream) {
  TMemoryStream& out = *fUndoRedoRepeat->Add(
      [this](TUndoRedoRepeatItem* aSender, TMemoryStream& aStep) { RestoreLayerState(aSender, aStep); });
  aStream.SetPosition(0);
  const int32_t index = ReadInt32(aStream);
  const bool enabled = ReadBoolean(aStream);
  TFontMaster* master = MasterByIndex(*fFontContainer, index);
  if (!master)
    throw FontException(QStringLiteral("Layer State Change: master %1 is not in the font (%2 masters)")
                            .arg(index)
                            .arg(fFontContainer->FontMasters().Count()));
  WriteInt32(out, index);
  WriteBoolean(out, master->Enabled());
  master->SetEnabled(enabled);
}

// Replays up to aCount steps and stops early when the store has no more: asked for 5 with 2 left,
// it does 2. One update of the container spans them all. If a step throws, the remaining ones are
// not tried, and the steps already replayed stay replayed.
void TTrueTypeFontManager::Replay(int32_t aCount, bool aUndo) {
  TbvcUndoRedoRepeatStreamer& store = *fUndoRedoRepeat;
  fFontContainer->BeginUpdate();
  try {
    for (int32_t i = 0; i < aCount && (aUndo ? store.CanUndo() : store.CanRedo()); ++i)
      aUndo ? store.PerformUndo() : store.PerformRedo();
  } catch (...) {
    fFontContainer->EndUpdate();
    throw;
  }
  fFontContainer->EndUpdate();
}

void TTrueTypeFontManager::PerformUndo(int32_t aCount) { Replay(aCount, true); }

void TTrueTypeFontManager::PerformRedo(int32_t aCount) { Replay(aCount, false); }

}  // namespace qm
