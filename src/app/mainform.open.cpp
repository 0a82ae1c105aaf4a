// Opening fonts: one file at a time into new font windows, the Open dialog,
// new fonts from the program's templates, the warning before many files and
// the recent lists with their "Reopen" menu.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QtEndian>

#include <vector>

#include "app/mainform.h"
#include "app/uiservice.widgets.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/gui/widewarningfrm.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "overview/fontwindow.h"

namespace qm {

namespace {

constexpr int kWarnFromCount = 10;

const char* const kOpenFilter =
    "All Files (*.*)|*.*|All Font Files "
    "(*.qmp;*.ttf;*.otf;*.woff;*.woff2;*.ttc;*.otc;*.plist;*.designspace;*.glyphs)|*.qmp;*.ttf;*.otf;*.woff;*."
    "woff2;*.ttc;*.otc;*.plist;*.designspace;*.glyphs|Quillmark Projects (*.qmp)|*.qmp|TrueType/OpenType Fonts "
    "(*.ttf)|*.ttf|OpenType Fonts (*.otf)|*.otf|Web Open Font Format 1 (*.woff)|*.woff|Web Open Font Format 2 "
    "(*.woff2)|*.woff2|TrueType Collections (*.ttc)|*.ttc|OpenType Font Collections (*.otc)|*.otc|Unified Font "
    "Object (*.plist)|*.plist|Designspace (*.designspace)|*.designspace|Glyphs (*.glyphs)|*.glyphs|Backup Projects "
    "(*.bck)|*.bck";

bool IsProjectFile(const QString& aPath) {
  const QString suffix = QFileInfo(aPath).suffix().toLower();
  return suffix == QLatin1String("qmp") || suffix == QLatin1String("bck");
}

// The member count a collection's header declares; -1 when the file is no
// collection. The members' offsets are checked by their own loads, so one
// damaged member does not hide the healthy ones.
int CollectionMemberCount(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = file.read(12);
  if (head.size() < 12 || !head.startsWith("ttcf")) return -1;
  const uint32_t count = qFromBigEndian<quint32>(head.constData() + 8);
  // Each member needs at least its offset in the header.
  if (count == 0 || count > static_cast<uint32_t>((file.size() - 12) / 4)) return -1;
  return static_cast<int>(count);
}

// The hourglass for as long as it lives, also when a load throws.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The application-wide progress for as long as it lives, unless one runs
// already (they do not nest).
class TApplicationWideProgress {
 public:
  TApplicationWideProgress()
      : fOwn(TApplicationProgressManager::Instance() && !TApplicationProgressManager::InProgress()) {
    if (fOwn) TApplicationProgressManager::BeginProgress();
  }
  ~TApplicationWideProgress() {
    if (!fOwn) return;
    try {
      TApplicationProgressManager::EndProgress();
    } catch (const std::exception& e) {
      qWarning("Ending the progress failed: %s", e.what());
    }
  }
  TApplicationWideProgress(const TApplicationWideProgress&) = delete;
  TApplicationWideProgress& operator=(const TApplicationWideProgress&) = delete;

 private:
  bool fOwn;
};

class TFlagGuard {
 public:
  explicit TFlagGuard(bool& aFlag) : fFlag(aFlag) { fFlag = true; }
  ~TFlagGuard() { fFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& fFlag;
};

// The two slot groups of the "Reopen" menu, each behind its separator.
const char* const kProjectsSeparator = "miFileReopenProjects";
const char* const kFontsSeparator = "miFileReopenFonts";
const char* const kSlotProperty = "qmReopenSlot";

}  // namespace

QStringList OpenDialogNameFilters(const QString& aFilter) {
  // "Text|patterns|Text|patterns": Qt takes the patterns from the brackets,
  // blank-separated, so each entry shows its own patterns there.
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i];
    const int bracket = static_cast<int>(text.lastIndexOf(QStringLiteral(" (")));
    if (bracket >= 0) text.truncate(bracket);
    // "*.*" would hide files without an extension.
    QString patterns = parts[i + 1] == QLatin1String("*.*") ? QStringLiteral("*") : parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(text, patterns);
  }
  return filters;
}

namespace {

// The path an open file is known by: a source's ".plist" stands for its
// folder, links are resolved; empty for a file that is not there.
QString OpenedFileKey(QString aFileName) {
  TTrueTypeFontManager::DetectSourceKind(aFileName);
  return QFileInfo(aFileName).canonicalFilePath();
}

}  // namespace

TDockPanelFont* TMainFormQuillmark::OpenFontPanel(const QString& aFileName, int32_t aFontIndex) const {
  const QString key = OpenedFileKey(aFileName);
  if (key.isEmpty()) return nullptr;
  for (TDockPanelFont* panel : fFontPanels) {
    const TTrueTypeFontManager* manager = panel->Frame().FontManager();
    // A font from a template has only a name, no file yet.
    if (!manager || panel->Frame().IsTemplate() || IsPendingClose(panel)) continue;
    if (aFontIndex >= 0 && manager->FontIndex() != aFontIndex) continue;
    if (OpenedFileKey(manager->Filename()) == key) return panel;
  }
  return nullptr;
}

bool TMainFormQuillmark::LoadFontFile(const QString& aFileName, int32_t aFontIndex) {
  if (fWeAreOpeningAFontFile) {
    fUI->Beep();
    return false;
  }
  // A second window on a file would save over the first one's edits: a file
  // open already is shown, and of a whole collection only the members not
  // open yet are loaded.
  const int members = CollectionMemberCount(aFileName);
  std::vector<int32_t> missingMembers;
  TDockPanelFont* alreadyOpen = nullptr;
  if (members > 0 && aFontIndex < 0) {
    for (int32_t i = 0; i < members; ++i) {
      TDockPanelFont* panel = OpenFontPanel(aFileName, i);
      if (!panel) missingMembers.push_back(i);
      else if (!alreadyOpen) alreadyOpen = panel;
    }
  } else {
    alreadyOpen = OpenFontPanel(aFileName, members > 0 ? aFontIndex : -1);
  }
  if (alreadyOpen && missingMembers.empty()) {
    qInfo("LoadFontFile \"%s\": open already", qUtf8Printable(aFileName));
    fTabs->setCurrentWidget(alreadyOpen);
    return true;
  }
  TActionStatus status;
  bool isProject = false;
  // The recent lists keep the index asked for; -1 for a whole collection
  // and for files that are no collection (the index means nothing there).
  int32_t recentIndex = -1;
  int opened = 0;
  // Members of a collection that did not open while others did.
  QString partialErrors;
  {
    TBusyBracket busy(*this);
    qInfo("LoadFontFile \"%s\"", qUtf8Printable(aFileName));
    status.Init();
    TFlagGuard opening(fWeAreOpeningAFontFile);
    TWaitCursor hourglass;
    auto newManager = [this] {
      auto manager = std::make_unique<TTrueTypeFontManager>();
      manager->SetUIService(fUI.get());
      return manager;
    };
    auto loadMember = [&](int32_t aIndex) {
      auto manager = newManager();
      TActionStatus member = manager->LoadFontFromCollection(aFileName, aIndex);
      if (member.IsSuccess()) {
        manager->SetFontIndex(aIndex);
        manager->SetFilename(aFileName);
        AddFontPanel(std::move(manager), false);
        ++opened;
      }
      return member;
    };
    if (members > 0 && aFontIndex < 0) {
      // Every member by the declared count: a damaged one is reported by
      // its index and the healthy ones stay open.
      QStringList errors;
      for (const int32_t i : missingMembers) {
        const TActionStatus member = loadMember(i);
        if (!member.IsSuccess()) errors << QStringLiteral("Font %1: %2").arg(i).arg(member.fInfo);
      }
      status.Success();
      if (!errors.isEmpty()) {
        const QString text = QStringLiteral("Some fonts of the collection %1 could not be opened.\n%2")
                                 .arg(aFileName, errors.join(QLatin1Char('\n')));
        if (opened > 0 || alreadyOpen)
          partialErrors = text;
        else
          status.Error(text);
      }
    } else if (members > 0) {
      recentIndex = aFontIndex;
      status = loadMember(aFontIndex);
    } else {
      auto manager = newManager();
      status = manager->LoadFontFromFileEx(aFileName);
      if (status.IsSuccess()) {
        isProject = manager->Project().State() != TQMProjectState::psProjectFromFont;
        AddFontPanel(std::move(manager), false);
        ++opened;
      }
    }
  }
  switch (status.fResult) {
    case TActionResult::arSucceeded:
      AddToRecent(aFileName, recentIndex, isProject);
      break;
    case TActionResult::arFailed:
      RemoveFromRecent(aFileName, recentIndex, IsProjectFile(aFileName));
      break;
    case TActionResult::arError:
      RemoveFromRecent(aFileName, recentIndex, IsProjectFile(aFileName));
      ShowError(status.fInfo);
      break;
    default:
      break;
  }
  // Shown once the opening is over, like every other outcome.
  if (!partialErrors.isEmpty()) ShowError(partialErrors);
  if (alreadyOpen) fTabs->setCurrentWidget(alreadyOpen);
  return opened > 0 || alreadyOpen != nullptr;
}

bool TMainFormQuillmark::ConfirmOpenFiles(int aCount) {
  if (aCount < kWarnFromCount || !AppSettings().WarnWhenOpening10OrMoreFonts) return true;
  const TWideWarningAnswer answer =
      ShowWideWarningDialog(this, QStringLiteral("Confirm open fonts"),
                            QStringLiteral("You are about to open %1 files. Do you want to continue?").arg(aCount), true);
  if (answer.Result != TModalResult::mrYes) return false;
  AppSettings().WarnWhenOpening10OrMoreFonts = answer.ShowAgain;
  return true;
}

void TMainFormQuillmark::OpenFontsDialog() {
  QFileDialog dialog(this, QStringLiteral("Open file"), AppSettings().OpenDialogInitialDir);
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const QStringList filters = OpenDialogNameFilters(QString::fromLatin1(kOpenFilter));
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.at(1));
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList names = dialog.selectedFiles();
  if (names.isEmpty()) return;
  AppSettings().OpenDialogInitialDir = QFileInfo(names.first()).absolutePath();
  if (!ConfirmOpenFiles(static_cast<int>(names.size()))) return;
  for (const QString& name : names) LoadFontFile(name, -1);
}

TTrueTypeFontManager* TMainFormQuillmark::NewFontFromTemplate(const QString& aResourceName, TBezierCurve aConvertTo,
                                                              bool aIncludeOutlines) {
  TWaitCursor hourglass;
  TApplicationWideProgress progress;
  auto manager = std::make_unique<TTrueTypeFontManager>();
  manager->SetUIService(fUI.get());
  try {
    QString path;
    if (TSystemUtils::GetBestSourceDataPath(QStringLiteral("Templates"), aResourceName, path)) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("The template %1 cannot be read.").arg(path));
      TMemoryStream stream(file.readAll());
      manager->LoadFontFromStream(stream, aConvertTo, aIncludeOutlines);
    } else {
      // An installation without its templates still makes an empty font.
      manager->ForceFont(aConvertTo);
    }
  } catch (const std::exception&) {
    ShowError(QStringLiteral("The specified file cannot be identified as a font file."));
    return nullptr;
  }
  ++fTemplateCount;
  manager->SetFilename(QStringLiteral("Font%1.ttf").arg(fTemplateCount));
  TTrueTypeFontManager* result = manager.get();
  AddFontPanel(std::move(manager), true);
  return result;
}

// ---- the recent lists

void TMainFormQuillmark::AddToRecent(const QString& aFileName, int32_t aFontIndex, bool aIsProject) {
  TRecentFiles& recents = AppSettings().Recents();
  if (aIsProject)
    recents.Projects().Force(aFileName, -1);
  else
    recents.Fonts().Force(aFileName, aFontIndex);
  UpdateReopenMenu();
}

void TMainFormQuillmark::RemoveFromRecent(const QString& aFileName, int32_t aFontIndex, bool aIsProject) {
  TRecentFiles& recents = AppSettings().Recents();
  if (aIsProject)
    recents.Projects().Remove(aFileName, -1);
  else
    recents.Fonts().Remove(aFileName, aFontIndex);
  UpdateReopenMenu();
}

void TMainFormQuillmark::ClearRecent() {
  AppSettings().Recents().Clear();
  UpdateReopenMenu();
}

void TMainFormQuillmark::CreateReopenSlots() {
  const TRecentFiles& recents = AppSettings().Recents();
  const std::pair<const char*, int32_t> groups[] = {{kProjectsSeparator, recents.Projects().Max()},
                                                    {kFontsSeparator, recents.Fonts().Max()}};
  for (const auto& [separatorName, capacity] : groups) {
    QAction* separator = fReopenMenu->findChild<QAction*>(QString::fromLatin1(separatorName));
    if (!separator) continue;
    // After the separator: the next action in the menu (the fonts separator
    // or the Clear item).
    const QList<QAction*> actions = fReopenMenu->actions();
    const qsizetype at = actions.indexOf(separator);
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (int32_t i = 0; i < capacity; ++i) {
      auto* slot = new QAction(fReopenMenu);
      slot->setProperty(kSlotProperty, true);
      slot->setVisible(false);
      // The entry the slot shows is kept on it; a hidden slot keeps none.
      connect(slot, &QAction::triggered, this, [this, slot] {
        const QVariantList entry = slot->data().toList();
        if (entry.size() == 2) LoadFontFile(entry[0].toString(), entry[1].toInt());
      });
      fReopenMenu->insertAction(before, slot);
    }
  }
}

void TMainFormQuillmark::UpdateReopenMenu() {
  if (!fReopenMenu) return;
  TRecentFiles& recents = AppSettings().Recents();
  const TRecentFileList* list = nullptr;
  int position = 0;
  for (QAction* action : fReopenMenu->actions()) {
    if (action->objectName() == QLatin1String(kProjectsSeparator) ||
        action->objectName() == QLatin1String(kFontsSeparator)) {
      list = action->objectName() == QLatin1String(kProjectsSeparator) ? &recents.Projects() : &recents.Fonts();
      position = 0;
      action->setVisible(list->Count() > 0);
      continue;
    }
    if (!list || !action->property(kSlotProperty).toBool()) continue;
    if (position < list->Count()) {
      const TRecentFile& entry = list->Items(position);
      QString caption = entry.FileName;
      if (entry.FontIndex >= 0) caption += QStringLiteral(" %1").arg(entry.FontIndex);
      // A "&" in a path is part of it, not a mnemonic.
      action->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
      action->setData(QVariantList{entry.FileName, entry.FontIndex});
      action->setVisible(true);
    } else {
      action->setText(QString());
      action->setData(QVariant());
      action->setVisible(false);
    }
    ++position;
  }
}

}  // namespace qm
