// The body of a function of `from` and `to`: sends the frames of the page
// (and of its frames, where the page may reach them) that show or load
// `from` to `to`; true when there was one.
var found = false;
var visit = function (w) {
  var d;
  try { d = w.document; } catch (e) { return; }
  if (!d) return;
  d.querySelectorAll('iframe, frame').forEach(function (f) {
    if (f.src === from) { f.src = to; found = true; }
    else if (f.contentWindow) visit(f.contentWindow);
  });
};
visit(window);
return found;
