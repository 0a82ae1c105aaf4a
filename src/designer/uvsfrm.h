#pragma once
// The font's Unicode variation sequences in a dialog that edits a working
// copy: add, modify, delete, clear, and load or save a ".uvs" file. The
// sub-dialog checks one sequence: both code points readable in the user's
// notation, the glyph present in the font, and base and selector not yet
// in the list. File choice and the sub-dialog run through virtual hooks,
// which tests replace.
#include "foundation/gui/forms.bvbase.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TUniVarSequence;
class TUniVarSequences;

class TAddUVSForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAddUVSForm(QWidget* aOwner = nullptr);
  void Initialize();
  void Finalize() {}
  void done(int aResult) override;

  int32_t Base() const;
  int32_t Selector() const;
  TGlyphContainer* Glyph() const;

  TFontContainer* FontContainer = nullptr;
  TUniVarSequences* UniVarSequences = nullptr;
  TUniVarSequence* UniVarSequence = nullptr;  // nil when adding

  QLineEdit* edBase = nullptr;
  QLineEdit* edSelector = nullptr;
  QLineEdit* edGlyph = nullptr;
  QPushButton* btnOK = nullptr;
};

class TUVSForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TUVSForm(QWidget* aOwner, TFontContainer* aFontContainer);
  ~TUVSForm() override;

  void Initialize();
  void Finalize() {}
  TUniVarSequences& UniVarSequences() const { return *fUniVarSequences; }
  // Rewrites the rows and the count from the working copy.
  void Fill();
  void UpdateButtons();

  void Add();
  void Modify();
  void Delete();
  void Clear();
  void Load();
  void Save();

  QTreeWidget* vstGlyphNames = nullptr;
  QLabel* lblCount = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnModify = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  // The prepared sub-dialog modally; true on OK.
  virtual bool RunAddForm(TAddUVSForm& aForm);
  // A file to read or write; false when none was chosen.
  virtual bool ChooseFile(bool aSave, QString& aFileName);

 private:
  TFontContainer* fFontContainer;
  std::unique_ptr<TUniVarSequences> fUniVarSequences;
  QString fSaveFileName;
};

}  // namespace qm
