#pragma once
// Broken rules of the document's protocol (a state changed outside an update
// bracket, a character removed outside one, a fast name search still open
// while glyphs are freed) are programming errors: a debug build stops at
// them, a release build writes a warning and goes on. Tests install their own
// handler to see them in any build.
namespace qm {

using TDocumentAssertHandler = void (*)(const char* aMessage);

// Reports aMessage when aCondition is false; answers aCondition.
bool DocumentAssert(bool aCondition, const char* aMessage);

// Installs a handler (null restores the default); answers the previous one.
TDocumentAssertHandler SetDocumentAssertHandler(TDocumentAssertHandler aHandler);

}  // namespace qm
