// Makes the page one file that plays when opened straight from disk: the
// script inline, the WebAssembly inside it as base64.
//   node single_file.js index.html fishtank.js fishtank.wasm fishtank.html
'use strict';
const fs = require('fs');

const [pagePath, scriptPath, wasmPath, outPath] = process.argv.slice(2);
const page = fs.readFileSync(pagePath, 'utf8');
const script = fs.readFileSync(scriptPath, 'utf8');
const wasm = fs.readFileSync(wasmPath).toString('base64');
const tag = '<script src="fishtank.js"></script>';
if (!page.includes(tag)) throw new Error(pagePath + ': no ' + tag);
if (/<\/script/i.test(script)) throw new Error(scriptPath + ': contains "</script"');
const inline =
  '<script>var Module = { wasmBinary: Uint8Array.from(atob("' + wasm + '"), (c) => c.charCodeAt(0)) };</script>\n' +
  '<script>' + script + '</script>';
const temporary = outPath + '.part';
fs.writeFileSync(temporary, page.replace(tag, () => inline));
fs.renameSync(temporary, outPath);
