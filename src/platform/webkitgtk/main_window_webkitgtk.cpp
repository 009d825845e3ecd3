// WebKitGTK 4.1 (GTK 3) implementation of the main window, built as a module of its own
// (see webkitgtk_loader.cpp): the host's other symbols come from the program that loads it.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "bounded_json.h"
#include "command_dispatch.h"
#include "json_text.h"
#include "main_window.h"
#include "page_host_script.h"
#include "page_reply.h"
#include "paths.h"
#include "webkitgtk_window.h"
#include "window_fit.h"

namespace mavelo::platform {

namespace {

// The script message channel between the page and the host.
constexpr const char* kChannel = "mavelo";

// Injected at document start: the one function through which the page calls the host.
// Arguments and results cross as JSON text; a rejection carries the failure text.
constexpr const char* kBridgeScript = R"JS(
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.mavelo;
  if (!channel || window.__MAVELO_HOST__) return;
  const invoke = (command, args) =>
    channel.postMessage(JSON.stringify({ command: String(command), args: args === undefined ? {} : args }))
      .then((text) => (text === undefined || text === null || text === '' ? null : JSON.parse(text)),
            (error) => { throw (error && error.message !== undefined ? String(error.message) : String(error)); });
  /*HOST_OBJECT*/
})();
)JS";

struct WindowState {
  const AppContext* context;
  const CommandRegistry* commands;
  WorkerPool* workers;
  WindowOptions options;
  WebKitWebView* view = nullptr;
};

template <typename T>
struct GObjectDeleter {
  void operator()(T* p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

bool is_own_uri(const WindowState& state, const char* uri) {
  if (uri == nullptr) return false;
  const std::string prefix = state.context->origin() + "/";
  return std::string(uri).rfind(prefix, 0) == 0;
}

// ---- embedded assets ----------------------------------------------------------

void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<const WindowState*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_own_uri(*state, uri)) {
    finish_with_error(request, "unknown host");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = state->context->assets->resolve(path == nullptr ? "/" : path);
  if (!asset) {
    finish_with_error(request, "not found");
    return;
  }
  const auto length = static_cast<gint64>(asset->body.size());
  GBytes* bytes = g_bytes_new(asset->body.data(), asset->body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream.get(), length);
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (asset->content_type.rfind("text/html", 0) == 0) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                state->context->content_security_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// ---- command channel ----------------------------------------------------------

void reply_with(WebKitScriptMessageReply* reply, JSCContext* js, const CommandResult& result) {
  const PageReply answer = page_reply(result);
  if (answer.ok) {
    JSCValue* value = jsc_value_new_string(js, answer.text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
  }
}

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  CommandResult result;
};

gboolean finish_pending_reply(gpointer data) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  reply_with(pending->reply, pending->js, pending->result);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->js);
  return G_SOURCE_REMOVE;
}

gboolean on_command(WebKitUserContentManager* /*manager*/, JSCValue* message,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (!is_own_uri(*state, webkit_web_view_get_uri(state->view))) {
    webkit_script_message_reply_return_error_message(reply, "command channel refused");
    return TRUE;
  }
  Json call;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    call = parse_bounded(text, kMaxBodyDepth);
    g_free(text);
  }
  if (!call.is_object() || !call.contains("command") || !call["command"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "malformed command message");
    return TRUE;
  }
  const std::string name = call["command"].get<std::string>();
  const Json args = call.contains("args") ? std::move(call["args"]) : Json::object();

  JSCContext* js = jsc_value_get_context(message);
  // The reply and its context stay referenced until a background command has answered.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  auto now = dispatch_command(
      *state->commands, *state->workers, name, args, [reply, js](const CommandResult& result) {
        auto pending = std::make_unique<PendingReply>(PendingReply{reply, js, result});
        g_idle_add(finish_pending_reply, pending.release());
      });
  if (now) {
    reply_with(reply, js, *now);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  return TRUE;
}

// ---- events raised by background commands --------------------------------------

struct PendingEvent {
  WebKitWebView* view;  // referenced until the event is delivered
  std::string script;
};

gboolean deliver_event(gpointer data) {
  std::unique_ptr<PendingEvent> pending(static_cast<PendingEvent*>(data));
  webkit_web_view_evaluate_javascript(pending->view, pending->script.c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  g_object_unref(pending->view);
  return G_SOURCE_REMOVE;
}

// Called on any thread: the page receives a window event with the detail, on the main thread.
void relay_to_page(WebKitWebView* view, const std::string& name, const Json& detail) {
  std::string script = event_expression(name, detail) + ";";
  g_object_ref(view);
  auto pending = std::make_unique<PendingEvent>(PendingEvent{view, std::move(script)});
  g_idle_add(deliver_event, pending.release());
}

// ---- navigation, printing, automation -----------------------------------------

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto* state = static_cast<const WindowState*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(req);
  const std::string target = uri == nullptr ? "" : uri;
  // The window only ever shows the embedded UI (and blank frames it creates itself).
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_own_uri(*state, uri) || target == "about:blank" || target.rfind("data:", 0) == 0 ||
       target.rfind("blob:", 0) == 0)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_print(WebKitWebView* /*view*/, WebKitPrintOperation* /*operation*/, gpointer data) {
  const auto* state = static_cast<const WindowState*>(data);
  // TRUE: handled here, no dialog. An automated run must never block on a dialog.
  return state->options.automation ? TRUE : FALSE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer data) {
  return static_cast<WindowState*>(data)->view;
}

void on_automation_started(WebKitWebContext* /*ctx*/, WebKitAutomationSession* session,
                           gpointer data) {
  const auto* state = static_cast<const WindowState*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state->context->product_name.c_str());
  webkit_application_info_set_version(info, 2, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// The page asked to close (window.close()): close the window like its close button.
void on_view_close(WebKitWebView* /*view*/, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));  // NOLINT: GObject cast
}

// A polite termination request from the session (logout, kill -TERM): close the window
// so the event loop ends normally and the web view's storage is flushed.
gboolean on_terminate(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));  // NOLINT: GObject cast
  return G_SOURCE_REMOVE;
}

// Room for the title bar and borders the window manager adds around the window's content.
constexpr WindowSize kFrameAllowance{16, 48};

// The work area (the screen less its panels and docks) of the screen the window opens on;
// zero when the display says nothing of it.
WindowSize work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

gboolean present_window(gpointer data) {
  gtk_window_present(GTK_WINDOW(data));  // NOLINT: GObject cast
  return G_SOURCE_REMOVE;
}

int run_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
               const WindowOptions& options, browser_app::SingleInstance& instance) {
  // One stable name for the desktop: the X11 WM_CLASS and the Wayland application id
  // both equal the identifier, which names the desktop entry and the themed icon.
  g_set_prgname(context.identifier.c_str());
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    throw std::runtime_error("impossible d'ouvrir l'affichage graphique");
  }
  gdk_set_program_class(context.identifier.c_str());
  gtk_window_set_default_icon_name(context.identifier.c_str());
  WindowState state{&context, &commands, &workers, options};

  const auto data_dir = app_data_dir() / "webview";
  const auto cache_dir = app_data_dir() / "webview-cache";
  GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> web_context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, context.uri_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, context.uri_scheme.c_str());
  webkit_web_context_register_uri_scheme(web_context.get(), context.uri_scheme.c_str(), serve_asset,
                                         &state, nullptr);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    g_signal_connect(web_context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     &state);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(with_host_object(kBridgeScript, options.extra_update_keys).c_str(),
                             WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::mavelo", G_CALLBACK(on_command),
                   &state);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(  // NOLINT: GObject cast
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "user-content-manager", content,
      "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  state.view = view;

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "print", G_CALLBACK(on_print), &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), context.window.title.c_str());  // NOLINT
  gtk_window_set_role(GTK_WINDOW(window), context.window.label.c_str());   // NOLINT
  gtk_widget_set_name(window, context.window.label.c_str());
  const WindowFit fit = fit_window({context.window.width, context.window.height},
                                   {context.window.min_width, context.window.min_height},
                                   work_area(), kFrameAllowance);
  gtk_window_set_default_size(GTK_WINDOW(window), fit.size.width, fit.size.height);  // NOLINT
  GdkGeometry hints{};
  hints.min_width = fit.minimum.width;
  hints.min_height = fit.minimum.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints,  // NOLINT
                                GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));  // NOLINT
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_unix_signal_add(SIGTERM, on_terminate, window);
  g_unix_signal_add(SIGINT, on_terminate, window);

  if (options.events != nullptr) {
    options.events->set_sink(
        [view](const std::string& name, const Json& detail) { relay_to_page(view, name, detail); });
  }

  webkit_web_view_load_uri(view, context.start_url().c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));  // NOLINT
  // A later start asks for the window: it comes forward, on the main loop's thread.
  instance.on_wake([window] { g_idle_add(present_window, window); });
  gtk_main();
  instance.on_wake({});
  if (options.events != nullptr) options.events->set_sink({});
  return 0;
}

}  // namespace

}  // namespace mavelo::platform

extern "C" [[gnu::visibility("default")]] int mavelo_webkitgtk_window(
    const mavelo::AppContext& context, const mavelo::CommandRegistry& commands,
    mavelo::WorkerPool& workers, const mavelo::platform::WindowOptions& options,
    mavelo::platform::browser_app::SingleInstance& instance) {
  return mavelo::platform::run_window(context, commands, workers, options, instance);
}

static_assert(
    std::is_same_v<decltype(&mavelo_webkitgtk_window), mavelo::platform::WebkitgtkWindowEntry*>);
