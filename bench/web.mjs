// The web version's figures in headless Chromium as a phone (390 x 844 CSS px, scale 3) on
// loopback: bytes transferred (compressed, as served), navigation to the first drawn menu
// frame, and the frame times of level 5's busiest moment (hard mode, the bot playing).
// node bench/web.mjs [WEB_DIR]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as phone from '../tests/web/phone.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = phone.webBuild(process.argv[2] || path.join(here, '..', 'build-web'));
if (build.missing) {
  console.log(`bench/web: ${build.missing}`);
  process.exit(1);
}
const server = await phone.serve(build.dir, path.join(here, '..', 'web', 'serve.mjs'));
const pct = (v, p) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN;
};
const median = (v) => pct(v, 50);

// Marks the first animation frame after the menu is the running scene, from navigation start.
const markMenu = () => {
  const look = () => {
    try {
      if (window.redhood && window.redhood.ready() && window.redhood.dump().scene === 'menu') {
        requestAnimationFrame(() => { window.__menuDrawnAt = performance.now(); });
        return;
      }
    } catch (e) {}
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

try {
  // 1 and 2: five cold loads, each in a fresh browser context (nothing cached).
  const firsts = [];
  let bytes = 0, files = 0;
  const { browser } = await phone.openPhone(build.dir);
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({ viewport: { width: phone.PHONE.width, height: phone.PHONE.height },
      deviceScaleFactor: phone.PHONE.scale, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.addInitScript(markMenu);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let total = 0, count = 0;
    cdp.on('Network.loadingFinished', (e) => { total += e.encodedDataLength; count++; });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__menuDrawnAt !== undefined, null, { timeout: 60000 });
    firsts.push(await page.evaluate(() => window.__menuDrawnAt));
    if (i === 0) { bytes = total; files = count; }
    await context.close();
  }
  console.log(`  transferred: ${(bytes / 1e6).toFixed(2)} MB compressed in ${files} responses (page, script, wasm, packed assets; headers included)`);
  console.log(`  navigation to the first drawn menu frame: ${median(firsts).toFixed(0)} ms median of five cold loads (best ${Math.min(...firsts).toFixed(0)}, worst ${Math.max(...firsts).toFixed(0)})`);

  // 3: level 5, hard, the bot playing; each frame's work in the page's main loop.
  const context = await browser.newContext({ viewport: { width: phone.PHONE.width, height: phone.PHONE.height },
    deviceScaleFactor: phone.PHONE.scale, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${server.url}?autoplay&seed=1&level=5&mode=hard`, { waitUntil: 'load' });
  await phone.waitFor(page, 'level 5 playing', (s) => s.scene === 'level' && s.hud && s.hud.state === 'playing', 60);
  const run = await page.evaluate(() => new Promise((resolve) => {
    const frames = []; // [at, work ms, interval ms, characters]
    let started = 0, lastAt = 0, characters = 0, n = 0;
    Module.preMainLoop = () => { started = performance.now(); };
    Module.postMainLoop = () => {
      const now = performance.now();
      frames.push([now, now - started, lastAt ? started - lastAt : NaN, characters]);
      lastAt = started;
      if (++n % 15 === 0) {
        const s = window.redhood.dump();
        characters = s.level ? s.level.characters.filter((c) => !c.dead).length : 0;
        if (s.scene !== 'level' || (s.hud && s.hud.state !== 'playing') || frames.length > 60 * 90) {
          Module.preMainLoop = Module.postMainLoop = undefined;
          resolve(frames);
        }
      }
    };
  }));
  // The busiest six seconds: the most characters on the path, on average.
  const windowMs = 6000;
  let best = 0, bestFrom = 0;
  for (let i = 0, j = 0, sum = 0; j < run.length; j++) {
    sum += run[j][3];
    while (run[j][0] - run[i][0] > windowMs) sum -= run[i++][3];
    if (j - i > 0 && sum / (j - i + 1) > best) { best = sum / (j - i + 1); bestFrom = i; }
  }
  const busiest = run.filter((f) => f[0] >= run[bestFrom][0] && f[0] <= run[bestFrom][0] + windowMs);
  const work = busiest.map((f) => f[1]);
  const intervals = busiest.map((f) => f[2]).filter((v) => !Number.isNaN(v));
  console.log(`  level 5 (hard, bot) busiest six seconds: ${best.toFixed(1)} characters on average, ${busiest.length} frames of ${run.length} played`);
  console.log(`    frame work in the page's loop (steps + drawing): p50 ${median(work).toFixed(2)} ms, p99 ${pct(work, 99).toFixed(2)} ms`);
  console.log(`    frame to frame: p50 ${median(intervals).toFixed(2)} ms, p99 ${pct(intervals, 99).toFixed(2)} ms`);
  await browser.close();
} finally {
  server.stop();
}
