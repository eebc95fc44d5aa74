// Makes the page one file that plays when opened straight from disk: the
// script inline, the icons in their addresses, the licence in a comment,
// and the WebAssembly inside it, gzipped and in base64, which the browser
// unpacks itself (DecompressionStream) before starting it. It has no
// manifest and no service worker: a file of its own is kept by keeping the
// file.
//   node single_file.js index.html fishtank.js fishtank.wasm icon.svg icon-180.png LICENSE.txt fishtank.html
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [pagePath, scriptPath, wasmPath, iconPath, touchIconPath, licencePath, outPath] = process.argv.slice(2);
const page = fs.readFileSync(pagePath, 'utf8');
const script = fs.readFileSync(scriptPath, 'utf8');
const wasm = zlib.gzipSync(fs.readFileSync(wasmPath), { level: 9 }).toString('base64');
const icon = 'data:image/svg+xml;base64,' + fs.readFileSync(iconPath).toString('base64');
const touchIcon = 'data:image/png;base64,' + fs.readFileSync(touchIconPath).toString('base64');
const licence = fs.readFileSync(licencePath, 'utf8').trim();
const tag = '<script src="fishtank.js"></script>';
const manifest = '<link rel="manifest" href="manifest.webmanifest">\n';
const licenceLink = '<link rel="license" href="LICENSE.txt">\n';
const iconLink = 'href="icon.svg"';
const touchIconLink = 'href="icon-180.png"';
const doctype = '<!DOCTYPE html>\n';
for (const t of [tag, manifest, licenceLink, iconLink, touchIconLink, doctype]) {
  if (!page.includes(t)) throw new Error(pagePath + ': no ' + t);
}
if (/<\/script/i.test(script)) throw new Error(scriptPath + ': contains "</script"');
if (licence.includes('--')) throw new Error(licencePath + ': contains "--", which would end the comment');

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
const single = page.replace(doctype, () => `${doctype}<!--\n${licence}\n-->\n`).replace(manifest, '')
  .replace(licenceLink, '').replace(iconLink, () => `href="${icon}"`).replace(touchIconLink, () => `href="${touchIcon}"`)
  .replace(tag, () => `<script>${loader}</script>\n<script>${script}</script>`);
fs.writeFileSync(temporary, single);
fs.renameSync(temporary, outPath);
