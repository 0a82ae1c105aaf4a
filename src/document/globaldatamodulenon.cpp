#include "document/globaldatamodulenon.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "document/globaldatamodulenon.builtin.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/defaultglyphnames.h"
#include "fontdata/fontvendors.h"
#include "fontdata/glyphsets.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "fontdata/utils.unicode.planes.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "platform/memory.h"
#include "shaping/shaping.unicodescripts.h"
#include "foundation/utils.localzone.h"

namespace qm {

TdmGlobalNon* dmGlobalNon = nullptr;

namespace {

const QString cRoot;  // no sub-folder
const QString cUnicode = QStringLiteral("Unicode");
const QString cNotFound = QStringLiteral("NOT FOUND in any data path");

void StoreStatus(const QString& aName, const QString& aStatus, const QString& aPath) {
  TExceptionHandler::StoreInfo(aName, Format(QStringLiteral("%s [%s]"), {aStatus, aPath}));
}

QString MessageOf(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

// One step of InitFontData: an exception ends the step and is swallowed.
void Guarded(const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (...) {
  }
}

// A list that is read from a data file when there is one, else from its
// built-in copy. A file that exists but raises or yields no more than
// aOwnEntries (what every load adds of itself) falls back to the built-in
// copy as well, and the info item says which source was used.
template <class TList>
void LoadFileOrBuiltIn(const QString& aInfoName, const QString& aFileName, TbvcResourceInline& aBuiltIn,
                       TList& aList, int aOwnEntries = 0) {
  QString path;
  QString failure;
  if (TSystemUtils::GetBestDataPath(cRoot, aFileName, path)) {
    try {
      aList.LoadFromFile(path);
      if (aList.Count() > aOwnEntries) {
        StoreStatus(aInfoName, Format(QStringLiteral("%d entries"), {aList.Count()}), path);
        return;
      }
      failure = QStringLiteral("EMPTY");
    } catch (const std::exception& e) {
      failure = QStringLiteral("LOAD FAILED: ") + MessageOf(e);
    }
  } else {
    failure = cNotFound;
  }
  aBuiltIn.Stream().SetPosition(0);
  aList.LoadFromStream(aBuiltIn.Stream());
  StoreStatus(aInfoName, Format(QStringLiteral("BUILT-IN %d entries - %s"), {aList.Count(), failure}), path);
}

}  // namespace

TdmGlobalNon::TdmGlobalNon() {
  if (dmGlobalNon) RaiseError(QStringLiteral("The reference data module exists already."));
  // The built-in lists first: a corrupt one raises before anything is published.
  riVendors.ReadData(builtin::cVendorsData, builtin::cVendorsDataSize);
  riOmpl.ReadData(builtin::cOmplData, builtin::cOmplDataSize);
  bvcRIAGLFN.ReadData(builtin::cAglfnData, builtin::cAglfnDataSize);
  riLegacyGlyphNames.ReadData(builtin::cLegacyGlyphNamesData, builtin::cLegacyGlyphNamesDataSize);

  CodePageResources = &bvcrgiCodepages;
  UnicodeOMPL = new TUnicodeOMPL();
  ArabicShapingEntries = new TUnicodeArabicShapingEntries();
  UnicodeScripts = new TUnicodeScripts();
  UnicodeNames = new TUnicodeNames();
  UnicodeBlocks = new TUnicodeBlocks();
  UnicodePlanes = new TUnicodePlanes();
  GlyphSets = new TGlyphSets();
  FontVendorList = new TFontVendors();
  AGLFNGlyphNames = new TGlyphNames();
  LegacyGlyphNames = new TLegacyGlyphNameList();
  DefaultGlyphNames = new TGlyphNames();
  dmGlobalNon = this;
}

TdmGlobalNon::~TdmGlobalNon() {
  // First: a fill still running reads the lists deleted below.
  delete DefaultGlyphNames;
  DefaultGlyphNames = nullptr;
  GlyphNamingScripts = nullptr;
  delete LegacyGlyphNames;
  LegacyGlyphNames = nullptr;
  delete AGLFNGlyphNames;
  AGLFNGlyphNames = nullptr;
  delete FontVendorList;
  FontVendorList = nullptr;
  delete GlyphSets;
  GlyphSets = nullptr;
  delete UnicodePlanes;
  UnicodePlanes = nullptr;
  delete UnicodeBlocks;
  UnicodeBlocks = nullptr;
  delete UnicodeNames;
  UnicodeNames = nullptr;
  delete UnicodeScripts;
  UnicodeScripts = nullptr;
  delete ArabicShapingEntries;
  ArabicShapingEntries = nullptr;
  delete UnicodeOMPL;
  UnicodeOMPL = nullptr;
  if (CodePageResources == &bvcrgiCodepages) CodePageResources = nullptr;
  if (dmGlobalNon == this) dmGlobalNon = nullptr;
}

void TdmGlobalNon::InitFontData() {
  // 0. The local time zone, read once before any worker converts a time,
  // and the heap's policy for large blocks, before the loads' transients.
  LocalTimeZone();
  platform::KeepLargeBlocksMapped();
  // A fill of the default names still running reads the lists loaded below.
  DefaultGlyphNames->Clear();
  // 1. Preview texts.
  Guarded([&] {
    QString path;
    if (TSystemUtils::GetBestDataPath(cRoot, QStringLiteral("preview.txt"), path)) {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) PreviewText = ReadTextLinesUtf8(file.readAll());
    }
  });
  // 2. Mirrored pairs, always from the built-in copy.
  Guarded([&] {
    riOmpl.Stream().SetPosition(0);
    UnicodeOMPL->LoadFromStream(riOmpl.Stream());
  });
  // 3. Arabic joining.
  Guarded([&] {
    QString path;
    if (TSystemUtils::GetBestDataPath(cUnicode, QStringLiteral("ArabicShaping.txt"), path))
      ArabicShapingEntries->LoadFromFile(path);
  });
  Guarded([&] { LoadScripts(); });   // 4.
  Guarded([&] { LoadNames(); });     // 5.
  Guarded([&] { LoadBlocks(); });    // 6.
  Guarded([&] { LoadGlyphSets(); }); // 7.
  Guarded([&] { LoadVendors(); });   // 8.
  Guarded([&] { LoadGlyphList(); }); // 9.
  Guarded([&] { LoadLegacyGlyphNames(); });  // 10.
  Guarded([&] { LoadCodePages(); });
  // 11 to 13 and the indexes; an exception here must not escape either.
  Guarded([&] { BuildDefaultGlyphNames(); });
  Guarded([&] { FinishIndexes(); });
  // The loads' transients (lines, names being built) are freed by now, but
  // the heap keeps their pages resident until it is asked to give them back.
  platform::ReturnFreeHeapPages();
}

void TdmGlobalNon::LoadScripts() {
  QString path, status;
  try {
    if (TSystemUtils::GetBestDataPath(cUnicode, QStringLiteral("Scripts.txt"), path))
      UnicodeScripts->LoadFromFile(path);
    else
      status = cNotFound;
  } catch (const std::exception& e) {
    status = QStringLiteral("LOAD FAILED: ") + MessageOf(e);
  }
  if (status.isEmpty() && UnicodeScripts->Count() > 0) {
    StoreStatus(QStringLiteral("Unicode.Scripts"), Format(QStringLiteral("%d ranges"), {UnicodeScripts->Count()}), path);
    return;
  }
  if (status.isEmpty()) status = QStringLiteral("EMPTY - script detection is dead");
  // Without the table every character would count as neutral: said once, here.
  StoreStatus(QStringLiteral("Unicode.Scripts"), status, path);
  qWarning("Scripts.txt: %s [%s]; every character counts as neutral", qPrintable(status), qPrintable(path));
}

void TdmGlobalNon::LoadNames() {
  QString path, status;
  try {
    if (TSystemUtils::GetBestDataPath(cUnicode, QStringLiteral("UnicodeData.txt"), path))
      UnicodeNames->LoadFromFile(path);
    else
      status = cNotFound;
  } catch (const std::exception& e) {
    status = QStringLiteral("LOAD FAILED: ") + MessageOf(e);
  }
  if (status.isEmpty())
    status = UnicodeNames->Count() > 0
                 ? Format(QStringLiteral("%d code points"), {UnicodeNames->Count()})
                 : QStringLiteral("EMPTY - every UnicodeCodePointInfo lookup returns nil");
  StoreStatus(QStringLiteral("Unicode.Names"), status, path);
}

void TdmGlobalNon::LoadBlocks() {
  QString path;
  if (!TSystemUtils::GetBestDataPath(cUnicode, QStringLiteral("Blocks.txt"), path)) return;
  UnicodeBlocks->LoadFromFile(path);
  UnicodeBlocks->CalculateBlockSizes(*UnicodeNames);
  UnicodePlanes->FromBlocks(*UnicodeBlocks);
}

void TdmGlobalNon::LoadGlyphSets() {
  // The installed sets, then the user's, which replace those of the same file name.
  QString path;
  QStringList folders;
  if (TSystemUtils::GetBestSourceDataPath(QStringLiteral("GlyphSets"), QStringLiteral("GB2312-80.glyphset"), path))
    folders << QFileInfo(path).absolutePath();
  folders << QDir(TSystemUtils::GetSettingsFolder()).filePath(QStringLiteral("GlyphSets"));
  GlyphSets->LoadFromFoldersOnFirstUse(folders);
}

void TdmGlobalNon::LoadVendors() {
  // The eight entries of the program's own are there after any load.
  LoadFileOrBuiltIn(QStringLiteral("Data.Vendors"), QStringLiteral("vendor.dat"), riVendors, *FontVendorList, 8);
}

void TdmGlobalNon::LoadGlyphList() {
  LoadFileOrBuiltIn(QStringLiteral("Data.GlyphList"), QStringLiteral("glyphlist.dat"), bvcRIAGLFN, *AGLFNGlyphNames);
}

void TdmGlobalNon::LoadLegacyGlyphNames() {
  LoadFileOrBuiltIn(QStringLiteral("Data.LegacyGlyphNames"), QStringLiteral("glyphnameslegacy.dat"),
                    riLegacyGlyphNames, *LegacyGlyphNames);
}

void TdmGlobalNon::LoadCodePages() {
  // The code-page lists, in the group's stored form; without them every code
  // page counts as supported.
  QString path;
  if (!TSystemUtils::GetBestDataPath(cRoot, QStringLiteral("CodePages.res"), path)) {
    StoreStatus(QStringLiteral("Data.CodePages"), cNotFound, path);
    return;
  }
  // Only the OS/2 code-page calculation reads them (an export, a properties
  // pass), so they are unpacked when it first asks.
  bvcrgiCodepages.ReadFileOnFirstUse(path);
  StoreStatus(QStringLiteral("Data.CodePages"),
              Format(QStringLiteral("%d bytes stored, unpacked on first use"), {int64_t(QFileInfo(path).size())}),
              path);
}

void TdmGlobalNon::BuildDefaultGlyphNames() {
  GlyphNamingScripts = UnicodeScripts;
  // Deriving a name for every character is most of start-up's work: the
  // list is made on a thread of its own, from the lists loaded here, which
  // stay unchanged until the module goes. It is made afresh, so a second
  // InitFontData gives the same list.
  QString corrections;
  if (!TSystemUtils::GetBestDataPath(cRoot, QStringLiteral("glyphnamesnew.dat"), corrections)) corrections.clear();
  const TUnicodeNames* names = UnicodeNames;
  // One code point's name as the filled list holds it: its correction, else
  // the name its character's entry gives. The corrections are read when the
  // first name is asked.
  auto correctionsList = std::make_shared<std::optional<TGlyphNames>>();
  const auto nameOf = [names, corrections, correctionsList](int32_t aCodepoint) {
    if (!correctionsList->has_value()) {
      TGlyphNames& list = correctionsList->emplace();
      if (!corrections.isEmpty()) Guarded([&] { list.OverrideFromFile(corrections); });
      list.SortByCodepoint();
    }
    if (const std::optional<TGlyphName> corrected = (*correctionsList)->GetItemByCodepoint(aCodepoint))
      return corrected->GlyphName;
    const TUnicodeMapping* m = names->GetUnicodeCodePointInfo(aCodepoint);
    return m ? DefaultGlyphNameOfMapping(*m) : QString();
  };
  DefaultGlyphNames->SetFiller([names, corrections](TGlyphNames& aList) {
    // 11. A name for every character, in ascending code-point order: the
    // names are worked out in a few parts side by side, each kept as its
    // UTF-8 bytes, and added in order.
    aList.Reserve(names->Count());
    Guarded([&] {
      const int count = names->Count();
      constexpr int cParts = 4;
      struct TPart {
        std::string Bytes;  // each name: its size in four bytes, then the name
        bool Failed = false;
      };
      std::vector<TPart> parts(cParts);
      const auto work = [&](int aPart) {
        try {
          for (int i = count * aPart / cParts; i < count * (aPart + 1) / cParts; ++i) {
            const QByteArray name = DefaultGlyphNameOfMapping(names->Items(i)).toUtf8();
            const uint32_t size = uint32_t(name.size());
            parts[size_t(aPart)].Bytes.append(reinterpret_cast<const char*>(&size), sizeof(size));
            parts[size_t(aPart)].Bytes.append(name.constData(), size_t(size));
          }
        } catch (...) {
          parts[size_t(aPart)].Failed = true;
        }
      };
      std::vector<std::thread> helpers;
      for (int p = 1; p < cParts; ++p) {
        try {
          helpers.emplace_back(work, p);
        } catch (const std::system_error&) {
          break;  // the parts without a thread are worked out here
        }
      }
      work(0);
      for (int p = int(helpers.size()) + 1; p < cParts; ++p) work(p);
      for (std::thread& helper : helpers) helper.join();
      for (int p = 0; p < cParts; ++p) {
        const std::string& bytes = parts[size_t(p)].Bytes;
        size_t at = 0;
        for (int i = count * p / cParts; i < count * (p + 1) / cParts && at < bytes.size(); ++i) {
          uint32_t size = 0;
          std::memcpy(&size, bytes.data() + at, sizeof(size));
          at += sizeof(size);
          if (size > 0) aList.AddName(names->Items(i).UnicodeValue, QString::fromUtf8(bytes.data() + at, qsizetype(size)), false);
          at += size;
        }
        // A part that failed ends the list where it failed, as one pass would.
        if (parts[size_t(p)].Failed) break;
      }
    });
    // 12. Corrections.
    if (!corrections.isEmpty()) Guarded([&] { aList.OverrideFromFile(corrections); });
    // 13.
    aList.SortByCodepoint();
    aList.ShrinkToFit();
  }, nameOf);
  // Opening a font reads the list whole (a glyph's own name is looked up
  // among the default names), so it is made beside the rest of the start
  // and of the first open, which find it made or wait only for the rest; a
  // reader of single names meanwhile is answered name by name.
  DefaultGlyphNames->FillInBackground();
}

void TdmGlobalNon::FinishIndexes() {
  // The name indexes are built here, on the main thread, so that worker
  // threads reaching them first only read.
  AGLFNGlyphNames->GetUnicodeValueBasic(QString());
}

void TdmGlobalNon::SaveSettings() {
  try {
    QString path;
    if (!TSystemUtils::GetDataPath(cRoot, QStringLiteral("preview.txt"), path, false) || path.isEmpty()) return;
    QByteArray bytes;
    for (const QString& line : PreviewText) bytes += line.toUtf8() + '\n';
    SaveFileSafely(path, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  } catch (...) {
  }
}

}  // namespace qm
