#include "app/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/bvcclipboardviewer.h"
#include "app/dialogs.welcome.h"
#include "app/dm.docklayout.h"
#include "app/exportsettingsfrm.h"
#include "app/extractfromttcfrm.h"
#include "app/fileversioninfo.h"
#include "app/globaldatamodule.h"
#include "app/installedfontsfrm.h"
#include "app/mainform.statusbar.h"
#include "app/mainform.transform.h"
#include "app/newtruetypefontfrm.h"
#include "app/optionsfrm.h"
#include "app/taskbarprogress.h"
#include "app/toolpaneldock.h"
#include "app/mainform.actions.h"
#include "app/mainform.preview.h"
#include "app/mainform.commands.h"
#include "app/programbody.h"
#include "app/uiservice.widgets.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectfile.h"
#include "document/quillmarkprojectsettings.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.glyphproperties.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.printing.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/forms.placement.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "document/glyphcontainer.h"
#include "foundation/texts.glyphstatus.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/gridfrm.h"
#include "glyphedit/metricsfrm.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/variationaxis.h"
#include "uicommon/programcursors.h"
#include "outline/outlineissues.h"
#include "platform/folders.h"
#include "platform/memory.h"

namespace qm {

namespace {

constexpr int kLayoutVersion = 1;
constexpr int kQueueInterval = 100;
constexpr int kUndoMenuMax = 20;
// How long a command's word on what it did stays over the status bar.
constexpr int kCommandStatusMs = 8000;
const QString kPlacementKey = QStringLiteral("Main Window");

// The tool panels: object name and caption.
const std::pair<const char*, const char*> kPanels[] = {
    {"dpFontProperties", "Font Properties"}, {"dpMasters", "Masters and Layers"}, {"dpVariations", "Variations"},
    {"dpGlyphProperties", "Glyph Properties"}, {"dpAnchors", "Anchors"}, {"dpValidation", "Validation"},
    {"dpPalette", "Palette"}, {"dpPreview", "Preview"}, {"dpTransform", "Transform"}};
// The least height at which each panel still shows its content (logical
// pixels), which a panel is given when it is shown.
const std::pair<const char*, int> kPanelMinimumHeights[] = {
    {"dpFontProperties", 240}, {"dpMasters", 200}, {"dpVariations", 80},  {"dpGlyphProperties", 120},
    {"dpAnchors", 120},        {"dpValidation", 160}, {"dpPalette", 160}, {"dpPreview", 110},
    {"dpTransform", 110}};
const std::pair<const char*, const char*> kToolBars[] = {
    {"tbMenuBar", "Menu Bar"}, {"tbStandard", "Standard"}, {"tbDrawing", "Drawing"}, {"tbGrid", "Grid"},
    {"tbAlignment", "Align or Distribute"}, {"tbGlyph", "Glyph"}, {"tbOverview", "Overview"}, {"tbTools", "Tools"}};

// The tab strip: a glyph window's tab shows its glyph's tag colour as a
// line along its bottom edge.
class TDocumentTabBar final : public QTabBar {
 public:
  // The tag colour of a tab's glyph; invalid for none.
  std::function<QColor(int aIndex)> TagColor;

 protected:
  void paintEvent(QPaintEvent* aEvent) override {
    QTabBar::paintEvent(aEvent);
    if (!TagColor) return;
    QPainter painter(this);
    const int line = std::max(1, static_cast<int>(std::lround(2 * logicalDpiY() / 96.0)));
    for (int i = 0; i < count(); ++i) {
      QColor color = TagColor(i);
      if (!color.isValid()) continue;
      color.setAlpha(160);
      const QRect tab = tabRect(i);
      painter.fillRect(QRect(tab.left(), tab.bottom() + 1 - line, tab.width(), line), color);
    }
  }
};

class TDocumentTabs final : public QTabWidget {
 public:
  explicit TDocumentTabs(QWidget* aParent) : QTabWidget(aParent), fBar(new TDocumentTabBar) { setTabBar(fBar); }
  TDocumentTabBar& Bar() const { return *fBar; }

 private:
  TDocumentTabBar* fBar;
};

bool IsCollectionFile(const QString& aPath) {
  const QString suffix = QFileInfo(aPath).suffix().toLower();
  return suffix == QLatin1String("ttc") || suffix == QLatin1String("otc");
}

bool IsSwitch(const QString& aArgument, const QString& aName) {
  return (aArgument.startsWith(QLatin1Char('-')) || aArgument.startsWith(QLatin1Char('/'))) &&
         aArgument.mid(1).compare(aName, Qt::CaseInsensitive) == 0;
}

}  // namespace

TQueuedFile ParseQueuedFile(const QString& aText) {
  TQueuedFile entry{aText, -1, {}};
  const int mark = aText.lastIndexOf(QLatin1Char('?'));
  if (mark > 0) {
    bool ok = false;
    const int index = aText.mid(mark + 1).toInt(&ok);
    if (ok && index >= 0) entry = TQueuedFile{aText.left(mark), index, {}};
  }
  return entry;
}

QString SessionListToText(const std::vector<TQueuedFile>& aList) {
  QJsonArray array;
  for (const TQueuedFile& entry : aList)
    array.append(QJsonObject{{QStringLiteral("path"), entry.Path}, {QStringLiteral("index"), entry.Index}});
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::vector<TQueuedFile> SessionListFromText(const QString& aText) {
  std::vector<TQueuedFile> list;
  const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8());
  if (!doc.isArray()) return list;
  for (const QJsonValue& value : doc.array()) {
    const QJsonObject o = value.toObject();
    const QString path = o.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) continue;
    list.push_back(TQueuedFile{path, o.value(QStringLiteral("index")).toInt(-1), {}});
  }
  return list;
}

QString CleanStatusText(const QString& aText) {
  QString text = Trim(aText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QStringLiteral("  "), QStringLiteral(" "));
  return text;
}

// A project of a newer format asks before it is opened (or says it cannot be); without this every such file
// would be refused without a word.
void TMainFormQuillmark::InstallNewVersionPrompt() {
  projectfile::SetDefaultNewVersionPrompt([](const QString& aMessage, bool aCanContinue) {
    const TMsgDlgButtons buttons = aCanContinue ? Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})
                                                : Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    return int(LocalizedMessageDlg(aMessage, aCanContinue ? TMsgDlgType::mtWarning : TMsgDlgType::mtError, buttons, 0));
  });
}

TMainFormQuillmark::TMainFormQuillmark(const QStringList& aArguments, TdmGlobal* aGlobal, QWidget* aParent)
    : QMainWindow(aParent), fGlobal(aGlobal) {
  setObjectName(QString::fromLatin1(cMainWindowId));
  fCaptionBase = ProgramVersionInfo().FullProductName.trimmed();
  if (fCaptionBase.isEmpty()) fCaptionBase = QStringLiteral("Quillmark");
  setWindowTitle(fCaptionBase);
  fUI = std::make_unique<TWidgetUIService>(this);
  fUI->SetMainWindow(this);
  InstallNewVersionPrompt();
  RegisterProgramCursors();
  // Glyph validation reads these process-wide copies of the settings; they stay 0 (nothing validated) until copied.
  CopyOutlineIssueSettingsFromApplication();
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

  auto* tabs = new TDocumentTabs(this);
  tabs->Bar().TagColor = [this](int aIndex) {
    const auto* glyph = dynamic_cast<TDockPanelGlyph*>(fTabs->widget(aIndex));
    if (glyph == nullptr || !glyph->FrameGlyph().ValidGlyph()) return QColor();
    const TAlphaColor tag = glyph->FrameGlyph().GlyphContainer()->TagObject().TagColor();
    return tag != 0 ? QColor::fromRgba(Opaque(tag)) : QColor();
  };
  fTabs = tabs;
  fTabs->setObjectName(QStringLiteral("ChromeTabs1"));
  fTabs->setDocumentMode(true);
  fTabs->setTabsClosable(true);
  fTabs->setMovable(true);
  setCentralWidget(fTabs);
  connect(fTabs, &QTabWidget::tabCloseRequested, this, [this](int aIndex) { TabCloseRequested(aIndex); });
  // Another window: the panels show its glyph.
  connect(fTabs, &QTabWidget::currentChanged, this, [this](int) {
    if (fAvailable) UpdateMenuAndToolWindows({TModelChange::mcAny});
  });

  CreateDocks();
  CreatePreviewPane();
  CreateActions();
  InstallSaveCommands();
  CreateSearchPanel();
  InstallConvertCommands();
  InstallExternalCommands();
  CreateOverviewMenus();
  InstallCommandUnits();
  InstallThemeCommands();
  WireGlyphPropertyButtons();
  for (int i = 0; i < 3; ++i) {
    fStatus[i] = new QLabel(this);
    fStatus[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
    statusBar()->addWidget(fStatus[i], i == 2 ? 1 : 0);
  }
  statusBar()->setObjectName(QStringLiteral("sb"));
  // Laid over the whole bar while it shows, not beside the panels.
  fProgressBar = new QProgressBar(statusBar());
  fProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
  fProgressBar->setRange(0, 1000);
  fProgressBar->hide();
  InstallStatusBarArrangement(this, statusBar(), fStatus[0], fStatus[1], fProgressBar);
  if (fGlobal)
    fGlobal->TaskbarProgress1.SetUpdateHandler([this](const TTaskbarProgress& aProgress) {
      fProgressBar->setVisible(aProgress.ShowsBar());
      if (aProgress.State() == TProgressState::pbsIndeterminate)
        fProgressBar->setRange(0, 0);
      else
        fProgressBar->setRange(0, 1000);
      fProgressBar->setValue(aProgress.PerMille());
    });
  setAcceptDrops(true);
  // A change of the clipboard decides the paste commands again once the
  // event loop is idle.
  fClipboardViewer = new TbvcClipboardViewer(this);
  fClipboardViewer->OnClipboardChanged = [this](TbvcClipboardViewer*) {
    if (fCheckPasteFromClipboard) return;
    fCheckPasteFromClipboard = true;
    QTimer::singleShot(0, this, [this] { CheckPasteFromClipboard(); });
  };

  fQueueTimer = new QTimer(this);
  fQueueTimer->setInterval(kQueueInterval);
  connect(fQueueTimer, &QTimer::timeout, this, [this] { ProcessQueue(); });

  const TAppSettings& settings = AppSettings();
  // The Transform panel measures from the point and with the lock the last run left.
  fCmd->Transform->SetWorkingPoint(static_cast<TWorkingPoint>(settings.TransformWorkingPoint));
  fCmd->Transform->cbTransformLockAspectRatio->setChecked(settings.TransformLockAspectRatio);
  if (!settings.FactoryDefaults) {
    CreateReopenSlots();
    UpdateReopenMenu();
    // The last session's files come before the command line's.
    if (settings.OnStartupOpenFonts)
      for (const TQueuedFile& entry : SessionListFromText(settings.FilesFromLastTime2)) QueueFile(entry);
  }
  ProcessArguments(aArguments, TCommandLineArgsSource::casShell);
  if (fDevTools) CreateDeveloperMenu();
  ArrangeMenus();
  ApplyIcons();
  // The step's name is in the menu item and the tooltip; the buttons keep
  // one width, so the toolbar does not move under the pointer.
  for (const char* name : {"btnUndo", "btnRedo"}) {
    auto* button = fToolBars[QStringLiteral("tbStandard")]->findChild<QToolButton*>(QString::fromLatin1(name));
    button->setFixedWidth(button->sizeHint().width());
  }

  // Placement: the stored one when it lies on a screen, else 90 % of the
  // work area with 5 % margins.
  if (settings.FactoryDefaults)
    SetDefaultWindowBounds(this);
  else
    RestoreMainFormPosition(this, kPlacementKey, true);
  if (!settings.FactoryDefaults) ApplyStyleColors();
  // Code points are written everywhere as the options chose.
  if (settings.CodePointNotation >= 0 && settings.CodePointNotation <= cpnHexadecimalNoPrefix)
    CurrentCodePointNotation.store(static_cast<uint8_t>(settings.CodePointNotation));
  qInfo("TMainFormQuillmark %s", qUtf8Printable(font().family()));
  fAvailable = true;
  UpdateMenuItems();
}

TMainFormQuillmark::~TMainFormQuillmark() {
  fAvailable = false;
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  if (fGlobal) fGlobal->TaskbarProgress1.SetUpdateHandler({});
  fQueueTimer->stop();
  CloseAllFontPanels(false, true);
}

void TMainFormQuillmark::CreateDocks() {
  for (const auto& [name, caption] : kPanels) {
    auto* dock = new TToolPanelDock(QString::fromLatin1(caption), this);
    dock->setObjectName(QString::fromLatin1(name));
    // No field commit and no queued file while a panel is dragged.
    dock->OnStartDock = [this] { BeginBusy(); };
    dock->OnEndDock = [this] { EndBusy(); };
    auto* frame = new QLabel(QString::fromLatin1(caption), dock);
    frame->setAlignment(Qt::AlignCenter);
    dock->setWidget(frame);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    fPanels[dock->objectName()] = dock;
  }
  // Find always floats: no dock area takes it.
  auto* find = new QDockWidget(QStringLiteral("Find"), this);
  find->setObjectName(QStringLiteral("dpFind"));
  find->setWidget(new QLabel(QStringLiteral("Find"), find));
  find->setAllowedAreas(Qt::NoDockWidgetArea);
  addDockWidget(Qt::RightDockWidgetArea, find);
  find->setFloating(true);
  find->hide();
  fPanels[find->objectName()] = find;
  for (const auto& [name, caption] : kToolBars) {
    auto* bar = addToolBar(QString::fromLatin1(caption));
    bar->setObjectName(QString::fromLatin1(name));
    fToolBars[bar->objectName()] = bar;
  }
}

QAction* TMainFormQuillmark::AddAction(const QString& aName, const QString& aCategory, const QString& aCaption,
                                       const QList<QKeySequence>& aShortcuts, const QString& aHint) {
  auto* action = new QAction(aCaption, this);
  action->setObjectName(aName);
  action->setShortcuts(aShortcuts);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setToolTip(aHint.isEmpty() ? QString(aCaption).remove(QLatin1Char('&')) : aHint);
  action->setStatusTip(aHint);
  connect(action, &QAction::triggered, this, [this, action] {
    if (!fAvailable) return;
    // The breadcrumb trail names every command run.
    qInfo("Action %s", qUtf8Printable(action->objectName()));
    auto it = fHandlers.find(action->objectName());
    if (it == fHandlers.end()) return;
    // A command that fails ends here with its message: an exception must
    // not reach the event loop, which would end the program.
    try {
      it->second();
    } catch (...) {
      TExceptionHandler::HandleApplicationException(std::current_exception());
    }
  });
  addAction(action);
  fActions.push_back(action);
  fActionByName[aName] = action;
  fActionCategory[aName] = aCategory;
  return action;
}

void TMainFormQuillmark::CreateActions() {
  // The menus by category, in the menu bar's order.
  const std::pair<const char*, const char*> menus[] = {
      {"File", "&File"},         {"Edit", "&Edit"},       {"View", "&View"},         {"Glyph", "&Glyph"},
      {"Font", "F&ont"},         {"Background", "&Background"}, {"Tools", "&Tools"}, {"Windows", "&Window"},
      {"Help", "&Help"}};
  std::map<QString, QMenu*> menuOf;
  for (const auto& [category, caption] : menus) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QStringLiteral("mi") + QString::fromLatin1(category));
    menuOf[QString::fromLatin1(category)] = menu;
  }
  menuOf[QStringLiteral("View.Theme")] = menuOf[QStringLiteral("View")]->addMenu(QStringLiteral("&Theme"));
  menuOf[QStringLiteral("Panels")] = menuOf[QStringLiteral("View")]->addMenu(QStringLiteral("&Panels"));
  menuOf[QStringLiteral("Toolbars")] = menuOf[QStringLiteral("View")]->addMenu(QStringLiteral("T&oolbars"));
  menuOf[QStringLiteral("View.Theme")]->setObjectName(QStringLiteral("miViewTheme"));
  menuOf[QStringLiteral("Panels")]->setObjectName(QStringLiteral("miViewPanels"));
  menuOf[QStringLiteral("Toolbars")]->setObjectName(QStringLiteral("miViewToolbars"));
  menuOf[QStringLiteral("Window")] = menuOf[QStringLiteral("Windows")];
  menuOf[QStringLiteral("Drawing")] = menuOf[QStringLiteral("Tools")];
  fReopenMenu = menuOf[QStringLiteral("File")]->addMenu(QStringLiteral("&Reopen"));
  fReopenMenu->setObjectName(QStringLiteral("miFileReopen"));
  // The slots of each list go behind its separator; the Clear item ends the menu.
  fReopenMenu->addSeparator()->setObjectName(QStringLiteral("miFileReopenProjects"));
  fReopenMenu->addSeparator()->setObjectName(QStringLiteral("miFileReopenFonts"));
  // Items with no place in the menus keep their shortcuts working from here.
  QMenu* hidden = new QMenu(QStringLiteral("HiddenShortcuts"), this);
  hidden->setObjectName(QStringLiteral("miHS"));
  menuOf[QStringLiteral("Hidden")] = hidden;

  for (const TActionRecord& record : ActionTable()) {
    QList<QKeySequence> shortcuts;
    for (const QString& key : QString::fromLatin1(record.Shortcuts).split(QStringLiteral(", "), Qt::SkipEmptyParts))
      shortcuts << QKeySequence::fromString(key, QKeySequence::PortableText);
    const QString category = QString::fromLatin1(record.Category);
    QAction* action = AddAction(QString::fromLatin1(record.Name), category, QString::fromUtf8(record.Caption),
                                shortcuts, QString::fromUtf8(record.Hint));
    if (record.Name == std::string_view("acFileReopenClear"))
      fReopenMenu->addAction(action);
    else if (QMenu* menu = menuOf[category])
      menu->addAction(action);
  }

  InstallMainCommands();

  // Further shortcuts of a few commands.
  const std::pair<const char*, const char*> extra[] = {{"Ctrl+F4", "acWindowClose"}, {"Ctrl+W", "acWindowClose"},
                                                       {"Shift+Del", "acEditCut"},   {"Shift+Ins", "acEditPaste"},
                                                       {"Ctrl+Shift+Z", "acEditRedo"}};
  for (const auto& [key, name] : extra) {
    QAction* target = Action(QString::fromLatin1(name));
    auto* item = new QAction(QStringLiteral("Hidden"), this);
    item->setShortcut(QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText));
    connect(item, &QAction::triggered, target, [target] {
      if (target->isEnabled()) target->trigger();
    });
    hidden->addAction(item);
    addAction(item);
  }

  // New, Open and Save, then the undo and redo buttons with their drop-down lists.
  QToolBar* standard = fToolBars[QStringLiteral("tbStandard")];
  for (const char* name : {"acFileNewProject", "acFileOpenFont", "acFileSaveProject"})
    standard->addAction(Action(QString::fromLatin1(name)));
  standard->addSeparator();
  for (bool redo : {false, true}) {
    auto* menu = new QMenu(this);
    menu->setObjectName(redo ? QStringLiteral("RedoList") : QStringLiteral("UndoList"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu, redo] {
      menu->clear();
      const QStringList items = UndoMenuItems(redo);
      for (int i = 0; i < items.size(); ++i) {
        QAction* item = menu->addAction(items[i]);
        connect(item, &QAction::hovered, this, [this, redo, i] { fStatus[2]->setText(UndoHoverCaption(redo, i)); });
        connect(item, &QAction::triggered, this, [this, redo, i] { RunUndoMenuItem(redo, i); });
      }
    });
    auto* button = new QToolButton(standard);
    button->setObjectName(redo ? QStringLiteral("btnRedo") : QStringLiteral("btnUndo"));
    button->setDefaultAction(Action(redo ? QStringLiteral("acEditRedo") : QStringLiteral("acEditUndo")));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    standard->addWidget(button);
    (redo ? fRedoMenu : fUndoMenu) = menu;
  }
}

void TMainFormQuillmark::InstallHandler(const QString& aName, std::function<void()> aRun) {
  if (!fHandlers.emplace(aName, std::move(aRun)).second)
    throw EMainFormException(QStringLiteral("The command %1 has two handlers").arg(aName));
}

void TMainFormQuillmark::InstallMainCommands() {
  // What the commands do, by action name. A font command runs on the active
  // font window and its manager, and does nothing without one.
  using TFontCommand = std::function<void(TDockPanelFont&, TTrueTypeFontManager&)>;
  auto toggle = [this](std::function<void()> aFlip) {
    return [this, aFlip] {
      aFlip();
      UpdateMenuItems();
    };
  };
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"acFileNewProject", [this] { NewProjectFromDialog(); }},
      {"acFileOpenFont", [this] { OpenFontsDialog(); }},
      {"acFileOpenInstalledFont", [this] { OpenInstalledFonts(*this); }},
      // A glyph window prints its layer, a font window the font.
      {"acFilePrint",
       [this] {
         if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(fTabs->currentWidget())) {
           if (TBaseGlyphLayer* layer = glyph->FrameGlyph().ControllerGlyph().ActiveLayer())
             PrintGlyph(glyph->FrameGlyph().FontManager(), *layer);
         } else if (TFrameFont* frame = ActiveFrame()) {
           PrintFont(*frame->FontManager());
         }
       }},
      {"acToolsExtractFromTTC",
       [this] {
         const TActionStatus status = ExtractFontsFromCollection(this, QString());
         if (status.fResult == TActionResult::arError) ShowError(status.fInfo);
       }},
      // The active window: a font window with its save prompt, a glyph window at once.
      {"acWindowClose",
       [this] {
         if (fTabs->currentIndex() >= 0) TabCloseRequested(fTabs->currentIndex());
       }},
      {"acFileCloseAll", [this] { CloseAllFontPanels(false, false); }},
      {"acFileExit", [this] { close(); }},
      {"acEditUndo", [this] { RunUndoMenuItem(false, 0); }},
      {"acEditRedo", [this] { RunUndoMenuItem(true, 0); }},
      {"acTabNext",
       [this] {
         if (fTabs->count() > 0) fTabs->setCurrentIndex((fTabs->currentIndex() + 1) % fTabs->count());
       }},
      {"acTabPrevious",
       [this] {
         if (fTabs->count() == 0) return;
         const int i = fTabs->currentIndex();
         fTabs->setCurrentIndex(i <= 0 ? fTabs->count() - 1 : i - 1);
       }},
      {"acWindowRestoreOverviewSplitter",
       [this] {
         if (TFrameFont* font = ActiveWindow().Font) font->RestoreSplitter();
         UpdateMenuItems();
       }},
      {"acFontProperties", [this] { ShowOrClosePanel(fPanels[QStringLiteral("dpFontProperties")], true); }},
      {"acToolbarsStatusbar", toggle([this] { statusBar()->setVisible(!statusBar()->isVisible()); })},
      {"acToolbarsTabbar", toggle([this] { fTabs->tabBar()->setVisible(!fTabs->tabBar()->isVisible()); })},
      {"acToolbarsLock", toggle([this] {
         AppSettings().LockToolbars = !AppSettings().LockToolbars;
         ApplyToolbarLock();
       })},
  };
  const std::pair<const char*, TFontCommand> fontCommands[] = {
      // The project's display settings of the glyph editor; the glyph windows draw from them.
      {"acToolsGridOptions",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         if (ExecuteGridForm(this, aManager.Project().Settings().Grid())) aPanel.Frame().RepaintGlyphWindows();
       }},
      {"acToolsMetricsOptions",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         if (ExecuteMetricsForm(this, aManager.Project().Settings().Metrics())) aPanel.Frame().RepaintGlyphWindows();
       }},
      {"acFileExportSettings",
       [](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         TExportSettingsForm form(aManager.Project());
         form.Initialize(TExportSettingsFormStyle::esfsSettings);
         if (form.exec() != QDialog::Accepted) return;
         aPanel.Frame().FontChanged();
         aPanel.Frame().RepaintGlyphWindows();
       }},
      {"acToolsExportGlyphProperties",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         try {
           TGlyphPropertiesCommands(aManager).ExportGlyphProperties();
         } catch (const std::exception& e) {
           ShowError(QString::fromUtf8(e.what()));
         }
       }},
      {"acFileClose",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager&) {
         if (aPanel.CanClose(false)) FreePanel(&aPanel);
       }},
      // Inside the busy bracket: a value being typed into a panel goes into the font first.
      {"acFontTestTTFOTF",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         TBusyBracket busy(*this);
         aManager.TestFontDesktop();
       }},
      {"acFontTestWOFF",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         TBusyBracket busy(*this);
         aManager.TestFontWOFF();
       }},
      {"acFontInstall",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         TBusyBracket busy(*this);
         aManager.InstallFont();
       }},
      // The wizard's fixes change outlines and the glyphs' issue flags.
      {"acFontValidate",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         {
           TBusyBracket busy(*this);
           try {
             aManager.ShowProblemReport();
           } catch (const std::exception& e) {
             ShowError(QString::fromUtf8(e.what()));
           }
         }
         aPanel.Frame().UpdateTheOverview();
         aPanel.Frame().RepaintGlyphWindows();
         ModelChanged({TModelChange::mcAny});
       }},
      // The glyph windows draw anchors by class: they redraw after the manager closes.
      {"acFontAnchorManager",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         const bool changed = aManager.ShowAnchorManager();
         aPanel.Frame().RepaintGlyphWindows();
         if (changed) UpdateMenuItems();
       }},
      // The designer changes kerning and anchors the glyph windows draw.
      {"acFontOpenTypeDesigner",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         bool changed = false;
         {
           TBusyBracket busy(*this);
           changed = aManager.ShowOpenTypeDesigner(false);
         }
         aPanel.Frame().RepaintGlyphWindows();
         if (changed) UpdateMenuItems();
       }},
      // The designer opened on the kerning wizard; its kerning is drawn in the glyph windows.
      {"acToolsAutoKern",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         bool changed = false;
         {
           TBusyBracket busy(*this);
           changed = aManager.ShowAutoKern();
         }
         aPanel.Frame().RepaintGlyphWindows();
         if (changed) UpdateMenuItems();
       }},
      {"acFontUVS",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         if (aManager.ShowUVS()) UpdateMenuItems();
       }},
      // The glyph a double-click in the statistics asks for becomes the selection.
      {"acFontInformation",
       [this](TDockPanelFont& aPanel, TTrueTypeFontManager& aManager) {
         const int32_t glyph = aManager.ShowProperties();
         if (glyph >= 0) aPanel.Frame().SelectGlyph(glyph);
         UpdateMenuItems();
       }},
      {"acFontInsertCharacter",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         aManager.ShowAddCharacter(-1);
         UpdateMenuItems();
       }},
      {"acFontInsertGlyphs",
       [this](TDockPanelFont&, TTrueTypeFontManager& aManager) {
         aManager.ShowInsertGlyphs(-1);
         UpdateMenuItems();
       }},
  };
  for (const auto& [name, run] : commands) InstallHandler(QString::fromLatin1(name), run);
  // A named copy: clang 14 cannot capture a structured binding.
  for (const auto& entry : fontCommands)
    InstallHandler(QString::fromLatin1(entry.first), [this, run = entry.second] {
      if (TDockPanelFont* panel = ActiveFontPanel()) run(*panel, *panel->Frame().FontManager());
    });

  // The checkable commands: panels show when hidden and close when shown
  // (Font Properties, above, always shows); toolbars show and hide.
  for (const auto& [action, panel] : PanelToggles()) {
    QDockWidget* dock = fPanels[QString::fromLatin1(panel)];
    Action(QString::fromLatin1(action))->setCheckable(true);
    InstallHandler(QString::fromLatin1(action), [this, dock] { ShowOrClosePanel(dock, false); });
  }
  for (const auto& [action, bar] : ToolbarToggles()) {
    QToolBar* toolbar = fToolBars[QString::fromLatin1(bar)];
    Action(QString::fromLatin1(action))->setCheckable(true);
    InstallHandler(QString::fromLatin1(action), toggle([toolbar] { toolbar->setVisible(!toolbar->isVisible()); }));
  }
  for (const char* name : {"acToolbarsStatusbar", "acToolbarsTabbar", "acToolbarsLock"})
    Action(QString::fromLatin1(name))->setCheckable(true);
}

int TMainFormQuillmark::PanelMinimumHeight(const QString& aName) {
  for (const auto& [name, height] : kPanelMinimumHeights)
    if (aName == QLatin1String(name)) return height;
  return 0;
}

int TMainFormQuillmark::PanelLeastHeight(const QDockWidget& aPanel) {
  const QWidget* content = aPanel.widget();
  if (content == nullptr) return aPanel.minimumSizeHint().height();
  // The panel's own least height is its title bar and frame around the least
  // its content takes: the content's own minimum where one is set, else its
  // hint, as the layout reads them.
  const int contentLeast = content->minimumHeight() > 0 ? content->minimumHeight() : content->minimumSizeHint().height();
  const int frame = aPanel.minimumSizeHint().height() - contentLeast;
  int least = std::max(content->minimumSizeHint().height(), PanelMinimumHeight(aPanel.objectName()));
  // The Variations panel shows every axis row; in a column without room for
  // them it goes beside the tallest panel.
  if (const auto* box = dynamic_cast<const TVariationBox*>(content)) least = std::max(least, box->ContentHeight());
  return frame + least;
}

QList<QList<QDockWidget*>> TMainFormQuillmark::ColumnGroups(Qt::DockWidgetArea aArea, const QDockWidget* aAlso) const {
  QList<QList<QDockWidget*>> groups;
  auto shown = [aAlso](const QDockWidget* aDock) { return aDock == aAlso || !aDock->isHidden(); };
  for (const auto& [name, dock] : fPanels) {
    if (!shown(dock) || dock->isFloating() || dockWidgetArea(dock) != aArea) continue;
    QList<QDockWidget*> group{dock};
    for (QDockWidget* tab : tabifiedDockWidgets(dock))
      if (shown(tab)) group << tab;
    // A hidden panel may not list the tabs that list it: groups that share
    // a panel are one.
    for (auto it = groups.begin(); it != groups.end();) {
      if (std::any_of(group.begin(), group.end(), [&it](QDockWidget* aDock) { return it->contains(aDock); })) {
        for (QDockWidget* member : *it)
          if (!group.contains(member)) group << member;
        it = groups.erase(it);
      } else {
        ++it;
      }
    }
    groups << group;
  }
  return groups;
}

int TMainFormQuillmark::ColumnRoom() const {
  return centralWidget() != nullptr ? centralWidget()->height() : height();
}

bool TMainFormQuillmark::KeepColumnHeights(Qt::DockWidgetArea aArea, const QDockWidget* aAlso) {
  const QList<QList<QDockWidget*>> groups = ColumnGroups(aArea, aAlso);
  if (groups.isEmpty()) return true;
  // A tab group needs the least of its tallest tab; the splitters between
  // the groups take their share of the column.
  int needed = int(groups.size() - 1) * style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
  for (const QList<QDockWidget*>& group : groups) {
    int least = 0;
    for (const QDockWidget* dock : group) least = std::max(least, PanelLeastHeight(*dock));
    needed += least;
  }
  // The column's height as it stands: more would make the window outgrow it.
  const int room = ColumnRoom();
  if (needed > room) return false;
  // It fits: the panels keep the height their content needs from now on, so
  // a panel shown later does not squeeze them to their title bars.
  for (const QList<QDockWidget*>& group : groups)
    for (QDockWidget* dock : group)
      if (dock->widget() != nullptr) dock->widget()->setMinimumHeight(PanelMinimumHeight(dock->objectName()));
  return true;
}

void TMainFormQuillmark::ShowPanelWithRoom(QDockWidget* aPanel) {
  const Qt::DockWidgetArea area = dockWidgetArea(aPanel);
  if (aPanel->isFloating() || (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
    return aPanel->show();
  const bool tabbed = !tabifiedDockWidgets(aPanel).isEmpty();
  if (!KeepColumnHeights(area, aPanel) && !tabbed) {
    // No room in the column: a tab beside the tallest panel gets its height.
    QList<QDockWidget*> stacked;
    for (const QList<QDockWidget*>& group : ColumnGroups(area, nullptr)) stacked << group.first();
    if (!stacked.isEmpty()) {
      QDockWidget* tallest = *std::max_element(stacked.begin(), stacked.end(), [](QDockWidget* a, QDockWidget* b) {
        return a->height() < b->height();
      });
      tabifyDockWidget(tallest, aPanel);
      KeepColumnHeights(area, aPanel);
      aPanel->show();
      aPanel->raise();
      return;
    }
  }
  aPanel->show();
  if (tabbed) {
    aPanel->raise();
    return;
  }
  const int room = ColumnRoom();
  const int least = PanelLeastHeight(*aPanel);
  const int wanted = std::clamp(aPanel->sizeHint().height(), least, std::max(least, room / 2));
  GrowDockedPanel(aPanel, wanted);
}

void TMainFormQuillmark::GrowDockedPanel(QDockWidget* aPanel, int aHeight) {
  // The heights as the layout gives them now, a panel just shown among them.
  if (layout() != nullptr) layout()->activate();
  int more = aHeight - aPanel->height();
  if (more <= 0) return;
  // Every group of the column with its height: a dock resized alone keeps
  // the others' heights and cannot grow. The room comes from the others,
  // the most spare first, down to their least heights.
  QList<QDockWidget*> docks;
  QList<int> sizes;
  std::vector<std::pair<int, int>> spare;  // what a group can give, its place
  for (const QList<QDockWidget*>& group : ColumnGroups(dockWidgetArea(aPanel), nullptr)) {
    QDockWidget* dock = group.contains(aPanel) ? aPanel : group.first();
    int least = 0;
    for (const QDockWidget* member : group) least = std::max(least, PanelLeastHeight(*member));
    if (dock != aPanel) spare.emplace_back(std::max(0, dock->height() - least), int(docks.size()));
    docks << dock;
    sizes << dock->height();
  }
  const int self = int(docks.indexOf(aPanel));
  if (self < 0) return;
  std::sort(spare.begin(), spare.end(), std::greater<>());
  for (const auto& [room, at] : spare) {
    const int taken = std::min(room, more);
    sizes[at] -= taken;
    sizes[self] += taken;
    more -= taken;
  }
  resizeDocks(docks, sizes, Qt::Vertical);
}

void TMainFormQuillmark::ShowOrClosePanel(QDockWidget* aPanel, bool aForce) {
  if (!aPanel) return;
  if (aPanel->isHidden() || aForce) {
    if (aPanel->isHidden())
      ShowPanelWithRoom(aPanel);
    else
      aPanel->show();
    if (aPanel->objectName() == QLatin1String("dpFind") && !fFindPlacement.isNull()) {
      aPanel->setGeometry(fFindPlacement);
      fFindPlacement = {};
    }
    if (aPanel->isFloating()) KeepFloatingPanelOnScreen(aPanel);
    aPanel->raise();
  } else {
    aPanel->close();
  }
  UpdateMenuItems();
}

void TMainFormQuillmark::ApplyToolbarLock() {
  for (const auto& [name, bar] : fToolBars) bar->setMovable(!AppSettings().LockToolbars);
}

QAction* TMainFormQuillmark::Action(const QString& aName) const {
  auto it = fActionByName.find(aName);
  return it == fActionByName.end() ? nullptr : it->second;
}

QDockWidget* TMainFormQuillmark::Panel(const QString& aName) const {
  auto it = fPanels.find(aName);
  return it == fPanels.end() ? nullptr : it->second;
}

QToolBar* TMainFormQuillmark::ToolBar(const QString& aName) const {
  auto it = fToolBars.find(aName);
  return it == fToolBars.end() ? nullptr : it->second;
}

// ---- the queue

bool TMainFormQuillmark::ProcessArguments(const QStringList& aArguments, TCommandLineArgsSource aSource) {
  bool taken = false;
  for (const QString& argument : aArguments) {
    if (argument.isEmpty()) continue;
    const bool devtools = IsSwitch(argument, QStringLiteral("devtools"));
    if (devtools || IsSwitch(argument, QStringLiteral("l10nbench"))) {
      // Only the command line of this process turns the developer menu on.
      if (aSource == TCommandLineArgsSource::casShell) {
        fDevTools = true;
        fAllDeveloperTools = fAllDeveloperTools || devtools;
      }
      continue;
    }
    if (argument == QLatin1String("/newproject")) {
      QueueFile(TQueuedFile{{}, -1, argument});
      taken = true;
      continue;
    }
    // Other switches are not files; a path may start with "/", a switch
    // has no further "/" and names no file.
    const bool looksLikeSwitch =
        argument.startsWith(QLatin1Char('-')) ||
        (argument.startsWith(QLatin1Char('/')) && argument.indexOf(QLatin1Char('/'), 1) < 0 &&
         !QFileInfo::exists(argument));
    if (looksLikeSwitch) {
      qWarning("Unrecognised switch: %s", qUtf8Printable(argument));
      continue;
    }
    QueueFile(ParseQueuedFile(argument));
    taken = true;
  }
  return taken;
}

void TMainFormQuillmark::QueueFile(const TQueuedFile& aFile) {
  fFilesToBeOpened.push_back(aFile);
  if (fQueueTimer && !fQueueTimer->isActive()) fQueueTimer->start();
}

void TMainFormQuillmark::ProcessQueue() {
  if (!fNotFirstShow || fOpeningFontFiles || fWeAreOpeningAFontFile || IsBusy() ||
      TApplicationProgressManager::InProgress() || fFilesToBeOpened.empty()) {
    if (fFilesToBeOpened.empty()) fQueueTimer->stop();
    return;
  }
  // Never inside a modal dialog's loop.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  fOpeningFontFiles = true;
  const int files = static_cast<int>(std::count_if(fFilesToBeOpened.begin(), fFilesToBeOpened.end(),
                                                   [](const TQueuedFile& e) { return e.Command.isEmpty(); }));
  if (!ConfirmOpenFiles(files)) {
    fFilesToBeOpened.clear();
    fQueueTimer->stop();
    fOpeningFontFiles = false;
    return;
  }
  int notIdentified = 0, done = 0;
  while (!fFilesToBeOpened.empty()) {
    const TQueuedFile entry = fFilesToBeOpened.front();
    fFilesToBeOpened.erase(fFilesToBeOpened.begin());
    ++done;
    // The switch is the New command: the new font's name, style and outlines are asked first.
    if (!entry.Command.isEmpty()) {
      NewProjectFromDialog();
      continue;
    }
    if (files > 1)
      statusBar()->showMessage(QStringLiteral("Opening %1 of %2: %3").arg(done).arg(files).arg(entry.Path));
    if (IsFontFileName(entry.Path))
      LoadFontFile(entry.Path, entry.Index);
    else
      ++notIdentified;
  }
  statusBar()->clearMessage();
  fQueueTimer->stop();
  fOpeningFontFiles = false;
  if (notIdentified > 0)
    ShowError((notIdentified == 1 ? QStringLiteral("The file could not be identified as a font file.")
                                  : QStringLiteral("Several files could not be identified as a font file.")) +
              QStringLiteral(" To import an image, drag and drop it onto a cell in the font overview panel or in a "
                             "glyph panel."));
  UpdateMenuItems();
}

void TMainFormQuillmark::ShowError(const QString& aText) {
  LocalizedMessageDlg(aText, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
}

// ---- opening

TDockPanelFont* TMainFormQuillmark::AddFontPanel(std::unique_ptr<TTrueTypeFontManager> aManager, bool aIsTemplate) {
  auto* panel = new TDockPanelFont(fTabs);
  fFontPanels.push_back(panel);
  TFrameFont& frame = panel->Frame();
  frame.SetIsTemplate(aIsTemplate);
  frame.SetMainWindow(this);
  frame.SetFontManager(std::move(aManager));
  frame.fGlyphSelectionChanged = [this] { ModelChanged({TModelChange::mcGlyphSelection}); };
  // A glyph window's outline selection: the Transform panel measures it again.
  frame.fElementSelectionChanged = [this] { ModelChanged({TModelChange::mcElementSelection}); };
  frame.fOnModelChanged = [this](TModelChanges aChanges) { ModelChanged(aChanges); };
  frame.fUpdateStatusBar = [this] { UpdateStatusBar(); };
  frame.fOnFontChanged = [this, panel] { FontChanged(panel); };
  frame.fSetPreviewText = [this](const QString& aText, bool aAdd) { SetPreviewText(aText, aAdd); };
  InstallFontPanelHooks(frame);
  frame.fOpenFontFiles = [this](const QStringList& aFileNames) { QueueDraggedFontFiles(aFileNames); };
  const int index = fTabs->addTab(panel, frame.TabCaption());
  frame.Initialize();
  // The main window's Delete has the key and comes to the grid while it has the focus.
  if (QAction* del = frame.WindowAction(QStringLiteral("acDelete"))) del->setShortcut(QKeySequence());
  qInfo("Opened %s", qUtf8Printable(frame.FontManager()->Filename()));
  fTabs->setTabToolTip(index, frame.FontManager()->Filename());
  fTabs->setCurrentIndex(index);
  UpdateMenuAndToolWindows({TModelChange::mcAny});
  return panel;
}

QString NewProjectTemplateName(TFontSubfamilyStyle aStyle) {
  switch (aStyle) {
    case TFontSubfamilyStyle::fsfsItalic: return QStringLiteral("UnicodeItalic.ttf");
    case TFontSubfamilyStyle::fsfsBold: return QStringLiteral("UnicodeBold.ttf");
    case TFontSubfamilyStyle::fsfsBoldItalic: return QStringLiteral("UnicodeBoldItalic.ttf");
    default: return QStringLiteral("UnicodeRegular.ttf");
  }
}

TDockPanelFont* TMainFormQuillmark::ActiveFontPanel() const { return ActiveWindow().Panel; }

void TMainFormQuillmark::NewProject() {
  NewProject(QStringLiteral("Untitled"), TFontSubfamilyStyle::fsfsRegular, true);
}

void TMainFormQuillmark::NewProject(const QString& aFamily, TFontSubfamilyStyle aStyle, bool aCubic,
                                    bool aIncludeOutlines) {
  const TBezierCurve format = aCubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
  TTrueTypeFontManager* manager = NewFontFromTemplate(NewProjectTemplateName(aStyle), format, aIncludeOutlines);
  if (!manager) return;
  manager->InitializeNewProjectProperties(aFamily, aStyle);
  TDockPanelFont* panel = fFontPanels.back();
  fTabs->setTabToolTip(fTabs->indexOf(panel), manager->Filename());
  FontChanged(panel);
  RefreshCaptions();
}

bool TMainFormQuillmark::NewProjectFromDialog() {
  TNewTrueTypeFontForm form(this);
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return false;
  form.Finalize();
  NewProject(form.Generated_FontFamilyName, form.FontSubfamily(), !form.rbOutlineFormatQuadratic->isChecked(),
             form.rbIncludeOutlines->isChecked());
  return true;
}

// ---- closing

void TMainFormQuillmark::TabCloseRequested(int aIndex) {
  auto* panel = dynamic_cast<TDockPanelFont*>(fTabs->widget(aIndex));
  if (!panel) {
    // A glyph edit window: it goes after this handler.
    if (QWidget* other = fTabs->widget(aIndex)) other->deleteLater();
    return;
  }
  if (IsPendingClose(panel)) return;
  if (panel->CanClose(false)) QueueDockPanelClose(panel);
}

bool TMainFormQuillmark::IsPendingClose(TDockPanelFont* aPanel) const {
  return std::any_of(fDockPanelsPendingClose.begin(), fDockPanelsPendingClose.end(),
                     [aPanel](const QPointer<TDockPanelFont>& p) { return p == aPanel; });
}

void TMainFormQuillmark::QueueDockPanelClose(QWidget* aWidget) {
  auto* aPanel = dynamic_cast<TDockPanelFont*>(aWidget);
  if (!aPanel || IsPendingClose(aPanel)) return;
  fDockPanelsPendingClose.emplace_back(aPanel);
  QPointer<TDockPanelFont> guard(aPanel);
  QTimer::singleShot(0, this, [this, guard] {
    if (!guard || !IsPendingClose(guard)) return;
    FreePanel(guard);
  });
}

void TMainFormQuillmark::DockAsTabbedDoc(QWidget* aPanel) {
  if (!aPanel) return;
  // A new document always becomes the last tab.
  const int index = fTabs->indexOf(aPanel) >= 0 ? fTabs->indexOf(aPanel) : fTabs->addTab(aPanel, aPanel->windowTitle());
  fTabs->tabBar()->moveTab(index, fTabs->count() - 1);
  fTabs->setCurrentWidget(aPanel);
  // A glyph window is docked before it is set up: the panels show its glyph
  // once the opening is done, not only after its first edit.
  QPointer<QWidget> docked(aPanel);
  QTimer::singleShot(0, this, [this, docked] {
    if (fAvailable && docked && fTabs->currentWidget() == docked) UpdateMenuAndToolWindows({TModelChange::mcAny});
  });
}

TOpenTypeFeatureTagRecList* TMainFormQuillmark::PreviewFeatureTags() {
  return fPreview ? &fPreview->FeatureTags() : nullptr;
}

void TMainFormQuillmark::FontWindowActivated(TFrameFont*) {
  // Queued: a burst of focus changes ends on the last window, once.
  QTimer::singleShot(0, this, [this] {
    TActiveFormInfo::Instance().EndActivate();
    UpdateMenuItems();
  });
}

void TMainFormQuillmark::ModelChanged(TModelChanges aChanges) {
  // What the panels show is out of date from the request on, also while a
  // selection's refresh waits; the element selection alone leaves it valid.
  if (aChanges != TModelChanges{TModelChange::mcElementSelection}) TActiveFormInfo::Instance().Invalidate();
  if (aChanges == TModelChanges{TModelChange::mcGlyphSelection}) {
    fSelectionUpdateChanges += aChanges;
    if (!fSelectionUpdateRequired) {
      fSelectionUpdateRequired = true;
      QTimer::singleShot(0, this, [this] {
        if (fSelectionUpdateRequired) UpdateMenuAndToolWindows(fSelectionUpdateChanges);
      });
    }
    return;
  }
  UpdateMenuAndToolWindows(aChanges);
}

void TMainFormQuillmark::UpdateMenuAndToolWindows(TModelChanges aChanges) {
  fSelectionUpdateRequired = false;
  fSelectionUpdateChanges = {};
  ++fRefreshCount;
  // A failing refresh ends with the program's error display; the event loop
  // never sees it.
  try {
    fTabs->tabBar()->update();
    // The panels first: the tracker they bring up to date is what the
    // command states' panels read after them.
    if (!(aChanges - TModelChanges{TModelChange::mcMenu}).IsEmpty()) {
      ++fPanelRefreshCount;
      if (TDockPanelFont* panel = ActiveFontPanel()) panel->Frame().Grid().update();
      UpdatePanels(aChanges);
    }
    UpdateMenuItems();
    if (fPreview) {
      fPreview->UpdatePreviewPanel(aChanges);
      fPreview->RequestPreviewUpdate(aChanges);
    }
  } catch (...) {
    TExceptionHandler::HandleApplicationException(std::current_exception());
  }
}

void TMainFormQuillmark::FreePanel(TDockPanelFont* aPanel) {
  std::erase_if(fDockPanelsPendingClose, [aPanel](const QPointer<TDockPanelFont>& p) { return !p || p == aPanel; });
  std::erase(fFontPanels, aPanel);
  const int index = fTabs->indexOf(aPanel);
  if (index >= 0) fTabs->removeTab(index);
  delete aPanel;
  if (fAvailable) UpdateMenuItems();
  if (fAvailable && !fClosingAll) ReturnHeapAfterClose();
}

void TMainFormQuillmark::ReturnHeapAfterClose() {
  // The closed font's memory goes back to the system now, and again once the
  // deferred freeing has freed what it was handed (a large font's glyphs).
  fReturnHeapPages();
  auto ticks = std::make_shared<int>(0);
  // One poll for closes in a row: a later close starts its wait anew.
  if (fHeapPoll) {
    fHeapPoll->stop();
    fHeapPoll->deleteLater();
  }
  fHeapPoll = new QTimer(this);
  QTimer* poll = fHeapPoll;
  poll->setInterval(100);
  connect(poll, &QTimer::timeout, this, [this, poll, ticks] {
    const TGarbageCollectorInstance& collector = TGarbageCollector::Instance();
    if (++*ticks < 100 && (collector.IsBusy() || collector.Waiting() > 0)) return;
    poll->stop();
    poll->deleteLater();
    fReturnHeapPages();
  });
  poll->start();
}

bool TMainFormQuillmark::CloseAllFontPanels(bool aStore, bool aForce) {
  // In the order the tabs show.
  std::vector<TDockPanelFont*> panels;
  for (int i = 0; i < fTabs->count(); ++i)
    if (auto* panel = dynamic_cast<TDockPanelFont*>(fTabs->widget(i))) panels.push_back(panel);
  std::vector<TQueuedFile> closed;
  bool all = true;
  bool freed = false;
  fClosingAll = true;
  struct TLeave {
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{fClosingAll};
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    TDockPanelFont* panel = *it;
    if (!panel->CanClose(aForce)) {
      all = false;
      break;
    }
    const TFrameFont& frame = panel->Frame();
    if (!frame.IsTemplate() && frame.FontManager()) {
      const TTrueTypeFontManager& m = *frame.FontManager();
      const QString name = m.Filename().isEmpty() ? m.Project().FileName() : m.Filename();
      if (!name.isEmpty()) closed.insert(closed.begin(), TQueuedFile{name, IsCollectionFile(name) ? m.FontIndex() : -1, {}});
    }
    FreePanel(panel);
    freed = true;
  }
  fClosingAll = false;
  if (freed && fAvailable) ReturnHeapAfterClose();
  if (aStore) AppSettings().FilesFromLastTime2 = SessionListToText(closed);
  return all;
}

void TMainFormQuillmark::closeEvent(QCloseEvent* aEvent) {
  aEvent->ignore();
  // A value typed into a panel's field goes into its font before the font
  // is asked about and closed.
  ForceProcessControl();
  if (!CloseAllFontPanels(AppSettings().OnStartupOpenFonts, false) || FontPanelCount() > 0) return;
  fAvailable = false;
  SaveMainFormPosition(this, kPlacementKey, true);
  AppSettings().ShowToolbarStatus = statusBar()->isVisible();
  AppSettings().TransformWorkingPoint = fCmd->Transform->GetWorkingPoint();
  AppSettings().TransformLockAspectRatio = fCmd->Transform->cbTransformLockAspectRatio->isChecked();
  if (fPreview) fPreview->SavePreviewSettings();
  SaveLayout();
  aEvent->accept();
}

// ---- showing and the layout

void TMainFormQuillmark::showEvent(QShowEvent* aEvent) {
  QMainWindow::showEvent(aEvent);
  if (fNotFirstShow) return;
  fNotFirstShow = true;
  if (!AppSettings().FactoryDefaults && LoadLayout()) {
    // A stored layout may hold floating panels on a screen that is gone.
    QList<QWidget*> floating;
    for (const auto& [name, dock] : fPanels)
      if (dock->isFloating()) floating << dock;
    RepairDockLayout(floating);
  } else {
    ApplyDesignLayout();
  }
  statusBar()->setVisible(AppSettings().ShowToolbarStatus);
  ApplyToolbarLock();
  // Every menu and panel, not only the menus: a panel shown by the layout
  // starts with what it shows.
  UpdateMenuAndToolWindows({TModelChange::mcAny});
  // The queue opens its files once the window is shown and idle.
  if (!fFilesToBeOpened.empty()) fQueueTimer->start();
  if (AppSettings().OnStartupShowWelcome)
    QTimer::singleShot(0, this, [this] {
      auto* welcome = new TWelcomeForm(this);
      welcome->setAttribute(Qt::WA_DeleteOnClose);
      welcome->Initialize();
      welcome->show();
    });
}

QString TMainFormQuillmark::LayoutFileName() { return QDir(platform::SettingsFolder()).filePath(QStringLiteral("layout.xml")); }

bool TMainFormQuillmark::LoadLayout() {
  QFile file(LayoutFileName());
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDomDocument doc;
  if (!doc.setContent(&file)) return false;
  const QDomElement root = doc.documentElement();
  if (root.tagName() != QLatin1String("layout") || root.attribute(QStringLiteral("version")).toInt() != kLayoutVersion)
    return false;
  const QByteArray state = QByteArray::fromBase64(root.firstChildElement(QStringLiteral("state")).text().toLatin1());
  if (state.isEmpty() || !restoreState(state, kLayoutVersion)) return false;
  // The Find panel floats whatever the file says.
  if (QDockWidget* find = Panel(QStringLiteral("dpFind")); find && !find->isFloating()) find->setFloating(true);
  return true;
}

void TMainFormQuillmark::SaveLayout() {
  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("layout"));
  root.setAttribute(QStringLiteral("version"), kLayoutVersion);
  doc.appendChild(root);
  QDomElement state = doc.createElement(QStringLiteral("state"));
  state.appendChild(doc.createTextNode(QString::fromLatin1(saveState(kLayoutVersion).toBase64())));
  root.appendChild(state);
  QDomElement geometry = doc.createElement(QStringLiteral("geometry"));
  geometry.appendChild(doc.createTextNode(QString::fromLatin1(saveGeometry().toBase64())));
  root.appendChild(geometry);
  const QByteArray bytes = doc.toByteArray();
  try {
    QDir().mkpath(platform::SettingsFolder());
    SaveFileSafely(LayoutFileName(), [&bytes](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  } catch (const std::exception& e) {
    qWarning("The layout could not be saved: %s", e.what());
  }
}

void TMainFormQuillmark::ApplyDesignLayout() {
  for (const char* name : {"dpMasters", "dpVariations", "dpValidation", "dpPalette", "dpFontProperties"})
    fPanels[QString::fromLatin1(name)]->hide();
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  QDockWidget* properties = fPanels[QStringLiteral("dpFontProperties")];
  properties->setFloating(true);
  const int top = area.y() + static_cast<int>(std::nearbyint(area.height() / 10.0));
  const int left = area.x() + static_cast<int>(std::nearbyint(area.width() / 8.0));
  // As wide as its pages' content, with room for their scroll bar.
  const int content = properties->widget() != nullptr ? properties->widget()->sizeHint().width() : 0;
  const int width = std::min(std::max(400, content + style()->pixelMetric(QStyle::PM_ScrollBarExtent)),
                             area.right() + 1 - left);
  properties->setGeometry(left, top, width, static_cast<int>(std::nearbyint((area.bottom() + 1 - top) * 0.7)));
  properties->hide();
  QDockWidget* find = fPanels[QStringLiteral("dpFind")];
  find->setFloating(true);
  find->setGeometry(QRect(QPoint(100, 200), find->sizeHint()));
  // A hidden floating panel takes its place when first shown.
  fFindPlacement = find->geometry();
}

// ---- drops

void TMainFormQuillmark::dragEnterEvent(QDragEnterEvent* aEvent) {
  // Nothing is taken while a modal dialog is up.
  if (QApplication::activeModalWidget() != nullptr) return aEvent->ignore();
  if (aEvent->mimeData()->hasUrls()) aEvent->acceptProposedAction();
}

void TMainFormQuillmark::dropEvent(QDropEvent* aEvent) {
  if (QApplication::activeModalWidget() != nullptr) return aEvent->ignore();
  for (const QUrl& url : aEvent->mimeData()->urls())
    if (url.isLocalFile()) QueueFile(TQueuedFile{url.toLocalFile(), -1, {}});
  aEvent->acceptProposedAction();
}

// ---- states

void TMainFormQuillmark::FontChanged(TDockPanelFont* aPanel) {
  const int index = fTabs->indexOf(aPanel);
  if (index >= 0) fTabs->setTabText(index, aPanel->Frame().TabCaption());
  // A save under another name renames the font the panels name.
  if (fCmd && fCmd->GlyphProperties) UpdatePanelCaptions(ActiveWindow());
  UpdateMenuItems();
}

QStringList TMainFormQuillmark::UndoMenuItems(bool aRedo) const {
  QStringList items;
  TDockPanelFont* panel = ActiveDocumentPanel();
  if (!panel) return items;
  const TbvcUndoRedoRepeatStreamer& undo = panel->Frame().FontManager()->UndoRedoRepeat();
  const int count = std::min(kUndoMenuMax, aRedo ? undo.RedoCount() : undo.UndoCount());
  for (int i = 0; i < count; ++i) items << (aRedo ? undo.GetRedoName(i) : undo.GetUndoName(i));
  return items;
}

QString TMainFormQuillmark::UndoHoverCaption(bool aRedo, int aIndex) {
  const int n = aIndex + 1;
  return QStringLiteral("%1 %2 %3").arg(aRedo ? QStringLiteral("Redo") : QStringLiteral("Undo")).arg(n).arg(
      n == 1 ? QStringLiteral("action") : QStringLiteral("actions"));
}

void TMainFormQuillmark::RunUndoMenuItem(bool aRedo, int aIndex) {
  TDockPanelFont* panel = ActiveDocumentPanel();
  if (!panel) return;
  TTrueTypeFontManager* manager = panel->Frame().FontManager();
  const TbvcUndoRedoRepeatStreamer& undo = manager->UndoRedoRepeat();
  const int count = std::min(aIndex + 1, aRedo ? undo.RedoCount() : undo.UndoCount());
  if (count <= 0) return;
  // A glyph window in the middle of a gesture (a drag, a new object) works on
  // a copy of its layer: the step waits until the gesture is done. Typing in
  // its text line leaves the font's steps free.
  TFrameGlyph* glyph = ActiveWindow().Glyph;
  if (glyph != nullptr && glyph->ValidGlyph() && !glyph->ControllerGlyph().InNormalMode() &&
      glyph->ControllerGlyph().GlyphMode() != TGlyphMode::GM_TextToolStarted) {
    ShowCommandStatus(QStringLiteral("%1 waits until the glyph window's gesture is done.")
                          .arg(aRedo ? QStringLiteral("Redo") : QStringLiteral("Undo")));
    return;
  }
  try {
    if (aRedo)
      manager->PerformRedo(count);
    else
      manager->PerformUndo(count);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  panel->Frame().FontChanged();
}

void TMainFormQuillmark::ShowGlyphStatus(const QString& aHint, const QString& aInfo) {
  fStatus[0]->setText(CleanStatusText(aHint));
  fStatus[1]->setText(CleanStatusText(aInfo));
}

QString TMainFormQuillmark::StatusText(int aPanel) const {
  return aPanel >= 0 && aPanel < 3 ? fStatus[aPanel]->text() : QString();
}

void TMainFormQuillmark::ShowCommandStatus(const QString& aText) { statusBar()->showMessage(aText, kCommandStatusMs); }

QString TMainFormQuillmark::CommandStatus() const { return statusBar()->currentMessage(); }

void TMainFormQuillmark::RunOrSayWhy(const std::function<void()>& aRun, const QString& aWhy) {
  // The store keeps a bounded number of steps: the newest step's group
  // tells a new step at the bound too.
  auto state = [this] {
    TTrueTypeFontManager* m = ActiveWindow().Manager;
    if (m == nullptr || !m->UndoRedoRepeat().CanUndo()) return std::pair<int32_t, const void*>(0, nullptr);
    TbvcUndoRedoRepeatStreamer& store = m->UndoRedoRepeat();
    return std::pair<int32_t, const void*>(store.UndoCount(), &store.LastUndoGroup());
  };
  const auto before = state();
  const QString shown = CommandStatus();
  aRun();
  if (state() == before && CommandStatus() == shown) ShowCommandStatus(aWhy);
}

void TMainFormQuillmark::RefreshCaptions() {
  TDockPanelFont* panel = ActiveFontPanel();
  if (!panel || !panel->Frame().FontManager()) {
    setWindowTitle(fCaptionBase);
    return;
  }
  const TTrueTypeFontManager& m = *panel->Frame().FontManager();
  const QString file = m.Project().FileName().isEmpty() ? m.Project().Name() : m.Project().FileName();
  // A glyph window puts its glyph first.
  QString glyph;
  if (TFrameGlyph* window = ActiveWindow().Glyph; window != nullptr && window->ValidGlyph())
    glyph = window->GlyphContainer()->Name() + QStringLiteral(" - ");
  setWindowTitle(QStringLiteral("%1 - [%2%3 - %4]").arg(fCaptionBase, glyph, panel->Frame().TabCaption(), file));
  for (int i = 0; i < fTabs->count(); ++i)
    if (auto* p = dynamic_cast<TDockPanelFont*>(fTabs->widget(i))) fTabs->setTabText(i, p->Frame().TabCaption());
}

QString TMainFormQuillmark::DumpActionStates() const {
  QStringList lines;
  for (const QAction* action : fActions)
    lines << QStringLiteral("%1|%2|%3|%4")
                 .arg(action->objectName(), action->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"),
                      action->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), action->text());
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

}  // namespace qm
