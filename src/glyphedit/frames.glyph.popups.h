#pragma once
// The glyph window's popup menus: elements and points, colour layers,
// reference artwork and the text tool. Each is filled when it opens, from
// the selection at that moment; the menu key opens it at the mouse cursor.
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"

class QAction;
class QMenu;

namespace qm {

class TFrameGlyph;
class TGlyphFrameCommands;

class TGlyphPopupMenus : public QObject {
 public:
  explicit TGlyphPopupMenus(TFrameGlyph& aFrame);
  ~TGlyphPopupMenus() override;

  QMenu& Elements() const { return *pmElements; }
  QMenu& Color() const { return *pmColor; }
  QMenu& Artwork() const { return *pmArtwork; }
  QMenu& TextTool() const { return *pmTextTool; }
  // An item by its object name ("miContoursOrder", "miTag1"...); null when none.
  QAction* Item(const QString& aName) const;
  TGlyphFrameCommands& Commands() const { return *fCommands; }
  // The menu that opened last, or null.
  QMenu* Shown() const { return fShown; }
  const TCoordinatePoint& PopupPositionInUnits() const { return fPopupPositionInUnits; }
  // Opens aMenu at the global position; the canvas position (logical
  // pixels) gives PopupPositionInUnits.
  void Open(QMenu& aMenu, QPoint aCanvasPos, QPoint aGlobalPos);

  // The states pmElements computes when it opens, public for the tests.
  void ElementsPopup();
  void ColorPopup();
  void ArtworkPopup();
  void DecorationPopup();
  void PlacementPopup();
  void TagPopup();

 private:
  // With aWhy, a run that took no step says it through the frame.
  QAction* Add(QMenu* aMenu, const char* aName, const QString& aCaption, std::function<void()> aRun,
               const QString& aWhy = QString());
  QMenu* Sub(QMenu* aMenu, const char* aName, const QString& aCaption);
  void BuildElements();
  void BuildColor();
  void BuildArtwork();
  void BuildTextTool();
  void Run(const std::function<void()>& aRun, const QString& aWhy = QString());
  // Items whose command is not there yet stay disabled.
  void DisableUnwired();

  TFrameGlyph& fFrame;
  std::unique_ptr<TGlyphFrameCommands> fCommands;
  QMenu* pmElements = nullptr;
  QMenu* pmColor = nullptr;
  QMenu* pmArtwork = nullptr;
  QMenu* pmTextTool = nullptr;
  QMenu* fTagMenu = nullptr;
  QMenu* fDecorationMenu = nullptr;
  QMenu* fPlacementMenu = nullptr;
  QMenu* fShown = nullptr;
  QHash<QString, QAction*> fItems;
  std::vector<QAction*> fTagItems;
  TCoordinatePoint fPopupPositionInUnits;
  // Element mode and point mode items: shown only in their mode.
  std::vector<QAction*> fElementModeItems;
  std::vector<QAction*> fPointModeItems;
  std::vector<QAction*> fUnwired;
};

}  // namespace qm
