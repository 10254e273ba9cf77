// The page side of memory over page loads (loads_test.sh, bench/page_memory.sh), run in every page
// of the real front end: counts the loads in session storage, rests (__REST__ ms on the first two
// loads and the last, a moment on the others), prints "BENCH load N path" and goes on to the other
// page, "/" and "/home" in turn as the front end changes pages, until load __LOADS__.
(async function () {
  const loads = __LOADS__;
  const n = Number(sessionStorage.getItem("bench-load") || "0") + 1;
  sessionStorage.setItem("bench-load", String(n));
  await sleep(n === 1 || n === 2 || n === loads ? __REST__ : 700);
  console.log("BENCH load " + n + " " + location.pathname);
  if (n >= loads) return;
  await sleep(300);
  location.assign(n % 2 === 1 ? "/home" : "/");
})();
