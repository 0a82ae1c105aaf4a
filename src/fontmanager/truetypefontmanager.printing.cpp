/*
 * Prints a sheet of font properties, an overview of the glyphs or one glyph layer on a page.
 * PrintFont and PrintGlyph show a dialog through the UI service and pass the choice on; a service
 * without the printing interface, a cancelled dialog or a missing job ends the request quietly.
 * The overview is handed to the service together with a copy of the font, while the property sheet
 * and the glyph page are painted here on an IPrintJob. For those two the job must be checked and
 * set up before a painter begins on its device.
 */
#include "fontmanager/truetypefontmanager.printing.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.uiservice.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr int kPropertyLabelWidth = 24;
constexpr int kGlyphPageDpi = 600;
constexpr int kGlyphTextMargin = 32;

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

void CheckReady(const IPrintJob& aJob) {
  if (!aJob.Ready()) throw std::runtime_error("No printer is available.");
}

// Null when the service does not implement the printing interface as well; the callers then return
// without printing.
IFontManagerPrinting* Printing(TTrueTypeFontManager& aManager) {
  return dynamic_cast<IFontManagerPrinting*>(aManager.GivenUIService());
}

// The fixed-pitch font of the sheet, else the system's.
QFont SheetFont() {
  QFont font(QStringLiteral("Courier New"), 12);
  font.setStyleHint(QFont::TypeWriter);
  // QFontInfo describes the font really matched, which may be a substitute. PropertyLine aligns
  // the values with blanks, so a proportional font would break the column.
  if (!QFontInfo(font).fixedPitch()) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(12);
  }
  return font;
}

}  // namespace

QString PropertyLine(const QString& aLabel, int64_t aValue) {
  QString line = aLabel;
  while (line.size() < kPropertyLabelWidth) line += QLatin1Char(' ');
  return line + QStringLiteral(": ") + QString::number(aValue);
}

QStringList PropertySheetLines(TFontContainer& aFont) {
  const TCalculatedProperties p = CalcCalculatedProperties(aFont, aFont.FontMasters().DefaultMaster());
  const TDoubleRect& box = p.BoundingBoxInfo.BoundingBox;
  // Taking the minimum and maximum of both edges makes the result independent of whether Top or
  // Bottom holds the larger y.
  const int xMin = RoundEven(std::min(box.Left, box.Right));
  const int xMax = RoundEven(std::max(box.Left, box.Right));
  const int yMin = RoundEven(std::min(box.Top, box.Bottom));
  const int yMax = RoundEven(std::max(box.Top, box.Bottom));
  int32_t first = 0, last = 0, firstIndex = -1, lastIndex = -1;
  GetMinMaxIndexValues(aFont, first, last, firstIndex, lastIndex);
  return {PropertyLine(QStringLiteral("NumGlyphs"), aFont.Count()),
          PropertyLine(QStringLiteral("MaxPoints"), p.MaxPoints),
          PropertyLine(QStringLiteral("MaxContours"), p.MaxContours),
          PropertyLine(QStringLiteral("MaxCompositePoints"), p.MaxCompositePoints),
          PropertyLine(QStringLiteral("MaxCompositeContours"), p.MaxCompositeContours),
          PropertyLine(QStringLiteral("MaxComponentElements"), p.MaxComponentElements),
          PropertyLine(QStringLiteral("MaxComponentDepth"), p.MaxComponentDepth),
          PropertyLine(QStringLiteral("MaxSizeOfInstructions"), p.MaxSizeOfInstructions),
          PropertyLine(QStringLiteral("X Minimum for all glyph bounding boxes"), xMin),
          PropertyLine(QStringLiteral("X Maximum for all glyph bounding boxes"), xMax),
          PropertyLine(QStringLiteral("Y Minimum for all glyph bounding boxes"), yMin),
          PropertyLine(QStringLiteral("Y Maximum for all glyph bounding boxes"), yMax),
          PropertyLine(QStringLiteral("AdvanceWidthMax"), p.AdvanceWidthMax),
          PropertyLine(QStringLiteral("MinLeftSideBearing"), p.MinLeftSideBearing),
          PropertyLine(QStringLiteral("MinRightSideBearing"), p.MinRightSideBearing),
          PropertyLine(QStringLiteral("xMaxExtent"), p.MaxXExtent),
          // The lowest and highest code points mapped, as the OS/2 fields
          // of these names hold them (not capped at U+FFFF here).
          PropertyLine(QStringLiteral("FirstCharIndex"), first),
          PropertyLine(QStringLiteral("LastCharIndex"), last)};
}

void PrintFont(TTrueTypeFontManager& aManager) {
  IFontManagerPrinting* printing = Printing(aManager);
  if (!printing) return;
  TPrintOverviewOptions options;
  int what = 0;
  // The dialog may offer the selection only when at least one glyph is selected.
  if (!printing->ShowPrintFont(aManager.SelectedGlyphList().Count() > 0, what, options)) return;
  if (what == 0) {
    PrintGlyphOverview(aManager, options);
  } else if (what == 1) {
    // The job is made after the dialog is accepted and lives until the sheet is printed. The
    // overview branch needs none, since PrintOverview does its own printing.
    if (std::unique_ptr<IPrintJob> job = printing->NewPrintJob()) PrintFontProperties(aManager, *job);
  }
}

void PrintGlyph(TTrueTypeFontManager& aManager, TBaseGlyphLayer& aLayer) {
  IFontManagerPrinting* printing = Printing(aManager);
  if (!printing) return;
  TPrintGlyphOptions options;
  if (!printing->ShowPrintGlyph(options)) return;
  if (std::unique_ptr<IPrintJob> job = printing->NewPrintJob()) PrintGlyphLayer(aManager, aLayer, options, *job);
}

void PrintGlyphOverview(TTrueTypeFontManager& aManager, const TPrintOverviewOptions& aOptions) {
  IFontManagerPrinting* printing = Printing(aManager);
  if (!printing) return;
  TFontContainer& font = aManager.FontContainer();
  TPrintOverviewRequest request;
  // The worker reads a copy: the document stays the main thread's.
  request.Font = std::make_shared<TFontContainer>();
  request.Font->CloneFrom(font);
  // The cells show the document's current layer, the one the font window
  // shows: a master or a location between them.
  const TBaseLayer* shown = font.LayerInstance().Layer();
  // Three outcomes: a master is passed by its index, another layer by its location, and with no
  // layer at all MasterIndex stays -1 for the default master. An index is used because the pointer
  // belongs to this document and not to the copy.
  if (auto* master = dynamic_cast<const TFontMaster*>(shown)) {
    for (int i = 0; i < font.FontMasters().Count(); ++i)
      if (font.FontMasters().Items(i) == master) request.MasterIndex = i;
  } else if (shown) {
    request.Location = shown->GetTuple();
  }
  const TSelectedGlyphList& selection = aManager.SelectedGlyphList();
  // The selection is passed along even when PrintSelection is off; the option travels in the same
  // request.
  for (int32_t i = 0; i < selection.Count(); ++i) request.Selection.push_back(selection.GetItems(i));
  request.FileName = aManager.Filename();
  request.Options = aOptions;
  // The request is moved from here and must not be read afterwards. An empty answer also covers a
  // cancelled job, so nothing is shown for it.
  const QString failure = printing->PrintOverview(std::move(request));
  if (!failure.isEmpty()) aManager.UI().ShowMessage(failure, TMsgDlgType::mtError);
}

void PrintFontProperties(TTrueTypeFontManager& aManager, IPrintJob& aJob) {
  // The sheet's own printing tells no failure.
  CheckReady(aJob);
  QTextDocument sheet;
  sheet.setDefaultFont(SheetFont());
  sheet.setPlainText(PropertySheetLines(aManager.FontContainer()).join(QLatin1Char('\n')));
  aJob.SetTitle(QStringLiteral("Font Properties - %1").arg(aManager.Filename()));
  // The document begins its own painter on the device and splits the text into pages, so the title
  // has to be set by now.
  sheet.print(&aJob.Device());
}

void PrintGlyphLayer(TTrueTypeFontManager& aManager, TBaseGlyphLayer& aLayer, const TPrintGlyphOptions& aOptions,
                     IPrintJob& aJob) {
  TFontContainer& font = aManager.FontContainer();
  // An em size of zero or less would spoil the division below, so 1000 stands in for it.
  const int32_t upm = font.GlobalMetrics().fUnitsPerEm > 0 ? font.GlobalMetrics().fUnitsPerEm : 1000;
  // Device pixels per font unit, chosen so that an em spans 4000 pixels whatever its size: 1000
  // units give s = 4, 2048 units give 1.953125.
  const double s = 1000.0 / upm * 2400.0 / kGlyphPageDpi;
  const int lsb = aLayer.Metrics().IntValueLSB();
  const int aw = aLayer.Metrics().IntValueAW();
  TOutlineBase& outline = aLayer.Outline();
  const TDoubleRect ink = outline.BoundingBoxInk();

  CheckReady(aJob);
  // Must precede the painter: the page width and height read below are in pixels of this
  // resolution.
  aJob.SetResolution(kGlyphPageDpi);
  aJob.SetTitle(QStringLiteral("Quillmark - %1 - Glyph").arg(QFileInfo(aManager.Filename()).fileName()));
  QPainter painter;
  if (!painter.begin(&aJob.Device())) throw std::runtime_error("The printer could not start the page.");
  const int pageWidth = painter.device()->width();
  const int pageHeight = painter.device()->height();
  // Centres the advance width, then shifts so that the ink starts lsb units right of the centred
  // box's left side. With a page 4960 wide, aw 600 and s 4 the box starts at 1280; ink.Left 70
  // against lsb 50 moves the origin to 1200.
  const int originX = (pageWidth - RoundEven(aw * s)) / 2 - RoundEven((ink.Left - lsb) * s);
  // The baseline lies three quarters down the page. Device y grows downwards, so heights above it
  // are subtracted from originY.
  const int originY = RoundEven(pageHeight * 0.75);
  try {
    TOutlineDrawOptions o;
    // Fills in the manager's general settings first; the assignments after it override them for
    // print and would be lost in the reverse order.
    aManager.InitOutlineDrawOptions(o, kGlyphPageDpi, false);
    o.PenWidth = float(kGlyphPageDpi * 8 / 600);
    o.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    o.FillOutline = aOptions.FillOutlines;
    o.DrawLine = true;
    o.LineColor = 0xFF000000u;
    o.FillColor = 0xFF000000u;
    o.ShowNodes = aOptions.PrintPoints;
    o.NodeRadiusOn = 12;
    o.NodeRadiusOff = 9;
    // The grid and bearing lines are painted before the glyph, and a background fill would lie
    // over them.
    o.FillBackground = false;
    TOutlinePositionScaleTransformData d;
    d.Layer = font.FontMasters().DefaultMaster();
    d.Origin = TPointF{float(originX), float(originY)};
    d.Scale = s;
    // Only the part of the page the glyph covers is rasterised.
    const int pad = 64;
    // Spans the advance box as well as the ink, and is cut to the page. With originY 5000, ink top
    // 700 and s 4 the upper edge is 5000 - 2800 - 64 = 2136. The padding leaves room for strokes
    // and node marks that reach past the outline.
    const QRect area = QRect(QPoint(originX + int(std::floor(std::min(0.0, ink.Left) * s)) - pad,
                                    originY - int(std::ceil(std::max(ink.Top, ink.Bottom) * s)) - pad),
                             QPoint(originX + int(std::ceil(std::max(double(aw), ink.Right) * s)) + pad,
                                    originY - int(std::floor(std::min(ink.Top, ink.Bottom) * s)) + pad))
                           .intersected(QRect(0, 0, pageWidth, pageHeight));
    // The grid: a line every tenth of an em from the origin, the baseline
    // darker; the bearings: the advance box's two sides.
    if (aOptions.PrintGrid) {
      // Comes to 400 pixels for any em size. The loops start at the first grid position on the
      // page that lies a whole number of steps from the origin: originX 1280 starts at 80 and so
      // passes through 1280.
      const double step = upm / 10.0 * s;
      const QPen light(QColor(0xC0, 0xC0, 0xC0), 2);
      painter.setPen(light);
      for (double x = originX - std::floor(originX / step) * step; x < pageWidth; x += step)
        painter.drawLine(QPointF(x, 0), QPointF(x, pageHeight));
      for (double y = originY - std::floor(originY / step) * step; y < pageHeight; y += step)
        painter.drawLine(QPointF(0, y), QPointF(pageWidth, y));
      // Drawn after the light lines, because one of them runs along the baseline too.
      painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 4));
      painter.drawLine(QPoint(0, originY), QPoint(pageWidth, originY));
    }
    if (aOptions.PrintBearings) {
      painter.setPen(QPen(Qt::black, 4));
      const int right = originX + RoundEven(aw * s);
      painter.drawLine(QPoint(originX, 0), QPoint(originX, pageHeight));
      painter.drawLine(QPoint(right, 0), QPoint(right, pageHeight));
    }
    // An empty outline, such as a space, still gets its grid, bearings and captions.
    if (!outline.IsEmpty() && !area.isEmpty()) {
      if (auto* layer = dynamic_cast<TGlyphLayerNew*>(&aLayer))
        layer->DrawFlattenedCanvas(painter, area, o, d);
      else
        aLayer.DrawCanvas(painter, area, o, d);
    }
    QFont text = painter.font();
    // Pixels rather than points tie the height to the resolution: 72 / 600 is 0.12 inch.
    text.setPixelSize(72);
    painter.setFont(text);
    painter.setPen(Qt::black);
    const QRect box(QPoint(kGlyphTextMargin, kGlyphTextMargin), QPoint(pageWidth - kGlyphTextMargin, pageHeight));
    TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph());
    // Both values go into one arg call, so a "%2" inside the file path is not taken for a
    // placeholder. A layer without a glyph container prints an empty name.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("%1 - %2").arg(aManager.Filename(), glyph ? glyph->GlyphName() : QString()));
    const QRect bottom(QPoint(kGlyphTextMargin, 0), QPoint(pageWidth - kGlyphTextMargin, pageHeight));
    painter.drawText(bottom, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     QStringLiteral("Number of glyphs: %1, number of contours: %2, number of points: %3.")
                         .arg(outline.NumberOfComponentsElements())
                         .arg(outline.NumberOfContours())
                         .arg(outline.NumberOfPoints()));
  } catch (...) {
    // Ends painting before the exception leaves, so the caller gets the job back with no painter
    // active on its device.
    painter.end();
    throw;
  }
  painter.end();
}

}  // namespace qm
