/*
 * Checks net::SchemeOf and net::UrlScheme against one table of texts. Schemes come back
 * lower-cased. One-letter drives, names that start with a digit or hold a space, and paths yield
 * none. In these cases UrlScheme reports a scheme only where "//" follows the colon.
 */
#include <gtest/gtest.h>

#include "platform/net/Scheme.h"

namespace {

TEST(Scheme, AddressesAreToldFromLocalNames) {
  struct Case {
    const char* text;
    const char* scheme;     // SchemeOf
    const char* urlScheme;  // UrlScheme
  } cases[] = {
      {"http://h/a b", "http", "http"},
      {"FTP://h/x", "ftp", "ftp"},
      {"svn+SSH://h", "svn+ssh", "svn+ssh"},
      {"zuv:plan.emo", "zuv", ""},
      {"mailto:a@b", "mailto", ""},
      {"C://x", "", ""},  // a drive
      {"C:\\x", "", ""},
      {"c:/a", "", ""},
      {"\\x:y", "", ""},
      {"a+b.c-d:e", "a+b.c-d", ""},
      {"ab", "", ""},
      {"1x://h", "", ""},
      {"/tmp/a://b", "", ""},
      {"a b://h", "", ""},
      {"host:8080/file", "host", ""},
      {"http:", "http", ""},
      {"", "", ""},
  };
  // Each text is streamed into both failure messages, so a failing row names its input.
  for (const Case& c : cases) {
    EXPECT_EQ(net::SchemeOf(c.text), c.scheme) << c.text;
    EXPECT_EQ(net::UrlScheme(c.text), c.urlScheme) << c.text;
  }
}

}  // namespace
