/*
 * Runs the listing-page parser the way the catalogue update does, through automation calls on an
 * object created by its program ID, and once directly for timing. Parse writes the page to a file
 * under the test's user base, where "C:\\" resolves to the "c" folder, then calls ParseFile by
 * dispatch id. Results are read back through the count properties and the 1-based indexed lists.
 * The tests cover which lines become folders or pictures, name decoding, the parent entry, list
 * bounds, and how parsing time grows with the page.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "controls/services/CLS_WebSite.h"
#include "platform/base/Growth.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/fs/Folders.h"

using automation::Variant;
using Id = kevor::CLS_WebSite::DispId;
namespace stdfs = std::filesystem;

namespace {

class WebSite : public ::testing::Test {
 protected:
  winfs::ScopedUserBase base;
  // Created through the class registry by program ID; the first test asserts it is not null before
  // using it.
  automation::ObjectRef site = automation::CreateObject("KEVOR_3DZMX.CLS_WebSite");

  // Writes a page and parses it through dispatch, as the catalogue update does.
  void Parse(const std::string& page, std::vector<Variant> extra = {}) {
    stdfs::create_directories(base.path() / "c");
    std::ofstream(base.path() / "c" / "index.htm", std::ios::binary) << page;
    // Extra arguments follow the file name; they carry the flag that chooses which pictures are
    // listed.
    std::vector<Variant> args{Variant("C:\\index.htm")};
    args.insert(args.end(), extra.begin(), extra.end());
    site->callId(Id::ParseFile, args);
  }
  int32_t Count(automation::DispId id) { return site->getId(id).toI4(); }
  // Indices run from 1 to the count. Index 0 and indices past the end give empty text, as
  // ParentEntriesAndListBounds shows.
  std::vector<std::string> List(automation::DispId list, automation::DispId count) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= Count(count); ++i) out.push_back(site->getId(list, {Variant(i)}).toString());
    return out;
  }
  std::vector<std::string> Directories() { return List(Id::Directories, Id::DirectoryCount); }
  std::vector<std::string> Pictures() { return List(Id::Pictures, Id::PictureCount); }
};

using Names = std::vector<std::string>;

// The "Parent Directory" line sets ParentDirectory. [DIR] lines, in either case, give folders with
// the trailing slash dropped and %-escapes and entities decoded. [IMG] lines give pictures
// according to the flag, and the [TXT] line gives nothing.
const char* kPage =
    "<html><body><pre>\r\n"
    "<img src=\"/icons/back.gif\" alt=\"[DIR]\"> <a href=\"/tom/\">Parent Directory</a>\r\n"
    "<img src=\"/icons/folder.gif\" alt=\"[DIR]\"> <a href=\"Betten/\">Betten/</a>   12-Dec-2026 10:00  -\r\n"
    "   <IMG SRC=\"/icons/folder.gif\" ALT=\"[dir]\"> <A HREF=\"St%FChle%20alt/\">St&uuml;hle alt/</A>   \r\n"
    "\r\n"
    "<img src=\"/icons/image2.gif\" alt=\"[IMG]\"> <a href=\"Sch%F6ne%20Bank.thn\">Sch&ouml;ne Bank.thn</a>\r\n"
    "<img src=\"/icons/image2.gif\" alt=\"[IMG]\"> <a href=\"Bank.bmp\">Bank.bmp</a>\r\n"
    "<img src=\"/icons/text.gif\" alt=\"[TXT]\"> <a href=\"liesmich.txt\">liesmich.txt</a>\r\n"
    "</pre></body></html>\r\n";

}  // namespace

TEST_F(WebSite, ListsFoldersPicturesAndParentOfAnIndexPage) {
  ASSERT_NE(site, nullptr);
  // With no flag only the .thn name is listed as a picture; Bank.bmp is left out.
  Parse(kPage);
  EXPECT_EQ(site->get("ParentDirectory").toString(), "tom");
  EXPECT_EQ(Directories(), (Names{"Betten", "Stühle alt"}));
  EXPECT_EQ(Pictures(), (Names{"Schöne Bank.thn"}));

  // With true the choice flips: Bank.bmp is listed and the .thn name is not, while the folders
  // stay the same.
  Parse(kPage, {Variant::boolean(true)});
  EXPECT_EQ(Pictures(), (Names{"Bank.bmp"}));
  EXPECT_EQ(Directories(), (Names{"Betten", "Stühle alt"}));

  Parse(kPage, {Variant(int16_t{1})});  // neither true nor false: no pictures at all
  EXPECT_EQ(Count(Id::PictureCount), 0);
  EXPECT_EQ(Count(Id::DirectoryCount), 2);

  // LF or CR line ends give the same result as CR LF.
  for (const char* end : {"\n", "\r"}) {
    std::string page = kPage;
    // Every CR LF pair is replaced by the single line end being tried.
    for (size_t p; (p = page.find("\r\n")) != std::string::npos;) page.replace(p, 2, end);
    Parse(page);
    EXPECT_EQ(Directories(), (Names{"Betten", "Stühle alt"}));
    EXPECT_EQ(Pictures(), (Names{"Schöne Bank.thn"}));
  }
}

TEST_F(WebSite, NamesAreTakenFromTheFirstLinkAndDecoded) {
  Parse(
      "[DIR] <a href=\"a/b/\">x</a> <a href=\"second/\">\n"
      "[DIR] <a href=\"http://host/tom/x/\">abs</a>\n"
      "[DIR] no link here\n"
      "[DIR] <a href=\"folder.THN\">\n"
      "<a href=x.THN> unquoted: the character after = is passed over\n"
      "[IMG] <a href=\"\">empty.thn</a>\n"
      "[IMG] <a href=\"cut.thn\n"
      "[IMG] .thn <a href=\n");
  // Only a line's first link counts. Slashes become backslashes and the trailing slash is dropped,
  // and an absolute address loses its scheme. A [DIR] tag outranks a .THN ending.
  EXPECT_EQ(Directories(), (Names{"a\\b", "host\\tom\\x", "folder.THN"}));
  // The untagged line still gives a picture through its .THN ending, losing the skipped "x". An
  // empty href gives "", an unclosed quote still yields "cut.thn", and an href with no value gives
  // "".
  EXPECT_EQ(Pictures(), (Names{".THN", "", "cut.thn", ""}));
}

// Raw names are read in the charset the page names; a page that names none
// is UTF-8 when its bytes are valid UTF-8 beyond ASCII, else ANSI. Bytes that
// are not UTF-8 in a UTF-8 page stay visible as U+FFFD.
TEST_F(WebSite, NamesAreDecodedAsThePageSays) {
  struct Case {
    std::string head, name, expected;
  };
  // In the fourth case the page declares ISO-8859-1, so the two UTF-8 bytes of ü are read as two
  // separate characters.
  for (const Case& c : {Case{"", "Gr\xC3\xBCn", "Gr\u00fcn"}, Case{"", "Gr\xFCn", "Gr\u00fcn"},
                        Case{"<meta charset=\"utf-8\">", "Gr\xC3\xBCn", "Gr\u00fcn"},
                        Case{"<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
                             "Gr\xC3\xBCn", "Gr\u00c3\u00bcn"},
                        Case{"<meta charset='UTF-8'>", "Gr\xFCn", "Gr\uFFFDn"}}) {
    SCOPED_TRACE(c.head + c.name);
    Parse(c.head + "\n[DIR] <a href=\"" + c.name + "/\">" + c.name + "</a>\n");
    EXPECT_EQ(Directories(), (Names{c.expected}));
  }
}

TEST_F(WebSite, ParentEntriesAndListBounds) {
  site->put("ParentDirectory", Variant("kept"));
  site->put("URL", Variant("http://h/tom/"));
  // A page with no entries leaves ParentDirectory and URL as they were set.
  Parse("no entries at all\n");
  EXPECT_EQ(Count(Id::DirectoryCount), 0);
  EXPECT_EQ(Count(Id::PictureCount), 0);
  // Out-of-range and negative indices on an empty list give empty text rather than an error.
  for (int32_t i : {0, 1, 2, -1})
    EXPECT_EQ(site->getId(Id::Pictures, {Variant(i)}).toString(), "") << i;
  EXPECT_EQ(site->get("ParentDirectory").toString(), "kept");  // no parent entry on this page
  EXPECT_EQ(site->get("URL").toString(), "http://h/tom/");

  // The match on "Parent Directory" ignores case. Parent entries are not counted as folders.
  Parse("[DIR] <a href=\"/one/\">Parent Directory</a>\n[DIR] <a href=\"/two/\">PARENT DIRECTORY</a>\n");
  EXPECT_EQ(site->get("ParentDirectory").toString(), "two");  // the last one wins
  EXPECT_EQ(Count(Id::DirectoryCount), 0);

  Parse("[IMG] <a href=\"a.thn\">\n[IMG] <a href=\"b.thn\">\n");
  // Writing PictureCount does not grow the list, so index 3 stays empty.
  site->putId(Id::PictureCount, Variant(int32_t{5}));  // stores the number only
  EXPECT_EQ(Count(Id::PictureCount), 5);
  EXPECT_EQ(site->getId(Id::Pictures, {Variant(int32_t{3})}).toString(), "");
  // Writing an index inside the parsed list replaces that name; a write past it is dropped.
  site->putId(Id::Pictures, Variant("renamed.thn"), {Variant(int32_t{2})});
  site->putId(Id::Pictures, Variant("ignored"), {Variant(int32_t{3})});
  EXPECT_EQ(site->getId(Id::Pictures, {Variant(int32_t{2})}).toString(), "renamed.thn");
  EXPECT_EQ(site->getId(Id::Pictures, {Variant(int32_t{3})}).toString(), "");

  // Clear empties the lists and their counts but keeps ParentDirectory.
  site->call("Clear");
  EXPECT_EQ(Count(Id::PictureCount), 0);
  EXPECT_EQ(site->getId(Id::Pictures, {Variant(int32_t{1})}).toString(), "");
  EXPECT_EQ(site->get("ParentDirectory").toString(), "two");

  // A file that does not exist raises nothing and leaves the lists empty.
  site->call("ParseFile", {Variant("C:\\does\\not\\exist.htm")});
  EXPECT_EQ(Count(Id::DirectoryCount), 0);
}

// The cost of parsing grows with the page, not with its square: a listing
// of many folders and thumbnails (UTF-8 names), and a page of one line.
TEST(WebSiteGrowth, ParsingGrowsLinearlyWithThePage) {
  struct Case {
    const char* name;
    const char* entry;  // %d becomes the entry's number
    size_t n;           // entries: some tens of milliseconds of work
  } cases[] = {
      {"lines", "<img alt=\"[DIR]\"> <a href=\"Ordner-%d-\xC3\xA4/\">Ordner-%d/</a> 12-Dec-2026 10:00 -\r\n"
                "<img alt=\"[IMG]\"> <a href=\"Bild%%20%d.THN\">Bild %d.THN</a> 12-Dec-2026 10:00 2k\r\n",
       200},
      {"one line", "[DIR] <a href=\"Ordner-%d/\">Ordner-%d/</a> ", 4000},
  };
  for (const Case& c : cases) {
    // prepare builds the page of n entries outside the timed work and returns the closure that
    // parses it. The shared_ptr keeps the page alive inside that closure.
    const auto prepare = [&](size_t n) {
      auto page = std::make_shared<std::string>();
      char line[256];
      for (size_t i = 0; i < n; ++i) {
        const int d = static_cast<int>(i);
        // Four copies of the number are passed, and an entry uses as many as it has %d. The "%%20"
        // in the template becomes a literal "%20".
        std::snprintf(line, sizeof line, c.entry, d, d, d, d);
        *page += line;
      }
      return [page] {
        kevor::CLS_WebSite site;
        site.ParseContent(*page);
        EXPECT_GT(site.DirectoryCount, 0);
      };
    };
    EXPECT_LT(kvbase::GrowthRatio(c.n, prepare), kvbase::kMaxGrowth) << c.name;
  }
}
