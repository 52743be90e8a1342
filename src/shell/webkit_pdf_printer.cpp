#include "shell/webkit_pdf_printer.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "shell/gobject_ptr.h"

namespace kestry::shell {
namespace {

// One print in progress; it owns itself from the load until the print operation ends.
struct PrintJob {
  std::string path;
  std::function<void(Status)> done;
  GtkWidget* window = nullptr;  // the off-screen window; owns the view
  WebKitWebView* view = nullptr;
  std::optional<std::string> error;
  bool printing = false;
  bool answered = false;  // by the time limit, before the print ended
  guint limit_source = 0;
};

constexpr const char* kTimedOut = "Printing the PDF did not finish in time";

void answer(PrintJob& job, Status status) {
  if (job.answered) return;
  job.answered = true;
  job.done(std::move(status));
}

// The print-to-file printer: GTK's virtual printer that takes PDF. Its name is translated, so
// it is found by what it is rather than by its name.
std::string file_printer_name() {
  std::string name;
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer data) -> gboolean {
        if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
        *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
        return TRUE;
      },
      &name, nullptr, TRUE);
  return name.empty() ? "Print to File" : name;
}

gboolean destroy_window(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

void finish(PrintJob* raw) {
  std::unique_ptr<PrintJob> job(raw);
  if (job->limit_source) g_source_remove(job->limit_source);
  // Not from inside the view's own signal: the window goes on the next turn of the loop.
  g_idle_add(destroy_window, job->window);
  std::error_code ec;
  if (job->answered) {
    // The user was told this print failed: no file may look like its result.
    std::filesystem::remove(job->path, ec);
    return;
  }
  if (!job->error && std::filesystem::file_size(job->path, ec) == 0)
    job->error = ec ? ec.message() : "The printed file is empty";
  answer(*job, job->error ? Status(fail(*job->error)) : Status{});
}

// Before printing began, the job is the view's alone and ends here; once the print operation
// holds it, only the answer goes now and the operation's end frees the job.
gboolean on_time_limit(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  job->limit_source = 0;
  if (!job->printing) {
    g_signal_handlers_disconnect_by_data(job->view, data);
    job->answered = true;
    job->done(fail(kTimedOut));
    finish(job);
  } else {
    answer(*job, fail(kTimedOut));
  }
  return G_SOURCE_REMOVE;
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  static_cast<PrintJob*>(data)->error = error ? error->message : "Printing failed";
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  g_signal_handlers_disconnect_by_data(operation, data);
  g_object_unref(operation);
  finish(static_cast<PrintJob*>(data));
}

void start_printing(PrintJob* job) {
  job->printing = true;
  WebKitPrintOperation* operation = webkit_print_operation_new(job->view);
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), file_printer_name().c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(job->path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings.get());
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), job);
  webkit_print_operation_print(operation);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (event != WEBKIT_LOAD_FINISHED || job->printing) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  if (job->error) return finish(job);
  start_printing(job);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  static_cast<PrintJob*>(data)->error = error ? error->message : "Loading the document failed";
  return FALSE;  // the load still finishes, which ends the job
}

}  // namespace

void WebKitPdfPrinter::print(const std::string& html, const std::string& path,
                             std::function<void(Status)> done) {
  auto job = std::make_unique<PrintJob>();
  job->path = path;
  job->done = std::move(done);

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), FALSE);
  job->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings.get()));
  job->window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(job->window), GTK_WIDGET(job->view));
  gtk_widget_show_all(job->window);

  PrintJob* raw = job.release();
  raw->limit_source = g_timeout_add(static_cast<guint>(limit_.count()), on_time_limit, raw);
  g_signal_connect(raw->view, "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(raw->view, "load-failed", G_CALLBACK(on_load_failed), raw);
  webkit_web_view_load_html(raw->view, html.c_str(), nullptr);
}

}  // namespace kestry::shell
