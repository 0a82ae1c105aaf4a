// The helper layer, smart axis and smart layer dialogs, and the palette
// picker, driven through their controls offscreen.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "actions/fontactions.layerstructure.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "outline/glyphlayer.h"
#include "panels/palettepicker.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "uicommon/artworkpropertiesdialog.h"
#include "uicommon/layerpropertiesdialogs.h"
#include "variations/variations.locations.h"

using namespace qm;
using namespace qmtest;

namespace {

// The scale is used only as a suffix of the screenshot names, with "1" for an unset or empty
// variable.
QString Scale() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

// Takes the values in the order minimum, default, maximum and checks nothing. The caller gets
// ownership, which it can pass on to an axis list.
std::unique_ptr<TSmartAxis> Axis(const char* aName, double aMin, double aDefault, double aMax) {
  auto axis = std::make_unique<TSmartAxis>();
  axis->Name = QString::fromLatin1(aName);
  axis->MinValue = aMin;
  axis->DefaultValue = aDefault;
  axis->MaxValue = aMax;
  return axis;
}

// Clicks aButton of the next modal dialog after aStep ran on it.
void AnswerModal(const char* aButton, std::function<void(QWidget*)> aStep = {}) {
  // Has to be called before the dialog is opened, since opening blocks until the button is
  // clicked. The step is moved into the callback because it runs after this function has returned;
  // the button name is kept as a bare pointer, so it must outlive the wait, as a literal does.
  WhenModalShown([aButton, step = std::move(aStep)](QWidget* modal) {
    if (step) step(modal);
    modal->findChild<QPushButton*>(QString::fromLatin1(aButton))->click();
  });
}

}  // namespace

// ---- helper layer -----------------------------------------------------------

TEST(LayerPropertiesDialog, AColorlessLayerShowsGreyAndKeepsItsZero) {
  TGlyphLayerDesignHelper layer(nullptr, nullptr);
  layer.SetName(QStringLiteral("Sketch"));
  layer.SetLayerColor(0);
  layer.SetLayerOpacity(0.375);
  TFormLayerProperties form(nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Layer Properties"));
  form.LoadFromLayer(layer);
  EXPECT_EQ(form.edName->text(), QStringLiteral("Sketch"));
  // The slider holds whole percents, so 0.375 is 37.5 and shows as 38. Saving reads the slider
  // back and the layer ends up at 0.38: loading and saving alone can change an opacity.
  EXPECT_EQ(form.trbOpacity->value(), 38);
  EXPECT_EQ(form.lblOpacityValue->text(), QStringLiteral("38%"));
  // Grey only stands in for a missing colour on the panel. If the shown colour were saved, a layer
  // without one would gain it on a plain OK.
  EXPECT_EQ(ColorPanelColor(form.pnlColor), QColor(0x80, 0x80, 0x80));
  form.SaveToLayer(layer);
  EXPECT_EQ(layer.LayerColor(), 0u);
  EXPECT_DOUBLE_EQ(layer.LayerOpacity(), 0.38);

  // A colour with alpha is shown without it and saved as it was.
  layer.SetLayerColor(0x40112233);
  form.LoadFromLayer(layer);
  EXPECT_EQ(ColorPanelColor(form.pnlColor), QColor(0x11, 0x22, 0x33));
  form.SaveToLayer(layer);
  EXPECT_EQ(layer.LayerColor(), 0x40112233u);
}

TEST(LayerPropertiesDialog, ChooseMakesTheColorOpaqueAndOKSavesIt) {
  TGlyphLayerDesignHelper layer(nullptr, nullptr);
  layer.SetLayerColor(0);
  // Both passes work on the same layer, with Cancel first: it has to leave the layer untouched, or
  // the OK pass would start from changed values.
  for (const char* button : {"btnCancel", "btnOK"}) {
    // The QByteArray makes this a comparison of the characters; two char pointers would compare as
    // addresses.
    const bool ok = QByteArray(button) == "btnOK";
    AnswerModal(button, [](QWidget* modal) {
      modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QString());
      modal->findChild<QSlider*>(QStringLiteral("trbOpacity"))->setValue(45);
      auto* form = static_cast<TFormLayerProperties*>(modal);
      // The colour dialog answers first; the dialog's own buttons after it.
      WhenModalShown([](QWidget* colors) {
        auto* dialog = qobject_cast<QColorDialog*>(colors);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x00, 0x99, 0x33));
        dialog->accept();
      });
      // This click blocks in the colour dialog, so the answer to it had to be registered first.
      // The checks after it run once that dialog has closed and while the outer one is still open.
      form->btnChooseColor->click();
      EXPECT_EQ(form->fLayerColor, 0xFF009933u);
      EXPECT_EQ(ColorPanelColor(form->pnlColor), QColor(0x00, 0x99, 0x33));
    });
    EXPECT_EQ(ExecuteLayerPropertiesDialog(nullptr, layer), ok);
    // "Helper" is the name the layer reports when none was set. An emptied field is accepted on OK
    // and stored as an empty name.
    EXPECT_EQ(layer.Name(), ok ? QString() : QStringLiteral("Helper")) << button;
    EXPECT_DOUBLE_EQ(layer.LayerOpacity(), ok ? 0.45 : 1.0) << button;
    EXPECT_EQ(layer.LayerColor(), ok ? 0xFF009933u : 0u) << button;
  }
}

// ---- smart axis ---------------------------------------------------------------

TEST(SmartAxisDialog, ValuesAreShownShortestAndUnreadableTextGivesTheDefaults) {
  TFormSmartAxis form(nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Smart Axis"));
  // A new form already carries a name before any axis is loaded.
  EXPECT_EQ(form.edName->text(), QStringLiteral("Width"));
  auto axis = Axis("Weight", -12.5, 0.1, 1000);
  form.LoadFromAxis(*axis);
  EXPECT_EQ(form.edName->text(), QStringLiteral("Weight"));
  EXPECT_EQ(form.edMinValue->text(), QStringLiteral("-12.5"));
  EXPECT_EQ(form.edDefaultValue->text(), QStringLiteral("0.1"));
  EXPECT_EQ(form.edMaxValue->text(), QStringLiteral("1000"));

  // Each field falls back by itself: text that is no number gives 0 for the minimum, 50 for the
  // default and 100 for the maximum, and leaves the other two alone. Blanks around a number are
  // ignored, and "1e2" reads as 100.
  struct Case {
    const char *Min, *Default, *Max;
    double WantMin, WantDefault, WantMax;
  } cases[] = {
      {"0", "abc", "100", 0, 50, 100},          {"", "", "", 0, 50, 100}, {"x", "7", "y", 0, 7, 100},
      {" 80 ", "20", "10", 80, 20, 10},  // no order between them is enforced
      {"-3.25", "1e2", "2.5", -3.25, 100, 2.5},
  };
  for (const Case& c : cases) {
    form.edMinValue->setText(QString::fromLatin1(c.Min));
    form.edDefaultValue->setText(QString::fromLatin1(c.Default));
    form.edMaxValue->setText(QString::fromLatin1(c.Max));
    TSmartAxis saved;
    // Set to a value no case expects, so that a default of 50 can only come from SaveToAxis having
    // written it.
    saved.DefaultValue = -1;
    form.SaveToAxis(saved);
    EXPECT_EQ(saved.Name, QStringLiteral("Weight"));
    EXPECT_DOUBLE_EQ(saved.MinValue, c.WantMin) << c.Min;
    EXPECT_DOUBLE_EQ(saved.DefaultValue, c.WantDefault) << c.Default;
    EXPECT_DOUBLE_EQ(saved.MaxValue, c.WantMax) << c.Max;
  }
}

TEST(SmartAxisDialog, TheEntryFunctionSavesOnlyOnOK) {
  for (const char* button : {"btnCancel", "btnOK"}) {
    const bool ok = QByteArray(button) == "btnOK";
    auto axis = Axis("Width", 0, 50, 100);
    AnswerModal(button, [](QWidget* modal) {
      modal->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Axis 2"));
      // Unreadable text saves as 50, which is also the axis's starting value. The default is
      // therefore 50 after either button, and it is the name that tells whether the dialog saved.
      modal->findChild<QLineEdit*>(QStringLiteral("edDefaultValue"))->setText(QStringLiteral("fifty"));
    });
    EXPECT_EQ(ExecuteSmartAxisDialog(nullptr, *axis), ok);
    EXPECT_EQ(axis->Name, ok ? QStringLiteral("Axis 2") : QStringLiteral("Width"));
    EXPECT_DOUBLE_EQ(axis->DefaultValue, 50);
  }
}

// ---- smart layer --------------------------------------------------------------

class SmartLayerDialog : public ::testing::Test {
 protected:
  // The two axes differ in kind: "Width" reaches to both sides of its default, while "Bend" has no
  // room below it and can only give locations from 0 to 1.
  void SetUp() override {
    axes.Add(Axis("Width", 0, 50, 100));
    axes.Add(Axis("Bend", 0, 0, 10));  // default at the minimum
    layer.SetName(QStringLiteral("Wide"));
  }
  TSmartAxes axes;
  TGlyphLayerSmart layer{nullptr};
};

TEST_F(SmartLayerDialog, RowsFollowTheAxesAndShowTheLocationInUserUnits) {
  layer.SmartTuple().Add(-0.5);  // the second axis has no value: it keeps its default
  TFormSmartLayerProperties form(nullptr);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Smart Layer Properties"));
  form.LoadFromLayer(layer, axes);
  EXPECT_EQ(form.edName->text(), QStringLiteral("Wide"));
  ASSERT_NE(form.lblAxisValues, nullptr);
  EXPECT_EQ(form.lblAxisValues->text(), QStringLiteral("Axis values:"));
  EXPECT_TRUE(form.lblAxisValues->font().bold());
  ASSERT_EQ(form.AxisEditors().size(), 2u);
  // The slider stands in user units: -0.5 on "Width" lies half way from the default 50 down to 0,
  // so at 25. The ticks are a tenth of the range, 100 / 10 = 10 and 10 / 10 = 1, and the rows are
  // 36 pixels apart.
  struct Row {
    const char* Label;
    int Y, Min, Max, Tick, Position;
    const char* Value;
  } rows[] = {{"Width:", 72, 0, 100, 10, 25, "25"}, {"Bend:", 108, 0, 10, 1, 0, "0"}};
  for (size_t i = 0; i < 2; ++i) {
    const TAxisEditor& e = *form.AxisEditors()[i];
    const Row& r = rows[i];
    EXPECT_EQ(e.Axis, axes.Items(int(i)));
    EXPECT_EQ(e.AxisLabel->text(), QString::fromLatin1(r.Label));
    // The pixel positions are written for 96 PPI and would not match at another resolution, so
    // only there are they compared.
    if (FormPPI(&form) == 96) {
      EXPECT_EQ(e.AxisLabel->pos(), QPoint(16, r.Y + 6));
      EXPECT_EQ(e.TrackBar->geometry(), QRect(110, r.Y, 160, 30));
      EXPECT_EQ(e.ValueLabel->pos(), QPoint(280, r.Y + 6));
    }
    EXPECT_EQ(e.TrackBar->minimum(), r.Min) << i;
    EXPECT_EQ(e.TrackBar->maximum(), r.Max) << i;
    EXPECT_EQ(e.TrackBar->tickInterval(), r.Tick) << i;
    EXPECT_EQ(e.TrackBar->value(), r.Position) << i;
    EXPECT_EQ(e.ValueLabel->text(), QString::fromLatin1(r.Value)) << i;
  }
  if (FormPPI(&form) == 96) {
    // Two rows of 36 from 72 end at 144, and the strip with the buttons adds 45. The OK button
    // sits 10 below the last row.
    EXPECT_EQ(form.height(), 144 + 45);
    EXPECT_EQ(form.btnOK->y(), 154);
  }
  // The label follows its slider.
  form.AxisEditors()[0]->TrackBar->setValue(75);
  EXPECT_EQ(form.AxisEditors()[0]->ValueLabel->text(), QStringLiteral("75"));
}

TEST_F(SmartLayerDialog, SavedLocationsAreNormalisedFromWholeUserUnits) {
  // A value is divided by the extent on its own side of the default: 75 gives (75 - 50) / (100 -
  // 50) = 0.5 and 25 gives (25 - 50) / (50 - 0) = -0.5. For "Bend" the extent is 10, so 1 gives
  // 0.1.
  struct Case {
    int Width, Bend;
    double WantWidth, WantBend;
  } cases[] = {{75, 5, 0.5, 0.5}, {25, 0, -0.5, 0}, {50, 10, 0, 1}, {0, 0, -1, 0}, {100, 1, 1, 0.1}};
  TFormSmartLayerProperties form(nullptr);
  form.LoadFromLayer(layer, axes);
  for (const Case& c : cases) {
    form.AxisEditors()[0]->TrackBar->setValue(c.Width);
    form.AxisEditors()[1]->TrackBar->setValue(c.Bend);
    layer.SmartTuple() = TVarTuple{9, 9, 9};  // the tuple is made anew
    form.SaveToLayer(layer);
    ASSERT_EQ(layer.SmartTuple().Count(), 2);
    EXPECT_DOUBLE_EQ(layer.SmartTuple()[0], c.WantWidth) << c.Width;
    EXPECT_DOUBLE_EQ(layer.SmartTuple()[1], c.WantBend) << c.Bend;
  }
  // Below a default that equals the minimum there is no extent: 0. The slider
  // cannot go there, so the axis's rule is asked directly as the dialog asks it.
  EXPECT_EQ(axes.Items(1)->NormalizeValue(-3), 0);
}

TEST_F(SmartLayerDialog, TickSpacingAndRangesRoundHalvesToEven) {
  // The last row rounds the ends as well: -0.5 goes to 0, 99.5 to 100 and the default 12.5 to 12,
  // each to the even neighbour. Its tick is 100 / 10 = 10.
  struct Case {
    double Min, Default, Max;
    int WantMin, WantMax, WantTick, WantPosition;
  } cases[] = {{0, 0, 25, 0, 25, 2, 0},  // 2.5 ticks to 2
               {0, 0, 35, 0, 35, 4, 0},  // 3.5 to 4
               {0, 2, 5, 0, 5, 1, 2},    // 0.5 to 0, then at least 1
               {-0.5, 12.5, 99.5, 0, 100, 10, 12}};
  for (const Case& c : cases) {
    TSmartAxes one;
    one.Add(Axis("A", c.Min, c.Default, c.Max));
    TFormSmartLayerProperties form(nullptr);
    form.LoadFromLayer(layer, one);
    const QSlider& bar = *form.AxisEditors()[0]->TrackBar;
    EXPECT_EQ(bar.minimum(), c.WantMin) << c.Max;
    EXPECT_EQ(bar.maximum(), c.WantMax) << c.Max;
    EXPECT_EQ(bar.tickInterval(), c.WantTick) << c.Max;
    EXPECT_EQ(bar.value(), c.WantPosition) << c.Max;
  }
}

TEST_F(SmartLayerDialog, WithoutAxesThereIsNoHeadingAndNoRow) {
  TSmartAxes none;
  TFormSmartLayerProperties form(nullptr);
  form.LoadFromLayer(layer, none);
  // The heading is not created at all without axes, so code that uses the label has to allow for
  // null.
  EXPECT_EQ(form.lblAxisValues, nullptr);
  EXPECT_TRUE(form.AxisEditors().empty());
  if (FormPPI(&form) == 96) {
    EXPECT_EQ(form.height(), 48 + 45);
  }
  layer.SmartTuple() = TVarTuple{0.5};
  form.SaveToLayer(layer);
  // The saved tuple has one value per row. With no rows the 0.5 that was there is dropped, not
  // kept.
  EXPECT_EQ(layer.SmartTuple().Count(), 0);
}

TEST_F(SmartLayerDialog, TheEntryFunctionSavesOnlyOnOK) {
  for (const char* button : {"btnCancel", "btnOK"}) {
    const bool ok = QByteArray(button) == "btnOK";
    // Set anew in each pass, as the name is at the end of the loop, so that both buttons are tried
    // from the same layer.
    layer.SmartTuple() = TVarTuple{-0.5, 0};
    AnswerModal(button, [](QWidget* modal) {
      auto* form = static_cast<TFormSmartLayerProperties*>(modal);
      form->edName->setText(QStringLiteral("Narrow"));
      form->AxisEditors()[0]->TrackBar->setValue(75);
    });
    EXPECT_EQ(ExecuteSmartLayerPropertiesDialog(nullptr, layer, axes), ok);
    EXPECT_EQ(layer.Name(), ok ? QStringLiteral("Narrow") : QStringLiteral("Wide"));
    // The slider at 75 saves as (75 - 50) / 50 = 0.5; after Cancel the first value is still -0.5.
    EXPECT_DOUBLE_EQ(layer.SmartTuple()[0], ok ? 0.5 : -0.5);
    layer.SetName(QStringLiteral("Wide"));
  }
}

TEST_F(SmartLayerDialog, Screenshots) {
  layer.SmartTuple() = TVarTuple{0.5, 0.3};
  TFormSmartLayerProperties smart(nullptr);
  smart.LoadFromLayer(layer, axes);
  EXPECT_FALSE(SaveScreenshot(&smart, QStringLiteral("smartlayer-") + Scale()).isEmpty());
  TFormSmartAxis axis(nullptr);
  EXPECT_FALSE(SaveScreenshot(&axis, QStringLiteral("smartaxis-") + Scale()).isEmpty());
  TGlyphLayerDesignHelper helper(nullptr, nullptr);
  helper.SetLayerOpacity(0.7);
  TFormLayerProperties properties(nullptr);
  properties.LoadFromLayer(helper);
  EXPECT_FALSE(SaveScreenshot(&properties, QStringLiteral("helperlayer-") + Scale()).isEmpty());
  TReferenceArtworkItem item(nullptr);
  item.SetName(QStringLiteral("Sketch of a"));
  item.SetOpacity(0.6);
  item.SetUseSingleColor(true);
  item.SetSingleColor(0xFF2060C0);
  TFormArtworkProperties artwork(nullptr);
  artwork.LoadFromItem(item);
  const QString shot = SaveScreenshot(&artwork, QStringLiteral("artwork-") + Scale());
  ASSERT_FALSE(shot.isEmpty());
  // The picture is read back from the returned path, so this also shows that a readable image was
  // written, and the colour count that it is not blank.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);
}

// What the layers panel does with the smart dialogs: the glyph's smart state
// is taken first, the dialogs edit in place, and the edit becomes one step.
TEST(SmartDialogsInTheFont, AnAxisAndALayerEditedOnOKAreOneUndoStep) {
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TLayerCommands commands(h.Manager);
  // The glyph is built inside one update bracket before the undo count is read, so the comparison
  // further down counts only the edit itself.
  h.Doc().BeginUpdate();
  TGlyphContainer* glyph = h.Doc().InsertGlyphEx(h.Doc().Count());
  glyph->EditSmartAxes().Add(Axis("Width", 0, 50, 100));
  auto* smart =
      static_cast<TGlyphLayerSmart*>(glyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&glyph->Layers())));
  smart->SetMaster(h.Doc().FontMasters()[0]);
  smart->SetName(QStringLiteral("Wide"));
  // 1.0 puts the layer at the maximum of "Width", a location that the change of the axis below
  // will move in user units.
  smart->SmartTuple().Add(1.0);
  h.Doc().EndUpdate();
  // The index is kept because the glyph pointer is not relied on across undo and redo; the glyph
  // is fetched again by index afterwards.
  const int32_t index = glyph->GlyphIndex();
  const QByteArray before = h.GlyphBytes(index);
  const int undo = h.Manager.UndoRedoRepeat().UndoCount();

  // The state has to be taken before the first dialog opens, as OK writes straight into the axis
  // and the layer. Taken later, it would already hold the edit, and undo would have nothing to
  // return to.
  auto state = std::make_unique<TMemoryStream>();
  TActionSmartStructure::StaticSaveSmartState(glyph, *state);
  AnswerModal("btnOK", [](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("edMaxValue"))->setText(QStringLiteral("200"));
  });
  ASSERT_TRUE(ExecuteSmartAxisDialog(nullptr, *glyph->EditSmartAxes().Items(0)));
  AnswerModal("btnOK", [](QWidget* modal) {
    auto* form = static_cast<TFormSmartLayerProperties*>(modal);
    // The layer keeps its normalised location while the axis grows: 50 + 1.0 * (200 - 50) = 200,
    // where it was 100 before.
    EXPECT_EQ(form->AxisEditors()[0]->TrackBar->value(), 200);  // the new maximum, at tuple 1
    form->AxisEditors()[0]->TrackBar->setValue(125);
  });
  ASSERT_TRUE(ExecuteSmartLayerPropertiesDialog(nullptr, *smart, glyph->EditSmartAxes()));
  // Called after both dialogs and given the earlier state, which is moved in. That makes one step
  // of two edits that have already happened.
  commands.ActionSmartEditProperties(index, std::move(state));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undo + 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Smart Properties"));
  const QByteArray after = h.GlyphBytes(index);
  EXPECT_NE(after, before);

  h.Manager.PerformUndo();
  EXPECT_EQ(h.GlyphBytes(index), before);
  // Redo has to reproduce the edited bytes, which shows that the step holds the new state as well
  // as the old one.
  h.Manager.PerformRedo();
  EXPECT_EQ(h.GlyphBytes(index), after);
  glyph = h.Doc().Items(index);
  EXPECT_DOUBLE_EQ(glyph->SmartAxes().Items(0)->MaxValue, 200);
  std::vector<double> tuples;
  // Collects the first value of each smart layer. Comparing the whole list also shows that undo
  // and redo left exactly one such layer.
  for (const auto& layer : glyph->Layers())
    if (auto* s = dynamic_cast<TGlyphLayerSmart*>(layer.get())) tuples.push_back(s->SmartTuple()[0]);
  EXPECT_EQ(tuples, std::vector<double>{0.5});  // (125 - 50) / (200 - 50)
}
