// The in-page half of the table benchmark (tools_home_webview_bench.mjs): cursor moves between
// cells of the page's table, timed in batches and by phase. Runs inside the web view through
// browser.execute, so it must hold everything it uses.
//
// The web view's clock may be coarse (whole milliseconds), so no single move is timed: every
// figure is the sum of a batch divided by its moves, and a phase is the sum of its pieces' times
// (a coarse clock's readings around a short piece average out to its length over many pieces).
//
// Batches, each over the same cells:
//   whole    the editor's selection command as the page runs it, every listener in place
//   redraw   the widgets' redraw queued by that move (the microtasks after it)
//   phases   the same moves with the editor's steps wrapped: the state's transaction (with each
//            plugin's state field and appended transactions), the view's update (with each
//            plugin's decorations and view), the editor's extension hooks, and the page's own
//            transaction and selection listeners
//   alone    the page's transaction listener taken off, so that its selection listener makes the
//            table tools' inspection of the new selection (`updateFromEditor`) on its own
export async function tableMoveProbe(moves, rows) {
  const editor = document.querySelector(".ProseMirror").editor;
  const view = editor.view;
  const clock = () => performance.now();
  const cells = [];
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name === "tableCell") cells.push(pos + 2);
    return cells.length < rows * 3;
  });
  const cellAt = (i) => cells[(i * 7919) % cells.length];
  const settle = async () => {
    await null;
    await null;
  };

  const resolution = (() => {
    let smallest = Infinity;
    for (let i = 0; i < 50; i++) {
      const a = clock();
      let b = clock();
      while (b === a) b = clock();
      smallest = Math.min(smallest, b - a);
    }
    return smallest;
  })();

  // Timers wrapped around functions; every wrap is undone afterwards.
  const sums = new Map();
  const undo = [];
  const add = (name, ms) => sums.set(name, (sums.get(name) ?? 0) + ms);
  const wrap = (object, key, name) => {
    const original = object[key];
    if (typeof original !== "function") return;
    object[key] = function (...args) {
      const t0 = clock();
      try {
        return original.apply(this, args);
      } finally {
        add(name, clock() - t0);
      }
    };
    undo.push(() => (object[key] = original));
  };
  const unwrapAll = () => {
    while (undo.length) undo.pop()();
    sums.clear();
  };

  const page = { transaction: editor.options.onTransaction, selectionUpdate: editor.options.onSelectionUpdate };
  const listeners = editor.callbacks;

  async function batch(settleEach) {
    let sync = 0;
    let redraw = 0;
    for (let i = 0; i < moves; i++) {
      const t0 = clock();
      editor.commands.setTextSelection(cellAt(i));
      const t1 = clock();
      if (settleEach) await settle();
      sync += t1 - t0;
      redraw += clock() - t1;
    }
    return { sync: sync / moves, redraw: redraw / moves };
  }

  editor.commands.focus();
  await batch(true); // warm-up: the table maps, the code's first runs

  const whole = await batch(true);

  // Phases.
  const statePrototype = Object.getPrototypeOf(view.state);
  wrap(statePrototype, "applyTransaction", "state: transaction, all plugins");
  for (const field of view.state.config.fields) if (field.name !== "doc" && field.name !== "selection" && field.name !== "storedMarks" && field.name !== "scrollToSelection") wrap(field, "apply", `state field ${field.name}`);
  // Appended transactions count in the state's whole transaction above.
  for (const plugin of view.state.plugins) {
    if (plugin.props.decorations) wrap(plugin.props, "decorations", `decorations of ${plugin.key}`);
  }
  wrap(view, "updateState", "view: update, all plugins");
  view.pluginViews.forEach((pluginView, i) => wrap(pluginView, "update", `plugin view ${i} (${pluginView.constructor?.name ?? "?"})`));
  for (const event of ["transaction", "selectionUpdate"]) {
    const list = listeners[event] ?? [];
    list.forEach((fn, i) => {
      const name = fn === page[event] ? `page's ${event} listener` : `extension hooks on ${event}`;
      const holder = { fn };
      wrap(holder, "fn", name);
      list[i] = holder.fn;
      undo.push(() => (list[i] = fn));
    });
  }
  const phased = await batch(true);
  const phases = Object.fromEntries([...sums].map(([name, ms]) => [name, ms / moves]));
  unwrapAll();

  // The inspection on its own: the selection listener is then the first to see each new state.
  const list = listeners.transaction ?? [];
  const at = list.indexOf(page.transaction);
  if (at >= 0) list.splice(at, 1);
  const selectionList = listeners.selectionUpdate ?? [];
  const selectionAt = selectionList.indexOf(page.selectionUpdate);
  const holder = { fn: page.selectionUpdate };
  wrap(holder, "fn", "alone");
  if (selectionAt >= 0) selectionList[selectionAt] = holder.fn;
  await batch(true);
  const alone = (sums.get("alone") ?? NaN) / moves;
  if (selectionAt >= 0) selectionList[selectionAt] = page.selectionUpdate;
  if (at >= 0) list.splice(at, 0, page.transaction);
  unwrapAll();

  return { resolution, whole, phasedSync: phased.sync, phases, alone };
}
