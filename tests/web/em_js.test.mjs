// JavaScript written inside C++ (EM_ASM, EM_JS) must stay JavaScript: a C++ formatter once
// split `!==` into `!= =` there and broke the page. Every block sits between clang-format
// off/on and parses; the linked game.js parses too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync, existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const SRC = path.resolve(here, '../../src');
const SITE = path.resolve(process.env.BANKSHOT_SITE || path.join(here, '../../build-web/site'));

function sources(dir) {
  return readdirSync(dir).flatMap((f) => {
    const p = path.join(dir, f);
    if (statSync(p).isDirectory()) return sources(p);
    return /\.(cpp|h)$/.test(f) ? [p] : [];
  });
}

// The brace-delimited body that follows `MACRO(` at `at`, braces balanced.
function bodyAt(text, at) {
  const open = text.indexOf('{', at);
  let depth = 0;
  for (let i = open; i < text.length; ++i) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return text.slice(open + 1, i);
  }
  return null;
}

test('JavaScript inside the C++ sources is kept from formatters and parses', () => {
  let blocks = 0;
  for (const file of sources(SRC)) {
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/\b(EM_ASM\w*|EM_JS)\s*\(/g)) {
      if (text.slice(0, m.index).match(/#\s*define[^\n]*$/)) continue;
      blocks++;
      const where = `${path.relative(SRC, file)}:${text.slice(0, m.index).split('\n').length}`;
      const before = text.slice(0, m.index);
      const off = before.lastIndexOf('clang-format off'), on = before.lastIndexOf('clang-format on');
      assert.ok(off > on, `${where}: ${m[1]} is not inside // clang-format off`);
      const body = bodyAt(text, m.index);
      assert.ok(body !== null, `${where}: no body`);
      assert.doesNotThrow(() => new vm.Script(`(function ($0, $1, $2, $3) {${body}})`),
        `${where}: not JavaScript`);
    }
  }
  assert.ok(blocks > 0, 'no EM_ASM block found; the scan is looking in the wrong place');
});

test('the linked page script parses', { skip: !existsSync(path.join(SITE, 'game.js')) && 'no browser build' }, () => {
  for (const f of ['game.js', 'sw.js']) execFileSync(process.execPath, ['--check', path.join(SITE, f)]);
});
