/*
 * Adds a check box and a close button to the formatted text dialog and supplies the welcome text.
 * The abstract class makes the controls and renews their texts when the language changes;
 * TWelcomeForm fills in the content and follows the jumps to the help and the manual. The check
 * box is read from the settings on construction and written back on destruction, which closing the
 * dialog brings about.
 */
#include "app/dialogs.welcome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/module.versioninfo.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.makerpages.h"
#include "platform/localization.h"

namespace qm {

namespace {

const bool cWelcomeTexts = RegisterSnippets({
    {QStringLiteral("Welcome.Caption"), QStringLiteral("Welcome to %s")},
    {QStringLiteral("Welcome.ShowNextTime"), QStringLiteral("&Show this Welcome dialog next time you start %s")},
    {QStringLiteral("Welcome.Close"), QStringLiteral("&Close")},
    {QStringLiteral("Welcome.Text"), TWelcomeForm::DefaultWelcomeText()},
});

QString WelcomeText(const char* aKey) { return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey)); }

}  // namespace

TAbstractWelcomeDialog::TAbstractWelcomeDialog(QWidget* aOwner) : TRichViewDialog(aOwner) {
  setObjectName(QStringLiteral("TAbstractWelcomeDialog"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // Closing deletes the dialog, so it must be created with new, and a pointer to it is invalid
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* row = new QHBoxLayout();
  cbShowStartup = new QCheckBox(this);
  cbShowStartup->setObjectName(QStringLiteral("cbShowStartup"));
  btnClose = new QPushButton(this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // Push buttons in a dialog are otherwise automatic defaults, and Enter would press this one.
  btnClose->setAutoDefault(false);
  row->addWidget(cbShowStartup, 1);
  row->addWidget(btnClose);
  fBottom->addLayout(row);
  // Escape closes through reject(), which the close button shares.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  SetTexts();
  (void)cWelcomeTexts;
}

void TAbstractWelcomeDialog::SetTexts() {
  const QString product = ModuleVersionInfo().ProductName;
  SetCaption(SafeFormat(WelcomeText("Welcome.Caption"), {product}));
  cbShowStartup->setText(SafeFormat(WelcomeText("Welcome.ShowNextTime"), {product}));
  btnClose->setText(WelcomeText("Welcome.Close"));
}

void TAbstractWelcomeDialog::LanguageChanged(QObject* aSender) {
  // The base class rebuilds the formatted text; the caption and the controls are left to SetTexts.
  TRichViewDialog::LanguageChanged(aSender);
  SetTexts();
}

TWelcomeForm::TWelcomeForm(QWidget* aOwner) : TAbstractWelcomeDialog(aOwner) {
  setObjectName(QStringLiteral("TWelcomeForm"));
  cbShowStartup->setChecked(AppSettings().OnStartupShowWelcome);
  // Called here because a virtual call in a base constructor would not reach this class's
  // GetContent.
  BuildContent();
}

// The setting is written whichever way the dialog ends, not only through the button.
TWelcomeForm::~TWelcomeForm() { AppSettings().OnStartupShowWelcome = cbShowStartup->isChecked(); }

void TWelcomeForm::GetContent(QString& aMarkup) {
  aMarkup = WelcomeText("Welcome.Text");
  // The forum's link takes its configured address; with none configured its
  // section goes, or at least the link.
  const QString forum = MakerWebPageAddress(TMakerWebPage::wpSupportForum, true);
  if (!forum.isEmpty()) {
    aMarkup.replace(QStringLiteral("<Forum URL>"), forum);
    return;
  }
  // Matches a heading, a line break, text, the forum link and the text up to the next tag. No
  // other tag may stand between them, so the help section, with its [j=...] links, is left alone.
  static const QRegularExpression section(
      QStringLiteral(R"(\[h2\][^\[]*\[/h2\]\[br\][^\[]*\[a=<Forum URL>\][^\[]*\[/a\][^\[]*)"));
  static const QRegularExpression link(QStringLiteral(R"(\[a=<Forum URL>\]([^\[]*)\[/a\])"));
  // The section has to go first: once the link's tags are gone, the pattern would no longer match.
  // The second replacement serves texts of another shape and keeps the link's words, so "[a=<Forum
  // URL>]user forum[/a]" becomes "user forum".
  aMarkup.remove(section);
  aMarkup.replace(link, QStringLiteral("\\1"));
}

// An unknown name does nothing and leaves fLastJump as it was.
void TWelcomeForm::JumpTo(const QString& aName) {
  if (aName == QLatin1String("help")) {
    fLastJump = aName;
    OpenHelpTopic(0);
  } else if (aName == QLatin1String("pdf")) {
    fLastJump = aName;
    TSystemUtils::OpenUserManualPDF();
  }
}

// GetContent looks for "<Forum URL>" literally and for the forum section in just this order of
// tags, so a change here must fit its patterns.
QString TWelcomeForm::DefaultWelcomeText() {
  return QStringLiteral(
      "Welcome, and thank you for choosing Quillmark! Below are the places where you find help, answers and other "
      "type designers.[br][br]"
      "[h2]Help and User Manual[/h2][br]"
      "Read the [j=help]help[/j] that comes with the program, or print the [j=pdf]PDF user manual[/j] made from "
      "it.[br][br]"
      "[h2]Forum[/h2][br]"
      "Meet other users and ask them in the [a=<Forum URL>]user forum[/a].");
}

}  // namespace qm
