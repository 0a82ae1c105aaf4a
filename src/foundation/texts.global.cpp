/*
 * Keeps the English texts shared across the program in one table and looks them up by key, either
 * as a fixed text or by a count. The table is built on first use, and a constant initialised at
 * start-up registers it. Registration and both lookups go through the same accessor, so they work
 * on the same table whichever comes first.
 */
#include "foundation/texts.global.h"

#include "platform/localization.h"

namespace qm {

namespace {

namespace G = GlobalTexts;

// A static inside a function is built at the first call, so code in another unit's static
// initialiser can ask for a text without depending on the order in which units start.
TTextTable& GlobalTextTable() {
  // The first list gives one text per key, the second a singular and a plural form, such as "%d
  // glyph" and "%d glyphs". Callers fill the placeholders by position, so their order and kind
  // must stay: ValidationProgress takes the index first and the total second.
  static TTextTable table(
      {
          {G::Cancelling, "Cancelling..."},
          {G::LoadingData, "Loading data"},
          {G::Done, "Done"},
          {G::OperationFailed, "Operation failed."},
          {G::Error, "An error occured"},
          {G::Export, "Export"},
          {G::Multiple, "Multiple"},
          {G::Next, "&Next"},
          {G::Finish, "&Finish"},
          {G::Undo, "&Undo"},
          {G::Redo, "&Redo"},
          {G::ImportFromImage, "Import from image"},
          {G::GeneratingMetrics, "Generating metrics"},
          {G::GeneratingKerning, "Generating kerning"},
          {G::PreviewBasedOn, "Preview based on glyph spacing factor: %d"},
          {G::AnalyzingProgress, "Analyzing character: %s"},
          {G::ValidationProgress, "Validating glyph with index %d out of %d glyphs"},
          {G::ValidationNoProblems, "No problems detected."},
          {G::ValidationNotValidated, "Click Auto or Refresh."},
          {G::InstallInstalling, "Installing Font..."},
          {G::InstallInstalled, "Font successfully installed"},
          {G::InstallFailed, "Font installation failed."},
          {G::InstallCouldNotComplete, "Could not complete font installation:"},
          {G::InstallIntro,
           "In order to use your font, you need to install it. Installing a font makes the font available to all "
           "applications (including but not limited to most word processing, spreadsheets, desktop publishing and "
           "graphic design programs like Microsoft Word, Adobe Illustrator, etc.) on your computer."},
          {G::InstallReplaceAt,
           "A font named '%s' is already installed and will be replaced with this font. After completing this "
           "wizard, the font file will be installed and located at:"},
          {G::InstallInstalledAt,
           "After completing this wizard, the font named '%s' will be installed and located at:"},
          {G::InstallReady,
           "Your font is now ready for use! Please note that some applications might need to be restarted before "
           "they can \"see\" your font."},
          {G::InstallPreparing, "Preparing font for installation..."},
          {G::InstallChecking, "Checking installed fonts"},
          {G::InstallSimilarInstalled,
           "A similar font named '%s' is already installed. It is located at:\r\n%s\r\n\r\n"
           "Please first uninstall it and then try again."},
          {G::InstallInstallingNamed, "Installing font '%s'."},
          {G::InstallReadyNamed, "The font '%s' is now ready for use."},
          {G::InstallReadyNoHinting, "The font '%s' is now ready for use, but hinting could not be added."},
          {G::InstallCacheNote,
           "To prevent font cache issues, we append a unique identifier to the file name. If you prefer not to have "
           "this, you can manually export and install the font. The font is installed in this location:"},
          {G::InstallDone, "Done"},
      },
      {
          TTextTable::OneOther(G::UndoNumber, "Undo %d action", "Undo %d actions"),
          TTextTable::OneOther(G::RedoNumber, "Redo %d action", "Redo %d actions"),
          TTextTable::OneOther(G::GlyphsNumber, "%d glyph", "%d glyphs"),
          TTextTable::OneOther(G::ItemsSelected, "%d item selected", "%d items selected"),
      });
  return table;
}

// The unit's start-up registration; the accessors register too, so a program
// that drops this object file still finds its texts.
const bool cGlobalTextsRegistered = [] {
  // Runs during static initialisation, before main. The lambda returns a value only so that a
  // constant can be initialised with it.
  RegisterGlobalTexts();
  return true;
}();

}  // namespace

void RegisterGlobalTexts() { GlobalTextTable().Register(); }

// The key is read as Latin-1, so keys must stay within that character set to match the table's
// entries.
QString GlobalText(const char* aKey) { return GlobalTextTable().Text(QString::fromLatin1(aKey)); }

// For the keys of the table's second list, where the count decides between the two forms.
QString GlobalCountText(const char* aKey, int64_t aCount) {
  return GlobalTextTable().CountText(QString::fromLatin1(aKey), aCount);
}

}  // namespace qm
