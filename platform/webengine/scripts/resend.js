// In every frame, in the program's own world: forms sent with POST, the
// links and GET forms of frames, and links and forms aimed at another frame
// by its name ask the host where they go before they go (a page's own
// handlers have run and not stopped them). A POST form is then sent again by
// the engine with its body and its target (the host sends it, see
// send_form.js, or answers the address for the form to be sent from here); a
// link or GET form navigates the frame it was aimed at, so that an address
// the host changed stays there.
(function () {
  var top = window === window.top;
  var held = 0;
  // "<method> <1 page, 0 frame> <held form's id or 0> <address>".
  var ask = function (method, inFrame, id, url, go) {
    try {
      window.webkit.messageHandlers.kvResend.postMessage(method + ' ' + (inFrame ? '0' : '1') + ' ' + id + ' ' + url)
        .then(function (to) { if (to) go(to); }, function () {});
    } catch (e) {}
  };
  // The window a target names: this one, another frame of the page (by its
  // name, searched from the top), or null for the page itself or a new one.
  var named = function (w, name) {
    var found = null;
    var visit = function (v) {
      for (var i = 0; i < v.frames.length && !found; ++i) {
        var f = v.frames[i];
        var n;
        try { n = f.name; } catch (e) { n = null; }
        if (n === name) found = f;
        else try { visit(f); } catch (e) {}
      }
    };
    visit(w);
    return found;
  };
  var targetOf = function (t) {
    if (!t || t === '_self') return window;
    if (t === '_parent') return window.parent;
    if (t === '_top' || t === '_blank') return null;
    return named(window.top, t);
  };
  window.addEventListener('submit', function (e) {
    var f = e.target;
    if (e.defaultPrevented || !(f instanceof HTMLFormElement)) return;
    if (f.kvPass) { f.kvPass = false; return; }
    var to = targetOf(f.getAttribute('target'));
    if (!to) return;
    var post = (f.method || '').toLowerCase() === 'post';
    var inFrame = to !== window.top;
    if (!post && !inFrame) return;
    var submitter = e.submitter || null;
    var url = f.action;
    if (!post) {
      var u = new URL(url, location.href);
      u.search = new URLSearchParams(new FormData(f, submitter)).toString();
      url = u.href;
    }
    e.preventDefault();
    var id = '0';
    if (post) {
      id = Math.random().toString(36).slice(2) + (++held);
      if (!window.kvHeldForms) window.kvHeldForms = {};
      window.kvHeldForms[id] = { form: f, submitter: submitter };
    }
    ask(post ? 'POST' : 'GET', inFrame, id, url, function (next) {
      if (!post) { to.location.href = next; return; }
      if (window.kvHeldForms) delete window.kvHeldForms[id];
      f.action = next;
      f.kvPass = true;
      f.requestSubmit(submitter);
    });
  });
  // Ports the engine never connects to (the fetch standard's list): a link
  // there would go nowhere without a word, so the host is told instead, of
  // the page or of a frame.
  var badPorts = ' 0 1 7 9 11 13 15 17 19 20 21 22 23 25 37 42 43 53 69 77 79 87 95 101 102 103 104 109 110 111 113 ' +
    '115 117 119 123 135 137 139 143 161 179 389 427 465 512 513 514 515 526 530 531 532 540 548 554 556 563 587 ' +
    '601 636 989 990 993 995 1719 1720 1723 2049 3659 4045 4190 5060 5061 6000 6566 6665 6666 6667 6668 6669 ' +
    '6679 6697 10080 ';
  var refusedPort = function (href) {
    var port;
    try { port = new URL(href).port; } catch (e) { return false; }
    return port !== '' && badPorts.indexOf(' ' + port + ' ') >= 0;
  };
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.shiftKey || e.altKey || e.metaKey) return;
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!a || !/^https?:/i.test(a.href)) return;
    var to = targetOf(a.getAttribute('target'));
    if (refusedPort(a.href)) {
      e.preventDefault();
      // "B" for the page, "b" for a frame.
      var mark = to && to !== window.top ? 'b ' : 'B ';
      try { window.webkit.messageHandlers.kvFrame.postMessage(mark + a.href.slice(0, 4096)); } catch (x) {}
      return;
    }
    if (!to || to === window.top) return;
    e.preventDefault();
    ask('GET', true, '0', a.href, function (next) { to.location.href = next; });
  });
})();
