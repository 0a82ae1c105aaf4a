#pragma once
// A multi-line text box that keeps each line break as it came (CR LF, LF or
// CR): Qt's text box keeps only paragraphs, so the break of each line is
// stored with it. Text typed with Enter ends its line with CR LF; pasted
// text keeps its own breaks.
#include "platform/widgets/textboxes.h"

namespace qm {

class TLineBreakMemo : public TPlainTextBox {
 public:
  explicit TLineBreakMemo(QWidget* aParent = nullptr);

  void SetRawText(const QString& aText);
  QString RawText() const;
  // Some line ends with a break other than CR LF.
  bool HasMixedLineBreaks() const;
  void FixLineBreaks();

 protected:
  void insertFromMimeData(const QMimeData* aSource) override;

 private:
  void InsertRaw(const QString& aText);
};

}  // namespace qm
