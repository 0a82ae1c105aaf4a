/*
 * Edits one long text in a modal dialog, with buttons to load it from a file, save it to one and
 * even out its line breaks. EditLongText runs the whole exchange on a caller's string. Loading
 * decodes the bytes by their byte order mark and replaces the memo's text, while saving writes
 * UTF-8. Filters are held in pipe-separated form and turned into Qt's form when a file dialog
 * opens.
 */
#include "uicommon/advancededitfrm.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <QFileInfo>
#include <QKeyEvent>

#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.safefile.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {
// Initialised for its effect: the texts are registered while the program's static objects are set
// up. The same English texts stand again as fallbacks in NamingFieldCaption and SvgCaption, so
// change both places together.
const bool cAdvancedEditTexts = RegisterSnippets({
    {QStringLiteral("AdvancedEdit.Caption"), QStringLiteral("Edit Naming Field: %s")},
    {QStringLiteral("AdvancedEdit.SvgCaption"), QStringLiteral("Edit SVG")},
});

}  // namespace

TAdvancedEditForm::TAdvancedEditForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("AdvancedEditForm"));
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  fMemo1 = new TLineBreakMemo(this);
  fMemo1->setObjectName(QStringLiteral("Memo1"));
  // Without wrapping, each line on screen ends at a real line break of the text.
  fMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("monospace"));
  // Where no family of that name exists, the hint makes Qt look for another fixed-pitch font.
  mono.setStyleHint(QFont::Monospace);
  fMemo1->setFont(mono);
  layout->addWidget(fMemo1, 1);
  auto* row = new QHBoxLayout();
  fBtnFixLineBreaks = new QPushButton(QStringLiteral("Fix Line Breaks"), this);
  fBtnFixLineBreaks->setObjectName(QStringLiteral("btnFixLineBreaks"));
  fBtnLoad = new QPushButton(QStringLiteral("&Load..."), this);
  fBtnLoad->setObjectName(QStringLiteral("btnLoad"));
  fBtnSave = new QPushButton(QStringLiteral("&Save..."), this);
  fBtnSave->setObjectName(QStringLiteral("btnSave"));
  QDialogButtonBox* buttons = AddDialogButtonRow(this).Box;
  buttons->setObjectName(QStringLiteral("Buttons"));
  row->addWidget(fBtnFixLineBreaks);
  row->addWidget(fBtnLoad);
  row->addWidget(fBtnSave);
  row->addStretch(1);
  row->addWidget(buttons);
  layout->addLayout(row);
  connect(fBtnLoad, &QPushButton::clicked, this, [this] { LoadClicked(); });
  connect(fBtnFixLineBreaks, &QPushButton::clicked, this, [this] { fMemo1->FixLineBreaks(); });
  connect(fMemo1, &QPlainTextEdit::textChanged, this, [this] { UpdateUI(); });
  // textChanged comes only with a change, so the button's state for the still empty memo is set
  // here.
  UpdateUI();
  connect(fBtnSave, &QPushButton::clicked, this, [this] {
    // The filter is read at the click, so SetSaveFilter works after construction. An empty name
    // means the user cancelled, which is no error.
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), DialogFilter(fSaveFilter));
    if (!name.isEmpty() && !SaveToFile(name)) ShowErrorMessage(QStringLiteral("Could not write \"%1\".").arg(name));
  });
}

QString TAdvancedEditForm::Text() const { return fMemo1->RawText(); }
void TAdvancedEditForm::SetText(const QString& aText) { fMemo1->SetRawText(aText); }

void TAdvancedEditForm::UpdateUI() { fBtnFixLineBreaks->setEnabled(fMemo1->HasMixedLineBreaks()); }

void TAdvancedEditForm::LoadClicked() {
  const QString name = QFileDialog::getOpenFileName(this, QString(), AppSettings().OpenDialogInitialDirNamingField,
                                                    DialogFilter(fOpenFilter));
  if (!name.isEmpty() && !LoadFromFile(name)) ShowErrorMessage(QStringLiteral("Could not read \"%1\".").arg(name));
}

QString TAdvancedEditForm::NamingFieldCaption(const QString& aFieldName) {
  QString caption = TLocalizationManager::Instance().Text(QStringLiteral("AdvancedEdit.Caption"),
                                                          QStringLiteral("Edit Naming Field: %s"));
  // A translation may put %s anywhere. One without it gives a caption that lacks the field's name.
  return caption.replace(QStringLiteral("%s"), aFieldName);
}

QString TAdvancedEditForm::SvgCaption() {
  return TLocalizationManager::Instance().Text(QStringLiteral("AdvancedEdit.SvgCaption"), QStringLiteral("Edit SVG"));
}

bool TAdvancedEditForm::EditLongText(QWidget* aOwner, const QString& aCaption, QString& aText) {
  TAdvancedEditForm form(aOwner);
  form.setWindowTitle(aCaption);
  const QString filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  form.SetOpenFilter(filter);
  form.SetSaveFilter(filter);
  form.SetText(aText);
  // On cancel aText keeps its old value. Accepting returns true even when nothing was edited.
  if (form.exec() != QDialog::Accepted) return false;
  aText = form.Text();
  return true;
}

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" splits into four parts, of which 0 and 2 are
// kept, giving "Text Files (*.txt);;All Files (*.*)". An empty filter gives an empty string.
QString TAdvancedEditForm::DialogFilter(const QString& aPipeFilter) {
  const QStringList parts = aPipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Descriptions stand at the even places; the patterns after them are
  // already in the description's parentheses.
  for (int i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    if (description.isEmpty()) continue;
    // A description without parentheses gets its patterns added, since Qt reads them from there:
    // "Images|*.png;*.svg" becomes "Images (*.png *.svg)". The pattern part is copied because
    // replace changes a string in place.
    if (!description.contains(QLatin1Char('(')) && i + 1 < parts.size())
      description += QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                     QLatin1Char(')');
    filters << description;
  }
  return filters.join(QStringLiteral(";;"));
}

// The mark chooses the encoding and is cut off, so it never enters the text: FF FE 41 00 gives
// "A". Bytes without a mark are read as UTF-8, where invalid sequences become replacement
// characters.
QString TAdvancedEditForm::DecodeText(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return decoder(aBytes.mid(2));
  }
  return QString::fromUtf8(aBytes);
}

bool TAdvancedEditForm::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  SetText(DecodeText(file.readAll()));
  // Remembered only once the file has been opened and its text set, so a file that can't be opened
  // leaves the next dialog's folder alone.
  AppSettings().OpenDialogInitialDirNamingField = QFileInfo(aFileName).absolutePath();
  return true;
}

bool TAdvancedEditForm::SaveToFile(const QString& aFileName) {
  // No byte order mark is written, and DecodeText reads such a file back as UTF-8. A text loaded
  // from UTF-16 is therefore saved in another encoding than it came in.
  const QByteArray bytes = Text().toUtf8();
  try {
    SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qm
