// Makes the page one file that plays when opened straight from disk: the
// script inline, and the WebAssembly inside it, gzipped and in base64, which
// the browser unpacks itself (DecompressionStream) before starting it.
//   node single_file.js index.html fishtank.js fishtank.wasm fishtank.html
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [pagePath, scriptPath, wasmPath, outPath] = process.argv.slice(2);
const page = fs.readFileSync(pagePath, 'utf8');
const script = fs.readFileSync(scriptPath, 'utf8');
const wasm = zlib.gzipSync(fs.readFileSync(wasmPath), { level: 9 }).toString('base64');
const tag = '<script src="fishtank.js"></script>';
if (!page.includes(tag)) throw new Error(pagePath + ': no ' + tag);
if (/<\/script/i.test(script)) throw new Error(scriptPath + ': contains "</script"');

// Emscripten's hook for instantiating the module the page's own way.
const loader = `var Module = {
  instantiateWasm(imports, receive) {
    const packed = Uint8Array.from(atob("${wasm}"), (c) => c.charCodeAt(0));
    const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
    new Response(unpacked).arrayBuffer()
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receive(result.instance, result.module))
      .catch((e) => console.error("fishtank: " + e));
    return {};
  },
};`;
const temporary = outPath + '.part';
fs.writeFileSync(temporary, page.replace(tag, () => `<script>${loader}</script>\n<script>${script}</script>`));
fs.renameSync(temporary, outPath);
