// The Tools menu's external programs and the Help menu. Everything starts
// through the system utilities: argument vectors, never a shell.
#include <QAction>
#include <QFileInfo>

#include "app/dialogs.about.h"
#include "app/mainform.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.makerpages.h"
#include "panels/externalsfrm.h"
#include "platform/launcher.h"

namespace qm {

namespace {

// The libraries the program uses, with their licences.
const char* const kAcknowledgements =
    "Quillmark uses these libraries:\n"
    "Qt 6 (GNU LGPL 3)\n"
    "Clipper (Boost Software License 1.0)\n"
    "fontconfig (MIT License)\n"
    "qpdf (Apache License 2.0)\n"
    "Brotli (MIT License)\n"
    "zlib (zlib License)\n"
    "ttfautohint, run as a program (FreeType License)";

// One hit among the three names is enough: the loop ends at the first for which FindProgram gives
// a non-empty path. InstallExternalCommands asks once, while it installs the commands, and not in
// the state pass.
bool HasCharacterMap() {
  for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"})
    if (!platform::FindProgram(QString::fromLatin1(name)).isEmpty()) return true;
  return false;
}

}  // namespace

// A slot counts as in use when its location is set, whatever its title holds. Runs at installation
// and again after the externals dialog is accepted. The launch handlers read the settings
// themselves, so visibility and text are all that has to be renewed here.
void TMainFormQuillmark::UpdateExternalsMenu() {
  const TAppSettings& s = AppSettings();
  const std::pair<const QString*, const QString*> entries[] = {{&s.ExternalsLocation1, &s.ExternalsTitle1},
                                                             {&s.ExternalsLocation2, &s.ExternalsTitle2},
                                                             {&s.ExternalsLocation3, &s.ExternalsTitle3}};
  for (int i = 0; i < 3; ++i) {
    // The table counts from 0 and the action names from 1, so i = 0 pairs acToolsLaunchCustom1
    // with ExternalsLocation1. InstallExternalCommands pairs them the same way; the two tables
    // must keep one order, or an entry would start another slot's program.
    QAction* action = Action(QStringLiteral("acToolsLaunchCustom%1").arg(i + 1));
    action->setVisible(!entries[i].first->isEmpty());
    action->setText(*entries[i].second);
  }
}

void TMainFormQuillmark::LaunchExternalTool(const QString& aPath, const QString& aTitle) {
  // An empty title falls back to the file name without its folder: "/opt/tools/fontcheck" is named
  // "fontcheck".
  TSystemUtils::LaunchExternal(aPath, aTitle.isEmpty() ? QFileInfo(aPath).fileName() : aTitle);
}

void TMainFormQuillmark::InstallExternalCommands() {
  // The handlers below keep pointers to these settings fields, so the settings object has to stay
  // in place for as long as the commands can run.
  TAppSettings& s = AppSettings();
  const std::pair<const QString*, const QString*> tools[] = {{&s.ExternalsLocation1, &s.ExternalsTitle1},
                                                           {&s.ExternalsLocation2, &s.ExternalsTitle2},
                                                           {&s.ExternalsLocation3, &s.ExternalsTitle3}};
  for (int i = 0; i < 3; ++i) {
    // Named copies: lambdas may not capture structured bindings in every compiler here.
    const QString* location = tools[i].first;
    const QString* title = tools[i].second;
    // The pointers are captured by value because the tools array is gone once this method returns.
    // They are followed when the command runs, so an edited location or title takes effect without
    // a second InstallHandler, which would throw.
    InstallHandler(QStringLiteral("acToolsLaunchCustom%1").arg(i + 1), [this, location, title] {
      LaunchExternalTool(*location, *title);
    });
  }
  InstallHandler(QStringLiteral("acToolsConfigureExternals"), [this] {
    TExternalsForm form(this);
    form.Initialize();
    // A cancelled dialog leaves before Finalize and the menu stays as it is. After an accepted
    // one, UpdateExternalsMenu has to come last, since it reads the settings as Finalize leaves
    // them.
    if (form.exec() != QDialog::Accepted) return;
    form.Finalize();
    UpdateExternalsMenu();
  });
  InstallHandler(QStringLiteral("acToolsLaunchLettercase"), [] { TSystemUtils::LaunchLettercase(); });
  InstallHandler(QStringLiteral("acToolsLaunchFontsFolder"), [] { TSystemUtils::LaunchWindowsFontsFolder(); });
  InstallHandler(QStringLiteral("acToolsLaunchCharacterMap"), [] { TSystemUtils::LaunchCharMap(); });
  InstallHandler(QStringLiteral("acHelpContents"), [] {
    // The path serves only as a test that topic 0 can be found; OpenHelpTopic is given the topic
    // number. Without a path the user gets a message naming the place where the help was expected.
    const QString path = HelpTopicPath(0);
    if (!path.isEmpty()) {
      OpenHelpTopic(0);
      return;
    }
    QString expected;
    TSystemUtils::GetAppResourceFolder(QStringLiteral("Help"), expected);
    LocalizedMessageDlg(QStringLiteral("%1 could not open the help file %2.")
                            .arg(QStringLiteral("Quillmark"), expected + QStringLiteral("/index.html")),
                        TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
  });
  InstallHandler(QStringLiteral("acHelpUserManual"), [] { TSystemUtils::OpenUserManualPDF(); });
  InstallHandler(QStringLiteral("acHelpBrightvaleWebSite"), [] { OpenMakerWebPage(TMakerWebPage::wpHome, true); });
  InstallHandler(QStringLiteral("acHelpOnlineSupport"), [] { OpenMakerWebPage(TMakerWebPage::wpSupportForum, true); });
  // The home page tells what the newest version is.
  InstallHandler(QStringLiteral("acHelpCheckForUpdates"), [] { OpenMakerWebPage(TMakerWebPage::wpHome, true); });
  InstallHandler(QStringLiteral("acHelpAbout"), [this] {
    TAbstractAboutDialog::ShowModalEx<TAboutDialog>(QString::fromUtf8(kAcknowledgements), this);
  });
  // Character Map only where one of its programs is installed, Lettercase
  // only where its program is.
  Action(QStringLiteral("acToolsLaunchCharacterMap"))->setVisible(HasCharacterMap());
  // Visibility is decided once here, while the state pass below sets only the enabled state.
  // Enabling a hidden action does not show it, so the two do not disturb each other.
  Action(QStringLiteral("acToolsLaunchLettercase"))->setVisible(QFileInfo::exists(TSystemUtils::GetLettercaseExeFileName()));
  UpdateExternalsMenu();
  // The callback is stored in the form itself, so the captured this lives as long as the list that
  // holds it.
  fOnMenuStates.push_back([this] {
    // These commands need no open font, so each pass enables them without looking at the active
    // window.
    for (const char* name : {"acToolsLaunchCustom1", "acToolsLaunchCustom2", "acToolsLaunchCustom3",
                             "acToolsConfigureExternals", "acToolsLaunchLettercase", "acToolsLaunchFontsFolder",
                             "acToolsLaunchCharacterMap", "acHelpContents", "acHelpUserManual", "acHelpAbout",
                             "acViewRulers", "acViewScrollbars"})
      Action(QString::fromLatin1(name))->setEnabled(true);
    // The web pages only when an address is configured: else they would do nothing.
    const bool home = !MakerWebPageAddress(TMakerWebPage::wpHome, false).isEmpty();
    // The web site and update commands open the same page and so share one flag. The addresses are
    // asked for again in each pass, so a changed one counts from the next pass on.
    Action(QStringLiteral("acHelpBrightvaleWebSite"))->setEnabled(home);
    Action(QStringLiteral("acHelpCheckForUpdates"))->setEnabled(home);
    Action(QStringLiteral("acHelpOnlineSupport"))
        ->setEnabled(!MakerWebPageAddress(TMakerWebPage::wpSupportForum, false).isEmpty());
  });
}

}  // namespace qm
