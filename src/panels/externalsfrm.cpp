#include "panels/externalsfrm.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/applicationsettings.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

QString* Location(int aIndex) {
  TAppSettings& s = AppSettings();
  QString* locations[] = {&s.ExternalsLocation1, &s.ExternalsLocation2, &s.ExternalsLocation3};
  return locations[aIndex];
}

QString* Title(int aIndex) {
  TAppSettings& s = AppSettings();
  QString* titles[] = {&s.ExternalsTitle1, &s.ExternalsTitle2, &s.ExternalsTitle3};
  return titles[aIndex];
}

}  // namespace

TExternalsForm::TExternalsForm(QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("ExternalsForm"));
  setWindowTitle(QStringLiteral("Configure Externals"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Title"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Location"), this), 0, 2);
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QStringLiteral("Custom %1").arg(i + 1), this), i + 1, 0);
    edTitle[i] = new QLineEdit(this);
    edTitle[i]->setObjectName(QStringLiteral("edTitle%1").arg(i + 1));
    edLocation[i] = new QLineEdit(this);
    edLocation[i]->setObjectName(QStringLiteral("edLocation%1").arg(i + 1));
    edLocation[i]->setMinimumWidth(320);
    btnBrowse[i] = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(edTitle[i], i + 1, 1);
    grid->addWidget(edLocation[i], i + 1, 2);
    grid->addWidget(btnBrowse[i], i + 1, 3);
    QLineEdit* location = edLocation[i];
    connect(btnBrowse[i], &QPushButton::clicked, this, [this, location] {
      const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Select"), location->text());
      if (!name.isEmpty()) location->setText(name);
    });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 4, 0, 1, 4);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TExternalsForm::Initialize() {
  for (int i = 0; i < 3; ++i) {
    edTitle[i]->setText(*Title(i));
    edLocation[i]->setText(*Location(i));
  }
}

void TExternalsForm::Finalize() {
  for (int i = 0; i < 3; ++i) {
    *Title(i) = Trim(edTitle[i]->text());
    *Location(i) = Trim(edLocation[i]->text());
  }
}

}  // namespace qm
