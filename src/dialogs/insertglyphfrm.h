#pragma once
// "Insert Glyphs" and "Paste Special": the options asked before the glyph
// list changes. Insert takes glyph names or definitions (with name
// completion and name ranges) or a count of empty glyphs and where they go;
// Paste Special takes the destination and the parts a glyph paste carries.
// Both keep their choices in the settings.
#include <QStringList>
#include <functional>

#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextCursor;
class QWidget;

namespace qm {

class TFontContainer;

class TFormInsertGlyphs : public TBVBaseForm {
 public:
  explicit TFormInsertGlyphs(QWidget* aOwner = nullptr);

  void Initialize();
  // Stores the page, the two targets and the ranges box; reads the result.
  void Finalize();
  // The value of the count box.
  int NumberOfGlyphs() const;
  // The completion entries, "name (code point)" in the production list's order.
  QStringList CompletionEntries() const;
  // The glyph name of completion entry aIndex; empty outside the list.
  QString CompletionName(int aIndex) const;
  // What a choice in the completion list does: the glyph name of entry
  // aIndex replaces the name being typed (nothing outside the list).
  void Complete(int aIndex);

  TInsertGlyphOperation InsertGlyphOperation = TInsertGlyphOperation::igoByName;
  TInsertGlyphTarget InsertGlyphTarget = TInsertGlyphTarget::igtLast;
  QStringList GlyphNames;
  TFontContainer* FontContainerList = nullptr;

  // The help topic of Help; OnHelp answers it (the user manual without one).
  static constexpr int HelpContext = 173;
  std::function<void(int aHelpContext)> OnHelp;

  QTabWidget* pcInsertGlyphs;
  QWidget* tsName;
  QWidget* tsNumber;
  QComboBox* cbNameInsert;
  QPushButton* btnNameInsertGlyphsNamesCheck;
  QCheckBox* cbNameRanges;
  QPlainTextEdit* mmGlyphNames;
  QLabel* lblNameInfo;
  QSpinBox* seNumberOfGlyphs;
  QComboBox* cbNumberInsert;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QCompleter* SynCompletionProposal1;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Validate();
  void OkClick();
  QStringList EditorLines() const;
  void OpenCompletion();
  QTextCursor TokenBeforeCursor() const;
  QStringList fCompletionNames;
};

class TPasteSpecialForm : public TBVBaseForm {
 public:
  explicit TPasteSpecialForm(QWidget* aOwner = nullptr);

  void Initialize();
  void Finalize();
  TPasteDestination GetPasteDestination() const;
  TGlyphPropertyFlags GetPasteGlyphOption() const;
  TCharacterPropertyFlag GetPasteCharacterOption() const;
  TMetricsPropertyFlags GetPasteMetricsOption() const;

  // The help topic of Help; OnHelp answers it (the user manual without one).
  static constexpr int HelpContext = 174;
  std::function<void(int aHelpContext)> OnHelp;

  QCheckBox* cbGlyphName;
  QCheckBox* cbCodePoints;
  QCheckBox* cbColorOutlines;
  QCheckBox* cbNoteTagExport;
  QCheckBox* cbGlyphOTType;
  QCheckBox* cbBackground;
  QCheckBox* cbOutline;
  QCheckBox* cbOutlineDecompose;
  QCheckBox* cbMetrics;
  QCheckBox* cbAnchors;
  QCheckBox* cbHelperLayers;
  QCheckBox* cbPathDecorations;
  QCheckBox* cbExpressions;
  QCheckBox* cbAllLayers;
  QWidget* pnlCodePoints;
  QRadioButton* rbCodePointsKeep;
  QRadioButton* rbCodePointsOverrule;
  QRadioButton* rbCodePointsAdd;
  QWidget* pnlMetrics;
  QCheckBox* cbLSB;
  QCheckBox* cbRSB;
  QCheckBox* cbAW;
  QCheckBox* cbTSB;
  QCheckBox* cbBSB;
  QCheckBox* cbAH;
  QCheckBox* cbORG;
  QRadioButton* rbDestSelected;
  QRadioButton* rbDestGlyphName;
  QCheckBox* cbAddNonMatching;
  QRadioButton* rbDestNewGlyphs;
  QCheckBox* cbIgnoreMatching;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  void DestinationClick();
  QCheckBox* MetricBox(int aBit) const;
};

}  // namespace qm
