#include "featurecode/decompiler/decompiler.base.h"

#include "fontdata/fontdata.languages.h"
#include "foundation/utils.localzone.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"

namespace qm {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

TAbstractOpenTypeDecompiler::TAbstractOpenTypeDecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName,
                                                         const QString& aCopyright)
    : fFeatureSet(aFeatureSet), fFontName(aFontName), fCopyright(aCopyright) {}

QDateTime TAbstractOpenTypeDecompiler::Now() const { return fClock ? fClock() : LocalNow(); }

QString TAbstractOpenTypeDecompiler::DecompileAll() {
  fDecompilerMode = TDecompilerMode::dmFeatureSet;
  fOutput.clear();
  fOutput.reserve(1 << 16);
  WriteFeatureSet();
  return fOutput;
}

QString TAbstractOpenTypeDecompiler::DecompileLookup(TAbstractFeatureSetLookup* aLookup) {
  fDecompilerMode = TDecompilerMode::dmLookup;
  return WriteLookup(aLookup);
}

QString TAbstractOpenTypeDecompiler::WriteLookup(TAbstractFeatureSetLookup* aLookup) {
  BeginLookup(aLookup);
  if (!SkipSubTables(aLookup)) {
    const TFeatureSetLookupSubList& subs = aLookup->SubTables();
    for (int32_t i = 0; i < subs.Count(); ++i) {
      TAbstractFeatureSetLookupSub* sub = subs.Items(i);
      if (SkipSubTable(aLookup, i)) continue;
      BeginSubTable(aLookup, sub, i);
      // Types 3, 4 and 6 share the mark routine. A number without a case, such as 8, writes
      // nothing between the begin and end hooks.
      switch (aLookup->GetInternalLookupType()) {
        case 1: DecompileSinglePos(sub, i); break;
        case 2: DecompilePairPos(sub, i); break;
        case 3:
        case 4:
        case 6: DecompileMarkPos(sub, i); break;
        case 5: DecompileContextPos(sub, i); break;
        case 7: DecompileCursivePos(sub, i); break;
        case 11: DecompileSingleSubst(sub, i); break;
        case 12: DecompileMultipleSubst(sub, i); break;
        case 13: DecompileAlternateSubst(sub, i); break;
        case 14: DecompileLigatureSubst(sub, i); break;
        case 15: DecompileContextSubst(sub, i); break;
        case 17: DecompileReverseChainSubst(sub, i); break;
        default: break;
      }
      EndSubTable(aLookup, sub, i);
    }
  }
  EndLookup(aLookup);
  return fOutput;
}

// With both flags set after "a", the text becomes "a", two breaks, then the indent: the first
// break ends the line, the second makes the empty one.
void TAbstractOpenTypeDecompiler::BeginLine() {
  FlushEmptyLine();
  FlushEndLine();
  fOutput += fIndent;
}

void TAbstractOpenTypeDecompiler::FlushEmptyLine() {
  if (!fPendingEmptyLine) return;
  fPendingEmptyLine = false;
  fOutput += kLineBreak;
}

void TAbstractOpenTypeDecompiler::FlushEndLine() {
  if (!fPendingEndLine) return;
  fPendingEndLine = false;
  fOutput += kLineBreak;
}

void TAbstractOpenTypeDecompiler::IndentInc() {
  ++fIndentCount;
  RebuildIndent();
}

void TAbstractOpenTypeDecompiler::IndentDec() {
  --fIndentCount;
  RebuildIndent();
}

// A new size or character takes effect here, at the next IndentInc or IndentDec. A depth of 2 with
// size 4 gives eight characters.
void TAbstractOpenTypeDecompiler::RebuildIndent() {
  const int32_t count = fIndentCount * fIndentSize;
  fIndent = count > 0 ? QString(count, fIndentChar) : QString();
}

// Beginning one more line writes the last line's pending break, so the text ends with a break.
void TAbstractOpenTypeDecompiler::FinishOutput() {
  CancelEmptyLine();
  BeginLine();
  EndLine();
}

void TAbstractOpenTypeDecompiler::AddLcidComment(int32_t aLanguageId) {
  fOutput += QStringLiteral(" # ") + LanguageNameFromLcid(aLanguageId);
}

void TAbstractOpenTypeDecompiler::AddWarning(const QString& aText) const {
  if (fWarnings.split(QLatin1Char('\n')).contains(aText)) return;
  if (!fWarnings.isEmpty()) fWarnings += QLatin1Char('\n');
  fWarnings += aText;
}

}  // namespace qm
