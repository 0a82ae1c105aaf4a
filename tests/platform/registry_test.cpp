/*
 * Checks that string values survive a write, a read and a delete in the file-backed registry, and
 * that comma-separated placement values can be taken apart one number at a time. The first test
 * starts by removing the registry file, since what it expects depends on nothing being stored yet.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/registry.h"

using namespace qm;

TEST(Registry, WriteReadAndMissingKeysAreNotCreated) {
  QFile::remove(RegistryFileName());
  QString text = "untouched";
  EXPECT_FALSE(ReadRegistryString("Software\\Brightvale\\Test", "Position", text));
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(QFile::exists(RegistryFileName()));  // a read creates nothing

  ASSERT_TRUE(WriteRegistryString("Software\\Brightvale\\Test\\Main Window", "Position", "1,0,10,20,300,200"));
  EXPECT_TRUE(ReadRegistryString("Software\\Brightvale\\Test\\Main Window", "Position", text));
  EXPECT_EQ(text, "1,0,10,20,300,200");
  // Only the subkey was written, yet its parent counts as existing too.
  EXPECT_TRUE(RegistryKeyExists("Software\\Brightvale\\Test"));
  EXPECT_FALSE(ReadRegistryString("Software\\Brightvale\\Test\\Main Window", "Other", text));
  EXPECT_TRUE(DeleteRegistryValue("Software\\Brightvale\\Test\\Main Window", "Position"));
  EXPECT_FALSE(ReadRegistryString("Software\\Brightvale\\Test\\Main Window", "Position", text));
}

// Each call takes the first piece and its comma off the text, so repeated calls walk along the
// value.
TEST(Registry, ExtractIntegerTokenWalksAPlacementValue) {
  QString text = "1,0,-5,x,7";
  int32_t v = 99;
  EXPECT_TRUE(ExtractIntegerToken(text, v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(ExtractIntegerToken(text, v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ExtractIntegerToken(text, v));
  EXPECT_EQ(v, -5);
  EXPECT_FALSE(ExtractIntegerToken(text, v));  // "x" is no integer: value unchanged
  EXPECT_EQ(v, -5);
  // The unreadable piece was consumed all the same, so the walk can go on.
  EXPECT_EQ(text, "7");
  EXPECT_TRUE(ExtractIntegerToken(text, v));
  EXPECT_EQ(v, 7);
  // A loop must therefore count its calls; the result never turns false at the end.
  EXPECT_TRUE(ExtractIntegerToken(text, v));  // no comma: the last number is read again
  EXPECT_EQ(text, "7");

  QString leading = ",5";
  EXPECT_FALSE(ExtractIntegerToken(leading, v));
  EXPECT_EQ(leading, ",5");
  QString empty;
  EXPECT_FALSE(ExtractIntegerToken(empty, v));
}
