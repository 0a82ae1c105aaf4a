#pragma once
// Which document window is the active one, and what the panels work on
// through it: its font manager, the selected glyph, the design-space
// position and the glyph's layer there. A window that gets the focus starts
// the switch (BeginActivate); the main window completes it in a queued call
// (CommitActivate), so a burst of focus changes ends on the last window once
// and panels that repaint in between see nothing stale. Every invalidation
// raises Counter: a panel keeps the value it filled its view at and asks
// IsAvailableAt before a later callback touches what the view shows.
// The tracker outlives every window: it forgets a window as it goes (its
// destructor's call, and the window's destroyed signal for the calls that
// come later), and takes no window that is being destroyed.
// It sees the windows as IDocumentWindow, which the font window and the
// glyph edit window implement; AsFrameFont and AsFrameGlyph, declared
// beside them, turn one back.
#include <QWidget>

#include <memory>
#include <map>

#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TGlyphContainer;
class TGlyphLayerNew;
class TLayerInstance;
class TTrueTypeFontManager;

// A font window (tafFont) or a glyph edit window (tafGlyph) as the tracker
// reads it.
class IDocumentWindow {
 public:
  virtual ~IDocumentWindow() = default;
  virtual TActiveForm DocumentKind() const = 0;
  // The window's widget, whose destroyed signal the tracker follows.
  virtual QWidget* DocumentFrame() = 0;
  // From its destructor's start: the window takes no activation.
  virtual bool DocumentDestroying() const { return false; }
  // A glyph window's font window (null when another window opened it); a
  // font window itself.
  virtual IDocumentWindow* DocumentFontWindow() = 0;
  // A font window: open on a font; a glyph window: its editor has a glyph.
  virtual bool DocumentAvailable() const = 0;
  virtual TTrueTypeFontManager* DocumentFontManager() const = 0;
  // The window's selection (and position) becomes the font manager's.
  virtual void SyncDocumentSelection() = 0;
  // The glyph the panels show: the font window's best selected one, the
  // glyph window's glyph; null when none.
  virtual TGlyphContainer* DocumentGlyph() const = 0;
  // The design-space position the window shows.
  virtual TBaseLayerInstance* DocumentLayerInstance() const = 0;
  // The layer chosen for editing in place of the position's, when any.
  virtual TGlyphLayerNew* DocumentEditLayer() const { return nullptr; }
  virtual void UpdateDocumentLayer(TBaseLayer* aLayer) = 0;
  // A font window repaints its overview, and the glyph windows it opened.
  virtual void RepaintOverview() {}
  virtual void RepaintGlyphWindows() {}
};

class TActiveFormInfo {
 public:
  TActiveFormInfo();
  ~TActiveFormInfo();
  TActiveFormInfo(const TActiveFormInfo&) = delete;
  TActiveFormInfo& operator=(const TActiveFormInfo&) = delete;
  // The main window's one tracker.
  static TActiveFormInfo& Instance();

  // False, and nothing changes, when the window is already the active one.
  bool BeginActivate(IDocumentWindow* aWindow);
  void CommitActivate() { fInTransition = false; }
  // Begin and commit; true when this or an uncommitted begin changed the
  // active window.
  bool Activate(IDocumentWindow* aWindow);
  // The tracked window (or the font window of the tracked glyph window)
  // goes: the tracker resets and stays unavailable until the next commit.
  void Closed(const IDocumentWindow* aWindow);

  // The windows' own calls: a frame of either kind.
  void BeginActivate(QWidget* aFrame, TActiveForm aKind);
  // Commits and answers the active frame (null when none).
  QWidget* EndActivate();
  bool Pending() const { return fInTransition; }
  QWidget* PendingFrame() const { return fInTransition ? ActiveFrame() : nullptr; }
  QWidget* ActiveFrame() const;
  TActiveForm ActiveKind() const { return fActiveForm; }
  void Forget(const QWidget* aFrame);

  void Invalidate() {
    fUpdateRequired = true;
    ++fCounter;
  }
  // Recomputes the cache when stale; the first read after an invalidation
  // also copies the window's selection into the font manager's.
  void Update();

  bool IsAvailable() const;
  bool IsAvailableAt(int aSnapshotCounter) const { return IsAvailable() && aSnapshotCounter == fCounter; }
  // The font window, also while one of its glyph windows is active.
  bool IsAvailableFont() const;
  bool IsFont();
  bool IsGlyph();
  bool IfFont(IDocumentWindow*& aFontWindow) const;
  bool IfGlyph(IDocumentWindow*& aGlyphWindow) const;

  // Repaints the font window's overview and its glyph windows.
  void InvalidateFontPanels();
  // The active window's selection (and position) becomes the font manager's.
  void SyncActiveSelection();
  // The font manager's selection becomes exactly SelectedGlyph.
  void SyncSelectedGlyph();
  // Moves the active window (or every window of the font when the font keeps
  // one position) to another design-space layer.
  void UpdateLayer(TBaseLayer* aLayer);

  TActiveForm ActiveForm() {
    Update();
    return fActiveForm;
  }
  IDocumentWindow* FontWindow() const { return fFontWindow; }
  IDocumentWindow* GlyphWindow() const { return fGlyphWindow; }
  bool SameFont() const { return fSameFont; }
  int Counter() const { return fCounter; }
  int ActivationSerial() const { return fActivationSerial; }
  TTrueTypeFontManager* FontManager() {
    Update();
    return fFontManager;
  }
  TGlyphContainer* SelectedGlyph() {
    Update();
    return fGlyph;
  }
  TBaseLayerInstance* LayerInstance() {
    Update();
    return fLayerInstance;
  }
  TBaseLayer* BaseLayer();
  TGlyphLayerNew* Layer() {
    Update();
    return fLayer;
  }
  // The layer chosen for editing in place of Layer, when a glyph window has one.
  TGlyphLayerNew* EditLayer();

 private:
  void ClearCache();
  void Reset();
  void Began(IDocumentWindow* aFontWindow, IDocumentWindow* aGlyphWindow, TActiveForm aKind);
  // Forgets the window when it is destroyed, whoever destroys it.
  void Watch(IDocumentWindow* aWindow);

  bool fUpdateRequired = true;
  TActiveForm fActiveForm = TActiveForm::tafNone;
  // Not owned; forgotten as they go. Their widgets are kept beside them, to
  // be compared while a window's destructor runs.
  IDocumentWindow* fFontWindow = nullptr;
  IDocumentWindow* fGlyphWindow = nullptr;
  QWidget* fFontFrame = nullptr;
  QWidget* fGlyphFrame = nullptr;
  // The windows whose destroyed signal is connected, with the connection a
  // tracker that goes first takes down; compared, never reached.
  std::map<const QObject*, QMetaObject::Connection> fWatched;
  bool fSameFont = false;
  TTrueTypeFontManager* fFontManager = nullptr;
  TGlyphContainer* fGlyph = nullptr;
  TGlyphLayerNew* fLayer = nullptr;
  TBaseLayerInstance* fLayerInstance = nullptr;
  std::unique_ptr<TLayerInstance> fInstanceObject;
  int fCounter = 0;
  int fActivationSerial = 0;
  bool fInTransition = false;
  bool fPendingChange = false;
};

}  // namespace qm
