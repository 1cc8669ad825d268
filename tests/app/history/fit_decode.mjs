// Reads FIT files with the official FIT SDK and prints, for each, its integrity and the messages it decoded.
// Usage: node fit_decode.mjs SDK_DIR FILE...
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const [sdkDir, ...files] = process.argv.slice(2);
const { Decoder, Stream } = await import(pathToFileURL(join(sdkDir, 'node_modules/@garmin/fitsdk/src/index.js')).href);
const out = [];
for (const f of files) {
  const stream = Stream.fromByteArray(Array.from(readFileSync(f)));
  const decoder = new Decoder(stream);
  const isFit = decoder.isFIT();
  const integrity = decoder.checkIntegrity();
  const { messages, errors } = decoder.read({ applyScaleAndOffset: true, convertTypesToStrings: true,
                                              convertDateTimesToDates: false, mergeHeartRates: false });
  out.push({ file: f, isFit, integrity, errors: errors.map(e => String(e)), messages });
}
process.stdout.write(JSON.stringify(out));
