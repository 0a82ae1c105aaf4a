#pragma once
// The recent projects and fonts, newest first, with their little-endian
// stream form (kept inside the settings as Base64).
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ERecentFilesException, Exception)

struct TRecentFile {
  QString FileName;
  // The face index inside a font collection; -1 for projects.
  int32_t FontIndex = 0;
};

// An owning list of recent files, newest first, at most Max entries (0 or less: unlimited).
class TRecentFileList : public TObjectEx {
  QM_OBJECTEX(TRecentFileList, ERecentFilesException)

 public:
  explicit TRecentFileList(int32_t aMax = 0) : fMax(aMax) {}

  // Moves the entry to the top, or inserts it there and trims; answers the top entry.
  TRecentFile& Force(const QString& aFileName, int32_t aFontIndex);
  void Remove(const QString& aFileName, int32_t aFontIndex);
  // Same file name (case-sensitive) and same face index; -1 when absent.
  int IndexOf(const QString& aFileName, int32_t aFontIndex) const;
  // Drops entries from the end until the list fits Max.
  void Trim();
  void Clear() { fItems.clear(); }

  int32_t Max() const { return fMax; }
  void SetMax(int32_t aMax);
  int Count() const { return static_cast<int>(fItems.size()); }
  const TRecentFile& Items(int aIndex) const { return *fItems.at(static_cast<size_t>(aIndex)); }

  // Appends the entries of the stream form and trims; raises EReadError on
  // short or inconsistent data.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  int32_t fMax;
  std::vector<std::unique_ptr<TRecentFile>> fItems;
};

class TRecentFiles : public TObjectEx {
  QM_OBJECTEX(TRecentFiles, ERecentFilesException)

 public:
  static constexpr int32_t kMaxFonts = 26;
  static constexpr int32_t kMaxProjects = 10;

  TRecentFileList& Fonts() { return fFonts; }
  TRecentFileList& Projects() { return fProjects; }
  const TRecentFileList& Fonts() const { return fFonts; }
  const TRecentFileList& Projects() const { return fProjects; }

  void Clear();
  // Projects first, then fonts.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  TRecentFileList fFonts{kMaxFonts};
  TRecentFileList fProjects{kMaxProjects};
};

}  // namespace qm
