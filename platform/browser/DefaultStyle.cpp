// The style every page starts from: the usual rendering of HTML elements.
#include "platform/browser/PageView.h"

namespace browser {

// The sub and sup offsets are in the element's own size, which is 0.833 of the surrounding text.
// So 0.24em shifts by about 0.2 of the surrounding size, and −0.4em by about 0.333. "pre code" and
// the rules next to it reset the size to 1em, so code inside pre stays at 13 px instead of
// shrinking twice to about 10.6 px. "ul ul ul" has the higher specificity, so a third nesting
// level gets square bullets over the circle of "ul ul".
const char* const kDefaultStyle = R"css(
html { display: block; }
head, script, style, title, meta, link, base, noscript, template, frameset, frame, iframe, embed, applet { display: none; }
object { display: inline-block; }
object * { display: none; }
body { display: block; margin: 8px; }
address, blockquote, center, div, figure, figcaption, footer, form, header, hr, legend, listing, main, nav, p, pre, section, article, aside, dl, dd, dt, fieldset { display: block; }
p, blockquote, dl, figure, pre, listing { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.83em 0; }
h3 { font-size: 1.17em; margin: 1em 0; }
h4 { margin: 1.33em 0; }
h5 { font-size: 0.83em; margin: 1.67em 0; }
h6 { font-size: 0.67em; margin: 2.33em 0; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
/* The engine reads neither smaller/larger nor vertical-align sub/super on
   text: the sizes as factors, the shifts as offsets of a fifth and a third
   of the surrounding text's size. */
small { font-size: 0.833em; }
big { font-size: 1.2em; }
sub { font-size: 0.833em; position: relative; top: 0.24em; }
sup { font-size: 0.833em; position: relative; top: -0.4em; }
/* Monospaced text at 13 px where the rest is 16. */
pre, listing, xmp, tt, code, kbd, samp { font-family: monospace; font-size: 0.8125em; }
pre code, pre tt, pre kbd, pre samp { font-size: 1em; }
pre, listing, xmp { white-space: pre; }
nobr { white-space: nowrap; }
br { display: block; }
hr { border: 1px inset #808080; margin: 0.5em auto; color: #808080; }
a:link { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
ul, menu, dir { display: block; list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
ul ul, ol ul { list-style-type: circle; margin: 0; }
ol ol, ul ol, ul ul ul { margin: 0; }
ul ul ul { list-style-type: square; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, textarea, button { display: inline-block; border: 1px solid #808080; padding: 1px 4px; }
input[type=hidden] { display: none; }
)css";

}  // namespace browser
