// Runs in the page's own world before its scripts: a box's text reaches the
// program whole, as the engine hands it on only up to its first NUL, which
// is shown as a mark instead.
(function () {
  function whole(v) { return v === undefined ? v : String(v).replace(/\0/g, '\u2400'); }
  ['alert', 'confirm', 'prompt'].forEach(function (name) {
    var shown = window[name];
    if (typeof shown !== 'function') return;
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments, 0, 2).map(whole);
      return shown.apply(this, args);
    };
  });
})();
