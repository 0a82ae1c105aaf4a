// Helper layers and the smart design of a glyph on the two-master document,
// each change performed, undone and redone through the font manager with the
// whole FONT block compared.
#include <gtest/gtest.h>

#include "actions/fontactions.layerstructure.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"
#include "outline/glyphanchors.h"
#include "variations/variations.locations.h"

using namespace qm;
using namespace qmtest;

namespace {

class LayerStructure : public TLayerFixture {
 protected:
  void SetUp() override {
    TLayerFixture::SetUp();
    // A skip in the base SetUp returns from that function alone, so without this check the code
    // below would go on with a font that never opened.
    if (IsSkipped()) return;
    layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
    glyph = AsGlyphContainer(layer->Glyph());
    // The snapshot covers the entire font, so a change that reaches other glyphs, such as the
    // components edited by the smart axis tests, is compared too.
    h.Snapshot = [this] { return h.FontBytes(); };
  }
  TFontMaster* Master(int aIndex) { return h.Doc().FontMasters()[aIndex]; }
  // Every action starts out with the first master and, unless told otherwise, helper index -1,
  // which names no layer. Tests that need another master or none set it on the returned action
  // before running it.
  std::unique_ptr<TActionGlyphLayerStructure> Structure(TGlyphLayerStructureChangeKind aKind, int aHelper = -1,
                                                        const QString& aName = {}) {
    auto action = std::make_unique<TActionGlyphLayerStructure>(&h.Doc(), TActionType::atGlyphLayerStructure,
                                                               TSelectionTarget::stFont);
    action->SetGlyphIndex(glyph->GlyphIndex());
    action->SetChangeKind(aKind);
    action->SetFontMaster(Master(0));
    action->SetHelperIndex(aHelper);
    action->SetHelperName(aName);
    return action;
  }
  QStringList HelperNames() {
    QStringList out;
    for (const auto& l : glyph->Layers())
      if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(l.get())) out << helper->Name();
    return out;
  }
  // The index counts all layers of the glyph, masters and smart layers included, and is the number
  // SetHelperIndex takes. Of helpers sharing a name the first is found; -1 means there is none.
  int IndexOfHelper(const QString& aName) {
    for (int i = 0; i < glyph->Layers().Count(); ++i)
      if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(glyph->Layers()[i]); helper && helper->Name() == aName)
        return i;
    return -1;
  }
  // Returns null for a missing name. Ask again after a Run instead of keeping the pointer, since
  // undo and redo may have put another layer object in its place.
  TGlyphLayerDesignHelper* Helper(const QString& aName) {
    const int i = IndexOfHelper(aName);
    return i < 0 ? nullptr : static_cast<TGlyphLayerDesignHelper*>(glyph->Layers()[i]);
  }
  TGlyphLayerDesignHelper* AddHelperDirectly(const QString& aName, std::unique_ptr<TContour> aContour) {
    h.Doc().BeginUpdate();
    TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(Master(0), aName);
    if (aContour) helper->Outline().Elements().AddPath(std::move(aContour));
    helper->Outline().Changed();
    h.Doc().EndUpdate();
    return helper;
  }

  TGlyphLayerMaster* layer = nullptr;
  TGlyphContainer* glyph = nullptr;
};

TEST_F(LayerStructure, HelperLayersAreNamedPerMasterAndBackgroundsCount) {
  auto first = Structure(TGlyphLayerStructureChangeKind::glsckAddHelperLayer);
  EXPECT_EQ(first->Name(), QStringLiteral("Add Helper Layer"));
  EXPECT_TRUE(Run(*first).Changed());
  auto second = Structure(TGlyphLayerStructureChangeKind::glsckAddHelperLayer);
  Run(*second);
  EXPECT_EQ(HelperNames(), (QStringList{QStringLiteral("Helper 1"), QStringLiteral("Helper 2")}));
  // A helper of another master does not count; a background of this one does.
  auto other = Structure(TGlyphLayerStructureChangeKind::glsckAddHelperLayer);
  // The names are numbered within a master, so this one is "Helper 1" again although the glyph
  // already has two helpers.
  other->SetFontMaster(Master(1));
  Run(*other);
  auto background = Structure(TGlyphLayerStructureChangeKind::glsckCopyToNewHelperLayer);
  Run(*background);
  // The first master now holds Helper 1, Helper 2 and Background, three helper layers, so the next
  // number is 4 and no Helper 3 appears.
  auto third = Structure(TGlyphLayerStructureChangeKind::glsckAddHelperLayer);
  Run(*third);
  EXPECT_EQ(HelperNames(), (QStringList{QStringLiteral("Helper 1"), QStringLiteral("Helper 2"), QStringLiteral("Helper 1"),
                                        QStringLiteral("Background"), QStringLiteral("Helper 4")}));
  // The copy holds the foreground's outline.
  EXPECT_EQ(Outline(Helper(QStringLiteral("Background"))), Outline(layer));
  // Nothing to do leaves no step: no master, a helper index naming no helper
  // layer, the name the helper has. A new name takes one.
  using K = TGlyphLayerStructureChangeKind;
  const int sketch = IndexOfHelper(QStringLiteral("Helper 2"));
  const struct {
    K Kind;
    int HelperIndex;
    const char* Name;
    bool NoMaster, Records;
  } cases[] = {
      {K::glsckAddHelperLayer, -1, "", true, false},
      {K::glsckCopyToNewHelperLayer, -1, "", true, false},
      {K::glsckClearHelperLayer, 0, "", false, false},  // the foreground, no helper
      {K::glsckSwapWithHelperLayer, 99, "", false, false},
      {K::glsckDeleteHelperLayer, -1, "", false, false},
      {K::glsckRenameHelperLayer, sketch, "Helper 2", false, false},
      {K::glsckRenameHelperLayer, sketch, "Sketch", false, true},
  };
  for (const auto& c : cases) {
    auto action = Structure(c.Kind, c.HelperIndex, QString::fromLatin1(c.Name));
    if (c.NoMaster) action->SetFontMaster(nullptr);
    const int undo = h.Manager.UndoRedoRepeat().UndoCount();
    const QByteArray before = h.FontBytes();
    Run(*action);
    // Counting steps catches both mistakes: a step recorded for nothing, and a real rename that
    // cannot be undone.
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undo + (c.Records ? 1 : 0)) << int(c.Kind) << " " << c.Name;
    if (!c.Records) {
      EXPECT_TRUE(h.FontBytes() == before) << int(c.Kind);
    }
  }
  EXPECT_NE(Helper(QStringLiteral("Sketch")), nullptr);
}

TEST_F(LayerStructure, DuplicateCopiesEverythingAndNamesTheCopy) {
  TGlyphLayerDesignHelper* sketch = AddHelperDirectly(QStringLiteral("Sketch"), Square(10, 10, 30));
  sketch->SetLayerOpacity(0.25);
  sketch->SetLayerLocked(true);
  sketch->SetLayerColor(0xFF112233u);
  auto duplicate = Structure(TGlyphLayerStructureChangeKind::glsckDuplicateHelperLayer, IndexOfHelper("Sketch"));
  EXPECT_TRUE(Run(*duplicate).Changed());
  TGlyphLayerDesignHelper* copy = Helper(QStringLiteral("Sketch copy"));
  ASSERT_NE(copy, nullptr);
  sketch = Helper(QStringLiteral("Sketch"));
  EXPECT_EQ(Outline(copy), Outline(sketch));
  EXPECT_EQ(copy->LayerOpacity(), 0.25);
  EXPECT_TRUE(copy->LayerLocked());
  EXPECT_EQ(copy->LayerColor(), 0xFF112233u);

  auto rename = Structure(TGlyphLayerStructureChangeKind::glsckRenameHelperLayer, IndexOfHelper("Sketch copy"),
                          QStringLiteral("Idea"));
  Run(*rename);
  EXPECT_EQ(HelperNames(), (QStringList{QStringLiteral("Sketch"), QStringLiteral("Idea")}));
  auto clear = Structure(TGlyphLayerStructureChangeKind::glsckClearHelperLayer, IndexOfHelper("Idea"));
  Run(*clear);
  // The lookup still finds the layer, so clearing empties the outline and keeps the layer itself,
  // unlike the delete that follows.
  EXPECT_TRUE(Outline(Helper(QStringLiteral("Idea"))).isEmpty());
  auto remove = Structure(TGlyphLayerStructureChangeKind::glsckDeleteHelperLayer, IndexOfHelper("Idea"));
  Run(*remove);
  EXPECT_EQ(HelperNames(), QStringList{QStringLiteral("Sketch")});
  // An index naming a master layer changes nothing.
  auto onMaster = Structure(TGlyphLayerStructureChangeKind::glsckDeleteHelperLayer, glyph->Layers().IndexOf(layer));
  EXPECT_FALSE(Run(*onMaster).Changed());
}

// A swap is its own inverse: doing it again puts both outlines back. Undo and redo therefore need
// no stored outlines, just the glyph and the layer to swap with.
TEST_F(LayerStructure, SwapReplaysFromARecreatedAction) {
  AddHelperDirectly(QStringLiteral("Sketch"), Square(10, 10, 30));
  const QStringList master = Outline(layer), sketch = Outline(Helper(QStringLiteral("Sketch")));
  auto swap = Structure(TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer, IndexOfHelper("Sketch"));
  EXPECT_EQ(swap->Name(), QStringLiteral("Swap Layers"));
  // The harness replays through actions the engine makes from the kind.
  EXPECT_TRUE(Run(*swap).Changed());
  EXPECT_EQ(Outline(glyph->Layers().DefaultMaster()), sketch);
  EXPECT_EQ(Outline(Helper(QStringLiteral("Sketch"))), master);
  // The record is the glyph and the helper index alone.
  EXPECT_EQ(h.LastUndoItem().right(8), Int32Bytes(glyph->GlyphIndex()) + Int32Bytes(IndexOfHelper("Sketch")));

  // After the swap the master holds the sketch, so copying it onto the helper leaves the same
  // outline in both layers.
  auto copyHere = Structure(TGlyphLayerStructureChangeKind::glsckCopyToHelperLayer, IndexOfHelper("Sketch"));
  Run(*copyHere);
  EXPECT_EQ(Outline(Helper(QStringLiteral("Sketch"))), sketch);
}

// The check lies in Run: undoing the added helper must give back the font with the smart layer and
// its axis unchanged.
TEST_F(LayerStructure, UndoKeepsTheSmartLayers) {
  h.Doc().BeginUpdate();
  glyph->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  auto* smart = static_cast<TGlyphLayerSmart*>(glyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&glyph->Layers())));
  smart->SetMaster(Master(0));
  smart->SmartTuple().Add(1.0);
  smart->Outline().Elements().AddPath(Square(5, 5, 50));
  smart->Outline().Changed();
  h.Doc().EndUpdate();
  auto add = Structure(TGlyphLayerStructureChangeKind::glsckAddHelperLayer);
  EXPECT_TRUE(Run(*add).Changed());
}

// ---- smart structure

class SmartStructure : public LayerStructure {
 protected:
  // Builds on the outer setup: two axes, Width at index 0 and Weight at index 1, one smart layer
  // at 1 on each of them, and a second glyph that refers to the smart one. Tuples and component
  // coordinates list their values in axis order.
  void SetUp() override {
    LayerStructure::SetUp();
    if (IsSkipped()) return;
    h.Doc().BeginUpdate();
    for (const char* name : {"Width", "Weight"}) {
      auto axis = std::make_unique<TSmartAxis>();
      axis->Name = QString::fromLatin1(name);
      axis->DefaultValue = 0;
      glyph->EditSmartAxes().Add(std::move(axis));
    }
    AddSmartLayer(QStringLiteral("Wide"), {1.0, 0.0});
    AddSmartLayer(QStringLiteral("Bold"), {0.0, 1.0});
    // Two components of another glyph place the smart glyph.
    user = h.Doc().InsertGlyphEx(h.Doc().Count());
    for (TGlyphLayerNew* l : GlyphMasterLayers(user)) {
      // Two different first values and a common second one: the tests can tell the components
      // apart by 20 and 80, and a lost or swapped axis shows as something other than 10.
      for (float w : {20.f, 80.f}) {
        TCompositeMember& member = l->Outline().Elements().AddComponent()->Component();
        member.SetGlyphAndIndex(glyph);
        member.SetSmartCoordinates(TVarCoordinates{w, 10.f});
      }
      l->Outline().Changed();
    }
    h.Doc().EndUpdate();
  }
  // The tuple needs a value for each axis. Its length also sets the size of the square: two values
  // give 100 + 50 * 2 = 200, so Wide and Bold share the same outline and differ by tuple and name.
  void AddSmartLayer(const QString& aName, std::initializer_list<double> aTuple) {
    auto* smart =
        static_cast<TGlyphLayerSmart*>(glyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&glyph->Layers())));
    smart->SetMaster(Master(0));
    smart->SetName(aName);
    for (double v : aTuple) smart->SmartTuple().Add(v);
    smart->Outline().Elements().AddPath(Square(0, 0, 100 + 50 * int(aTuple.size())));
    smart->Outline().Changed();
  }
  std::unique_ptr<TActionSmartStructure> Smart(TSmartStructureChangeKind aKind) {
    auto action =
        std::make_unique<TActionSmartStructure>(&h.Doc(), TActionType::atSmartStructure, TSelectionTarget::stFont);
    action->SetGlyphIndex(glyph->GlyphIndex());
    action->SetChangeKind(aKind);
    return action;
  }
  // Goes layer by layer and, within a layer, component by component. Right after the setup the
  // list reads {20, 10}, {80, 10}, {20, 10}, {80, 10} and so on, so even places hold the 20 and
  // odd ones the 80.
  std::vector<std::vector<float>> UserCoordinates() {
    std::vector<std::vector<float>> out;
    for (TGlyphLayerNew* l : GlyphMasterLayers(user))
      for (TOutlineElement* e : l->Outline().Elements()) out.push_back(e->AsComponent()->Component().SmartCoordinates().Values());
    return out;
  }
  // Writes each smart layer as name@values, so the setup gives "Wide@1,0" and "Bold@0,1"; a layer
  // without a name starts with the @.
  QStringList SmartLayers() {
    QStringList out;
    for (const auto& l : glyph->Layers())
      if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(l.get())) {
        QStringList values;
        for (double v : smart->SmartTuple().Values()) values << QString::number(v);
        out << smart->Name() + QLatin1Char('@') + values.join(QLatin1Char(','));
      }
    return out;
  }

  TGlyphContainer* user = nullptr;
};

TEST_F(SmartStructure, AddingAnAxisPadsTheReferringComponentsWithItsDefault) {
  auto axis = std::make_unique<TSmartAxis>();
  axis->Name = QStringLiteral("Slant");
  axis->DefaultValue = 50;
  auto add = Smart(TSmartStructureChangeKind::ssckAddAxis);
  add->SetNewAxis(std::move(axis));
  EXPECT_EQ(add->Name(), QStringLiteral("Smart Component"));
  EXPECT_TRUE(Run(*add).Changed());
  EXPECT_EQ(glyph->SmartAxes().Count(), 3);
  const std::vector<std::vector<float>> coordinates = UserCoordinates();
  ASSERT_FALSE(coordinates.empty());
  // A component at {20, 10} becomes {20, 10, 50}: the new axis comes last and its value is the
  // axis default.
  for (size_t i = 0; i < coordinates.size(); ++i)
    EXPECT_EQ(coordinates[i], (std::vector<float>{i % 2 ? 80.f : 20.f, 10, 50}));
  // The smart layers take 0 on the new axis and lose their names.
  EXPECT_EQ(SmartLayers(), (QStringList{QStringLiteral("@1,0,0"), QStringLiteral("@0,1,0")}));
}

// Axis 0 is Width. Wide has 1 on it and goes; Bold has 0 and stays, with its tuple {0, 1} cut to
// {1}. The components lose their first value, so {20, 10} and {80, 10} both become {10}.
TEST_F(SmartStructure, DeletingAnAxisDropsTheLayersOffZeroOnIt) {
  auto remove = Smart(TSmartStructureChangeKind::ssckDeleteAxis);
  remove->SetAxisIndex(0);
  EXPECT_TRUE(Run(*remove).Changed());
  EXPECT_EQ(glyph->SmartAxes().Count(), 1);
  EXPECT_EQ(glyph->SmartAxes()[0]->Name, QStringLiteral("Weight"));
  EXPECT_EQ(SmartLayers(), QStringList{QStringLiteral("Bold@1")});
  const std::vector<std::vector<float>> coordinates = UserCoordinates();
  ASSERT_FALSE(coordinates.empty());
  for (const std::vector<float>& c : coordinates) EXPECT_EQ(c, std::vector<float>{10});
}

TEST_F(SmartStructure, LayersAreAddedAndDeleted) {
  // The layer is built for this glyph's layer list but is not in it yet; it is handed to the
  // action, which puts it there.
  auto layerToAdd = std::make_unique<TGlyphLayerSmart>(&glyph->Layers());
  layerToAdd->SetName(QStringLiteral("Narrow"));
  layerToAdd->SmartTuple().Add(-1.0);
  layerToAdd->SmartTuple().Add(0.0);
  auto add = Smart(TSmartStructureChangeKind::ssckAddLayer);
  add->SetNewLayer(std::move(layerToAdd));
  EXPECT_TRUE(Run(*add).Changed());
  EXPECT_EQ(SmartLayers().last(), QStringLiteral("Narrow@-1,0"));

  TGlyphLayerSmart* wide = nullptr;
  for (const auto& l : glyph->Layers())
    if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(l.get()); smart && smart->Name() == QLatin1String("Wide")) wide = smart;
  ASSERT_NE(wide, nullptr);
  auto remove = Smart(TSmartStructureChangeKind::ssckDeleteLayer);
  remove->SetLayerToDelete(wide);
  EXPECT_TRUE(Run(*remove).Changed());
  EXPECT_EQ(SmartLayers(), (QStringList{QStringLiteral("Bold@0,1"), QStringLiteral("Narrow@-1,0")}));
}

TEST_F(SmartStructure, APropertiesEditRecordsTheStateGivenBeforeIt) {
  auto before = std::make_unique<TMemoryStream>();
  TActionSmartStructure::StaticSaveSmartState(glyph, *before);
  const QByteArray beforeBytes = before->Bytes();
  const QByteArray original = h.FontBytes();
  // The panel edits the glyph, then hands the state from before it over.
  h.Doc().BeginUpdate();
  glyph->SmartAxes()[0]->Name = QStringLiteral("Breadth");
  glyph->SmartAxes()[0]->MaxValue = 400;
  h.Doc().EndUpdate();
  const QByteArray edited = h.FontBytes();
  auto edit = Smart(TSmartStructureChangeKind::ssckEditProperties);
  edit->SetBeforeState(std::move(before));
  // Performed directly instead of through Run, because undo must reach the state before the
  // panel's edit, not the one the font is in when the action starts.
  h.Manager.PerformSelectionAction(*edit);
  // The undo item ends with the glyph index in four bytes followed by the caller's state, byte for
  // byte; the action has stored what it was given and not the edited axes.
  EXPECT_EQ(h.LastUndoItem().right(beforeBytes.size() + 4), Int32Bytes(glyph->GlyphIndex()) + beforeBytes);
  h.Manager.PerformUndo();
  EXPECT_EQ(glyph->SmartAxes()[0]->Name, QStringLiteral("Width"));
  EXPECT_TRUE(h.FontBytes() == original);
  h.Manager.PerformRedo();
  EXPECT_TRUE(h.FontBytes() == edited);
}

TEST_F(SmartStructure, StateEntriesOfMissingGlyphsAreSkipped) {
  TMemoryStream state;
  TActionSmartStructure::StaticSaveSmartState(glyph, state);
  // The one referring glyph ends the block: index, count, one list of two
  // values per component. Point it past the font: its lists are read and
  // dropped.
  QByteArray bytes = state.Bytes();
  const qsizetype components = qsizetype(UserCoordinates().size());
  // Worked back from the end: four bytes each for index and count, then per component four bytes
  // for its length and two values of four. Four components, for example, make 8 + 4 * 12 = 56
  // bytes.
  const qsizetype entry = bytes.size() - (8 + components * (4 + 2 * 4));
  // Guards the arithmetic: if the layout were different, the next line would overwrite some other
  // field.
  ASSERT_EQ(Int32At(bytes, int(entry)), user->GlyphIndex());
  bytes.replace(entry, 4, Int32Bytes(h.Doc().Count() + 5));
  h.Doc().BeginUpdate();
  // A single value of 1 differs from the pairs saved in the state, so coordinates applied from it
  // would be visible at the end.
  for (TGlyphLayerNew* l : GlyphMasterLayers(user))
    for (TOutlineElement* e : l->Outline().Elements()) e->AsComponent()->Component().SetSmartCoordinates(TVarCoordinates{1.f});
  h.Doc().EndUpdate();
  TActionSmartStructure reader(&h.Doc(), TActionType::atSmartStructure, TSelectionTarget::stFont);
  TMemoryStream record;
  WriteInt32(record, glyph->GlyphIndex());
  record.Write(bytes.constData(), bytes.size());
  record.SetPosition(0);
  TMemoryStream out;
  reader.UndoFont(record, out);
  // Skipping the entry must still consume it to the last byte; a reader that stopped early would
  // misread whatever follows it.
  EXPECT_EQ(record.Position(), record.Size());
  for (const std::vector<float>& c : UserCoordinates()) EXPECT_EQ(c, std::vector<float>{1});
}

TEST_F(SmartStructure, AnIndexNamingNoGlyphRaises) {
  auto add = Smart(TSmartStructureChangeKind::ssckEditProperties);
  // Count is one past the last valid index, the nearest value above the range that names no glyph.
  add->SetGlyphIndex(h.Doc().Count());
  const QByteArray before = h.FontBytes();
  EXPECT_THROW(h.Manager.PerformSelectionAction(*add), Exception);
  EXPECT_TRUE(h.FontBytes() == before);
}

}  // namespace
