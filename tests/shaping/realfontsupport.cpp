#include "realfontsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.reader.h"
#include "shaping/shaping.glyphrun.h"
#include "tables/opentypeimporter.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"

namespace realfont {

namespace {

QMap<QByteArray, QByteArray> ReadTables(const QString& aPath) {
  QMap<QByteArray, QByteArray> tables;
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return tables;
  const QByteArray data = file.readAll();
  TMemoryStream stream(data);
  ReadUInt32BE(stream);
  const uint16_t count = ReadUInt16BE(stream);
  stream.SetPosition(12);
  for (uint16_t i = 0; i < count; ++i) {
    QByteArray tag(4, Qt::Uninitialized);
    stream.ReadBuffer(tag.data(), 4);
    ReadUInt32BE(stream);
    const uint32_t offset = ReadUInt32BE(stream);
    const uint32_t length = ReadUInt32BE(stream);
    tables.insert(tag, data.mid(int(offset), int(length)));
  }
  return tables;
}

TGlyphClass* ClassOf(TOpenTypeFeatureSet& aSet, const TGlyphIdList& aGlyphs) {
  auto* c = new TGlyphClass(&aSet, TGlyphClassSource::gcsUser);
  for (uint16_t id : aGlyphs.Items()) c->AddGlyphByID(id);
  c->SetName(QStringLiteral("gdef%1").arg(aSet.GlyphClasses().Count()));
  aSet.GlyphClasses().Add(c);
  return c;
}

// What the import takes from GDEF before GSUB and GPOS are read.
void ImportGDEF(TFontContainer& aFont, const QByteArray& aGDEF) {
  if (aGDEF.size() < 12) return;
  TMemoryStream stream(aGDEF);
  const uint16_t major = ReadUInt16BE(stream);
  const uint16_t minor = ReadUInt16BE(stream);
  const uint16_t glyphClassDef = ReadUInt16BE(stream);
  ReadUInt16BE(stream);
  ReadUInt16BE(stream);
  const uint16_t markAttachClassDef = ReadUInt16BE(stream);
  const uint16_t markGlyphSets = (major == 1 && minor >= 2) ? ReadUInt16BE(stream) : 0;
  TOpenTypeFeatureSet& set = aFont.FeatureSet();
  if (glyphClassDef) {
    static const TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotUnassigned, TGlyphOpenTypeType::gotBase,
                                                TGlyphOpenTypeType::gotLigature, TGlyphOpenTypeType::gotMark,
                                                TGlyphOpenTypeType::gotComponent};
    TOTClassDef classes;
    stream.SetPosition(glyphClassDef);
    classes.LoadFromStream(stream);
    for (int32_t i = 0; i < aFont.Count(); ++i) aFont.Items(i)->SetOTType(TGlyphOpenTypeType::gotUnassigned);
    for (int32_t c = 1; c < classes.ClassCount() && c <= 4; ++c)
      for (uint16_t id : classes.GetClass(c).Items())
        if (id < aFont.Count()) aFont.Items(id)->SetOTType(kTypes[c]);
  }
  if (markAttachClassDef) {
    TOTClassDef classes;
    stream.SetPosition(markAttachClassDef);
    classes.LoadFromStream(stream);
    set.AttachClasses().Add(ClassOf(set, TGlyphIdList{}));
    for (int32_t c = 1; c < classes.ClassCount(); ++c) set.AttachClasses().Add(ClassOf(set, classes.GetClass(c)));
  }
  if (markGlyphSets) {
    stream.SetPosition(markGlyphSets);
    ReadUInt16BE(stream);
    const uint16_t count = ReadUInt16BE(stream);
    std::vector<uint32_t> offsets;
    for (uint16_t i = 0; i < count; ++i) offsets.push_back(ReadUInt32BE(stream));
    for (uint32_t offset : offsets) {
      TOpenTypeCoverageTable coverage;
      stream.SetPosition(markGlyphSets + int64_t(offset));
      coverage.LoadFromStream(stream);
      set.FilterClasses().Add(ClassOf(set, coverage));
    }
  }
}

QString Format(const TGlyphPositioning* aGlyph) {
  const int x = int(std::nearbyint(aGlyph->fPenOffsetX)), y = int(std::nearbyint(aGlyph->fPenOffsetY));
  QString text = aGlyph->GlyphName();
  if (x != 0 || y != 0) text += QStringLiteral("@%1,%2").arg(x).arg(y);
  return text + QStringLiteral("+%1").arg(int(std::nearbyint(aGlyph->fPenAdvance)));
}

}  // namespace

bool OpenShapingFont(TFontContainer& aFont, const QString& aPath) {
  if (!QFileInfo::exists(aPath)) return false;
  TOpenTypeImporter importer(aFont);
  importer.ImportFromFile(aPath);
  const QMap<QByteArray, QByteArray> tables = ReadTables(aPath);
  aFont.BeginUpdate();
  ImportGDEF(aFont, tables.value("GDEF"));
  for (const char* tag : {"GSUB", "GPOS"}) {
    if (!tables.contains(tag)) continue;
    TMemoryStream stream(tables.value(tag));
    if (QByteArray(tag) == "GSUB") {
      TGSUBOpenTypeFeatureSetReader reader(&aFont.FeatureSet());
      reader.LoadFromStream(stream);
    } else {
      TGPOSOpenTypeFeatureSetReader reader(&aFont.FeatureSet());
      reader.LoadFromStream(stream);
    }
  }
  aFont.EndUpdate(false);
  return true;
}

QStringList Shape(TFontContainer& aFont, const QString& aText, const QStringList& aFeatures) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.AddMissingCharsToDebug();
  run.Prepare(10000);
  TOpenTypeFeatureTagRecList tags;
  for (const QString& feature : aFeatures) tags.AddFeature(FeatureTag(feature.toLatin1().constData()));
  for (int s = 0; s < run.Count(); ++s) ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, aFeatures.isEmpty());
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  if (TMetricsInstance* instance = run.Count() ? run.Items(0)->MetricsInstance() : nullptr)
    metrics.Assign(instance->Metrics());
  run.CalcPositions(TRect{0, 0, 100000, 100000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                    true, true, TGlyphDrawMode::gdmMonochrome);
  if (qEnvironmentVariableIsSet("QM_DUMP_TRACE")) {
    std::function<void(const TOTLFDebugBase*, int)> dump = [&](const TOTLFDebugBase* aNode, int aDepth) {
      fprintf(stderr, "%s%s\n", QString(aDepth * 2, QLatin1Char(' ')).toUtf8().constData(),
              aNode->DisplayName().toUtf8().constData());
      if (auto* actions = dynamic_cast<const TOTLFDebugActions*>(aNode))
        for (int32_t i = 0; i < actions->Count(); ++i) dump(actions->Items(i), aDepth + 1);
    };
    dump(&run.DebugRoot(), 0);
  }
  QStringList glyphs;
  for (int s = 0; s < run.Count(); ++s) {
    const TScriptSegment* segment = run.Items(s);
    QStringList part;
    for (int i = 0; i < segment->Count(); ++i) part << Format(segment->Items(i));
    if (!segment->LTR()) std::reverse(part.begin(), part.end());
    glyphs << part;
  }
  return glyphs;
}

QStringList CharacterSteps(TFontContainer& aFont, const QString& aText) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(10000);
  QStringList names;
  for (int s = 0; s < run.Count(); ++s) {
    TScriptSegment* segment = run.Items(s);
    segment->ScriptShapeOpenType();
    for (int i = 0; i < segment->Count(); ++i) names << segment->Items(i)->GlyphName();
  }
  return names;
}

bool HasUnreadGSUBLookups(TFontContainer& aFont) {
  TFeatureSetLookupList& lookups = aFont.FeatureSet().Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i)
    if (dynamic_cast<TGSUBUnknownLookup*>(lookups.Items(i))) return true;
  return false;
}

std::optional<QStringList> HarfBuzz(const QString& aPath, const QString& aText, const QString& aFeatures) {
  const QString program = QStringLiteral("/usr/bin/hb-shape");
  if (!QFileInfo::exists(program)) return std::nullopt;
  QStringList arguments{QStringLiteral("--no-clusters"), aPath, aText};
  if (!aFeatures.isEmpty()) arguments << QStringLiteral("--features=") + aFeatures;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return out.mid(1, out.size() - 2).split(QLatin1Char('|'));
}

}  // namespace realfont
