#pragma once
// The situations a user meets in the main window, arranged for the tests of
// its command states and of what its commands do: no font; the overview with
// none, one or two glyphs selected; a glyph window in contour mode with none,
// one, two or every contour selected, in point mode with none, one or two
// points, typing with the text tool, drawing a contour with the pen, drawing
// free hand, on an empty glyph, away from a master, in COLR colour mode, and
// on the first and the last glyph of the overview's order. Each is arranged
// from the same start: the font as it was opened (its undo steps taken back),
// its glyph windows closed, the focus where the user works.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "app/apptest.h"
#include "app/mainform.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.tuples.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/ravl.recentfiles.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "overview/categories/categories.resultset.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

namespace qmtest {

enum class TSituation {
  NoFont,
  Overview0,
  Overview1,
  Overview2,
  Contour0,
  Contour1,
  Contour2,
  ContourAll,
  Point0,
  Point1,
  Point2,
  TextTool,
  PenContour,
  FreeDraw,
  EmptyGlyph,
  NonMaster,
  ColorCOLR,
  FirstGlyph,
  LastGlyph,
};

inline const char* SituationName(TSituation aSituation) {
  static const char* const kNames[] = {"NoFont",   "Overview0", "Overview1", "Overview2",  "Contour0",
                                       "Contour1", "Contour2",  "ContourAll", "Point0",    "Point1",
                                       "Point2",   "TextTool",  "PenContour", "FreeDraw",  "EmptyGlyph",
                                       "NonMaster", "ColorCOLR", "FirstGlyph", "LastGlyph"};
  return kNames[static_cast<int>(aSituation)];
}

inline std::ostream& operator<<(std::ostream& aStream, TSituation aSituation) {
  return aStream << SituationName(aSituation);
}

inline const TSituation kAllSituations[] = {
    TSituation::NoFont,     TSituation::Overview0,  TSituation::Overview1, TSituation::Overview2,
    TSituation::Contour0,   TSituation::Contour1,   TSituation::Contour2,  TSituation::ContourAll,
    TSituation::Point0,     TSituation::Point1,     TSituation::Point2,    TSituation::TextTool,
    TSituation::PenContour, TSituation::FreeDraw,   TSituation::EmptyGlyph, TSituation::NonMaster,
    TSituation::ColorCOLR,  TSituation::FirstGlyph, TSituation::LastGlyph};

// The glyph a glyph window is opened on (empty: the overview, or no font).
inline const char* SituationGlyph(TSituation aSituation) {
  switch (aSituation) {
    case TSituation::NoFont:
    case TSituation::Overview0:
    case TSituation::Overview1:
    case TSituation::Overview2:
    case TSituation::FirstGlyph:
    case TSituation::LastGlyph: return "";
    case TSituation::EmptyGlyph: return "space";
    case TSituation::NonMaster: return "square";
    case TSituation::ColorCOLR: return "A";
    default: return "percent";
  }
}

class TSituationWindow : public ::testing::Test {
 public:
  void SetUp() override {
    Saved = std::make_unique<TSavedAppSettings>();
    qm::AppSettings().FactoryDefaults = true;
    qm::AppSettings().OnStartupOpenFonts = false;
    qm::AppSettings().OnStartupShowWelcome = false;
    qm::AppSettings().FilesFromLastTime2.clear();
    qm::AppSettings().Recents().Clear();
    // What the paste commands decide from: nothing, unless a test puts it there.
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    qm::AppSettings().Recents().Clear();
    Saved.reset();
  }

  // The font a situation needs (empty: none); aSkip says why it is missing.
  QString FontFor(TSituation aSituation, QString& aSkip) {
    switch (aSituation) {
      case TSituation::NoFont: return {};
      case TSituation::NonMaster: return MadeFont(QStringLiteral("make_two_master_font.py"),
                                                  {QStringLiteral("two_masters.ttf")}, aSkip);
      case TSituation::ColorCOLR: return MadeFont(QStringLiteral("make_color_fonts.py"),
                                                  {QStringLiteral("colr.ttf"), QStringLiteral("svg.ttf")}, aSkip);
      default:
        if (!QFileInfo::exists(kDejaVu)) aSkip = QStringLiteral("fonts-dejavu-core is not installed");
        return aSkip.isEmpty() ? kDejaVu : QString();
    }
  }

  void MakeForm() {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form = std::make_unique<qm::TMainFormQuillmark>(QStringList{});
    Form->fTerminate = [] {};
    Form->resize(1200, 850);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Open.clear();
  }

  // The window in the situation; false (with aSkip) when its font cannot be made.
  bool Arrange(TSituation aSituation, QString& aSkip) {
    const QString font = FontFor(aSituation, aSkip);
    if (!aSkip.isEmpty()) return false;
    if (!Form || !Form->isVisible()) MakeForm();
    if (!Form) return false;
    // A command before may have closed the font or opened another.
    const bool intact = font == Open && (font.isEmpty() ? Form->FontPanelCount() == 0
                                                        : Form->FontPanelCount() == 1 &&
                                                              Form->OpenFontPanel(font, -1) != nullptr);
    if (!intact) {
      Form->CloseAllFontPanels(false, true);
      Open.clear();
      if (!font.isEmpty()) {
        if (!Form->OpenFontFile(font, -1)) {
          aSkip = QStringLiteral("%1 did not open").arg(font);
          return false;
        }
        Open = font;
      }
    }
    Situation = aSituation;
    Window = nullptr;
    if (!font.isEmpty()) {
      qm::TTrueTypeFontManager& m = Manager();
      while (m.UndoRedoRepeat().UndoCount() > 0) m.PerformUndo();
      // No step of the command before to redo, and the font as saved.
      m.UndoRedoRepeat().Clear();
      Frame().MarkSaved();
      qm::TFrameFont& frame = Frame();
      frame.CloseAllGlyphWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
      QApplication::processEvents();
      frame.Grid().ClearSelection();
      QWidget* work = &frame.Grid();
      switch (aSituation) {
        case TSituation::Overview1: Select({"a"}); break;
        case TSituation::Overview2: Select({"a", "b"}); break;
        case TSituation::FirstGlyph: OpenWindow(frame.Grid().Item(0)->RowData()->GlyphContainer()); break;
        case TSituation::LastGlyph:
          OpenWindow(frame.Grid().Item(frame.Grid().ItemCount() - 1)->RowData()->GlyphContainer());
          break;
        case TSituation::Overview0: break;
        default: OpenWindow(Glyph(SituationGlyph(aSituation))); break;
      }
      if (Window != nullptr) {
        ArrangeWindow(aSituation);
        work = &Window->PaintBox();
      }
      Form->activateWindow();
      if (!QTest::qWaitForWindowActive(Form.get())) {
        aSkip = QStringLiteral("the window did not come back active");
        return false;
      }
      work->setFocus(Qt::OtherFocusReason);
    }
    Form->statusBar()->clearMessage();
    Form->UpdateMenuAndToolWindows({qm::TModelChange::mcAny});
    QApplication::processEvents();
    return true;
  }

  qm::TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  qm::TFrameFont& Frame() const { return Form->ActiveFontPanel()->Frame(); }
  qm::TControllerGlyph& Controller() const { return Window->ControllerGlyph(); }
  qm::TBaseGlyphLayer& Layer() const { return *Window->ControllerGlyph().ActiveLayer(); }
  qm::TGlyphContainer* Glyph(const char* aName) const {
    qm::TGlyphContainer* glyph = nullptr;
    Manager().FontContainer().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  int Undos() const { return Form->ActiveFontPanel() != nullptr ? Manager().UndoRedoRepeat().UndoCount() : 0; }

  std::unique_ptr<TSavedAppSettings> Saved;
  std::unique_ptr<qm::TMainFormQuillmark> Form;
  TSituation Situation = TSituation::NoFont;
  // Null once a command closed it.
  QPointer<qm::TFrameGlyph> Window;
  QString Open;

 private:
  QString MadeFont(const QString& aScript, const QStringList& aNames, QString& aSkip) {
    QStringList paths;
    for (const QString& name : aNames) paths << TestOutputPath(name);
    if (!QFileInfo::exists(paths.first())) RunFixtureScript(aScript, paths, aSkip);
    if (aSkip.isEmpty() && !QFileInfo::exists(paths.first())) aSkip = aScript + QStringLiteral(" made no font");
    return aSkip.isEmpty() ? paths.first() : QString();
  }
  void Select(std::initializer_list<const char*> aNames) {
    qm::TSelectedGlyphList& list = Manager().SelectedGlyphList();
    list.Clear();
    for (const char* name : aNames) list.SetSelected(Glyph(name)->GlyphIndex(), true);
    Frame().ShowManagerSelection();
  }
  void OpenWindow(qm::TGlyphContainer* aGlyph) {
    ASSERT_NE(aGlyph, nullptr);
    qm::IGlyphEditWindow* opened = Frame().OpenGlyphEditWindow(aGlyph, Form->ActiveFontPanel(), 0);
    ASSERT_NE(opened, nullptr);
    auto& panel = dynamic_cast<qm::TDockPanelGlyph&>(*opened->Panel());
    Form->Tabs().setCurrentWidget(&panel);
    QApplication::processEvents();
    Window = &panel.FrameGlyph();
    Window->ControllerGlyph().DeselectSelection();
  }
  void ArrangeWindow(TSituation aSituation) {
    using S = TSituation;
    qm::TControllerGlyph& c = Controller();
    const bool points = aSituation == S::Point0 || aSituation == S::Point1 || aSituation == S::Point2;
    c.SetSelectionMode(points ? qm::TElementSelectionMode::smPoint : qm::TElementSelectionMode::smElement);
    switch (aSituation) {
      case S::Contour1: Layer().Selection().AddElementSelection(0); break;
      case S::Contour2:
        Layer().Selection().AddElementSelection(0);
        Layer().Selection().AddElementSelection(1);
        break;
      case S::ContourAll: c.SelectAll(); break;
      case S::Point1: Layer().Selection().AddPointSelection(0, 0); break;
      case S::Point2:
        Layer().Selection().AddPointSelection(0, 0);
        Layer().Selection().AddPointSelection(0, 1);
        break;
      case S::TextTool:
        Form->UpdateMenuItems();
        Form->Action(QStringLiteral("acDrawingTextTool"))->trigger();
        ASSERT_EQ(c.GlyphMode(), qm::TGlyphMode::GM_TextToolStarted);
        break;
      case S::PenContour: c.NewUserDefinedContour(); break;
      case S::FreeDraw: c.NewFreeDraw(); break;
      case S::NonMaster: Window->UpdateTupleEx(qm::TVarTuple{0.5}); break;
      case S::ColorCOLR:
        c.SetSelectionMode(qm::TElementSelectionMode::smColorCOLR);
        // The bottom colour layer.
        Layer().Selection().AddColorGlyphSelection(0);
        break;
      default: break;
    }
  }
};

}  // namespace qmtest
