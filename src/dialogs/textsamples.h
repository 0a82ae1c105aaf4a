#pragma once
// The named sample texts of the font test window: built-in ones and the
// user's own, kept in "TextSamples.dat" of the settings folder.
//
// The file (big-endian): UInt16 version 1, Int16 item index (-1 none), the
// current title and text, UInt16 sample count, then per sample its title and
// its text. A string is a UInt16 byte length and UTF-16BE code units; a text
// holds its lines, each followed by CR LF. So a string holds at most 32,767
// characters: a longer one is refused, never written with a wrapped length.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ETextSamplesError, Exception)

struct TTextSample {
  QString Title;
  QStringList Text;
};

class TTextSamples {
 public:
  static constexpr int kMaxStringLength = 32767;

  TTextSamples() = default;
  TTextSamples(const TTextSamples&) = delete;
  TTextSamples& operator=(const TTextSamples&) = delete;

  int Count() const { return int(fItems.size()); }
  TTextSample& GetTextSample(int aIndex) const { return *fItems.at(size_t(aIndex)); }
  TTextSample& Add(const QString& aTitle, const QStringList& aText);
  void Delete(int aIndex);
  void Move(int aFrom, int aTo);
  void Clear();
  void Assign(const TTextSamples& aSource);

  int ItemIndex() const { return fItemIndex; }
  // A valid index copies that sample into the current title and text; -1
  // leaves them; anything else becomes -1 and leaves them too.
  void SetItemIndex(int aValue);
  const QString& CurrentTitle() const { return fCurrentTitle; }
  void SetCurrentTitle(const QString& aValue) { fCurrentTitle = aValue; }
  const QStringList& CurrentText() const { return fCurrentText; }
  void SetCurrentText(const QStringList& aValue) { fCurrentText = aValue; }

  // The six built-in samples, "Default" current.
  void RebuildTextSamples();

  // Raises EReadError on a short string field only where a field begins
  // past the end; a file cut off after a title gives a sample without text.
  void LoadFromStream(TStream& aStream);
  // Raises ETextSamplesError, before writing anything, for a string that
  // does not fit its field.
  void SaveToStream(TStream& aStream) const;
  // A missing or damaged file leaves what was read; never raises.
  void LoadFromFile(const QString& aFileName);
  // False with the reason in aError; the file keeps its old content then.
  bool SaveToFile(const QString& aFileName, QString* aError = nullptr) const;
  // The text as lines (CR LF, LF or CR separate them).
  static QStringList SplitLines(const QString& aText);

 private:
  std::vector<std::unique_ptr<TTextSample>> fItems;
  int fItemIndex = -1;
  QString fCurrentTitle;
  QStringList fCurrentText;
};

}  // namespace qm
