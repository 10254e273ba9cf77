// The player's picture when the avatar service cannot be reached: a blocky head of our own, eight
// by eight squares, drawn as an SVG image so that it needs neither the network nor a file.
const ROWS = [
  "HHHHHHHH",
  "HHHHHHHH",
  "HSSSSSSH",
  "SSSSSSSS",
  "SWPSSPWS",
  "SSSNNSSS",
  "SSMMMMSS",
  "SSSSSSSS",
];
const COLOURS: Record<string, string> = {
  H: "#4a3222",
  S: "#c8946b",
  W: "#f5f5f5",
  P: "#3b5bdb",
  N: "#a8734f",
  M: "#7a4a35",
};

function svg(): string {
  let rects = "";
  ROWS.forEach((row, y) =>
    [...row].forEach((c, x) => {
      rects += `<rect x="${x}" y="${y}" width="1" height="1" fill="${COLOURS[c]}"/>`;
    }),
  );
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8" shape-rendering="crispEdges">${rects}</svg>`;
}

export const PLACEHOLDER_HEAD = "data:image/svg+xml," + encodeURIComponent(svg());
