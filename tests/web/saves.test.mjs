// The saved game in the page against a failing IndexedDB: each fault is put in by a script that
// runs before the page's own, the game is played through it with the mouse, and the page is
// reloaded with the fault gone. What was saved before the fault is still there, and the player
// was told on screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { useSite, onDesktop, object, answerConsent, openLevel1 } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const LEVEL1 = JSON.parse(readFileSync(path.join(here, '../../content/solutions/level01.json'), 'utf8'));
const SLIDER = 'Canvas/Options/Panel/SoundSlider';

const site = useSite();

// Faults named in the page's localStorage, read at each call, so a test turns one on and off
// without a reload: "open" (indexedDB.open throws, once), "get" (reading prefs.json's record
// throws, once), "put" (every put throws, as when the quota is spent) and "abort" (a
// transaction that writes is aborted).
function faults() {
  const on = (f) => localStorage.getItem('fault') === f;
  const once = (f) => on(f) && (localStorage.removeItem('fault'), true);
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...a) {
    if (once('open')) throw new DOMException('IndexedDB is not available just now', 'UnknownError');
    return open.apply(this, a);
  };
  const get = IDBObjectStore.prototype.get;
  IDBObjectStore.prototype.get = function (key) {
    if (key === '/data/prefs.json' && once('get')) throw new DOMException('The record is unreadable.', 'DataError');
    return get.call(this, key);
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...a) {
    if (on('put')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    const req = put.apply(this, a);
    if (on('abort')) this.transaction.abort();
    return req;
  };
}

// The page's IndexedDB, from the page: every record, or `change` applied in one transaction.
function records(page, change) {
  return page.evaluate((change) => new Promise((done, fail) => {
    const req = indexedDB.open('/data', 21);
    req.onerror = () => fail(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction(['FILE_DATA'], change ? 'readwrite' : 'readonly');
      const os = tx.objectStore('FILE_DATA');
      const out = {};
      if (change) new Function('os', change)(os);
      const c = os.openCursor();
      c.onsuccess = () => {
        const at = c.result;
        if (!at) return;
        const v = at.value;
        out[at.key] = { timestamp: typeof v?.timestamp, mode: v?.mode,
          text: v?.contents instanceof Uint8Array ? new TextDecoder().decode(v.contents) : null };
        at.continue();
      };
      tx.oncomplete = () => { db.close(); done(out); };
      tx.onabort = () => { db.close(); fail(tx.error); };
    };
  }), change);
}

const fault = (page, f) => page.evaluate((x) => (x ? localStorage.setItem('fault', x)
  : localStorage.removeItem('fault')), f);
const store = (page) => page.evaluate(() => {
  const p = Module.bankshotPage;
  return { dirty: p.dirty, syncing: p.syncing, syncs: p.syncs, failures: p.failures, unread: p.unread,
    problem: p.problem };
});
async function synced(me) {
  await me.until('the save to reach IndexedDB', async () => {
    const s = await store(me.page);
    return !s.dirty && !s.syncing && !s.problem && s.syncs > 0 && s;
  }, 5);
}
async function load(me, url) {
  await me.page.goto(url);
  await me.firstFrame();
}
// The notice as the page shows it, caught while it is up.
async function notice(me, start) {
  return me.until(`a notice "${start}…"`, async () => {
    const n = (await me.status()).notice;
    return n.startsWith(start) && n;
  }, 10);
}
async function shot(page, name) {
  const file = path.join(tmpdir(), `bankshot-saves-${name}.png`);
  await page.screenshot({ path: file });
  console.log(`the notice on screen: ${file}`);  // to look at by hand
}

// The sound slider, pressed with the mouse at `frac` of its length; returns the volume saved.
async function setVolume(me, frac) {
  const home = object(await me.dump(), 'Canvas/Home').activeInHierarchy;
  if (home) {
    await me.press('Canvas/Home/Options');
    await me.until('the options', async () => object(await me.dump(), SLIDER).activeInHierarchy);
    await me.page.waitForTimeout(300);
  }
  const r = await me.hook('bs_web_locate', SLIDER);
  await me.down({ x: r.x + r.w * frac, y: r.cy });
  await me.page.waitForTimeout(100);
  await me.up();
  return me.until('the volume to change', async () => {
    const v = (await me.dump()).prefs.floats.SoundVolume;
    return v !== undefined && Math.abs(v - frac) < 0.15 && v;
  }, 5);
}
const saved = async (me) => (await me.dump()).prefs;

test('progress saved before an IndexedDB fault outlives it, and the player is told', async () => {
  await onDesktop(site.browser, 'saves-faults', async ({ context, page, me, at }) => {
    await context.addInitScript(faults);
    at.step = 'a first game';
    await load(me, site.url);
    await answerConsent(me);
    await openLevel1(me);
    const aim = LEVEL1.shots[0].aim;
    await me.shoot([aim[0] - 2, aim[1] - 1], aim);
    await me.until('the level-complete menu', async () =>
      object(await me.dump(), 'Level/LevelComplete').activeInHierarchy, 10);
    await synced(me);
    await me.key('Escape');
    await me.scene('MainMenu', 5, 0.5);
    const volume = await setVolume(me, 0.3);
    await synced(me);
    const before = await saved(me);
    assert.ok(before.ints.level1 >= 1, 'level 1 is won');
    const kept = async (what) => {
      const now = await saved(me);
      assert.equal(now.ints.level1, before.ints.level1, `level 1's medals ${what}`);
      assert.equal(now.floats.SoundVolume, volume, `the volume ${what}`);
      assert.equal((await me.status()).consentVisible, false, `the consent answer ${what}`);
    };

    // indexedDB.open throws at start, or one record cannot be fetched: the game plays from
    // defaults, saves nothing, and says so; the next visit reads everything back.
    for (const [f, said] of [['open', /IndexedDB is not available just now/], ['get', /prefs.json could not be read/]]) {
      at.step = `${f} throws`;
      await fault(page, f);
      await load(me, site.url);
      assert.match(await notice(me, 'Progress could not be loaded: '), said);
      assert.equal((await me.dump()).saving.notice.startsWith('Progress could not be loaded: '), true);
      if (f === 'open') await shot(page, 'not-loaded');
      await me.scene('MainMenu', 10, 0.5);
      // A new consent answer and a new volume, which would have written over the saved game.
      if ((await me.status()).consentVisible) await answerConsent(me);
      await setVolume(me, 0.8);
      await page.waitForTimeout(700);
      assert.equal((await store(page)).syncs, 0, 'nothing is written this visit');
      assert.ok((await store(page)).unread);
      await load(me, site.url);
      await me.scene('MainMenu', 10, 0.5);
      await kept(`outlive a ${f} that threw`);
      assert.equal((await me.status()).notice, '');
    }

    // Every put throws (a spent quota): the notice shows once, and once puts work again the
    // next change lands, with what could not be written before.
    for (const f of ['put', 'abort']) {
      at.step = `${f} fails`;
      await fault(page, f);
      const v = await setVolume(me, f === 'put' ? 0.6 : 0.9);
      assert.match(await notice(me, 'Progress could not be saved: '),
        f === 'put' ? /QuotaExceededError/ : /aborted/);
      await me.until('the sync to end', async () => !(await store(page)).syncing, 5);
      const failed = await store(page);
      assert.ok(failed.failures >= 1, `${f}: the failure is counted`);
      if (f === 'put') await shot(page, 'not-saved');
      await load(me, site.url);
      await me.scene('MainMenu', 10, 0.5);
      await kept(`outlive a ${f} that failed`);
      assert.notEqual((await saved(me)).floats.SoundVolume, v, 'the failed change did not land');

      // Within one visit: a failure, then the fault goes and the next change lands.
      await setVolume(me, 0.5);
      await notice(me, 'Progress could not be saved: ');
      await fault(page, null);
      const later = await setVolume(me, 0.4);
      await synced(me);
      await me.until('the notice to go', async () => (await me.status()).notice === '', 3);
      await load(me, site.url);
      await me.scene('MainMenu', 10, 0.5);
      assert.equal((await saved(me)).floats.SoundVolume, later, `${f}: the change after it landed`);
      assert.equal((await saved(me)).ints.level1, before.ints.level1);
      await setVolume(me, 0.3);
      await synced(me);
    }
  });
});

test('damaged records are set aside one by one, and everything else is kept', async () => {
  await onDesktop(site.browser, 'saves-damaged', async ({ page, me, at }) => {
    at.step = 'a first game';
    await load(me, site.url);
    await answerConsent(me);
    await me.scene('MainMenu', 10, 0.5);
    const volume = await setVolume(me, 0.3);
    await synced(me);

    // A record for the data folder itself that is not one, prefs.json with a timestamp that
    // is a string, and consent.json without its bytes.
    at.step = 'damaged';
    await page.goto(`${site.url}icon-192.png`);
    await records(page, `
      os.put({ timestamp: 'yesterday', mode: 'a folder?' }, '/data');
      const g = os.get('/data/prefs.json');
      g.onsuccess = () => os.put({ ...g.result, timestamp: '2026-12-31' }, '/data/prefs.json');
      os.put({ timestamp: new Date(), mode: 33188, contents: 'not bytes' }, '/data/consent.json');`);
    await load(me, site.url);
    assert.equal(await notice(me, 'Progress could not be loaded: '),
      'Progress could not be loaded: consent.json was damaged and is kept as consent.json.corrupt');
    await shot(page, 'damaged');
    await me.scene('MainMenu', 10, 0.5);
    assert.equal((await saved(me)).floats.SoundVolume, volume, 'prefs.json was read');
    await answerConsent(me);  // asked again: its answer was lost
    await synced(me);
    let held = await records(page);
    assert.deepEqual(held['/data'], { timestamp: 'string', mode: 'a folder?', text: null },
      'the record for the folder is left as it was');
    assert.equal(held['/data/consent.json.corrupt']?.mode, 33188, 'the damaged record is kept aside');
    assert.match(held['/data/consent.json']?.text ?? '', /consent/);

    // A prefs.json that reads but is not JSON is moved aside by the game, and said.
    at.step = 'corrupt prefs.json';
    await page.goto(`${site.url}icon-192.png`);
    await records(page, `os.put({ timestamp: new Date(), mode: 33188,
      contents: new TextEncoder().encode('{"ints": {"level1": 3') }, '/data/prefs.json');`);
    await load(me, site.url);
    assert.equal(await notice(me, 'Progress could not be loaded: '),
      'Progress could not be loaded: prefs.json was damaged and is kept as prefs.json.corrupt');
    await me.scene('MainMenu', 10, 0.5);
    assert.equal((await me.status()).consentVisible, false, 'consent.json was read');
    await setVolume(me, 0.7);
    await synced(me);
    held = await records(page);
    assert.equal(held['/data/prefs.json.corrupt']?.text, '{"ints": {"level1": 3');
    assert.equal(held['/data/prefs.json'].timestamp, 'object');

    // And the next visit finds all of it, and nothing to say.
    at.step = 'reload';
    await load(me, site.url);
    await me.scene('MainMenu', 10, 0.5);
    assert.equal((await me.status()).notice, '');
    assert.equal((await me.status()).consentVisible, false);
    assert.ok(Math.abs((await saved(me)).floats.SoundVolume - 0.7) < 0.15);
  });
});
