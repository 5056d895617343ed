// What the browser test and the browser benchmark share: the web version served on loopback,
// Debian's Chromium (found on PATH, or REDHOOD_CHROMIUM) emulating a portrait phone with touch,
// touches dispatched through the DevTools protocol, and the game's state read from the page.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const DESIGN = { width: 750, height: 1134 };
export const PHONE = { width: 390, height: 844, scale: 3 };

/// The web version's folder, or null (with the reason) when there is none to test.
export function webBuild(dir) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) return { missing: `no web version in ${dir} (scripts/web builds it)` };
  if (!fs.existsSync(path.join(dir, 'node_modules', 'playwright-core'))) return { missing: `no playwright-core in ${dir}/node_modules (scripts/web installs it)` };
  return { dir: path.resolve(dir) };
}

export function findChromium() {
  if (process.env.REDHOOD_CHROMIUM) return process.env.REDHOOD_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  return null;
}

/// Starts web/serve.mjs on a free loopback port; resolves to { url, stop }.
export function serve(dir, serveScript) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [serveScript, dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start in 10 s')), 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], stop: () => child.kill() });
      }
    });
    child.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

/// Chromium with the flags this machine needs, as a phone; resolves to { browser, context, page, cdp, profile }.
export async function openPhone(dir) {
  const require = createRequire(path.join(dir, 'node_modules', '/'));
  const { chromium } = require('playwright-core');
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (scripts/deps-web installs it)');
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    // The sandbox can only be turned on for a user who is not root.
    chromiumSandbox: !root,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
  const context = await browser.newContext({
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.scale,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  return { browser, context, page, cdp };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function dump(page) {
  return page.evaluate(() => (window.redhood && window.redhood.ready() ? window.redhood.dump() : null));
}

/// Waits (on the page's real clock) until test(dump) holds; returns that dump.
export async function waitFor(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    try {
      last = await dump(page);
    } catch (e) {
      last = null; // the page is between two loads
    }
    if (last && test(last)) return last;
    await sleep(25);
  }
  throw new Error(`waited ${seconds} s for ${what}; last state: ${JSON.stringify(last && { scene: last.scene, hud: last.hud })}`);
}

/// A design point (origin bottom left, y up) in the page's CSS pixels.
export async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x / DESIGN.width) * r.width, y: r.top + (1 - y / DESIGN.height) * r.height };
}

/// A finger down on a design point, held for a moment, and lifted.
export async function touch(page, cdp, x, y, holdMs = 50) {
  const at = await toPage(page, x, y);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  await sleep(holdMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

/// A PNG's width and height, from its header.
export function pictureSize(file) {
  const b = fs.readFileSync(file);
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20) };
}

/// Where the menu puts its buttons, by its layout rules over the art's sizes.
export function menuPlaces(assets) {
  const W = DESIGN.width, H = DESIGN.height, cy = 0.27 * H;
  const size = (name) => pictureSize(path.join(assets, name));
  const mode = size('mediummode.png').height;
  return {
    start: { x: 0.5 * W, y: cy + 100 + 0.7 * size('start_btn.png').height },
    easy: { x: 0.5 * W, y: cy + 1.2 * mode },
    music: { x: 0.5 * W + 120, y: cy - 100 - 1.7 * 34 - 0.44 * size('musicon_btn.png').height },
    path: { x: 375, y: 700 },
  };
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), name));
}
