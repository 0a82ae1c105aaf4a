// The glyph properties panel over a real font window and font manager: the
// fields of one glyph and of a selection ("Multiple" where the glyphs
// differ), the live checks of the name and the code points, the state
// without a glyph, and the panel's own commits (the character picker and the
// custom tag colour), each one step that undo takes back byte for byte.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "overview/fontwindow.h"
#include "panels/addcharactertoglyphindexmappingfrm.h"
#include "panels/glyphpropertiesframe.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"
#include "support/fontfiles.h"
#include "support/quietmainwindow.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/mainwindow.calls.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// DejaVu Sans in a font window; the panel fed by a tracker of it.
class GlyphPanel : public qmtest::FontDataSuite {
 protected:
  // SetUp checks that this file exists and opens it, so a derived fixture can name another font
  // here without touching the rest.
  virtual QString FontPath() const { return QString::fromLatin1(qmtest::kDejaVuSans); }
  void SetUp() override {
    // Both are application-wide settings and outlast one test, so they are set before anything is
    // opened. The expected texts below, such as "$41" for 65, are written in this notation.
    CurrentCodePointNotation = cpnHexadecimalDollar;
    AppSettings().EditAcrossLayers = false;
    // The skip returns from SetUp before Open, which leaves Window and Panel null. TearDown still
    // runs then, and resetting an empty unique_ptr does nothing.
    if (!QFileInfo::exists(FontPath())) GTEST_SKIP() << FontPath().toStdString() << " is not installed";
    Open(FontPath());
  }
  // Builds the whole chain: a manager with an imported font, a window frame that takes the manager
  // over, a tracker on that frame, and the panel filled from the tracker. All that goes through
  // the local pointer has to come before the move, which leaves it null; after that the font is
  // reached through Manager().
  void Open(const QString& aPath) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    manager->SetClock([] { return qmtest::kFixedEditTime; });
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(aPath);
    // Every glyph stamped with the clock of the edits, so that the bytes
    // after an undo compare with the last-change field included.
    for (int32_t i = 0; i < manager->FontContainer().Count(); ++i)
      manager->FontContainer().Items(i)->SetLastChange(qmtest::kFixedEditTime);
    // Starts the history at zero, so that Undos() counts only what a test itself does.
    manager->UndoRedoRepeat().Clear();
    Window = std::make_unique<TDockPanelFont>();
    Window->Frame().SetMainWindow(&Main);
    Window->Frame().SetFontManager(std::move(manager));
    Window->Frame().Initialize();
    Tracker.Activate(&Window->Frame());
    Panel = std::make_unique<TGlyphPropertiesFrame>();
    Panel->resize(320, 520);
    Refill();
  }
  // The panel goes before the window whose frame feeds it. The window then takes the manager and
  // the font with it, while UI and Main, whose addresses were handed to them, are still alive as
  // members of the fixture.
  void TearDown() override {
    Panel.reset();
    Window.reset();
  }
  // The frame owns the manager, so this reference and the glyph pointers taken through it end with
  // Window.
  TTrueTypeFontManager& Manager() { return *Window->Frame().FontManager(); }
  TFontContainer& Font() { return Manager().FontContainer(); }
  int Undos() { return Manager().UndoRedoRepeat().UndoCount(); }
  // The pointer starts as null and the result of the lookup is not looked at, so a name the font
  // lacks is seen only by testing the returned pointer, as Select does.
  TGlyphContainer* Glyph(const char* aName) {
    TGlyphContainer* glyph = nullptr;
    Font().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  // The tracker is invalidated first, so that SetData fills the panel from the font and selection
  // as they are now. A test that changes either by another way than Select or Edit calls this
  // before it reads the fields.
  void Refill() {
    Tracker.Invalidate();
    Panel->SetData(&Tracker);
  }
  // The overview's selection, then the panel.
  void Select(std::initializer_list<const char*> aNames) {
    // Clearing first makes the selection exactly the names given. An empty list therefore means
    // nothing selected, which is how the state without a glyph is reached.
    Manager().SelectedGlyphList().Clear();
    for (const char* name : aNames) {
      TGlyphContainer* glyph = Glyph(name);
      if (glyph == nullptr) {
        // ADD_FAILURE marks the test as failed without leaving the function, so the remaining
        // names are still selected and their checks still report.
        ADD_FAILURE() << "no glyph " << name << " in the font (glyph names come from data/Unicode/UnicodeData.txt)";
        continue;
      }
      Manager().SelectedGlyphList().SetSelected(glyph->GlyphIndex(), true);
    }
    Window->Frame().ShowManagerSelection();
    Refill();
  }
  // Changes the document directly inside one update bracket, not through a command, and refills
  // the panel afterwards. Used to prepare a state, as opposed to the panel's own commits.
  void Edit(const std::function<void()>& aChange) {
    Font().BeginUpdate();
    aChange();
    Font().EndUpdate(true);
    Refill();
  }
  // A hidden indicator gives a null string, and Qt compares that equal to an empty one. An
  // expected message of "" thus stands for no complaint, whatever tooltip the hidden action still
  // carries.
  QString Hint(QAction* aIndicator) { return aIndicator->isVisible() ? aIndicator->toolTip() : QString(); }

  qmtest::TRecordingUIService UI;
  qmtest::TQuietMainWindow Main;
  std::unique_ptr<TDockPanelFont> Window;
  TActiveFormInfo Tracker;
  std::unique_ptr<TGlyphPropertiesFrame> Panel;
};

// The six metric fields behave alike when there is no glyph and between masters, so those tests
// run one set of checks over this list.
constexpr TGlyphProperty kMetrics[] = {TGlyphProperty::gpLSB, TGlyphProperty::gpRSB, TGlyphProperty::gpAW,
                                       TGlyphProperty::gpTSB, TGlyphProperty::gpBSB, TGlyphProperty::gpAH};

TEST_F(GlyphPanel, WithoutAGlyphEveryFieldIsEmpty) {
  // The panel is filled with a real glyph first; otherwise the empty fields below could simply be
  // fields that were never filled.
  Select({"A"});
  ASSERT_EQ(Panel->Glyph(), Glyph("A"));
  // The cast gives both list elements one type, without which the loop's list could not be
  // deduced. The window comes first because Select needs it; the second pass hands the panel no
  // tracker at all.
  for (TDockPanelFont* none : {Window.get(), static_cast<TDockPanelFont*>(nullptr)}) {
    SCOPED_TRACE(none ? "a font window with nothing selected" : "no window");
    if (none) {
      Select({});
    } else {
      Panel->SetData(nullptr);
    }
    EXPECT_EQ(Panel->Glyph(), nullptr);
    EXPECT_FALSE(Panel->isEnabled());
    EXPECT_EQ(Panel->edName->text(), QString());
    EXPECT_EQ(Panel->edCodePoints->text(), QString());
    EXPECT_EQ(Panel->lblUnicodeName->text(), QString());
    EXPECT_EQ(Panel->cbGlyphType->currentIndex(), -1);
    EXPECT_EQ(Panel->cbGlyphType->placeholderText(), QString());
    // The panel is not shown here, and a child of an unshown widget is never visible. isHidden
    // tells whether the widget itself was hidden, so it is the question that can fail.
    EXPECT_TRUE(Panel->seLigaCompCount->isHidden());
    EXPECT_EQ(Panel->cbTagGlyph->count(), 0);
    EXPECT_EQ(Panel->cbTagLayer->count(), 0);
    EXPECT_EQ(Panel->mmGlyphNote->toPlainText(), QString());
    EXPECT_TRUE(Panel->lblGlyphNoteMultiple->isHidden());
    // The indicator is an action, whose visibility is a property of its own and does not depend on
    // the panel being on screen.
    EXPECT_FALSE(Panel->NameIndicator->isVisible()) << "no glyph, no name check";
    for (TGlyphProperty metric : kMetrics) {
      EXPECT_EQ(Panel->MetricField(metric)->text(), QString());
      EXPECT_EQ(Panel->MetricField(metric)->placeholderText(), QString());
      EXPECT_EQ(Panel->MetricLabel(metric)->text(), QStringLiteral("--"));
      EXPECT_FALSE(Panel->MetricIndicator(metric)->isVisible());
    }
  }
}

TEST_F(GlyphPanel, OneGlyphShowsItsOwnValues) {
  TGlyphContainer* a = Glyph("A");
  // The class is set outright, so that the box shows a class of the glyph itself; the automatic
  // one is tried further down.
  Edit([&] {
    a->SetGlyphNote(QStringLiteral("apex"));
    a->SetOTType(TGlyphOpenTypeType::gotBase);
  });
  Select({"A"});
  EXPECT_TRUE(Panel->isEnabled());
  EXPECT_EQ(Panel->edName->text(), QStringLiteral("A"));
  EXPECT_EQ(Panel->edCodePoints->text(), QStringLiteral("$41"));
  EXPECT_EQ(Panel->lblUnicodeName->text(), QStringLiteral("A - Latin capital letter A"));
  EXPECT_EQ(Panel->cbGlyphType->currentText(), QStringLiteral("Base"));
  EXPECT_EQ(Panel->mmGlyphNote->toPlainText(), QStringLiteral("apex"));
  EXPECT_TRUE(Panel->lblGlyphNoteMultiple->isHidden());
  EXPECT_EQ(Panel->cbTagGlyph->currentIndex(), 0);
  EXPECT_EQ(Panel->cbTagGlyph->currentText(), QStringLiteral("No Glyph Tag"));
  EXPECT_EQ(Panel->cbTagLayer->currentText(), QStringLiteral("No Layer Tag"));
  // DejaVu Sans' "A" as fontTools reads its hmtx: advance 1401, LSB 16; its box ends at 1384.
  EXPECT_EQ(Panel->edAW->text(), QStringLiteral("1401"));
  EXPECT_EQ(Panel->lblValueAW->text(), QStringLiteral("1401"));
  EXPECT_EQ(Panel->edLSB->text(), QStringLiteral("16"));
  // The right bearing is what the advance leaves beyond the box: 1401 - 1384 = 17.
  EXPECT_EQ(Panel->edRSB->text(), QStringLiteral("17"));
  for (TGlyphProperty metric : kMetrics) EXPECT_FALSE(Panel->MetricIndicator(metric)->isVisible());
  // A class chosen automatically names the computed one beside the box.
  Edit([&] { a->SetOTType(TGlyphOpenTypeType::gotAuto); });
  EXPECT_EQ(Panel->cbGlyphType->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(Panel->lblComponent->text(), QStringLiteral("Base"));
  EXPECT_TRUE(Panel->seLigaCompCount->isHidden());
  // A ligature shows its count, and the computed one when that differs.
  Edit([&] {
    a->SetOTType(TGlyphOpenTypeType::gotLigature);
    a->SetLigaCompCount(3);
  });
  EXPECT_FALSE(Panel->seLigaCompCount->isHidden());
  EXPECT_EQ(Panel->seLigaCompCount->value(), 3);
  // The computed count is asked of the glyph and not written down here. The label is expected only
  // because that count is not the 3 set above.
  EXPECT_EQ(Panel->lblComponent->text(), QStringLiteral("(%1)").arg(a->LigaCompCountCalc()));
  // A metric expression that does not resolve raises the field's indicator.
  Edit([&] {
    // The target and the expression are stored first, and UpdateLinkedMetrics then tries to
    // resolve them. The field goes on showing the expression as it was written, and only the
    // advance is marked, not the left bearing.
    TOutlineMetrics& metrics = a->Layers().DefaultMaster()->Metrics();
    metrics.SetTarget(TExpressionDestination::edAW, TExpressionTarget::etLayer);
    metrics.SetExpression(TExpressionDestination::edAW, QStringLiteral("nosuchglyph"));
    metrics.UpdateLinkedMetrics();
  });
  EXPECT_EQ(Panel->edAW->text(), QStringLiteral("nosuchglyph"));
  EXPECT_TRUE(Panel->MetricIndicator(TGlyphProperty::gpAW)->isVisible());
  EXPECT_FALSE(Panel->MetricIndicator(TGlyphProperty::gpLSB)->isVisible());
}

TEST_F(GlyphPanel, ASelectionShowsMultipleWhereItsGlyphsDiffer) {
  TGlyphContainer* a = Glyph("A");
  TGlyphContainer* b = Glyph("B");
  // Each field gets its own difference: only A has a note, only B has a tag, and B alone is made a
  // mark.
  Edit([&] {
    a->SetGlyphNote(QStringLiteral("apex"));
    b->SetOTType(TGlyphOpenTypeType::gotMark);
    b->TagObject().SetTagIndex(1);
  });
  Select({"A", "B"});
  // Fatal on purpose: with a single glyph selected the fields would show that glyph's values and
  // every check after this would mislead.
  ASSERT_EQ(Manager().SelectedGlyphList().Count(), 2);
  const QString multiple = QStringLiteral("Multiple");
  // Advances 1401 and 1405 differ; the label keeps the shown glyph's value.
  EXPECT_EQ(Panel->edAW->text(), QString());
  // The word is a placeholder and not the field's text, so text() stays empty and "Multiple"
  // cannot be taken for a value or an expression.
  EXPECT_EQ(Panel->edAW->placeholderText(), multiple);
  EXPECT_TRUE(Panel->edAW->isEnabled());
  EXPECT_EQ(Panel->lblValueAW->text(), QStringLiteral("1401"));
  EXPECT_EQ(Panel->cbGlyphType->currentIndex(), -1);
  EXPECT_EQ(Panel->cbGlyphType->placeholderText(), multiple);
  EXPECT_EQ(Panel->mmGlyphNote->toPlainText(), QString());
  EXPECT_FALSE(Panel->lblGlyphNoteMultiple->isHidden());
  // An index of -1 alone does not say why no entry is chosen; the placeholder does. It is empty
  // without a glyph, "Multiple" for differing tags and "Custom" for a colour outside the list.
  EXPECT_EQ(Panel->cbTagGlyph->currentIndex(), -1);
  EXPECT_EQ(Panel->cbTagGlyph->placeholderText(), multiple);
  EXPECT_EQ(Panel->cbTagLayer->currentIndex(), 0) << "neither layer has a tag";
  // What agrees shows the common value: both notes, classes and tags alike.
  Edit([&] {
    b->SetGlyphNote(QStringLiteral("apex"));
    a->SetOTType(TGlyphOpenTypeType::gotAuto);
    b->SetOTType(TGlyphOpenTypeType::gotAuto);
    a->TagObject().SetTagIndex(1);
  });
  EXPECT_EQ(Panel->mmGlyphNote->toPlainText(), QStringLiteral("apex"));
  EXPECT_TRUE(Panel->lblGlyphNoteMultiple->isHidden());
  EXPECT_EQ(Panel->cbGlyphType->currentText(), QStringLiteral("Automatic"));
  // Entry 0 is "No Glyph Tag", which shifts the tags by one: tag index 1 stands at entry 2.
  EXPECT_EQ(Panel->cbTagGlyph->currentIndex(), 2);
  EXPECT_EQ(Panel->cbTagGlyph->placeholderText(), QString());
  // A custom colour on one glyph's tag: "Custom" shows for it alone.
  Edit([&] { b->TagObject().SetTagColor(0xFF123456); });
  Select({"B"});
  EXPECT_EQ(Panel->cbTagGlyph->currentIndex(), -1);
  EXPECT_EQ(Panel->cbTagGlyph->placeholderText(), QStringLiteral("Custom"));
  // Two ligatures with different counts: the count box says so.
  Edit([&] {
    a->SetOTType(TGlyphOpenTypeType::gotLigature);
    b->SetOTType(TGlyphOpenTypeType::gotLigature);
    a->SetLigaCompCount(2);
    b->SetLigaCompCount(3);
  });
  Select({"A", "B"});
  EXPECT_EQ(Panel->cbGlyphType->currentText(), QStringLiteral("Ligature"));
  EXPECT_EQ(Panel->seLigaCompCount->text(), multiple);
  // The count box holds -1, which is no count, while it displays the word. Code that reads value()
  // must tell this apart from a number to store.
  EXPECT_EQ(Panel->seLigaCompCount->value(), -1);
}

// setText emits textChanged but neither textEdited nor editingFinished. The check therefore has to
// follow the bare text, and nothing is committed to the glyph while the cases run.
TEST_F(GlyphPanel, TheNameIsCheckedAsItIsTyped) {
  Select({"A"});
  // Read from the font, so that the test does not depend on which glyph stands at index 7.
  const QString seven = Font().Items(7)->Name();
  // The glyph's own name raises nothing, since it is not compared with itself. The last case puts
  // blanks around a used name and expects the same message, so the text is trimmed before it is
  // compared.
  const struct {
    QString Text, Message;
  } cases[] = {
      {QStringLiteral("A"), QString()},
      {QStringLiteral("A.alt"), QString()},
      {QString(), QStringLiteral("Glyph name should not be empty")},
      {QStringLiteral("A\"x"), QStringLiteral("Double quotation marks are not allowed in the glyph name")},
      {seven, QStringLiteral("This name is also used by glyph 7")},
      {QStringLiteral(" ") + seven + QStringLiteral(" "), QStringLiteral("This name is also used by glyph 7")},
  };
  for (const auto& c : cases) {
    Panel->edName->setText(c.Text);
    EXPECT_EQ(Hint(Panel->NameIndicator), c.Message) << c.Text.toStdString();
  }
  // The last case left another glyph's name in the field; refilling brings back the stored "A" and
  // has to clear the indicator with it.
  Refill();
  EXPECT_FALSE(Panel->NameIndicator->isVisible()) << "the stored name";
}

TEST_F(GlyphPanel, TheCodePointsAreCheckedAsTheyAreTyped) {
  Select({"A"});
  // One foreign code point is reported with its glyph, several only by their number, and the
  // glyph's own $41 does not count: "$41, $42, $43" gives 2. A range counts each of its members,
  // so "$42-$44" gives 3, while a repeated $42 counts once. Commas and blanks both separate.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"$41", ""},
      {"$E000, $41", ""},
      {"$42", "Code-point ($42) is already mapped to glyph (#37 B)."},
      {"$41, $42, $43", "2 code-points are already mapped to other glyphs."},
      {"$42-$44", "3 code-points are already mapped to other glyphs."},
      {"$41 $42 $42", "Code-point ($42) is already mapped to glyph (#37 B)."},
      {"$41-", "Unexpected content [$41-]."},
      {"zz", "Unexpected character [z] near [zz]."},
      {"", ""},
  };
  for (const auto& c : cases) {
    Panel->edCodePoints->setText(QString::fromLatin1(c.Text));
    EXPECT_EQ(Hint(Panel->CodePointsIndicator), QString::fromLatin1(c.Message)) << c.Text;
  }
  Refill();
  EXPECT_FALSE(Panel->CodePointsIndicator->isVisible());
}

// The character picker: it opens on the glyph's first code point; a pick
// replaces every code point of the glyph with the one chosen.
TEST_F(GlyphPanel, ThePickedCharacterBecomesTheGlyphsOnlyCodePoint) {
  TGlyphContainer* a = Glyph("A");
  TGlyphContainer* notdef = Font().Items(0);
  // The command is given only the text, no glyph, so "A" has to be the selected glyph before it
  // runs.
  Manager().SetSelectedGlyph(a);
  TGlyphListCommands(Manager()).ActionGlyphCodepointsChange(QStringLiteral("$41, $E000"));
  ASSERT_EQ(a->CodePoints().Count(), 2);
  // The preparation was a command and left a step behind. Without this the counts of 1 after the
  // pick and 0 after the undo would not hold.
  Manager().UndoRedoRepeat().Clear();
  // "B" is selected as well, so that the later checks can show the pick acting on the shown glyph
  // alone.
  Select({"A", "B"});
  const QByteArray before = qmtest::FontBlockBytes(Font());
  QString shownBlock, shownCharacter;
  int characters = -1;
  // The click further down blocks until the dialog closes, so the answer is queued before it. The
  // timer then fires inside the dialog's own event loop, where the form is the active modal
  // widget.
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TAddCharacterToGlyphIndexMappingForm*>(QApplication::activeModalWidget());
    // Stands before the first ASSERT because a fatal check returns only from this lambda. The
    // guard then still closes the dialog, and the blocked click can return.
    const qmtest::CloseModalOnExit close;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Select Character"));
    // The texts are copied out, to be compared after the dialog is gone. With no current item they
    // stay empty and the comparison fails instead of a null pointer being read.
    if (QTreeWidgetItem* block = form->lvBlocks->currentItem()) shownBlock = block->text(2);
    if (QTreeWidgetItem* character = form->lvCharacters->currentItem())
      shownCharacter = character->text(0) + QLatin1Char(' ') + character->text(1) + QLatin1Char(' ') + character->text(2);
    // Tibetan: no glyph of DejaVu Sans has one of its characters.
    for (int i = 0; i < form->lvBlocks->topLevelItemCount(); ++i)
      if (form->lvBlocks->topLevelItem(i)->text(2) == QLatin1String("Tibetan"))
        form->lvBlocks->setCurrentItem(form->lvBlocks->topLevelItem(i));
    // findItems returns a list, and value(0) yields null for an empty one where indexing would be
    // out of range.
    QTreeWidgetItem* ka = form->lvCharacters->topLevelItemCount() > 0 ? form->lvCharacters->findItems(QStringLiteral("$0F40"), Qt::MatchExactly).value(0) : nullptr;
    characters = form->lvCharacters->topLevelItemCount();
    ASSERT_NE(ka, nullptr);
    form->lvCharacters->setCurrentItem(ka);
    // The second column holds the index of the glyph that has the character, as the text expected
    // for "A" below shows; for an unmapped character it is empty.
    EXPECT_EQ(ka->text(1), QString()) << "unmapped";
    EXPECT_EQ(ka->text(2), QStringLiteral("TIBETAN LETTER KA"));
    // Emitting the signal stands for the mouse: a double click on a character picks it and ends
    // the dialog.
    emit form->lvCharacters->itemDoubleClicked(ka, 0);
  });
  Panel->btnSelectCodepoint->click();
  EXPECT_EQ(shownBlock, QStringLiteral("Basic Latin"));
  EXPECT_EQ(shownCharacter, QStringLiteral("$41 %1 LATIN CAPITAL LETTER A").arg(a->GlyphIndex()));
  // Every assigned character of U+0F00..U+0FFF in data/Unicode's UnicodeData.txt (Unicode 15.0).
  EXPECT_EQ(characters, 211);
  ASSERT_EQ(a->CodePoints().Count(), 1);
  EXPECT_EQ(a->CodePoints().Items(0), 0x0F40);
  // Dropping $41 and $E000 and adding the new code point has to be one step, so that a single undo
  // restores both.
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Manager().SelectedGlyphList().Count(), 1) << "the shown glyph alone";
  Manager().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
  // Cancel: nothing; a glyph without code points opens with nothing selected.
  bool opened = false;
  Select({".notdef"});
  ASSERT_EQ(Panel->Glyph(), notdef);
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TAddCharacterToGlyphIndexMappingForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    opened = true;
    EXPECT_TRUE(form->lvBlocks->selectedItems().isEmpty());
    EXPECT_EQ(form->lvCharacters->topLevelItemCount(), 0);
    form->reject();
  });
  // This time through the button at the start of the code-point field.
  Panel->CodePointsPicker->trigger();
  // The expectations inside the lambda count only if it ran. This flag fails the test when no
  // dialog came up.
  EXPECT_TRUE(opened);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
}

TEST_F(GlyphPanel, ACustomTagColourStartsAtNavyAndIsOneStep) {
  Select({"A", "B"});
  const QByteArray before = qmtest::FontBlockBytes(Font());
  QColor offered;
  QTimer::singleShot(0, [&] {
    // The offered colour has to be read before the next line replaces it; it is compared once the
    // click has returned.
    offered = Panel->ColorDialog1->currentColor();
    Panel->ColorDialog1->setCurrentColor(QColor(0x12, 0x34, 0x56));
    Panel->ColorDialog1->accept();
  });
  Panel->btnTagColor->click();
  EXPECT_EQ(offered, QColor(0, 0, 0x80));
  // Two glyphs are changed, yet the history grows by one.
  EXPECT_EQ(Undos(), 1);
  for (const char* name : {"A", "B"}) {
    EXPECT_EQ(Glyph(name)->TagObject().TagType(), TTagType::ttCustom) << name;
    // The tag stores the alpha in the top byte: an opaque 0x12, 0x34, 0x56 becomes 0xFF123456.
    EXPECT_EQ(Glyph(name)->TagObject().TagColor(), 0xFF123456u) << name;
  }
  Refill();
  EXPECT_EQ(Panel->cbTagGlyph->placeholderText(), QStringLiteral("Custom"));
  Manager().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
  // Cancel changes nothing.
  QTimer::singleShot(0, [&] { Panel->ColorDialog1->reject(); });
  Panel->btnTagColor->click();
  // The undo above brought the count back to 0, so a cancelled dialog that still recorded a step
  // would show here.
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
}

// The two-master document at a location between its masters.
class GlyphPanelBetweenMasters : public GlyphPanel {
 protected:
  // Replaces the base SetUp and does not call it, since the font has to be made by a script first;
  // the two settings are therefore repeated. Whether to skip is decided by the file being there,
  // and the script's reason only supplies the message.
  void SetUp() override {
    CurrentCodePointNotation = cpnHexadecimalDollar;
    AppSettings().EditAcrossLayers = false;
    const QString path = qmtest::TestOutputPath(QStringLiteral("two_masters_panel.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << (skip.isEmpty() ? "no two-master font" : skip.toStdString());
    Open(path);
  }
};

TEST_F(GlyphPanelBetweenMasters, EveryMetricReadsInterpolated) {
  // "square", named after its code point on import.
  Select({"A"});
  EXPECT_EQ(Panel->edAW->text(), QStringLiteral("700"));
  // A local object that the frame and the manager are handed by address. Both are pointed back at
  // the default master before the test ends, because TearDown runs after this layer is gone.
  TLayerInterpolated middle(TVarTuple{0.5});
  Window->Frame().UpdateLayer(&middle);
  Manager().SelectedLayerInstance().SetLayer(&middle);
  Refill();
  for (TGlyphProperty metric : kMetrics) {
    EXPECT_EQ(Panel->MetricField(metric)->text(), QStringLiteral("Interpolated"));
    EXPECT_FALSE(Panel->MetricField(metric)->isEnabled());
    EXPECT_EQ(Panel->MetricField(metric)->placeholderText(), QString());
  }
  // Half way along the axis the advance has risen from 700 to 720. The field gives way to a word
  // and is disabled, but the label beside it keeps the number.
  EXPECT_EQ(Panel->lblValueAW->text(), QStringLiteral("720")) << "the computed value still shows";
  Window->Frame().UpdateLayer(Font().FontMasters().DefaultMaster());
  Manager().SelectedLayerInstance().SetLayer(Font().FontMasters().DefaultMaster());
  Refill();
  EXPECT_EQ(Panel->edAW->text(), QStringLiteral("700"));
  EXPECT_TRUE(Panel->edAW->isEnabled());
}

}  // namespace

namespace {

// The picker as it opens on "A", and the panel beside it, grabbed.
TEST_F(GlyphPanel, ThePickerAndThePanelAreGrabbed) {
  Select({"A"});
  // The scale becomes part of the file names, so the plain run and the scaled one do not overwrite
  // each other's pictures.
  const QString scale = qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? QStringLiteral("1")
                                                                       : qEnvironmentVariable("QT_SCALE_FACTOR");
  QString shot;
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TAddCharacterToGlyphIndexMappingForm*>(QApplication::activeModalWidget());
    const qmtest::CloseModalOnExit close;
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->lvCharacters->currentItem(), nullptr);
    EXPECT_EQ(form->lvCharacters->currentItem()->text(0), QStringLiteral("$41"));
    shot = qmtest::SaveScreenshot(form, QStringLiteral("select-character-") + scale);
    form->reject();
  });
  Panel->btnSelectCodepoint->click();
  EXPECT_FALSE(shot.isEmpty());
  Panel->show();
  EXPECT_FALSE(qmtest::SaveScreenshot(Panel.get(), QStringLiteral("glyph-panel-") + scale).isEmpty());
  // An unpainted panel would grab as one flat colour; more than two means that something was
  // drawn.
  EXPECT_GT(qmtest::DistinctColors(Panel->grab().toImage()), 2);
}

// Qt reads QT_SCALE_FACTOR when the application starts, so another scale needs a run of its own. A
// variable that is already set means this is such a run, and skipping keeps it from starting
// another. The test is named by a string, which has to follow any renaming.
TEST(GlyphPanelScale, ThePickerAndThePanelAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GlyphPanel.ThePickerAndThePanelAreGrabbed")));
}

}  // namespace
