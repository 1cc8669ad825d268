/* The baseline of a still desktop window: a bare GTK 4 window showing a still picture. With --first-frame it
 * prints "first frame" when the picture is first drawn and quits. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static int first_frame_only;
static cairo_surface_t *picture;

static void draw(GtkDrawingArea *area, cairo_t *cr, int w, int h, gpointer data) {
  (void)area, (void)data, (void)w, (void)h;
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  if (first_frame_only) {
    printf("first frame\n");
    fflush(stdout);
    g_application_quit(G_APPLICATION(g_application_get_default()));
    first_frame_only = 0;
  }
}

static void activate(GtkApplication *app, gpointer data) {
  (void)data;
  GtkWidget *win = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 720);
  GtkWidget *area = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, NULL, NULL);
  gtk_window_set_child(GTK_WINDOW(win), area);
  gtk_window_present(GTK_WINDOW(win));
}

int main(int argc, char **argv) {
  first_frame_only = argc > 1 && strcmp(argv[1], "--first-frame") == 0;
  picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
  cairo_t *cr = cairo_create(picture);
  cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 1280, 720);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.1, 0.2, 0.4);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.6, 0.2);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_destroy(cr);
  GtkApplication *app = gtk_application_new("org.brevantix.BareWindow", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  char *args[] = {argv[0], NULL};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  return status;
}
