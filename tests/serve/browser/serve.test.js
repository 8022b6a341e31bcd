// unitpack serve in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, on a desktop-sized screen and on a phone-sized one with
// touch. On copies of the small mod under tests/serve/fixtures it checks what
// the user sees (which editor is on the screen, what is under a tap, the
// boxes of the targets) and the bytes on disk after a save: the tabs show and
// edit the active file, line ends and BOMs are kept, the character row types
// where the focus is, the phone's buttons and layout, pictures, and a flow
// through completion, hover, quick fixes, definition, translation and saving.
// Screenshots go to SCREENSHOT_DIR.
//
// Environment: UNITPACK_BIN, UNITPACK_ZIP, FIXTURE_DIR, WORK_DIR (scratch,
// under the build folder), SCREENSHOT_DIR; NODE_PATH finds puppeteer-core.
const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const {once} = require("node:events");
const fs = require("node:fs");
const path = require("node:path");
const {WAIT, env, launchBrowser, startServer, stopServer} = require("./support.js");

async function waitUntil(condition) {
  for (const started = Date.now(); !condition(); await new Promise((r) => setTimeout(r, 20))) {
    if (Date.now() - started > WAIT.timeout) throw new Error("waited too long");
  }
}

let browser;
const servers = [];

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const s of servers) {
    assert.equal(await stopServer(s), 0, "the server ends cleanly on SIGTERM");
    assert.ok(!s.stderr().includes(s.address.split("token=")[1]), "the token never reaches the log");
  }
});

// --- what the page shows, read through its editor

const docText = (page) => page.evaluate(() => window.unitpack.view.state.doc.toString());
const activePath = (page) => page.evaluate(() => window.unitpack.active);

// Where (in CSS pixels) the text `needle` stands in the active editor's line `line` (1-based).
async function coordsOf(page, line, needle, offset = 1) {
  return page.evaluate((lineNo, text, off) => {
    const view = window.unitpack.view;
    const l = view.state.doc.line(lineNo);
    const at = l.from + l.text.indexOf(text) + off;
    view.dispatch({effects: []});
    const c = view.coordsAtPos(at);
    return {x: c.left + 2, y: (c.top + c.bottom) / 2};
  }, line, needle, offset);
}

async function placeCursor(page, line, column = null) {
  await page.evaluate((lineNo, col) => {
    const view = window.unitpack.view;
    const l = view.state.doc.line(lineNo);
    view.dispatch({selection: {anchor: col === null ? l.to : l.from + col}});
    view.focus();
  }, line, column);
}

// Waits for the problems list's row about `word` to offer a fix, and marks it #fix-under-test.
async function markFixOf(page, word) {
  await page.waitForFunction((w) => {
    const row = [...document.querySelectorAll("#panel .problem")].find((r) => r.querySelector(".fix") && r.textContent.includes(w));
    if (row) row.id = "fix-under-test";
    return !!row;
  }, WAIT, word);
}

// Presses the fix of the problem about `word` with `press` (a click or a tap).
// The list is drawn again whenever newer diagnostics arrive, which can take
// the marked row away between finding it and pressing it (the press then
// finds it detached, gone, or without a box to press); then the row of the
// new list is found and pressed.
async function pressFixOf(page, word, press) {
  const until = Date.now() + WAIT.timeout;
  for (;;) {
    await markFixOf(page, word);
    try {
      return await press("#fix-under-test .fix");
    } catch (e) {
      if (Date.now() > until || !/detached|No element found|not clickable/i.test(e.message)) throw e;
    }
  }
}

// A tap, at least as far from the previous one as a finger's: Chrome's touch
// emulation takes two taps within its double-tap time as one gesture.
let lastTap = 0;
async function tap(page, target) {
  const wait = lastTap + 350 - Date.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
  if (typeof target === "string") await page.tap(target); else await page.touchscreen.tap(target.x, target.y);
  lastTap = Date.now();
}

// The completion popup takes Enter or a tap only once it has stood for a moment
// (CodeMirror's guard against accepting what just appeared).
async function completionReady(page) {
  await page.waitForSelector(".cm-tooltip-autocomplete li[aria-selected]");
  await new Promise((resolve) => setTimeout(resolve, 250));
}

async function waitForText(page, predicate, arg) {
  await page.waitForFunction(predicate, WAIT, arg);
}

// Runs the steps; on a failure a screenshot of the page shows where it stood.
async function steps(page, name, body) {
  try {
    await body();
  } catch (e) {
    fs.mkdirSync(env("SCREENSHOT_DIR"), {recursive: true});
    await page.screenshot({path: path.join(env("SCREENSHOT_DIR"), `${name}-failed.png`)}).catch(() => {});
    const text = await page.evaluate(() => window.unitpack?.view?.state.doc.toString()).catch(() => null);
    e.message += `\n(the editor held: ${JSON.stringify(text)})`;
    throw e;
  }
}

const PHONE = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const PROFILES = [["desktop", false], ["phone", true]];

async function openPage(s, phone) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT.timeout);
  await page.setViewport(phone ? PHONE : {width: 1280, height: 800});
  // The drawer slides in at once, so that a tap lands where the test looks.
  await page.emulateMediaFeatures([{name: "prefers-reduced-motion", value: "reduce"}]);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const response = await page.goto(s.address, {waitUntil: "load"});
  assert.equal(response.status(), 200);
  await page.waitForSelector('body[data-lsp="connected"]');
  assert.equal(await page.evaluate(() => location.hash + location.search), "",
               "the token leaves the address bar and the history");
  return {page, context, errors};
}

async function screenshot(page, name) {
  fs.mkdirSync(env("SCREENSHOT_DIR"), {recursive: true});
  await page.screenshot({path: path.join(env("SCREENSHOT_DIR"), `${name}.png`)});
}

// A click on a desktop, a tap on a phone.
async function press(page, phone, selector) {
  if (phone) await tap(page, selector); else await page.click(selector);
}

// A command of the toolbar; on a phone the less-used ones are behind 更多.
async function command(page, phone, id) {
  if (phone && (await page.$eval(`#${id}`, (b) => !!b.closest("#more-menu")))) {
    await tap(page, "#more");
    await page.waitForSelector("#more-menu.open");
  }
  await press(page, phone, `#${id}`);
}

// Presses a file of the file list as a user does: the drawer on a phone, the folders on its way unfolded.
async function pressInList(page, phone, file) {
  if (phone && !(await page.evaluate(() => document.body.classList.contains("drawer-open")))) {
    await tap(page, "#menu");
    await page.waitForSelector("body.drawer-open");
  }
  const parts = file.split("/");
  for (let i = 1; i < parts.length; i++) {
    const folder = `details[data-folder="${parts.slice(0, i).join("/")}"]`;
    if (!(await page.$eval(folder, (d) => d.open))) await press(page, phone, `${folder} > summary`);
  }
  await press(page, phone, `#file-list .file[data-path="${file}"]`);
}

// (Waiting with waitForFunction, not waitForSelector: an element's handle
// would keep the element, and so its editor, alive.)
async function openFromList(page, phone, file) {
  await pressInList(page, phone, file);
  await page.waitForFunction((f) => !!document.querySelector(`.pane[data-path="${f}"]:not([hidden])`), WAIT, file);
}

// What the screen shows where the editors stand: the pane under a tap in its
// middle, the panes that take any room, and the text of the one under the tap
// as its lines draw it (the inlay hints left out).
async function onScreen(page) {
  return page.evaluate(() => {
    const area = document.getElementById("editors").getBoundingClientRect();
    const pane = document.elementFromPoint(area.left + area.width / 2, area.top + area.height / 2)?.closest(".pane");
    const boxed = [...document.querySelectorAll("#editors > .pane")].filter((p) => {
      const r = p.getBoundingClientRect();
      return r.width > 0 && r.height > 0;
    });
    const lines = [...(pane?.querySelectorAll(".cm-line") ?? [])].map((line) => {
      const copy = line.cloneNode(true);
      for (const hint of copy.querySelectorAll(".cm-inlay-hint, .cm-widgetBuffer")) hint.remove();
      return copy.textContent;
    });
    return {under: pane?.dataset.path ?? null, boxed: boxed.map((p) => p.dataset.path), text: lines.join("\n")};
  });
}

async function waitForScreen(page, predicate) {
  for (const started = Date.now(); !predicate(await onScreen(page)); await new Promise((r) => setTimeout(r, 50))) {
    if (Date.now() - started > WAIT.timeout) throw new Error("the screen never showed it: " + JSON.stringify(await onScreen(page)));
  }
}

// A file's text as the editor shows it: lines joined by LF, no BOM.
const shownForm = (bytes) => bytes.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
const readMod = (s, file) => fs.readFileSync(path.join(s.mod, file), "utf8");

async function assertShows(page, s, file) {
  await waitForText(page, (f) => window.unitpack.active === f, file);
  const seen = await onScreen(page);
  assert.equal(seen.under, file, "the pane under a tap is the active file's");
  assert.deepEqual(seen.boxed, [file], "no other editor takes room on the screen");
  assert.equal(seen.text, shownForm(readMod(s, file)), "the screen shows the active file's text");
}

async function assertShowsText(page, file, predicate) {
  await waitForScreen(page, (seen) => seen.under === file && seen.boxed.length === 1 && predicate(seen.text));
}

async function saveKeys(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("s");
  await page.keyboard.up("Control");
}

// The page's trade of the address's token for the cookie.
function tradeToken(s) {
  const url = new URL(s.address);
  return fetch(url.origin + "/api/session", {method: "POST", body: url.hash.slice("#token=".length)});
}

test("the address is the first line of output", async () => {
  const s = await startServer("address");
  servers.push(s);
  assert.match(s.address, /^http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{64}$/);
  const origin = new URL(s.address).origin;
  const refused = await fetch(origin + "/api/files", {redirect: "manual"});
  assert.equal(refused.status, 401);
  assert.equal(await refused.text(), "");
  assert.equal((await tradeToken(s)).status, 204);
});

test("open to the network, the address is also drawn as a QR code", async () => {
  // Another loopback address stands for the network here: no traffic leaves the machine.
  const s = await startServer("network", ["--host", "127.0.0.2"]);
  servers.push(s);
  assert.match(s.address, /^http:\/\/127\.0\.0\.2:\d+\/#token=[0-9a-f]{64}$/);
  await waitUntil(() => s.stdout().includes("\x1b[0m\n"));
  const rows = s.stdout().split("\n").slice(1).filter((l) => l.includes("\u2580"));
  assert.ok(rows.length >= 10, "a QR code of half blocks");
  assert.equal((await tradeToken(s)).status, 204);
});

test("desktop: complete, hover, quick fix, definition, translate, save", async () => {
  const s = await startServer("desktop");
  servers.push(s);
  const {page, context, errors} = await openPage(s, false);
  await steps(page, "desktop", async () => {
  await openFromList(page, false, "units/tank.ini");

  // Completion: a new line, "mas", and the key with its Chinese title accepted.
  await placeCursor(page, 3);
  await page.keyboard.press("Enter");
  await page.keyboard.type("mas");
  const option = await page.waitForSelector(".cm-tooltip-autocomplete li");
  assert.match(await option.evaluate((li) => li.textContent), /mass/);
  await waitForText(page, () => document.querySelector(".cm-tooltip-autocomplete")?.textContent.includes("质量"));
  await completionReady(page);
  await page.keyboard.press("Enter");
  await waitForText(page, () => window.unitpack.view.state.doc.line(4).text.startsWith("mass:"));
  await page.keyboard.type(" 3200");

  // Hover on a key: its details card.
  const key = await coordsOf(page, 5, "maxHp", 2);
  await page.mouse.move(key.x, key.y);
  await waitForText(page, () => document.querySelector(".cm-tooltip-hover")?.textContent.includes("最大生命值"));
  await page.mouse.move(5, 5);

  // A diagnostic appears in the text and in the problems list, and its quick fix applies.
  await page.waitForSelector(".cm-lintRange-error, .cm-lintRange-warning");
  await page.click("#problems");
  await page.waitForSelector("#panel .problem");
  await pressFixOf(page, "tecLevel", (selector) => page.click(selector));
  await waitForText(page, () => /^techLevel: 1$/m.test(window.unitpack.view.state.doc.toString()));

  // The Chinese titles beside the keys.
  await waitForText(page, () => [...document.querySelectorAll(".cm-inlay-hint")].some((h) => h.textContent.includes("最大生命值")));
  // 中文提示 turns them off, and on again.
  await page.click("#hints");
  await waitForText(page, () => !document.querySelector(".cm-inlay-hint"));
  await page.click("#hints");
  await waitForText(page, () => !!document.querySelector(".cm-inlay-hint"));

  // Go to definition: copyFrom's file opens in its own tab.
  await placeCursor(page, 2, "copyFrom: ba".length);
  await page.click("#definition");
  await waitForText(page, () => window.unitpack.active === "units/base.ini");
  assert.match(await docText(page), /name: baseTank/);
  await page.click('.tab[data-path="units/tank.ini"] .name');

  // The references of the inherited file: the line that inherits it.
  await placeCursor(page, 2, "copyFrom: ba".length);
  await page.click("#references");
  await waitForText(page, () => document.getElementById("panel-body").textContent.includes("units/tank.ini:2:"));

  // The merged unit, and the check of the whole mod.
  // The merged unit has what it inherits, with where it comes from.
  await page.click("#merged");
  await waitForText(page, () => /price: 500.*base\.ini/.test(document.getElementById("panel-body").textContent));
  // The whole mod's check lists the other file's findings too.
  await page.click("#check");
  await waitForText(page, () => document.getElementById("panel-body").textContent.includes("整个模组"));

  // Translate into Chinese, and save.
  await page.click("#translate-zh");
  await waitForText(page, () => window.unitpack.view.state.doc.toString().startsWith("[核心]"));
  const translated = await docText(page);
  assert.match(translated, /质量: 3200/);
  await page.click("#save");
  await waitForText(page, () => document.querySelector("#save").disabled);
  assert.equal(fs.readFileSync(path.join(s.mod, "units/tank.ini"), "utf8"), translated);

  // Changed on disk since it was opened: refused unless the user confirms.
  fs.writeFileSync(path.join(s.mod, "units/tank.ini"), "[core]\nname: theirs\n");
  await placeCursor(page, 1);
  await page.keyboard.type(" ");
  let asked = 0;
  const dismiss = (d) => { asked++; d.dismiss(); };
  page.once("dialog", dismiss);
  await page.click("#save");
  await waitForText(page, () => document.getElementById("status").textContent === "");
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(asked, 1);
  assert.equal(fs.readFileSync(path.join(s.mod, "units/tank.ini"), "utf8"), "[core]\nname: theirs\n");
  page.once("dialog", (d) => d.accept());
  await page.click("#save");
  await waitForText(page, () => document.querySelector("#save").disabled);
  assert.equal(fs.readFileSync(path.join(s.mod, "units/tank.ini"), "utf8"), await docText(page));

  await page.evaluate(() => window.unitpack.renderProblems());
  await screenshot(page, "desktop");

  // English on request.
  await page.goto(new URL("/?lang=en", s.address).toString());
  await page.waitForSelector('body[data-lsp="connected"]');
  assert.equal(await page.$eval("#save", (b) => b.textContent), "Save");
  assert.equal(await page.$eval("html", (h) => h.lang), "en");
  });
  assert.deepEqual(errors, []);
  await context.close();
});

test("phone: the same with touch, the file drawer and the character row", async () => {
  const s = await startServer("phone");
  servers.push(s);
  const {page, context, errors} = await openPage(s, true);
  await steps(page, "phone", async () => {
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("keys")).display), "flex");

  // The file list is a drawer.
  await openFromList(page, true, "units/tank.ini");
  assert.equal(await page.evaluate(() => document.body.classList.contains("drawer-open")), false);

  // A tap places the cursor; the key is typed and its completion tapped.
  const end = await coordsOf(page, 3, "tank", 4);
  await tap(page, {x: end.x + 20, y: end.y});
  await waitForText(page, () => {
    const v = window.unitpack.view;
    return v.state.doc.lineAt(v.state.selection.main.head).number === 3;
  });
  await placeCursor(page, 3);
  await page.keyboard.press("Enter");
  await page.keyboard.type("mas");
  await completionReady(page);
  await tap(page, ".cm-tooltip-autocomplete li[aria-selected]");
  await waitForText(page, () => window.unitpack.view.state.doc.line(4).text.startsWith("mass:"));
  await page.keyboard.type(" 3200");

  // The character row types what the phone keyboard hides.
  await page.keyboard.press("Enter");
  await tap(page, '#keys button[data-key="#"]');
  await page.keyboard.type(" note ");
  for (const k of ["$", "{"]) await tap(page, `#keys button[data-key="${k}"]`);
  await page.keyboard.type("x");
  await tap(page, '#keys button[data-key="}"]');
  assert.equal(await page.evaluate(() => window.unitpack.view.state.doc.line(5).text), "# note ${x}");

  // Details of the key at the cursor, instead of a hover.
  await placeCursor(page, 6, 2);
  await tap(page, "#details");
  await waitForText(page, () => document.getElementById("panel-body").textContent.includes("最大生命值"));

  // The problems list, and a quick fix tapped.
  await page.waitForSelector(".cm-lintRange-error, .cm-lintRange-warning");
  await tap(page, "#problems");
  await page.waitForSelector("#panel .problem");
  await pressFixOf(page, "tecLevel", (selector) => tap(page, selector));
  await waitForText(page, () => /^techLevel: 1$/m.test(window.unitpack.view.state.doc.toString()));

  // Definition, translation, save.
  await placeCursor(page, 2, "copyFrom: ba".length);
  await tap(page, "#definition");
  await waitForText(page, () => window.unitpack.active === "units/base.ini");
  await tap(page, '.tab[data-path="units/tank.ini"] .name');
  await command(page, true, "translate-zh");
  await waitForText(page, () => window.unitpack.view.state.doc.toString().startsWith("[核心]"));
  await tap(page, "#save");
  await waitForText(page, () => document.querySelector("#save").disabled);
  assert.equal(fs.readFileSync(path.join(s.mod, "units/tank.ini"), "utf8"), await docText(page));

  await screenshot(page, "phone");
  });
  assert.deepEqual(errors, []);
  await context.close();
});

for (const [profile, phone] of PROFILES) {
  test(`${profile}: the screen shows the active tab's file, and a key typed lands in it`, async () => {
    const s = await startServer(`shown-${profile}`);
    servers.push(s);
    const {page, context, errors} = await openPage(s, phone);
    await steps(page, `shown-${profile}`, async () => {
      const base = readMod(s, "units/base.ini");
      await openFromList(page, phone, "units/tank.ini");
      await openFromList(page, phone, "units/base.ini");
      await assertShows(page, s, "units/base.ini");

      // Back to the first tab: a tap on its line puts the cursor there, and the keys type into it.
      await press(page, phone, '.tab[data-path="units/tank.ini"] .name');
      await assertShows(page, s, "units/tank.ini");
      const end = await coordsOf(page, 3, "tank", 4);
      if (phone) await tap(page, {x: end.x + 20, y: end.y}); else await page.mouse.click(end.x + 20, end.y);
      await page.keyboard.press("End");
      await page.keyboard.type("Typed");
      await waitForScreen(page, (seen) => seen.text.includes("name: tankTyped"));
      assert.equal(await page.$eval("#save", (b) => b.disabled), false, "the save button takes the edit");
      if (phone) await tap(page, "#save"); else await saveKeys(page);
      await waitForText(page, () => document.querySelector("#save").disabled);
      assert.match(readMod(s, "units/tank.ini"), /^name: tankTyped$/m, "the edit reached the disk");
      assert.equal(readMod(s, "units/base.ini"), base, "the other file is untouched");
      await assertShows(page, s, "units/tank.ini");

      // Go to definition shows the other file, on the screen.
      await placeCursor(page, 2, "copyFrom: ba".length);
      await press(page, phone, "#definition");
      await assertShows(page, s, "units/base.ini");
      await screenshot(page, `shown-${profile}`);
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`${profile}: a save keeps every line end, the BOM and a missing final newline`, async () => {
    const s = await startServer(`bytes-${profile}`);
    servers.push(s);
    // Each file gets "b" typed at the end of its second line, then a new line "mass: 2".
    const cases = [
      {file: "lf.ini", before: "[core]\nname: a\nprice: 1\n", after: "[core]\nname: ab\nmass: 2\nprice: 1\n"},
      {file: "crlf.ini", before: "[core]\r\nname: a\r\nprice: 1\r\n", after: "[core]\r\nname: ab\r\nmass: 2\r\nprice: 1\r\n"},
      {file: "cr.ini", before: "[core]\rname: a\rprice: 1\r", after: "[core]\rname: ab\rmass: 2\rprice: 1\r"},
      {file: "mixed.ini", before: "[core]\nname: a\rprice: 1 \t\r\n\n# end\r",
        after: "[core]\nname: ab\rmass: 2\rprice: 1 \t\r\n\n# end\r"},
      {file: "bom.ini", before: "\uFEFF[core]\r\nname: a\r\nprice: 1\r\n", after: "\uFEFF[core]\r\nname: ab\r\nmass: 2\r\nprice: 1\r\n"},
      {file: "no-final-newline.ini", before: "[core]\r\nname: a\r\nprice: 1", after: "[core]\r\nname: ab\r\nmass: 2\r\nprice: 1"},
    ];
    for (const c of cases) fs.writeFileSync(path.join(s.mod, "units", c.file), c.before);
    const {page, context, errors} = await openPage(s, phone);
    await steps(page, `bytes-${profile}`, async () => {
      for (const c of cases) {
        const file = `units/${c.file}`;
        await openFromList(page, phone, file);
        await assertShows(page, s, file);
        assert.equal(await page.$eval("#save", (b) => b.disabled), true, `${c.file}: unchanged, nothing to save`);
        await placeCursor(page, 2);
        await page.keyboard.type("b");
        await page.keyboard.press("Enter");
        await page.keyboard.type("mass: 2");
        // The completion list may stand open over the text: Escape closes it without choosing.
        await page.keyboard.press("Escape");
        await press(page, phone, "#save");
        await waitForText(page, () => document.querySelector("#save").disabled);
        assert.equal(JSON.stringify(readMod(s, file)), JSON.stringify(c.after), c.file);
      }

      // A translation rewrites lines through the server: each keeps its own end.
      const ends = (text) => text.match(/\r\n|\r|\n/g);
      const mixed = "units/mixed.ini";
      await press(page, phone, `.tab[data-path="${mixed}"] .name`);
      await command(page, phone, "translate-zh");
      await waitForText(page, () => window.unitpack.view.state.doc.toString().startsWith("[核心]"));
      await press(page, phone, "#save");
      await waitForText(page, () => document.querySelector("#save").disabled);
      const translated = readMod(s, mixed);
      assert.match(translated, /^\[核心\]\n/);
      assert.deepEqual(ends(translated), ends(cases[3].after), "the translated file's line ends");
      await assertShows(page, s, mixed);
    });
    assert.deepEqual(errors, []);
    await context.close();
  });
}

const focusIn = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el?.closest(".cm-editor") ? "editor:" + el.closest(".pane").dataset.path : el?.id || el?.tagName;
});

test("phone: the character row types where the focus is, and leaves it there", async () => {
  const s = await startServer("row");
  servers.push(s);
  const {page, context, errors} = await openPage(s, true);
  await steps(page, "row", async () => {
    await openFromList(page, true, "units/tank.ini");
    const before = await docText(page);

    // The editor: the character goes in at the cursor.
    await placeCursor(page, 1);
    await tap(page, '#keys button[data-key=":"]');
    await waitForScreen(page, (seen) => seen.text.startsWith("[core]:\n"));
    assert.equal(await focusIn(page), "editor:units/tank.ini");
    await tap(page, "#undo");
    await waitForScreen(page, (seen) => seen.text.startsWith("[core]\n"));

    // The file filter, over the editor: the character goes into the filter.
    await tap(page, "#menu");
    await page.waitForSelector("body.drawer-open");
    await tap(page, "#filter");
    assert.equal(await focusIn(page), "filter");
    await tap(page, '#keys button[data-key="_"]');
    assert.equal(await page.$eval("#filter", (f) => f.value), "_");
    assert.equal(await focusIn(page), "filter");
    assert.equal(await docText(page), before, "the hidden editor got nothing");
    await tap(page, {x: 370, y: 400});  // beside the drawer: it closes
    await page.waitForFunction(() => !document.body.classList.contains("drawer-open"));

    // The rename box: the character replaces the chosen name, as a key would.
    await placeCursor(page, 3, "name: ta".length);
    await tap(page, "#rename");
    await page.waitForSelector("#rename-name");
    assert.equal(await focusIn(page), "rename-name");
    await page.keyboard.type("big");
    await tap(page, '#keys button[data-key="_"]');
    await tap(page, '#keys button[data-key="#"]');
    assert.equal(await page.$eval("#rename-name", (b) => b.value), "big_#");
    assert.equal(await focusIn(page), "rename-name");
    assert.equal(await docText(page), before);
  });
  assert.deepEqual(errors, []);
  await context.close();
});

for (const [profile, phone] of PROFILES) {
  test(`${profile}: undo, redo, search and rename are buttons`, async () => {
    const s = await startServer(`buttons-${profile}`);
    servers.push(s);
    const {page, context, errors} = await openPage(s, phone);
    await steps(page, `buttons-${profile}`, async () => {
      await openFromList(page, phone, "units/tank.ini");
      await placeCursor(page, 3);
      await page.keyboard.type("X");
      await waitForScreen(page, (seen) => seen.text.includes("name: tankX\n"));
      await press(page, phone, "#undo");
      await waitForScreen(page, (seen) => seen.text.includes("name: tank\n"));
      assert.equal(await focusIn(page), "editor:units/tank.ini", "undo leaves the focus (and a phone's keyboard) in the editor");
      await press(page, phone, "#redo");
      await waitForScreen(page, (seen) => seen.text.includes("name: tankX\n"));
      await press(page, phone, "#undo");

      // Search: the panel opens in the visible editor and finds what is typed.
      await press(page, phone, "#search");
      await page.waitForSelector('.pane:not([hidden]) .cm-search input[name="search"]');
      await page.keyboard.type("maxHp");
      await page.waitForFunction(() => document.querySelectorAll(".pane:not([hidden]) .cm-searchMatch").length === 2);
      await screenshot(page, `search-${profile}`);
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => !document.querySelector(".cm-search"));

      // Rename the unit: a box asks the new name, the text changes, and a save writes it.
      await placeCursor(page, 3, "name: ta".length);
      await press(page, phone, "#rename");
      await page.waitForSelector("#rename-name");
      assert.equal(await page.$eval("#rename-name", (b) => b.value), "tank");
      await page.keyboard.type("heavyTank");
      await press(page, phone, "#rename-go");
      await waitForScreen(page, (seen) => seen.text.includes("name: heavyTank\n"));
      await press(page, phone, "#save");
      await waitForText(page, () => document.querySelector("#save").disabled);
      assert.match(readMod(s, "units/tank.ini"), /^name: heavyTank$/m);
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`${profile}: pictures open as pictures and preview from the text and the merged view`, async () => {
    const s = await startServer(`pictures-${profile}`);
    servers.push(s);
    fs.writeFileSync(path.join(s.mod, "units/latin1.ini"), Buffer.from("[core]\nname: caf\xe9\n", "latin1"));
    const {page, context, errors} = await openPage(s, phone);
    await steps(page, `pictures-${profile}`, async () => {
      if (phone) { await tap(page, "#menu"); await page.waitForSelector("body.drawer-open"); }
      assert.equal(await page.$('#file-list .file[data-path="units/tank.png"]'), null, "pictures wait behind their toggle");
      await press(page, phone, "#pictures");
      await openFromList(page, phone, "units/tank.png");
      await page.waitForFunction(() => document.querySelector('.pane[data-path="units/tank.png"] img')?.naturalWidth === 16);
      const seen = await page.evaluate(() => {
        const pane = document.querySelector('.pane[data-path="units/tank.png"]');
        const img = pane.querySelector("img").getBoundingClientRect();
        return {under: document.elementFromPoint(img.left + img.width / 2, img.top + img.height / 2)?.closest(".pane")?.dataset.path,
          caption: pane.querySelector("figcaption").textContent};
      });
      assert.equal(seen.under, "units/tank.png");
      assert.match(seen.caption, /^tank\.png · 16×12 · 380 B$/);
      await screenshot(page, `picture-${profile}`);

      // The value that names the picture: a hover on a desktop, a tap on a phone.
      await openFromList(page, phone, "units/tank.ini");
      // (The Chinese titles come in beside the keys and move the values: aim once they stand.)
      await page.waitForSelector('.pane:not([hidden]) .cm-inlay-hint');
      const value = await coordsOf(page, 13, "tank.png", 3);
      if (phone) await tap(page, value); else await page.mouse.move(value.x, value.y);
      await page.waitForFunction(() => document.querySelector(".cm-picture-tip img")?.naturalWidth === 16);
      if (!phone) await page.mouse.move(5, 5);

      // The merged unit shows the picture it is drawn with.
      await command(page, phone, "merged");
      await page.waitForFunction(() => document.querySelector("#panel figure.merged-picture img")?.naturalWidth === 16);

      // A file that is not UTF-8 says so in the page's words.
      await pressInList(page, phone, "units/latin1.ini");
      await waitForText(page, () => document.getElementById("toast").textContent.includes("不是 UTF-8 文本"));
      assert.doesNotMatch(await page.$eval("#toast", (t) => t.textContent), /not UTF-8/);
    });
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// Every target the user can press on the screen now that is smaller than a
// finger (44×44 px), or reaches past the screen's edges; and whether the page
// itself scrolls sideways.
async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const targets = "button, input, summary, .tab .name, .cm-tooltip-autocomplete li";
    for (const el of document.querySelectorAll(targets)) {
      if (!el.checkVisibility({visibilityProperty: true, opacityProperty: true})) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.bottom <= 0 || r.top >= innerHeight) continue;
      const name = `${el.tagName.toLowerCase()}${el.id ? "#" + el.id : ""} "${el.textContent.trim().slice(0, 20)}"`;
      if (r.width < 43.5 || r.height < 43.5) faults.push(`${name} is ${r.width.toFixed(1)}×${r.height.toFixed(1)}`);
      if (r.left < -0.5 || r.right > innerWidth + 0.5) faults.push(`${name} reaches ${r.left.toFixed(1)}..${r.right.toFixed(1)}`);
    }
    if (document.documentElement.scrollWidth > innerWidth) faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
    for (const bar of document.querySelectorAll("#toolbar, #keys")) {
      if (bar.scrollWidth > bar.clientWidth) faults.push(`#${bar.id} scrolls sideways`);
    }
    return faults;
  });
}

test("phone: the layout fits the screen, with the keyboard up too, and every target takes a finger", async () => {
  const s = await startServer("layout");
  servers.push(s);
  // More files, as a real mod has: units in folders, pictures, a sound, notes.
  const extra = {"units/extra/heavy.ini": "[core]\nname: heavy\n", "units/extra/shared.template": "[core]\nprice: 1\n",
    "units/extra/heavy.png": fs.readFileSync(path.join(s.mod, "units/tank.png")), "units/notes.txt": "notes\n",
    "sounds/fire.ogg": "OggS", "units/long.ini": "[core]\n" + Array.from({length: 60}, (_, i) => `# line ${i + 2}\n`).join("")};
  for (const [file, bytes] of Object.entries(extra)) {
    fs.mkdirSync(path.dirname(path.join(s.mod, file)), {recursive: true});
    fs.writeFileSync(path.join(s.mod, file), bytes);
  }
  const {page, context, errors} = await openPage(s, true);
  await steps(page, "layout", async () => {
    // The file list: folders folded; in a folder its unit files first; pictures behind their toggle.
    await tap(page, "#menu");
    await page.waitForSelector("body.drawer-open");
    const shown = () => page.evaluate(() => [...document.querySelectorAll("#file-list .file, #file-list summary")]
      .filter((el) => el.checkVisibility()).map((el) => el.textContent));
    assert.deepEqual(await shown(), ["sounds", "units", "mod-info.txt"]);
    await tap(page, 'details[data-folder="units"] > summary');
    assert.deepEqual(await shown(), ["sounds", "units", "base.ini", "long.ini", "tank.ini", "extra", "notes.txt", "mod-info.txt"]);
    await tap(page, "#pictures");
    assert.deepEqual(await shown(),
      ["sounds", "units", "base.ini", "long.ini", "tank.ini", "extra", "notes.txt", "tank.png", "mod-info.txt"]);
    assert.deepEqual(await layoutFaults(page), []);
    await screenshot(page, "phone-files");
    await tap(page, "#pictures");
    // The filter matches names, not folders, and unfolds the folders of what it finds.
    await tap(page, "#filter");
    await page.keyboard.type("heavy");
    assert.deepEqual(await shown(), ["units", "extra", "heavy.ini"]);
    await page.$eval("#filter", (f) => { f.value = "units"; f.dispatchEvent(new Event("input")); });
    assert.deepEqual(await shown(), []);
    assert.equal(await page.$eval("#file-list", (l) => l.textContent), "没有名称相符的文件");
    await page.$eval("#filter", (f) => { f.value = ""; f.dispatchEvent(new Event("input")); });
    await tap(page, '#file-list .file[data-path="units/tank.ini"]');
    await page.waitForSelector('.pane[data-path="units/tank.ini"]:not([hidden])');

    // The bar, the menu, a completion list, the problems and their fixes: all on the screen, all large enough.
    assert.deepEqual(await layoutFaults(page), []);
    await tap(page, "#more");
    await page.waitForSelector("#more-menu.open");
    assert.deepEqual(await layoutFaults(page), []);
    await screenshot(page, "phone-menu");
    await tap(page, "#more");
    await placeCursor(page, 3);
    await page.keyboard.press("Enter");
    await page.keyboard.type("ma");
    await completionReady(page);
    const completion = await page.evaluate(() => {
      const tip = document.querySelector(".cm-tooltip-autocomplete").getBoundingClientRect();
      const cut = [...document.querySelectorAll(".cm-completionDetail")].filter((d) => d.scrollWidth > d.clientWidth + 1);
      return {left: tip.left, right: tip.right, cut: cut.map((d) => d.textContent),
        details: document.querySelectorAll(".cm-completionDetail").length};
    });
    assert.ok(completion.details > 0, "the entries have their details");
    assert.deepEqual(completion.cut, [], "no detail is cut off");
    assert.ok(completion.left >= 0 && completion.right <= 390, `the list stands on the screen: ${completion.left}..${completion.right}`);
    assert.deepEqual(await layoutFaults(page), []);
    await screenshot(page, "phone-completion");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.waitForSelector(".cm-lintRange-error, .cm-lintRange-warning");
    await tap(page, "#problems");
    await markFixOf(page, "tecLevel");
    // (Once the problem of the line typed and taken away again is gone too.)
    await waitForText(page, () => ![...document.querySelectorAll("#panel .problem .where")].some((w) => w.textContent === "4:1"));
    assert.deepEqual(await layoutFaults(page), []);
    await screenshot(page, "phone-problems");
    // At one pixel a CSS pixel, for the README (docs/serve-phone.png is a copy).
    await page.screenshot({path: path.join(env("SCREENSHOT_DIR"), "phone-small.png"),
      clip: {x: 0, y: 0, width: PHONE.width, height: PHONE.height, scale: 0.5}});

    // The keyboard up takes 336 px of the screen: the editor keeps most of what is left.
    await openFromList(page, true, "units/long.ini");
    await page.setViewport({...PHONE, height: 844 - 336});
    await page.waitForSelector("body.keyboard-up");
    await placeCursor(page, 1);
    const room = await page.evaluate(() => {
      const editor = document.querySelector(".pane:not([hidden]) .cm-scroller").getBoundingClientRect();
      const lines = [...document.querySelectorAll(".pane:not([hidden]) .cm-line")].filter((l) => {
        const r = l.getBoundingClientRect();
        return r.top >= editor.top && r.bottom <= editor.bottom;
      });
      return {share: editor.height / innerHeight, lines: lines.length};
    });
    // (With the problems panel open, folded to its title while the editor has the focus.)
    assert.ok(room.share >= 0.6, `the editor has ${Math.round(room.share * 100)}% of the screen`);
    assert.ok(room.lines >= 16, `the editor shows ${room.lines} lines`);
    assert.deepEqual(await layoutFaults(page), []);
    await screenshot(page, "phone-keyboard");
    await page.setViewport(PHONE);
    await page.waitForFunction(() => !document.body.classList.contains("keyboard-up"));
  });
  assert.deepEqual(errors, []);
  await context.close();
});

// The drafts a server's state folder holds.
function draftsOf(s) {
  const serve = path.join(s.state, "unitpack", "serve");
  if (!fs.existsSync(serve)) return [];
  return fs.readdirSync(serve).flatMap((mod) => {
    const dir = path.join(serve, mod, "drafts");
    return fs.existsSync(dir) ? fs.readdirSync(dir).map((f) => JSON.parse(fs.readFileSync(path.join(dir, f), "utf8"))) : [];
  });
}

for (const [profile, phone] of PROFILES) {
  test(`${profile}: unsaved edits live through restarts of the server`, async () => {
    const name = `restart-${profile}`;
    const first = await startServer(name);
    servers.push(first);
    const {page, context, errors} = await openPage(first, phone);
    let later;
    await steps(page, name, async () => {
      await openFromList(page, phone, "units/tank.ini");
      await placeCursor(page, 3);
      await page.keyboard.type("Draft");
      await page.keyboard.press("Escape");
      await waitUntil(() => draftsOf(first).some((d) => d.text.includes("name: tankDraft\n")));
      assert.equal(await stopServer(first), 0);
      await page.waitForSelector('body:not([data-lsp="connected"])');

      // The next run takes the same port and token: the page reconnects by itself, says so, and saves.
      const second = await startServer(name, [], {again: true});
      servers.push(second);
      assert.equal(second.address, first.address);
      await page.waitForSelector('body[data-lsp="connected"]');
      await waitForText(page, () => document.getElementById("toast").textContent.includes("服务器已重新启动"));
      await waitForScreen(page, (seen) => seen.text.includes("name: tankDraft\n"));
      await press(page, phone, "#save");
      await waitForText(page, () => document.querySelector("#save").disabled);
      assert.match(readMod(second, "units/tank.ini"), /^name: tankDraft$/m);
      assert.deepEqual(draftsOf(second), [], "a save ends the draft");

      // A run on a port given by hand gets a new token: the old page says where to go,
      // and the page at the new address offers the unsaved edit.
      await placeCursor(page, 3);
      await page.keyboard.type("Again");
      await page.keyboard.press("Escape");
      await waitUntil(() => draftsOf(second).some((d) => d.text.includes("name: tankDraftAgain\n")));
      assert.equal(await stopServer(second), 0);
      const third = await startServer(name, ["--port", new URL(second.address).port], {again: true});
      servers.push(third);
      assert.notEqual(third.address, second.address);
      await waitForText(page, () => document.getElementById("status").textContent.includes("新地址"));
      later = await openPage(third, phone);
    });
    await steps(later.page, `${name}-new-address`, async () => {
      const fresh = later.page;
      await fresh.waitForSelector('#panel .draft[data-path="units/tank.ini"] .restore');
      await screenshot(fresh, `drafts-${profile}`);
      await press(fresh, phone, '#panel .draft[data-path="units/tank.ini"] .restore');
      await assertShowsText(fresh, "units/tank.ini", (text) => text.includes("name: tankDraftAgain\n"));
      await press(fresh, phone, "#save");
      await waitForText(fresh, () => document.querySelector("#save").disabled);
      assert.match(readMod(first, "units/tank.ini"), /^name: tankDraftAgain$/m);
      assert.deepEqual(draftsOf(first), []);
      assert.deepEqual(fs.readdirSync(path.join(first.mod, "units")).sort(), ["base.ini", "tank.ini", "tank.png"], "nothing of it in the mod");
    });
    assert.deepEqual(errors, []);
    assert.deepEqual(later.errors, []);
    await later.context.close();
    await context.close();
  });
}

// The server's resident memory, in MB.
function residentMB(s) {
  const status = fs.readFileSync(`/proc/${s.server.pid}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024;
}

// Under the sanitizers the server keeps freed memory on purpose and runs a
// few times slower, so the memory it and the page hold says nothing there.
const sanitized = process.env.UNITPACK_SANITIZED === "1";
for (const [profile, phone] of PROFILES) {
  test(`${profile}: a closed file's memory is given back, over 20 opens of a 5 MB file`,
       {skip: sanitized && "memory is not measured under the sanitizers"}, async () => {
    // Blocks of 128 KiB and more straight from the system and back to it when
    // freed, and two arenas: the resident memory then follows what is held.
    const s = await startServer(`memory-${profile}`, [],
      {environment: {MALLOC_MMAP_THRESHOLD_: "131072", MALLOC_TRIM_THRESHOLD_: "131072", MALLOC_ARENA_MAX: "2"}});
    servers.push(s);
    const section = (i) => `[turret_${i}]\nx: ${i}\ny: -4\nimage: tank.png\ndelay: 0.5\n\n`;
    let big = "[core]\nname: big\n";
    for (let i = 0; big.length < 5 << 20; i++) big += section(i);
    fs.writeFileSync(path.join(s.mod, "units/big.ini"), big);
    const {page, context, errors} = await openPage(s, phone);
    const cdp = await page.createCDPSession();
    const heapMB = async () => {
      await cdp.send("HeapProfiler.collectGarbage");
      return (await cdp.send("Runtime.getHeapUsage")).usedSize / (1 << 20);
    };
    const seen = {};
    // The server's resident memory once the work a close leaves under way
    // (a check of the file, say) is done: the least of a few samples.
    const settled = async () => {
      let least = Infinity;
      for (let i = 0; i < 8; i++, await new Promise((r) => setTimeout(r, 250))) least = Math.min(least, residentMB(s));
      return least;
    };
    await steps(page, `memory-${profile}`, async () => {
      for (let cycle = 1; cycle <= 20; cycle++) {
        await openFromList(page, phone, "units/big.ini");
        await page.waitForFunction(() => !!document.querySelector('.pane[data-path="units/big.ini"] .cm-line'));
        await press(page, phone, '.tab[data-path="units/big.ini"] .close');
        await page.waitForFunction(() => !document.querySelector('.pane[data-path="units/big.ini"]'));
        if (cycle === 5 || cycle === 20) {
          const server = await settled();
          seen[cycle] = {server, heap: await heapMB()};
        }
      }
    });
    // One file kept a cycle would be 20 MB of the page's heap and at least its
    // 5 MB on the server, 15 times over.
    const grew = {heap: seen[20].heap - seen[5].heap, server: seen[20].server - seen[5].server};
    console.log(`# ${profile}: 20 cycles of a 5 MB file: page heap ${seen[5].heap.toFixed(1)} -> ${seen[20].heap.toFixed(1)} MB, ` +
      `server ${seen[5].server.toFixed(0)} -> ${seen[20].server.toFixed(0)} MB resident (after cycles 5 and 20)`);
    assert.ok(grew.heap < 5, `the page's heap grew by ${grew.heap.toFixed(1)} MB`);
    assert.ok(grew.server < 30, `the server grew by ${grew.server.toFixed(1)} MB`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}
