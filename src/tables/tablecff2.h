#pragma once
// The 'CFF2' table object: on import it keeps the table's bytes for the CFF2
// importer; on export it writes a new table from the document and its
// default master through the CFF2 writer (cff2exporter).
#include <QStringList>

#include "tables/tableotbase.h"

namespace qm {

class TFontContainer;
class TFontMaster;

class TTableCFF2 : public TTableOTBase {
 public:
  explicit TTableCFF2(const TTag& aTableTag = "CFF2");

  // Set by the exporter before writing; neither is owned.
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetFontContainer(TFontContainer* aValue) { fFontContainer = aValue; }
  TFontMaster* DefaultMaster() const { return fDefaultMaster; }
  void SetDefaultMaster(TFontMaster* aValue) { fDefaultMaster = aValue; }

  // With a document and default master set, a new table written by the
  // CFF2 writer; else the bytes the table holds.
  void SaveToStream(TStream& aStream) const override;
  // Writes the new table into the held bytes now and lets go of the
  // document, so the sfnt can be put together while the document changes;
  // the writer's messages go to aWarnings.
  void Build(QStringList* aWarnings = nullptr);
  bool IsEmpty() const override { return !fFontContainer && TTableOTBase::IsEmpty(); }

 private:
  void Write(TStream& aStream, QStringList* aWarnings) const;

  TFontContainer* fFontContainer = nullptr;
  TFontMaster* fDefaultMaster = nullptr;
};

}  // namespace qm
