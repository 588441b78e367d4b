// The site of tessavor --html in a real browser: Debian's chromium, driven by puppeteer-core
// (which downloads no browser). Follows a CALL to its PROCEDURE in another file, compares a
// name's page with --refs --project, types in the search box, clicks a node of the call graph,
// and loads every page with no console error and no failed request. Exits 77 (skipped) when
// chromium or the npm packages are missing.
//   node site_test.js <tessavor> <examples/program> [screenshot.png]
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const url = require('node:url');

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.log('skipped: puppeteer-core is not installed (npm ci in tests/site/browser)');
  process.exit(77);
}

function onPath(names) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (error) {
        // not here
      }
    }
  }
  return null;
}

const chromium = onPath(['chromium', 'chromium-browser']);
if (!chromium) {
  console.log('skipped: chromium is not installed (apt-get install chromium)');
  process.exit(77);
}

const [tessavor, programFolder, screenshot] = process.argv.slice(2);
const files = ['MAIN.PRJ', 'STOCKLIB.PRJ', 'COUNT.PRJ', 'REORDER.PRJ', 'CLOSEDAY.PRJ'];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tessavor-site-'));
const site = path.join(scratch, 'site');

function run(args) {
  return childProcess.execFileSync(tessavor, args, {cwd: programFolder, encoding: 'utf8',
                                                    stdio: ['ignore', 'pipe', 'pipe']});
}

function pageUrl(name) { return url.pathToFileURL(path.join(site, name)).href; }

async function main() {
  run(['--html', site, ...files]);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                          userDataDir: path.join(scratch, 'profile')});
  const problems = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));

    // A CALL in MAIN.PRJ leads to its PROCEDURE in STOCKLIB.PRJ.
    await page.goto(pageUrl('index.html'));
    await Promise.all([page.waitForNavigation(),
                       page.evaluate(() => [...document.querySelectorAll('table.totals a')]
                                         .find((a) => a.textContent === 'MAIN.PRJ').click())]);
    const call = await page.evaluate(() => {
      const link = [...document.querySelectorAll('a.proc')].find(
          (a) => a.previousElementSibling && a.previousElementSibling.textContent === 'CALL' &&
                 a.getAttribute('href').indexOf('#') > 0 &&
                 !a.getAttribute('href').startsWith(location.pathname.split('/').pop()));
      return link ? {name: link.textContent, href: link.getAttribute('href')} : null;
    });
    assert.ok(call, 'no CALL on MAIN.PRJ\'s page leads to another file');
    await Promise.all([page.waitForNavigation(),
                       page.evaluate((href) => document.querySelector(`a[href="${href}"]`).click(),
                                     call.href)]);
    const anchor = call.href.split('#')[1];
    assert.ok(page.url().endsWith('/' + call.href), page.url());
    const line = await page.evaluate((id) => document.getElementById(id).textContent, anchor);
    assert.match(line, new RegExp(`PROCEDURE ${call.name}\\b`));
    assert.equal(await page.evaluate(() => document.querySelector('h1').textContent),
                 'STOCKLIB.PRJ');

    // The name's page lists the lines --refs --project prints, in their order.
    await page.goto(pageUrl('index.html'));
    await Promise.all([page.waitForNavigation(),
                       page.evaluate((name) => [...document.querySelectorAll('table.names a')]
                                         .find((a) => a.textContent === name).click(),
                                     call.name)]);
    const listed = await page.evaluate(() => [...document.querySelectorAll('ol.refs li')].map(
        (item) => item.querySelector('a').textContent + ' ' +
                  item.querySelector('.kind').textContent));
    const expected = run(['--refs', call.name, '--project', ...files]).trim().split('\n').map(
        (ref) => ref.replace(/^(.*:[0-9]+):[0-9]+: ([a-z]+)$/, '$1 $2'));
    assert.deepEqual(listed, expected);

    // The search box offers the name for part of it, typed in small letters.
    await page.goto(pageUrl('index.html'));
    await page.type('#search', call.name.slice(1, 4).toLowerCase());
    const offered = await page.$$eval('#results a', (links) => links.map((a) => a.textContent));
    assert.ok(offered.includes(call.name), `${call.name} not in ${offered}`);
    if (screenshot) await page.screenshot({path: screenshot});

    // A node of the call graph leads to its procedure's page.
    const node = await page.$('.graph svg a[*|href^="n"]');
    assert.ok(node, 'the call graph has no linked node');
    const nodeHref = await node.evaluate((a) => a.getAttribute('xlink:href') || a.getAttribute('href'));
    await Promise.all([page.waitForNavigation(), node.click()]);
    assert.ok(page.url().endsWith('/' + nodeHref), page.url());

    // Every page loads with nothing refused and nothing failed.
    for (const name of fs.readdirSync(site).filter((file) => file.endsWith('.html'))) {
      await page.goto(pageUrl(name));
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
  assert.deepEqual(problems, []);
  console.log('site in chromium: passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
