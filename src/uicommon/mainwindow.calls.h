#pragma once
// What tool panels and document windows ask of the main window: docking a
// window as a tab, closing one later (never inside its own handler) and
// refreshing the user interface for a set of changes. The main window
// implements it, so no folder includes the main window's header.
#include <QString>
#include <QStringList>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"

#include <vector>

class QWidget;

namespace qm {

class TFrameFont;
class TOpenTypeFeatureTagRecList;

// The set as "{mcGlyph, mcMaster}", for logs and tests.
QString ModelChangesText(TModelChanges aChanges);

class IMainWindowCalls {
 public:
  virtual ~IMainWindowCalls() = default;
  virtual void DockAsTabbedDoc(QWidget* aPanel) = 0;
  virtual void QueueDockPanelClose(QWidget* aPanel) = 0;
  // A set of exactly {mcGlyphSelection} waits for the next idle moment, so
  // several selection changes refresh once; any other set refreshes now.
  virtual void ModelChanged(TModelChanges aChanges) = 0;

  // ---- what a font window asks; a main window without them answers no.
  // Saves the window's font as a project, asking for a name when it has none
  // or aForceSaveAs; true when saved.
  virtual bool SaveToProject(TFrameFont* aFrame, bool aForceSaveAs) {
    (void)aFrame;
    (void)aForceSaveAs;
    return false;
  }
  // File i into glyph i; true when imported.
  virtual bool FrameFontImportFromFiles(TFrameFont* aFrame, const std::vector<int32_t>& aGlyphIndexes,
                                        const QStringList& aFiles) {
    (void)aFrame;
    (void)aGlyphIndexes;
    (void)aFiles;
    return false;
  }
  // The paste into the active font window.
  virtual void FrameFontPaste() {}
  // What a font window's command did, or why it did nothing, where the main
  // window says it for its own commands.
  virtual void ShowCommandStatus(const QString& aText) { (void)aText; }
  // What the status bar says now: a command that said something of its own
  // gets no why after it.
  virtual QString CommandStatus() const { return QString(); }
  // From monochrome (or COLR only) to colour where the glyph has it.
  virtual void SetDrawModeToColorIfAvailable() {}
  virtual bool GlyphPropertiesVisible() const { return false; }
  virtual void ShowGlyphProperties() {}
  // The search box follows a listing's query.
  virtual void SearchQueryChanged(const QString& aQuery, bool aCaseSensitive) {
    (void)aQuery;
    (void)aCaseSensitive;
  }
  // A font window got the focus (after the active-window record took it).
  virtual void FontWindowActivated(TFrameFont* aFrame) { (void)aFrame; }
  // The program's list of active preview features, which the designer's
  // preview edits in place; nil without a main preview.
  virtual TOpenTypeFeatureTagRecList* PreviewFeatureTags() { return nullptr; }
};

}  // namespace qm
