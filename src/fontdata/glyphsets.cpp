/*
 * Parses glyph set text files and keeps the results in one sorted list that is filled late. Queued
 * folders wait in fPendingFolders with fPending raised; the first access reads them under
 * fPendingLock, and ReadFolder parses each file into a TGlyphSet, replaces a listed set of the
 * same file name and sorts. Sections hold no members of their own but are index ranges over
 * Members, so code that changes Members must keep those ranges in step.
 */
#include "fontdata/glyphsets.h"

#include <QtGlobal>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.blocks.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TGlyphSets* GlyphSets = nullptr;

bool TryParseCodepointText(const QString& aText, int32_t& aCodepoint) {
  QStringView digits;
  if (aText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
      aText.startsWith(QLatin1String("U+"), Qt::CaseInsensitive))
    digits = QStringView(aText).mid(2);
  else if (aText.startsWith(QLatin1Char('$')))
    digits = QStringView(aText).mid(1);
  else
    return false;
  // At most six digits keep the value within 0xFFFFFF before the range test. "U+0041" gives 65;
  // "U+110000" has six digits but lies above 0x10FFFF and is refused, leaving aCodepoint
  // untouched.
  const int32_t value = digits.size() <= 6 ? ReadHexNumber(digits) : -1;
  if (value < 0 || value > 0x10FFFF) return false;
  aCodepoint = value;
  return true;
}

void TGlyphSet::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) throw EFileStreamError(QStringLiteral("Cannot open file \"%1\"").arg(aFileName));
  // Lowered before parsing, so an object loaded a second time does not keep the mark of its
  // earlier file.
  fNameGiven = false;
  LoadFromStrings(ReadTextLinesUtf8(file.readAll()));
  const QFileInfo info(aFileName);
  FileName = info.fileName();
  if (!fNameGiven) Name = info.completeBaseName();
}

void TGlyphSet::LoadFromStrings(const QStringList& aLines) {
  Members.clear();
  Sections.clear();
  TGlyphSetSection* section = nullptr;
  auto add = [&](TGlyphSetMember aMember) {
    Members.push_back(std::move(aMember));
    if (section) ++section->Count;
  };
  auto addCodepoint = [&](int32_t aCodepoint) {
    // A surrogate is no character: a set that lists one would ask the font for it.
    if (aCodepoint >= 0xD800 && aCodepoint <= 0xDFFF) {
      qWarning("Glyph set %s: the surrogate U+%04X is no character and is skipped", qPrintable(Name), aCodepoint);
      return;
    }
    add({TGlyphSetMemberKind::gmkCodepoint, aCodepoint, QString()});
  };
  auto addName = [&](const QString& aName) { add({TGlyphSetMemberKind::gmkGlyphName, -1, aName}); };

  for (const QString& raw : aLines) {
    const QString line = Trim(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      Sections.push_back(std::make_unique<TGlyphSetSection>(Trim(line.mid(1, line.size() - 2)),
                                                            static_cast<int32_t>(Members.size())));
      // The raw pointer survives growth of Sections because the vector holds unique pointers.
      // Members read before the first heading belong to no section.
      section = Sections.back().get();
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line with '=' after its first character is a setting and never a member, even when its key
    // is unknown or its order is no number.
    if (eq > 0) {
      const QString key = Trim(line.left(eq)).toLower();
      const QString value = Trim(line.mid(eq + 1));
      if (key == QLatin1String("name")) {
        Name = value;
        fNameGiven = true;
      } else if (key == QLatin1String("folder")) {
        Folder = value;
      } else if (key == QLatin1String("order")) {
        bool ok = false;
        const int order = value.toInt(&ok);
        if (ok) Order = order;
      }
      continue;
    }
    const qsizetype dots = line.indexOf(QLatin1String(".."));
    if (dots >= 1) {
      int32_t first = 0, last = 0;
      // Both ends are included: "U+0041..U+0043" adds 0x41, 0x42 and 0x43. A reversed or
      // unreadable range adds nothing and is not tried as a glyph name.
      if (TryParseCodepointText(Trim(line.left(dots)), first) &&
          TryParseCodepointText(Trim(line.mid(dots + 2)), last) && last >= first)
        for (int32_t cp = first; cp <= last; ++cp)
          if (!IsUnassignedCodepoint(cp)) addCodepoint(cp);
      continue;
    }
    int32_t cp = 0;
    if (TryParseCodepointText(line, cp)) {
      addCodepoint(cp);
      continue;
    }
    // The prefix keeps a name as a name: "glyph:A" stays a glyph name, whereas a bare "A" goes
    // through the lookup below and may become a character.
    if (line.startsWith(QLatin1String("glyph:"), Qt::CaseInsensitive)) {
      const QString name = Trim(line.mid(6));
      if (!name.isEmpty()) addName(name);
      continue;
    }
    // The lookup happens once, here. A name read while both lists are null stays a glyph-name
    // member until the set is loaded again.
    int32_t value = AGLFNGlyphNames ? AGLFNGlyphNames->GetUnicodeValueBasic(line) : -1;
    if (value < 0 && DefaultGlyphNames) value = DefaultGlyphNames->GetUnicodeValueBasic(line);
    if (IsUnicodeScalarValue(value))
      addCodepoint(value);
    else
      addName(line);
  }
  // Kept for the whole session: no room left over from growing.
  Members.shrink_to_fit();
}

int32_t TGlyphSet::CodepointCount(const TGlyphSetSection* aSection) const {
  size_t from = 0, to = Members.size();
  // Negative values are raised to 0 before the cast, which would make them huge, and both ends are
  // cut to the list: with 10 members, start 8 and count 5 give the range 8 to 10.
  if (aSection) {
    from = std::min(static_cast<size_t>(std::max(aSection->StartIndex, 0)), Members.size());
    to = std::min(from + static_cast<size_t>(std::max(aSection->Count, 0)), Members.size());
  }
  int32_t count = 0;
  for (size_t i = from; i < to; ++i)
    if (Members[i].Kind == TGlyphSetMemberKind::gmkCodepoint) ++count;
  return count;
}

void TGlyphSets::LoadFromFoldersOnFirstUse(const QStringList& aFolders) {
  std::lock_guard<std::mutex> lock(fPendingLock);
  fPendingFolders += aFolders;
  fPending.store(true, std::memory_order_release);
}

void TGlyphSets::LoadPendingFolders() const {
  std::lock_guard<std::mutex> lock(fPendingLock);
  // Tested again under the lock: a thread that waited while another read the folders finds the
  // flag lowered and leaves.
  if (!fPending.load(std::memory_order_relaxed)) return;
  const QStringList folders = std::move(fPendingFolders);
  fPendingFolders.clear();
  auto* self = const_cast<TGlyphSets*>(this);
  for (const QString& folder : folders) {
    try {
      // LoadFromFolder would not do here: it goes through LoadPending and would lock the mutex
      // this thread already holds.
      self->ReadFolder(folder);
    } catch (const std::exception&) {
      // A folder that cannot be listed adds no sets.
    }
  }
  // Lowered only once the list is filled. The release store pairs with the acquire load in
  // LoadPending, so a thread that skips the lock sees the finished list.
  fPending.store(false, std::memory_order_release);
}

void TGlyphSets::Clear() {
  std::lock_guard<std::mutex> lock(fPendingLock);
  // Folders still queued are forgotten too, so the next access does not bring their sets in.
  fPendingFolders.clear();
  fPending.store(false, std::memory_order_relaxed);
  fItems.clear();
}

void TGlyphSets::LoadFromFolder(const QString& aFolder) {
  // Queued folders go first, so the sets of this folder replace theirs and not the other way
  // round.
  LoadPending();
  ReadFolder(aFolder);
}

void TGlyphSets::ReadFolder(const QString& aFolder) {
  const QDir dir(aFolder);
  // The empty path needs its own test because QDir takes it as the working directory.
  if (aFolder.isEmpty() || !dir.exists()) return;
  // The suffix is compared here rather than by a name filter, which would
  // compile a wildcard expression (and load its library) for one comparison.
  QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const QString& aName) {
                               return !aName.endsWith(QLatin1String(".glyphset"), Qt::CaseInsensitive);
                             }),
              names.end());
  // Settles which file wins where the file system tells case apart: "A.glyphset" sorts before
  // "a.glyphset", so the second replaces the first.
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    auto set = std::make_unique<TGlyphSet>();
    try {
      set->LoadFromFile(dir.filePath(name));
    } catch (const std::exception&) {
      continue;
    }
    // Comes before the replacement below, so a file without members leaves an earlier set of its
    // name in place.
    if (set->Members.empty()) continue;
    fItems.erase(std::remove_if(fItems.begin(), fItems.end(),
                                [&](const std::unique_ptr<TGlyphSet>& s) {
                                  return s->FileName.compare(set->FileName, Qt::CaseInsensitive) == 0;
                                }),
                 fItems.end());
    fItems.push_back(std::move(set));
  }
  // A set without an order line has the largest int as Order and so comes after the numbered ones
  // of its folder. Only pointers move, so references to the sets stay valid.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    const int folder = a->Folder.compare(b->Folder, Qt::CaseInsensitive);
    if (folder != 0) return folder < 0;
    if (a->Order != b->Order) return a->Order < b->Order;
    return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
  });
}

}  // namespace qm
