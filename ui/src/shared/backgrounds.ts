// The three background pictures of the pages: block-world scenes of our own making
// (scripts/make-backgrounds.mjs draws them), each with its frosted copies for the glass panels.
import type { CSSProperties } from "react";
import autumnHouse from "../assets/backgrounds/autumn-house.jpg";
import autumnHouse10 from "../assets/backgrounds/autumn-house-blur10.jpg";
import autumnHouse20 from "../assets/backgrounds/autumn-house-blur20.jpg";
import autumnHouse30 from "../assets/backgrounds/autumn-house-blur30.jpg";
import dragonSunset from "../assets/backgrounds/dragon-sunset.jpg";
import dragonSunset10 from "../assets/backgrounds/dragon-sunset-blur10.jpg";
import dragonSunset20 from "../assets/backgrounds/dragon-sunset-blur20.jpg";
import dragonSunset30 from "../assets/backgrounds/dragon-sunset-blur30.jpg";
import lakeCity from "../assets/backgrounds/lake-city.jpg";
import lakeCity10 from "../assets/backgrounds/lake-city-blur10.jpg";
import lakeCity20 from "../assets/backgrounds/lake-city-blur20.jpg";
import lakeCity30 from "../assets/backgrounds/lake-city-blur30.jpg";

export const backgroundImages: readonly string[] = [lakeCity, autumnHouse, dragonSunset];

// The blur radii the glass panels use, in pixels, and each picture's copy blurred by each.
export const GLASS_BLURS = [10, 20, 30] as const;
const FROSTED: Readonly<Record<string, readonly string[]>> = {
  [lakeCity]: [lakeCity10, lakeCity20, lakeCity30],
  [autumnHouse]: [autumnHouse10, autumnHouse20, autumnHouse30],
  [dragonSunset]: [dragonSunset10, dragonSunset20, dragonSunset30],
};

// One picture drawn uniformly at random.
export function pickBackground(random: () => number = Math.random): string {
  const i = Math.min(backgroundImages.length - 1, Math.floor(random() * backgroundImages.length));
  return backgroundImages[Math.max(0, i)];
}

// The style of a page's frame: the shades (CSS gradients, topmost first) over the picture, which
// covers the window; and for each blur radius the same layers over the picture's frosted copy,
// fixed to the window, as --glass-10, --glass-20 and --glass-30, which the glass panels show behind
// their tint (styles.css). A frosted copy is the picture blurred beforehand: the shades are smooth,
// so blurring them would change next to nothing.
export function backdropStyle(picture: string, shades: readonly string[]): CSSProperties {
  const style: Record<string, string> = {
    background: [...shades, `url("${picture}") center / cover no-repeat`].join(", "),
  };
  const frosted = FROSTED[picture];
  GLASS_BLURS.forEach((radius, i) => {
    const copy = frosted?.[i] ?? picture;
    style[`--glass-${radius}`] = [...shades.map((s) => `${s} fixed`), `url("${copy}") center / cover no-repeat fixed`].join(
      ", ",
    );
  });
  return style as CSSProperties;
}

// The shades of the two kinds of page: a warm glow from the top left corner, a darker one toward
// the bottom right, and on the home page an ember light behind the team list.
const CORNERS =
  "linear-gradient(to bottom right in oklab, color-mix(in oklab, var(--color-orange-500) 10%, transparent) 0%, transparent 50%, color-mix(in oklab, var(--color-gray-900) 30%, transparent) 100%)";
export const SCREEN_SHADES: readonly string[] = [
  CORNERS,
  "linear-gradient(135deg, rgba(0,0,0,0.5), rgba(17,24,39,0.7))",
];
export const HOME_SHADES: readonly string[] = [
  "radial-gradient(circle at 30% 40%, rgba(249,115,22,0.15), transparent 70%)",
  CORNERS,
  "linear-gradient(135deg, rgba(0,0,0,0.4), rgba(17,24,39,0.6))",
];
