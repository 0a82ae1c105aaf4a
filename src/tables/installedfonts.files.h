#pragma once
// The font files installed in the system and the faces found in one of them.
// The file list comes from a source the process installs (fontconfig by
// default; tests hand in a list of files). Paths are kept canonical (links
// resolved, "." and ".." gone) and compared case-sensitively, as the file
// system does.
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"

namespace qm {

class TGeneralFontInfoItem;

// The common description of a face.
class TBaseFontItem {
 public:
  virtual ~TBaseFontItem() = default;
  // Family, style, outline type, weight, regular and italic.
  void Assign(const TBaseFontItem& aSource);
  QString FontTypeToString() const;
  QString FontTypeToSortString() const;

  QString FontFamilyName;
  QString Style;
  TFontDataType FVFontType = TFontDataType::fdtUnknown;
  int32_t Weight = 0;
  bool Regular = false;
  bool Italic = false;
};

// One face found in a file.
class TRegistryFontInfoItem : public TBaseFontItem {
 public:
  QString FullFontNameKnownByWindows;
  QString FontNameForRegistry;
  int32_t CollectionIndex = -1;  // -1: the file is not a collection
};

// One font file with its faces.
class TRegistryFontFileItem {
 public:
  explicit TRegistryFontFileItem(QString aFileName) : FileName(std::move(aFileName)) {}
  // Reads the faces: one for a font file (of type fdtError when its names do
  // not read), one per member for a collection, none for anything else.
  void ProcessFiles();

  int32_t Count() const { return int32_t(fItems.size()); }
  TRegistryFontInfoItem* Items(int32_t aIndex) const;

  QString FileName;
  int64_t FileSize = 0;

 private:
  void Add(const TGeneralFontInfoItem& aInfo, int32_t aCollectionIndex);
  std::vector<std::unique_ptr<TRegistryFontInfoItem>> fItems;
};

// A batch of processed files.
using TRegistryFontFileItems = std::vector<std::unique_ptr<TRegistryFontFileItem>>;

// Where the installed font files are listed.
class IInstalledFontSource {
 public:
  virtual ~IInstalledFontSource() = default;
  // Any thread; the paths as the system has them.
  virtual QStringList FontFiles() = 0;
};

// fontconfig's list of the files of every installed face.
std::unique_ptr<IInstalledFontSource> CreateFontconfigSource();
// A fixed list of files (tests).
std::unique_ptr<IInstalledFontSource> CreateFileListSource(const QStringList& aFiles);
// Installs the source ReadAll asks; nullptr puts fontconfig back. Main
// thread, while no enumeration runs.
void SetInstalledFontSource(std::unique_ptr<IInstalledFontSource> aSource);

// A path as the lists keep it: canonical when the file exists, else absolute
// and cleaned.
QString CanonicalFontPath(const QString& aFileName);

// The installed font files: sorted, each once, canonical paths.
class TActiveFontFiles {
 public:
  void ReadAll();
  void Clear();
  // Canonicalises, keeps the order and drops a path already listed.
  void Add(const QString& aFileName);
  bool Contains(const QString& aFileName) const;
  int32_t Count() const { return int32_t(fFiles.size()); }
  const QString& Get(int32_t aIndex) const { return fFiles[size_t(aIndex)]; }

 private:
  std::vector<QString> fFiles;
  QSet<QString> fKnown;
};

}  // namespace qm
