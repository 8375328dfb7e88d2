// What every browser test of the game shares: the site served on loopback, one chromium,
// a player's finger or mouse, and reads of the game's state through the page's test hooks.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../scripts/web-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SITE = path.resolve(process.env.BANKSHOT_SITE || path.join(here, '../../build-web/site'));
export const FAILURES = path.join(here, 'failures');
export const SCENES = Object.fromEntries(JSON.parse(readFileSync(path.join(here, '../../content/scenes.json'),
  'utf8')).map((s) => [s.index, s.name]));

// The site and the browser of a test file, started before its tests and closed after them:
// `site.browser` and `site.url` are set once `before` has run.
export function useSite() {
  const site = { server: null, browser: null, url: null };
  before(async () => {
    assert.ok(statSync(path.join(SITE, 'index.html'), { throwIfNoEntry: false }),
      `no site in ${SITE}: run scripts/web-build.sh`);
    site.server = await startServer(SITE);
    site.url = `http://127.0.0.1:${site.server.address().port}/`;
    site.browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    // A player's browser is already running and drawing: the first WebGL page of a freshly
    // started one pays for starting its graphics, which is not the page's start-up.
    const warm = await site.browser.newPage();
    await warm.setContent('<canvas></canvas>');
    await warm.evaluate(() => new Promise((done) => {
      const gl = document.querySelector('canvas').getContext('webgl');
      gl.clear(gl.COLOR_BUFFER_BIT);
      requestAnimationFrame(() => requestAnimationFrame(done));
    }));
    await warm.close();
  });
  after(async () => {
    await site.browser?.close();
    site.server?.close();
  });
  return site;
}

// One person at one screen: their finger (or mouse), and reads of the game's state.
export class Player {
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
  frames() { return this.page.evaluate(() => Module.bankshotPage.frames); }
  audio() { return this.page.evaluate(() => Module.bankshotPage.audio()); }
  // The page's visibility as the browser reports it to the page (headless chromium keeps every
  // page visible whatever is done to its window).
  // Returns the frames drawn up to that moment.
  hide(hidden) {
    return this.page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return Module.bankshotPage.frames;
    }, hidden);
  }
  // Escape, held as a key is.
  async key(name) {
    await this.page.keyboard.down(name);
    await this.page.waitForTimeout(100);
    await this.page.keyboard.up(name);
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

// A browser window of its own with one tab opened at `address`, as a link or the home-screen
// icon opens the game. (A tab opened blank and then sent to the address, as newPage and goto
// do, tears the blank page's compositor down on the game's thread about a second later: 50-170
// ms with no frame while SwiftShader is busy, which no player's tab does.)
export async function openTab(browser, address, options) {
  const cdp = await browser.newBrowserCDPSession();
  const known = new Set((await cdp.send('Target.getBrowserContexts')).browserContextIds);
  const context = await browser.newContext(options);
  const made = (await cdp.send('Target.getBrowserContexts')).browserContextIds
    .filter((id) => !known.has(id));
  assert.equal(made.length, 1, 'one new browser context');
  const [page] = await Promise.all([context.waitForEvent('page'),
    cdp.send('Target.createTarget', { url: address, browserContextId: made[0] })]);
  await cdp.detach();
  return { context, page };
}

export function object(dump, p) {
  const o = dump.objects.find((x) => x.path === p);
  assert.ok(o, `no object ${p} in the dump`);
  return o;
}
export function field(dump, p, type, name) {
  const c = object(dump, p).components.find((x) => x.type === type);
  assert.ok(c, `${p} has no ${type}`);
  return c.fields[name];
}

// A page of its own for a test: a desktop window played with the mouse and keys. Failures
// save a screenshot; the page's errors fail the test; its warnings are kept for checks.
export async function onDesktop(browser, name, body) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  const warnings = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
  const me = new Player(page, await context.newCDPSession(page), false);
  const at = { step: 'load' };
  try {
    await body({ context, page, me, at, warnings });
    assert.deepEqual(errors, []);
  } catch (e) {
    mkdirSync(FAILURES, { recursive: true });
    const shot = path.join(FAILURES, `${name}-${at.step.replace(/\W+/g, '-')}.png`);
    await page.screenshot({ path: shot }).catch(() => {});
    e.message += ` (at "${at.step}"; screenshot ${shot}; page errors: ${JSON.stringify(errors)})`;
    throw e;
  } finally {
    await context.close();
  }
}

export async function answerConsent(me) {
  await me.until('the consent form', async () => (await me.status()).consentVisible);
  await me.page.waitForTimeout(300);
  await me.press('overlay:consent');
  await me.until('the form to close', async () => !(await me.status()).consentVisible);
}

export async function openLevel1(me) {
  // The main menu may still be coming in (after the consent form, say): wait for its home page.
  const home = (dump) => dump.objects.find((x) => x.path === 'Canvas/Home');
  await me.until('the home page', async () => home(await me.dump())?.activeInHierarchy);
  await me.press('Canvas/Home/Levels');
  await me.until('the level select', async () => !object(await me.dump(), 'Canvas/Home').activeInHierarchy);
  await me.page.waitForTimeout(500);
  await me.press('Canvas/LevelSelect/Botones/Level1');
  await me.scene('Level1', 15, 0.5);
}

export function noInternetShown(dump) {
  const o = dump.objects.find((x) => x.path.endsWith('NoInternet'));
  assert.ok(o, 'the level has its no-network notice');
  return o.activeInHierarchy;
}
