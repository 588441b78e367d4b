// The Tessavor extension: project files get the language, its grammar and the language client
// of `tessavor --lsp`, and each folder a task that checks its project files with
// `tessavor --check` and puts the findings in the Problems view.
'use strict';
const path = require('node:path');
const vscode = require('vscode');
const {LanguageClient} = require('vscode-languageclient/node');
const projectFile = require('./project_file');

let client;

function program() {
  return vscode.workspace.getConfiguration('tessavor').get('path') || 'tessavor';
}

// A .prj file of another format, given the language by its extension, goes back to plain text.
function giveBackForeign(document) {
  if (document.languageId === 'tessavor' && document.lineCount > 0 &&
      projectFile.isForeignFirstLine(document.lineAt(0).text)) {
    vscode.languages.setTextDocumentLanguage(document, 'plaintext');
  }
}

function checkTask(folder, definition) {
  const {command, args} = projectFile.checkCommand(program(), definition.files);
  const task = new vscode.Task(definition, folder, 'check the project files', 'tessavor',
      new vscode.ProcessExecution(command, args, {cwd: folder.uri.fsPath}), ['$tessavor']);
  task.group = vscode.TaskGroup.Build;
  return task;
}

const taskProvider = {
  async provideTasks() {
    const tasks = [];
    for (const folder of vscode.workspace.workspaceFolders || []) {
      const found = await vscode.workspace.findFiles(
          new vscode.RelativePattern(folder, '*.{prj,PRJ}'));
      const files = found.map((uri) => path.basename(uri.fsPath)).sort();
      if (files.length > 0) tasks.push(checkTask(folder, {type: 'tessavor', files}));
    }
    return tasks;
  },
  resolveTask(task) {
    const folder = typeof task.scope === 'object' ? task.scope :
        (vscode.workspace.workspaceFolders || [])[0];
    if (!folder || !Array.isArray(task.definition.files)) return undefined;
    return checkTask(folder, task.definition);
  },
};

function startClient() {
  const settings = vscode.workspace.getConfiguration('tessavor');
  client = new LanguageClient('tessavor', 'Tessavor', projectFile.serverOptions(program()), {
    ...projectFile.clientOptions(settings.get('maxDiagnostics')),
    // The declarations file too: a change of it changes the diagnostics of its folder.
    synchronize: {fileEvents: vscode.workspace.createFileSystemWatcher(projectFile.kWatchedFiles)},
  });
  return client.start();
}

async function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidOpenTextDocument(giveBackForeign));
  vscode.workspace.textDocuments.forEach(giveBackForeign);
  context.subscriptions.push(vscode.tasks.registerTaskProvider('tessavor', taskProvider));
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (!event.affectsConfiguration('tessavor.path') &&
        !event.affectsConfiguration('tessavor.maxDiagnostics')) {
      return;
    }
    await client?.stop();
    await startClient();
  }));
  await startClient();
}

function deactivate() {
  return client?.stop();
}

module.exports = {activate, deactivate};
