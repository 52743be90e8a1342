// The application menu as the suites drive it: a right-click with the real pointer, the menu
// that opened, and a real click on one of its entries.
import { spawn } from "node:child_process";
import { waitFor } from "./harness.mjs";

// WebDriver's own right-click ends with a release of the first button, which moves the
// editor's cursor as a click would: the right-click comes from the X server instead.
function pointer(...args) {
  return new Promise((resolve, reject) => {
    const tool = spawn(process.env.KESTRY_X_POINTER, args.map(String), { stdio: "inherit" });
    tool.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`x-pointer ${args.join(" ")}: ${code}`))));
  });
}
export async function rightClickAt(browser, spot) {
  // the window has no frame (and no window manager runs): the page starts at the window's corner
  const window = await browser.getWindowRect();
  await pointer("move", Math.round(window.x + spot.x), Math.round(window.y + spot.y));
  await pointer("press", 3);
  await pointer("release", 3);
}

// The open application menu: its title and its entries as { label, disabled }.
export function shownMenu(browser) {
  return browser.execute(() => {
    const menu = document.querySelector("[data-kestry-app-menu]");
    if (!menu) return null;
    const entries = [...menu.querySelectorAll('[role^="menuitem"]')].map((e) => ({
      label: e.querySelector(".truncate")?.textContent.trim() ?? "",
      disabled: e.getAttribute("aria-disabled") === "true",
    }));
    return { title: menu.getAttribute("aria-label"), entries };
  });
}
export const openMenu = (browser) => waitFor(() => shownMenu(browser), 3000);
export const entryOf = (menu, label) => menu?.entries.find((e) => e.label === label);

// Chooses a menu entry with a real click, as a user's gesture (the clipboard asks for one).
export async function choose(browser, label) {
  const item = await browser.$(`//*[@data-kestry-app-menu]//*[starts-with(@role,'menuitem')][.//*[contains(@class,'truncate') and normalize-space(.)='${label}']]`);
  if (!(await item.isExisting())) return false;
  await item.click();
  return waitFor(async () => !(await shownMenu(browser)), 3000);
}
