#pragma once
// The font window: a panel holding the frame that shows one open font as the
// category tree beside the grid of the focused category's glyphs. The frame
// owns the font's manager; the main window learns of its changes through the
// events below.
#include <QWidget>

#include <functional>
#include <memory>

class QSplitter;

namespace qm {

class TAbstractCategory;
class TFrameCategory;
class TGlyphListView;
class TGridSelectionDropCommands;
class TTrueTypeFontManager;

// The frame inside a font window.
class TFrameFont : public QWidget {
 public:
  explicit TFrameFont(QWidget* aParent = nullptr);
  ~TFrameFont() override;
  // Takes the manager over.
  void SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager);
  TTrueTypeFontManager* FontManager() const { return fManager.get(); }
  TGlyphListView& Grid() const { return *fGrid; }
  TFrameCategory& CategoryTree() const { return *fTree; }
  // The grid shows the font manager's selection again (after a command
  // changed it).
  void ShowManagerSelection();
  bool IsTemplate() const { return fIsTemplate; }
  void SetIsTemplate(bool aValue) { fIsTemplate = aValue; }

  // Changed since it was opened or last saved.
  bool Modified() const;
  // After a save: the current state is the unmodified one.
  void MarkSaved();
  // The name the tab shows: the project's name, "*" after it while modified.
  QString TabCaption() const;
  // Asks to save a modified font unless forced; false when the user
  // cancels or the save fails.
  bool CheckFormClose(bool aForce);
  // The font changed: redraw and tell the main window.
  void FontChanged();

  std::function<void()> fGlyphSelectionChanged;
  std::function<void()> fOnFontChanged;
  std::function<void()> fUpdateStatusBar;
  // Font files dropped on the category tree, to be opened.
  std::function<void(const QStringList& aFileNames)> fOpenFontFiles;

 private:
  void ShowCategory(TAbstractCategory* aCategory);
  void GridSelectionChanged();

  std::unique_ptr<TTrueTypeFontManager> fManager;
  std::unique_ptr<TGridSelectionDropCommands> fDropCommands;
  QSplitter* fSplitter = nullptr;
  TFrameCategory* fTree = nullptr;
  TGlyphListView* fGrid = nullptr;
  bool fShowingSelection = false;
  bool fIsTemplate = false;
};

// The panel the main window docks as a tab.
class TDockPanelFont : public QWidget {
 public:
  explicit TDockPanelFont(QWidget* aParent = nullptr);
  TFrameFont& Frame() const { return *fFrame; }
  bool CanClose(bool aForce) { return fFrame->CheckFormClose(aForce); }

 private:
  TFrameFont* fFrame;
};

}  // namespace qm
