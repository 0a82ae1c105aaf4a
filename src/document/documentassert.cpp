/*
 * Passes a failed condition's message to one process-wide handler, held in an atomic so that a
 * swap may race with reports.
 */
#include "document/documentassert.h"

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qm {

namespace {

void DefaultHandler(const char* aMessage) {
  std::fprintf(stderr, "Quillmark document: %s\n", aMessage);
#ifndef NDEBUG
  std::abort();
#endif
}

std::atomic<TDocumentAssertHandler> Handler{&DefaultHandler};

}  // namespace

bool DocumentAssert(bool aCondition, const char* aMessage) {
  if (!aCondition) Handler.load()(aMessage);
  return aCondition;
}

TDocumentAssertHandler SetDocumentAssertHandler(TDocumentAssertHandler aHandler) {
  // Null is replaced before the exchange, so DocumentAssert can call what it loads without a
  // check.
  return Handler.exchange(aHandler ? aHandler : &DefaultHandler);
}

}  // namespace qm
