// The game's page in Debian's chromium, played as a person would: held touches on a phone,
// mouse presses on a desktop. The game's state is read through the page's test hooks
// (Module._bs_web_status, _bs_web_locate, _bs_web_dump), never guessed from pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, statSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../scripts/web-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const SITE = path.resolve(process.env.BANKSHOT_SITE || path.join(here, '../../build-web/site'));
const FAILURES = path.join(here, 'failures');
const SITE_FILES = ['index.html', 'manifest.webmanifest', 'sw.js', 'game.js', 'game.wasm',
  'game.data', 'icon-192.png', 'icon-512.png'];

const LEVEL1 = JSON.parse(readFileSync(path.join(here, '../../content/solutions/level01.json'), 'utf8'));

const VIEWPORTS = [
  { name: 'desktop', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, touch: false },
  { name: 'phone', viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, touch: true },
];

let server;
let browser;
let url;

before(async () => {
  assert.ok(statSync(path.join(SITE, 'index.html'), { throwIfNoEntry: false }),
    `no site in ${SITE}: run scripts/web-build.sh`);
  server = await startServer(SITE);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the site fits its size budget', () => {
  let total = 0;
  const lines = [];
  for (const f of SITE_FILES) {
    const bytes = readFileSync(path.join(SITE, f));
    const gz = gzipSync(bytes, { level: 9 }).length;
    total += gz;
    lines.push(`  ${f.padEnd(22)} ${String(bytes.length).padStart(9)} bytes ${String(gz).padStart(8)} gzip`);
  }
  console.log(`site size:\n${lines.join('\n')}\n  total ${total} bytes gzip (budget 1.2 MB)`);
  assert.ok(total <= 1.2e6, `site is ${total} bytes gzip`);
  // Every file the service worker caches is there to be cached.
  const sw = readFileSync(path.join(SITE, 'sw.js'), 'utf8');
  for (const f of SITE_FILES.filter((x) => x !== 'sw.js'))
    assert.ok(sw.includes(`'./${f}'`), `sw.js does not cache ${f}`);
  const manifest = JSON.parse(readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(manifest.display, 'fullscreen');
  for (const icon of manifest.icons) assert.ok(readdirSync(SITE).includes(icon.src), icon.src);
});

// One person at one screen: their finger (or mouse), and reads of the game's state.
class Player {
  constructor(page, cdp, touch) {
    this.page = page;
    this.cdp = cdp;
    this.touch = touch;
  }
  hook(name, arg) {
    return this.page.evaluate(([n, a]) => {
      const p = a === undefined ? Module['_' + n]() : Module.ccall(n, 'number', ['string'], [a]);
      return JSON.parse(Module.UTF8ToString(p));
    }, [name, arg]);
  }
  status() { return this.hook('bs_web_status'); }
  async dump() { return this.hook('bs_web_dump'); }
  async until(what, check, seconds = 15) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
      last = await check();
      if (last) return last;
      await this.page.waitForTimeout(50);
    }
    throw new Error(`waited ${seconds} s for ${what}`);
  }
  async locate(what) {
    const r = await this.hook('bs_web_locate', what);
    assert.ok(r.cx !== undefined, `nothing on the page is "${what}"`);
    return { x: r.cx, y: r.cy };
  }
  async down(p) {
    if (this.touch) {
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
    } else {
      await this.page.mouse.move(p.x, p.y);
      await this.page.mouse.down();
    }
  }
  async move(p) {
    if (this.touch) await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
    else await this.page.mouse.move(p.x, p.y);
  }
  async up() {
    if (this.touch) await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    else await this.page.mouse.up();
  }
  // A real press: held a little, as every finger and click is.
  async press(what, holdMs = 150) {
    await this.down(await this.locate(what));
    await this.page.waitForTimeout(holdMs);
    await this.up();
  }
  // Aim by dragging from `from` to `to` (world points), hold, and fire by lifting.
  async shoot(from, to) {
    const a = await this.locate(`world:${from[0]},${from[1]}`);
    const b = await this.locate(`world:${to[0]},${to[1]}`);
    await this.down(a);
    for (let i = 1; i <= 6; ++i) {
      await this.page.waitForTimeout(40);
      await this.move({ x: a.x + (b.x - a.x) * i / 6, y: a.y + (b.y - a.y) * i / 6 });
    }
    await this.page.waitForTimeout(300);
    await this.up();
  }
  async firstFrame() {
    await this.page.waitForFunction(() => window.Module?.bankshotPage?.firstFrameMs, null,
      { timeout: 30000 });
    return this.page.evaluate(() => Module.bankshotPage.firstFrameMs);
  }
  // Waits for the scene, then lets its screen come in as a person would before touching it.
  async scene(name, seconds, settle = 1.2) {
    const s = await this.until(`scene ${name}`, async () => {
      const st = await this.status();
      return st.scene === name && st;
    }, seconds);
    await this.until(`${name} to settle`, async () => (await this.status()).time >= s.time + settle);
  }
}

function object(dump, p) {
  const o = dump.objects.find((x) => x.path === p);
  assert.ok(o, `no object ${p} in the dump`);
  return o;
}
function field(dump, p, type, name) {
  const c = object(dump, p).components.find((x) => x.type === type);
  assert.ok(c, `${p} has no ${type}`);
  return c.fields[name];
}

for (const vp of VIEWPORTS) {
  test(`a new player's first level on a ${vp.name} (${vp.viewport.width}x${vp.viewport.height})`, async () => {
    const context = await browser.newContext({
      viewport: vp.viewport, deviceScaleFactor: vp.deviceScaleFactor, hasTouch: vp.touch,
      isMobile: vp.touch,
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const cdp = await context.newCDPSession(page);
    const me = new Player(page, cdp, vp.touch);
    let step = 'load';
    try {
      await page.goto(url);
      const firstMs = await me.firstFrame();
      assert.equal(await page.textContent('#status'), '', 'the loading note is gone');
      const s = await me.status();
      // The canvas fills the page at the device's pixel ratio.
      assert.deepEqual(s.framebuffer, [Math.round(vp.viewport.width * vp.deviceScaleFactor),
        Math.round(vp.viewport.height * vp.deviceScaleFactor)]);

      step = 'consent';
      await me.until('the consent form', async () => (await me.status()).consentVisible);
      await page.waitForTimeout(1000);  // frames after the first, for the gap figure
      const gaps = await page.evaluate(() => ({ max: Module.bankshotPage.maxGapMs, frames: Module.bankshotPage.frames }));
      console.log(`${vp.name}: first frame ${firstMs.toFixed(0)} ms after navigation (budget 600); ` +
        `longest frame gap after it ${gaps.max.toFixed(0)} ms over ${gaps.frames} frames (budget 50)`);
      await me.press('overlay:consent');
      await me.until('the form to close', async () => !(await me.status()).consentVisible);

      step = 'levels';
      await me.scene('MainMenu');
      await me.until('the home page', async () =>
        object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      await me.press('Canvas/Home/Levels');
      await me.until('the level select', async () =>
        !object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      await page.waitForTimeout(500);
      await me.press('Canvas/LevelSelect/Botones/Level1');

      step = 'level 1';
      await me.scene('Level1');

      // The phone is locked for a second (the page hidden: the browser's visibility event,
      // raised here by hand): no frame advances, and play resumes where it was.
      step = 'hidden page';
      const before = (await me.status()).time;
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await page.waitForTimeout(1000);
      const hidden = await me.status();
      assert.ok(hidden.hidden, 'the game knows the page is hidden');
      assert.ok(hidden.time - before < 0.3, `game time ran on while hidden: ${before} -> ${hidden.time}`);
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await me.until('play to resume', async () => (await me.status()).time > hidden.time + 0.2);
      assert.ok((await me.status()).time - hidden.time < 1, 'the hidden second was not played');
      step = 'level 1';
      // The stored solution's first shot (content/solutions/), aimed by a drag towards it.
      const aim = LEVEL1.shots[0].aim;
      await me.shoot([aim[0] - 2, aim[1] - 1], aim);
      await me.until('the level-complete menu', async () =>
        object(await me.dump(), 'Level/LevelComplete').activeInHierarchy, 10);
      // Everything the level wrote is on IndexedDB before the page goes.
      await me.until('the save to reach IndexedDB', () =>
        page.evaluate(() => !Module.bankshotPage.dirty && !Module.bankshotPage.syncing &&
          Module.bankshotPage.syncs > 0), 5);

      // The browser's back button is the game's Back: from the level to the main menu.
      step = 'back button';
      await page.goBack({ waitUntil: 'commit', timeout: 5000 }).catch(() => {});
      await me.scene('MainMenu', 5, 0);

      step = 'reload';
      await page.reload();
      await me.firstFrame();
      await me.scene('MainMenu');
      assert.equal((await me.status()).consentVisible, false, 'the consent answer was kept');
      await me.until('the home page', async () =>
        object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      await me.press('Canvas/Home/Levels');
      await me.until('the level select', async () =>
        !object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      const d = await me.dump();
      assert.equal(field(d, 'Canvas/LevelSelect/Botones/Level2', 'Button', 'interactable'), true,
        'level 2 is open');
      assert.deepEqual(field(d, 'Canvas/LevelSelect/Botones/Level1/Medal1', 'Image', 'color'),
        [1, 1, 1, 1], "level 1's first medal shows");
      assert.ok(d.prefs.ints.level1 >= 1, 'level 1 is stored as won');

      step = 'offline';
      await context.setOffline(true);
      await page.reload();
      await me.firstFrame();
      await me.scene('MainMenu');
      await me.until('the home page', async () =>
        object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      await me.press('Canvas/Home/Levels');
      await me.until('the level select offline', async () =>
        !object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      assert.equal(await page.isVisible('#turn'), false, 'no "turn your phone" note in landscape');
      if (vp.touch) {
        // Turned upright: the game keeps its letterboxed view and the page asks to turn back.
        step = 'portrait';
        await page.setViewportSize({ width: vp.viewport.height, height: vp.viewport.width });
        assert.equal(await page.isVisible('#turn'), true, 'the "turn your phone" note shows');
        const w = vp.viewport.height * vp.deviceScaleFactor;
        await me.until('the canvas to follow', async () => {
          const fb = (await me.status()).framebuffer;
          return fb[0] === Math.round(w) && Math.abs(fb[1] - w * 9 / 16) <= 1;
        }, 5);
        // Still played by touch there: Back on the level select returns to the home page.
        await page.waitForTimeout(300);
        await me.press('Canvas/LevelSelect/Back');
        await me.until('the home page upright', async () =>
          object(await me.dump(), 'Canvas/Home').activeInHierarchy);
      }
      assert.deepEqual(errors, []);
    } catch (e) {
      mkdirSync(FAILURES, { recursive: true });
      const shot = path.join(FAILURES, `${vp.name}-${step.replace(/\W+/g, '-')}.png`);
      await page.screenshot({ path: shot }).catch(() => {});
      e.message += ` (at "${step}"; screenshot ${shot}; page errors: ${JSON.stringify(errors)})`;
      throw e;
    } finally {
      await context.close();
    }
  });
}
