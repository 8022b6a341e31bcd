// Bundles the page: src/main.js and everything it imports into one app.js,
// src/views.js (the table and graph beside the editor) into views.js, with
// index.html, view.html and their styles beside them. Usage: node build.mjs SRC_DIR OUT_DIR
// (NODE_PATH names the node_modules folder the packages were installed in).
import {createRequire} from "node:module";
import {copyFileSync, mkdirSync} from "node:fs";
import {join} from "node:path";

const [src, out] = process.argv.slice(2);
const require = createRequire(join(process.env.NODE_PATH, "esbuild", "package.json"));
const esbuild = require("esbuild");

mkdirSync(out, {recursive: true});
for (const [entry, output] of [["main.js", "app.js"], ["views.js", "views.js"]]) {
  await esbuild.build({
    entryPoints: [join(src, "src", entry)],
    bundle: true,
    minify: true,
    format: "esm",
    target: ["es2020"],
    outfile: join(out, output),
    nodePaths: [process.env.NODE_PATH],
    logLevel: "warning",
    legalComments: "linked",
  });
}
for (const file of ["index.html", "app.css", "icon.svg", "view.html", "views.css"]) copyFileSync(join(src, file), join(out, file));
