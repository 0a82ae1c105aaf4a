/*
 * Turns what a document does into strings and words that a test can compare. The fixture wraps the
 * test body in an open update, the listener appends each event to the log fLog points to, and the
 * assertion handler fills one list shared by the whole process. The small helpers build square
 * outlines and read or patch little-endian words in saved blocks.
 */
#include "documenttest.h"

#include <memory>
#include <mutex>
#include <utility>

namespace qmtest {

using namespace qm;

void WithOpenDocument::SetUp() {
  doc.FontMasters().AddDefault();
  doc.BeginUpdate();
}

void WithOpenDocument::TearDown() { doc.EndUpdate(false); }

TGlyphContainer* WithOpenDocument::Add(const QString& aName, std::initializer_list<int64_t> aCodepoints) {
  TGlyphContainer* glyph = doc.AddGlyph();
  glyph->SetName(aName);
  for (int64_t cp : aCodepoints) doc.AddCharacter(cp, glyph->GlyphIndex());
  return glyph;
}

void RecordingListener::FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) {
  // Ord of the state is the index here, so the texts must stay in the order of TFontChangeState,
  // with an entry for each state that can be passed.
  static const char* const names[] = {"settings", "indexes", "encoding", "features",
                                      "options",  "validation", "masters", "axes"};
  QString text = QStringLiteral("Font");
  for (TFontChangeState s : aStates) text += QLatin1Char(' ') + QLatin1String(names[Ord(s)]);
  Note(text);
}

void RecordingListener::GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx& aGlyphs) {
  // Before the list is searched by identity (which reorders it).
  NoteGlyphs(QStringLiteral("Deleted"), aGlyphs);
  if (fDocument) {
    fDocumentDuringDelete.clear();
    for (TGlyphContainer* g : *fDocument)
      fDocumentDuringDelete.append(g->Name() + QLatin1Char(':') + QString::number(g->GlyphIndex()));
  }
  (void)aSender;
}

void RecordingListener::NoteGlyphs(const QString& aEvent, TGlyphListEx& aGlyphs) {
  QString text = aEvent;
  for (TGlyphContainer* g : aGlyphs) text += QLatin1Char(' ') + g->Name();
  Note(text);
}

namespace {

std::mutex AssertLock;
QStringList AssertMessages;

void CollectAssert(const char* aMessage) {
  std::lock_guard<std::mutex> lock(AssertLock);
  AssertMessages.append(QString::fromUtf8(aMessage));
}

}  // namespace

AssertCatcher::AssertCatcher() {
  // The list outlives the catcher, so it is emptied here; otherwise messages of an earlier test
  // would count against this one.
  AssertMessages.clear();
  fPrevious = SetDocumentAssertHandler(&CollectAssert);
}

AssertCatcher::~AssertCatcher() { SetDocumentAssertHandler(fPrevious); }

const QStringList& AssertCatcher::Messages() const { return AssertMessages; }

QString GlyphNames(const TFontContainer& aDocument) {
  QStringList names;
  for (TGlyphContainer* g : aDocument) names.append(g->Name());
  return names.join(QLatin1Char(' '));
}

TOutlinePath* AddSquare(TOutlineElements& aElements, double x0, double y0, double x1, double y1) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}) contour->AddNewPoint(x, y, true);
  return static_cast<TOutlinePath*>(aElements.AddPath(std::move(contour)));
}

uint32_t LE32(const QByteArray& aBytes, qsizetype aAt) {
  uint32_t v = 0;
  // Starts at the highest byte, so the bytes 64 00 00 00 give 0x64, which is 100.
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(aBytes[aAt + i]);
  return v;
}

void PutLE32(QByteArray& aBytes, qsizetype aAt, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aBytes[aAt + i] = char(uint8_t(aValue >> (8 * i)));
}

}  // namespace qmtest
