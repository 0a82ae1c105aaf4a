#pragma once
// Printing from the font manager: the print font dialog's choice of the
// glyph overview or a sheet of font properties, and one glyph layer on one
// page. The dialogs, the overview's worker and the printer itself are the
// font dialogs'; they answer IFontManagerPrinting on the UI service.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fontdata/fontdata.tuples.h"

class QPagedPaintDevice;
class QPainter;

namespace qm {

class TBaseGlyphLayer;
class TFontContainer;
class TTrueTypeFontManager;

struct TPrintOverviewOptions {
  bool PrintSelection = false;
};

struct TPrintGlyphOptions {
  bool PrintGrid = false;
  bool PrintBearings = false;
  bool PrintPoints = false;
  bool FillOutlines = false;
};

// A print job on a printer chosen beforehand; set up before the first
// painter begins on Device().
class IPrintJob {
 public:
  virtual ~IPrintJob() = default;
  virtual void SetTitle(const QString& aTitle) = 0;
  virtual void SetResolution(int aDotsPerInch) = 0;
  virtual QPagedPaintDevice& Device() = 0;
  // False when there is no printer to print on.
  virtual bool Ready() const = 0;
  // Drops what was printed (true when the printer allowed it).
  virtual bool Abort() = 0;
};

// What the print overview gets: a copy of the document of its own, the
// glyphs to print and the document's file path.
struct TPrintOverviewRequest {
  std::shared_ptr<TFontContainer> Font;
  // Master index of the layer shown, -1 for the default master.
  int32_t MasterIndex = -1;
  // The location shown when it is no master: the cells are interpolated there.
  std::optional<TVarTuple> Location;
  std::vector<int32_t> Selection;
  QString FileName;
  TPrintOverviewOptions Options;
};

class IFontManagerPrinting {
 public:
  virtual ~IFontManagerPrinting() = default;
  // The print font dialog, modal: false when cancelled, else aWhat is the
  // "Print what" row (0 glyphs, 1 properties).
  virtual bool ShowPrintFont(bool aAllowSelection, int& aWhat, TPrintOverviewOptions& aOptions) = 0;
  // The print glyph dialog, modal; false when cancelled.
  virtual bool ShowPrintGlyph(TPrintGlyphOptions& aOptions) = 0;
  // The overview on its worker under the modal progress window; answers why
  // the job failed, empty when it printed or was cancelled.
  virtual QString PrintOverview(TPrintOverviewRequest aRequest) = 0;
  // A job on the chosen printer; null when there is none.
  virtual std::unique_ptr<IPrintJob> NewPrintJob() = 0;
};

// One line of the property sheet: the label padded with blanks to 24
// characters (a longer one stays whole), ": " and the value.
QString PropertyLine(const QString& aLabel, int64_t aValue);
// Every line of the sheet of aFont's default master.
QStringList PropertySheetLines(TFontContainer& aFont);

// Shows the print font dialog and prints what it asks for.
void PrintFont(TTrueTypeFontManager& aManager);
// Shows the print glyph dialog and prints aLayer.
void PrintGlyph(TTrueTypeFontManager& aManager, TBaseGlyphLayer& aLayer);
void PrintGlyphOverview(TTrueTypeFontManager& aManager, const TPrintOverviewOptions& aOptions);
// Both raise "No printer is available." when the job has no printer.
void PrintFontProperties(TTrueTypeFontManager& aManager, IPrintJob& aJob);
// The glyph page at 600 dots per inch; the job is ended however it ends.
void PrintGlyphLayer(TTrueTypeFontManager& aManager, TBaseGlyphLayer& aLayer, const TPrintGlyphOptions& aOptions,
                     IPrintJob& aJob);

}  // namespace qm
