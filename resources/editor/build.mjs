// Bundles the editor page into one self-contained file: the script and the styles inline, and a
// content security policy that lets only that script run and nothing load.
//   node build.mjs <out.html>
import * as esbuild from "esbuild";
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error("usage: node build.mjs <out.html>");
  process.exit(2);
}

const result = await esbuild.build({
  entryPoints: [join(here, "editor.mjs")],
  bundle: true,
  minify: true,
  format: "iife",
  // The Chromium of Qt 6.4's web engine.
  target: ["chrome102"],
  write: false,
  legalComments: "none",
  logLevel: "error",
});
// "</script" cannot occur inside the inline script.
const script = result.outputFiles[0].text.replace(/<\/script/gi, "<\\/script");
const style = readFileSync(join(here, "editor.css"), "utf8");
const hash = (text) => "'sha256-" + createHash("sha256").update(text, "utf8").digest("base64") + "'";
const csp = [
  "default-src 'none'",
  "script-src " + hash(script),
  "style-src 'unsafe-inline'",
  "img-src 'none'",
  "connect-src 'none'",
  "font-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(join(here, "editor.html"), "utf8")
  .replace("@CSP@", csp)
  .replace("@STYLE@", () => style)
  .replace("@SCRIPT@", () => script);
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, page);
