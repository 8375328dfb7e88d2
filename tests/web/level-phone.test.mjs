// A level on a phone, played with held touches (CDP touch events) in a 915x412 page at a
// device pixel ratio of 2.625: the pause button and its panel, the first-time tips, a hint
// drawn and won along, the browser's back key, and vibrations caught by a spy in the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { FAILURES, useSite, Player, openTab, object, answerConsent } from './support.mjs';

const PHONE = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true,
  isMobile: true };

const site = useSite();

// The page's navigator.vibrate, replaced by one that keeps its calls; `none` takes it away,
// as in a browser that has none.
function spy(none) {
  return none
    ? () => { delete Navigator.prototype.vibrate; delete navigator.vibrate; }
    : () => {
      window.bankshotVibrations = [];
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (p) => { window.bankshotVibrations.push(p); return true; },
      });
    };
}

async function onPhone(name, scene, body, { noVibrate = false, context: reuse } = {}) {
  const { context, page } = reuse
    ? { context: reuse, page: null }
    : await openTab(site.browser, 'about:blank', PHONE);
  await context.addInitScript(spy(noVibrate));
  const tab = page || (await context.pages())[0];
  const errors = [];
  tab.on('pageerror', (e) => errors.push(e.message));
  const me = new Player(tab, await context.newCDPSession(tab), true);
  const at = { step: 'load' };
  try {
    await tab.goto(`${site.url}?scene=${scene}`);
    await me.firstFrame();
    await me.scene(scene, 15, 0.5);
    // A level opened by its address starts without the consent form; answer it if it comes.
    if ((await me.status()).consentVisible) await answerConsent(me);
    await body({ page: tab, me, at });
    assert.deepEqual(errors, []);
  } catch (e) {
    mkdirSync(FAILURES, { recursive: true });
    const shot = path.join(FAILURES, `${name}-${at.step.replace(/\W+/g, '-')}.png`);
    await tab.screenshot({ path: shot }).catch(() => {});
    e.message += ` (at "${at.step}"; screenshot ${shot}; page errors: ${JSON.stringify(errors)})`;
    throw e;
  } finally {
    await context.close();
  }
}

const active = async (me, p) => object(await me.dump(), p).activeInHierarchy;
const named = (dump, name) => dump.objects.filter((o) => o.name === name && o.activeInHierarchy);
const gameControl = (dump) => object(dump, 'Main Camera').components
  .find((c) => c.type === 'GameControl').fields;

async function pause(me) {
  await me.press('Canvas/HUD/Pause');
  await me.until('the pause panel', () => active(me, 'Additions/PausePanel'));
}

// Presses `to` (a world point) and holds it, as a finger aims, then lifts.
async function fireAt(me, to) {
  await me.down(await me.locate(`world:${to[0]},${to[1]}`));
  await me.page.waitForTimeout(250);
  await me.up();
}

test('level 1 on a phone: the pause button, a frozen clock, the hint won along, the hand once', async () => {
  await onPhone('level-phone-1', 'Level1', async ({ page, me, at }) => {
    at.step = 'the hand';
    await me.until('the hand, once the level has faded in', () => active(me, 'TipHand'), 3);
    const tip = object(await me.dump(), 'Additions/Tip/Text').components.find((c) => c.type === 'Text');
    assert.match(tip.fields.text, /Hold/);

    at.step = 'the pause button';
    const button = await me.hook('bs_web_locate', 'Canvas/HUD/Pause');
    console.log(`pause button: ${button.w.toFixed(1)} x ${button.h.toFixed(1)} CSS px`);
    assert.ok(button.w >= 48 && button.h >= 48, `pause button ${button.w} x ${button.h} CSS px`);

    at.step = 'pause';
    await pause(me);
    for (const b of ['Resume', 'Restart', 'Hint', 'Levels', 'MainMenu']) {
      const r = await me.hook('bs_web_locate', `Additions/PausePanel/Panel/${b}`);
      assert.ok(r.w >= 48 && r.h >= 48, `${b}: ${r.w} x ${r.h} CSS px`);
    }
    const t0 = (await me.status()).time;
    await page.waitForTimeout(2000);
    assert.equal((await me.status()).time, t0, 'no game time passes behind the panel');

    at.step = 'hint';
    const asked = Date.now();
    await me.press('Additions/PausePanel/Panel/Hint');
    await me.until('the hint', async () => named(await me.dump(), 'HintDot(Clone)').length >= 3);
    // The replay of the solution's shot runs inside one frame: printed, not asserted.
    console.log(`hint: dots on the page ${Date.now() - asked} ms after the press began (held 150 ms)`);
    assert.equal(await active(me, 'Additions/PausePanel'), false);
    assert.ok((await me.status()).time > t0, 'the clock runs again');
    const d = await me.dump();
    const dots = named(d, 'HintDot(Clone)');
    const from = object(d, 'Player').position;
    const dir = [dots[2].position[0] - from[0], dots[2].position[1] - from[1]];
    const len = Math.hypot(dir[0], dir[1]);
    // Along the dots, 0.2 degrees off: inside the 0.3 a player may miss by.
    const a = Math.atan2(dir[1], dir[0]) + 0.2 * Math.PI / 180;
    assert.equal(gameControl(d).disparos, 0, 'the presses on the pause button and panel fired nothing');

    at.step = 'the shot along the hint';
    await fireAt(me, [from[0] + Math.cos(a) * 3, from[1] + Math.sin(a) * 3]);
    assert.ok(len > 0);
    await me.until('the level complete', () => active(me, 'Level/LevelComplete'), 12);
    await me.until('the medals', async () => (await page.evaluate(() => window.bankshotVibrations.length)) >= 3, 8);
    const vib = await page.evaluate(() => window.bankshotVibrations);
    assert.deepEqual(vib.slice(0, 2), [30, 40], 'a shot and a kill, short');
    assert.ok(Array.isArray(vib[2]) && vib[2].length === 5, `three medals, a pattern: ${JSON.stringify(vib)}`);
    assert.equal(await active(me, 'TipHand'), false, 'the hand went with the first shot');

    at.step = 'restart';
    // The level again from the complete panel's Retry, then the pause panel's Restart level.
    await me.press('Level/LevelComplete/Panel/Retry');
    await me.scene('Level1', 10, 1.5);
    await pause(me);
    await me.press('Additions/PausePanel/Panel/Restart');
    await me.until('a fresh visit', async () => !(await active(me, 'Additions/PausePanel')) &&
      gameControl(await me.dump()).disparos === 0);
    await page.waitForTimeout(500);
    assert.equal(await active(me, 'TipHand'), false, 'the hand is not shown again');

    at.step = 'back, back';
    await page.goBack({ waitUntil: 'commit', timeout: 5000 }).catch(() => {});
    await me.until('the pause panel from back', () => active(me, 'Additions/PausePanel'));
    await page.goBack({ waitUntil: 'commit', timeout: 5000 }).catch(() => {});
    await me.scene('MainMenu', 8, 0);
  });
});

test('a patrol stands still for 2 s of pause and walks on after Resume', async () => {
  await onPhone('level-phone-23', 'Level23', async ({ page, me, at }) => {
    const walker = (d) => d.objects.find((o) => o.components.some((c) => c.type === 'Enemy' &&
      c.fields.speed > 0));
    await page.waitForTimeout(1000);  // he waits a second before he walks
    at.step = 'pause';
    await pause(me);
    const before = walker(await me.dump()).position;
    await page.waitForTimeout(2000);
    assert.deepEqual(walker(await me.dump()).position, before, 'the enemy did not move');
    at.step = 'resume';
    await me.press('Additions/PausePanel/Panel/Resume');
    await me.until('the enemy walks on', async () =>
      JSON.stringify(walker(await me.dump()).position) !== JSON.stringify(before), 5);
    assert.equal(gameControl(await me.dump()).disparos, 0);
  });
});

test('without navigator.vibrate a shot fails nothing', async () => {
  await onPhone('level-phone-novibrate', 'Level2', async ({ page, me, at }) => {
    assert.equal(await page.evaluate(() => 'vibrate' in navigator), false);
    at.step = 'the tip card';
    await me.until('level 2\'s tip card', () => active(me, 'Additions/Tip'), 3);
    at.step = 'shot';
    await fireAt(me, [0, 3]);
    await me.until('the shot', async () => gameControl(await me.dump()).disparos === 1);
    assert.equal(await active(me, 'Additions/Tip'), false, 'the first touch took the card away');
  }, { noVibrate: true });
});
