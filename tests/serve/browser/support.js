// What the browser tests of unitpack serve share: the environment, Debian's
// Chromium launched headless through puppeteer-core, and a server on a fresh
// copy of the fixture mod (FIXTURE_DIR) under WORK_DIR.
const fs = require("node:fs");
const path = require("node:path");
const {spawn} = require("node:child_process");
const puppeteer = require("puppeteer-core");

const WAIT = {timeout: 15000};
const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

function findChromium() {
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try { fs.accessSync(file, fs.constants.X_OK); return file; } catch (_) { /* next */ }
    }
  }
  throw new Error("chromium is not on PATH (make deps installs it)");
}

// A fresh copy of the fixture mod and a server on it, its state (the last
// address, the drafts) in a folder of its own; `again` starts another run on
// the mod and state a test already has.
async function startServer(name, options = [], {again = false, environment = {}} = {}) {
  const work = path.join(env("WORK_DIR"), name);
  if (!again) {
    fs.rmSync(work, {recursive: true, force: true});
    fs.cpSync(env("FIXTURE_DIR"), path.join(work, "mod"), {recursive: true});
  }
  const server = spawn(env("UNITPACK_BIN"),
    ["--package", env("UNITPACK_ZIP"), "--prefs", path.join(work, "prefs.json"), "serve", ...options, path.join(work, "mod")],
    {stdio: ["ignore", "pipe", "pipe"], env: {...process.env, XDG_STATE_HOME: path.join(work, "state"), ...environment}});
  let stderr = "", stdout = "";
  server.stderr.on("data", (d) => { stderr += d; });
  const address = await new Promise((resolve, reject) => {
    server.stdout.on("data", (d) => {
      stdout += d;
      const nl = stdout.indexOf("\n");
      if (nl >= 0) resolve(stdout.slice(0, nl));
    });
    server.on("exit", (code) => reject(new Error(`unitpack serve ended (${code}): ${stderr}`)));
  });
  return {server, address, mod: path.join(work, "mod"), state: path.join(work, "state"), stderr: () => stderr, stdout: () => stdout};
}

function stopServer(s) {
  return new Promise((resolve) => {
    if (s.server.exitCode !== null) return resolve(s.server.exitCode);
    s.server.on("exit", (code) => resolve(code));
    s.server.kill("SIGTERM");
  });
}

async function launchBrowser() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  fs.mkdirSync(env("WORK_DIR"), {recursive: true});
  const profile = fs.mkdtempSync(path.join(env("WORK_DIR"), "profile-"));
  return puppeteer.launch({executablePath: findChromium(), headless: true, args, userDataDir: profile});
}

module.exports = {WAIT, env, findChromium, launchBrowser, startServer, stopServer};
