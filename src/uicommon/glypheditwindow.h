#pragma once
// A glyph edit window as the font window that opened it sees it, and what
// the font window offers the windows it opens. The glyph editor implements
// the window and installs the factory that makes one; the font window knows
// no glyph-editor header.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qm {

class TBaseLayer;
class TGlyphContainer;
class TTrueTypeFontManager;
class IGlyphEditWindow;

// What a glyph edit window asks of its font window.
class IGlyphEditWindowHost {
 public:
  virtual ~IGlyphEditWindowHost() = default;
  // The window is being destroyed: the font window forgets it.
  virtual void GlyphWindowDestroyed(IGlyphEditWindow* aWindow) = 0;
  virtual void GlyphWindowSelectionChanged() = 0;
  // The glyph index after (or before) aIndex in the grid's order.
  virtual int32_t GetPrevNextGlyph(int32_t aIndex, bool aNext) = 0;
  // Opens another window for the glyph, beside the asking one.
  virtual void EditGlyph(IGlyphEditWindow* aFrom, TGlyphContainer* aGlyph) = 0;
  // Repaints every glyph window of the font.
  virtual void UpdateAllGlyphForms() = 0;
  virtual void DragFontFiles(const QStringList& aFileNames) = 0;
  virtual void SetPreviewText(const QString& aText, bool aAdd) = 0;
  // Moves aWindow to the font's master after (before) aCurrent, its layer.
  virtual void GlyphWindowLayerChange(IGlyphEditWindow* /*aWindow*/, TBaseLayer* /*aCurrent*/, bool /*aNext*/) {}
  // aWindow's zoom changed to aZoom (1 = 100 %).
  virtual void GlyphWindowZoomChanged(IGlyphEditWindow* /*aWindow*/, double /*aZoom*/) {}
};

class IGlyphEditWindow {
 public:
  virtual ~IGlyphEditWindow() = default;
  // The dock panel the window lives in (what the main window docks and closes).
  virtual QWidget* Panel() = 0;
  virtual TGlyphContainer* GlyphContainer() const = 0;
  virtual void SetGlyphContainer(TGlyphContainer* aGlyph) = 0;
  virtual void UpdateLayer(TBaseLayer* aLayer) = 0;
  // aParentTab: the tab the window's tab stands after; aIndex its place there.
  virtual void Initialize(QWidget* aParentTab, int aIndex) = 0;
  virtual void UpdateCaption() = 0;
  virtual void PublicInvalidateGlyph() = 0;
  // Its own pending events hold a change of the glyph list (its glyph may be gone).
  virtual bool GlyphsChangePending() const = 0;
  // Asks the main window to close the panel later.
  virtual void CloseDockPanel() = 0;
};

// Makes a window (its panel owned by aOwner) for the font manager's font;
// null when no glyph editor is installed.
using TGlyphEditWindowFactory =
    std::function<IGlyphEditWindow*(QWidget* aOwner, TTrueTypeFontManager& aManager, IGlyphEditWindowHost& aHost)>;
void SetGlyphEditWindowFactory(TGlyphEditWindowFactory aFactory);
const TGlyphEditWindowFactory& GlyphEditWindowFactory();

}  // namespace qm
