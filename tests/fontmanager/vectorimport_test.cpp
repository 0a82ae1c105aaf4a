// Vector data and pictures from the clipboard into the active layer: which
// source wins, the messages of what cannot be read, and the tracing
// parameters of pasted pictures and free drawings.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.vectorimport.h"
#include "formats/artwork/artworkreaders.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/utils.clipboardformats.h"
#include "glyphtools/tracing/bitmaptracer.h"
#include "glyphtools/tracing/bitmaptracing.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

// One closed path with four corners, used both as clipboard data and as the content of an image
// file.
const QByteArray kSquareSvg(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><path d=\"M 0 0 L 100 0 L 100 100 L 0 100 "
    "Z\"/></svg>");

// Puts drawing operators between a header with a bounding box and a trailer. The box matters: the
// case without one further down is refused as unsupported data.
QByteArray Eps(const char* aDrawing) {
  return QByteArray("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n%%EndSetup\n") + aDrawing + "\n%%Trailer\n";
}

// Encodes an 8 x 8 black picture in memory, so the tests need no picture file.
QByteArray Png() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::black);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The tracer of the tests: notes the settings and traces a triangle.
struct TNotedTrace {
  // The importing code creates and owns the tracer, so a test has no instance to ask. Static
  // fields outlive it and hold the settings of the latest run.
  static inline TBitmapTraceSettings Settings;
  static inline int Runs = 0;
};
class TTestTracer : public TBitmapToContours {
 protected:
  void ExecuteWork() override {
    // The unqualified Settings is the tracer's own field; it is copied before the tracer is gone.
    TNotedTrace::Settings = Settings;
    ++TNotedTrace::Runs;
    // Three points mark the result as coming from this tracer: the installed one yields four for
    // the same picture.
    TContour& contour = Contours.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
    contour.AddNewPoint(0, 0, true);
    contour.AddNewPoint(100, 0, true);
    contour.AddNewPoint(50, 100, true);
  }
};

// The UI service that also notes where file dialogs start.
struct TFolderUI : qmtest::TRecordingUIService {
  QStringList Folders;
  bool ChooseFile(const TFileChoice& aChoice, QString& aFileName) override {
    // The folder is noted before the answer is fetched, so a cancelled dialog counts too.
    Folders << aChoice.InitialFolder;
    return TRecordingUIService::ChooseFile(aChoice, aFileName);
  }
};

// Replaces the global tracer factory with the noting one for the length of a test and selects the
// glyph "x", which receives the imports. Elements and LastPoints read its default master, so a
// test sees both that something arrived and which source it came from.
struct VectorImport : ::testing::Test {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    // The whole struct is copied before the factory is replaced; TearDown writes it back, and one
    // test does so earlier to get the installed tracer.
    Saved = BitmapTracing();
    BitmapTracing().MakeBitmapToContours = [] { return std::make_unique<TTestTracer>(); };
    // The counter is static and would otherwise carry runs over from an earlier test.
    TNotedTrace::Runs = 0;
    Glyph = H.Glyph(QStringLiteral("x"));
    H.Select({Glyph->GlyphIndex()});
  }
  void TearDown() override { BitmapTracing() = Saved; }
  int Elements() { return Glyph->Layers().DefaultMaster()->Outline().Elements().Count(); }
  // The points of the last element.
  int LastPoints() {
    TOutlineElements& elements = Glyph->Layers().DefaultMaster()->Outline().Elements();
    TOutlinePath* path = nullptr;
    // An element that is not a path gives -1, which no contour can have as its number of points.
    return elements.ElementAsPath(elements.Count() - 1, path) ? path->Contour().Count() : -1;
  }
  QStringList Messages() { return H.UI.Requests(QStringLiteral("message")); }
  TActionHarness H;
  TGlyphContainer* Glyph = nullptr;
  TBitmapTracing Saved;
};

TEST_F(VectorImport, VectorDataWinsOverPictures) {
  H.UI.Clipboard[kClipboardSVG] = kSquareSvg;
  H.UI.Clipboard[QStringLiteral("image/png")] = Png();
  const int before = Elements();
  TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
  // One new element for two clipboard formats: the picture is not added beside the vector data.
  EXPECT_EQ(Elements(), before + 1);
  EXPECT_EQ(TNotedTrace::Runs, 0);
  EXPECT_EQ(H.UI.Requests(QStringLiteral("progress")), QStringList());
  // Only the end of the step's name is compared, so any text in front of it is left open.
  EXPECT_TRUE(H.Manager.UndoRedoRepeat().LastUndoGroup().UndoRedoRepeatName().endsWith(QStringLiteral("Import Vector Data")));
}

TEST_F(VectorImport, IllustratorDataWinsOverPlainPostScript) {
  H.UI.Clipboard[QStringLiteral("Encapsulated PostScript")] = Eps("0 0 m 100 0 l 50 100 l f");
  // The two drawings differ in their number of points, three in the plain data and four here, so
  // the count below tells which one was read.
  H.UI.Clipboard[QStringLiteral("com.adobe.illustrator.aicb")] = Eps("0 0 m 100 0 l 100 100 l 0 100 l f");
  const int before = Elements();
  TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
  ASSERT_EQ(Elements(), before + 1);
  EXPECT_EQ(LastPoints(), 4);
}

TEST_F(VectorImport, WhatCannotBeReadGivesOneMessage) {
  struct TCase {
    const char* Name;
    QString Format;
    QByteArray Data;
    const char* Message;
  };
  const TCase cases[] = {
      {"empty PDF", QStringLiteral("application/pdf"), QByteArray(), "The clipboard does not contain supported vector data."},
      // The reader's words follow the general line.
      {"PDF without a box", QStringLiteral("application/pdf"), QByteArray("%PDF-1.4\nnot a pdf"),
       "Vector data format is either not valid or contains unsupported features.\n"
       "The PDF cannot be read: artwork: unable to find trailer dictionary while recovering damaged file"},
      {"EPS without a box", QStringLiteral("Encapsulated PostScript"), QByteArray("%!PS-Adobe-3.0\n0 0 m\n"),
       "The clipboard does not contain supported vector data."},
      {"SVG without paths", kClipboardSVG, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
       "No contours found in the vector data."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Data left from the previous case could be picked up in place of this one.
    H.UI.Clipboard.clear();
    H.UI.Clipboard[c.Format] = c.Data;
    H.UI.Log.clear();
    const QByteArray before = H.FontBytes();
    TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
    // Comparing the whole list proves that there was exactly one message, not merely that the
    // expected one was among them.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("message: ") + c.Message});
    // A failed import must not leave traces in the font, not even an empty element.
    EXPECT_TRUE(H.FontBytes() == before);
  }
}

TEST_F(VectorImport, PicturesAndFreeDrawingsAreTraced) {
  // These settings are global to the process, which is why the test sets them again at its end.
  TAppSettings& settings = AppSettings();
  settings.ImportImageThreshold = 0x180;
  settings.ImportImageErode = 2;
  settings.ImportImageSmoothFilter = 3;
  settings.ImportImageImportMode = 1;
  H.UI.Clipboard[QStringLiteral("image/png")] = Png();
  TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
  EXPECT_EQ(TNotedTrace::Runs, 1);
  // Only the low byte of the setting reaches the tracer: 0x180 is 384, and 384 - 256 = 128 = 0x80.
  EXPECT_EQ(TNotedTrace::Settings.Threshold, 0x80);
  EXPECT_EQ(TNotedTrace::Settings.Erode, 2);
  EXPECT_EQ(TNotedTrace::Settings.SmoothFilter, 3);
  // Import mode 1 turns on pixel tracing.
  EXPECT_TRUE(TNotedTrace::Settings.PixelTrace);
  EXPECT_EQ(H.UI.Requests(QStringLiteral("progress")), QStringList{QStringLiteral("progress: Generating contours")});
  EXPECT_EQ(LastPoints(), 3);

  QImage drawing(16, 16, QImage::Format_ARGB32);
  drawing.fill(Qt::white);
  const int before = Elements();
  // A free drawing brings its own tracing values. The settings still hold erode 2 and smooth
  // filter 3, yet the tracer must see 0 for both, a threshold of 192 and no pixel tracing; scale
  // and position come from the arguments.
  EXPECT_TRUE(TVectorImportCommands(H.Manager).ImportFromFreeDraw(drawing, 2.5, TPoint{7, 9}, QStringLiteral("Free Draw")));
  EXPECT_EQ(Elements(), before + 1);
  EXPECT_EQ(TNotedTrace::Settings.Threshold, 192);
  EXPECT_EQ(TNotedTrace::Settings.Erode, 0);
  EXPECT_EQ(TNotedTrace::Settings.SmoothFilter, 0);
  EXPECT_FALSE(TNotedTrace::Settings.PixelTrace);
  EXPECT_EQ(TNotedTrace::Settings.Multiplier, 2.5);
  EXPECT_EQ(TNotedTrace::Settings.GlyphPosition.X, 7);
  EXPECT_EQ(TNotedTrace::Settings.GlyphPosition.Y, 9);

  // Without a tracer nothing is added, and a pasted picture says so.
  BitmapTracing().MakeBitmapToContours = nullptr;
  EXPECT_FALSE(TVectorImportCommands(H.Manager).ImportFromFreeDraw(drawing, 1, TPoint{0, 0}, QStringLiteral("Free Draw")));
  H.UI.Log.clear();
  // The picture is still on the clipboard, but with no tracer to take it the import ends in the
  // general message.
  TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("message: The clipboard does not contain supported vector data.")});
  // Later tests in the same process would otherwise trace with the values set above.
  settings.ImportImageThreshold = 192;
  settings.ImportImageErode = 0;
  settings.ImportImageSmoothFilter = 0;
  settings.ImportImageImportMode = 0;
}

TEST_F(VectorImport, TheInstalledTracerTracesAPastedPicture) {
  // Takes back the replacement made in SetUp, so that this test runs the installed tracer.
  BitmapTracing() = Saved;
  TAppSettings& settings = AppSettings();
  // Both import modes must give the same four corners, since a filled square has no curves on
  // which they could differ.
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    settings.ImportImageImportMode = mode;
    H.UI.Clipboard[QStringLiteral("image/png")] = Png();
    const int before = Elements();
    TVectorImportCommands(H.Manager).ImportGlyphOutlineFromClipBoard();
    ASSERT_EQ(Elements(), before + 1);
    // The 8 x 8 black picture at 4 units a pixel, its left bottom at (0, 0).
    TOutlineElements& elements = Glyph->Layers().DefaultMaster()->Outline().Elements();
    TOutlinePath* path = nullptr;
    ASSERT_TRUE(elements.ElementAsPath(elements.Count() - 1, path));
    const TContour& square = path->Contour();
    ASSERT_EQ(square.Count(), 4);
    // The start values lie far outside the picture, so the first point replaces them all.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(square[i]->OnCurve);
      minX = std::min(minX, square[i]->Coordinate.X), maxX = std::max(maxX, square[i]->Coordinate.X);
      minY = std::min(minY, square[i]->Coordinate.Y), maxY = std::max(maxY, square[i]->Coordinate.Y);
    }
    EXPECT_EQ(minX, 0);
    // 8 pixels at 4 units each make 32.
    EXPECT_EQ(maxX, 32);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 32);
  }
  settings.ImportImageImportMode = 0;
  BitmapTracing().LoadImageFileToBitmap = nullptr;
}

// A suite of its own with a plain TEST, because GoogleTest does not allow TEST and TEST_F under
// one suite name. It opens no font: only the folders passed to the dialog are checked.
TEST(VectorImportDialog, StartsInTheFolderOfTheLastImage) {
  TActionHarness h;
  TFolderUI ui;
  h.Manager.SetUIService(&ui);
  const QString folder = qmtest::TestOutputPath(QStringLiteral("images"));
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/square.svg");
  {
    // The inner scope closes the file, so its content is on disk before the import opens it.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kSquareSvg);
  }
  AppSettings().OpenDialogInitialDirImportImage = QStringLiteral("/nowhere");
  // The first dialog gets the file, the second an empty name, as when the user cancels.
  ui.Choices = {file, QString()};
  TVectorImportCommands(h.Manager).ImportImage();
  TVectorImportCommands(h.Manager).ImportImage();
  // The first dialog starts in the stored folder. Choosing the file replaces that setting with the
  // file's folder, without its name, and the second dialog starts there.
  EXPECT_EQ(ui.Folders, (QStringList{QStringLiteral("/nowhere"), QFileInfo(file).absolutePath()}));
}

}  // namespace
