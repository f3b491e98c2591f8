// Draw rates of the web build in headless chromium on SwiftShader:
//  - the whole_run key script replayed frame by frame with every frame drawn
//    at 640 x 480 and waited for: the time it takes and its slowest frame;
//  - a run in real time with fire held (turning now and then, a new run
//    started when one is lost), at each window size: draws per second.
// Usage (after `make web-test` has installed playwright-core):
//   NODE_PATH=build-web/npm/node_modules node bench/web_rates.js [build-web] [seconds] [WxH ...]
// Defaults: 180 seconds, 640x480 and 1920x1080. RENDER_SCALE=native (or 1-3)
// writes that render_scale into the page's settings.ini first.
'use strict';
const path = require('node:path');
const os = require('node:os');
const { chromium } = require('playwright-core');
const { serve } = require('../web/serve.js');

const root = path.resolve(__dirname, '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const seconds = Number(process.argv[3] || 180);
const sizes = process.argv.slice(4).length ? process.argv.slice(4) : ['640x480', '1920x1080'];

async function wholeRun(browser, base) {
  const page = await browser.newPage();
  const started = Date.now();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const done = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('draws '),
                                              timeout: 1800000 });
  await page.goto(`${base}replay.html?keys=/keys/whole_run.keys&frames=20000&until=title` +
                  '&canvas=640x480&timing=1');
  await done;
  console.log(`whole_run replayed at 640x480 in ${((Date.now() - started) / 1000).toFixed(1)} s: ` +
              `${lines.find((l) => l.startsWith('summary '))}; ${lines.find((l) => l.startsWith('draws '))}`);
  await page.close();
}

async function realTime(browser, base, size) {
  const [width, height] = size.split('x').map(Number);
  const page = await browser.newPage({ viewport: { width, height } });
  const draws = [];
  let loads = process.env.RENDER_SCALE ? -1 : 0, runs = 1;
  page.on('load', () => ++loads);
  page.on('console', (m) => {
    const r = /^fps \d+, draw(\d+), /.exec(m.text());
    if (r) draws.push(Number(r[1]));
  });
  const title = () => page.waitForFunction(() => window.Module && Module.calledRun &&
                                           Module._kestroGameState() === 3, null, { timeout: 60000 });
  await page.goto(base);
  await title();
  if (process.env.RENDER_SCALE) {
    await page.evaluate((scale) => new Promise((resolve) => {
      Module.FS.mkdirTree('/save/config/kestro-blast');
      Module.FS.writeFile('/save/config/kestro-blast/settings.ini', `render_scale = ${scale}\n`);
      Module.FS.syncfs(false, resolve);
    }), process.env.RENDER_SCALE);
    await page.reload();
    await title();
  }
  const key = async (k, ms) => {
    await page.keyboard.down(k);
    await page.waitForTimeout(ms);
    await page.keyboard.up(k);
  };
  await page.mouse.click(width / 2, height / 2);
  await key(' ', 200);
  await page.keyboard.down('z');
  await page.keyboard.down('ArrowUp');
  const first = draws.length + 1;
  const started = Date.now();
  for (let turn = 0; Date.now() - started < seconds * 1000; ++turn) {
    await key(turn % 2 ? 'ArrowLeft' : 'ArrowRight', 600);
    await page.waitForTimeout(1400);
    if (await page.evaluate(() => Module._kestroGameState()) === 3) {
      await key(' ', 200);
      ++runs;
    }
  }
  const canvas = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
  const s = draws.slice(first);
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  const sorted = [...s].sort((a, b) => a - b);
  console.log(`real time at ${size} (canvas ${canvas}), ${s.length} s, fire held, ${runs} run(s): ` +
              `${mean.toFixed(1)} draws/s on average, slowest second ${sorted[0]}, ` +
              `tenth percentile ${sorted[Math.floor(s.length / 10)]}, ` +
              `seconds under 50: ${s.filter((d) => d < 50).length}, page loads again: ${loads - 1}`);
  await page.close();
}

(async () => {
  const server = await serve([['/keys/', path.join(root, 'tests/web')], ['/', build]], 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  console.log(`machine: ${os.cpus().length} CPUs, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  await wholeRun(browser, base);
  for (const size of sizes) await realTime(browser, base, size);
  await browser.close();
  server.close();
})();
