// The walk of walk_test.sh, run in each page of the real front end (every change of page is a page
// load, so this script starts again on each): it reads what the page shows, clicks what a player
// clicks, and reports "TEST name=value" lines. "SHOT name" asks the test for a screenshot of the
// screen; the page then holds still for a moment while it is taken.
// Until no finite animation or transition runs, then two frames more.
const settle = async (ms = 8000) => {
  const t0 = Date.now();
  const busy = () =>
    document.getAnimations().some((a) => a.playState === "running" && a.effect && a.effect.getComputedTiming().endTime !== Infinity);
  while (busy() && Date.now() - t0 < ms) await sleep(100);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
};
const shot = async (name) => {
  await settle();
  await sleep(1000); // script-driven motion ends too, and the frame reaches the screen
  console.log("SHOT " + name);
  await sleep(1500);
};

async function indexPage() {
  // The fake release API offers v9.9.9, newer than this launcher: the update screen comes first.
  const heading = await waitFor(() => [...document.querySelectorAll("p")].find((p) => text(p) === "Nova Atualização Disponível"));
  if (!heading) return stuck("update screen");
  const notes = document.querySelector("[data-release-notes]");
  log("update_screen", [pageText().includes("Versão v9.9.9 está disponível para download"), text(notes)]);
  await shot("1-update");
  button("Atualizar").click(); // opens the installer's address in the system's browser
  await sleep(500);
  button("Pular por enquanto").click();

  const signIn = await waitFor(() => button("Entrar com Microsoft"));
  if (!signIn) return stuck("sign-in screen");
  log("sign_in_screen", pageText().includes("Entre com sua conta Microsoft para continuar"));
  await shot("2-sign-in");
  signIn.click();
  // The sign-in window opens on the fake's authorization page, which sends the code straight back;
  // the account is stored and the home page loads. Nothing more happens on this page.
  const waited = await waitFor(() => location.pathname !== "/" || null, 60000);
  if (!waited) stuck("sign-in");
}

// The backend's last lines, for a failure report.
const lastLines = [];
window.addEventListener("ostrel:event", (e) => {
  const d = e.detail;
  if (d && d.event === "logs" && d.payload && lastLines.push(d.payload.message) > 20) lastLines.shift();
});

async function homePage() {
  const name = await waitFor(() => text(document.querySelector("[data-username]")));
  log("home_user", name);
  // The avatar service cannot be reached (the outside proxy refuses it): our own head shows.
  const img = () => document.querySelector("[data-avatar] img");
  await waitFor(() => img() && img().hasAttribute("data-placeholder") && img().complete && img().naturalWidth > 0, 10000);
  log("avatar", img() && [img().alt, img().hasAttribute("data-placeholder"), img().complete && img().naturalWidth > 0]);
  // A fresh install: the modpack is not there yet, so the update button shows.
  const update = await waitFor(() => document.querySelector("button[data-action=update]"));
  if (!update) return stuck("modpack update button");
  await shot("3-home");
  // The success toast stays only a moment: watch for it from the click on, so a slow machine that
  // polls late still sees it.
  let toastSeen = false;
  const toastWatch = new MutationObserver(() => {
    if (!toastSeen && pageText().includes("Modpack atualizado com sucesso!")) toastSeen = true;
  });
  toastWatch.observe(document.body, { subtree: true, childList: true, characterData: true });
  update.click();
  const play = () => document.querySelector("button[data-action=play]");
  const done = await waitFor(
    () => !document.querySelector("button[data-action=update]") && play() && play().dataset.look === "ready" && toastSeen,
    60000,
  );
  toastWatch.disconnect();
  log("modpack_updated", [Boolean(done), text(play())]);
  // Should it not have ended so, what the page showed, for the test's failure report.
  if (!done)
    log("modpack_update_state", {
      updateButton: Boolean(document.querySelector("button[data-action=update]")),
      look: play() && play().dataset.look,
      toastSeen,
      notice: text(document.querySelector("[role=alert]")),
      status: text(document.querySelector("[data-progress]")),
      lines: lastLines,
    });

  // Settings: 3 GB of memory, developer mode and the launcher's lines in the console.
  document.querySelector('button[aria-label="Configurações"]').click();
  // The panel is ready once it knows the machine's memory and its entrance has ended.
  const ram = await waitFor(() => document.querySelector("[data-ram-system]") && document.querySelector('input[aria-label="RAM Alocada"]'));
  if (!ram) return stuck("settings");
  await settle();
  // Moved as a hand moves it: the value set and an input event (again should a late settings
  // change have reset the panel's copy).
  let ramShown = null;
  for (let i = 0; i < 3 && !ramShown; i++) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(ram, "3");
    ram.dispatchEvent(new Event("input", { bubbles: true }));
    ramShown = await waitFor(() => (text(document.querySelector("[data-ram-value]")) === "3 GB" ? "3 GB" : null), 2000);
  }
  [...document.querySelectorAll("[role=tab]")].find((t) => text(t) === "Launcher").click();
  const switchOf = (label) => document.querySelector(`button[role=switch][aria-label="${label}"]`);
  if (!(await waitFor(() => switchOf("Modo Desenvolvedor")))) return stuck("launcher tab");
  switchOf("Modo Desenvolvedor").click();
  switchOf("Logs do Launcher").click();
  await waitFor(() => switchOf("Logs do Launcher").dataset.state === "checked");
  log("settings_panel", [ramShown, switchOf("Modo Desenvolvedor").dataset.state, switchOf("Logs do Launcher").dataset.state]);
  await shot("4-settings");
  button("Salvar").click();
  const console_ = await waitFor(() => document.querySelector("[data-console-body]"));
  const stored = JSON.parse(localStorage.getItem("OstrelLauncher_settings") || "null");
  log("settings_stored", stored && [stored.allocatedRam, stored.developer_mode, stored.launcher_logs, stored.username, stored.authMethod]);
  if (!console_) return stuck("console");

  // Play: the modded game is installed and started; it prints its arguments and, after a few
  // seconds, ends.
  const lines = () => [...document.querySelectorAll("[data-console-body] [data-type]")].map((d) => d.textContent);
  play().click();
  const started = await waitFor(() => lines().includes("Fake game started"), 120000);
  if (!started) return stuck("game start");
  const running = await waitFor(() => text(play()) === "Executando", 15000);
  log("game_running", [Boolean(running), play().disabled]);
  await shot("5-playing");
  const ended = await waitFor(() => lines().includes("Fake game exiting") && text(play()) === "Iniciar", 30000);
  log("game_ended", [Boolean(ended), play().disabled]);
  const all = lines();
  const after = (flag) => (all[all.indexOf("arg: " + flag) + 1] || "").replace(/^arg: /, "");
  log("game_arguments", [after("--username"), after("--uuid"), after("--accessToken"), after("--version"), after("--userType")]);
  log("launch_lines", [
    all.some((l) => l.endsWith("] Memory GB 3")),
    all.includes("[Launcher] Launching minecraft..."),
    all.includes("[Launcher] launch_ostrel error=null"),
  ]);
  // What the page keeps in plain sight holds no token: they went to protected storage.
  const kept = JSON.stringify(Object.fromEntries(Object.entries(localStorage)));
  log("plain_storage", [kept.includes("accessToken"), kept.includes("refreshToken"), kept.includes("fake-")]);
  await call("plugin:window|close");
}

if (location.pathname === "/") void indexPage();
else if (location.pathname === "/home") void homePage();
