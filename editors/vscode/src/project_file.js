// What the extension decides for itself, apart from VS Code so that it can be tested without
// it: which files of the extension are not project files, and how tessavor is started.
'use strict';

// The first line of another format that uses the .prj extension: a map projection in well-known
// text (the .prj beside a shapefile) or the XML project file of another tool.
const kForeignFirstLine = /^\s*(?:(?:PROJCS|GEOGCS|GEOCCS|PROJCRS|GEOGCRS|COMPD_CS)\[|<\?xml)/;

function isForeignFirstLine(line) {
  return kForeignFirstLine.test(line);
}

// The language server: `tessavor --lsp` on standard input and output (the client's default
// when no transport is named).
function serverOptions(program) {
  return {command: program || 'tessavor', args: ['--lsp']};
}

// The files whose changes on disk the server is told of: the project files and the folder's
// declarations file, which the program looks up as TESSAVOR.DECL and as tessavor.decl.
const kWatchedFiles = '**/{*.prj,*.PRJ,tessavor.decl,TESSAVOR.DECL}';

// The documents the server is given (project files saved or not yet), and the most
// diagnostics of one document when the setting gives a number.
function clientOptions(maxDiagnostics) {
  const options = {
    documentSelector: [
      {scheme: 'file', language: 'tessavor'},
      {scheme: 'untitled', language: 'tessavor'},
    ],
    outputChannelName: 'Tessavor',
  };
  if (Number.isInteger(maxDiagnostics)) options.initializationOptions = {maxDiagnostics};
  return options;
}

// `tessavor --check` of the named files; `--` keeps a name that begins with two dashes a name.
function checkCommand(program, files) {
  return {command: program || 'tessavor', args: ['--check', '--', ...files]};
}

module.exports = {isForeignFirstLine, serverOptions, clientOptions, checkCommand, kWatchedFiles};
