#include "dialogs/usedbyfrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/glyphcontainer.h"

namespace qm {

TUsedByForm::TUsedByForm(QWidget* aOwner, const std::vector<TGlyphContainer*>& aUsers) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("UsedByForm"));
  setWindowTitle(QStringLiteral("Used By"));
  resize(360, 420);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Glyphs that use the selection as a component:"), this));
  fList = new QListWidget(this);
  fList->setObjectName(QStringLiteral("lbUsedBy"));
  for (TGlyphContainer* glyph : aUsers)
    fList->addItem(QStringLiteral("%1 (%2)").arg(glyph->Name()).arg(glyph->GlyphIndex()));
  if (fList->count() > 0) fList->setCurrentRow(0);
  layout->addWidget(fList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  fGo = buttons->addButton(QStringLiteral("&Select"), QDialogButtonBox::AcceptRole);
  fGo->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TUsedByForm::Chosen() const { return fList->currentRow(); }

}  // namespace qm
