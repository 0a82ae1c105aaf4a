/*
 * Builds the Find panel and runs the searches started from it. The Find button, Enter in the
 * search box and the find-next and find-previous commands meet in PerformSearch, which records the
 * text in the history, reads query, flags and scope back from the controls, and hands them to the
 * active glyph window or else to the active font frame. The controls themselves are the only store
 * of this state. CreateSearchPanel has to run first: until then fSearch is unset and a search is
 * refused.
 */
#include "app/mainform.search.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/mainform.h"
#include "foundation/gui/forms.help.h"
#include "foundation/utils.format.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"

namespace qm {

namespace {
constexpr int kFindHelpContext = 140;
}  // namespace

TSearchPanel::TSearchPanel(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("pnlFind"));
  auto* grid = new QGridLayout(this);
  cbSearchText = new QComboBox(this);
  cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
  cbSearchText->setEditable(true);
  // With NoInsert the box adds nothing by itself, which leaves the order and the removal of
  // duplicates to AddToHistory.
  cbSearchText->setInsertPolicy(QComboBox::NoInsert);
  // The line edit exists only once the box is editable, so the filter has to be installed after
  // setEditable.
  cbSearchText->lineEdit()->installEventFilter(this);
  grid->addWidget(cbSearchText, 0, 0, 1, 2);
  gbOptions = new QGroupBox(QStringLiteral(" Options "), this);
  auto* options = new QVBoxLayout(gbOptions);
  cbFindCaseSens = new QCheckBox(QStringLiteral("&Case sensitive"), gbOptions);
  cbFindCaseSens->setObjectName(QStringLiteral("cbFindCaseSens"));
  cbFindWholeWords = new QCheckBox(QStringLiteral("&Exact match"), gbOptions);
  cbFindWholeWords->setObjectName(QStringLiteral("cbFindWholeWords"));
  options->addWidget(cbFindCaseSens);
  options->addWidget(cbFindWholeWords);
  grid->addWidget(gbOptions, 1, 0);
  rgFindScope = new QGroupBox(QStringLiteral(" Scope "), this);
  rgFindScope->setObjectName(QStringLiteral("rgFindScope"));
  auto* scope = new QVBoxLayout(rgFindScope);
  rbScopeGlobal = new QRadioButton(QStringLiteral("&Global (whole font)"), rgFindScope);
  rbScopeCategory = new QRadioButton(QStringLiteral("&Selected category"), rgFindScope);
  // Radio buttons under one parent exclude each other, so one default is enough and Scope needs to
  // test just one of them.
  rbScopeGlobal->setChecked(true);
  scope->addWidget(rbScopeGlobal);
  scope->addWidget(rbScopeCategory);
  grid->addWidget(rgFindScope, 1, 1);
  auto* buttons = new QHBoxLayout;
  btnSearch = new QPushButton(QStringLiteral("&Find"), this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  btnSearchList = new QPushButton(QStringLiteral("&List in search category"), this);
  btnSearchList->setObjectName(QStringLiteral("btnSearchList"));
  btnSearcHelp = new QPushButton(QStringLiteral("Help"), this);
  btnSearcHelp->setObjectName(QStringLiteral("btnSearcHelp"));
  buttons->addWidget(btnSearch);
  buttons->addWidget(btnSearchList);
  buttons->addStretch(1);
  buttons->addWidget(btnSearcHelp);
  grid->addLayout(buttons, 2, 0, 1, 2);
}

bool TSearchPanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Enter searches as the Find button does and never reaches the box.
  if (aWatched == cbSearchText->lineEdit() && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // click() does nothing while the button is disabled, yet the key is still consumed.
      btnSearch->click();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// An entry already present moves to the front: adding "c" to a, b, c gives c, a, b. An empty text
// leaves the history as it is.
void TSearchPanel::AddToHistory(const QString& aText) {
  if (aText.isEmpty()) return;
  // Case counts here, so "Alpha" and "alpha" stay two entries.
  const int found = cbSearchText->findText(aText, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found >= 0) cbSearchText->removeItem(found);
  cbSearchText->insertItem(0, aText);
  cbSearchText->setCurrentIndex(0);
  // Removing and inserting rows can change the current item and the edit field with it, so the
  // searched text is written back.
  cbSearchText->setEditText(aText);
}

QStringList TSearchPanel::History() const {
  QStringList items;
  for (int i = 0; i < cbSearchText->count(); ++i) items << cbSearchText->itemText(i);
  return items;
}

TSearchFlags TSearchPanel::Flags() const {
  TSearchFlags flags;
  if (cbFindCaseSens->isChecked()) flags += TSearchFlag::sflCaseSensitive;
  if (cbFindWholeWords->isChecked()) flags += TSearchFlag::sflWholeWords;
  return flags;
}

TSearchScope TSearchPanel::Scope() const {
  return rbScopeCategory->isChecked() ? TSearchScope::sscCategory : TSearchScope::sscGlobal;
}

// PerformSearch tests this trimmed text to decide whether there is anything to find.
QString TSearchPanel::Query() const { return Trim(cbSearchText->currentText()); }

// ---- in the main window

void TMainFormQuillmark::CreateSearchPanel() {
  QDockWidget* dock = Panel(QStringLiteral("dpFind"));
  // Without the dock fSearch stays null, which the other methods check before using it.
  if (!dock) return;
  fSearch = new TSearchPanel(dock);
  // The dock's former content goes before the panel takes its place; deleting null is harmless if
  // there was none.
  delete dock->widget();
  dock->setWidget(fSearch);
  connect(fSearch->btnSearch, &QPushButton::clicked, this, [this] { PerformSearch(TSearchPerformAction::spaFindNext); });
  // RunMenuStates enables this button only while a font overview is active.
  connect(fSearch->btnSearchList, &QPushButton::clicked, this, [this] { PerformSearch(TSearchPerformAction::spaList); });
  connect(fSearch->btnSearcHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(kFindHelpContext); });
  InstallHandler(QStringLiteral("acSearch"), [this, dock] {
    ShowOrClosePanel(dock, true);
    fSearch->cbSearchText->setFocus();
    // With the old query selected, typing replaces it at once.
    fSearch->cbSearchText->lineEdit()->selectAll();
  });
  InstallHandler(QStringLiteral("acSearchNext"), [this] { PerformSearch(TSearchPerformAction::spaFindNext); });
  InstallHandler(QStringLiteral("acSearchPrevious"), [this] { PerformSearch(TSearchPerformAction::spaFindPrevious); });
}

// Returns false without a panel, an available font or a query. A glyph window gives true whether
// or not a glyph was found; a font frame gives its own result.
bool TMainFormQuillmark::PerformSearch(TSearchPerformAction aAction) {
  TFrameFont* frame = ActiveFrame();
  if (!fSearch || !frame || !frame->Available()) return false;
  fSearch->AddToHistory(fSearch->cbSearchText->currentText());
  const QString query = fSearch->Query();
  if (query.isEmpty()) {
    // Nothing to look for yet: the Find panel takes the text.
    if (aAction == TSearchPerformAction::spaFindNext || aAction == TSearchPerformAction::spaFindPrevious) {
      // A dock already shown is left alone and just receives the focus below.
      if (QDockWidget* dock = Panel(QStringLiteral("dpFind")); dock != nullptr && dock->isHidden())
        ShowOrClosePanel(dock, true);
      fSearch->cbSearchText->setFocus();
    }
    ShowCommandStatus(QStringLiteral("Nothing to find: type a glyph name, character, code point or index in the Find "
                                     "panel first."));
    return false;
  }
  // All six fields are searched each time; the panel offers no choice of them.
  TSearchFields fields;
  for (TSearchField field : {TSearchField::sfiAnchor, TSearchField::sfiGlyphName, TSearchField::sfiUnicode,
                             TSearchField::sfiPostcriptName, TSearchField::sfiCharacter, TSearchField::sfiGlyphIndex})
    fields += field;
  // A glyph window goes to the glyph found itself, over the whole font.
  if (TFrameGlyph* glyph = ActiveWindow().Glyph) {
    TGlyphFrameCommands(*glyph).Find(query, fields, fSearch->Flags(), aAction);
    return true;
  }
  return frame->Find(query, fields, fSearch->Flags(), fSearch->Scope(), aAction);
}

// Takes over a query without searching or adding it to the history; the exact match option and the
// scope keep their settings.
void TMainFormQuillmark::SearchQueryChanged(const QString& aQuery, bool aCaseSensitive) {
  if (!fSearch) return;
  fSearch->cbSearchText->setEditText(aQuery);
  fSearch->cbFindCaseSens->setChecked(aCaseSensitive);
}

}  // namespace qm
