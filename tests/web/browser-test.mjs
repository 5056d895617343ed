// The web version in a real browser: headless Chromium as a portrait phone (390 x 844 CSS px,
// device scale 3, touch), touched through the DevTools protocol. The menu shows; START, EASY and
// a touch start level 1; a wolf, fox or bat over a target is touched and judged; the music
// setting is changed on the menu and read back after a reload.
// node browser-test.mjs WEB_DIR ASSET_DIR OUT_DIR   (exit 77, skipped, when WEB_DIR has no build)
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import * as phone from './phone.mjs';

const [webDir = 'build-web', assets = 'build/assets', outDir = 'build/test-tmp/web'] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const build = phone.webBuild(webDir);
if (build.missing) {
  console.log(`SKIPPED: ${build.missing}`);
  process.exit(77);
}
fs.mkdirSync(outDir, { recursive: true });

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${detail ? ` (${detail})` : ''}`);
  ok ? passed++ : failed++;
  return ok;
}

const places = phone.menuPlaces(assets);
const server = await phone.serve(build.dir, path.join(here, '..', '..', 'web', 'serve.mjs'));
const { browser, page, cdp } = await phone.openPhone(build.dir);
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

async function toMenu() {
  await page.goto(server.url, { waitUntil: 'load' });
  await phone.waitFor(page, 'the menu', (d) => d.scene === 'menu' && !d.fading, 60);
}

try {
  await toMenu();
  await phone.sleep(3000);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas'), b = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: b.width, cssH: b.height, scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
  });
  check(Math.abs(canvas.cssW / canvas.cssH - 750 / 1134) < 0.01 && canvas.cssW <= 390 && canvas.cssH <= 844,
    'the canvas keeps the portrait aspect within the page', JSON.stringify(canvas));
  check(canvas.w >= canvas.cssW * 2.9 && canvas.scrollW <= 390 && canvas.scrollH <= 844,
    'the canvas is drawn at the screen\'s density and the page does not scroll', `${canvas.w} x ${canvas.h} px`);

  // The title card gives way to the menu's buttons; the screenshot is of the settled menu.
  await phone.sleep(6000);
  await page.screenshot({ path: path.join(outDir, 'menu.png') });

  // START, EASY, then a touch on the path starts level 1.
  await phone.touch(page, cdp, places.start.x, places.start.y);
  await phone.sleep(1500);
  await phone.touch(page, cdp, places.easy.x, places.easy.y);
  let d = await phone.waitFor(page, 'level 1', (s) => s.scene === 'level' && !s.fading && s.hud && s.hud.state === 'waiting', 20);
  check(d.data.Level === 1 && d.data.Mode === 0, 'START and EASY start level 1 in easy mode', `Level ${d.data.Level}, Mode ${d.data.Mode}`);
  await phone.touch(page, cdp, places.path.x, places.path.y);
  d = await phone.waitFor(page, 'play after the countdown', (s) => s.hud && s.hud.state === 'playing', 20);
  check(true, 'a touch starts the countdown and play');
  await page.screenshot({ path: path.join(outDir, 'level1.png') });

  // A walker over a target, touched: judged Perfect or Good. The walker is caught as it comes
  // onto the target, so the touch lands while it is over it even when the machine is slow to
  // pass the touch on; a walker missed all the same is followed by another, three at most.
  const judged = (s) => s.data.Perfect + s.data.Good;
  const targets = [];
  for (const t of d.hud.targets) targets.push(await phone.toPage(page, t.x, t.y));
  let result = null;
  for (let attempt = 1; attempt <= 3 && !result; attempt++) {
    const before = await phone.dump(page);
    const over = await page.evaluate(async () => {
      const end = performance.now() + 40000;
      while (performance.now() < end) {
        const s = window.redhood.dump();
        if (s.hud && s.level && s.hud.state === 'playing') {
          for (const c of s.level.characters) {
            if (c.dead || !['Wolf', 'Fox', 'Bat'].includes(c.kind)) continue;
            const i = s.hud.targets.findIndex((t) => Math.abs(t.x - c.x) < t.w / 2 && c.screenY - t.y < c.h * 0.45 && c.screenY - t.y > -c.h * 0.1);
            if (i >= 0) return { lane: i, kind: c.kind };
          }
        }
        await new Promise((r) => requestAnimationFrame(r));
      }
      return null;
    });
    if (!check(over !== null, `a walker reaches a target (try ${attempt})`, over ? `${over.kind} in lane ${over.lane}` : 'none in 40 s')) break;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...targets[over.lane], id: 1 }] });
    await phone.sleep(30);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const after = await phone.waitFor(page, 'the judgement', (s) => judged(s) > judged(before) || s.data.Miss > before.data.Miss, 5).catch(() => null);
    if (after && judged(after) > judged(before)) result = after;
    else console.log(`  try ${attempt}: ${after ? 'judged a miss' : 'not judged'}; the next walker`);
  }
  check(result !== null, 'the touched target is judged Perfect or Good',
    result ? `Perfect ${result.data.Perfect}, Good ${result.data.Good}, Miss ${result.data.Miss}` : 'three walkers missed');

  // A hidden page (another tab, the phone locked) is the game in the background: no time
  // passes until it shows again.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await phone.sleep(300);
  const hiddenAt = (await phone.dump(page)).time;
  await phone.sleep(1000);
  const stillAt = (await phone.dump(page)).time;
  await setHidden(false);
  await phone.sleep(1000);
  const shownAt = (await phone.dump(page)).time;
  check(stillAt - hiddenAt < 0.05 && shownAt - stillAt > 0.5, 'a hidden page stops the game and a shown one goes on',
    `game time ${hiddenAt} -> ${stillAt} hidden, ${shownAt} shown`);

  // The music setting, changed on the menu, is there after a reload.
  await toMenu();
  await phone.sleep(9000);
  const was = (await phone.dump(page)).data.turnOffMusic;
  await phone.touch(page, cdp, places.music.x, places.music.y);
  d = await phone.waitFor(page, 'the music setting to change', (s) => s.data.turnOffMusic !== was, 5).catch(() => null);
  check(d !== null, 'the music button changes the setting', `turnOffMusic ${was} -> ${d && d.data.turnOffMusic}`);
  await page.evaluate(() => window.redhood.saved());
  await toMenu();
  d = await phone.dump(page);
  check(d.data.turnOffMusic === !was, 'the music setting is read back after a reload', `turnOffMusic ${d.data.turnOffMusic}`);

  // Script commands from the page.
  let refused = '';
  try {
    await page.evaluate(() => window.redhood.run('no-such-command'));
  } catch (e) {
    refused = String(e.message || e);
  }
  check(/unknown command/.test(refused), 'window.redhood.run refuses a bad line with its error', refused.split('\n')[0]);
  await page.evaluate(() => window.redhood.run('start 1 easy'));
  d = await phone.waitFor(page, 'the level started by window.redhood.run', (s) => s.scene === 'level', 10).catch(() => null);
  check(d !== null, 'window.redhood.run runs a script command');
  check(errors.length === 0, 'no errors on the page', errors.slice(0, 3).join(' | '));
} catch (e) {
  check(false, 'the browser run', String(e && e.stack || e));
} finally {
  await browser.close().catch(() => {});
  server.stop();
}
console.log(`screenshots in ${path.resolve(outDir)}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
