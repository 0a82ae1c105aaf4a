/*
 * Reorders the glyphs of the manager's font, by a sort kind or by an order file, as one undo step.
 * The step's data is the order the font writes once the sort is done, and RestoreGlyphOrder turns
 * it back into a sort by reorder index. That one callback serves undo and redo, since each replay
 * adds an item for the way back. Comparing saved orders byte for byte tells whether anything
 * moved.
 */
#include "fontmanager/truetypefontmanager.sorting.h"

#include <QHash>
#include <QStringList>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

const QString kSortGlyphs = QStringLiteral("Sort Glyphs");

QByteArray Order(TFontContainer& aFont) {
  TMemoryStream stream;
  aFont.SaveGlyphOrderToStream(stream);
  return stream.Bytes();
}

}  // namespace

bool TGlyphSortCommands::SortGlyphs(TGlyphSortBy aSorting) {
  TFontContainer& font = fManager.FontContainer();
  const QByteArray before = Order(font);
  return RunUndoStepIfChanged(
      fManager, kSortGlyphs, [&] { SortGlyphsStep(aSorting); }, [&] { return Order(font) != before; });
}

void TGlyphSortCommands::SortGlyphsStep(TGlyphSortBy aSortBy) {
  // The item is added before the sort, so a sort that throws leaves it empty, which
  // RestoreGlyphOrder recognises by its size.
  TMemoryStream& item = AddReplayStep(fManager, &TGlyphSortCommands::RestoreGlyphOrder);
  fManager.FontContainer().SortGlyphs(aSortBy);
  fManager.FontContainer().SaveGlyphOrderToStream(item);
}

void TGlyphSortCommands::SortGlyphsFromFile() {
  TFileChoice choice;
  choice.Caption = QStringLiteral("Sort Glyphs");
  choice.Filter = QStringLiteral("All Files (*);;All Text Files (*.txt);;All UFO Order Files (lib.plist)");
  QString fileName;
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  PerformSortGlyphsFromFile(fileName);
}

void TGlyphSortCommands::PerformSortGlyphsFromFile(const QString& aFilename) {
  TFontContainer& font = fManager.FontContainer();
  // Case matters: "lib.plist" goes to the importer, "lib.PLIST" is read as lines of names.
  const bool plist = aFilename.endsWith(QLatin1StringView(".plist"), Qt::CaseSensitive);
  // The lines are read before the step opens: a file that cannot be read
  // leaves no step behind.
  QStringList lines;
  if (!plist) StringListLoadFromFileUTF8(lines, aFilename);
  const QByteArray before = Order(font);
  fManager.UndoBeginUpdate(kSortGlyphs);
  try {
    TMemoryStream& item = AddReplayStep(fManager, &TGlyphSortCommands::RestoreGlyphOrder);
    if (plist) {
      try {
        TUFOImporter importer(&font, aFilename);
        importer.ReorderGlyphsFromFile();
      } catch (...) {
        // Nothing reordered yet: no step. A partial reorder keeps its step.
        if (Order(font) == before) {
          fManager.UndoRedoRepeat().UndoCancelUpdate();
          font.EndUpdate();
          throw;
        }
        // The part that did move is written out, so that undo can put it back although the import
        // failed.
        font.SaveGlyphOrderToStream(item);
        throw;
      }
    } else {
      font.InitGlyphReordering();
      QHash<QString, TGlyphContainer*> byName;
      // Of several glyphs with one name, the last one takes the entry.
      for (int32_t i = 0; i < font.Count(); ++i) byName.insert(font.Items(i)->Name(), font.Items(i));
      // Line numbers become sort keys, and gaps do no harm: for lines B, x, A without a glyph x, B
      // gets 0 and A gets 2.
      for (int32_t line = 0; line < lines.size(); ++line)
        if (TGlyphContainer* glyph = byName.value(Trim(lines[line]))) glyph->SetGlyphReorderIndex(line);
      font.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
    }
    font.SaveGlyphOrderToStream(item);
  } catch (...) {
    // The inner handler may have cancelled the step already; the state shows whether one is still
    // open to be ended.
    if (fManager.UndoRedoRepeat().UndoRedoRepeatState() != TUndoRedoRepeatState::urrsNone) fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

void TGlyphSortCommands::RestoreGlyphOrder(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TFontContainer& font = aManager.FontContainer();
  TMemoryStream& item = AddReplayStep(aManager, &TGlyphSortCommands::RestoreGlyphOrder);
  aStream.SetPosition(0);
  // An item without an order (its sort failed first) changes nothing, and
  // its inverse holds none either.
  if (aStream.Size() < int64_t(font.Count()) * 4) return;
  // With A B C sorted to C A B the item holds 2, 0, 1. Sorting by these gives A B C again, and the
  // inverse then holds 1, 2, 0.
  font.RestoreGlyphOrderFromStream(aStream);
  font.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
  font.SaveGlyphOrderToStream(item);
}

}  // namespace qm
