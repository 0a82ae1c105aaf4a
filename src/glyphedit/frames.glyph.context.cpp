// The frame's half of the context panel: it owns the panel, hands it what the
// controller reports and turns the panel's edits into controller calls.
#include <QTimer>

#include "document/fontcontainer.h"
#include "foundation/utils.exceptionhandler.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.panels.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

// Carries traffic between the context panel and the glyph controller in both directions. The panel
// calls TFrameContextActions, which looks up the frame's controller and passes the edit on; the
// controller's reports come back through the frame's Show and Hide methods, which hand them to
// fContextInfo. CreateContextInfo has to run once the canvas and the controller exist and before
// the other methods, since they use fContextInfo without testing it. Once fDestroying is set,
// reports are dropped instead of reaching the panel.
class TFrameContextActions final : public IContextInfoActions {
 public:
  explicit TFrameContextActions(TFrameGlyph& aFrame) : fFrame(aFrame) {}
  TControllerGlyph& C() { return fFrame.ControllerGlyph(); }

  void UpdateDecorationScale(double aScaleX, double aScaleY) override { C().UpdateDecorationScale(aScaleX, aScaleY); }
  void UpdateDecorationOptions(int32_t aAlignment) override { C().UpdateDecorationOptions(aAlignment); }
  void UpdateDecorationFit(bool aFit) override { C().UpdateDecorationFit(aFit); }
  void ChangePathDecorationGlyph() override { C().ChangePathDecorationGlyph(); }
  void GoToPathDecorationSourceAt(int32_t aContourIndex, int32_t aNodeIndex) override {
    C().GoToPathDecorationSourceAt(aContourIndex, aNodeIndex);
  }
  void RemovePathDecoration() override { C().RemovePathDecoration(); }
  void UpdateAnchorPosition(int32_t aX, int32_t aY) override { C().UpdateAnchorPosition(aX, aY); }
  void PreviewSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates) override {
    C().PreviewSmartCoordinates(aElementIndex, aCoordinates);
  }
  void CommitSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aOriginal,
                              const TVarCoordinates& aNew) override {
    C().CommitSmartCoordinates(aElementIndex, aOriginal, aNew);
  }
  void PreviewStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aAttrs) override {
    C().PreviewStrokeAttrs(aIndices, aAttrs);
  }
  void CommitStrokeAttrs(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aOriginal,
                         const std::vector<TStrokeAttrs>& aNew) override {
    C().CommitStrokeAttrs(aIndices, aOriginal, aNew);
  }
  // Copies the attributes out for one element. Without a valid glyph, an active layer or an index
  // in range it returns false and leaves aAttrs as the caller had it.
  bool ElementStrokeAttrs(int32_t aElementIndex, TStrokeAttrs& aAttrs) override {
    TBaseGlyphLayer* layer = C().ValidGlyph() ? C().ActiveLayer() : nullptr;
    if (layer == nullptr) return false;
    TOutlineElements& elements = layer->Outline().Elements();
    if (!elements.ValidIndex(aElementIndex)) return false;
    aAttrs = elements.Items(aElementIndex)->StrokeAttrs();
    return true;
  }
  TGlyphContainer* PreviewGlyph() override { return C().ValidGlyph() ? C().GlyphContainer() : nullptr; }
  // Tells whether a glyph pointer still stands for the edited glyph. The pointer is compared with
  // the controller's glyph before it is dereferenced, so a stale pointer to another glyph is
  // rejected by address alone. The font must then hold the same object at its index: if slot 5 now
  // has a different container, the answer is false.
  bool GlyphAlive(TGlyphContainer* aGlyph) override {
    if (aGlyph == nullptr || !C().ValidGlyph() || C().GlyphContainer() != aGlyph) return false;
    TFontContainer& font = fFrame.FontManager().FontContainer();
    return font.ValidGlyphId(aGlyph->GlyphIndex()) && font.Items(aGlyph->GlyphIndex()) == aGlyph;
  }

 private:
  TFrameGlyph& fFrame;
};

}  // namespace

void TFrameGlyph::CreateContextInfo() {
  // The panel is constructed with a reference to the actions, so they have to exist first.
  fContextActions = std::make_unique<TFrameContextActions>(*this);
  fContextInfo = new TContextInfoPanel(*fContextActions, fPaintBox);
  // Previews still open are committed before the glyph changes, so they end on the glyph they were
  // made for. During destruction this is skipped, because the destructor has already cancelled
  // them.
  fControllerGlyph->BeforeGlyphChange = [this] {
    if (!fDestroying) fContextInfo->CommitPendingPreviews();
  };
}

// Merges requests: three paints before the timer fires lead to one update. The flag is cleared
// before the update runs, so a request made during it queues another. Availability is tested again
// inside the timer because it may have changed since the request.
void TFrameGlyph::QueueContextInfo() {
  if (fContextInfoQueued || fDestroying) return;
  fContextInfoQueued = true;
  QTimer::singleShot(0, this, [this] {
    fContextInfoQueued = false;
    if (fDestroying || !fControllerGlyph->Available()) return;
    // The timer callback is run by Qt's event loop, which exceptions must not pass through.
    try {
      fControllerGlyph->UpdateContextInfo();
    } catch (...) {
      TExceptionHandler::HandleCurrentException();
    }
  });
}

void TFrameGlyph::ShowContextInfoPanel(int32_t aKind) {
  if (!fDestroying) fContextInfo->ShowContextInfoPanel(aKind);
}

void TFrameGlyph::HideContextInfoPanel() {
  if (!fDestroying) fContextInfo->HideContextInfoPanel();
}

void TFrameGlyph::ShowDecorationInfo(const QString& aName, TPathDecorationType aType, double aScaleX, double aScaleY,
                                     int32_t aOptions, int32_t aContourIndex, int32_t aNodeIndex) {
  if (!fDestroying)
    fContextInfo->ShowDecorationInfo(aName, aType, aScaleX, aScaleY, aOptions, aContourIndex, aNodeIndex);
}

void TFrameGlyph::ShowSmartComponentInfo(const TCompositeMember& aMember, int32_t aElementIndex) {
  if (!fDestroying) fContextInfo->ShowSmartComponentInfo(aMember, aElementIndex);
}

void TFrameGlyph::ShowAnchorInfo(const QString& aClassName, bool aMark, int32_t aX, int32_t aY) {
  if (!fDestroying) fContextInfo->ShowAnchorInfo(aClassName, aMark, aX, aY);
}

void TFrameGlyph::ShowStrokeInfo(const std::vector<int32_t>& aElementIndices) {
  if (!fDestroying) fContextInfo->ShowStrokeInfo(aElementIndices);
}

}  // namespace qm
