/*
 * Moves the 'STAT' table between its stream form and the font's axes and style attributes. Read
 * matches the design axes by tag against those the font already has, adds the missing ones, and
 * then builds one axis value object per record of a known format. Write does the reverse: it
 * numbers the axes, lays out header and axis records, and collects the value records in a buffer
 * so that their offsets are known before they are written. The table object itself holds none of
 * this, as both directions work on the font container passed in.
 */
#include "tables/tablestat.h"

#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"
#include "variations/variations.stat.h"

namespace qm {

using vartables::RaiseError;
using vartables::ReadFixed;
using vartables::WriteFixed;

TTableSTAT::TTableSTAT(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableSTAT", aTableTag, "STAT"); }

// Positions are taken from where the stream stands on entry, so the table needn't begin at 0. Any
// axes known from 'fvar' must already be in the font, or they would be added here as unused ones.
// A major version other than 1 leaves the font untouched.
void TTableSTAT::Read(TStream& aStream, TFontContainer& aFont) {
  const int64_t start = aStream.Position();
  const int64_t end = aStream.Size();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) return;
  const uint16_t designAxisSize = ReadUInt16BE(aStream);
  const uint16_t designAxisCount = ReadUInt16BE(aStream);
  const uint32_t designAxesOffset = ReadUInt32BE(aStream);
  const uint16_t axisValueCount = ReadUInt16BE(aStream);
  const uint32_t axisValueOffsets = ReadUInt32BE(aStream);
  TStyleAttributes& style = aFont.StyleAttributes();
  // The fallback name ID was added in version 1.1, so a 1.0 header ends before it.
  if (minor != 0) style.ElidedFallbackNameID = ReadUInt16BE(aStream);

  TVariationAxes& axes = aFont.VariationAxes();
  std::vector<TTag> tags;
  // An axis record needs 8 bytes: tag 4, name ID 2, ordering 2. The declared size is used as the
  // stride, so longer records are read by their first 8 bytes.
  if (designAxisCount > 0 && designAxesOffset > 0 && designAxisSize > 7) {
    if (start + int64_t(designAxesOffset) + int64_t(designAxisCount) * designAxisSize > end)
      RaiseError(QStringLiteral("The STAT design axis records run past the table"));
    for (int32_t i = 0; i < designAxisCount; ++i) {
      aStream.SetPosition(start + designAxesOffset + int64_t(i) * designAxisSize);
      const TTag tag = ReadTag(aStream);
      tags.push_back(tag);
      const uint16_t nameID = ReadUInt16BE(aStream);
      const uint16_t ordering = ReadUInt16BE(aStream);
      TVariationAxis* axis = axes.FindByTag(tag);
      if (!axis) {
        axis = axes.AddVariationAxis(-1);
        // An axis met here for the first time has no variation data behind it and serves naming
        // alone.
        axis->axisUsed = false;
        axis->InitByTag(tag);
        // Set after InitByTag so that the name ID from the table is the one that stays.
        axis->axisNameID = nameID;
      } else if (nameID != axis->axisNameID) {
        // fvar and STAT may name the axis apart; the names read later keep both.
        axis->statAxisNameID = nameID;
      }
      axis->axisOrdering = ordering;
    }
    axes.RebuildIds();
  }

  // Axis indexes in value records count this table's design axis records, which may be ordered
  // differently from the font's axes. The tag is therefore the link: index 1 gives the second tag
  // read, and that tag finds the axis. If the axis records were skipped, tags is empty and no
  // index is valid.
  const auto axisOf = [&](uint16_t aIndex) {
    CheckListIndex(aIndex, int64_t(tags.size()));
    TVariationAxis* axis = axes.FindByTag(tags[aIndex]);
    if (!axis) RaiseError(QStringLiteral("Axis not found in VariationAxes"));
    return axis;
  };
  for (int32_t i = 0; i < axisValueCount; ++i) {
    aStream.SetPosition(start + axisValueOffsets + 2 * int64_t(i));
    const uint16_t offset = ReadUInt16BE(aStream);
    // Each offset counts from the start of the offset array, not of the table. With the array at
    // 36 and an entry of 4, the record begins at byte 40.
    aStream.SetPosition(start + axisValueOffsets + offset);
    const uint16_t format = ReadUInt16BE(aStream);
    // Records of unknown format are skipped before an object is created, so they don't leave empty
    // values in the list.
    if (format < 1 || format > 4) continue;
    TStatAxisValue* value = style.StatAxisValues.AddStatAxisValue();
    value->format = format;
    value->SetSelected(i == 0);
    // Format 4 names a combination of axes: a count comes where the other formats hold the axis
    // index, and pairs of axis and value follow the name ID.
    if (format == 4) {
      const uint16_t count = ReadUInt16BE(aStream);
      value->SetFlags(ReadUInt16BE(aStream));
      value->valueNameID = ReadUInt16BE(aStream);
      for (int32_t k = 0; k < count; ++k) {
        // The axis index is read in its own statement because C++ doesn't fix the order in which
        // arguments are evaluated, and the value follows it in the stream.
        TVariationAxis* axis = axisOf(ReadUInt16BE(aStream));
        value->AddAxisValue(axis, ReadFixed(aStream));
      }
      continue;
    }
    TVariationAxis* axis = axisOf(ReadUInt16BE(aStream));
    value->SetFlags(ReadUInt16BE(aStream));
    value->valueNameID = ReadUInt16BE(aStream);
    value->AddAxisValue(axis, ReadFixed(aStream));
    // Format 2 adds the range the nominal value stands for, format 3 the value it is style-linked
    // to, such as Bold for Regular.
    if (format == 2) {
      value->rangeMinValue = ReadFixedRecBE(aStream);
      value->rangeMaxValue = ReadFixedRecBE(aStream);
    } else if (format == 3) {
      value->linkedValue = ReadFixed(aStream);
    }
  }
}

void TTableSTAT::Write(TFontContainer& aFont, TStream& aStream) {
  TVariationAxes& axes = aFont.VariationAxes();
  // Done first because value records refer to axes by ItemIndex, which has to match the order of
  // the axis records written below.
  axes.RebuildIds();
  const TStatAxisValues& values = aFont.StyleAttributes().StatAxisValues;
  const int axisCount = axes.Count();
  const int valueCount = values.Count();
  WriteUInt16BE(aStream, 1);
  // Version 1.2 is written whatever was read. The header takes 20 bytes, so the axis records start
  // at 20 and, at 8 bytes each, the offset array at 20 + 8 * axisCount; with two axes that is 36.
  // A part without entries gets offset 0.
  WriteUInt16BE(aStream, 2);
  WriteUInt16BE(aStream, 8);
  WriteUInt16BE(aStream, uint16_t(axisCount));
  WriteUInt32BE(aStream, axisCount > 0 ? 20 : 0);
  WriteUInt16BE(aStream, uint16_t(valueCount));
  WriteUInt32BE(aStream, valueCount > 0 ? uint32_t(20 + 8 * axisCount) : 0);
  WriteUInt16BE(aStream, uint16_t(aFont.StyleAttributes().ElidedFallbackNameID));
  for (int i = 0; i < axisCount; ++i) {
    WriteTag(aStream, axes[i]->AxisTag);
    WriteUInt16BE(aStream, axes[i]->StatNameID());
    WriteUInt16BE(aStream, axes[i]->axisOrdering);
  }
  TMemoryStream data;
  std::vector<uint32_t> offsets;
  for (int v = 0; v < valueCount; ++v) {
    const TStatAxisValue& value = *values[v];
    // The offset array comes before the records, so its own length is counted in. Three format 1
    // values of 12 bytes each get the offsets 6, 18 and 30.
    offsets.push_back(uint32_t(2 * valueCount + data.Size()));
    // Offsets have 16 bits; a larger one raises instead of being cut to a wrong position. The
    // header and axis records are already in the stream by then.
    if (offsets.back() > 0xFFFF) RaiseError(QStringLiteral("STAT: the axis values pass 64 KB at value %1").arg(v));
    const uint16_t flags = uint16_t((value.OlderSiblingFont() ? 1 : 0) | (value.Elidable() ? 2 : 0));
    // Formats 1 to 3 describe a single axis, so the first combination is used; without one, index
    // and value are written as 0.
    const TAxisItem* first = value.axisCombinations.Count() > 0 ? value.axisCombinations[0] : nullptr;
    const uint16_t firstAxis = first && first->axis ? uint16_t(first->axis->ItemIndex()) : 0;
    const double firstValue = first ? first->value : 0;
    WriteUInt16BE(data, value.format);
    switch (value.format) {
      case 1:
      case 2:
      case 3:
        WriteUInt16BE(data, firstAxis);
        WriteUInt16BE(data, flags);
        WriteUInt16BE(data, value.valueNameID);
        WriteFixed(data, firstValue);
        if (value.format == 2) {
          WriteFixedRecBE(data, value.rangeMinValue);
          WriteFixedRecBE(data, value.rangeMaxValue);
        } else if (value.format == 3) {
          WriteFixed(data, value.linkedValue);
        }
        break;
      case 4:
        WriteUInt16BE(data, uint16_t(value.axisCombinations.Count()));
        WriteUInt16BE(data, flags);
        WriteUInt16BE(data, value.valueNameID);
        for (int c = 0; c < value.axisCombinations.Count(); ++c) {
          const TAxisItem* item = value.axisCombinations[c];
          WriteUInt16BE(data, item->axis ? uint16_t(item->axis->ItemIndex()) : 0);
          WriteFixed(data, item->value);
        }
        break;
      default:
        break;
    }
  }
  // The array goes out before the buffered records, in the same order, as the offsets assume.
  for (uint32_t offset : offsets) WriteUInt16BE(aStream, uint16_t(offset));
  aStream.WriteBuffer(data.Bytes().constData(), data.Size());
}

}  // namespace qm
