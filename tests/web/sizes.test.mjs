// Every screen on a phone held sideways (915x412 CSS px at devicePixelRatio 2.625), measured
// in CSS px as a thumb and an eye meet it: each control a finger can reach at least 48 px in
// its smaller side and 8 px from its neighbours, words at least 14 px, the HUD's figures 16.
// Played by touch throughout; SIZES_SHOTS=folder keeps a screenshot of each screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { useSite, Player, openTab, object, field, FAILURES } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const LEVEL1 = JSON.parse(readFileSync(path.join(here, '../../content/solutions/level01.json'), 'utf8'));
const PHONE = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };
const TOUCH = 48, GAP = 8, TEXT = 14, FIGURE = 16;

const site = useSite();

// Sideways distance between two boxes; negative when they overlap.
function gap(a, b) {
  return Math.max(a.x - (b.x + b.w), b.x - (a.x + a.w), a.y - (b.y + b.h), b.y - (a.y + a.h));
}

class Ruler {
  constructor(me) {
    this.me = me;
    this.problems = [];
    this.seen = [];
  }
  // Measures what is on the screen now; `expect` names controls that must be among them.
  async screen(name, expect = []) {
    const c = await this.me.hook('bs_web_controls');
    const paths = c.controls.map((k) => k.path);
    for (const p of expect) assert.ok(paths.includes(p), `${name}: ${p} is not reachable (${paths.join(', ')})`);
    let smallest = Infinity, closest = Infinity, tiniest = Infinity;
    for (const k of c.controls) {
      const side = Math.min(k.w, k.h);
      smallest = Math.min(smallest, side);
      if (side < TOUCH) this.problems.push(`${name}: ${k.path} is ${k.w.toFixed(1)}x${k.h.toFixed(1)} px`);
    }
    for (let i = 0; i < c.controls.length; ++i)
      for (let j = i + 1; j < c.controls.length; ++j) {
        const g = gap(c.controls[i], c.controls[j]);
        closest = Math.min(closest, g);
        if (g < GAP) this.problems.push(`${name}: ${c.controls[i].path} and ${c.controls[j].path} are ${g.toFixed(1)} px apart`);
      }
    for (const t of c.texts) {
      const figure = t.path.startsWith('Canvas/HUD/') && /^\d+$/.test(t.text ?? '');
      const floor = figure ? FIGURE : TEXT;
      tiniest = Math.min(tiniest, t.size);
      if (t.size < floor) this.problems.push(`${name}: "${t.text ?? t.path}" is ${t.size.toFixed(1)} px (at least ${floor})`);
    }
    const px = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
    console.log(`${name}: ${c.controls.length} controls, smallest ${px(smallest)} px, closest ${px(closest)} px apart; ` +
      `${c.texts.length} texts, smallest ${px(tiniest)} px`);
    this.seen.push(name);
    if (process.env.SIZES_SHOTS) {
      mkdirSync(process.env.SIZES_SHOTS, { recursive: true });
      await this.me.page.screenshot({ path: path.join(process.env.SIZES_SHOTS, `${this.seen.length}-${name.replace(/\W+/g, '-')}.png`) });
    }
    return c;
  }
}

test('every control and word on a sideways phone is big enough for a thumb and an eye', async () => {
  const { context, page } = await openTab(site.browser, site.url, PHONE);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const me = new Player(page, await context.newCDPSession(page), true);
  const ruler = new Ruler(me);
  const shown = async (p) => object(await me.dump(), p).activeInHierarchy;
  let step = 'load';
  try {
    await me.firstFrame();
    await ruler.screen('loader');

    step = 'consent form';
    await me.until('the consent form', async () => (await me.status()).consentVisible);
    await page.waitForTimeout(300);
    await ruler.screen('consent form', ['overlay:consent', 'overlay:decline', 'overlay:dismiss']);
    await me.press('overlay:consent');
    await me.until('the form to close', async () => !(await me.status()).consentVisible);

    step = 'main menu';
    await me.scene('MainMenu');
    await me.until('the home page', () => shown('Canvas/Home'));
    await ruler.screen('main menu', ['Canvas/Home/Continue', 'Canvas/Home/Levels', 'Canvas/Home/Options',
      'Canvas/Home/Statistics']);
    await me.press('Canvas/Home/Options');
    await me.until('the options', () => shown('Canvas/Options'));
    await page.waitForTimeout(300);
    await ruler.screen('options', ['Canvas/Options/Panel/MusicSlider', 'Canvas/Options/Panel/SoundSlider',
      'Canvas/Options/Panel/Erase', 'Canvas/Options/Panel/Back']);
    await me.press('Canvas/Options/Panel/Erase');
    await me.until('the question', () => shown('Canvas/Options/Confirm'));
    await ruler.screen('erase question', ['Canvas/Options/Confirm/Panel/Yes', 'Canvas/Options/Confirm/Panel/No']);
    await me.press('Canvas/Options/Confirm/Panel/No');
    await me.until('no question', async () => !(await shown('Canvas/Options/Confirm')));
    await me.press('Canvas/Options/Panel/Back');
    await me.until('the home page again', () => shown('Canvas/Home'));
    await me.press('Canvas/Home/Statistics');
    await me.until('the statistics', () => shown('Canvas/Stats'));
    await page.waitForTimeout(300);
    await ruler.screen('statistics', ['Canvas/Stats/Panel/Back']);
    await me.press('Canvas/Stats/Panel/Back');
    await me.scene('Loader', 10, 0);  // it goes back through the loader
    await me.scene('MainMenu', 15);

    step = 'level select';
    await me.until('the home page after the statistics', () => shown('Canvas/Home'));
    await me.press('Canvas/Home/Levels');
    await me.until('the level select', async () => !(await shown('Canvas/Home')));
    await page.waitForTimeout(300);
    const tiles = Array.from({ length: 10 }, (_, i) => `Canvas/LevelSelect/Botones/Level${i + 1}`);
    await ruler.screen('level select, page 1', [...tiles, 'Canvas/LevelSelect/Next', 'Canvas/LevelSelect/Back']);
    // The chapter and its medals are words of the screen too.
    const labels = (await me.hook('bs_web_controls')).texts.map((t) => t.text);
    assert.ok(labels.includes('1 \u00b7 Learning to shoot'), labels.join(' | '));
    assert.ok(labels.includes('Medals 0/30'), labels.join(' | '));
    // A tap on a locked level says what opens it, in words a thumb's owner can read.
    await me.press('Canvas/LevelSelect/Botones/Level3');
    await me.until('the hint', async () => field(await me.dump(), 'Canvas/LevelSelect/Hint', 'Text', 'text') ===
      'Win a medal on level 2 to open level 3', 3);
    await ruler.screen('level select, a locked level tapped');
    assert.equal((await me.status()).scene, 'MainMenu', 'a locked level does not load');
    // A held drag from a tile to the left: page 2.
    const from = await me.locate('Canvas/LevelSelect/Botones/Level3');
    await me.down(from);
    for (let i = 1; i <= 6; ++i) {
      await page.waitForTimeout(30);
      await me.move({ x: from.x - 30 * i, y: from.y });
    }
    await page.waitForTimeout(100);
    await me.up();
    await me.until('page 2', async () =>
      field(await me.dump(), 'Canvas/LevelSelect/Page', 'Text', 'text') === '2/8', 5);
    await page.waitForTimeout(300);
    await ruler.screen('level select, page 2', ['Canvas/LevelSelect/Prev', 'Canvas/LevelSelect/Next',
      'Canvas/LevelSelect/Botones/Level11']);
    assert.equal((await me.status()).scene, 'MainMenu', 'the swipe was not a tap on a level');
    await me.press('Canvas/LevelSelect/Prev');
    await me.until('page 1', async () =>
      field(await me.dump(), 'Canvas/LevelSelect/Page', 'Text', 'text') === '1/8', 5);
    await page.waitForTimeout(200);

    step = 'level 1';
    await me.press('Canvas/LevelSelect/Botones/Level1');
    await me.scene('Level1', 15, 0.5);
    await ruler.screen('level 1');
    const aim = LEVEL1.shots[0].aim;
    await me.shoot([aim[0] - 2, aim[1] - 1], aim);
    await me.until('the level-complete menu', () => shown('Level/LevelComplete'), 10);
    await page.waitForTimeout(2500);  // the count-up
    await ruler.screen('level complete', ['Level/LevelComplete/Panel/Retry', 'Level/LevelComplete/Panel/Next',
      'Level/LevelComplete/Panel/Menu']);

    step = 'level lost';
    await me.press('Level/LevelComplete/Panel/Retry');
    await me.until('a fresh level 1', async () => !(await shown('Level/LevelComplete')), 10);
    await page.waitForTimeout(1200);
    // Three shots into the far corner, away from the gunman: out of ammunition.
    for (let i = 0; i < 3; ++i) {
      await me.shoot([-7.5, -3.5], [-9.2, -4.8]);
      await page.waitForTimeout(1300);
    }
    await me.until('the advert', async () => (await me.status()).advertVisible, 10);
    await me.until('its close button', async () => (await me.dump()).sdks.advert.closeAvailable, 5);
    await ruler.screen('advert', ['overlay:close', 'overlay:action']);
    // Its own button ("Keep playing" and the like) closes it as the X does.
    await me.press('overlay:action');
    await me.until('the advert to close', async () => !(await me.status()).advertVisible, 5);
    await me.until('the level-failed menu', () => shown('Level/LevelFailed'), 5);
    await ruler.screen('level failed', ['Level/LevelFailed/Panel/Retry', 'Level/LevelFailed/Panel/Menu']);

    assert.deepEqual(ruler.problems, [], `too small for a phone:\n  ${ruler.problems.join('\n  ')}`);

    step = 'portrait';
    await page.setViewportSize({ width: 412, height: 915 });
    await page.waitForTimeout(300);
    const turn = await page.evaluate(() => {
      const e = document.getElementById('turn');
      const r = e.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(e);
      const words = range.getBoundingClientRect();
      return { shown: getComputedStyle(e).display !== 'none', font: parseFloat(getComputedStyle(e).fontSize),
        box: [r.width, r.height], middle: [(words.left + words.right) / 2, (words.top + words.bottom) / 2] };
    });
    assert.ok(turn.shown, 'the hint shows upright');
    assert.ok(turn.font >= 24, `the hint's words are ${turn.font} px`);
    assert.deepEqual(turn.box, [412, 915], 'the hint fills the screen');
    assert.ok(Math.abs(turn.middle[0] - 206) < 20 && Math.abs(turn.middle[1] - 457) < 90,
      `the hint's words are centred, at ${turn.middle}`);
    if (process.env.SIZES_SHOTS) await page.screenshot({ path: path.join(process.env.SIZES_SHOTS, 'portrait.png') });
    await page.setViewportSize(PHONE.viewport);

    step = 'closed';
    // Back from the level to the menu, and Back on the menu closes the game: the page's words
    // stand on a plain background of their own, the game's last picture hidden.
    await me.key('Escape');
    await me.scene('MainMenu', 10, 0.5);
    await me.key('Escape');
    await me.until('the game to close', async () => (await me.status()).ended, 5);
    const closed = await page.evaluate(() => {
      const s = document.getElementById('status');
      const r = s.getBoundingClientRect();
      return { text: s.textContent, box: [r.width, r.height], background: getComputedStyle(s).backgroundColor,
        canvas: getComputedStyle(document.getElementById('canvas')).visibility };
    });
    assert.match(closed.text, /Bankshot has closed/);
    assert.deepEqual(closed.box, [915, 412]);
    assert.equal(closed.background, 'rgb(22, 26, 34)');
    assert.equal(closed.canvas, 'hidden');
    if (process.env.SIZES_SHOTS) await page.screenshot({ path: path.join(process.env.SIZES_SHOTS, 'closed.png') });
    assert.deepEqual(errors, []);
  } catch (e) {
    mkdirSync(FAILURES, { recursive: true });
    const shot = path.join(FAILURES, `sizes-${step.replace(/\W+/g, '-')}.png`);
    await page.screenshot({ path: shot }).catch(() => {});
    e.message += ` (at "${step}"; screenshot ${shot}; page errors: ${JSON.stringify(errors)})`;
    throw e;
  } finally {
    await context.close();
  }
});
