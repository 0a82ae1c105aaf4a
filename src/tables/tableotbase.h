#pragma once
// Tables kept as bytes for the readers and writers that interpret them
// elsewhere: the layout tables GSUB, GPOS and GDEF, the outline table glyf,
// the VOLT source table TSIV and the empty signature table DSIG.
#include <QStringList>

#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

// The bytes of a table whose loader is handed a window holding just that table.
class TTableOTBase : public TFontTable {
 public:
  explicit TTableOTBase(const TTag& aTableTag);

  // The whole source stream from its beginning.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return fData.Bytes().isEmpty(); }
  // aLength bytes from the stream's current position; a range that does not
  // fit the stream raises.
  void CopyFrom(TStream& aStream, int64_t aLength);

  TMemoryStream& Data() { return fData; }
  const TMemoryStream& Data() const { return fData; }

 private:
  TMemoryStream fData;
};

class TTableGSUB : public TTableOTBase {
 public:
  explicit TTableGSUB(const TTag& aTableTag = "GSUB");
  // The largest context of the lookups the layout writer wrote (OS/2 usMaxContext).
  int32_t MaxContext() const { return fMaxContext; }
  void SetMaxContext(int32_t aValue) { fMaxContext = aValue; }

 private:
  int32_t fMaxContext = 0;
};

class TTableGPOS : public TTableOTBase {
 public:
  explicit TTableGPOS(const TTag& aTableTag = "GPOS");
  int32_t MaxContext() const { return fMaxContext; }
  void SetMaxContext(int32_t aValue) { fMaxContext = aValue; }

 private:
  int32_t fMaxContext = 0;
};

class TTableGDEF : public TTableOTBase {
 public:
  explicit TTableGDEF(const TTag& aTableTag = "GDEF");
};

// A raw table read by the outline step.
#define QM_DECLARE_RAW_TABLE(Name, Tag)                    \
  class Name : public TStreamTable {                       \
   public:                                                 \
    explicit Name(const TTag& aTableTag = Tag);            \
  };
QM_DECLARE_RAW_TABLE(TTableGlyf, "glyf")
#undef QM_DECLARE_RAW_TABLE

// The VOLT project source; read as text, never written back.
class TTableTSIV : public TFontTable {
 public:
  explicit TTableTSIV(const TTag& aTableTag = "TSIV");
  // A UTF-8 or UTF-16 byte-order mark chooses the encoding, else CP1252.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  const QStringList& Data() const { return fData; }

 private:
  QStringList fData;
};

// The 8-byte header of a signature table without signatures.
class TTableDSIG : public TFontTable {
 public:
  explicit TTableDSIG(const TTag& aTableTag = "DSIG");
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  uint32_t TableVersionNumber() const { return fTableVersionNumber; }
  uint16_t NumSigs() const { return fNumSigs; }
  uint16_t Flag() const { return fFlag; }

 private:
  uint32_t fTableVersionNumber = 1;
  uint16_t fNumSigs = 0;
  uint16_t fFlag = 0;
};

}  // namespace qm
