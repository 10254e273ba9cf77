// Unit tests run without animations: framer-motion jumps to each animation's end at once (the test
// document's own animation engine is not what the pages are tried against; the browser tests are).
import { MotionGlobalConfig } from "framer-motion";

MotionGlobalConfig.skipAnimations = true;
