// Draws the page's icon as a PNG of SIZE pixels from its SVG, for the
// places that take no SVG (a phone's home screen, the manifest's raster
// icons). The SVG is the icon's 32×32 grid, written by icon_svg.cpp as one
// rectangle a run of a colour along a row; each pixel here takes the grid
// cell under it, nearest neighbour, as the native icons do.
//   node icon_png.js icon.svg SIZE OUT.png
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [svgPath, sizeText, outPath] = process.argv.slice(2);
const size = Number(sizeText);
if (!Number.isInteger(size) || size < 1 || size > 4096) throw new Error('icon_png: bad size ' + sizeText);
const svg = fs.readFileSync(svgPath, 'utf8');
const grid = Number((/viewBox="0 0 (\d+) \1"/.exec(svg) || [])[1]);
if (!grid) throw new Error(svgPath + ': no square viewBox');

// The grid's cells as RGBA, transparent where no path covers them.
const cells = new Uint32Array(grid * grid);
for (const [, fill, d] of svg.matchAll(/<path fill="#([0-9a-f]{6})" d="([^"]*)"\/>/g)) {
  const rgba = (parseInt(fill, 16) * 256 + 255) >>> 0;
  for (const [, x, y, w] of d.matchAll(/M(\d+) (\d+)h(\d+)v1h-\d+z/g)) {
    for (let i = 0; i < Number(w); ++i) cells[Number(y) * grid + Number(x) + i] = rgba;
  }
}

// Each row: filter 0, then the pixels.
const rows = Buffer.alloc(size * (1 + size * 4));
for (let y = 0; y < size; ++y) {
  for (let x = 0; x < size; ++x) {
    rows.writeUInt32BE(cells[Math.floor((y * grid) / size) * grid + Math.floor((x * grid) / size)], y * (1 + size * 4) + 1 + x * 4);
  }
}

const CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(size, 0);
header.writeUInt32BE(size, 4);
header[8] = 8;  // bits a channel
header[9] = 6;  // RGBA
const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
  chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
const temporary = outPath + '.part';
fs.writeFileSync(temporary, png);
fs.renameSync(temporary, outPath);
