// "Artwork Properties", driven through its controls: the item changes only
// when the dialog is finished (OK).
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "document/referenceartwork.h"
#include "panels/artworkpropertiesdialog.h"

using namespace qm;

// Loads an artwork item into the properties form, edits the controls and checks that the item
// keeps its old name until Finalize writes the form back. The second test runs the modal dialog
// itself, rejects it from a queued timer and expects the name untouched.
TEST(ArtworkProperties, FieldsReachTheItemOnlyOnOK) {
  TReferenceArtworkItem item(nullptr);
  item.SetName(QStringLiteral("sketch"));
  item.SetOpacity(0.35);
  item.SetLocked(true);
  item.SetSingleColor(0xFF336699);
  TArtworkPropertiesForm form(nullptr);
  form.Initialize(item);
  EXPECT_EQ(form.EdName().text(), QStringLiteral("sketch"));
  // Opacity is a fraction in the item but a whole percentage in the box: 0.35 loads as 35, and 80
  // goes back as 0.8.
  EXPECT_EQ(form.EdOpacity().value(), 35);
  EXPECT_TRUE(form.CbVisible().isChecked());
  EXPECT_TRUE(form.CbLocked().isChecked());
  EXPECT_FALSE(form.CbSingleColor().isChecked());
  EXPECT_EQ(form.SingleColor(), 0xFF336699u);

  form.EdName().setText(QStringLiteral("trace"));
  form.EdOpacity().setValue(80);
  form.CbVisible().setChecked(false);
  form.CbLocked().setChecked(false);
  form.CbSingleColor().setChecked(true);
  form.SetSingleColor(0xFF102030);
  EXPECT_EQ(item.Name(), QStringLiteral("sketch"));  // nothing yet
  form.Finalize(item);
  EXPECT_EQ(item.Name(), QStringLiteral("trace"));
  EXPECT_DOUBLE_EQ(item.Opacity(), 0.8);
  EXPECT_FALSE(item.Visible());
  EXPECT_FALSE(item.Locked());
  EXPECT_TRUE(item.UseSingleColor());
  EXPECT_EQ(item.SingleColor(), 0xFF102030u);
}

TEST(ArtworkProperties, CancelLeavesTheItem) {
  TReferenceArtworkItem item(nullptr);
  item.SetName(QStringLiteral("sketch"));
  // The dialog is closed by Esc as soon as it shows.
  QTimer::singleShot(0, [] {
    // The timer is queued before the dialog call below because that call blocks; the lambda then
    // runs in the dialog's own event loop, where the dialog is the active modal widget.
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (auto* edit = w->findChild<QLineEdit*>(QStringLiteral("edName"))) edit->setText(QStringLiteral("changed"));
      static_cast<QDialog*>(w)->reject();
    }
  });
  EXPECT_FALSE(ExecuteArtworkPropertiesDialog(nullptr, item));
  EXPECT_EQ(item.Name(), QStringLiteral("sketch"));
}
