// The page of views beside the editor (view.html): ?show=table, the stat
// sheet of the mod (GET /api/table, the rows of `unitpack table`), sortable by
// any column (click its header; again for the other order) and filtered by
// the text of any cell; ?show=graph&path=FILE, the graph of the unit a file
// defines, drawn by Graphviz on the server (GET /api/graph, the SVG of
// `unitpack graph --unit`), the whole mod without a path.
import {lang, t} from "./i18n.js";

const $ = (id) => document.getElementById(id);

function element(tag, props = {}, children = []) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) e.setAttribute(k, v);
  for (const c of children) e.append(c);
  return e;
}


// A cell as shown and as sorted: a value, or why there is none.
function cellOf(unit, column) {
  if (column.id === "file") return {text: unit.file, sort: unit.file};
  if (column.id === "builds" || column.id === "built_by") {
    const names = unit[column.id].join(", ");
    return {text: names, sort: names};
  }
  if (column.id.startsWith("price_")) {
    const resource = column.id.slice(6);
    if (unit.price && unit.price.why !== undefined) return {text: "—", why: unit.price.why, sort: null};
    const amount = unit.price?.[resource];
    const from = unit.price_from && !unit.price_from.startsWith(unit.file + ":") ? unit.price_from : null;
    return amount === undefined ? {text: "", sort: null} : {text: String(amount), sort: amount, from};
  }
  const c = unit[column.id];
  if (!c) return {text: "", sort: null};
  if (c.why !== undefined) return {text: "—", why: c.why, sort: null};
  const value = typeof c.value === "number" ? Math.round(c.value * 100) / 100 : c.value;
  const from = c.from && !c.from.startsWith(unit.file + ":") ? c.from : null;
  return {text: String(value), sort: c.value, from};
}

function title(column) {
  if (column.id.startsWith("price_")) return t("col_price", {resource: column.id.slice(6)});
  return t(`col_${column.id}`);
}

function compare(a, b) {
  if (a === null || a === undefined) return b === null || b === undefined ? 0 : 1;  // no value last
  if (b === null || b === undefined) return -1;
  if (typeof a === "number" && typeof b === "number") return a - b;
  return String(a).localeCompare(String(b));
}

class UnitTable {
  constructor(data) {
    this.columns = data.columns;
    this.rows = data.units.map((unit) => {
      const cells = this.columns.map((c) => cellOf(unit, c));
      return {cells, search: cells.map((c) => `${c.text} ${c.why ?? ""}`).join("\t").toLowerCase()};
    });
    this.sortBy = null;
    this.descending = false;
    this.head();
    this.body();
  }
  head() {
    const row = element("tr");
    this.columns.forEach((c, i) => {
      const th = element("th", {scope: "col", "data-column": c.id, "aria-sort": "none", tabindex: "0"}, [title(c)]);
      const sort = () => this.sort(i);
      th.addEventListener("click", sort);
      th.addEventListener("keydown", (e) => { if (e.key === "Enter" || e.key === " ") { e.preventDefault(); sort(); } });
      row.append(th);
    });
    $("units").tHead.replaceChildren(row);
  }
  sort(i) {
    this.descending = this.sortBy === i ? !this.descending : false;
    this.sortBy = i;
    const sign = this.descending ? -1 : 1;
    this.rows.sort((a, b) => {
      const x = a.cells[i].sort, y = b.cells[i].sort;
      if (x === null || y === null) return compare(x, y);  // no value stays last either way
      return sign * compare(x, y);
    });
    [...$("units").tHead.rows[0].cells].forEach((th, j) =>
      th.setAttribute("aria-sort", j === i ? (this.descending ? "descending" : "ascending") : "none"));
    this.body();
  }
  body() {
    const wanted = $("filter").value.trim().toLowerCase();
    const rows = [];
    for (const r of this.rows) {
      if (wanted && !r.search.includes(wanted)) continue;
      rows.push(element("tr", {}, r.cells.map((c) => {
        const td = element("td", {}, [c.text]);
        if (c.why !== undefined) {
          td.className = "why";
          td.title = t("noValue", {why: c.why});
        } else if (c.from) {
          td.className = "inherited";
          td.title = t("valueFrom", {where: c.from});
        }
        return td;
      })));
    }
    $("units").tBodies[0].replaceChildren(...rows);
    $("status").textContent = t("unitsShown", {n: rows.length, all: this.rows.length});
  }
}

async function showTable() {
  document.title = `unitpack — ${t("tableTitle")}`;
  $("title").textContent = t("tableTitle");
  $("filter").hidden = false;
  $("filter").placeholder = t("filterUnits");
  $("units").hidden = false;
  $("status").textContent = t("loading");
  const answer = await fetch("/api/table");
  if (!answer.ok) {
    $("status").textContent = t("readFailed", {why: (await answer.json().catch(() => ({}))).error ?? answer.status});
    return;
  }
  const table = new UnitTable(await answer.json());
  $("filter").addEventListener("input", () => table.body());
}

function showGraph(path) {
  const heading = path ? t("graphOf", {path}) : t("modGraph");
  document.title = `unitpack — ${heading}`;
  $("title").textContent = heading;
  $("legend").textContent = t("graphLegend");
  $("status").textContent = t("loading");
  const source = "/api/graph" + (path ? `?path=${encodeURIComponent(path)}` : "");
  const img = $("graph");
  img.alt = heading;
  img.hidden = false;
  img.addEventListener("load", () => { $("status").textContent = ""; });
  img.addEventListener("error", async () => {
    const answer = await fetch(source).catch(() => null);
    const why = answer ? (await answer.json().catch(() => ({}))).error ?? answer.status : "?";
    $("status").textContent = t("readFailed", {why});
    img.hidden = true;
  });
  img.src = source;
}

document.documentElement.lang = lang === "zh" ? "zh-CN" : "en";
const asked = new URLSearchParams(location.search);
if (asked.get("show") === "graph") showGraph(asked.get("path")); else showTable();
