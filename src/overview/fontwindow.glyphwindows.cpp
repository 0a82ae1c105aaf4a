/*
 * Wraps a glyph dock panel as an IGlyphEditWindow, passing the frame's and controller's callbacks
 * on to the host and the host's calls on to the panel's frame. The wrapper owns neither: it is
 * created with the panel and deletes itself when the panel reports its destruction.
 */
#include "overview/fontwindow.glyphwindows.h"

#include <QTabWidget>

#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "panels/glypheditwindow.h"

namespace qm {

namespace {

// One glyph dock panel; it lives as long as the panel and tells the font
// window when the panel goes.
class TGlyphEditWindow : public IGlyphEditWindow {
 public:
  TGlyphEditWindow(QWidget* aOwner, TTrueTypeFontManager& aManager, IGlyphEditWindowHost& aHost)
      : fHost(aHost), fPanel(new TDockPanelGlyph(aOwner, aManager)) {
    // The host is told first, while the pointer it gets is still valid. The delete must stay last,
    // since fHost and the other members are gone after it.
    fPanel->OnDestroy = [this](TDockPanelGlyph&) {
      fHost.GlyphWindowDestroyed(this);
      delete this;
    };
    TFrameGlyph& frame = fPanel->FrameGlyph();
    TControllerGlyph& controller = frame.ControllerGlyph();
    frame.UpdateAllGlyphs = [this](TFrameGlyph&) { fHost.UpdateAllGlyphForms(); };
    // The manager is captured by reference and has to outlive the panel. The index is checked
    // against the current count: with 5 glyphs, 0 to 4 pass and -1 or 5 are ignored.
    frame.EditGlyph = [this, &aManager](TFrameGlyph&, int32_t aIndex) {
      TFontContainer& font = aManager.FontContainer();
      if (aIndex >= 0 && aIndex < font.Count()) fHost.EditGlyph(this, font.Items(aIndex));
    };
    frame.DragFontFiles = [this](TFrameGlyph&, const QStringList& aFiles) { fHost.DragFontFiles(aFiles); };
    controller.OnSetPreviewText = [this](const QString& aText, bool aAdd) { fHost.SetPreviewText(aText, aAdd); };
    controller.OnSelectionChanged = [this] { fHost.GlyphWindowSelectionChanged(); };
    controller.GetPrevGlyph = [this](int32_t aCurrent, int32_t& aNew) { aNew = fHost.GetPrevNextGlyph(aCurrent, false); };
    controller.GetNextGlyph = [this](int32_t aCurrent, int32_t& aNew) { aNew = fHost.GetPrevNextGlyph(aCurrent, true); };
  }

  QWidget* Panel() override { return fPanel; }
  TGlyphContainer* GlyphContainer() const override { return fPanel->FrameGlyph().GlyphContainer(); }
  void SetGlyphContainer(TGlyphContainer* aGlyph) override { fPanel->FrameGlyph().SetGlyphContainer(aGlyph); }
  void UpdateLayer(TBaseLayer* aLayer) override { fPanel->FrameGlyph().UpdateLayer(aLayer); }
  void Initialize(QWidget* aParentTab, int aIndex) override {
    // The tab widget the main window docked the panel into, if any.
    QTabWidget* tabs = nullptr;
    // Climbs from the panel's parent and stops at the nearest QTabWidget; without one, tabs stays
    // null and Initialize gets null.
    for (QWidget* w = fPanel->parentWidget(); w && !tabs; w = w->parentWidget()) tabs = qobject_cast<QTabWidget*>(w);
    fPanel->FrameGlyph().Initialize(tabs, aParentTab, aIndex);
  }
  void UpdateCaption() override { fPanel->FrameGlyph().UpdateCaption(); }
  void PublicInvalidateGlyph() override { fPanel->FrameGlyph().PublicInvalidateGlyph(); }
  bool GlyphsChangePending() const override {
    // Tests for gieGlyphDeleted alone; other pending events of the controller don't count.
    return fPanel->FrameGlyph().ControllerGlyph().InvalidateEvents().Contains(TGlyphInvalidateEvent::gieGlyphDeleted);
  }
  void CloseDockPanel() override { fPanel->FrameGlyph().CloseDockPanel(); }

 private:
  // Private, so that code holding this type can't delete it; the OnDestroy callback does.
  ~TGlyphEditWindow() override = default;

  IGlyphEditWindowHost& fHost;
  TDockPanelGlyph* fPanel;
};

}  // namespace

void InstallGlyphEditWindows() {
  SetGlyphEditWindowFactory([](QWidget* aOwner, TTrueTypeFontManager& aManager,
                               IGlyphEditWindowHost& aHost) -> IGlyphEditWindow* {
    // The caller gets a plain pointer that it must not delete, and should forget in
    // GlyphWindowDestroyed.
    return new TGlyphEditWindow(aOwner, aManager, aHost);
  });
}

}  // namespace qm
