/*
 * Common ground for the editing actions: it names them, copies a layer's selection into the action
 * and back, gathers warnings to show later, and writes and reads the decorations block of undo
 * records. Refused components go through one bound check that is built on demand. Its refusals are
 * merged into one running message per bound, and messages wait until ShowDeferredMessages hands
 * them to the user interface.
 */
#include "actions/fontactions.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

struct TKindInfo {
  const char* ClassName;
  const char* Caption;
};

// Lookups index this table with the enum value and no range check, so the rows must follow the
// enum's order; the assert below catches only a difference in count.
constexpr TKindInfo kKinds[] = {
#define QM_ACTION_KIND_INFO(Kind, Class, Parent, Caption) {#Class, Caption},
    QM_ACTION_KINDS(QM_ACTION_KIND_INFO)
#undef QM_ACTION_KIND_INFO
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kActionTypeCount);

}  // namespace

const char* ActionTypeClassName(TActionType aActionType) { return kKinds[size_t(aActionType)].ClassName; }

QString ActionTypeCaption(TActionType aActionType) {
  const char* caption = kKinds[size_t(aActionType)].Caption;
  return caption ? QString::fromLatin1(caption) : QString();
}

QString SelectionTargetWord(TSelectionTarget aTarget) {
  switch (aTarget) {
    case TSelectionTarget::stFont: return QStringLiteral("Font");
    case TSelectionTarget::stFontGlyphs: return QString();
    case TSelectionTarget::stGlyphs: return QStringLiteral("Glyph");
    case TSelectionTarget::stActiveLayer: return QStringLiteral("Layer");
    case TSelectionTarget::stAllLayers: return QStringLiteral("All Layers");
    case TSelectionTarget::stVisibleLayers: return QStringLiteral("Visible Layers");
  }
  return QString();
}

TActionBase::TActionBase(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget)
    : fFontContainer(aFontContainer), fActionType(aActionType), fTarget(aTarget) {}

TActionBase::~TActionBase() = default;

// A name set on the action wins. Otherwise the target's word replaces %s in the caption, so a
// caption "Clear %s" on stGlyphs reads "Clear Glyph"; a kind without a caption uses its class
// name.
QString TActionBase::GetName() const {
  if (!fName.isEmpty()) return fName;
  QString pattern = ActionTypeCaption(fActionType);
  if (pattern.isEmpty()) pattern = QString::fromLatin1(GetClassName());
  return pattern.replace(QLatin1String("%s"), SelectionTargetWord(fTarget));
}

void TActionBase::ShowDeferredMessages(IUIService& aUI) {
  std::vector<TDeferredMessage> messages;
  // The list is swapped out first, so a message deferred while a dialog is open goes into the
  // emptied member and cannot disturb this loop.
  messages.swap(fDeferredMessages);
  for (const TDeferredMessage& message : messages) {
    if (!message.Question) {
      aUI.ShowMessage(message.Text, message.Type);
    } else if (aUI.AskYesNo(message.Text, message.Type) && !message.UrlOnYes.isEmpty()) {
      aUI.OpenUrl(message.UrlOnYes);
    }
  }
}

// Count grows with each refusal, while Glyphs keeps distinct names. Twelve refusals in eleven
// glyphs give a count of 12, the first ten names and a true flag for more.
void TActionBase::DeferPastBound(const QString& aGlyph, TComponentBound aBound) {
  constexpr int kListed = 10;
  TPastBound& past = fPastBound[size_t(aBound)];
  ++past.Count;
  if (!past.Glyphs.contains(aGlyph)) past.Glyphs << aGlyph;
  const QString text =
      ComponentBoundMessage(aBound, past.Count, past.Glyphs.mid(0, kListed), past.Glyphs.size() > kListed);
  // A negative index, or one beyond a list that has since been emptied, starts a new message;
  // otherwise the earlier text is rewritten in place.
  if (past.Message < 0 || size_t(past.Message) >= fDeferredMessages.size()) {
    past.Message = int(fDeferredMessages.size());
    DeferMessage(text, TMsgDlgType::mtWarning);
  } else {
    fDeferredMessages[size_t(past.Message)].Text = text;
  }
}

// Built on first use and then kept, so its refusal counters add up over the action and callers can
// compare them before and after a step.
TComponentBoundCheck& TActionBase::BoundCheck() {
  if (!fBoundCheck) fBoundCheck = std::make_unique<TComponentBoundCheck>(*fFontContainer);
  return *fBoundCheck;
}

// The caller passes the counters it read before a step. With aDepth 2 and a present depth count of
// 5, the glyph is reported three times.
void TActionBase::DeferRefusedSince(int32_t aDepth, int32_t aPoints, const QString& aGlyph) {
  for (int32_t n = aDepth; n < BoundCheck().Refused(TComponentBound::cbDepth); ++n)
    DeferPastBound(aGlyph, TComponentBound::cbDepth);
  for (int32_t n = aPoints; n < BoundCheck().Refused(TComponentBound::cbPoints); ++n)
    DeferPastBound(aGlyph, TComponentBound::cbPoints);
}

bool TActionBase::MemberFits(const TGlyphCore& aGlyph, const TGlyphCore& aMember, int aBetween) {
  if (BoundCheck().Fits(aGlyph, aMember, aBetween)) return true;
  DeferPastBound(aGlyph.Name(), BoundCheck().LastRefusal());
  return false;
}

void TActionBase::AssignSelections(TGlyphLayerNew* aLayer) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  fElementSelection.Assign(selection.ElementSelection());
  fPointSelection.Assign(selection.PointSelection());
  // The automatic fill goes into the action's own copies, and only where the layer had nothing
  // selected.
  const TAutoSelect autoSelect = AutoSelectAll();
  if (autoSelect.Contains(TElementSelectionMode::smElement) && fElementSelection.IsEmpty()) SelectAllElements(aLayer);
  if (autoSelect.Contains(TElementSelectionMode::smPoint) && fPointSelection.IsEmpty()) SelectAllPoints(aLayer);
}

void TActionBase::PresentElementSelection(TGlyphLayerNew* aLayer) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  // An empty selection leaves the mode and the point selection alone, yet the assignment below
  // still empties the layer's element selection.
  if (!fElementSelection.IsEmpty()) {
    aLayer->SetSelectionMode(TElementSelectionMode::smElement);
    selection.ClearPointSelection();
  }
  selection.ElementSelection().Assign(fElementSelection);
}

void TActionBase::PresentPointSelection(TGlyphLayerNew* aLayer) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  if (!fPointSelection.IsEmpty()) {
    aLayer->SetSelectionMode(TElementSelectionMode::smPoint);
    selection.ClearElementSelection();
  }
  selection.PointSelection().Assign(fPointSelection);
}

void TActionBase::SelectAllElements(TGlyphLayerNew* aLayer) {
  fElementSelection.Clear();
  const int count = aLayer->Outline().Elements().Count();
  for (int i = 0; i < count; ++i) fElementSelection.AddSelection(i);
}

void TActionBase::SelectAllPaths(TGlyphLayerNew* aLayer) {
  fElementSelection.Clear();
  const TOutlineElements& elements = aLayer->Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (elements[i]->ElementType() == TElementType::etPath) fElementSelection.AddSelection(i);
}

void TActionBase::SelectFirstPath(TGlyphLayerNew* aLayer) {
  fElementSelection.Clear();
  const TOutlineElements& elements = aLayer->Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (elements[i]->ElementType() == TElementType::etPath) {
      fElementSelection.AddSelection(i);
      return;
    }
}

void TActionBase::SelectAllPoints(TGlyphLayerNew* aLayer) {
  fPointSelection.Clear();
  const TOutlineElements& elements = aLayer->Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlinePath* path = elements[i]->AsPath();
    if (!path) continue;
    const int points = path->Contour().Count();
    // Points are keyed by element index, not by a count of paths: with a component at 0 and a path
    // at 1, the first point is (1, 0).
    for (int p = 0; p < points; ++p) fPointSelection.AddSelection(i, p);
  }
}

void TActionBase::PrepareMasterLayers(TGlyphContainer* aGlyph) {
  for (const auto& item : aGlyph->Layers())
    if (item->LayerKind() == TGlyphLayerKind::glkMaster) PrepareLayer(item.get());
}

void TActionBase::MarkRemoveHinting(TGlyphLayerNew* aLayer) {
  TLayerStates states = aLayer->States();
  states.Include(TLayerState::lsRemoveHinting);
  aLayer->SetStates(states);
}

// The length is unknown until the decorations are written, so a zero holds its place and is
// patched afterwards. A block from position 100 to 124 stores 20, as the four length bytes are not
// counted. The stream is left after the block, ready for the next write.
void SavePathDecorationsBlock(TGlyphLayerNew* aLayer, TStream& aStream) {
  const int64_t start = aStream.Position();
  WriteInt32(aStream, 0);
  aLayer->PathDecorations().SaveToStream(aStream, &aLayer->Outline().Elements());
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteInt32(aStream, int32_t(end - start - 4));
  aStream.SetPosition(end);
}

// A count of zero or less gives an empty stream, never null. The copy lets a caller move past the
// block in aStream and use it later.
std::unique_ptr<TMemoryStream> ReadSizedStream(TStream& aStream) {
  auto result = std::make_unique<TMemoryStream>();
  const int32_t count = ReadInt32(aStream);
  if (count > 0) {
    aStream.RequireRemaining(count, "sized block");
    result->CopyFrom(aStream, count);
    result->SetPosition(0);
  }
  return result;
}

// Decorations are loaded against the layer's current elements, so the outline must be in place
// first. The leading count is only peeked at, because LoadFromStream reads it again. A stored
// count of zero skips the load only if the layer has no decorations either.
void LoadPathDecorationsBlock(TGlyphLayerNew* aLayer, TMemoryStream& aStream, TFontContainer* aFontContainer) {
  if (aStream.Size() == 0) return;
  const int64_t start = aStream.Position();
  const int32_t stored = ReadInt32(aStream);
  aStream.SetPosition(start);
  if (stored == 0 && aLayer->PathDecorations().IsEmpty()) return;
  aLayer->PathDecorations().LoadFromStream(aStream, aFontContainer, &aLayer->Outline().Elements(), {},
                                           int32_t(TFontContainer::kGlyphOutlinesVersion));
}

}  // namespace qm
