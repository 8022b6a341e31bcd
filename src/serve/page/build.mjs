// Bundles the page: src/main.js and everything it imports into one app.js,
// with index.html and app.css beside it. Usage: node build.mjs SRC_DIR OUT_DIR
// (NODE_PATH names the node_modules folder the packages were installed in).
import {createRequire} from "node:module";
import {copyFileSync, mkdirSync} from "node:fs";
import {join} from "node:path";

const [src, out] = process.argv.slice(2);
const require = createRequire(join(process.env.NODE_PATH, "esbuild", "package.json"));
const esbuild = require("esbuild");

mkdirSync(out, {recursive: true});
await esbuild.build({
  entryPoints: [join(src, "src", "main.js")],
  bundle: true,
  minify: true,
  format: "esm",
  target: ["es2020"],
  outfile: join(out, "app.js"),
  nodePaths: [process.env.NODE_PATH],
  logLevel: "warning",
  legalComments: "linked",
});
for (const file of ["index.html", "app.css", "icon.svg"]) copyFileSync(join(src, file), join(out, file));
