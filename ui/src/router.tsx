// The router: one root route (the title bar over the matched page) and the two pages, each a module
// of its own loaded when its route is first shown. Pages change only by a full page load.
import {
  createRootRoute,
  createRoute,
  createRouter,
  lazyRouteComponent,
  Outlet,
} from "@tanstack/react-router";
import { TitleBar } from "./components/TitleBar";

function RootLayout() {
  return (
    <>
      <TitleBar />
      <Outlet />
    </>
  );
}

const rootRoute = createRootRoute({ component: RootLayout });

const IndexRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  component: lazyRouteComponent(() => import("./routes/index"), "component"),
});

const HomeRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/home",
  component: lazyRouteComponent(() => import("./routes/home"), "component"),
});

const routeTree = rootRoute.addChildren({ IndexRoute, HomeRoute });

export function makeRouter() {
  return createRouter({
    routeTree,
    context: {},
    defaultPreload: "intent",
    scrollRestoration: true,
    defaultStructuralSharing: true,
    defaultPreloadStaleTime: 0,
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof makeRouter>;
  }
}
