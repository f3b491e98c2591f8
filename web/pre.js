// Runs before the game's main(): the saved files live in the browser's
// IndexedDB, mounted at /save, read back before the game starts and written
// out again after every save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // score.dat and settings.ini go to the user's folders, which are here.
  ENV.HOME = '/save';
  ENV.XDG_DATA_HOME = '/save/data';
  ENV.XDG_CONFIG_HOME = '/save/config';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saved-files');
  FS.syncfs(true, function (error) {
    if (error) err('saved files could not be read: ' + error);
    removeRunDependency('saved-files');
  });

  // Every save ends in a rename into place: write the folder out then, one
  // write at a time (a save during a write is written after it).
  var writing = false, again = false;
  function writeOut() {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) err('saved files could not be written: ' + error);
      if (again) {
        again = false;
        writeOut();
      } else if (Module.onFilesSaved) {
        Module.onFilesSaved();
      }
    });
  }
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename(from, to);
    if (to.indexOf('/save/') === 0) writeOut();
  };
});

// Lets the audio start (a browser holds it back until the page is touched,
// clicked or typed into; the sound library listens for the first of each).
Module.resumeAudio = function () {
  if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'suspended')
    AL.currentCtx.audioCtx.resume();
};

// The state of the game's audio for the page: 'running', 'suspended' (the
// browser waits for a click), or 'none' without audio.
Module.audioState = function () {
  if (typeof AL === 'undefined' || !AL.currentCtx) return 'none';
  return AL.currentCtx.audioCtx.state;
};

// Keys: F11 and Alt+Enter toggle fullscreen, as on the desktop; any other key
// the game does not use (Tab, F5, F12, Backspace unless bound...) never reaches
// GLUT, which would keep it from the browser. This listener is on the window
// before GLUT's, so it sees every key first.
Module.preRun.push(function () {
  function filterKey(event) {
    var fullscreenKey = event.keyCode === 122 || (event.altKey && event.keyCode === 13);
    if (fullscreenKey) {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.type === 'keydown' && !event.repeat && Module.toggleFullscreen) Module.toggleFullscreen();
      return;
    }
    if (typeof GLUT === 'undefined' || !runtimeInitialized) return;
    var special = GLUT.getSpecialKey(event.keyCode);
    var character = special === null ? GLUT.getASCIIKey(event) : null;
    if (!_kestroKeyUsed(special === null ? -1 : special, character === null ? -1 : character))
      event.stopImmediatePropagation();
  }
  window.addEventListener('keydown', filterKey, true);
  window.addEventListener('keyup', filterKey, true);
});
