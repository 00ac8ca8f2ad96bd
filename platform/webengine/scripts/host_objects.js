// Gives the objects (by their index in the page's order, filled in below)
// that hold a control the box their width and height ask for, with their
// fallback content kept from view below the control.
(function (hosted) {
  var all = document.querySelectorAll('object');
  var size = function (v) { return /^\s*\d+\s*$/.test(v) ? v.trim() + 'px' : v; };
  hosted.forEach(function (i) {
    var o = all[i];
    if (!o) return;
    o.style.setProperty('display', 'inline-block', 'important');
    o.style.setProperty('overflow', 'hidden', 'important');
    o.style.setProperty('visibility', 'hidden', 'important');
    o.style.setProperty('vertical-align', 'bottom');
    if (o.getAttribute('width')) o.style.setProperty('width', size(o.getAttribute('width')), 'important');
    if (o.getAttribute('height')) o.style.setProperty('height', size(o.getAttribute('height')), 'important');
  });
  if (window.kvReport) window.kvReport();
})([%s]);
