// The page side of failures_test.sh, run in each page of the real front end (every change of page
// is a page load: the stage reached is kept in sessionStorage). Each stage makes one attempt fail,
// reports its notice as "TEST name=value" lines, asks for a screenshot ("SHOT name") and puts the
// notice away with its button:
//   "/"      sign-in: the fake chain's XSTS step is unreachable; the notice shows on the sign-in
//            screen. Then a Microsoft account whose access has run out is stored the way the front
//            end stores one (tokens in protected storage) and the home page loads.
//   home     the token refresh fails at the same step; then "Atualizar" fails, the modpack
//            service dropping its manifest's request. Then "STOP fakeworld" asks the test to stop
//            every fake service, the player goes back to offline play and the page loads again.
//   check    the modpack check at load fails: its notice.
const STAGE_KEY = "failures-test-stage";
const ACCOUNT = { xuid: "2535428504476914", uuid: "c06f89064c8a49119c29ea1dbd1aab82", username: "FakePlayer" };
// The backend's lines as they come (developer mode is off: the page shows none).
const seen = [];
window.addEventListener("ostrel:event", (e) => {
  const d = e.detail;
  if (d && d.event === "logs" && d.payload) seen.push(String(d.payload.message));
});

const noticeOf = (kind) => document.querySelector(`[role=alert][data-failure=${kind}]`);
// Waits for the notice of `kind`, reports it as <name>=[title, reason, detail or null] with
// whether the developer console shows, takes the screenshot <shot>, then closes the notice and
// reports <name>_dismissed. False when no notice came.
async function notice(kind, name, shot, ms = 60000) {
  const n = await waitFor(() => noticeOf(kind), ms);
  if (!n) return false;
  log(name, [
    text(n.querySelector("[data-failure-title]")),
    text(n.querySelector("[data-failure-reason]")),
    text(n.querySelector("[data-failure-detail]")),
  ]);
  log(name + "_console", Boolean(document.querySelector("[data-console]")));
  // The window shows the notice a moment after the page, later still on a busy machine.
  await sleep(2500);
  console.log("SHOT " + shot);
  await sleep(1500);
  n.querySelector("button[aria-label='Fechar aviso']").click();
  log(name + "_dismissed", Boolean(await waitFor(() => !document.querySelector("[role=alert]"), 5000)));
  return true;
}

// Waits until the backend's modpack check fails (up to 20 s).
const checkFails = () =>
  waitFor(async () => {
    const r = await call("check_manifest_update");
    return r && !r.ok;
  }, 20000);

const storeSettings = (settings) =>
  localStorage.setItem("OstrelLauncher_settings", JSON.stringify({ allocatedRam: 2, clientToken: "failures-test", ...settings }));

async function indexPage() {
  const signIn = await waitFor(() => button("Entrar com Microsoft"));
  if (!signIn) return stuck("sign-in screen");
  signIn.click();
  // The sign-in window opens on the fake's authorization page, which sends the code straight back;
  // the code's exchange gets as far as the XSTS step.
  if (!(await notice("sign_in", "sign_in_notice", "sign-in"))) return stuck("sign-in notice");
  const again = button("Entrar com Microsoft");
  log("sign_in_again", [location.pathname, Boolean(again && !again.disabled)]);

  // A stored account due for renewal: its tokens in protected storage, the rest in the settings.
  const stored = await call("plugin:secrets|set", {
    key: "microsoft-account-tokens",
    value: JSON.stringify({ uuid: ACCOUNT.uuid, accessToken: "expired-access-token", refreshToken: "fakeworld-refresh-token" }),
  });
  if (!stored || !stored.ok) return stuck("protected storage: " + JSON.stringify(stored));
  storeSettings({
    username: ACCOUNT.username,
    authMethod: "microsoft",
    microsoftAccount: { ...ACCOUNT, exp: Math.floor(Date.now() / 1000) - 60 },
  });
  sessionStorage.setItem(STAGE_KEY, "home");
  location.assign("/home");
}

async function homePage() {
  // The renewal starts as the page loads and fails at the XSTS step.
  if (!(await notice("refresh", "refresh_notice", "refresh"))) return stuck("refresh notice");
  log("refresh_player", text(document.querySelector("[data-username]")));

  // The check found the pack pending. "FAULT manifest" asks the test to have the modpack service
  // drop its manifest's next two requests: the first is this page's own check (once it fails,
  // the fault is in place), the second the update's.
  const update = () => document.querySelector("button[data-action=update]");
  if (!(await waitFor(update))) return stuck("update button");
  console.log("FAULT manifest");
  if (!(await checkFails())) return stuck("no fault on the manifest");
  // The button as it is now (the page may have drawn it anew meanwhile).
  const pressed = await waitFor(() => update() && !update().disabled && update());
  if (!pressed) return stuck("update button disabled");
  pressed.click();
  if (!(await notice("update", "update_notice", "update"))) return stuck("update notice");
  // The check after the update found the pack still pending: the button stays.
  log("update_again", Boolean(await waitFor(update, 10000)));

  // Every fake service stops; once the backend finds the modpack service gone, an offline player
  // loads the home page again.
  console.log("STOP fakeworld");
  if (!(await checkFails())) return stuck("fakeworld still serving");
  storeSettings({ username: "Tester", authMethod: "offline" });
  sessionStorage.setItem(STAGE_KEY, "check");
  location.reload();
}

async function checkPage() {
  if (!(await notice("check", "check_notice", "check"))) return stuck("check notice");
  log("check_play", Boolean(document.querySelector("button[data-action=play]")));
  await call("plugin:window|close");
}

const stage = sessionStorage.getItem(STAGE_KEY);
if (location.pathname === "/" && !stage) void indexPage();
else if (location.pathname === "/home" && stage === "home") void homePage();
else if (location.pathname === "/home" && stage === "check") void checkPage();
