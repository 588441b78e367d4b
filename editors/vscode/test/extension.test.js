// The extension's own decisions and its manifest, with node's test runner (node --test test/):
// which files are project files, how the server and the check are started, the problem matcher
// against the real output of `tessavor --check` (the program named by TESSAVOR), and the
// manifest's parts against each other and against the language client it ships.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const projectFile = require('../src/project_file');

const root = path.join(__dirname, '..');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
const examples = path.join(root, '..', '..', 'examples');
const [language] = manifest.contributes.languages;

test('a .prj file of another format is not a project file', () => {
  const cases = [
    ["' CLINIC.PRJ - front desk menu", false],
    ['LABEL TOP', false],
    ['', false],
    ['GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]]]',
      true],
    ['PROJCS["NAD_1983_UTM_Zone_10N",GEOGCS["GCS_North_American_1983"]]', true],
    ['PROJCRS["WGS 84 / UTM zone 32N",BASEGEOGCRS["WGS 84"]]', true],
    ['<?xml version="1.0" encoding="UTF-8"?>', true],
    ['MESSAGE PROJCS[ is text here', false],
  ];
  for (const [line, foreign] of cases) {
    assert.equal(projectFile.isForeignFirstLine(line), foreign, line);
  }
});

test('the first-line pattern takes the bundled examples and no other format', () => {
  const firstLine = new RegExp(language.firstLine);
  const names = fs.readdirSync(examples).filter((name) => name.endsWith('.PRJ'));
  assert.ok(names.length >= 5, names.join(' '));
  for (const name of names) {
    const first = fs.readFileSync(path.join(examples, name), 'latin1').split('\n')[0];
    assert.ok(firstLine.test(first), `${name}: ${first}`);
  }
  for (const line of ['label top', '  Procedure Work', "'"]) assert.ok(firstLine.test(line), line);
  for (const line of ['GEOGCS["GCS_WGS_1984"]', '<?xml version="1.0"?>', 'LABELS', '$A = 1']) {
    assert.ok(!firstLine.test(line), line);
  }
});

test('the server is tessavor --lsp, the check tessavor --check of the named files', () => {
  assert.deepEqual(projectFile.serverOptions('/opt/bin/tessavor'),
      {command: '/opt/bin/tessavor', args: ['--lsp']});
  assert.deepEqual(projectFile.serverOptions(''), {command: 'tessavor', args: ['--lsp']});
  assert.deepEqual(projectFile.checkCommand('tessavor', ['A.PRJ', '--ODD.PRJ']),
      {command: 'tessavor', args: ['--check', '--', 'A.PRJ', '--ODD.PRJ']});
  const selector = projectFile.clientOptions().documentSelector;
  assert.deepEqual(selector.map((s) => s.language), ['tessavor', 'tessavor']);
  assert.deepEqual(selector.map((s) => s.scheme).sort(), ['file', 'untitled']);
  // The setting's limit reaches the server only when it is a number.
  assert.deepEqual(projectFile.clientOptions(300).initializationOptions, {maxDiagnostics: 300});
  for (const unset of [undefined, null, '300']) {
    assert.equal(projectFile.clientOptions(unset).initializationOptions, undefined, String(unset));
  }
});

const noProgram = !process.env.TESSAVOR && 'TESSAVOR names no program';
test('the problem matcher reads every line tessavor --check prints', {skip: noProgram}, (t) => {
  const [matcher] = manifest.contributes.problemMatchers;
  const pattern = new RegExp(matcher.pattern.regexp);
  const names = ['CLINIC.PRJ', 'NIGHTLY.PRJ', 'OFFICE.PRJ'];
  // Copied without examples/tessavor.decl, which declares what they use from elsewhere, these
  // examples stand alone and warn.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessavor-matcher-'));
  t.after(() => fs.rmSync(folder, {recursive: true, force: true}));
  for (const name of names) fs.copyFileSync(path.join(examples, name), path.join(folder, name));
  const run = childProcess.spawnSync(process.env.TESSAVOR, ['--check', ...names],
      {cwd: folder, encoding: 'latin1'});
  assert.equal(run.status, 1, run.stderr);
  const lines = run.stdout.split('\n').filter((line) => line !== '');
  assert.ok(lines.length > 10, run.stdout);
  const severities = new Set();
  for (const line of lines) {
    const match = pattern.exec(line);
    assert.ok(match, line);
    assert.ok(names.includes(match[matcher.pattern.file]), line);
    assert.match(match[matcher.pattern.line], /^[1-9][0-9]*$/, line);
    assert.match(match[matcher.pattern.column], /^[1-9][0-9]*$/, line);
    assert.match(match[matcher.pattern.code], /^TSV[0-9]{3}$/, line);
    severities.add(match[matcher.pattern.severity]);
    assert.ok(match[matcher.pattern.message].length > 0, line);
  }
  assert.deepEqual([...severities].sort(), ['note', 'warning']);
});

test('the manifest names files that exist and agree with each other', () => {
  assert.deepEqual(language.extensions, ['.prj', '.PRJ']);
  const [grammar] = manifest.contributes.grammars;
  assert.equal(grammar.language, language.id);
  const tmLanguage = JSON.parse(fs.readFileSync(path.join(root, grammar.path), 'utf8'));
  assert.equal(tmLanguage.scopeName, grammar.scopeName);
  const configuration = path.join(root, language.configuration);
  assert.equal(JSON.parse(fs.readFileSync(configuration, 'utf8')).comments.lineComment, "'");
  assert.ok(fs.existsSync(path.join(root, manifest.main)), manifest.main);
  assert.equal(manifest.contributes.taskDefinitions[0].type, 'tessavor');
  assert.equal(manifest.contributes.problemMatchers[0].name, 'tessavor');
  assert.equal(fs.readFileSync(path.join(root, 'LICENSE'), 'utf8'),
      fs.readFileSync(path.join(root, '..', '..', 'LICENSE'), 'utf8'));
});

test('the language client shipped runs in the VS Code versions the manifest names', (t) => {
  const clientManifest = path.join(root, 'node_modules', 'vscode-languageclient', 'package.json');
  if (!fs.existsSync(clientManifest)) return t.skip('npm ci has not run in editors/vscode');
  const needed = JSON.parse(fs.readFileSync(clientManifest, 'utf8')).engines.vscode;
  const lowest = (range) => range.replace(/^\^/, '').split('.').map(Number);
  const [a, b] = [lowest(manifest.engines.vscode), lowest(needed)];
  assert.ok(a[0] > b[0] || (a[0] === b[0] && (a[1] > b[1] || (a[1] === b[1] && a[2] >= b[2]))),
      `engines.vscode ${manifest.engines.vscode}, the client needs ${needed}`);
});
