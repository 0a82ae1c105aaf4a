// What the panel shows follows the tracker's document: the active font, the fills of every page and the
// name fields and export options they share.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/quillmarkproject.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/namedatatypes.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "panels/axislocation.h"
#include "panels/frames.fontproperties.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/advanced.combobox.h"

namespace qm {

// ---- the document through the tracker

TTrueTypeFontManager* TFontPropertiesFrame::FontManager() {
  return fActiveFormInfo != nullptr ? fActiveFormInfo->FontManager() : nullptr;
}

// Null without an active form or a manager, so callers test only this pointer. The container
// belongs to the manager; methods here fetch it again instead of keeping it.
TFontContainer* TFontPropertiesFrame::GetFontContainer() {
  TTrueTypeFontManager* manager = FontManager();
  return manager != nullptr ? &manager->FontContainer() : nullptr;
}

TQuillmarkProject* TFontPropertiesFrame::GetProject() {
  TTrueTypeFontManager* manager = FontManager();
  return manager != nullptr ? &manager->Project() : nullptr;
}

// Sets the panel's own state first, inside one update bracket, and calls UpdateAll after closing
// it, since that method opens a bracket of its own. Clearing the axis menu before filling it keeps
// a second call from doubling the items.
void TFontPropertiesFrame::Initialize() {
  BeginUpdateUI();
  pcFontProperties->setCurrentIndex(0);
  for (QScrollArea* page : {sbFont, sbAxes, sbMasters, sbInstances}) page->verticalScrollBar()->setValue(0);
  FillVendorIds(*cbFontVendorID);
  cbFontVendorID->setCurrentIndex(-1);
  mnuAxisAddUnofficial->clear();
  for (size_t i = 0; i < AxisRegistry.size(); ++i) {
    const TAxisRecord& axis = AxisRegistry[i];
    if (axis.Official) continue;
    const QString tag = TagToString(axis.Tag);
    QAction* item = mnuAxisAddUnofficial->addAction(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(axis.Name), tag));
    item->setData(int(i));
    // The index is captured by value because the loop variable is gone when the user picks the
    // item; the tag is looked up in the registry at that moment.
    connect(item, &QAction::triggered, this, [this, i] {
      RunAxisCommand([i](TFontCommands& c) { c.ActionFontAxesAdd(AxisRegistry[i].Tag); });
    });
  }
  fDisplayAsHex = AppSettings().PanoseValueHexadecimal;
  cbHex->setChecked(fDisplayAsHex);
  edInstancePanose->clear();
  edInstancePanose->setEnabled(false);
  fUnicodeRangesSort = AppSettings().UnicodeRangesSort;
  fCodePageRangesSort = AppSettings().CodePageRangesSort;
  btnUnicodeCRToggleSort->setChecked(fUnicodeRangesSort);
  btnCodePageCRToggleSort->setChecked(fCodePageRangesSort);
  EndUpdateUI();
  UpdateAll();
}

// Null is accepted: the fill then finds no font and no project, and the export options go
// unchecked and disabled.
void TFontPropertiesFrame::SetData(TActiveFormInfo* aActiveFormInfo) {
  fActiveFormInfo = aActiveFormInfo;
  UpdateAll();
}

// An equal counter means nothing to do. A new counter under the same activation only repaints the
// lists, so text being typed in a field survives. A new activation refills everything.
void TFontPropertiesFrame::RefreshData() {
  if (fActiveFormInfo == nullptr || fActiveFormInfo->Counter() == fViewCounter) return;
  if (fActiveFormInfo->ActivationSerial() == fViewActivation) {
    // The same window, a change the main window did not report as a
    // font-property change: the lists repaint, the fields stay.
    fViewCounter = fActiveFormInfo->Counter();
    RepaintTrees();
    return;
  }
  // An unavailable form leaves both remembered numbers as they were, so the next call sees the
  // difference again and retries.
  if (fActiveFormInfo->IsAvailable()) UpdateAll();
}

void TFontPropertiesFrame::RepaintTrees() {
  for (QTreeView* tree : fTrees) tree->viewport()->update();
}

// Counter and activation are remembered only after the whole fill went through; a fill that throws
// leaves the old numbers in place.
void TFontPropertiesFrame::UpdateAll() {
  ++fFillCount;
  BeginUpdateUI();
  try {
    UpdateExportOptions();
    UpdateFontPage();
    TFontContainer* font = GetFontContainer();
    if (font != nullptr) {
      ShowNameList(edElidedFallbackName, btnElidedFallbackName, font->StyleAttributes().ElidedFallbackNames);
      // Both branches set the axes, so that without a font the boxes do not go on pointing at
      // those of the previous one.
      fMastersAxisLocationBox->SetAxes(&font->VariationAxes());
      fInstancesAxisLocationBox->SetAxes(&font->VariationAxes());
    } else {
      ClearNameList(edElidedFallbackName, btnElidedFallbackName);
      fMastersAxisLocationBox->SetAxes(nullptr);
      fInstancesAxisLocationBox->SetAxes(nullptr);
    }
    UpdateMasters(2);
    UpdateInstances(2);
    UpdateAxes(2);
    UpdateAxisValues(2);
  } catch (...) {
    // The bracket must be closed on this path too: handlers such as ExportOptionClicked do nothing
    // while IsUpdatingUI holds.
    EndUpdateUI();
    throw;
  }
  EndUpdateUI();
  if (fActiveFormInfo != nullptr) {
    fViewCounter = fActiveFormInfo->Counter();
    fViewActivation = fActiveFormInfo->ActivationSerial();
  }
}

void TFontPropertiesFrame::UpdateExportOptions() {
  TQuillmarkProject* project = GetProject();
  // Each row ties a box to its settings key and to the default handed to ReadBool. Only the
  // additional metrics default to off.
  const struct {
    QCheckBox* Box;
    QString Key;
    bool Default;
  } options[] = {{cbAutoUpdateModifiedTimestamp, exportsettings::AutoModified(), true},
                 {cbAutoUpdateCharacterRanges, exportsettings::AutoCharRanges(), true},
                 {cbAutoUpdateAdditionalMetrics, exportsettings::AutoMetrics(), false},
                 {cbAutoUpdateFontFamNames, exportsettings::AutoFamilyNames(), true},
                 {cbAutoUpdateExtendedNaming, exportsettings::AutoExtendedNames(), true}};
  for (const auto& option : options) {
    option.Box->setEnabled(project != nullptr);
    // Without a project the box is unchecked whatever its default, because the first test stops
    // the read.
    option.Box->setChecked(project != nullptr && project->ExportSettings().ReadBool(exportsettings::SharedSection(),
                                                                                    option.Key, option.Default));
  }
  TFontContainer* font = GetFontContainer();
  cbIncludeVerticalMetrics->setEnabled(font != nullptr);
  cbIncludeVerticalMetrics->setChecked(font != nullptr && font->IncludesVertical());
  cbUseTypoMetrics->setEnabled(font != nullptr);
  cbUseTypoMetrics->setChecked(font != nullptr && font->GlobalMetrics().fUseTypoMetrics);
  for (QPushButton* button : {btnCalculateMetrics, btnCalculateAdditionalMetrics, btnCalculateRecommendedSizes})
    button->setEnabled(font != nullptr);
}

void TFontPropertiesFrame::ExportOptionClicked(QCheckBox* aBox, const QString& aKey) {
  TQuillmarkProject* project = GetProject();
  // Filling the boxes must not write settings back, so changes made during an update are ignored.
  if (IsUpdatingUI() || project == nullptr) return;
  project->ExportSettings().WriteBool(exportsettings::SharedSection(), aKey, aBox->isChecked());
}

void TFontPropertiesFrame::ShowNameList(QLineEdit* aEdit, QPushButton* aButton, const TSingleNameList& aList) {
  aEdit->setEnabled(true);
  aButton->setEnabled(true);
  aEdit->setText(aList.DefaultName());
  // The start of a long text shows, not its end.
  aEdit->setCursorPosition(0);
  if (aList.ContainsDefault()) {
    aEdit->setPlaceholderText(QString());
    // The button counts the names the field does not show: 3 names with the default among them
    // give "+2", a lone default gives "...".
    aButton->setText(aList.Count() > 1 ? QStringLiteral("+%1").arg(aList.Count() - 1) : QStringLiteral("..."));
  } else if (aList.Count() > 0) {
    // Qt shows a placeholder only while the field is empty. Here no name is the default one, so
    // the button counts them all: 2 names give "+2".
    aEdit->setPlaceholderText(QStringLiteral("<Localized>"));
    aButton->setText(QStringLiteral("+%1").arg(aList.Count()));
  } else {
    aEdit->setPlaceholderText(QString());
    aButton->setText(QStringLiteral("..."));
  }
}

// Resets the text, placeholder and button as well as disabling them, so nothing of the last font
// stays readable.
void TFontPropertiesFrame::ClearNameList(QLineEdit* aEdit, QPushButton* aButton) {
  aEdit->clear();
  aEdit->setPlaceholderText(QString());
  aEdit->setEnabled(false);
  aButton->setText(QStringLiteral("..."));
  aButton->setEnabled(false);
}

}  // namespace qm
