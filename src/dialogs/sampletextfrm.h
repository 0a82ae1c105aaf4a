#pragma once
// The editor of the sample texts: a reorderable list of titles, the title
// and text of the selected one, add, delete, load, save, move and help. The
// caller copies its samples into TheTextSamples, calls Initialize, shows the
// dialog and, after OK, copies TheTextSamples back.
#include <functional>

#include "dialogs/textsamples.h"
#include "foundation/gui/forms.bvbase.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class TSampleTextForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 187;

  explicit TSampleTextForm(QWidget* aOwner = nullptr);

  TTextSamples TheTextSamples;
  // The file for "Load..." (aSave false) or "Save..."; empty cancels. A
  // file dialog unless replaced (tests).
  std::function<QString(bool aSave)> OnChooseFile;

  void Initialize();
  void Finalize() {}
  int SelectedIndex() const;
  void Select(int aIndex);
  // The sample at aFrom now stands at aTo: the list, the current item and
  // the current title and text follow.
  void SamplesSwapped(int aFrom, int aTo);

  QListWidget* vtTextSamples = nullptr;
  QLineEdit* edTextSampleTitle = nullptr;
  QPlainTextEdit* mmTextSample = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnMoveUp = nullptr;
  QPushButton* btnMoveDown = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void FillSampleTree();
  void UpdateSampleEditors();
  void UpdateMoveButtons();
  void AddSample();
  void DeleteSample();
  void MoveSelected(int aDelta);
  void LoadText();
  void SaveText();
  bool fUpdating = false;
};

}  // namespace qm
