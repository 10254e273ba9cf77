// What both pages share beside the entry module: the animation library and the background pictures.
// Both page modules import it, so the build puts it in one chunk fetched together with either page.
export { AnimatePresence, motion } from "framer-motion";
export { backdropStyle, backgroundImages, HOME_SHADES, pickBackground, SCREEN_SHADES } from "./backgrounds";
