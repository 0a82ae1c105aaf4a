/*
 * Carries a font's variation axes and named instances to and from the bytes of an 'fvar' table.
 * Both directions are static and work on the container passed in, so the table object's own state
 * plays no part. Reading checks the header's counts and sizes before it adds anything to the font,
 * then fills the axes ahead of the instances, whose records hold one coordinate per axis. Writing
 * takes just the used axes and the included instances, and maps design coordinates to user ones.
 */
#include "tables/tablefvar.h"

#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"

namespace qm {

using vartables::RaiseError;
using vartables::RaiseVersion;
using vartables::ReadFixed;
using vartables::UsedAxes;
using vartables::WriteFixed;

TTableFvar::TTableFvar(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableFvar", aTableTag, "fvar"); }

void TTableFvar::Read(TStream& aStream, TFontContainer& aFont) {
  const int64_t start = aStream.Position();
  // The table is taken to reach from the current position to the end of the stream, so the stream
  // must end where the table does.
  const int64_t size = aStream.Size() - start;
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("fvar", major, minor);
  const uint16_t axesArrayOffset = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);  // reserved
  const uint16_t axisCount = ReadUInt16BE(aStream);
  const uint16_t axisSize = ReadUInt16BE(aStream);
  const uint16_t instanceCount = ReadUInt16BE(aStream);
  const uint16_t instanceSize = ReadUInt16BE(aStream);
  // Records too small for their fields would be read into their neighbours,
  // and the counts of a damaged header must not run past the table.
  const int64_t axesEnd = int64_t(axesArrayOffset) + int64_t(axisCount) * axisSize;
  // With two axes of 20 bytes at offset 16, axesEnd is 56; three instances of 12 bytes then need a
  // table of 92 bytes.
  if (axesEnd + int64_t(instanceCount) * instanceSize > size)
    RaiseError(QStringLiteral("The fvar axis and instance records run past the table (%d bytes)"), {size});
  // A tag, three 4-byte values, the flags and the name id make 20 bytes.
  if (axisCount > 0 && axisSize < 20) RaiseError(QStringLiteral("Invalid fvar axis record size (%d)"), {int32_t(axisSize)});
  if (instanceCount > 0 && instanceSize < 4 + 4 * int32_t(axisCount))
    RaiseError(QStringLiteral("Invalid fvar instance record size (%d)"), {int32_t(instanceSize)});

  TVariationAxes& axes = aFont.VariationAxes();
  for (int32_t i = 0; i < axisCount; ++i) {
    // Seeking by the declared size skips whatever a longer record holds after the fields read
    // here.
    aStream.SetPosition(start + axesArrayOffset + int64_t(i) * axisSize);
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->axisUsed = true;
    axis->InitByTag(ReadTag(aStream));
    axis->minValue = ReadFixed(aStream);
    axis->defaultValue = ReadFixed(aStream);
    axis->maxValue = ReadFixed(aStream);
    // Bit 0 alone is kept; Write puts back 1 or 0, so other flag bits do not survive a round trip.
    axis->axisHidden = (ReadUInt16BE(aStream) & 1) != 0;
    axis->axisNameID = ReadUInt16BE(aStream);
    axis->SetSelected(i == 0);
  }
  axes.RebuildIds();

  TVarInstances& instances = aFont.VarInstances();
  for (int32_t i = 0; i < instanceCount; ++i) {
    aStream.SetPosition(start + axesEnd + int64_t(i) * instanceSize);
    TVarInstance* instance = instances.AddInstance();
    instance->SetInclude(true);
    instance->SubfamilyNameID = ReadUInt16BE(aStream);
    instance->flags = ReadUInt16BE(aStream);
    for (int32_t k = 0; k < axisCount; ++k) instance->Coordinates.Add(float(ReadFixed(aStream)));
    // The PostScript name id is optional and shows only in the record size: with two axes, 14
    // bytes include it and 12 do not.
    if (instanceSize == 4 * int32_t(axisCount) + 6) instance->PostScriptNameID = ReadUInt16BE(aStream);
  }
}

void TTableFvar::Write(TFontContainer& aFont, TStream& aStream) {
  TVariationAxes& axes = aFont.VariationAxes();
  axes.RebuildIds();
  const std::vector<TVariationAxis*> used = UsedAxes(axes);
  TVarInstances& instances = aFont.VarInstances();
  std::vector<TVarInstance*> included;
  for (int i = 0; i < instances.Count(); ++i)
    if (instances[i]->Include()) included.push_back(instances[i]);
  const bool postScriptNames = instances.IncludesPostScriptNames();
  const uint16_t axisCount = uint16_t(used.size());
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 16);
  WriteUInt16BE(aStream, 2);
  WriteUInt16BE(aStream, axisCount);
  WriteUInt16BE(aStream, 20);
  WriteUInt16BE(aStream, uint16_t(included.size()));
  // One size serves all instance records, so a single PostScript name makes every record carry the
  // field. Read recognises it by this same sum.
  WriteUInt16BE(aStream, uint16_t(4 * axisCount + (postScriptNames ? 6 : 4)));
  for (const TVariationAxis* axis : used) {
    WriteTag(aStream, axis->AxisTag);
    WriteFixed(aStream, axis->minValue);
    WriteFixed(aStream, axis->defaultValue);
    WriteFixed(aStream, axis->maxValue);
    WriteUInt16BE(aStream, axis->axisHidden ? 1 : 0);
    WriteUInt16BE(aStream, axis->axisNameID);
  }
  for (const TVarInstance* instance : included) {
    WriteUInt16BE(aStream, uint16_t(instance->SubfamilyNameID));
    WriteUInt16BE(aStream, 0);
    for (const TVariationAxis* axis : used) {
      const int index = axis->LocationIndex();
      // Coordinates are looked up by the axis's location index, not by its place among the used
      // axes. An instance with no value there gets the axis's default, also in design space, so
      // both cases go through the same mapping.
      const double design = index >= 0 && index < instance->Coordinates.Count() ? instance->Coordinates[index]
                                                                                 : axis->DesignSpaceDef();
      WriteFixed(aStream, axis->DesignSpaceToUser(design));
    }
    if (postScriptNames) WriteUInt16BE(aStream, uint16_t(instance->PostScriptNameID));
  }
}

}  // namespace qm
