#pragma once
// Rules of the simple GSUB lookups built from glyph ids, written through the
// packer, and fontTools as an oracle of the written bytes.
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.multiple.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"

namespace gsubtest {

using namespace qm;

// A class position: one id is the glyph's single-glyph class, several a
// user class of those glyphs.
using TPosition = std::vector<int>;

class TGSUBDocument : public layouttest::TLayoutDocument {
 public:
  explicit TGSUBDocument(int32_t aGlyphCount = 40) : TLayoutDocument(aGlyphCount) { RegisterGSUBSimpleLookups(*Set); }

  TGlyphClass* ClassOf(const TPosition& aIds) {
    if (aIds.size() == 1) return Classes().ForceByGlyphId(aIds[0]);
    auto* c = new TGlyphClass(Set.get(), TGlyphClassSource::gcsUser);
    for (int id : aIds) c->AddGlyphByID(id);
    c->SetName(QStringLiteral("c%1").arg(Classes().Count()));
    Classes().Add(c);
    return c;
  }

  // A lookup of the internal type with one subtable.
  template <class Sub>
  Sub* AddSub(uint8_t aType) {
    TAbstractFeatureSetLookup* lookup = Set->AddLookup(aType);
    lookup->SetName(QStringLiteral("L%1").arg(Set->Lookups().Count()));
    return static_cast<Sub*>(lookup->AddSubTable());
  }

  // A subtable of a lookup of a type without a class of its own.
  TGSUBUnknownLookupSub* AddUnknownSub() {
    auto* lookup = new TGSUBUnknownLookup(Set.get());
    Set->Lookups().Add(lookup);
    return static_cast<TGSUBUnknownLookupSub*>(lookup->AddSubTable());
  }

  TGSUBSimpleItem* AddRule(TAbstractGSUBSimpleLookupSub* aSub, const std::vector<TPosition>& aInput,
                           const std::vector<TPosition>& aOutput) {
    auto* item = new TGSUBSimpleItem(Set.get());
    for (const TPosition& p : aInput) item->Input().Add(ClassOf(p));
    for (const TPosition& p : aOutput) item->Output().Add(ClassOf(p));
    aSub->Items().Add(item);
    return item;
  }
};

// Input glyph ids, then "->", then output glyph ids; a class shows as [a b].
inline QString Describe(const TGSUBSimpleItem* aItem) {
  auto list = [](const TGlyphClassReferenceList& aList) {
    QStringList parts;
    for (const TGlyphClass* c : aList) {
      QStringList ids;
      for (const TGlyphCore* g : c->Glyphs()) ids << QString::number(g->GlyphIndex());
      parts << (ids.size() == 1 ? ids[0] : QLatin1Char('[') + ids.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    return parts.join(QLatin1Char(' '));
  };
  return list(aItem->Input()) + QStringLiteral(" -> ") + list(aItem->Output());
}

inline QStringList Describe(const TGSUBSimpleList& aList) {
  QStringList rules;
  for (const TGSUBSimpleItem* item : aList) rules << Describe(item);
  return rules;
}

// The subtable written alone, its parts placed behind it.
using layouttest::Read;
using layouttest::Written;

// fontTools' decoding of each table (gsub_oracle.py); empty when fontTools
// cannot be run, which the caller turns into a skip.
inline std::optional<QStringList> Oracle(const QStringList& aArguments, const QStringList& aInput = {}) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("gsub_oracle.py"));
  if (!QFileInfo::exists(python) || !QFileInfo::exists(script)) return std::nullopt;
  QProcess process;
  process.start(python, QStringList{script} + aArguments);
  if (!aInput.isEmpty()) process.write((aInput.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
  process.closeWriteChannel();
  if (!process.waitForFinished(120000)) return std::nullopt;
  if (process.exitCode() != 0) {
    if (process.readAllStandardError().contains("No module named")) return std::nullopt;
    ADD_FAILURE() << "oracle failed: " << process.readAllStandardError().toStdString();
    return QStringList();
  }
  QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace gsubtest
