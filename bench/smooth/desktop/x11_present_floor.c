/* The floor of a window frame: a plain X11 program that copies a pre-rasterised 1280x720 frame into a
 * shared-memory image and presents it, as the app's presenter does, at 60 frames a second.
 *   x11_present_floor SECONDS  -> prints "floor: N frames, X ms CPU per frame" */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <time.h>

static double cpu_ms(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 5;
  const int w = 1280, h = 720;
  Display *d = XOpenDisplay(NULL);
  if (!d || !XShmQueryExtension(d)) {
    fprintf(stderr, "floor: no X display with shared memory\n");
    return 2;
  }
  int screen = DefaultScreen(d);
  Window win = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, 0, 0);
  XMapWindow(d, win);
  XSync(d, False);
  XShmSegmentInfo shm;
  XImage *img = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL, &shm, w, h);
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * h, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  GC gc = XCreateGC(d, win, 0, NULL);
  const size_t size = (size_t)img->bytes_per_line * h;
  unsigned char *frames[2] = {malloc(size), malloc(size)};
  for (size_t i = 0; i < size; ++i) frames[0][i] = (unsigned char)(i * 7), frames[1][i] = (unsigned char)(i * 13);
  const double start = now_s(), cpu0 = cpu_ms();
  int n = 0;
  for (double next = start; now_s() - start < seconds; ++n) {
    memcpy(img->data, frames[n & 1], size);
    XShmPutImage(d, win, gc, img, 0, 0, 0, 0, w, h, False);
    XSync(d, False);
    next += 1.0 / 60;
    const double wait = next - now_s();
    if (wait > 0) {
      struct timespec t = {0, (long)(wait * 1e9)};
      nanosleep(&t, NULL);
    }
  }
  printf("floor: %d frames, %.3f ms CPU per frame\n", n, (cpu_ms() - cpu0) / n);
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
