// Browser tests of the web build: Debian's chromium, headless on SwiftShader,
// driven over the DevTools protocol by playwright-core. The page is served
// from the build folder on 127.0.0.1, as `make web-serve` does.
//   KESTRO_WEB_BUILD=build-web KESTRO_SIM=build/kestro-sim node tests/web/browser_test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFile } = require('node:child_process');
const { promisify } = require('node:util');
const { chromium } = require('playwright-core');
const { serve } = require('../../web/serve.js');

const root = path.resolve(__dirname, '../..');
const webBuild = path.resolve(root, process.env.KESTRO_WEB_BUILD || 'build-web');
const nativeSim = path.resolve(root, process.env.KESTRO_SIM || 'build/kestro-sim');
const keyFolders = { sim: path.join(root, 'tests/sim'), web: __dirname };
// Replay files made by the native runner and by the page, served as /files/.
const replayFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestro-web-replays-'));

let server, browser, base;

test.before(async () => {
  server = await serve([['/keys/sim/', keyFolders.sim], ['/keys/web/', keyFolders.web],
                        ['/files/', replayFolder], ['/', webBuild]], 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  // The browser's own sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(replayFolder, { recursive: true, force: true });
});

// A page with its console kept: every line, and the errors apart.
async function openPage(context, url, viewport = { width: 640, height: 480 }) {
  const page = await context.newPage();
  await page.setViewportSize(viewport);
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(e.message));
  if (url !== undefined) await page.goto(base + url);
  return { page, log };
}

const nextLine = (page, pattern, timeout = 60000) =>
  page.waitForEvent('console', { predicate: (m) => pattern.test(m.text()), timeout })
    .then((m) => m.text());

// The game's once-a-second report line comes first on the title screen.
const waitForTitle = (page) => nextLine(page, /^fps \d+, draw\d+, /);

async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// Figures of rectangles of the page's picture: the fraction of pixels
// brighter than `over` (0-255 luminance) and the mean luminance.
async function regions(page, boxes) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({ png, boxes }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const out = {};
    for (const [name, [x0, y0, x1, y1, over]] of Object.entries(boxes)) {
      const d = g.getImageData(x0, y0, x1 - x0, y1 - y0).data;
      let bright = 0, sum = 0;
      for (let i = 0; i < d.length; i += 4) {
        const l = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
        sum += l;
        if (l > over) ++bright;
      }
      out[name] = { bright: bright / (d.length / 4), mean: sum / (d.length / 4) };
    }
    return out;
  }, { png, boxes });
}

// Places in the 640 x 480 picture (pixels from the top left).
const places = {
  score: [560, 4, 636, 34, 150],    // the score's digits, top right
  fuel: [8, 40, 18, 450, 170],      // the fuel gauge's bar, left edge
  // The radar's half-dimmed square, x 505..625, y 345..465: thin strips just
  // inside its left and top edges and just outside them.
  radarLeftIn: [506, 347, 510, 464, 0],
  radarLeftOut: [499, 347, 503, 464, 0],
  radarTopIn: [507, 346, 624, 350, 0],
  radarTopOut: [507, 339, 624, 343, 0],
};
// Brightness inside the radar's edges over that outside: about 0.5 where the
// square is drawn, about 1 where it is not.
const radarContrast = (r) =>
  (r.radarLeftIn.mean + r.radarTopIn.mean) / (r.radarLeftOut.mean + r.radarTopOut.mean);

test('the page plays: title, click to start, a run with fuel gauge, radar and score', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  await waitForTitle(page);
  // Audio waits for a click; the picture is the title's.
  assert.strictEqual(await page.textContent('#message'), 'click to start');
  const title = await regions(page, places);
  assert.ok(title.score.bright > 0.05, `no score on the title: ${JSON.stringify(title.score)}`);
  assert.ok(title.fuel.bright < 0.3, `a fuel gauge on the title: ${JSON.stringify(title.fuel)}`);
  assert.ok(radarContrast(title) > 0.85, `a radar on the title: ${radarContrast(title)}`);

  await page.mouse.click(320, 240);
  await page.waitForFunction(() => document.getElementById('message').style.display === 'none');
  assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'), 'canvas focus');

  await hold(page, ' ', 200);
  await page.keyboard.down('ArrowUp');
  await page.keyboard.down('z');
  // The report line's third figure counts whole seconds of the run.
  await nextLine(page, /^fps \d+, draw\d+, [2-9]sec/);
  await hold(page, 'ArrowLeft', 300);
  const run = await regions(page, places);
  await page.keyboard.up('z');
  await page.keyboard.up('ArrowUp');
  assert.ok(run.score.bright > 0.05, `no score in the run: ${JSON.stringify(run.score)}`);
  assert.ok(run.fuel.bright > 0.8, `no full fuel gauge in the run: ${JSON.stringify(run.fuel)}`);
  assert.ok(radarContrast(run) < 0.75, `no dimmed radar square: ${radarContrast(run)}`);

  // The page losing the focus (as when another tab or window comes to the
  // front) pauses the run, so its play time (the report line's seconds)
  // stands still until P resumes it.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  const seconds = async () => Number(/, (\d+)sec,/.exec(await nextLine(page, /^fps /))[1]);
  const paused = await seconds();
  assert.strictEqual(await seconds(), paused, 'the run went on in a hidden tab');
  await hold(page, 'p', 200);
  await nextLine(page, new RegExp(`, ${paused + 1}sec,`));
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('the picture fits the window at 4:3 with black bars', async () => {
  const context = await browser.newContext();
  // The picture's place in each window, and a bar on each side of it.
  const cases = [
    { viewport: { width: 1000, height: 500 }, picture: [175, 10, 825, 490],
      bars: [[0, 0, 160, 500], [840, 0, 1000, 500]] },
    { viewport: { width: 600, height: 800 }, picture: [10, 185, 590, 615],
      bars: [[0, 0, 600, 170], [0, 630, 600, 800]] },
  ];
  for (const { viewport, picture, bars } of cases) {
    const { page, log } = await openPage(context, '', viewport);
    await waitForTitle(page);
    const boxes = { picture: [...picture, 0] };
    bars.forEach((bar, i) => { boxes[`bar${i}`] = [...bar, 2]; });
    const r = await regions(page, boxes);
    const where = JSON.stringify(viewport);
    assert.ok(r.picture.mean > 10, `${where}: no picture inside: ${JSON.stringify(r.picture)}`);
    for (const i of bars.keys())
      assert.strictEqual(r[`bar${i}`].bright, 0, `${where}: bar ${i} is not black`);
    assert.deepStrictEqual(log.errors, []);
    await page.close();
  }
  await context.close();
});

test('without WebGL the page says so in one line and loads nothing', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    HTMLCanvasElement.prototype.getContext = () => null;
  });
  const { page } = await openPage(context, '');
  await page.waitForLoadState('load');
  assert.match(await page.textContent('#message'), /needs WebGL/);
  assert.strictEqual(await page.evaluate(() => typeof window.Module), 'undefined');
  await context.close();
});

const simSummary = (args) =>
  promisify(execFile)(nativeSim, args, { maxBuffer: 1 << 24 })
    .then(({ stdout }) => stdout.split('\n').filter((l) => l.startsWith('summary ')).pop());

async function replay(context, query) {
  const { page, log } = await openPage(context);
  const summary = nextLine(page, /^summary /, 600000);
  await page.goto(`${base}replay.html?${query}`);
  return { page, log, summary: await summary };
}

// Every frame drawn at the page's size, so that every drawing path fills
// the pixels it would in play.
test('a whole run replays to the native digest, and a reload keeps its best score', async () => {
  const script = path.join(keyFolders.web, 'whole_run.keys');
  const native = simSummary(['--keys', script, '--frames', '20000', '--until', 'title', '--no-pixels']);
  const context = await browser.newContext();
  const { page, log, summary } = await replay(
    context, 'keys=/keys/web/whole_run.keys&frames=20000&until=title&scores=saved&canvas=640x480');
  assert.strictEqual(summary, await native);
  // The result screen saved the score; the save is written out to IndexedDB.
  if (!log.lines.includes('saved files written')) await nextLine(page, /^saved files written$/);
  const score = Number(/ score=(\d+) /.exec(summary)[1]);
  assert.ok(score > 0, summary);
  await page.close();

  // A new page of the same browser profile: the game starts on the saved
  // scores (it writes score.dat back at once, so a lost file would read 0).
  const again = await openPage(context, '');
  await waitForTitle(again.page);
  const slots = await again.page.evaluate(() =>
    Array.from(new Int32Array(Module.FS.readFile('/save/data/kestro-blast/score.dat').buffer)));
  assert.deepStrictEqual(slots, [score, 0, 0, 0]); // the EASY slot
  assert.deepStrictEqual([...log.errors, ...again.log.errors], []);
  await context.close();
});

test('the OPTIONS screen opens with O and a tap on an item changes it and saves it', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  await waitForTitle(page);
  await page.mouse.click(320, 240); // the click that starts the sound
  await page.waitForFunction(() => document.getElementById('message').style.display === 'none');
  // The screen's OPTIONS title, at the top centre, where the title screen
  // draws only the ground.
  const heading = { heading: [220, 18, 420, 45, 180] };
  assert.ok((await regions(page, heading)).heading.bright < 0.01, 'something bright before O');
  await hold(page, 'o', 200);
  for (let i = 0; (await regions(page, heading)).heading.bright < 0.05; ++i) {
    assert.ok(i < 100, 'O opened no options screen');
    await page.waitForTimeout(100);
  }
  // In the browser the first item is the music volume (no fullscreen, no
  // render scale), on the row at y 0.74 of the picture's -1..1: 62 pixels
  // from the top. A tap chooses it: one step up, from 100 round to 0.
  await page.evaluate(() => { Module.onFilesSaved = () => console.log('saved files written'); });
  const written = nextLine(page, /^saved files written$/);
  await page.mouse.click(320, 62);
  await written;
  const file = '/save/config/kestro-blast/settings.ini';
  const text = await page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), file);
  assert.match(text, /^music_volume = 0$/m);
  await page.close();

  // The next start reads it from IndexedDB.
  const again = await openPage(context, '');
  await waitForTitle(again.page);
  const kept = await again.page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), file);
  assert.strictEqual(kept, text);
  assert.deepStrictEqual([...log.errors, ...again.log.errors], []);
  await context.close();
});

// The desktop's golden key scripts (tests/sim) replay in the page to the
// native runner's summary line and digest.
test('every golden key script replays to the native digest', async () => {
  const scripts = [['title', 400, false], ['start', 900, false], ['fight', 900, false],
                   ['fuel_death', 20000, true]];
  const context = await browser.newContext();
  for (const [name, frames, untilTitle] of scripts) {
    const args = ['--keys', path.join(keyFolders.sim, `${name}.keys`), '--frames', String(frames),
                  '--no-pixels'];
    if (untilTitle) args.push('--until', 'title');
    const native = simSummary(args);
    const { page, log, summary } = await replay(
      context, `keys=/keys/sim/${name}.keys&frames=${frames}${untilTitle ? '&until=title' : ''}`);
    assert.strictEqual(summary, await native, name);
    assert.deepStrictEqual(log.errors, [], name);
    await page.close();
  }
  await context.close();
});

// Whole frames of the page against the native runner's: the same frames of
// the same runs (a key script or the built-in pilot) drawn at 640 x 480. A
// pixel differs when a colour channel is off by more than a few levels. Two
// rasterisers may place an edge pixel differently, and wide lines, which
// WebGL lacks, are drawn as quads with square ends: such pixels are few and
// stand nearly alone. A shape drawn from the wrong vertices (a hollow wing,
// a streak across the radar) makes a patch of touching pixels, or many.
const frameRuns = [
  { name: 'title', shots: [200] },
  { name: 'fight, radar', keys: 'sim/fight.keys', shots: [300, 650] },
  { name: 'swept wings', pilot: 'easy', shots: [2000] },
  { name: 'fortress', pilot: 'easy', invulnerable: true, shots: [7600] },
];
const kLevelTolerance = 8;        // per colour channel, of 255
const kMaxDifferingShare = 0.0025; // of the frame's pixels
const kMaxPatch = 40;             // touching differing pixels

async function nativeShots(run, folder) {
  const args = ['--frames', String(Math.max(...run.shots)), '--data', folder];
  if (run.keys) args.push('--keys', path.join(keyFolders.sim, path.basename(run.keys)));
  if (run.pilot) args.push('--pilot', run.pilot);
  if (run.invulnerable) args.push('--invulnerable');
  for (const n of run.shots) args.push('--shot', `${n}:${path.join(folder, `${n}.png`)}`);
  const summary = await simSummary(args);
  return { summary, pngs: run.shots.map((n) => fs.readFileSync(path.join(folder, `${n}.png`))) };
}

// The share of differing pixels between the page's frame `frame` (rows
// bottom first, as GL reads them) and a PNG; and a picture of where.
const compareShot = (page, frame, png) => page.evaluate(async ({ frame, png, tolerance }) => {
  const image = new Image();
  image.src = 'data:image/png;base64,' + png;
  await image.decode();
  const c = document.createElement('canvas');
  c.width = image.width;
  c.height = image.height;
  const g = c.getContext('2d');
  g.drawImage(image, 0, 0);
  const want = g.getImageData(0, 0, c.width, c.height).data;
  const got = window.shots[frame];
  const w = c.width, h = c.height;
  // The page's frame top row first, and the native one dimmed with the
  // differing pixels in red, for a look when they differ.
  const pageFrame = g.createImageData(w, h), where = g.createImageData(w, h);
  let differing = 0;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4, j = ((h - 1 - y) * w + x) * 4;
      let off = false;
      for (let k = 0; k < 3; ++k) {
        pageFrame.data[i + k] = got[j + k];
        where.data[i + k] = want[i + k] >> 2;
        if (Math.abs(want[i + k] - got[j + k]) > tolerance) off = true;
      }
      pageFrame.data[i + 3] = where.data[i + 3] = 255;
      if (off) {
        ++differing;
        where.data[i] = 255;
      }
    }
  }
  // The largest patch of touching differing pixels (8 neighbours): an edge
  // pixel placed the other way stands nearly alone, a fill or a line out of
  // place makes a patch.
  const seen = new Uint8Array(w * h);
  const off = (p) => where.data[p * 4] === 255 && where.data[p * 4 + 1] < 255;
  let largest = 0;
  for (let p0 = 0; p0 < w * h; ++p0) {
    if (seen[p0] || !off(p0)) continue;
    const stack = [p0];
    seen[p0] = 1;
    let size = 0;
    while (stack.length) {
      const p = stack.pop();
      ++size;
      const x = p % w, y = (p - x) / w;
      for (let dy = -1; dy <= 1; ++dy)
        for (let dx = -1; dx <= 1; ++dx) {
          const nx = x + dx, ny = y + dy, q = ny * w + nx;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[q] || !off(q)) continue;
          seen[q] = 1;
          stack.push(q);
        }
    }
    largest = Math.max(largest, size);
  }
  const dataUrl = (pixels) => {
    g.putImageData(pixels, 0, 0);
    return c.toDataURL('image/png').split(',')[1];
  };
  return { differing: differing / (w * h), largest, size: [w, h], page: dataUrl(pageFrame),
           where: dataUrl(where) };
}, { frame, png: png.toString('base64'), tolerance: kLevelTolerance });

test('frames of the page equal the native runner\'s', async () => {
  const context = await browser.newContext();
  const failures = [];
  for (const run of frameRuns) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestro-frames-'));
    const native = nativeShots(run, folder);
    const query = [`frames=${Math.max(...run.shots)}`, `shots=${run.shots.join(',')}`];
    if (run.keys) query.push(`keys=/keys/${run.keys}`);
    if (run.pilot) query.push(`pilot=${run.pilot}`);
    if (run.invulnerable) query.push('invulnerable=1');
    const { page, log, summary } = await replay(context, query.join('&'));
    const { summary: nativeSummary, pngs } = await native;
    assert.strictEqual(summary, nativeSummary, `${run.name}: not the same run`);
    for (const [i, frame] of run.shots.entries()) {
      const r = await compareShot(page, frame, pngs[i]);
      assert.deepStrictEqual(r.size, [640, 480]);
      const share = (100 * r.differing).toFixed(3);
      console.log(`# frames: ${run.name}, frame ${frame}: ${share}% of the pixels differ, ` +
                  `the largest patch ${r.largest} pixels`);
      if (r.differing > kMaxDifferingShare || r.largest > kMaxPatch)
        failures.push(`${run.name} frame ${frame}: ${share}%, a patch of ${r.largest}`);
      // The pictures of a frame that differs at all, beside the build.
      if (r.differing > 0) {
        const stem = path.join(webBuild, 'frames', `${run.name.replace(/\W+/g, '-')}-${frame}`);
        fs.mkdirSync(path.dirname(stem), { recursive: true });
        fs.writeFileSync(`${stem}-page.png`, Buffer.from(r.page, 'base64'));
        fs.writeFileSync(`${stem}-native.png`, pngs[i]);
        fs.writeFileSync(`${stem}-where.png`, Buffer.from(r.where, 'base64'));
      }
    }
    assert.deepStrictEqual(log.errors, []);
    await page.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  assert.deepStrictEqual(failures, []);
  await context.close();
});

// The key word's bits (the game's KEY_* values).
const GAME = { playing: 0, title: 3 }; // GameState
const KEY = { left: 1, up: 2, right: 4, down: 8, z: 16, x: 32, v: 128, space: 256, esc: 512 };
const keyWord = (page) => page.evaluate(() => Module._kestroKeyWord());
// Waits until the key word the game will use next has exactly these bits.
const keyWordBecomes = (page, bits) =>
  page.waitForFunction((bits) => Module._kestroKeyWord() === bits, bits, { timeout: 10000 });

async function startRun(page) {
  await waitForTitle(page);
  await page.mouse.click(320, 240);
  await hold(page, ' ', 200);
  await nextLine(page, /^fps \d+, draw\d+, [1-9]\d*sec/);
}

test('keys: let go when the page loses the focus; ESC on the title leaves the title alone', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  await startRun(page);
  await page.keyboard.down('ArrowLeft');
  await page.keyboard.down('z');
  await keyWordBecomes(page, KEY.left | KEY.z);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await keyWordBecomes(page, 0);
  await page.keyboard.up('z');
  await page.keyboard.up('ArrowLeft');

  // ESC leaves the run for the title, and ESC on the title changes nothing:
  // the game goes on drawing (its report lines), on the title, and the page
  // shows no message.
  const state = () => page.evaluate(() => Module._kestroGameState());
  assert.strictEqual(await state(), GAME.playing);
  await hold(page, 'Escape', 200);
  await page.waitForFunction((title) => Module._kestroGameState() === title, GAME.title);
  await hold(page, 'Escape', 200);
  await hold(page, 'Escape', 200);
  await nextLine(page, /^fps \d+, draw[1-9]\d*, /);
  await nextLine(page, /^fps \d+, draw[1-9]\d*, /);
  assert.strictEqual(await state(), GAME.title);
  assert.strictEqual(await page.evaluate(() => getComputedStyle(document.getElementById('message')).display), 'none');
  // And a new run starts from it.
  await hold(page, ' ', 200);
  await page.waitForFunction((playing) => Module._kestroGameState() === playing, GAME.playing);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('keys the game does not use are left to the browser; F11 and the button toggle fullscreen', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  await waitForTitle(page);
  // Whether the page kept a key from the browser (its default action
  // prevented), for synthetic events that have no default action at all.
  const kept = (keyCode, extra = {}) => page.evaluate(({ keyCode, extra }) => {
    const event = new KeyboardEvent('keydown', { keyCode, bubbles: true, cancelable: true, ...extra });
    document.getElementById('canvas').dispatchEvent(event);
    window.dispatchEvent(new KeyboardEvent('keyup', { keyCode, bubbles: true, cancelable: true, ...extra }));
    return event.defaultPrevented;
  }, { keyCode, extra });
  const cases = { Tab: [9, false], F5: [116, false], F12: [123, false], Backspace: [8, false],
                  z: [90, true], ArrowLeft: [37, true], Space: [32, true], Escape: [27, true],
                  Shift: [16, true] };
  const got = {};
  for (const [name, [code]] of Object.entries(cases)) got[name] = await kept(code);
  const want = Object.fromEntries(Object.entries(cases).map(([n, [, k]]) => [n, k]));
  assert.deepStrictEqual(got, want);

  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.ok(await fullscreen());
  // The game still has the keys afterwards.
  assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'));
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('a page that cannot load says why in one line', async () => {
  const context = await browser.newContext();
  const data = fs.readFileSync(path.join(webBuild, 'kestro-blast.data'));
  const cases = [
    ['missing data', (page) => page.route('**/kestro-blast.data', (r) => r.fulfill({ status: 404 })),
     /data file kestro-blast\.data is missing \(404\)/],
    ['damaged data', (page) => page.route('**/kestro-blast.data',
                                          (r) => r.fulfill({ status: 200, body: data.subarray(0, 1000) })),
     /data file kestro-blast\.data is damaged \(1000 bytes of \d+\)/],
  ];
  for (const [name, breakIt, expected] of cases) {
    const { page } = await openPage(context);
    await breakIt(page);
    await page.goto(base);
    await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('message').textContent),
                               expected.source, { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => typeof Module._main), 'undefined', name);
    await page.close();
  }
  const { page } = await openPage(context);
  await page.goto('file://' + path.join(webBuild, 'index.html'));
  assert.match(await page.textContent('#message'), /must come from a web server/);
  await context.close();
});

// A stand-in for the browser's gamepads: window.setPad({ buttons: {n: value},
// axes: [x, y] }) connects (or changes) a pad with the standard mapping in
// slot 1, setPad(null) pulls it out.
function fakeGamepads(connected) {
  let state = connected;
  window.setPad = (s) => { state = s; };
  navigator.getGamepads = () => {
    if (!state) return [null, null, null, null];
    const buttons = [];
    for (let i = 0; i < 17; ++i) {
      const value = (state.buttons && state.buttons[i]) || 0;
      buttons.push({ pressed: value > 0.5, touched: value > 0, value });
    }
    const axes = [0, 0, 0, 0].map((v, i) => (state.axes && state.axes[i]) || 0);
    return [null, { id: 'stand-in pad', index: 1, connected: true, mapping: 'standard',
                    timestamp: performance.now(), axes, buttons }, null, null];
  };
}

test('gamepads: plugged in before or during play, the desktop\'s mapping', async () => {
  const context = await browser.newContext();
  const setPad = (page, s) => page.evaluate((s) => window.setPad(s), s);
  const state = (page) => page.evaluate(() => Module._kestroGameState());
  for (const before of [false, true]) {
    const page = await context.newPage();
    await page.setViewportSize({ width: 640, height: 480 });
    await page.addInitScript(fakeGamepads, before ? {} : null);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(base);
    await waitForTitle(page);
    // Start on the title starts a run.
    await setPad(page, { buttons: { 9: 1 } });
    await page.waitForFunction((p) => Module._kestroGameState() === p, GAME.playing);
    await setPad(page, {});
    await keyWordBecomes(page, 0);
    if (before) {
      await page.close();
      continue;
    }
    // Buttons and the stick: the key word's bits.
    const cases = [
      [{ axes: [-0.9, 0] }, KEY.left], [{ axes: [0.7, 0.7] }, KEY.right | KEY.down],
      [{ axes: [0.2, -0.2] }, 0], // inside the dead zone
      [{ buttons: { 12: 1 } }, KEY.up], [{ buttons: { 15: 1 } }, KEY.right],
      [{ buttons: { 0: 1 } }, KEY.z], [{ buttons: { 1: 1 } }, KEY.x], [{ buttons: { 2: 1 } }, KEY.x],
      [{ buttons: { 3: 1 } }, KEY.v], [{ buttons: { 7: 0.9 } }, 0], // a trigger hovers, no key bit
    ];
    for (const [pad, bits] of cases) {
      await setPad(page, pad);
      await keyWordBecomes(page, bits).catch(async () => {
        assert.fail(`${JSON.stringify(pad)}: key word ${await keyWord(page)}, expected ${bits}`);
      });
      await setPad(page, {});
      await keyWordBecomes(page, 0);
    }
    // Start pauses a run (its play time stands still) and resumes it.
    const seconds = async () => Number(/, (\d+)sec,/.exec(await nextLine(page, /^fps /))[1]);
    await setPad(page, { buttons: { 9: 1 } });
    await page.waitForTimeout(200);
    await setPad(page, {});
    const paused = await seconds();
    assert.strictEqual(await seconds(), paused, 'Start did not pause');
    await setPad(page, { buttons: { 9: 1 } });
    await page.waitForTimeout(200);
    await setPad(page, {});
    await nextLine(page, new RegExp(`, ${paused + 1}sec,`));
    // Back is ESC: the run is left for the title; pulled out, the pad holds nothing.
    await setPad(page, { buttons: { 8: 1 } });
    await page.waitForFunction((t) => Module._kestroGameState() === t, GAME.title);
    await setPad(page, null);
    await keyWordBecomes(page, 0);
    assert.strictEqual(await state(page), GAME.title);
    assert.deepStrictEqual(errors, []);
    await page.close();
  }
  await context.close();
});

// A phone held sideways (the picture leaves bars either side for the
// controls), and fingers put down, moved and lifted through CDP.
async function openTouchPage() {
  const context = await browser.newContext({ hasTouch: true, viewport: { width: 844, height: 390 } });
  const { page, log } = await openPage(context, '', { width: 844, height: 390 });
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return { context, page, log, touch };
}

test('touch: a tap starts a run, the stick steers, buttons fire and pause, several fingers at once', async () => {
  // A phone held sideways: the picture leaves bars either side for the controls.
  const { context, page, log, touch } = await openTouchPage();
  const centre = async (selector) => {
    const b = await page.locator(selector).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  await waitForTitle(page);
  // Outside the picture (x 162..682): the stick in the left bar, the
  // buttons in the right one.
  const stick = await centre('#touch .touch-stick');
  const shot = await centre('#touch .touch-shot');
  const start = await centre('#touch .touch-start');
  assert.ok(stick.x < 162 && shot.x > 682 && start.x > 682, JSON.stringify({ stick, shot, start }));

  await touch('touchStart', [{ x: 422, y: 195, id: 1 }]);
  await page.waitForFunction((p) => Module._kestroGameState() === p, GAME.playing);
  await touch('touchEnd', []);
  await keyWordBecomes(page, 0);
  await nextLine(page, /^fps \d+, draw\d+, [1-9]\d*sec/); // play seconds count

  // The stick pushed left, then up and right, with the shot button held by
  // a second finger at the same time.
  await touch('touchStart', [{ ...stick, id: 2 }]);
  await touch('touchMove', [{ x: stick.x - 40, y: stick.y, id: 2 }]);
  await keyWordBecomes(page, KEY.left);
  await touch('touchStart', [{ x: stick.x - 40, y: stick.y, id: 2 }, { ...shot, id: 3 }]);
  await keyWordBecomes(page, KEY.left | KEY.z);
  await touch('touchMove', [{ x: stick.x + 30, y: stick.y - 30, id: 2 }, { ...shot, id: 3 }]);
  await keyWordBecomes(page, KEY.up | KEY.right | KEY.z);
  await touch('touchEnd', [{ ...shot, id: 3 }]);
  await keyWordBecomes(page, KEY.up | KEY.right);
  await touch('touchEnd', []);
  await keyWordBecomes(page, 0);

  // Start pauses the run: its play time stands still.
  await touch('touchStart', [{ ...start, id: 4 }]);
  await page.waitForTimeout(200);
  await touch('touchEnd', []);
  const seconds = async () => Number(/, (\d+)sec,/.exec(await nextLine(page, /^fps /))[1]);
  const paused = await seconds();
  assert.strictEqual(await seconds(), paused, 'START did not pause');
  // Nothing scrolled or zoomed.
  assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('touch: MISSILE opens the OPTIONS screen on the title, a tap on an item changes it', async () => {
  const { context, page, log, touch } = await openTouchPage();
  await waitForTitle(page);
  const b = await page.locator('#touch .touch-missile').boundingBox();
  await touch('touchStart', [{ x: b.x + b.width / 2, y: b.y + b.height / 2, id: 1 }]);
  await page.waitForFunction(() => Module._kestroOptionsOpen() === 1);
  await touch('touchEnd', []);
  // The picture is 520 x 390 at x 162; the music volume's row lies 62 of
  // its 480 lines from the top: a tap there takes it one step, 100 round to 0.
  await page.evaluate(() => { Module.onFilesSaved = () => console.log('saved files written'); });
  const written = nextLine(page, /^saved files written$/);
  await touch('touchStart', [{ x: 422, y: Math.round(62 * 390 / 480), id: 2 }]);
  await touch('touchEnd', []);
  await written;
  const file = '/save/config/kestro-blast/settings.ini';
  const text = await page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), file);
  assert.match(text, /^music_volume = 0$/m);
  // The tap chose an item and started no run.
  assert.strictEqual(await page.evaluate(() => Module._kestroGameState()), GAME.title);
  assert.strictEqual(await page.evaluate(() => Module._kestroOptionsOpen()), 1);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('touch: controls only on a touch screen; translucent over the picture without room', async () => {
  const plain = await browser.newContext();
  const { page } = await openPage(plain, '');
  await waitForTitle(page);
  assert.strictEqual(await page.locator('#touch').count(), 0);
  await plain.close();
  const cases = [
    [{ width: 390, height: 844 }, 'outside'], // upright: the bar below the picture
    [{ width: 1024, height: 768 }, 'over'],   // 4:3 tablet: no bars
  ];
  for (const [viewport, where] of cases) {
    const context = await browser.newContext({ hasTouch: true, viewport });
    const { page } = await openPage(context, '', viewport);
    await waitForTitle(page);
    assert.strictEqual(await page.getAttribute('#touch', 'class'), where, JSON.stringify(viewport));
    await context.close();
  }
});

// A minute of a run in real time, firing all along and turning now and
// then: the page's draws per second (its report lines) are reported; what
// fails is a stall, the fault this run once showed (seconds of 2-8 draws for
// half a minute): five seconds in a row under 20 draws, or a mean under 30.
// The goal of 58 is measured by bench/web_rates.js, not held here: a busy
// machine slows a healthy page too. The page never reloads itself.
test('a minute of a run in real time: draws per second', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  let loads = 0;
  page.on('load', () => ++loads);
  await startRun(page);
  await page.keyboard.down('z');
  await page.keyboard.down('ArrowUp');
  const draws = [];
  const started = Date.now();
  const onLine = (m) => {
    const r = /^fps \d+, draw(\d+), /.exec(m.text());
    if (r) draws.push(Number(r[1]));
  };
  page.on('console', onLine);
  for (let turn = 0; Date.now() - started < 62000; ++turn) {
    const key = turn % 2 ? 'ArrowLeft' : 'ArrowRight';
    await hold(page, key, 600);
    await page.waitForTimeout(1400);
    // A run lost on the way: the next one starts from the title.
    if (await page.evaluate(() => Module._kestroGameState()) === GAME.title) await hold(page, ' ', 200);
  }
  page.off('console', onLine);
  await page.keyboard.up('ArrowUp');
  await page.keyboard.up('z');
  const seconds = draws.slice(1); // the first second began before the run
  const mean = seconds.reduce((a, b) => a + b, 0) / seconds.length;
  console.log(`# real time at 640x480: ${seconds.length} s, ${mean.toFixed(1)} draws/s on average, ` +
              `${Math.min(...seconds)} in the slowest second`);
  assert.ok(seconds.length >= 58, `only ${seconds.length} report lines in a minute`);
  const stalled = seconds.findIndex((_, i) => i + 5 <= seconds.length &&
                                     seconds.slice(i, i + 5).every((d) => d < 20));
  assert.strictEqual(stalled, -1, `a stall from second ${stalled + 1}: ${seconds.join(' ')}`);
  assert.ok(mean >= 30, `${mean.toFixed(1)} draws/s: ${seconds.join(' ')}`);
  assert.strictEqual(loads, 0, 'the page loaded itself again');
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

// The published folder (make web-dist) on a plain static server: it plays,
// and once its service worker has the files, it plays again with the server
// gone. Every file but the page, the manifest and the worker has a hashed
// name, and the text ones have precompressed copies beside them.
test('the web-dist folder plays from a static server, then offline, then updates', async () => {
  const dist = path.join(webBuild, 'dist');
  const listing = fs.readdirSync(dist);
  for (const n of listing.filter((n) => !/\.(gz|br)$/.test(n))) {
    if (['index.html', 'manifest.webmanifest', 'sw.js'].includes(n)) continue;
    assert.match(n, /\.[0-9a-f]{12}\.[a-z]+$/, `${n} has no hashed name`);
  }
  for (const n of listing.filter((n) => /\.(js|wasm|data|html)$/.test(n)))
    assert.ok(listing.includes(n + '.gz') && listing.includes(n + '.br'), `${n}: no .gz or .br`);
  const manifest = JSON.parse(fs.readFileSync(path.join(dist, 'manifest.webmanifest'), 'utf8'));
  assert.deepStrictEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  for (const icon of manifest.icons) assert.ok(listing.includes(icon.src), icon.src);

  const distServer = await serve([['/', dist]], 0);
  const port = distServer.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const context = await browser.newContext();
  const { page, log } = await openPage(context);
  await page.goto(url);
  await waitForTitle(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The worker has every file once it is active (it installs them first).
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await new Promise((resolve) => distServer.close(resolve));
  distServer.closeAllConnections && distServer.closeAllConnections();

  const offline = await openPage(context);
  const title = waitForTitle(offline.page);
  await offline.page.goto(url);
  await title;
  await offline.page.mouse.click(320, 240);
  await hold(offline.page, ' ', 200);
  await offline.page.waitForFunction((p) => Module._kestroGameState() === p, GAME.playing);

  // A new version published at the same address: the next visit plays it,
  // and its worker leaves only its own files in the cache.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestro-dist-'));
  for (const n of ['kestro-blast.js', 'kestro-blast.wasm', 'kestro-blast.data', 'page.js', 'touch.js',
                   'index.html'])
    fs.copyFileSync(path.join(webBuild, n), path.join(folder, n));
  fs.appendFileSync(path.join(folder, 'page.js'), '// a new version\n');
  await promisify(execFile)('node', [path.join(root, 'web/make_dist.js'), folder,
                                     path.join(webBuild, 'icons'), path.join(folder, 'dist')]);
  const newWorker = fs.readFileSync(path.join(folder, 'dist', 'sw.js'), 'utf8');
  const newCache = /const cacheName = '([^']+)'/.exec(newWorker)[1];
  const again = await serve([['/', path.join(folder, 'dist')]], port);
  const updated = await openPage(context);
  await updated.page.goto(url);
  await waitForTitle(updated.page);
  await updated.page.waitForFunction((name) => caches.keys().then((k) => k.join() === name),
                                     newCache, { timeout: 30000, polling: 250 });
  assert.ok(await updated.page.evaluate(() => [...document.scripts].some((s) => /page\.[0-9a-f]{12}\.js/.test(s.src))));
  again.close();
  fs.rmSync(folder, { recursive: true, force: true });
  assert.deepStrictEqual([...log.errors, ...offline.log.errors, ...updated.log.errors], []);
  await context.close();
});

// A run left with ESC is kept as the last run (in IndexedDB); R on the title
// watches it, ESC leaves it: the keys reach the game although no action is
// bound to R.
test('R on the title watches the kept run, ESC leaves it', async () => {
  const context = await browser.newContext();
  const { page, log } = await openPage(context, '');
  await startRun(page);
  await hold(page, 'Escape', 200);
  await page.waitForFunction((t) => Module._kestroGameState() === t, GAME.title);
  await page.waitForFunction(() => Module.FS.readdir('/save/data/kestro-blast').includes('last-run.replay'));
  await hold(page, 'r', 200);
  await page.waitForFunction(() => Module._kestroWatchingReplay() === 1);
  await hold(page, 'Escape', 200);
  await page.waitForFunction(() => Module._kestroWatchingReplay() === 0);
  assert.strictEqual(await page.evaluate(() => Module._kestroGameState()), GAME.title);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('touch: REPLAY on the title watches the kept run', async () => {
  const { context, page, log, touch } = await openTouchPage();
  await waitForTitle(page);
  assert.ok(!(await page.locator('#touch .touch-replay').isVisible()), 'REPLAY shown with no run kept');
  await touch('touchStart', [{ x: 422, y: 195, id: 1 }]); // a tap on the title starts a run
  await page.waitForFunction((p) => Module._kestroGameState() === p, GAME.playing);
  await touch('touchEnd', []);
  await hold(page, 'Escape', 200);
  await page.waitForFunction((t) => Module._kestroGameState() === t, GAME.title);
  await page.locator('#touch .touch-replay').waitFor({ state: 'visible' });
  const b = await page.locator('#touch .touch-replay').boundingBox();
  await touch('touchStart', [{ x: b.x + b.width / 2, y: b.y + b.height / 2, id: 2 }]);
  await page.waitForFunction(() => Module._kestroWatchingReplay() === 1);
  await touch('touchEnd', []);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('replays play to the same digest on the desktop and in the browser, either way', async () => {
  const fight = path.join(replayFolder, 'fight.replay');
  const pilot = path.join(replayFolder, 'pilot-normal.replay');
  const native = await simSummary(['--keys', path.join(keyFolders.sim, 'fight.keys'),
                                   '--frames', '900', '--no-pixels', '--record', fight]);
  const nativePilot = await simSummary(['--pilot', 'normal', '--invulnerable', '--until', 'title',
                                        '--no-pixels', '--record', pilot]);
  const context = await browser.newContext();
  // Recorded on the desktop, played in the browser: a script and a whole
  // aided NORMAL clear.
  for (const [file, expected] of [['fight.replay', native], ['pilot-normal.replay', nativePilot]]) {
    // file=: the page plays a replay file as kestro-sim --replay does.
    const { page, log, summary } = await replay(context, `file=/files/${file}`);
    assert.strictEqual(summary, expected, file);
    assert.deepStrictEqual(log.errors, []);
    await page.close();
  }
  // Recorded in the browser, played on the desktop.
  const { page, summary } = await replay(context, 'keys=/keys/sim/fight.keys&frames=900&record=1');
  assert.strictEqual(summary, native);
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/recorded.replay')));
  const recorded = path.join(replayFolder, 'browser.replay');
  fs.writeFileSync(recorded, Buffer.from(bytes));
  assert.strictEqual(await simSummary(['--replay', recorded, '--no-pixels']), native);
  await context.close();
});
