// The three background pictures of the pages: block-world scenes of our own making
// (scripts/make-backgrounds.mjs draws them).
import autumnHouse from "../assets/backgrounds/autumn-house.jpg";
import dragonSunset from "../assets/backgrounds/dragon-sunset.jpg";
import lakeCity from "../assets/backgrounds/lake-city.jpg";

export const backgroundImages: readonly string[] = [lakeCity, autumnHouse, dragonSunset];

// One picture drawn uniformly at random.
export function pickBackground(random: () => number = Math.random): string {
  const i = Math.min(backgroundImages.length - 1, Math.floor(random() * backgroundImages.length));
  return backgroundImages[Math.max(0, i)];
}
