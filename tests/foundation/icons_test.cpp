/*
 * Checks the icon and marker lists held by the shared object that dm() returns, and the functions
 * that hand such lists to the controls of a form. The IconModule tests look at sizes, names and
 * pixels: an icon must not be blank, repeat another one or keep its colour when disabled. The
 * ImageLists tests each build a fresh ImageListWindow, in which some controls start with the list
 * `old`. They run one assigning function on it and see from the list a control holds afterwards
 * whether the function reached it.
 */
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>

#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.imagelists.h"

using namespace qm;

namespace {

// One flat colour counts as blank, and so does a fully transparent picture: two distinct colours
// are the least a drawn picture can have.
bool IsBlank(const QPixmap& p) { return qmtest::DistinctColors(p.toImage(), 2) < 2; }

}  // namespace

TEST(IconModule, ListsHoldEveryIconAtTheirSize) {
  Tdm& m = dm();
  for (const TImageList* list : {&m.ilIcons16, &m.ilIcons24, &m.ilIcons32, &m.ilIcons48}) {
    ASSERT_EQ(list->Count(), int(IconCount)) << list->Name().toStdString();
    for (int i = 0; i < list->Count(); ++i) {
      const QPixmap p = list->Pixmap(i);
      ASSERT_EQ(p.size(), QSize(list->Size(), list->Size()));
      EXPECT_FALSE(IsBlank(p)) << list->Name().toStdString() << " icon " << IconName(i).toStdString();
    }
  }
  for (const TImageList* list : {&m.ilIndicators16, &m.ilIndicators24, &m.ilIndicators32})
    EXPECT_EQ(list->Count(), 19) << list->Name().toStdString();
  // The order that actions and buttons rely on starts with the file commands.
  const QStringList first = {"NewFont", "OpenInstalledFont", "Open", "Save", "Export",
                             "SaveAll", "Close", "Print", "PrintPreview"};
  // These indexes are positions in the lists, so an icon inserted among the first nine would shift
  // the pictures of the commands after it.
  for (int i = 0; i < first.size(); ++i) EXPECT_EQ(IconName(i), first[i]);
  // Out-of-range indexes are answered, not raised: one past the last gives an empty name, and -1
  // gives a null picture.
  EXPECT_TRUE(IconName(IconCount).isEmpty());
  EXPECT_TRUE(DrawIcon(-1, 16).isNull());
}

TEST(IconModule, EveryIconIsDistinct) {
  // Two indexes drawing the same picture would make one command look like another.
  std::map<QByteArray, int> seen;
  for (int i = 0; i < IconCount; ++i) {
    const QImage img = dm().ilIcons32.Pixmap(i).toImage().convertToFormat(QImage::Format_ARGB32);
    // The pixels themselves are the map key. ARGB32 takes four bytes a pixel, so rows have no
    // padding whose contents could make equal pictures differ. The byte array copies the data, so
    // the key outlives img.
    const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    auto [it, inserted] = seen.emplace(bytes, i);
    // When the key was already there, `it` points at the earlier entry, which lets the message
    // name both icons.
    EXPECT_TRUE(inserted) << IconName(i).toStdString() << " looks like " << IconName(it->second).toStdString();
  }
}

TEST(IconModule, MovableMetricsMarkersOnlyInTheLargerLists) {
  Tdm& m = dm();
  // The 16-pixel list still has entries for these two markers, only with nothing drawn, so an
  // index means the same marker in each of the lists.
  EXPECT_TRUE(IsBlank(m.ilIndicators16.Pixmap(inMetricsHorizontal)));
  EXPECT_TRUE(IsBlank(m.ilIndicators16.Pixmap(inMetricsVertical)));
  for (const TImageList* list : {&m.ilIndicators24, &m.ilIndicators32}) {
    EXPECT_FALSE(IsBlank(list->Pixmap(inMetricsHorizontal)));
    EXPECT_FALSE(IsBlank(list->Pixmap(inMetricsVertical)));
    EXPECT_TRUE(IsBlank(list->Pixmap(inBlank)));
  }
  for (int i : {inAnchor, inPointIssue, inOnCurve, inOffCurveSelected, inSmooth, inMetricsLock, inMetricsLinked})
    EXPECT_FALSE(IsBlank(m.ilIndicators16.Pixmap(i))) << i;
}

TEST(IconModule, ScaleChoosesTheList) {
  Tdm& m = dm();
  // The scales come in pairs around each threshold. Icons change at 125 and 175, markers at 150
  // and 200, so the two do not switch together: 149 gives 24-pixel menu icons with 16-pixel
  // markers, 150 the same icons with 24-pixel markers. `other` is one size above `menu` in each
  // row.
  struct Case {
    int scale;
    const TImageList* menu;
    const TImageList* other;
    const TImageList* indicators;
  } cases[] = {
      {100, &m.ilIcons16, &m.ilIcons24, &m.ilIndicators16}, {124, &m.ilIcons16, &m.ilIcons24, &m.ilIndicators16},
      {125, &m.ilIcons24, &m.ilIcons32, &m.ilIndicators16}, {149, &m.ilIcons24, &m.ilIcons32, &m.ilIndicators16},
      {150, &m.ilIcons24, &m.ilIcons32, &m.ilIndicators24}, {174, &m.ilIcons24, &m.ilIcons32, &m.ilIndicators24},
      {175, &m.ilIcons32, &m.ilIcons48, &m.ilIndicators24}, {199, &m.ilIcons32, &m.ilIcons48, &m.ilIndicators24},
      {200, &m.ilIcons32, &m.ilIcons48, &m.ilIndicators32}, {300, &m.ilIcons32, &m.ilIcons48, &m.ilIndicators32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.GetScaledIcons(c.scale, true), c.menu) << c.scale;
    EXPECT_EQ(m.GetScaledIcons(c.scale, false), c.other) << c.scale;
    EXPECT_EQ(m.GetScaledIndicators(c.scale), c.indicators) << c.scale;
  }
  // The same answer through the interface that image-list users hold.
  const IScaledIcons& icons = m;
  // 130 lies between 125 and 175, where icons outside menus are 32 pixels.
  EXPECT_EQ(icons.GetScaledIcons(130, false), &m.ilIcons32);
}

TEST(IconModule, DisabledIconsAreGreyAndFaint) {
  const QIcon icon = dm().ilIcons16.Icon(iiSave);
  const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
  const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
  bool sawColour = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb d = disabled.pixel(x, y), n = normal.pixel(x, y);
      EXPECT_EQ(qRed(d), qGreen(d));
      EXPECT_EQ(qGreen(d), qBlue(d));
      // Disabled pixels have at most half the opacity, with one step of room for rounding: 255
      // allows up to 128, and 0 allows 1.
      EXPECT_LE(qAlpha(d), qAlpha(n) / 2 + 1);
      // The grey checks would also pass for an icon that had no colour to lose, so at least one
      // normal pixel must differ in red and blue.
      sawColour |= qRed(n) != qBlue(n);
    }
  EXPECT_TRUE(sawColour);
  // Icons carry every size of the family, so a tool bar at 32 pixels gets the 32-pixel picture.
  EXPECT_EQ(icon.availableSizes(QIcon::Normal).size(), 4);
  EXPECT_TRUE(dm().ilIcons16.Icon(IconCount).isNull());
}

// A window as the main form builds it: buttons, tool bars, a menu bar, menus
// and actions, some with lists, plus a floating window of its own.
struct ImageListWindow {
  // The lists stand before the window because members are destroyed in reverse order: the
  // controls, which refer to these lists, go first.
  TImageList small{QStringLiteral("small"), 16};
  TImageList large{QStringLiteral("large"), 32};
  TImageList old{QStringLiteral("old"), 24};
  QMainWindow window;
  // The window deletes these objects as its Qt children, floatingButton by way of `floating`, so
  // the struct needs no destructor.
  QPushButton* withList = new QPushButton(QStringLiteral("a"), &window);
  QPushButton* withoutList = new QPushButton(QStringLiteral("b"), &window);
  QToolBar* menuSizeBar = new QToolBar(&window);
  QToolBar* bigBar = new QToolBar(&window);
  QToolBar* plainBar = new QToolBar(&window);
  QMenuBar* menuBar = new QMenuBar(&window);
  QMenu* popup = new QMenu(&window);
  QAction* action = new QAction(QStringLiteral("act"), &window);
  QDialog* floating = new QDialog(&window);
  QPushButton* floatingButton = new QPushButton(floating);

  ImageListWindow() {
    // Each list gets indexes 0 to 4, so image index 3 stays valid whichever list a control is
    // given.
    for (int i = 0; i < 5; ++i) {
      small.Add(DrawIcon(i, 16));
      large.Add(DrawIcon(i, 32));
      old.Add(DrawIcon(i, 24));
    }
    // withoutList and plainBar are left out on purpose: the tests check that controls without a
    // list are not given one.
    for (QObject* o : std::initializer_list<QObject*>{withList, menuSizeBar, bigBar, menuBar, popup, action,
                                                      floatingButton})
      SetImageList(o, &old);
    // Tag 1 asks for the small list on a tool bar; bigBar keeps its default tag and gets the large
    // one.
    SetControlTag(menuSizeBar, 1);
    SetImageIndex(withList, 3);
  }
};

TEST(ImageLists, FormListsGoToControlsThatHaveOne) {
  ImageListWindow w;
  AssignFormImageLists(&w.window, &w.small, &w.large);
  EXPECT_EQ(ImageListOf(w.withList), &w.small);
  EXPECT_EQ(w.withList->iconSize(), QSize(16, 16));
  EXPECT_FALSE(w.withList->icon().isNull());
  EXPECT_EQ(ImageListOf(w.withoutList), nullptr);
  EXPECT_EQ(ImageListOf(w.menuSizeBar), &w.small);  // tag 1
  EXPECT_EQ(ImageListOf(w.bigBar), &w.large);
  EXPECT_EQ(w.bigBar->iconSize(), QSize(32, 32));
  EXPECT_EQ(ImageListOf(w.plainBar), nullptr);
  EXPECT_EQ(ImageListOf(w.menuBar), &w.small);
  EXPECT_EQ(ImageListOf(w.popup), &w.small);  // a pop-up menu belongs to the window
  EXPECT_EQ(ImageListOf(w.action), &w.small);
  // A window of its own keeps its lists.
  EXPECT_EQ(ImageListOf(w.floatingButton), &w.old);
}

TEST(ImageLists, ButtonImagesAndToolbarItems) {
  ImageListWindow w;
  AssignButtonImages(&w.window, &w.large);
  EXPECT_EQ(ImageListOf(w.withList), &w.large);
  EXPECT_EQ(ImageListOf(w.withoutList), nullptr);
  EXPECT_EQ(ImageListOf(w.floatingButton), &w.large);  // every button the form owns
  // A tool bar is not a button and keeps the list it started with.
  EXPECT_EQ(ImageListOf(w.bigBar), &w.old);

  // An action without a list shows the list of the bar it sits in.
  auto* item = w.bigBar->addAction(QStringLiteral("item"));
  // The item has an index but no list of its own, so its picture has to come from `old`, which the
  // bar still holds.
  SetImageIndex(item, 2);
  EXPECT_FALSE(item->icon().isNull());

  QMenu sub;
  QAction* deep = sub.addAction(QStringLiteral("deep"));
  QAction* top = w.bigBar->addAction(QStringLiteral("top"));
  top->setMenu(&sub);
  // All three start disabled, so being enabled below can only come from the call. `deep` sits in
  // the submenu of `top`, which shows that the call goes down into menus.
  for (QAction* a : {item, deep, top}) a->setEnabled(false);
  EnableToolbarItems(&w.window);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(top->isEnabled());
  EXPECT_TRUE(deep->isEnabled());
}

TEST(ImageLists, ReinitDPIAwarenessAtNormalDensity) {
  ImageListWindow w;
  auto* label = new QLabel(&w.window);
  QFont font;
  font.setPointSize(30);
  // The label is only a child of the window, yet the window's other controls get new lists. The
  // font is changed in place; 30 points is merely a size that must not survive.
  dm().ReinitDPIAwareness(label, font);
  // The offscreen screen has 96 pixels per inch: scale 100.
  EXPECT_EQ(ImageListOf(w.withList), &dm().ilIcons16);
  EXPECT_EQ(ImageListOf(w.bigBar), &dm().ilIcons24);
  EXPECT_NE(font.pointSize(), 30);
}

TEST(IconModule, SheetScreenshot) {
  // Every icon at 32 and 16 pixels with the markers below, for a look by eye.
  const int cols = 16, cell = 40;
  // Rounds up so that a partly filled row gets its space: 33 icons would need (33 + 15) / 16 = 3
  // rows.
  const int rows = (IconCount + cols - 1) / cols;
  QLabel sheet;
  QPixmap canvas(cols * cell, rows * cell + 2 * cell);
  // A new pixmap has undefined contents, so it is filled before anything is drawn.
  canvas.fill(Qt::white);
  {
    // The inner block ends the painter before the canvas is handed to the label.
    QPainter p(&canvas);
    for (int i = 0; i < IconCount; ++i) {
      const int x = (i % cols) * cell, y = (i / cols) * cell;
      p.drawPixmap(x + 2, y + 4, dm().ilIcons32.Pixmap(i));
      // The small icon covers the cell's lower right corner, from 24 to 40, and overlaps the large
      // one there.
      p.drawPixmap(x + 24, y + 24, dm().ilIcons16.Pixmap(i));
    }
    for (int i = 0; i < IndicatorCount; ++i) p.drawPixmap(4 + i * 34, rows * cell + 8, dm().ilIndicators32.Pixmap(i));
  }
  sheet.setPixmap(canvas);
  sheet.resize(canvas.size());
  const QString path = qmtest::SaveScreenshot(&sheet, "icons");
  ASSERT_FALSE(path.isEmpty());
  EXPECT_GT(qmtest::DistinctColors(QImage(path), 16), 8);
}
