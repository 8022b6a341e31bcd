// The table and graph pages of unitpack serve in headless Chromium, on a copy
// of the fixture mod tests/fixtures/armoury: the editor's menu opens them, the
// table sorts by a column and filters its rows, inherited values and values
// that cannot be worked out say so, and the graph of the open unit is drawn.
//
// Environment: as serve.test.js, FIXTURE_DIR being the armoury mod.
const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {WAIT, env, launchBrowser, startServer, stopServer} = require("./support.js");

let browser, server;

before(async () => {
  fs.mkdirSync(env("SCREENSHOT_DIR"), {recursive: true});
  browser = await launchBrowser();
  server = await startServer("views");
});

after(async () => {
  await browser?.close();
  if (server) assert.equal(await stopServer(server), 0);
});

const shot = (page, name) => page.screenshot({path: path.join(env("SCREENSHOT_DIR"), `${name}.png`), fullPage: true});

// The page a click on the editor's toolbar (on a desktop-sized screen) opens in a new tab.
async function opened(page, button) {
  const target = new Promise((resolve) => browser.once("targetcreated", resolve));
  await page.click(`#${button}`);
  const next = await (await target).page();
  await next.setViewport({width: 1280, height: 800});
  return next;
}

const columnTexts = (page, id) => page.evaluate((column) => {
  const i = [...document.querySelectorAll("#units thead th")].findIndex((th) => th.dataset.column === column);
  return [...document.querySelectorAll("#units tbody tr")].map((tr) => tr.cells[i].textContent);
}, id);

test("the table page sorts, filters and says where values come from", async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.goto(server.address);  // lets the browser in; the page then opens in English
  await page.goto(new URL("/?lang=en", server.address).toString());
  await page.waitForSelector("#file-list button", WAIT);
  const table = await opened(page, "unit-table");
  await table.waitForSelector("#units tbody tr", WAIT);
  assert.equal(await table.$eval("#status", (e) => e.textContent), "4 of 4 units");
  assert.deepEqual(await columnTexts(table, "name"), ["factory", "heavyTank", "scout", "tank"]);

  await table.click('th[data-column="dps"]');
  assert.deepEqual(await columnTexts(table, "dps"), ["50", "60", "—", "—"]);
  await table.click('th[data-column="dps"]');
  assert.deepEqual(await columnTexts(table, "dps"), ["60", "50", "—", "—"], "the other order; no value stays last");
  assert.equal(await table.$eval('th[data-column="dps"]', (e) => e.getAttribute("aria-sort")), "descending");

  // tank's maxHp is its own, its price comes from base_tank.ini; scout's buildSpeed cannot be read.
  const cell = (name, column) => table.evaluate((n, c) => {
    const heads = [...document.querySelectorAll("#units thead th")];
    const i = heads.findIndex((th) => th.dataset.column === c);
    const row = [...document.querySelectorAll("#units tbody tr")].find((tr) => tr.cells[0].textContent === n);
    return {text: row.cells[i].textContent, className: row.cells[i].className, title: row.cells[i].title};
  }, name, column);
  assert.deepEqual(await cell("tank", "max_hp"), {text: "500", className: "", title: ""});
  assert.deepEqual(await cell("tank", "price_credits"),
    {text: "300", className: "inherited", title: "from units/base_tank.ini:5"});
  assert.deepEqual(await cell("scout", "build_seconds"),
    {text: "—", className: "why", title: "Cannot be worked out: buildSpeed is not a number: quick"});

  // Any cell's text: heavyTank's own row and the factory that builds it.
  await table.type("#filter", "HEAVY");
  assert.deepEqual(await columnTexts(table, "name"), ["heavyTank", "factory"]);
  assert.equal(await table.$eval("#status", (e) => e.textContent), "2 of 4 units");
  await shot(table, "table-page");
  await table.close();
  await page.close();
});

test("the graph page draws the open unit's graph", async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.goto(server.address);
  await page.waitForSelector("#file-list button", WAIT);
  assert.equal(await page.$eval("#graph", (b) => b.disabled), true, "no unit is open yet");
  await page.evaluate(() => window.unitpack.open("units/tank.ini"));
  await page.waitForFunction(() => window.unitpack.active === "units/tank.ini" && !document.querySelector("#graph").disabled, WAIT);
  const graph = await opened(page, "graph");
  await graph.waitForFunction(() => {
    const img = document.querySelector("#graph");
    return img.complete && img.naturalWidth > 0;
  }, WAIT);
  assert.equal(await graph.$eval("#title", (e) => e.textContent), "units/tank.ini 的关系图");
  // The picture is the SVG of the unit's part of the mod.
  const svg = (await graph.evaluate(async () => (await fetch(document.querySelector("#graph").src)).text()))
    .replace(/&#45;/g, "-");  // Graphviz writes a hyphen as a character reference
  assert.match(svg, /<svg/);
  for (const label of ["units/tank.ini", "units/base_tank.ini", "units/all-units.template", "units/factory.ini"]) {
    assert.ok(svg.includes(`>${label}</text>`), label);
  }
  assert.ok(!svg.includes(">units/scout.ini</text>"), "what does not concern the unit is left out");
  await shot(graph, "graph-page");

  // A template defines no unit: the page says so.
  const none = await browser.newPage();
  await none.goto(new URL("view.html?show=graph&lang=en&path=units/weapons.template", server.address).toString());
  await none.waitForFunction(() => document.querySelector("#status").textContent.startsWith("Cannot read"), WAIT);
  assert.equal(await none.$eval("#status", (e) => e.textContent),
    "Cannot read: units/weapons.template: defines no unit ([core] name)");
  // As every path the page sends, the graph's is confined to the mod folder.
  assert.equal(await none.evaluate(async () => (await fetch("/api/graph?path=../../etc/passwd")).status), 403);
  await none.close();
  await graph.close();
  await page.close();
});
