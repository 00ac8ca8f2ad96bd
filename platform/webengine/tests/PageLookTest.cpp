// What pages get where they leave it open: the charset of a page that names
// none, the faces of the generic families, glyph advances left unrounded.
#include "EngineFixture.h"

namespace enginetest {
namespace {

// A page naming no charset is read as Windows-1252; one naming UTF-8 stays
// UTF-8 past a stray byte.
TEST_F(EngineTest, PagesAreReadInTheirCharsetOrWindows1252) {
  const struct {
    const char* path;
    const char* type;
    std::string body;
    const char* title;
  } cases[] = {
      {"/plain", "text/html", "<title>\x80 K\xFC" "che \x84" "Elbe\x93</title>", "€ Küche „Elbe“"},
      {"/stray", "text/html; charset=utf-8", "<meta charset='utf-8'><title>K\xC3\xBC" "che Antr\xE4" "ge \xE2\x82\xAC</title>",
       "Küche Antr\uFFFDge €"},
  };
  for (const auto& c : cases) {
    server().Serve(c.path, "<html><head>" + c.body + "</head><body></body></html>", c.type);
    LoadAndWait(server().url(c.path));
    ASSERT_TRUE(PumpUntil([&] { return view->Title() == c.title; })) << c.path << ": " << view->Title();
  }
}

// The page measures one line in several faces and names what matched in
// its title.
constexpr const char* kMeasure = R"(<html><head><meta charset='utf-8'></head><body><script>
function width(family) {
  var s = document.createElement('span');
  if (family) s.style.fontFamily = family;
  s.style.fontSize = '14px';
  s.textContent = 'Prüfen Sie vor dem Kauf den Bebauungsplan';
  document.body.appendChild(s);
  var w = s.getBoundingClientRect().width;
  s.remove();
  return w;
}
var times = width('"Times New Roman"'), arial = width('Arial');
document.title = [width('sans-serif') == arial ? 'sans=Arial' : 'sans=other',
                  width('serif') == times ? 'serif=Times' : 'serif=other',
                  width('') == times ? 'default=Times' : 'default=other',
                  arial % 1 ? 'unrounded' : 'rounded'].join(' ');
</script></body></html>)";

TEST_F(EngineTest, GenericFacesAreTheUsualOnesAndAdvancesStayUnrounded) {
  server().Serve("/measure", kMeasure);
  LoadAndWait(server().url("/measure"));
  ASSERT_TRUE(PumpUntil([&] { return !view->Title().empty(); }));
  EXPECT_EQ(view->Title(), "sans=Arial serif=Times default=Times unrounded");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A video's poster shows where the video would, though no media plays.
TEST_F(EngineTest, AVideoShowsItsPoster) {
  server().Serve("/rot.svg",
                 "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                 "fill='#ff0000'/></svg>",
                 "image/svg+xml");
  server().Serve("/video", "<html><body style='margin:0;background:#ffffff'><video poster='/rot.svg' width='100' "
                           "height='100' src='/film.webm'></video></body></html>");
  LoadAndWait(server().url("/video"));
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(50, 50) == 0xff0000u; })) << std::hex << PixelAt(50, 50);
}

}  // namespace
}  // namespace enginetest
