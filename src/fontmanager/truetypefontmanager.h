#pragma once
// The controller of one open font: it owns the document, the project around
// it, the undo store and the selection that edits work on, and runs every
// edit as one undo step.
//
// The action step (little-endian but where font-data routines are reused):
//   UInt16 kind, UInt8 target, Boolean edit across layers, the action's
//   header, Boolean has data, Boolean direction (true: the records hold the
//   state from before and replay undoes), Int32 selection, hinting and data
//   offsets (absolute; 0 for a block that is not there), then
//   selection block: the glyph list (Int32 count, Int32 indexes), for the
//     layer targets followed by the layer reference: -2, glyph index, index
//     in its layer list (a smart or helper layer being edited); a master
//     index; or -1 (an interpolated location);
//   hinting block: Int32 count, per entry Int32 glyph, Int32 master and the
//     instructions as a sized block (UInt32 length big-endian);
//   data block: the action's font record, or per selected glyph (for the
//     all-layers target first its UInt8 effective target) a Boolean include
//     flag and, when set, the action's glyph or layer record.
// A replay writes the inverse step into the opposite list in the same layout
// with the direction flipped, and restores the hinting the step holds.
#include <QString>

#include <functional>
#include <memory>

#include "actions/fontactions.h"
#include "document/additionalmetrics.h"
#include "document/fontcontainer.properties.h"
#include "fontdata/fontdata.types.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.uiservice.h"

namespace qm {

class TBaseLayerInstance;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphContainerList;
class TGlyphLayerMaster;
class TGlyphLayerNew;
class TQuillmarkProject;
class TSelectedGlyphList;
struct TOutlineDrawOptions;
class TTrueTypeFontManager;
class TStream;
class TAbstractFontExportThread;
class IFontManagerDialogs;

// What LoadFontFromFile tells a path to be.
enum class TFontSourceKind : uint8_t {
  fskMissing, fskOtherFolder, fskProject, fskGlyphs, fskGlyphsPackage, fskUfo, fskDesignspace, fskBackup,
  fskWebFont, fskFont
};

using TUpdateFileNameEvent = std::function<void(TTrueTypeFontManager* aSender, const QString& aFileName)>;
// The clock that stamps a glyph's last change (days since 1899-12-30).
using TDateTimeClock = std::function<TDateTime()>;
// Makes the action of a kind, for new edits and for replays.
using TActionFactory =
    std::function<std::unique_ptr<TActionBase>(TFontContainer* aFontContainer, TActionType, TSelectionTarget)>;

class TTrueTypeFontManager : public TObjectEx {
  QM_OBJECTEX(TTrueTypeFontManager, FontException)

 public:
  TTrueTypeFontManager();
  ~TTrueTypeFontManager() override;
  TTrueTypeFontManager(const TTrueTypeFontManager&) = delete;
  TTrueTypeFontManager& operator=(const TTrueTypeFontManager&) = delete;

  // ---- state
  TQuillmarkProject& Project() const { return *fProject; }
  TFontContainer& FontContainer() const { return *fFontContainer; }
  const QString& Filename() const { return fFileName; }
  // Tells UpdateFileName.
  void SetFilename(const QString& aValue);
  int32_t FontIndex() const { return fFontIndex; }
  void SetFontIndex(int32_t aValue) { fFontIndex = aValue; }
  TbvcUndoRedoRepeatStreamer& UndoRedoRepeat() const { return *fUndoRedoRepeat; }
  TBaseLayerInstance& SelectedLayerInstance() const { return *fSelectedLayerInstance; }
  TSelectedGlyphList& SelectedGlyphList() const { return *fSelectedGlyphList; }
  TCharacterRange& SelectedCharacterList() const { return *fSelectedCharacterList; }
  // A smart, helper or background layer the glyph editor edits; the
  // editor sets and clears it, the manager never frees it.
  TGlyphLayerNew* AuxiliaryLayer() const { return fAuxiliaryLayer; }
  void SetAuxiliaryLayer(TGlyphLayerNew* aValue) { fAuxiliaryLayer = aValue; }
  bool ValidInternalCopyState() const { return fValidInternalCopyState; }
  void SetValidInternalCopyState(bool aValue) { fValidInternalCopyState = aValue; }
  TUpdateFileNameEvent UpdateFileName;

  // The user interface; a silent one until the window gives its own. Dialog
  // requests raise while an undo step is open: a dialog there would let the
  // user act on a document in the middle of a change.
  IUIService& UI();
  void SetUIService(IUIService* aService) { fUI = aService; }
  // The service as given, for the typed requests other folders add to it.
  IUIService* GivenUIService() const { return fUI; }
  // The stamp of edited glyphs; tests hold it fixed.
  void SetClock(TDateTimeClock aClock) { fClock = std::move(aClock); }
  // The kinds' classes (CreateActionByType of the actions) unless replaced:
  // tests give actions of their own a kind to be replayed as.
  void SetActionFactory(TActionFactory aFactory) { fActionFactory = std::move(aFactory); }

  // ---- selection and display
  // The glyph is the whole selection, at the document's current layer.
  void SetSelectedGlyph(TGlyphContainer* aGlyph);
  // The layer's glyph is the whole selection, at the layer's master.
  void SetSelectedGlyphLayer(TGlyphLayerMaster* aGlyphLayer);
  TOpenContours OpenContours() const;
  TGlyphOutlineMode OutlineMode() const;
  // Drawing options for this font at aCurrentPPI from the application's
  // draw settings and the project's open-contour setting.
  void InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI, bool aInEditor) const;
  void TestItem(int32_t) {}
  // The selected glyphs as preview text: their characters, "/" and the name
  // for those without one; at most 255 entries.
  QString GetSelectedGlyphsPreviewText() const;
  QString SelectedGlyphsPreviewText() const { return GetSelectedGlyphsPreviewText(); }

  // ---- the action engine
  std::unique_ptr<TActionBase> CreateActionByType(TActionType aActionType, TSelectionTarget aTarget);
  void PerformActionByType(TActionType aActionType, TSelectionTarget aTarget, const QString& aName);
  // Runs the action over the selection as one undo step; the caller keeps
  // the action. False only when a glyph stopped the run.
  bool PerformSelectionAction(TActionBase& aAction);
  void RestorePerformSelectionAction(TUndoRedoRepeatItem* Sender, TMemoryStream& aStream);
  TSelectionTarget EffectiveTarget(TGlyphContainer* aGlyph, const TActionBase& aAction) const;
  void WriteActionHeader(TStream& aStream, TActionBase& aAction);
  std::unique_ptr<TActionBase> ReadActionHeader(TStream& aStream);

  // ---- undo groups and the steps the manager writes itself
  // Opens the document's update bracket and an undo group.
  void UndoBeginUpdate(const QString& aName);
  // Closes both (the document tells its listeners then).
  void EndUndoStep();
  void BeginActionUndoStep(TActionBase& aAction);
  void BeginGlyphMasterUndoStep(TGlyphContainer* aGlyph, TFontMaster* aMaster, const QString& aText);
  // Also takes the TrueType hinting of the layer and of its users out.
  void BeginLayerUndoStep(TGlyphLayerNew* aLayer, const QString& aText);
  QString GlyphMasterCaption(TGlyphContainer* aGlyph, const TFontMaster* aMaster);
  QString GlyphLayerCaption(TGlyphLayerNew* aLayer);
  void WriteHeaderGlyphLayer(TStream& aStream, TGlyphLayerNew* aLayerMaster);
  void WriteHeaderAnchorLayer(TStream& aStream, TGlyphContainer* aGlyph, const TBaseLayer* aLayer);
  void WriteHeaderFlags(TStream& aStream, uint16_t aFlags);
  void RemoveLayerHinting(TGlyphLayerNew* aLayerMaster);
  void RemoveLayerHintingWithUsers(TGlyphLayerNew* aLayer);
  void RestoreLayerHinting(TUndoRedoRepeatItem* Sender, TMemoryStream& aStream);
  void RepeatRemoveLayerHinting(TUndoRedoRepeatItem* Sender, TMemoryStream& aStream);
  // Enables or disables the layer's master, undoably.
  void LayerState(TGlyphLayerMaster* aLayerMaster, bool aEnable);
  void RestoreLayerState(TUndoRedoRepeatItem* Sender, TMemoryStream& aStream);
  // aCount groups (as many as there are) in one document update bracket.
  void PerformUndo(int32_t aCount = 1);
  void PerformRedo(int32_t aCount = 1);
  void PerformRepeat() {}

  // ---- opening (truetypefontmanager.open.cpp). Each load answers how it
  // ended; one that did not succeed leaves the document empty.
  // The kind of aPath; a ".plist" inside a source folder becomes the folder.
  static TFontSourceKind DetectSourceKind(QString& aPath);
  // What a source import or export passed over, shown once it ended (aDone:
  // "opened", "exported"); the first twenty lines and the count of the rest.
  static void ShowSourceWarnings(IUIService& aUI, const QString& aPath, const QStringList& aWarnings,
                                 const QString& aDone);
  // LoadFontFromFile with its exceptions turned into an error status.
  TActionStatus LoadFontFromFileEx(const QString& aFileName);
  TActionStatus LoadFontFromFile(const QString& aFileName);
  TActionStatus LoadFontFromCollection(const QString& aFileName, int32_t aIndex);
  // The collection header at the stream's position, then font aIndex.
  TActionStatus LoadFontFromCollectionStream(TStream& aStream, int32_t aIndex);
  // The sfnt at the stream's position, behind the progress dialog.
  TActionStatus LoadFontFromStreamEx(TStream& aStream);
  // A built-in template for a new project, read here; raises on errors.
  void LoadFontFromStream(TStream& aStream, TBezierCurve aConvertTo, bool aIncludeOutlines);
  TActionStatus LoadFontFromProject();
  TActionStatus ImportFontFromUfo(const QString& aFilename);
  TActionStatus ImportFontFromDesignSpace(const QString& aFilename);
  TActionStatus ImportFontFromGlyphs(const QString& aFilename);
  TActionStatus ImportFontFromGlyphsPackage(const QString& aFilename);
  TActionStatus ImportFontFromGlyphsGeneric(const QString& aCaption, bool aPackage, const QString& aSource);
  TActionStatus ImportFontFromWoff(const QString& aFilename);
  void InitializeNewProjectProperties(const QString& aDefaultName, TFontSubfamilyStyle aFontSubfamily);
  // A cubic font of 1000 units per em with standard metrics.
  void ForceFont(TBezierCurve aConvertTo);
  // A UFO or designspace whose default master has no subscript and no
  // superscript size: its export works out the additional metrics, all but
  // aStated, those the source gave.
  void InitAutoMetricsOption(TAdditionalMetrics aStated = {});
  void SetAllBezierCurves(TBezierCurve aBezierCurve);
  void BeginUpdate();
  void EndUpdate();

  // ---- saving, exporting, testing (truetypefontmanager.save.cpp). True
  // exactly when the run succeeded.
  bool SaveFontToProject(bool aCreateBackup);
  bool SaveFontToUFO(const QString& aFolder);
  bool SaveFontToDesignspace(const QString& aFolder);
  bool SaveFontToGlyphs(const QString& aFileName);
  bool ExportFontDesktop();
  bool ExportFontWoff();
  // The desktop font under a family of its own, registered for this
  // process while the test window is open. The status of the export.
  TActionStatus TestFontDesktop();
  // The web fonts and their test page in the browser.
  TActionStatus TestFontWOFF();
  // After a font export that succeeded: what the exporter changed or left
  // out, in one box naming aPath, or else the file it wrote (the folder of
  // several); none when it said nothing.
  static void ShowExportWarnings(IUIService& aUI, TAbstractFontExportThread& aThread, const QString& aPath = {});
  void InstallFont();
  void ShowTestForm(const QString& aCaption, const QString& aFontName, bool aColorWarning);
  // The font validation wizard on this font.
  void ShowProblemReport();
  // The anchor manager on a copy of the feature set; after "&Close" a
  // changed copy becomes one "OpenType Designer Changes" step. True when a
  // step was recorded.
  bool ShowAnchorManager();
  // The designer window on a copy of the feature set, the glyph names made
  // unique for its life and given back afterwards on every path (never a
  // step); after OK a changed copy becomes one "OpenType Designer Changes"
  // step. aStartAutoKern opens the kerning wizard once the window shows.
  // True when a step was recorded.
  bool ShowOpenTypeDesigner(bool aStartAutoKern);
  // The designer with the kerning wizard for a new "latn_kern" lookup.
  bool ShowAutoKern() { return ShowOpenTypeDesigner(true); }
  // The sequence dialog on the font's sequences, sorted by base first;
  // after OK a changed list becomes one "Unicode Variation Sequences" step.
  // True when a step was recorded.
  bool ShowUVS();
  // The glyph names dialog (edit mode with aUseFreeText, else find and
  // replace) over the font window's selection; after OK the changed names
  // become one "Change Glyph Names" step. True when a step was recorded.
  bool ShowGlyphNames(bool aUseFreeText);
  // The tags dialog; after OK a changed list becomes one "Change Tags" step.
  // True when a step was recorded.
  bool ShowTagsForm();
  // The auto metrics wizard; after OK its choice runs the auto metrics
  // action as one step. True when the wizard was confirmed.
  bool ShowAutoMetrics();
  // The insert glyphs dialog; after OK the names are inserted (those the
  // font has are left out) or the count of empty glyphs is created, at the
  // dialog's target, as one step.
  void ShowInsertGlyphs(int32_t aUnicodeCodepoint);
  // The "Font Information" dialog; after OK the kept tables it deleted go
  // as one "Delete Tables" step. The glyph it asks to go to, -1 when none
  // or cancelled.
  int32_t ShowProperties();
  // The "Insert Characters" dialog; after OK a glyph for every chosen code
  // point the font does not map yet, as one step (none when all are mapped).
  // Without the Unicode data it says so and opens nothing. True when the
  // dialog was confirmed.
  bool ShowAddCharacter(int32_t aCodepoint);
  // A glyph for each code point, as one step named aName.
  void AddCharacters(const TIntegerList& aCodePoints, const QString& aName);
  // The start index follows aTarget: the end, the first selected glyph or
  // the place after it, or the top (also before or after with nothing
  // selected). Nothing runs when no definition is left.
  void InsertGlyphsByName(TInsertGlyphTarget aTarget, QStringList aFormulas);
  // Drops the definitions whose glyph name is empty or names a glyph of the font.
  void RemoveExistingGlyphDefinitions(QStringList& aList) const;
  // The glyph picker for aStyle at the layer of aLayerInstance; the glyphs
  // that use aGlyphIndex (0 or more) are left out, else those of aExisting.
  // False when cancelled or without a picker; aGlyphs holds the choice.
  bool SelectCompositeGlyphMembers(const TBaseLayerInstance& aLayerInstance, TSelectedGlyphList& aGlyphs,
                                   TGlyphMemberFormStyle aStyle, int32_t aGlyphIndex,
                                   const TGlyphContainerList* aExisting, const QString& aNameFilter);
  bool HasGlyphMemberPicker() const;
  // Adds the glyphs the user picks to the selected layer instance's glyph,
  // as one "Add Composite Glyph Members" step.
  void ShowAddCompositeGlyphMember();
  // Adds the glyphs the user picks as colour layers of the glyph, as one
  // "Add Color Glyph Members" step.
  void ShowAddColorGlyphMember(const TBaseLayerInstance& aLayerInstance, int32_t aGlyphIndex);
  // The single selected element of the current layer is replaced by the
  // glyph the user picks, as one step; without exactly one selected
  // element the default beep sounds and nothing is asked.
  void ShowReplaceCompositeGlyphMember();
  // Rebuilds the selected glyphs from a formula the user edits, starting from
  // the one selected glyph's (empty unless exactly one is selected); one step.
  void CustomFormula();
  void ReplaceGlyphMember(int32_t aMemberIndex, int32_t aGlyphIndex);
  // The last desktop test: its file and family (kept for the caller to
  // check; the file is gone once TestFontDesktop returns).
  const QString& LastTestFontFile() const { return fLastTestFontFile; }
  const QString& LastTestFontName() const { return fLastTestFontName; }
  // The page of the last web test.
  const QString& LastTestPage() const { return fLastTestPage; }
  // Whether the last export that succeeded asked for autohinting and did
  // not get it (CheckStatus has shown it).
  bool LastExportHintingFailed() const { return fLastExportHintingFailed; }

 private:
  void ClearDocument();
  // The typed dialog requests of the UI service, when it has them.
  IFontManagerDialogs* Dialogs() const;
  // The hinter, and the failure check and the export's warnings after a
  // successful run.
  // aKeepFinished: a failed or cancelled run keeps the whole fonts it wrote
  // (the user's exports); else it removes them (the private test copies).
  TActionStatus RunExport(TAbstractFontExportThread& aThread, const QString& aCaption, bool aKeepFinished = false);
  class TGuardedUI;

  void ProjectNameChanged(const QString& aFileName);
  // The glyph's layer for the selected layer instance, or the auxiliary layer.
  TGlyphLayerNew* TargetLayer(TGlyphContainer* aGlyph) const;
  // The glyph, or FontException naming the place.
  TGlyphContainer* CheckedGlyph(int32_t aIndex, const QString& aWhere) const;
  TGlyphLayerNew* CheckedMasterLayer(TGlyphContainer* aGlyph, int32_t aMasterIndex, const QString& aWhere) const;
  // The layer of a stored header (glyph index, master index).
  TGlyphLayerNew* ReadHeaderGlyphLayer(TStream& aStream);
  int64_t CheckedOffset(TStream& aStream, int32_t aOffset, const char* aWhat) const;
  void WriteLayerReference(TStream& aStream);
  // The instructions an edit invalidates, taken out before it runs (what
  // was taken, and the shape of every marked layer to compare after it).
  struct THintingTaken;
  void TakeHinting(THintingTaken& aTaken);
  // After the run: the instructions of layers whose outline and metrics the
  // run left as they were go back; the rest are written at the stream's
  // position as the step's hinting block (its offset, 0 for none). aKeepAll
  // writes every entry (a font record, or a run that failed part-way).
  int64_t WriteHinting(TStream& aStream, THintingTaken& aTaken, bool aKeepAll);
  void StampLastChange(TGlyphContainer* aGlyph);
  // aCount groups of the undo (or redo) list in one document bracket.
  void Replay(int32_t aCount, bool aUndo);

  std::unique_ptr<TQuillmarkProject> fProject;
  std::unique_ptr<TFontContainer> fFontContainer;
  QString fFileName;
  int32_t fFontIndex = -1;
  bool fValidInternalCopyState = false;
  std::unique_ptr<TbvcUndoRedoRepeatStreamer> fUndoRedoRepeat;
  std::unique_ptr<TBaseLayerInstance> fSelectedLayerInstance;
  TGlyphLayerNew* fAuxiliaryLayer = nullptr;  // not owned
  std::unique_ptr<TSelectedGlyphList> fSelectedGlyphList;
  std::unique_ptr<TCharacterRange> fSelectedCharacterList;
  TSilentUIService fSilentUI;
  IUIService* fUI = &fSilentUI;  // not owned
  std::unique_ptr<TGuardedUI> fGuardedUI;
  TDateTimeClock fClock;
  TActionFactory fActionFactory;
  QString fLastTestFontFile;
  QString fLastTestFontName;
  QString fLastTestPage;
  bool fLastExportHintingFailed = false;
};

// Adds an undo step to aManager's store whose replay calls aReplay with the
// step's stream, read from its start; the caller writes the step into the
// stream answered.
TMemoryStream& AddReplayStep(TTrueTypeFontManager& aManager, void (*aReplay)(TTrueTypeFontManager&, TMemoryStream&));
// One undo group around aChange, closed also when it raises; an item is
// written before any change, so a change that raises leaves a closed group
// whose item holds the state from before.
void RunUndoStep(TTrueTypeFontManager& aManager, const QString& aCaption, const std::function<void()>& aChange);
// The same, but a run after which aChanged says nothing changed leaves no
// step and no modified mark; true when the step was kept.
bool RunUndoStepIfChanged(TTrueTypeFontManager& aManager, const QString& aCaption, const std::function<void()>& aChange,
                          const std::function<bool()>& aChanged);

}  // namespace qm
