// Draws the three background pictures of the pages: block-world scenes of our own making, built
// from coloured blocks with a seeded random jitter, written as small JPEG files through
// ImageMagick's `convert`. Run by hand (node scripts/make-backgrounds.mjs); the pictures are kept
// in src/assets/backgrounds/, each with its frosted copies for the glass panels.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const W = 980;
const H = 552;
const B = 8; // block size in pixels
const GLASS_BLURS = [10, 20, 30];
const COLS = Math.ceil(W / B);
const ROWS = Math.ceil(H / B);
const outDir = resolve(dirname(fileURLToPath(import.meta.url)), "../src/assets/backgrounds");

function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const hex = (h) => [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16)];
const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * t));

class Grid {
  constructor(seed) {
    this.cells = Array.from({ length: ROWS }, () => Array(COLS).fill(null));
    this.rand = rng(seed);
  }
  set(x, y, colour) {
    if (x >= 0 && y >= 0 && x < COLS && y < ROWS) this.cells[y][x] = typeof colour === "string" ? hex(colour) : colour;
  }
  rect(x0, y0, w, h, colour) {
    for (let y = y0; y < y0 + h; y++) for (let x = x0; x < x0 + w; x++) this.set(x, y, colour);
  }
  disc(cx, cy, r, colour, upperOnly = false) {
    for (let y = Math.floor(cy - r); y <= cy + r; y++)
      for (let x = Math.floor(cx - r); x <= cx + r; x++)
        if ((x - cx) ** 2 + (y - cy) ** 2 <= r * r && (!upperOnly || y <= cy)) this.set(x, y, colour);
  }
  sky(top, bottom, untilRow = ROWS) {
    const a = hex(top);
    const b = hex(bottom);
    for (let y = 0; y < untilRow; y++) for (let x = 0; x < COLS; x++) this.cells[y][x] = mix(a, b, y / untilRow);
  }
  // Writes the grid as pixels: each block gets a small random brightness jitter.
  render(file, jitter = 0.06) {
    const px = Buffer.alloc(W * H * 3);
    for (let by = 0; by < ROWS; by++) {
      for (let bx = 0; bx < COLS; bx++) {
        const c = this.cells[by][bx] ?? [0, 0, 0];
        const f = 1 + (this.rand() * 2 - 1) * jitter;
        const col = c.map((v) => Math.max(0, Math.min(255, Math.round(v * f))));
        for (let y = by * B; y < Math.min(H, (by + 1) * B); y++) {
          for (let x = bx * B; x < Math.min(W, (bx + 1) * B); x++) {
            const i = (y * W + x) * 3;
            px[i] = col[0];
            px[i + 1] = col[1];
            px[i + 2] = col[2];
          }
        }
      }
    }
    const tmp = mkdtempSync(join(tmpdir(), "ostrel-bg-"));
    const ppm = join(tmp, "scene.ppm");
    writeFileSync(ppm, Buffer.concat([Buffer.from(`P6\n${W} ${H}\n255\n`), px]));
    execFileSync("convert", [ppm, "-strip", "-sampling-factor", "4:2:0", "-quality", "80", join(outDir, file)]);
    // The frosted copies the glass panels show behind them, one per blur radius in use (the
    // radius is the Gaussian's standard deviation, as in a CSS blur). A blurred picture holds no
    // fine detail, so a quarter of the size keeps it (the page scales it back up smoothly).
    for (const radius of GLASS_BLURS) {
      const blurred = join(outDir, file.replace(/\.jpg$/, `-blur${radius}.jpg`));
      execFileSync("convert", [ppm, "-blur", `0x${radius}`, "-resize", "25%", "-strip", "-sampling-factor", "4:2:0", "-quality", "85", blurred]);
    }
    rmSync(tmp, { recursive: true, force: true });
  }
}

// A ridge line: for each column the height of the terrain, a smooth random walk.
function ridge(rand, base, amplitude, roughness) {
  const h = [];
  let v = base;
  let slope = 0;
  for (let x = 0; x < COLS; x++) {
    slope += (rand() - 0.5) * roughness;
    slope = Math.max(-1.2, Math.min(1.2, slope));
    v += slope;
    if (v < base - amplitude) (v = base - amplitude), (slope = Math.abs(slope));
    if (v > base + amplitude) (v = base + amplitude), (slope = -Math.abs(slope));
    h.push(Math.round(v));
  }
  return h;
}

// 0: a city of white towers and domes on a lake, mountains behind.
function lakeCity() {
  const g = new Grid(11);
  g.sky("#5d9ad6", "#cfe3f2", 44);
  const far = ridge(g.rand, 24, 9, 0.9);
  far.forEach((top, x) => {
    for (let y = top; y < 44; y++) g.set(x, y, y < top + 3 ? "#eef3f7" : y < top + 6 ? "#a9b6c6" : "#7d8ca3");
  });
  const near = ridge(g.rand, 34, 4, 0.7);
  near.forEach((top, x) => {
    for (let y = top; y < 44; y++) g.set(x, y, y === top ? "#6f9a4c" : "#4f7a3a");
  });
  // the lake with lighter ripple rows
  for (let y = 44; y < ROWS; y++)
    for (let x = 0; x < COLS; x++) g.set(x, y, (x * 7 + y * 13) % 23 === 0 ? "#8fc1e6" : mix(hex("#3f7fb8"), hex("#24507e"), (y - 44) / 25));
  // the island and the city
  g.rect(30, 40, 64, 5, "#c9b98f");
  g.rect(28, 44, 68, 2, "#9c8d69");
  const towers = [
    [34, 26, 4], [42, 18, 5], [52, 10, 6], [62, 16, 5], [72, 22, 4], [80, 28, 5], [88, 32, 4],
  ];
  for (const [x, top, w] of towers) {
    g.rect(x, top, w, 40 - top, "#f1efe8");
    g.rect(x + w - 1, top, 1, 40 - top, "#d3d0c6");
    for (let y = top + 3; y < 38; y += 4) g.set(x + Math.floor(w / 2), y, "#3c5d7c");
    g.rect(x - 1, top - 1, w + 2, 1, "#d9b45a");
    g.set(x + Math.floor(w / 2), top - 2, "#d9b45a");
  }
  g.disc(47.5, 30, 4.5, "#f6f4ee", true);
  g.disc(67.5, 31, 3.5, "#f6f4ee", true);
  g.rect(43, 30, 10, 10, "#e8e5dc");
  g.rect(64, 31, 8, 9, "#e8e5dc");
  // reflections of the towers in the water
  for (const [x, , w] of towers) for (let y = 46; y < 46 + 10; y += 2) g.rect(x, y, w, 1, "#b9d3e8");
  // trees on the shore
  for (const x of [22, 25, 98, 101, 104]) {
    g.rect(x, 41, 1, 3, "#5b3b1f");
    g.disc(x, 39, 2, "#3f6f2f");
  }
  g.render("lake-city.jpg");
}

// 1: a timbered house among autumn trees and orange flowers.
function autumnHouse() {
  const g = new Grid(23);
  g.sky("#f3b56b", "#fbe3b8", 46);
  g.disc(100, 12, 5, "#fff1c9");
  const hills = ridge(g.rand, 38, 5, 0.6);
  hills.forEach((top, x) => {
    for (let y = top; y < 48; y++) g.set(x, y, "#9a8a4a");
  });
  for (let y = 46; y < ROWS; y++)
    for (let x = 0; x < COLS; x++) g.set(x, y, y === 46 ? "#7fa042" : mix(hex("#6b8f36"), hex("#4a6a25"), (y - 46) / 23));
  // the house: white walls, dark timber, a stepped roof
  const hx = 46;
  const hy = 30;
  g.rect(hx, hy, 30, 17, "#efe6d2");
  for (const x of [hx, hx + 9, hx + 20, hx + 29]) g.rect(x, hy, 1, 17, "#4a2f1d");
  g.rect(hx, hy, 30, 1, "#4a2f1d");
  g.rect(hx, hy + 8, 30, 1, "#4a2f1d");
  for (let i = 0; i < 8; i++) g.set(hx + 1 + i, hy + 1 + i, "#4a2f1d");
  for (let i = 0; i < 8; i++) g.set(hx + 28 - i, hy + 1 + i, "#4a2f1d");
  for (let r = 0; r < 11; r++) g.rect(hx - 2 + r, hy - 1 - r, 34 - 2 * r, 1, r % 2 ? "#8c3b22" : "#a3482a");
  g.rect(hx + 13, hy + 10, 4, 7, "#5b3a22");
  g.rect(hx + 3, hy + 11, 3, 3, "#ffd27a");
  g.rect(hx + 23, hy + 11, 3, 3, "#ffd27a");
  g.rect(hx + 24, hy - 9, 3, 6, "#7b6f66");
  // autumn trees
  const leaves = ["#d9531e", "#e9861f", "#c23a1c", "#f0b429", "#b8461d"];
  for (const [x, top, r] of [[12, 22, 7], [28, 26, 6], [88, 24, 7], [104, 28, 6], [118, 22, 7], [2, 30, 5]]) {
    g.rect(x, top + r - 1, 2, 47 - (top + r - 1), "#5b3b1f");
    for (let y = top - r; y <= top + r; y++)
      for (let xx = x - r; xx <= x + r; xx++)
        if ((xx - x) ** 2 + (y - top) ** 2 <= r * r) g.set(xx, y, leaves[Math.floor(g.rand() * leaves.length)]);
  }
  // orange flowers in the grass
  for (let i = 0; i < 140; i++) {
    const x = Math.floor(g.rand() * COLS);
    const y = 48 + Math.floor(g.rand() * (ROWS - 48));
    g.set(x, y, g.rand() < 0.7 ? "#f7931e" : "#ffd23f");
  }
  g.rect(hx + 13, 47, 4, ROWS - 47, "#b59a6a");
  g.render("autumn-house.jpg");
}

// 2: a dragon over a castle town at sunset.
function dragonSunset() {
  const g = new Grid(37);
  for (let y = 0; y < ROWS; y++) {
    const t = y / ROWS;
    const c = t < 0.55 ? mix(hex("#3b2a63"), hex("#e0603a"), t / 0.55) : mix(hex("#e0603a"), hex("#f7b267"), (t - 0.55) / 0.45);
    for (let x = 0; x < COLS; x++) g.cells[y][x] = c;
  }
  g.disc(62, 44, 9, "#ffd58a");
  g.disc(62, 44, 6, "#fff0c2");
  // the town: rows of roofs with lit windows
  const town = ridge(g.rand, 52, 3, 1.6);
  town.forEach((top, x) => {
    for (let y = top; y < ROWS; y++) g.set(x, y, y === top ? "#3a2330" : "#2a1a26");
  });
  for (let i = 0; i < 90; i++) {
    const x = Math.floor(g.rand() * COLS);
    const y = 54 + Math.floor(g.rand() * (ROWS - 54));
    g.set(x, y, g.rand() < 0.6 ? "#ffb347" : "#ffd97a");
  }
  // the castle on its hill
  g.rect(78, 36, 30, 18, "#2f1f2c");
  for (const [x, top] of [[76, 24], [88, 18], [100, 26]]) {
    g.rect(x, top, 7, 54 - top, "#342231");
    for (let i = 0; i < 7; i += 2) g.set(x + i, top - 1, "#342231");
    g.set(x + 3, top + 4, "#ffb347");
  }
  for (let i = 0; i < 30; i += 2) g.set(78 + i, 35, "#2f1f2c");
  g.set(91, 17, "#c0392b");
  g.set(91, 16, "#c0392b");
  // the dragon: body, neck, head, tail and two wings
  const d = "#1c1420";
  g.rect(24, 18, 16, 3, d);
  g.rect(38, 16, 4, 3, d);
  g.rect(41, 14, 4, 3, d);
  g.rect(44, 13, 3, 2, d);
  g.set(47, 14, d);
  g.set(45, 13, "#ff7b3a");
  for (let i = 0; i < 12; i++) g.set(23 - i, 19 + Math.round(Math.sin(i / 2) * 1.5), d);
  for (let r = 0; r < 9; r++) g.rect(28 + r, 17 - r, 9 - r, 1, d);
  for (let r = 0; r < 7; r++) g.rect(30 - r, 21 + r, 8 - r, 1, "#2a1d2e");
  g.rect(27, 21, 2, 3, d);
  g.rect(35, 21, 2, 3, d);
  g.render("dragon-sunset.jpg");
}

lakeCity();
autumnHouse();
dragonSunset();
