#pragma once
// Glyph sets: named lists of characters and glyph names ("*.glyphset" text
// files) that a font may be compared with or completed from. The program
// installs a folder of them; sets in the settings folder's "GlyphSets"
// replace installed sets of the same file name.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

enum class TGlyphSetMemberKind : uint8_t { gmkCodepoint, gmkGlyphName };

struct TGlyphSetMember {
  TGlyphSetMemberKind Kind = TGlyphSetMemberKind::gmkCodepoint;
  int32_t Codepoint = -1;  // -1 for glyph-name members
  QString GlyphName;       // empty for code-point members
};

class TGlyphSetSection {
 public:
  TGlyphSetSection(const QString& aName, int32_t aStartIndex) : Name(aName), StartIndex(aStartIndex) {}
  QString Name;
  int32_t StartIndex = 0;
  int32_t Count = 0;  // members StartIndex .. StartIndex + Count - 1
};

class TGlyphSet {
 public:
  // Reads the file as UTF-8; without a "name" line the name is the file's base name.
  void LoadFromFile(const QString& aFileName);
  void LoadFromStrings(const QStringList& aLines);
  // The code-point members of the section, or of the whole set.
  int32_t CodepointCount(const TGlyphSetSection* aSection = nullptr) const;

  QString FileName;  // with extension, without folder
  QString Name;
  QString Folder;  // the group shown in the overview
  int32_t Order = 2147483647;
  std::vector<TGlyphSetMember> Members;
  std::vector<std::unique_ptr<TGlyphSetSection>> Sections;

 private:
  bool fNameGiven = false;
};

class TGlyphSets {
 public:
  // Reads every "*.glyphset" (any case) directly in the folder; a set
  // replaces one already listed with the same file name. Nothing when the
  // folder is missing.
  void LoadFromFolder(const QString& aFolder);
  // The same for each folder in turn, done when the sets are first asked for:
  // only the font window shows them, and by then the glyph lists that turn a
  // line's glyph name into its character are loaded. Two threads asking
  // first at once read the folders once.
  void LoadFromFoldersOnFirstUse(const QStringList& aFolders);
  int Count() const {
    LoadPending();
    return static_cast<int>(fItems.size());
  }
  const TGlyphSet& Items(int aIndex) const {
    LoadPending();
    return *fItems.at(static_cast<size_t>(aIndex));
  }
  void Clear();

 private:
  void LoadPending() const {
    if (fPending.load(std::memory_order_acquire)) LoadPendingFolders();
  }
  // Under the lock; the list itself is filled, so the object is never const.
  void LoadPendingFolders() const;
  void ReadFolder(const QString& aFolder);

  std::vector<std::unique_ptr<TGlyphSet>> fItems;
  mutable std::mutex fPendingLock;
  mutable std::atomic<bool> fPending{false};
  mutable QStringList fPendingFolders;
};

extern TGlyphSets* GlyphSets;

// "0x", "U+" (any case) or "$" and one to six hexadecimal digits in 0..10FFFF.
bool TryParseCodepointText(const QString& aText, int32_t& aCodepoint);

}  // namespace qm
