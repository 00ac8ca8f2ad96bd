/*
 * Supplies the licence agreement shown on the first wizard page as one fixed German text, built
 * anew on each call. Numbered sections are separated by empty lines written as CRLF pairs, which a
 * multi-line text box shows as line breaks.
 */
#include "installer/wizard/Licence.h"

namespace pkstub::wizard {

// Non-ASCII letters are written as UTF-8 byte escapes. A literal is split right after an escape
// whenever the next letter is a hex digit, since a \x escape would otherwise swallow it; before
// "bertragbare", for example, the b would become part of the escape. Adjacent literals still form
// one string. frm01 replaces names in this text before showing it, so the spelling of a name here
// must match the strings it searches for.
std::string LicenceText() {
  return "Endbenutzer-Lizenzvertrag\r\n\r\n"
         "Bitte lesen Sie diesen Vertrag sorgf\xC3\xA4ltig, bevor Sie die Software installieren. Mit der Installation "
         "erkl\xC3\xA4ren Sie sich mit den folgenden Bedingungen der KEVOR GmbH einverstanden.\r\n\r\n"
         "1. Gegenstand\r\n"
         "Gegenstand dieses Vertrages ist das Programm 3D-Zimmerix mit seinen Komponenten, Bildern und "
         "Beschreibungen (die Software). KEVOR r\xC3\xA4umt Ihnen das nicht ausschlie\xC3\x9F" "liche, nicht "
         "\xC3\xBC" "bertragbare Recht ein, die Software auf einem Computer zu nutzen.\r\n\r\n"
         "2. Kopien\r\n"
         "Sie d\xC3\xBC" "rfen eine Sicherungskopie der Software anfertigen. Weitere Vervielf\xC3\xA4ltigungen, die "
         "Vermietung und die Weitergabe an Dritte bed\xC3\xBC" "rfen der schriftlichen Zustimmung der KEVOR GMBH.\r\n\r\n"
         "3. \xC3\x84nderungen\r\n"
         "Die Software darf nicht ver\xC3\xA4ndert, zur\xC3\xBC" "ckentwickelt oder in Teilen in andere Programme "
         "\xC3\xBC" "bernommen werden, soweit das Gesetz dies nicht ausdr\xC3\xBC" "cklich erlaubt.\r\n\r\n"
         "4. Gew\xC3\xA4hrleistung\r\n"
         "Die Software wird mit der Sorgfalt erstellt, die nach dem Stand der Technik m\xC3\xB6glich ist. Eine "
         "Software, die in allen Anwendungen und Kombinationen fehlerfrei arbeitet, kann nicht zugesagt werden. "
         "Die Gew\xC3\xA4hrleistung richtet sich nach den gesetzlichen Vorschriften.\r\n\r\n"
         "5. Haftung\r\n"
         "KEVOR haftet f\xC3\xBCr Vorsatz und grobe Fahrl\xC3\xA4ssigkeit. F\xC3\xBCr leichte Fahrl\xC3\xA4ssigkeit "
         "haftet KEVOR nur bei der Verletzung wesentlicher Vertragspflichten und der H\xC3\xB6he nach begrenzt auf "
         "den vorhersehbaren Schaden. F\xC3\xBCr den Verlust von Daten haftet KEVOR nur, soweit dieser bei "
         "regelm\xC3\xA4\xC3\x9F" "iger Datensicherung nicht vermeidbar gewesen w\xC3\xA4re.\r\n\r\n"
         "6. Inhalte aus dem Internet\r\n"
         "Projekte, Kataloginhalte und Nachrichten, die das Programm aus dem Internet l\xC3\xA4" "dt, stammen von "
         "ihren jeweiligen Anbietern. F\xC3\xBCr deren Richtigkeit und Verf\xC3\xBC" "gbarkeit \xC3\xBC" "bernimmt "
         "KEVOR keine Gew\xC3\xA4hr.\r\n\r\n"
         "7. Schlussbestimmungen\r\n"
         "Es gilt deutsches Recht. Sollte eine Bestimmung dieses Vertrages unwirksam sein, bleibt die Wirksamkeit "
         "der \xC3\xBC" "brigen Bestimmungen unber\xC3\xBC" "hrt.\r\n";
}

}  // namespace pkstub::wizard
