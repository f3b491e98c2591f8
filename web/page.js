// The page around the game: the WebGL check, focus on click, the
// "click to start" line until the browser lets the game's audio play, and
// the end of the game (ESC on the title).
function startPage(options) {
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  function say(text) { message.textContent = text; message.style.display = text ? '' : 'none'; }

  var probe = document.createElement('canvas');
  if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
    say('This game needs WebGL, which this browser does not offer.');
    return;
  }

  window.Module = {
    canvas: canvas,
    arguments: options.arguments || [],
    preRun: options.preRun ? [options.preRun] : [],
    onGameLeft: function () { say('The game has ended: reload the page to play again.'); },
  };

  // Keys reach the game wherever the page has focus; a click also gives the
  // canvas focus and lets the browser start the audio (the sound library
  // resumes its audio context on the first mouse or key press).
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  // Once the game runs (its audio context is made at start-up): 'click to
  // start' while the browser holds the audio back, nothing once it plays.
  Module.postRun = [function () {
    canvas.focus();
    var waiting = setInterval(function () {
      var state = Module.audioState();
      if (state === 'running' || state === 'none') {
        clearInterval(waiting);
        say('');
      } else {
        say('click to start');
      }
    }, 100);
  }];

  var script = document.createElement('script');
  script.src = options.script;
  document.body.appendChild(script);
}
