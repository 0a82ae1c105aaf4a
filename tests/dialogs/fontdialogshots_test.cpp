// Pictures of the Font Information and Insert Characters dialogs, at scale 1
// and, in a child run, at 1.5, with what they show: sizes, texts, the
// layouts' room and the lists' rows; the scaled picture is half as large again.
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include "dialogs/addcharactersfrm.h"
#include "dialogs/fontpropertiesfrm.h"
#include "document/fontcontainer.h"
#include "document/tableunknown.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "support/actionharness.h"
#include "support/fontdatasuite.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// This name ends up in the picture files, so the scaled child run saves beside the plain run and
// not over it: an unset or empty QT_SCALE_FACTOR gives "fontinformation-1", while 1.5 gives
// "fontinformation-1.5", the name the last test reads back.
QString ScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

struct FontDialogShots : qmtest::FontDataSuite {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  qmtest::TActionHarness H;
};

}  // namespace

TEST_F(FontDialogShots, BothDialogsAreGrabbed) {
  // Both settings are put back at the end, so later tests in this process find them as they were.
  // The checks in between are all EXPECT: a failing ASSERT would return before the restore.
  const QString font = AppSettings().AddCharactersSelectedFont;
  const int32_t character = AppSettings().AddCharactersSelectedCharacter;
  const QString path = QStringLiteral("/home/designer/fonts/DejaVuSans.ttf");
  {
    // The table is added before Fill, so that the dialog lists it. Its text is 49 bytes long,
    // without a closing null, which is the size expected in the row "QMTA 49".
    TTableUnknown* table = H.Doc().UnknownTables().AddTable(TTag("QMTA"));
    const QByteArray bytes("Kept as it is: a table the program does not read.");
    table->Stream().WriteBuffer(bytes.constData(), bytes.size());
    TFontPropertiesForm form;
    form.SetFontContainer(&H.Doc());
    form.SetFileName(path);
    form.Fill();
    form.show();
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("fontinformation-") + ScaleName()).isEmpty());
    EXPECT_EQ(form.size(), QSize(560, 480));
    // The tab texts come as one entry with "[x]" before the current page, and widgets of the page
    // behind are left out: "&Delete" is missing here and appears after the switch to the tables.
    EXPECT_EQ(qmtest::ShownTexts(&form),
              (QStringList{path, QStringLiteral("[x] Calculated Fields | Unsupported Tables"), QStringLiteral("&OK"),
                           QStringLiteral("&Help")}));
    EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
    // Every figure in view, no scrolling either way.
    EXPECT_EQ(form.Properties()->topLevelItemCount(), 19);
    // A scroll bar whose maximum is 0 has no range, so the 19 rows fit the view in full.
    EXPECT_EQ(form.Properties()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(form.Properties()->horizontalScrollBar()->maximum(), 0);

    form.Pages()->setCurrentIndex(1);
    // The added table is the last row. Choosing it before the picture enables Delete, which is why
    // its text below carries no "(off)".
    form.Tables()->setCurrentItem(form.Tables()->topLevelItem(form.Tables()->topLevelItemCount() - 1));
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("fontinformation-tables-") + ScaleName()).isEmpty());
    EXPECT_EQ(qmtest::ShownTexts(&form), (QStringList{path, QStringLiteral("&Delete"),
                                                      QStringLiteral("Calculated Fields | [x] Unsupported Tables"),
                                                      QStringLiteral("&OK"), QStringLiteral("&Help")}));
    EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
    // DejaVu Sans's MATH table and the one added, with their sizes; the added one chosen.
    QStringList rows;
    for (int i = 0; i < form.Tables()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = form.Tables()->topLevelItem(i);
      rows << row->text(0) + QLatin1Char(' ') + row->text(1) + (row->isSelected() ? QStringLiteral(" [x]") : QString());
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("MATH 1598"), QStringLiteral("QMTA 49 [x]")}));
  }
  // The display font is fixed: the first installed family would be another on another machine.
  AppSettings().AddCharactersSelectedFont = QStringLiteral("DejaVu Sans");
  {
    // The block ends the form's life before the settings are restored below, so nothing it might
    // store on closing can overwrite them.
    TAddCharactersForm form;
    form.TheFontManager = &H.Manager;
    form.Initialize(0x4E00);
    form.show();
    // Add is clicked before the jump to $41. The pictured dialog therefore holds $4E00 as the
    // code-point to add, while the selected character is already A.
    form.AddButton()->click();
    form.GoToCharacter(0x41);
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("insertcharacters-") + ScaleName()).isEmpty());
    // The window grows from its designed 560 pixels to the height its layout needs.
    EXPECT_EQ(form.size(), QSize(760, 579));
    EXPECT_EQ(qmtest::ShownTexts(&form),
              (QStringList{QStringLiteral(" &Display Font "),
                           QStringLiteral("DejaVu Sans"),
                           QStringLiteral("Bold"),
                           QStringLiteral("Italic"),
                           QStringLiteral(" &Unicode Block "),
                           QStringLiteral("Basic Latin"),
                           QStringLiteral("Sort"),
                           QStringLiteral(" Basic Multilingual Plane - Basic Latin [$00..$7F] - 128 Characters "),
                           QStringLiteral("< Plane (off)"),
                           QStringLiteral("< Block (off)"),
                           QStringLiteral("Block >"),
                           QStringLiteral("Plane >"),
                           QStringLiteral(" &Find by Character (Name) "),
                           QStringLiteral("Find Next"),
                           QStringLiteral(" &Go to Code-point "),
                           QStringLiteral("Go"),
                           QStringLiteral(" Selected Character "),
                           QStringLiteral("$41 - LATIN CAPITAL LETTER A"),
                           QStringLiteral("&Add (off)"),
                           QStringLiteral(" Code-points to add, for example: 65, $41-$5A, $20AC "),
                           QStringLiteral("&Code-point(s)"),
                           QStringLiteral("$4E00"),
                           QStringLiteral("&Help"),
                           QStringLiteral("OK"),
                           QStringLiteral("Cancel")}));
    EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
    // Square cells of 26 pixels, sixteen across the grid; the row of $40 on
    // top with A chosen, twelve rows in view.
    QTableView* grid = form.Grid();
    EXPECT_EQ(grid->rowHeight(0), 26);
    EXPECT_EQ(grid->columnWidth(0), 26);
    // columnAt gives -1 where no column lies, so 15 at the last pixel shows that columns 0 to 15
    // reach the right edge.
    EXPECT_EQ(grid->columnAt(grid->viewport()->width() - 1), 15);
    // With sixteen characters to a row, $41 is 65 = 4 * 16 + 1: row 4, column 1. Rows 4 to 15 are
    // the twelve in view.
    EXPECT_EQ(grid->rowAt(0), 4);
    EXPECT_EQ(grid->model()->headerData(4, Qt::Vertical).toString(), QStringLiteral("$40"));
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 15);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(grid->currentIndex().column(), 1);
  }
  AppSettings().AddCharactersSelectedFont = font;
  AppSettings().AddCharactersSelectedCharacter = character;
}

TEST(FontDialogScale, TheDialogsAreGrabbedAtOneAndAHalf) {
  // The comparison below takes this process as scale 1, which holds only while the variable is
  // empty.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Without the font the child run would skip its test and save no pictures, so its absence is
  // dealt with here first.
  if (!QFileInfo::exists(QString::fromLatin1(qmtest::kDejaVuSans))) GTEST_SKIP() << "no DejaVu Sans";
  // Qt reads the scale factor when the application starts, hence a run in a process of its own. It
  // has to come before the images are loaded, because it writes them.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FontDialogShots.*")));
  // The pictures were saved by the other test, so the path is built from that test's name and not
  // from this one's.
  const QString base = qmtest::OutputPath(QStringLiteral("FontDialogShots.BothDialogsAreGrabbed."));
  EXPECT_FALSE(QImage(base + QStringLiteral("insertcharacters-1.5.png")).isNull());
  const QImage scaled(base + QStringLiteral("fontinformation-1.5.png"));
  ASSERT_FALSE(scaled.isNull());
  // Only the size matters here, so the form is grabbed without a font or a Fill. At 560 by 480 the
  // scaled picture should measure 840 by 720; the 2 pixels leave room for rounding.
  TFontPropertiesForm one;
  const QImage image = qmtest::GrabWidget(&one);
  EXPECT_NEAR(scaled.width(), image.width() * 1.5, 2);
  EXPECT_NEAR(scaled.height(), image.height() * 1.5, 2);
}
