#pragma once
// How the font import reaches the compiler of VOLT project sources (the
// 'TSIV' table): the compiler's unit installs a maker at start-up. Without
// one, a font's TSIV source is left aside and the layout read from GSUB and
// GPOS stays, as after a failed compile. The compile stays inside the import
// rather than after it: the legacy kern table is weighed against the set it
// gives, and every caller of the importer gets the same font.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "fontdata/fontdata.enumset.h"

namespace qm {

class TFontContainer;
class TOpenTypeFeatureSet;

enum class TVOLTParserOption : uint8_t { vpoUseGlyphIds, vpoCopyGlyphNames, vpoCaseSensitive };
QM_ENUM_LAST(TVOLTParserOption, vpoCaseSensitive)
using TVOLTParserOptions = TEnumSet<TVOLTParserOption>;

enum class TCompileStatus : uint8_t { csInit, csSucceeded, csFailed, csCancelled };
QM_ENUM_LAST(TCompileStatus, csCancelled)

class IVOLTCompiler {
 public:
  virtual ~IVOLTCompiler() = default;
  // Compiles the source into a new feature set of the target's document;
  // Status tells how it went (a failure raises nothing).
  virtual std::unique_ptr<TOpenTypeFeatureSet> CompileFeatureSet(const QString& aSource) = 0;
  virtual TCompileStatus Status() const = 0;
  // The document edits of the last successful compile (the project's glyph
  // names, types and component counts); the caller applies them.
  virtual void ApplyDocumentChanges(TFontContainer&) {}

  TVOLTParserOptions fVOLTOptions;
};

using TVOLTCompilerMaker = std::function<std::unique_ptr<IVOLTCompiler>(TOpenTypeFeatureSet& aTarget)>;

// Installs (or, with an empty maker, removes) the compiler's maker; answers
// the one it replaces.
TVOLTCompilerMaker SetVOLTCompilerMaker(TVOLTCompilerMaker aMaker);
// A compiler for the target, or nullptr when none is installed.
std::unique_ptr<IVOLTCompiler> CreateVOLTCompiler(TOpenTypeFeatureSet& aTarget);

}  // namespace qm
