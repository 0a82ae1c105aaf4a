/*
 * Carries the colour dialog's custom colours between runs: the stored text fills the slots before
 * the dialog opens, and after OK the slots are written back as text. A cancel leaves both aColor
 * and the setting alone.
 */
#include "panels/colordialog.h"

#include <QColorDialog>
#include <QStringList>

#include "foundation/applicationsettings.h"

namespace qm {

QString CustomColorsToText(const QList<QColor>& aColors) {
  QStringList names;
  // An invalid colour becomes an empty entry, so later colours keep their slots:
  // "#FF0000,,#00FF00" is three slots with the middle one unset.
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

bool ExecuteColorDialog(QColorDialog& aDialog, QColor& aColor) {
  const QList<QColor> stored = CustomColorsFromText(AppSettings().CustomColors);
  // Custom colours are shared by all QColorDialogs of the program, so every slot is set, unused
  // ones to white.
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, i < stored.size() && stored[i].isValid() ? stored[i] : QColor(Qt::white));
  aDialog.setCurrentColor(aColor);
  if (aDialog.exec() != QDialog::Accepted) return false;
  aColor = aDialog.selectedColor().isValid() ? aDialog.selectedColor() : aDialog.currentColor();
  QList<QColor> custom;
  for (int i = 0; i < QColorDialog::customCount(); ++i) custom << QColorDialog::customColor(i);
  AppSettings().CustomColors = CustomColorsToText(custom);
  return true;
}

}  // namespace qm
