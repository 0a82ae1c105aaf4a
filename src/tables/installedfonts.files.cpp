/*
 * Finds font files and reads the faces in them. A source, either fontconfig or a fixed list, names
 * the files; TActiveFontFiles reduces the names to canonical paths without repeats;
 * TRegistryFontFileItem then opens one file and makes an item per face. The current source is
 * shared by the whole process behind a lock and created on first use. Paths have to go through
 * CanonicalFontPath on both storing and look-up, or the comparison fails.
 */
#include "tables/installedfonts.files.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

#include "fontdata/generalfontinfo.h"
#include "foundation/utils.exceptions.h"
#include "tables/opentypelight.h"
#include "tables/truetypecollection.h"

namespace qm {

// Copies what describes the face itself. Where it was found, such as the file name and collection
// index, is for the caller to set.
void TBaseFontItem::Assign(const TBaseFontItem& aSource) {
  FontFamilyName = aSource.FontFamilyName;
  Style = aSource.Style;
  FVFontType = aSource.FVFontType;
  Weight = aSource.Weight;
  Regular = aSource.Regular;
  Italic = aSource.Italic;
}

QString TBaseFontItem::FontTypeToString() const {
  switch (FVFontType) {
    case TFontDataType::fdtRaster: return QStringLiteral("Raster");
    case TFontDataType::fdtVector: return QStringLiteral("Vector");
    case TFontDataType::fdtPostScript: return QStringLiteral("PostScript Type 1");
    case TFontDataType::fdtTrueTypeCollectionTT: return QStringLiteral("OpenType Collection TT");
    case TFontDataType::fdtTrueTypeCollectionCFF: return QStringLiteral("OpenType Collection CFF");
    case TFontDataType::fdtTrueType: return QStringLiteral("TrueType");
    case TFontDataType::fdtOpenTypeTT: return QStringLiteral("OpenType TT");
    case TFontDataType::fdtOpenTypeTTVar: return QStringLiteral("OpenType TT (VAR)");
    case TFontDataType::fdtOpenTypeCFF: return QStringLiteral("OpenType CFF");
    case TFontDataType::fdtOpenTypeCFFVar: return QStringLiteral("OpenType CFF (VAR)");
    case TFontDataType::fdtPostScriptMM: return QStringLiteral("Multiple master");
    // Listed by name instead of a default, so a compiler can warn when a new type has no text
    // here.
    case TFontDataType::fdtUnknown:
    case TFontDataType::fdtError: break;
  }
  return QStringLiteral("Unknown type");
}

// Keys for sorting by type: a variable font comes right after its static kind, as "AV" sorts
// between "A" and "B". Both collection kinds share "D", and types without a letter of their own go
// last.
QString TBaseFontItem::FontTypeToSortString() const {
  switch (FVFontType) {
    case TFontDataType::fdtRaster: return QStringLiteral("F");
    case TFontDataType::fdtVector: return QStringLiteral("G");
    case TFontDataType::fdtPostScript: return QStringLiteral("E");
    case TFontDataType::fdtTrueTypeCollectionTT:
    case TFontDataType::fdtTrueTypeCollectionCFF: return QStringLiteral("D");
    case TFontDataType::fdtTrueType: return QStringLiteral("C");
    case TFontDataType::fdtOpenTypeTT: return QStringLiteral("A");
    case TFontDataType::fdtOpenTypeTTVar: return QStringLiteral("AV");
    case TFontDataType::fdtOpenTypeCFF: return QStringLiteral("B");
    case TFontDataType::fdtOpenTypeCFFVar: return QStringLiteral("BV");
    case TFontDataType::fdtPostScriptMM:
    case TFontDataType::fdtUnknown:
    case TFontDataType::fdtError: break;
  }
  return QStringLiteral("H");
}

TRegistryFontInfoItem* TRegistryFontFileItem::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

void TRegistryFontFileItem::Add(const TGeneralFontInfoItem& aInfo, int32_t aCollectionIndex) {
  auto item = std::make_unique<TRegistryFontInfoItem>();
  item->FullFontNameKnownByWindows = aInfo.FullFontNameKnownByWindows();
  item->FontNameForRegistry = aInfo.FontNameForRegistry();
  // The whole family: the typographic family and style where the font has
  // them; the legacy pair is cut short for families of more than four styles
  // ("Noto Sans InsParthi").
  const bool typographic = !aInfo.PreferredFontFamilyName().isEmpty();
  item->FontFamilyName = typographic ? aInfo.PreferredFontFamilyName() : aInfo.FontFamilyName();
  // The typographic style is taken only along with the typographic family, so the two naming
  // schemes are not mixed that way round. A font with "Foo"/"Light" beside the legacy "Foo
  // Light"/"Regular" is listed as Foo, Light. If only the typographic style is absent, the legacy
  // style fills in.
  item->Style = typographic && !aInfo.PreferredFontStyle().isEmpty() ? aInfo.PreferredFontStyle() : aInfo.FontStyle();
  item->Weight = aInfo.Weight;
  item->Italic = aInfo.Italic != 0;
  item->Regular = aInfo.IsRegular;
  item->FVFontType = aInfo.FVFontType();
  item->CollectionIndex = aCollectionIndex;
  fItems.push_back(std::move(item));
}

// Starts from an empty list, so a second call does not double the faces. A missing file, or one
// that is neither a font nor a collection, ends with no faces.
void TRegistryFontFileItem::ProcessFiles() {
  fItems.clear();
  const QFileInfo info(FileName);
  if (!info.isFile()) return;
  FileSize = info.size();
  uint32_t numFonts = 0;
  if (TOpenTypeLight::IsValidOpenTypeFont(FileName)) {
    TOpenTypeLight light;
    try {
      light.ExtractFontInfoFromFile(FileName);
    } catch (const std::exception&) {
      // A font that fails while being read is still listed, with the error type and whatever was
      // filled in before the failure.
      light.GeneralFontInfoItem().SetFVFontType(TFontDataType::fdtError);
    }
    // -1 marks a face from a single-font file; members of a collection count from 0.
    Add(light.GeneralFontInfoItem(), -1);
  } else if (TTrueTypeCollection::IsValidTrueTypeCollection(FileName, numFonts)) {
    TTrueTypeCollection collection;
    try {
      collection.ExtractFontInfoFromFile(FileName);
    } catch (const std::exception&) {
      // The members read before the damage are listed.
    }
    for (int i = 0; i < collection.TheGeneralFontInfoList.Count(); ++i)
      Add(*collection.TheGeneralFontInfoList.GetGeneralFontInfo(i), i);
  }
}

namespace {

class TFontconfigSource : public IInstalledFontSource {
 public:
  // Any step may fail and leave a null pointer, which the later steps skip; the result is then an
  // empty list.
  QStringList FontFiles() override {
    QStringList files;
    // Loads a configuration of its own, so fonts installed since the last call are seen. Being
    // separate from fontconfig's current one, it has to be destroyed here.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return files;
    FcPattern* pattern = FcPatternCreate();
    // FcFontList returns distinct patterns over the requested objects. Asking for the file alone
    // therefore gives one entry for a file with several faces.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    if (set)
      for (int i = 0; i < set->nfont; ++i) {
        // The string belongs to the pattern, so it is decoded into a QString before the set is
        // destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
          files << QFile::decodeName(reinterpret_cast<const char*>(file));
      }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return files;
  }
};

class TFileListSource : public IInstalledFontSource {
 public:
  explicit TFileListSource(QStringList aFiles) : fFiles(std::move(aFiles)) {}
  QStringList FontFiles() override { return fFiles; }

 private:
  QStringList fFiles;
};

// Guards the pointer gSource, not the work of the source behind it.
std::mutex gSourceLock;
std::shared_ptr<IInstalledFontSource> gSource;

// Hands out a shared copy, so a source replaced in the middle of a read lives until that reader is
// done.
std::shared_ptr<IInstalledFontSource> CurrentSource() {
  std::lock_guard<std::mutex> lock(gSourceLock);
  if (!gSource) gSource = CreateFontconfigSource();
  return gSource;
}

}  // namespace

std::unique_ptr<IInstalledFontSource> CreateFontconfigSource() { return std::make_unique<TFontconfigSource>(); }

std::unique_ptr<IInstalledFontSource> CreateFileListSource(const QStringList& aFiles) {
  return std::make_unique<TFileListSource>(aFiles);
}

// Setting null brings fontconfig back, as CurrentSource creates that source when it finds none.
void SetInstalledFontSource(std::unique_ptr<IInstalledFontSource> aSource) {
  std::lock_guard<std::mutex> lock(gSourceLock);
  gSource = std::move(aSource);
}

QString CanonicalFontPath(const QString& aFileName) {
  const QFileInfo info(aFileName);
  const QString canonical = info.canonicalFilePath();
  // canonicalFilePath resolves symbolic links but is empty for a file that does not exist. The
  // cleaned absolute path then stands in: "/fonts/a/../b.ttf" becomes "/fonts/b.ttf".
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void TActiveFontFiles::Clear() {
  fFiles.clear();
  fKnown.clear();
}

// Replaces the earlier content. The source is asked after the lock is released, so a slow scan
// does not hold up SetInstalledFontSource.
void TActiveFontFiles::ReadAll() {
  Clear();
  const QStringList files = CurrentSource()->FontFiles();
  for (const QString& file : files) Add(file);
  // Sorting gives an order independent of the source's. Look-ups use fKnown and do not depend on
  // it.
  std::sort(fFiles.begin(), fFiles.end());
}

void TActiveFontFiles::Add(const QString& aFileName) {
  if (aFileName.isEmpty()) return;
  const QString path = CanonicalFontPath(aFileName);
  // A link and its target share one canonical path, so the file is kept once.
  if (fKnown.contains(path)) return;
  fKnown.insert(path);
  fFiles.push_back(path);
}

// Resolves the path on the file system at each call. A file deleted since ReadAll may no longer
// match if it was reached through a link.
bool TActiveFontFiles::Contains(const QString& aFileName) const { return fKnown.contains(CanonicalFontPath(aFileName)); }

}  // namespace qm
