/*
 * Holds one glyph of a font: its layers, states, metric expressions, smart axes and colour forms,
 * and copies them from another glyph. Data that few glyphs have is not allocated at first; readers
 * get a shared empty object, and the setters and Edit methods make the real one when there is
 * something to keep. The state marks go through ChangeStates, which notes the edit and asserts
 * that the font has an update open, and ResetStates later clears them in the glyph, its colour
 * stack and its layers. The colour stack reports its changes back through a handler, so editing it
 * follows the same rule.
 */
#include "document/glyphcontainer.h"

#include <cstdio>

#include "document/characterlist.h"
#include "document/documentassert.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "fontdata/utils.unicode.names.h"
#include "layout/featureset.h"
#include "outline/drawitdirect.h"
#include "outline/glyphanchors.h"
#include "outline/glyphedits.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlineencodings.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

using GS = TGlyphContainerState;
using GF = TGlyphContainerFlag;

// What few glyphs have is made on first use.
static_assert(sizeof(TGlyphContainer) <= 256, "a glyph fills one 256-byte slot");

// The font must not be null: its tags and the stable id are taken from it here. A lasting glyph
// enters gsNew through ChangeStates and so has to be made inside an update, while a temporary one
// skips that step and carries no such mark.
TGlyphContainer::TGlyphContainer(TFontContainer* aFontContainer, bool aTemp)
    : TGlyphCore(aFontContainer, &aFontContainer->Tags()), fFontContainer(aFontContainer) {
  // Made once the glyph is whole: the layers may ask it what it is.
  fLayers = std::make_unique<TGlyphLayers>(this);
  fStableId = FontContainer()->NextStableGlyphId();
  if (!aTemp) ChangeStates({GS::gsNew}, {});
}

TGlyphContainer::~TGlyphContainer() {
  // Only the glyph's own data: this may run on the deferred-freeing thread.
  // The colour stack, declared after the layers, goes before their selection.
  DocumentAssert(fCodepoints.IsEmpty(), "At this point fCodepoints should be empty!");
  NoteGlyphEdit();  // its address may come back as another glyph's
  // The handlers are taken off before the members go, so that nothing destroyed later can call
  // back into a glyph that is partly gone.
  if (TAnchorSelection* anchors = fLayers->AnchorSelectionIfExists()) anchors->SetOnNotify(nullptr);
  fTagObject.OnChange = nullptr;
  if (fColorGlyphs) fColorGlyphs->SetOnChange(nullptr);
  fColorGlyphs.reset();
}

// ---- name -------------------------------------------------------------------------------

void TGlyphContainer::SetGlyphNote(const QString& aValue) {
  // The length is counted in UTF-16 units, and a note of exactly the maximum is accepted.
  // StoreNote, which AssignFrom calls directly, makes no such test.
  if (aValue.size() > kMaxGlyphTextLength)
    RaiseError(QStringLiteral("Glyph note too long (%1 characters, at most %2)").arg(aValue.size()).arg(kMaxGlyphTextLength));
  StoreNote(aValue);
}

// An empty note does not make the rare record, because a glyph without one has no note anyway.
// Once the record exists the empty value must be written too, or the old note would remain.
// SetFallback, SetAttachPoints and SetSortName use the same test.
void TGlyphContainer::StoreNote(const QString& aValue) {
  if (fRare || !aValue.isEmpty()) Rare().Note = aValue;
}

// Gives callers that return a reference an empty string that outlives the call.
const QString& TGlyphContainer::NoText() {
  static const QString kNone;
  return kNone;
}

TGlyphContainer::TRareTexts& TGlyphContainer::Rare() {
  if (!fRare) fRare = std::make_unique<TRareTexts>();
  return *fRare;
}

// The code point has a field in the glyph itself and is stored in every case; just the sample text
// depends on the rare record.
void TGlyphContainer::SetFallback(int32_t aCodePoint, const QString& aSampleText) {
  fFallbackCodePoint = aCodePoint;
  if (fRare || !aSampleText.isEmpty()) Rare().FallbackSample = aSampleText;
}

// The reference is to the rare record's list or to the shared empty one, so a reference taken
// before the first points are set goes on showing the empty list.
const std::vector<uint16_t>& TGlyphContainer::AttachPoints() const {
  static const std::vector<uint16_t> kNone;
  return fRare ? fRare->AttachPoints : kNone;
}

void TGlyphContainer::SetAttachPoints(std::vector<uint16_t> aPoints) {
  if (fRare || !aPoints.empty()) Rare().AttachPoints = std::move(aPoints);
}

void TGlyphContainer::SetSortName(const QString& aValue) {
  if (fRare || !aValue.isEmpty()) Rare().SortName = aValue;
}

const TColorGlyphs& TGlyphContainer::NoColorGlyphs() {
  static const TColorGlyphs kNone;
  return kNone;
}

TColorGlyphs& TGlyphContainer::EditColorGlyphs() {
  if (!fColorGlyphs) {
    // The layers tell their layers of a change of the colour selection.
    fColorGlyphs = std::make_unique<TColorGlyphs>(&fLayers->ColorGlyphSelection());
    // A change the stack reports puts the glyph in gsPropertyChanged, so editing the stack needs
    // an open update. The lambda holds a bare pointer to this glyph, which is why the destructor
    // removes it before the stack is freed.
    fColorGlyphs->SetOnChange([this](TColorGlyphs*) { ColorPropertyChanged(); });
  }
  return *fColorGlyphs;
}

// With a stack present, marking the glyph is left to the stack's handler; without one there is no
// handler to do it, so the mark is set here.
void TGlyphContainer::ClearColorGlyphs() {
  if (fColorGlyphs)
    fColorGlyphs->Clear();
  else
    ColorPropertyChanged();
}

IVariationFont* TGlyphContainer::VariationFont() const { return FontContainer(); }

const TSmartAxes& TGlyphContainer::SmartAxes() const {
  static const TSmartAxes kNone;
  return fSmartAxes ? *fSmartAxes : kNone;
}

// Allocates on the first call, so code that just reads the axes should use SmartAxes.
TSmartAxes& TGlyphContainer::EditSmartAxes() {
  if (!fSmartAxes) {
    fSmartAxes = std::make_unique<TSmartAxes>();
    // An interpolator made before holds the shared empty list.
    fLayers->InvalidateSmartInterpolator();
  }
  return *fSmartAxes;
}

// A list that exists is loaded in place and keeps its address. Without one, the axes are read into
// a local list, since the stream has to move past them even when there are none, and the lasting
// list is made for a count above zero.
void TGlyphContainer::LoadSmartAxesFromStream(TStream& aStream) {
  if (fSmartAxes) {
    fSmartAxes->LoadFromStream(aStream);
    return;
  }
  TSmartAxes loaded;
  loaded.LoadFromStream(aStream);
  // EditSmartAxes is used instead of setting the pointer, because it also drops an interpolator
  // that still refers to the shared empty list.
  if (loaded.Count() > 0) EditSmartAxes().Assign(loaded);
}

const TReferenceArtworkItems& TGlyphContainer::ReferenceArtwork() const {
  static const TReferenceArtworkItems kNone;
  return fReferenceArtwork ? *fReferenceArtwork : kNone;
}

TReferenceArtworkItems& TGlyphContainer::EditReferenceArtwork() {
  if (!fReferenceArtwork) fReferenceArtwork = std::make_unique<TReferenceArtworkItems>();
  return *fReferenceArtwork;
}

// The stream is read whether or not a list exists yet; a newly loaded list that turns out empty is
// thrown away, so the pointer stays null and ReferenceArtwork goes on returning the shared empty
// list.
void TGlyphContainer::LoadReferenceArtwork(TStream& aStream, int aVersion) {
  if (fReferenceArtwork) {
    fReferenceArtwork->LoadFromProjectStream(aStream, aVersion, FontContainer()->FontMasters());
    return;
  }
  auto loaded = std::make_unique<TReferenceArtworkItems>();
  loaded->LoadFromProjectStream(aStream, aVersion, FontContainer()->FontMasters());
  if (!loaded->IsEmpty()) fReferenceArtwork = std::move(loaded);
}

// Constness picks the overload: on a non-const glyph even a plain read makes the stream, while the
// const overload returns a shared empty one.
TMemoryStream& TGlyphContainer::ColorSVGDocument() {
  if (!fColorSVGDocument) fColorSVGDocument = std::make_unique<TMemoryStream>();
  return *fColorSVGDocument;
}

const TMemoryStream& TGlyphContainer::ColorSVGDocument() const {
  static const TMemoryStream kNone;
  return fColorSVGDocument ? *fColorSVGDocument : kNone;
}

void TGlyphContainer::SetExportOptions(TGlyphExportOptions aValue) {
  // Setting the value already held returns early, so it reports no change.
  if (aValue == fExportOptions) return;
  fExportOptions = aValue;
  TypePropertyChanged();
}

// ---- code points ------------------------------------------------------------------------

TGeneralCategory TGlyphContainer::GeneralCategory() {
  // The preferred code point alone decides, even when the glyph has several. Without a Unicode
  // list, or without an entry for the code point, the answer is gcUnassigned, so callers need no
  // null test.
  const int32_t cp = PreferredCodePoint();
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
  return info ? info->GeneralCategory : TGeneralCategory::gcUnassigned;
}

// Left to the font, which finds characters by code point; the destructor asserts that fCodepoints
// is empty by the time the glyph goes.
void TGlyphContainer::ClearCodePoints() { FontContainer()->DeleteByGlyph(this); }

// Appends to the list without clearing it, so several glyphs can be gathered in one. A code point
// for which the font returns no character is passed over.
void TGlyphContainer::AddCharactersToRange(std::vector<TCharacterContainer*>& aList) const {
  for (int32_t cp : fCodepoints)
    if (TCharacterContainer* c = FontContainer()->CharacterByCodepoint(cp)) aList.push_back(c);
}

// ---- questions --------------------------------------------------------------------------

bool TGlyphContainer::IsMarkOrModifer() {
  if (OTTypeUsed() == TGlyphOpenTypeType::gotMark) return true;
  // Reached when the OpenType type does not already say mark. U+0301, a nonspacing mark, and
  // U+005E, a modifier symbol, both give true; U+0903, a spacing mark, and U+02B0, a modifier
  // letter, give false.
  const TGeneralCategory category = GeneralCategory();
  return category == TGeneralCategory::gcNonspacingMark || category == TGeneralCategory::gcModifierSymbol;
}

// Accepts null, and goes further than IsMarkOrModifer: a glyph with mark anchors in the font's
// features counts as a mark whatever its category.
bool TGlyphContainer::GlyphIsMark(TGlyphContainer* aGlyph) {
  if (!aGlyph) return false;
  if (aGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotMark) return true;
  if (TFontContainer* font = aGlyph->FontContainer())
    if (font->FeatureSet().Anchors().GlyphHasMarkAnchors(aGlyph)) return true;
  const TGeneralCategory category = aGlyph->GeneralCategory();
  return category == TGeneralCategory::gcNonspacingMark || category == TGeneralCategory::gcModifierSymbol;
}

// ---- states -----------------------------------------------------------------------------

void TGlyphContainer::ChangeStates(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave) {
  DocumentAssert(FontContainer()->UpdateCount() != 0, "Do not change the state outside begin-end-updates!");
  // Noted on each call, even when fStates ends as it was, for example when ConsumePending finds
  // nothing pending.
  NoteGlyphEdit();
  // Leaving is applied last, so a state named in both sets ends up cleared.
  fStates = (fStates + aEnter) - aLeave;
}

void TGlyphContainer::MarkChanging() { ChangeStates({GS::gsChanging}, {}); }
void TGlyphContainer::MarkChanged() { ChangeStates({GS::gsChanged}, {GS::gsChanging}); }
// The glyph is marked, not removed. Other code finds it by this state, as
// RemoveDeletedGlyphsFromColor does for the entries of a colour stack.
void TGlyphContainer::MarkForDeletion() { ChangeStates({GS::gsDeletePending, GS::gsStoreDataForUndo}, {}); }
void TGlyphContainer::MarkAnchors() { ChangeStates({GS::gsProcessedAnchors}, {}); }
void TGlyphContainer::MarkPending() { ChangeStates({GS::gdPending}, {}); }

// Reads the mark before clearing it, so one MarkPending is answered with true once and the next
// call gives false. It needs an open update even when the answer is false.
bool TGlyphContainer::ConsumePending() {
  const bool result = fStates.Contains(GS::gdPending);
  ChangeStates({}, {GS::gdPending});
  return result;
}

void TGlyphContainer::ColorPropertyChanged() { ChangeStates({GS::gsPropertyChanged}, {}); }
std::unique_ptr<IMemberGlyph::TOutlineLayer> TGlyphContainer::InstanceNeededEx(const TBaseLayer* aBaseLayer) {
  return fLayers->InstanceNeededEx(aBaseLayer);
}

std::unique_ptr<IMemberGlyph::TOutlineLayer> TGlyphContainer::SmartInstanceFromBase(
    const TOutlineLayer& aBase, const TVarCoordinates& aSmartCoordinates) {
  // A base that is not a TLayerInstance has no glyph layer to work from, and the caller gets null.
  const auto* base = dynamic_cast<const TLayerInstance*>(&aBase);
  if (!base) return nullptr;
  return TLayerInstance::CreateOwned(fLayers->SmartInstanceFromBase(base->Layer(), aSmartCoordinates));
}

// ---- layers ---------------------------------------------------------------------------

TGlyphLayerSelection* TGlyphContainer::MainSelection() const {
  TGlyphLayerMaster* main = fLayers->DefaultMaster();
  return main ? &main->Selection() : nullptr;
}

bool TGlyphContainer::CanAutoAttach() const {
  TOutlineBase* main = MainOutline();
  return main && fAutoAttach && main->HasComposites();
}

void TGlyphContainer::CollectMasters(TFontMasterReferenceList& aFontMasters) const {
  CollectGlyphMasters(*this, aFontMasters);
}

// The glyph is marked before its components are followed, which ends the walk on cycles: if A uses
// B and B uses A, then A is marked, B is marked, and B finds A marked already. A mark left by an
// earlier walk stops this one at that component too, even if that walk was for another layer;
// ResetStates clears the marks.
void TGlyphContainer::MarkGeneric(const TBaseLayer* aLayer) {
  ChangeStates({GS::gsGeneric}, {});
  std::unique_ptr<TLayerInstance> instance = fLayers->InstanceNeededEx(aLayer);
  const TOutlineElements& elements = instance->Layer().Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlineComponent* c = elements.Items(i)->AsComponent())
      if (auto* glyph = dynamic_cast<TGlyphContainer*>(c->Component().Glyph()))
        if (!glyph->HasState(GS::gsGeneric)) glyph->MarkGeneric(aLayer);
}

// The two caches are written outside the state check: they are answers, not
// changes, and the processed mark ends the walk on component cycles.
void TGlyphContainer::InvalidateSmartInterpolator() { fLayers->InvalidateSmartInterpolator(); }

// Writes fStates directly instead of calling ChangeStates, so it needs no open update and notes no
// edit here.
void TGlyphContainer::ResetStates() {
  fStates.Clear();
  if (fColorGlyphs) fColorGlyphs->ResetStates();
  fLayers->ResetStates();
}

// ---- tag and expressions ----------------------------------------------------------------

void TGlyphContainer::SetExpression(TExpressionDestination aMetric, const QString& aValue) {
  // Trimmed before storing, so a text of nothing but blanks counts as no expression.
  fExpressions.Set(aMetric, Trim(aValue));
  TypePropertyChanged();
}

// Casts each number from 0 to kCount - 1, so the destinations must stay numbered from zero without
// gaps. Every pass goes through SetExpression and reports its own change.
void TGlyphContainer::ClearExpressions() {
  for (int i = 0; i < TExpressionTexts::kCount; ++i)
    SetExpression(static_cast<TExpressionDestination>(i), QString());
}

void TGlyphContainer::SetUseMetricsExpressions() {
  TGlyphLayerMaster* main = fLayers->DefaultMaster();
  if (!main) return;
  const TOutlineElements& elements = main->Outline().Elements();
  const TOutlineComponent* first = nullptr;
  // Stops at the first component in element order; elements of other kinds before it are skipped,
  // and later components play no part.
  for (int i = 0; i < elements.Count() && !first; ++i) first = elements.Items(i)->AsComponent();
  if (!first) return;
  const TCompositeMember& member = first->Component();
  auto* glyph = dynamic_cast<TGlyphContainer*>(member.Glyph());
  TOutlineMetrics* theirs = glyph ? glyph->DefaultMetrics() : nullptr;
  // The expressions are set when the component passes on its metrics, is not transformed, and both
  // integer AW values agree: 600 against 600 goes on, 600 against 610 leaves the glyph as it was.
  if (!member.UseMetrics || !member.IdentityMatrix() || !theirs ||
      main->Metrics().IntValueAW() != theirs->IntValueAW())
    return;
  // Written straight into fExpressions, so unlike SetExpression this does not call
  // TypePropertyChanged.
  fExpressions.Set(TExpressionDestination::edLSB, QStringLiteral("base()"));
  fExpressions.Set(TExpressionDestination::edAW, QStringLiteral("base()"));
  main->Metrics().SetTarget(TExpressionDestination::edLSB, TExpressionTarget::etGlyph);
  main->Metrics().SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
}

// Lists the default outline's components in element order and keeps repeats: components a, acute
// and acute give a+acute+acute. Contours and components without a glyph are left out, so an
// outline of contours alone gives an empty text.
QString TGlyphContainer::ToFormula() const {
  TOutlineBase* main = MainOutline();
  if (!main) return QString();
  QStringList names;
  const TOutlineElements& elements = main->Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlineComponent* c = elements.Items(i)->AsComponent())
      if (IMemberGlyph* glyph = c->Component().Glyph()) names << glyph->GlyphName();
  return names.join(QLatin1Char('+'));
}

// ---- colour -----------------------------------------------------------------------------

void TGlyphContainer::ClearColor() {
  ClearColorGlyphs();
  fColorSVGDocument.reset();
}

void TGlyphContainer::RemoveDeletedGlyphsFromColor() {
  if (!fColorGlyphs) return;
  // Runs from the end so that deleting an entry does not shift those still to be looked at.
  // Entries without a glyph are kept.
  for (int i = fColorGlyphs->Count() - 1; i >= 0; --i) {
    TGlyphContainer* glyph = fColorGlyphs->Items(i).fGlyph;
    if (glyph && glyph->HasState(GS::gsDeletePending)) fColorGlyphs->Delete(i);
  }
}

// Resolves gdmColorIfAvailable alone; another mode is returned as asked, even if the glyph lacks
// that form. When the glyph has both colour layers and an SVG document, the layers win.
TGlyphDrawMode TGlyphContainer::ModeNormalized(TGlyphDrawMode aMode) const {
  if (aMode != TGlyphDrawMode::gdmColorIfAvailable) return aMode;
  if (!ColorGlyphs().IsEmpty()) return TGlyphDrawMode::gdmColorCOLR;
  if (HasColorSVG()) return TGlyphDrawMode::gdmColorSVG;
  return TGlyphDrawMode::gdmMonochrome;
}

// Null means either an index outside the stack or an entry that has no glyph.
TGlyphCore* TGlyphContainer::ColorLayerGlyph(int32_t aIndex) const {
  const TColorGlyphs& colors = ColorGlyphs();
  return colors.ValidIndex(aIndex) ? colors.Items(aIndex).fGlyph : nullptr;
}

TDoubleRect TGlyphContainer::ColorLayersBox(const TBaseLayer* aLayer) const {
  return ColorGlyphs().GetBoundingBox(aLayer);
}

void TGlyphContainer::DrawColorForm(TGlyphDrawMode aMode, TDrawCanvas& aCanvas, const TOutlineDrawOptions& aOptions,
                                    const TOutlinePositionScaleTransformData& aData) const {
  TPalettesList& palettes = FontContainer()->Palettes();
  const bool hasPalette = palettes.ValidIndex(aOptions.PaletteIndex);
  if (aMode != TGlyphDrawMode::gdmColorSVG) {
    // The colour layers take their colours from the palette, so with an invalid palette index this
    // form draws nothing.
    if (hasPalette) ColorGlyphs().DrawOnBitmap(aCanvas, aOptions, aData, *palettes.Items(aOptions.PaletteIndex));
    return;
  }
  // The SVG form is drawn without a palette as well: the colour list is then empty and the
  // options' fill colour serves as the foreground.
  std::vector<TAlphaColor> colors;
  TAlphaColor foreground = aOptions.FillColor;
  if (hasPalette) {
    const TFontPalette& palette = *palettes.Items(aOptions.PaletteIndex);
    for (int i = 0; i < palette.Count(); ++i) colors.push_back(palette.Items(i));
    foreground = palette.ForegroundColor();
  }
  DrawSVGGlyphOnCanvas(aCanvas, ColorSVGDocument().Bytes(),
                       static_cast<uint32_t>(FontContainer()->GlobalMetrics().fUnitsPerEm), colors, foreground,
                       aOptions, aData);
}

TOpenTypeScriptTag TGlyphContainer::ScriptOfGlyph() { return GlyphScript(*this); }

bool TGlyphContainer::UsedWithScriptOf(TGlyphCore& aBase) {
  // The cast is unchecked, so the base must be a TGlyphContainer. The namespace has to be written
  // out, because the member of the same name hides the free function.
  return qm::UsedWithScriptOf(*this, static_cast<TGlyphContainer&>(aBase));
}

void TGlyphContainer::PositionGlyphMembers() { DoPositionGlyphMembers(*this); }

// Replaces the outline of each master layer with one component per colour layer, in stack order;
// the palette entries are not carried over. Other kinds of layer and the colour stack itself stay
// as they are, and an empty stack leaves the masters empty.
void TGlyphContainer::ConvertCOLRtoMono(TComponentBoundCheck* aBound) {
  for (const auto& layer : *fLayers) {
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    layer->Outline().Clear();
    for (const TColorGlyph& c : ColorGlyphs())
      if (c.fGlyph) layer->Outline().AddGlyphMember(c.fGlyph, aBound);
  }
}

namespace {

// For the name fill, entry 2 and the colour ff8000, the value is var(--color2, #ff8000) with the
// palette included and #ff8000 without. An alpha of 128 adds a fill-opacity of 0.50196078; an
// alpha of 255 adds nothing.
QString ColorAttribute(const QString& aName, int32_t aEntry, const TFontPalette* aPalette, bool aIncludePalette) {
  // The foreground entry takes the colour of the surrounding text, so it returns before a palette
  // is looked at and never gets an opacity.
  if (aEntry == kForegroundPaletteEntry) return aName + QStringLiteral("=\"currentColor\"");
  const TAlphaColor color = aPalette ? aPalette->GetColor(aEntry) : TFontPalette::kDefaultForeground;
  uint8_t a, r, g, b;
  SplitARGB(color, a, r, g, b);
  char hex[8];
  // The precision keeps leading zeros, so 10, 0, 255 becomes 0a00ff. Six digits and the terminator
  // take seven of the eight bytes.
  std::snprintf(hex, sizeof hex, "%.2x%.2x%.2x", r, g, b);
  QString result = aIncludePalette
                       ? QStringLiteral("%1=\"var(--color%2, #%3)\"").arg(aName).arg(aEntry).arg(QLatin1String(hex))
                       : QStringLiteral("%1=\"#%2\"").arg(aName, QLatin1String(hex));
  if (a != 255) result += QStringLiteral(" %1-opacity=\"%2\"").arg(aName, QString::number(a / 255.0, 'f', 8));
  return result;
}

}  // namespace

void TGlyphContainer::ConvertCOLRtoSVG(bool aIncludePalette, bool aSingleLine, int32_t aStrokeWidth,
                                       int32_t aPaletteIndex) {
  // Dropped before the test, so for a glyph without colour layers the call just removes the old
  // document and marks the glyph.
  fColorSVGDocument.reset();
  if (!ColorGlyphs().IsEmpty()) {
    TPalettesList& palettes = FontContainer()->Palettes();
    // A font without that palette paints every entry black.
    const TFontPalette* palette = palettes.ValidIndex(aPaletteIndex) ? palettes.Items(aPaletteIndex) : nullptr;
    QStringList lines;
    // Glyph outlines have y growing upwards and SVG has it growing downwards; the group's
    // transform turns the paths over.
    lines << QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(1,-1)\">");
    for (const TColorGlyph& c : ColorGlyphs()) {
      TOutlineBase* outline = c.fGlyph ? c.fGlyph->MainOutline() : nullptr;
      if (!outline) continue;
      QString attributes;
      if (aSingleLine)
        attributes = QStringLiteral("fill=\"none\" ") +
                     ColorAttribute(QStringLiteral("stroke"), c.fPaletteEntryIndex, palette, aIncludePalette) +
                     QStringLiteral(" stroke-width=\"%1\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
                         .arg(aStrokeWidth);
      else
        attributes = ColorAttribute(QStringLiteral("fill"), c.fPaletteEntryIndex, palette, aIncludePalette);
      lines << outlineencoding::ToSvgPath(*outline, aSingleLine, attributes);
    }
    lines << QStringLiteral("</g></svg>");
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toLatin1() + "\r\n";
    ColorSVGDocument().SetBytes(bytes);
  }
  // The SVG stream has no change handler, so the mark has to be set here.
  ColorPropertyChanged();
}

// ---- copying ----------------------------------------------------------------------------

void TGlyphContainer::AssignQM14(const TGlyphContainer& aSource, bool aWithSmartAnchors) {
  AssignFrom(aSource, aWithSmartAnchors, false);
}

void TGlyphContainer::CloneFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors, TCloneOutlines aOutlines) {
  AssignFrom(aSource, aWithSmartAnchors, true, aOutlines);
}

// Both public copies end here; aDirect chooses between cloning the layers and passing them through
// memory streams, and aOutlines matters just for cloning. The glyph keeps its own code points and
// stable id. An open update is needed, because replacing the colour stack changes states.
void TGlyphContainer::AssignFrom(const TGlyphContainer& aSource, bool aWithSmartAnchors, bool aDirect,
                                 TCloneOutlines aOutlines) {
  fLastChange = aSource.fLastChange;
  fName = aSource.fName;
  // The name went straight into the field, so the flag is raised here, even if both names were the
  // same.
  fNameChanged = true;
  StoreNote(aSource.GlyphNote());
  SetAttachPoints(aSource.AttachPoints());
  fTagObject.Assign(aSource.fTagObject);
  fOTType = aSource.fOTType;
  fOTTypeCalc = aSource.fOTTypeCalc;
  NoteGlyphEdit();
  fLigaCompCount = aSource.fLigaCompCount;
  fExportOptions = aSource.fExportOptions;
  fAutoAttach = aSource.fAutoAttach;
  fExpressions = aSource.fExpressions;
  // Components and masters travel by index and resolve to this document's
  // glyphs and masters.
  if (aDirect) {
    fLayers->CloneMastersFrom(*aSource.fLayers, aOutlines);
    fLayers->CloneHelpersFrom(*aSource.fLayers);
  } else {
    {
      TMemoryStream stream;
      aSource.fLayers->SaveToStreamQM14(stream);
      // Saving leaves the position at the end of the data; without going back to the start the
      // load would have nothing to read.
      stream.SetPosition(0);
      fLayers->LoadGlyphFromStreamQM14(stream, TGlyphLayers::kLayerVersion);
    }
    TMemoryStream stream;
    aSource.fLayers->SaveAuxiliaryToStream(stream);
    stream.SetPosition(0);
    fLayers->LoadAuxiliaryFromStream(stream, TGlyphLayers::kLayerVersion, TGlyphLayers::kContainerVersion);
  }
  // Also done when just this glyph has axes, so that assigning the source's empty list removes
  // them. If neither has axes, no list is made.
  if (aSource.SmartAxes().Count() > 0 || fSmartAxes) EditSmartAxes().Assign(aSource.SmartAxes());
  if (aSource.SmartAxes().Count() > 0) {
    TMemoryStream stream;
    // The save chosen here and the load below must stay a pair: both with the smart anchors, or
    // both for the structure alone.
    if (aWithSmartAnchors)
      aSource.fLayers->SaveSmartToStream(stream);
    else
      aSource.fLayers->SaveSmartStructureToStream(stream);
    stream.SetPosition(0);
    if (aWithSmartAnchors)
      fLayers->LoadSmartFromStream(stream, 13);
    else
      fLayers->LoadSmartStructureFromStream(stream, 13);
  }
  ClearColorGlyphs();
  for (const TColorGlyph& c : aSource.ColorGlyphs()) {
    // The entry's pointer belongs to the source's font, so it is carried over by index: glyph 42
    // there becomes Items(42) here, which requires both fonts to list their glyphs in the same
    // order. An entry without a glyph gives -1, which is outside the checked range.
    const int32_t index = c.fGlyph ? c.fGlyph->GlyphIndex() : -1;
    CheckListIndex(index, FontContainer()->Count());
    EditColorGlyphs().Add(FontContainer()->Items(index), c.fPaletteEntryIndex);
  }
  if (aSource.HasColorSVG())
    ColorSVGDocument().SetBytes(aSource.fColorSVGDocument->Bytes());
  else
    fColorSVGDocument.reset();
}

}  // namespace qm
