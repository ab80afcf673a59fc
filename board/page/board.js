// The board's page: the best rounds of all time, this week and today, from
// /v1/board. Every text goes in through textContent, so a name is never markup.
"use strict";

function length_of(frames) {
  const seconds = Math.round(frames / 60);
  return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
}

function cell(row, text, cls) {
  const td = document.createElement("td");
  td.textContent = text;
  if (cls) td.className = cls;
  row.appendChild(td);
  return td;
}

function show(period, answer) {
  const section = document.getElementById(period);
  const body = section.querySelector("tbody");
  body.replaceChildren();
  for (const e of answer.entries) {
    const row = document.createElement("tr");
    cell(row, String(e.rank));
    cell(row, e.name.trim() === "" ? "---" : e.name, "name");
    cell(row, String(e.score), "score");
    cell(row, e.kills.join(" "));
    cell(row, length_of(e.frames));
    cell(row, e.at.slice(0, 10));
    cell(row, e.flags.join(", "));
    const watch = document.createElement("a");
    watch.className = "watch";
    watch.textContent = "Watch";
    if (/^[0-9a-f]{64}$/.test(e.replay))
      watch.href = "/play/?replay=" + encodeURIComponent("/v1/replays/" + e.replay);
    cell(row, "").appendChild(watch);
    body.appendChild(row);
  }
  section.querySelector(".note").textContent =
    answer.total === 0 ? "No rounds yet." : answer.total + " round" + (answer.total === 1 ? "" : "s") + " in all.";
}

async function load(period) {
  const note = document.getElementById(period).querySelector(".note");
  try {
    const reply = await fetch("/v1/board?period=" + period + "&limit=20");
    if (!reply.ok) throw new Error("status " + reply.status);
    show(period, await reply.json());
  } catch (err) {
    note.textContent = "The board could not be read (" + err.message + ").";
  }
}

for (const period of ["all", "week", "day"]) load(period);
