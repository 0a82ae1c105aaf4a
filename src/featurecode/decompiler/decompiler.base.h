#pragma once
// The base of the writers that turn a feature set, or one lookup, back into
// source text: the output with its indentation and lazily written line
// breaks, and the walk of one lookup that hands each subtable to the writer
// of its kind.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

class TOpenTypeFeatureSet;
class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;

enum class TDecompilerMode : uint8_t { dmFeatureSet, dmLookup };

// The time a written file's header names; the local time now when none is given.
using TDecompilerClock = std::function<QDateTime()>;

class TAbstractOpenTypeDecompiler : public TObjectEx {
  QM_OBJECTEX(TAbstractOpenTypeDecompiler, Exception)

 public:
  TAbstractOpenTypeDecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName, const QString& aCopyright);
  ~TAbstractOpenTypeDecompiler() override = default;
  TAbstractOpenTypeDecompiler(const TAbstractOpenTypeDecompiler&) = delete;
  TAbstractOpenTypeDecompiler& operator=(const TAbstractOpenTypeDecompiler&) = delete;

  // The whole set as text; one call per writer.
  QString DecompileAll();
  // One lookup as text; the last line has no line break.
  QString DecompileLookup(TAbstractFeatureSetLookup* aLookup);
  // The lookup walk; returns the output written so far.
  QString WriteLookup(TAbstractFeatureSetLookup* aLookup);

  // What the writer dropped or renamed, one line each, naming what it was.
  const QString& Warnings() const { return fWarnings; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  TDecompilerMode Mode() const { return fDecompilerMode; }
  QChar IndentChar() const { return fIndentChar; }
  void SetIndentChar(QChar aChar) { fIndentChar = aChar; }
  int32_t IndentSize() const { return fIndentSize; }
  void SetIndentSize(int32_t aSize) { fIndentSize = aSize; }
  void SetClock(TDecompilerClock aClock) { fClock = std::move(aClock); }
  // The clock's time, or the local time now without one.
  QDateTime Now() const;

  // ---- output
  void BeginLine();
  void EndLine() { fPendingEndLine = true; }
  void AddEmptyLine() { fPendingEmptyLine = true; }
  void CancelEmptyLine() { fPendingEmptyLine = false; }
  void FlushEmptyLine();
  void FlushEndLine();
  void AddText(const QString& aText) { fOutput += aText; }
  void AddText(QLatin1StringView aText) { fOutput += aText; }
  void AddText(QChar aChar) { fOutput += aChar; }
  void AddFormat(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) { fOutput += Format(aFormat, aArgs); }
  void AddLine(const QString& aText) {
    BeginLine();
    AddText(aText);
    EndLine();
  }
  void IndentInc();
  void IndentDec();
  void FinishOutput();
  void AddLcidComment(int32_t aLanguageId);
  void ClearOutput() { fOutput.clear(); }
  const QString& Output() const { return fOutput; }
  bool EmptyLinePending() const { return fPendingEmptyLine; }
  // Takes back text already written, such as lines that nothing came to need.
  void RemoveOutput(qsizetype aPosition, qsizetype aLength) { fOutput.remove(aPosition, aLength); }
  // Also from the const notation routines: the warnings are a record beside the text.
  void AddWarning(const QString& aText) const;

 protected:
  virtual void EndLookup(TAbstractFeatureSetLookup*) {}
  virtual void EndSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*, int32_t) {}
  virtual void BeginLookup(TAbstractFeatureSetLookup*) {}
  virtual void BeginSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*, int32_t) {}
  virtual bool SkipSubTables(TAbstractFeatureSetLookup*) { return false; }
  // A subtable the language cannot hold at all is left out whole.
  virtual bool SkipSubTable(TAbstractFeatureSetLookup*, int32_t) { return false; }
  virtual void DecompileSinglePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompilePairPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompileCursivePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompileMarkPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompileContextPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompileSingleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) {
    DecompileSimpleSubst(aSub, aIndex);
  }
  virtual void DecompileMultipleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) {
    DecompileSimpleSubst(aSub, aIndex);
  }
  virtual void DecompileAlternateSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) {
    DecompileSimpleSubst(aSub, aIndex);
  }
  virtual void DecompileLigatureSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) {
    DecompileSimpleSubst(aSub, aIndex);
  }
  virtual void DecompileSimpleSubst(TAbstractFeatureSetLookupSub*, int32_t) {}
  virtual void DecompileContextSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void DecompileReverseChainSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) = 0;
  virtual void WriteFeatureSet() = 0;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  TDecompilerMode fDecompilerMode = TDecompilerMode::dmFeatureSet;
  QString fFontName;
  QString fCopyright;

 private:
  void RebuildIndent();

  QString fIndent;
  QChar fIndentChar;
  int32_t fIndentCount = 0;
  int32_t fIndentSize = 0;
  bool fPendingEmptyLine = false;
  bool fPendingEndLine = false;
  QString fOutput;
  mutable QString fWarnings;
  TDecompilerClock fClock;
};

}  // namespace qm
