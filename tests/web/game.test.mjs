// The game's page in Debian's chromium, played as a person would: held touches on a phone,
// mouse presses on a desktop. The game's state is read through the page's test hooks
// (Module._bs_web_status, _bs_web_locate, _bs_web_dump), never guessed from pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SITE, FAILURES, SCENES, useSite, Player, openTab, object, field, onDesktop, answerConsent,
  openLevel1, noInternetShown } from './support.mjs';
import { startServer } from '../../scripts/web-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const SITE_FILES = ['index.html', 'manifest.webmanifest', 'sw.js', 'game.js', 'game.wasm',
  'game.data', 'atlas.z', 'icon-192.png', 'icon-512.png'];

const LEVEL1 = JSON.parse(readFileSync(path.join(here, '../../content/solutions/level01.json'), 'utf8'));
// The page's cap on the pixels it draws a frame (index.html).
const MAX_CANVAS_PIXELS = 1024000;
// The frame gaps are read over the first seconds after the first frame: the loader, the main
// menu coming in and the consent form.
const GAP_WINDOW_MS = 3000;

const VIEWPORTS = [
  { name: 'desktop', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, touch: false },
  { name: 'phone', viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, touch: true },
];

const site = useSite();

// The first frame's anchor, an empty WebGL page (anchors/empty-webgl.html), served apart
// from the site and opened in a tab of its own just before the game's, as the game's is.
const anchor = { server: null, url: null };
before(async () => {
  anchor.server = await startServer(path.join(here, 'anchors'));
  anchor.url = `http://127.0.0.1:${anchor.server.address().port}/empty-webgl.html`;
});
after(() => anchor.server?.close());

async function emptyPageFirstFrame(vp) {
  const { context, page } = await openTab(site.browser, anchor.url, {
    viewport: vp.viewport, deviceScaleFactor: vp.deviceScaleFactor, hasTouch: vp.touch,
    isMobile: vp.touch,
  });
  try {
    await page.waitForFunction(() => window.firstFrameMs, null, { timeout: 30000 });
    return await page.evaluate(() => window.firstFrameMs);
  } finally {
    await context.close();
  }
}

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


// The start-up and frame-gap figures, and what makes them: the page's marks from navigation
// to the first drawn frame, and the longest gaps in the window split into the game's step,
// drawing and sound slice and the browser's share. Printed, not asserted: they are the
// machine's as much as the page's.
async function printBudgets(page, name, windowMs, emptyMs) {
  const f = await page.evaluate((ms) => {
    const p = Module.bankshotPage;
    const nav = performance.getEntriesByType('navigation')[0];
    const res = Object.fromEntries(performance.getEntriesByType('resource')
      .map((e) => [e.name.split('/').pop(), e.responseEnd]));
    return {
      first: p.firstFrameMs, firstFrame: p.firstFrame, html: nav.responseEnd, res,
      marks: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('bankshot:'))
        .map((m) => [m.name.slice(9), m.startTime]),
      gaps: p.gaps.filter((g) => g.at <= p.firstFrameMs + ms),
    };
  }, windowMs);
  const ms = (x) => `${x.toFixed(0)}`;
  const loads = ['game.js', 'game.wasm', 'game.data'].filter((k) => f.res[k])
    .map((k) => `${k} in ${ms(f.res[k])}`).join(', ');
  const phases = f.marks.map(([n, t]) => `${n} ${ms(t)}`).join(', ');
  console.log(`${name}: first frame ${ms(f.first)} ms after navigation (budget 600; an empty ` +
    `WebGL page ${ms(emptyMs)} ms, ${(f.first / emptyMs).toFixed(2)}x, goal 2x): ` +
    `page in ${ms(f.html)}, ${loads}; ${phases}; first step ${ms(f.firstFrame.step)} and ` +
    `drawing ${ms(f.firstFrame.draw)}`);
  const worst = [...f.gaps].sort((a, b) => b.gap - a.gap).slice(0, 3);
  const max = worst.length ? worst[0].gap : 0;
  const over = f.gaps.filter((g) => g.gap > 50).length;
  console.log(`${name}: longest frame gap ${ms(max)} ms (budget 50) over ${f.gaps.length} frames in ` +
    `the first ${windowMs / 1000} s, ${over} over 50 ms; longest: ` + worst.map((g) =>
      `${ms(g.gap)} at ${ms(g.at)} in ${SCENES[g.scene] ?? g.scene} (step ${ms(g.step)}, drawing ` +
      `${ms(g.draw)} of ${g.quads} quads, sound ${ms(g.sound)}, browser ${ms(g.browser)})`).join('; '));
}


for (const vp of VIEWPORTS) {
  test(`a new player's first level on a ${vp.name} (${vp.viewport.width}x${vp.viewport.height})`, async () => {
    const emptyMs = await emptyPageFirstFrame(vp);
    const { context, page } = await openTab(site.browser, site.url, {
      viewport: vp.viewport, deviceScaleFactor: vp.deviceScaleFactor, hasTouch: vp.touch,
      isMobile: vp.touch,
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const cdp = await context.newCDPSession(page);
    const me = new Player(page, cdp, vp.touch);
    let step = 'load';
    try {
      await page.waitForLoadState('domcontentloaded');
      const firstMs = await me.firstFrame();
      assert.equal(await page.textContent('#status'), '', 'the loading note is gone');
      const s = await me.status();
      // The canvas fills the page at the device's pixel ratio, up to the page's pixel cap.
      const { width: cw, height: ch } = vp.viewport;
      const scale = Math.min(vp.deviceScaleFactor, Math.sqrt(MAX_CANVAS_PIXELS / (cw * ch)));
      assert.deepEqual(s.framebuffer, [Math.round(cw * scale), Math.round(ch * scale)]);

      step = 'consent';
      await me.until('the consent form', async () => (await me.status()).consentVisible);
      await page.waitForFunction((ms) => performance.now() >= Module.bankshotPage.firstFrameMs + ms,
        GAP_WINDOW_MS, { timeout: GAP_WINDOW_MS + 10000 });
      await printBudgets(page, vp.name, GAP_WINDOW_MS, emptyMs);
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

      // The phone is locked for a while: the page is hidden, then frozen and woken as the
      // browser does with a page in the background, then shown. No frame advances and the
      // sound output stands still; play resumes where it was.
      step = 'hidden page';
      await me.until('the sound to play (the player has touched the page)', async () =>
        (await me.audio())?.state === 'running', 5);
      assert.equal((await me.audio()).fromPage, true, "the sound plays through the page's AudioContext");
      const before = await me.status();
      const framesBefore = await me.hide(true);
      await page.waitForTimeout(150);
      const hidden = await me.status();
      const heard = await me.audio();
      assert.ok(hidden.hidden, 'the game knows the page is hidden');
      assert.equal(heard.state, 'suspended', 'the sound output is suspended while hidden');
      await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
      await new Promise((done) => setTimeout(done, 600));
      await cdp.send('Page.setWebLifecycleState', { state: 'active' });
      await page.waitForTimeout(300);
      const still = await me.status();
      assert.ok(hidden.time - before.time < 0.3, `game time ran on: ${before.time} -> ${hidden.time}`);
      assert.equal(still.time, hidden.time, 'no game time passes while hidden');
      assert.equal(await me.frames(), framesBefore, 'no frame is drawn while hidden');
      assert.equal((await me.audio()).time, heard.time, 'the sound clock stands still while hidden');
      assert.equal(still.scene, 'Level1');
      await me.hide(false);
      await me.until('play to resume', async () => (await me.status()).time > still.time + 0.2);
      assert.ok((await me.status()).time - still.time < 1, 'the hidden second was not played');
      await me.until('the sound to play again', async () => {
        const a = await me.audio();
        return a.state === 'running' && a.time > heard.time;
      }, 5);
      step = 'level 1';
      // The stored solution's first shot (content/solutions/), aimed by a drag towards it.
      const aim = LEVEL1.shots[0].aim;
      await me.shoot([aim[0] - 2, aim[1] - 1], aim);
      await me.until('the level-complete menu', async () =>
        object(await me.dump(), 'Level/LevelComplete').activeInHierarchy, 10);
      // A phone's browser may refuse to grow the game's memory past what it has given.
      const wasm = (await me.status()).wasmBytes;
      console.log(`${vp.name}: wasm memory ${(wasm / 2 ** 20).toFixed(1)} MB after level 1 (budget 32)`);
      assert.ok(wasm <= 32 * 2 ** 20, `wasm memory grew to ${wasm} bytes`);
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


test('page arguments: the ones a link may give work, anything else is left out', async () => {
  await onDesktop(site.browser, 'arguments', async ({ page, me, at, warnings }) => {
    // A scene by name, a forced network answer and a flag with no value: the level starts at
    // once, and its no-network notice shows although the browser is online.
    at.step = 'taken';
    await page.goto(`${site.url}?scene=Level3&network=none&debug-lines`);
    await me.firstFrame();
    await me.scene('Level3', 10, 0.3);
    assert.equal(noInternetShown(await me.dump()), true, 'network=none is the network answer');
    assert.deepEqual(warnings.filter((w) => w.includes('page argument')), []);

    // Files, folders and keys the page does not take are left out, each said, and the game
    // starts as from a plain link.
    at.step = 'refused';
    warnings.length = 0;
    const refused = [['scene', '/content/levels/level03.json'], ['scene', '../levels/level03'],
      ['scene', 'level03.json'], ['data-dir', '/tmp'], ['input', '/content/demo/demo.json'],
      ['seed', '7;rm'], ['network', '../auto'], ['constructor', '1']];
    const query = refused.map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
    await page.goto(`${site.url}?${query}`);
    await me.firstFrame();
    const st = await me.status();
    assert.ok(st.scene === 'Loader' || st.scene === 'MainMenu', `started in ${st.scene}`);
    assert.equal(st.ended, false, 'the game plays');
    for (const [k, v] of refused)
      assert.ok(warnings.some((w) => w.includes(k) && w.includes('left out') &&
        (['data-dir', 'input', 'constructor'].includes(k) || w.includes(JSON.stringify(v)))),
      `nothing says ${k}=${v} was left out: ${JSON.stringify(warnings)}`);

    // Well formed, but no scene of the game: left out, said, and the game starts. The Demo
    // the scene list names plays.
    for (const [scene, starts] of [['Demo', 'Demo'], ['level3', null], ['99', null], ['NoSuchScene', null]]) {
      at.step = `scene=${scene}`;
      warnings.length = 0;
      await page.goto(`${site.url}?scene=${scene}`);
      await me.firstFrame();
      const s = await me.status();
      assert.equal(s.ended, false, `scene=${scene}: the game plays`);
      if (starts) {
        assert.equal(s.scene, starts);
      } else {
        assert.ok(s.scene === 'Loader' || s.scene === 'MainMenu', `scene=${scene} started in ${s.scene}`);
        assert.ok(warnings.some((w) => w.includes(`scene="${scene}"`) && w.includes('left out') &&
          !w.includes('.json')), `nothing says scene=${scene} was left out: ${JSON.stringify(warnings)}`);
      }
    }

    // The browser's back button on the main menu is the game's Back there: it closes, and the
    // page says so.
    at.step = 'back on the main menu';
    await answerConsent(me);
    await me.scene('MainMenu', 15, 0.5);
    await page.goBack({ waitUntil: 'commit', timeout: 5000 }).catch(() => {});
    await me.until('the game to close', async () => (await me.status()).ended, 5);
    assert.match(await page.textContent('#status'), /Bankshot has closed/);
  });
});

test('Escape is Back, and the network check follows the browser going off and on line', async () => {
  await onDesktop(site.browser, 'back-network', async ({ context, page, me, at }) => {
    await page.goto(site.url);
    await me.firstFrame();
    at.step = 'consent';
    await answerConsent(me);
    await me.scene('MainMenu', 15, 0.5);

    // Off line and back on before the level: the level starts with the network there.
    at.step = 'back on line';
    await context.setOffline(true);
    await me.until('the page to be off line', () => page.evaluate(() => !navigator.onLine), 5);
    await context.setOffline(false);
    await me.until('the page to be on line', () => page.evaluate(() => navigator.onLine), 5);
    await openLevel1(me);
    assert.equal(noInternetShown(await me.dump()), false, 'no notice with the network there');

    // Escape in a level being played opens its pause panel; the second one leaves.
    at.step = 'escape';
    await me.key('Escape');
    await me.until('the pause panel', async () =>
      object(await me.dump(), 'Additions/PausePanel').activeInHierarchy, 5);
    await me.key('Escape');
    await me.scene('MainMenu', 5, 0.5);

    // Off line, the next level start shows the notice and the game closes five seconds later,
    // even if the network comes back meanwhile.
    at.step = 'off line';
    await context.setOffline(true);
    await me.until('the page to be off line', () => page.evaluate(() => !navigator.onLine), 5);
    await openLevel1(me);
    const shown = await me.status();
    assert.equal(noInternetShown(await me.dump()), true, 'the no-network notice shows');
    await context.setOffline(false);
    await me.until('the game to close', async () => (await me.status()).ended, 10);
    assert.match(await page.textContent('#status'), /Bankshot has closed/);
    const closed = await me.status();
    assert.ok(closed.time - shown.time > 4 && closed.time - shown.time < 6.5,
      `closed ${closed.time - shown.time} s after the notice`);
  });
});

// The sprite atlas's pixels arrive compressed; the page inflates them with the browser's own
// code, the game inflates them itself where a browser cannot, and without them it paints its
// sprites and says so.
test('the sprite atlas: inflated by the game where the browser cannot, painted when missing', async () => {
  for (const c of [
    { name: 'no DecompressionStream', prepare: (page) => page.addInitScript(() => { delete window.DecompressionStream; }),
      says: [] },
    { name: 'atlas.z missing', prepare: (page) => page.route('**/atlas.z', (r) => r.fulfill({ status: 404 })),
      says: [/atlas\.z: 404.*painting it instead/, /atlas.pixels.*cannot read it; painting the sprites instead/] },
  ]) {
    await onDesktop(site.browser, `atlas-${c.name.replace(/\W+/g, '-')}`, async ({ page, me, at, warnings }) => {
      at.step = c.name;
      await c.prepare(page);
      await page.goto(site.url);
      await me.firstFrame();
      await me.until('the consent form', async () => (await me.status()).consentVisible);
      const atlasLines = warnings.filter((w) => /atlas|sprites/.test(w));
      assert.equal(atlasLines.length, c.says.length, `${c.name}: ${JSON.stringify(atlasLines)}`);
      c.says.forEach((re, i) => assert.match(atlasLines[i], re, c.name));
    });
  }
});
