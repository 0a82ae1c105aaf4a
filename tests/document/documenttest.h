#pragma once
// Shared pieces of the document tests: the reference data loaded once per
// suite, a listener that writes down every event it hears, and a catcher of
// the document's protocol assertions.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "document/documentassert.h"
#include "document/fontcontainer.h"
#include "outline/outlineelements.h"
#include "support/fontdatasuite.h"

namespace qmtest {

// A suite whose tests need the Unicode data and the glyph-name lists.
using WithReferenceData = FontDataSuite;

// A document with one master whose glyphs the test adds by name and code
// points; the test body runs inside an update bracket closed without events.
class WithOpenDocument : public WithReferenceData {
 protected:
  void SetUp() override;
  void TearDown() override;
  qm::TGlyphContainer* Add(const QString& aName, std::initializer_list<int64_t> aCodepoints = {});
  qm::TFontContainer doc;
};

// One line per event: "Begin", "End", "Font settings indexes", "Deleted g7 g3", ...
class RecordingListener : public qm::IFontContainerEventListener {
 public:
  explicit RecordingListener(QString aName = QString()) : fName(std::move(aName)) {}

  void BeginDispatch(qm::TFontContainerEventManager*) override { Note(QStringLiteral("Begin")); }
  void EndDispatch(qm::TFontContainerEventManager*) override { Note(QStringLiteral("End")); }
  void FontChanged(qm::TFontContainerEventManager*, qm::TFontChangeStates aStates) override;
  void GlyphsInserted(qm::TFontContainerEventManager*, qm::TGlyphListEx& aGlyphs) override {
    NoteGlyphs(QStringLiteral("Inserted"), aGlyphs);
  }
  void GlyphsChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx& aGlyphs) override {
    NoteGlyphs(QStringLiteral("Changed"), aGlyphs);
  }
  void GlyphsDeleted(qm::TFontContainerEventManager*, qm::TGlyphListEx& aGlyphs) override;
  void GlyphPropertiesChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx& aGlyphs) override {
    NoteGlyphs(QStringLiteral("Properties"), aGlyphs);
  }
  void GlyphOutlineSelectionChanged(qm::TFontContainerEventManager*, qm::TGlyphListEx& aGlyphs) override {
    NoteGlyphs(QStringLiteral("Selection"), aGlyphs);
  }
  void GlyphSyncSelection(qm::TFontContainerEventManager*) override { Note(QStringLiteral("Sync")); }

  // Shared by several listeners, so their order shows.
  QStringList* fLog = &fOwnLog;
  QStringList fOwnLog;
  // What GlyphsDeleted saw of the document: its glyphs' "name:index" in order.
  QStringList fDocumentDuringDelete;
  qm::TFontContainer* fDocument = nullptr;

 private:
  void Note(const QString& aText) { fLog->append(fName.isEmpty() ? aText : fName + QLatin1Char(':') + aText); }
  void NoteGlyphs(const QString& aEvent, qm::TGlyphListEx& aGlyphs);
  QString fName;
};

// Collects the protocol assertions while it lives.
class AssertCatcher {
 public:
  AssertCatcher();
  ~AssertCatcher();
  AssertCatcher(const AssertCatcher&) = delete;
  AssertCatcher& operator=(const AssertCatcher&) = delete;
  const QStringList& Messages() const;

 private:
  qm::TDocumentAssertHandler fPrevious;
};

// The names of the document's glyphs in list order, joined with blanks.
QString GlyphNames(const qm::TFontContainer& aDocument);

// Adds the closed square x0..x1 by y0..y1, drawn from (x0, y0) up, of on-curve points.
qm::TOutlinePath* AddSquare(qm::TOutlineElements& aElements, double x0, double y0, double x1, double y1);

// The little-endian 32-bit word at aAt, and the same written there.
uint32_t LE32(const QByteArray& aBytes, qsizetype aAt);
void PutLE32(QByteArray& aBytes, qsizetype aAt, uint32_t aValue);

}  // namespace qmtest
