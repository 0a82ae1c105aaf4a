// The options dialog of "Export Glyph Properties": the stored choices it
// opens with and stores on OK, the separator choice, which groups apply, the
// file it proposes, the scopes of the command and the file it writes
// beside fontTools; and the composite formula dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/formulafrm.h"
#include "dialogs/glyphpropertiesexportfrm.h"
#include "fontmanager/truetypefontmanager.glyphproperties.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "platform/widgets/messagedialog.h"
#include "support/actionharness.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The dialog's settings, given back after each test; messages recorded.
class ExportGlyphPropertiesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings object is shared by the whole process, so the swap runs before a test touches
    // it; afterwards the settings hold the defaults from the member initializers and the members
    // hold the user's values.
    Swap();
    // The hook answers message boxes with OK instead of blocking the run, and keeps their texts in
    // order so that a test can check both wording and count.
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      fMessages << aRequest.Message;
      return TModalResult::mrOk;
    });
  }
  void TearDown() override {
    // The hook's lambda captures this fixture, so it must be removed before the fixture is
    // destroyed; a later message box would otherwise call into a dead object.
    SetMessageDialogHook(nullptr);
    Swap();
  }
  // Exchanges the settings with the kept copies: the first call keeps them
  // (and leaves the defaults), the second gives them back.
  void Swap() {
    // Each setting is paired with a fixed slot, and the slot's initializer is the default the
    // tests start from. A setting the dialog stores but this list omits would leak from one test
    // into the next, and a changed slot order must be matched in the initializers.
    TAppSettings& s = AppSettings();
    std::swap(s.ExportGlyphPropertiesScope, fInts[0]);
    std::swap(s.ExportGlyphPropertiesExportFormat, fInts[1]);
    std::swap(s.ExportGlyphPropertiesOrdering, fInts[2]);
    std::swap(s.ExportGlyphPropertiesFileFormat, fInts[3]);
    std::swap(s.ExportGlyphPropertiesColumns, fInts[4]);
    std::swap(s.ExportGlyphPropertiesEnclosure, fInts[5]);
    std::swap(s.ExportGlyphPropertiesIncludeColumnNames, fBools[0]);
    std::swap(s.ExportGlyphPropertiesExcludeUnencoded, fBools[1]);
    std::swap(s.ExportGlyphPropertiesExcludePUA, fBools[2]);
    std::swap(s.ExportGlyphPropertiesDelimiter, fDelimiter);
  }
  // In slot order: scope, export format, ordering, file format, columns, enclosure. Columns is a
  // bit mask over the column ordinals: 11 = 1 + 2 + 8 selects columns 0, 1 and 3.
  int32_t fInts[6] = {1, 0, 0, 0, 11, 0};
  bool fBools[3] = {true, true, false};
  QChar fDelimiter = QLatin1Char('\t');
  QStringList fMessages;
};

// Flattens the options into one line so that a single comparison covers every field listed and a
// failure prints them together. Enumerations appear as their ordinals, booleans as 0 or 1, and a
// tab as the word "tab" to keep it visible.
QString Describe(const TExportOptions& o) {
  QStringList columns;
  // Walking the ordinals upwards gives the columns in a fixed order, so the text does not depend
  // on the order in which they were added to the set.
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c)
    if (o.Columns.Contains(TGlyphColumn(c))) columns << QString::number(c);
  return QStringLiteral(
             "scope %1 format %2 order %3 file %4 [%5] columns %6 pua %7 unencoded %8 names %9 sep %10 enc %11")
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

TEST_F(ExportGlyphPropertiesDialog, OpensWithTheStoredChoices) {
  TAppSettings& s = AppSettings();
  s.ExportGlyphPropertiesScope = 3;
  s.ExportGlyphPropertiesExportFormat = 0;
  s.ExportGlyphPropertiesOrdering = 1;
  s.ExportGlyphPropertiesFileFormat = 0;
  // Bits 3 and 8 must come back as columns 3 and 8. Bit 20 is set as well but must not show up in
  // the description, which is expected to read "columns 3,8".
  s.ExportGlyphPropertiesColumns = (1 << 3) | (1 << 8) | (1 << 20);
  s.ExportGlyphPropertiesIncludeColumnNames = false;
  s.ExportGlyphPropertiesExcludeUnencoded = true;
  s.ExportGlyphPropertiesExcludePUA = true;
  s.ExportGlyphPropertiesEnclosure = 2;
  struct TCase {
    QChar Stored;
    int Choice;
    const char* Field;
    const char* Exported;
  };
  // Comma, semicolon and tab have entries of their own. Other printable characters, the space
  // included, select the custom entry and fill its field, while the control character 1 falls back
  // to tab. With a non-custom choice the disabled field shows a comma, whatever separator is
  // exported.
  const TCase cases[] = {
      {QLatin1Char(','), TGlyphPropertiesExportForm::scComma, ",", ","},
      {QLatin1Char(';'), TGlyphPropertiesExportForm::scSemicolon, ",", ";"},
      {QLatin1Char('\t'), TGlyphPropertiesExportForm::scTab, ",", "tab"},
      {QChar(1), TGlyphPropertiesExportForm::scTab, ",", "tab"},
      {QLatin1Char('|'), TGlyphPropertiesExportForm::scCustom, "|", "|"},
      {QLatin1Char(' '), TGlyphPropertiesExportForm::scCustom, " ", " "},
  };
  for (const TCase& c : cases) {
    s.ExportGlyphPropertiesDelimiter = c.Stored;
    // The form picks up the stored settings when it is constructed, so each case stores its
    // separator first and then builds a new form.
    TGlyphPropertiesExportForm form(nullptr);
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(form.cbSeparator->currentIndex(), c.Choice);
    EXPECT_EQ(form.edCustomSep->text(), QString::fromLatin1(c.Field));
    EXPECT_EQ(form.edCustomSep->isEnabled(), c.Choice == TGlyphPropertiesExportForm::scCustom);
    EXPECT_EQ(Describe(form.Options()),
              QStringLiteral("scope 3 format 0 order 1 file 0 [] columns 3,8 pua 1 unencoded 1 names 0 sep %1 enc 2")
                  .arg(QString::fromLatin1(c.Exported)));
  }
  // A stored value outside its group checks none of its buttons.
  s.ExportGlyphPropertiesScope = 7;
  s.ExportGlyphPropertiesFileFormat = -1;
  TGlyphPropertiesExportForm form(nullptr);
  // With no button checked in the scope group, the options still need a scope; the check after
  // this loop expects the entire font as the fallback.
  for (QRadioButton* b : {form.rbScopeSelection, form.rbScopeEntireFont, form.rbScopeMarkedDesktop,
                          form.rbScopeMarkedWeb, form.rbCopyClipboard, form.rbSave})
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_EQ(form.Options().Scope, TExportScope::esEntireFont);
}

TEST_F(ExportGlyphPropertiesDialog, RangesDisableTheFlatListGroupsAndOkStillStoresThem) {
  TAppSettings& s = AppSettings();
  s.ExportGlyphPropertiesExportFormat = 0;
  // File format 0 is the clipboard choice, so the OK click further down can close the form without
  // asking for a file name.
  s.ExportGlyphPropertiesFileFormat = 0;
  TGlyphPropertiesExportForm form(nullptr);
  EXPECT_TRUE(form.gbColumns->isEnabled());
  form.cbSeparator->setCurrentIndex(TGlyphPropertiesExportForm::scCustom);
  EXPECT_TRUE(form.edCustomSep->isEnabled());
  // Leaves the custom separator empty on purpose: both the options and the stored setting must
  // then give a comma, not a null character.
  form.edCustomSep->clear();
  form.rbOrderByGlyphOrder->setChecked(true);
  for (int c = 0; c < form.clbColumns->count(); ++c)
    form.clbColumns->item(c)->setCheckState(c == 1 || c == 6 ? Qt::Checked : Qt::Unchecked);
  form.cbEnclosure->setCurrentIndex(1);
  form.rbScopeSelection->setChecked(true);
  form.rbRanges->setChecked(true);
  // Disabling a group only blocks the user's input. The values set above stay in the widgets, and
  // the checks after OK expect them in the settings, for example columns 1 and 6 as 2 + 64 = 66.
  for (QGroupBox* g : {form.gbColumns, form.gbOrdering, form.gbFormatting}) EXPECT_FALSE(g->isEnabled());
  EXPECT_EQ(form.Options().Delimiter, QLatin1Char(',')) << "an empty custom separator is a comma";
  form.btnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(s.ExportGlyphPropertiesScope, 0);
  EXPECT_EQ(s.ExportGlyphPropertiesExportFormat, 1);
  EXPECT_EQ(s.ExportGlyphPropertiesOrdering, 1);
  EXPECT_EQ(s.ExportGlyphPropertiesColumns, (1 << 1) | (1 << 6));
  EXPECT_EQ(s.ExportGlyphPropertiesDelimiter, QLatin1Char(','));
  EXPECT_EQ(s.ExportGlyphPropertiesEnclosure, 1);
  // Going back to the flat list must enable the three groups again, so the toggle has to work in
  // both directions.
  form.rbFlatList->setChecked(true);
  for (QGroupBox* g : {form.gbColumns, form.gbOrdering, form.gbFormatting}) EXPECT_TRUE(g->isEnabled());
}

TEST_F(ExportGlyphPropertiesDialog, SaveProposesTheFileOfTheSeparator) {
  AppSettings().ExportGlyphPropertiesFileFormat = 1;
  TGlyphPropertiesExportForm form(nullptr);
  EXPECT_TRUE(form.rbSave->isChecked());
  struct TCase {
    int Choice;
    const char* Name;
    const char* Filter;
    const char* Suffix;
  };
  for (const TCase& c :
       {TCase{TGlyphPropertiesExportForm::scTab, "GlyphProperties.tsv", "TSV files (*.tsv)", "tsv"},
        TCase{TGlyphPropertiesExportForm::scComma, "GlyphProperties.csv", "CSV files (*.csv)", "csv"},
        TCase{TGlyphPropertiesExportForm::scSemicolon, "GlyphProperties.csv", "CSV files (*.csv)", "csv"},
        TCase{TGlyphPropertiesExportForm::scCustom, "GlyphProperties.csv", "CSV files (*.csv)", "csv"}}) {
    // The proposed name, filter and suffix follow the separator currently chosen: tab gives tsv,
    // and the other three entries, custom included, give csv.
    form.cbSeparator->setCurrentIndex(c.Choice);
    QFileDialog dialog;
    // Fills in the file dialog without running it, so its properties can be read back directly and
    // nothing waits for input.
    form.PrepareSaveDialog(dialog);
    SCOPED_TRACE(c.Choice);
    EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(c.Suffix));
    EXPECT_EQ(dialog.nameFilters(), QStringList({QString::fromLatin1(c.Filter), QStringLiteral("All files (*)")}));
    // Stops here when no file is proposed, because first() on an empty list is undefined.
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    // The leading slash makes the comparison cover the whole file name, while the folder, which
    // depends on the machine, is left open.
    EXPECT_TRUE(dialog.selectedFiles().first().endsWith(QLatin1Char('/') + QString::fromLatin1(c.Name)))
        << dialog.selectedFiles().first().toStdString();
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  }
  form.show();
  // Cancel in the save dialog, then an empty name: the export dialog stays.
  QString answer;
  // Stands in for the modal file dialog. The answer is captured by reference, so each assignment
  // below changes what the next OK click receives. It starts as a null string, which the form
  // takes as Cancel.
  form.RunSaveDialog = [&answer](QFileDialog&) { return answer; };
  form.btnOK->click();
  EXPECT_TRUE(form.isVisible());
  // Cancelling the file dialog is not an error: the form stays open but shows no message, unlike
  // the empty name tried next.
  EXPECT_TRUE(fMessages.isEmpty());
  answer = QStringLiteral("");
  form.btnOK->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(fMessages,
            QStringList{QStringLiteral("Please choose an output file name, or select \"Copy to Clipboard\".")});
  answer = QStringLiteral("/tmp/chosen.csv");
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Options().OutputPath, QStringLiteral("/tmp/chosen.csv"));
  EXPECT_EQ(AppSettings().ExportGlyphPropertiesFileFormat, 1);
}

TEST_F(ExportGlyphPropertiesDialog, MarkedForWebTakesGlyphsMarkedAllOrWebOnly) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  using O = TGlyphExportOption;
  // The six marks repeat over the glyphs by index modulo 6. Remainders 0, 1 and 4 (all, web, both)
  // count for the web; 0, 2 and 4 (all, desktop, both) count for the desktop. None and the empty
  // set count for neither.
  const TGlyphExportOptions marks[] = {TGlyphExportOptions{O::eoAll},
                                       TGlyphExportOptions{O::eoWeb},
                                       TGlyphExportOptions{O::eoDesktop},
                                       TGlyphExportOptions{O::eoNone},
                                       TGlyphExportOptions{O::eoDesktop, O::eoWeb},
                                       TGlyphExportOptions{}};
  h.Doc().BeginUpdate();
  for (int32_t i = 0; i < h.Doc().Count(); ++i) h.Doc().Items(i)->SetExportOptions(marks[i % 6]);
  h.Doc().EndUpdate();
  TExportOptions options;
  // One column, no header and glyph order reduce each row to a bare glyph index, so the rows can
  // be compared directly with the expected numbers.
  options.Columns = TGlyphColumns{TGlyphColumn::gcGlyphIndex};
  options.Ordering = TExportOrdering::eoByGlyphOrder;
  options.IncludeColumnNames = false;
  QStringList expected;
  // Covers five rounds of the six marks, which gives 15 indices: 0, 1, 4, 6, 7, 10 and so on up to
  // 28.
  for (int32_t i = 0; i < 30; ++i)
    if (i % 6 == 0 || i % 6 == 1 || i % 6 == 4) expected << QString::number(i);
  struct TCase {
    TExportScope Scope;
    QStringList Wanted;
  };
  QStringList desktop;
  for (int32_t i = 0; i < 30; ++i)
    if (i % 6 == 0 || i % 6 == 2 || i % 6 == 4) desktop << QString::number(i);
  for (const TCase& c :
       {TCase{TExportScope::esMarkedForExportWeb, expected}, TCase{TExportScope::esMarkedForExportDesktop, desktop}}) {
    options.Scope = c.Scope;
    // A glyph of several code points has a row for each.
    QStringList rows = TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties(options).split(
        QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // Keeps the first of equal rows and leaves the order alone, so a glyph with three code points
    // counts once and the list still lines up with the expected indices.
    rows.removeDuplicates();
    // The export runs over the whole font, so just its first 15 distinct rows are compared with
    // the expectation built from glyphs 0 to 29.
    EXPECT_EQ(rows.mid(0, c.Wanted.size()), c.Wanted) << int(c.Scope);
  }
}

// Answers the dialog as a user would: the first glyphs selected, a TSV of
// four columns saved to a file.
class TSaveRequests : public TFontDialogsRequests {
 public:
  // The file name handed back by the replaced save dialog; a test sets it before it runs the
  // command.
  QString Path;

 protected:
  // Sets every choice the test relies on explicitly, so the result does not depend on the stored
  // settings the form opened with.
  bool RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm) override {
    aForm.rbScopeSelection->setChecked(true);
    aForm.rbFlatList->setChecked(true);
    aForm.rbOrderByCodePoint->setChecked(true);
    for (int c = 0; c < aForm.clbColumns->count(); ++c)
      aForm.clbColumns->item(c)->setCheckState(c == 0 || c == 1 || c == 3 || c == 8 ? Qt::Checked : Qt::Unchecked);
    aForm.cbIncludeColumnNames->setChecked(true);
    aForm.cbExcludeUnencodedGlyphs->setChecked(true);
    aForm.cbExcludePUA->setChecked(false);
    aForm.cbSeparator->setCurrentIndex(TGlyphPropertiesExportForm::scTab);
    aForm.cbEnclosure->setCurrentIndex(0);
    aForm.rbSave->setChecked(true);
    // Must be in place before the OK click, since saving to a file asks for the name at that point
    // and would otherwise open a real dialog.
    aForm.RunSaveDialog = [this](QFileDialog&) { return Path; };
    // Goes through the form's own OK handling although the form is not shown, so storing the
    // settings and asking for the name are exercised too.
    aForm.btnOK->click();
    return aForm.result() == QDialog::Accepted;
  }
};

// One object serves both roles: the manager receives it as its UI service, and the dialog request
// reaches the override that fills in the form.
class TSaveService : public qmtest::TRecordingUIService, public TSaveRequests {};

TEST_F(ExportGlyphPropertiesDialog, TheSavedTableMatchesFontTools) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  // Inclusive upper bound, used for the script's arguments as well as for the selection, so both
  // sides cover the same 401 glyphs. The number of rows can differ from that, since unencoded
  // glyphs are left out.
  const int32_t last = 400;
  const QStringList oracle = qmtest::RunFixtureScript(
      QStringLiteral("glyph_properties_oracle.py"),
      {QString::fromLatin1(qmtest::kNotoSans), QStringLiteral("0"), QString::number(last)}, skip);
  // Without the script's output there is nothing to compare with, so the test is skipped with the
  // reason rather than failed.
  if (oracle.isEmpty()) GTEST_SKIP() << skip.toStdString();
  h.Manager.SelectedGlyphList().Clear();
  for (int32_t i = 0; i <= last; ++i) h.Manager.SelectedGlyphList().SetSelected(i, true);
  TSaveService service;
  service.Path = qmtest::TestOutputPath(QStringLiteral("noto_properties.tsv"));
  // Removes the result of an earlier run, so a command that writes nothing cannot pass on an old
  // file.
  QFile::remove(service.Path);
  h.Manager.SetUIService(&service);
  // The notation is global state that decides how code points are written. It is set to decimal
  // for the comparison with the script's text and restored before the first assertion, because a
  // failed ASSERT returns from the test at once.
  const uint8_t notation = CurrentCodePointNotation.load();
  CurrentCodePointNotation = cpnDecimal;
  const bool done = TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties();
  CurrentCodePointNotation = notation;
  ASSERT_TRUE(done);
  QFile file(service.Path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
  // Skips the three bytes of the mark, then splits at either kind of line end; dropping empty
  // parts removes the one after the last line break.
  QStringList rows =
      QString::fromUtf8(bytes.mid(3)).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  ASSERT_FALSE(rows.isEmpty());
  // Taking the header out of the list while checking it leaves just the data rows for the count
  // and the row-by-row comparison.
  EXPECT_EQ(rows.takeFirst(), QStringLiteral("Glyph index\tCode-point\tGlyph name\tAW"));
  ASSERT_EQ(rows.size(), oracle.size());
  // The import gives the empty glyphs 1 and 2 their usual names (".null",
  // "nonmarkingreturn"); their other fields still match.
  for (int i = 0; i < rows.size(); ++i) {
    QStringList ours = rows[i].split(QLatin1Char('\t'));
    QStringList theirs = oracle[i].split(QLatin1Char('\t'));
    ASSERT_EQ(ours.size(), 4) << rows[i].toStdString();
    ASSERT_EQ(theirs.size(), 4);
    // Column 0 is the glyph index. For glyphs 0 to 2 the script's name replaces ours, so index,
    // code point and advance width are still compared; from glyph 3 on the names must match as
    // well.
    if (theirs[0].toInt() < 3) ours[2] = theirs[2];
    EXPECT_EQ(ours, theirs) << "row " << i;
  }
  EXPECT_EQ(AppSettings().ExportGlyphPropertiesDelimiter, QLatin1Char('\t'));
}

// Ticks "Condensed code-point ranges" instead of showing the dialog.
class TRangesRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;

 protected:
  bool RunGlyphPropertiesExport(TGlyphPropertiesExportForm& aForm) override {
    aForm.rbRanges->setChecked(true);
    aForm.rbCopyClipboard->setChecked(true);
    aForm.rbScopeEntireFont->setChecked(true);
    aForm.cbExcludePUA->setChecked(false);
    // Returning before the OK click imitates Cancel: the form has been changed but not accepted,
    // and the command must then produce no output.
    if (!Accept) return false;
    aForm.btnOK->click();
    return aForm.result() == QDialog::Accepted;
  }
};

class TService : public qmtest::TRecordingUIService, public TRangesRequests {};

TEST_F(ExportGlyphPropertiesDialog, TheCommandTakesTheDialogsOptions) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TService service;
  h.Manager.SetUIService(&service);
  const uint8_t notation = CurrentCodePointNotation.load();
  // This notation is what the expected text is written in: $08 and $09 join into one range, $0D
  // stands alone, and values above $FF take four digits, as in $02E9.
  CurrentCodePointNotation = cpnHexadecimalDollar;
  ASSERT_TRUE(TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties());
  CurrentCodePointNotation = notation;
  ASSERT_FALSE(service.Log.isEmpty());
  // DejaVu Sans maps U+0000: a range may start there.
  EXPECT_TRUE(service.Log.last().startsWith(
      QStringLiteral("text: $00, $08\u2013$09, $0D, $1D, $20\u2013$7E, $A0\u2013$02E9, ")))
      << service.Log.last().toStdString();
  service.Accept = false;
  // Clears the text logged by the accepted run, so an empty log afterwards proves that the
  // cancelled command sent nothing.
  service.Log.clear();
  EXPECT_FALSE(TGlyphPropertiesCommands(h.Manager).ExportGlyphProperties());
  EXPECT_TRUE(service.Log.isEmpty());
}

TEST_F(ExportGlyphPropertiesDialog, TheFormulaDialogNeedsAFormulaExceptForCancel) {
  TFormulaForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Formula for Constructing Composite Glyph (anchor based)"));
  form.show();
  // The formula is still empty here, so OK must report it and keep the form open.
  form.btnOK->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(fMessages, QStringList{QStringLiteral("Please provide a valid formula.")});
  form.btnCancel->click();
  EXPECT_FALSE(form.isVisible()) << "Cancel always closes";
  EXPECT_EQ(form.result(), QDialog::Rejected);
  form.show();
  form.edFormula->setText(QStringLiteral("Aacute=A+acute@top"));
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The count is still the one message from the first attempt: neither Cancel nor the accepted
  // formula added another.
  EXPECT_EQ(fMessages.size(), 1);
  int topic = 0;
  // Replaces the help call with one that records the topic; starting from 0 lets the check notice
  // a button that does nothing.
  form.OnHelp = [&topic](int aTopic) { topic = aTopic; };
  form.btnHelp->click();
  EXPECT_EQ(topic, 173);
}

TEST_F(ExportGlyphPropertiesDialog, Screenshots) {
  // The scale factor becomes part of the file name, so runs at different scales keep separate
  // pictures; an unset variable counts as "1".
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  TGlyphPropertiesExportForm exportForm(nullptr);
  TFormulaForm formula;
  formula.edFormula->setText(QStringLiteral("Aacute=A+acute@top"));
  const std::pair<QWidget*, const char*> shots[] = {{&exportForm, "export-glyph-properties-"}, {&formula, "formula-"}};
  for (const auto& [widget, prefix] : shots) {
    const QString path = qmtest::SaveScreenshot(widget, QString::fromLatin1(prefix) + name);
    ASSERT_FALSE(path.isEmpty()) << prefix;
    // A blank or unpainted window would have just a few colours, so more than four is a cheap sign
    // that the controls were drawn. It does not check the layout.
    EXPECT_GT(qmtest::DistinctColors(QImage(path)), 4) << prefix;
  }
}

}  // namespace
