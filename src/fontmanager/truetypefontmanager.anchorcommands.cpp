/*
 * Carries out the editor's anchor commands on master, helper and smart layers. Helper and smart
 * layers are changed through actions that the manager performs on the active layer, while edits of
 * a master layer record their own replay steps. Such a step is a memory stream tied to a static
 * routine: the routine reads the stream, changes the font and writes a new step for the opposite
 * direction, so undo and redo can alternate. The streams hold indices and ids instead of pointers
 * and carry no field names, so a writer and its reader must agree on the order and size of the
 * fields.
 */
#include "fontmanager/truetypefontmanager.anchorcommands.h"

#include <functional>
#include <mutex>

#include "actions/fontactions.anchors.h"
#include "actions/fontactions.setanchors.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "platform/localization.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Used both to register the two texts and to look them up in ConfirmDeleteAnchor, so the two
// places cannot drift apart.
const char* const kConfirmCaptionKey = "Dialogs.ConfirmDeleteAnchorsCaption";
const char* const kConfirmMessageKey = "Dialogs.ConfirmDeleteAnchorsMessage";

// Compares the master's own ItemIndex, not its place in the list, because that is the number the
// steps store. Gives null when no master has it; the readers of steps turn that into an exception.
TFontMaster* MasterOfIndex(TFontContainer& aFont, int32_t aIndex) {
  TFontMasters& masters = aFont.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (masters[i]->ItemIndex() == aIndex) return masters[i];
  return nullptr;
}

// Holds the found objects for the work and the raw numbers beside them, so that WriteHeader can
// repeat the same header in the opposite step.
struct TStepHeader {
  TGlyphContainer* Glyph = nullptr;
  TFontMaster* Master = nullptr;
  int32_t GlyphIndex = -1, MasterIndex = -1;
};

// The glyph and master a step names; either missing raises.
TStepHeader ReadHeaderAnchorLayer(TTrueTypeFontManager& aManager, TStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TStepHeader header;
  header.GlyphIndex = ReadInt32(aStream);
  header.MasterIndex = ReadInt32(aStream);
  // Tested before Items is called, so a step that no longer fits the font ends with a message that
  // names the glyph.
  if (!font.ValidGlyphId(header.GlyphIndex))
    throw FontException(QStringLiteral("Anchor step: glyph %1 is not in the font (%2 glyphs)")
                            .arg(header.GlyphIndex)
                            .arg(font.Count()));
  header.Glyph = font.Items(header.GlyphIndex);
  header.Master = MasterOfIndex(font, header.MasterIndex);
  if (!header.Master)
    throw FontException(QStringLiteral("Anchor step: master %1 of glyph %2 is not in the font (%3 masters)")
                            .arg(header.MasterIndex)
                            .arg(header.GlyphIndex)
                            .arg(font.FontMasters().Count()));
  return header;
}

// Field order must match ReadHeaderAnchorLayer: glyph index, then master index.
void WriteHeader(TStream& aStream, const TStepHeader& aHeader) {
  WriteInt32(aStream, aHeader.GlyphIndex);
  WriteInt32(aStream, aHeader.MasterIndex);
}

// Raises instead of returning null, so callers use the result without a test.
TAnchorClass* CheckedClass(TTrueTypeFontManager& aManager, int32_t aId) {
  TAnchorClass* anchorClass = aManager.FontContainer().FeatureSet().AnchorClasses().FindClassByIndex(aId);
  if (!anchorClass) throw FontException(QStringLiteral("Anchor step: anchor class %1 is not in the font").arg(aId));
  return anchorClass;
}

TGlyphAnchors& Anchors(TTrueTypeFontManager& aManager) { return aManager.FontContainer().FeatureSet().Anchors(); }

void SetPosition(TOTGPOSAnchor* aAnchor, int32_t aX, int32_t aY) {
  // An anchor that is given a position counts as present, even if its slot was a NULL one before.
  aAnchor->IsNULL = false;
  // The cast would wrap a value outside 16 bits (40000 would become -25536), so commands call
  // CheckPosition first; the replay routines pass back values that were read from an anchor.
  aAnchor->XCoord = int16_t(aX);
  aAnchor->YCoord = int16_t(aY);
}

// The flags go back as they were: automatic attachment among them.
void SetFlags(TOTGPOSAnchor* aAnchor, TAnchorFlags aFlags) {
  aAnchor->ClearInternalFlags();
  aAnchor->ClearInternalFlags();
  // This branch clears flags again, so it has to come before the lines that set the flags to be
  // kept.
  if (aFlags.Contains(TAnchorFlag::afWasInherited)) {
    aAnchor->AutoAttached();
    aAnchor->ClearInternalFlags();
  }
  if (aFlags.Contains(TAnchorFlag::afLocked)) aAnchor->Lock(true);
  if (aFlags.Contains(TAnchorFlag::afUsedBy)) aAnchor->UsedByOther();
  if (aFlags.Contains(TAnchorFlag::afInherited)) aAnchor->AutoAttached();
}

// Deleting anchors compacts the whole glyph: NULL slots at the ends, empty
// layers and sets, at last the container itself go. So the delete step also
// keeps the glyph's container as it was: Int32 place in the store; UInt32
// set count; per set Int32 class, mark byte, Int32 layer count; per layer
// Int32 master, ignore byte, Int32 anchor count; per anchor NULL byte,
// Int32 X, Y, UInt32 flags, Int32 contour point.
void WriteGlyphAnchorsRecord(TStream& aStream, const TGlyphAnchors& aAnchors, const TGlyphContainer* aGlyph) {
  WriteInt32(aStream, aAnchors.IndexOfGlyph(aGlyph));
  TVarAnchorSetList* list = nullptr;
  if (!aAnchors.FindByGlyph(aGlyph, list)) {
    // A glyph without a container still writes both leading fields, so the reader can take the
    // place and the set count without a special case.
    WriteUInt32(aStream, 0);
    return;
  }
  WriteUInt32(aStream, uint32_t(list->Count()));
  for (const auto& set : *list) {
    WriteInt32(aStream, set->AnchorClass ? set->AnchorClass->Id : -1);
    WriteBoolean(aStream, set->Mark);
    const TVarAnchorLayers& layers = set->AnchorsLayers();
    WriteInt32(aStream, layers.Count());
    for (int l = 0; l < layers.Count(); ++l) {
      const TVarAnchorLayerPrimary* layer = layers.Items(l);
      WriteInt32(aStream, layer->Master ? layer->Master->ItemIndex() : -1);
      WriteBoolean(aStream, layer->Ignore);
      const TOTGPOSAnchorList& anchors = layer->Anchors();
      WriteInt32(aStream, anchors.Count());
      for (int i = 0; i < anchors.Count(); ++i) {
        const TOTGPOSAnchor* anchor = anchors.Item(i);
        WriteBoolean(aStream, anchor->IsNULL);
        // Coordinates are widened to Int32, which makes an anchor 1 + 4 + 4 + 4 + 4 = 17 bytes,
        // the size ReadGlyphAnchorsRecord asks for.
        WriteInt32(aStream, anchor->XCoord);
        WriteInt32(aStream, anchor->YCoord);
        WriteUInt32(aStream, uint32_t(anchor->Flags().Bits()));
        WriteInt32(aStream, anchor->AnchorPoint);
      }
    }
  }
}

// Reads a count and checks it against the bytes left before a loop relies on it. aMinSize is the
// least one entry can take: a count of 1000 anchors at 17 bytes needs 17000 more bytes. aWhat
// names the entries in the message.
int32_t ReadRecordCount(TStream& aStream, int64_t aMinSize, const char* aWhat) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Anchor step: %1 count %2").arg(QLatin1String(aWhat)).arg(count));
  // Widened before multiplying, since a large count times 17 does not fit 32 bits.
  aStream.RequireRemaining(int64_t(count) * aMinSize, aWhat);
  return count;
}

// The steps store coordinates as Int32 while an anchor holds 16 bits; a value that does not fit
// raises here instead of being wrapped by the cast.
int16_t ReadStepCoordinate(TStream& aStream) {
  const int32_t value = ReadInt32(aStream);
  if (value < INT16_MIN || value > INT16_MAX)
    throw FontException(QStringLiteral("Anchor step: coordinate %1 outside -32768 to 32767").arg(value));
  return int16_t(value);
}

// The glyph's container rebuilt in place from its record; with none before,
// the glyph is left without one.
void ReadGlyphAnchorsRecord(TTrueTypeFontManager& aManager, TStream& aStream, TGlyphContainer* aGlyph) {
  TGlyphAnchors& store = Anchors(aManager);
  const int32_t index = ReadInt32(aStream);
  const uint32_t setCount = ReadUInt32(aStream);
  // A set takes at least 9 bytes: class (4), mark (1) and layer count (4). The count is unsigned
  // here, so it needs no test for a negative value.
  aStream.RequireRemaining(int64_t(setCount) * 9, "anchor sets");
  if (index < 0) {
    // A negative place means the glyph had no container, so sets after it contradict the record.
    // With none, the container made since then is removed.
    if (setCount > 0) throw FontException(QStringLiteral("Anchor step: anchor sets without a container"));
    store.DeleteByGlyph(aGlyph);
    return;
  }
  // The place is passed along so that the container returns to its former position in the store,
  // not to the end.
  TVarAnchorSetList& list = store.ForceByGlyphAt(aGlyph, index);
  // Emptied before it is filled: what is still there after the deletion is also in the record and
  // would otherwise appear twice.
  list.Clear();
  for (uint32_t s = 0; s < setCount; ++s) {
    TAnchorClass* anchorClass = CheckedClass(aManager, ReadInt32(aStream));
    const bool mark = ReadBoolean(aStream);
    TVarAnchorSet* set = list.ForceAnchorSet(anchorClass, mark);
    // A layer takes at least 9 bytes as well: master (4), ignore (1) and anchor count (4).
    const int32_t layerCount = ReadRecordCount(aStream, 9, "anchor layers");
    for (int32_t l = 0; l < layerCount; ++l) {
      const int32_t masterIndex = ReadInt32(aStream);
      TFontMaster* master = MasterOfIndex(aManager.FontContainer(), masterIndex);
      // Raises before ForceMaster, so no layer is made for a master that the font does not have.
      if (!master) throw FontException(QStringLiteral("Anchor step: master %1 is not in the font").arg(masterIndex));
      TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(master);
      layer->Ignore = ReadBoolean(aStream);
      TOTGPOSAnchorList& anchors = layer->Anchors();
      const int32_t anchorCount = ReadRecordCount(aStream, 17, "anchors");
      for (int32_t i = 0; i < anchorCount; ++i) {
        // Anchors are appended in the order they were written, NULL slots included, so each one
        // gets back its old index in the layer.
        TOTGPOSAnchor* anchor = anchors.Add();
        anchor->IsNULL = ReadBoolean(aStream);
        anchor->XCoord = ReadStepCoordinate(aStream);
        anchor->YCoord = ReadStepCoordinate(aStream);
        SetFlags(anchor, TAnchorFlags::FromBits(ReadUInt32(aStream)));
        anchor->AnchorPoint = ReadInt32(aStream);
      }
    }
  }
}

// The master of a helper, smart or master layer.
TFontMaster* LayerMaster(const TBaseGlyphLayer* aLayer) {
  // Null for a null layer, and also when the base layer is not a font master, because the
  // dynamic_cast then fails.
  return aLayer ? const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(aLayer->BaseLayer())) : nullptr;
}

// Where a helper- or smart-layer anchor step puts its anchor.
struct TLayerAnchorAt {
  // The defaults are what an operation passes when it addresses no single anchor, such as deleting
  // or moving the selection.
  int32_t ClassIndex = 0;
  bool Mark = false;
  int32_t Component = 0;
  int32_t X = 0, Y = 0;
};

// One anchor step on the active helper or smart layer, as one action.
template <class TAction, class TOperation>
void PerformLayerAnchorAction(TTrueTypeFontManager& aManager, TActionType aKind, TOperation aOperation,
                              const TLayerAnchorAt& aAt = {}, const std::function<void(TAction&)>& aMore = {}) {
  // The action is aimed at the active layer and is told of no glyph or layer. Methods that take a
  // layer and end up here therefore depend on that layer being the active one.
  TAction action(&aManager.FontContainer(), aKind, TSelectionTarget::stActiveLayer);
  action.Operation = aOperation;
  action.AnchorClassIndex = aAt.ClassIndex;
  action.Mark = aAt.Mark;
  action.ComponentIndex = aAt.Component;
  action.NewX = aAt.X;
  action.NewY = aAt.Y;
  // Runs after the common fields are set, so it can add what one operation needs (a shift, a class
  // name), and before the action is performed. It is called within this function, so lambdas may
  // capture the caller's parameters by reference.
  if (aMore) aMore(action);
  aManager.PerformSelectionAction(action);
}

}  // namespace

// Called from the constructor and from FontManagerText, so the texts are there whichever comes
// first; the once_flag makes the later calls do nothing.
void RegisterFontManagerTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    const TSnippetRec texts[] = {
        {QString::fromLatin1(kConfirmCaptionKey), QStringLiteral("Confirm delete anchor")},
        {QString::fromLatin1(kConfirmMessageKey),
         QStringLiteral("You are about to delete one or more anchors used by OpenType layout features. Do you want to "
                        "continue?")},
        {QStringLiteral("Dialogs.OpenFileImage"), QStringLiteral("Open image file")},
        {QStringLiteral("Dialogs.LoadFontFile"), QStringLiteral("Loading font")},
        {QStringLiteral("Dialogs.LoadFontProject"), QStringLiteral("Loading font project")},
        {QStringLiteral("Dialogs.LoadDesignspace"), QStringLiteral("Loading designspace")},
        {QStringLiteral("Dialogs.LoadUFO"), QStringLiteral("Loading UFO")},
        {QStringLiteral("Dialogs.SaveFontProject"), QStringLiteral("Saving font project")},
        {QStringLiteral("Dialogs.ExportFontFile"), QStringLiteral("Exporting font")},
        {QStringLiteral("Dialogs.ExportUFO"), QStringLiteral("Exporting font as UFO")},
        {QStringLiteral("Dialogs.ExportDesignspace"), QStringLiteral("Exporting font as designspace")},
        {QStringLiteral("Dialogs.ExportGlyphsFile"), QStringLiteral("Exporting font as Glyphs")},
        {QStringLiteral("Dialogs.TestPrepareFont"), QStringLiteral("Preparing font for testing")},
        {QStringLiteral("Dialogs.PerformTransformation"), QStringLiteral("Performing transformation")},
        {QStringLiteral("Dialogs.GenerateContours"), QStringLiteral("Generating contours")},
        {QStringLiteral("Dialogs.ImportGlyphsFile"), QStringLiteral("Importing glyphs file")},
        {QStringLiteral("Dialogs.ImportGlyphsPackage"), QStringLiteral("Importing glyphs package")},
    };
    for (const TSnippetRec& text : texts) TLocalizationManager::Instance().RegisterSnippet(text);
  });
}

// Registers first, so a text can be fetched before a TAnchorCommands object exists.
QString FontManagerText(const char* aKey) {
  RegisterFontManagerTexts();
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey));
}

TAnchorCommands::TAnchorCommands(TTrueTypeFontManager& aManager) : fManager(aManager) { RegisterFontManagerTexts(); }

// Takes 64-bit values so that a caller can add a shift to a coordinate and test the sum before it
// is narrowed. When it fails the user has already been told, so the caller just returns.
bool TAnchorCommands::CheckPosition(int64_t aX, int64_t aY) {
  if (aX >= INT16_MIN && aX <= INT16_MAX && aY >= INT16_MIN && aY <= INT16_MAX) return true;
  fManager.UI().ShowMessage(QStringLiteral("The anchor position (%1, %2) lies outside -32768 to 32767, the range an "
                                           "anchor can hold; nothing was changed.")
                                .arg(aX)
                                .arg(aY),
                            TMsgDlgType::mtError);
  return false;
}

// ---- dialog commands

void TAnchorCommands::ShowAddAnchor(TGlyphContainer* aGlyph, TBaseLayer* aLayer, const TPoint& aPos) {
  // Without a dialog provider there is nobody to ask, and the command does nothing.
  if (!aGlyph || !Dialogs) return;
  // The manager's auxiliary layer decides where the anchor goes: with a helper layer active it
  // goes there, even when aLayer is a master.
  TGlyphLayerNew* auxiliary = fManager.AuxiliaryLayer();
  auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(auxiliary);
  auto* smart = dynamic_cast<TGlyphLayerSmart*>(auxiliary);
  // The static_cast relies on IsMaster, which is tested first.
  TFontMaster* master = aLayer && aLayer->IsMaster() ? static_cast<TFontMaster*>(aLayer) : nullptr;
  // Used when aLayer is no master: a smart layer's own master comes first, then the master the
  // auxiliary layer is based on. Just a smart layer falls back further, to the default master; a
  // helper layer without a master ends the command.
  if (!master && (helper || smart)) master = smart && smart->Master() ? smart->Master() : LayerMaster(auxiliary);
  if (!master && smart) master = fManager.FontContainer().FontMasters().DefaultMaster();
  if (!master) return;
  // Stays null for a helper or master layer; the choice of branch below depends on it.
  TVarAnchorSetList* smartAnchors = smart ? smart->GetAnchors() : nullptr;
  TAddAnchorChoice choice;
  // False from the dialog leaves the font as it was. The class is tested separately, because the
  // branches below read it.
  if (!Dialogs->AddAnchor(fManager.FontContainer().FeatureSet(), aGlyph, master, aPos, smartAnchors, choice)) return;
  if (!choice.SelectedClass) return;
  if (helper)
    AddHelperLayerAnchor(choice.SelectedClass, choice.IsMark, choice.ComponentIndex, choice.ValueX, choice.ValueY);
  else if (smartAnchors)
    ActionAddSmartAnchor(choice.SelectedClass, choice.IsMark, choice.ComponentIndex, choice.ValueX, choice.ValueY);
  else
    AddAnchor(aGlyph, master, choice.SelectedClass, choice.IsMark, choice.ComponentIndex, choice.ValueX, choice.ValueY);
  // Anchors are made visible, as the new one could not be seen while their display is off.
  AppSettings().ShowAnchors = true;
}

void TAnchorCommands::EditAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, int32_t aAnchorClassIndex,
                                 bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY) {
  // The parameters are this method's own copies: the dialog gets the present position in them, and
  // what they hold afterwards is the new one.
  if (!Dialogs || !Dialogs->EditAnchor(aX, aY)) return;
  ModifyAnchor(aGlyph, aFontMaster, aAnchorClassIndex, aMark, aComponentIndex, aX, aY);
}

// The counterpart of EditAnchor for a smart layer. No glyph or layer is passed, as the action
// works on the active layer.
void TAnchorCommands::EditSmartAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex, int32_t aX,
                                      int32_t aY) {
  if (!Dialogs || !Dialogs->EditAnchor(aX, aY)) return;
  ActionModifySmartAnchor(aAnchorClassIndex, aMark, aComponentIndex, aX, aY);
}

void TAnchorCommands::EditAnchorDialogEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer, int32_t aAnchorClassIndex,
                                         bool aMark, int32_t aComponentIndex) {
  if (!aGlyph || !aLayer || !Dialogs) return;
  // The starting position is read from the layer itself, unlike in EditAnchor, where the caller
  // supplies it.
  TOTGPOSAnchor* anchor = LayerAuthoredAnchor(&fManager.FontContainer(), aLayer, aAnchorClassIndex, aMark, aComponentIndex);
  // An anchor that is attached automatically is not opened for editing, just as a missing one is
  // not.
  if (!anchor || anchor->AutoAttach()) return;
  int32_t x = anchor->XCoord, y = anchor->YCoord;
  if (!Dialogs->EditAnchor(x, y)) return;
  ModifyAnchorEx(aGlyph, aLayer, aAnchorClassIndex, aMark, aComponentIndex, x, y);
}

// ---- by the kind of layer

bool TAnchorCommands::ModifyAnchorEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer, int32_t aAnchorClassIndex,
                                     bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY) {
  if (!aGlyph || !aLayer) return false;
  // Looked up here because the methods below return nothing. True thus means that the anchor
  // exists and the change was passed on; a position out of range is still refused by
  // CheckPosition, and the result is true all the same.
  if (!LayerAuthoredAnchor(&fManager.FontContainer(), aLayer, aAnchorClassIndex, aMark, aComponentIndex)) return false;
  if (dynamic_cast<TGlyphLayerSmart*>(aLayer)) {
    ActionModifySmartAnchor(aAnchorClassIndex, aMark, aComponentIndex, aX, aY);
  } else if (dynamic_cast<TGlyphLayerDesignHelper*>(aLayer)) {
    ActionModifyHelperAnchor(aAnchorClassIndex, aMark, aComponentIndex, aX, aY);
  } else if (auto* master = dynamic_cast<TGlyphLayerMaster*>(aLayer)) {
    ModifyAnchor(aGlyph, master->Master(), aAnchorClassIndex, aMark, aComponentIndex, aX, aY);
  } else {
    return false;
  }
  return true;
}

bool TAnchorCommands::CanDeleteSelectedAnchorsEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer) {
  if (!aGlyph || !aLayer) return false;
  // The selection belongs to the glyph and is shared by its layers, so it can name anchors that
  // aLayer does not have.
  const TAnchorSelection& selection = aGlyph->Layers().AnchorSelection();
  if (selection.Count() == 0) return false;
  if (dynamic_cast<TGlyphLayerSmart*>(aLayer)) {
    // A smart layer needs at least one selected anchor that is valid on it. For the other two
    // kinds a selection that is not empty is enough; on a master, DeleteAnchors checks the items
    // itself.
    for (const TAnchorSelectionItem& item : selection)
      if (TOTGPOSAnchor::IsValid(LayerAuthoredAnchor(&fManager.FontContainer(), aLayer, item.AnchorClassIndex,
                                                     item.Mark, item.ComponentIndex)))
        return true;
    return false;
  }
  return dynamic_cast<TGlyphLayerDesignHelper*>(aLayer) || dynamic_cast<TGlyphLayerMaster*>(aLayer);
}

void TAnchorCommands::DeleteSelectedAnchorsEx(TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer) {
  // Asks the same question as the user interface can, so a call with nothing to delete has no
  // effect.
  if (!CanDeleteSelectedAnchorsEx(aGlyph, aLayer)) return;
  if (dynamic_cast<TGlyphLayerSmart*>(aLayer))
    DeleteSmartLayerAnchors();
  else if (dynamic_cast<TGlyphLayerDesignHelper*>(aLayer))
    DeleteHelperLayerAnchors();
  else if (auto* master = dynamic_cast<TGlyphLayerMaster*>(aLayer))
    DeleteAnchors(aGlyph, master->Master());
}

// ---- helper and smart layers

void TAnchorCommands::ActionModifyHelperAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex,
                                               int32_t aX, int32_t aY) {
  // Checked before the action is made, so a refused position performs nothing.
  if (!CheckPosition(aX, aY)) return;
  PerformLayerAnchorAction<TActionHelperAnchorModify>(fManager, TActionType::atOutlineModifyHelperAnchor,
                                                      THelperAnchorOperation::haoModify,
                                                      {aAnchorClassIndex, aMark, aComponentIndex, aX, aY});
}

// Moves the anchors by a shift rather than to a position, so the range can be tested only against
// each anchor's present place. That is done in a loop of its own before the action runs.
void TAnchorCommands::ActionMoveHelperAnchors(int32_t aDiffX, int32_t aDiffY) {
  // Refused whole when any moved anchor would leave the range.
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(fManager.AuxiliaryLayer())) {
    TGlyphContainer* glyph = AsGlyphContainer(helper->Glyph());
    for (const TAnchorSelectionItem& item : glyph->Layers().AnchorSelection()) {
      TOTGPOSAnchor* anchor = LayerAuthoredAnchor(&fManager.FontContainer(), helper, item.AnchorClassIndex, item.Mark,
                                                  item.ComponentIndex);
      // The sum is made in 64 bits. With an anchor at X 32700 and a shift of 100 the target is
      // 32800: the message appears and the return leaves the other anchors unmoved too. Selected
      // items without a valid anchor are passed over.
      if (TOTGPOSAnchor::IsValid(anchor) && !CheckPosition(int64_t(anchor->XCoord) + aDiffX, int64_t(anchor->YCoord) + aDiffY))
        return;
    }
  }
  PerformLayerAnchorAction<TActionHelperAnchorModify>(
      fManager, TActionType::atOutlineModifyHelperAnchor, THelperAnchorOperation::haoMoveAll, {},
      [&](TActionHelperAnchorModify& aAction) {
        aAction.DiffX = aDiffX;
        aAction.DiffY = aDiffY;
      });
}

void TAnchorCommands::AddHelperLayerAnchor(TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, int32_t aX,
                                           int32_t aY) {
  // The class is needed for its name, so null is refused before the lambda reads it.
  if (!aAnchorClass || !CheckPosition(aX, aY)) return;
  // A helper layer names the class, which may be new to the font.
  PerformLayerAnchorAction<TActionHelperAnchorModify>(
      fManager, TActionType::atOutlineModifyHelperAnchor, THelperAnchorOperation::haoAdd,
      {0, aMark, aComponentIndex, aX, aY},
      [&](TActionHelperAnchorModify& aAction) { aAction.AnchorClassName = aAnchorClass->Name(); });
}

// Passes no anchor position or class: the action gets the defaults and the delete operation.
void TAnchorCommands::DeleteHelperLayerAnchors() {
  PerformLayerAnchorAction<TActionHelperAnchorModify>(fManager, TActionType::atOutlineModifyHelperAnchor,
                                                      THelperAnchorOperation::haoDelete);
}

void TAnchorCommands::ActionModifySmartAnchor(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex,
                                              int32_t aX, int32_t aY) {
  if (!CheckPosition(aX, aY)) return;
  PerformLayerAnchorAction<TActionSmartAnchorModify>(fManager, TActionType::atOutlineModifySmartAnchor,
                                                     TSmartAnchorOperation::saoModify,
                                                     {aAnchorClassIndex, aMark, aComponentIndex, aX, aY});
}

void TAnchorCommands::ActionAddSmartAnchor(TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, int32_t aX,
                                           int32_t aY) {
  if (!aAnchorClass || !CheckPosition(aX, aY)) return;
  // The class goes in by its Id, where AddHelperLayerAnchor passes its name.
  PerformLayerAnchorAction<TActionSmartAnchorModify>(fManager, TActionType::atOutlineAddSmartAnchor,
                                                     TSmartAnchorOperation::saoAdd,
                                                     {aAnchorClass->Id, aMark, aComponentIndex, aX, aY});
}

void TAnchorCommands::DeleteSmartLayerAnchors() {
  PerformLayerAnchorAction<TActionSmartAnchorModify>(fManager, TActionType::atOutlineDeleteSmartAnchor,
                                                     TSmartAnchorOperation::saoDelete);
}

// Works on the whole font, not on a layer or selection. The action's report and trace are appended
// to the caller's lists, so earlier lines stay; either pointer may be null.
void TAnchorCommands::SetAnchors(TSAPlanMode aMode, QStringList* aOut, QStringList* aTrace) {
  TActionFontSetAnchors action(&fManager.FontContainer(), TActionType::atFontSetAnchors, TSelectionTarget::stFont);
  action.Mode = aMode;
  fManager.PerformSelectionAction(action);
  if (aOut) *aOut += action.Report;
  if (aTrace) *aTrace += action.Trace;
}

// ---- master layers

void TAnchorCommands::ModifyAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, int32_t aAnchorClassIndex,
                                   bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY) {
  if (!aGlyph || !aFontMaster || !CheckPosition(aX, aY)) return;
  // No anchor, no undo group.
  TOTGPOSAnchor* anchor = Anchors(fManager).FindAnchor(aGlyph, aAnchorClassIndex, aMark, aComponentIndex, aFontMaster);
  if (!TOTGPOSAnchor::IsValid(anchor)) return;
  // From here to EndUndoStep a group is open. The catch block closes it before passing the
  // exception on, since an open group would swallow the steps that follow.
  fManager.BeginGlyphMasterUndoStep(aGlyph, aFontMaster, QStringLiteral("Modify Anchor"));
  try {
    // Ties the stream to the routine that will read it. The fields below follow the order in which
    // RestoreModifyAnchor takes them.
    TMemoryStream& step = AddReplayStep(fManager, &TAnchorCommands::RestoreModifyAnchor);
    fManager.WriteHeaderAnchorLayer(step, aGlyph, aFontMaster);
    WriteInt32(step, aAnchorClassIndex);
    WriteBoolean(step, aMark);
    WriteInt32(step, aComponentIndex);
    // The old position has to be written before SetPosition replaces it. Moving an anchor from
    // (100, 200) to (150, 200) stores 100 and 200.
    WriteInt32(step, anchor->XCoord);
    WriteInt32(step, anchor->YCoord);
    SetPosition(anchor, aX, aY);
    aGlyph->AnchorsChanged();
  } catch (...) {
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

// Serves as both undo and redo, because it swaps: it puts back the stored position and stores the
// one it found. After a move from (100, 200) to (150, 200), undo reads 100, 200 and writes 150,
// 200 into the new step, which redo then reads.
void TAnchorCommands::RestoreModifyAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  // Reading starts at the first byte, wherever writing left the stream's position.
  aStream.SetPosition(0);
  TMemoryStream& out = AddReplayStep(aManager, &TAnchorCommands::RestoreModifyAnchor);
  const TStepHeader header = ReadHeaderAnchorLayer(aManager, aStream);
  WriteHeader(out, header);
  TAnchorSelection& selection = header.Glyph->Layers().AnchorSelection();
  // The selection is replaced by the one anchor this step concerns, added again below once it is
  // found.
  selection.Clear();
  const int32_t classId = ReadInt32(aStream);
  const bool mark = ReadBoolean(aStream);
  const int32_t component = ReadInt32(aStream);
  const int32_t x = ReadInt32(aStream);
  const int32_t y = ReadInt32(aStream);
  TOTGPOSAnchor* anchor = Anchors(aManager).FindAnchor(header.Glyph, CheckedClass(aManager, classId), mark, component,
                                                       header.Master);
  // A move does not create or delete, so a missing anchor means that step and font no longer
  // match; raising is preferred to making a new anchor.
  if (!anchor)
    throw FontException(QStringLiteral("Anchor step: glyph %1 has no anchor of class %2 (component %3)")
                            .arg(header.GlyphIndex)
                            .arg(classId)
                            .arg(component));
  selection.AddSelection(classId, mark, component);
  WriteInt32(out, classId);
  WriteBoolean(out, mark);
  WriteInt32(out, component);
  // The present position, kept for the opposite direction; it must be read before SetPosition.
  WriteInt32(out, anchor->XCoord);
  WriteInt32(out, anchor->YCoord);
  SetPosition(anchor, x, y);
  header.Glyph->AnchorsChanged();
}

void TAnchorCommands::AddAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, TAnchorClass* aClass, bool aMark,
                                int32_t aComponentIndex, int32_t aX, int32_t aY) {
  // Everything is checked before the undo group opens, so a refused call leaves no empty group.
  if (!aGlyph || !aFontMaster || !aClass || !CheckPosition(aX, aY)) return;
  fManager.BeginGlyphMasterUndoStep(aGlyph, aFontMaster, QStringLiteral("Add Anchor"));
  try {
    TMemoryStream& step = AddReplayStep(fManager, &TAnchorCommands::RestoreAddedAnchor);
    fManager.WriteHeaderAnchorLayer(step, aGlyph, aFontMaster);
    WriteInt32(step, aClass->Id);
    WriteBoolean(step, aMark);
    WriteInt32(step, aComponentIndex);
    // Saved before the next line can change it, so that undo can give the glyph its former type.
    WriteUInt8(step, uint8_t(aGlyph->OTTypeCalc()));
    // A mark anchor turns a glyph whose type is left to the program into a mark. A type that was
    // set to something else stays.
    if (aMark && aGlyph->OTType() == TGlyphOpenTypeType::gotAuto) aGlyph->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
    SetPosition(Anchors(fManager).ForceAnchor(aGlyph, aClass, aMark, aComponentIndex, aFontMaster), aX, aY);
    // The new anchor becomes the whole selection.
    TAnchorSelection& selection = aGlyph->Layers().AnchorSelection();
    selection.Clear();
    selection.AddSelection(aClass->Id, aMark, aComponentIndex);
    aGlyph->AnchorsChanged();
    // Adding changes which anchors the font has, so the font is told as well as the glyph;
    // ModifyAnchor tells just the glyph.
    fManager.FontContainer().AnchorsChanged();
  } catch (...) {
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

// Undoes AddAnchor: keeps the anchor's position and the glyph's type in a step for RedoAddAnchor,
// then puts the older type back and deletes the anchor.
void TAnchorCommands::RestoreAddedAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TMemoryStream& out = AddReplayStep(aManager, &TAnchorCommands::RedoAddAnchor);
  const TStepHeader header = ReadHeaderAnchorLayer(aManager, aStream);
  WriteHeader(out, header);
  const int32_t classId = ReadInt32(aStream);
  const bool mark = ReadBoolean(aStream);
  const int32_t component = ReadInt32(aStream);
  // The step ends with this byte, right after the component: the undo step has no position, as the
  // anchor still holds it.
  const auto stored = CheckedEnum<TGlyphOpenTypeType>(ReadUInt8(aStream), QStringLiteral("OpenType class"));
  TAnchorClass* anchorClass = CheckedClass(aManager, classId);
  // Like AddAnchor this uses ForceAnchor, so there is an anchor to read the position from without
  // a test for null.
  TOTGPOSAnchor* anchor = Anchors(aManager).ForceAnchor(header.Glyph, anchorClass, mark, component, header.Master);
  WriteInt32(out, classId);
  WriteBoolean(out, mark);
  WriteInt32(out, component);
  // Written between the component and the type byte, where RedoAddAnchor expects them. Deleting
  // the anchor would lose them, so this comes first.
  WriteInt32(out, anchor->XCoord);
  WriteInt32(out, anchor->YCoord);
  // The type as it is after the addition, for redo. If the glyph went from automatic to mark, this
  // stores the mark type, and the next line restores the earlier one; swapped, both steps would
  // hold the same type.
  WriteUInt8(out, uint8_t(header.Glyph->OTTypeCalc()));
  header.Glyph->SetOTTypeCalc(stored);
  Anchors(aManager).DeleteAnchor(header.Glyph, anchorClass, mark, component, header.Master);
  // Cleared because it could still name the anchor that was just deleted.
  header.Glyph->Layers().AnchorSelection().Clear();
  header.Glyph->AnchorsChanged();
  aManager.FontContainer().AnchorsChanged();
}

// Adds the anchor again and writes a step in the form that AddAnchor writes, without a position,
// so RestoreAddedAnchor can read either.
void TAnchorCommands::RedoAddAnchor(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TMemoryStream& out = AddReplayStep(aManager, &TAnchorCommands::RestoreAddedAnchor);
  const TStepHeader header = ReadHeaderAnchorLayer(aManager, aStream);
  WriteHeader(out, header);
  const int32_t classId = ReadInt32(aStream);
  const bool mark = ReadBoolean(aStream);
  const int32_t component = ReadInt32(aStream);
  // These eight bytes are what sets this step apart from the one RestoreAddedAnchor reads.
  const int32_t x = ReadInt32(aStream);
  const int32_t y = ReadInt32(aStream);
  const auto stored = CheckedEnum<TGlyphOpenTypeType>(ReadUInt8(aStream), QStringLiteral("OpenType class"));
  TAnchorClass* anchorClass = CheckedClass(aManager, classId);
  WriteInt32(out, classId);
  WriteBoolean(out, mark);
  WriteInt32(out, component);
  // Again the present type is stored before the one from the step replaces it.
  WriteUInt8(out, uint8_t(header.Glyph->OTTypeCalc()));
  header.Glyph->SetOTTypeCalc(stored);
  SetPosition(Anchors(aManager).ForceAnchor(header.Glyph, anchorClass, mark, component, header.Master), x, y);
  TAnchorSelection& selection = header.Glyph->Layers().AnchorSelection();
  // Leaves the anchor selected, as AddAnchor does.
  selection.Clear();
  selection.AddSelection(classId, mark, component);
  header.Glyph->AnchorsChanged();
  aManager.FontContainer().AnchorsChanged();
}

// True means the deletion may go on; with the warning turned off it is given without a question.
bool TAnchorCommands::ConfirmDeleteAnchor() {
  if (!AppSettings().WarnBeforeAnchorDelete) return true;
  TLocalizationManager& texts = TLocalizationManager::Instance();
  bool showAgain = true;
  if (!fManager.UI().ConfirmWithDontShowAgain(texts.Text(QString::fromLatin1(kConfirmCaptionKey)),
                                              texts.Text(QString::fromLatin1(kConfirmMessageKey)), showAgain))
    return false;
  // Reached after the user agreed. Someone who cancels keeps the warning, whatever the dialog put
  // into showAgain.
  AppSettings().WarnBeforeAnchorDelete = showAgain;
  return true;
}

// True when anchors were deleted; false when the selection holds none for this master or the user
// declined. In both cases of false no undo step exists.
bool TAnchorCommands::DeleteAnchors(TGlyphContainer* aGlyph, TFontMaster* aFontMaster) {
  if (!aGlyph || !aFontMaster) return false;
  TGlyphAnchors& anchors = Anchors(fManager);
  // What would be deleted: nothing at all records no step.
  TAnchorSelection selected;
  // Validated on a copy, so that the glyph's own selection is untouched if the user declines.
  selected.Assign(aGlyph->Layers().AnchorSelection());
  anchors.ValidateSelection(aGlyph, aFontMaster, selected);
  if (selected.Count() == 0) return false;
  // The counts of the layout's references are brought up to date first.
  fManager.FontContainer().FeatureSet().UpdateReferenceAnchorCounters();
  // Counts the selected anchors in use by the layout, so one question covers the whole deletion;
  // with a count of 0 nothing is asked.
  int referenced = 0;
  for (const TAnchorSelectionItem& item : selected) {
    TOTGPOSAnchor* anchor = anchors.FindAnchor(aGlyph, item.AnchorClassIndex, item.Mark, item.ComponentIndex, aFontMaster);
    if (TOTGPOSAnchor::IsValid(anchor) && anchor->RefCount() > 0) ++referenced;
  }
  if (referenced > 0 && !ConfirmDeleteAnchor()) return false;
  // The question has been answered by now, so declining cannot leave a group open.
  fManager.UndoBeginUpdate(QStringLiteral("Delete Anchors"));
  try {
    TMemoryStream& step = AddReplayStep(fManager, &TAnchorCommands::RestoreDeletedAnchors);
    fManager.WriteHeaderAnchorLayer(step, aGlyph, aFontMaster);
    TAnchorSelection& selection = aGlyph->Layers().AnchorSelection();
    // Now the real selection is reduced to this master's anchors. The loop below reads from each
    // anchor found without a test and depends on this.
    anchors.ValidateSelection(aGlyph, aFontMaster, selection);
    // The selection goes first, because its count tells the reader how many 16-byte entries
    // follow.
    selection.SaveToStream(step);
    for (const TAnchorSelectionItem& item : selection) {
      TOTGPOSAnchor* anchor = anchors.FindAnchor(aGlyph, CheckedClass(fManager, item.AnchorClassIndex), item.Mark,
                                                 item.ComponentIndex, aFontMaster);
      // X, Y, flags and contour point take 4 bytes each, the 16 that RestoreDeletedAnchors skips
      // per anchor.
      WriteInt32(step, anchor->XCoord);
      WriteInt32(step, anchor->YCoord);
      WriteUInt32(step, uint32_t(anchor->Flags().Bits()));
      WriteInt32(step, int32_t(anchor->AnchorPoint));
    }
    // Must be written before the first deletion, while empty slots, layers and sets are still in
    // their places.
    WriteGlyphAnchorsRecord(step, anchors, aGlyph);
    // A second loop over the same items: deleting in the first one would alter the glyph before
    // its record is taken.
    for (const TAnchorSelectionItem& item : selection)
      anchors.DeleteAnchor(aGlyph, CheckedClass(fManager, item.AnchorClassIndex), item.Mark, item.ComponentIndex,
                           aFontMaster);
    // The items name anchors that are gone now.
    selection.Clear();
    fManager.FontContainer().AnchorsChanged();
  } catch (...) {
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
  return true;
}

// Undoes a deletion by rebuilding the glyph's whole container from the record instead of adding
// single anchors, which could not bring back NULL slots and the order of sets. What the glyph held
// in between is replaced.
void TAnchorCommands::RestoreDeletedAnchors(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TMemoryStream& out = AddReplayStep(aManager, &TAnchorCommands::RedoDeleteAnchors);
  const TStepHeader header = ReadHeaderAnchorLayer(aManager, aStream);
  WriteHeader(out, header);
  TAnchorSelection& selection = header.Glyph->Layers().AnchorSelection();
  // Loaded into the glyph's own selection, so the restored anchors end up selected; the copy in
  // the new step tells redo what to delete.
  selection.LoadFromStream(aStream);
  selection.SaveToStream(out);
  // Each deleted anchor's X, Y, flags and contour point; the glyph's record
  // after them holds the same and puts everything back in its place.
  aStream.RequireRemaining(int64_t(selection.Count()) * 16, "deleted anchors");
  // With three deleted anchors, 48 bytes are passed over to reach the record. The check before it
  // makes sure they are there.
  aStream.SetPosition(aStream.Position() + int64_t(selection.Count()) * 16);
  ReadGlyphAnchorsRecord(aManager, aStream, header.Glyph);
  header.Glyph->AnchorsChanged();
  aManager.FontContainer().AnchorsChanged();
}

// Deletes again what the step names, not what the user has selected since, and writes the same
// fields as DeleteAnchors, so RestoreDeletedAnchors reads both. The user is not asked again.
void TAnchorCommands::RedoDeleteAnchors(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  aStream.SetPosition(0);
  TMemoryStream& out = AddReplayStep(aManager, &TAnchorCommands::RestoreDeletedAnchors);
  const TStepHeader header = ReadHeaderAnchorLayer(aManager, aStream);
  WriteHeader(out, header);
  TAnchorSelection& selection = header.Glyph->Layers().AnchorSelection();
  selection.LoadFromStream(aStream);
  selection.SaveToStream(out);
  TGlyphAnchors& anchors = Anchors(aManager);
  for (const TAnchorSelectionItem& item : selection) {
    TAnchorClass* anchorClass = CheckedClass(aManager, item.AnchorClassIndex);
    TOTGPOSAnchor* anchor = anchors.FindAnchor(header.Glyph, anchorClass, item.Mark, item.ComponentIndex, header.Master);
    // The undo put these anchors back, so a missing one means that the step does not fit the font.
    // The loop raises before an anchor is deleted, as deletion starts further down.
    if (!anchor)
      throw FontException(QStringLiteral("Anchor step: glyph %1 has no anchor of class %2 (component %3) to delete")
                              .arg(header.GlyphIndex)
                              .arg(item.AnchorClassIndex)
                              .arg(item.ComponentIndex));
    WriteInt32(out, anchor->XCoord);
    WriteInt32(out, anchor->YCoord);
    WriteUInt32(out, uint32_t(anchor->Flags().Bits()));
    WriteInt32(out, int32_t(anchor->AnchorPoint));
  }
  // As in DeleteAnchors, the record has to show the container before the deletions compact it.
  WriteGlyphAnchorsRecord(out, anchors, header.Glyph);
  for (const TAnchorSelectionItem& item : selection)
    anchors.DeleteAnchor(header.Glyph, CheckedClass(aManager, item.AnchorClassIndex), item.Mark, item.ComponentIndex,
                         header.Master);
  // Emptied after the loop that walks it, and before the glyph and the font are told of the
  // change.
  selection.Clear();
  header.Glyph->AnchorsChanged();
  aManager.FontContainer().AnchorsChanged();
}

}  // namespace qm
