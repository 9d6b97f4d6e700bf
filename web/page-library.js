// Two of emscripten's page functions, replaced for a phone's browser (linked with --js-library,
// which puts them in place of emscripten's own).
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas at the screen's device pixels per CSS pixel. A phone has 3 or more:
  // 2.25 times the pixels of 2 for a sharpness nobody sees at arm's length, so the canvas stops
  // at 2.
  emscripten_get_device_pixel_ratio: function () {
    return Math.min((typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0, 2);
  },
  // SDL asks for its sound to start once, on the first touchstart. A browser lets a page start
  // sound only from the end of a tap (touchend, pointerup, click) or a key, and a resume asked
  // for too early fails without a word; so each of those tries again until the sound runs. A
  // hidden page suspends it (its audio then costs no CPU at all) and resumes it when shown.
  $autoResumeAudioContext: function (ctx) {
    function resume() {
      if (document.hidden || ctx.state === 'running' || ctx.state === 'closed') return;
      ctx.resume().catch(function () {});
    }
    ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (name) {
      document.addEventListener(name, resume, true);
    });
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) resume();
      else if (ctx.state === 'running') ctx.suspend();
    });
  },
});
