/*
 * Paints single grid cells into images and compares their pixels with fixed colours, so a shift in
 * the painter's geometry or shades fails at a known spot. A test fills the fixture's document,
 * builds a grid over it, fetches a cell by glyph name and samples it at offsets counted from the
 * painter's caption height. Two tests build their own result set and grid, one for a row made from
 * a character and one for a two-master font. The closing test calls the colour functions directly
 * and needs no grid.
 */
#include <QRawFont>

#include "document/characterlist.h"
#include "fontdata/tagsettings.h"
#include "foundation/applicationsettings.h"
#include "overview/glyphlistview/glyphlistviewtest.h"
#include "support/actionharness.h"
#include "support/documentedit.h"

using namespace qm;

namespace {

// Held without alpha, because At strips that byte before the comparison.
constexpr QRgb kGridLine = 0x999999;

// The mask drops the alpha byte, so expected colours can be written as six hex digits whatever
// alpha the image reports.
QRgb At(const QImage& aImage, int x, int y) { return aImage.pixel(x, y) & 0xFFFFFF; }

// Counts exact matches from row aTop down to the last row. Antialiased edge pixels carry blended
// colours and do not count, so callers compare with a lower bound or with zero and not with an
// exact area.
int CountColor(const QImage& aImage, QRgb aColor, int aTop) {
  int n = 0;
  for (int y = aTop; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (At(aImage, x, y) == aColor) ++n;
  return n;
}

// Every channel of a at least that of b, one above it, none by more than 20.
bool Lighter(QRgb a, QRgb b) {
  // Equal colours leave this false and are refused. For example 0xBCD4FF passes against 0xA8C0FF:
  // red and green are each 20 higher and blue stays at FF. One more step in red would exceed the
  // limit and fail.
  bool above = false;
  for (int shift : {16, 8, 0}) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    if (ca < cb || ca - cb > 20) return false;
    above |= ca > cb;
  }
  return above;
}

}  // namespace

class CellPainter : public qmtest::GridTest {
 protected:
  // The base set-up runs first because it gives the document its default master. The two settings
  // live outside the fixture, so they are set again before each test to keep the expected colours
  // independent of earlier changes.
  void SetUp() override {
    GridTest::SetUp();
    AppSettings().ForceLightGlyphBackground = false;
    AppSettings().GlyphFillApplyAll = false;
  }
  // The cell of the glyph named, painted as the grid paints it.
  QImage Cell(TGlyphListView& aGrid, const QString& aName) {
    // The first item with the name wins, so a test that needs one particular cell must keep its
    // names unique. The conversion to RGB32 gives the images a common format for pixel and
    // whole-image comparisons.
    for (int i = 0; i < aGrid.ItemCount(); ++i)
      if (aGrid.Item(i)->Name() == aName) return aGrid.CellImage(i).convertToFormat(QImage::Format_RGB32);
    // An unknown name is recorded as a failure without ending the test, and the caller goes on
    // with a null image.
    ADD_FAILURE() << aName.toStdString();
    return {};
  }
};

// The three glyphs must land in one row with "plain" in the first column, since the left grid line
// is expected there and not on "tagged". The width of 600 and the column check below secure this.
TEST_F(CellPainter, CaptionBandTagStripAndGridLinesByState) {
  AddSquare(Add(QStringLiteral("plain"), {0x41}));
  TGlyphContainer* tagged = Add(QStringLiteral("tagged"), {0x42});
  AddSquare(tagged);
  qmtest::Edit(doc, [&] { tagged->TagObject().SetTagColor(0xFF20A040u); });
  TGlyphContainer* noted = Add(QStringLiteral("noted"), {0x43});
  AddSquare(noted);
  noted->SetGlyphNote(QStringLiteral("n"));
  auto grid = MakeGrid(0, QSize(600, 300));
  ASSERT_GE(grid->ColumnCount(), 3);
  const int caption = grid->Painter().CaptionHeight();
  const int h = grid->CellHeight();

  const QImage plain = Cell(*grid, QStringLiteral("plain"));
  // The band's last row is the base colour, its first the base lightened by 20.
  EXPECT_EQ(At(plain, 3, caption - 1), 0xA8C0FFu);
  // Row 1 is sampled because row 0 holds the top grid line.
  EXPECT_TRUE(Lighter(At(plain, 3, 1), 0xA8C0FFu)) << "towards the base lightened by 20 at the top";
  EXPECT_EQ(At(plain, 3, caption), kGridLine) << "the band's bottom line";
  // Kept for the comparison with the tagged cell, which is sampled at the same spot, the first row
  // of the strip.
  const QRgb untagged = At(plain, 3, caption + 1);
  // Grid lines: all four sides in the first column.
  EXPECT_EQ(At(plain, 0, h / 2), kGridLine);
  EXPECT_EQ(At(plain, plain.width() - 1, h / 2), kGridLine);
  EXPECT_EQ(At(plain, plain.width() / 2, h - 1), kGridLine);
  EXPECT_EQ(At(plain, plain.width() / 2, 0), kGridLine);

  const QImage tag = Cell(*grid, QStringLiteral("tagged"));
  EXPECT_NE(At(tag, 0, h / 2), kGridLine) << "only the first column draws the left line";
  // Each channel rises by 14, or 0x0E: 20 becomes 2E, A0 becomes AE and 40 becomes 4E. The strip
  // is two rows high, directly under the band's bottom line.
  EXPECT_EQ(At(tag, 3, caption + 1), 0x2EAE4Eu) << "the strip starts at the tag colour lightened by 14";
  EXPECT_EQ(At(tag, 3, caption + 2), 0x20A040u) << "and ends at the tag colour";
  EXPECT_NE(At(tag, 3, caption + 3), 0x20A040u);
  EXPECT_NE(untagged, 0x2EAE4Eu) << "no strip without a tag";

  // The grid draws the cells unscaled: its grab holds the same pixels.
  const QImage grab = qmtest::GrabWidget(grid->viewport()).convertToFormat(QImage::Format_RGB32);
  // Whole images are compared, so an item rectangle that differs in size from the cell image fails
  // as well as a wrong pixel.
  for (int i = 0; i < 3; ++i) {
    const QRect r = grid->ItemRect(i);
    EXPECT_EQ(grab.copy(r), grid->CellImage(i).convertToFormat(QImage::Format_RGB32)) << i;
  }
  EXPECT_EQ(grab.pixel(grid->ItemRect(1).left() + 3, grid->ItemRect(1).top() + caption + 1) & 0xFFFFFF, 0x2EAE4Eu) << "the tag strip in the grab";

  const QImage note = Cell(*grid, QStringLiteral("noted"));
  // Row h - 1 is the bottom grid line, so the note band runs from h - 1 - caption to h - 2, which
  // is as many rows as the caption has. These two checks sample its last and first row.
  EXPECT_EQ(At(note, 2, h - 2), 0x99B4D1u) << "the note band in the caption colour";
  EXPECT_EQ(At(note, 2, h - 1 - caption), 0x99B4D1u);

  // Selected in a focused grid: the base darkened by 20 for contrast.
  grid->show();
  // The platform may refuse the focus, so the focused colours are checked under a condition. The
  // unfocused check at the end holds either way, as the focus is cleared first.
  grid->setFocus();
  grid->SetSelected(0, true);
  const QImage selected = Cell(*grid, QStringLiteral("plain"));
  if (grid->hasFocus()) {
    // Each channel of 0xA8C0FF falls by 20, or 0x14: A8 to 94, C0 to AC, FF to EB. The unfocused
    // value further down falls by 10 instead, giving 9E, B6 and F5.
    EXPECT_EQ(At(selected, 3, caption - 1), 0x94ACEBu);
    EXPECT_EQ(At(selected, 3, caption + 4), 0xD1E5FCu) << "the selected background";
  }
  grid->clearFocus();
  EXPECT_EQ(At(Cell(*grid, QStringLiteral("plain")), 3, caption - 1), 0x9EB6F5u) << "selected without focus: by 10";
}

TEST_F(CellPainter, AnUndefinedCharacterTurnsTheBandRed) {
  TGlyphContainer* glyph = Add(QStringLiteral("odd"));
  AddSquare(glyph);
  TCharacterContainer* undefined = nullptr;
  // The pointer is taken out of the edit because the row below is made from the character itself
  // and not from its glyph.
  qmtest::Edit(doc, [&] { undefined = doc.AddCharacter(0x0378, glyph->GlyphIndex()); });
  ASSERT_TRUE(undefined->IsUndefined());
  auto set = std::make_unique<TResultSet>();
  TRow::Create(*set, undefined);
  TGlyphListView grid;
  grid.resize(300, 300);
  grid.AssignFont(&doc);
  grid.SetResultSet(std::move(set));
  const QImage cell = grid.CellImage(0).convertToFormat(QImage::Format_RGB32);
  const int caption = grid.Painter().CaptionHeight();
  EXPECT_EQ(At(cell, 3, caption - 1), 0xDD6658u);
  EXPECT_TRUE(Lighter(At(cell, 3, 1), 0xDD6658u));
  // The crop to the caption rows keeps a white cell body out of the count, so the white found
  // belongs to the band.
  EXPECT_GT(CountColor(cell.copy(0, 0, cell.width(), caption), 0xFFFFFF, 0), 0) << "highlight-text letters";
}

TEST_F(CellPainter, IncompatibleMasterLayersTurnTheBandRed) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TFontContainer& font = h.Doc();
  auto set = std::make_unique<TResultSet>();
  for (int i = 0; i < font.Count(); ++i) TRow::Create(*set, font.Items(i));
  TGlyphListView grid;
  grid.resize(300, 300);
  grid.AssignFont(&font);
  grid.SetResultSet(std::move(set));
  int compatible = -1;
  // Stops at the first glyph whose layers are compatible and whose default master has outlines. It
  // has to start out compatible, or the normal band colour expected below could not appear.
  for (int i = 0; i < grid.ItemCount() && compatible < 0; ++i)
    if (grid.Item(i)->RowData()->GlyphContainer()->Layers().CompatibleLayers() &&
        grid.Item(i)->RowData()->GlyphContainer()->Layers().DefaultMaster()->Outline().HasOutlines())
      compatible = i;
  ASSERT_GE(compatible, 0);
  const int caption = grid.Painter().CaptionHeight();
  TGlyphContainer* glyph = grid.Item(compatible)->RowData()->GlyphContainer();
  EXPECT_EQ(At(grid.CellImage(compatible).convertToFormat(QImage::Format_RGB32), 3, caption - 1), 0xA8C0FFu);
  // One more contour in the default master only.
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}}) contour->AddNewPoint(x, y, true);
  // The contour goes straight into the default master's outline, so the other master now has one
  // contour fewer. The compatibility result is then invalidated explicitly, and the assertion
  // confirms the new state before anything is painted.
  glyph->Layers().DefaultMaster()->Outline().Elements().AddPath(std::move(contour));
  glyph->Layers().InvalidateCompatibility();
  ASSERT_FALSE(glyph->Layers().CompatibleLayers());
  // The same cell was painted before the change, so the grid is told to drop its cells before the
  // second sample is taken.
  grid.InvalidateCells();
  EXPECT_EQ(At(grid.CellImage(compatible).convertToFormat(QImage::Format_RGB32), 3, caption - 1), 0xDD6658u);
}

TEST_F(CellPainter, GlyphsWithoutOutlinesShowTheirCharacterInLightGrey) {
  const QString sample = QStringLiteral("DejaVu Sans");
  // QRawFont shows which font was really resolved. A substitute would have other shapes and
  // another character coverage, and the checks below would then mean nothing.
  if (!QRawFont::fromFont(QFont(sample)).familyName().startsWith(sample)) GTEST_SKIP() << "DejaVu Sans missing";
  Add(QStringLiteral("A"), {0x41});
  // Sinhala, which DejaVu Sans lacks: the sample font's "?" stands in.
  Add(QStringLiteral("sinhala"), {0x0D9A});
  Add(QStringLiteral("question"), {0x3F});
  // Its name stands for two characters: they are drawn as a text.
  Add(QStringLiteral("f_i"));
  Add(QStringLiteral("nothing"));
  TGlyphContainer* outlined = Add(QStringLiteral("B"), {0x42});
  AddSquare(outlined);
  auto grid = MakeGrid(0, QSize(800, 300));
  grid->SetSampleFont(sample);
  QFont probe(sample);
  // The comparison with "?" proves something just when the sample font really lacks the letter, so
  // that is checked first.
  ASSERT_FALSE(QRawFont::fromFont(probe).supportsCharacter(0x0D9Au));
  // Four rows below the band's start of the body skip the band's bottom line and the two rows of a
  // tag strip.
  const int top = grid->Painter().CaptionHeight() + 4;
  const QImage a = Cell(*grid, QStringLiteral("A"));
  EXPECT_GT(CountColor(a, 0xD8D8D8, top), 20);
  // The crop leaves out the caption, whose names differ, and the outer lines, because the left one
  // depends on the column. What remains must match pixel for pixel.
  EXPECT_EQ(Cell(*grid, QStringLiteral("sinhala")).copy(1, top, a.width() - 2, a.height() - top - 1),
            Cell(*grid, QStringLiteral("question")).copy(1, top, a.width() - 2, a.height() - top - 1));
  EXPECT_GT(CountColor(Cell(*grid, QStringLiteral("f_i")), 0xD8D8D8, top), 20) << "the fallback text";
  // This glyph has no code point and its name stands for no character, so there is nothing to show
  // as a sample.
  EXPECT_EQ(CountColor(Cell(*grid, QStringLiteral("nothing")), 0xD8D8D8, top), 0);
  EXPECT_EQ(CountColor(Cell(*grid, QStringLiteral("B")), 0xD8D8D8, top), 0) << "outlines draw no sample";
  grid->SetShowSamples(false);
  EXPECT_EQ(CountColor(Cell(*grid, QStringLiteral("A")), 0xD8D8D8, top), 0);
}

// The sample of a glyph without outlines is drawn at the glyph's own scale,
// 0.65 of the glyph area to the em at zoom 1: DejaVu Sans's H is 1493 of 2048
// units tall. A note below the glyph and the grid's zoom leave it at that scale.
TEST_F(CellPainter, ThePlaceholderIsDrawnAtTheGlyphsScale) {
  const QString sample = QStringLiteral("DejaVu Sans");
  if (!QRawFont::fromFont(QFont(sample)).familyName().startsWith(sample)) GTEST_SKIP() << "DejaVu Sans missing";
  TGlyphContainer* glyph = Add(QStringLiteral("H"), {0x48});
  auto grid = MakeGrid(0, QSize(400, 300));
  grid->SetSampleFont(sample);
  const int caption = grid->Painter().CaptionHeight();
  // The area is what remains of the cell after the caption and the bottom grid line.
  const int area = grid->CellHeight() - 1 - caption;
  // The rows the grey sample covers.
  auto inkRows = [&] {
    const QImage cell = Cell(*grid, QStringLiteral("H"));
    int first = -1, last = -1;
    // The scan skips the caption, its bottom line and the outer grid lines.
    for (int y = caption + 1; y < cell.height() - 1; ++y)
      for (int x = 1; x < cell.width() - 1; ++x) {
        if (At(cell, x, y) == 0xD8D8D8) {
          if (first < 0) first = y;
          last = y;
          // One grey pixel is enough to count a row, so the rest of that row is skipped.
          break;
        }
      }
    // The span runs from the first to the last grey row. With no grey at all it is 0, which fails
    // the height check.
    return first < 0 ? 0 : last - first + 1;
  };
  // The em is rounded to whole pixels before the capital's share is taken. With an area of 200,
  // zoom 1 gives an em of 130 and a height of about 94.8 rows, and zoom 2 gives 65 and about 47.4.
  const auto capHeight = [&](double aZoom) { return 1493.0 / 2048 * std::nearbyint(0.65 / aZoom * area); };
  const int plain = inkRows();
  EXPECT_NEAR(plain, capHeight(1), 1.0) << "area " << area;
  glyph->SetGlyphNote(QStringLiteral("a note"));
  grid->InvalidateCells();
  EXPECT_EQ(inkRows(), plain) << "a note below leaves the sample's size";
  // The note is taken away again so that the zoom is the one thing that differs from the first
  // measurement.
  glyph->SetGlyphNote(QString());
  grid->SetGridZoomFactor(2.0);
  EXPECT_NEAR(inkRows(), capHeight(2), 1.0) << "twice the zoom, half the size";
}

TEST_F(CellPainter, CaptionTextsAndExportPrefixes) {
  TGlyphContainer* web = Add(QStringLiteral("web"), {0x41});
  TGlyphContainer* both = Add(QStringLiteral("both"), {0x42});
  TGlyphContainer* none = Add(QStringLiteral("none"));
  // The captions show the options as prefixes in a fixed order, web before desktop, with "(x)" for
  // a glyph that is not exported.
  qmtest::Edit(doc, [&] {
    web->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    both->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb, TGlyphExportOption::eoDesktop});
    none->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  });
  Add(QString(), {0x44});
  auto grid = MakeGrid();
  TGlyphListViewPainter& painter = grid->Painter();
  EXPECT_EQ(painter.CaptionText(*grid->Item(0)->RowData()), QStringLiteral("(w) web"));
  EXPECT_EQ(painter.CaptionText(*grid->Item(1)->RowData()), QStringLiteral("(w) (d) both"));
  EXPECT_EQ(painter.CaptionText(*grid->Item(2)->RowData()), QStringLiteral("(x) none"));
  EXPECT_EQ(painter.CaptionText(*grid->Item(3)->RowData()), QStringLiteral("<empty>"));
  grid->SetCaptionType(TGlyphCaptionType::gctGlyphIndex);
  EXPECT_EQ(grid->ItemCaption(*grid->Item(2)->RowData()), QStringLiteral("#2"));
  grid->SetCaptionType(TGlyphCaptionType::gctUnicodeName);
  // Lower-cased on the grid's side so that the letter case of the name data does not matter.
  EXPECT_EQ(grid->ItemCaption(*grid->Item(0)->RowData()).toLower(), QStringLiteral("latin capital letter a"));
  // With the automatic caption on, the sort column decides: sorting by name gives names although
  // the caption type is still the Unicode name. Sorting may change which glyph is item 0, so the
  // caption is compared with that item's own name.
  grid->SetAutoCaption(true);
  grid->Sorter().SetGroupColumn(TGroupColumn::gcNone);
  grid->Sorter().SetSortColumn(TSortColumn::scGlyphName);
  EXPECT_EQ(grid->ItemCaption(*grid->Item(0)->RowData()), grid->Item(0)->Name());
}

TEST_F(CellPainter, WhileTheFontChangesOnlyTheGridLinesAreDrawnAndNothingIsKept) {
  AddSquare(Add(QStringLiteral("A"), {0x41}));
  auto grid = MakeGrid();
  const int caption = grid->Painter().CaptionHeight();
  doc.BeginMutation();
  const QImage changing = grid->CellImage(0).convertToFormat(QImage::Format_RGB32);
  doc.EndMutation();
  EXPECT_EQ(At(changing, 0, caption / 2), kGridLine);
  EXPECT_EQ(At(changing, 3, caption - 1), 0xFFFFFFu) << "no caption band";
  EXPECT_EQ(CountColor(changing, 0x000000, 1), 0) << "no glyph";
  // No cells are invalidated in between, so this fails if the bare image painted during the change
  // had been kept.
  const QImage after = grid->CellImage(0).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(At(after, 3, caption - 1), 0xA8C0FFu) << "the cell is painted again once the change is over";
}

TEST(CellColors, MixingAndBrightness) {
  // The last argument is the first colour's share in percent. Green is 0 at 25 % and 255 at 75 %,
  // about 191 or BF. The next line shows that alpha is mixed in the same way: 75 % of FF gives BF
  // and 75 % of 0x64 gives 4B.
  EXPECT_EQ(MixAlphaColors(0xFFFF0000u, 0xFFFFFFFFu, 25), 0xFFFFBFBFu);
  EXPECT_EQ(MixAlphaColors(0x00000000u, 0xFF646464u, 25), 0xBF4B4B4Bu);
  EXPECT_EQ(CellColorBrightness(0xFFFFFFFFu), 255);
  // Opaque black gives 1 and not 0, while a fully transparent colour counts as bright as white.
  EXPECT_EQ(CellColorBrightness(0xFF000000u), 1);
  EXPECT_EQ(CellColorBrightness(0x00000000u), 255);
  // Channels stop at 255: F5 and F0 plus 20 would pass it and become FF, while A0 becomes B4.
  // Alpha is left as it is.
  EXPECT_EQ(LightenAlphaColor(0xFFF5F0A0u, 20), 0xFFFFFFB4u);
}
