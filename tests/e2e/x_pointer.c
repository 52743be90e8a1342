/* x-pointer: real pointer input on the test's X display, through the XTest extension.
 *
 *   x-pointer move X Y | press BUTTON | release BUTTON
 *
 * WebDriver's pointer actions are synthesised inside the web engine and never reach the X
 * server, so a window-manager move (which follows the real pointer) needs input from here. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: x-pointer move X Y | press BUTTON | release BUTTON\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x-pointer: no display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fprintf(stderr, "x-pointer: the display has no XTest\n");
    return 1;
  }
  if (strcmp(argv[1], "move") == 0 && argc == 4) {
    XTestFakeMotionEvent(display, -1, atoi(argv[2]), atoi(argv[3]), CurrentTime);
  } else if (strcmp(argv[1], "press") == 0) {
    XTestFakeButtonEvent(display, (unsigned)atoi(argv[2]), True, CurrentTime);
  } else if (strcmp(argv[1], "release") == 0) {
    XTestFakeButtonEvent(display, (unsigned)atoi(argv[2]), False, CurrentTime);
  } else {
    fprintf(stderr, "x-pointer: unknown action %s\n", argv[1]);
    return 2;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
