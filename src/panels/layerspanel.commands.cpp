/*
 * Carries out what the layers panel can do to the focused tree node: deleting, ordering,
 * duplicating, adding helper layers, smart layers, colour members and reference artwork, and
 * swapping outlines with a helper layer. The commands read the glyph, master and node from the
 * shared panel state, pass most edits to the font manager's command classes, and then ask the host
 * to rebuild the tree or repaint. A second class wraps these commands as Qt actions and copies
 * enabled and checked states onto them. A rebuild or an action can replace objects, so several
 * commands fetch the glyph again after acting.
 */
#include "panels/layerspanel.commands.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "actions/fontactions.layerstructure.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/referenceartwork.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.records.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.composites.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "panels/layerspanel.model.h"
#include "panels/layerspanel.types.h"
#include "platform/localization.h"
#include "uicommon/artworkpropertiesdialog.h"
#include "uicommon/layerpropertiesdialogs.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The constant exists so that the registration runs during static initialisation, before any
// command looks a text up. The last text keeps a literal %s, which ConvertArtworkToContours
// replaces with the image reader's error string.
const bool cLayerCommandTexts = RegisterSnippets({
    {QStringLiteral("Layers.CopyForegroundToNewLayer"), QStringLiteral("Copy Foreground to New Layer")},
    {QStringLiteral("Layers.CopyForegroundHere"), QStringLiteral("Copy Foreground Here")},
    {QStringLiteral("Layers.SwapWithForeground"), QStringLiteral("Swap with Foreground")},
    {QStringLiteral("Layers.Clear"), QStringLiteral("Clear")},
    {QStringLiteral("Layers.SmartAxisPropertiesMenu"), QStringLiteral("Smart Axis Properties...")},
    {QStringLiteral("Layers.SmartLayerPropertiesMenu"), QStringLiteral("Smart Layer Properties...")},
    {QStringLiteral("Layers.HelperLayerPropertiesMenu"), QStringLiteral("Helper Layer Properties...")},
    {QStringLiteral("Layers.PropertiesMenu"), QStringLiteral("Properties...")},
    {QStringLiteral("Layers.AddReferenceArtwork"), QStringLiteral("Add Reference Artwork")},
    {QStringLiteral("Layers.MessageConvertSVGNotSupported"),
     QStringLiteral("Convert Artwork to Contours does not currently support SVG reference artwork. Save the SVG to a "
                    "raster format (PNG/JPG/BMP) and re-import to vectorise it.")},
    {QStringLiteral("Layers.MessageDecodeImageFailed"),
     QStringLiteral("Could not decode reference-artwork image data: %s")},
});

QString CommandText(const char* aKey, const char* aEnglish) {
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey), QString::fromUtf8(aEnglish));
}

// A missing node yields a default action set, so callers can test for an action without checking
// the node first.
TLayerNodeActions ActionsOf(const TLayerNode* aNode) { return aNode ? aNode->AvailableActions() : TLayerNodeActions(); }

bool Has(const TLayerNodeActions& aActions, TLayerNodeAction aAction) { return aActions.Contains(aAction); }

// Starts at the node itself, so a master node returns its own master and a deeper node that of the
// nearest master above it. A null node, or a branch with no master above it, gives null, and
// AddSmartLayer then falls back to the font's default master.
TFontMaster* OwningMaster(const TLayerNode* aNode) {
  for (; aNode; aNode = aNode->Parent())
    if (aNode->Kind() == TLayerNodeKind::lnkMaster) return static_cast<const TLayerNodeMaster*>(aNode)->FontMaster();
  return nullptr;
}

// Items are matched by address, not by name or content, so two copies of the same picture stay
// distinct. The result is -1 when the item no longer belongs to the glyph, and Delete tests for
// that before it removes anything.
int ArtworkIndex(const TGlyphContainer& aGlyph, const TReferenceArtworkItem* aItem) {
  const TReferenceArtworkItems& items = aGlyph.ReferenceArtwork();
  for (int i = 0; i < items.Count(); ++i)
    if (items.Items(i) == aItem) return i;
  return -1;
}

}  // namespace

// The filter is built from the formats Qt can read at run time, with svg added by hand because it
// may not be among them. Where Qt does list it, removeDuplicates drops the second pattern. The
// path is empty when the user cancels, and AddRefArtworkFromFile stops on that.
QString TLayersPanelHost::ChoosePictureFile(const QString& aTitle) {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  patterns << QStringLiteral("*.svg");
  patterns.removeDuplicates();
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), aTitle, QString(),
                                      QStringLiteral("All pictures (%1)").arg(patterns.join(QLatin1Char(' '))));
}

// Returns a null image when the clipboard holds no picture. The menu uses that to grey its item,
// and AddRefArtworkFromClipboard to give up.
QImage TLayersPanelHost::ClipboardImage() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage() ? QGuiApplication::clipboard()->image() : QImage();
}

void TLayersPanelHost::ShowError(const QString& aMessage) { LocalizedErrorDlg(aMessage); }

// Read from the model on each call and not cached. Commands that run an action and then need the
// glyph again call this a second time instead of keeping the earlier pointer.
TGlyphContainer* TLayersPanelCommands::Glyph() const { return fState.Model ? fState.Model->Glyph() : nullptr; }

// This is the master of the model's focus state, which is not looked up from the focused node.
// OwningMaster is the one that climbs the tree.
TFontMaster* TLayersPanelCommands::FocusedMaster() const {
  return fState.Model ? fState.Model->FocusState().MasterRef : nullptr;
}

// The index counts within the glyph's whole layer list, not among the helpers alone, and it is the
// form the helper commands take. It is -1 without a glyph, when the focused node is no helper
// layer, or when its data object is not a helper, so callers must test it before passing it on.
int TLayersPanelCommands::HelperIndexOfFocus() const {
  TGlyphContainer* glyph = Glyph();
  if (!glyph || !fState.FocusedNode || fState.FocusedNode->Kind() != TLayerNodeKind::lnkHelperLayer) return -1;
  auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(fState.FocusedNode->DataObject());
  return helper ? glyph->Layers().IndexOf(helper) : -1;
}

void TLayersPanelCommands::Rebuilt() { fHost.RebuildLayerTree(); }

TLayersPanelActionStates TLayersPanelCommands::ActionStates() const {
  TLayersPanelActionStates s;
  const TLayerNode* node = fState.FocusedNode;
  TGlyphContainer* glyph = Glyph();
  const bool variable = fState.FontManager && fState.FontManager->FontContainer().IsVariable();
  bool missing = false;
  if (fState.FontManager && glyph) {
    const TFontMasters& masters = fState.FontManager->FontContainer().FontMasters();
    // Stops at the first master the glyph has no layer for. With three masters and layers for the
    // first two, the lookup for the third is negative, missing becomes true and a layer can still
    // be added.
    for (int i = 0; i < masters.Count() && !missing; ++i) missing = glyph->Layers().IndexByLayer(masters.Items(i)) < 0;
  }
  const bool colourFocus = fState.Model && fState.Model->FocusState().Kind == TLayerFocusKind::lfkColorGlyph;
  // These five states are set only while the tracker has a glyph; otherwise they keep the values
  // the struct starts with. The order states further down depend on the focused node alone.
  if (fState.TrackerHasGlyph) {
    s.Interpolate = variable && fState.SelectedRowCount == 1 && !colourFocus;
    s.AddLayer = missing && !colourFocus;
    s.Delete = node && fState.Model && node->CanDeleteInContext(fState.Model->IsFullFont());
    s.MakeCompatible = variable && !colourFocus;
    // MakeCompatible has to be set first. It is true only for a variable font, which implies a
    // font manager, and AnyRepairableKink uses the manager without a check when no glyph window is
    // open. The short circuit also spares the scan over the glyphs when the answer cannot matter.
    s.FixKinks = s.MakeCompatible && AnyRepairableKink();
  }
  s.EditAcrossLayersChecked = AppSettings().EditAcrossLayers;
  if (fState.FontManager) {
    const uint64_t bits = fState.FontManager->Project().ShowCompatibilityBits();
    // An option's enum value is its bit position: an option with value 2 is tested with the mask
    // 4. The one being shifted is 64 bits wide, so that positions above 31 stay valid.
    auto on = [bits](TCompatibilityOption aOption) { return (bits & (uint64_t{1} << static_cast<int>(aOption))) != 0; };
    s.ShowCompatibilityChecked = on(TCompatibilityOption::copVisible);
    s.CompOffsetChecked = on(TCompatibilityOption::copOffset);
    s.CompShowAllMastersChecked = on(TCompatibilityOption::copAllMasters);
    s.CompShowIncompatibleChecked = on(TCompatibilityOption::copIncompatible);
    s.CompShowAllConnectionsChecked = on(TCompatibilityOption::copAllConnections);
  }
  const TLayerNodeActions acts = ActionsOf(node);
  s.BringToFront = Has(acts, TLayerNodeAction::lnaBringToFront);
  s.BringForward = Has(acts, TLayerNodeAction::lnaBringForward);
  s.SendBackward = Has(acts, TLayerNodeAction::lnaSendBackward);
  s.SendToBack = Has(acts, TLayerNodeAction::lnaSendToBack);
  s.AddColorMember = fState.TrackerHasGlyph && CanAddColorMember();
  return s;
}

// Every item is added whether or not it applies, and carries two flags. Visible mostly follows the
// actions the focused node offers; enabled says whether the command could run at this moment. The
// order of the calls is the order of the menu.
std::vector<TLayersPanelMenuItem> TLayersPanelCommands::ContextMenu() const {
  using A = TLayerNodeAction;
  const TLayerNode* node = fState.FocusedNode;
  const TLayerNodeActions acts = ActionsOf(node);
  const bool glyph = Glyph() != nullptr;
  std::vector<TLayersPanelMenuItem> items;
  // The returned reference holds only until the next add, because push_back may move the items.
  auto add = [&](const char* aName, QString aCaption, bool aVisible, bool aEnabled = true) -> TLayersPanelMenuItem& {
    items.push_back({QString::fromLatin1(aName), std::move(aCaption), aVisible, aEnabled});
    return items.back();
  };
  // A separator shows when at least one of the named items is visible. It searches the items added
  // so far, so it must be called after them; a name that has not been added yet counts as hidden.
  auto separator = [&](const char* aName, std::initializer_list<const char*> aAfter) {
    bool any = false;
    for (const auto& item : items)
      for (const char* name : aAfter) any = any || (item.Visible && item.Name == QLatin1String(name));
    add(aName, QStringLiteral("-"), any);
  };

  // One item serves two actions. When the node offers both, the caption for a new layer wins.
  // CopyToBackground makes its own choice by the kind of the focused node.
  add("miCtxCopyToBackground",
      Has(acts, A::lnaCopyForegroundToNewLayer)
          ? CommandText("Layers.CopyForegroundToNewLayer", "Copy Foreground to New Layer")
          : CommandText("Layers.CopyForegroundHere", "Copy Foreground Here"),
      Has(acts, A::lnaCopyForegroundToNewLayer) || Has(acts, A::lnaCopyForegroundHere));
  add("miCtxSwapWithBackground", CommandText("Layers.SwapWithForeground", "Swap with Foreground"),
      Has(acts, A::lnaSwapWithForeground));
  add("miCtxClearBackground", CommandText("Layers.Clear", "Clear"), Has(acts, A::lnaClear));
  separator("miCtxSep1", {"miCtxCopyToBackground", "miCtxSwapWithBackground", "miCtxClearBackground"});

  add("miCtxAddHelperLayer", QStringLiteral("Add Helper Layer"), Has(acts, A::lnaAddHelperLayer), glyph);
  add("miCtxAddColorMember", QStringLiteral("Add Color Member"), Has(acts, A::lnaAddColorMember), CanAddColorMember());
  add("miCtxAddSmartAxis", QStringLiteral("Add Smart Axis..."), Has(acts, A::lnaAddSmartAxis), glyph);
  add("miCtxAddSmartLayer", QStringLiteral("Add Smart Layer..."), Has(acts, A::lnaAddSmartLayer), glyph);
  // The three artwork items share this flag, which is why the separator below needs to name only
  // the first of them.
  const bool artwork = Has(acts, A::lnaAddReferenceArtwork);
  add("miCtxAddRefArtworkFromFile", QStringLiteral("Add Reference Artwork From File..."), artwork, glyph);
  // The clipboard is looked at while the menu is being built. Its content can change before the
  // click, so the command reads and tests it again.
  add("miCtxAddRefArtworkFromClipboard", QStringLiteral("Add Reference Artwork From Clipboard"), artwork,
      glyph && !fHost.ClipboardImage().isNull());
  add("miCtxAddRefArtworkFromGlyph", QStringLiteral("Add Reference Artwork From Glyph"), artwork, glyph);
  const auto* artworkNode = node && node->Kind() == TLayerNodeKind::lnkReferenceArtwork
                                ? static_cast<const TLayerNodeReferenceArtwork*>(node)
                                : nullptr;
  // The item appears whenever the node offers the action, but stays grey for artwork that has no
  // image. The cast to the artwork node is made only after its kind has been checked.
  add("miCtxConvertArtworkToContours", QStringLiteral("Convert to Contours"), Has(acts, A::lnaConvertArtworkToContours),
      glyph && artworkNode && artworkNode->HasImage());
  separator("miCtxSep2", {"miCtxAddHelperLayer", "miCtxAddColorMember", "miCtxAddSmartAxis", "miCtxAddSmartLayer",
                          "miCtxAddRefArtworkFromFile", "miCtxConvertArtworkToContours"});

  add("miCtxDuplicate", QStringLiteral("Duplicate"), Has(acts, A::lnaDuplicate), glyph);
  // Deleting depends on the context as well as on the node: CanDeleteInContext is asked with the
  // model's full-font flag, where the neighbouring items consult the action set.
  add("miCtxDelete", QStringLiteral("Delete"),
      node && fState.Model && node->CanDeleteInContext(fState.Model->IsFullFont()));
  // The separator is tied to Bring to Front alone, so a node that offered other order actions
  // without that one would show them with no line above.
  add("miCtxSep3", QStringLiteral("-"), Has(acts, A::lnaBringToFront));
  add("miCtxBringToFront", QStringLiteral("Bring to Front"), Has(acts, A::lnaBringToFront));
  add("miCtxBringForward", QStringLiteral("Bring Forward"), Has(acts, A::lnaBringForward));
  add("miCtxSendBackward", QStringLiteral("Send Backward"), Has(acts, A::lnaSendBackward));
  add("miCtxSendToBack", QStringLiteral("Send to Back"), Has(acts, A::lnaSendToBack));

  QString properties = CommandText("Layers.PropertiesMenu", "Properties...");
  if (node && node->Kind() == TLayerNodeKind::lnkSmartAxis) {
    properties = CommandText("Layers.SmartAxisPropertiesMenu", "Smart Axis Properties...");
  } else if (node && node->Kind() == TLayerNodeKind::lnkSmartExtreme) {
    properties = CommandText("Layers.SmartLayerPropertiesMenu", "Smart Layer Properties...");
  } else if (node && node->Kind() == TLayerNodeKind::lnkHelperLayer) {
    properties = CommandText("Layers.HelperLayerPropertiesMenu", "Helper Layer Properties...");
  }
  add("miCtxSep4", QStringLiteral("-"), Has(acts, A::lnaProperties));
  add("miCtxArtworkProperties", properties, Has(acts, A::lnaProperties));

  add("miCtxSVGAdd", QStringLiteral("Add SVG Color..."), Has(acts, A::lnaAddSVGColor), glyph);
  add("miCtxSVGEdit", QStringLiteral("Edit SVG..."), Has(acts, A::lnaEditSVG), glyph);
  add("miCtxSVGLoad", QStringLiteral("Load SVG..."), Has(acts, A::lnaLoadSVG), glyph);
  add("miCtxSVGSave", QStringLiteral("Save SVG..."), Has(acts, A::lnaSaveSVG), glyph);
  add("miCtxSVGConvertCOLR", QStringLiteral("Convert COLR to SVG"), Has(acts, A::lnaConvertCOLRtoSVG), glyph);
  add("miCtxSVGDelete", QStringLiteral("Delete SVG"), Has(acts, A::lnaDeleteSVG), glyph);
  // Points at the first of the six SVG items just added, so the 6 must change with their number.
  // Visibility is worked out before the insert, because inserting invalidates the iterator. The
  // separator is placed afterwards since it depends on items that follow it, which the separator
  // helper cannot see.
  const auto svgSep = items.end() - 6;
  const bool anySvg = std::any_of(svgSep, items.end(), [](const TLayersPanelMenuItem& aItem) { return aItem.Visible; });
  items.insert(svgSep, {QStringLiteral("miCtxSVGSep"), QStringLiteral("-"), anySvg, true});
  return items;
}

// Dispatches on the kind of the focused node. No node at all is treated like a master and ends in
// the default branch, the one path that works without a glyph. For a real node the glyph is
// checked up front, so the cases below use both pointers freely.
void TLayersPanelCommands::Delete() {
  TTrueTypeFontManager* manager = fState.FontManager;
  TGlyphContainer* glyph = Glyph();
  if (!manager) return;
  TLayerNode* node = fState.FocusedNode;
  const TLayerNodeKind kind = node ? node->Kind() : TLayerNodeKind::lnkMaster;
  if (!glyph && node) return;
  switch (kind) {
    case TLayerNodeKind::lnkColorGlyph:
      // The command gets only the glyph's index, not the members to delete, so the panel's member
      // selection has to be pushed beforehand.
      fHost.PushColorMemberSelection();
      TGlyphListCommands(*manager).DeleteSelectedColorGlyphs(glyph->GlyphIndex());
      break;
    case TLayerNodeKind::lnkContour:
    case TLayerNodeKind::lnkComponent:
      TOutlineCommands(*manager).DeleteSelectedElements();
      break;
    case TLayerNodeKind::lnkHelperLayer: {
      auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(node->DataObject());
      if (!helper) return;
      // The order matters here. The index is taken while the helper still exists, then the model's
      // focus moves to the master so that it no longer refers to the helper, and only then is the
      // layer deleted. The editor gets the new focus before the tree is rebuilt.
      const int index = glyph->Layers().IndexOf(helper);
      fState.Model->SetFocusToMaster(FocusedMaster());
      if (index >= 0) TLayerCommands(*manager).ActionGlyphLayerDeleteHelper(glyph->GlyphIndex(), index);
      fHost.PushFocusToEditor();
      Rebuilt();
      break;
    }
    case TLayerNodeKind::lnkReferenceArtwork: {
      auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject());
      if (!item) return;
      fState.Model->SetFocusToMaster(FocusedMaster());
      const int index = ArtworkIndex(*glyph, item);
      if (index >= 0) glyph->EditReferenceArtwork().Delete(index);  // no undo step
      // The node stood for the item just removed. Clearing it before the host calls keeps anything
      // they trigger from starting at that node again.
      fState.FocusedNode = nullptr;
      fHost.PushFocusToEditor();
      Rebuilt();
      break;
    }
    case TLayerNodeKind::lnkSmartAxis: {
      const TSmartAxes& axes = glyph->SmartAxes();
      // The command takes an index, so the axis is found by comparing addresses. If the glyph does
      // not hold the axis, the index stays -1 and only the tree is rebuilt.
      int index = -1;
      for (int i = 0; i < axes.Count(); ++i)
        if (axes.Items(i) == node->DataObject()) index = i;
      if (index >= 0) TLayerCommands(*manager).ActionSmartDeleteAxis(glyph->GlyphIndex(), index);
      Rebuilt();
      break;
    }
    case TLayerNodeKind::lnkSmartExtreme: {
      auto* layer = dynamic_cast<TGlyphLayerSmart*>(node->DataObject());
      if (!layer) return;
      // The host drops its auxiliary layer while the smart layer still exists; the pointer is not
      // used again after the delete action.
      fHost.ClearAuxiliaryLayer();
      TLayerCommands(*manager).ActionSmartDeleteLayer(glyph->GlyphIndex(), layer);
      Rebuilt();
      break;
    }
    // Taken for a master, for no focused node and for kinds without a case of their own. The font
    // command receives no layer from here and works from the manager's state.
    default:
      TFontCommands(*manager).ActionFontMastersDeleteLayer();
      break;
  }
}

void TLayersPanelCommands::Interpolate() {
  if (fState.FontManager) TFontCommands(*fState.FontManager).ActionFontMastersInterpolate();
}

void TLayersPanelCommands::MakeCompatible() {
  if (fState.FontManager) TFontCommands(*fState.FontManager).ActionFontMastersMakeCompatible();
}

// Without a glyph window the selected glyphs are searched up to the first hit, skipping indexes
// that are no longer valid in the font. That branch needs a font manager, which ActionStates has
// made sure of before it calls.
bool TLayersPanelCommands::AnyRepairableKink() const {
  // With a glyph window its glyph becomes the selection first.
  if (fHost.HasGlyphWindow()) {
    TGlyphContainer* glyph = Glyph();
    return glyph && glyph->Layers().HasRepairableKinks();
  }
  TFontContainer& font = fState.FontManager->FontContainer();
  const TSelectedGlyphList& selection = fState.FontManager->SelectedGlyphList();
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const int32_t index = selection.GetItems(i);
    if (font.ValidGlyphId(index) && font.Items(index)->Layers().HasRepairableKinks()) return true;
  }
  return false;
}

void TLayersPanelCommands::FixKinks() {
  if (!fState.FontManager) return;
  // The glyph a glyph window shows is the one repaired.
  if (fHost.HasGlyphWindow()) fHost.SyncGlyphWindow();
  TFontCommands(*fState.FontManager).ActionFontMastersFixKinks();
}

// The flag lives in the application settings, where ActionStates reads it back for the check mark.
// It is flipped before the host is told, so the host sees the new value.
void TLayersPanelCommands::EditAcrossLayers() {
  AppSettings().EditAcrossLayers = !AppSettings().EditAcrossLayers;
  fHost.EditAcrossLayersChanged();
}

void TLayersPanelCommands::ToggleCompatibility(TCompatibilityOption aOption) { fHost.ToggleCompatibility(aOption); }

// Lists the font's masters in font order, including those the glyph already has a layer for. The
// list is empty without a font manager.
std::vector<TFontMaster*> TLayersPanelCommands::AddLayerMasters() const {
  std::vector<TFontMaster*> masters;
  if (!fState.FontManager) return masters;
  const TFontMasters& list = fState.FontManager->FontContainer().FontMasters();
  for (int i = 0; i < list.Count(); ++i) masters.push_back(list.Items(i));
  return masters;
}

QString TLayersPanelCommands::AddLayerCaption(const TFontMaster& aMaster) { return Trim(aMaster.Name()); }

void TLayersPanelCommands::AddLayer(TFontMaster* aMaster) {
  if (fState.FontManager && aMaster) TFontCommands(*fState.FontManager).ActionFontMastersAddLayer(aMaster);
}

// Goes by the extension alone, in any letter case: "Scan.JPEG" becomes jpeg and gives rafJPG. The
// file's content is not looked at, and an extension not named here, or none, is marked rafPNG.
TReferenceArtworkFormat TLayersPanelCommands::ArtworkFormatOfFile(const QString& aFileName) {
  const QString ext = QFileInfo(aFileName).suffix().toLower();
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return TReferenceArtworkFormat::rafJPG;
  if (ext == QLatin1String("bmp")) return TReferenceArtworkFormat::rafBMP;
  if (ext == QLatin1String("svg")) return TReferenceArtworkFormat::rafSVG;
  return TReferenceArtworkFormat::rafPNG;
}

// The result is in pixels per font unit, limited to 4 and to a longer side of 4000 pixels. A box
// of 600 by 700 would allow 5.71 and gets 4, so 2400 by 2800 pixels; one of 2000 by 1000 gets 2,
// so 4000 by 2000. An empty or inverted box gives 0, which the caller takes as nothing to draw.
double TLayersPanelCommands::ArtworkFromGlyphScale(double aWidth, double aHeight) {
  if (aWidth <= 0 || aHeight <= 0) return 0;
  return std::min(4.0, 4000.0 / std::max(aWidth, aHeight));
}

void TLayersPanelCommands::AddRefArtworkFromFile() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  if (!glyph || !master) return;
  const QString path = fHost.ChoosePictureFile(CommandText("Layers.AddReferenceArtwork", "Add Reference Artwork"));
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  // The item is built complete and then moved into the glyph's list, which owns it from there on.
  // It is tied to the focused master, and the file's bytes are stored as they are, without being
  // decoded.
  auto item = std::make_unique<TReferenceArtworkItem>(master);
  item->SetName(QFileInfo(path).fileName());
  item->SetFormat(ArtworkFormatOfFile(path));
  item->ImageData().SetBytes(file.readAll());
  glyph->EditReferenceArtwork().Add(std::move(item));
  Rebuilt();
  fHost.RepaintEditor();
}

void TLayersPanelCommands::AddRefArtworkFromClipboard() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  const QImage image = fHost.ClipboardImage();
  if (!glyph || !master || image.isNull()) return;
  // Artwork holds encoded image data, not pixels, so the clipboard picture is turned into a PNG in
  // memory first. If the encoding fails, nothing is added.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return;
  auto item = std::make_unique<TReferenceArtworkItem>(master);
  item->SetName(QStringLiteral("Clipboard"));
  item->SetFormat(TReferenceArtworkFormat::rafPNG);
  item->ImageData().SetBytes(png);
  glyph->EditReferenceArtwork().Add(std::move(item));
  Rebuilt();
  fHost.RepaintEditor();
}

void TLayersPanelCommands::AddRefArtworkFromGlyph() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  // The outline comes from the layer being edited in the glyph window, so without such a window
  // there is no source. An outline with no elements is turned away too.
  TBaseGlyphLayer* layer = fHost.HasGlyphWindow() ? fHost.ActiveLayer() : nullptr;
  if (!glyph || !master || !layer || !fState.FontManager || layer->Outline().Elements().Count() == 0) return;
  TOutlineDrawOptions options;
  fState.FontManager->FontContainer().InitOutlineDrawOptions(options, 96, TGlyphDrawMode::gdmMonochrome,
                                                             TGlyphOutlineMode::gomWinding, true, false);
  options.FillBackground = false;
  options.FillColor = 0xFF808080u;
  options.LineColor = 0xFF808080u;
  // The box's bottom holds its highest y, its top the lowest.
  const TDoubleRect box = layer->Outline().BoundingBox();
  const double w = box.Right - box.Left;
  // Because Bottom holds the larger y, this difference is positive for a normal outline. For
  // example, Left 50, Right 650, Top -10 and Bottom 690 give a box of 600 by 700 and a scale of 4.
  const double h = box.Bottom - box.Top;
  const double scale = ArtworkFromGlyphScale(w, h);
  if (scale <= 0) return;
  QImage bitmap(static_cast<int>(std::nearbyint(w * scale)), static_cast<int>(std::nearbyint(h * scale)),
                QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  TOutlinePositionScaleTransformData data;
  data.Layer = layer->BaseLayer();
  // Places the font's origin in the bitmap so that the box's left edge falls on column 0 and its
  // highest point on row 0. With Left 50, Bottom 690 and a scale of 4 the origin is at (-200,
  // 2760).
  data.Origin = {static_cast<float>(-box.Left * scale), static_cast<float>(box.Bottom * scale)};
  data.Scale = scale;
  DrawLayerOnBitmap(bitmap, *layer, options, data);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!bitmap.save(&buffer, "PNG")) return;
  auto item = std::make_unique<TReferenceArtworkItem>(master);
  item->SetName(QStringLiteral("From Glyph"));
  item->SetFormat(TReferenceArtworkFormat::rafPNG);
  item->SetOpacity(0.5);
  item->ImageData().SetBytes(png);
  // Image pixels (y up from the bottom edge) to font units.
  item->SetMatrix({1 / scale, 0, box.Left, 0, 1 / scale, box.Top, 0, 0, 1});
  glyph->EditReferenceArtwork().Add(std::move(item));
  Rebuilt();
  fHost.RepaintEditor();
}

// Redraws the picture through its matrix onto a bitmap in which one pixel equals one font unit,
// then hands that to the host together with the position of its lower left corner. Scaling and
// rotation are thus already in the pixels the host receives.
void TLayersPanelCommands::ConvertArtworkToContours() {
  TGlyphContainer* glyph = Glyph();
  TLayerNode* node = fState.FocusedNode;
  if (!glyph || !fHost.HasGlyphWindow() || !node || node->Kind() != TLayerNodeKind::lnkReferenceArtwork) return;
  auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject());
  if (!item || !item->HasImage()) return;
  // SVG artwork is refused with a message before any decoding is tried. The image reader below
  // goes by the bytes, not by the stored format.
  if (item->Format() == TReferenceArtworkFormat::rafSVG) {
    fHost.ShowError(CommandText("Layers.MessageConvertSVGNotSupported", ""));
    return;
  }
  QByteArray bytes = item->ImageData().Bytes();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QImage image = reader.read();
  if (image.isNull()) {
    fHost.ShowError(
        CommandText("Layers.MessageDecodeImageFailed", "").replace(QStringLiteral("%s"), reader.errorString()));
    return;
  }
  const double w = image.width();
  const double h = image.height();
  const TCM& m = item->Matrix();
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // All four corners are needed, since a rotated picture can have its extremes at any of them. For
  // 200 by 100 turned a quarter to the left, x runs from -100 to 0 and y from 0 to 200. The first
  // corner seeds the limits; starting from the zeros instead would stretch the box of a picture
  // lying at x 100 to 300 back to 0.
  for (int i = 0; i < 4; ++i) {
    const double x = m[0] * corners[i][0] + m[1] * corners[i][1] + m[2];
    const double y = m[3] * corners[i][0] + m[4] * corners[i][1] + m[5];
    minX = i == 0 ? x : std::min(minX, x);
    maxX = i == 0 ? x : std::max(maxX, x);
    minY = i == 0 ? y : std::min(minY, y);
    maxY = i == 0 ? y : std::max(maxY, y);
  }
  // A matrix that blows the picture up past what a bitmap can hold makes none.
  constexpr double kLargest = 1 << 15;
  // Written as a negated "less than" so that a NaN from the matrix fails as well. The limit of
  // 32768 also keeps the conversion to int below in range.
  if (!(maxX - minX < kLargest && maxY - minY < kLargest)) return;
  const int outW = static_cast<int>(std::nearbyint(maxX - minX));
  const int outH = static_cast<int>(std::nearbyint(maxY - minY));
  // An extent that rounds to zero, such as 0.3 units, leaves nothing to draw.
  if (outW <= 0 || outH <= 0) return;
  QImage out(outW, outH, QImage::Format_ARGB32_Premultiplied);
  // An image whose memory cannot be allocated comes back null, and a painter could not work on it.
  if (out.isNull()) return;
  out.fill(Qt::transparent);
  {
    // The painter lives in a block of its own so that it has finished with the bitmap before the
    // bitmap is passed on.
    QPainter painter(&out);
    // An image pixel (x, y downwards) lands at (a x + b (H - y) + c - minX, outH - (d x + e (H - y) + f - minY)).
    const QTransform t(m[0], -m[3], -m[1], m[4], m[1] * h + m[2] - minX, outH - (m[4] * h + m[5] - minY));
    // Image rows run downwards and font units upwards. The two flips cancel in m[4] and leave a
    // minus sign on m[1] and m[3]. Take H 100, e 2, d 0 and f 10: minY is 10 and outH 200, so row
    // 0 lands at 200 - (200 + 10 - 10) = 0 and the lower edge, 100, at 200.
    painter.setTransform(t);
    painter.drawImage(0, 0, image);
  }
  fHost.ImportFromBackground(out, static_cast<int>(std::nearbyint(minX)), static_cast<int>(std::nearbyint(minY)));
}

// The dialogs work directly on the object behind the node, and nothing is refreshed unless they
// report success. Artwork needs only its row repainted, while helper and smart edits rebuild the
// whole tree.
void TLayersPanelCommands::Properties() {
  TGlyphContainer* glyph = Glyph();
  TLayerNode* node = fState.FocusedNode;
  if (!glyph || !node) return;
  switch (node->Kind()) {
    case TLayerNodeKind::lnkReferenceArtwork:
      if (auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject());
          item && ExecuteArtworkPropertiesDialog(fState.DialogParent, *item)) {
        fHost.RepaintRow(node);
        fHost.RepaintEditor();
      }
      break;
    case TLayerNodeKind::lnkHelperLayer:
      if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(node->DataObject());
          helper && ExecuteLayerPropertiesDialog(fState.DialogParent, *helper)) {
        Rebuilt();
        fHost.RepaintEditor();
      }
      break;
    case TLayerNodeKind::lnkSmartAxis:
    case TLayerNodeKind::lnkSmartExtreme: {
      if (!fState.FontManager) return;
      // The smart state has to be saved before the dialog opens, because the dialog changes the
      // live axis or layer. On success this earlier state goes to the edit action, which could not
      // recover it afterwards; otherwise it is simply dropped.
      auto state = std::make_unique<TMemoryStream>();
      TActionSmartStructure::StaticSaveSmartState(glyph, *state);
      bool ok = false;
      if (node->Kind() == TLayerNodeKind::lnkSmartAxis) {
        auto* axis = static_cast<TSmartAxis*>(node->DataObject());
        ok = axis && ExecuteSmartAxisDialog(fState.DialogParent, *axis);
      } else {
        auto* layer = dynamic_cast<TGlyphLayerSmart*>(node->DataObject());
        ok = layer && ExecuteSmartLayerPropertiesDialog(fState.DialogParent, *layer, glyph->EditSmartAxes());
      }
      if (!ok) return;
      TLayerCommands(*fState.FontManager).ActionSmartEditProperties(glyph->GlyphIndex(), std::move(state));
      // The interpolator may still reflect the values from before the edit, so it is invalidated
      // before the editor repaints. The glyph is fetched anew because the action has run in
      // between.
      Glyph()->Layers().InvalidateSmartInterpolator();
      Rebuilt();
      fHost.RepaintEditor();
      break;
    }
    default:
      break;
  }
}

// One test serves the action's enabled state, the menu item and the guard in AddColorMember, so
// the three cannot disagree. It fails when the manager has no member picker.
bool TLayersPanelCommands::CanAddColorMember() const {
  return fState.FontManager && Glyph() && fState.FontManager->HasGlyphMemberPicker() &&
         Has(ActionsOf(fState.FocusedNode), TLayerNodeAction::lnaAddColorMember);
}

void TLayersPanelCommands::AddColorMember() {
  if (!CanAddColorMember()) return;
  const int32_t index = Glyph()->GlyphIndex();
  // Whether the picker added something is read from the number of members: 2 before and 3 after
  // means yes. The glyph is kept as an index and looked up again, with a validity check, so no
  // pointer is held while the picker is open. The glyph is reselected only if a member was added.
  const int before = Glyph()->ColorGlyphs().Count();
  fState.FontManager->ShowAddColorGlyphMember(fState.FontManager->SelectedLayerInstance(), index);
  TFontContainer& font = fState.FontManager->FontContainer();
  const bool added = font.ValidGlyphId(index) && font.Items(index)->ColorGlyphs().Count() > before;
  Rebuilt();
  if (added) fHost.ReselectGlyph();
}

void TLayersPanelCommands::AddHelperLayer() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  if (!glyph || !fState.FontManager || !master) return;
  TLayerCommands(*fState.FontManager).ActionGlyphLayerAddHelper(glyph->GlyphIndex(), master, QString());
  glyph = Glyph();
  const std::vector<TGlyphLayerDesignHelper*> helpers = glyph->Layers().FindHelpers(master);
  // The new layer is taken to be the last of this master's helpers, so this relies on the action
  // appending it. The model gets its focus before the rebuild and the editor after it.
  if (!helpers.empty()) fState.Model->SetFocusToHelperLayer(master, helpers.back());
  Rebuilt();
  fHost.PushFocusToEditor();
}

// A focused helper layer is overwritten with the foreground; with other nodes a new helper named
// "Background" is made and focused. The focused master must have a layer in the glyph, as that is
// what gets copied.
void TLayersPanelCommands::CopyToBackground() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  if (!glyph || !fState.FontManager || !master || !glyph->Layers().FindByMaster(master)) return;
  TLayerCommands commands(*fState.FontManager);
  if (fState.FocusedNode && fState.FocusedNode->Kind() == TLayerNodeKind::lnkHelperLayer) {
    const int index = HelperIndexOfFocus();
    if (index < 0) return;
    commands.ActionGlyphLayerCopyToHelper(glyph->GlyphIndex(), index);
    Rebuilt();
    return;
  }
  commands.ActionGlyphLayerCopyToNewHelper(glyph->GlyphIndex(), master, QStringLiteral("Background"));
  const std::vector<TGlyphLayerDesignHelper*> helpers = Glyph()->Layers().FindHelpers(master);
  if (!helpers.empty()) fState.Model->SetFocusToHelperLayer(master, helpers.back());
  Rebuilt();
  fHost.PushFocusToEditor();
}

// Swapping needs an existing helper in focus, where CopyToBackground can create one. The glyph
// windows are repainted as well, because the exchange changes the foreground outline and not just
// the helper.
void TLayersPanelCommands::SwapWithBackground() {
  TGlyphContainer* glyph = Glyph();
  TFontMaster* master = FocusedMaster();
  if (!glyph || !fState.FontManager || !master || !glyph->Layers().FindByMaster(master)) return;
  const int index = HelperIndexOfFocus();
  if (index < 0) return;
  TLayerCommands(*fState.FontManager).ActionGlyphLayerSwapWithHelper(glyph->GlyphIndex(), index);
  Rebuilt();
  fHost.RepaintFontGlyphWindows();
}

void TLayersPanelCommands::ClearBackground() {
  TGlyphContainer* glyph = Glyph();
  if (!glyph || !fState.FontManager) return;
  // The helper is emptied, not removed, so the focus can stay where it is.
  const int index = HelperIndexOfFocus();
  if (index < 0) return;
  TLayerCommands(*fState.FontManager).ActionGlyphLayerClearHelper(glyph->GlyphIndex(), index);
  Rebuilt();
}

void TLayersPanelCommands::Duplicate() {
  TGlyphContainer* glyph = Glyph();
  TLayerNode* node = fState.FocusedNode;
  // This also covers a missing node, whose default action set offers nothing, so the node can be
  // used below without another check. Kinds not handled in the switch return without a rebuild.
  if (!glyph || !fState.FontManager || !Has(ActionsOf(node), TLayerNodeAction::lnaDuplicate)) return;
  TLayerCommands commands(*fState.FontManager);
  switch (node->Kind()) {
    case TLayerNodeKind::lnkHelperLayer: {
      const int index = HelperIndexOfFocus();
      if (index < 0) return;
      commands.ActionGlyphLayerDuplicateHelper(glyph->GlyphIndex(), index, QString());
      break;
    }
    case TLayerNodeKind::lnkSmartExtreme:
      if (auto* layer = dynamic_cast<TGlyphLayerSmart*>(node->DataObject()))
        commands.ActionSmartDuplicateLayer(glyph->GlyphIndex(), layer);
      break;
    case TLayerNodeKind::lnkReferenceArtwork:
      if (auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject()))
        commands.ActionDuplicateReferenceArtwork(glyph, item);
      break;
    default:
      return;
  }
  Rebuilt();
}

// Colour members and outline elements are moved through the selection, so the first need theirs
// pushed beforehand; artwork is passed directly. After a move the focus is taken from the editor
// again, before the rebuild, so that the new tree is built with it.
void TLayersPanelCommands::Order(TOrderAction aOrderAction) {
  TGlyphContainer* glyph = Glyph();
  TLayerNode* node = fState.FocusedNode;
  if (!glyph || !node || !fState.FontManager) return;
  switch (node->Kind()) {
    case TLayerNodeKind::lnkColorGlyph:
      fHost.PushColorMemberSelection();
      TPaletteCommands(*fState.FontManager).ColorGlyphOrder(glyph->GlyphIndex(), aOrderAction);
      break;
    case TLayerNodeKind::lnkReferenceArtwork:
      if (auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject())) {
        TLayerCommands(*fState.FontManager).ReferenceArtworkOrder(glyph, item, aOrderAction);
        fHost.RepaintEditor();
      }
      break;
    case TLayerNodeKind::lnkContour:
    case TLayerNodeKind::lnkComponent:
      TOutlineCommands(*fState.FontManager).ActionOutlineElementsOrder(aOrderAction);
      break;
    default:
      return;
  }
  fHost.DeriveFocusFromEditor();
  Rebuilt();
}

void TLayersPanelCommands::AddSmartAxis() {
  TGlyphContainer* glyph = Glyph();
  if (!glyph || !fState.FontManager) return;
  auto axis = std::make_unique<TSmartAxis>();
  axis->MinValue = 0;
  axis->DefaultValue = 50;
  axis->MaxValue = 100;
  // The first axis is offered as "Width", later ones by position: with two axes present the next
  // is "Axis 3". It is only a suggestion the dialog can change. The axis belongs to this function
  // until the action takes it, so cancelling discards it.
  const int count = glyph->SmartAxes().Count();
  axis->Name = count == 0 ? QStringLiteral("Width") : QStringLiteral("Axis %1").arg(count + 1);
  if (!ExecuteSmartAxisDialog(fState.DialogParent, *axis)) return;
  TLayerCommands(*fState.FontManager).ActionSmartAddAxis(glyph->GlyphIndex(), std::move(axis));
  Rebuilt();
}

void TLayersPanelCommands::AddSmartLayer() {
  TGlyphContainer* glyph = Glyph();
  if (!glyph || !fState.FontManager || glyph->SmartAxes().Count() == 0) return;
  // The master above the focused node is preferred, so a layer added from within a master's branch
  // belongs to that master.
  TFontMaster* master = OwningMaster(fState.FocusedNode);
  if (!master) master = fState.FontManager->FontContainer().FontMasters().DefaultMaster();
  auto layer = std::make_unique<TGlyphLayerSmart>(&glyph->Layers());
  layer->SetMaster(master);
  // The tuple needs one coordinate per axis, in axis order. A glyph with three axes starts at (0,
  // 0, 0), and the dialog can then change the values.
  for (int i = 0; i < glyph->SmartAxes().Count(); ++i) layer->SmartTuple().Add(0.0);
  // The new layer starts as a copy of the outline and metrics of its master's layer, or of the
  // default master's layer if the glyph has none for that master. With neither it stays empty. The
  // copy comes before the dialog, so cancelling throws away only the local layer.
  TGlyphLayerMaster* source = glyph->Layers().FindByMaster(master);
  if (!source) source = glyph->Layers().DefaultMaster();
  if (source) {
    layer->Outline().Assign(source->Outline());
    layer->Metrics().Assign(source->Metrics());
  }
  if (!ExecuteSmartLayerPropertiesDialog(fState.DialogParent, *layer, glyph->EditSmartAxes())) return;
  TLayerCommands(*fState.FontManager).ActionSmartAddLayer(glyph->GlyphIndex(), std::move(layer));
  Rebuilt();
}

void TLayersPanelCommands::LoadSVG() {
  if (TGlyphContainer* glyph = Glyph(); glyph && fState.FontManager)
    TPaletteCommands(*fState.FontManager).ColorSVGLoadFromFile(glyph->GlyphIndex());
}

void TLayersPanelCommands::SaveSVG() {
  if (TGlyphContainer* glyph = Glyph(); glyph && fState.FontManager)
    TPaletteCommands(*fState.FontManager).ColorSVGSaveToFile(glyph->GlyphIndex());
}

void TLayersPanelCommands::EditSVG() {
  if (Glyph() && fHost.HasGlyphWindow()) fHost.EditSVG();
}

void TLayersPanelCommands::ConvertCOLRtoSVG() {
  if (!Glyph()) return;
  // The conversion command is given no glyph, so the glyph window is synchronised first to make
  // its glyph the one converted.
  if (fHost.HasGlyphWindow()) fHost.SyncGlyphWindow();
  if (fState.FontManager) TGlyphCommands(*fState.FontManager).ActionGlyphCOLRtoSVG();
}

void TLayersPanelCommands::DeleteSVG() {
  TGlyphContainer* glyph = Glyph();
  if (!glyph || !fState.FontManager) return;
  // Deleting is done by loading from an empty stream, which puts it on the same route as loading
  // an SVG.
  TMemoryStream empty;
  TPaletteCommands(*fState.FontManager).ColorSVGLoadFromStream(glyph->GlyphIndex(), empty);
  Rebuilt();
  fHost.RepaintEditor();
}

// ---- the action list

TLayersPanelActions::TLayersPanelActions(QObject* aParent, TLayersPanelCommands& aCommands)
    : QObject(aParent), fCommands(aCommands) {
  // Creates an action as a child of this object, which therefore deletes it, and stores it both in
  // its named field and in the list that Action searches. The category and image name are kept as
  // dynamic properties for whoever builds the user interface.
  auto make = [this](QAction*& aField, const char* aName, const char* aCategory, const char* aCaption,
                     const char* aHint, const char* aImage, std::function<void()> aRun, bool aCheckable = false) {
    auto* action = new QAction(QString::fromUtf8(aCaption), this);
    action->setObjectName(QString::fromLatin1(aName));
    action->setToolTip(QString::fromUtf8(aHint));
    action->setStatusTip(QString::fromUtf8(aHint));
    action->setProperty("category", QString::fromLatin1(aCategory));
    action->setProperty("imageName", QString::fromLatin1(aImage));
    action->setCheckable(aCheckable);
    // Connected to triggered, not toggled: setChecked in Update does not emit triggered, so
    // refreshing the check marks cannot run a command again.
    QObject::connect(action, &QAction::triggered, this, [run = std::move(aRun)] { run(); });
    aField = action;
    fActions.push_back(action);
  };
  // The handlers keep this pointer, so the commands object must outlive the actions.
  TLayersPanelCommands* c = &fCommands;
  // Builds the handler for one compatibility option. Qt flips a checkable action's mark by itself
  // on a click; the Update afterwards sets it again from the project's stored bits, so the mark
  // shows the real state even if the host did not change it.
  auto toggle = [this, c](TCompatibilityOption aOption) {
    return [this, c, aOption] {
      c->ToggleCompatibility(aOption);
      Update();
    };
  };
  make(acLayerInterpolate, "acLayerInterpolate", "Layers", "Interpolate", "Re-interpolate", "Refresh",
       [c] { c->Interpolate(); });
  make(acLayerDeleteLayer, "acLayerDeleteLayer", "Layers", "Delete", "Delete selected item", "Minus",
       [c] { c->Delete(); });
  make(
      acLayerEditAcrossLayers, "acLayerEditAcrossLayers", "Layers", "Edit Across Layers", "Edit across layers", "Share",
      [this, c] {
        c->EditAcrossLayers();
        Update();
      },
      true);
  make(acLayerShowCompatibility, "acLayerShowCompatibility", "Layers", "Show Compatibility",
       "Show compatibility issues", "Warn", toggle(TCompatibilityOption::copVisible), true);
  make(acLayerCompShowIncompatible, "acLayerCompShowIncompatible", "Layers", "Show Incompatible Masters",
       "Show incompatible masters", "", toggle(TCompatibilityOption::copIncompatible), true);
  make(acLayerCompShowAllMasters, "acLayerCompShowAllMasters", "Layers", "Show All Masters", "Show all masters", "",
       toggle(TCompatibilityOption::copAllMasters), true);
  make(acLayerCompShowAllConnections, "acLayerCompShowAllConnections", "Layers", "Show All Connections",
       "Show all connections", "", toggle(TCompatibilityOption::copAllConnections), true);
  make(acLayerCompOffset, "acLayerCompOffset", "Layers", "Offset Masters", "Use offset", "",
       toggle(TCompatibilityOption::copOffset), true);
  make(acLayerMakeCompatible, "acLayerMakeCompatible", "Layers", "Make Compatible", "Make layers compatible", "Wizard",
       [c] { c->MakeCompatible(); });
  make(acLayerFixKinks, "acLayerFixKinks", "Layers", "Fix Kinks", "Fix interpolation kinks", "",
       [c] { c->FixKinks(); });
  make(acAddRefArtworkFromFile, "acAddRefArtworkFromFile", "Add", "Add Reference Artwork From File...",
       "Add reference artwork from file", "", [c] { c->AddRefArtworkFromFile(); });
  make(acAddRefArtworkFromClipboard, "acAddRefArtworkFromClipboard", "Add", "Add Reference Artwork From Clipboard",
       "Add reference artwork from clipboard", "", [c] { c->AddRefArtworkFromClipboard(); });
  make(acAddRefArtworkFromGlyph, "acAddRefArtworkFromGlyph", "Add", "Add Reference Artwork From Glyph",
       "Create reference artwork from current glyph outline", "", [c] { c->AddRefArtworkFromGlyph(); });
  make(acConvertArtworkToContours, "acConvertArtworkToContours", "Artwork", "Convert to Contours",
       "Convert reference artwork to outline contours", "", [c] { c->ConvertArtworkToContours(); });
  make(acArtworkProperties, "acArtworkProperties", "Artwork", "Properties...",
       "Edit artwork properties (opacity, single color)", "", [c] { c->Properties(); });
  make(acAddHelperLayer, "acAddHelperLayer", "Add", "Add Helper Layer", "Add helper layer", "",
       [c] { c->AddHelperLayer(); });
  make(acAddColorMember, "acAddColorMember", "Add", "Add Color Member", "Add color glyph member", "",
       [c] { c->AddColorMember(); });
  make(acCopyToBackground, "acCopyToBackground", "Background", "Copy to Background", "", "",
       [c] { c->CopyToBackground(); });
  make(acSwapWithBackground, "acSwapWithBackground", "Background", "Swap with Background", "", "",
       [c] { c->SwapWithBackground(); });
  make(acClearBackground, "acClearBackground", "Background", "Clear Background", "", "", [c] { c->ClearBackground(); });
  make(acDuplicate, "acDuplicate", "Item", "Duplicate", "Duplicate selected item", "", [c] { c->Duplicate(); });
  make(acOrderBringToFront, "acOrderBringToFront", "Order", "Bring to Front", "", "",
       [c] { c->Order(TOrderAction::oaBringToFront); });
  make(acOrderBringForward, "acOrderBringForward", "Order", "Bring Forward", "Bring item forward", "Arrow-Up-Blue",
       [c] { c->Order(TOrderAction::oaBringForward); });
  make(acOrderSendBackward, "acOrderSendBackward", "Order", "Send Backward", "Send item backward", "Arrow-Down-Blue",
       [c] { c->Order(TOrderAction::oaSendBackward); });
  make(acOrderSendToBack, "acOrderSendToBack", "Order", "Send to Back", "", "",
       [c] { c->Order(TOrderAction::oaSendToBack); });
  // Has to come last, since Update uses the action fields without checking them.
  Update();
}

// Matches the object name exactly, including case, and returns null for an unknown name.
QAction* TLayersPanelActions::Action(const QString& aName) const {
  for (QAction* action : fActions)
    if (action->objectName() == aName) return action;
  return nullptr;
}

// Takes one snapshot of the states and copies it to the actions, and must be called again after
// the focus or the selection changes. Actions not listed here keep their enabled state and rely on
// the checks inside their commands.
void TLayersPanelActions::Update() {
  const TLayersPanelActionStates s = fCommands.ActionStates();
  acLayerInterpolate->setEnabled(s.Interpolate);
  acLayerDeleteLayer->setEnabled(s.Delete);
  acLayerMakeCompatible->setEnabled(s.MakeCompatible);
  acLayerFixKinks->setEnabled(s.FixKinks);
  acOrderBringToFront->setEnabled(s.BringToFront);
  acOrderBringForward->setEnabled(s.BringForward);
  acOrderSendBackward->setEnabled(s.SendBackward);
  acOrderSendToBack->setEnabled(s.SendToBack);
  acAddColorMember->setEnabled(s.AddColorMember);
  acLayerEditAcrossLayers->setChecked(s.EditAcrossLayersChecked);
  acLayerShowCompatibility->setChecked(s.ShowCompatibilityChecked);
  acLayerCompOffset->setChecked(s.CompOffsetChecked);
  acLayerCompShowAllMasters->setChecked(s.CompShowAllMastersChecked);
  acLayerCompShowIncompatible->setChecked(s.CompShowIncompatibleChecked);
  acLayerCompShowAllConnections->setChecked(s.CompShowAllConnectionsChecked);
}

}  // namespace qm
