// The clock of a widget: checked every 30 seconds, changed only when the minute changed, so that
// lists of what is past redraw once a minute at most.
export function minuteClock(): { readonly now: Date } {
  let now = $state(new Date());
  $effect(() => {
    const timer = setInterval(() => {
      const next = new Date();
      if (Math.floor(next.getTime() / 60_000) !== Math.floor(now.getTime() / 60_000)) now = next;
    }, 30_000);
    return () => clearInterval(timer);
  });
  return {
    get now() {
      return now;
    },
  };
}
