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
// names, derived from the Unicode names.
#include <QString>
#include <QStringList>

#include "document/bvcresourcegroupinline.h"
#include "fontdata/bvcresourceinline.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EGlobalDataModuleError, Exception)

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
};

extern TdmGlobalNon* dmGlobalNon;

}  // namespace qm
