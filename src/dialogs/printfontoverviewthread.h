#pragma once
// The worker that prints the glyph overview: a grid of labelled glyph cells,
// page after page, with a header on each page. It draws from a copy of the
// document of its own and reports its progress and its end on the main
// thread; once terminated it reports nothing more and aborts the job. A job
// that fails (the printer refuses to start it) ends with its reason.
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "fontmanager/truetypefontmanager.printing.h"

class QPaintDevice;
class QPainter;

namespace qm {

class TGlyphContainer;
class TLayerInstance;

// Where one cell of the overview goes: its page (from 1) and top left.
struct TOverviewCellPlace {
  int Page = 1;
  int X = 0;
  int Y = 0;
  bool operator==(const TOverviewCellPlace&) const = default;
};

struct TOverviewLayout {
  int LabelHeight = 0;
  int CellWidth = 0;
  int CellHeight = 0;
  int CellWidthSpacing = 0;
  int CellHeightSpacing = 0;
  // The top of every page's first row: below the header, as far from its
  // bottom as the header is from the page's top.
  int FirstRowTop = 0;
};

// The layout in printer pixels at aPixelsPerInch (cells of 350 at 600),
// under a page header aHeaderHeight pixels high.
TOverviewLayout OverviewLayout(int aPixelsPerInch, int aHeaderHeight);
// The height of the page header's line on aDevice, at its resolution.
int OverviewHeaderHeight(const QPaintDevice& aDevice);
// The places of aCount cells on pages of that size.
std::vector<TOverviewCellPlace> OverviewCellPlaces(int aCount, const TOverviewLayout& aLayout, int aPageWidth,
                                                   int aPageHeight);
// The cell label: the name, else a prefix of it and "...", else "..." alone,
// whichever first leaves room (aWidth tells a text's width).
QString OverviewCellLabel(const QString& aName, int aCellWidth, const std::function<int(const QString&)>& aWidth);

// The glyph's layer a cell shows: its instance at the request's master, or
// interpolated at its location; null when there is none.
std::unique_ptr<TLayerInstance> OverviewCellInstance(const TPrintOverviewRequest& aRequest, TGlyphContainer& aGlyph);

class TPrintFontOverviewThread : public QThread {
 public:
  // aJob is the printer the pages go to.
  TPrintFontOverviewThread(TPrintOverviewRequest aRequest, std::unique_ptr<IPrintJob> aJob);
  ~TPrintFontOverviewThread() override;

  static constexpr int GlyphWidth = 350;
  static constexpr int GlyphHeight = 350;

  // Main thread; called while the thread is not terminated.
  std::function<void(int aGlyphs, int aTotalGlyphs, int aPage, int aTotalPages)> OnProgress;
  std::function<void()> FinishedPrinting;

  // Sets the flag the worker looks at before each glyph.
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  // Why the job failed, empty when it did not; read once it has finished
  // (FinishedPrinting has been called).
  QString Failure() const;
  const TOverviewLayout& Layout() const { return fLayout; }
  // The whole work, on the calling thread (run() calls it).
  void PrintOverview();

 protected:
  void run() override;

 private:
  int RunOverviewPass(bool aPrinting, int aTotalPages);
  void PrintHeader(QPainter& aPainter, int aCount, int aPage, int aPages);
  void DrawGlyphCell(QPainter& aPainter, const QRect& aCell, int aGlyphIndex);
  void DoProgress(int aGlyphs, int aTotal, int aPage, int aPages);
  // On the main thread, waiting for it; directly when already there.
  void OnMainThread(const std::function<void()>& aCall);

  TPrintOverviewRequest fRequest;
  std::unique_ptr<IPrintJob> fJob;
  TOverviewLayout fLayout;
  int fLPX = 600;
  std::atomic<bool> fTerminated{false};
  mutable std::mutex fFailureLock;
  QString fFailure;
};

}  // namespace qm
