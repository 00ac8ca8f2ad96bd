// Reports each frame's completed load; runs in the program's own world, so
// pages cannot reach the handler.
(function () {
  function send() {
    try { window.webkit.messageHandlers.kvFrame.postMessage((window === window.top ? '1 ' : '0 ') + location.href); } catch (e) {}
  }
  if (document.readyState === 'complete') send(); else window.addEventListener('load', send);
})();
