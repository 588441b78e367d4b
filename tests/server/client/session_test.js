// The protocol-level test of tessavor --lsp, with the protocol library VS Code itself uses
// (vscode-jsonrpc and vscode-languageserver-protocol): a full session with incremental edits,
// UTF-16 and UTF-8 positions, cancellation and a 100,000-line document, then malformed input
// written byte by byte. Exits 77 (skipped) when the packages are not installed.
//   node session_test.js <tessavor>
//   node session_test.js <runner> <tessavor.exe>     (the Windows program under Wine)
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');

let rpc;
let lsp;
try {
  rpc = require('vscode-jsonrpc/node');
  lsp = require('vscode-languageserver-protocol/node');
} catch (error) {
  console.log('skipped: vscode-jsonrpc and vscode-languageserver-protocol are not installed ' +
              '(npm ci in tests/server/client)');
  process.exit(77);
}

const program = process.argv[2];
const programArguments = [...process.argv.slice(3), '--lsp'];
const uri = 'untitled:SESSION.PRJ';

function start(encodings) {
  const server = childProcess.spawn(program, programArguments, {stdio: ['pipe', 'pipe', 'pipe']});
  let errors = '';
  server.stderr.on('data', (data) => { errors += data; });
  const connection = lsp.createProtocolConnection(
      new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin));
  const diagnostics = [];
  const waiting = [];
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
    diagnostics.push(params);
    for (const wait of waiting.splice(0)) wait();
  });
  connection.listen();
  const exited = new Promise((resolve) => server.on('exit', (code, signal) => resolve({code, signal})));
  // The diagnostics of `version` of the document, once published.
  async function diagnosticsOf(version) {
    for (;;) {
      const found = diagnostics.find((d) => d.uri === uri && d.version === version);
      if (found) return found.diagnostics;
      await new Promise((resolve) => waiting.push(resolve));
    }
  }
  const capabilities = encodings ? {general: {positionEncodings: encodings}} : {};
  return {server, connection, diagnosticsOf, exited, errors: () => errors, capabilities};
}

async function initialize(client) {
  const result = await client.connection.sendRequest(lsp.InitializeRequest.type,
      {processId: process.pid, rootUri: null, capabilities: client.capabilities, workspaceFolders: null});
  await client.connection.sendNotification(lsp.InitializedNotification.type, {});
  return result;
}

async function finish(client) {
  await client.connection.sendRequest(lsp.ShutdownRequest.type);
  await client.connection.sendNotification(lsp.ExitNotification.type);
  const {code, signal} = await client.exited;
  client.connection.dispose();
  assert.equal(signal, null);
  assert.equal(code, 0);
  assert.equal(client.errors(), '');
}

const position = (line, character) => ({line, character});
const range = (l1, c1, l2, c2) => ({start: position(l1, c1), end: position(l2, c2)});
const at = (line, character) => ({textDocument: {uri}, position: position(line, character)});

// "é😀" is 3 UTF-16 units and 6 UTF-8 bytes, so the names behind it stand at different
// characters in the two encodings.
const wide = 'MESSAGE \u00e9\u{1F600}\n';
const text = 'LABEL START\n' + '\u00e9\u{1F600} JUMP START\n' + 'CALL WORK\n' + wide;

async function session(encodings, expected, startOfJump) {
  const client = start(encodings);
  const result = await initialize(client);
  assert.equal(result.capabilities.positionEncoding, expected);
  const open = client.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      {textDocument: {uri, languageId: 'tessavor', version: 1, text}});
  await open;
  const first = await client.diagnosticsOf(1);
  assert.deepEqual(first.map((d) => d.message), ['CALL WORK: no PROCEDURE declares WORK']);
  assert.deepEqual(first[0].range, range(2, 5, 2, 9));
  assert.equal(first[0].severity, 2);
  assert.equal(first[0].code, 'TSV103');

  // The quick fixes of the warning, as the library's own types know a CodeAction; the line's
  // suppression goes above the CALL, in a changes edit, since the client names no versions.
  assert.deepEqual(result.capabilities.codeActionProvider, {codeActionKinds: ['quickfix']});
  const actions = await client.connection.sendRequest(lsp.CodeActionRequest.type,
      {textDocument: {uri}, range: first[0].range, context: {diagnostics: [first[0]]}});
  assert.deepEqual(actions.map((a) => a.title),
                   ['Suppress TSV103 on this line', 'Suppress TSV103 in this file']);
  for (const action of actions) {
    assert.ok(lsp.CodeAction.is(action), JSON.stringify(action));
    assert.equal(action.kind, lsp.CodeActionKind.QuickFix);
    assert.ok(lsp.WorkspaceEdit.is(action.edit));
    assert.deepEqual(action.diagnostics, [first[0]]);
  }
  assert.deepEqual(actions[0].edit.changes[uri],
                   [{range: range(2, 0, 2, 0), newText: "' tessavor disable=TSV103\n"}]);

  const definition = await client.connection.sendRequest(lsp.DefinitionRequest.type,
      at(1, startOfJump + 1));
  assert.deepEqual(definition, {uri, range: range(0, 6, 0, 11)});
  const references = await client.connection.sendRequest(lsp.ReferencesRequest.type,
      {...at(0, 7), context: {includeDeclaration: true}});
  assert.deepEqual(references, [{uri, range: range(0, 6, 0, 11)},
                                {uri, range: range(1, startOfJump, 1, startOfJump + 5)}]);
  const hover = await client.connection.sendRequest(lsp.HoverRequest.type, at(1, startOfJump));
  assert.equal(hover.contents.value, '**START**: label, 2 occurrences\n\ndeclared on line 1\n\non lines 1, 2');

  // Incremental edits: a PROCEDURE typed in at the end, a character at a time, then the jump
  // deleted; the diagnostics are those of the same text opened whole.
  let version = 1;
  const typed = 'PROCEDURE WORK\n';
  for (let i = 0; i < typed.length; ++i) {
    await client.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: {uri, version: ++version},
      contentChanges: [{range: range(4, i, 4, i), text: typed[i]}],
    });
  }
  await client.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: {uri, version: ++version},
    contentChanges: [{range: range(1, startOfJump - 6, 1, startOfJump + 5), text: ''}],
  });
  const edited = await client.diagnosticsOf(version);
  const whole = 'LABEL START\n' + '\u00e9\u{1F600}\n' + 'CALL WORK\n' + wide + typed;
  const other = 'untitled:WHOLE.PRJ';
  await client.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      {textDocument: {uri: other, languageId: 'tessavor', version: 1, text: whole}});
  const pulled = await client.connection.sendRequest(lsp.DocumentDiagnosticRequest.type,
      {textDocument: {uri: other}});
  assert.deepEqual(edited, pulled.items);
  assert.deepEqual(edited.map((d) => d.message), ['LABEL START: no JUMP goes to START']);
  await finish(client);
}

function bigDocument(lines) {
  const parts = ['PROCEDURE P\n'];
  for (let i = 1; i < lines; ++i) parts.push(i % 10 === 0 ? 'CALL P\n' : `$V${i % 500} = %1\n`);
  return parts.join('');
}

async function largeDocument() {
  const client = start(['utf-8']);
  await initialize(client);
  const big = bigDocument(100000);
  await client.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      {textDocument: {uri, languageId: 'tessavor', version: 1, text: big}});
  await client.diagnosticsOf(1);
  const references = await client.connection.sendRequest(lsp.ReferencesRequest.type,
      {...at(0, 10), context: {includeDeclaration: true}});
  assert.equal(references.length, 10000);  // the PROCEDURE and its 9,999 calls

  // One character changed: the time until its diagnostics, for the record.
  const began = process.hrtime.bigint();
  await client.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: {uri, version: 2}, contentChanges: [{range: range(10, 5, 10, 6), text: 'Q'}],
  });
  const changed = await client.diagnosticsOf(2);
  const milliseconds = Number(process.hrtime.bigint() - began) / 1e6;
  assert.deepEqual(changed.map((d) => d.message), ['CALL Q: no PROCEDURE declares Q']);
  console.log(`100,000 lines: diagnostics ${milliseconds.toFixed(1)} ms after a one-character change`);

  // A change and a request on it, then its cancellation: the analysis the request waits for is
  // stopped, and the request is answered with RequestCancelled.
  await client.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: {uri, version: 3}, contentChanges: [{range: range(10, 5, 10, 6), text: 'P'}],
  });
  const source = new rpc.CancellationTokenSource();
  const pending = client.connection.sendRequest(lsp.ReferencesRequest.type,
      {...at(0, 10), context: {includeDeclaration: true}}, source.token);
  source.cancel();
  await assert.rejects(pending, (error) => error.code === lsp.LSPErrorCodes.RequestCancelled ||
                                           error.code === -32800);
  // The server goes on: the same request, not cancelled, is answered.
  const again = await client.connection.sendRequest(lsp.ReferencesRequest.type,
      {...at(0, 10), context: {includeDeclaration: false}});
  assert.equal(again.length, 9999);
  await finish(client);
}

// A 50 MB document: opened, analysed, answered, and closed again.
async function fiftyMegabytes() {
  const client = start(['utf-8']);
  await initialize(client);
  const parts = [];
  let size = 0;
  for (let i = 0; size < 50 * 1024 * 1024 || i % 4 !== 0; ++i) {  // whole groups: every label jumped to
    const line = i % 4 === 0 ? `LABEL L${i}\n` : i % 4 === 1 ? `   JUMP L${i - 1}\n` :
                 i % 4 === 2 ? `   $V${i % 1000} = %1 + $W\n` : `' a remark that is read and passed over ${i}\n`;
    parts.push(line);
    size += line.length;
  }
  const began = process.hrtime.bigint();
  await client.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      {textDocument: {uri, languageId: 'tessavor', version: 1, text: parts.join('')}});
  assert.deepEqual(await client.diagnosticsOf(1), []);
  const hover = await client.connection.sendRequest(lsp.HoverRequest.type, at(4, 7));
  assert.equal(hover.contents.value, '**L4**: label, 2 occurrences\n\ndeclared on line 5\n\non lines 5, 6');
  const seconds = Number(process.hrtime.bigint() - began) / 1e9;
  console.log(`${parts.length} lines, ${(size / 1048576).toFixed(0)} MB: diagnostics and a hover ` +
              `${seconds.toFixed(1)} s after it was opened`);
  await client.connection.sendNotification(lsp.DidCloseTextDocumentNotification.type,
      {textDocument: {uri}});
  await finish(client);
}

// A CallHierarchyItem as the protocol shapes it (the library's types have no check of one).
function assertHierarchyItem(item) {
  assert.equal(typeof item.name, 'string');
  assert.ok(Object.values(lsp.SymbolKind).includes(item.kind), JSON.stringify(item));
  assert.equal(typeof item.uri, 'string');
  assert.ok(lsp.Range.is(item.range) && lsp.Range.is(item.selectionRange), JSON.stringify(item));
  assert.ok(item.data !== undefined);
}

// The bundled example program, whose tessavor.decl says project: references, the call
// hierarchy, code lenses and a rename reach across its files.
async function exampleProgram() {
  const folder = require('node:path').resolve(__dirname, '../../../examples/program');
  const fs = require('node:fs');
  const client = start();
  client.capabilities = {workspace: {workspaceEdit: {documentChanges: true}}};
  const result = await initialize(client);
  assert.equal(result.capabilities.callHierarchyProvider, true);
  assert.deepEqual(result.capabilities.codeLensProvider, {resolveProvider: false});
  const main = `file://${folder}/MAIN.PRJ`;
  await client.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      {textDocument: {uri: main, languageId: 'tessavor', version: 1,
                      text: fs.readFileSync(`${folder}/MAIN.PRJ`, 'utf8')}});
  const audit = {textDocument: {uri: main}, position: position(22, 6)};  // CALL AUDIT
  const references = await client.connection.sendRequest(lsp.ReferencesRequest.type,
      {...audit, context: {includeDeclaration: true}});
  assert.equal(references.length, 9);
  for (const location of references) assert.ok(lsp.Location.is(location));
  assert.equal(new Set(references.map((l) => l.uri)).size, 5);
  const items = await client.connection.sendRequest(lsp.CallHierarchyPrepareRequest.type, audit);
  assert.equal(items.length, 1);
  assertHierarchyItem(items[0]);
  assert.equal(items[0].kind, lsp.SymbolKind.Function);
  assert.ok(items[0].uri.endsWith('/STOCKLIB.PRJ'));
  const incoming = await client.connection.sendRequest(lsp.CallHierarchyIncomingCallsRequest.type,
      {item: items[0]});
  assert.equal(incoming.reduce((sum, call) => sum + call.fromRanges.length, 0), 8);
  for (const call of incoming) {
    assertHierarchyItem(call.from);
    for (const from of call.fromRanges) assert.ok(lsp.Range.is(from));
  }
  const outgoing = await client.connection.sendRequest(lsp.CallHierarchyOutgoingCallsRequest.type,
      {item: incoming[0].from});
  for (const call of outgoing) assertHierarchyItem(call.to);
  assert.ok(outgoing.some((call) => call.to.name === 'AUDIT'));
  const lenses = await client.connection.sendRequest(lsp.CodeLensRequest.type,
      {textDocument: {uri: main}});
  assert.deepEqual(lenses.map((lens) => lens.command.title), ['1 jump', '1 jump', '1 call', '1 call']);
  for (const lens of lenses) assert.ok(lsp.CodeLens.is(lens) && lsp.Command.is(lens.command));
  // The rename names the open document's version and leaves the files on disk at none.
  const edit = await client.connection.sendRequest(lsp.RenameRequest.type, {...audit, newName: 'CHECK'});
  assert.ok(lsp.WorkspaceEdit.is(edit));
  assert.equal(edit.documentChanges.length, 5);
  for (const change of edit.documentChanges) {
    assert.ok(lsp.TextDocumentEdit.is(change), JSON.stringify(change));
    assert.equal(change.textDocument.version, change.textDocument.uri === main ? 1 : null);
  }
  await finish(client);
}

function frame(body) {
  return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

function framesOf(bytes) {
  const messages = [];
  let text = bytes.toString('utf8');
  for (;;) {
    const match = /^Content-Length: (\d+)\r\n\r\n/.exec(text);
    if (!match) break;
    const start = match[0].length;
    const length = Number(match[1]);
    messages.push(JSON.parse(Buffer.from(text.slice(start)).subarray(0, length).toString('utf8')));
    text = Buffer.from(text.slice(start)).subarray(length).toString('utf8');
  }
  assert.equal(text, '', 'nothing but frames on standard output');
  return messages;
}

// Malformed input written raw, then a client that dies inside a message.
async function malformedInput() {
  const server = childProcess.spawn(program, programArguments, {stdio: ['pipe', 'pipe', 'pipe']});
  const out = [];
  server.stdout.on('data', (data) => out.push(data));
  const exited = new Promise((resolve) => server.on('exit', (code, signal) => resolve({code, signal})));
  server.stdin.write(frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'));
  server.stdin.write(frame('{"jsonrpc":"2.0","id":2,'));  // no JSON
  server.stdin.write('Content-Length: twelve\r\n\r\n');    // a bad header
  server.stdin.write(frame('{"jsonrpc":"2.0","id":3,"method":"textDocument/hover",' +
                           '"params":{"textDocument":{"uri":7},"position":{"line":0,"character":0}}}'));
  server.stdin.write(frame('{"jsonrpc":"2.0","id":4,"method":"workspace/symbol","params":{"query":""}}'));
  server.stdin.write('Content-Length: 100\r\n\r\n{"jsonrpc":"2.0","id":5,');  // and the client dies
  server.stdin.end();
  const {code, signal} = await exited;
  assert.equal(signal, null);
  assert.equal(code, 1);
  const messages = framesOf(Buffer.concat(out));
  const byId = (id) => messages.find((m) => m.id === id);
  assert.ok(byId(1).result.capabilities);
  assert.ok(messages.some((m) => m.id === null && m.error.code === -32700));
  assert.equal(byId(3).error.code, -32602);
  assert.equal(byId(3).error.message, 'params.textDocument.uri must be a string');
  assert.deepEqual(byId(4).result, []);
  assert.equal(byId(5), undefined);
}

(async () => {
  await session(undefined, 'utf-16', 9);
  console.log('a session in UTF-16 positions');
  await session(['utf-8', 'utf-16'], 'utf-8', 12);
  console.log('a session in UTF-8 positions');
  await largeDocument();
  await fiftyMegabytes();
  await malformedInput();
  console.log('malformed input');
  // Under Wine the example's POSIX paths are no file URIs the Windows program can open.
  if (process.argv.length <= 3) {
    await exampleProgram();
    console.log('the example program across its files');
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
