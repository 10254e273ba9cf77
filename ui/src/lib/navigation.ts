// Every change of page is a full page load of another path of the front end ("/" or "/home").
export function loadPage(path: string): void {
  window.location.assign(path);
}
