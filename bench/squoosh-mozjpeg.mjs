// node bench/squoosh-mozjpeg.mjs IN.rgba WIDTH HEIGHT QUALITY OUT.jpg
// Encodes raw RGBA pixels with the squoosh build of MozJPEG (@jsquash/jpeg, installed by bench/jpeg
// with npm into its work folder, which NODE_PATH points at) at its default settings but the quality.
import { readFileSync, writeFileSync } from 'fs';
import { createRequire } from 'module';
import { join } from 'path';

const [input, width, height, quality, output] = process.argv.slice(2);
const require = createRequire(join(process.env.NODE_PATH, 'x.js'));
const { default: encode, init } = await import(require.resolve('@jsquash/jpeg/encode.js'));
await init(await WebAssembly.compile(readFileSync(require.resolve('@jsquash/jpeg/codec/enc/mozjpeg_enc.wasm'))));
const data = new Uint8ClampedArray(readFileSync(input));
const jpeg = await encode({ data, width: Number(width), height: Number(height) }, { quality: Number(quality) });
writeFileSync(output, Buffer.from(jpeg));
