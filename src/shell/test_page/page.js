// The test page's script: listens for the native events, says it is ready, and asks for the
// reveal once it has drawn a frame (a hidden view that draws no frames would show here as a
// reveal that waits for the fallback).
(() => {
  const page = window.__testPage;
  const bridge = window.__kestryBridge;
  page.bridgePresent = Boolean(bridge);
  if (!bridge) return;

  for (const name
           of ['kestry-network-security-status', 'kestry-close-requested',
               'kestry-theme-changed']) {
    bridge.listen(name, (payload) => page.events.push({name, payload}));
  }
  bridge.ready();

  // A script added at run time is not in the policy and must not run.
  const added = document.createElement('script');
  added.textContent = 'window.__addedScriptRan = true;';
  document.head.appendChild(added);

  document.getElementById('drag-region').addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    bridge.window('startDragging')
        .then(
            () => {
              page.dragStarted = true;
            },
            (e) => {
              page.dragError = String(e);
            },
        );
  });

  requestAnimationFrame(() => {
    page.frames += 1;
    page.revealAsked = performance.now();
    bridge.invoke('close_splashscreen').then(() => {
      page.revealed = true;
    });
  });
})();
