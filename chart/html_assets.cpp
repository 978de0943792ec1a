// The page's style sheet and script, written into every page.

#include "chart/html_assets.h"

namespace dravo::html_detail {

// Holds the page's look and behaviour as two raw strings. The script finds the table, the filter
// form and the count by id and wires them at once, so it must stand after them in the page.
// Sorting reads the rows' data attributes, as numbers where they parse as such, and starts from
// the order first written, so ties keep that order; empty values go last in both directions.
// Filtering hides rows and rewrites the count without moving anything, so the two combine freely.
// The ids, classes, data keys and field names must match the markup.
const char* const kStyle = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 1240px; padding: 12px 16px 40px; font: 14px/1.4 "DejaVu Sans", "Noto Sans",
  Arial, sans-serif; color: #1a1f2b; background: #fff; }
h1 { font-size: 20px; margin: 4px 0; }
h2 { font-size: 16px; margin: 18px 0 6px; }
dl.inputs { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 0; }
dl.inputs dt { color: #545c6a; }
dl.inputs dd { margin: 0; overflow-wrap: anywhere; }
.chart { max-width: 100%; overflow: clip; border: 1px solid #d5dae3; }
.chart svg { display: block; width: 100%; height: auto; }
.chart rect.bar { scroll-margin: 30vh 0; }
.chart rect.bar:target { stroke: #cc79a7; stroke-width: 4px; }
form.filters { display: flex; flex-wrap: wrap; gap: 6px 14px; align-items: end; margin: 6px 0; }
form.filters label { display: flex; flex-direction: column; font-size: 12px; color: #545c6a; }
form.filters input, form.filters select { font: inherit; padding: 2px 4px; max-width: 12em; }
.count { color: #545c6a; margin: 4px 0; }
.table { max-width: 100%; overflow-x: auto; }
table.minima { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
table.minima th { text-align: left; border-bottom: 2px solid #1a1f2b; padding: 0; white-space: nowrap; }
table.minima th button { font: inherit; font-weight: bold; border: 0; background: none; padding: 4px 6px;
  cursor: pointer; color: inherit; }
table.minima th[aria-sort="ascending"] button::after { content: " \25B2"; }
table.minima th[aria-sort="descending"] button::after { content: " \25BC"; }
table.minima td { padding: 3px 6px; vertical-align: top; border-bottom: 1px solid #e3e7ee; white-space: nowrap; }
table.minima tbody tr:nth-child(even) { background: #f1f4f9; }
table.minima td.num { text-align: right; }
table.minima td.moon { white-space: normal; min-width: 9em; }
table.minima tr.flagged td.moon { font-weight: bold; }
)css";

// Sorting and filtering; the address may ask for an order, as in
// "page.html#sort=alt:desc", so a sorted view can be shared.
const char* const kScript = R"js(
(function () {
  "use strict";
  var table = document.getElementById("minima");
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var headers = table.querySelectorAll("th[data-key]");
  var state = { key: null, dir: 1 };
  function value(row, key) {
    var text = row.getAttribute("data-" + key);
    if (text === null || text === "") return null;
    var number = Number(text);
    return isNaN(number) ? text.toLowerCase() : number;
  }
  function sortBy(key, dir) {
    state.key = key;
    state.dir = dir;
    var order = rows.map(function (row, i) { return { row: row, i: i, v: value(row, key) }; });
    order.sort(function (a, b) {
      if (a.v === null || b.v === null) return (a.v === null) - (b.v === null) || a.i - b.i;
      if (a.v < b.v) return -dir;
      if (a.v > b.v) return dir;
      return a.i - b.i;
    });
    order.forEach(function (o) { body.appendChild(o.row); });
    Array.prototype.forEach.call(headers, function (th) {
      if (th.getAttribute("data-key") === key) th.setAttribute("aria-sort", dir > 0 ? "ascending" : "descending");
      else th.removeAttribute("aria-sort");
    });
  }
  Array.prototype.forEach.call(headers, function (th) {
    th.querySelector("button").addEventListener("click", function () {
      var key = th.getAttribute("data-key");
      sortBy(key, state.key === key ? -state.dir : 1);
    });
  });
  var form = document.getElementById("filters");
  function number(id) {
    var text = form.elements[id].value;
    return text === "" ? null : Number(text);
  }
  function filter() {
    var star = form.elements.star.value.trim().toLowerCase();
    var night = form.elements.night.value;
    var moon = form.elements.moon.value;
    var alt = number("alt"), cov = number("cov"), sigma = number("sigma");
    var shown = 0;
    rows.forEach(function (row) {
      var ok = (!star || row.getAttribute("data-star").toLowerCase().indexOf(star) >= 0) &&
        (!night || row.getAttribute("data-night") === night) &&
        (!moon || row.getAttribute("data-moon") === moon) &&
        (alt === null || value(row, "alt") >= alt) &&
        (cov === null || (value(row, "cov") !== null && value(row, "cov") * 100 >= cov)) &&
        (sigma === null || (value(row, "sigma") !== null && value(row, "sigma") <= sigma));
      row.hidden = !ok;
      if (ok) shown++;
    });
    document.getElementById("count").textContent = shown + " of " + rows.length + " minima shown";
  }
  form.addEventListener("input", filter);
  form.addEventListener("submit", function (e) { e.preventDefault(); });
  var asked = /sort=([a-z]+)(?::(asc|desc))?/.exec(location.hash);
  if (asked && table.querySelector('th[data-key="' + asked[1] + '"]')) sortBy(asked[1], asked[2] === "desc" ? -1 : 1);
  filter();
})();
)js";

}  // namespace dravo::html_detail
