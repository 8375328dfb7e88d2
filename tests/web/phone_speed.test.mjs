// How the game starts and plays on a phone, beside what the browser itself needs: the first
// frame against an empty WebGL page's, a level's frame gaps with bullets in flight, and the
// memory the game's code holds. Printed, not asserted: they are the machine's as much as the
// page's. Run under `taskset -c A,B` to see them on two cores.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/web-server.mjs';
import { useSite, openTab, Player, answerConsent, field } from './support.mjs';

const site = useSite();
const PHONE = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true,
  isMobile: true };
const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The anchor (anchors/empty-webgl.html, as game.test.mjs has it): the game's canvas at the
// game's pixel cap, a context made with the game's attributes, cleared once and marked at once,
// as the game marks its first frame once drawn. A canvas of the whole screen's pixels, or a
// mark an animation frame later, would make the anchor slower than it must be.
const ANCHORS = path.join(path.dirname(fileURLToPath(import.meta.url)), 'anchors');

test('first frame on a phone beside an empty WebGL page', async () => {
  const empty = await startServer(ANCHORS);
  const emptyUrl = `http://127.0.0.1:${empty.address().port}/empty-webgl.html`;
  const game = [], bare = [];
  try {
    for (let i = 0; i < 3; ++i) {
      const a = await openTab(site.browser, emptyUrl, PHONE);
      await a.page.waitForFunction(() => window.firstFrameMs, null, { timeout: 30000 });
      bare.push(await a.page.evaluate(() => window.firstFrameMs));
      await a.context.close();
      const b = await openTab(site.browser, site.url, PHONE);
      await b.page.waitForFunction(() => window.Module?.bankshotPage?.firstFrameMs, null,
        { timeout: 30000 });
      game.push(await b.page.evaluate(() => Module.bankshotPage.firstFrameMs));
      await b.context.close();
    }
  } finally {
    empty.close();
  }
  console.log(`phone first frame on ${cores} cores: game ${median(game).toFixed(0)} ms, empty WebGL ` +
    `page ${median(bare).toFixed(0)} ms (${(median(game) / median(bare)).toFixed(2)}x; goal 2 on 4 ` +
    `cores); runs ${game.map((x) => x.toFixed(0)).join(', ')} against ${bare.map((x) => x.toFixed(0)).join(', ')}`);
  assert.ok(median(game) > 0 && median(bare) > 0);
});

test('a level on a phone with bullets in flight: frame gaps after its first second, memory', async () => {
  const { context, page } = await openTab(site.browser, `${site.url}?scene=Level80`, PHONE);
  try {
    const me = new Player(page, await context.newCDPSession(page), true);
    await me.firstFrame();
    await me.until('the level', async () => (await me.status()).scene === 'Level80', 30);
    if ((await me.status()).consentVisible) await answerConsent(me);
    const start = await page.evaluate(() => performance.now());
    // Three shots in a row, through the diamond and off the walls, held and lifted as a finger does.
    for (const to of [[2, 3], [6, -1], [-2, 1]]) await me.shoot([-7, -3.5], to);
    await page.waitForTimeout(1500);
    assert.equal(field(await me.dump(), 'Main Camera', 'GameControl', 'disparos'), 3, 'three shots fired');
    const f = await page.evaluate((from) => {
      const p = Module.bankshotPage;
      const heap = (typeof wasmMemory !== 'undefined' ? wasmMemory.buffer : Module.HEAPU8.buffer).byteLength;
      return { gaps: p.gaps.filter((g) => g.at >= from + 1000), heap };
    }, start);
    const over = f.gaps.filter((g) => g.gap > 50);
    const worst = [...f.gaps].sort((a, b) => b.gap - a.gap).slice(0, 3);
    console.log(`phone level with bullets on ${cores} cores: ${f.gaps.length} frames after the first ` +
      `second, ${over.length} gaps over 50 ms, longest ${worst.map((g) => `${g.gap.toFixed(0)} ms ` +
      `(step ${g.step.toFixed(0)}, drawing ${g.draw.toFixed(0)} of ${g.quads} quads, browser ` +
      `${g.browser.toFixed(0)})`).join(', ')}; wasm memory ${(f.heap / 1048576).toFixed(1)} MB (goal 32)`);
    assert.ok(f.gaps.length > 0, 'frames were drawn while the bullets flew');
  } finally {
    await context.close();
  }
});
