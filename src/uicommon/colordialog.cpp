#include "uicommon/colordialog.h"

#include <QColorDialog>
#include <QStringList>

#include "foundation/applicationsettings.h"

namespace qm {

QString CustomColorsToText(const QList<QColor>& aColors) {
  QStringList names;
  for (const QColor& color : aColors) names << (color.isValid() ? color.name(QColor::HexRgb).toUpper() : QString());
  return names.join(QLatin1Char(','));
}

QList<QColor> CustomColorsFromText(const QString& aText) {
  QList<QColor> colors;
  if (aText.isEmpty()) return colors;
  const QStringList parts = aText.split(QLatin1Char(','));
  for (const QString& part : parts) {
    if (colors.size() >= QColorDialog::customCount()) break;
    const QString name = part.trimmed();
    // Only the stored form: a word such as "red" is no stored colour.
    colors << (name.size() == 7 && name.startsWith(QLatin1Char('#')) ? QColor::fromString(name) : QColor());
  }
  return colors;
}

namespace {

// The stored colours in the dialog's shared slots, white where none is stored.
void OfferStoredColors(const QList<QColor>& aStored) {
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, i < aStored.size() && aStored[i].isValid() ? aStored[i] : QColor(Qt::white));
}

}  // namespace

bool ExecuteColorDialog(QColorDialog& aDialog, QColor& aColor) {
  const QList<QColor> stored = CustomColorsFromText(AppSettings().CustomColors);
  OfferStoredColors(stored);
  aDialog.setCurrentColor(aColor);
  if (aDialog.exec() != QDialog::Accepted) {
    // The dialog changes the shared colours as the user adds them: Cancel
    // gives the other dialogs of this run the stored ones back.
    OfferStoredColors(stored);
    return false;
  }
  aColor = aDialog.selectedColor().isValid() ? aDialog.selectedColor() : aDialog.currentColor();
  QList<QColor> custom;
  for (int i = 0; i < QColorDialog::customCount(); ++i) custom << QColorDialog::customColor(i);
  AppSettings().CustomColors = CustomColorsToText(custom);
  return true;
}

}  // namespace qm
