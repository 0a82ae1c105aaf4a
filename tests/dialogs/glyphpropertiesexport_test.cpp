// The options dialog of "Export Glyph Properties": what it shows for the
// options it is given and gives back, which controls apply, and the request
// through which the font manager's command gets them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/glyphpropertiesexportfrm.h"
#include "fontmanager/truetypefontmanager.glyphproperties.h"
#include "foundation/utils.numbers.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

QString Describe(const TExportOptions& o) {
  QStringList columns;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c)
    if (o.Columns.Contains(TGlyphColumn(c))) columns << QString::number(c);
  return QStringLiteral("scope %1 format %2 order %3 file %4 [%5] columns %6 pua %7 unencoded %8 names %9 sep %10 enc %11")
      .arg(int(o.Scope))
      .arg(int(o.FormatKind))
      .arg(int(o.Ordering))
      .arg(int(o.FileFormat))
      .arg(o.OutputPath, columns.join(QLatin1Char(',')))
      .arg(o.ExcludePUA)
      .arg(o.ExcludeUnencoded)
      .arg(o.IncludeColumnNames)
      .arg(o.Delimiter == QLatin1Char('\t') ? QStringLiteral("tab") : QString(o.Delimiter))
      .arg(int(o.Enclosure));
}

TEST(GlyphPropertiesExportForm, ShowsAndGivesBackTheOptions) {
  TGlyphPropertiesExportForm form(nullptr);
  EXPECT_EQ(Describe(form.Options()),
            QStringLiteral("scope 1 format 0 order 0 file 0 [] columns 0,1,2,3,4,5,6,7,8 pua 0 unencoded 0 names 1 sep , enc 0"));
  EXPECT_TRUE(form.OkButton()->isEnabled());
  TExportOptions a;
  a.Scope = TExportScope::esMarkedForExportWeb;
  a.Ordering = TExportOrdering::eoByGlyphOrder;
  a.FileFormat = TExportFileFormat::ffFile;
  a.OutputPath = QStringLiteral("/tmp/x.tsv");
  a.Columns = TGlyphColumns{TGlyphColumn::gcGlyphName, TGlyphColumn::gcAW};
  a.ExcludePUA = true;
  a.ExcludeUnencoded = true;
  a.IncludeColumnNames = false;
  a.Delimiter = QLatin1Char('\t');
  a.Enclosure = TExportFieldEnclosure::feSingleQuote;
  TExportOptions b;
  b.Scope = TExportScope::esSelection;
  b.FormatKind = TExportFormat::efCondensedRanges;
  b.Columns = TGlyphColumns{TGlyphColumn::gcCodePoint};
  b.Delimiter = QLatin1Char(';');
  b.Enclosure = TExportFieldEnclosure::feDoubleQuote;
  for (const TExportOptions& options : {a, b}) {
    form.SetOptions(options);
    EXPECT_EQ(Describe(form.Options()), Describe(options));
  }
}

TEST(GlyphPropertiesExportForm, ControlsFollowTheChoices) {
  TGlyphPropertiesExportForm form(nullptr);
  form.RangesButton()->setChecked(true);
  EXPECT_FALSE(form.ColumnBox(TGlyphColumn::gcScript)->isEnabled());
  EXPECT_FALSE(form.DelimiterEdit()->isEnabled());
  EXPECT_FALSE(form.EnclosureBox()->isEnabled());
  EXPECT_TRUE(form.OkButton()->isEnabled());
  form.FlatListButton()->setChecked(true);
  EXPECT_TRUE(form.ColumnBox(TGlyphColumn::gcScript)->isEnabled());
  // A file needs its name; a table needs a column.
  form.FileButton()->setChecked(true);
  EXPECT_TRUE(form.PathEdit()->isEnabled());
  EXPECT_FALSE(form.OkButton()->isEnabled());
  form.PathEdit()->setText(QStringLiteral("/tmp/glyphs.csv"));
  EXPECT_TRUE(form.OkButton()->isEnabled());
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) form.ColumnBox(TGlyphColumn(c))->setChecked(false);
  EXPECT_FALSE(form.OkButton()->isEnabled());
  form.ColumnBox(TGlyphColumn::gcGlyphName)->setChecked(true);
  EXPECT_TRUE(form.OkButton()->isEnabled());
}

// Ticks "Code-point ranges" instead of showing the dialog.
class TRangesRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;

 protected:
  bool RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm) override {
    aForm.RangesButton()->setChecked(true);
    return Accept;
  }
};

class TService : public qmtest::TRecordingUIService, public TRangesRequests {};

TEST(GlyphPropertiesExportForm, TheCommandTakesTheDialogsOptions) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TService service;
  h.Manager.SetUIService(&service);
  const uint8_t notation = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnHexadecimalDollar;
  ASSERT_TRUE(TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties());
  CurrentCodePointNotation = notation;
  ASSERT_FALSE(service.Log.isEmpty());
  // DejaVu Sans maps U+0000: a range may start there.
  EXPECT_TRUE(service.Log.last().startsWith(QStringLiteral("text: $00, $08\u2013$09, $0D, $1D, $20\u2013$7E, $A0\u2013$02E9, ")))
      << service.Log.last().toStdString();
  service.Accept = false;
  service.Log.clear();
  EXPECT_FALSE(TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties());
  EXPECT_TRUE(service.Log.isEmpty());
}

}  // namespace
