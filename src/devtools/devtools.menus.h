#pragma once
// The developer tools' entries in the developer menu: the shaping test
// runner, the overview benchmark with the live supersample method, and the
// localisation benchmark. Each tool is an object owned by the menu's owner
// (the main window) that owns the items it adds.
#include <QObject>
#include <QString>

#include <functional>

#include "devtools/devtools.overviewbenchmark.h"

class QAction;
class QMenu;
class QWidget;

namespace qm {

class TGlyphListView;

namespace devtools {

class TShapingTestDevTools : public QObject {
 public:
  TShapingTestDevTools(QObject* aOwner, QMenu* aParent);
  // Settings of the tool: where the corpus lies, where the runs go.
  QString CorpusFolder;
  QString ResultsFolder;
  QMenu* Menu() const { return fMenu; }
  // Runs the sets named by their letters; answers the run folder.
  void Run(const QString& aLetters);

 private:
  void Popup();
  QMenu* fMenu;
  QAction* fRunAllItem;
  QAction* fSetItems[7];
};

class TOverviewBenchmarkDevTools : public QObject {
 public:
  TOverviewBenchmarkDevTools(QObject* aOwner, QMenu* aParent, std::function<TGlyphListView*()> aActiveGlyphListView,
                             TOverviewEnvironment aEnvironment);
  QMenu* Menu() const { return fMenu; }
  // The base of the run folders; the per-user output folder when empty.
  QString OutputBase;
  void Run();
  // A run's folder: base / font name / time stamp, created.
  QString MakeRunFolder(TGlyphListView& aListView) const;

 private:
  void Popup();
  std::function<TGlyphListView*()> fActiveGlyphListView;
  TOverviewEnvironment fEnvironment;
  QMenu* fMenu;
  QAction* fRunItem;
  QAction* fMethodItems[3];
};

class TL10nBenchmarkDevTool : public QObject {
 public:
  TL10nBenchmarkDevTool(QObject* aOwner, QMenu* aParent);
  QAction* Item() const { return fItem; }
  // Where the CSV goes; the per-user output folder when empty.
  QString OutputFolder;
  void Run();

 private:
  QAction* fItem;
};

void RegisterL10nBenchmarkDevTool(QMenu* aParent);
void RegisterOverviewBenchmarkDevTools(QMenu* aParent, std::function<TGlyphListView*()> aActiveGlyphListView,
                                       TOverviewEnvironment aEnvironment);
void RegisterShapingTestDevTools(QMenu* aParent);

// The developer files the two report items of the main window read.
QString ShapingCorpusFolder();
QString DeformCorpusListFile();

}  // namespace devtools
}  // namespace qm
