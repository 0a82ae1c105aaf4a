// The font properties panel over a real font window: what its fields
// become as property changes, the refresh that refills only when the
// tracker moved, sections, the wheel, and the naming and legal page.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "export/exportoptions.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "overview/fontwindow.h"
#include "uicommon/activeforminfo.h"
#include "panels/addgaspfrm.h"
#include "panels/frames.fontproperties.h"
#include "uicommon/linebreakmemo.h"
#include "panels/localizededitfrm.h"
#include "uicommon/mainwindow.calls.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.instances.h"
#include "metrics/stems.font.h"
#include "metrics/stems.snippets.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// The main window that the font frame calls into. The calls do nothing, so a model change does not
// refresh the panel here: each test has to invalidate the tracker and fill the panel itself when
// it wants to see the new state.
class TPropertiesMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// Builds the panel over a font window with an imported font, with no main window around it. The
// tests change the font through the panel or directly through Metrics(), and count undo steps to
// see whether something was recorded. Derived fixtures change the font by overriding FontPath().
class FontPropertiesTest : public ::testing::Test {
 protected:
  virtual QString FontPath() const { return QString::fromLatin1(qmtest::kDejaVuSans); }
  void SetUp() override {
    // A skip here leaves Window and Panel null. The test body does not run then, but TearDown
    // still does.
    if (!QFileInfo::exists(FontPath())) GTEST_SKIP() << FontPath().toStdString() << " is not installed";
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(FontPath());
    // Empties the undo history after the import, so that no step from loading the font is left for
    // a test to undo.
    manager->UndoRedoRepeat().Clear();
    Window = std::make_unique<TDockPanelFont>();
    Window->Frame().SetMainWindow(&Main);
    // Ownership of the manager moves into the frame here, so the import and the clearing of the
    // history, which use the local pointer, come before. From now on it is reached through
    // Manager().
    Window->Frame().SetFontManager(std::move(manager));
    Window->Frame().Initialize();
    // The panel finds its document through the tracker, so the frame must be the active one before
    // SetData fills the fields.
    Tracker.Activate(&Window->Frame());
    Panel = std::make_unique<TFontPropertiesFrame>();
    Panel->resize(420, 500);
    Panel->Initialize();
    Panel->SetData(&Tracker);
  }
  // The panel goes before the window whose font it shows. After a skipped SetUp both pointers are
  // null and the resets do nothing.
  void TearDown() override {
    Panel.reset();
    Window.reset();
  }
  TTrueTypeFontManager& Manager() { return *Window->Frame().FontManager(); }
  TGlobalMetrics& Metrics() { return Manager().FontContainer().GlobalMetrics(); }
  int Undos() { return Manager().UndoRedoRepeat().UndoCount(); }
  // The field's change as the main window's commit would send it.
  bool Commit(QWidget* aField) {
    TChangedFontData data;
    if (!Panel->DetermineChangedFontData(aField, data)) return false;
    TFontCommands(Manager()).ActionFontPropertyChange(data);
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
    return true;
  }

  // The manager and the frame are given the addresses of UI and Main, so both are declared before
  // Window and outlive it.
  qmtest::TRecordingUIService UI;
  TPropertiesMainWindow Main;
  std::unique_ptr<TDockPanelFont> Window;
  TActiveFormInfo Tracker;
  std::unique_ptr<TFontPropertiesFrame> Panel;
};

}  // namespace

TEST_F(FontPropertiesTest, FieldsBecomeOnePropertyChange) {
  TFontPropertiesFrame& p = *Panel;
  // The cases run in order on one panel, and texts stay in the boxes from case to case. The third
  // case relies on this: it sets the major box to 3 and reads the 1000 that the second case left
  // in the minor box. The minor number counts thousandths, so "1" and "5" mean 1.005: 0.005 *
  // 65536 = 327.68, rounded to 328, which is 0x0148. A minor of 1000 gives no carry, so 2 and 1000
  // stay at 2.000.
  const struct {
    const char* Case;
    QLineEdit* Field;
    QString Major, Text;
    bool Changes;
    TUniversalFontProperty Property;
    TFontPropertyType Type;
    // The raw 16.16 value: the whole part in the upper 16 bits, the fraction in 65536ths below.
    // 12.5 is 12 and 32768/65536, so 0x000C8000. The two infinities are the largest and the
    // smallest 32-bit value.
    int32_t Fixed;
    double Double;
  } cases[] = {
      {"version 1.5", p.edFontRevisionMinor, "1", "5", true, TUniversalFontProperty::ufpFontRevision,
       TFontPropertyType::fptFixed, 0x00010148, 0},
      {"minor 1000 is .000", p.edFontRevisionMinor, "2", "1000", true, TUniversalFontProperty::ufpFontRevision,
       TFontPropertyType::fptFixed, 0x00020000, 0},
      {"the major box, minor still 1000", p.edFontRevisionMajor, "", "3", true, TUniversalFontProperty::ufpFontRevision,
       TFontPropertyType::fptFixed, 0x00030000, 0},
      {"inf", p.edAxisValueMax, "", " inf ", true, TUniversalFontProperty::ufpAxisValueMax, TFontPropertyType::fptFixed,
       0x7FFFFFFF, 0},
      {"-INF", p.edAxisValueMin, "", "-INF", true, TUniversalFontProperty::ufpAxisValueMin, TFontPropertyType::fptFixed,
       static_cast<int32_t>(0x80000000), 0},
      {"a number", p.edAxisValueMin, "", "12.5", true, TUniversalFontProperty::ufpAxisValueMin,
       TFontPropertyType::fptFixed, 0x000C8000, 0},
      {"no number in a default is 0", p.edAxisValueDefault, "", "4OO", true, TUniversalFontProperty::ufpAxisValueDefault,
       TFontPropertyType::fptFloat, 0, 0},
      {"linked", p.edAxisValueLinked, "", "700", true, TUniversalFontProperty::ufpAxisValueLinked,
       TFontPropertyType::fptFloat, 0, 700},
      {"units per em", p.edFontUnitsPerEm, "", "1000", true, TUniversalFontProperty::ufpFontUnitsPerEm,
       TFontPropertyType::fptInteger, 0, 0},
      {"a number box holding no number", p.edFontUnitsPerEm, "", "", false, TUniversalFontProperty::ufpUndefined,
       TFontPropertyType::fptText, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // An empty Major leaves the major box as it is, for cases about other fields and for the one
    // that edits the major box itself.
    if (!c.Major.isEmpty()) p.edFontRevisionMajor->setText(c.Major);
    c.Field->setText(c.Text);
    TChangedFontData data;
    // When no change comes out, the record must still be untouched. The last case expects the
    // undefined property and the text type, which are what a fresh TChangedFontData holds.
    ASSERT_EQ(p.DetermineChangedFontData(c.Field, data), c.Changes);
    EXPECT_EQ(data.FontProperty, c.Property);
    EXPECT_EQ(data.PropertyType, c.Type);
    // Just the member that belongs to the property type is compared. The Fixed and Double columns
    // of the other rows are fillers.
    if (c.Type == TFontPropertyType::fptFixed) {
      EXPECT_EQ(data.ValueFixed.Value(), c.Fixed);
    } else if (c.Type == TFontPropertyType::fptFloat) {
      EXPECT_EQ(data.ValueDouble, c.Double);
    } else if (c.Type == TFontPropertyType::fptInteger) {
      EXPECT_EQ(data.ValueInteger, c.Text.toInt());
    }
  }
  // Name fields send their text as it stands; controls of no field nothing.
  p.edFontPreferredFamily->setText(QStringLiteral(" Probe Sans "));
  TChangedFontData data;
  ASSERT_TRUE(p.DetermineChangedFontData(p.edFontPreferredFamily, data));
  EXPECT_EQ(data.FontProperty, TUniversalFontProperty::ufpFontName);
  EXPECT_EQ(data.ValueText, QStringLiteral(" Probe Sans "));
  // A button is no field, and a null widget is accepted as well. Both answer false.
  EXPECT_FALSE(p.DetermineChangedFontData(p.btnFontCreatedNow, data));
  EXPECT_FALSE(p.DetermineChangedFontData(nullptr, data));
}

// Thousandths don't fit exactly into 65536ths, so the way back has to round. 0.999 * 65536 =
// 65470.46 is stored as 65470, which is 998.99 thousandths: cutting off would show 998. A minor of
// 7 is stored as 459/65536 and comes back as three digits, because "7" alone could be read as .7.
TEST_F(FontPropertiesTest, MinorVersion999IsStoredAndShownAgain) {
  Panel->edFontRevisionMajor->setText(QStringLiteral("2"));
  Panel->edFontRevisionMinor->setText(QStringLiteral("999"));
  ASSERT_TRUE(Commit(Panel->edFontRevisionMinor));
  EXPECT_EQ(Metrics().fFontRevision.Major, 2);
  EXPECT_EQ(Metrics().fFontRevision.Minor, 65470);
  EXPECT_EQ(Panel->edFontRevisionMinor->text(), QStringLiteral("999"));
  Panel->edFontRevisionMinor->setText(QStringLiteral("7"));
  ASSERT_TRUE(Commit(Panel->edFontRevisionMinor));
  EXPECT_EQ(Panel->edFontRevisionMinor->text(), QStringLiteral("007"));
}

TEST_F(FontPropertiesTest, RefreshRefillsOnlyAfterAnActivationChange) {
  // The count is taken after SetUp, whose SetData has already filled the panel, so the test
  // compares differences and not absolute numbers.
  const int fills = Panel->FillCount();
  Panel->RefreshData();
  Panel->RefreshData();
  EXPECT_EQ(Panel->FillCount(), fills) << "no tracker change";
  // A model change in the same window repaints the lists only.
  Tracker.Invalidate();
  Panel->RefreshData();
  EXPECT_EQ(Panel->FillCount(), fills);
  // Another window: everything again, once.
  Tracker.Closed(&Window->Frame());
  Tracker.CommitActivate();
  Panel->RefreshData();
  EXPECT_EQ(Panel->FillCount(), fills) << "nothing available: tried again next time";
  Tracker.Activate(&Window->Frame());
  Panel->RefreshData();
  // Exactly one more fill: the failed try before did not count, and the next refresh with the same
  // tracker state adds none.
  EXPECT_EQ(Panel->FillCount(), fills + 1);
  Panel->RefreshData();
  EXPECT_EQ(Panel->FillCount(), fills + 1);
}

TEST_F(FontPropertiesTest, SectionsStartExpandedAndReturnToTheirHeight) {
  // The four terms are the sections of the four pages, in the order font, axes, masters and
  // instances, 21 in all. A new section has to be added here.
  ASSERT_EQ(Panel->Sections().size(), 3u + 3u + 9u + 6u);
  for (TFontPropertiesSection* section : Panel->Sections()) EXPECT_FALSE(section->Collapsed);
  TFontPropertiesSection& legal = Panel->Section(QStringLiteral("FontLegal"));
  // The size hints are read after the panel is shown and its events are handled, so that the
  // layout has settled before open and header are measured.
  Panel->show();
  QApplication::processEvents();
  const int open = legal.Panel->sizeHint().height();
  const int header = legal.Header->sizeHint().height();
  // Two rounds, because a section that forgot its height on the first collapse would show it only
  // when it opens again, and one that adds up a margin each time only on the second round.
  for (int round = 0; round < 2; ++round) {
    legal.Toggle->click();
    QApplication::processEvents();
    EXPECT_TRUE(legal.Collapsed);
    EXPECT_EQ(legal.Panel->sizeHint().height(), header);
    legal.Toggle->click();
    QApplication::processEvents();
    EXPECT_EQ(legal.Panel->sizeHint().height(), open);
  }
}

TEST_F(FontPropertiesTest, TheWheelScrollsAnInnerListToItsEndThenThePage) {
  Panel->resize(420, 320);
  // The scroll area sits inside its tab page, so its parent widget is what the tab widget can make
  // current.
  Panel->pcFontProperties->setCurrentWidget(Panel->sbMasters->parentWidget());
  Panel->show();
  QApplication::processEvents();
  QPlainTextEdit& memo = *Panel->mmMasterNote;
  // The memo is enabled by hand, since a disabled widget does not take part in wheel handling as
  // the test needs it.
  memo.setEnabled(true);
  QStringList lines;
  // Forty lines are more than the memo shows at once. The assertion on its maximum below makes
  // sure that there is something to scroll.
  for (int i = 0; i < 40; ++i) lines << QString::number(i);
  memo.setPlainText(lines.join(QLatin1Char('\n')));
  Panel->sbMasters->ensureWidgetVisible(&memo);
  QApplication::processEvents();
  QScrollBar* page = Panel->sbMasters->verticalScrollBar();
  QScrollBar* inner = memo.verticalScrollBar();
  ASSERT_GT(inner->maximum(), 0);
  inner->setValue(0);
  const int pageStart = page->value();
  // One notch of a wheel towards the user: 120 units is one step in Qt, and negative is down. The
  // event goes to the viewport, the widget that a real wheel event over the text reaches first.
  auto wheelDown = [&] {
    const QPoint at = memo.viewport()->rect().center();
    QWheelEvent e(QPointF(at), QPointF(memo.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &e);
  };
  int turns = 0;
  // The limit of 100 turns ends the loop if the memo never moves. The assertion after the loop
  // then reports that its end was not reached.
  while (inner->value() < inner->maximum() && turns < 100) {
    wheelDown();
    ++turns;
    EXPECT_EQ(page->value(), pageStart) << "the list scrolls first";
  }
  ASSERT_EQ(inner->value(), inner->maximum());
  // Without room left below, the page could not move, and the next expectation would hold without
  // the wheel having done anything.
  ASSERT_LT(pageStart, page->maximum());
  wheelDown();
  // One step of the page is 64 pixels, cut at the page's end: from 0 with a maximum of 40 the page
  // would stand at 40.
  EXPECT_EQ(page->value(), std::min(pageStart + 64, page->maximum())) << "then the page, one step";
}

// Over any list or memo of any page that cannot scroll further down, the
// wheel scrolls the page; over one that can, the list.
TEST_F(FontPropertiesTest, TheWheelScrollsThePageOverEveryListAtItsEnd) {
  Panel->resize(420, 320);
  Panel->show();
  QApplication::processEvents();
  int seen = 0;
  for (QScrollArea* page : {Panel->sbFont, Panel->sbAxes, Panel->sbMasters, Panel->sbInstances}) {
    Panel->pcFontProperties->setCurrentWidget(page->parentWidget());
    QApplication::processEvents();
    for (QAbstractScrollArea* list : page->widget()->findChildren<QAbstractScrollArea*>()) {
      // Lists on hidden parts and viewports of under 4 pixels can't be scrolled over and are
      // passed by. They don't count in seen.
      if (!list->isVisible() || list->viewport()->height() < 4) continue;
      const std::string id = list->objectName().toStdString();
      page->ensureWidgetVisible(list);
      QApplication::processEvents();
      QScrollBar* bar = list->verticalScrollBar();
      QScrollBar* pageBar = page->verticalScrollBar();
      // Each list starts from the top of the page, so the position does not depend on the list
      // handled before it.
      pageBar->setValue(0);
      page->ensureWidgetVisible(list, 0, 0);
      QApplication::processEvents();
      if (pageBar->maximum() == 0) continue;  // a page that fits has nothing to scroll
      // A list at the bottom of the page would leave the page at its end, where it cannot go down
      // any further. One pixel back gives the wheel something to move.
      if (pageBar->value() >= pageBar->maximum()) pageBar->setValue(pageBar->maximum() - 1);
      // For a list whose content fits, the maximum is 0 and it is at its end already. Such lists
      // must hand the wheel to the page as well.
      bar->setValue(bar->maximum());
      const int pageAt = pageBar->value();
      const QPoint at = list->viewport()->rect().center();
      QWheelEvent down(QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(list->viewport(), &down);
      EXPECT_GT(pageBar->value(), pageAt) << id << ": the page scrolls";
      EXPECT_EQ(bar->value(), bar->maximum()) << id;
      // The counter-check for lists with more content than room: back at the top, the same wheel
      // turn moves the list and leaves the page alone.
      if (bar->maximum() > 0) {
        bar->setValue(0);
        const int pageNow = pageBar->value();
        QWheelEvent again(QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &again);
        EXPECT_EQ(pageBar->value(), pageNow) << id << ": the list takes it while it can scroll";
        EXPECT_GT(bar->value(), 0) << id;
      }
      ++seen;
    }
  }
  // Guards against a test that passes because every list was skipped.
  EXPECT_GE(seen, 4);
}

TEST_F(FontPropertiesTest, NameListsShowTheDefaultTextAndTheOtherLanguages) {
  // The edit shows the 1033 (US English) name. The button counts the names in other languages, so
  // 1033 with 1031 gives +1, and 1031 with 1036 gives +2. The hint appears when there are names
  // but none for 1033. It is a placeholder and not text, so a commit does not take it for a name.
  const struct {
    std::vector<std::pair<int, const char*>> Names;
    const char* Text;
    const char* Hint;
    const char* Button;
  } cases[] = {
      {{{1033, "Probe"}, {1031, "Sonde"}}, "Probe", "", "+1"},
      {{{1031, "Sonde"}}, "", "<Localized>", "+1"},
      {{{1031, "Sonde"}, {1036, "Sonde"}}, "", "<Localized>", "+2"},
      {{}, "", "", "..."},
  };
  for (const auto& c : cases) {
    // The names are changed directly in the font, without an undo step, so the panel has to be
    // filled again by hand.
    Metrics().fNameDesigner.Clear();
    for (const auto& [language, text] : c.Names) Metrics().fNameDesigner.AddName(language, QString::fromLatin1(text));
    Panel->SetData(&Tracker);
    SCOPED_TRACE(c.Button);
    EXPECT_EQ(Panel->edFontDesigner->text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(Panel->edFontDesigner->placeholderText(), QString::fromLatin1(c.Hint));
    EXPECT_EQ(Panel->btnFontDesigner->text(), QString::fromLatin1(c.Button));
    EXPECT_TRUE(Panel->edFontDesigner->isEnabled());
    EXPECT_TRUE(Panel->btnFontDesigner->isEnabled());
  }
  // Without a document every field is cleared.
  TActiveFormInfo none;
  Panel->SetData(&none);
  EXPECT_FALSE(Panel->edFontDesigner->isEnabled());
  EXPECT_EQ(Panel->btnFontDesigner->text(), QStringLiteral("..."));
  EXPECT_FALSE(Panel->btnFontSampleCheck->isEnabled());
  EXPECT_FALSE(Panel->cbAutoUpdateModifiedTimestamp->isEnabled());
  EXPECT_EQ(Panel->cbFontEmbedding->currentIndex(), -1);
}

TEST_F(FontPropertiesTest, TheNameEditorRecordsAStepOnlyForAChange) {
  Metrics().fNameCopyright.Clear();
  Metrics().fNameCopyright.AddName(1033, QStringLiteral("(c) Probe"));
  Panel->SetData(&Tracker);
  // The button's click opens a modal dialog and returns only when it is closed. The timer is
  // therefore set before the click and fires inside the dialog's own event loop, where it edits
  // the form and accepts it. The flag seen tells an OK without changes from a dialog that never
  // opened, which would also leave the undo count as it was.
  auto run = [&](const std::function<void(TLocalizedEditForm&)>& aEdit) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      if (auto* form = dynamic_cast<TLocalizedEditForm*>(QApplication::activeModalWidget())) {
        seen = true;
        aEdit(*form);
        form->accept();
      }
    });
    Panel->btnFontNameCopyright->click();
    EXPECT_TRUE(seen);
  };
  const int before = Undos();
  run([](TLocalizedEditForm& aForm) {
    EXPECT_FALSE(aForm.SingleLine) << "copyright is edited in several lines";
    EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Font Copyright"));
    EXPECT_EQ(aForm.SingleName()->Language, 1033);
  });
  EXPECT_EQ(Undos(), before) << "OK without a change";
  // AddEntry makes the new entry the current one, so the language and the text that follow go into
  // it and not into the 1033 entry.
  run([](TLocalizedEditForm& aForm) {
    aForm.AddEntry();
    aForm.cbLanguageID->setCurrentIndex(aForm.cbLanguageID->findData(1031));
    aForm.mmContent->SetRawText(QStringLiteral("(c) Sonde"));
  });
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fNameCopyright.NameByLanguage(1031), QStringLiteral("(c) Sonde"));
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  // The English name is still the shown text, so only the new German one counts on the button.
  EXPECT_EQ(Panel->btnFontNameCopyright->text(), QStringLiteral("+1"));
}

// The editor's Content column shows the names as the export writes them:
// with one instance selected, its own variables expand too.
TEST_F(FontPropertiesTest, TheNameEditorExpandsTheSelectedInstancesVariables) {
  TFontContainer& font = Manager().FontContainer();
  TVarInstances& instances = font.VarInstances();
  ASSERT_GT(instances.Count(), 0);
  // Exactly one instance is selected. The variables of an instance can be filled in only when it
  // is clear which instance is meant.
  for (int i = 0; i < instances.Count(); ++i) instances.Items(i)->SetSelected(i == 0);
  TVarInstance& instance = *instances.Items(0);
  instance.StyleName.Clear();
  instance.StyleName.AddName(1033, QStringLiteral("Book"));
  instance.NameFullFontName.Clear();
  // The stored names keep the variables in angle brackets. With the style "Book" the first becomes
  // the family and " Book", the second "Book by " and the family.
  instance.NameFullFontName.AddName(1033, QStringLiteral("<Family> <Style>"));
  Metrics().fNameCopyright.Clear();
  Metrics().fNameCopyright.AddName(1033, QStringLiteral("<Style> by <Family>"));
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  const QString family = Metrics().fFontName.DefaultName();
  ASSERT_FALSE(family.isEmpty());
  // One button belongs to a name of the instance itself, the other to a name of the whole font.
  // Both editors must be given the selected instance.
  const struct {
    const char* Button;
    QString Shown;
  } cases[] = {
      {"btnInstanceNameFullFontName", family + QStringLiteral(" Book")},
      {"btnFontNameCopyright", QStringLiteral("Book by ") + family},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    auto* button = Panel->findChild<QPushButton*>(QString::fromLatin1(c.Button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QString shown;
    const TVarInstance* given = nullptr;
    // Runs inside the modal dialog that the click below opens. It notes the instance and the text
    // of the first row's Content column, and rejects the dialog so that the font stays unchanged.
    QTimer::singleShot(0, [&] {
      if (auto* form = dynamic_cast<TLocalizedEditForm*>(QApplication::activeModalWidget())) {
        given = form->VarInstance;
        if (QTreeWidgetItem* row = form->vstLocalizedNames->topLevelItem(0)) shown = row->text(1);
        form->reject();
      }
    });
    button->click();
    // Compares addresses: the editor has to work on the font's own instance. If no dialog came up,
    // given is still null and fails here.
    EXPECT_EQ(given, &instance);
    EXPECT_EQ(shown, c.Shown);
  }
}

// Works on a form of its own, without the panel or a modal loop. Each step goes on from the entry
// and text that the step before left, so the order matters.
TEST_F(FontPropertiesTest, TheNameEditorsRowsLanguagesAndLineBreaks) {
  TLocalizedEditForm form;
  form.SingleLine = false;
  form.SingleNameList.AddName(1033, QStringLiteral("line one\r\nline two"));
  form.SingleNameList.AddName(1031, QStringLiteral("Zeile"));
  form.Initialize();
  ASSERT_NE(form.SingleName(), nullptr);
  EXPECT_EQ(form.SingleName()->Language, 1033);
  EXPECT_FALSE(form.btnFixLineBreaks->isEnabled()) << "CR LF only";
  // A paste with a bare LF.
  QApplication::clipboard()->setText(QStringLiteral("\nthree\nfour"));
  form.mmContent->moveCursor(QTextCursor::End);
  form.mmContent->paste();
  // The pasted line feeds stay as they are while the CR LF from before keeps its form. The value
  // has to hold both kinds, or the button for fixing them would have nothing to detect.
  EXPECT_EQ(form.SingleName()->Value, QStringLiteral("line one\r\nline two\nthree\nfour"));
  EXPECT_TRUE(form.btnFixLineBreaks->isEnabled());
  form.btnFixLineBreaks->click();
  // Just the bare line feeds gain a CR. The CR LF pair that was already there is not doubled to CR
  // CR LF.
  EXPECT_EQ(form.SingleName()->Value, QStringLiteral("line one\r\nline two\r\nthree\r\nfour"));
  EXPECT_FALSE(form.btnFixLineBreaks->isEnabled());
  // A typed language that is no number becomes -1 (shown empty, as every
  // language below 1); a typed number is taken as it is.
  form.cbLanguageID->setEditText(QStringLiteral("Klingon"));
  EXPECT_EQ(form.SingleName()->Language, -1);
  EXPECT_EQ(form.vstLocalizedNames->topLevelItem(0)->text(0), QString());
  form.cbLanguageID->setEditText(QStringLiteral("1106"));
  // 1106 is typed as a number and not chosen from the list. The row still shows the language's
  // name, so the lookup goes by the number.
  EXPECT_EQ(form.SingleName()->Language, 1106);
  EXPECT_EQ(form.vstLocalizedNames->topLevelItem(0)->text(0), QStringLiteral("Welsh - United Kingdom"));
  // Deleting the selected row leaves the first remaining one selected; all
  // rows gone leaves the content disabled.
  form.DeleteSelected();
  ASSERT_NE(form.SingleName(), nullptr);
  // The deleted row was the one changed to 1106, so the German entry is what remains and becomes
  // the current one.
  EXPECT_EQ(form.SingleName()->Language, 1031);
  form.DeleteSelected();
  EXPECT_EQ(form.SingleName(), nullptr);
  EXPECT_FALSE(form.mmContent->isEnabled());
  EXPECT_FALSE(form.acDelete->isEnabled());
}

// Load and Save work on the memo; a file that fails is said, and the memo
// keeps its text.
TEST_F(FontPropertiesTest, TheNameEditorSaysWhenAFileCannotBeLoadedOrSaved) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TLocalizedEditForm form;
  form.SingleLine = false;
  form.SingleNameList.AddName(1033, QStringLiteral("kept\r\ntext"));
  form.Initialize();
  const QString saved = dir.filePath(QStringLiteral("names.txt"));
  // Collects the messages shown from here on, so the two failures below can be counted and a
  // success can be checked to be silent.
  qmtest::TMessages messages;
  ASSERT_TRUE(form.SaveToFile(saved));
  // The memo gets another text first. Otherwise the load could do nothing and the comparison would
  // still hold.
  form.mmContent->SetRawText(QStringLiteral("other"));
  ASSERT_TRUE(form.LoadFromFile(saved));
  EXPECT_EQ(form.mmContent->RawText(), QStringLiteral("kept\r\ntext"));
  EXPECT_TRUE(messages.Seen.isEmpty());
  // The folder "gone" does not exist, so neither reading nor writing can succeed with this path.
  const QString missing = dir.filePath(QStringLiteral("gone/none.txt"));
  EXPECT_FALSE(form.LoadFromFile(missing));
  EXPECT_EQ(form.mmContent->RawText(), QStringLiteral("kept\r\ntext"));
  EXPECT_FALSE(form.SaveToFile(missing));
  ASSERT_EQ(messages.Seen.size(), 2);
  EXPECT_TRUE(messages.Seen[0].contains(QStringLiteral("Could not read"))) << messages.Seen[0].toStdString();
  EXPECT_TRUE(messages.Seen[0].contains(missing));
  EXPECT_TRUE(messages.Seen[1].contains(QStringLiteral("Could not write"))) << messages.Seen[1].toStdString();
}

TEST_F(FontPropertiesTest, TheSampleCheckListsTheFirstTenMissingCharactersSorted) {
  qmtest::TMessages messages;
  QString sample = QStringLiteral("Ab");
  // Adds twelve characters in falling order, from U+4E0B down to U+4E00, and the next line repeats
  // the first one.
  for (char32_t c = 0x4E0B; c >= 0x4E00; --c) sample += QString::fromUcs4(&c, 1);
  sample += QChar(0x4E0B);
  Panel->edFontSample->setText(sample);
  Panel->btnFontSampleCheck->click();
  QString expected = QStringLiteral("The sample text contains characters that are not included in the font:");
  // The check takes the first ten missing characters in the order of the text, U+4E0B down to
  // U+4E02, and only then sorts them. That is why the expected list starts at U+4E02 and not at
  // U+4E00. Sorting before cutting would end it at U+4E09, and counting the repeated U+4E0B twice
  // is ruled out as well.
  for (int32_t c = 0x4E02; c <= 0x4E0B; ++c) expected += QLatin1Char(' ') + FormatIntegerAsCodePoint(c);
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_EQ(messages.Seen[0], expected);
  Panel->edFontSample->clear();
  Panel->btnFontSampleCheck->click();
  ASSERT_EQ(messages.Seen.size(), 2);
  // An empty sample misses no character, so it gives the good answer and not an error.
  EXPECT_EQ(messages.Seen[1], QStringLiteral("All characters from the sample text are available in the font."));
}

TEST_F(FontPropertiesTest, EmbeddingShowsTheStrongestRightAndCommitsItsBits) {
  // 0x0304 is three bits of the OS/2 fsType: 0x0004 for preview and print, 0x0100 for no
  // subsetting and 0x0200 for bitmaps only.
  Metrics().fFontEmbedding = 0x0304;
  Panel->SetData(&Tracker);
  EXPECT_EQ(Panel->cbFontEmbedding->currentText(), QStringLiteral("Preview & Print (read-only)"));
  EXPECT_TRUE(Panel->cbFontEmbeddingNoSubsetting->isChecked());
  EXPECT_TRUE(Panel->cbFontEmbeddingBitmapOnly->isChecked());
  const int before = Undos();
  // Each of the three controls stands for the whole value. Committing one puts the same 0x0304
  // together again from all three, so no step is recorded.
  for (QWidget* field : std::initializer_list<QWidget*>{Panel->cbFontEmbedding, Panel->cbFontEmbeddingNoSubsetting,
                                                        Panel->cbFontEmbeddingBitmapOnly})
    Commit(field);
  EXPECT_EQ(Undos(), before) << "unchanged";
  // Two rights at once: 0x0004 and 0x0008, of which the box shows the wider one, editable.
  Metrics().fFontEmbedding = 0x000C;
  Panel->SetData(&Tracker);
  EXPECT_EQ(Panel->cbFontEmbedding->currentText(), QStringLiteral("Editable (read-write)"));
  // The box is not touched, yet the commit records a step: the value built from the controls has
  // one right only, so 0x000C becomes 0x0008.
  Commit(Panel->cbFontEmbeddingNoSubsetting);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fFontEmbedding, 8);
}

TEST_F(FontPropertiesTest, NowStoresTheCurrentSecondOnce) {
  const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26), QTimeZone::utc());
  // The panel asks this function for the time. A fixed answer makes both clicks fall into the same
  // second, which a real clock could not promise.
  Panel->Clock = [now] { return now; };
  const int before = Undos();
  Panel->btnFontModifiedNow->click();
  EXPECT_EQ(Undos(), before + 1);
  // 2026-03-14 15:09:26 UTC is 3856345766 seconds after 1904-01-01 (Python's datetime).
  EXPECT_EQ(Metrics().fModified, int64_t(3856345766));
  Panel->btnFontModifiedNow->click();
  EXPECT_EQ(Undos(), before + 1) << "the same second";
}

// "Update additional metrics on export" as an import ticks it keeps the
// values its source stated; the user's untick and tick drop them, so that
// the export works out every value again.
TEST_F(FontPropertiesTest, TheUsersTickOfTheMetricsUpdateDropsWhatAnImportKept) {
  TMemIniFileEx& settings = Manager().Project().ExportSettings();
  using A = TAdditionalMetric;
  const TAdditionalMetrics stated{A::amUnderlinePosition, A::amUnderlineThickness};
  // Writes the option as an import leaves it: switched on, with two metrics marked as kept. The
  // project's settings are changed directly, so the tracker is invalidated and the panel filled
  // before the box is read.
  WriteAutoMetricsOption(settings, true, stated);
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  QCheckBox* box = Panel->cbAutoUpdateAdditionalMetrics;
  ASSERT_TRUE(box->isEnabled());
  EXPECT_TRUE(box->isChecked());
  // Builds the options anew from the settings on each call. An object kept from before the click
  // would still show the old state.
  const auto options = [&] { return TIniFileTTFExportOptions(settings, QStringLiteral("options.ttf")); };
  EXPECT_TRUE(options().AutoCalcs.Contains(TExportAutoCalc::eacMetrics));
  EXPECT_EQ(options().KeptAdditionalMetrics, stated);
  // The first click unticks the box, the second ticks it again. The kept metrics are gone after
  // the first and must not return with the second.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    box->click();
    EXPECT_EQ(box->isChecked(), ticked);
    EXPECT_EQ(options().AutoCalcs.Contains(TExportAutoCalc::eacMetrics), ticked);
    EXPECT_TRUE(options().KeptAdditionalMetrics.IsEmpty());
    // The key itself has to be gone, not just be empty.
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("options"), QStringLiteral("autometricskept")));
  }
}

TEST_F(FontPropertiesTest, ALongLicenceSurvivesARefillAndACommit) {
  // 40000 characters is more than the 32767 that a QLineEdit keeps by default. A field with that
  // limit would cut the text on filling, and the next commit would store the shortened licence.
  // The different last character shows whether the end survived.
  const QString licence = QString(39999, QLatin1Char('x')) + QLatin1Char('y');
  Metrics().fNameLicense.Clear();
  Metrics().fNameLicense.AddName(1033, licence);
  Panel->SetData(&Tracker);
  EXPECT_EQ(Panel->edFontLicenseAgreement->text(), licence);
  const int before = Undos();
  Commit(Panel->edFontLicenseAgreement);
  EXPECT_EQ(Undos(), before) << "the shown text is the stored one";
  // One character more, so 40001 is expected in the font and, after the refill in Commit, in the
  // field too.
  Panel->edFontLicenseAgreement->setText(licence + QLatin1Char('z'));
  Commit(Panel->edFontLicenseAgreement);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fNameLicense.DefaultName().size(), 40001);
  EXPECT_EQ(Panel->edFontLicenseAgreement->text().size(), 40001);
  // The link edits keep at most 1024 characters.
  EXPECT_EQ(Panel->edFontVendorLink->maxLength(), 1024);
}

TEST_F(FontPropertiesTest, LinksOpenOnlyWebAddresses) {
  // A null in Opened means that nothing may be opened. Just http and https pass: a file address, a
  // plain path and a script address are dropped without a call. The first case has blanks around
  // it, which are cut before the address is passed on.
  const struct {
    const char* Text;
    const char* Opened;
  } cases[] = {
      {" https://example.org/licence ", "https://example.org/licence"},
      {"http://example.org", "http://example.org"},
      {"file:///etc/passwd", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"javascript:alert(1)", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    UI.Log.clear();
    Panel->edFontLicenseAgreementLink->setText(QString::fromLatin1(c.Text));
    Panel->btnFontLicenseAgreementLinkOpen->click();
    if (c.Opened != nullptr) {
      // The recording service writes each opened address into its log. Comparing the whole log
      // also shows that the address was opened once.
      EXPECT_EQ(UI.Log, QStringList{QStringLiteral("url: ") + QString::fromLatin1(c.Opened)}) << c.Text;
    } else {
      EXPECT_TRUE(UI.Log.isEmpty()) << c.Text;
    }
  }
}

// ---- the round trip through an export

#include <QProcess>

#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"

namespace {

// What fontTools reads of the exported font (fontproperties_oracle.py).
QStringList ExportedFacts(TFontContainer& aFont, const QString& aName) {
  TCustomTTFExportOptions options;
  TOpenTypeExporter exporter(aFont, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  const QString path = qmtest::TestOutputPath(aName);
  qmtest::WriteFile(path, out.Bytes());
  QProcess python;
  python.start(qmtest::kPython,
               {qmtest::FixturePath(QStringLiteral("panels/fontproperties_oracle.py")), path});
  // Waits up to two minutes for the script. The exit code is checked with EXPECT because a
  // function that returns a value cannot use ASSERT. On failure the message carries the script's
  // error output.
  python.waitForFinished(120000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Keeps the facts of one kind, in their order, so that two exports can be compared on that kind
// alone.
QStringList Starting(const QStringList& aFacts, const QString& aPrefix) {
  QStringList result;
  for (const QString& fact : aFacts)
    if (fact.startsWith(aPrefix)) result << fact;
  return result;
}

}  // namespace

TEST_F(FontPropertiesTest, PanelEditsReachTheExportAndUndoingThemGivesTheFirstExportBack) {
  // Tries the import in a separate process. Python missing altogether gives a non-zero result as
  // well, so both cases skip the test.
  if (QProcess::execute(qmtest::kPython, {QStringLiteral("-c"), QStringLiteral("import fontTools")}) != 0)
    GTEST_SKIP() << "python3-fonttools is missing";
  TFontContainer& font = Manager().FontContainer();
  // The export before any edit is the yardstick for the one after the undos.
  const QStringList first = ExportedFacts(font, QStringLiteral("first.ttf"));
  ASSERT_FALSE(first.isEmpty());
  const int before = Undos();
  // Family, version and embedding through their fields; the copyright in
  // English and German through the name editor.
  Panel->edFontPreferredFamily->setText(QStringLiteral("Probe Sans"));
  Commit(Panel->edFontPreferredFamily);
  // Major and minor are set together and committed once through the minor box, which reads both. A
  // commit between them would refill the panel and give a second step.
  Panel->edFontRevisionMajor->setText(QStringLiteral("3"));
  Panel->edFontRevisionMinor->setText(QStringLiteral("500"));
  Commit(Panel->edFontRevisionMinor);
  Panel->cbFontEmbedding->setCurrentIndex(2);
  // The checkbox goes along with the commit of the combo box below. Together they give 0x0004 and
  // 0x0100, the FSTYPE 0104 expected from the export.
  Panel->cbFontEmbeddingNoSubsetting->setChecked(true);
  Commit(Panel->cbFontEmbedding);
  // Replaces the modal name editor. It gets the property and the list to edit, and true stands for
  // OK, so the click below records a step without a dialog.
  Panel->ExecuteNameEditor = [](TUniversalFontProperty aProperty, TSingleNameList& aNames) {
    EXPECT_EQ(aProperty, TUniversalFontProperty::ufpFontCopyright);
    aNames.ForceName(1033, QStringLiteral("(c) Probe"));
    aNames.ForceName(1031, QStringLiteral("(c) Sonde"));
    return true;
  };
  Panel->btnFontNameCopyright->click();
  ASSERT_EQ(Undos(), before + 4);

  const QStringList edited = ExportedFacts(font, QStringLiteral("edited.ttf"));
  // The language is in hexadecimal here: 0409 is 1033 and 0407 is 1031.
  EXPECT_TRUE(edited.contains(QStringLiteral("NAME 0 0409 '(c) Probe'"))) << edited.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(edited.contains(QStringLiteral("NAME 0 0407 '(c) Sonde'")));
  EXPECT_TRUE(edited.contains(QStringLiteral("NAME 1 0409 'Probe Sans'")));
  // Version 3.500 as 16.16: 3 and 32768/65536.
  EXPECT_TRUE(edited.contains(QStringLiteral("REVISION 00038000")));
  EXPECT_TRUE(edited.contains(QStringLiteral("FSTYPE 0104")));

  for (int i = 0; i < 4; ++i) Manager().PerformUndo();
  EXPECT_EQ(Undos(), before);
  const QStringList undone = ExportedFacts(font, QStringLiteral("undone.ttf"));
  // Compared by the facts of the TABLE and NAME kinds, not by the bytes of the two files.
  EXPECT_EQ(Starting(undone, QStringLiteral("TABLE")), Starting(first, QStringLiteral("TABLE")));
  EXPECT_EQ(Starting(undone, QStringLiteral("NAME")), Starting(first, QStringLiteral("NAME")));
}

TEST_F(FontPropertiesTest, RangesGaspPanoseAndClassReachTheExportAsFontToolsReadsThem) {
  if (QProcess::execute(qmtest::kPython, {QStringLiteral("-c"), QStringLiteral("import fontTools")}) != 0)
    GTEST_SKIP() << "python3-fonttools is missing";
  TFontContainer& font = Manager().FontContainer();
  TVarInstances& instances = font.VarInstances();
  ASSERT_GT(instances.Count(), 0) << "the OS/2 values come in as the default instance's";
  // One instance must be selected for the panel to show and change its values, among them the
  // PANOSE edited below.
  for (int i = 0; i < instances.Count(); ++i) instances.Items(i)->SetSelected(i == 0);
  TGlobalMetrics& m = font.GlobalMetrics();
  // All four words start at zero, so each bit found later comes from the calculation and not from
  // the imported font.
  m.fUnicodeRange1 = m.fUnicodeRange2 = m.fUnicodeRange3 = m.fUnicodeRange4 = 0;
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  ASSERT_EQ(Panel->lbUnicodeRanges->count(), 0);
  const int before = Undos();
  // Calculate: the bits the panel then lists.
  Panel->btnCalculateUnicodeCharacterRanges->click();
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  // Copied now, because these are the words that the export is compared with at the end.
  const uint32_t words[] = {m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4};
  int bits = 0;
  for (uint32_t word : words) bits += std::popcount(word);
  ASSERT_GT(bits, 10);
  // The list has one row for each set bit, summed over the four words.
  EXPECT_EQ(Panel->lbUnicodeRanges->count(), bits);
  // Gasp: DejaVu Sans's 8 -> 2 stays; 65535 -> 3 becomes 15.
  Panel->ExecuteGaspForm = [](TAddGaspForm& aForm) {
    EXPECT_EQ(aForm.GaspRangeIndex, 1);
    for (QCheckBox* box : {aForm.cbStandardGridfitting, aForm.cbStandardGrayscale, aForm.cbClearTypeGridfitting,
                           aForm.cbClearTypeSmoothing})
      box->setChecked(true);
    return true;
  };
  // The row is selected alone, since the modify action works on the selection.
  Panel->lvGaspRanges->clearSelection();
  Panel->lvGaspRanges->topLevelItem(1)->setSelected(true);
  Panel->acGaspModify->trigger();
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  // PANOSE through its text, the class through its two boxes.
  Panel->edInstancePanose->setText(QStringLiteral("2-11-6-3-5-4-2-2-4-4"));
  ASSERT_TRUE(Commit(Panel->edInstancePanose));
  Panel->cbFontFamilyClass->setCurrentIndex(8);
  // QComboBox emits activated only when a user picks an entry, not for setCurrentIndex, so the
  // test sends it. This comes before the subclass is chosen, because the subclasses belong to the
  // class.
  emit Panel->cbFontFamilyClass->activated(8);
  Panel->cbFontFamilySubclass->setCurrentIndex(5);
  ASSERT_TRUE(Commit(Panel->cbFontFamilySubclass));
  // Four steps: the calculated ranges, the gasp range, PANOSE and the family class. The class box
  // does not record one of its own, it goes with the subclass.
  EXPECT_EQ(Undos(), before + 4);

  const QStringList facts = ExportedFacts(font, QStringLiteral("coverage.ttf"));
  const auto has = [&facts](const QString& aFact) {
    EXPECT_TRUE(facts.contains(aFact)) << aFact.toStdString() << " in\n" << facts.join(QLatin1Char('\n')).toStdString();
  };
  has(QStringLiteral("GASP 8 2"));
  has(QStringLiteral("GASP 65535 15"));
  EXPECT_EQ(Starting(facts, QStringLiteral("GASP")).size(), 2);
  has(QStringLiteral("PANOSE 2 11 6 3 5 4 2 2 4 4"));
  // The class is in the high byte and the subclass in the low one: 8 and 5 give 0805.
  has(QStringLiteral("FAMILYCLASS 0805"));
  has(QStringLiteral("UNICODERANGE %1 %2 %3 %4")
          .arg(words[0], 8, 16, QLatin1Char('0'))
          .arg(words[1], 8, 16, QLatin1Char('0'))
          .arg(words[2], 8, 16, QLatin1Char('0'))
          .arg(words[3], 8, 16, QLatin1Char('0')));
}

// ---- pictures of the pages

namespace {

// Uses another font than the base fixture. Where it is not installed, the base SetUp sees the
// missing path and skips.
class FontPropertiesPages : public FontPropertiesTest {
 protected:
  QString FontPath() const override { return QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"); }
  // Grabs the four pages; answers where the sections stand, in logical pixels.
  QByteArray GrabPages();
};

// The same text ends the names of the pictures and of the layout file. The comparison between the
// scales finds its file by it.
QString PanelScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

}  // namespace

QByteArray FontPropertiesPages::GrabPages() {
  Panel->resize(440, 900);
  Panel->show();
  QApplication::processEvents();
  // Checks that the panel is filled from the expected font before its pictures are taken.
  EXPECT_EQ(Panel->edFontPreferredFamily->text(), QStringLiteral("Noto Sans"));
  QStringList layout;
  const char* pages[] = {"font", "axes", "masters", "instances"};
  for (int page = 0; page < 4; ++page) {
    // The order of the names in pages has to follow the order of the tabs, since the index picks
    // both.
    Panel->pcFontProperties->setCurrentIndex(page);
    QApplication::processEvents();
    const QString shot = qmtest::SaveScreenshot(Panel.get(), QString::fromLatin1(pages[page]) + QLatin1Char('-') + PanelScaleName());
    EXPECT_FALSE(shot.isEmpty()) << pages[page];
    const QImage image(shot);
    // The picture is in device pixels and the panel in logical ones: at a scale of 1.5 the 440 x
    // 900 panel gives 660 x 1350.
    EXPECT_EQ(image.size(), Panel->size() * Panel->devicePixelRatio()) << pages[page];
    // A page that was grabbed before it was painted would have hardly any colours.
    EXPECT_GT(qmtest::DistinctColors(image), 2) << pages[page];
  }
  // Where the sections stand, in logical pixels: the same at every scale.
  for (TFontPropertiesSection* section : Panel->Sections())
    layout << QStringLiteral("%1 %2 %3")
                  .arg(section->Panel->objectName())
                  .arg(section->Panel->mapTo(section->Panel->window(), QPoint()).x())
                  .arg(section->Panel->width());
  // One line for each section with its name, its left edge and its width. Heights are left out of
  // the comparison.
  return layout.join(QLatin1Char('\n')).toUtf8();
}

// Writes the layout of the current scale to a file named after it. The test below runs this one
// again at 1.5 and reads that file, so its name must go on matching the filter given there.
TEST_F(FontPropertiesPages, TheFourPagesAreGrabbedWithTheSameLogicalLayout) {
  const QByteArray layout = GrabPages();
  qmtest::WriteFile(qmtest::OutputPath(QStringLiteral("fontproperties-layout-") + PanelScaleName() + QStringLiteral(".txt")),
                    layout);
}

TEST_F(FontPropertiesPages, TheScaledRunHasTheSameLayout) {
  // The comparison needs its own side at scale 1, so it cannot run with a scale factor set from
  // outside.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  if (!QFileInfo::exists(FontPath())) GTEST_SKIP() << "fonts-noto-core is not installed";
  // Must come before the layout file is read, because the run at 1.5 is what writes it. The filter
  // matches the test above and not this one, so the second run does not start a third.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FontPropertiesPages.TheFourPages*")));
  const QByteArray one = GrabPages();
  const QByteArray scaled = qmtest::ReadFile(qmtest::OutputPath(QStringLiteral("fontproperties-layout-1.5.txt")));
  // Tells a file that was not written from a layout that differs.
  EXPECT_FALSE(scaled.isEmpty());
  EXPECT_EQ(one, scaled);
  // The picture's file name is put together from the suite, the test and the page, so renaming the
  // test above changes the path looked for here.
  EXPECT_FALSE(QImage(qmtest::OutputPath(
                          QStringLiteral("FontPropertiesPages.TheFourPagesAreGrabbedWithTheSameLogicalLayout.masters-1.5.png")))
                   .isNull());
}

// ---- pictures of the pages over a variable font

namespace {

// The three-axis fontBuilder font: four masters, three axes, named instances.
class FontPropertiesVariablePages : public FontPropertiesTest {
 protected:
  QString FontPath() const override { return qmtest::OutputPath(QStringLiteral("pages_three_axes.ttf")); }
  void SetUp() override {
    QString skip;
    // The font is generated first, since the base SetUp imports from the same path. If no font is
    // there after the script, the base SetUp skips the test.
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {FontPath(), QStringLiteral("--three-axes")},
                             skip);
    FontPropertiesTest::SetUp();
  }
  // Grabs the four pages; answers where the sections stand, in logical pixels.
  QByteArray GrabVariablePages() {
    // Selects the first master alone, so that the masters page shows the values of one master and
    // the pictures are the same in each run.
    for (int i = 0; i < Manager().FontContainer().FontMasters().Count(); ++i)
      Manager().FontContainer().FontMasters().Items(i)->SetSelected(i == 0);
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
    Panel->resize(440, 900);
    Panel->show();
    QApplication::processEvents();
    const char* pages[] = {"font", "axes", "masters", "instances"};
    for (int page = 0; page < 4; ++page) {
      Panel->pcFontProperties->setCurrentIndex(page);
      QApplication::processEvents();
      const QString shot =
          qmtest::SaveScreenshot(Panel.get(), QString::fromLatin1(pages[page]) + QLatin1Char('-') + PanelScaleName());
      EXPECT_FALSE(QImage(shot).isNull()) << pages[page];
    }
    // The Masters page's zone and stem sections lie below the list: scrolled into view for their pictures.
    Panel->pcFontProperties->setCurrentIndex(2);
    // The names are completed to pnlMastersAlignment and pnlMastersStems, the object names of the
    // two section panels.
    for (const char* section : {"Alignment", "Stems"}) {
      QWidget* panel = Panel->findChild<QWidget*>(QStringLiteral("pnlMasters") + QString::fromLatin1(section));
      // ASSERT cannot be used in a function that returns a value, so a missing panel is reported
      // and then passed over before it is used.
      EXPECT_NE(panel, nullptr) << section;
      if (panel == nullptr) continue;
      Panel->sbMasters->ensureWidgetVisible(panel, 0, 0);
      QApplication::processEvents();
      const QString shot = qmtest::SaveScreenshot(
          Panel.get(), QStringLiteral("masters-") + QString::fromLatin1(section).toLower() + QLatin1Char('-') + PanelScaleName());
      EXPECT_FALSE(QImage(shot).isNull()) << section;
    }
    QStringList layout;
    for (TFontPropertiesSection* section : Panel->Sections())
      layout << QStringLiteral("%1 %2").arg(section->Panel->objectName()).arg(section->Panel->width());
    // Has names and widths only, without the left edge that the other fixture's layout also holds.
    return layout.join(QLatin1Char('\n')).toUtf8();
  }
};

}  // namespace

// The counts in the tab texts come from the font, and so does the number of columns: two fixed
// ones and one for each axis.
TEST_F(FontPropertiesVariablePages, TheFourPagesOfAThreeAxisFont) {
  EXPECT_EQ(Panel->pcFontProperties->tabText(1), QStringLiteral("3 Axes"));
  EXPECT_EQ(Panel->pcFontProperties->tabText(2), QStringLiteral("4 Masters"));
  EXPECT_EQ(Panel->vstMasters->model()->columnCount(), 5) << "mark, name and three axes";
  qmtest::WriteFile(qmtest::OutputPath(QStringLiteral("fontproperties-variable-layout-") + PanelScaleName() +
                                       QStringLiteral(".txt")),
                    GrabVariablePages());
}

TEST_F(FontPropertiesVariablePages, TheScaledRunHasTheSameLayout) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Same order as for the plain font: the run at 1.5 writes the layout file, then this process
  // grabs its own layout and compares the two.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FontPropertiesVariablePages.TheFourPages*")));
  const QByteArray one = GrabVariablePages();
  const QByteArray scaled =
      qmtest::ReadFile(qmtest::OutputPath(QStringLiteral("fontproperties-variable-layout-1.5.txt")));
  EXPECT_FALSE(scaled.isEmpty());
  EXPECT_EQ(one, scaled);
}

namespace {

// The stems fixture of tests/fixtures/make_stems_fixture.py: capitals with
// stems 84 and bars 70, lowercase with stems 80 and bars 72.
class StemsFixturePanel : public FontPropertiesTest {
 protected:
  QString FontPath() const override { return qmtest::FixturePath(QStringLiteral("metrics/stems.ttf")); }
  // The glyphs' scripts and categories come from the font data.
  static void SetUpTestSuite() {
    sModule = new TdmGlobalNon();
    sModule->InitFontData();
  }
  // Runs after the last test's TearDown, when the panel and its font are gone already. Nothing
  // uses the data any more.
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }
  static inline TdmGlobalNon* sModule = nullptr;
};

}  // namespace

TEST_F(StemsFixturePanel, StemDetectionWritesWidthsAsOneStep) {
  TStemsFont& stems = Manager().FontContainer().Stems();
  ASSERT_EQ(stems.Defs().Count(), 0);
  // The bytes of the whole font are kept, so that the undo at the end is compared on everything
  // and not just on the stems.
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  // The action is triggered directly and must come out as a single step, although it writes
  // several stems.
  Panel->acStemsDetect->trigger();
  EXPECT_EQ(Undos(), undos + 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Detect Stems"));
  Tracker.Invalidate();
  Panel->SetData(&Tracker);
  // Read through the model, so the rows are compared as the list shows them. The cells are joined
  // with bars, and an empty cell leaves two bars side by side.
  const QAbstractItemModel* model = Panel->lvStems->model();
  QStringList rows;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
    rows << cells.join(QLatin1Char('|'));
  }
  // Measured 80.5, 84.5 and 70.5 (the capitals' bar is the standard), stored rounded half to even.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("vStem0|Vertical||80|\u2713"), QStringLiteral("vStem1|Vertical||84|"),
                               QStringLiteral("hStem0|Horizontal||70|\u2713")}));
  EXPECT_TRUE(UI.Log.isEmpty()) << "no message";
  EXPECT_FALSE(Panel->acStemsDetectMissing->isEnabled()) << "one master, every width found";
  Manager().PerformUndo();
  // Written as a comparison inside EXPECT_TRUE, so a failure does not print the bytes of two whole
  // fonts.
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before);
}

TEST_F(StemsFixturePanel, TheDetectSubmenuListsTheScriptsAndItsItemIsOneStep) {
  // The submenu is never opened here, so the signal that fills it with the scripts is sent by
  // hand. Without it the menu would have no item to look for.
  emit Panel->miAlignmentDetect->aboutToShow();
  QStringList captions;
  for (const QAction* item : Panel->miAlignmentDetect->actions()) captions << item->text();
  ASSERT_TRUE(captions.contains(QStringLiteral("Latin (latn)"))) << captions.join(QLatin1Char(',')).toStdString();
  const QByteArray before = qmtest::FontBlockBytes(Manager().FontContainer());
  const int undos = Undos();
  QStringList saved;
  // Catches the report in place of saving a file. Just the first 34 characters of its first line
  // are kept, which is the length of "Detect Alignment Metrics - latn - ", so what follows them is
  // not compared.
  Panel->SaveDetectionReport = [&](const QString& aPrefix, const QStringList& aReport) {
    saved << aPrefix << aReport.first().left(34);
  };
  for (QAction* item : Panel->miAlignmentDetect->actions())
    if (item->text() == QStringLiteral("Latin (latn)")) item->trigger();
  // The list has exactly two entries, so it also shows that the report was handed over once.
  EXPECT_EQ(saved, (QStringList{QStringLiteral("Quillmark-DetectAlignment-"),
                                QStringLiteral("Detect Alignment Metrics - latn - ")}));
  EXPECT_EQ(Undos(), undos + 1);
  // The undo name carries the tag of the script that was picked, so runs for different scripts can
  // be told apart in the history.
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Detect Alignment Metrics (latn)"));
  Manager().PerformUndo();
  EXPECT_TRUE(qmtest::FontBlockBytes(Manager().FontContainer()) == before) << "undo brings the zones back";
}
