/*
 * Runs a modal dialog that lists a font's glyphs by name and answers the indexes of those
 * selected. ExecuteGlyphChooser builds the form, sets the filter, and reads the selection before
 * deleting the form. Each change of the filter text rebuilds the whole list through Refill, so an
 * earlier selection is lost. The form keeps a reference to the font, which must outlive it.
 */
#include "glyphedit/glyphedit.glyphchooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/gui/forms.buttonrow.h"

namespace qm {

namespace {
bool ChoosesSeveral(TGlyphMemberFormStyle aStyle) {
  return aStyle == TGlyphMemberFormStyle::gmfsTextTool || aStyle == TGlyphMemberFormStyle::gmfsCompositeMemberMultiple;
}
}  // namespace

TGlyphChooserForm::TGlyphChooserForm(QWidget* aOwner, TFontContainer& aFont, TGlyphMemberFormStyle aStyle,
                                     int32_t aCurrentGlyph)
    : TBVBaseForm(aOwner), fFont(aFont), fCurrentGlyph(aCurrentGlyph) {
  setObjectName(QStringLiteral("GlyphChooserForm"));
  setWindowTitle(aStyle == TGlyphMemberFormStyle::gmfsTextTool ? QStringLiteral("Add Glyphs")
                                                                : QStringLiteral("Select Glyph"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Filter"), this);
  fFilter = new QLineEdit(this);
  fFilter->setObjectName(QStringLiteral("edFilter"));
  label->setBuddy(fFilter);
  layout->addWidget(label);
  layout->addWidget(fFilter);
  fList = new QListWidget(this);
  fList->setObjectName(QStringLiteral("lbGlyphs"));
  // Refill reads this mode back to decide about preselecting a row, so it is set before the first
  // fill.
  fList->setSelectionMode(ChoosesSeveral(aStyle) ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
  layout->addWidget(fList);
  connect(fList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(fFilter, &QLineEdit::textChanged, this, [this] { Refill(); });
  layout->addWidget(AddDialogButtonRow(this).Box);
  // Setting an empty filter on the empty edit emits no textChanged, so the list has to be filled
  // here once.
  Refill();
}

void TGlyphChooserForm::SetFilter(const QString& aFilter) { fFilter->setText(aFilter); }

void TGlyphChooserForm::Refill() {
  fList->clear();
  const QString filter = fFilter->text();
  for (int32_t i = 0; i < fFont.Count(); ++i) {
    const TGlyphContainer* glyph = fFont.Items(i);
    // A glyph is not offered to itself.
    if (glyph == nullptr || i == fCurrentGlyph) continue;
    const QString name = glyph->GlyphName();
    if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive)) continue;
    auto* item = new QListWidgetItem(name, fList);
    // Rows and font indexes differ once glyphs are skipped, so the item carries its index: with
    // glyph 0 excluded and no filter, row 0 holds glyph 1 if that exists.
    item->setData(Qt::UserRole, i);
  }
  // One glyph: the first is chosen unless the user picks another; several:
  // only what the user picks.
  if (fList->count() > 0)
    fList->setCurrentRow(0, fList->selectionMode() == QAbstractItemView::SingleSelection
                                ? QItemSelectionModel::ClearAndSelect
                                : QItemSelectionModel::NoUpdate);
}

std::vector<int32_t> TGlyphChooserForm::Chosen() const {
  std::vector<int32_t> result;
  for (int row = 0; row < fList->count(); ++row)
    if (fList->item(row)->isSelected()) result.push_back(fList->item(row)->data(Qt::UserRole).toInt());
  return result;
}

bool ExecuteGlyphChooser(QWidget* aOwner, TFontContainer& aFont, TGlyphMemberFormStyle aStyle,
                         int32_t aCurrentGlyph, const QString& aFilter, std::vector<int32_t>& aGlyphs) {
  // Emptied first, so that after Cancel the caller does not find indexes from an earlier call.
  aGlyphs.clear();
  TGlyphChooserForm* form = TBVBaseForm::Make<TGlyphChooserForm>(aOwner, aFont, aStyle, aCurrentGlyph);
  form->SetFilter(aFilter);
  if (form->exec() == QDialog::Accepted) aGlyphs = form->Chosen();
  delete form;
  return !aGlyphs.empty();
}

}  // namespace qm
