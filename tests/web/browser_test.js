// Browser tests of the web build: Debian's chromium, headless on SwiftShader,
// driven over the DevTools protocol by playwright-core. The page is served
// from the build folder on 127.0.0.1, as `make web-serve` does.
//   KESTRO_WEB_BUILD=build-web KESTRO_SIM=build/kestro-sim node tests/web/browser_test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { execFile } = require('node:child_process');
const { promisify } = require('node:util');
const { chromium } = require('playwright-core');
const { serve } = require('../../web/serve.js');

const root = path.resolve(__dirname, '../..');
const webBuild = path.resolve(root, process.env.KESTRO_WEB_BUILD || 'build-web');
const nativeSim = path.resolve(root, process.env.KESTRO_SIM || 'build/kestro-sim');
const keyFolders = { sim: path.join(root, 'tests/sim'), web: __dirname };

let server, browser, base;

test.before(async () => {
  server = await serve([['/keys/sim/', keyFolders.sim], ['/keys/web/', keyFolders.web],
                        ['/', webBuild]], 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  // The browser's own sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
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

async function replay(context, keys, query) {
  const { page, log } = await openPage(context);
  const summary = nextLine(page, /^summary /, 600000);
  await page.goto(`${base}replay.html?keys=/keys/${keys}&${query}`);
  return { page, log, summary: await summary };
}

test('a whole run replays to the native digest, and a reload keeps its best score', async () => {
  const script = path.join(keyFolders.web, 'whole_run.keys');
  const native = simSummary(['--keys', script, '--frames', '20000', '--until', 'title', '--no-pixels']);
  const context = await browser.newContext();
  const { page, log, summary } = await replay(context, 'web/whole_run.keys',
                                              'frames=20000&until=title&scores=saved');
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
