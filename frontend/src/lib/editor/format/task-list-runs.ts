/**
 * A Markdown list may mix task items and plain items; the editor's task list holds task items
 * only. Such a list is split into runs: task items become task lists, the others bullet lists.
 */
export function splitMixedTaskLists(root: HTMLElement): void {
  for (const list of [...root.querySelectorAll('ul[data-type="taskList"]')]) {
    const items = [...list.children];
    const isTask = (li: Element) => li.getAttribute('data-type') === 'taskItem';
    if (items.every(isTask)) continue;
    const doc = list.ownerDocument;
    let run: HTMLElement | null = null;
    let runIsTask = false;
    for (const li of items) {
      if (!run || isTask(li) !== runIsTask) {
        runIsTask = isTask(li);
        run = doc.createElement('ul');
        if (runIsTask) {
          run.setAttribute('data-type', 'taskList');
          run.className = 'contains-task-list';
        }
        list.parentNode!.insertBefore(run, list);
      }
      run.appendChild(li);
    }
    list.remove();
  }
}
