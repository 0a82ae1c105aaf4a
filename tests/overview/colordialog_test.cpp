// The colour dialog's shared custom colours.
#include <QColorDialog>
#include <QTimer>

#include "foundation/applicationsettings.h"
#include "uicommon/colordialog.h"

using namespace qm;

TEST(ColorDialog, CustomColoursSurviveTheirTextAndDamagedEntriesAreNoColour) {
  // The middle colour is invalid and becomes an empty field, which keeps the third colour at
  // position 2.
  const QList<QColor> colors{QColor(0x12, 0x34, 0x56), QColor(), QColor(0xFF, 0, 0x80)};
  EXPECT_EQ(CustomColorsToText(colors), QStringLiteral("#123456,,#FF0080"));
  const QList<QColor> back = CustomColorsFromText(QStringLiteral("#123456,,#FF0080,red,#12345,#GGGGGG"));
  ASSERT_EQ(back.size(), 6);
  EXPECT_EQ(back[0], colors[0]);
  EXPECT_FALSE(back[1].isValid());
  EXPECT_EQ(back[2], colors[2]);
  // A colour name, five digits and non-hex letters each keep their slot. QColor itself would
  // accept "red", so the parser has to be stricter than Qt.
  for (int i = 3; i < 6; ++i) EXPECT_FALSE(back[i].isValid()) << i;
  // Splitting an empty text would give one empty field; the parser must give none.
  EXPECT_TRUE(CustomColorsFromText(QString()).isEmpty());
}

TEST(ColorDialog, OkStoresTheCustomColoursAndCancelChangesNothing) {
  AppSettings().CustomColors = QStringLiteral("#101010,#202020");
  QColor color(0, 0, 0x80);
  {
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // The zero timer fires once ExecuteColorDialog runs its event loop, so the lambda plays the
    // user.
    QTimer::singleShot(0, &dialog, [&dialog] {
      EXPECT_EQ(QColorDialog::customColor(1), QColor(0x20, 0x20, 0x20)) << "the stored colours are offered";
      QColorDialog::setCustomColor(2, QColor(0x30, 0x30, 0x30));
      dialog.setCurrentColor(QColor(0x40, 0x50, 0x60));
      dialog.accept();
    });
    ASSERT_TRUE(ExecuteColorDialog(dialog, color));
  }
  EXPECT_EQ(color, QColor(0x40, 0x50, 0x60));
  // Only the start is compared, as further slots may follow.
  EXPECT_TRUE(AppSettings().CustomColors.startsWith(QStringLiteral("#101010,#202020,#303030"))) << AppSettings().CustomColors.toStdString();
  const QString stored = AppSettings().CustomColors;
  {
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &dialog, [&dialog] {
      // setCustomColor changes Qt's process-wide list at once, so cancelling has to put #101010
      // back into slot 0.
      QColorDialog::setCustomColor(0, QColor(0x99, 0x99, 0x99));
      dialog.reject();
    });
    EXPECT_FALSE(ExecuteColorDialog(dialog, color));
  }
  EXPECT_EQ(AppSettings().CustomColors, stored);
  EXPECT_EQ(color, QColor(0x40, 0x50, 0x60));
  EXPECT_EQ(QColorDialog::customColor(0), QColor(0x10, 0x10, 0x10)) << "a cancelled change leaves the shared colours";
}
