/*
 * Forwards the calls of the service object to the free clipboard functions of the same names, so
 * retries, open counting and errors behave just as they do there. It adds no state of its own
 * here.
 */
#include "foundation/gui/utils.clipboardservice.h"

#include "foundation/gui/utils.clipboard.h"

namespace qm {

// The qm:: prefix is essential in these methods: an unqualified name would find the member itself
// and recurse without end.
void TClipboardUIService::OpenClipboardWithRetry() { qm::OpenClipboardWithRetry(); }
void TClipboardUIService::CloseClipboardQuietly() { qm::CloseClipboardQuietly(); }
void TClipboardUIService::PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  qm::PutStreamOnClipboard(aStream, aFormatName);
}
void TClipboardUIService::GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  qm::GetStreamFromClipboard(aStream, aFormatName);
}
void TClipboardUIService::CopyTextToClipboard(const QString& aText) { qm::CopyTextToClipboard(aText); }
bool TClipboardUIService::ClipboardHasFormat(const QString& aFormatName) { return qm::ClipboardHasFormat(aFormatName); }
bool TClipboardUIService::ClipboardHasBitmap() { return qm::ClipboardHasBitmap(); }
bool TClipboardUIService::ClipboardHasSVG() { return qm::ClipboardHasSVG(); }
bool TClipboardUIService::ClipboardHasPDF() { return qm::ClipboardHasPDF(); }
bool TClipboardUIService::ClipboardHasEPS() { return qm::ClipboardHasEPS(); }

}  // namespace qm
