// The designer's commands on the working copy as a whole: import, export,
// clearing, the code editor for the set or one lookup, feature generation
// and the automatic kerning wizard.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "designer/autokernexfrm.h"
#include "designer/classmanagerfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/featuresettingsfrm.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/opticalkerningrun.h"
#include "designer/opticalkerningthread.h"
#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/otlf.featurebuilder.run.h"
#include "fontmanager/truetypefontmanager.dialogsteps.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.dialogs.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/autometrics.engine.h"

namespace qm {

namespace {

const QString kImportFilter = QStringLiteral(
    "All script files (*.fea *.otlfd *.ot *.vtp);;AFDKO Feature file (*.fea);;"
    "OpenType Layout Feature Definition (*.otlfd);;OTComp script (*.ot);;VOLT Project file (*.vtp);;All files (*)");
const QString kFeaFilter = QStringLiteral("AFDKO Feature file (*.fea)");
const QString kVtpFilter = QStringLiteral("VOLT Project file (*.vtp)");
const QString kKernLookupName = QStringLiteral("latn_kern");

// The help pages of the lookup kinds and of the feature parameters.
constexpr int kSingleAdjustmentHelpContext = 339;
constexpr int kPairAdjustmentHelpContext = 340;
constexpr int kMarkAttachmentHelpContext = 341;
constexpr int kContextualLookupHelpContext = 342;
constexpr int kCursiveAttachmentHelpContext = 352;
constexpr int kFeatureParametersHelpContext = 353;

// The brackets of a change that may replace lookups: End closes them (and
// lets the view update's errors out); on an error before, the destructor.
class TLookupChangeScope {
 public:
  explicit TLookupChangeScope(TOpenTypeDesignerForm& aForm) : fForm(aForm) { fForm.BeginLookupChange(); }
  ~TLookupChangeScope() {
    if (!fOpen) return;
    try {
      fForm.EndLookupChange();
    } catch (...) {  // a destructor lets nothing out; the first error is on its way
    }
  }
  void End() {
    fOpen = false;
    fForm.EndLookupChange();
  }
  TLookupChangeScope(const TLookupChangeScope&) = delete;
  TLookupChangeScope& operator=(const TLookupChangeScope&) = delete;

 private:
  TOpenTypeDesignerForm& fForm;
  bool fOpen = true;
};

// The words of aText holding a character ASCII cannot hold, in order, each once.
QStringList NonAsciiWords(const QString& aText, int aMax) {
  QStringList words;
  int i = 0;
  const int n = aText.size();
  while (i < n && words.size() < aMax) {
    if (aText[i].unicode() < 0x80) {
      ++i;
      continue;
    }
    // A quoted VOLT name, or else the run of characters up to a blank or a quote.
    int begin = i, end = i;
    while (begin > 0 && !aText[begin - 1].isSpace() && aText[begin - 1] != u'"') --begin;
    while (end < n && !aText[end].isSpace() && aText[end] != u'"') ++end;
    const QString word = aText.mid(begin, end - begin);
    if (!words.contains(word)) words << word;
    i = end;
  }
  return words;
}

}  // namespace

// ---- help

int DesignerHelpContext(int aControlContext, int aLookupKind, bool aFeatureParamsPage) {
  if (aFeatureParamsPage) return kFeatureParametersHelpContext;
  switch (aLookupKind) {
    case 1: return kSingleAdjustmentHelpContext;
    case 2: return kPairAdjustmentHelpContext;
    case 3:
    case 4:
    case 6: return kMarkAttachmentHelpContext;
    case 5:
    case 8:
    case 15:
    case 16:
    case 17: return kContextualLookupHelpContext;
    case 7: return kCursiveAttachmentHelpContext;
    default: return aControlContext;
  }
}

int TOpenTypeDesignerForm::CurrentHelpContext() const {
  const int page = pcMain->currentIndex();
  const bool parameters = page == dmpFPSZ || page == dmpFPSS || page == dmpFPCV;
  return DesignerHelpContext(HelpContext, fActiveLookup ? fActiveLookup->GetInternalLookupType() : 0, parameters);
}

// ---- import

void TOpenTypeDesignerForm::ImportScript() {
  if (!fFeatureSet->IsEmpty() &&
      LocalizedMessageDlg(QStringLiteral("This will overwrite all your existing scripts, languages, features, lookups, "
                                         "anchors, and classes. Do you want to continue? "),
                          TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                          0) != TModalResult::mrYes)
    return;
  const QString folder = AppSettings().OpenDialogInitialDirOpenTypeScripts;
  const QString fileName = ChooseImportFile
                               ? ChooseImportFile(folder)
                               : QFileDialog::getOpenFileName(this, QStringLiteral("Import Script"), folder, kImportFilter);
  if (fileName.isEmpty()) return;
  const QFileInfo info(fileName);
  AppSettings().OpenDialogInitialDirOpenTypeScripts = info.absolutePath();
  OpenScriptInCodeEditor(fileName);
  fExportFileName = info.fileName();
}

void TOpenTypeDesignerForm::OpenScriptInCodeEditor(const QString& aFileName) {
  EditWholeSetInCodeEditor(aFileName, true);
}

// A script file replaces the whole set; the set's own text is merged back, so
// anchors the text does not carry stay. The compile reaches the font at once,
// with the document changes it makes, as one undo step; the copy then holds
// nothing the font lacks.
void TOpenTypeDesignerForm::EditWholeSetInCodeEditor(const QString& aFileName, bool aReplace) {
  TCodeEditorForm form(this, fFontManager, fFeatureSet);
  if (!aFileName.isEmpty()) form.SetFilename(aFileName);
  form.Initialize();
  const bool accepted = RunCodeEditor ? RunCodeEditor(form) : form.exec() == QDialog::Accepted;
  if (!accepted || !form.FeatureSetOutput()) return;
  form.Finalize();
  TFeatureCodeEdit edit = form.TakeFeatureCodeEdit();
  TLookupChangeScope change(*this);
  // The editors and the tree hold the copy's lookups: they let go first.
  LookupChanged(this, nullptr);
  TDialogStepCommands(*fFontManager).ApplyFeatureCodeEdit(edit, *fFeatureSet, aReplace);
  RebuildTree(false, aReplace);
  TakeCopyAsApplied();
  LookupChanged(this, nullptr);
  change.End();
}

void TOpenTypeDesignerForm::OpenDroppedFile(const QString& aFileName) {
  FileToBeOpened = aFileName;
  tmrOpenFiles->start();
}

void TOpenTypeDesignerForm::OpenFilesTimer() {
  tmrOpenFiles->stop();
  const QString fileName = FileToBeOpened;
  FileToBeOpened.clear();
  if (!fileName.isEmpty()) OpenScriptInCodeEditor(fileName);
}

void TOpenTypeDesignerForm::dragEnterEvent(QDragEnterEvent* aEvent) {
  if (aEvent->mimeData()->hasUrls()) aEvent->acceptProposedAction();
}

void TOpenTypeDesignerForm::dropEvent(QDropEvent* aEvent) {
  const QList<QUrl> urls = aEvent->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  aEvent->acceptProposedAction();
  // Opened once the drop is over: the code editor is modal.
  OpenDroppedFile(urls.first().toLocalFile());
}

// ---- export

void TOpenTypeDesignerForm::ExportScript() {
  const QString folder = AppSettings().OpenDialogInitialDirOpenTypeScripts;
  const QString proposed = fExportFileName.isEmpty() ? folder : folder + u'/' + fExportFileName;
  QString fileName;
  if (ChooseExportFile) {
    fileName = ChooseExportFile(proposed);
  } else {
    QString filter;
    fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Export Script"), proposed,
                                            kFeaFilter + QStringLiteral(";;") + kVtpFilter, &filter);
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
      fileName += filter == kVtpFilter ? QStringLiteral(".vtp") : QStringLiteral(".fea");
  }
  if (fileName.isEmpty()) return;
  if (!ExportScriptToFile(fileName)) return;
  const QFileInfo info(fileName);
  AppSettings().OpenDialogInitialDirOpenTypeScripts = info.absolutePath();
  fExportFileName = info.fileName();
}

bool TOpenTypeDesignerForm::ExportScriptToFile(const QString& aFileName) {
  const bool volt = QFileInfo(aFileName).suffix().toUpper() == QLatin1String("VTP");
  const QString text = TOpenTypeDecompiler::DecompileFeatureSet(
      volt ? TOpenTypeCompilerType::dcVOLT : TOpenTypeCompilerType::dcFEA, fFeatureSet,
      fFontContainer->GetDisplayName(), fFontContainer->GlobalMetrics().fNameCopyright.DefaultName(),
      &fFontManager->UI());
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const QString joined = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  QByteArray bytes;
  if (volt) {
    // A VOLT project is ASCII: a name that would come out as "?" is refused.
    const QStringList words = NonAsciiWords(joined, 5);
    if (!words.isEmpty()) {
      LocalizedMessageDlg(QStringLiteral("The VOLT project was not written: a VOLT project holds ASCII names only, "
                                         "and these names have other characters:\n%1")
                              .arg(words.join(u'\n')),
                          TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
      return false;
    }
    bytes = joined.toLatin1();
  } else {
    // UTF-8 without a byte-order mark: feaLib stops at one.
    bytes = joined.toUtf8();
  }
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    LocalizedMessageDlg(QStringLiteral("Cannot write \"%1\": %2").arg(aFileName, file.errorString()),
                        TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
    return false;
  }
  return true;
}

// ---- clearing

void TOpenTypeDesignerForm::ClearFeatureSet() {
  const TModalResult answer = LocalizedMessageDlg(
      QStringLiteral("This will clear all your OpenType layout features. Do you also want to remove all anchor data?"),
      TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), 0);
  if (answer != TModalResult::mrYes && answer != TModalResult::mrNo) return;
  TLookupChangeScope change(*this);
  LookupChanged(this, nullptr);
  fFeatureSet->Clear(answer == TModalResult::mrYes);
  RebuildTree(false, true);
  LookupChanged(this, nullptr);
  change.End();
}

// ---- the code editor

void TOpenTypeDesignerForm::OpenCodeEditor() { EditWholeSetInCodeEditor(QString(), false); }

void TOpenTypeDesignerForm::OpenLookupInCodeEditor(TAbstractFeatureSetLookup* aLookup, bool aSelectResult) {
  if (!CodeEditorCanEditLookup(aLookup)) return;
  TCodeEditorForm form(this, fFontManager, fFeatureSet);
  form.SetActiveLookup(aLookup);
  form.Initialize();
  const bool accepted = RunCodeEditor ? RunCodeEditor(form) : form.exec() == QDialog::Accepted;
  if (!accepted || !form.LookupOutput()) return;
  // Ours from here on, however the editor was closed.
  TAbstractFeatureSetLookup* output = form.TakeLookupOutput();
  form.Finalize();
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  TLookupChangeScope change(*this);
  // The editors hold subtables the replacement may take with it: they let go
  // first and take the shown lookup up again after.
  TAbstractFeatureSetLookup* shown = fActiveLookup;
  LookupChanged(this, nullptr);
  fFeatureSet->ReplaceLookup(aLookup, output, true, true);
  tree.ReplaceLookup(aLookup, output);
  fFeatureSet->DeleteLookup(aLookup);
  RebuildTree(true, false);
  if (aSelectResult) {
    tree.SetActiveLookupInLookupsCategory(output);
    LookupChanged(this, output);
  } else if (shown == aLookup) {
    LookupChanged(this, output);
  } else if (shown && fFeatureSet->Lookups().IndexOf(shown) >= 0) {
    LookupChanged(this, shown);
  }
  change.End();
}

// ---- generation

void TOpenTypeDesignerForm::GenerateAndUpdateFeatures() {
  TFeatureSettingsForm form(this);
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  const TFeatureGenerationOptions options = form.Options();
  TLookupChangeScope change(*this);
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  tree.StoreState();
  // The run may replace the shown lookup.
  LookupChanged(this, nullptr);
  GenerateFeatures(fFontContainer, fFeatureSet, options);
  // Scripts, languages and features outlive the run: they keep their nodes'
  // expanded state (the states name the items, read from the old nodes only).
  RebuildTree(true, true);
  tree.RestoreState();
  change.End();
}

// ---- classes

void TOpenTypeDesignerForm::ShowClassManager(TGlyphClass* aClass) {
  TClassManagerForm form(*fFontManager, *fFeatureSet);
  form.SetActiveGroup(aClass);
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  TVirtualKerningFeatureTree& tree = FeaturesFrame1->Tree();
  tree.StoreState();
  TLookupChangeScope change(*this);
  // The classes come back with the whole set: no editor may keep a lookup of the old one.
  LookupChanged(this, nullptr);
  form.Finalize();
  RebuildTree(false, false);
  tree.RestoreState();
  change.End();
}

// ---- automatic kerning

void TOpenTypeDesignerForm::ShowKernWizard() {
  if (fFontContainer->IsSymbol()) {
    LocalizedMessageDlg(QStringLiteral("This feature works with Unicode fonts only."), TMsgDlgType::mtError,
                        Buttons({TMsgDlgBtn::mbOK}), 0);
    return;
  }
  TAutoKernExForm form(this, *fFontManager);
  form.PerformOnExistingLookup = false;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  RunOpticalKerning(form.Settings());
}

bool TOpenTypeDesignerForm::RunOpticalKerning(const TOpticalKerningSettings& aOptions) {
  TOpticalMetrics engine(*fFontContainer, fFontContainer->FontMasters().DefaultMaster());
  aOptions.ApplyTo(engine);
  std::unique_ptr<TAbstractFeatureSetLookup> lookup(fFeatureSet->CreateLookup(lookuptype::PairAdjustment));
  lookup->SetName(kKernLookupName);
  lookup->AddSubTable();
  TOpticalKerningThread thread;
  thread.PerformOnExistingLookup = false;
  thread.Lookup = static_cast<TGPOSPairLookup*>(lookup.get());
  thread.OpticalMetrics = &engine;
  if (!qm::RunOpticalKerning(this, fFontManager->UI(), thread).IsSuccess()) return false;
  TAbstractFeatureSetLookup* added = lookup.get();
  {
    TLookupChangeScope change(*this);
    LookupChanged(this, nullptr);
    // The newest run takes the place of an older one.
    if (fFeatureSet->Lookups().FindByName(kKernLookupName)) fFeatureSet->DeleteLookup(kKernLookupName);
    fFeatureSet->Lookups().Add(lookup.release());
    fFeatureSet->AddLookupToFeature(ScriptTag("latn"), FeatureTag("kern"), added, false);
    fFeatureSet->UpdateReferenceCounters();
    RebuildTree(true, true);
    LookupChanged(this, nullptr);
    change.End();
  }
  BeginUpdate();
  try {
    if (TOpenTypeFeature* feature = fFeatureSet->FindFeature(ScriptTag("latn"), DefaultLanguageTag, FeatureTag("kern")))
      FeaturesFrame1->Tree().SetActiveLookup(ScriptTag("latn"), DefaultLanguageTag, feature, added);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
  return true;
}

}  // namespace qm
