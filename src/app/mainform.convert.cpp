// The main window's commands that convert the active font or its glyph names,
// derive a glyph's name or code point in the glyph-properties panel, set the
// anchors with their report, sort the glyphs and flip a few view and snap
// settings.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include "app/mainform.h"
#include "actions/fontactions.setanchors.h"
#include <QLineEdit>
#include <QToolButton>
#include "panels/glyphpropertiesframe.h"
#include "app/mainform.preview.h"
#include "app/optionsfrm.h"
#include "document/globaldatamodulenon.h"
#include "app/uiservice.widgets.h"
#include <QAction>
#include <QMenu>
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.text.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.sorting.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "glyphedit/frames.glyph.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/anchors/anchorplanner.h"
#include "glyphtools/anchors/placementrules.h"
#include "outline/outlineissues.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The glyph the glyph-properties panel shows: the glyph window's, else the
// overview's single or first selected glyph.
TGlyphContainer* PanelGlyph(QTabWidget& aTabs, TFrameFont& aFrame) {
  // The cast gives null for a font window's tab and for an empty tab strip, and a glyph window may
  // hold no glyph. In these cases the overview decides, so a caller must still expect null.
  if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(aTabs.currentWidget()))
    if (TGlyphContainer* g = glyph->GlyphContainer()) return g;
  return aFrame.BestSelectedGlyph();
}

// Whatever the write throws passes through to the caller. Both callers catch std::exception, one
// to log it and one to put it into its message.
void SaveText(const QString& aPath, const QByteArray& aBytes) {
  SaveFileSafely(aPath, [&aBytes](TStream& aStream) { aStream.WriteBuffer(aBytes.constData(), aBytes.size()); });
}

}  // namespace

// Shares its switch with RunSetAnchors: without the developer menu, or with the report item
// unticked, no file is written. Failures end as warnings in the log, because the caller gets no
// result to test.
void TMainFormQuillmark::SaveDetectionReport(const QString& aPrefix, const QStringList& aReport) {
  const QAction* reportItem = fDevMenu ? fDevMenu->findChild<QAction*>(QStringLiteral("miDevToolsSetAnchorsReport")) : nullptr;
  if (!reportItem || !reportItem->isChecked()) return;
  const QString folder = platform::StateHome();
  if (!platform::EnsurePrivateFolder(folder)) {
    qWarning("detection report: the folder %s cannot be made private", qPrintable(folder));
    return;
  }
  // Fixed-width fields from year down to second make the files of one prefix sort by time, and
  // underscores stand where colons would not be allowed in a Windows file name.
  const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH_mm_ss"));
  try {
    // The join puts line breaks between the lines but none after the last, so one is added. An
    // empty report still gives a file holding a single line break.
    SaveText(QDir(folder).filePath(aPrefix + time + QStringLiteral(".txt")), aReport.join(QLatin1Char('\n')).toUtf8() + '\n');
  } catch (const std::exception& e) {
    qWarning("detection report: %s", e.what());
  }
}

// ---- the glyph-properties panel's buttons

void TMainFormQuillmark::FramePropertiesGenerateCodePoint(const QString& aName, QString& aCodePoints) {
  // aCodePoints is both input and result: every early return but the .notdef one leaves it as it
  // came, so the button handler can write it back to the field without asking whether anything was
  // found.
  TFrameFont* frame = ActiveFrame();
  if (!frame) return;
  TTrueTypeFontManager& manager = *frame->FontManager();
  // Symbol fonts keep their code points.
  if (manager.FontContainer().IsSymbol()) return;
  // Opened before the glyph is looked up, because the bracket first brings a value still being
  // typed into a panel into the font.
  TBusyBracket busy(*this);
  TGlyphContainer* glyph = PanelGlyph(*fTabs, *frame);
  if (!glyph) return;
  // Both tests are needed: a glyph named .notdef at another index goes through the normal lookup.
  // Here the text is emptied but no command runs, so this adds no change to the font.
  if (glyph->GlyphIndex() == 0 && aName == QLatin1String(".notdef")) {
    aCodePoints.clear();
    return;
  }
  // A negative result means that the name stands for no code point; 0 is a valid answer and goes
  // on.
  const int32_t codepoint = CodepointFromGlyphNameText(aName);
  if (codepoint < 0) return;
  // The text is formatted once and used twice, so the field and the command below get the same
  // notation.
  aCodePoints = FormatIntegerAsCodePoint(codepoint);
  // The command takes no glyph as an argument and works on the manager's selection. Without this
  // line it could change a glyph other than the one the panel shows.
  manager.SetSelectedGlyph(glyph);
  TGlyphListCommands(manager).ActionGlyphCodepointsChange(aCodePoints);
}

// The counterpart of FramePropertiesGenerateCodePoint, with two differences: a symbol font is
// refused with a message instead of silently, and the new name goes straight into the font instead
// of back to the caller.
void TMainFormQuillmark::FramePropertiesGenerateName(const QString& aName, const QString& aCodePoints) {
  TFrameFont* frame = ActiveFrame();
  if (!frame) return;
  TTrueTypeFontManager& manager = *frame->FontManager();
  TFontContainer& font = manager.FontContainer();
  if (font.IsSymbol()) {
    LocalizedMessageDlg(QStringLiteral("Generate glyph name does not work with Symbol fonts"), TMsgDlgType::mtError,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
    return;
  }
  TGlyphContainer* glyph = PanelGlyph(*fTabs, *frame);
  if (!glyph) return;
  QString name = aName;
  {
    // The bracket spans the derivation of the name and has ended by the time the command changes
    // the glyph.
    TBusyBracket busy(*this);
    try {
      TCharacterSelection codepoints;
      codepoints.AssignCharactersEx(aCodePoints);
      // The first code point decides: a field with two of them is named after Items(0) and the
      // second has no say. With none, glyph 0 becomes .notdef, and another glyph gets a name the
      // font derives from its index.
      if (codepoints.Count() > 0)
        name = DefaultGlyphNameOfCodepointEx(codepoints.Items(0), aName);
      else if (glyph->GlyphIndex() != 0)
        name = font.GenerateGlyphNameUnencoded(glyph->GlyphIndex(), aName);
      else
        name = QStringLiteral(".notdef");
    } catch (const Exception&) {
      // Code points that do not read keep the name.
      name = aName;
    }
  }
  // As above, the command acts on the selected glyph. It also runs when the code points could not
  // be read, and then it gets aName, the text of the name field.
  manager.SetSelectedGlyph(glyph);
  TGlyphListCommands(manager).ActionGlyphPropertyChange(TGlyphProperty::gpName, name);
}

// ---- anchors

void TMainFormQuillmark::RunSetAnchors(bool aRecalculate) {
  // Cleared before the first return, so a path from an earlier run cannot be taken for this one's.
  // It stays empty unless the report item is ticked.
  fLastSetAnchorsReport.clear();
  TFrameFont* frame = ActiveFrame();
  if (!frame) {
    fUI->ShowMessage(QStringLiteral("Set Anchors: no active font."), TMsgDlgType::mtInformation);
    return;
  }
  TTrueTypeFontManager& manager = *frame->FontManager();
  IUIService& ui = manager.UI();
  // LastError has two uses in this method: here it is the reason why loading failed, further down,
  // after a successful load, it holds the warnings.
  if (!TSAAnchorDataStore::Loaded()) {
    ui.ShowMessage(QStringLiteral("Set Anchors: the anchor data could not be loaded.\n") + TSAAnchorDataStore::LastError(),
                   TMsgDlgType::mtError);
    return;
  }
  // A glyph window's glyph at the layer it shows; the overview's glyphs at
  // the font's location.
  const TActiveWindow w = ActiveWindow();
  // Must come before the layer is read from the manager: the sync passes on what the active window
  // shows, and both the layer test and SetAnchors rely on it.
  if (w.Glyph != nullptr)
    w.Glyph->SyncNeeded();
  else if (w.Font != nullptr)
    w.Font->Selection().SyncNeeded();
  const TBaseLayer* shown = manager.SelectedLayerInstance().Layer();
  // Tested before the run, since RunOrSayWhy could only say that there was nothing to set, which
  // would hide the real reason.
  if (!TActionFontSetAnchors::HasLayerToWrite(shown, AppSettings().EditAcrossLayers)) {
    ShowCommandStatus(QStringLiteral("Set Anchors: Edit Across Layers is off, so anchors go to the master shown, and "
                                     "this location is no master's. Show a master, or turn Edit Across Layers on."));
    return;
  }
  const QString mode = aRecalculate ? QStringLiteral("Recalculate Anchors (reset the listed anchors; anything else untouched)")
                                    : QStringLiteral("Set Anchors (added missing; existing anchors untouched)");
  // Taken once, so the report's heading and the names of the .txt and .tsv files carry the same
  // time and can be matched.
  const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH_mm_ss"));
  QStringList report, trace;
  {
    TBusyBracket busy(*this);
    // The sentence is shown only if the run left the undo count, the newest undo group and the
    // status text as they were. A run that sets an anchor as an undo step, or puts up its own
    // status text, therefore suppresses it.
    RunOrSayWhy(
        [&] {
          TAnchorCommands(manager).SetAnchors(aRecalculate ? TSAPlanMode::pmRecalculate : TSAPlanMode::pmAddMissing,
                                              &report, &trace);
        },
        aRecalculate ? QStringLiteral("Recalculate Anchors: nothing changed; the anchors are where the anchor data "
                                      "puts them.")
                     : QStringLiteral("Set Anchors: nothing to set; the selected glyphs have every anchor the anchor "
                                      "data gives them."));
  }
  const QString dataFile = TSAAnchorDataStore::FileName();
  const QFileInfo dataInfo(dataFile);
  QStringList header;
  header << QStringLiteral("Set Anchors report -- ") + time << QStringLiteral("mode      ") + mode
         << QStringLiteral("data      ") + dataFile;
  // This looks at the disk now, not at the moment of loading. Date and size let a reader notice a
  // data file replaced since then.
  if (dataInfo.exists())
    header << QStringLiteral("          written %1, %2 bytes")
                  .arg(dataInfo.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                  .arg(dataInfo.size());
  else
    header << QStringLiteral("          THAT FILE DOES NOT EXIST");
  const TSAAnchorData* data = TSAAnchorDataStore::Data();
  const TSAPlacementRules* rules = TSAAnchorDataStore::Rules();
  // Null data or rules are reported as zeros, so the heading keeps its shape.
  header << QStringLiteral("          version %1, %2 records, %3 placement rules, snapThreshold %4")
                .arg(data ? data->Version() : 0)
                .arg(data ? data->RecordCount() : 0)
                .arg(rules ? rules->RuleCount() : 0)
                .arg(rules ? rules->SnapThreshold() : 0);
  const QString warnings = TSAAnchorDataStore::LastError();
  // The empty string at the end becomes the blank line between the heading and the report's own
  // lines.
  header << (warnings.isEmpty() ? QStringLiteral("warnings  none") : QStringLiteral("warnings  ") + warnings) << QString();
  report = header + report;
  const QAction* reportItem = fDevMenu ? fDevMenu->findChild<QAction*>(QStringLiteral("miDevToolsSetAnchorsReport")) : nullptr;
  // The anchors are already set at this point. With the item unticked the user sees no message
  // box, just the status text if nothing changed.
  if (!reportItem || !reportItem->isChecked()) return;
  // The per-user state folder: private to the user, unlike the shared temporary folder.
  const QString folder = platform::StateHome();
  QString failure;
  // An empty failure text means that all went well so far, so setting it here also skips both
  // writes below.
  if (!platform::EnsurePrivateFolder(folder)) failure = QStringLiteral("the folder %1 cannot be made private").arg(folder);
  const QString reportPath = QDir(folder).filePath(QStringLiteral("Quillmark-SetAnchors-") + time + QStringLiteral(".txt"));
  const QString tracePath = QDir(folder).filePath(QStringLiteral("Quillmark-SetAnchors-") + time + QStringLiteral(".tsv"));
  if (failure.isEmpty()) {
    // One block for both files: if the report cannot be written the trace is not tried, and the
    // message names that first reason.
    try {
      SaveText(reportPath, report.join(QLatin1Char('\n')).toUtf8() + '\n');
      SaveText(tracePath, trace.join(QLatin1Char('\n')).toUtf8() + '\n');
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  // A path here tells that a report was asked for; whether it was written is told in the message
  // through the failure text.
  fLastSetAnchorsReport = reportPath;
  ui.ShowMessage(mode + QStringLiteral(" complete.\nData: ") + dataFile + QStringLiteral("\nReport: ") + reportPath +
                     QStringLiteral("\nTrace: ") + tracePath +
                     (failure.isEmpty() ? QString() : QStringLiteral(" (could not save: ") + failure + QLatin1Char(')')) +
                     QStringLiteral("\nUndo (Ctrl+Z) reverts all anchors in one step."),
                 TMsgDlgType::mtInformation);
}

// ---- the commands

void TMainFormQuillmark::WireGlyphPropertyButtons() {
  // The glyph-properties panel's two buttons.
  TGlyphPropertiesFrame& properties = GlyphPropertiesFrame1();
  // The method edits the text in place, so it works on a local copy, which then goes back to the
  // field.
  connect(properties.btnGenerateCodePoint, &QToolButton::clicked, this, [this, &properties] {
    QString codepoints = properties.edCodePoints->text();
    FramePropertiesGenerateCodePoint(properties.edName->text(), codepoints);
    properties.edCodePoints->setText(codepoints);
  });
  connect(properties.btnGenerateName, &QToolButton::clicked, this, [this, &properties] {
    FramePropertiesGenerateName(properties.edName->text(), properties.edCodePoints->text());
  });
}


// Must run after CreateActions: the actions made checkable below are looked up by name, and Action
// answers null for a name not yet added. InstallHandler throws on a name that already has a
// handler, so none of these may also be in InstallMainCommands.
void TMainFormQuillmark::InstallConvertCommands() {
  // The font is looked up at each run, not when the handler is installed, so a command follows the
  // active window and does nothing without an available font. What aRun throws ends in the catch
  // of AddAction.
  auto on = [this](const char* aName, std::function<void(TFrameFont&, TTrueTypeFontManager&)> aRun) {
    InstallHandler(QString::fromLatin1(aName), [this, aRun] {
      if (TFrameFont* frame = ActiveFrame(); frame && frame->Available()) aRun(*frame, *frame->FontManager());
    });
  };
  on("acToolsConvertFontToUnicode", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    TFontCommands(aManager).ConvertToUnicode();
    // With mcMenu alone UpdateMenuAndToolWindows has nothing left after taking mcMenu away, so it
    // skips the panels and refreshes the tab strip, the command states and the preview.
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsConvertFontToSymbol", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    if (LocalizedMessageDlg(
            QStringLiteral("The symbol font format is legacy, and only the first 224 characters will be accessible, so "
                           "better avoid it. Besides you can add icons, symbols, and emoji to Unicode fonts. Do you "
                           "want to continue anyway?"),
            TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), 0) == TModalResult::mrNo)
      return;
    TFontCommands(aManager).ConvertToSymbol();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsGlyphNamesClear", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    // False means that no name was changed; the status text then shows for 8000 ms, so the command
    // does not seem dead.
    if (!TGlyphListCommands(aManager).ClearGlyphNames())
      ShowCommandStatus(QStringLiteral("Clear Glyph Names: no glyph has a name to clear."));
  });
  on("acToolsGlyphNamesGenerate", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    if (!TGlyphListCommands(aManager).GenerateGlyphNames())
      ShowCommandStatus(QStringLiteral("Generate Glyph Names: every glyph has the name it would get already."));
  });
  on("acToolsGlyphNamesEdit", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    if (aManager.ShowGlyphNames(true)) UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsTags", [this](TFrameFont& aFrame, TTrueTypeFontManager& aManager) {
    if (!aManager.ShowTagsForm()) return;
    aFrame.UpdateTheOverview();
    // This also repaints the tab strip, where a glyph window's tab shows its glyph's tag colour.
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsAutoMetrics", [this](TFrameFont& aFrame, TTrueTypeFontManager& aManager) {
    bool changed = false;
    {
      // The inner block ends the busy state before the refresh below; the result is declared
      // outside it to outlive it.
      TBusyBracket busy(*this);
      changed = aManager.ShowAutoMetrics();
    }
    if (!changed) return;
    aFrame.UpdateTheOverview();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsGlyphTransformer", [this](TFrameFont& aFrame, TTrueTypeFontManager& aManager) {
    // A glyph window's glyph at the layer it shows; else the overview's selection.
    const TActiveWindow w = ActiveWindow();
    if (w.Glyph != nullptr) {
      w.Glyph->SyncNeeded();
      TTransformerCommands(aManager).Transform();
    } else {
      aFrame.Selection().Transform();
    }
    // Neither branch reports whether something changed, so the refresh runs in both cases.
    aFrame.UpdateTheOverview();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acToolsGlyphNamesSearchReplace", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    if (aManager.ShowGlyphNames(false)) UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  // RunSetAnchors finds the font itself, so the parameters go unused. Through these two commands
  // its message about no active font does not appear, since the wrapper has already returned.
  on("acGlyphSetAnchors", [this](TFrameFont&, TTrueTypeFontManager&) { RunSetAnchors(false); });
  on("acGlyphRecalculateAnchors", [this](TFrameFont&, TTrueTypeFontManager&) { RunSetAnchors(true); });
  const std::pair<const char*, TGlyphSortBy> sorts[] = {{"acToolsSortRecommended", TGlyphSortBy::gsbRecommended},
                                                        {"acToolsSortUnicode", TGlyphSortBy::gsbCodepoint},
                                                        {"acToolsSortName", TGlyphSortBy::gsbName},
                                                        {"acToolsSortGlyphType", TGlyphSortBy::gsbGlyphType},
                                                        {"acToolsSortAlpha", TGlyphSortBy::gsbAlphanumeric}};
  // The sort order is copied into the handler, because the table is a local that is gone once this
  // method returns.
  for (const auto& [name, by] : sorts)
    on(name, [this, by = by](TFrameFont&, TTrueTypeFontManager& aManager) {
      if (!TGlyphSortCommands(aManager).SortGlyphs(by))
        ShowCommandStatus(QStringLiteral("Sort Glyphs: the glyphs are in that order already."));
    });
  on("acToolsSortFromFile",
     [](TFrameFont&, TTrueTypeFontManager& aManager) { TGlyphSortCommands(aManager).SortGlyphsFromFile(); });
  on("acToolsAutoUpdateMetrics", [this](TFrameFont&, TTrueTypeFontManager& aManager) {
    TFontCommands(aManager).ToggleAutoUpdateLinkedMetrics();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  // The active project's own snap flags; another open font keeps its own.
  on("acBackgroundSnapTo", [this](TFrameFont& aFrame, TTrueTypeFontManager& aManager) {
    aManager.Project().SetBackgroundSnapTo(!aManager.Project().BackgroundSnapTo());
    aFrame.RepaintGlyphWindows();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  on("acViewPointsSnapTo", [this](TFrameFont& aFrame, TTrueTypeFontManager& aManager) {
    aManager.Project().SetElementsSnapTo(!aManager.Project().ElementsSnapTo());
    aFrame.RepaintGlyphWindows();
    UpdateMenuAndToolWindows({TModelChange::mcMenu});
  });
  // Qt flips a checkable action's mark itself before the handler runs; what counts is the stored
  // setting that the handler flips.
  for (const char* name : {"acBackgroundSnapTo", "acViewPointsSnapTo", "acViewRulers", "acViewScrollbars",
                           "acToolsAutoUpdateMetrics"})
    Action(QString::fromLatin1(name))->setCheckable(true);
  // Program-wide settings: every glyph window.
  auto flip = [this](bool TAppSettings::*aSetting) {
    // aSetting is captured by value, as the returned function outlives the call of flip. One body
    // thus serves any bool member of the settings.
    return [this, aSetting] {
      AppSettings().*aSetting = !(AppSettings().*aSetting);
      for (TDockPanelFont* panel : fFontPanels) panel->Frame().RepaintGlyphWindows();
      UpdateMenuAndToolWindows({TModelChange::mcMenu});
    };
  };
  // Installed directly and not through the wrapper above, so rulers and scroll bars can be
  // switched with no font open.
  InstallHandler(QStringLiteral("acViewRulers"), flip(&TAppSettings::ShowRulers));
  InstallHandler(QStringLiteral("acViewScrollbars"), flip(&TAppSettings::ShowScrollbars));
  // After OK every window shows the new settings; the preview gets the edited texts.
  InstallHandler(QStringLiteral("acToolsOptions"), [this] {
    if (!ExecuteOptionsForm(this)) return;
    AppSettings().SaveToFile();
    // New validation limits: every font checks its glyphs again.
    CopyOutlineIssueSettingsFromApplication();
    // The new limits are copied before the issues are cleared, so a glyph checked again afterwards
    // is measured by them. A panel without a manager is passed over.
    for (TDockPanelFont* panel : fFontPanels)
      if (TTrueTypeFontManager* manager = panel->Frame().FontManager())
        manager->FontContainer().ClearValidationIssues();
    if (dmGlobalNon) {
      // A failure here is only logged, so the windows below still take over the new settings.
      try {
        dmGlobalNon->SaveSettings();
      } catch (const std::exception& e) {
        qInfo("SavePreviewText raised an exception: %s", e.what());
      }
    }
    if (fPreview) fPreview->ReloadPreviewTexts();
    // A second pass, after all fonts have dropped their old issues and the preview has its texts.
    for (TDockPanelFont* panel : fFontPanels) {
      panel->Frame().UpdateTheOverview();
      panel->Frame().RepaintGlyphWindows();
    }
    // Unlike the mcMenu refreshes above, mcAny brings the panels up to date too.
    UpdateMenuAndToolWindows({TModelChange::mcAny});
  });
}

}  // namespace qm
