#include "document/globaldatamodulenon.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "document/defaultnametable.h"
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
#include "foundation/lists.integerlist.h"
#include "foundation/utils.digest.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "platform/buildid.h"
#include "platform/folders.h"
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

// What the rules read, with the program's build: the Unicode list's lines,
// the script ranges and the glyph list. Qt's version too, whose string
// routines the rules run.
uint64_t DefaultNamesKey(const QByteArray& aBuild) {
  TContentDigest digest;
  digest.Add(QByteArrayView("default glyph names"));
  digest.Add(aBuild);
  digest.Add(QByteArrayView(qVersion()));
  digest.AddNumber(UnicodeNames->SourceDigest());
  digest.AddNumber(uint64_t(UnicodeNames->Count()));
  digest.AddNumber(uint64_t(UnicodeScripts->Count()));
  for (int i = 0; i < UnicodeScripts->Count(); ++i) {
    const TUnicodeScript& range = UnicodeScripts->Items(i);
    digest.AddNumber(uint64_t(uint32_t(range.StartCode)) << 32 | uint32_t(range.EndCode));
    digest.AddNumber(range.Script.Signature);
    digest.Add(QStringView(range.Name));
  }
  digest.AddNumber(uint64_t(AGLFNGlyphNames->Count()));
  for (int i = 0; i < AGLFNGlyphNames->Count(); ++i) {
    const TGlyphName item = AGLFNGlyphNames->GetItem(i);
    digest.AddNumber(uint64_t(uint32_t(item.Codepoint)));
    digest.Add(QStringView(item.GlyphName));
  }
  return digest.Value();
}

}  // namespace

// What the default-name list would answer, worked out before it is filled:
// a code point's name from its correction or its character's entry, and a
// name's code point from the corrections and the table of every
// character's name hash (TDefaultNameTable), whose few code points of that
// hash have their names worked out and compared. The table is read from
// the cache file when that holds one of this build and reference data;
// otherwise it is made on a thread of its own and written there for the
// next start (after the answers waiting for it are given). Opening a font
// asks only these, so the list itself (tens of thousands of names) is made
// only when something reads it whole. The Unicode and AGLFN lists it reads
// stay unchanged until it goes; its destructor waits for the thread.
class TDefaultNamesBeforeFill {
 public:
  // No cache file (an empty name) where the program's build cannot be told.
  TDefaultNamesBeforeFill(const TUnicodeNames* aNames, QString aCorrections, QString aCacheFile, uint64_t aKey)
      : fNames(aNames), fCorrectionsFile(std::move(aCorrections)), fCacheFile(std::move(aCacheFile)), fKey(aKey) {}
  TDefaultNamesBeforeFill(const TDefaultNamesBeforeFill&) = delete;
  TDefaultNamesBeforeFill& operator=(const TDefaultNamesBeforeFill&) = delete;
  ~TDefaultNamesBeforeFill() {
    try {
      if (fMaker.joinable()) fMaker.join();
    } catch (...) {
    }
  }

  // The table from the cache file, else made on a thread of its own, or,
  // with no thread to be had, when first asked.
  void Start() {
    if (!fCacheFile.isEmpty()) {
      TDefaultNameTable table = TDefaultNameTable::Read(fCacheFile, fKey);
      if (table.IsTable()) {
        const std::lock_guard<std::mutex> lock(fTableLock);
        Publish(std::move(table), TDefaultNamesTable::dntRead);
        return;
      }
    }
    try {
      fMaker = std::thread([this] {
        MakeTable();
        WriteCache();
      });
    } catch (const std::system_error&) {
    }
  }

  // The name the filled list holds for a code point; none when it holds no
  // entry for it.
  std::optional<QString> ListedName(int32_t aCodepoint) const {
    if (const std::optional<TGlyphName> corrected = Corrections().GetItemByCodepoint(aCodepoint))
      return corrected->GlyphName;
    const TUnicodeMapping* m = fNames->GetUnicodeCodePointInfo(aCodepoint);
    if (!m) return std::nullopt;
    fNamesWorkedOut.fetch_add(1, std::memory_order_relaxed);
    QString name = DefaultGlyphNameOfMapping(*m);
    if (name.isEmpty()) return std::nullopt;
    return name;
  }

  // The filled list's first (lowest) code point of the name, -1 for none;
  // none when the table could not be made.
  std::optional<int32_t> CodepointOf(const QString& aName) {
    fNamesAsked.fetch_add(1, std::memory_order_relaxed);
    WaitForTable();
    if (!fTable.IsTable()) return std::nullopt;
    Corrections();
    // A code point only in the corrections is in no table.
    int32_t best = fCorrectedCodepoints.value(aName, INT32_MAX);
    fTable.ForEachCodepointOfHash(aName, [&](int32_t aCodepoint) {
      if (aCodepoint >= best) return true;
      if (ListedName(aCodepoint) != aName) return false;
      best = aCodepoint;
      return true;
    });
    return best == INT32_MAX ? -1 : best;
  }

  bool SequenceOf(const QString& aName, TIntegerList& aList) const {
    return Corrections().GetSequenceCodepoints(aName, aList);
  }

  TDefaultNamesReport Report() const {
    return {fTableSource.load(std::memory_order_acquire), fNamesWorkedOut.load(std::memory_order_relaxed),
            fNamesAsked.load(std::memory_order_relaxed)};
  }

 private:
  // The corrections, read when first asked, with the lowest code point of
  // each corrected name.
  const TGlyphNames& Corrections() const {
    std::call_once(fCorrectionsRead, [this] {
      if (!fCorrectionsFile.isEmpty()) Guarded([&] { fCorrections.OverrideFromFile(fCorrectionsFile); });
      fCorrections.SortByCodepoint();
      for (int i = fCorrections.Count() - 1; i >= 0; --i) {
        const TGlyphName item = fCorrections.GetItem(i);
        fCorrectedCodepoints.insert(item.GlyphName, item.Codepoint);
      }
    });
    return fCorrections;
  }

  // Called with fTableLock held.
  void Publish(TDefaultNameTable aTable, TDefaultNamesTable aSource) {
    fTable = std::move(aTable);
    fTableSource.store(fTable.IsTable() ? aSource : TDefaultNamesTable::dntNone, std::memory_order_release);
    fTableDone.store(true, std::memory_order_release);
    fTableMade.notify_all();
  }

  // The table made: by the thread, else here (one caller at a time).
  void WaitForTable() {
    std::unique_lock<std::mutex> lock(fTableLock);
    if (!fMaker.joinable() && !fTableDone.load(std::memory_order_relaxed)) {
      lock.unlock();
      MakeTable();
      return;
    }
    fTableMade.wait(lock, [this] { return fTableDone.load(std::memory_order_relaxed); });
  }

  void MakeTable() {
    const std::lock_guard<std::mutex> making(fMakeLock);
    if (fTableDone.load(std::memory_order_acquire)) return;
    TDefaultNameTable table;
    try {
      fNamesWorkedOut.fetch_add(fNames->Count(), std::memory_order_relaxed);
      table = TDefaultNameTable::Make(*fNames, fKey);
    } catch (...) {
      table = TDefaultNameTable();  // the filled list answers
    }
    const std::lock_guard<std::mutex> lock(fTableLock);
    Publish(std::move(table), TDefaultNamesTable::dntMade);
  }

  // A cache that cannot be written is made again next time.
  void WriteCache() const {
    if (fCacheFile.isEmpty() || !fTable.IsTable()) return;
    try {
      fTable.Save(fCacheFile);
    } catch (...) {
    }
  }

  const TUnicodeNames* fNames;
  const QString fCorrectionsFile;
  const QString fCacheFile;
  const uint64_t fKey;
  mutable std::once_flag fCorrectionsRead;
  mutable TGlyphNames fCorrections;
  mutable QHash<QString, int32_t> fCorrectedCodepoints;
  std::mutex fMakeLock;
  std::mutex fTableLock;
  std::condition_variable fTableMade;
  std::thread fMaker;
  // Written once, before fTableDone is set; only read afterwards.
  TDefaultNameTable fTable;
  std::atomic<bool> fTableDone{false};
  std::atomic<TDefaultNamesTable> fTableSource{TDefaultNamesTable::dntNone};
  mutable std::atomic<int64_t> fNamesWorkedOut{0};
  std::atomic<int64_t> fNamesAsked{0};
};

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
  // First: a fill or a table still being made reads the lists deleted below.
  delete DefaultGlyphNames;
  DefaultGlyphNames = nullptr;
  fDefaultNames.reset();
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
  // A fill of the default names or their table still being made reads the
  // lists loaded below.
  DefaultGlyphNames->Clear();
  fDefaultNames.reset();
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
  // Deriving a name for every character is most of start-up's work, and the
  // list of them is large: it is made when first read whole, from the lists
  // loaded here, which stay unchanged until the module goes; until then
  // single names and code points are answered from the table of every
  // character's name, kept between starts (TDefaultNamesBeforeFill). It is
  // made afresh, so a second InitFontData gives the same list.
  QString corrections;
  if (!TSystemUtils::GetBestDataPath(cRoot, QStringLiteral("glyphnamesnew.dat"), corrections)) corrections.clear();
  const TUnicodeNames* names = UnicodeNames;
  // The table is kept for the same build (the rules' code) and data; a
  // build that cannot be told keeps none.
  const QByteArray build = platform::BuildIdOf(&GlyphNamingScripts);
  QString cacheFile;
  uint64_t key = 0;
  if (!build.isEmpty() && names->Count() > 0) {
    key = DefaultNamesKey(build);
    cacheFile = platform::CacheFolder() + QStringLiteral("/defaultnames.cache");
  }
  auto before = std::make_shared<TDefaultNamesBeforeFill>(names, corrections, cacheFile, key);
  fDefaultNames = before;
  // Before the answers can be asked: they read whether a thread makes the table.
  before->Start();
  TGlyphNames::TAnswersBeforeFill answers;
  answers.NameOf = [before](int32_t aCodepoint) { return before->ListedName(aCodepoint).value_or(QString()); };
  answers.CodepointOf = [before](const QString& aName) { return before->CodepointOf(aName); };
  answers.SequenceOf = [before](const QString& aName, TIntegerList& aList) { return before->SequenceOf(aName, aList); };
  DefaultGlyphNames->SetFiller([names, corrections](TGlyphNames& aList) {
    // 11. A name for every character, in ascending code-point order: the
    // names are worked out in a few parts side by side, each part's names
    // kept as the list keeps them, and the parts added in order.
    aList.Reserve(names->Count());
    Guarded([&] {
      const int count = names->Count();
      constexpr int cParts = 4;
      struct TPart {
        TGlyphNames::TPart Names;
        bool Failed = false;
      };
      std::vector<TPart> parts(cParts);
      const auto work = [&](int aPart) {
        try {
          for (int i = count * aPart / cParts; i < count * (aPart + 1) / cParts; ++i) {
            const TUnicodeMapping& m = names->Items(i);
            parts[size_t(aPart)].Names.Add(m.UnicodeValue, DefaultGlyphNameOfMapping(m).toUtf8());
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
      for (TPart& part : parts) {
        aList.AppendPart(std::move(part.Names));
        // A part that failed ends the list where it failed, as one pass would.
        if (part.Failed) break;
      }
    });
    // 12. Corrections.
    if (!corrections.isEmpty()) Guarded([&] { aList.OverrideFromFile(corrections); });
    // 13.
    aList.SortByCodepoint();
    aList.ShrinkToFit();
  }, std::move(answers));
}

TDefaultNamesReport TdmGlobalNon::DefaultNamesReport() const {
  return fDefaultNames ? fDefaultNames->Report() : TDefaultNamesReport();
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
