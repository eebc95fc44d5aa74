// Writes the site's service worker: its template with the site's files, the
// hash of each (which the worker asks the browser to check what it fetches
// against), and a VERSION made from their contents, so that any change to
// them is a new version that browsers fetch and take in place of the old.
//   node offline_site.js service_worker.js OUT FILE...
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [templatePath, outPath, ...files] = process.argv.slice(2);
const hash = crypto.createHash('sha256');
for (const f of files) hash.update(path.basename(f) + '\0').update(fs.readFileSync(f));
const template = fs.readFileSync(templatePath, 'utf8');
if (!template.includes("'@VERSION@'") || !template.includes("['@FILES@']")) throw new Error(templatePath + ': no @VERSION@ or @FILES@');
// Each file as [name, its Subresource Integrity hash].
const quote = (text) => JSON.stringify(text).replace(/"/g, "'");
const names = files.map((f) => {
  const integrity = 'sha256-' + crypto.createHash('sha256').update(fs.readFileSync(f)).digest('base64');
  return `[${quote(path.basename(f))}, ${quote(integrity)}]`;
});
const worker = template.replace("'@VERSION@'", () => `'${hash.digest('hex').slice(0, 16)}'`)
  .replace("['@FILES@']", () => `[${names.join(', ')}]`);
const temporary = outPath + '.part';
fs.writeFileSync(temporary, worker);
fs.renameSync(temporary, outPath);
