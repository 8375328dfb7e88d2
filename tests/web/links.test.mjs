// Shared levels by link in the page: a level's link opened in a fresh browser as a phone,
// its proof replayed before it is called proven, and won by held touches at the proof's aims;
// a link that is no good starts the game as a plain visit, saying why; and nothing a shared
// level does reaches the saved game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { useSite, Player, openTab, FAILURES, object, answerConsent } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const BINARY = process.env.BANKSHOT_BINARY || path.join(here, '../../build/bankshot');
const site = useSite();

const PHONE = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, isMobile: true,
  hasTouch: true };

// The link and its proof's shots, from the designers' tool.
function linkOf(level) {
  const link = execFileSync(BINARY, ['link', 'encode', level], { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString().trim();
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bankshot-links-'));
  execFileSync(BINARY, ['link', 'decode', link, '--out', dir], { stdio: 'ignore' });
  const proof = JSON.parse(readFileSync(path.join(dir, 'solution.json'), 'utf8'));
  rmSync(dir, { recursive: true });
  return { link, events: proof.events };
}

async function onPhone(address, name, body) {
  const { context, page } = await openTab(site.browser, address, PHONE);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const warnings = [];
  page.on('console', (m) => warnings.push(m.text()));
  const me = new Player(page, await context.newCDPSession(page), true);
  try {
    await me.firstFrame();
    await body(me, warnings);
    assert.deepEqual(errors, []);
  } catch (e) {
    mkdirSync(FAILURES, { recursive: true });
    const shot = path.join(FAILURES, `links-${name}.png`);
    await page.screenshot({ path: shot }).catch(() => {});
    e.message += ` (screenshot ${shot})`;
    throw e;
  } finally {
    await context.close();
  }
}

test('a shared level opens from its link on a phone, proven, and held touches win it', async () => {
  const { link, events } = linkOf('Level7');
  assert.ok(link.length < 2000, `${link.length} characters`);
  await onPhone(`${site.url}#${link}`, 'win', async (me) => {
    const st = await me.status();
    assert.match(st.link, /^proven: its proof wins with 90 points and three medals$/);
    await me.scene('shared', 15);
    // Each shot as the proof aims it, the finger held as a person's is.
    let clock = events[0].t;
    for (const e of events) {
      await me.page.waitForTimeout(Math.max(0, (e.t - clock) * 1000));
      clock = e.t;
      if (e.type === 'down') {
        await me.down(await me.locate(`world:${e.world[0]},${e.world[1]}`));
        await me.page.waitForTimeout(300);
      } else if (e.type === 'up') {
        await me.up();
      }
    }
    const won = await me.until('the shared level won', async () => {
      const d = await me.dump();
      return d.apart?.ints.level999 === 3 && d;
    }, 20);
    // Its record is held apart; the saved game never sees it.
    assert.equal(won.scene.name, 'shared');
    assert.equal(won.prefs.ints.level999, undefined);
    assert.equal(won.prefs.ints.UltimoNivelJugado, undefined);
    // The same browser, the plain address: the saved game knows nothing of the shared level.
    await me.page.waitForTimeout(1000);
    await me.page.goto(site.url);
    await me.firstFrame();
    await me.until('the game running', async () => (await me.status()).time > 1);
    const d = await me.dump();
    assert.equal(d.prefs.ints.level999, undefined);
    assert.equal(d.prefs.ints.UltimoNivelJugado, undefined);
    assert.equal((await me.status()).link, '');
    // It is among the shared levels, with its own three medals, after the reload.
    const medals = Object.entries(d.additions?.ints ?? {}).filter(([k]) => /^shared\.[0-9a-f]{16}\.medals$/.test(k));
    assert.deepEqual(medals.map(([, v]) => v), [3], JSON.stringify(d.additions));
    assert.equal(d.additions.strings[medals[0][0].replace('.medals', '.link')], link);
  });
});

test('a link that is no good is left out with its reason, and the game starts as usual', async () => {
  const { link } = linkOf('Level7');
  const cases = [
    ['L1.AAAA', /^refused: the link is refused: the link is cut short or damaged$/],
    [`L2.${link.slice(3)}`, /newer version of the game \(link version 2; this one reads 1\)/],
    [link.slice(0, link.length - 6), /cut short or damaged/],
  ];
  for (const [text, says] of cases) {
    await onPhone(`${site.url}#${text}`, 'refused', async (me) => {
      const st = await me.until('the game running', async () => {
        const s = await me.status();
        return s.time > 0.5 && s;
      });
      assert.match(st.link, says);
      assert.notEqual(st.scene, 'shared');
    });
  }
  await onPhone(`${site.url}#../../etc/passwd`, 'not-a-link', async (me, warnings) => {
    const st = await me.until('the game running', async () => {
      const s = await me.status();
      return s.time > 0.5 && s;
    });
    assert.equal(st.link, '');
    assert.ok(warnings.some((w) => /fragment is not a link of this game; left out/.test(w)),
      warnings.join('\n'));
  });
});

function editorFields(dump) {
  return object(dump, 'Editor').components.find((c) => c.type === 'Editor').fields;
}

// Drags with a held finger from one world point to another, as a person moves a piece.
async function drag(me, from, to) {
  const a = await me.locate(`world:${from[0]},${from[1]}`);
  const b = await me.locate(`world:${to[0]},${to[1]}`);
  await me.down(a);
  for (let i = 1; i <= 6; ++i) {
    await me.page.waitForTimeout(40);
    await me.move({ x: a.x + (b.x - a.x) * i / 6, y: a.y + (b.y - a.y) * i / 6 });
  }
  await me.page.waitForTimeout(150);
  await me.up();
  await me.page.waitForTimeout(200);
}

test('a level made on a phone is proven, shared, and won from its link in a fresh browser', async () => {
  let link = '';
  await onPhone(site.url, 'make', async (me) => {
    await answerConsent(me);
    await me.until('the home page', async () => object(await me.dump(), 'Canvas/Home').activeInHierarchy);
    // Every control the finger touches is at least 48 CSS pixels each way.
    await me.press('Canvas/Home/Create');
    await me.scene('Editor', 15, 0.5);
    for (const tool of ['AddWall', 'Prove', 'Share', 'Undo', 'TurnLeft']) {
      const r = await me.hook('bs_web_locate', `Canvas/Tools/${tool}`);
      assert.ok(r.w >= 48 && r.h >= 48, `${tool} is ${r.w}x${r.h} CSS px`);
    }
    // Gunman, two enemies and two walls, each placed with a finger.
    await drag(me, [-6, -3], [-6, -2]);
    await me.press('Canvas/Tools/AddEnemy');
    await drag(me, [5, 0], [5, 3]);
    await me.press('Canvas/Tools/AddEnemy');
    await drag(me, [5, 0], [6, -1]);
    await me.press('Canvas/Tools/AddWall');
    await drag(me, [0, 0], [0, 4]);
    await me.press('Canvas/Tools/AddWall');
    await drag(me, [0, 0], [-2, -4.5]);
    let f = editorFields(await me.dump());
    assert.deepEqual([f.walls, f.enemies], [2, 2]);
    await me.press('Canvas/Tools/Prove');
    f = await me.until('the proof', async () => {
      const e = editorFields(await me.dump());
      return e.proofState >= 2 && e;
    }, 180);
    assert.equal(f.proofState, 2, JSON.stringify(f));
    await me.press('Canvas/Tools/Share');
    f = await me.until('the link', async () => {
      const e = editorFields(await me.dump());
      return e.shareLink && e;
    });
    link = f.shareLink;
    assert.ok(link.length < 2000, `${link.length} characters`);
    // The page's address now carries it.
    assert.equal(await me.page.evaluate(() => location.hash), `#${link}`);
  });

  // A friend opens it in a browser of their own.
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bankshot-links-'));
  execFileSync(BINARY, ['link', 'decode', link, '--out', dir], { stdio: 'ignore' });
  const { events } = JSON.parse(readFileSync(path.join(dir, 'solution.json'), 'utf8'));
  rmSync(dir, { recursive: true });
  await onPhone(`${site.url}#${link}`, 'play-made', async (me) => {
    assert.match((await me.status()).link, /^proven: /);
    await me.scene('shared', 15);
    let clock = events[0].t;
    for (const e of events) {
      await me.page.waitForTimeout(Math.max(0, (e.t - clock) * 1000));
      clock = e.t;
      if (e.type === 'down') {
        await me.down(await me.locate(`world:${e.world[0]},${e.world[1]}`));
        await me.page.waitForTimeout(300);
      } else if (e.type === 'up') {
        await me.up();
      }
    }
    await me.until('the made level won', async () => (await me.dump()).apart?.ints.level999 === 3, 30);
  });
});

test('a replay recorded in the window plays to the same dump in Chromium as under node, byte for byte', async () => {
  const rec = path.join(here, '../data/window_recording_level7.json');
  const link = execFileSync(BINARY, ['link', 'replay', '7', '--input', rec, '--seed', '3'],
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
  assert.match(link, /^R1\./);
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bankshot-replay-'));
  const said = execFileSync(BINARY, ['link', 'decode', link, '--out', dir]).toString().trim();
  assert.match(said, /--seed 3$/);
  // The browser build under node, as the page's frames run it: 1/60 s each.
  const nodeSim = process.env.BANKSHOT_NODE_SIM || path.join(here, '../../build-web/bankshot_node_sim.js');
  const nodeDump = execFileSync('node', ['--no-experimental-fetch', nodeSim, 'sim', '7', '--input',
    path.join(dir, 'replay.json'), '--seed', '3', '--frame-dt', String(1 / 60), '--seconds', '8'],
  { maxBuffer: 64 << 20 }).toString();
  rmSync(dir, { recursive: true });
  await onPhone(site.url, 'replay', async (me) => {
    const pageDump = await me.page.evaluate(([l]) => {
      const p = Module.ccall('bs_web_replay_dump', 'number', ['string', 'number'], [l, 8]);
      return Module.UTF8ToString(p);
    }, [link]);
    const d = JSON.parse(pageDump);
    assert.equal(d.prefs.ints.level7, 3, 'the recording wins level 7');
    assert.equal(pageDump, nodeDump);
  });
});
