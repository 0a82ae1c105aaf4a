// Anchors, named anchors, mark classes, and the cursive and mark attachment
// rules that use them.
#include <QSet>
#include <algorithm>

#include "document/glyphcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.marktoligature.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Makes a factory for lookup class L. The lambda states the base class as its return type so that
// factories of different lookup classes all fit TLookupFactory.
template <class L>
TOpenTypeFeatureSet::TLookupFactory AnchorFactoryOf() {
  return [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new L(aSet); };
}

}  // namespace

TAnchorDef::TAnchorDef(TOpenTypeFeatureSet* aFeatureSet, const QString& aName) : AnchorsLayers(aFeatureSet) {
  fName = aName;
}

// Does not look for an existing name, so the caller checks with ByName first. The items are held
// by pointer, so a returned definition stays valid when the vector grows.
TAnchorDef* TAnchorDefs::AddAnchor(TOpenTypeFeatureSet* aFeatureSet, const QString& aName) {
  fItems.push_back(std::make_unique<TAnchorDef>(aFeatureSet, aName));
  return fItems.back().get();
}

// Names are compared exactly, including case, and null means the name is not defined.
TAnchorDef* TAnchorDefs::ByName(const QString& aName) const {
  for (const auto& item : fItems)
    if (item->Name() == aName) return item.get();
  return nullptr;
}

// Within one set the layers keep their masters and every component.
void TFEAParser::CopyAnchors(TVarAnchorLayers& aTarget, const TVarAnchorLayers& aSource) {
  // The target is emptied first so that masters only it had do not survive a redefinition. For the
  // same reason target and source must be different objects.
  aTarget.SetEmpty();
  for (int32_t i = 0; i < aSource.Count(); ++i)
    aTarget.ForceMaster(aSource.Items(i)->Master)->Anchors().Assign(aSource.Items(i)->Anchors());
}

// An x and a y, each plain or per master in parentheses ("(" located numbers
// ")", a number without location the default master's), or per master
// complete pairs: "(<x y> @loc:<x y> ...)". A coordinate a master is not
// given keeps the default master's plain value.
void TFEAParser::ReadAnchorCoordinates(TVarAnchorLayers& aLayers) {
  // Entered with the pivot on the first token of the coordinates and left on the last one, a
  // number or a closing parenthesis. The caller passes layers that are already empty.
  TFontMaster* defaultMaster = DefaultMaster();
  // Records which coordinates were written out for each master. After reading, the missing ones
  // can be told from a coordinate given as 0.
  std::vector<std::pair<TFontMaster*, uint8_t>> given;  // bit 0 x, bit 1 y
  auto anchorOf = [&](TFontMaster* aMaster, uint8_t aBits) {
    auto it = std::find_if(given.begin(), given.end(), [aMaster](const auto& e) { return e.first == aMaster; });
    if (it == given.end()) it = given.insert(given.end(), {aMaster, uint8_t(0)});
    it->second |= aBits;
    TOTGPOSAnchor* anchor = aLayers.ForceMaster(aMaster)->Anchors().ForceAnchor(0);
    // One given coordinate is enough to make the anchor a real one for that master.
    anchor->IsNULL = false;
    return anchor;
  };
  // Single coordinates and pairs cannot be mixed: state 3 is reached only from 0, and once there a
  // lone number is an error.
  int32_t state = 0;  // 0 nothing, 1 x, 2 x and y, 3 pairs per master
  // Reads "<x y>" with the pivot on the opening bracket and leaves it on the closing one. Both
  // bits are set, so the final step leaves this master's values alone.
  auto pair = [&](TFontMaster* aMaster) {
    if (state == 0) state = 3;
    if (state != 3) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Invalid format"));
    Step();
    const int32_t x = ReadSignedValue();
    Step();
    const int32_t y = ReadSignedValue();
    Expect(T::ttGreaterThan);
    TOTGPOSAnchor* anchor = anchorOf(aMaster, 3);
    anchor->XCoord = int16_t(x);
    anchor->YCoord = int16_t(y);
  };
  // Each pass reads one coordinate, either plain or as a parenthesised group, or the complete
  // group of pairs. "500 (700 @Bold:720)" takes two passes, and a group of pairs takes one.
  for (;;) {
    if (IsType(Pivot(), T::ttParenthesisOpen)) {
      // The state moves to 2 before the group is read, because it decides which coordinate the
      // numbers belong to. In "(500 @Bold:520) (700 @Bold:710)" the first group is read in state 0
      // and fills x, and the second finds state 1 and fills y.
      if (state == 1) state = 2;
      const int32_t coordinate = state == 2 ? 1 : 0;
      // Looks one token ahead, so the pivot stays on the last token of the group and the Step
      // after the loop lands on the closing parenthesis.
      while (!IsType(PeekNext(), T::ttParenthesisClose)) {
        Step();
        if (StartsLocation()) {
          TFontMaster* master = ReadLocatedMaster();
          if (IsType(Pivot(), T::ttLesserThan)) {
            pair(master);
            continue;
          }
          if (state == 0) state = 1;
          if (state == 3) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Invalid format"));
          const int32_t value = ReadSignedValue();
          TOTGPOSAnchor* anchor = anchorOf(master, uint8_t(1u << coordinate));
          (coordinate == 0 ? anchor->XCoord : anchor->YCoord) = int16_t(value);
        } else if (IsType(Pivot(), T::ttLesserThan)) {
          pair(defaultMaster);
        } else if (StartsValue() && !IsType(Pivot(), T::ttParenthesisOpen)) {
          // A number without location is the default master's, as in
          // "(500 @Bold:520)", the form the feature-file writer uses.
          if (state == 0) state = 1;
          if (state == 3) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Invalid format"));
          const int32_t value = ReadSignedValue();
          TOTGPOSAnchor* anchor = anchorOf(defaultMaster, uint8_t(1u << coordinate));
          (coordinate == 0 ? anchor->XCoord : anchor->YCoord) = int16_t(value);
        }
        // any other token is passed over
      }
      Step();
    } else {
      if (!StartsValue()) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Invalid format"));
      const int32_t value = ReadSignedValue();
      if (state == 0) {
        anchorOf(defaultMaster, 1)->XCoord = int16_t(value);
        state = 1;
      } else if (state == 1) {
        anchorOf(defaultMaster, 2)->YCoord = int16_t(value);
        state = 2;
      } else {
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Invalid format"));
      }
    }
    // Stops without stepping further, because ReadAnchor examines the token after the coordinates
    // by peeking.
    if (state == 2 || state == 3) break;
    Step();
  }
  // The default master gets an anchor even if only other masters were given values, as the loop
  // below needs a reference to fill from.
  TOTGPOSAnchor* reference = aLayers.ForceMaster(defaultMaster)->Anchors().ForceAnchor(0);
  reference->IsNULL = false;
  const int16_t x = reference->XCoord, y = reference->YCoord;
  for (const auto& [master, bits] : given) {
    if (master == defaultMaster) continue;
    TOTGPOSAnchor* anchor = aLayers.ForceMaster(master)->Anchors().ForceAnchor(0);
    // In "(500 @Bold:520) 700" Bold has only bit 0 set. Its x stays 520 and its y is filled with
    // the default master's 700.
    if (!(bits & 1)) anchor->XCoord = x;
    if (!(bits & 2)) anchor->YCoord = y;
  }
}

// Reads the inside of an anchor: coordinates, or, where allowed, NULL or the name of an anchorDef.
// The pivot ends on the last token read. Layers left empty stand for the NULL anchor.
void TFEAParser::ReadAnchor(TVarAnchorLayers& aLayers, bool aNamedAllowed) {
  aLayers.SetEmpty();
  if (StartsValue()) {
    ReadAnchorCoordinates(aLayers);
    // Only peeked at, since in the usual case this token is the closing bracket or a name that
    // belongs to the caller.
    TFEAToken* next = PeekNext();
    if (IsKeyword(next, K::kwcontourpoint)) {
      // The contour point is read for its syntax and dropped with a warning, while the coordinates
      // before it are kept.
      Step();
      Errors().RaiseWarning(Pivot(), QStringLiteral("Anchor format B not supported"));
      Step();
      ReadIntegerInRange(-32768, 32767);
    } else if (IsType(next, T::ttLesserThan)) {
      Step();
      if (IsKeyword(PeekNext(), K::kwdevice)) {
        Step();
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Anchor format C not supported"));
      }
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Failed to parse anchor"));
    }
    return;
  }
  // An anchorDef passes false here, so it can be neither NULL nor defined through another named
  // anchor.
  if (!aNamedAllowed) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Failed to parse anchor"));
  if (Pivot()->Value() == QLatin1String("NULL")) return;
  TFEAToken* nameToken = Pivot();
  const QString name = ReadName();
  TAnchorDef* def = fAnchorDefs.ByName(name);
  if (!def) Errors().RaiseSyntaxError(nameToken, QStringLiteral("Named anchor \"%s\" not found"), {name});
  TCompilerData<TFEAToken>* data = DataOf(def);
  // Keeps the first place where the name is used, and later uses do not replace it.
  if (data && !data->RefToken()) data->SetRefToken(nameToken);
  // The values are copied, so redefining the name later affects only the anchors read after that.
  CopyAnchors(aLayers, def->AnchorsLayers);
}

// Reads a complete "<anchor ...>" with the pivot on the opening bracket, and leaves it on the
// closing one.
void TFEAParser::ReadAnchorBracket(TVarAnchorLayers& aLayers) {
  if (!IsType(Pivot(), T::ttLesserThan)) Errors().RaiseUnExpectError(Pivot());
  Step();
  if (!IsKeyword(Pivot(), K::kwanchor)) Errors().RaiseExpectError(Pivot(), QStringLiteral("anchor"));
  Step();
  ReadAnchor(aLayers, true);
  Step();
  CheckPivot(T::ttGreaterThan);
}

// Sets one component of a glyph's anchor for a class. The newest value wins: an existing point is
// replaced whether or not a warning is given.
void TFEAParser::StoreAnchorPoint(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent,
                                  const TVarAnchorLayers& aLayers, bool aSilentDuplicates) {
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  // Existing points are compared only when a whole feature set is parsed. In the other modes they
  // are replaced without a message.
  if (fParseMode == TParseMode::pmFeatureSet) {
    if (TVarAnchorSet* existing = anchors.FindAnchorSet(aGlyph, aClass, aMark);
        existing && existing->AnchorsLayers().ContainsAnchor(aComponent)) {
      // A different position is reported in any case, while an identical one is reported only if
      // the caller has not asked for silence. Mark attachment asks for it, since several rules may
      // repeat the same base anchor.
      if (!aLayers.MatchesComponent(existing->AnchorsLayers(), aComponent))
        Errors().RaiseWarning(Pivot(), QStringLiteral("overriding anchor point \"%s\" for glyph \"%s\""),
                              {aClass->Name(), aGlyph->Name()});
      else if (!aSilentDuplicates)
        Errors().RaiseWarning(Pivot(), QStringLiteral("duplicate anchor point \"%s\" for glyph \"%s\""),
                              {aClass->Name(), aGlyph->Name()});
    }
  }
  anchors.ForceAnchorSet(aGlyph, aClass, aMark)->AnchorsLayers().AssignToComponent(aLayers, aComponent);
}

// Handles "anchorDef 120 -20 NAME;". The coordinates come before the name, so they are read into
// local layers until it is known whether the name is new.
void TFEAParser::ParseAnchorDef() {
  TFEAToken* statement = Pivot();
  Step();
  TVarAnchorLayers layers(fFeatureSet);
  ReadAnchor(layers, false);
  Step();
  const QString name = ReadName();
  if (TAnchorDef* existing = fAnchorDefs.ByName(name)) {
    Errors().RaiseWarning(statement, QStringLiteral("Redefining named anchor \"%s\""), {name});
    // The existing definition is refilled in place, so it keeps its compiler data and the name
    // stays unique in the list.
    CopyAnchors(existing->AnchorsLayers, layers);
  } else {
    TAnchorDef* def = fAnchorDefs.AddAnchor(fFeatureSet, name);
    CopyAnchors(def->AnchorsLayers, layers);
    SetCompilerData(def, statement);
  }
  Expect(T::ttSemicolon);
}

// Handles "markClass [acute grave] <anchor 250 500> @TOP;". The name is used twice, for an anchor
// class holding the mark points and for a glyph class holding the marks. ParseMarkAttachment gets
// from one to the other by that shared name, so the two must stay equal.
void TFEAParser::ParseMarkClass() {
  TFEAToken* statement = Pivot();
  Step();
  const auto [found, marks] = ReadGlyphOrClass(true, true, false, true);
  // The class read from the statement is temporary and freed on return, so its glyphs are added to
  // the named class below.
  std::unique_ptr<TGlyphClass> owned(marks);
  Step();
  TVarAnchorLayers anchor(fFeatureSet);
  ReadAnchorBracket(anchor);
  Expect(T::ttAt);
  Expect(T::ttIdentifier);
  const QString name = ReadName();
  TAnchorClass* anchorClass = fFeatureSet->AnchorClasses().ForceClass(name);
  if (marks)
    for (TGlyphContainer* glyph : AsGlyphContainers(marks->Glyphs())) StoreAnchorPoint(glyph, anchorClass, true, 0, anchor, false);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  TGlyphClass* markClass = classes.GetClassByName(name);
  // Several statements may build up one mark class, each with its own anchor. Only the first
  // creates the class and sets its place in the source.
  if (!markClass) {
    markClass = classes.ForceByName(name);
    SetCompilerData(markClass, statement);
  }
  if (marks) markClass->AddUniqueByClass(marks);
  Expect(T::ttSemicolon);
}

// Handles "pos cursive a <anchor 10 20> <anchor 300 20>;", with the entry anchor first and the
// exit anchor second. Consecutive statements share the active cursive subtable, and any other
// active subtable makes it start a new lookup.
void TFEAParser::ParseCursive() {
  TFEAToken* statement = Pivot();
  if (!dynamic_cast<TGPOSCursiveLookupSub*>(fActiveLookup.LookupSub))
    StartLookup(fActiveLookup, AnchorFactoryOf<TGPOSCursiveLookup>(), statement);
  auto* sub = static_cast<TGPOSCursiveLookupSub*>(fActiveLookup.LookupSub);
  Step();
  const auto [found, glyphs] = ReadGlyphOrClass(false, true, false, false);
  Step();
  TVarAnchorLayers entry(fFeatureSet);
  ReadAnchorBracket(entry);
  Step();
  TVarAnchorLayers exit(fFeatureSet);
  ReadAnchorBracket(exit);
  Expect(T::ttSemicolon);
  // Reached after the semicolon, so a rule without usable glyphs is skipped with the pivot where
  // the next statement expects it.
  if (!found || !glyphs) return;
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  for (TGlyphContainer* glyph : AsGlyphContainers(glyphs->Glyphs())) {
    // A NULL anchor is not stored at all. With "<anchor NULL> <anchor 300 20>" the glyph gets an
    // exit point only.
    if (!entry.IsNull()) anchors.ForceAnchorSetEntry(glyph)->AnchorsLayers().AssignToComponent(entry, 0);
    if (!exit.IsNull()) anchors.ForceAnchorSetExit(glyph)->AnchorsLayers().AssignToComponent(exit, 0);
  }
  // The subtable keeps the glyphs with an entry in Mark and those with an exit in Base, so a glyph
  // with both anchors is in both lists.
  if (!entry.IsNull()) sub->Mark().AddUnique(glyphs);
  if (!exit.IsNull()) sub->Base().AddUnique(glyphs);
}

// Reads base, ligature and mark-to-mark rules with one loop. They differ in the lookup that is
// started, and ligatures use components above 0.
void TFEAParser::ParseMarkAttachment(TMarkType aType) {
  TFEAToken* statement = Pivot();
  // Returns the active subtable if it fits the wanted type, otherwise null. The subtable class is
  // shared by the three types, so the type is taken from the class of the lookup.
  auto current = [&]() -> TGPOSMarkToXXXLookupSub* {
    auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(fActiveLookup.LookupSub);
    if (!sub) return nullptr;
    const bool ligature = dynamic_cast<TGPOSMarkToLigatureLookup*>(fActiveLookup.Lookup) != nullptr;
    const bool mark = dynamic_cast<TGPOSMarkToMarkLookup*>(fActiveLookup.Lookup) != nullptr;
    const TMarkType type = ligature ? TMarkType::mtMarkToLigature
                           : mark   ? TMarkType::mtMarkToMark
                                    : TMarkType::mtMarkToBase;
    return type == aType ? sub : nullptr;
  };
  if (!current()) {
    switch (aType) {
      case TMarkType::mtMarkToBase:
        StartLookup(fActiveLookup, AnchorFactoryOf<TGPOSMarkToXXXLookup>(), statement);
        break;
      case TMarkType::mtMarkToLigature:
        StartLookup(fActiveLookup, AnchorFactoryOf<TGPOSMarkToLigatureLookup>(), statement);
        break;
      case TMarkType::mtMarkToMark:
        StartLookup(fActiveLookup, AnchorFactoryOf<TGPOSMarkToMarkLookup>(), statement);
        break;
    }
  }
  Step();
  TFEAToken* baseToken = Pivot();
  const auto [found, bases] = ReadGlyphOrClass(false, true, false, true);
  if (bases) {
    QStringList duplicates;
    QSet<const TGlyphContainer*> seen;
    for (TGlyphContainer* glyph : AsGlyphContainers(bases->Glyphs()))
      if (seen.contains(glyph))
        duplicates << glyph->Name();
      else
        seen.insert(glyph);
    if (!duplicates.isEmpty())
      Errors().RaiseWarning(baseToken,
                            QStringLiteral("Class does not contain unique glyphs, duplicates are not allowed: ") +
                                duplicates.join(QLatin1Char(' ')));
  }
  Step();
  // Counts from 0 and rises at each "ligComponent". In "<anchor 100 500> mark @TOP ligComponent
  // <anchor 300 500> mark @TOP" the first point is stored for component 0 and the second for
  // component 1.
  int32_t component = 0;
  bool anchorSeen = false;
  while (!IsType(Pivot(), T::ttSemicolon)) {
    if (IsType(Pivot(), T::ttIdentifier) && Pivot()->Value() == QLatin1String("ligComponent")) {
      if (component == 0 && !anchorSeen)
        Errors().RaiseWarning(Pivot(), QStringLiteral("Missing anchor points on the first component glyph"));
      ++component;
      Step();
      continue;
    }
    // Set for NULL anchors too, so a first component written as "<anchor NULL>" does not cause the
    // warning above.
    anchorSeen = true;
    TVarAnchorLayers anchor(fFeatureSet);
    ReadAnchorBracket(anchor);
    Step();
    // A ligature component with no anchor is "<anchor NULL>" alone.
    if (anchor.IsNull() && !IsKeyword(Pivot(), K::kwmark)) continue;
    if (!IsKeyword(Pivot(), K::kwmark)) Errors().RaiseExpectError(Pivot(), QStringLiteral("mark"));
    Expect(T::ttAt);
    Expect(T::ttIdentifier);
    TGlyphClass* markClass = ReadClassReference(true);
    // Finds the anchor class that ParseMarkClass filled under the same name, which is how the base
    // point and the mark points come together.
    TAnchorClass* anchorClass = fFeatureSet->AnchorClasses().ForceClass(markClass->Name());
    if (found && bases) {
      if (!anchor.IsNull())
        for (TGlyphContainer* glyph : AsGlyphContainers(bases->Glyphs()))
          StoreAnchorPoint(glyph, anchorClass, false, component, anchor, true);
      // Fetched anew for each mark class, because an earlier one in the same statement may have
      // started another subtable.
      TGPOSMarkToXXXLookupSub* sub = current();
      // 0 means the class is new to the subtable, 1 that it shares some glyphs with a class
      // already there, and 2 that it is there already.
      int32_t conflict = 0;
      for (int32_t i = 0; i < sub->Mark().Count() && conflict == 0; ++i) {
        const TGlyphClass* existing = sub->Mark().Items(i);
        if (existing->Matches(markClass))
          conflict = 2;
        else if (existing->OverlapsWith(markClass))
          conflict = 1;
      }
      // Within one subtable a mark glyph can belong to one class only. If @TOP is [acute grave]
      // and @SIDE is [acute cedilla], acute would need two classes, so @SIDE goes to a new
      // subtable.
      if (conflict == 1) {
        StartSubtable(fActiveLookup, baseToken);
        sub = current();
      }
      // A class already present has its pair, and adding it again would repeat the class in the
      // subtable.
      if (conflict != 2) {
        sub->Pairs().Add(markClass, anchorClass);
        sub->Mark().Add(markClass);
      }
      // Done for every mark class, so a subtable started just above also lists the bases.
      for (TGlyphContainer* glyph : AsGlyphContainers(bases->Glyphs()))
        sub->Base().AddUnique(fFeatureSet->GlyphClasses().ForceByGlyph(glyph));
    }
    Step();
  }
}

}  // namespace qm
