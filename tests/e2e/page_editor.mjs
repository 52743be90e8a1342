// The page editors of the real front end as a script in the page sees them: one per shown
// pane, in document order, each with its title field, save state and editor. The editor
// framework keeps its instance on the editing element (`.ProseMirror`.editor), and its
// Markdown storage gives the text the page stores.

// Key presses for `text`, each character pressed and released before the next one (WebDriver
// keeps a key held until its release, so a repeated character sent as one string would be
// pressed once). "\uE007" is Enter, "\uE015" the down arrow.
export function typeKeys(browser, text) {
  const actions = [...text].flatMap((value) => [
    { type: "keyDown", value },
    { type: "keyUp", value },
  ]);
  return browser.performActions([{ type: "key", id: "keyboard", actions }]);
}
export const ENTER = "\uE007";
export const ARROW_DOWN = "\uE015";

// Each shown editor: { title, saveState, saveLabel, text, json } (text and json null while
// the note is loading).
export function pageEditors(browser) {
  return browser.execute(() =>
    [...document.querySelectorAll('[data-kestry-context="page-editor"]')].map((view) => {
      const editor = view.querySelector(".ProseMirror")?.editor;
      const state = view.querySelector("[data-kestry-save-state]");
      return {
        title: view.querySelector('input[aria-label="Page title"]')?.value ?? null,
        saveState: state?.getAttribute("data-kestry-save-state") ?? null,
        saveLabel: state?.textContent.trim() ?? null,
        text: editor ? editor.storage.markdown.getMarkdown() : null,
        json: editor ? JSON.stringify(editor.getJSON()) : null,
      };
    }),
  );
}

// The shown editor of the page named `title`, once its editor exists.
export async function editorOf(browser, title) {
  return (await pageEditors(browser)).find((e) => e.title === title && e.text !== null) ?? null;
}

// A click in the empty area below the text of the editor of `title`, where the page puts the
// cursor at the end of the note.
export async function clickBelowText(browser, title) {
  const spot = await browser.execute((title) => {
    const view = [...document.querySelectorAll('[data-kestry-context="page-editor"]')].find(
      (v) => v.querySelector('input[aria-label="Page title"]')?.value === title,
    );
    const box = view?.querySelector(".ProseMirror")?.getBoundingClientRect();
    return box ? { x: Math.round(box.left + Math.min(40, box.width / 2)), y: Math.round(box.bottom + 30) } : null;
  }, title);
  if (!spot) return false;
  await browser.action("pointer").move({ x: spot.x, y: spot.y, origin: "viewport" }).down().up().perform();
  return browser.execute(() => Boolean(document.activeElement?.closest(".ProseMirror")));
}
