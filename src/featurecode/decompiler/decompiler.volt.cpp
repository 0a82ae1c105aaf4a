/*
 * Writes an OpenType feature set as the text of a VOLT project: glyphs, scripts with their
 * features, groups, lookups and anchors, in that order. WriteFeatureSet settles the group names
 * and then runs the sections. A subtable of an ordinary lookup becomes a VOLT lookup of its own,
 * while contextual rules are first sorted into groups and then written with the content of the
 * lookup they call inside them. Names that VOLT cannot take are changed and remembered, so a
 * definition and its references agree whichever is written first. Features and lookup definitions
 * apply the same problem tests, so a feature does not name a lookup that is left out.
 */
#include "featurecode/decompiler/decompiler.volt.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.selection.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"

namespace qm {

TVOLTDecompiler::TVOLTDecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName,
                                 const QString& aCopyright)
    : TAbstractOpenTypeDecompiler(aFeatureSet, aFontName, aCopyright) {
  SetIndentChar(QLatin1Char(' '));
  SetIndentSize(2);
}

// VOLT text puts names between double quotes, so a quote inside a name becomes "_". The kind is
// part of the key, which lets a glyph and a group share a written name. If the glyph a"b was
// written as a_b, the glyph A"B finds a_b taken without regard to case and becomes A_B_2. The
// result is remembered, so the warning comes once for a name and later calls give the same answer.
QString TVOLTDecompiler::Name(const QString& aName, const QString& aKind) {
  if (!aName.contains(QLatin1Char('"'))) return aName;
  const QString key = aKind + QLatin1Char('\n') + aName;
  auto found = fRenamed.constFind(key);
  if (found != fRenamed.constEnd()) return *found;
  QString base = aName;
  base.replace(QLatin1Char('"'), QLatin1Char('_'));
  QString name = base;
  for (int32_t i = 2; fRenamedTaken.contains(aKind + QLatin1Char('\n') + name.toLower()); ++i)
    name = base + QLatin1Char('_') + QString::number(i);
  fRenamedTaken.insert(aKind + QLatin1Char('\n') + name.toLower());
  fRenamed.insert(key, name);
  AddWarning(QStringLiteral("The %1 name \"%2\" is written as \"%3\"").arg(aKind, aName, name));
  return name;
}

// Reads the map that WriteFeatureSet fills; a class that is not in it goes by its own name.
// Definitions and references must both come through here, or a group renamed for uniqueness would
// be referred to by its old name.
QString TVOLTDecompiler::GroupName(const TGlyphClass* aClass) {
  auto found = fGroupNames.constFind(aClass);
  return Name(found != fGroupNames.constEnd() ? *found : aClass->Name(), QStringLiteral("group"));
}

// An anchor definition names its glyph unquoted, so only with letters, digits,
// "." and "_", not starting with a digit (a VOLT reader stops at anything
// else). Another name is written with "_" for each other character, made
// unlike every glyph name of the font; the glyph id beside it says which
// glyph it is.
QString TVOLTDecompiler::AnchorGlyphName(const TGlyphCore* aGlyph) {
  const QString name = Name(aGlyph->Name(), QStringLiteral("glyph"));
  // The ranges are spelled out because QChar::isLetter also accepts letters outside ASCII, such as
  // accented ones.
  const auto plain = [](QChar aChar) {
    const char16_t c = aChar.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_';
  };
  if (!name.isEmpty() && !name[0].isDigit() && std::all_of(name.begin(), name.end(), plain)) return name;
  // Remembered by glyph, since a glyph with several anchors asks again for each of them and must
  // get the same name and one warning.
  auto found = fAnchorGlyphNames.constFind(AsGlyphContainer(aGlyph));
  if (found != fAnchorGlyphNames.constEnd()) return *found;
  QString base;
  for (QChar c : name) base += plain(c) ? c : QLatin1Char('_');
  // The "_" in front covers a name that starts with a digit: 1-a first becomes 1_a and then _1_a.
  if (base.isEmpty() || base[0].isDigit()) base.prepend(QLatin1Char('_'));
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  // A candidate is refused if an earlier glyph was given it here or if the font has a glyph of
  // that name. With a glyph a_b in the font, a-b is therefore written as a_b_2.
  const auto taken = [&](const QString& aName) {
    TGlyphContainer* other = nullptr;
    return fAnchorGlyphNamesTaken.contains(aName) || (font && font->GlyphByName(aName, other) && other);
  };
  QString written = base;
  for (int32_t i = 2; taken(written); ++i) written = base + QLatin1Char('_') + QString::number(i);
  fAnchorGlyphNamesTaken.insert(written);
  fAnchorGlyphNames.insert(AsGlyphContainer(aGlyph), written);
  AddWarning(QStringLiteral("The glyph name \"%1\" is written as \"%2\" in its anchor definitions")
                 .arg(aGlyph->Name(), written));
  return written;
}

// The key is a lookup with its subtable index, or a contextual rule with index 0. The first call
// fixes the name and later calls return it unchanged. That matters because features are written
// before lookups, so a reference usually comes ahead of its definition.
QString TVOLTDecompiler::UniqueLookupName(const void* aKey, int32_t aIndex, const QString& aName) {
  const auto key = std::make_pair(aKey, aIndex);
  auto found = fLookupNames.find(key);
  if (found != fLookupNames.end()) return found->second;
  QString base = Name(aName, QStringLiteral("lookup"));
  // A written lookup name starts with a letter: 1sub becomes L1sub, and an empty name becomes L.
  if (base.isEmpty() || !base[0].isLetter()) base.prepend(QLatin1Char('L'));
  // VOLT compares lookup names without regard to case.
  QString name = base;
  for (int32_t i = 2; fLookupNamesTaken.contains(name.toLower()); ++i) name = base + QLatin1Char('_') + QString::number(i);
  // For a name with a quote in it, Name has already given a warning, so a second one is held back.
  if (name != aName && !aName.contains(QLatin1Char('"')))
    AddWarning(QStringLiteral("The lookup name \"%1\" is written as \"%2\"").arg(aName, name));
  fLookupNamesTaken.insert(name.toLower());
  fLookupNames.emplace(key, name);
  return name;
}

// Adds a number counted from 1 if the lookup has more than one subtable, and a suffix for pair
// subtables. A lookup kern with two pair subtables, the first of single glyphs and the second with
// real classes, gives kern\1_PPF1 and kern\2_PPF2; with one subtable of glyph pairs it is just
// kern_PPF1.
QString TVOLTDecompiler::SubTableLookupName(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) {
  QString name = aLookup->Name();
  if (aLookup->SubTables().Count() > 1) name += QLatin1Char('\\') + QString::number(aIndex + 1);
  if (auto* pair = dynamic_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(aIndex))) {
    // Asked on the writer's side: the format a pair subtable takes follows
    // from its pairs without changing them.
    bool classes = false;
    // One side with a class of more than a single glyph is enough for _PPF2. A subtable that is
    // not format 1 but pairs only single glyphs still gets _PPF1.
    if (!pair->PairPosFormat1())
      for (const TGPOSPair* item : pair->Items())
        classes = classes || (item->ClassFirst() && !item->ClassFirst()->IsSingleClass()) ||
                  (item->ClassSecond() && !item->ClassSecond()->IsSingleClass());
    name += classes ? QStringLiteral("_PPF2") : QStringLiteral("_PPF1");
  }
  return UniqueLookupName(aLookup, aIndex, name);
}

// Continues the open DEF_LOOKUP line, so each piece starts with a space. Flags of 0x0009 give
// SKIP_MARKS from bit 0x0008 and RTL from bit 0x0001: PROCESS_BASE SKIP_MARKS DIRECTION RTL.
void TVOLTDecompiler::WriteLookupFlags(TAbstractFeatureSetLookup* aLookup) {
  const uint16_t flags = aLookup->Flags();
  AddText((flags & 0x0002) ? QStringLiteral(" SKIP_BASE") : QStringLiteral(" PROCESS_BASE"));
  if (flags & 0x0008) {
    AddText(QStringLiteral(" SKIP_MARKS"));
  } else {
    AddText(QStringLiteral(" PROCESS_MARKS"));
    // A mark filter is written only while marks are processed; with bit 0x0008 set, the marks are
    // skipped altogether and a filter would say nothing.
    if (aLookup->FilterClass())
      AddText(QStringLiteral(" MARK_GLYPH_SET ") + Quoted(GroupName(aLookup->FilterClass())));
    else
      AddText(QStringLiteral(" ALL"));
  }
  AddText(QStringLiteral(" DIRECTION") + ((flags & 0x0001) ? QStringLiteral(" RTL") : QStringLiteral(" LTR")));
  if (aLookup->GetInternalLookupType() == 17) AddText(QStringLiteral(" REVERSAL"));
}

// A class of one glyph is written as that glyph, which is why WriteGroups defines no group for it.
// The text starts with a space because it follows a keyword on an open line.
void TVOLTDecompiler::WriteClassRef(const TGlyphClass* aClass) {
  TGlyphCore* glyph = nullptr;
  if (aClass->IsSingleClass() && aClass->TryGetPrimaryGlyph(glyph))
    AddText(QStringLiteral(" GLYPH ") + Quoted(Name(glyph->Name(), QStringLiteral("glyph"))));
  else
    AddText(QStringLiteral(" GROUP ") + Quoted(GroupName(aClass)));
}

void TVOLTDecompiler::WriteContextClassRef(const TGlyphClass* aClass, const TClassDefGlyphs& aClassDef) {
  // Class 0 has no list of its own: it stands for the glyphs that the ClassDef puts in no class.
  // It is therefore spelled out here from the font. With glyphs A, B and C of which A is classed,
  // the result is ENUM GLYPH "B" GLYPH "C" END_ENUM.
  if (aClass != fFeatureSet->GlyphClasses().Class0()) return WriteClassRef(aClass);
  AddText(QStringLiteral(" ENUM"));
  if (const TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer()))
    for (int32_t i = 0; i < font->Count(); ++i)
      if (!aClassDef.Classed(font->Items(i)))
        AddText(QStringLiteral(" GLYPH ") + Quoted(Name(font->Items(i)->Name(), QStringLiteral("glyph"))));
  AddText(QStringLiteral(" END_ENUM"));
}

void TVOLTDecompiler::WriteClassRefs(const TGlyphClassReferenceList& aList) {
  for (const TGlyphClass* c : aList) WriteClassRef(c);
}

// Takes the value of the default master and leaves out zero fields. An advance of -50 with an x
// placement of 10 gives POS ADV -50 DX 10 END_POS. Without a layer or with zeros throughout, an
// empty POS END_POS remains, which keeps the place of the value: a pair line has two of them, one
// for each glyph.
void TVOLTDecompiler::WriteValue(const TGPOSValueLayers& aLayers) {
  AddText(QStringLiteral(" POS"));
  const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
  if (layer) {
    const TOTGPOSValue& v = layer->Value();
    if (v.XAdvance != 0) AddText(QStringLiteral(" ADV %1").arg(v.XAdvance));
    // The y advance has no keyword in the output, so it is reported instead. The message uses
    // fCurrentLookup, which must be set before any values are written; BeginSubTable and
    // WriteContextLookup both do so.
    if (v.YAdvance != 0)
      AddWarning(QStringLiteral("The lookup \"%1\" loses its y advances: Bummer; no support for YAdvance")
                     .arg(fCurrentLookup));
    if (v.XPlacement != 0) AddText(QStringLiteral(" DX %1").arg(v.XPlacement));
    if (v.YPlacement != 0) AddText(QStringLiteral(" DY %1").arg(v.YPlacement));
  }
  AddText(QStringLiteral(" END_POS"));
}

// ---------------------------------------------------------------- lookups

void TVOLTDecompiler::LeftOut(const QString& aName, const QString& aProblem) {
  AddWarning(QStringLiteral("The lookup \"%1\" is left out: %2").arg(aName, aProblem));
}

// Both sides need at least one class, and each class at least one glyph. SubTableProblem and the
// methods that write substitutions share this test, so a subtable that passes there yields at
// least one SUB block, and an item refused here is passed over without dropping the rest.
bool TVOLTDecompiler::SubstItemWritable(const TGSUBSimpleItem* aItem) {
  if (aItem->Input().Count() == 0 || aItem->Output().Count() == 0) return false;
  for (const TGlyphClassReferenceList* side : {&aItem->Input(), &aItem->Output()})
    for (const TGlyphClass* c : *side)
      if (!c || c->GlyphCount() == 0) return false;
  return true;
}

// A VOLT reader wants at least one SUB in a substitution and one ENTER in a
// cursive attachment, and knows only the kinds written below.
QString TVOLTDecompiler::SubTableProblem(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) {
  // An empty result means that the subtable can be written; otherwise the text is the reason,
  // ready for LeftOut. Nothing is reported here, because WriteFeature asks the same question and
  // the warning would then come twice.
  TAbstractFeatureSetLookupSub* sub = aLookup->SubTables().Items(aIndex);
  // The cast holds for the simple substitution types 11 to 14 only. The reverse chaining case
  // below therefore checks that the called lookup is of type 11 before it uses this.
  auto anySubstitution = [](TAbstractFeatureSetLookupSub* aSub) {
    for (const TGSUBSimpleItem* item : static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items())
      if (SubstItemWritable(item)) return true;
    return false;
  };
  const QString none = QStringLiteral("it holds no substitution with glyphs on both sides");
  switch (aLookup->GetInternalLookupType()) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
      return QString();
    case 7:
      if (static_cast<TGPOSCursiveLookupSub*>(sub)->Mark().Count() == 0)
        return QStringLiteral("it has no entry anchor, so it attaches nothing");
      return QString();
    case 11:
    case 12:
    case 13:
    case 14:
      return anySubstitution(sub) ? QString() : none;
    case 17: {
      bool any = false;
      for (const TContextSubstTable* record : static_cast<TGSUBRevChainingContextLookupSub*>(sub)->Rule().SubstTables()) {
        if (!record->Table || record->Table->GetInternalLookupType() != 11)
          return QStringLiteral("Reverse chaining context substitution requires a single substitution lookup");
        // One item that can be written, in any subtable of any called lookup, is enough. The loop
        // still visits the remaining records, since a later one with a missing table or another
        // type rules the whole subtable out.
        for (int32_t s = 0; s < record->Table->SubTables().Count(); ++s)
          any = any || anySubstitution(record->Table->SubTables().Items(s));
      }
      return any ? QString() : none;
    }
    default:
      return QStringLiteral("VOLT has no form for lookups of this kind");
  }
}

// Reports the problem under the name the subtable would have had, so the warning can be matched to
// the lookup and subtable it came from.
bool TVOLTDecompiler::SkipSubTable(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) {
  const QString problem = SubTableProblem(aLookup, aIndex);
  if (problem.isEmpty()) return false;
  LeftOut(SubTableLookupName(aLookup, aIndex), problem);
  return true;
}


void TVOLTDecompiler::BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub*,
                                    int32_t aIndex) {
  // Kept for warnings raised while the values of this subtable are written.
  fCurrentLookup = SubTableLookupName(aLookup, aIndex);
  BeginLine();
  AddText(QStringLiteral("DEF_LOOKUP ") + Quoted(fCurrentLookup));
  WriteLookupFlags(aLookup);
  EndLine();
  if (aLookup->GetInternalLookupType() == 17) return;
  if (aLookup->IsGPOS())
    AddLine(QStringLiteral("AS_POSITION"));
  else if (aLookup->IsGSUB())
    AddLine(QStringLiteral("AS_SUBSTITUTION"));
}

void TVOLTDecompiler::EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub*, int32_t) {
  // Reverse chaining closes its own block, matching the early return in BeginSubTable. Closing it
  // here too would write END_SUBSTITUTION twice.
  if (IsContextOrReverseLookupType(aLookup->GetInternalLookupType())) return;
  if (aLookup->IsGPOS())
    AddLine(QStringLiteral("END_POSITION"));
  else if (aLookup->IsGSUB())
    AddLine(QStringLiteral("END_SUBSTITUTION"));
}

// A contextual lookup is written as a whole, because an exception in one subtable may join a rule
// in the next. The result true tells the caller that its subtables are already dealt with.
bool TVOLTDecompiler::SkipSubTables(TAbstractFeatureSetLookup* aLookup) {
  if (!IsContextLookupType(aLookup->GetInternalLookupType())) return false;
  WriteContextLookup(aLookup, true);
  return true;
}

void TVOLTDecompiler::DecompileSinglePos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  AddLine(QStringLiteral("ADJUST_SINGLE"));
  for (TGPOSSingle* item : static_cast<TGPOSSingleLookupSub*>(aSub)->Items()) {
    if (!item->GlyphClass()) continue;
    BeginLine();
    WriteClassRef(item->GlyphClass());
    AddText(QStringLiteral(" BY"));
    WriteValue(item->Layers());
    EndLine();
  }
  AddLine(QStringLiteral("END_ADJUST"));
}

void TVOLTDecompiler::DecompilePairPos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGPOSPairLookupSub*>(aSub);
  AddLine(QStringLiteral("ADJUST_PAIR"));
  TGlyphClassReferenceList first(fFeatureSet), second(fFeatureSet);
  for (TGPOSPair* pair : sub->Items())
    if (pair->ClassFirst() && pair->ClassSecond()) {
      first.AddUnique(pair->ClassFirst());
      second.AddUnique(pair->ClassSecond());
    }
  BeginLine();
  for (const TGlyphClass* c : first) {
    AddText(QStringLiteral(" FIRST"));
    WriteClassRef(c);
  }
  EndLine();
  BeginLine();
  for (const TGlyphClass* c : second) {
    AddText(QStringLiteral(" SECOND"));
    WriteClassRef(c);
  }
  EndLine();
  for (TGPOSPair* pair : sub->Items()) {
    // The same condition as in the first pass, so both classes of a pair that gets this far are in
    // the lists. FindEqualClass counts from 0 and VOLT from 1, hence the + 1 on each index.
    if (!pair->ClassFirst() || !pair->ClassSecond()) continue;
    BeginLine();
    AddText(QStringLiteral(" %1 %2 BY")
                .arg(first.FindEqualClass(pair->ClassFirst()) + 1)
                .arg(second.FindEqualClass(pair->ClassSecond()) + 1));
    WriteValue(pair->LayersFirst());
    WriteValue(pair->LayersSecond());
    EndLine();
  }
  AddLine(QStringLiteral("END_ADJUST"));
}

// The base classes are the exit side and the mark classes the entry side. No coordinates appear
// here; WriteAnchors writes them as anchors named exit and entry.
void TVOLTDecompiler::DecompileCursivePos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGPOSCursiveLookupSub*>(aSub);
  AddLine(QStringLiteral("ATTACH_CURSIVE"));
  for (const TGlyphClass* c : sub->Base()) {
    BeginLine();
    AddText(QStringLiteral("EXIT"));
    WriteClassRef(c);
    EndLine();
  }
  for (const TGlyphClass* c : sub->Mark()) {
    BeginLine();
    AddText(QStringLiteral("ENTER"));
    WriteClassRef(c);
    EndLine();
  }
  AddLine(QStringLiteral("END_ATTACH"));
}

// Serves lookup types 3, 4 and 6, which have the same form in VOLT. The anchor name after AT
// ANCHOR is made in the same way as in WriteAnchors, which uses it plain for the base anchor and
// with MARK_ in front for the mark anchor; the two places must stay in step.
void TVOLTDecompiler::DecompileMarkPos(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aSub);
  BeginLine();
  AddText(QStringLiteral("ATTACH"));
  WriteClassRefs(sub->Base());
  EndLine();
  BeginLine();
  AddText(QStringLiteral("TO"));
  for (const auto& pair : sub->Pairs()) {
    if (!pair->MarkClass() || !pair->AnchorClass()) continue;
    WriteClassRef(pair->MarkClass());
    AddText(QStringLiteral(" AT ANCHOR ") + Quoted(Name(pair->AnchorClass()->Name(), QStringLiteral("anchor"))));
  }
  EndLine();
  AddLine(QStringLiteral("END_ATTACH"));
}

void TVOLTDecompiler::DecompileSimpleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  for (TGSUBSimpleItem* item : static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items()) {
    if (!SubstItemWritable(item)) continue;
    BeginLine();
    AddText(QStringLiteral("SUB"));
    WriteClassRefs(item->Input());
    EndLine();
    BeginLine();
    AddText(QStringLiteral("WITH"));
    WriteClassRefs(item->Output());
    EndLine();
    AddLine(QStringLiteral("END_SUB"));
  }
}

void TVOLTDecompiler::DecompileAlternateSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  for (TGSUBSimpleItem* item : static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items()) {
    if (!SubstItemWritable(item)) continue;
    for (const TGlyphClass* alternate : item->Output()) {
      BeginLine();
      AddText(QStringLiteral("SUB"));
      WriteClassRefs(item->Input());
      EndLine();
      BeginLine();
      AddText(QStringLiteral("WITH"));
      WriteClassRef(alternate);
      EndLine();
      AddLine(QStringLiteral("END_SUB"));
    }
  }
}

void TVOLTDecompiler::DecompileReverseChainSubst(TAbstractFeatureSetLookupSub* aSub, int32_t) {
  TContextRule& rule = static_cast<TGSUBRevChainingContextLookupSub*>(aSub)->Rule();
  if (rule.BackTrack().Count() > 0 || rule.LookAhead().Count() > 0) {
    AddLine(QStringLiteral("IN_CONTEXT"));
    // OpenType keeps the backtrack with the glyph nearest the input first, while the LEFT lines
    // follow the order of the text. For the text a b before the input the list is b, a, so it is
    // walked from its end to give LEFT a and then LEFT b.
    for (int32_t i = rule.BackTrack().Count() - 1; i >= 0; --i) {
      BeginLine();
      AddText(QStringLiteral("LEFT"));
      WriteClassRef(rule.BackTrack().Items(i));
      EndLine();
    }
    for (const TGlyphClass* c : rule.LookAhead()) {
      BeginLine();
      AddText(QStringLiteral("RIGHT"));
      WriteClassRef(c);
      EndLine();
    }
    AddLine(QStringLiteral("END_CONTEXT"));
  }
  AddLine(QStringLiteral("AS_SUBSTITUTION"));
  // Only subtables SubTableProblem let through reach here.
  for (const TContextSubstTable* record : rule.SubstTables()) {
    for (int32_t s = 0; s < record->Table->SubTables().Count(); ++s)
      DecompileSimpleSubst(record->Table->SubTables().Items(s), s);
  }
  AddLine(QStringLiteral("END_SUBSTITUTION"));
}

// ---------------------------------------------------------------- contextual

// An exception rule (one without a substitution) opens a VOLT lookup that
// the rules after it with the same input join: its EXCEPT_CONTEXT blocks,
// then the IN_CONTEXT and AS_ blocks of the first rule that substitutes.
std::vector<TVOLTDecompiler::TContextGroup> TVOLTDecompiler::PlanContextLookup(TAbstractFeatureSetLookup* aLookup) {
  std::vector<TContextGroup> groups;
  // The plan is made anew for the features, for the search for called lookups and for the
  // definitions. Starting the count over gives the same proposed names each time, and
  // UniqueLookupName then returns what it stored for the rule.
  fSubIndex = 0;
  const TFeatureSetLookupSubList& subs = aLookup->SubTables();
  auto* first = subs.Count() > 0 ? dynamic_cast<TAbstractContextBaseLookupSub*>(subs.Items(0)) : nullptr;
  auto* second = subs.Count() > 1 ? dynamic_cast<TAbstractContextBaseLookupSub*>(subs.Items(1)) : nullptr;
  TContextRule* previous = nullptr;
  for (int32_t s = 0; s < subs.Count(); ++s) {
    auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(subs.Items(s));
    if (!sub) continue;
    for (TContextRule* rule : sub->Rules()) {
      const bool exception = rule->SubstTables().Count() == 0;
      const bool previousException = previous && previous->SubstTables().Count() == 0;
      previous = rule;
      // The previous rule has already put a group in the list, so groups.back() exists. For the
      // rules E1 and E2 without substitutions and S with one, all with the same input, the result
      // is one group of E1, E2 and S. A rule after S opens a new group, since S is no exception.
      if (previousException && rule->Input().Matches(groups.back().Rules.back()->Input())) {
        groups.back().Rules.push_back(rule);
        continue;
      }
      // The input differs, so the open exception group can no longer get a rule that substitutes.
      // It is marked as a problem, and the current rule starts a group of its own.
      if (previousException)
        groups.back().Problem =
            QStringLiteral("Bummer; VOLT does not support non-matching exceptions within a contextual lookup");
      QString name;
      // The plain lookup name is used where one VOLT lookup is expected to hold everything: an
      // exception with one more rule, in the same subtable or in a second one, or a single rule
      // that substitutes.
      if (exception && ((subs.Count() == 1 && first && first->Rules().Count() == 2) ||
                        (subs.Count() == 2 && first && second && first->Rules().Count() == 1 &&
                         second->Rules().Count() == 1)))
        name = aLookup->Name();
      else if (!exception && subs.Count() == 1 && first && first->Rules().Count() == 1)
        name = aLookup->Name();
      if (name.isEmpty()) {
        const QString subName = sub->Name();
        int32_t p = 0;
        // Looks for a "_" in the last two characters, which marks a numbered subtable name. For
        // the lookup ctx, the subtable name ctx\2_1 gives p = 6 and so the candidate ctx\2. If the
        // "_" lies within the length of the lookup name, as in a_b for the lookup a_b, it belongs
        // to that name and nothing is cut.
        for (int32_t i = std::max(0, int32_t(subName.size()) - 2); i < subName.size(); ++i)
          if (subName[i] == QLatin1Char('_')) {
            p = i + 1;
            break;
          }
        const QString candidate = p > aLookup->Name().size() ? subName.left(p - 1) : subName;
        if (p > 0 && candidate.startsWith(aLookup->Name()) && !candidate.isEmpty()) name = candidate;
      }
      // Counts only the groups that found no name above, so the numbers need not match the
      // subtable indexes.
      if (name.isEmpty()) name = aLookup->Name() + QLatin1Char('\\') + QString::number(++fSubIndex);
      groups.push_back({UniqueLookupName(rule, 0, name), {rule}, QString()});
    }
  }
  // Done after the grouping, because the last rule of a group is known only then. The check for a
  // last rule without substitutions must come first, since CalledLookupProblem reads record 0.
  for (TContextGroup& group : groups) {
    if (!group.Problem.isEmpty()) continue;
    const TContextRule* last = group.Rules.back();
    if (last->SubstTables().Count() == 0)
      group.Problem = QStringLiteral("it holds only exception contexts, which VOLT cannot hold without a "
                                     "substitution or positioning");
    else
      group.Problem = CalledLookupProblem(last);
  }
  return groups;
}

// Needs a rule with at least one record. The tests build on each other: the table is checked for
// null before its type is read, and the number of subtables before subtable 0 is taken. An empty
// result therefore promises exactly one record at sequence 0, calling one lookup with one subtable
// that can be written.
QString TVOLTDecompiler::CalledLookupProblem(const TContextRule* aRule) {
  if (aRule->SubstTables().Count() > 1)
    return QStringLiteral("Bummer; VOLT does not support multiple substitution lookups within a contextual lookup");
  const TContextSubstTable* record = aRule->SubstTables().Items(0);
  TAbstractFeatureSetLookup* called = record->Table;
  if (record->Sequence != 0)
    return QStringLiteral("Bummer; VOLT does not support sequence > 0 within a contextual lookup");
  if (!called || IsContextOrReverseLookupType(called->GetInternalLookupType()))
    return QStringLiteral("Bummer; VOLT does not support nested contextual lookups within a contextual lookup");
  if (called->SubTables().Count() != 1)
    return QStringLiteral(
        "Bummer; VOLT does not support lookups with multiple subtables within a contextual lookup");
  if (called->SubTables().Items(0)->Empty())
    return QStringLiteral("Bummer; VOLT does not support empty lookups within a contextual lookup");
  return SubTableProblem(called, 0);
}

// With aDefinitions false it adds the names of the groups to the open line of a feature; with true
// it writes the lookups themselves. Groups with a problem are passed over both times but reported
// only with the definitions, so a lookup used by several features does not repeat its warning.
void TVOLTDecompiler::WriteContextLookup(TAbstractFeatureSetLookup* aLookup, bool aDefinitions) {
  for (const TContextGroup& group : PlanContextLookup(aLookup)) {
    if (!group.Problem.isEmpty()) {
      if (aDefinitions) LeftOut(group.Name, group.Problem);
      continue;
    }
    if (!aDefinitions) {
      AddText(QStringLiteral(" LOOKUP ") + Quoted(group.Name));
      continue;
    }
    fCurrentLookup = group.Name;
    BeginLine();
    AddText(QStringLiteral("DEF_LOOKUP ") + Quoted(group.Name));
    WriteLookupFlags(aLookup);
    EndLine();
    for (const TContextRule* rule : group.Rules) {
      // The called lookup carries the first input position only; the positions after it must still match, so
      // they are written as right context ahead of the look-ahead.
      const bool moreInput = rule->Input().Count() > 1;
      // A rule with one input position and nothing around it has no context to state, so no empty
      // block is written for it.
      if (rule->BackTrack().Count() == 0 && rule->LookAhead().Count() == 0 && !moreInput) continue;
      AddLine(rule->SubstTables().Count() == 0 ? QStringLiteral("EXCEPT_CONTEXT") : QStringLiteral("IN_CONTEXT"));
      // The sides' ClassDefs of the rule's own subtable, for a class 0.
      TAbstractContextBaseLookupSub::TClassDefs defs;
      // The ClassDefs are consulted for class 0 alone, so they are built just for rules that use
      // it. The subtable is searched for by its rule, because a group may hold rules from more
      // than one subtable and class 0 differs between them.
      if (rule->UsesClass0())
        for (int32_t s = 0; s < aLookup->SubTables().Count(); ++s)
          if (auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(aLookup->SubTables().Items(s));
              sub && sub->Rules().Contains(rule))
            defs = sub->MakeClassDefs();
      for (int32_t i = rule->BackTrack().Count() - 1; i >= 0; --i) {
        BeginLine();
        AddText(QStringLiteral("LEFT"));
        WriteContextClassRef(rule->BackTrack().Items(i), defs.BackTrack);
        EndLine();
      }
      // Starts at 1, as position 0 comes from the called lookup. For the input f i l with the
      // look-ahead x, the lines are RIGHT i, RIGHT l and RIGHT x.
      for (int32_t i = 1; i < rule->Input().Count(); ++i) {
        BeginLine();
        AddText(QStringLiteral("RIGHT"));
        WriteContextClassRef(rule->Input().Items(i), defs.Input);
        EndLine();
      }
      for (const TGlyphClass* c : rule->LookAhead()) {
        BeginLine();
        AddText(QStringLiteral("RIGHT"));
        WriteContextClassRef(c, defs.LookAhead);
        EndLine();
      }
      AddLine(QStringLiteral("END_CONTEXT"));
    }
    // Reading these without checks relies on the empty Problem: CalledLookupProblem has
    // established one record, a table that is not null and a single subtable.
    TAbstractFeatureSetLookup* called = group.Rules.back()->SubstTables().Items(0)->Table;
    TAbstractFeatureSetLookupSub* calledSub = called->SubTables().Items(0);
    // The kind of block follows the called lookup and not the contextual one, because it is the
    // called lookup's content that is written inside.
    AddLine(called->IsGPOS() ? QStringLiteral("AS_POSITION") : QStringLiteral("AS_SUBSTITUTION"));
    // The cases must cover the types that SubTableProblem and CalledLookupProblem let through. A
    // type added there without a case here would give an empty block.
    switch (called->GetInternalLookupType()) {
      case 1: DecompileSinglePos(calledSub, 0); break;
      case 2: DecompilePairPos(calledSub, 0); break;
      case 3:
      case 4:
      case 6: DecompileMarkPos(calledSub, 0); break;
      case 7: DecompileCursivePos(calledSub, 0); break;
      case 11:
      case 12:
      case 14: DecompileSimpleSubst(calledSub, 0); break;
      case 13: DecompileAlternateSubst(calledSub, 0); break;
      default: break;
    }
    AddLine(called->IsGPOS() ? QStringLiteral("END_POSITION") : QStringLiteral("END_SUBSTITUTION"));
  }
}

// ---------------------------------------------------------------- project

void TVOLTDecompiler::WriteFeatureSet() {
  fProject = true;
  // Group names unique without regard to case, in the writer only.
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  QSet<QString> taken;
  for (int32_t i = 0; i < classes.Count(); ++i) {
    const TGlyphClass* c = classes.Items(i);
    QString name = c->Name();
    // Single classes keep their names, as they are written as glyphs, but they still count as
    // taken. The groups Vowels, VOWELS and vowels come out as Vowels, VOWELS_1 and vowels_2: the
    // third finds vowels_1 taken by the second.
    if (!c->IsSingleClass() && taken.contains(name.toLower())) {
      for (int32_t n = 1;; ++n) {
        const QString candidate = c->Name() + QLatin1Char('_') + QString::number(n);
        if (!taken.contains(candidate.toLower())) {
          name = candidate;
          break;
        }
      }
    }
    taken.insert(name.toLower());
    fGroupNames.insert(c, name);
  }
  // The names must be in fGroupNames by now, since lookups and groups both read them through
  // GroupName.
  WriteGlyphs();
  WriteScripts();
  WriteGroups();
  WriteLookups();
  WriteAnchors();
  AddLine(QStringLiteral("COMPILER_USEEXTENSIONLOOKUPS"));
  AddLine(QStringLiteral("END"));
}

void TVOLTDecompiler::WriteGlyphs() {
  // Without a font the loop does not run and the section is just an empty line.
  TFontContainer* font = AsFontContainer(fFeatureSet->FontContainer());
  for (int32_t i = 0; font && i < font->Count(); ++i) {
    TGlyphContainer* g = font->Items(i);
    BeginLine();
    AddText(QStringLiteral("DEF_GLYPH ") + Quoted(Name(g->Name(), QStringLiteral("glyph"))) +
            QStringLiteral(" ID %1").arg(i));
    // One code point is written in decimal after UNICODE, several as a quoted list, and none
    // leaves the field out.
    const TCharacterSelection& codes = g->CodePoints();
    if (codes.Count() == 1) {
      AddText(QStringLiteral(" UNICODE %1").arg(codes[0]));
    } else if (codes.Count() > 1) {
      // VOLT reads the list as U+ and hexadecimal digits.
      QStringList values;
      // At least four digits, filled up with zeros: the codes 0xE9 and 0x1F600 give
      // U+00E9,U+1F600.
      for (int k = 0; k < codes.Count(); ++k)
        values << QStringLiteral("U+%1").arg(uint32_t(codes[k]), 4, 16, QLatin1Char('0')).toUpper();
      AddText(QStringLiteral(" UNICODEVALUES ") + Quoted(values.join(QLatin1Char(','))));
    }
    switch (g->OTTypeUsed()) {
      case TGlyphOpenTypeType::gotBase: AddText(QStringLiteral(" TYPE BASE")); break;
      case TGlyphOpenTypeType::gotLigature:
        AddText(QStringLiteral(" TYPE LIGATURE"));
        // The number of components is stated only above 1, so a ligature without a useful count
        // carries just its type.
        if (g->LigaCompCountUsed() > 1) AddText(QStringLiteral(" COMPONENTS %1").arg(g->LigaCompCountUsed()));
        break;
      case TGlyphOpenTypeType::gotMark: AddText(QStringLiteral(" TYPE MARK")); break;
      case TGlyphOpenTypeType::gotComponent: AddText(QStringLiteral(" TYPE COMPONENT")); break;
      default: break;
    }
    AddText(QStringLiteral(" END_GLYPH"));
    EndLine();
  }
  AddEmptyLine();
}

void TVOLTDecompiler::WriteScripts() {
  AddEmptyLine();
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts()) WriteScript(script);
  AddEmptyLine();
}

void TVOLTDecompiler::WriteScript(TOpenTypeFeatureScript* aScript) {
  AddLine(QStringLiteral("DEF_SCRIPT NAME ") + Quoted(ScriptNameOfTag(aScript->Tag())) + QStringLiteral(" TAG ") +
          Quoted(aScript->Tag().ToString()));
  // The default language has no entry among the languages written below, so it gets the fixed name
  // Default and the tag dflt, and it comes first.
  if (aScript->DefaultLanguage())
    WriteLangSys(aScript->DefaultLanguage(), QStringLiteral("Default"), QStringLiteral("dflt"));
  for (TOpenTypeFeatureLanguage* language : aScript->Languages())
    WriteLangSys(language, LanguageTagDescription(language->Tag()), language->Tag().ToWideString());
  AddLine(QStringLiteral("END_SCRIPT"));
}

void TVOLTDecompiler::WriteLangSys(TOpenTypeFeatureLanguage* aLanguage, const QString& aName, const QString& aTag) {
  AddLine(QStringLiteral("DEF_LANGSYS NAME ") + Quoted(aName) + QStringLiteral(" TAG ") + Quoted(aTag));
  for (TOpenTypeFeature* feature : aLanguage->Features()) WriteFeature(feature);
  AddLine(QStringLiteral("END_LANGSYS"));
}

void TVOLTDecompiler::WriteFeature(TOpenTypeFeature* aFeature) {
  AddLine(QStringLiteral("DEF_FEATURE NAME ") + Quoted(Name(aFeature->Name(), QStringLiteral("feature"))) +
          QStringLiteral(" TAG ") + Quoted(aFeature->Tag().ToWideString()));
  BeginLine();
  // A lookup listed twice applies once; a project may name it only once.
  std::vector<const TAbstractFeatureSetLookup*> written;
  for (TAbstractFeatureSetLookup* lookup : aFeature->Lookups()) {
    if (std::find(written.begin(), written.end(), lookup) != written.end()) continue;
    written.push_back(lookup);
    // A contextual lookup can stand for several VOLT lookups, so the names come from its groups
    // and not from its subtables.
    if (IsContextLookupType(lookup->GetInternalLookupType())) {
      WriteContextLookup(lookup, false);
      continue;
    }
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s)
      if (SubTableProblem(lookup, s).isEmpty())
        AddText(QStringLiteral(" LOOKUP ") + Quoted(SubTableLookupName(lookup, s)));
  }
  EndLine();
  AddLine(QStringLiteral("END_FEATURE"));
}

void TVOLTDecompiler::WriteGroups() {
  AddEmptyLine();
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t i = 0; i < classes.Count(); ++i) {
    const TGlyphClass* c = classes.Items(i);
    // WriteClassRef names the glyph of such a class directly, so a group for it would have no
    // user.
    if (c->IsSingleClass()) continue;
    AddLine(QStringLiteral("DEF_GROUP ") + Quoted(GroupName(c)));
    BeginLine();
    AddText(QStringLiteral("  ENUM"));
    for (int32_t k = 0; k < c->GlyphCount(); ++k)
      AddText(QStringLiteral(" GLYPH ") + Quoted(Name(c->Glyph(k)->Name(), QStringLiteral("glyph"))));
    AddText(QStringLiteral(" END_ENUM"));
    EndLine();
    AddLine(QStringLiteral("END_GROUP"));
  }
  AddEmptyLine();
}

void TVOLTDecompiler::WriteLookups() {
  // A lookup that only contextual lookups call is written inside the VOLT
  // lookups that call it; one whose callers are all left out stands alone,
  // so its rules stay in the project.
  std::vector<const TAbstractFeatureSetLookup*> called;
  // First collects the lookups whose content ends up inside a contextual lookup that is really
  // written. Groups with a problem are not counted, as they produce no definition.
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups()) {
    if (!IsContextLookupType(lookup->GetInternalLookupType())) continue;
    for (const TContextGroup& group : PlanContextLookup(lookup))
      if (group.Problem.isEmpty()) called.push_back(group.Rules.back()->SubstTables().Items(0)->Table);
  }
  // A lookup stands alone if a feature lists it or if no written group calls it. One that is both
  // listed and called appears twice, on its own and inside its callers, because the feature needs
  // a name to refer to.
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups())
    if (fFeatureSet->Features().IncludesLookup(lookup) ||
        std::find(called.begin(), called.end(), lookup) == called.end())
      WriteLookup(lookup);
}

void TVOLTDecompiler::WriteAnchors() {
  // Sorted in copies: the set keeps its own order.
  TGlyphAnchors& anchors = fFeatureSet->Anchors();
  std::vector<TAnchorContainer*> containers;
  // The sort below reads the glyph of each container, so those without one are dropped here.
  for (int32_t i = 0; i < anchors.Count(); ++i)
    if (anchors.Items(i)->Glyph()) containers.push_back(anchors.Items(i));
  std::stable_sort(containers.begin(), containers.end(), [](const TAnchorContainer* a, const TAnchorContainer* b) {
    return a->Glyph()->GlyphIndex() < b->Glyph()->GlyphIndex();
  });
  const TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  for (TAnchorContainer* container : containers) {
    std::vector<TVarAnchorSet*> sets;
    for (const auto& set : container->VarAnchorSetList()) sets.push_back(set.get());
    // Follows the order of the anchor classes. The sort is stable, so two sets of the same class,
    // such as its base and its mark anchor, keep the order they have in the container.
    std::stable_sort(sets.begin(), sets.end(), [&](const TVarAnchorSet* a, const TVarAnchorSet* b) {
      return classes.IndexOf(a->AnchorClass) < classes.IndexOf(b->AnchorClass);
    });
    TGlyphContainer* g = AsGlyphContainer(container->Glyph());
    for (TVarAnchorSet* set : sets) {
      if (!set->AnchorClass) continue;
      const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().DefaultMaster();
      if (!layer) continue;
      QString name;
      const QString className = Name(set->AnchorClass->Name(), QStringLiteral("anchor"));
      // Cursive anchors get the fixed names entry and exit, whatever their class. For the class
      // top, the base anchor is top and the mark anchor MARK_top, which tells the two apart when
      // one glyph has both.
      switch (set->AnchorType()) {
        case TAnchorType::atEntry: name = QStringLiteral("entry"); break;
        case TAnchorType::atExit: name = QStringLiteral("exit"); break;
        case TAnchorType::atBase: name = className; break;
        case TAnchorType::atMark: name = QStringLiteral("MARK_") + className; break;
      }
      // The position in the list is the component, counted from 1 in the output. An anchor that is
      // missing or not valid still gets its line with an empty position, so the components after
      // it keep their numbers.
      for (int32_t k = 0; k < layer->Anchors().Count(); ++k) {
        const TOTGPOSAnchor* anchor = layer->Anchors().Item(k);
        BeginLine();
        AddText(QStringLiteral("DEF_ANCHOR ") + Quoted(name) +
                QStringLiteral(" ON %1 GLYPH %2 COMPONENT %3 AT POS")
                    .arg(g->GlyphIndex())
                    .arg(AnchorGlyphName(g))
                    .arg(k + 1));
        if (anchor && anchor->IsValid()) {
          // A ligature caret's position is its advance; other anchors are offsets.
          if (set->AnchorClass->Name() == QLatin1String("caret")) {
            if (anchor->XCoord != 0) AddText(QStringLiteral(" ADV %1").arg(anchor->XCoord));
          } else {
            if (anchor->XCoord != 0) AddText(QStringLiteral(" DX %1").arg(anchor->XCoord));
            if (anchor->YCoord != 0) AddText(QStringLiteral(" DY %1").arg(anchor->YCoord));
          }
        }
        AddText(QStringLiteral(" END_POS END_ANCHOR"));
        EndLine();
      }
    }
  }
}

}  // namespace qm
