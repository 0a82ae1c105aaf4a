// The recipe reader: a slip in icons.recipes.txt is reported with its line,
// not drawn as a blank icon.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "foundation/gui/icons.painter.h"

using namespace qm;

namespace {

const QString kHead = QStringLiteral(
    "color red #D9403A\n"
    "draw square\n"
    "  pen red 0.5\n"
    "  fill c\n"
    "  rect 2 2 12 12\n");

// For a 16 pixel picture this reads the pixel at 8,8.
QColor Centre(const QPixmap& aPixmap) { return aPixmap.toImage().pixelColor(aPixmap.width() / 2, aPixmap.height() / 2); }

}  // namespace

TEST(IconBook, SlipsAreReportedByLine) {
  const struct {
    const char* Recipe;  // line 6 on, after kHead
    const char* Problem;
  } cases[] = {
      {"draw other\n  rectangle 1 1 2 2\n", "line 7: unknown command \"rectangle\""},
      {"draw other\n  rect 1 1 2\n", "line 7: rect wants 4 numbers"},
      {"draw other\n  rect 1 1 2 2 3\n", "line 7: too much after rect"},
      {"draw other\n  line 1 1 2 x\n", "line 7: \"x\" is not a number"},
      {"draw other\n  poly 1,1 2\n", "line 7: \"2\" is not a point x,y"},
      {"draw other\n  fill blue\n", "line 7: \"blue\" is not a colour"},
      {"draw other\n  fill lighter(red)\n", "line 7: \"lighter(red)\" is not a colour"},
      {"draw other\n  pen red 1 dashed\n", "line 7: a pen is dash or dot, not \"dashed\""},
      {"draw other\n  text A 1 1 2 2 red\n", "line 7: text draws \"a quoted text\" or $text"},
      {"draw other\n  use nothing\n", "line 7: no drawing \"nothing\""},
      {"draw other\n  path p = a plus b\n", "line 7: paths combine by union, intersect or minus, not \"plus\""},
      {"color blue #2A7DE1\n  rect 1 1 2 2\n", "line 7: a command outside a drawing"},
      {"draw square\n", "line 6: a second drawing \"square\""},
      {"icon One red circle\n", "line 6: no drawing \"circle\""},
      {"icon One #12\n", "line 6: \"#12\" is not a colour"},
      {"picture One\n", "line 6: unknown line \"picture\""},
  };
  for (const auto& c : cases) {
    const TIconBook book(kHead + QString::fromUtf8(c.Recipe));
    // Compares the whole list, so one slip must give one message and no further ones that merely
    // follow from it.
    EXPECT_EQ(book.Problems(), QStringList{QString::fromUtf8(c.Problem)}) << c.Recipe;
  }
}

TEST(IconBook, EntriesDrawTheirDrawingsInTheirColour) {
  // Comments, a drawing used before it is written, sums as numbers, and an
  // entry's text only where it has one.
  const TIconBook book(kHead + QStringLiteral("icon Early blue later  # drawn by a drawing below\n"
                                              "icon Red red square\n"
                                              "icon Blank -\n"
                                              "marker Small red square small-only\n"
                                              "color blue #2A7DE1\n"
                                              "color white #FFFFFF\n"
                                              "draw later\n"
                                              "  use square\n"
                                              "  nopen\n"
                                              "  fill white\n"
                                              "  rect 8-1 8-1 1*2 4/2\n"
                                              "draw small-only\n"
                                              "  minsize 24\n"
                                              "  fill white\n"
                                              "  rect 0 0 16 16\n"));
  // A recipe with problems could yield fewer entries, so the test stops here before it draws by
  // index.
  ASSERT_EQ(book.Problems(), QStringList());
  // The marker is not counted among the icons. Icons and markers each have indexes from 0, so
  // DrawMarker(0) below means Small and not Early.
  ASSERT_EQ(book.IconCount(), 3);
  EXPECT_EQ(book.IconName(1), QStringLiteral("Red"));
  EXPECT_EQ(Centre(book.DrawIcon(1, 16)), QColor(0xD9, 0x40, 0x3A));
  // The sums 8-1 8-1 1*2 4/2 come to 7 7 2 2, a white square of two units that covers the centre
  // pixel at 8,8.
  EXPECT_EQ(Centre(book.DrawIcon(0, 16)), QColor(Qt::white));  // the square at 7..9
  // 4,4 lies within the large square from 2 to 14 but outside the white one, so it shows the
  // entry's blue. That proves "use" passes the colour on to the drawing it calls.
  EXPECT_EQ(book.DrawIcon(0, 16).toImage().pixelColor(4, 4), QColor(0x2A, 0x7D, 0xE1));
  // An entry with - for its drawing is still a valid icon, but it stays fully transparent.
  EXPECT_EQ(Centre(book.DrawIcon(2, 16)).alpha(), 0);
  // minsize ends the picture below its size: the red square stays.
  EXPECT_EQ(Centre(book.DrawMarker(0, 16)), QColor(0xD9, 0x40, 0x3A));
  // At 24 pixels the minsize condition is met, so the white rectangle over the whole area is drawn
  // on top of the red square.
  EXPECT_EQ(Centre(book.DrawMarker(0, 24)), QColor(Qt::white));
  // With three icons, index 3 is just past the end. Both a bad index and a size of 0 give a null
  // pixmap.
  EXPECT_TRUE(book.DrawIcon(3, 16).isNull());
  EXPECT_TRUE(book.DrawIcon(0, 0).isNull());
}
