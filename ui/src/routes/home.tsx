// The page module of "/home".
export { HomePage as component } from "../pages/home/HomePage";
