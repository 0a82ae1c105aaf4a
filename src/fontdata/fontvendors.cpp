/*
 * Builds the vendor list from text lines of an ID, a separator and a name, then adds fixed entries
 * and sorts the result. Entries pass through AddVendor, which pads the ID to four characters and
 * keeps each ID unique. Lookups scan the whole list for an exact match, so they do not depend on
 * the sort order.
 */
#include "fontdata/fontvendors.h"

#include <algorithm>

#include "fontdata/adobeglyphlistunit.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TFontVendors* FontVendorList = nullptr;

namespace {

// The last argument also cuts longer IDs, so the result is always four characters: "BV" becomes
// "BV" and two blanks, "ABCDE" becomes "ABCD".
QString PadId(const QString& aId) { return aId.leftJustified(4, QLatin1Char(' '), true); }

}  // namespace

void TFontVendors::LoadFromFile(const QString& aFileName) {
  TFileStream stream(aFileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TFontVendors::LoadFromStream(TStream& aStream) {
  Clear();
  aStream.SetPosition(0);
  const QStringList lines = ReadTextLinesUtf8(aStream.ReadAll());
  for (const QString& raw : lines) {
    const QString line = Trim(raw);
    if (line.startsWith(QLatin1Char(';'))) continue;
    int sep = line.indexOf(QLatin1Char('\t'));
    // A tab is looked for first, so a line that has one may contain blanks in its ID; lines with
    // neither separator are ignored.
    if (sep < 0) sep = line.indexOf(QLatin1Char(' '));
    if (sep < 0) continue;
    const QString id = Trim(PadId(line.left(sep)));
    QString name = line.mid(sep + 1).left(255);
    const int amp = name.indexOf(QLatin1String("&amp;"));
    if (amp >= 0) name.replace(amp, 5, QStringLiteral("&"));
    AddVendor(id, Trim(name));
  }
  // Added after the lines of the stream, so these names replace any read for the same IDs.
  AddVendor(QStringLiteral("AIM "), QStringLiteral("Association for Insight Meditation"));
  AddVendor(QStringLiteral("DP  "), QStringLiteral("Designer's personal ID"));
  AddVendor(QStringLiteral("DTPS"), QStringLiteral("DTP-Software / Made with Type-Designer"));
  AddVendor(QStringLiteral("BV  "), QStringLiteral("Brightvale / Made with Quillmark"));
  AddVendor(QStringLiteral("PFED"), QStringLiteral("FontForge / Made with  FontForge"));
  AddVendor(QStringLiteral("PYRS"), QStringLiteral("Fontlab Ltd. / Made with FontLab"));
  AddVendor(QStringLiteral("SFT "), QStringLiteral("Softy / Made with Softy"));
  AddVendor(QStringLiteral("YOUR"), QStringLiteral("Web font service"));
  // Case is ignored for the order only; IDs that differ just in case stay separate entries and
  // keep their relative order.
  std::stable_sort(fItems.begin(), fItems.end(), [](const TFontVendor& a, const TFontVendor& b) {
    return a.Id.compare(b.Id, Qt::CaseInsensitive) < 0;
  });
}

const TFontVendor& TFontVendors::Get(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    RaiseListIndexError(aIndex);
  return fItems[static_cast<size_t>(aIndex)];
}

int TFontVendors::IndexOf(const QString& aId) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].Id == aId) return i;
  return -1;
}

// Yields a null string for an unknown ID; aId must already be padded, since IndexOf compares it as
// given.
QString TFontVendors::GetVendor(const QString& aId) const {
  const int i = IndexOf(aId);
  return i >= 0 ? fItems[static_cast<size_t>(i)].Name : QString();
}

void TFontVendors::AddVendor(const QString& aId, const QString& aName) {
  if (Trim(aId).isEmpty()) return;
  // Padding comes before the lookup because the stored IDs are padded; "BV" would otherwise miss
  // its entry and be added twice.
  const QString id = PadId(aId);
  const int i = IndexOf(id);
  if (i >= 0)
    fItems[static_cast<size_t>(i)].Name = aName;
  else
    fItems.push_back({id, aName});
}

}  // namespace qm
