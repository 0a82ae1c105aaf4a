// The "Insert Characters" dialog: cells over the blocks, navigation, name
// search, the box of chosen code points and its checks, the rich-text copy;
// and the font manager's command that adds the chosen characters.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dialogs/addcharactersfrm.h"
#include "dialogs/fontdialogs.requests.h"
#include "document/fontcontainer.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/utils.numbers.h"
#include "platform/widgets/messagedialog.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Expected texts go through the program's own formatter, so the tests compare with the notation
// the dialog writes and can type the same notation back into its edits.
QString CP(int32_t aValue) { return FormatIntegerAsCodePoint(aValue); }

// Records the message boxes instead of showing them.
struct TMessages {
  // Messages pile up until a test clears the list, so a comparison with a one-element list also
  // proves that nothing else was reported since the last clear.
  QStringList Texts;
  TMessages() {
    // The hook keeps this pointer, so the recorder has to stay in place for as long as it is
    // installed. Answering mrOk lets the asking code go on without a user.
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      Texts << aRequest.Message;
      return TModalResult::mrOk;
    });
  }
  // The hook is set to null and no earlier one is put back, so two recorders alive at once would
  // not nest.
  ~TMessages() { SetMessageDialogHook(nullptr); }
};

struct AddCharacters : qmtest::FontDataSuite {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    ASSERT_NE(UnicodeBlocks, nullptr);
    // The tests below index blocks 0 and 1 and look up others by name, so a nearly empty block
    // table has to stop them here.
    ASSERT_GT(UnicodeBlocks->Count(), 100);
    fFont = AppSettings().AddCharactersSelectedFont;
    fCharacter = AppSettings().AddCharactersSelectedCharacter;
  }
  // The dialog stores its display font and last character in these two settings, so each test
  // hands back the values it found.
  void TearDown() override {
    AppSettings().AddCharactersSelectedFont = fFont;
    AppSettings().AddCharactersSelectedCharacter = fCharacter;
  }
  // The form holds a plain pointer to the manager inside H. The fixture outlives the forms, which
  // are local to the test bodies. The pointer is set before Initialize runs.
  std::unique_ptr<TAddCharactersForm> Form(int32_t aStart) {
    auto form = std::make_unique<TAddCharactersForm>();
    form->TheFontManager = &H.Manager;
    form->Initialize(aStart);
    return form;
  }
  qmtest::TActionHarness H;
  QString fFont;
  int32_t fCharacter = 0;
};

}  // namespace

TEST_F(AddCharacters, CellsRunThroughTheBlocksEndToEnd) {
  auto form = Form(0x41);
  const TUnicodeBlock& first = UnicodeBlocks->Items(0);
  const TUnicodeBlock& second = UnicodeBlocks->Items(1);
  // Cells are numbered without gaps from block to block. With 128 cells in the first block, cell
  // 128 is the start of the second one and its start code plus 3 sits in cell 131.
  EXPECT_EQ(form->CellToCodePoint(0), first.StartCode);
  EXPECT_EQ(form->CellToCodePoint(first.BlockSize()), second.StartCode);
  EXPECT_EQ(form->CodePointToCell(second.StartCode + 3), first.BlockSize() + 3);
  int32_t total = 0;
  for (int i = 0; i < UnicodeBlocks->Count(); ++i) total += UnicodeBlocks->Items(i).BlockSize();
  EXPECT_EQ(form->TotalCells(), total);
  // Sixteen cells make a row and a partly filled last row still counts: 16 cells give 31 / 16 = 1
  // row, 17 cells give 32 / 16 = 2.
  EXPECT_EQ(form->Grid()->model()->rowCount(), (total + 15) / 16);
  // Cells count from 0, so the total itself is the first invalid cell. Both directions of the
  // mapping answer -1 for input outside their range, and 0x110000 is one past the last Unicode
  // code point.
  EXPECT_EQ(form->CellToCodePoint(total), -1);
  EXPECT_EQ(form->CellToCodePoint(-1), -1);
  EXPECT_EQ(form->CodePointToCell(0x110000), -1);
  // The start code point is selected and its block described.
  EXPECT_EQ(form->SelectedCharacter(), 0x41);
  const QModelIndex current = form->Grid()->currentIndex();
  // Code point 0x41 is cell 65 of the first block, which is row 4, column 1: 4 * 16 + 1.
  EXPECT_EQ(current.row() * 16 + current.column(), form->CodePointToCell(0x41));
  EXPECT_EQ(form->BlocksCombo()->currentText(), first.BlockName);
  EXPECT_EQ(form->GridGroup()->title(), QStringLiteral(" Basic Multilingual Plane - %1 [%2..%3] - 128 Characters ")
                                            .arg(first.BlockName, CP(0), CP(0x7F)));
  EXPECT_EQ(form->CharacterNameLabel()->text(), CP(0x41) + QStringLiteral(" - LATIN CAPITAL LETTER A"));
  // The top label shows 0x40, the start of row 4 and not of row 0, so the labels follow the rows
  // scrolled into view.
  EXPECT_EQ(form->RowLabel(0)->text(), CP(0x40));
  // The start lies in the first block of the first plane, so both ways back are closed and both
  // ways forward are open.
  EXPECT_FALSE(form->PreviousBlockButton()->isEnabled());
  EXPECT_TRUE(form->NextBlockButton()->isEnabled());
  EXPECT_FALSE(form->PreviousPlaneButton()->isEnabled());
  EXPECT_TRUE(form->NextPlaneButton()->isEnabled());
  form->NextBlockButton()->click();
  EXPECT_EQ(form->SelectedCharacter(), second.StartCode);
  form->NextPlaneButton()->click();
  // A plane is 65536 code points, so the integer division gives the plane number: anything from
  // 0x10000 to 0x1FFFF yields 1.
  EXPECT_EQ(form->SelectedCharacter() / 65536, 1);
  EXPECT_TRUE(form->PreviousPlaneButton()->isEnabled());
}

TEST_F(AddCharacters, TheBlockListSortsAndChoosingABlockGoesToItsStart) {
  auto form = Form(0x2603);
  QComboBox* blocks = form->BlocksCombo();
  ASSERT_EQ(blocks->count(), UnicodeBlocks->Count());
  // Until the sort button is pressed, the list runs in the order of the block table.
  EXPECT_EQ(blocks->itemText(0), UnicodeBlocks->Items(0).BlockName);
  const QString shown = blocks->currentText();
  EXPECT_EQ(shown, QStringLiteral("Miscellaneous Symbols"));
  form->SortButton()->click();
  EXPECT_EQ(blocks->currentText(), shown) << "the block shown stays chosen";
  // Comparing each entry with its predecessor is enough to prove the whole order. Equal neighbours
  // pass, and case is ignored.
  for (int i = 1; i < blocks->count(); ++i)
    EXPECT_LE(blocks->itemText(i - 1).compare(blocks->itemText(i), Qt::CaseInsensitive), 0) << i;
  const int latin = blocks->findText(QStringLiteral("Latin Extended-A"));
  ASSERT_GE(latin, 0);
  // QComboBox emits activated for a user's choice and not for an index set by code, so the test
  // emits it by hand. The emission does not move the box, so the text checked at the end shows
  // that the form moved it.
  blocks->activated(latin);
  EXPECT_EQ(form->SelectedCharacter(), 0x100);
  EXPECT_EQ(blocks->currentText(), QStringLiteral("Latin Extended-A"));
}

TEST_F(AddCharacters, DoubleClicksCollectCodePointsAndRanges) {
  TMessages messages;
  auto form = Form(0x4E00);
  // The steps that follow need an unmapped ideograph, as a mapped one would be refused instead of
  // collected.
  ASSERT_EQ(H.Doc().GlyphIndexByCodepoint(0x4E00), -1);
  // The mouse events below aim at cell rectangles, which need a window that has been laid out and
  // exposed.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // GoToCharacter makes the cell current and brings it into view before its rectangle is taken.
  // The single click comes first because an item view takes a double-click on a cell it has not
  // seen pressed as a plain press. The ASSERT inside leaves only the lambda, not the test.
  auto doubleClick = [&](int32_t aCodepoint, Qt::KeyboardModifiers aModifiers) {
    ASSERT_TRUE(form->GoToCharacter(aCodepoint));
    const QRect cell = form->Grid()->visualRect(form->Grid()->currentIndex());
    QTest::mouseClick(form->Grid()->viewport(), Qt::LeftButton, aModifiers, cell.center());
    QTest::mouseDClick(form->Grid()->viewport(), Qt::LeftButton, aModifiers, cell.center());
  };
  doubleClick(0x4E00, Qt::NoModifier);
  EXPECT_EQ(form->AddCharactersEdit()->text(), CP(0x4E00));
  // With Shift held, the code point closes a range that starts at the last one in the box, instead
  // of being added after a comma.
  doubleClick(0x4E05, Qt::ShiftModifier);
  EXPECT_EQ(form->AddCharactersEdit()->text(), CP(0x4E00) + u'-' + CP(0x4E05));
  // The Add button is the second way into the box: it takes the selected character, here without a
  // double-click.
  ASSERT_TRUE(form->GoToCharacter(0x4E10));
  ASSERT_TRUE(form->AddButton()->isEnabled());
  EXPECT_TRUE(form->PopupAdd()->isEnabled());
  form->AddButton()->click();
  EXPECT_EQ(form->AddCharactersEdit()->text(), CP(0x4E00) + u'-' + CP(0x4E05) + u',' + CP(0x4E10));
  EXPECT_TRUE(messages.Texts.isEmpty());

  // A character the font maps: Add is off and a double-click only tells why.
  doubleClick(0x41, Qt::NoModifier);
  EXPECT_FALSE(form->AddButton()->isEnabled());
  EXPECT_FALSE(form->PopupAdd()->isEnabled());
  EXPECT_EQ(form->CurrentGlyphIndex(), H.Doc().GlyphIndexByCodepoint(0x41));
  // The helper sends a click and a double-click, yet just one message arrives, so merely selecting
  // a mapped character stays silent.
  EXPECT_EQ(messages.Texts, QStringList{QStringLiteral(
                                "Can't add this character because the font already contains a mapping to this character.")});
  EXPECT_EQ(form->AddCharactersEdit()->text(), CP(0x4E00) + u'-' + CP(0x4E05) + u',' + CP(0x4E10));
}

TEST_F(AddCharacters, FindNextWalksForwardThenReportsTheEnd) {
  TMessages messages;
  auto form = Form(0x2000);
  // The mixed case is deliberate, since the character names are in capitals and the search has to
  // ignore case.
  form->NameBox()->setEditText(QStringLiteral("snowMAN"));
  std::vector<int32_t> found;
  for (int i = 0; i < 3; ++i) {
    form->FindNext();
    found.push_back(form->SelectedCharacter());
  }
  // The search goes forward from the selected character and matches anywhere in a name: SNOWMAN,
  // SNOWMAN WITHOUT SNOW, then BLACK SNOWMAN.
  EXPECT_EQ(found, (std::vector<int32_t>{0x2603, 0x26C4, 0x26C7}));
  EXPECT_TRUE(messages.Texts.isEmpty());
  form->FindNext();
  EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Quillmark has finished searching.")});
  // A search that runs out leaves nothing selected, which turns Add off, while the last valid
  // character is remembered separately.
  EXPECT_EQ(form->SelectedCharacter(), -1);
  EXPECT_FALSE(form->AddButton()->isEnabled());
  EXPECT_EQ(form->LastKnownCorrectSelectedCharacter(), 0x26C7);
  // One typed character is that character, not a name to look for.
  form->NameBox()->setEditText(QStringLiteral("\u00E9"));
  form->FindNext();
  EXPECT_EQ(form->SelectedCharacter(), 0xE9);
  // This character takes two QChars, a surrogate pair, and must still count as one typed
  // character.
  form->NameBox()->setEditText(QString::fromUcs4(U"\U0001F600"));
  form->FindNext();
  EXPECT_EQ(form->SelectedCharacter(), 0x1F600);
  // "Go" reads the program's notation; outside every block it ends the search.
  form->IndexEdit()->setText(CP(0x2603));
  QTest::keyClick(form->IndexEdit(), Qt::Key_Return);
  EXPECT_EQ(form->SelectedCharacter(), 0x2603);
  messages.Texts.clear();
  // Text that is no code point ends like one outside every block: the same message, and no
  // selection.
  form->IndexEdit()->setText(QStringLiteral("zz"));
  QTest::keyClick(form->IndexEdit(), Qt::Key_Return);
  EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Quillmark has finished searching.")});
  EXPECT_EQ(form->SelectedCharacter(), -1);
}

TEST_F(AddCharacters, OkChecksTheBoxAndKeepsEachCodePointOnce) {
  TMessages messages;
  auto form = Form(0x41);
  // In the second case 65 and 66 are taken, the repeated 65 is dropped and the range 65-67 adds
  // only 67. The font maps 65, yet the text is accepted: the check is about the notation and not
  // about what the font holds.
  const struct {
    QString Text;
    bool Accepted;
    std::vector<int32_t> Chosen;
  } cases[] = {
      {QString(), false, {}},
      {QStringLiteral("65, 66, 65, 65-67"), true, {65, 66, 67}},
      {QStringLiteral("$2603"), true, {0x2603}},
  };
  for (const auto& c : cases) {
    messages.Texts.clear();
    form->AddCharactersEdit()->setText(c.Text);
    EXPECT_EQ(form->TryAccept(), c.Accepted) << c.Text.toStdString();
    std::vector<int32_t> chosen;
    // Accepted is tested first, so after a refusal the selection is not read and the list stays
    // empty, as the case expects.
    for (int32_t i = 0; c.Accepted && i < form->TheCharacterSelection().Count(); ++i)
      chosen.push_back(form->TheCharacterSelection().Items(i));
    EXPECT_EQ(chosen, c.Chosen) << c.Text.toStdString();
    // A refusal gives exactly one message, an accepted text none.
    EXPECT_EQ(messages.Texts.size(), c.Accepted ? 0 : 1) << c.Text.toStdString();
  }
  form->AddCharactersEdit()->clear();
  messages.Texts.clear();
  form->TryAccept();
  EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("No characters selected. Double-click a character or select a "
                                                       "character and press the Add button.")});
  // The parser's own message, naming the fault.
  messages.Texts.clear();
  form->AddCharactersEdit()->setText(QStringLiteral("65, what"));
  EXPECT_FALSE(form->TryAccept());
  ASSERT_EQ(messages.Texts.size(), 1);
  // Only the offending word is looked for, so the parser's wording can change without breaking the
  // test.
  EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("what"))) << messages.Texts[0].toStdString();
}

TEST_F(AddCharacters, CopyPutsTheCharacterAndItsRichText) {
  auto form = Form(0x2603);
  ASSERT_GT(form->FontsCombo()->count(), 0);
  form->BoldButton()->click();
  form->CopyToClipboard();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("\u2603"));
  EXPECT_EQ(data->data(QStringLiteral("text/rtf")),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " +
                form->FontsCombo()->currentText().toLatin1() + ";}}\r\n\\pard\\b\\f0\\fs24 \\u9731\\'3f}");
}

TEST_F(AddCharacters, TheDisplayFontAndCharacterComeBackNextTime) {
  TMessages messages;
  {
    // The inner scope destroys the first form before the second is made, so the second one can
    // learn of the choices only through the stored settings.
    auto form = Form(0x2603);
    ASSERT_GT(form->FontsCombo()->count(), 1);
    form->FontsCombo()->setCurrentIndex(1);
    form->GoToCharacter(0x26C4);
    // The jump outside Unicode comes last to show that a failed one does not replace 0x26C4 as the
    // character to return to.
    form->GoToCharacterOrReport(0x10FFFF + 1);
  }
  // Starting at 0 brings back the stored character, unlike the other tests, whose start code point
  // is the one selected.
  auto again = Form(0);
  EXPECT_EQ(again->SelectedCharacter(), 0x26C4);
  EXPECT_EQ(again->FontsCombo()->currentIndex(), 1);
}

TEST_F(AddCharacters, CellBackgroundsTellWhatTheFontAndTheDisplayFontHold) {
  auto form = Form(0x41);
  // A code point the display font lacks and the document does not map.
  int32_t lacking = -1;
  // The scan of the private use area ends at the first hit. Only -1 qualifies, since -2 stands for
  // mappings that cannot be read and says nothing about the character.
  for (int32_t c = 0xE000; c < 0xF8FF && lacking < 0; ++c)
    if (form->SystemGlyphIndex(c) == -1 && H.Doc().GlyphIndexByCodepoint(c) == -1) lacking = c;
  ASSERT_GE(lacking, 0);
  ASSERT_GE(form->SystemGlyphIndex(0x41), 0) << "the display font has an A";
  const int32_t unmapped = 0x4E00;
  // Whether the display font has the ideograph depends on the machine, so the last case asks the
  // form which colour to expect.
  const struct {
    int32_t Codepoint;
    bool Selected;
    QColor Background;
  } cases[] = {{0x41, false, TAddCharactersForm::MappedColor()},
               {0x41, true, QColor(Qt::green)},
               {lacking, false, TAddCharactersForm::MissingColor()},
               {lacking, true, QColor(0, 0, 128)},
               {unmapped, false, form->SystemGlyphIndex(unmapped) == -1 ? TAddCharactersForm::MissingColor()
                                                                       : QColor(Qt::white)}};
  for (const auto& c : cases) {
    QImage image(40, 40, QImage::Format_RGB32);
    // Red is no expected background, so a cell that paints nothing fails. The pixel read lies near
    // the corner, away from the character.
    image.fill(Qt::red);
    QPainter painter(&image);
    form->DrawCell(painter, form->CodePointToCell(c.Codepoint), image.rect(), c.Selected);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(1, 1)), c.Background) << c.Codepoint << " " << c.Selected;
  }
  // The display font's A is drawn: a mapped cell is more than its background.
  QImage a(40, 40, QImage::Format_RGB32);
  QPainter painter(&a);
  form->DrawCell(painter, form->CodePointToCell(0x41), a.rect(), false);
  painter.end();
  EXPECT_GT(qmtest::DistinctColors(a, 3), 1);
  QImage none(40, 40, QImage::Format_RGB32);
  QPainter nonePainter(&none);
  form->DrawCell(nonePainter, form->CodePointToCell(lacking), none.rect(), false);
  nonePainter.end();
  EXPECT_EQ(qmtest::DistinctColors(none, 3), 1) << "a character the display font lacks is left empty";
  // A display font whose mappings cannot be read lacks nothing: its cells are white, the characters drawn as text.
  form->FontsCombo()->addItem(QStringLiteral("No Such Font Quillmark"));
  // The made-up family was appended, so it is the last entry; choosing it makes the form look for
  // mappings it cannot get.
  form->FontsCombo()->setCurrentIndex(form->FontsCombo()->count() - 1);
  EXPECT_EQ(form->SystemGlyphIndex(0x4E00), -2);
  QImage text(40, 40, QImage::Format_RGB32);
  QPainter textPainter(&text);
  form->DrawCell(textPainter, form->CodePointToCell(0x4E00), text.rect(), false);
  textPainter.end();
  EXPECT_EQ(QColor(text.pixel(1, 1)), QColor(Qt::white));
  EXPECT_GT(qmtest::DistinctColors(text, 3), 1);
  // A character beyond the first plane is drawn only through the display
  // font's glyph: OLD ITALIC LETTER A shows in DejaVu Sans, and stays empty
  // when the mappings cannot be read.
  const auto supplementary = [&form](const QString& aFont) {
    // The text is set by name, so each font must already be an entry of the box. The lambda
    // returns the glyph index along with the colour count, so that one comparison covers both.
    form->FontsCombo()->setCurrentText(aFont);
    QImage cell(40, 40, QImage::Format_RGB32);
    QPainter cellPainter(&cell);
    form->DrawCell(cellPainter, form->CodePointToCell(0x10300), cell.rect(), false);
    cellPainter.end();
    return std::make_pair(form->SystemGlyphIndex(0x10300), qmtest::DistinctColors(cell, 3));
  };
  const auto [dejaVuIndex, dejaVuColors] = supplementary(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(dejaVuIndex, 5373) << "u10300's glyph id, as fontTools reads DejaVuSans.ttf";
  EXPECT_GT(dejaVuColors, 1);
  EXPECT_EQ(supplementary(QStringLiteral("No Such Font Quillmark")), std::make_pair(-2, 1));
}

namespace {

// Types the box and confirms, or cancels.
class TAddRequests : public qmtest::TRecordingUIService, public TFontDialogsRequests {
 public:
  QString Text;
  bool Confirm = true;
  int Runs = 0;

 protected:
  bool RunAddCharacters(TAddCharactersForm& aForm) override {
    // Counted before the outcome is known, so Runs is the number of dialogs opened, cancelled ones
    // included.
    ++Runs;
    aForm.AddCharactersEdit()->setText(Text);
    // A cancelled run stops at Confirm and never reads the box.
    return Confirm && aForm.TryAccept();
  }
};

}  // namespace

TEST_F(AddCharacters, TheCommandAddsTheUnmappedCharactersAsOneStep) {
  TAddRequests service;
  H.Manager.SetUIService(&service);
  const QByteArray before = H.FontBytes();
  const size_t glyphs = H.Doc().Count();

  service.Confirm = false;
  service.Text = CP(0x4E00);
  EXPECT_FALSE(H.Manager.ShowAddCharacter(-1));
  service.Confirm = true;
  service.Text = CP(0x41) + u',' + CP(0x42);
  EXPECT_TRUE(H.Manager.ShowAddCharacter(-1)) << "confirmed, though every code point is mapped";
  // The return value tells that the dialog was confirmed, not that the font changed: with nothing
  // to add there is no undo step either.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(H.FontBytes() == before);

  service.Text = CP(0x41) + u',' + CP(0x4E00) + u'-' + CP(0x4E01);
  EXPECT_TRUE(H.Manager.ShowAddCharacter(-1));
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Insert Characters"));
  // Three code points are asked for, but 0x41 is already mapped, so two glyphs are added.
  EXPECT_EQ(H.Doc().Count(), glyphs + 2);
  EXPECT_GE(H.Doc().GlyphIndexByCodepoint(0x4E00), 0);
  EXPECT_GE(H.Doc().GlyphIndexByCodepoint(0x4E01), 0);
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before) << qmtest::TActionHarness::Difference(before, H.FontBytes());
  // Three openings so far: the cancelled one, the one with mapped characters only and the one that
  // added glyphs.
  EXPECT_EQ(service.Runs, 3);

  // Without the Unicode data no dialog opens.
  TUnicodeBlocks* blocks = UnicodeBlocks;
  UnicodeBlocks = nullptr;
  // This is an EXPECT on purpose: a fatal check would leave the test before the global pointer is
  // put back.
  EXPECT_FALSE(H.Manager.ShowAddCharacter(-1));
  UnicodeBlocks = blocks;
  EXPECT_EQ(service.Runs, 3);
  EXPECT_EQ(service.Requests(QStringLiteral("message")),
            QStringList{QStringLiteral("message: Required Unicode information is missing.")});
}

// A request that would take the font past 65,535 glyphs adds nothing and
// says how many it would have added; six hundred copies of the whole code
// space are read as one.
TEST_F(AddCharacters, ARequestPastTheGlyphLimitIsRefusedWithItsCount) {
  TAddRequests service;
  H.Manager.SetUIService(&service);
  const QByteArray before = H.FontBytes();
  const int32_t glyphs = H.Doc().Count();
  int32_t mapped = 0;
  // Surrogates are left out of the count, as they are no characters and the command does not count
  // them either.
  for (int32_t cp = 0; cp <= 0x10FFFF; ++cp)
    if ((cp < 0xD800 || cp > 0xDFFF) && H.Doc().GlyphIndexByCodepoint(cp) >= 0) ++mapped;
  QStringList copies;
  for (int i = 0; i < 600; ++i) copies << CP(0) + u'-' + CP(0x10FFFF);
  service.Text = copies.join(QStringLiteral(", "));
  EXPECT_TRUE(H.Manager.ShowAddCharacter(-1));
  const QLocale english(QLocale::English);
  // The code space has 0x110000 values, less 0x800 surrogates, which leaves 0x10F800 or 1,112,064.
  // The command also leaves out the code points already mapped, and each remaining one counts once
  // despite the 600 copies.
  EXPECT_EQ(service.Requests(QStringLiteral("message")),
            QStringList{QStringLiteral("message: Insert Characters would add %1 glyphs to the %2 the font has, more "
                                       "than the 65,535 a font can hold. Nothing was added.")
                            .arg(english.toString(0x10F800 - mapped), english.toString(glyphs))});
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(H.Doc().Count(), glyphs);
  EXPECT_TRUE(H.FontBytes() == before);

  // One glyph past the limit is refused as well (the font maps no private use character of plane 15).
  service.Text = CP(0xF0000) + u'-' + CP(0xF0000 + 65535 - glyphs);
  // Both ends of the range count, so it asks for 65,536 minus the present glyphs. With 6,000
  // glyphs that is 59,536, and the sum of 65,536 is one too many.
  EXPECT_TRUE(H.Manager.ShowAddCharacter(-1));
  // The recorder keeps the earlier refusal, so the second message is the last of two.
  EXPECT_EQ(service.Requests(QStringLiteral("message")).size(), 2);
  EXPECT_TRUE(service.Requests(QStringLiteral("message")).last().contains(
      QStringLiteral("would add %1 glyphs").arg(english.toString(65535 - glyphs + 1))));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
}
