#pragma once
// The reference data module: owns every application-wide reference list of
// the font model, fills them once at start-up (InitFontData) from the best
// data folder, with built-in fallbacks for the vendor list, the mirroring
// pairs, the glyph list and the legacy glyph names, and publishes each as a
// global that the rest of the program reads.
//
// It lives here, above the shaping layer, because it creates the shaping
// layer's script table and this layer's code-page resources.
//
// Everything runs on the main thread before the windows and worker threads
// that read the lists exist; InitFontData finishes every lazily built index
// before it returns, so afterwards the lists are only read. Three lists are
// made when first asked for, under their own guard: the code-page lists and
// the glyph sets, which opening a font never reads, and the default glyph
// names, derived from the Unicode names. Until that list is made a name's
// code point is answered from a table of every character's name hash, kept
// in the per-user cache folder ("defaultnames.cache") for the next start of
// the same build with the same reference data (TDefaultNameTable).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "document/bvcresourcegroupinline.h"
#include "fontdata/bvcresourceinline.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EGlobalDataModuleError, Exception)

class TDefaultNamesBeforeFill;

// Where the table behind the default names' single answers came from.
enum class TDefaultNamesTable : uint8_t {
  dntNone,  // not there (yet): being made, or it could not be
  dntRead,  // read from the cache file
  dntMade,  // worked out at this start
};

// What the default names cost since the last InitFontData, before their
// list is filled: the table's source, how many names the rules worked out
// (its making counts every character) and how many names' code points were
// asked.
struct TDefaultNamesReport {
  TDefaultNamesTable Table = TDefaultNamesTable::dntNone;
  int64_t NamesWorkedOut = 0;
  int64_t NamesAsked = 0;
};

class TdmGlobalNon : public TObjectEx {
  QM_OBJECTEX(TdmGlobalNon, EGlobalDataModuleError)

 public:
  // Creates the components, the preview texts and the eleven globals
  // (empty), and publishes CodePageResources. Only one module exists at a
  // time; a corrupt built-in resource raises.
  TdmGlobalNon();
  // Frees the globals in reverse order of creation and clears them.
  ~TdmGlobalNon() override;
  TdmGlobalNon(const TdmGlobalNon&) = delete;
  TdmGlobalNon& operator=(const TdmGlobalNon&) = delete;

  // Loads everything; never raises.
  void InitFontData();
  // Writes the preview texts to "preview.txt" in the settings folder.
  void SaveSettings();
  TDefaultNamesReport DefaultNamesReport() const;

  QStringList PreviewText;

  TbvcResourceGroupInline bvcrgiCodepages{QStringLiteral("bvcrgiCodepages")};
  TbvcResourceInline riVendors{QStringLiteral("riVendors")};
  TbvcResourceInline riOmpl{QStringLiteral("riOmpl")};
  TbvcResourceInline bvcRIAGLFN{QStringLiteral("bvcRIAGLFN")};
  TbvcResourceInline riLegacyGlyphNames{QStringLiteral("riLegacyGlyphNames")};

 private:
  void LoadScripts();
  void LoadNames();
  void LoadBlocks();
  void LoadGlyphSets();
  void LoadVendors();
  void LoadGlyphList();
  void LoadLegacyGlyphNames();
  void LoadCodePages();
  void BuildDefaultGlyphNames();
  void FinishIndexes();

  // Shared with the default names' answers; dropped before the lists it reads.
  std::shared_ptr<TDefaultNamesBeforeFill> fDefaultNames;
};

extern TdmGlobalNon* dmGlobalNon;

}  // namespace qm
