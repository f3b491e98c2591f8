// On-screen controls for touch screens: a stick on the left, buttons on the
// right (shot, missiles, hover, zoom, and start/pause), several fingers at
// once. They hold the buttons of a pad (the page's gamepad source reads
// them with the real pads), so they do what a pad's do: the stick steers,
// Start starts a run on the title and pauses one in play, MISSILE (the
// pad's west button) opens the OPTIONS screen on the title and in a pause,
// REPLAY (its east button, shown on the title while a run is kept) watches
// a kept run.
// A tap on the picture on the title starts a run as well; on the OPTIONS
// screen it chooses the item under the finger.
// Shown only on a touch screen, or with ?touch=1. Placed outside the
// picture where the letterbox leaves room for them (a phone held upright,
// or one much wider than 4:3), translucent over its lower corners otherwise.
function startTouchControls(canvas) {
  var forced = /[?&]touch=1\b/.test(location.search);
  if (!forced && !(navigator.maxTouchPoints > 0 || 'ontouchstart' in window)) return;

  // The pad word's bits (platform/pads/pad_source.h).
  var PAD = { south: 1 << 4, east: 1 << 5, west: 1 << 6, north: 1 << 7, leftShoulder: 1 << 8,
              start: 1 << 12 };
  var layer = document.createElement('div');
  layer.id = 'touch';
  document.body.appendChild(layer);
  document.documentElement.classList.add('touch');

  var stick = document.createElement('div');
  stick.className = 'touch-stick';
  var knob = document.createElement('div');
  knob.className = 'touch-knob';
  stick.appendChild(knob);
  layer.appendChild(stick);
  var buttons = [
    ['shot', 'SHOT', PAD.south], ['missile', 'MISSILE', PAD.west], ['hover', 'HOVER', PAD.leftShoulder],
    ['zoom', 'ZOOM', PAD.north], ['start', 'START', PAD.start], ['replay', 'REPLAY', PAD.east],
  ].map(function (b) {
    var e = document.createElement('div');
    e.className = 'touch-button touch-' + b[0];
    e.textContent = b[1];
    e.dataset.bit = b[2];
    layer.appendChild(e);
    return e;
  });

  // Where the picture is (CSS pixels), as the game letterboxes it.
  function picture() {
    var w = window.innerWidth, h = window.innerHeight;
    var pw = 3 * w <= 4 * h ? w : Math.round(h * 4 / 3);
    var ph = 3 * w <= 4 * h ? Math.round(w * 3 / 4) : h;
    return { x: (w - pw) / 2, y: (h - ph) / 2, width: pw, height: ph, w: w, h: h };
  }

  // The buttons' places in one cluster: right and bottom edges from the
  // cluster's bottom right corner, and diameters, in button sizes: shot and
  // missiles large by the thumb, hover, zoom and start in a row above.
  // REPLAY (the pad's east button: watch a kept run) shows only on the title
  // while a run is kept, above the row; it does not count in the cluster's
  // height, which decides where the controls fit.
  var cluster = [[0, 0, 1.3], [1.4, 0, 1.3], [0.05, 1.4, 0.8], [0.95, 1.4, 0.8], [1.85, 1.4, 0.8],
                 [1.85, 2.3, 0.8]];
  var clusterWidth = 2.7, clusterHeight = 2.2;
  var stickRadius = 0; // CSS pixels
  function place() {
    var p = picture();
    var s = Math.max(40, Math.min(64, Math.min(p.w, p.h) / 7)); // a button size, CSS pixels
    var barBelow = p.h - (p.y + p.height), barRight = p.w - (p.x + p.width);
    // Bars either side take the controls if they fit at the smallest size.
    var beside = p.x >= (clusterWidth + 0.5) * 40;
    if (beside) s = Math.min(s, p.x / (clusterWidth + 0.5));
    stickRadius = 1.1 * s;
    var gap = 0.25 * s;
    var below = !beside && barBelow >= clusterHeight * s + 2 * gap;
    layer.className = beside || below ? 'outside' : 'over';
    var sx, sy, right, bottom; // the stick's centre; the cluster's corner
    if (beside) {
      sx = p.x / 2;
      sy = p.h - gap - stickRadius;
      right = (p.x - clusterWidth * s) / 2;
      bottom = gap;
    } else if (below) {
      sx = gap + stickRadius;
      sy = p.h - barBelow / 2;
      right = gap;
      bottom = (barBelow - clusterHeight * s) / 2;
    } else {
      sx = p.x + gap + stickRadius;
      sy = p.y + p.height - gap - stickRadius;
      right = barRight + gap;
      bottom = barBelow + gap;
    }
    stick.style.width = stick.style.height = 2 * stickRadius + 'px';
    stick.style.left = sx - stickRadius + 'px';
    stick.style.top = sy - stickRadius + 'px';
    knob.style.width = knob.style.height = stickRadius + 'px';
    knob.style.left = knob.style.top = stickRadius / 2 + 'px';
    buttons.forEach(function (b, i) {
      var c = cluster[i];
      b.style.width = b.style.height = b.style.lineHeight = c[2] * s + 'px';
      b.style.fontSize = Math.round(0.2 * s) + 'px';
      b.style.right = right + c[0] * s + 'px';
      b.style.bottom = bottom + c[1] * s + 'px';
    });
  }
  place();
  window.addEventListener('resize', place);

  var replayButton = buttons[buttons.length - 1];
  function replayKept() {
    try {
      return Module.FS.readdir('/save/data/kestro-blast').some(function (n) { return /\.replay$/.test(n); });
    } catch (e) {
      return false;
    }
  }
  function showReplayButton() {
    var shown = Module.calledRun && Module._kestroGameState() === 3 && !Module._kestroWatchingReplay() &&
        !Module._kestroOptionsOpen() && replayKept();
    replayButton.style.display = shown ? '' : 'none';
  }
  showReplayButton();
  setInterval(showReplayButton, 250);

  // Each finger keeps the control it came down on until it lifts.
  var fingers = {}; // identifier: { control: 'stick' | button element | 'picture', x0, y0 }
  var held = 0, stickX = 0, stickY = 0;
  function send() {
    var bits = held;
    var startTap = false;
    for (var id in fingers) {
      var f = fingers[id];
      if (f.control === 'picture') startTap = true;
      else if (f.control !== 'stick') bits |= Number(f.control.dataset.bit);
    }
    if (startTap && Module.calledRun && Module._kestroGameState() === 3) bits |= PAD.start;
    buttons.forEach(function (b) {
      b.classList.toggle('held', (bits & Number(b.dataset.bit)) !== 0);
    });
    if (Module.calledRun) Module._kestroTouchPad(bits, stickX, stickY);
  }
  function moveStick(f, touch) {
    var dx = touch.clientX - f.x0, dy = touch.clientY - f.y0;
    var length = Math.sqrt(dx * dx + dy * dy);
    var reach = stickRadius * 0.6; // a full push, CSS pixels
    var k = length > reach ? reach / length : 1;
    stickX = dx * k / reach;
    stickY = dy * k / reach;
    knob.style.transform = 'translate(' + dx * k + 'px,' + dy * k + 'px)';
  }
  function controlAt(touch) {
    var target = document.elementFromPoint(touch.clientX, touch.clientY);
    while (target && target !== layer && target !== document.body) {
      if (target === stick) return 'stick';
      if (target.classList && target.classList.contains('touch-button')) return target;
      target = target.parentNode;
    }
    return 'picture';
  }
  function down(event) {
    event.preventDefault();
    if (Module.resumeAudio) Module.resumeAudio();
    for (var i = 0; i < event.changedTouches.length; ++i) {
      var t = event.changedTouches[i];
      var control = controlAt(t);
      if (control === 'picture' && Module.calledRun) {
        // On the OPTIONS screen a finger on the picture taps its items (the
        // browser makes no click of a touch whose start was taken).
        var box0 = canvas.getBoundingClientRect();
        if (Module._kestroTouchTap(t.clientX - box0.left, t.clientY - box0.top)) continue;
      }
      var f = { control: control, x0: t.clientX, y0: t.clientY };
      if (control === 'stick') {
        // The stick's centre is where the finger came down on it.
        var box = stick.getBoundingClientRect();
        f.x0 = box.left + box.width / 2;
        f.y0 = box.top + box.height / 2;
        moveStick(f, t);
      }
      fingers[t.identifier] = f;
    }
    send();
  }
  function move(event) {
    event.preventDefault();
    for (var i = 0; i < event.changedTouches.length; ++i) {
      var t = event.changedTouches[i];
      var f = fingers[t.identifier];
      if (!f) continue;
      if (f.control === 'stick') {
        moveStick(f, t);
      } else if (f.control !== 'picture') {
        // A finger slid from one button onto another holds the new one.
        var now = controlAt(t);
        if (now !== 'stick' && now !== 'picture') f.control = now;
      }
    }
    send();
  }
  function up(event) {
    event.preventDefault();
    if (Module.resumeAudio) Module.resumeAudio();
    for (var i = 0; i < event.changedTouches.length; ++i) {
      var t = event.changedTouches[i];
      var f = fingers[t.identifier];
      if (f && f.control === 'stick') {
        stickX = stickY = 0;
        knob.style.transform = '';
      }
      delete fingers[t.identifier];
    }
    send();
  }
  // On the whole page: no finger scrolls, zooms or selects while playing.
  [layer, canvas].forEach(function (e) {
    e.addEventListener('touchstart', down, { passive: false });
    e.addEventListener('touchmove', move, { passive: false });
    e.addEventListener('touchend', up, { passive: false });
    e.addEventListener('touchcancel', up, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  // The page losing the focus lets go of every finger, as of the keys.
  window.addEventListener('blur', function () {
    fingers = {};
    stickX = stickY = 0;
    knob.style.transform = '';
    send();
  });
}
