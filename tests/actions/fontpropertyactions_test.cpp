// The edits of one font-wide property and of whole localised names, on real
// documents: each runs perform, undo, redo and undo through the manager and
// is compared byte for byte on the FONT block.
#include <gtest/gtest.h>

#include "actions/fontactions.factory.h"
#include "actions/fontactions.fontproperties.h"
#include "fontdata/fontdata.streams.h"
#include "fontwidetest.h"

using namespace qm;
using namespace qmtest;

namespace {

using TProp = TUniversalFontProperty;

// How often the listeners heard of settings and of axes changes.
struct TChangeCounter : IFontContainerEventListener {
  // One FontChanged call can carry both states, in which case both counters rise by one. They
  // therefore count calls that mention a state, not individual changes.
  int Settings = 0;
  int Axes = 0;
  void BeginDispatch(TFontContainerEventManager*) override {}
  void EndDispatch(TFontContainerEventManager*) override {}
  void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
    if (aStates.Contains(TFontChangeState::fsSettings)) ++Settings;
    if (aStates.Contains(TFontChangeState::fsAxes)) ++Axes;
  }
  void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx&) override {}
  void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx&) override {}
  void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx&) override {}
  void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx&) override {}
  void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx&) override {}
  void GlyphSyncSelection(TFontContainerEventManager*) override {}
};

// Shared helpers for the tests below. Tests read the new value straight after Run and then undo
// once, so they rely on Run ending with the edit applied and its step the newest on the undo
// stack. Edits made in a loop therefore pile up on the same document unless the test undoes them.
class FontPropertyActions : public TFontWideFixture {
 protected:
  using TRoundTrip = TActionHarness::TRoundTrip;
  // The action lives only for this call. An undo or redo that a test asks of the manager
  // afterwards has to work from the recorded step, since the object that performed the edit is
  // gone by then.
  template <class TAction>
  TRoundTrip RunChange(TActionType aKind, const TChangedFontData& aData) {
    // The target is stFont even for masters, instances, axes and axis values. Which items are
    // edited follows from the selection in their own lists, so a test has to set that selection
    // before it calls this.
    TAction action(&h.Doc(), aKind, TSelectionTarget::stFont);
    action.ChangedFontData = aData;
    return Run(action);
  }
  TRoundTrip RunFont(const TChangedFontData& aData) {
    return RunChange<TActionFontPropertyChange>(TActionType::atFontPropertyChange, aData);
  }
  // Sets only the identifier. The caller fills the one value field the property uses, plus Index
  // where a single element is addressed; everything else keeps its default.
  static TChangedFontData Data(TProp aProperty) {
    TChangedFontData d;
    d.FontProperty = aProperty;
    return d;
  }
  // The first font record of the newest undo step.
  QByteArray UndoRecord() {
    // Reads the offset stored in the step and returns everything from there to the end of the
    // bytes. Comparing the result with an expected record thus also proves that nothing follows
    // that record.
    const QByteArray step = h.LastUndoItem();
    qm::TMemoryStream s(step);
    s.SetPosition(14);  // the data offset, after the kind, target, flags and the other offsets
    return step.mid(ReadInt32(s));
  }
};

}  // namespace

TEST_F(FontPropertyActions, EveryFontPropertyChangesUndoesAndRedoes) {
  // A font that cannot be opened skips the test instead of failing it. The check has to come
  // first, as everything after it uses the open document.
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  // The row predicates keep referring to this object and read it only after an action has run, so
  // they see the edits because the actions write into it in place.
  TGlobalMetrics& gm = h.Doc().GlobalMetrics();
  struct Row {
    // Fill writes the requested value into the data before the action is built; Changed looks at
    // the document once the round trip is over.
    TProp Property;
    std::function<void(TChangedFontData&)> Fill;
    std::function<bool()> Changed;
  };
  const QString text = QStringLiteral("Quill \u00e9dition");
  // Builds the row for a property kept as a list of localised names, where the plain text lands in
  // the default name. The row outlives this call, so its closures may refer only to things that
  // live as long as the table: the test's text and the document's list.
  auto name = [&](TProp p, TSingleNameList& aList) {
    return Row{p, [&](TChangedFontData& d) { d.ValueText = text; }, [&aList, text] { return aList.DefaultName() == text; }};
  };
  // A quarter is exact in binary, so the revision can be compared for equality without a rounding
  // allowance.
  TFixedRec revision;
  DoubleToFixedRec(revision, 7.25);
  // The two times, 3600000000 and 3700000000, are above 2147483647 and would turn negative in a
  // signed 32-bit value. The typo metrics row saves the old flag while the table is being built,
  // whereas its Fill negates the flag when the row runs; the two agree because no earlier row sets
  // that flag.
  const std::vector<Row> rows = {
      name(TProp::ufpFontName, gm.fFontName),
      {TProp::ufpFontUnitsPerEm, [](TChangedFontData& d) { d.ValueInteger = 1000; }, [&] { return gm.fUnitsPerEm == 1000; }},
      {TProp::ufpFontRevision, [&](TChangedFontData& d) { d.ValueFixed = revision; }, [&] { return gm.fFontRevision == revision; }},
      {TProp::ufpFontCreated, [](TChangedFontData& d) { d.ValueInteger = 3600000000LL; }, [&] { return gm.fCreated == 3600000000LL; }},
      {TProp::ufpFontModified, [](TChangedFontData& d) { d.ValueInteger = 3700000000LL; }, [&] { return gm.fModified == 3700000000LL; }},
      name(TProp::ufpFontCopyright, gm.fNameCopyright),
      name(TProp::ufpFontTrademark, gm.fNameTrademark),
      name(TProp::ufpFontDescription, gm.fNameDescription),
      name(TProp::ufpFontLicense, gm.fNameLicense),
      name(TProp::ufpFontLicenseURL, gm.fNameLicenseURL),
      {TProp::ufpFontEmbedding, [](TChangedFontData& d) { d.ValueInteger = 4; }, [&] { return gm.fFontEmbedding == 4; }},
      {TProp::ufpFontVendorID, [](TChangedFontData& d) { d.ValueText = QStringLiteral("QMRK"); },
       [&] { return TagToString(gm.fVendID) == QLatin1String("QMRK"); }},
      name(TProp::ufpFontVendor, gm.fNameVendor),
      name(TProp::ufpFontVendorURL, gm.fNameVendorURL),
      name(TProp::ufpFontDesigner, gm.fNameDesigner),
      name(TProp::ufpFontDesignerURL, gm.fNameDesignerURL),
      name(TProp::ufpFontSample, gm.fNameSample),
      name(TProp::ufpFontVarPostScriptPrefix, gm.fNameVarPostScriptPrefix),
      {TProp::ufpFontUnicodeCharacterRanges, [](TChangedFontData& d) { d.ValueRanges = {1, 2, 0x80000003LL, 4}; },
       [&] {
         // The third range has its top bit set. It travels as the positive 64-bit number
         // 2147483651 and has to arrive as the same 32 bits.
         return gm.fUnicodeRange1 == 1 && gm.fUnicodeRange2 == 2 && gm.fUnicodeRange3 == 0x80000003u &&
                gm.fUnicodeRange4 == 4;
       }},
      {TProp::ufpFontCodePageRanges, [](TChangedFontData& d) { d.ValueRanges = {5, 6, 7, 8}; },
       [&] { return gm.fCodePageRange1 == 5 && gm.fCodePageRange2 == 6; }},
      {TProp::ufpFontLastResort, [](TChangedFontData& d) { d.ValueBoolean = true; }, [&] { return gm.LastResort(); }},
      {TProp::ufpFontDesignLanguages, [](TChangedFontData& d) { d.ValueText = QStringLiteral("Latn,Grek"); },
       [&] { return gm.fDataDlng == QLatin1String("Latn,Grek"); }},
      {TProp::ufpFontSupportedLanguages, [](TChangedFontData& d) { d.ValueText = QStringLiteral("Cyrl"); },
       [&] { return gm.fDataSlng == QLatin1String("Cyrl"); }},
      name(TProp::ufpFontElidedFallbackName, h.Doc().StyleAttributes().ElidedFallbackNames),
      {TProp::ufpFontUseTypoMetrics, [&](TChangedFontData& d) { d.ValueBoolean = !gm.fUseTypoMetrics; },
       [&, before = gm.fUseTypoMetrics] { return gm.fUseTypoMetrics != before; }},
  };
  // Rows are not undone, so each one starts from the document the previous one left. A new row
  // needs a value that differs from what the font holds at that point, or Changed() would be
  // false.
  for (const Row& row : rows) {
    SCOPED_TRACE(UniversalFontPropertyName(row.Property).toStdString());
    TChangedFontData d = Data(row.Property);
    row.Fill(d);
    // Built here instead of through RunFont because the name is checked too. That happens before
    // the action runs, so the name has to come from the data alone.
    TActionFontPropertyChange action(&h.Doc(), TActionType::atFontPropertyChange, TSelectionTarget::stFont);
    action.ChangedFontData = d;
    EXPECT_EQ(action.Name(), QStringLiteral("Set ") + UniversalFontPropertyName(row.Property));
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_TRUE(row.Changed());
  }
}

TEST_F(FontPropertyActions, UnitsPerEmIsClampedOnPerformOnly) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  // Taken once for both cases, which is valid because each pass ends with an undo.
  const int32_t before = h.Doc().GlobalMetrics().fUnitsPerEm;
  // The limits are 16 and 16384: a request of 10 is raised to 16 and one of 20000 is lowered to
  // 16384.
  for (auto [asked, stored] : {std::pair{10, 16}, std::pair{20000, 16384}}) {
    SCOPED_TRACE(asked);
    TChangedFontData d = Data(TProp::ufpFontUnitsPerEm);
    d.ValueInteger = asked;
    RunFont(d);
    EXPECT_EQ(h.Doc().GlobalMetrics().fUnitsPerEm, stored);
    // The redo's record holds the clamped value read back, the undo's the
    // exact previous one.
    h.Manager.PerformUndo();
    EXPECT_EQ(h.Doc().GlobalMetrics().fUnitsPerEm, before);
    h.Manager.PerformRedo();
    EXPECT_EQ(h.Doc().GlobalMetrics().fUnitsPerEm, stored);
    // Puts the original value back, so that the next case again starts from before.
    h.Manager.PerformUndo();
  }
}

TEST_F(FontPropertyActions, VendorIdKeepsFourCharactersPaddedWithBlanks) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  TChangedFontData d = Data(TProp::ufpFontVendorID);
  d.ValueText = QStringLiteral("ABCDEF");
  RunFont(d);
  EXPECT_EQ(TagToString(h.Doc().GlobalMetrics().fVendID), QStringLiteral("ABCD"));
  // The tag still holds ABCD from the first edit. Getting AB and two blanks shows that all four
  // characters are rewritten and no C or D is left over.
  d.ValueText = QStringLiteral("AB");
  RunFont(d);
  EXPECT_EQ(TagToString(h.Doc().GlobalMetrics().fVendID), QStringLiteral("AB  "));
}

TEST_F(FontPropertyActions, APropertyTheFontDoesNotKeepRecordsOnlyItsIdentifier) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  const auto trip = RunFont(Data(TProp::ufpFontFirst));
  // Nothing changes in the font, yet a step is taken; the check of its record below depends on
  // that.
  EXPECT_FALSE(trip.Changed());
  qm::TMemoryStream expected;
  // The whole record is this one 32-bit identifier, with no value behind it.
  WriteUInt32(expected, uint32_t(TProp::ufpFontFirst));
  EXPECT_EQ(UndoRecord(), expected.Bytes());
  // A re-created action knows no property.
  std::unique_ptr<TActionBase> replay = CreateActionByType(&h.Doc(), TActionType::atFontPropertyChange, TSelectionTarget::stFont);
  // The factory is given only the kind and the target, so the name falls back to the general word
  // instead of naming a property.
  EXPECT_EQ(replay->Name(), QStringLiteral("Set Property"));
}

TEST_F(FontPropertyActions, MasterPropertiesChangeTheSelectedMasters) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  struct Row {
    TProp Property;
    std::function<void(TChangedFontData&)> Fill;
    // Takes the master as an argument so that the same test can be put to the edited master and to
    // the untouched one.
    std::function<bool(TFontMaster*)> Changed;
  };
  // Each value must be one that master 0 does not already have, since the loop expects the
  // predicate to be false there. For the two caret slopes this means master 0 has a run of zero.
  // The location row uses Index to pick the axis, and 650 and -9.5 are exact in floating point, so
  // plain equality is enough.
  const std::vector<Row> rows = {
      {TProp::ufpMasterName, [](TChangedFontData& d) { d.ValueText = QStringLiteral("Heavy"); },
       [](TFontMaster* m) { return m->Name() == QLatin1String("Heavy"); }},
      {TProp::ufpMasterTypoAscender, [](TChangedFontData& d) { d.ValueInteger = 777; },
       [](TFontMaster* m) { return m->Metrics().TypoAscender == 777; }},
      {TProp::ufpMasterWinDescent, [](TChangedFontData& d) { d.ValueInteger = 333; },
       [](TFontMaster* m) { return m->Metrics().WinDescent == 333; }},
      {TProp::ufpMasterAscender, [](TChangedFontData& d) { d.ValueInteger = 901; },
       [](TFontMaster* m) { return m->MetricsEx().Ascender == 901; }},
      {TProp::ufpMasterxHeight, [](TChangedFontData& d) { d.ValueInteger = 512; },
       [](TFontMaster* m) { return m->Metrics().xHeight == 512; }},
      {TProp::ufpMasterItalicAngle, [](TChangedFontData& d) { d.ValueDouble = -9.5; },
       [](TFontMaster* m) { return m->MetricsEx().ItalicAngle == -9.5; }},
      {TProp::ufpMasterCaretSlope, [](TChangedFontData& d) { d.ValueDouble = -12; },
       [](TFontMaster* m) { return m->Metrics().CaretSlopeRun != 0; }},
      {TProp::ufpMasterVertCaretSlope, [](TChangedFontData& d) { d.ValueDouble = 10; },
       [](TFontMaster* m) { return m->Metrics().VertCaretSlopeRun != 0; }},
      {TProp::ufpMasterUnderlineThickness, [](TChangedFontData& d) { d.ValueInteger = 66; },
       [](TFontMaster* m) { return m->Metrics().UnderlineThickness == 66; }},
      {TProp::ufpMasterNote, [](TChangedFontData& d) { d.ValueText = QStringLiteral("check the joins"); },
       [](TFontMaster* m) { return m->Note() == QLatin1String("check the joins"); }},
      {TProp::ufpMasterLocation, [](TChangedFontData& d) { d.ValueDouble = 650; d.Index = 0; },
       [](TFontMaster* m) { return m->Coordinates().Items(0) == 650.0f; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.Property));
    // Selected anew for each row, so that no row depends on the selection the previous round trip
    // left behind.
    SelectItems(Masters(), {1});
    TChangedFontData d = Data(row.Property);
    row.Fill(d);
    const auto trip = RunChange<TActionFontMastersPropertyChange>(TActionType::atFontMastersPropertyChange, d);
    EXPECT_TRUE(trip.Changed());
    EXPECT_TRUE(row.Changed(Masters().Items(1)));
    EXPECT_FALSE(row.Changed(Masters().Items(0)));
  }
  // This action is never performed; the identifier is all its name needs.
  TActionFontMastersPropertyChange note(&h.Doc(), TActionType::atFontMastersPropertyChange, TSelectionTarget::stFont);
  note.ChangedFontData.FontProperty = TProp::ufpMasterNote;
  EXPECT_EQ(note.Name(), QStringLiteral("Set Master Note"));
}

TEST_F(FontPropertyActions, ListChangesRecordTheSelectionAndUndoSelectsIt) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // No master selected: nothing changes and no step is taken; the settings
  // change is still told.
  Masters().ClearSelection();
  TChangedFontData d = Data(TProp::ufpMasterCapHeight);
  d.ValueInteger = 650;
  TChangeCounter counter;
  // The listener is attached for this single perform and removed before the next edits, so the
  // expected count of one belongs to this action alone. It is a local object, so it must be
  // detached before it goes out of scope.
  h.Doc().AddListener(&counter);
  TActionFontMastersPropertyChange none(&h.Doc(), TActionType::atFontMastersPropertyChange, TSelectionTarget::stFont);
  none.ChangedFontData = d;
  const int32_t undos = UndoCount();
  const QByteArray before = h.FontBytes();
  h.Manager.PerformSelectionAction(none);
  h.Doc().RemoveListener(&counter);
  EXPECT_EQ(counter.Settings, 1);
  EXPECT_EQ(UndoCount(), undos);
  EXPECT_TRUE(h.FontBytes() == before);

  // Undo selects exactly the changed items, whatever is selected then.
  SelectItems(Masters(), {0, 1});
  RunChange<TActionFontMastersPropertyChange>(TActionType::atFontMastersPropertyChange, d);
  // With the selection emptied first, the two masters found selected after the undo can only have
  // come from the recorded step.
  SelectItems(Masters(), {});
  h.Manager.PerformUndo();
  EXPECT_EQ(SelectedItems(Masters()), (std::vector<int>{0, 1}));

  SelectItems(Instances(), {0});
  TChangedFontData include = Data(TProp::ufpInstanceInclude);
  // The opposite of the current flag is asked for, so the edit is a real one whatever the font
  // holds.
  include.ValueBoolean = !Instances().Items(0)->Include();
  RunChange<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange, include);
  Instances().ClearSelection();
  h.Manager.PerformUndo();
  EXPECT_EQ(SelectedItems(Instances()), (std::vector<int>{0}));
}

TEST_F(FontPropertyActions, IncludeMetricsOnTheDefaultMasterIsRecordedButChangesNothing) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  const int defaultIndex = Masters().DefaultMaster()->ItemIndex();
  SelectItems(Masters(), {defaultIndex});
  TChangedFontData d = Data(TProp::ufpMasterIncludeMetrics);
  d.ValueBoolean = false;
  const int32_t before = UndoCount();
  EXPECT_FALSE(RunChange<TActionFontMastersPropertyChange>(TActionType::atFontMastersPropertyChange, d).Changed());
  // Unlike an edit with nothing selected, this one does add a step: a master was selected, even
  // though its flag stays as it was.
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_TRUE(Masters().DefaultMaster()->IsPrimary());

  // The other master goes intermediate and back, its metrics exact.
  const int other = 1 - defaultIndex;
  // Subtracting from 1 gives the other index only because the font has exactly two masters, 0 and
  // 1. The data is reused, so this master gets the same false that had no effect on the default
  // one.
  SelectItems(Masters(), {other});
  EXPECT_TRUE(RunChange<TActionFontMastersPropertyChange>(TActionType::atFontMastersPropertyChange, d).Changed());
  EXPECT_FALSE(Masters().Items(other)->IsPrimary());
  h.Manager.PerformUndo();
  EXPECT_TRUE(Masters().Items(other)->IsPrimary());
}

TEST_F(FontPropertyActions, InstancePanoseFamilyClassAndClasses) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  SelectItems(Instances(), {0});
  // The pointer is kept across all the round trips below, which works as long as the actions edit
  // the instance in place and do not replace it.
  TVarInstance* instance = Instances().Items(0);
  struct PanoseCase {
    int32_t Index;
    bool Changes;
  };
  // Fields count from 1, so index 3 is Weight, the third of the ten PANOSE digits. Indices 0 and
  // 11 lie just outside 1 to 10 and leave the value alone.
  for (const PanoseCase& c : {PanoseCase{3, true}, PanoseCase{0, false}, PanoseCase{11, false}}) {
    SCOPED_TRACE(c.Index);
    // Read again in each pass, because the first case leaves Weight at 7 and the later ones must
    // keep it.
    const TPanose before = instance->Panose;
    TChangedFontData d = Data(TProp::ufpInstancePanoseField);
    d.Index = c.Index;
    d.ValueInteger = 7;
    EXPECT_EQ(RunChange<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange, d).Changed(),
              c.Changes);
    // Comparing the whole structure also shows that no other digit was touched.
    TPanose expected = before;
    if (c.Changes) expected.Weight = 7;
    EXPECT_EQ(instance->Panose, expected);
  }
  struct ClassCase {
    int64_t Class, Subclass;
    int32_t Stored;
  };
  // The class goes in the high byte and the subclass in the low one: 8 * 256 = 2048, and with
  // subclass 1 it is 2049. A subclass of -1 counts as 0 and does not spill its sign bits into the
  // class.
  for (const ClassCase& c : {ClassCase{8, -1, 2048}, ClassCase{8, 1, 2049}}) {
    TChangedFontData d = Data(TProp::ufpInstanceFamilyClassification);
    d.ValueRanges = {c.Class, c.Subclass, 0, 0};
    RunChange<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange, d);
    EXPECT_EQ(instance->FamilyClass, c.Stored);
  }
  TChangedFontData weight = Data(TProp::ufpInstanceWeightClass);
  // Weights that are not multiples of 100 are stored as given.
  weight.ValueInteger = 650;
  EXPECT_TRUE(RunChange<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange, weight).Changed());
  EXPECT_EQ(instance->WeightClass, 650);
  TChangedFontData style = Data(TProp::ufpInstanceFullFontName);
  style.ValueText = QStringLiteral("Quill Heavy");
  EXPECT_TRUE(RunChange<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange, style).Changed());
  EXPECT_EQ(instance->NameFullFontName.DefaultName(), QStringLiteral("Quill Heavy"));
}

TEST_F(FontPropertyActions, AxisPropertiesAndTheMappingReportAnAxesChange) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  SelectItems(Axes(), {0});
  TVariationAxis* axis = Axes().Items(0);
  TChangedFontData tag = Data(TProp::ufpAxisTag);
  tag.ValueText = QStringLiteral("WG");
  EXPECT_TRUE(RunChange<TActionFontAxesPropertyChange>(TActionType::atFontAxesPropertyChange, tag).Changed());
  // Axis tags are filled up to four characters with blanks, as the vendor tag is.
  EXPECT_EQ(TagToString(axis->AxisTag), QStringLiteral("WG  "));
  TChangedFontData hidden = Data(TProp::ufpAxisHidden);
  hidden.ValueBoolean = true;
  EXPECT_TRUE(RunChange<TActionFontAxesPropertyChange>(TActionType::atFontAxesPropertyChange, hidden).Changed());
  EXPECT_TRUE(axis->axisHidden);
  TChangedFontData ordering = Data(TProp::ufpAxisOrdering);
  // Only the low 16 bits are kept: 0x10003 is 65539, and 65539 - 65536 = 3.
  ordering.ValueInteger = 0x10003;
  RunChange<TActionFontAxesPropertyChange>(TActionType::atFontAxesPropertyChange, ordering);
  EXPECT_EQ(axis->axisOrdering, 3);

  // Every step of a mapping change tells the listeners that the axes changed.
  TChangeCounter listener;
  // Attached only now, so the axes changes told by the three edits above are not counted.
  h.Doc().AddListener(&listener);
  TChangedFontData mapping = Data(TProp::ufpAxisMapping);
  // The middle pair is the one whose numbers differ, which keeps the mapping from being a plain
  // identity.
  mapping.ValueText = QStringLiteral("400 400 | 550 500 | 700 700");
  TActionFontAxesPropertyChange action(&h.Doc(), TActionType::atFontAxesPropertyChange, TSelectionTarget::stFont);
  action.ChangedFontData = mapping;
  // Calls the harness directly, because the count below depends on exactly four steps being run
  // while the listener is attached.
  const auto trip = h.RoundTrip(action);
  h.Doc().RemoveListener(&listener);
  EXPECT_TRUE(trip.Changed());
  EXPECT_EQ(listener.Axes, 4);  // perform, undo, redo, undo
}

TEST_F(FontPropertyActions, AxisValueProperties) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // Added straight to the list as preparation, without an action, so undoing the edits below does
  // not remove it.
  TStatAxisValue* value = AxisValues().AddStatAxisValue();
  value->format = 1;
  value->AddAxisValue(Axes().Items(0), 400);
  value->ValueNames.SetDefaultName(QStringLiteral("Regular"));
  AxisValues().RebuildIds();
  // The new value is the last in the list, hence Count() - 1.
  SelectItems(AxisValues(), {AxisValues().Count() - 1});
  TChangedFontData name = Data(TProp::ufpAxisValueName);
  name.ValueText = QStringLiteral("Book");
  EXPECT_TRUE(RunChange<TActionFontAxisValuesPropertyChange>(TActionType::atFontAxisValuesPropertyChange, name).Changed());
  EXPECT_EQ(value->ValueNames.DefaultName(), QStringLiteral("Book"));
  TChangedFontData def = Data(TProp::ufpAxisValueDefault);
  def.ValueDouble = 450;
  EXPECT_TRUE(RunChange<TActionFontAxisValuesPropertyChange>(TActionType::atFontAxisValuesPropertyChange, def).Changed());
  // The default of a format 1 value is the position on its single axis, so the edit moves the
  // first combination from 400 to 450.
  EXPECT_EQ(value->axisCombinations.Items(0)->value, 450);
  TChangedFontData elidable = Data(TProp::ufpAxisValueElidable);
  elidable.ValueBoolean = true;
  EXPECT_TRUE(RunChange<TActionFontAxisValuesPropertyChange>(TActionType::atFontAxisValuesPropertyChange, elidable).Changed());
  EXPECT_TRUE(value->Elidable());
  // An axis position outside the font's axes is refused before anything is recorded.
  TChangedFontData axis = Data(TProp::ufpAxisValueAxis);
  axis.ValueInteger = 5;
  const int32_t before = UndoCount();
  TActionFontAxisValuesPropertyChange bad(&h.Doc(), TActionType::atFontAxisValuesPropertyChange, TSelectionTarget::stFont);
  bad.ChangedFontData = axis;
  EXPECT_THROW(h.Manager.PerformSelectionAction(bad), Exception);
  // The unchanged count shows that the failed perform left no step behind.
  EXPECT_EQ(UndoCount(), before);
}

// ---- whole names

TEST_F(FontPropertyActions, FontNameListIsReplacedAndRestoredWithAllItsLanguages) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  TSingleNameList& fontName = h.Doc().GlobalMetrics().fFontName;
  // The language numbers are Windows identifiers: 1031 German, 1036 French, 1033 US English and
  // 1049 Russian. These two names are added without an action and belong to the state that undo
  // must bring back.
  fontName.AddName(1031, QStringLiteral("DejaVu Sans DE"));
  fontName.AddName(1036, QStringLiteral("DejaVu Sans FR"));
  // Copied after the additions, so it holds each language the undo has to restore.
  TSingleNameList before = fontName;
  TSingleNameList names;
  names.AddName(1033, QStringLiteral("Quill Sans"));
  names.AddName(1049, QStringLiteral("Quill Sans RU"));
  TActionFontSetSingleName action(&h.Doc(), TActionType::atFontSetSingleName, TSelectionTarget::stFont);
  action.FontProperty = TProp::ufpFontName;
  // The action is handed the address of the list, so names has to outlive its use by the action.
  action.SingleNameList = &names;
  EXPECT_EQ(action.Name(), QStringLiteral("Set Font Name"));
  EXPECT_TRUE(Run(action).Changed());
  // The list is replaced, not merged: the German and French names must be gone.
  EXPECT_TRUE(fontName.Same(names));
  h.Manager.PerformUndo();
  // Stops the test here on a wrong count, so the loop cannot index past the end of a shorter list.
  // Comparing by position then also checks the order.
  ASSERT_EQ(fontName.Count(), before.Count());
  for (int i = 0; i < before.Count(); ++i) {
    EXPECT_EQ(fontName.Get(i)->Language, before.Get(i)->Language);
    EXPECT_EQ(fontName.Get(i)->Value, before.Get(i)->Value);
  }

  // A property without a list records its identifier alone.
  TActionFontSetSingleName none(&h.Doc(), TActionType::atFontSetSingleName, TSelectionTarget::stFont);
  none.FontProperty = TProp::ufpFontUnitsPerEm;
  none.SingleNameList = &names;
  EXPECT_FALSE(Run(none).Changed());
  qm::TMemoryStream expected;
  WriteUInt32(expected, uint32_t(TProp::ufpFontUnitsPerEm));
  EXPECT_EQ(UndoRecord(), expected.Bytes());
}

TEST_F(FontPropertyActions, ListNameActions) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TSingleNameList names;
  names.AddName(1033, QStringLiteral("Gewicht"));
  names.AddName(1031, QStringLiteral("Gewicht DE"));

  // Masters keep no names: the masters and nothing else are recorded, and
  // undo selects them again.
  SelectItems(Masters(), {1});
  TActionFontMastersSetSingleName masters(&h.Doc(), TActionType::atFontMastersSetSingleName, TSelectionTarget::stFont);
  masters.FontProperty = TProp::ufpMasterName;
  masters.SingleNameList = &names;
  EXPECT_FALSE(Run(masters).Changed());
  // Cleared so that the selection seen after the undo has to come from the record.
  Masters().ClearSelection();
  h.Manager.PerformUndo();
  EXPECT_EQ(SelectedItems(Masters()), (std::vector<int>{1}));

  // An axis value's names are exchanged both ways.
  TStatAxisValue* value = AxisValues().AddStatAxisValue();
  value->AddAxisValue(Axes().Items(0), 700);
  value->ValueNames.SetDefaultName(QStringLiteral("Bold"));
  AxisValues().RebuildIds();
  SelectItems(AxisValues(), {AxisValues().Count() - 1});
  TActionFontAxisValuesSetSingleName values(&h.Doc(), TActionType::atFontAxisValuesSetSingleName, TSelectionTarget::stFont);
  values.FontProperty = TProp::ufpAxisValueName;
  values.SingleNameList = &names;
  EXPECT_TRUE(Run(values).Changed());
  EXPECT_TRUE(value->ValueNames.Same(names));

  // No selected axis: nothing changes and no step is taken.
  Axes().ClearSelection();
  TActionFontAxesSetSingleName axes(&h.Doc(), TActionType::atFontAxesSetSingleName, TSelectionTarget::stFont);
  axes.FontProperty = TProp::ufpAxisName;
  axes.SingleNameList = &names;
  const auto trip = Run(axes);
  EXPECT_FALSE(trip.Changed());
  // Here no step exists at all, in contrast to the masters above, where an edit without effect
  // still left one to undo.
  EXPECT_FALSE(trip.Recorded);
}

TEST_F(FontPropertyActions, ADamagedItemListIsRefusedBeforeAnythingChanges) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  // A record naming master 5 of two.
  qm::TMemoryStream in;
  // The record is written by hand: the property first, the item index 5 near the end, and 123 as
  // the last value. Valid indices in this font are 0 and 1.
  WriteUInt32(in, uint32_t(TProp::ufpMasterCapHeight));
  WriteUInt32(in, 0);
  WriteUInt32(in, 1);
  WriteInt32(in, 5);
  WriteInt32(in, 123);
  // Writing leaves the position at the end, so the stream is rewound for the action to read it
  // from the start.
  in.SetPosition(0);
  const QByteArray before = h.FontBytes();
  TActionFontMastersPropertyChange action(&h.Doc(), TActionType::atFontMastersPropertyChange, TSelectionTarget::stFont);
  qm::TMemoryStream out;
  // UndoFont is called directly, bypassing the manager, so that it reads exactly these bytes. The
  // equal font bytes afterwards show that the index was checked before any master was written.
  EXPECT_THROW(action.UndoFont(in, out), FontException);
  EXPECT_EQ(h.FontBytes(), before);
}
