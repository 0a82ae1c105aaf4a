#pragma once
// What the layout source parsers attach to a feature set while they read,
// before its final shape is known: the declaration and reference tokens of
// its objects (compiler data), placeholder lookups of a type still unknown,
// and context lookups whose table the source decides later.
#include <optional>

#include "featurecode/framework/tokenizer.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"

namespace qm {

enum class TCompilerDataState : uint8_t { udsReference, udsDeclared };

// Kept in a feature-set object's user data (which owns it); the tokens belong
// to the compiler's token list.
class TCompilerDataBase : public TObjectEx {
  QM_OBJECTEX(TCompilerDataBase, Exception)

 public:
  TCompilerDataBase(TAbstractToken* aToken, TCompilerDataState aState, TObjectExData* aSetObject)
      : fSetObject(aSetObject) {
    (aState == TCompilerDataState::udsReference ? fRefToken : fDeclToken) = aToken;
  }
  TAbstractToken* RefTokenBase() const { return fRefToken; }
  TAbstractToken* DeclTokenBase() const { return fDeclToken; }
  void SetRefTokenBase(TAbstractToken* aToken) { fRefToken = aToken; }
  void SetDeclTokenBase(TAbstractToken* aToken) { fDeclToken = aToken; }
  TObjectExData* SetObject() const { return fSetObject; }

 private:
  TAbstractToken* fRefToken = nullptr;
  TAbstractToken* fDeclToken = nullptr;
  TObjectExData* fSetObject;
};

template <class T>
class TCompilerData : public TCompilerDataBase {
 public:
  TCompilerData(T* aToken, TCompilerDataState aState, TObjectExData* aSetObject)
      : TCompilerDataBase(aToken, aState, aSetObject) {}
  T* RefToken() const { return static_cast<T*>(RefTokenBase()); }
  T* DeclToken() const { return static_cast<T*>(DeclTokenBase()); }
  void SetRefToken(T* aToken) { SetRefTokenBase(aToken); }
  void SetDeclToken(T* aToken) { SetDeclTokenBase(aToken); }
};

enum class TCompilerLookupType : uint8_t {
  cltEmpty,       // declared without rules: deleted before resolution
  cltReference,   // referenced before (or without) its declaration
  cltSimpleGSUB,  // single, multiple, alternate or ligature entries
  cltContextRef   // a second kind of reference placeholder
};

class TCompilerLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TCompilerLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;
  // The one GSUB kind all entries fit; single without entries.
  TGSUBSimpleItemType DetermineItemType() const;
};

// A placeholder of type number 0; as a GSUB class it answers IsGSUB, so a
// context lookup that references it counts as a GSUB context lookup.
class TCompilerLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TCompilerLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  TCompilerLookupType CompilerLookupType() const { return fCompilerLookupType; }
  void SetCompilerLookupType(TCompilerLookupType aType) { fCompilerLookupType = aType; }
  TCompilerLookupSub* Sub(int32_t aIndex) const { return static_cast<TCompilerLookupSub*>(SubTables().Items(aIndex)); }

  uint8_t GetInternalLookupType() const override { return 0; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TCompilerLookupSub(FeatureSet(), this); }
  bool IsGSUB() const override { return true; }
  bool IsGPOS() const override { return false; }
  // The subtables' kinds combined; invalid without subtables.
  TGSUBSimpleItemType DetermineItemType() const;

 private:
  TCompilerLookupType fCompilerLookupType = TCompilerLookupType::cltEmpty;
};

enum class TLookupContextType : uint8_t { ctUnknown, ctGPOS, ctGSUB };

class TCompilerLookupContext : public TAbstractContextBaseLookup {
  QM_FEATURESET_OBJECT(TCompilerLookupContext)

 public:
  using TAbstractContextBaseLookup::TAbstractContextBaseLookup;
  TLookupContextType LookupContextType() const { return fLookupContextType; }
  void SetLookupContextType(TLookupContextType aType) { fLookupContextType = aType; }

  uint8_t GetInternalLookupType() const override { return 0; }
  TAbstractFeatureSetLookupSub* NewSubTable() override;
  bool IsGPOS() const override { return fLookupContextType == TLookupContextType::ctGPOS; }
  bool IsGSUB() const override { return fLookupContextType == TLookupContextType::ctGSUB; }

 private:
  TLookupContextType fLookupContextType = TLookupContextType::ctUnknown;
};

// One step of the combination of entry kinds: single fits every other kind,
// multiple, alternate and ligature never mix; nothing means no entry yet.
std::optional<TGSUBSimpleItemType> CombineCompilerItemTypes(std::optional<TGSUBSimpleItemType> aSoFar,
                                                            TGSUBSimpleItemType aNext);

}  // namespace qm
