/*
 * Keeps the catalogue of step kinds, reads and writes programs of steps as XML, and runs a program
 * over a font. The loader finds a step class by element name in the catalogue and lets the step
 * read its own settings. A run takes the steps in order and carries one glyph range along, which
 * range steps and the caller's worker hook can replace for the steps that follow. Steps the run
 * performs itself go glyph by glyph behind a snapshot; a glyph whose result leaves the font's
 * number ranges is put back and reported as skipped.
 */
#include "glyphtools/transform/transformprogram.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/utils.loop.h"
#include "fontdata/characterunit.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.xml.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "glyphtools/transform/transformplan.h"
#include "glyphtools/transform/transformsteps.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "platform/localization.h"

namespace qm {

// ---------------------------------------------------------------------------
// The catalogue

namespace {

// One row of the catalogue. Make is a plain function pointer, so the table holds no step objects,
// and each call gives a new step that the caller owns.
struct TKind {
  TFeature Feature;
  const char* Name;
  std::unique_ptr<TBaseTransformFeature> (*Make)();
};

// Gives the step classes factories of one signature, so that their addresses can stand in
// TKind::Make. T must derive from TBaseTransformFeature and be constructible without arguments.
template <class T>
std::unique_ptr<TBaseTransformFeature> Make() {
  return std::make_unique<T>();
}

// Takes the element name from T::kName, so the name lives in the step class alone. The feature
// value is passed separately and has to be the one that belongs to T.
template <class T>
constexpr TKind Kind(TFeature aFeature) {
  return {aFeature, T::kName, &Make<T>};
}

using F = TFeature;
// The position of a row is its key: FindKind reads row value - 1 without comparing Feature. The
// rows must therefore follow the values of TFeature from 1 upwards without gaps. A row put in the
// wrong place would make the lookup by feature return a different kind, while the lookup by name
// would still work.
const TKind kKinds[] = {
    Kind<TTransformFeatureGlyphOverrideRangeByCodepoints>(F::fGlyphOverrideRangeByCodepoints),
    Kind<TTransformFeatureGlyphOverrideRangeByGlyphNames>(F::fGlyphOverrideRangeByGlyphNames),
    Kind<TTransformFeatureGlyphInsertGlyphs>(F::fGlyphInsertGlyphs),
    Kind<TTransformFeatureGlyphInsertCharacters>(F::fGlyphInsertCharacters),
    Kind<TTransformFeatureGlyphCompleteComposites>(F::fGlyphCompleteComposites),
    Kind<TTransformFeatureGlyphDecomposeComposites>(F::fGlyphDecomposeComposites),
    Kind<TTransformFeatureOutlinePosition>(F::fOutlinePosition),
    Kind<TTransformFeatureOutlineMove>(F::fOutlineMove),
    Kind<TTransformFeatureOutlineRotate>(F::fOutlineRotate),
    Kind<TTransformFeatureOutlineScale>(F::fOutlineScale),
    Kind<TTransformFeatureOutlineMirror>(F::fOutlineMirror),
    Kind<TTransformFeatureOutlineSkew>(F::fOutlineSkew),
    Kind<TTransformFeatureOutlineOnOffCurve>(F::fOutlineOnOffCurve),
    Kind<TTransformFeatureOutlineOptimize>(F::fOutlineOptimize),
    Kind<TTransformFeatureOutlineFixContourDirection>(F::fOutlineFixContourDirection),
    Kind<TTransformFeatureOutlineRound>(F::fOutlineRound),
    Kind<TTransformFeatureOutlineRoundCorners>(F::fOutlineRoundCorners),
    Kind<TTransformFeatureOutlineJoinContours>(F::fOutlineJoinContours),
    Kind<TTransformFeatureMetricsLeftSideBearing>(F::fMetricsLeftSideBearing),
    Kind<TTransformFeatureMetricsWidth>(F::fMetricsWidth),
    Kind<TTransformFeatureMetricsBearings>(F::fMetricsBearings),
    Kind<TTransformFeatureMetricsCenterGlyph>(F::fMetricsCenterGlyph),
    Kind<TTransformFeatureEffectsItalic>(F::fEffectsItalic),
    Kind<TTransformFeatureEffectsBold>(F::fEffectsBold),
    Kind<TTransformFeatureEffectsThin>(F::fEffectsThin),
    Kind<TTransformFeatureEffectsHollow>(F::fEffectsHollow),
    Kind<TTransformFeatureEffectsInverse>(F::fEffectsInverse),
    Kind<TTransformFeatureEffectsRandomMovePoints>(F::fEffectsRandomPointMovement),
    Kind<TTransformFeatureEffectsRandomOnOffCurve>(F::fEffectsRandomOnOffCurve),
    Kind<TTransformFeatureOtherComments>(F::fOtherComments),
};

// Looks up by position, not by search: value 1 gives row 0, and the highest accepted value is the
// number of rows. Zero, negative and larger values give null, which the callers below turn into a
// null step or an empty name.
const TKind* FindKind(TFeature aFeature) {
  const int value = int(aFeature);
  if (value < 1 || value > int(std::size(kKinds))) return nullptr;
  return &kKinds[value - 1];
}

}  // namespace

std::unique_ptr<TBaseTransformFeature> CreateTransformFeature(TFeature aFeature) {
  const TKind* kind = FindKind(aFeature);
  return kind ? kind->Make() : nullptr;
}

// A linear search over the names. The null for an unknown name is what lets LoadFromBytes pass
// over elements it has no step for.
std::unique_ptr<TBaseTransformFeature> CreateTransformFeature(const QString& aElementName) {
  for (const TKind& kind : kKinds)
    if (SameXMLName(aElementName, kind.Name)) return kind.Make();
  return nullptr;
}

QString TransformFeatureElementName(TFeature aFeature) {
  const TKind* kind = FindKind(aFeature);
  return kind ? QString::fromLatin1(kind->Name) : QString();
}

// ---------------------------------------------------------------------------
// TTransformProgram

TBaseTransformFeature* TTransformProgram::Get(int aIndex) const {
  // The program keeps ownership; the pointer is good until the step is removed or the program is
  // cleared or destroyed.
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {aIndex}));
  return fSteps[size_t(aIndex)].get();
}

// A null step is dropped here, so the loops over fSteps can use each entry without a test.
void TTransformProgram::Add(std::unique_ptr<TBaseTransformFeature> aStep) {
  if (aStep) fSteps.push_back(std::move(aStep));
}

// Both indexes are checked before anything is changed, so a failed call leaves the order as it
// was. The message names aCurIndex if that one is wrong, otherwise aNewIndex.
void TTransformProgram::Move(int aCurIndex, int aNewIndex) {
  if (aCurIndex < 0 || aCurIndex >= Count() || aNewIndex < 0 || aNewIndex >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {aCurIndex < 0 || aCurIndex >= Count() ? aCurIndex : aNewIndex}));
  auto step = std::move(fSteps[size_t(aCurIndex)]);
  // After the erase, aNewIndex counts in the shortened list, which makes it the step's final
  // index. With A B C D, Move(0, 2) leaves B C D, then inserts A at 2: B C A D. The highest
  // allowed index, Count() - 1, then equals the shortened size and appends.
  fSteps.erase(fSteps.begin() + aCurIndex);
  fSteps.insert(fSteps.begin() + aNewIndex, std::move(step));
}

// Compares addresses, not settings, so an equal step elsewhere in the list is not touched. Erasing
// destroys the step, and the caller's pointer is dangling afterwards.
void TTransformProgram::Remove(const TBaseTransformFeature* aStep) {
  const auto found = std::find_if(fSteps.begin(), fSteps.end(), [&](const auto& s) { return s.get() == aStep; });
  if (found != fSteps.end()) fSteps.erase(found);
}

QString TTransformProgram::ToXMLString() const {
  QString xml = AddXMLLine(QString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  xml = AddXMLLine(xml, QStringLiteral("<DATA>"));
  xml = AddXMLLine(xml, QStringLiteral("  <TransformScript>"));
  for (const auto& step : fSteps) {
    const QString name = step->GetName();
    xml = AddXMLLine(xml, QStringLiteral("    <%1>").arg(name));
    // The step writes just its settings; the element around them is written here, under the name
    // that CreateTransformFeature looks up when loading.
    xml = step->AddToXMLString(xml);
    xml = AddXMLLine(xml, QStringLiteral("    </%1>").arg(name));
  }
  xml = AddXMLLine(xml, QStringLiteral("  </TransformScript>"));
  return AddXMLLine(xml, QStringLiteral("</DATA>"));
}

void TTransformProgram::SaveToFile(const QString& aFileName) const {
  // Every line break inside a value becomes a line break of the file.
  const QString text = ToXMLString();
  // The three bytes are the UTF-8 byte-order mark. They are added here, so ToXMLString returns
  // text without it.
  QByteArray bytes("\xEF\xBB\xBF");
  qsizetype start = 0;
  // Copies the text piece by piece between breaks and ends each piece with CR LF. CR, LF and CR LF
  // count as one break each: "a", LF, "b", CR LF, "c" becomes three lines with CR LF after each.
  // Cutting only at breaks also keeps surrogate pairs whole for toUtf8.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    bytes += text.mid(start, i - start).toUtf8();
    bytes += "\r\n";
    // Steps over the LF of a CR LF pair, which would otherwise be written as a second, empty line.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break still gets its own CR LF; if the text ended in a break, nothing is
  // left to add.
  if (start < text.size()) bytes += text.mid(start).toUtf8() + "\r\n";
  SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

void TTransformProgram::LoadFromFile(const QString& aFileName) {
  // Cleared before the file is opened, so that a file that cannot be opened also leaves the
  // program empty.
  Clear();
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw ETransformProgram(Format(QStringLiteral("Cannot open the transform script %s: %s"),
                                   {aFileName, file.errorString()}));
  LoadFromBytes(file.readAll(), aFileName);
}

void TTransformProgram::LoadFromBytes(const QByteArray& aBytes, const QString& aSourceName) {
  Clear();
  QDomDocument document = NewXMLDocument();
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(aBytes, &message, &line, &column))
    throw ETransformProgram(Format(QStringLiteral("%s, line %d, column %d: %s"),
                                   {aSourceName.isEmpty() ? QStringLiteral("Transform script") : aSourceName, line,
                                    column, message}));
  const QDomElement root = document.documentElement();
  // Well-formed XML with another root is not an error: the program just stays empty.
  if (!SameXMLName(root.tagName(), "Data")) return;
  // Goes through all children of the root, so the steps of several TransformScript elements are
  // joined into one program in document order.
  for (QDomElement script = root.firstChildElement(); !script.isNull(); script = script.nextSiblingElement()) {
    if (!SameXMLName(script.tagName(), "TransformScript")) continue;
    for (QDomElement element = script.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
      std::unique_ptr<TBaseTransformFeature> step = CreateTransformFeature(element.tagName());
      // An element of an unknown kind is passed over without a message, and the load goes on with
      // the next one.
      if (!step) continue;
      // A bad setting ends the load; the steps before it stay.
      step->ReadXMLProperties(element);
      // Added only after its settings were read. If reading raises, the half-read step is still
      // owned by the local pointer and is destroyed with it.
      Add(std::move(step));
    }
  }
}

// ---------------------------------------------------------------------------
// Report texts

namespace {

// Built on the first call and kept for the rest of the process. The placeholders in a text must
// match the argument lists in AddSkippedReport and RunTransformProgram, in number, kind and order.
TTextTable& ReportTexts() {
  static TTextTable table(
      {{QStringLiteral("Transform.Report.SkippedBaseOutsideRange"),
        QStringLiteral("Preserve stroke thickness skipped %d composite glyph(s) whose base glyph is outside the "
                       "range: %s")},
       {QStringLiteral("Transform.Report.SkippedStrokedPath"),
        QStringLiteral("Preserve stroke thickness skipped %d glyph(s) with a stroked path: %s")},
       {QStringLiteral("Transform.Report.SkippedOutOfRange"),
        QStringLiteral("%d glyph(s) were left unchanged because the step would have moved their points beyond "
                       "-32768..32767: %s")},
       {QStringLiteral("Transform.Report.SkippedAdvanceOutOfRange"),
        QStringLiteral("%d glyph(s) were left unchanged because the step would have given them an advance width "
                       "beyond 0..65535: %s")},
       {QStringLiteral("Transform.Report.AndMore"), QStringLiteral("and %d more")},
       {QStringLiteral("Transform.Report.SkippedSelected"), QStringLiteral("The skipped glyphs are now selected.")},
       {QStringLiteral("Transform.Report.NotRun"),
        QStringLiteral("%s: not run, this step needs the font manager")}},
      {});
  return table;
}

QString ReportText(const char* aKey) { return ReportTexts().Text(QLatin1String(aKey)); }

// Indexed by the value of TTransformSkipReason, so the keys must stand in the order of its
// enumerators.
const char* const kReasonKeys[] = {"Transform.Report.SkippedBaseOutsideRange", "Transform.Report.SkippedStrokedPath",
                                   "Transform.Report.SkippedOutOfRange", "Transform.Report.SkippedAdvanceOutOfRange"};
// Stops the build when the number of keys and the value of tsrAdvanceOutOfRange no longer agree.
static_assert(std::size(kReasonKeys) == size_t(TTransformSkipReason::tsrAdvanceOutOfRange) + 1);

}  // namespace

// Makes one line per reason that occurred, in the order of kReasonKeys, by going through the
// step's skipped glyphs once for each reason. aSkipped is shared by all steps of a run and takes
// each glyph once, while the count in a line covers this step alone.
void AddSkippedReport(TFontContainer& aFont, const TBaseTransformFeature& aStep, QStringList& aLines,
                      std::vector<int32_t>& aSkipped) {
  for (int reason = 0; reason < int(std::size(kReasonKeys)); ++reason) {
    QStringList names;
    int32_t count = 0;
    for (const TSkippedGlyph& skipped : aStep.Skipped()) {
      if (int(skipped.Reason) != reason) continue;
      ++count;
      if (std::find(aSkipped.begin(), aSkipped.end(), skipped.GlyphIndex) == aSkipped.end())
        aSkipped.push_back(skipped.GlyphIndex);
      // An index that is no longer valid in the font is shown as a number instead of a name.
      if (count <= 12)
        names << (aFont.ValidGlyphId(skipped.GlyphIndex) ? aFont.Items(skipped.GlyphIndex)->Name()
                                                          : QString::number(skipped.GlyphIndex));
    }
    if (count == 0) continue;
    QString list = names.join(QStringLiteral(", "));
    // With 15 skipped glyphs the line shows 12 names and then "and 3 more"; with exactly 12
    // nothing is added.
    if (count > 12) list += u' ' + Format(ReportText("Transform.Report.AndMore"), {count - 12});
    aLines << Format(ReportText(kReasonKeys[reason]), {count, list});
  }
}

QString TTransformRunResult::MessageText() const {
  QString text;
  for (const QString& line : Lines) text += line + QStringLiteral("\r\n");
  // The extra break leaves an empty line between the report lines and the note.
  if (!SkippedGlyphs.empty()) text += QStringLiteral("\r\n") + ReportText("Transform.Report.SkippedSelected");
  return text;
}

// ---------------------------------------------------------------------------
// The run

namespace {

// A glyph's master layers as they were, to put back a glyph whose result
// would not fit the font's coordinates.
class TGlyphSnapshot {
 public:
  // Saves the outlines of the layers, their advances and the glyph's anchors. It must be made
  // before the step runs and used while the font and the glyph exist, since it holds references to
  // both.
  TGlyphSnapshot(TFontContainer& aFont, TGlyphContainer& aGlyph) : fFont(aFont), fGlyph(aGlyph) {
    fGlyph.Layers().OutlinesSaveToStream(fOutlines);
    for (const auto& layer : fGlyph.Layers()) fAdvances.push_back(layer->Metrics().ValueAW());
    fFont.FeatureSet().Anchors().SaveToUniversalStream(fAnchors, &fGlyph);
  }
  // A master's advance that the step moved outside what a font stores; one
  // that was there before the step is the step's no concern.
  bool AdvanceLeftRange() const {
    // i counts every layer, also those that are not masters, because fAdvances was filled from all
    // of them. Moving the increment below the test would pair layers with the wrong advances.
    size_t i = 0;
    for (const auto& layer : fGlyph.Layers()) {
      const double before = i < fAdvances.size() ? fAdvances[i] : 0;
      ++i;
      if (!dynamic_cast<TGlyphLayerMaster*>(layer.get())) continue;
      const double after = layer->Metrics().ValueAW();
      const double rounded = std::nearbyint(after);
      // An advance is judged as it would be rounded: 65535.4 passes, 65536 does not. An advance of
      // 70000 that the step left alone passes too, because it equals the earlier value. A NaN
      // differs from everything and is not finite, so it counts as out of range.
      if (after != before && !(std::isfinite(after) && rounded >= 0 && rounded <= 65535)) return true;
    }
    return false;
  }
  // Undoes one step on one glyph; what earlier steps of the program did to the glyph is part of
  // the snapshot and stays.
  void Restore() {
    // The stream stands at its end after saving, so it has to be rewound before it is read. The
    // same holds for the anchors below.
    fOutlines.SetPosition(0);
    fGlyph.Layers().OutlinesLoadFromStream(fOutlines);
    size_t i = 0;
    for (const auto& layer : fGlyph.Layers())
      if (i < fAdvances.size()) layer->Metrics().InitAW(fAdvances[i++]);
    fAnchors.SetPosition(0);
    fFont.FeatureSet().Anchors().LoadFromUniversalStream(fAnchors, &fGlyph, 1.0);
  }

 private:
  TFontContainer& fFont;
  TGlyphContainer& fGlyph;
  TMemoryStream fOutlines;
  TMemoryStream fAnchors;
  // One advance per layer, in the order of the glyph's layers.
  std::vector<double> fAdvances;
};

// Tests the rounded value: 32767.4 fits, 32768 does not. Infinity and NaN never fit.
bool FitsInt16(double aValue) {
  const double rounded = std::nearbyint(aValue);
  return std::isfinite(aValue) && rounded >= -32768 && rounded <= 32767;
}

// The points, the component offsets and what the components draw.
bool GlyphFitsCoordinates(TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers()) {
    if (!dynamic_cast<TGlyphLayerMaster*>(layer.get())) continue;
    TOutlineBase& outline = layer->Outline();
    TOutlineElements& elements = outline.Elements();
    for (int i = 0; i < elements.Count(); ++i) {
      TOutlineElement* element = elements.Items(i);
      if (const TOutlinePath* path = element->AsPath()) {
        const TContour& contour = path->Contour();
        for (int p = 0; p < contour.Count(); ++p)
          if (!FitsInt16(contour[p]->Coordinate.X) || !FitsInt16(contour[p]->Coordinate.Y)) return false;
      } else if (const TOutlineComponent* component = element->AsComponent()) {
        if (!FitsInt16(component->Component().offsetX) || !FitsInt16(component->Component().offsetY)) return false;
      }
    }
    // A component's offset may fit while its drawing does not: an offset of 30000 with a base
    // reaching to 5000 ends at 35000. The box of the whole outline catches that, and is only
    // needed when there are components.
    if (elements.ComponentCount() > 0) {
      const TDoubleRect box = outline.BoundingBox();
      if (!FitsInt16(box.Left) || !FitsInt16(box.Right) || !FitsInt16(box.Top) || !FitsInt16(box.Bottom)) return false;
    }
  }
  return true;
}

// Keeps the order of first occurrence; a repeated glyph would otherwise be transformed twice.
void AddUnique(std::vector<int32_t>& aList, int32_t aValue) {
  if (std::find(aList.begin(), aList.end(), aValue) == aList.end()) aList.push_back(aValue);
}

std::vector<int32_t> RangeByCodepoints(TFontContainer& aFont, const QString& aCharacters) {
  TCharacterSelection codepoints;
  codepoints.AssignCharactersEx(cpnHexadecimalDollar, aCharacters);
  std::vector<int32_t> range;
  for (int32_t i = 0; i < codepoints.Count(); ++i) {
    const int32_t glyph = aFont.GlyphIndexByCodepoint(codepoints.Items(i));
    // Characters the font does not map are left out, and two characters mapped to one glyph give
    // one entry.
    if (glyph >= 0) AddUnique(range, glyph);
  }
  return range;
}

std::vector<int32_t> RangeByGlyphNames(TFontContainer& aFont, const QString& aNames) {
  QStringList names;
  // CR LF comes first in the pattern, so that a Windows line break splits once and leaves no empty
  // line between.
  GlyphNamesFromText(aNames.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))), names, true);
  std::vector<int32_t> range;
  for (const QString& name : names) {
    TGlyphContainer* glyph = nullptr;
    if (aFont.GlyphByName(name, glyph) && glyph) AddUnique(range, glyph->GlyphIndex());
  }
  return range;
}

// Holds the font's update and mutation brackets for the length of a run, and closes them in
// reverse order also when a step raises.
class TBrackets {
 public:
  explicit TBrackets(TFontContainer& aFont) : fFont(aFont) {
    fFont.BeginUpdate();
    fFont.BeginMutation();
  }
  ~TBrackets() {
    fFont.EndMutation();
    // A destructor must not let an exception out: during the unwinding of another one that would
    // end the program.
    try {
      fFont.EndUpdate();
    } catch (...) {
    }
  }

 private:
  TFontContainer& fFont;
};

}  // namespace

TTransformRunResult RunTransformProgram(TFontContainer& aFont, const TTransformProgram& aProgram,
                                        const TTransformRunOptions& aOptions) {
  TTransformRunResult result;
  result.Range = aOptions.Range;
  std::vector<bool> touched;
  // Without a flag in the options the run cannot be cancelled.
  const auto cancelled = [&] { return aOptions.Cancel && aOptions.Cancel->load(); };
  TBrackets brackets(aFont);
  std::optional<double> italicAngle;
  for (int s = 0; s < aProgram.Count() && !result.Stopped; ++s) {
    if (cancelled()) {
      result.Stopped = true;
      break;
    }
    TBaseTransformFeature& step = *aProgram.Get(s);
    switch (step.Feature()) {
      case TFeature::fGlyphOverrideRangeByCodepoints:
        result.Range =
            RangeByCodepoints(aFont, static_cast<TTransformFeatureGlyphOverrideRangeByCodepoints&>(step).Characters);
        continue;
      case TFeature::fGlyphOverrideRangeByGlyphNames:
        result.Range =
            RangeByGlyphNames(aFont, static_cast<TTransformFeatureGlyphOverrideRangeByGlyphNames&>(step).GlyphNames);
        continue;
      case TFeature::fOtherComments: continue;
      case TFeature::fGlyphInsertGlyphs:
      case TFeature::fGlyphInsertCharacters:
      case TFeature::fGlyphCompleteComposites:
        if (aOptions.WorkerStep) {
          // The hook gets the range by reference, so the steps that follow work on whatever it
          // leaves there.
          aOptions.WorkerStep(step, result.Range);
        } else {
          result.Lines << Format(ReportText("Transform.Report.NotRun"), {step.ToShortString()});
          // The glyphs the step would have made the range do not exist.
          const bool replacesRange =
              step.Feature() == TFeature::fGlyphInsertGlyphs ||
              (step.Feature() == TFeature::fGlyphInsertCharacters &&
               static_cast<TTransformFeatureGlyphInsertCharacters&>(step).OverrideRange);
          // An empty range keeps the following steps off the old glyphs, which they were not meant
          // for. Completing composites leaves the range as it is, and so does inserting characters
          // without OverrideRange.
          if (replacesRange) result.Range.clear();
        }
        continue;
      default: break;
    }
    // The plan lives for one step only, while the step keeps a pointer to it. That pointer is
    // therefore reset on both ways out, after the loop and in the catch block.
    TTransformDependencyPlan plan(aFont, result.Range);
    step.SetDependencyPlan(&plan);
    step.ResetRun();
    try {
      int position = 0;
      for (int32_t index : plan.Order()) {
        if (aOptions.Progress) aOptions.Progress(s, position++, int(result.Range.size()));
        if (cancelled()) {
          result.Stopped = true;
          break;
        }
        TGlyphContainer* glyph = aFont.Items(index);
        // Sized on demand from the current glyph count, because a worker step may have added
        // glyphs since the last resize.
        if (touched.size() <= size_t(index)) touched.resize(size_t(aFont.Count()), false);
        // One flag per glyph for the whole run: a glyph changed by three steps is announced once,
        // in its state before the first of them.
        if (!touched[size_t(index)]) {
          touched[size_t(index)] = true;
          if (aOptions.BeforeGlyphChange) aOptions.BeforeGlyphChange(*glyph);
        }
        TGlyphSnapshot snapshot(aFont, *glyph);
        step.Perform(aFont, index, aOptions.ActiveLayer, aOptions.Target);
        if (!GlyphFitsCoordinates(*glyph)) {
          snapshot.Restore();
          // Maps recorded for this glyph during Perform describe a change that was just undone.
          // Components of later glyphs must not follow them.
          step.ForgetBaseMaps(index);
          step.AddSkipped(index, TTransformSkipReason::tsrCoordinatesOutOfRange);
        } else if (snapshot.AdvanceLeftRange()) {
          snapshot.Restore();
          step.ForgetBaseMaps(index);
          step.AddSkipped(index, TTransformSkipReason::tsrAdvanceOutOfRange);
        }
      }
    } catch (...) {
      step.SetDependencyPlan(nullptr);
      throw;
    }
    // Also reached when the run was cancelled inside the step, so glyphs skipped up to then are
    // still reported.
    AddSkippedReport(aFont, step, result.Lines, result.SkippedGlyphs);
    step.SetDependencyPlan(nullptr);
    if (step.Feature() == TFeature::fEffectsItalic) {
      const auto& italic = static_cast<const TTransformFeatureEffectsItalic&>(step);
      // The last italic step decides: one without UpdateMetrics clears the angle an earlier one
      // had set.
      italicAngle = italic.UpdateMetrics ? std::optional<double>(italic.Angle) : std::nullopt;
    }
  }
  // A stopped run gives no angle, since not all of its glyphs may have been slanted.
  if (!result.Stopped) result.ItalicAngle = italicAngle;
  return result;
}

}  // namespace qm
