/* The baseline of a program start: linked to GTK 4 and pango, it asks each for its version and exits. */
#include <gtk/gtk.h>
#include <pango/pango.h>
#include <stdio.h>

int main(void) {
  printf("gtk %u.%u, pango %s\n", gtk_get_major_version(), gtk_get_minor_version(), pango_version_string());
  return 0;
}
