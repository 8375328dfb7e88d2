// The music in the page: streamed through the browser's OpenAL (Web Audio, no threads) as it
// plays, kept fed between frames, and the chapter's own track once a level starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSite, onDesktop, answerConsent, openLevel1 } from './support.mjs';

const site = useSite();
const RATE = 44100;

test('the music is streamed as it plays, the menus\' track and then the chapter\'s', async () => {
  await onDesktop(site.browser, 'music', async ({ page, me, at }) => {
    await page.goto(site.url);
    await me.firstFrame();
    at.step = 'consent';
    await answerConsent(me);  // the player's first touch, which lets Web Audio start
    await me.scene('MainMenu', 15, 1.5);  // the music comes 1 s after the menu
    at.step = 'menus';
    await me.until('the sound to run', async () => (await me.audio())?.state === 'running', 5);
    const a = await me.status();
    assert.equal(a.music.track, 0);
    assert.ok(a.music.streamed > 0, 'the music is being fed');
    await page.waitForTimeout(3000);
    const b = await me.status();
    // Kept fed as it plays: as many samples as the game's time went on, give or take the
    // 0.28 s queued ahead.
    const played = (b.time - a.time) * RATE;
    assert.ok(b.music.streamed - a.music.streamed >= played - 0.3 * RATE,
      `${b.music.streamed - a.music.streamed} samples fed in ${(b.time - a.time).toFixed(2)} s`);
    at.step = 'level 1';
    await openLevel1(me);
    const c = await me.status();
    assert.equal(c.music.track, 1, "chapter 1's track");
    await page.waitForTimeout(1000);
    assert.ok((await me.status()).music.streamed > c.music.streamed, 'still fed in the level');
  });
});
