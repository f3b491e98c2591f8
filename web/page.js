// The page around the game: the checks before it loads (served over http,
// WebGL, the data file whole), focus on click, the "click to start" line
// until the browser lets the game's audio play, fullscreen, and a one-line
// message whenever the game cannot load or stops.
//   options.script: the program's .js; options.files: the names the build's
//   files have here, when they differ (a published folder's hashed names).
function startPage(options) {
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var files = options.files || {};
  var located = function (name) { return files[name] || name; };
  function say(text) { message.textContent = text; message.style.display = text ? '' : 'none'; }
  var failed = false;
  function fail(text) {
    failed = true;
    say(text);
  }

  if (location.protocol === 'file:') {
    fail('This page must come from a web server, not a file: see README ("make web-serve").');
    return;
  }
  var probe = document.createElement('canvas');
  if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
    fail('This game needs WebGL, which this browser does not offer.');
    return;
  }

  window.Module = {
    canvas: canvas,
    arguments: options.arguments || [],
    preRun: options.preRun ? [options.preRun] : [],
    locateFile: function (path, prefix) { return prefix + located(path); },
    onAbort: function (what) { fail('The game stopped: ' + what); },
  };
  window.addEventListener('error', function (event) {
    if (!failed) fail('The game stopped: ' + event.message);
  });
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    fail('The browser took the graphics away (WebGL context lost): reload the page.');
  });

  // Fullscreen: F11 and Alt+Enter (pre.js), and the button. Phones that allow
  // it also turn the screen to landscape.
  Module.toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    var page = document.documentElement;
    if (!page.requestFullscreen) return;
    page.requestFullscreen().then(function () {
      if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock('landscape').catch(function () {});
    }).catch(function () {});
  };
  var button = document.getElementById('fullscreen');
  if (button) {
    button.addEventListener('click', function () {
      Module.toggleFullscreen();
      canvas.focus();
    });
    var hiding = 0;
    var show = function () {
      button.classList.add('shown');
      clearTimeout(hiding);
      hiding = setTimeout(function () { button.classList.remove('shown'); }, 3000);
    };
    window.addEventListener('pointermove', show);
    window.addEventListener('pointerdown', show);
  }

  // Keys reach the game wherever the page has focus; a click also gives the
  // canvas focus and lets the browser start the audio (the sound library
  // resumes its audio context on the first mouse or key press).
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  // Once the game runs (its audio context is made at start-up): 'click to
  // start' while the browser holds the audio back, nothing once it plays.
  Module.postRun = [function () {
    canvas.focus();
    var waiting = setInterval(function () {
      if (failed) return clearInterval(waiting);
      var state = Module.audioState();
      if (state === 'running' || state === 'none') {
        clearInterval(waiting);
        say('');
      } else {
        say(navigator.maxTouchPoints > 0 ? 'tap to start' : 'click to start');
      }
    }, 100);
  }];

  // The sounds' data file is fetched here, before the program, so that a
  // missing or cut-short file is told on the page; the program's loader then
  // takes it as already fetched (and checks its size against the build's).
  var dataName = 'kestro-blast.data';
  fetch(located(dataName)).then(function (response) {
    if (!response.ok) throw new Error('is missing (' + response.status + ')');
    return response.arrayBuffer();
  }).then(function (data) {
    Module.getPreloadedPackage = function (name, size) {
      if (data.byteLength !== size) {
        fail('The game\'s data file ' + dataName + ' is damaged (' + data.byteLength + ' bytes of ' +
             size + '): reload the page, or publish the folder again.');
        throw new Error('damaged data file');
      }
      return data;
    };
    var script = document.createElement('script');
    script.src = located(options.script);
    script.onerror = function () {
      fail('The game\'s program ' + options.script + ' could not be loaded: reload the page.');
    };
    document.body.appendChild(script);
  }).catch(function (error) {
    fail('The game\'s data file ' + dataName + ' ' + (error.message.indexOf('is missing') === 0
      ? error.message : 'could not be loaded (' + error.message + ')') + ': reload the page.');
  });
}
