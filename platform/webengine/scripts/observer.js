// Runs in the program's own script world in the main frame: reports the
// page's objects and the values the controls read, whenever layout or
// scrolling may have moved them. One line per item, tab-separated fields,
// texts URI-encoded: O classid x y w h; P name value (a param of the object
// before); V name value.
if (window === window.top) {
  var names = ['ZMRProject', 'ZMRDownload', 'ZMRFSize'];
  var e = encodeURIComponent;
  var last = '';
  var report = function () {
    var lines = [];
    document.querySelectorAll('object').forEach(function (o) {
      var r = o.getBoundingClientRect();
      lines.push(['O', e(o.getAttribute('classid') || ''), Math.round(r.left), Math.round(r.top),
                  Math.round(r.width), Math.round(r.height)].join('\t'));
      o.querySelectorAll('param').forEach(function (p) { lines.push(['P', e(p.name), e(p.value)].join('\t')); });
    });
    names.forEach(function (n) {
      var el = document.getElementsByName(n)[0] || document.getElementById(n);
      if (!el) return;
      var v = (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') ? el.value
              : (el.getAttribute('value') !== null ? el.getAttribute('value') : el.textContent);
      lines.push(['V', e(n), e(v)].join('\t'));
    });
    var text = lines.join(String.fromCharCode(10));
    if (text !== last) { last = text; kvObserver(text); }
  };
  window.kvReport = report;
  report();
  addEventListener('scroll', report, {passive: true});
  addEventListener('resize', report);
  if (window.ResizeObserver) new ResizeObserver(report).observe(document.documentElement);
}
