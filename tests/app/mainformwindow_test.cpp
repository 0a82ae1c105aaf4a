// The main window's commands on the active window offscreen: the focus
// commit of the glyph properties and Transform panels, the calculator of the
// position boxes, the view options, the masters menu, zoom and the drawing
// tools, the edit commands that a focused field takes first, drops.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <numbers>

#include "app/mainform.commands.h"
#include "dialogs/addcharactersfrm.h"
#include "dialogs/autometricsfrm.h"
#include "dialogs/fontpropertiesfrm.h"
#include "dialogs/glyphnamefrm.h"
#include "dialogs/insertglyphfrm.h"
#include "dialogs/tagsfrm.h"
#include "dialogs/transformfrm.h"
#include "document/globaldatamodulenon.h"
#include "app/mainform.h"
#include "app/mainformfixture.h"
#include "app/mainform.transform.h"
#include "app/mainform.zoom.h"
#include "app/utils.arithmetic.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "foundation/applicationsettings.h"
#include "panels/frames.anchormanager.h"
#include "foundation/utils.clipboardformats.h"
#include "geometry/contourbuilder.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/basicexpression.h"
#include "outline/outlinemetrics.h"
#include "outline/glyphlayers.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "fontdata/tagsettings.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/activeforminfo.h"
#include "panels/frames.layers.h"
#include "panels/frames.validation.h"
#include "panels/glyphpropertiesframe.h"
#include "platform/widgets/messagedialog.h"
#include "support/documentedit.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

using qmtest::kDejaVu;
using qmtest::kNoto;
using qmtest::WhenModalShown;

using qmtest::TMessages;
using qmtest::WhenModalShown;

// A form with DejaVu Sans open; glyph windows on request.
struct MainCommands : qmtest::TMainFormOnDejaVu {
  // Looked up anew at each call through the active font panel, so the result changes once another
  // font is opened or activated. A test that needs the earlier font afterwards has to keep the
  // reference, and no call is possible while no font panel is active.
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TFontContainer& Font() const { return Manager().FontContainer(); }
  // Counts the undo steps of the active font. Tests compare it before and after an action, since
  // one user action should leave exactly one step or none.
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  // Meant for characters the font maps: the lookup gives -1 for a character without a glyph, and
  // that value would go straight on as an index.
  TGlyphContainer* Glyph(char32_t aCodePoint) const {
    return Font().Items(Font().GlyphIndexByCodepoint(aCodePoint));
  }
  // A glyph window for the character, its contours selected.
  TFrameGlyph& OpenGlyph(char32_t aCodePoint, bool aSelectAll = true) {
    // The contours are selected before the menus and panels are refreshed, because the refresh
    // reads the selection. In the other order the Transform panel and the actions would still show
    // an empty one.
    TFrameGlyph& window = ShowGlyphWindow(Glyph(aCodePoint));
    if (aSelectAll) window.ControllerGlyph().SelectAll();
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    return window;
  }
  // Gives a widget the real keyboard focus. Qt hands focus only to widgets of the active window,
  // so the form is activated first if another window has taken over. The ASSERTs leave just this
  // helper: the calling test is marked failed but runs on.
  void Focus(QWidget* aWidget) {
    if (QApplication::activeWindow() != Form.get()) {
      Form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    aWidget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), aWidget) << aWidget->objectName();
  }
  // Types into a field as the user would (replacing its text).
  void Type(QLineEdit* aField, const QString& aText) {
    // Leaves the edit pending: the text is in the field, but nothing has been committed. The
    // caller decides what happens next, with Enter, Escape, a move of the focus or a command.
    Focus(aField);
    aField->selectAll();
    QTest::keyClicks(aField, aText);
  }
  TGlyphPropertiesFrame& Props() const { return Form->GlyphPropertiesFrame1(); }
  TTransformPanel& Transform() const { return Form->TransformPanel(); }
};

// ---- the position boxes' calculator

TEST(Arithmetic, NumbersSignsAndParenthesesOnly) {
  // Comma and point both serve as the decimal separator, and the typographic minus, times and
  // divide signs count as operators. Equal operators group from the left, 7 - 2 - 1 being 4, and
  // 1-(2-(3-4)) is 1-(2+1) = -2.
  const struct {
    const char* Text;
    double Value;
  } good[] = {{"100*2", 200},       {"1,5+2.5", 4},       {" 7 - 2 - 1 ", 4},  {"2+3*4", 14},
              {"(2+3)*4", 20},      {"-3*-2", 6},         {"--5", 5},          {"+4/8", 0.5},
              {"10/4", 2.5},        {"\u22122\u00D73", -6}, {"9\u00F73", 3},   {".5+5.", 5.5},
              {"((((1))))", 1},     {"1-(2-(3-4))", -2}};
  for (const auto& g : good) {
    const TArithmeticResult r = EvaluateArithmetic(QString::fromUtf8(g.Text));
    EXPECT_TRUE(r.Ok) << g.Text << ": " << r.Error;
    EXPECT_DOUBLE_EQ(r.Value, g.Value) << g.Text;
  }
  // Position is the index of the character where reading fails. For "1.2.3" it is 3, the second
  // point; for "2/0" it is 1, the division sign; for a text that ends too early, such as "(1+2",
  // it is 4, the length of the text.
  const struct {
    const char* Text;
    int Position;
  } bad[] = {{"system(1)", 0}, {"", 0},     {"2/0", 1},   {"(1+2", 4}, {"1.2.3", 3},
             {"1+", 2},        {"3 4", 2},  {"1e5", 1},   {"2**3", 2}, {")", 0}};
  for (const auto& b : bad) {
    const TArithmeticResult r = EvaluateArithmetic(QString::fromUtf8(b.Text));
    EXPECT_FALSE(r.Ok) << b.Text << " gave " << r.Value;
    EXPECT_EQ(r.Position, b.Position) << b.Text << ": " << r.Error;
    EXPECT_FALSE(r.Error.isEmpty()) << b.Text;
  }
  // Deep nesting is refused, not a stack overflow.
  EXPECT_FALSE(EvaluateArithmetic(QString(100000, QLatin1Char('(')) + QStringLiteral("1")).Ok);
  // A run of signs is legal when short, as "--5" above shows, so its depth needs a case of its own
  // beside the parentheses.
  EXPECT_FALSE(EvaluateArithmetic(QString(100000, QLatin1Char('-')) + QStringLiteral("1")).Ok);
}

// ---- the Transform panel against a recording target

struct TRecordingTarget : ITransformTarget {
  // Set by the test and handed back whatever point is asked for. The recorded calls do not change
  // it, so an applied box leaves the next measurement as it was.
  TSelectionMetrics Metrics;
  // Starts at a value no button stands for, which tells a panel that asked for the centre from one
  // that never asked.
  TWorkingPoint AskedPoint = TWorkingPoint::wpNone;
  QStringList Calls;
  TSelectionMetrics CalcSelectionMetrics(TWorkingPoint aPoint) override {
    AskedPoint = aPoint;
    return Metrics;
  }
  // The panel passes both coordinates even when one box was edited. The record therefore also
  // shows that the other axis kept its value.
  void ApplyPosition(const TSelectionMetrics&, double aX, double aY) override {
    Calls << QStringLiteral("position %1 %2").arg(aX).arg(aY);
  }
  void ApplyScale(const TSelectionMetrics&, double aX, double aY) override {
    Calls << QStringLiteral("scale %1 %2").arg(aX).arg(aY);
  }
  void ApplyRotation(const TSelectionMetrics&, double aRadians) override {
    // Turned back into degrees and rounded to three decimals, so that 30 typed in the box reads
    // "rotate 30" after its way through radians and not some neighbouring fraction.
    Calls << QStringLiteral("rotate %1").arg(std::nearbyint(aRadians * 180 / std::numbers::pi * 1000) / 1000);
  }
  void ApplySkew(const TSelectionMetrics&, double aRadians) override {
    Calls << QStringLiteral("skew %1").arg(std::nearbyint(aRadians * 180 / std::numbers::pi * 1000) / 1000);
  }
};

TEST(TransformPanel, BoxesApplyTheirDifferenceAndAPositionIsCalculated) {
  TMessages messages;
  TRecordingTarget target;
  target.Metrics.Valid = true;
  target.Metrics.WorkingPoint = {10, 20};
  target.Metrics.Width = 100;
  target.Metrics.Height = 50;
  // The panel works in degrees while the metrics hold radians, hence the conversion of 10 degrees
  // here.
  target.Metrics.SkewX = 10 * std::numbers::pi / 180;
  TTransformPanel panel;
  panel.UpdateTransformPanel(&target);
  EXPECT_EQ(target.AskedPoint, TWorkingPoint::wpCenter) << "no button checked but the middle";
  EXPECT_EQ(panel.edTransformPosX->text(), QStringLiteral("10"));
  EXPECT_EQ(panel.edTransformSizeH->text(), QStringLiteral("100"));
  EXPECT_EQ(panel.edTransformScaleV->text(), QStringLiteral("100 %"));
  EXPECT_EQ(panel.edTransformSkewH->text(), QStringLiteral("10 \u00B0")) << "a stored skew shows in degrees";
  // Each box applies a difference from what was measured. Width 200 over a measured 100 is the
  // scale 2, "50,5" percent is 0.505, and skew 15 against the stored 10 is a skew by 5. A value
  // equal to the measured one applies nothing.
  const struct {
    QLineEdit* Box;
    const char* Text;
    const char* Call;  // empty: nothing applied
  } cases[] = {
      {panel.edTransformPosX, "100*2", "position 200 20"},
      {panel.edTransformPosY, "(5+5)/2", "position 10 5"},
      {panel.edTransformPosX, "10", ""},
      {panel.edTransformPosX, "", ""},
      {panel.edTransformSizeH, "200", "scale 2 1"},
      {panel.edTransformSizeV, "50", ""},
      {panel.edTransformScaleH, "150 %", "scale 1.5 1"},
      {panel.edTransformScaleV, "50,5", "scale 1 0.505"},
      {panel.edTransformRotate, "30", "rotate 30"},
      {panel.edTransformRotate, "0 \u00B0", ""},
      {panel.edTransformSkewH, "10", ""},
      {panel.edTransformSkewH, "15", "skew 5"},
  };
  for (const auto& c : cases) {
    // Refilled before every case: the box of the previous case still holds its typed text, and the
    // target's metrics are the same as at the start.
    panel.UpdateTransformPanel(&target);
    target.Calls.clear();
    c.Box->setText(QString::fromUtf8(c.Text));
    const bool applied = panel.ApplyBox(c.Box, target);
    // An empty Call stands for "nothing applied", so ApplyBox has to return false exactly for
    // those rows.
    EXPECT_EQ(applied, *c.Call != 0) << c.Text;
    EXPECT_EQ(target.Calls.join(QLatin1Char(';')), QString::fromLatin1(c.Call)) << c.Box->objectName() << " " << c.Text;
  }
  // Unchanged values and an emptied position box are passed over in silence; they are not errors.
  EXPECT_TRUE(messages.Seen.isEmpty());
  // Texts that are no value: the message, the shown value again, nothing applied.
  const struct {
    // "1+1" is refused by the rotation box although a position box would calculate it: arithmetic
    // belongs to the positions, the other boxes take a plain number.
    QLineEdit* Box;
    const char* Text;
    const char* Shown;
  } refused[] = {{panel.edTransformPosX, "system(1)", "10"}, {panel.edTransformPosY, "2/0", "20"},
                 {panel.edTransformSizeH, "wide", "100"}, {panel.edTransformRotate, "1+1", "0 \u00B0"}};
  for (const auto& r : refused) {
    panel.UpdateTransformPanel(&target);
    target.Calls.clear();
    messages.Seen.clear();
    r.Box->setText(QString::fromUtf8(r.Text));
    EXPECT_FALSE(panel.ApplyBox(r.Box, target)) << r.Text;
    EXPECT_TRUE(target.Calls.isEmpty()) << r.Text;
    // Has to stop the test on failure, because the next line reads the first message.
    ASSERT_EQ(messages.Seen.size(), 1) << r.Text;
    EXPECT_TRUE(messages.Seen[0].contains(QString::fromUtf8(r.Text))) << messages.Seen[0];
    EXPECT_EQ(r.Box->text(), QString::fromUtf8(r.Shown)) << r.Text;
  }
}

// The names are turned over vertically on purpose: a Top button gives a Bottom point and the
// reverse, while left, right and middle keep their side. A change to this table has to keep that
// pairing.
TEST(TransformPanel, ButtonsChooseTheWorkingPointAndTheLockCouplesScales) {
  TRecordingTarget target;
  target.Metrics.Valid = true;
  target.Metrics.Width = 80;
  target.Metrics.Height = 40;
  TTransformPanel panel;
  panel.UpdateTransformPanel(&target);
  const std::pair<const char*, TWorkingPoint> buttons[] = {
      {"rbPositionLeftTop", TWorkingPoint::wpLeftBottom}, {"rbPositionTop", TWorkingPoint::wpBottom},
      {"rbPositionRightTop", TWorkingPoint::wpRightBottom}, {"rbPositionRight", TWorkingPoint::wpRight},
      {"rbPositionRightBottom", TWorkingPoint::wpRightTop}, {"rbPositionBottom", TWorkingPoint::wpTop},
      {"rbPositionLeftBottom", TWorkingPoint::wpLeftTop},   {"rbPositionLeft", TWorkingPoint::wpLeft},
      {"rbPositionMiddle", TWorkingPoint::wpCenter}};
  int refills = 0;
  // Refilling from the handler is what makes the panel measure again at the new point, and so what
  // updates AskedPoint. Without it the buttons would change GetWorkingPoint alone.
  panel.OnWorkingPointChanged = [&] {
    ++refills;
    panel.UpdateTransformPanel(&target);
  };
  for (const auto& [name, point] : buttons) {
    auto* button = panel.findChild<QRadioButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
    EXPECT_EQ(panel.GetWorkingPoint(), point) << name;
    EXPECT_EQ(target.AskedPoint, point) << name;
  }
  // One call per click, with none for the button that loses its check. The middle button is the
  // one chosen at the start, so it is clicked last, when its click is a real change.
  EXPECT_EQ(refills, 9);
  // The lock: typing one scale sets the other in proportion; sizes likewise.
  panel.cbTransformLockAspectRatio->setChecked(true);
  panel.show();
  // Ctrl+A marks the old "100 %", so the typed digits replace it. The keys are sent as a user
  // would type them because the coupling happens during typing, before any commit.
  QTest::keyClick(panel.edTransformScaleH, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(panel.edTransformScaleH, QStringLiteral("200"));
  EXPECT_EQ(panel.edTransformScaleV->text(), QStringLiteral("200 %"));
  panel.edTransformSizeH->clear();
  QTest::keyClicks(panel.edTransformSizeH, QStringLiteral("40"));
  // The measured selection is 80 by 40, so a width of 40 gives a height of 40 * 40 / 80 = 20.
  EXPECT_EQ(panel.edTransformSizeV->text(), QStringLiteral("20"));
  panel.cbTransformLockAspectRatio->setChecked(false);
  panel.edTransformSizeV->clear();
  QTest::keyClicks(panel.edTransformSizeV, QStringLiteral("10"));
  EXPECT_EQ(panel.edTransformSizeH->text(), QStringLiteral("40")) << "unlocked: no coupling";
  // A single point: only the position boxes; no selection: nothing.
  target.Metrics.Width = target.Metrics.Height = 0.2;
  // Extents of 0.2 by 0.2 already count as a point. There is nothing to scale, turn or skew, and
  // no corner to choose, but the position can still be set.
  panel.UpdateTransformPanel(&target);
  EXPECT_TRUE(panel.edTransformPosX->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{panel.edTransformSizeH, panel.edTransformScaleV, panel.edTransformRotate,
                                                    panel.edTransformSkewH, panel.pnlPositionCorners,
                                                    panel.cbTransformLockAspectRatio})
    EXPECT_FALSE(w->isEnabled()) << w->objectName();
  EXPECT_EQ(panel.edTransformSizeH->text(), QString());
  // A null target is how the panel is told that there is no selection: the position boxes are
  // disabled as well and their texts cleared.
  panel.UpdateTransformPanel(nullptr);
  EXPECT_FALSE(panel.edTransformPosX->isEnabled());
  EXPECT_EQ(panel.edTransformPosX->text(), QString());
}

// ---- the focus commit

TEST_F(MainCommands, EnterCommitsOnceEscapeRestoresAndUnchangedFieldsAddNoStep) {
  // The steps below build on one another: the expected undo counts and widths are those left by
  // the step before, so a step cannot be moved or dropped alone.
  TFrameGlyph& window = OpenGlyph(U'A');
  TGlyphContainer* a = Glyph(U'A');
  TGlyphLayerNew* layer = a->Layers().DefaultMaster();
  const double width = layer->Metrics().ValueAW();
  ASSERT_EQ(Props().Glyph(), a);
  EXPECT_EQ(Props().edName->text(), QStringLiteral("A"));
  EXPECT_EQ(Props().edAW->text(), QString::number(width));
  // Tabbing through every field commits each, and nothing changes.
  const int before = Undos();
  // Only the fields that are visible can take the focus. The hidden ones, such as the vertical
  // metrics of a font without them, are passed over.
  for (QWidget* field : std::initializer_list<QWidget*>{Props().edName, Props().edCodePoints, Props().cbGlyphType,
                                                        Props().seLigaCompCount, Props().edLSB, Props().edRSB,
                                                        Props().edAW, Props().edTSB, Props().edBSB, Props().edAH,
                                                        Props().cbTagGlyph, Props().cbTagLayer, Props().mmGlyphNote})
    if (field->isVisible()) Focus(field);
  // Takes the focus out of the last field too, so that its commit is also covered by the count
  // below.
  Focus(&window.PaintBox());
  EXPECT_EQ(Undos(), before) << Manager().UndoRedoRepeat().GetCurrentUndoName();
  // Enter commits once; the focus leaving afterwards sends the same value, which is no step.
  Type(Props().edAW, QStringLiteral("700"));
  QTest::keyClick(Props().edAW, Qt::Key_Return);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), 700);
  // Leaving the field sends 700 a second time. It equals the stored width, so the count stays at
  // one step.
  Focus(Props().edName);
  EXPECT_EQ(Undos(), before + 1);
  // Escape: the stored value shows again and nothing is sent.
  Type(Props().edAW, QStringLiteral("900"));
  QTest::keyClick(Props().edAW, Qt::Key_Escape);
  // Lets anything that Escape may have queued run before the field is read.
  QApplication::processEvents();
  EXPECT_EQ(Props().edAW->text(), QStringLiteral("700"));
  Focus(Props().edName);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), 700);
  // A change of the document while the field has the focus drops the edit.
  Type(Props().edAW, QStringLiteral("650"));
  // Takes back the step to 700 while 650 is still pending in the field. The width returns to its
  // first value, and the field has to give up its text, or the move of the focus below would write
  // 650 over the undone state.
  Manager().PerformUndo();
  ASSERT_DOUBLE_EQ(layer->Metrics().ValueAW(), width);
  Focus(Props().edName);
  EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), width) << "the typed value came after an undo";
  // The undone step is gone from the count and the dropped edit has not replaced it.
  EXPECT_EQ(Undos(), before);
  // A rename through the name field.
  Type(Props().edName, QStringLiteral("A.alt"));
  // Any move of the focus commits, not just one to the canvas: here it goes to the neighbouring
  // field.
  Focus(Props().edCodePoints);
  EXPECT_EQ(a->Name(), QStringLiteral("A.alt"));
  EXPECT_EQ(Undos(), before + 1);
  // A command under the busy bracket commits the field first; nothing commits while it runs.
  Type(Props().edAW, QStringLiteral("720"));
  {
    // Opening the bracket commits the pending 720 at once, before the focus has moved. A command
    // run inside it thus works on what the user sees in the field.
    TBusyBracket busy(*Form);
    EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), 720);
    // Typed and left while the bracket is open: the focus change, which commits at other times,
    // must not alter the font under a running command.
    Type(Props().edAW, QStringLiteral("730"));
    Focus(Props().edName);
    EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), 720);
  }
  // Two steps on top of the first count, the rename and the width 720. The value 730 left none,
  // not even when the bracket closed.
  EXPECT_EQ(Undos(), before + 2);
}

// Closing the main window first commits the field being edited: the font
// then holds the typed value and asks to be saved.
TEST_F(MainCommands, ClosingTheWindowCommitsTheFieldBeingEditedFirst) {
  TMessages messages;
  OpenGlyph(U'A');
  TGlyphContainer* a = Glyph(U'A');
  Type(Props().edName, QStringLiteral("A.typed"));
  // The answer is set up before close(), which asks its question and waits for the reply inside
  // the call.
  messages.Answers = {TModalResult::mrCancel};
  // False because the save prompt was cancelled. The prompt itself depends on the rename: only the
  // commit gives the font something to save.
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(a->Name(), QStringLiteral("A.typed"));
  EXPECT_EQ(messages.Seen.size(), 1) << "the renamed font asks to be saved";
  EXPECT_EQ(Form->FontPanelCount(), 1) << "cancelled: the font stays open";
}

// The font tools that open a dialog run inside the busy bracket: the value
// being typed into a panel is in the font when the dialog opens.
TEST_F(MainCommands, FontToolsCommitTheFieldBeingEditedBeforeTheirDialog) {
  OpenGlyph(U'A');
  TGlyphLayerNew* layer = Glyph(U'A')->Layers().DefaultMaster();
  // Goes up by one for each command, so the second round types a value the font does not yet hold
  // and cannot pass on the first round's commit.
  int width = 710;
  for (const char* command : {"acToolsAutoMetrics", "acGlyphInsertComponent"}) {
    SCOPED_TRACE(command);
    Type(Props().edAW, QString::number(width));
    // Stays at -1 if no dialog opens, which fails the comparison below.
    double seen = -1;
    // Set up before the command, since trigger() does not return until the dialog is closed. The
    // width is read inside the callback because a reading after trigger() could not tell a commit
    // before the dialog from one after it.
    WhenModalShown([&seen, layer](QWidget* aModal) {
      seen = layer->Metrics().ValueAW();
      if (auto* dialog = qobject_cast<QDialog*>(aModal))
        dialog->reject();
      else
        aModal->close();
    });
    // Refreshes the enabled states first: triggering a disabled action does nothing, and the test
    // would then report a missing dialog.
    Form->UpdateMenuItems();
    ASSERT_TRUE(Form->Action(QString::fromLatin1(command))->isEnabled());
    Form->Action(QString::fromLatin1(command))->trigger();
    EXPECT_DOUBLE_EQ(seen, width);
    ++width;
  }
}

// The glyph transformer started from a glyph window works on that glyph,
// not on what the overview has selected.
TEST_F(MainCommands, TheGlyphTransformerOfAGlyphWindowTakesItsGlyph) {
  TSelectedGlyphList& selected = Manager().SelectedGlyphList();
  // Leaves B and C selected as a decoy. If the transformer took the overview's selection, it would
  // count two glyphs instead of one.
  selected.Clear();
  selected.SetSelected(Glyph(U'B')->GlyphIndex(), true);
  selected.SetSelected(Glyph(U'C')->GlyphIndex(), true);
  OpenGlyph(U'A');
  // Both stay at -1 unless the transformer was really shown.
  int count = -1, range = -1;
  WhenModalShown([&count, &range](QWidget* aModal) {
    if (auto* transformer = dynamic_cast<TTransformForm*>(aModal)) {
      count = transformer->SelectedGlyphListCount;
      range = transformer->cbRangeGlyphs->currentIndex();
    }
    aModal->close();
  });
  Form->Action(QStringLiteral("acToolsGlyphTransformer"))->trigger();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(range, 1) << "the selected glyphs: the window's one";
  // The manager's own list was replaced, not just the count shown in the dialog: B and C are out
  // of it and A is in.
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected.GetItems(0), Glyph(U'A')->GlyphIndex());
}

// Back in the overview after a glyph window took the manager's selection, the
// transformer works on the glyphs the grid shows selected.
TEST_F(MainCommands, TheGlyphTransformerOfTheOverviewTakesTheGridsSelection) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  frame.Grid().ClearSelection();
  frame.SelectGlyph(Glyph(U'B')->GlyphIndex());
  int c = -1;
  // Searched by glyph index, since a row of the grid need not have the same number as the glyph in
  // it.
  for (int i = 0; i < frame.Grid().ItemCount() && c < 0; ++i)
    if (frame.Grid().Item(i)->GlyphIndex() == Glyph(U'C')->GlyphIndex()) c = i;
  ASSERT_GE(c, 0);
  frame.Grid().SetSelected(c, true);
  QApplication::processEvents();
  ASSERT_EQ(frame.Grid().SelectedCount(), 2);
  // Makes the window's glyph the current subject, so that the return to the overview below has a
  // selection to bring back.
  OpenGlyph(U'A');
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  int count = -1;
  WhenModalShown([&count](QWidget* aModal) {
    if (auto* transformer = dynamic_cast<TTransformForm*>(aModal)) count = transformer->SelectedGlyphListCount;
    aModal->close();
  });
  Form->UpdateMenuItems();
  Form->Action(QStringLiteral("acToolsGlyphTransformer"))->trigger();
  EXPECT_EQ(count, 2);
  TSelectedGlyphList& selected = Manager().SelectedGlyphList();
  // The dialog's count is not enough: the manager's list has to hold B and C again, because the
  // commands work on that list.
  ASSERT_EQ(selected.Count(), 2);
  EXPECT_TRUE(selected.GetSelected(Glyph(U'B')->GlyphIndex()));
  EXPECT_TRUE(selected.GetSelected(Glyph(U'C')->GlyphIndex()));
}

// A glyph window's tab carries its glyph's tag colour along its bottom edge;
// a font window's tab and an untagged glyph's tab do not.
TEST_F(MainCommands, AGlyphWindowsTabShowsItsGlyphsTag) {
  TFrameGlyph& window = OpenGlyph(U'A');
  QTabBar& bar = *Form->Tabs().tabBar();
  const int glyphTab = Form->Tabs().currentIndex();
  const int fontTab = Form->Tabs().indexOf(Form->ActiveFontPanel());
  // Reads one pixel in the middle of the tab's lowest row. The row is found in device pixels: with
  // a bottom of 29 at a ratio of 1.5 it is 30 * 1.5 - 1 = 44, where 29 * 1.5 would stop a row
  // short.
  auto bottomIsRed = [&bar](int aTab) {
    const QImage picture = bar.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRect tab = bar.tabRect(aTab);
    const QColor pixel = picture.pixelColor(int(tab.center().x() * ratio), int((tab.bottom() + 1) * ratio) - 1);
    // Red has to lead green and blue by more than 60, which leaves room for blending but excludes
    // the grey of an ordinary tab.
    return pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60;
  };
  EXPECT_FALSE(bottomIsRed(glyphTab)) << "no tag yet";
  // Tagged as the window's tag command does it, then untagged by undo.
  window.Selection().SyncNeeded();
  // The colour is opaque red as ARGB, the one bottomIsRed looks for.
  TGlyphListCommands(Manager()).ActionGlyphTagCustom(0xFFFF0000u, TSelectionTarget::stGlyphs);
  QApplication::processEvents();
  EXPECT_TRUE(bottomIsRed(glyphTab));
  EXPECT_FALSE(bottomIsRed(fontTab));
  // The tab has to follow an undo like any other change of the tag; nothing here asks the bar to
  // repaint.
  Manager().PerformUndo();
  QApplication::processEvents();
  EXPECT_FALSE(bottomIsRed(glyphTab));
}

TEST_F(MainCommands, ThePositionBoxMovesTheSelectionAndRefusesWhatIsNoArithmetic) {
  TMessages messages;
  TFrameGlyph& window = OpenGlyph(U'H');
  TTransformPanel& panel = Transform();
  ASSERT_TRUE(panel.SelectionMetrics().Valid);
  // By the table of the buttons test this gives the point wpLeftTop. Having the point on the left
  // edge matters for the last check, where the width grows and the left side has to stay.
  panel.findChild<QRadioButton*>(QStringLiteral("rbPositionLeftBottom"))->click();
  const TSelectionMetrics before = panel.SelectionMetrics();
  // The box shows whole units, while the metrics keep the exact value.
  EXPECT_EQ(panel.edTransformPosX->text(), QString::number(std::nearbyint(before.WorkingPoint.X)));
  const int undos = Undos();
  Type(panel.edTransformPosX, QStringLiteral("100*2"));
  QTest::keyClick(panel.edTransformPosX, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Undos(), undos + 1);
  // Measures the window directly, so that the result is checked on the outline and not on the
  // panel's own figures.
  TGlyphWindowTransformTarget target(window);
  const TWorkingPoint point = panel.GetWorkingPoint();
  const TSelectionMetrics after = target.CalcSelectionMetrics(point);
  EXPECT_NEAR(after.WorkingPoint.X, 200, 1e-6);
  // An edit of X leaves Y and the size alone: the step is a pure horizontal move.
  EXPECT_NEAR(after.WorkingPoint.Y, before.WorkingPoint.Y, 1e-6);
  EXPECT_NEAR(after.Width, before.Width, 1e-6);
  EXPECT_EQ(panel.edTransformPosX->text(), QStringLiteral("200"));
  Type(panel.edTransformPosX, QStringLiteral("system(1)"));
  QTest::keyClick(panel.edTransformPosX, Qt::Key_Return);
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_TRUE(messages.Seen[0].contains(QStringLiteral("system(1)"))) << messages.Seen[0];
  // The refused text is replaced by the last good value, and the unchanged count below shows that
  // nothing was written.
  EXPECT_EQ(panel.edTransformPosX->text(), QStringLiteral("200"));
  EXPECT_EQ(Undos(), undos + 1);
  // A selection made in the window is measured again.
  Focus(&window.PaintBox());
  // Changed through the controller, not through the panel, so the panel has to learn of it from
  // the window.
  window.ControllerGlyph().DeselectSelection();
  QApplication::processEvents();
  EXPECT_FALSE(panel.SelectionMetrics().Valid);
  EXPECT_EQ(panel.edTransformPosX->text(), QString());
  // Brings back the same contours. The box shows 200 because the moved outline was measured again.
  Form->Action(QStringLiteral("acEditSelectAll"))->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(panel.SelectionMetrics().Valid);
  EXPECT_EQ(panel.edTransformPosX->text(), QStringLiteral("200"));
  // The width box scales about the working point.
  Type(panel.edTransformSizeH, QString::number(std::nearbyint(before.Width * 2)));
  QTest::keyClick(panel.edTransformSizeH, Qt::Key_Return);
  EXPECT_NEAR(target.CalcSelectionMetrics(point).Width, std::nearbyint(before.Width * 2), 1e-6);
  // The selection doubled its width around the working point on its left edge, so that edge is
  // still at 200.
  EXPECT_NEAR(target.CalcSelectionMetrics(point).WorkingPoint.X, 200, 1e-6);
}

TEST_F(MainCommands, ThePanelsVisibilityAnswersTheWindowsMenus) {
  TFrameGlyph& window = OpenGlyph(U'A', false);
  // The window asks through a callback that the main window has to set. It is tested for being set
  // before it is called on the next line.
  ASSERT_TRUE(window.GlyphPropertiesVisible);
  EXPECT_TRUE(window.GlyphPropertiesVisible(window));
  // The panel's visibility as the windows' menus ask for it.
  EXPECT_TRUE(Form->GlyphPropertiesVisible());
  // Toggled through the window's callback and read both from the form and from the window, which
  // have to agree.
  window.OnToggleGlyphProperties(window);
  EXPECT_FALSE(Form->GlyphPropertiesVisible());
  EXPECT_FALSE(window.GlyphPropertiesVisible(window));
  Form->ShowGlyphProperties();
  EXPECT_TRUE(Form->GlyphPropertiesVisible());
}

// ---- edit commands: a focused field first

TEST_F(MainCommands, EditCommandsGoToAFocusedFieldFirst) {
  TFrameGlyph& window = OpenGlyph(U'A');
  TBaseGlyphLayer* layer = window.ControllerGlyph().ActiveLayer();
  const int contours = layer->Outline().NumberOfContours();
  // With an outline that was empty from the start the later checks of the contour count would
  // prove nothing.
  ASSERT_GT(contours, 0);
  QLineEdit* name = Props().edName;
  Focus(name);
  // Delete removes the character after the cursor, so the cursor goes in front of the "A".
  name->setCursorPosition(0);
  Form->Action(QStringLiteral("acEditDelete"))->trigger();
  EXPECT_EQ(name->text(), QString()) << "one character of \"A\" deleted";
  QApplication::clipboard()->setText(QStringLiteral("Bee"));
  // Paste follows the clipboard once the window is idle.
  ASSERT_TRUE(qmtest::WaitUntil([this] { return Form->Action(QStringLiteral("acEditPaste"))->isEnabled(); }));
  Form->Action(QStringLiteral("acEditPaste"))->trigger();
  EXPECT_EQ(name->text(), QStringLiteral("Bee"));
  Form->Action(QStringLiteral("acEditSelectAll"))->trigger();
  EXPECT_EQ(name->selectedText(), QStringLiteral("Bee"));
  // Puts another text on the clipboard first. Otherwise "Bee" from the paste would still be there
  // and a Copy that did nothing would pass.
  QApplication::clipboard()->setText(QStringLiteral("other"));
  Form->Action(QStringLiteral("acEditCopy"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Bee"));
  Form->Action(QStringLiteral("acEditCut"))->trigger();
  EXPECT_EQ(name->text(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Bee"));
  // The contours were selected all the time. Delete, Paste, Select All, Copy and Cut went to the
  // field and left the outline alone.
  EXPECT_EQ(layer->Outline().NumberOfContours(), contours);
  // A panel's check box has the focus: Delete leaves the selected contours.
  Form->Panel(QStringLiteral("dpTransform"))->show();
  // A check box takes no text, yet it holds the focus. The command must not fall through to the
  // canvas just because the focused widget has no use for it.
  Focus(Transform().cbTransformLockAspectRatio);
  Form->Action(QStringLiteral("acEditDelete"))->trigger();
  EXPECT_EQ(layer->Outline().NumberOfContours(), contours);
  // The canvas has it: the selection goes.
  Focus(&window.PaintBox());
  // Selects anew, so that this part does not depend on what the steps before left selected.
  window.ControllerGlyph().SelectAll();
  Form->Action(QStringLiteral("acEditDelete"))->trigger();
  EXPECT_EQ(layer->Outline().NumberOfContours(), 0);
}

// Cut and Copy are enabled only when they have something to work on: the
// focused field's selected text, else the active window's selection.
TEST_F(MainCommands, CutAndCopyFollowTheFocusedFieldOrTheActiveWindow) {
  QAction* cut = Form->Action(QStringLiteral("acEditCut"));
  QAction* copy = Form->Action(QStringLiteral("acEditCopy"));
  // Writes both states as two characters: X for Cut, C for Copy and a dash for a disabled one.
  // "-C" is Copy without Cut.
  auto state = [&] { return std::string(cut->isEnabled() ? "X" : "-") + (copy->isEnabled() ? "C" : "-"); };
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  frame.Grid().ClearSelection();
  // The focus goes to the grid, so no text field is there to answer for the window.
  Focus(&frame.Grid());
  Form->UpdateMenuItems();
  EXPECT_EQ(state(), "--") << "an overview with nothing selected";
  frame.SelectGlyph(Glyph(U'A')->GlyphIndex());
  QApplication::processEvents();
  EXPECT_EQ(state(), "XC");
  QLineEdit* name = Props().edName;
  Focus(name);
  name->deselect();
  // No events are processed and no refresh is called in between: removing the text selection has
  // to update both actions at once.
  EXPECT_EQ(state(), "--") << "a field without selected text, whatever the overview holds";
  name->selectAll();
  EXPECT_EQ(state(), "XC");
  name->setReadOnly(true);
  // The selection is dropped and made again because a change of the read-only flag alone does not
  // count as a change of selection.
  name->deselect();
  name->selectAll();
  EXPECT_EQ(state(), "-C") << "a read-only field copies only";
  name->setReadOnly(false);
  // A glyph window: its own outline selection, also as the window reports it.
  TFrameGlyph& window = OpenGlyph(U'A', false);
  Focus(&window.PaintBox());
  Form->UpdateMenuItems();
  EXPECT_EQ(state(), "--");
  ASSERT_TRUE(window.OnTextToolChange);
  window.ControllerGlyph().SelectAll();
  // Called by hand, in place of the window's own report that its selection changed. Until then the
  // actions would still show the state from the refresh above.
  window.OnTextToolChange(window);
  EXPECT_EQ(state(), "XC");
  QApplication::clipboard()->setText(QStringLiteral("other"));
  Form->Action(QStringLiteral("acEditCopy"))->trigger();
  // The clipboard holds contour data, not text: Copy went to the canvas that has the focus.
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(kClipboardContourData));
}

// Any program can put glyph data on the clipboard: a damaged record ends the
// paste with its message, the font as it was, and the exception never leaves
// the command (in the event loop it would end the program).
TEST_F(MainCommands, AFailingCommandShowsItsErrorAndLeavesTheFontAsItWas) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  frame.SelectGlyph(Glyph(U'A')->GlyphIndex());
  Focus(&frame.Grid());
  Form->UpdateMenuItems();
  Form->Action(QStringLiteral("acEditCopy"))->trigger();
  // Belongs to the clipboard and is valid only until its content is replaced, so its data are
  // copied into the new object before that happens.
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied && copied->hasFormat(kClipboardGlyphData));
  auto* damaged = new QMimeData;
  // The identification stays whole, so the paste accepts the data as its own and gets as far as
  // the glyph record.
  damaged->setData(kClipboardFontIdentification, copied->data(kClipboardFontIdentification));
  // The first 12 bytes of a real record: it begins correctly and then breaks off.
  damaged->setData(kClipboardGlyphData, copied->data(kClipboardGlyphData).left(12));
  // The clipboard takes ownership of the object, so the test does not delete it.
  QApplication::clipboard()->setMimeData(damaged);

  // Static because the hook below captures nothing and still has to reach the list. It outlives
  // the test and is therefore emptied before use.
  static QStringList shown;
  shown.clear();
  TExceptionHandler::SetErrorBoxHook([](const QString& aMessage) { shown << aMessage; });
  const int undos = Undos(), glyphs = Font().Count();
  ASSERT_TRUE(qmtest::WaitUntil([this] { return Form->Action(QStringLiteral("acEditPaste"))->isEnabled(); }));
  EXPECT_NO_THROW(Form->Action(QStringLiteral("acEditPaste"))->trigger());
  // Taken out before the first ASSERT, so that an early return cannot leave the hook set for later
  // tests.
  TExceptionHandler::SetErrorBoxHook(nullptr);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_FALSE(shown.first().isEmpty()) << shown.first().toStdString();
  // No step and no extra glyph: what the paste had begun was taken back.
  EXPECT_EQ(Undos(), undos);
  EXPECT_EQ(Font().Count(), glyphs);
  EXPECT_FALSE(Form->IsBusy()) << "the busy bracket closed on the way out";
}

// The font's small dialogs from the menus, shown for real: each OK leaves
// one step, and Paste Special pastes with the destination chosen in it.
TEST_F(MainCommands, TheSmallFontDialogsChangeTheFontThroughTheirCommands) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  Form->UpdateMenuItems();
  for (const char* name : {"acFontInsertGlyphs", "acToolsTags", "acToolsGlyphNamesEdit",
                           "acToolsGlyphNamesSearchReplace"})
    EXPECT_TRUE(Form->Action(QString::fromLatin1(name))->isEnabled()) << name;
  const int glyphs = Font().Count();
  // Raised by one inside the comparisons after each dialog, so a dialog that leaves two steps or
  // none is found at once.
  int undos = Undos();
  // Each callback is registered just before its command, as the command stays in the dialog until
  // the callback has closed it.
  WhenModalShown([](QWidget* aModal) {
    auto* insert = dynamic_cast<TFormInsertGlyphs*>(aModal);
    ASSERT_NE(insert, nullptr);
    insert->pcInsertGlyphs->setCurrentIndex(0);
    insert->cbNameInsert->setCurrentIndex(1);
    // "A" is in the font already and "new.one" is not, so the count is expected to grow by one.
    insert->mmGlyphNames->setPlainText(QStringLiteral("A\nnew.one"));
    insert->btnOk->click();
  });
  Form->Action(QStringLiteral("acFontInsertGlyphs"))->trigger();
  // Has to hold before the next line, which reads the new glyph at index glyphs, the place after
  // the last old one.
  ASSERT_EQ(Font().Count(), glyphs + 1);
  EXPECT_EQ(Font().Items(glyphs)->Name(), QStringLiteral("new.one"));
  EXPECT_EQ(Undos(), ++undos);
  const int tags = Font().Tags().Count();
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TTagsForm*>(aModal);
    ASSERT_NE(form, nullptr);
    form->acAdd->trigger();
    form->btnOk->click();
  });
  Form->Action(QStringLiteral("acToolsTags"))->trigger();
  EXPECT_EQ(Font().Tags().Count(), tags + 1);
  // A tag added and left as it is carries the description "Tag" and comes last in the list.
  EXPECT_EQ(Font().Tags().Items(tags)->TagDescription(), QStringLiteral("Tag"));
  EXPECT_EQ(Undos(), ++undos);
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TGlyphNameForm*>(aModal);
    ASSERT_NE(form, nullptr);
    // As a regular expression "^new\\." matches the prefix with its literal point, so "new.one"
    // becomes "old_one". The global scope makes the result independent of the selection.
    form->cbRegularExpression->setChecked(true);
    form->cbSearchCaseSensitive->setChecked(true);
    form->rbScopeGlobal->click();
    form->cbSearchText->setEditText(QStringLiteral("^new\\."));
    form->cbReplaceText->setEditText(QStringLiteral("old_"));
    form->btnOK->click();
  });
  Form->Action(QStringLiteral("acToolsGlyphNamesSearchReplace"))->trigger();
  EXPECT_EQ(Font().Items(glyphs)->Name(), QStringLiteral("old_one"));
  EXPECT_EQ(Undos(), ++undos);
  // Copy A, paste it as a new glyph.
  TGlyphContainer* a = Glyph(U'A');
  frame.SelectGlyph(a->GlyphIndex());
  Focus(&frame.Grid());
  Form->UpdateMenuItems();
  Form->Action(QStringLiteral("acEditCopy"))->trigger();
  // Paste Special follows the clipboard once the window is idle.
  ASSERT_TRUE(qmtest::WaitUntil([this] { return Form->Action(QStringLiteral("acEditPasteSpecial"))->isEnabled(); }));
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TPasteSpecialForm*>(aModal);
    ASSERT_NE(form, nullptr);
    // Chooses new glyphs as the destination, which is why the count grows although the font
    // already has an "A".
    form->rbDestNewGlyphs->click();
    form->cbIgnoreMatching->setChecked(false);
    form->btnOK->click();
  });
  Form->Action(QStringLiteral("acEditPasteSpecial"))->trigger();
  ASSERT_EQ(Font().Count(), glyphs + 2);
  EXPECT_EQ(Undos(), ++undos);
  // The destination chosen in the dialog is kept in the settings; 3 is the value for new glyphs.
  EXPECT_EQ(AppSettings().PasteSpecialDestination, 3);
}

// Tools > AutoMetrics shown for real: Cancel leaves no step, a fixed width
// for the selected glyph is one step.
TEST_F(MainCommands, AutoMetricsGivesTheSelectedGlyphAFixedWidthAsOneStep) {
  // Keeps the AutoMetrics settings the test changes and puts them back in its destructor, so they
  // are restored after a failed ASSERT as well.
  struct TKept {
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // those below read through this reference.
    TAppSettings& s = AppSettings();
    int32_t Option = s.AutoMetricsOptionIndex, Width = s.AutoMetricsFixedAW, Factor = s.AutoMetricsOpticalFactor,
            Figures = s.AutoMetricsOpticalFigures, Before = s.AutoMetricsWhiteSpaceBefore,
            After = s.AutoMetricsWhiteSpaceAfter;
    QString Preview = s.AutoMetricsOpticalPreview;
    ~TKept() {
      s.AutoMetricsOptionIndex = Option, s.AutoMetricsFixedAW = Width, s.AutoMetricsOpticalFactor = Factor;
      s.AutoMetricsOpticalFigures = Figures, s.AutoMetricsWhiteSpaceBefore = Before;
      s.AutoMetricsWhiteSpaceAfter = After, s.AutoMetricsOpticalPreview = Preview;
    }
  } kept;
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  frame.SelectGlyph(Glyph(U'A')->GlyphIndex());
  Form->UpdateMenuItems();
  QAction* action = Form->Action(QStringLiteral("acToolsAutoMetrics"));
  ASSERT_TRUE(action->isEnabled());
  const int undos = Undos();
  const int widthB = Glyph(U'B')->DefaultMetrics()->IntValueAW();
  const int widthA = Glyph(U'A')->DefaultMetrics()->IntValueAW();
  // The fixed width is chosen before Cancel, so that there is a choice to be thrown away.
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TAutoMetricsForm*>(aModal);
    ASSERT_NE(form, nullptr);
    form->rbFixed->click();
    form->btnCancel->click();
  });
  action->trigger();
  EXPECT_EQ(Undos(), undos);
  EXPECT_EQ(Glyph(U'A')->DefaultMetrics()->IntValueAW(), widthA);
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TAutoMetricsForm*>(aModal);
    ASSERT_NE(form, nullptr);
    form->rbFixed->click();
    form->edAdvanceWidth->setValue(1000);
    // Next is pressed twice: first to get from the width to the range of glyphs, then to finish.
    // The range can be set only in between.
    form->btnNext->click();
    form->cbRangeGlyphs->setCurrentIndex(1);
    form->btnNext->click();
  });
  action->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Glyph(U'A')->DefaultMetrics()->IntValueAW(), 1000);
  // B is not selected and keeps its width, which shows that the range was the selection and not
  // the whole font.
  EXPECT_EQ(Glyph(U'B')->DefaultMetrics()->IntValueAW(), widthB);
  EXPECT_EQ(AppSettings().AutoMetricsFixedAW, 1000);
}

TEST_F(MainCommands, OverviewSelectionCommandsAndTheTagEntries) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  TSelectedGlyphList& list = Manager().SelectedGlyphList();
  // Tag two glyphs with the first tag, one with the second.
  for (const auto& [code, tag] : {std::pair{U'A', 0}, std::pair{U'B', 0}, std::pair{U'C', 1}}) {
    // Leaves exactly one glyph selected in the manager's list and shows that in the grid before
    // tagging. Without the Clear the second round would tag A again.
    list.Clear();
    list.SetSelected(Glyph(code)->GlyphIndex(), true);
    frame.ShowManagerSelection();
    frame.Selection().Tag(tag, false, TSelectionTarget::stGlyphs);
  }
  Form->UpdateMenuItems();
  // The number in the action's name is one more than the tag's index: 1 is the tag at index 0,
  // while 0 stands for glyphs without a tag. The entry's text is the tag's description.
  EXPECT_EQ(Form->Action(QStringLiteral("acEditSelectTaggedGlyphs1"))->text(), Font().Tags().Items(0)->TagDescription());
  Focus(&frame.Grid());
  Form->Action(QStringLiteral("acEditSelectTaggedGlyphs1"))->trigger();
  EXPECT_EQ(list.Count(), 2);
  Form->Action(QStringLiteral("acEditSelectTaggedGlyphs2"))->trigger();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItems(0), Glyph(U'C')->GlyphIndex());
  Form->Action(QStringLiteral("acEditSelectTaggedGlyphs0"))->trigger();
  // Three glyphs were tagged above, so all the others have none. Inverting that selection gives
  // the three back.
  EXPECT_EQ(list.Count(), Font().Count() - 3) << "No Tag: the glyphs without one";
  Form->Action(QStringLiteral("acEditInvertSelection"))->trigger();
  EXPECT_EQ(list.Count(), 3);
  Form->Action(QStringLiteral("acEditClearSelection"))->trigger();
  EXPECT_EQ(list.Count(), 0);
  Form->Action(QStringLiteral("acEditSelectAll"))->trigger();
  EXPECT_EQ(list.Count(), Font().Count());
  // A tree view of a panel with the focus selects its own rows, not glyphs.
  list.Clear();
  frame.ShowManagerSelection();
  QStandardItemModel rows;
  for (const char* row : {"one", "two", "three"}) rows.appendRow(new QStandardItem(QString::fromLatin1(row)));
  // Placed in the dock of the anchors as its widget, which makes it a view inside one of the
  // window's own panels.
  auto* tree = new QTreeView;
  tree->setModel(&rows);
  // Select All needs a mode in which several rows can be selected.
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Form->Panel(QStringLiteral("dpAnchors"))->setWidget(tree);
  Form->Panel(QStringLiteral("dpAnchors"))->show();
  Focus(tree);
  Form->Action(QStringLiteral("acEditSelectAll"))->trigger();
  EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 3);
  EXPECT_EQ(list.Count(), 0);
  // The model lives on the stack and the tree in the dock. Deleting the tree here keeps it from
  // outliving its model.
  delete tree;
  // The Delete key with the grid's focus: one key, the main window's command, one glyph gone.
  list.Clear();
  list.SetSelected(Glyph(U'C')->GlyphIndex(), true);
  frame.ShowManagerSelection();
  const int glyphs = Font().Count();
  Focus(&frame.Grid());
  QTest::keyClick(&frame.Grid(), Qt::Key_Delete);
  // One glyph less, not two: the key must not be handled by the grid and again by the window's
  // shortcut.
  EXPECT_EQ(Font().Count(), glyphs - 1);
}

// ---- view options

TEST_F(MainCommands, FillLevelsDrawModeAndWhatRepaints) {
  TMainFormQuillmark& form = *Form;
  QMenu& fill = *form.FillMenu();
  // The entries are found by object name, so the test does not depend on their captions or their
  // order.
  auto item = [&](const char* aName) { return fill.findChild<QAction*>(QString::fromLatin1(aName)); };
  // Starts with filling switched off, to show that choosing a level also switches it on.
  AppSettings().FilledOutline = false;
  item("miFill51")->trigger();
  EXPECT_TRUE(AppSettings().FilledOutline);
  EXPECT_EQ(AppSettings().GlyphFillAlpha, 51);
  // The check marks are worked out when the menu is about to open. Sending the signal does that
  // without popping the menu up.
  emit fill.aboutToShow();
  const char* levels[] = {"miFillNone", "miFill13", "miFill26", "miFill51", "miFill102", "miFill255"};
  QString checks;
  // One digit per level in the order of the array, so "000100" is the fourth, 51, alone.
  for (const char* l : levels) checks += item(l)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
  EXPECT_EQ(checks, QStringLiteral("000100"));
  AppSettings().GlyphFillAlpha = 128;
  emit fill.aboutToShow();
  checks.clear();
  for (const char* l : levels) checks += item(l)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
  EXPECT_EQ(checks, QStringLiteral("000000")) << "no level has alpha 128";
  item("miFillNone")->trigger();
  emit fill.aboutToShow();
  EXPECT_TRUE(item("miFillNone")->isChecked());
  // Snapping repaints nothing; locking does; each flips the project's option
  // (a glyph window's display options).
  OpenGlyph(U'A');
  TQuillmarkProject& project = Manager().Project();
  const bool snap = project.GuideLines().SnapGuideLines(), lock = project.GuideLines().LockGuideLines();
  // A running counter of the repaints the commands asked for. Only differences between two
  // readings mean something.
  int repaints = form.CommandState().GlyphRepaints;
  form.Action(QStringLiteral("acViewSnapToGuidelines"))->trigger();
  // Snapping changes how a drag behaves and nothing that is drawn, so no repaint is due.
  EXPECT_EQ(form.CommandState().GlyphRepaints, repaints);
  EXPECT_EQ(project.GuideLines().SnapGuideLines(), !snap);
  EXPECT_EQ(form.Action(QStringLiteral("acViewSnapToGuidelines"))->isChecked(), !snap);
  form.Action(QStringLiteral("acViewLockGuidelines"))->trigger();
  EXPECT_EQ(form.CommandState().GlyphRepaints, repaints + 1);
  EXPECT_EQ(project.GuideLines().LockGuideLines(), !lock);
  const bool comb = AppSettings().ShowCurvatureComb;
  form.Action(QStringLiteral("acViewShowCurvatureComb"))->trigger();
  EXPECT_EQ(AppSettings().ShowCurvatureComb, !comb);
  EXPECT_EQ(form.Action(QStringLiteral("acViewShowCurvatureComb"))->isChecked(), !comb);
  // The draw modes; Auto is stored as colour-if-available.
  const std::pair<const char*, TGlyphDrawMode> modes[] = {{"acViewDrawModeMono", TGlyphDrawMode::gdmMonochrome},
                                                          {"acViewDrawModeColorCOLR", TGlyphDrawMode::gdmColorCOLR},
                                                          {"acViewDrawModeColorSVG", TGlyphDrawMode::gdmColorSVG},
                                                          {"acViewDrawModeColorAuto", TGlyphDrawMode::gdmColorIfAvailable}};
  for (const auto& [name, mode] : modes) {
    form.Action(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(TGlyphDrawMode(AppSettings().GlyphDrawMode), mode) << name;
    // The modes exclude each other: after each trigger the one chosen has its check mark and the
    // other three do not.
    for (const auto& [other, unused] : modes)
      EXPECT_EQ(form.Action(QString::fromLatin1(other))->isChecked(), std::string_view(other) == name) << name;
  }
}

// ---- masters

TEST_F(MainCommands, TheAddMasterMenuListsEveryOpenFontAndAddsFromIt) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TMainFormQuillmark& form = *Form;
  // Kept before the second font is opened, because from then on Manager() means the new one.
  TTrueTypeFontManager& alpha = Manager();
  alpha.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Alpha"));
  ASSERT_EQ(alpha.FontContainer().FontMasters().Count(), 1);
  alpha.FontContainer().FontMasters().Items(0)->SetName(QStringLiteral("Regular"));
  ASSERT_TRUE(form.OpenFontFile(kNoto, -1));
  TTrueTypeFontManager& beta = *form.ActiveFontPanel()->Frame().FontManager();
  beta.FontContainer().GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Beta"));
  // Gives Beta a second master, so both forms of entry occur: a font with one master is a plain
  // entry, a font with more gets a submenu.
  TFontCommands(beta).ActionFontMastersAdd(nullptr, nullptr, nullptr);
  ASSERT_EQ(beta.FontContainer().FontMasters().Count(), 2);
  beta.FontContainer().FontMasters().Items(0)->SetName(QStringLiteral("Light"));
  beta.FontContainer().FontMasters().Items(1)->SetName(QStringLiteral("Bold"));
  QMenu menu;
  // Fills a menu of the test's own, which can be read without being shown.
  form.FillAddMasterPopup(menu);
  // The menu as lines: "-" a separator, ">" a submenu's items.
  QStringList lines;
  for (QAction* a : menu.actions()) {
    lines << (a->isSeparator() ? QStringLiteral("-") : a->text());
    if (a->menu())
      for (QAction* s : a->menu()->actions()) lines << QStringLiteral(">") + (s->isSeparator() ? QStringLiteral("-") : s->text());
  }
  EXPECT_EQ(lines, (QStringList{"New Empty Master", "Copy from Current Location", "-", "Alpha Regular", "Beta",
                                ">All from Beta", ">-", ">Light", ">Bold"}));
  // "Bold" copied into the active font (Beta itself), "Alpha Regular" from the other font.
  QAction* bold = menu.actions()[4]->menu()->actions()[3];
  bold->trigger();
  EXPECT_EQ(beta.FontContainer().FontMasters().Count(), 3);
  menu.actions()[3]->trigger();
  // Both went into Beta, which is still the active font: 2 masters, then 3, then 4.
  EXPECT_EQ(beta.FontContainer().FontMasters().Count(), 4);
  // A master without a name: the font's name alone.
  alpha.FontContainer().FontMasters().Items(0)->SetName(QString());
  // Filled a second time into the same menu. Entry 3 is now "Alpha", so the old entries were
  // replaced and not added to.
  form.FillAddMasterPopup(menu);
  EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("Alpha"));
  // The layers menu: the active font's masters.
  QMenu layers;
  form.FillAddOutlineLayerPopup(layers);
  // One entry for each of the four masters Beta now has, with no heading or separator among them.
  ASSERT_EQ(layers.actions().size(), 4);
  EXPECT_EQ(layers.actions()[1]->text(), QStringLiteral("Bold"));
}

TEST_F(MainCommands, CompatibilityOptionsAllMastersAndIncompatibleExcludeEachOther) {
  TQuillmarkProject& project = Manager().Project();
  // Writes bit 0 first, so the text reads from left to right in the order given below, the reverse
  // of the usual way to write binary.
  auto bits = [&] {
    QString text;
    for (int i = 0; i < 5; ++i) text += (project.ShowCompatibilityBits() >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;  // visible, offset, all masters, incompatible, all connections
  };
  project.SetShowCompatibilityBits(0);
  // Each step goes on from the bits before it. All masters gives 10100, as switching an option on
  // makes the display visible too. Incompatible then gives 10010, clearing all masters. Switching
  // visible off gives 01010 and keeps the rest, and all connections brings it back with 11011.
  const struct {
    TCompatibilityOption Option;
    const char* After;
  } steps[] = {{TCompatibilityOption::copAllMasters, "10100"},   {TCompatibilityOption::copIncompatible, "10010"},
               {TCompatibilityOption::copOffset, "11010"},       {TCompatibilityOption::copVisible, "01010"},
               {TCompatibilityOption::copAllConnections, "11011"}, {TCompatibilityOption::copIncompatible, "11001"},
               {TCompatibilityOption::copAllMasters, "11101"}};
  for (const auto& s : steps) {
    Form->ToggleCompatibility(s.Option);
    EXPECT_EQ(bits(), QString::fromLatin1(s.After)) << int(s.Option);
  }
}

// ---- zoom and the drawing tools

TEST(ZoomTexts, FactorsShowAndParseInEitherSeparator) {
  TFormatSettings comma;
  comma.DecimalSeparator = QLatin1Char(',');
  // From 9.99 upwards the decimals are dropped: 9.98 is "998.00%" and 9.99 is "999%". The float
  // nearest to 9.99 is not the same number as the double, but has to fall on the same side.
  const struct {
    double Zoom;
    const char* Dot;
    const char* Comma;
  } shown[] = {{9.99, "999%", "999%"},         {double(9.99f), "999%", "999%"}, {9.98, "998.00%", "998,00%"},
               {0.5, "50.00%", "50,00%"},     {10, "1000%", "1000%"},          {1, "100.00%", "100,00%"},
               {0.0123, "1.23%", "1,23%"}};
  for (const auto& s : shown) {
    EXPECT_EQ(ZoomFactorText(s.Zoom, InvariantFormatSettings()), QString::fromLatin1(s.Dot)) << s.Zoom;
    EXPECT_EQ(ZoomFactorText(s.Zoom, comma), QString::fromLatin1(s.Comma)) << s.Zoom;
  }
  // Holds the default locale as it was, for the last line of the test.
  const QLocale old;
  // German writes a decimal comma. "50.5" has to be read as 0.505 all the same, not as a number
  // with a thousands separator.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // -1 stands for a text that is no zoom factor. Zero and negative numbers count as such, and so
  // does a second percent sign; spaces around the number and the sign do not matter.
  const struct {
    const char* Text;
    double Zoom;
  } parsed[] = {{"250", 2.5},  {"250%", 2.5}, {" 50,5 % ", 0.505}, {"50.5", 0.505}, {"abc", -1},
                {"", -1},      {"%", -1},     {"1.2.3", -1},       {"-5", -1},      {"0", -1},  {"25%%", -1}};
  for (const auto& p : parsed) EXPECT_DOUBLE_EQ(ParseZoomText(QString::fromLatin1(p.Text)), p.Zoom) << p.Text;
  // The loop uses EXPECT, so this line is reached after a failure too and the locale does not leak
  // into other tests.
  QLocale::setDefault(old);
}

TEST_F(MainCommands, ZoomInArmsThenZoomsAndTheBoxTakesAFactor) {
  TFrameGlyph& window = OpenGlyph(U'A', false);
  TControllerGlyph& controller = window.ControllerGlyph();
  QToolButton* zoomIn = Form->ToolButton(QStringLiteral("btnZoomIn"));
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_TRUE(zoomIn->isEnabled());
  // The base for the factors below: every zoom step multiplies by 1.25, so two steps give 1.5625
  // times this value.
  const double zoom = window.ActualZoomFactor();
  zoomIn->click();
  EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_ZoomInStart);
  EXPECT_EQ(controller.InitialZoomMode(), TInitialZoomMode::IZM_ZoomIn);
  EXPECT_DOUBLE_EQ(window.ActualZoomFactor(), zoom) << "the first click arms the tool";
  EXPECT_TRUE(zoomIn->isChecked());
  EXPECT_FALSE(Form->ToolButton(QStringLiteral("btnSelection"))->isChecked());
  // The same button again: now that the tool is armed the click zooms, and the tool stays armed.
  zoomIn->click();
  EXPECT_NEAR(window.ActualZoomFactor(), zoom * 1.25, 1e-6);
  EXPECT_TRUE(zoomIn->isChecked());
  Form->Action(QStringLiteral("acViewZoomIn"))->trigger();
  EXPECT_NEAR(window.ActualZoomFactor(), zoom * 1.25 * 1.25, 1e-6) << "the menu command zooms at once";
  // The box: the glyph window's list; a factor and Enter; a text that is none beeps.
  QComboBox& box = Form->ZoomBox();
  EXPECT_EQ(box.itemText(0), QStringLiteral("1%"));
  EXPECT_EQ(box.count(), 14);
  box.lineEdit()->setText(QStringLiteral("250"));
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(window.ActualZoomFactor(), 2.5);
  // A factor given by hand ends the automatic fit, which would otherwise replace it at the next
  // chance.
  EXPECT_FALSE(window.AutoCenterAndZoomGlyph());
  EXPECT_EQ(box.currentText(), QStringLiteral("250.00%"));
  const int beeps = Form->CommandState().Beeps;
  box.lineEdit()->setText(QStringLiteral("abc"));
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  // The beep is counted rather than heard. The factor stays and the box goes back to the text that
  // belongs to it.
  EXPECT_EQ(Form->CommandState().Beeps, beeps + 1);
  EXPECT_DOUBLE_EQ(window.ActualZoomFactor(), 2.5);
  EXPECT_EQ(box.currentText(), QStringLiteral("250.00%"));
  // The tools: one pressed at a time; the pressed one clicked again changes nothing.
  QToolButton* measure = Form->ToolButton(QStringLiteral("btnMeasure"));
  measure->click();
  EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_MeasureStart);
  EXPECT_TRUE(measure->isChecked());
  EXPECT_FALSE(zoomIn->isChecked());
  // Unlike zoom in, a second click has no action of its own here; above all it must not release
  // the button, as a plain checkable button would do.
  measure->click();
  EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_MeasureStart);
  EXPECT_TRUE(measure->isChecked());
  Form->ToolButton(QStringLiteral("btnSelection"))->click();
  EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_None);
  EXPECT_FALSE(measure->isChecked());
  // The window ends a tool itself: the buttons follow.
  controller.SetGlyphMode(TGlyphMode::GM_KnifeStart);
  Form->ResetToolButtons();
  EXPECT_TRUE(Form->ToolButton(QStringLiteral("btnMSIKnife"))->isChecked());
  EXPECT_FALSE(Form->ToolButton(QStringLiteral("btnSelection"))->isChecked());
  // The overview's box: cell sizes, digits only.
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  // The same box serves both kinds of window; changing the tab exchanged the percentages for cell
  // sizes.
  EXPECT_EQ(box.itemText(0), QStringLiteral("12"));
  box.lineEdit()->setText(QStringLiteral("4"));
  // The "x" is refused while typing, so the 4 set before and the typed 8 make "48".
  QTest::keyClicks(box.lineEdit(), QStringLiteral("x8"));
  EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("48"));
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Form->ActiveFontPanel()->Frame().Grid().FontZoomFactor(), 48);
}

// ---- drops and tools

TEST_F(MainCommands, DroppedFilesAreQueuedInOrderAndRefusedUnderAModalDialog) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.ttf")), QUrl::fromLocalFile(QStringLiteral("/tmp/two.otf")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/three.qmp"))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Positions are counted from here, so entries already waiting in the queue do not disturb the
  // test.
  const size_t queued = Form->Queue().size();
  // Straight to the window: the application delivers drops only during a real drag.
  static_cast<QObject*>(Form.get())->event(&drop);
  ASSERT_EQ(Form->Queue().size(), queued + 3) << "queued, none opened yet";
  EXPECT_EQ(Form->Queue()[queued].Path, QStringLiteral("/tmp/one.ttf"));
  EXPECT_EQ(Form->Queue()[queued + 2].Path, QStringLiteral("/tmp/three.qmp"));
  QDialog modal(Form.get());
  modal.setModal(true);
  modal.show();
  QApplication::processEvents();
  // A drag that is refused on entering would normally bring no drop at all. The drop is sent below
  // all the same, so that it is refused in its own right.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(Form.get())->event(&enter);
  EXPECT_FALSE(enter.isAccepted());
  static_cast<QObject*>(Form.get())->event(&drop);
  // No new entries, and the three from before are still waiting although events were processed
  // while the modal dialog was up.
  EXPECT_EQ(Form->Queue().size(), queued + 3);
  modal.hide();
}

TEST_F(MainCommands, TheCompleteCompositesButtonRemembersItsKind) {
  const struct {
    int32_t Setting;
    TCompleteCompositesAction Kind;
  } kinds[] = {{0, TCompleteCompositesAction::ccAuto}, {1, TCompleteCompositesAction::ccAuto},
               {2, TCompleteCompositesAction::ccAnchorBased}, {3, TCompleteCompositesAction::ccAnchorBasedReposition},
               {4, TCompleteCompositesAction::ccCompositeData}, {9, TCompleteCompositesAction::ccAuto}};
  // A stored number outside the known kinds falls back to automatic: 0 lies below them and 9
  // above, and neither may give an undefined kind.
  for (const auto& k : kinds) EXPECT_EQ(CompleteCompositesKind(k.Setting), k.Kind) << k.Setting;
  QToolButton* button = Form->ToolButton(QStringLiteral("btnCompleteComposites"));
  ASSERT_NE(button, nullptr);
  // Set to another kind first, so the 3 below can only come from the menu entry.
  AppSettings().CompleteCompositesAction = 1;
  button->menu()->findChild<QAction*>(QStringLiteral("miCompleteComposites3"))->trigger();
  EXPECT_EQ(AppSettings().CompleteCompositesAction, 3);
}

TEST_F(MainCommands, RoundCornersStoresThePromptOnlyOnOk) {
  TFrameGlyph& window = OpenGlyph(U'H');
  AppSettings().RoundCornersRadius = 20;
  const int undos = Undos();
  // Prepares the reply to a prompt that is not open yet. The timer fires in the prompt's own event
  // loop, so this has to be called before the command. The inner lambda copies its values because
  // the arguments are gone by then.
  auto answer = [](bool aOk, int aRadius) {
    QTimer::singleShot(0, [aOk, aRadius] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // The radius is entered before Cancel as well, so the first run shows that a typed 55 is
      // dropped.
      if (auto* radius = dialog->findChild<QSpinBox*>(QStringLiteral("seRadius"))) radius->setValue(aRadius);
      aOk ? dialog->accept() : dialog->reject();
    });
  };
  answer(false, 55);
  Form->Action(QStringLiteral("acGlyphRoundCorners"))->trigger();
  EXPECT_EQ(AppSettings().RoundCornersRadius, 20);
  EXPECT_EQ(Undos(), undos);
  const int points = window.ControllerGlyph().NumberOfPoints();
  answer(true, 30);
  Form->Action(QStringLiteral("acGlyphRoundCorners"))->trigger();
  EXPECT_EQ(AppSettings().RoundCornersRadius, 30);
  EXPECT_EQ(Undos(), undos + 1);
  // Rounding replaces a corner by a curve with further points, so the count has to rise.
  EXPECT_GT(window.ControllerGlyph().NumberOfPoints(), points) << "the H's corners are rounded";
}

// Glyph ▸ Custom Formula… in the real program: the dialog opens with the
// selected glyph's formula, and its OK rebuilds the glyph as one undo item.
TEST_F(MainCommands, CustomFormulaRebuildsTheSelectedGlyphAsOneUndoItem) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  TGlyphContainer* aacute = Glyph(U'\u00C1');
  ASSERT_NE(aacute, nullptr);
  // Kept from before the command, to be compared with what the dialog shows when it opens.
  const QString formula = aacute->ToFormula();
  ASSERT_FALSE(formula.isEmpty());
  // The selection is put together in the manager's list and then shown in the grid, which makes it
  // the overview's selection for the command.
  Manager().SelectedGlyphList().Clear();
  Manager().SelectedGlyphList().SetSelected(aacute->GlyphIndex(), true);
  frame.ShowManagerSelection();
  QAction* action = Form->Action(QStringLiteral("acGlyphCustomFormula"));
  ASSERT_TRUE(action->isEnabled());
  const QStringList before = Form->UndoMenuItems(false);
  QString shown;
  qmtest::WhenModalShown([&shown](QWidget* aModal) {
    auto* edit = aModal->findChild<QLineEdit*>(QStringLiteral("edFormula"));
    ASSERT_NE(edit, nullptr);
    // Read before the text is replaced; afterwards the dialog's first content could not be known.
    shown = edit->text();
    edit->setText(QStringLiteral("A+grave"));
    aModal->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  action->trigger();
  QApplication::processEvents();
  EXPECT_EQ(shown, formula);
  EXPECT_EQ(aacute->ToFormula(), QStringLiteral("A+grave"));
  // One more entry in the undo menu, although both the outline and the composition of the glyph
  // were replaced.
  EXPECT_EQ(Form->UndoMenuItems(false).size(), before.size() + 1);
}

TEST_F(MainCommands, UnionRunsOverTheOverviewsSelectionOrTheWindowsOwn) {
  // Two overlapping squares in two glyphs: the overview unites both.
  for (char32_t c : {U'A', U'B'})
    qmtest::Edit(Manager().FontContainer(), [&] {
      TOutlineElements& elements = Glyph(c)->Layers().DefaultMaster()->Outline().Elements();
      // The two squares share the area from 50 to 100 in both directions, so there is something to
      // unite in either glyph.
      elements.AddPath(qmtest::Quadratic(qmtest::SquarePoints(0, 0, 100, 100)));
      elements.AddPath(qmtest::Quadratic(qmtest::SquarePoints(50, 50, 150, 150)));
    });
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  TSelectedGlyphList& list = Manager().SelectedGlyphList();
  list.Clear();
  for (char32_t c : {U'A', U'B'}) list.SetSelected(Glyph(c)->GlyphIndex(), true);
  frame.ShowManagerSelection();
  const int undos = Undos();
  Form->Action(QStringLiteral("acGlyphMSIContoursMerge"))->trigger();
  // Two glyphs changed, one step: a single undo takes the whole command back.
  EXPECT_EQ(Undos(), undos + 1);
  TFrameGlyph& window = OpenGlyph(U'H');
  // Which window each kind of command needs.
  const char* both[] = {"acGlyphMSIContoursMerge", "acEditCut", "acGlyphClearGlyph", "acViewZoomIn",
                        "acGlyphCustomFormula", "acGlyphInsertComponent"};
  // (The path decoration commands wait for something to decorate: with no
  // node selected and no decoration they are off in both.)
  const char* glyphOnly[] = {"acGlyphChangeDirection", "acViewZoomToSelection", "acViewModePoint"};
  // These work on a set of glyphs and have no meaning for a single open glyph.
  const char* overviewOnly[] = {"acEditSelectComposites", "acEditSelectTaggedGlyphs0"};
  // The first round runs with the glyph window active. The end of the round brings the overview to
  // the front, so the second round checks the same lists there; the loop variable is also the
  // expected state.
  for (bool glyph : {true, false}) {
    for (const char* name : both) EXPECT_TRUE(Form->Action(QString::fromLatin1(name))->isEnabled()) << name << glyph;
    for (const char* name : glyphOnly) EXPECT_EQ(Form->Action(QString::fromLatin1(name))->isEnabled(), glyph) << name;
    for (const char* name : overviewOnly) EXPECT_EQ(Form->Action(QString::fromLatin1(name))->isEnabled(), !glyph) << name;
    EXPECT_EQ(Form->ToolButton(QStringLiteral("btnFlip"))->isEnabled(), glyph);
    Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
    QApplication::processEvents();
  }
  // The glyph window's union: its own selection, one step.
  Form->Tabs().setCurrentWidget(window.DockPanelGlyph());
  QApplication::processEvents();
  const int steps = Undos();
  Form->Action(QStringLiteral("acGlyphMSIContoursMerge"))->trigger();
  // At most one step, since the outline of H may have nothing to unite and the command then need
  // not leave any.
  EXPECT_LE(Undos(), steps + 1);
}

// Ctrl+W and Ctrl+F4 close the active window: a glyph window at once, its
// font staying open; a font window asks to save first.
TEST_F(MainCommands, WindowCloseClosesAGlyphWindowAtOnceAndAFontAfterItsPrompt) {
  for (const char* key : {"Ctrl+W", "Ctrl+F4"}) {
    TFrameGlyph& window = OpenGlyph(U'H');
    // Becomes null when the panel is deleted, so the test can look at it after the window is gone.
    // The plain reference above must not be used after that.
    QPointer<TDockPanelGlyph> panel = window.DockPanelGlyph();
    // Makes the font modified. The silence checked below therefore means that a glyph window
    // closes without a question, not that there was nothing to ask.
    window.ControllerGlyph().TransformFlip();  // modified: closing the font would ask
    ASSERT_GT(Undos(), 0);
    TMessages messages;
    QTest::keySequence(Form.get(), QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText));
    QApplication::processEvents();
    EXPECT_TRUE(panel.isNull()) << key;
    EXPECT_TRUE(messages.Seen.isEmpty()) << key << " asked " << messages.Seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->FontPanelCount(), 1) << key;
  }
  // The overview: the save prompt, and Cancel keeps the font.
  ASSERT_EQ(Form->Tabs().currentWidget(), Form->ActiveFontPanel());
  TMessages messages;
  messages.Answers = {TModalResult::mrCancel};
  QTest::keySequence(Form.get(), QKeySequence(Qt::CTRL | Qt::Key_W));
  QApplication::processEvents();
  EXPECT_EQ(messages.Seen.size(), 1);
  EXPECT_EQ(Form->FontPanelCount(), 1);
}

TEST_F(MainCommands, FontPropertiesTakesEitherEnterKey) {
  QDockWidget* properties = Form->Panel(QStringLiteral("dpFontProperties"));
  // The font's loading took the activation: shortcuts go to the active window.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  // Return and the Enter of the number pad are two different keys to Qt, so the command needs a
  // shortcut for each.
  for (const QKeySequence& key : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
    // Hidden again in each round, or the second key would pass on the panel the first one opened.
    properties->hide();
    QTest::keySequence(Form.get(), key);
    QApplication::processEvents();
    EXPECT_TRUE(properties->isVisible()) << key.toString().toStdString();
  }
}

// A glyph window names its glyph in the title and tells the cursor and the
// selection in the status bar.
TEST_F(MainCommands, TheTitleAndTheStatusBarTellTheActiveGlyph) {
  const QString overview = Form->windowTitle();
  // The expected title below is made by replacing this very part, so without it the comparison
  // would be between two unchanged titles.
  ASSERT_TRUE(overview.contains(QStringLiteral(" - [")));
  TFrameGlyph& window = OpenGlyph(U'H');
  EXPECT_EQ(Form->windowTitle(), QString(overview).replace(QStringLiteral(" - ["), QStringLiteral(" - [H - ")));
  // DejaVu Sans's H: one closed quadratic contour of 12 nodes, clockwise as TrueType outlines are.
  EXPECT_EQ(Form->StatusText(1),
            QStringLiteral("H -->   Quadratic contour [0] with 12 nodes and clockwise direction selected"));
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Contour mode"));
  // The cursor in font units, as the mouse moves.
  const QPoint at(qRound(window.FontToScreenX(100)), qRound(window.FontToScreenY(200)));
  QTest::mouseMove(&window.PaintBox(), at);
  QApplication::processEvents();
  // The expected text is worked out back from that pixel. Comparing with 100 and 200 would depend
  // on the zoom of the window.
  const TCoordinatePoint units = window.ScreenToFontCoordinate(TPointF{float(at.x()), float(at.y())});
  EXPECT_EQ(Form->StatusText(0), QStringLiteral("(%1,%2)").arg(std::round(units.X)).arg(std::round(units.Y)));
  EXPECT_LE(std::abs(units.X - 100), 2) << "near the point aimed at";
  Form->Action(QStringLiteral("acViewModePoint"))->trigger();
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Point mode"));
  // A node: its place in the outline and its position; nothing: the outline's counts.
  // DejaVu Sans's H starts at (201, 1493), coming up from (201, 0).
  window.ControllerGlyph().SelectAndCenterPoint(0, 0);
  QApplication::processEvents();
  EXPECT_EQ(Form->StatusText(1),
            QStringLiteral("H -->   Node [contour index: 0 point index: 0] selected (201, 1493) Angle (90.00)"));
  Form->Action(QStringLiteral("acEditClearSelection"))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Form->StatusText(1), QStringLiteral("H -->   1 contour, 12 nodes"));
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  // With the overview active again the glyph has to be gone from the title.
  EXPECT_EQ(Form->windowTitle(), overview);
}

TEST_F(MainCommands, ShowBackgroundAndItsNodesToggleTheirSettings) {
  OpenGlyph(U'H');
  // Pairs each action with a pointer to its setting, so one loop body covers both.
  for (const auto& [name, setting] : {std::pair{"acBackgroundShow", &TAppSettings::ShowBackground},
                                      std::pair{"acBackgroundNodesShow", &TAppSettings::ShowBackgroundNodes}}) {
    QAction* action = Form->Action(QString::fromLatin1(name));
    ASSERT_TRUE(action->isEnabled()) << name;
    const bool was = AppSettings().*setting;
    action->trigger();
    EXPECT_EQ(AppSettings().*setting, !was) << name;
    EXPECT_EQ(action->isChecked(), !was) << name;
    // The second trigger proves that the command toggles, and it leaves the setting as the test
    // found it.
    action->trigger();
    EXPECT_EQ(AppSettings().*setting, was) << name;
  }
}

// The panel shows the glyph of a glyph window as soon as it is active, and
// only the rows that apply to it.
TEST_F(MainCommands, GlyphPropertiesShowTheActiveGlyphAndOnlyItsRows) {
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  // Opened directly and not through OpenGlyph, whose refresh would fill the panel. Here the panel
  // has to follow the activation by itself.
  IGlyphEditWindow* opened = frame.OpenGlyphEditWindow(Glyph(U'R'), Form->ActiveFontPanel(), 0);
  ASSERT_NE(opened, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Props().edName->text(), QStringLiteral("R"));
  EXPECT_EQ(Props().edAW->text(),
            QString::number(Glyph(U'R')->Layers().DefaultMaster()->Metrics().ValueAW()));
  auto* form = static_cast<QFormLayout*>(Props().layout());
  // The class box shares its row with the computed class.
  QString caption;
  // Looks for the row whose field is a layout with the class box in it. The box is not the field
  // itself, so its label has to be reached through the row.
  for (int i = 0; i < form->rowCount() && caption.isEmpty(); ++i)
    if (QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole); field && field->layout() &&
        field->layout()->indexOf(Props().cbGlyphType) >= 0)
      caption = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget())->text();
  EXPECT_EQ(caption, QStringLiteral("OT Class"));
  EXPECT_TRUE(Props().pnlVertMet->isHidden()) << "DejaVu Sans has no vertical metrics";
  EXPECT_TRUE(Props().seLigaCompCount->isHidden());
  // A change in the box shows or hides the count of ligature components at once, without a
  // refresh.
  Props().cbGlyphType->setCurrentIndex(3);  // Ligature
  EXPECT_FALSE(Props().seLigaCompCount->isHidden());
  Props().cbGlyphType->setCurrentIndex(2);  // Base
  EXPECT_TRUE(Props().seLigaCompCount->isHidden());
  Font().SetIncludesVertical(true);
  // The flag above was set on the font directly, so the panel has to be told to look again.
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  EXPECT_FALSE(Props().pnlVertMet->isHidden());
  Font().SetIncludesVertical(false);
}

// Closing a font's tab gives the heap's free pages back at once and again
// after the deferred freeing, with other fonts still open; Close All does it
// once for all its tabs.
TEST_F(MainCommands, ClosingAFontsTabReturnsTheHeapsPages) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  int returned = 0;
  // Replaces the real call, so the test counts requests and does not depend on how the platform's
  // memory behaves.
  Form->fReturnHeapPages = [&returned] { ++returned; };
  const QString serif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  ASSERT_TRUE(Form->OpenFontFile(kNoto, -1));
  // Any second font will do; without the serif file the same one is opened twice, which still
  // makes three panels.
  ASSERT_TRUE(Form->OpenFontFile(QFileInfo::exists(serif) ? serif : kNoto, -1));
  ASSERT_EQ(Form->FontPanelCount(), 3);
  // Opening fonts returns nothing; the counts below start from zero.
  ASSERT_EQ(returned, 0);
  // Ctrl+W on the last one's tab.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->Tabs().setCurrentWidget(Form->FontPanel(2));
  QTest::keyClick(Form.get(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(qmtest::WaitUntil([this] { return Form->FontPanelCount() == 2; }, 5000)) << "the tab did not close";
  // The first call comes with the closing of the tab. The second, awaited on the next line,
  // follows when the memory has been freed in the background.
  EXPECT_EQ(returned, 1);
  ASSERT_TRUE(qmtest::WaitUntil([&returned] { return returned == 2; }, 20000)) << "again after the deferred freeing";
  Form->Action(QStringLiteral("acFileCloseAll"))->trigger();
  EXPECT_EQ(Form->FontPanelCount(), 0);
  // Two tabs were closed, but the count went from 2 to 3: the command makes one call for all of
  // them, and one more after the deferred freeing.
  EXPECT_EQ(returned, 3);
  ASSERT_TRUE(qmtest::WaitUntil([&returned] { return returned == 4; }, 20000)) << "again after the deferred freeing";
}

}  // namespace
}  // namespace qm

// ---- the window with its panels filled

namespace qm {
namespace {

TEST_F(MainCommands, TheWindowWithFilledPanelsIsGrabbed) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  ASSERT_TRUE(Form->OpenFontFile(kNoto, -1));
  Form->resize(1280, 860);
  TFrameGlyph& window = OpenGlyph(U'R');
  Form->Panel(QStringLiteral("dpTransform"))->show();
  Form->Panel(QStringLiteral("dpGlyphProperties"))->show();
  // The panels were shown after the glyph was opened, so they are filled once more before the
  // grab.
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  QApplication::processEvents();
  EXPECT_EQ(Props().edName->text(), QStringLiteral("R"));
  EXPECT_EQ(Props().edCodePoints->text(), Glyph(U'R')->CodePoints().ToStringEx(true));
  EXPECT_FALSE(Props().edAW->text().isEmpty());
  EXPECT_TRUE(Transform().edTransformSizeH->isEnabled());
  // The box shows the width rounded to whole units; the metrics keep the fraction.
  EXPECT_EQ(Transform().edTransformSizeH->text(),
            QString::number(std::nearbyint(Transform().SelectionMetrics().Width)));
  // Part of the file name, so the picture of the scaled run does not overwrite that of the plain
  // one.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString shot = qmtest::SaveScreenshot(Form.get(), QStringLiteral("main-panels-") + (scale.isEmpty() ? "1" : scale.constData()));
  EXPECT_FALSE(shot.isEmpty());
  const QImage canvas = window.PaintBox().grab().toImage();
  // A blank canvas would have one or two colours; more means that something was painted.
  EXPECT_GT(qmtest::DistinctColors(canvas), 2) << "the glyph is drawn";
  const QImage panel = Form->Panel(QStringLiteral("dpTransform"))->grab().toImage();
  EXPECT_GT(qmtest::DistinctColors(panel), 2);
}

TEST(MainCommandsScale, TheWindowWithFilledPanelsIsGrabbedAtOneAndAHalf) {
  // Qt reads this variable when the application starts, so the scale cannot be changed within a
  // run. With it set, this test would otherwise start the scaled run from within the scaled run.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("MainCommands.TheWindowWithFilledPanelsIsGrabbed")));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST_F(MainCommands, TheValidationDockFollowsTheActiveGlyphWindow) {
  // Switched on before the window opens, so the report is there when the glyph is first shown.
  AppSettings().EnableGlyphProblemDetection = true;
  QDockWidget* dock = Form->Panel(QStringLiteral("dpValidation"));
  TFrameValidation& panel = Form->ValidationFrame();
  ASSERT_EQ(dock->widget(), &panel);
  TFrameGlyph& frame = OpenGlyph(U'A', false);
  // Taken from the window's controller, so the expected caption names the glyph that is really
  // being edited.
  TGlyphContainer* glyph = frame.ControllerGlyph().GlyphContainer();
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Auto Validation (%1)").arg(glyph->DisplayName()));
  // The next check reads the first entry, so there has to be one.
  ASSERT_GE(panel.vstGlyphValidation->topLevelItemCount(), 1);
  const TBaseLayer* master = Font().FontMasters().DefaultMaster();
  EXPECT_EQ(panel.vstGlyphValidation->topLevelItem(0)->text(0),
            QStringLiteral("Active layer (%1)").arg(Font().GetLayerName(master)));
  EXPECT_EQ(panel.FileName(), QStringLiteral("Validation_Report_GlyphIndex_%1.txt").arg(glyph->GlyphIndex()));
}

// The Anchors dock follows the glyph selected in the overview, lists its
// anchors as fontTools reads them and takes the glyph's name into its caption.
TEST(AnchorsDock, ListsTheAnchorsOfTheGlyphSelectedInTheOverview) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QProcess script;
  // The script reads the same font independently of the program, and its output is the expected
  // list.
  script.start(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("glyph_anchors_oracle.py")), kNoto, QStringLiteral("A")});
  ASSERT_TRUE(script.waitForFinished(60000));
  const QStringList oracle = QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (oracle.isEmpty()) GTEST_SKIP() << "fontTools read no anchors: " << script.readAllStandardError().toStdString();
  qmtest::TSavedAppSettings saved;
  // These settings keep the new window empty at the start: no fonts from the last session and no
  // welcome screen in front of it.
  AppSettings().FactoryDefaults = true;
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  AppSettings().FilesFromLastTime2.clear();
  // This test builds its own window instead of using the fixture, so the font opened below is the
  // only one.
  auto form = std::make_unique<TMainFormQuillmark>(QStringList{});
  form->resize(1200, 900);
  form->show();
  QDockWidget* dock = form->Panel(QStringLiteral("dpAnchors"));
  form->addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->show();
  ASSERT_TRUE(form->OpenFontFile(kNoto, -1));
  QApplication::processEvents();
  TAnchorManagerFrame& panel = *form->CommandState().Anchors;
  EXPECT_EQ(dock->widget(), &panel);
  TFrameFont& font = form->ActiveFontPanel()->Frame();
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(font.FontManager()->FontContainer().GlyphByName(QStringLiteral("A"), a));
  font.SelectGlyph(a->GlyphIndex());
  // The selection was made in code, so the panels are told of it here, with the glyph selection as
  // the only thing that changed.
  form->UpdateMenuAndToolWindows({TModelChange::mcGlyphSelection});
  QApplication::processEvents();
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Anchors (#36 A)")) << "the glyph's display name";
  QAbstractItemModel& model = *panel.vstAnchors->model();
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r)
    rows << QStringLiteral("%1 %2 %3")
                .arg(model.index(r, 1).data().toString().toLower(), model.index(r, 2).data().toString(),
                     model.index(r, 3).data().toString());
  // The rows are sorted because their order in the panel is not the point. The script's lines are
  // not sorted here, so they have to come in sorted order already.
  rows.sort();
  EXPECT_EQ(rows, oracle);
  // Showing anchors is a glyph window's display option.
  EXPECT_FALSE(panel.acAnchorsShow->isEnabled()) << "the overview";
  IGlyphEditWindow* window = font.OpenGlyphEditWindow(a, form->ActiveFontPanel(), 0);
  ASSERT_NE(window, nullptr);
  form->Tabs().setCurrentWidget(window->Panel());
  QApplication::processEvents();
  EXPECT_TRUE(panel.acAnchorsShow->isEnabled());
  const bool shown = AppSettings().ShowAnchors;
  panel.acAnchorsShow->trigger();
  EXPECT_EQ(AppSettings().ShowAnchors, !shown) << "the View menu's Show Anchors";
  // Toggles the setting back, so the test leaves it as it was.
  panel.acAnchorsShow->trigger();
  form->CloseAllFontPanels(false, true);
}

}  // namespace
}  // namespace qm

// ---- the font's information and insert characters dialogs, shown for real

namespace qm {
namespace {

TEST_F(MainCommands, InsertCharactersAddsTheSnowmanAsOneStep) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  // The program loads the Unicode data at start; this test makes its own.
  std::unique_ptr<TdmGlobalNon> data;
  if (!dmGlobalNon) {
    data = std::make_unique<TdmGlobalNon>();
    data->InitFontData();
  }
  ASSERT_TRUE(Form->OpenFontFile(kNoto, -1));
  Form->UpdateMenuItems();
  ASSERT_TRUE(Form->Action(QStringLiteral("acFontInsertCharacter"))->isEnabled());
  // The snowman must be missing at first; an existing one would make the checks after the dialog
  // meaningless.
  ASSERT_EQ(Font().GlyphIndexByCodepoint(0x2603), -1);
  const int glyphs = int(Font().Count());
  WhenModalShown([](QWidget* aModal) {
    auto* form = dynamic_cast<TAddCharactersForm*>(aModal);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->GoToCharacter(0x2603));
    // Going to the character only points at it. The Add button takes it into the list, and OK adds
    // the list to the font.
    form->AddButton()->click();
    form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  Form->Action(QStringLiteral("acFontInsertCharacter"))->trigger();
  // An absolute count is possible because Manager() now means the font just opened, which had no
  // steps before.
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(int(Font().Count()), glyphs + 1);
  EXPECT_GE(Font().GlyphIndexByCodepoint(0x2603), 0);
  // The font is closed while the Unicode data made above still exist; they go when this function
  // returns, before the fixture takes the window down.
  Form->CloseAllFontPanels(false, true);
}

TEST_F(MainCommands, FontInformationGoesToTheGlyphOfADoubleClickedFigure) {
  Form->UpdateMenuItems();
  ASSERT_TRUE(Form->Action(QStringLiteral("acFontInformation"))->isEnabled());
  int32_t chosen = -1;
  WhenModalShown([&chosen](QWidget* aModal) {
    auto* form = dynamic_cast<TFontPropertiesForm*>(aModal);
    ASSERT_NE(form, nullptr);
    QTreeWidgetItem* row = form->Properties()->topLevelItem(2);
    // Guards the fixed row number: another order of the rows would stop the test here and not give
    // a wrong glyph below.
    ASSERT_EQ(row->text(0), QStringLiteral("Max. Points"));
    // The third column holds the index of the glyph that has the figure. It is kept, since the row
    // is gone once the dialog is closed.
    chosen = row->text(2).toInt();
    emit form->Properties()->itemDoubleClicked(row, 0);
  });
  Form->Action(QStringLiteral("acFontInformation"))->trigger();
  ASSERT_GT(chosen, 0);
  EXPECT_EQ(Manager().SelectedGlyphList().Count(), 1);
  EXPECT_TRUE(Manager().SelectedGlyphList().GetSelected(chosen));
  // Going to a glyph only selects it and must not leave anything to undo.
  EXPECT_EQ(Undos(), 0);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The two-master font in a glyph window: the Masters and Layers dock lists
// both masters, and choosing the second one's row makes it the window's
// edited layer; a layer change elsewhere moves the panel's focus.
TEST_F(MainCommands, TheLayersDockFollowsTheGlyphWindowAndMovesItToAChosenMaster) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("layers_dock_masters.ttf"));
  // The font is made by a script at test time. If the tool is missing no file appears, and the
  // next line skips the test.
  QProcess::execute(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("make_two_master_font.py")), path});
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "the two-master fixture needs python3-fonttools";
  ASSERT_TRUE(Form->OpenFontFile(path, -1));
  QApplication::processEvents();
  QDockWidget* dock = Form->Panel(QStringLiteral("dpMasters"));
  TFrameLayers& panel = Form->LayersFrame();
  ASSERT_EQ(dock->widget(), &panel);
  dock->show();
  TFrameGlyph& frame = OpenGlyph(U'C', false);
  // Gives the dock enough height for its rows, which the mouse click below has to hit.
  Form->resizeDocks({dock}, {300}, Qt::Vertical);
  QApplication::processEvents();
  TFontMaster* regular = Font().FontMasters().Items(0);
  TFontMaster* bold = Font().FontMasters().Items(1);
  QTreeView& tree = *panel.vstMasters;
  QAbstractItemModel& model = *tree.model();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Regular (default)"));
  EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Bold"));
  // Before any click the focused row already matches the layer the window edits.
  EXPECT_EQ(panel.FocusedMaster(), frame.ControllerGlyph().BaseLayerInstance().Layer());

  const QModelIndex boldRow = model.index(1, 0);
  tree.scrollTo(boldRow);
  // visualRect is in the coordinates of the viewport, so the click goes there and not to the tree.
  // The row was scrolled into view first, as a point outside would hit nothing.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(boldRow).center());
  QApplication::processEvents();
  EXPECT_EQ(panel.FocusedMaster(), bold);
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), bold);
  // Choosing another layer to edit changes what is shown, not the font.
  EXPECT_EQ(Undos(), 0);

  // The main window's own layer change reaches the panel.
  Form->LayerChanged(regular);
  QApplication::processEvents();
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), regular);
  EXPECT_EQ(panel.FocusedMaster(), regular);
  EXPECT_TRUE(tree.selectionModel()->isSelected(model.index(0, 0)));
  // Focus and selection are separate in a Qt view. The old row has to be deselected as well, or
  // both masters would look chosen.
  EXPECT_FALSE(tree.selectionModel()->isSelected(model.index(1, 0)));

  // Next Layer steps through the panel's master rows; past the last one the
  // window's own order takes over.
  Form->Action(QStringLiteral("acLayerNext"))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), bold);
  EXPECT_EQ(panel.FocusedMaster(), bold);
  Form->Action(QStringLiteral("acLayerPrevious"))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), regular);
  EXPECT_EQ(panel.FocusedMaster(), regular);
  // Before the first master row the window's own order goes round to the last.
  Form->Action(QStringLiteral("acLayerPrevious"))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), bold);
  EXPECT_EQ(panel.FocusedMaster(), bold);
  Form->Action(QStringLiteral("acLayerNext"))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), regular);
  EXPECT_EQ(panel.FocusedMaster(), regular);
}

// Add Layer from the dock's toolbar is one step, named in the Edit menu.
TEST_F(MainCommands, TheLayersDocksAddLayerIsOneUndoItem) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("layers_dock_add_layer.ttf"));
  QProcess::execute(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("make_two_master_font.py")), path});
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "the two-master fixture needs python3-fonttools";
  ASSERT_TRUE(Form->OpenFontFile(path, -1));
  QApplication::processEvents();
  QDockWidget* dock = Form->Panel(QStringLiteral("dpMasters"));
  TFrameLayers& panel = Form->LayersFrame();
  dock->show();
  OpenGlyph(U'C', false);
  Form->resizeDocks({dock}, {300}, Qt::Vertical);
  QApplication::processEvents();
  QTreeView& tree = *panel.vstMasters;
  const QModelIndex boldRow = tree.model()->index(1, 0);
  tree.scrollTo(boldRow);
  // Makes Bold the current layer, for the delete command below works on the focused one.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(boldRow).center());
  QApplication::processEvents();
  TFontMaster* bold = Font().FontMasters().Items(1);
  ASSERT_EQ(panel.FocusedMaster(), bold);
  // Without the Bold layer the toolbar offers it back.
  panel.Actions().acLayerDeleteLayer->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Undos(), 1);
  // A negative index means that the glyph has no layer for this master.
  ASSERT_LT(panel.Glyph()->Layers().IndexByLayer(bold), 0);
  ASSERT_TRUE(panel.miAddLayer->menuAction()->isEnabled());
  // The entries are made when the menu is about to open, so the signal has to come before they are
  // read.
  emit panel.miAddLayer->aboutToShow();
  // The entry at index 1 is Bold. Regular is not offered, as the glyph still has that layer.
  ASSERT_EQ(panel.miAddLayer->actions().size(), 2);
  EXPECT_EQ(panel.miAddLayer->actions().at(1)->text(), QStringLiteral("Bold"));
  panel.miAddLayer->actions().at(1)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Undos(), 2);
  EXPECT_GE(panel.Glyph()->Layers().IndexByLayer(bold), 0);
  QAction* undo = Form->Action(QStringLiteral("acEditUndo"));
  EXPECT_TRUE(undo->isEnabled());
  const QString added = undo->text();
  EXPECT_EQ(added, QStringLiteral("&Undo Glyph 3 (twosquares) - Add Layer"));
  // The glyph has a layer for both masters again, so there is nothing to offer and the menu is
  // off.
  EXPECT_FALSE(panel.miAddLayer->menuAction()->isEnabled());
  // One Undo takes the layer away again, and the panel offers it back.
  undo->trigger();
  QApplication::processEvents();
  // The deletion is still on the stack; the one undo took back the addition alone.
  EXPECT_EQ(Undos(), 1);
  // The menu text has to move on to the step that is next in line.
  EXPECT_NE(undo->text(), added);
  EXPECT_TRUE(panel.miAddLayer->menuAction()->isEnabled());
}

}  // namespace
}  // namespace qm
