#pragma once
// A multi-line text dialog: the caller sets the caption, the filters of its
// load and save dialogs and the text, runs it and reads the text on OK.
// "Load..." replaces the text with a file's (starting in the folder of the
// last one loaded), "Save..." writes it to one, "Fix Line Breaks" makes every
// line break CR LF. Line breaks are kept as given.
#include <QString>

#include "foundation/gui/forms.bvbase.h"
#include "uicommon/linebreakmemo.h"

class QPushButton;

namespace qm {

class TAdvancedEditForm : public TBVBaseForm {
 public:
  explicit TAdvancedEditForm(QWidget* aOwner = nullptr);

  TLineBreakMemo& Memo1() const { return *fMemo1; }
  QPushButton& FixLineBreaksButton() const { return *fBtnFixLineBreaks; }
  // "Edit Naming Field: <aFieldName>" and "Edit SVG", in the user's language.
  static QString NamingFieldCaption(const QString& aFieldName);
  static QString SvgCaption();
  // Runs the dialog captioned aCaption on aText (text files to load and
  // save); true and the edited text on OK.
  static bool EditLongText(QWidget* aOwner, const QString& aCaption, QString& aText);
  QString Text() const;
  void SetText(const QString& aText);
  // In the pipe form "SVG Files (*.svg)|*.svg|All Files (*.*)|*.*": each
  // description is followed by its patterns.
  void SetOpenFilter(const QString& aFilter) { fOpenFilter = aFilter; }
  void SetSaveFilter(const QString& aFilter) { fSaveFilter = aFilter; }
  const QString& OpenFilter() const { return fOpenFilter; }
  // The file's text replaces the memo's (UTF-8, or as its byte-order mark
  // says); false and the memo unchanged when it cannot be read. The file's
  // folder is where the next load starts.
  bool LoadFromFile(const QString& aFileName);
  // The memo as UTF-8 through a temporary file renamed over the target.
  bool SaveToFile(const QString& aFileName);
  // The pipe form turned into the file dialog's ";;" form.
  static QString DialogFilter(const QString& aPipeFilter);
  // Bytes with an optional UTF-8 or UTF-16 byte-order mark as text (UTF-8
  // without a mark).
  static QString DecodeText(const QByteArray& aBytes);

 private:
  void UpdateUI();
  void LoadClicked();

  TLineBreakMemo* fMemo1 = nullptr;
  QPushButton* fBtnFixLineBreaks = nullptr;
  QPushButton* fBtnLoad = nullptr;
  QPushButton* fBtnSave = nullptr;
  QString fOpenFilter, fSaveFilter;
};

}  // namespace qm
