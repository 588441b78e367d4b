// Every page of the site of tessavor --html through the Nu Html Checker (vnu-jar from npm, run
// by java): not one error. Exits 77 (skipped) when java or the package is missing.
//   node vnu_test.js <tessavor> <examples/program> <hostile folder>
'use strict';
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

let vnu;
try {
  vnu = require('vnu-jar');
} catch (error) {
  console.log('skipped: vnu-jar is not installed (npm ci in tests/site/browser)');
  process.exit(77);
}
if (childProcess.spawnSync('java', ['-version']).status !== 0) {
  console.log('skipped: java is not installed (apt-get install default-jre-headless)');
  process.exit(77);
}

const [tessavor, programFolder] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tessavor-vnu-'));
// A file whose names and remarks hold markup, quotes and bytes that are not UTF-8.
fs.writeFileSync(path.join(scratch, 'EVIL.PRJ'), Buffer.from(
    '\' <script>alert(1)</script> & "quotes"\nLABEL <SCRIPT>\nJUMP <SCRIPT>\n' +
    '$V"><IMG=X = 1\nCOMMAND <B>&AMP;\xC9\xFF</B>\nPROCEDURE P\'"<\nCALL P\'"<\n' +
    'EXECUTE <X>&.PRJ\n', 'latin1'));
const sites = [
  {folder: programFolder, files: ['MAIN.PRJ', 'STOCKLIB.PRJ', 'COUNT.PRJ', 'REORDER.PRJ',
                                  'CLOSEDAY.PRJ']},
  {folder: scratch, files: ['EVIL.PRJ']},
];
let failed = 0;
sites.forEach((site, i) => {
  const out = path.join(scratch, `site${i}`);
  // Status 1 is the check's warnings (the hostile file has them): the site is written all the same.
  const written = childProcess.spawnSync(tessavor, ['--html', out, ...site.files],
                                         {cwd: site.folder, encoding: 'utf8'});
  if (written.status !== 0 && written.status !== 1) {
    console.error(written.stderr);
    process.exit(1);
  }
  const pages = fs.readdirSync(out).filter((name) => name.endsWith('.html'))
                    .map((name) => path.join(out, name));
  const check = childProcess.spawnSync('java', ['-jar', vnu, '--errors-only', ...pages],
                                       {encoding: 'utf8'});
  if (check.status !== 0) {
    console.error(check.stdout + check.stderr);
    ++failed;
  }
  console.log(`${site.files[0]}: ${pages.length} pages checked`);
});
fs.rmSync(scratch, {recursive: true, force: true});
if (failed > 0) process.exit(1);
console.log('Nu Html Checker: every page passed');
