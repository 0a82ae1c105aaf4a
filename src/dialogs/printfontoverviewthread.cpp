/*
 * Prints a grid of labelled glyph cells on a worker thread. run() calls PrintOverview, which fixes
 * the layout from the device's resolution and then makes two passes: the first only counts pages,
 * the second draws with that total in each page header. Cell positions come from
 * OverviewCellPlaces in both passes, so count and output agree. Progress and the finished call go
 * through OnMainThread, which holds the worker until they return. Cancelling shows as fTerminated,
 * tested between glyphs and again before each callback.
 */
#include "dialogs/printfontoverviewthread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <stdexcept>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.exceptionhandler.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Unscaled printer pixels: the header's top left; the first row keeps the
// header's distance from the page top below the header.
constexpr int kMarginX = 100;
constexpr int kHeaderY = 60;
constexpr int kHeaderPoints = 12;
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

QFont TimesFont(int aPoints) {
  QFont font(QStringLiteral("Times New Roman"), aPoints);
  font.setStyleHint(QFont::Serif);
  return font;
}

}  // namespace

// Measured against the device, so the height is in the same pixels as the cell layout.
int OverviewHeaderHeight(const QPaintDevice& aDevice) {
  return QFontMetrics(TimesFont(kHeaderPoints), &aDevice).height();
}

TOverviewLayout OverviewLayout(int aPixelsPerInch, int aHeaderHeight) {
  // The base sizes are pixels at 600 dpi. At 300 dpi f is 0.5, so the label gets 40 pixels and the
  // gaps 20; fractions are cut off.
  const double f = aPixelsPerInch / 600.0;
  TOverviewLayout l;
  l.LabelHeight = int(std::trunc(80 * f));
  l.CellWidth = int(std::trunc(TPrintFontOverviewThread::GlyphWidth * f));
  // The label height, already scaled, is scaled once more with the cell.
  l.CellHeight = int(std::trunc((TPrintFontOverviewThread::GlyphHeight + l.LabelHeight) * f));
  l.CellWidthSpacing = int(std::trunc(40 * f));
  l.CellHeightSpacing = int(std::trunc(40 * f));
  l.FirstRowTop = kHeaderY + aHeaderHeight + kHeaderY;
  return l;
}

// Fills rows left to right, then pages top to bottom, counting pages from 1. With a page 1000
// wide, cells of 300 and gaps of 40, X runs 100, 440, and then 780 exceeds 1000 - 300, so the
// third cell starts a new row at 100. A count of zero gives an empty list.
std::vector<TOverviewCellPlace> OverviewCellPlaces(int aCount, const TOverviewLayout& aLayout, int aPageWidth,
                                                   int aPageHeight) {
  std::vector<TOverviewCellPlace> places;
  TOverviewCellPlace p{1, kMarginX, aLayout.FirstRowTop};
  for (int i = 0; i < aCount; ++i) {
    if (i > 0) p.X += aLayout.CellWidth + aLayout.CellWidthSpacing;
    if (aPageWidth - aLayout.CellWidth < p.X) {
      p.Y += aLayout.CellHeight + aLayout.CellHeightSpacing;
      if (aPageHeight - aLayout.CellHeight < p.Y) {
        ++p.Page;
        p.Y = aLayout.FirstRowTop;
      }
      p.X = kMarginX;
    }
    places.push_back(p);
  }
  return places;
}

QString OverviewCellLabel(const QString& aName, int aCellWidth, const std::function<int(const QString&)>& aWidth) {
  QString text = aName;
  int keep = int(aName.size());
  // Each round cuts the original name, so the dots never pile up. At 10 pixels a character in a
  // cell of 100, "ampersand" (90) becomes "ampe..." (70), the first text to leave more than 21
  // pixels spare. With keep at 0 the loop ends on the bare dots, even if they are too wide.
  while (aCellWidth - aWidth(text) - 21 <= 0 && keep > 0) {
    --keep;
    text = aName.left(keep) + QStringLiteral("...");
  }
  return text;
}

// A valid master index wins over a location, and the default master serves when neither is given.
// The caller owns the result, which is null without a font.
std::unique_ptr<TLayerInstance> OverviewCellInstance(const TPrintOverviewRequest& aRequest, TGlyphContainer& aGlyph) {
  if (!aRequest.Font) return nullptr;
  const TFontMasters& masters = aRequest.Font->FontMasters();
  if (aRequest.MasterIndex >= 0 && aRequest.MasterIndex < masters.Count())
    return aGlyph.Layers().InstanceNeededEx(masters.Items(aRequest.MasterIndex));
  if (aRequest.Location) {
    const TLayerInterpolated location(*aRequest.Location);
    return aGlyph.Layers().InstanceNeededEx(&location);
  }
  return aGlyph.Layers().InstanceNeededEx(masters.DefaultMaster());
}

TPrintFontOverviewThread::TPrintFontOverviewThread(TPrintOverviewRequest aRequest, std::unique_ptr<IPrintJob> aJob)
    : fRequest(std::move(aRequest)), fJob(std::move(aJob)) {}

TPrintFontOverviewThread::~TPrintFontOverviewThread() {
  Terminate();
  // The request and the job are members, so run() must have ended before they are destroyed.
  wait();
}

void TPrintFontOverviewThread::run() {
  QString failure;
  // No exception may leave a QThread's run(), so each one becomes a text for Failure(), which is
  // empty after success. It is stored before FinishedPrinting is called, so that the handler can
  // already read it.
  try {
    PrintOverview();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("Printing failed.");
  }
  {
    const std::lock_guard<std::mutex> lock(fFailureLock);
    fFailure = failure;
  }
  if (!fTerminated) OnMainThread([this] {
      // Tested again here because the flag may change while the call waits for the main thread.
      if (!fTerminated && FinishedPrinting) FinishedPrinting();
    });
}

QString TPrintFontOverviewThread::Failure() const {
  const std::lock_guard<std::mutex> lock(fFailureLock);
  return fFailure;
}

void TPrintFontOverviewThread::OnMainThread(const std::function<void()>& aCall) {
  // A blocking queued call to the current thread would deadlock, hence the direct call. From the
  // worker it waits for the main thread's event loop to run aCall, which is why DoProgress can
  // capture its arguments by reference.
  if (QThread::currentThread() == QCoreApplication::instance()->thread())
    aCall();
  else
    QMetaObject::invokeMethod(QCoreApplication::instance(), aCall, Qt::BlockingQueuedConnection);
}

void TPrintFontOverviewThread::DoProgress(int aGlyphs, int aTotal, int aPage, int aPages) {
  OnMainThread([&] {
    if (!fTerminated && OnProgress) OnProgress(aGlyphs, aTotal, aPage, aPages);
  });
}

void TPrintFontOverviewThread::PrintOverview() {
  if (!fJob || !fRequest.Font) return;
  fLPX = fJob->Device().logicalDpiX();
  fLayout = OverviewLayout(fLPX, OverviewHeaderHeight(fJob->Device()));
  const int pages = RunOverviewPass(false, 0);
  RunOverviewPass(true, pages);
}

// Returns the last page's number, or 0 when there is nothing to print; in that case the painter is
// never opened. The counting pass stops before anything touches the job's title or output.
int TPrintFontOverviewThread::RunOverviewPass(bool aPrinting, int aTotalPages) {
  TFontContainer& font = *fRequest.Font;
  const int n = fRequest.Options.PrintSelection ? int(fRequest.Selection.size()) : font.Count();
  if (n < 1) return 0;
  QPagedPaintDevice& device = fJob->Device();
  const std::vector<TOverviewCellPlace> places = OverviewCellPlaces(n, fLayout, device.width(), device.height());
  if (!aPrinting) return places.back().Page;

  fJob->SetTitle(QStringLiteral("Quillmark - %1 (Overview)").arg(QFileInfo(fRequest.FileName).fileName()));
  QPainter painter;
  // The printer tells no reason; the user can choose another, or a file.
  if (!painter.begin(&device))
    throw std::runtime_error("The printer could not start the print job. Choose another printer or a PDF file with "
                             "Setup.");
  DoProgress(0, n, 1, aTotalPages);
  int page = 1;
  for (int i = 0; i < n && !fTerminated; ++i) {
    const TOverviewCellPlace& p = places[size_t(i)];
    if (i == 0) PrintHeader(painter, n, page, aTotalPages);
    // Places come in page order, so a change of page means the next sheet. The new page has to be
    // started before its header is drawn, or the header would land on the old one.
    if (p.Page != page) {
      page = p.Page;
      device.newPage();
      PrintHeader(painter, n, page, aTotalPages);
    }
    const int index = fRequest.Options.PrintSelection ? fRequest.Selection[size_t(i)] : i;
    DrawGlyphCell(painter, QRect(p.X, p.Y, fLayout.CellWidth, fLayout.CellHeight), index);
    DoProgress(i + 1, n, page, aTotalPages);
  }
  // Aborted while the painter is still active, before end() closes the document.
  if (fTerminated) fJob->Abort();
  painter.end();
  return page;
}

void TPrintFontOverviewThread::PrintHeader(QPainter& aPainter, int aCount, int aPage, int aPages) {
  aPainter.setBackgroundMode(Qt::OpaqueMode);
  aPainter.setBackground(Qt::white);
  aPainter.setFont(TimesFont(kHeaderPoints));
  aPainter.setPen(Qt::black);
  const QString text =
      fRequest.Options.PrintSelection
          ? QStringLiteral("Font filename: %1 - %2 out of %3 glyphs - Page: %4/%5")
                .arg(fRequest.FileName)
                .arg(aCount)
                .arg(fRequest.Font->Count())
                .arg(aPage)
                .arg(aPages)
          : QStringLiteral("Font filename: %1 - %2 glyphs - Page: %3/%4")
                .arg(fRequest.FileName)
                .arg(fRequest.Font->Count())
                .arg(aPage)
                .arg(aPages);
  const QFontMetrics metrics(aPainter.font(), aPainter.device());
  // drawText takes the baseline, so the ascent is added to put the top of the text at kHeaderY.
  aPainter.drawText(QPoint(kMarginX, kHeaderY + metrics.ascent()), text);
  aPainter.setBackgroundMode(Qt::TransparentMode);
  // Left set for the cells that follow: DrawGlyphCell measures and draws its labels in the
  // painter's current font.
  aPainter.setFont(TimesFont(8));
}

// Draws one cell, and a glyph that throws a standard exception is recorded and skipped so that the
// rest still print. An invalid index leaves the cell blank; a glyph without an instance keeps its
// frame and label.
void TPrintFontOverviewThread::DrawGlyphCell(QPainter& aPainter, const QRect& aCell, int aGlyphIndex) {
  try {
    TFontContainer& font = *fRequest.Font;
    if (!font.ValidGlyphId(aGlyphIndex)) return;
    TGlyphContainer* glyph = font.Items(aGlyphIndex);
    QRect r = aCell;
    aPainter.fillRect(r, Qt::white);
    // Three white frames on white: the cell's margin.
    r.adjust(4, 4, -4, -4);
    QRect label = r;
    // QRect's bottom is inclusive, hence the -1. With a top of 64 and a label height of 80 the
    // label covers 64 to 143, and the glyph box starts at 143 as well, sharing that pixel row.
    label.setBottom(r.top() + fLayout.LabelHeight - 1);
    r.setTop(label.bottom());
    // The label's one-pixel frame and the glyph box's four-pixel one are what
    // the label and the box leave of one black block: a printer gets four
    // rectangles a cell, not one per side of each frame.
    aPainter.fillRect(label.united(r), Qt::black);
    if (const QRect inside = label.adjusted(1, 1, -1, -1); !inside.isEmpty()) aPainter.fillRect(inside, kButtonFace);
    r.adjust(4, 4, -4, -4);
    if (!r.isEmpty()) aPainter.fillRect(r, Qt::white);
    const QRect g = r;

    aPainter.setPen(Qt::black);
    const QFontMetrics metrics(aPainter.font(), aPainter.device());
    const QString text = OverviewCellLabel(glyph->GlyphName(), fLayout.CellWidth,
                                           [&metrics](const QString& aText) { return metrics.horizontalAdvance(aText); });
    aPainter.drawText(QPoint(label.left() + 10, label.top() + 1 + metrics.ascent()), text);

    // Held until the end of the drawing, because layer refers into it.
    std::unique_ptr<TLayerInstance> instance = OverviewCellInstance(fRequest, *glyph);
    if (!instance) return;
    TGlyphLayerNew& layer = instance->Layer();
    // The fallback of 1000 keeps the scale from dividing by zero.
    const int32_t upm = font.GlobalMetrics().fUnitsPerEm > 0 ? font.GlobalMetrics().fUnitsPerEm : 1000;
    // The em takes 65% of the box height. In a box 400 high with 1000 units per em the scale is
    // 0.26, so 700 units become 182 pixels, and the baseline lies 100 pixels above the bottom.
    const double s = g.height() * 0.65 / upm;
    const int x0 = g.left() + g.width() / 5;
    const TDoubleRect ink = layer.Outline().BoundingBoxInk();
    TOutlinePositionScaleTransformData d;
    d.Layer = layer.BaseLayer();
    d.Scale = s;
    // Puts the point one left side bearing before the ink at x0, a fifth into the box. With ink
    // starting at 80, a bearing of 50 and a scale of 0.26, the origin moves 8 pixels left of x0.
    d.Origin = TPointF{float(x0 - RoundEven((ink.Left - layer.Metrics().IntValueLSB()) * s)),
                       float(g.top() + g.height() - RoundEven(g.height() * 0.25))};
    TOutlineDrawOptions o;
    font.InitOutlineDrawOptions(o, fLPX, TGlyphDrawMode::gdmColorIfAvailable, TGlyphOutlineMode::gomWinding, true,
                                false);
    o.DrawLine = false;
    o.FillColor = 0xFF000000u;
    // It paints within g, clipping its outline itself: one clip of our own
    // would write every clip again on a printer.
    layer.DrawFlattenedCanvas(aPainter, g, o, d);
  } catch (const std::exception&) {
    TExceptionHandler::StoreException(QStringLiteral("TPrintFontOverviewThread.DrawGrid1DrawCell"));
  }
}

}  // namespace qm
