// The body of a function of `id` and `to`: sends the POST form held under
// `id` (in this window or a frame the page may reach) to `to`. Called by the
// host, so that the engine counts it as the person's and keeps the frame's
// history entry; true when the form was found.
var found = false;
var visit = function (w) {
  try {
    var held = w.kvHeldForms && w.kvHeldForms[id];
    if (held) {
      delete w.kvHeldForms[id];
      held.form.action = to;
      held.form.kvPass = true;
      held.form.requestSubmit(held.submitter);
      found = true;
      return;
    }
    for (var i = 0; i < w.frames.length && !found; ++i) visit(w.frames[i]);
  } catch (e) {}
};
visit(window);
return found;
