// The extension's activation with the two modules it takes from VS Code replaced by fakes that
// record what they are asked (VS Code itself cannot run here): the language client it starts,
// the task it offers, and a .prj file of another format given back to plain text.
'use strict';
const assert = require('node:assert/strict');
const Module = require('node:module');
const path = require('node:path');
const test = require('node:test');

function fakeVscode(record) {
  class Task {
    constructor(definition, scope, name, source, execution, matchers) {
      Object.assign(this, {definition, scope, name, source, execution, matchers});
    }
  }
  class ProcessExecution {
    constructor(command, args, options) { Object.assign(this, {command, args, options}); }
  }
  class RelativePattern {
    constructor(base, pattern) { Object.assign(this, {base, pattern}); }
  }
  const folder = {uri: {fsPath: '/work/menus'}, name: 'menus', index: 0};
  const documents = [
    {languageId: 'tessavor', lineCount: 1, lineAt: () => ({text: "' MENU.PRJ"})},
    {languageId: 'tessavor', lineCount: 1, lineAt: () => ({text: 'GEOGCS["GCS_WGS_1984"]'})},
  ];
  return {
    Task, ProcessExecution, RelativePattern,
    TaskGroup: {Build: 'build'},
    languages: {
      setTextDocumentLanguage: (document, id) => record.languages.push([document, id]),
    },
    tasks: {registerTaskProvider: (type, provider) => record.providers.push([type, provider])},
    workspace: {
      textDocuments: documents,
      workspaceFolders: [folder],
      getConfiguration: (section) => ({get: (key) => record.settings[`${section}.${key}`]}),
      onDidOpenTextDocument: () => ({dispose() {}}),
      onDidChangeConfiguration: () => ({dispose() {}}),
      createFileSystemWatcher: (glob) => ({glob}),
      findFiles: async (pattern) => {
        record.searches.push(pattern);
        return ['/work/menus/MENU.PRJ', '/work/menus/ALPHA.prj'].map((fsPath) => ({fsPath}));
      },
    },
    folder, documents,
  };
}

function loadExtension(record) {
  const vscode = fakeVscode(record);
  class LanguageClient {
    constructor(id, name, serverOptions, clientOptions) {
      record.clients.push({id, name, serverOptions, clientOptions});
    }
    async start() { record.started += 1; }
    async stop() {}
  }
  const fakes = {'vscode': vscode, 'vscode-languageclient/node': {LanguageClient}};
  const load = Module._load;
  Module._load = function(request, ...rest) {
    return request in fakes ? fakes[request] : load.call(this, request, ...rest);
  };
  try {
    const file = path.join(__dirname, '..', 'src', 'extension.js');
    delete require.cache[file];
    return {extension: require(file), vscode};
  } finally {
    Module._load = load;
  }
}

test('activation starts tessavor --lsp and offers the check of the folder', async () => {
  const record = {languages: [], providers: [], clients: [], searches: [], started: 0,
    settings: {'tessavor.path': '/opt/tessavor/bin/tessavor', 'tessavor.maxDiagnostics': 800}};
  const {extension, vscode} = loadExtension(record);
  await extension.activate({subscriptions: []});

  assert.equal(record.clients.length, 1);
  const [client] = record.clients;
  assert.equal(client.id, 'tessavor');  // so the client reads tessavor.trace.server
  assert.deepEqual(client.serverOptions, {command: '/opt/tessavor/bin/tessavor', args: ['--lsp']});
  assert.deepEqual(client.clientOptions.documentSelector.map((s) => s.language),
      ['tessavor', 'tessavor']);
  // The declarations file changes the diagnostics as much as a project file does.
  assert.equal(client.clientOptions.synchronize.fileEvents.glob,
      '**/{*.prj,*.PRJ,tessavor.decl,TESSAVOR.DECL}');
  assert.deepEqual(client.clientOptions.initializationOptions, {maxDiagnostics: 800});
  assert.equal(record.started, 1);

  assert.deepEqual(record.languages, [[vscode.documents[1], 'plaintext']]);

  assert.equal(record.providers.length, 1);
  const [type, provider] = record.providers[0];
  assert.equal(type, 'tessavor');
  const tasks = await provider.provideTasks();
  assert.equal(record.searches[0].base, vscode.folder);
  assert.equal(tasks.length, 1);
  assert.deepEqual(tasks[0].definition, {type: 'tessavor', files: ['ALPHA.prj', 'MENU.PRJ']});
  assert.equal(tasks[0].scope, vscode.folder);
  assert.deepEqual(tasks[0].matchers, ['$tessavor']);
  assert.ok(tasks[0].execution instanceof vscode.ProcessExecution);
  assert.deepEqual({...tasks[0].execution}, {command: '/opt/tessavor/bin/tessavor',
    args: ['--check', '--', 'ALPHA.prj', 'MENU.PRJ'], options: {cwd: '/work/menus'}});

  const resolved = provider.resolveTask({definition: {type: 'tessavor', files: ['X.PRJ']},
    scope: vscode.folder});
  assert.deepEqual(resolved.execution.args, ['--check', '--', 'X.PRJ']);
  assert.equal(provider.resolveTask({definition: {type: 'tessavor'}, scope: vscode.folder}),
      undefined);
});
