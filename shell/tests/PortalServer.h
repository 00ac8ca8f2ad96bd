// A small portal of our own on a loopback web server: the start page, the
// search page and the category pages (each as the browser asks for them,
// with the client marker), project offers linking to a project file ending
// in ".emo", a picture, and the news list in the portal's form (ANSI text,
// CR LF lines, pairs of text and link).
#pragma once

#include <cstdlib>
#include <string>

#include "platform/webengine/testing/PageServer.h"

namespace zimtest {

class PortalServer : public webtest::PageServer {
 public:
  // project: the bytes served as the project file "/objekte/DEMOHAUS.emo".
  explicit PortalServer(const std::string& project = {}) {
    const std::string m = "&client=zimmerix";
    Serve("/index.php4?modul=200" + m, Page("Willkommen", "<p>Neue Angebote:</p>" + Offers()));
    Serve("/index.php4?modul=201&pre=true" + m, Page("Suche", "<p>Suchen Sie nach Objekten.</p>" + SearchForms()));
    // What the search forms send (any other query of the page).
    Serve("/index.php4", Page("Treffer", Offers()));
    Serve("/index.php4?modul=210" + m, Page("Alles", Offers()));
    const char* const kinds[][2] = {{"typ=0", "Einfamilienh\xC3\xA4user"}, {"typ=2", "Reihenh\xC3\xA4user"},
                                    {"typ=3", "Mehrfamilienh\xC3\xA4user"}, {"typ=4", "Wohnungen"},
                                    {"typ=1", "Doppelhaush\xC3\xA4lften"}, {"grund=1", "H\xC3\xA4user mit Grundst\xC3\xBC" "ck"},
                                    {"geo=1", "Karte"}};
    for (const auto& k : kinds)
      Serve(std::string("/index.php4?modul=201&") + k[0] + m, Page(k[1], Offers()));
    Serve("/index.php4?modul=290", News(), "text/plain; charset=windows-1252");
    Serve("/bilder/haus.bmp", HousePicture(), "image/bmp");
    if (!project.empty()) Serve("/objekte/DEMOHAUS.emo", project, "application/octet-stream");
    if (!project.empty()) Serve("/objekte/DEMOHAUS.ZUV", project, "application/octet-stream");
    Serve("/angebot.html", Page("Demohaus", OfferPage(base())));
  }

  static std::string News() {
    return "Neues Demohaus im Angebot\r\n" "http://127.0.0.1/news/1\r\n"
           "Gr\xF6\xDF" "ere Wohnungen in der Stadt\r\n\r\n"
           "Besichtigung am Wochenende\r\n" "http://127.0.0.1/news/3\r\n";
  }

 private:
  static std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><meta charset=utf-8><title>" + title + "</title><style>"
           "body{margin:0;font-family:Arial,sans-serif;font-size:13px;background:#ffffff}"
           ".kopf{background:#1f4e79;color:#ffffff;padding:8px 12px;font-size:20px;font-weight:bold}"
           ".nav a{margin-right:14px} .nav{padding:6px 12px;background:#dde8f3}"
           ".angebot{border:1px solid #7a9cc0;margin:10px 12px;padding:8px;background:#f4f8fc}"
           ".angebot img{float:left;margin-right:10px}"
           "</style></head><body><div class=kopf>ZQB-Immo &ndash; " + title + "</div>"
           "<div class=nav><a href='index.php4?modul=200'>Start</a><a href='index.php4?modul=210'>Alles</a>"
           "<a href='index.php4?modul=201&amp;typ=0'>Einfamilienh&auml;user</a>"
           "<a href='index.php4?modul=201&amp;typ=4'>Wohnungen</a></div>" + body + "</body></html>";
  }
  // The search as a form sent with GET, and an enquiry sent with POST.
  static std::string SearchForms() {
    const std::string fields =
        "<p><label>Ort <input name=ort size=24></label> "
        "<label>Zimmer <select name=raum><option value=0>Alle</option><option value=1>Wohnzimmer</option>"
        "<option value=2>K&uuml;che</option><option value=3>Schlafzimmer</option><option value=4>Bad</option>"
        "</select></label> <label><input type=checkbox name=garten value=1> mit Garten</label></p>";
    return "<form class=angebot action='index.php4' method=get><input type=hidden name=modul value=201>" + fields +
           "<p><button type=submit name=suche value=1>Suchen</button></p></form>"
           "<form class=angebot action='index.php4?modul=202' method=post>" + fields +
           "<p><label>Nachricht <textarea name=text rows=2 cols=30></textarea></label></p>"
           "<p><button type=submit name=anfrage value=1>Anfrage senden</button></p></form>";
  }
  static std::string Offers() {
    return "<div class=angebot id=demo><img src='/bilder/haus.bmp' width=64 height=48>"
           "<b>Demohaus, 5 Zimmer</b> <a href='/angebot.html'>Zum Angebot</a><br>Einfamilienhaus mit Garten.<br>"
           "<a href='/objekte/DEMOHAUS.emo'>In 3D ansehen</a><div style='clear:both'></div></div>"
           "<div class=angebot><b>Stadtwohnung, 3 Zimmer</b><br>Noch kein 3D-Modell.</div>";
  }
  // The offer's own page with the installer control: it opens the offer's
  // project in the main program, or offers the installer.
  static std::string OfferPage(const std::string& base) {
    return "<div class=angebot><b>Demohaus, 5 Zimmer</b><br>Einfamilienhaus mit Garten, 142 m&sup2;.</div>"
           "<div style='margin:10px 12px'><object classid='clsid:D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31' "
           "width=413 height=216>Das Installationsprogramm kann hier nicht angezeigt werden.</object></div>"
           "<input type=hidden name=ZMRProject value='objekte/DEMOHAUS.ZUV'>"
           "<input type=hidden name=ZMRDownload value='" + base + "/setup/zimsetup.exe'>"
           "<input type=hidden name=ZMRFSize value='5000000'>";
  }
  // A 64 x 48 picture of a house: wall, roof and door.
  static std::string HousePicture() {
    return webtest::Bmp(64, 48, [](int x, int y) -> uint32_t {
      if (y >= 32 && x >= 28 && x < 36) return 0x7A4A21;                           // door
      if (y >= 20 && x >= 10 && x < 54) return 0xF2E6C9;                           // wall
      if (y < 20 && y >= 4 && std::abs(x - 32) <= (y - 4) * 3 / 2 + 6) return 0xB03A2E;  // roof
      return 0xBFE3FF;                                                              // sky
    });
  }
};

}  // namespace zimtest
