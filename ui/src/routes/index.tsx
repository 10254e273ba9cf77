// The page module of "/".
export { IndexGate as component } from "../pages/index/IndexGate";
