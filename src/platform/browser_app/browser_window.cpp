#include "browser_window.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "asset_answer.h"
#include "bounded_json.h"
#include "browser_command_line.h"
#include "browser_locator.h"
#include "browser_process.h"
#include "command_dispatch.h"
#include "json_text.h"
#include "message_framing.h"
#include "page_host_script.h"
#include "page_reply.h"
#include "page_script.h"
#include "paths.h"
#include "profile_preferences.h"
#include "single_instance.h"
#include "target_policy.h"
#include "taskbar_identity.h"
#include "utf8_text.h"

namespace mavelo::platform::browser_app {

namespace {

// Protocol messages nest a few levels around what the page sends.
constexpr std::size_t kMaxMessageDepth = 2 * kMaxDocumentDepth;

// A browser that has not answered its first call by then never will (a policy that turns
// the debugging pipe off leaves it running, deaf).
constexpr auto kFirstAnswerLimit = std::chrono::seconds(30);
// How long a browser asked to close may take to write out the profile before it is ended.
constexpr auto kCloseGrace = std::chrono::seconds(5);

constexpr const char* kRefusedText =
    "Le navigateur qui affiche MAVELO Civora Pro s'est fermé dès son lancement. Une règle de "
    "l'ordinateur interdit peut-être son pilotage par une application. Vos données sont "
    "intactes.";
constexpr const char* kSilentText =
    "Le navigateur qui affiche MAVELO Civora Pro ne répond pas. Fermez ses fenêtres ouvertes, "
    "puis relancez MAVELO Civora Pro. Vos données sont intactes.";
constexpr const char* kDiedText =
    "Le navigateur qui affiche MAVELO Civora Pro s'est arrêté de manière inattendue. Relancez "
    "MAVELO Civora Pro. Vos données sont intactes.";

// How one browser process ended.
enum class Ending { Closed, Refused, Silent, Died };

class BrowserWindow : public std::enable_shared_from_this<BrowserWindow> {
 public:
  BrowserWindow(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                const WindowOptions& options, std::string start_url)
      : context_(context),
        commands_(commands),
        workers_(workers),
        options_(options),
        origin_(window_origin(context)),
        start_url_(std::move(start_url)),
        start_script_(start_script(options.extra_update_keys, options.automation)) {}

  using Launcher = std::function<std::unique_ptr<BrowserProcess>()>;

  // Runs until the window is closed or the browser is lost for good. A browser that dies
  // after the application was shown is started once more. Returns the exit code.
  int run(const Launcher& launch, std::unique_ptr<ByteChannel> test_channel) {
    test_channel_ = std::move(test_channel);
    int code = 0;
    for (int restarts = 1;; --restarts) {
      const Ending ending = run_browser(launch());
      if (ending == Ending::Closed || closing_requested()) break;
      if (ending == Ending::Died && restarts > 0) continue;
      report_browser_failure(ending == Ending::Refused  ? kRefusedText
                             : ending == Ending::Silent ? kSilentText
                                                        : kDiedText,
                             !options_.automation);
      code = 1;
      break;
    }

    if (options_.events != nullptr) options_.events->set_sink({});
    if (test_channel_) test_channel_->close_writing();
    if (test_reader_.joinable()) test_reader_.detach();  // blocked on the runner's pipe
    return code;
  }

  // A later start asked for the window: restore it if minimised and bring it forward.
  void bring_forward() {
    std::string target;
    {
      const std::lock_guard lock(state_mutex_);
      target = page_target_;
    }
    if (target.empty()) return;
    call("Browser.getWindowForTarget", Json{{"targetId", target}}, "", [this](const Json& answer) {
      const Json window_id = answer.value(Json::json_pointer("/result/windowId"), Json());
      if (window_id.is_number() &&
          answer.value(Json::json_pointer("/result/bounds/windowState"), "") == "minimized") {
        call("Browser.setWindowBounds",
             Json{{"windowId", window_id}, {"bounds", {{"windowState", "normal"}}}});
      }
      call("Page.bringToFront", Json::object(), page_session());
    });
  }

  // The session asked the process to end: close the browser like its close button does,
  // so the profile's storage is written out; the pipe's end then ends run(). A browser
  // that does not close within the grace is ended.
  void request_close() {
    {
      const std::lock_guard lock(watch_mutex_);
      closing_ = true;
      if (!close_deadline_) close_deadline_ = std::chrono::steady_clock::now() + kCloseGrace;
    }
    watch_wake_.notify_all();
    call("Browser.close", Json::object());
  }

 private:
  using Callback = std::function<void(const Json&)>;
  struct Pending {
    Callback callback;
    Json relay_id;  // the test runner's own id when the call is the runner's
    bool relay_attach = false;
  };

  std::string page_session() {
    const std::lock_guard lock(state_mutex_);
    return page_session_;
  }

  std::string own_target() {
    const std::lock_guard lock(state_mutex_);
    return page_target_;
  }

  bool closing_requested() {
    const std::lock_guard lock(watch_mutex_);
    return closing_;
  }

  // One browser process, from its start to the end of its pipe.
  Ending run_browser(std::unique_ptr<BrowserProcess> browser) {
    {
      const std::lock_guard send_lock(send_mutex_);
      const std::lock_guard state_lock(state_mutex_);
      browser_ = std::move(browser);
      closed_ = false;
      pending_.clear();
      page_target_.clear();
      page_session_.clear();
      test_sessions_.clear();
      closed_targets_.clear();
    }
    // The runner's calls go to the browser of the moment, from its first one on.
    if (test_channel_ && !test_reader_.joinable()) {
      test_reader_ = std::thread([this] { relay_from_test(); });
    }
    {
      const std::lock_guard lock(watch_mutex_);
      answered_ = false;
      shown_ = false;
      silent_ = false;
      finished_ = false;
    }
    contexts_.clear();
    taskbar_marked_ = false;
    std::thread watchdog([this] { watch_browser(); });

    call("Target.setDiscoverTargets", Json{{"discover", true}}, "", [this](const Json&) {
      {
        const std::lock_guard lock(watch_mutex_);
        answered_ = true;
      }
      watch_wake_.notify_all();
    });
    call("Target.getTargets", Json::object(), "", [this](const Json& answer) {
      for (const auto& info :
           answer.value(Json::json_pointer("/result/targetInfos"), Json::array())) {
        judge_target(info);
      }
    });

    MessageFramer framer;
    std::array<char, 65536> buffer{};
    for (;;) {
      const std::size_t n = browser_->read_some(buffer.data(), buffer.size());
      if (n == 0 || !framer.feed(std::string_view(buffer.data(), n))) break;
      while (auto message = framer.next()) handle(*message);
    }

    Ending ending = Ending::Closed;
    {
      const std::lock_guard lock(watch_mutex_);
      finished_ = true;
      if (silent_) {
        ending = Ending::Silent;
      } else if (!closing_) {
        ending = shown_ ? Ending::Died : Ending::Refused;
      }
    }
    watch_wake_.notify_all();
    watchdog.join();
    {
      const std::lock_guard lock(send_mutex_);
      browser_->close_writing();
      closed_ = true;
    }
    if (!browser_->wait_for_exit(std::chrono::seconds(10))) {
      browser_->kill();
      browser_->wait_for_exit(std::chrono::seconds(5));
    }
    return ending;
  }

  // Ends a browser that never answers, or that was asked to close and has not.
  void watch_browser() {
    const auto answer_deadline = std::chrono::steady_clock::now() + kFirstAnswerLimit;
    std::unique_lock lock(watch_mutex_);
    while (!finished_) {
      const auto now = std::chrono::steady_clock::now();
      const bool deaf = !answered_ && now >= answer_deadline;
      if (deaf || (close_deadline_ && now >= *close_deadline_)) {
        silent_ = deaf && !closing_;
        lock.unlock();
        const std::lock_guard send_lock(send_mutex_);
        if (browser_ && !closed_) browser_->kill();
        return;
      }
      auto until = answered_ ? std::chrono::steady_clock::time_point::max() : answer_deadline;
      if (close_deadline_ && *close_deadline_ < until) until = *close_deadline_;
      watch_wake_.wait_until(lock, until);
    }
  }

  // Every target the browser reports: the window's own page is taken, developer tools and
  // any other tab or window closed at once.
  void judge_target(const Json& info) {
    if (!info.is_object()) return;
    const std::string id = info.value("targetId", "");
    const std::string type = info.value("type", "");
    const std::string url = info.value("url", "");
    std::string own;
    {
      const std::lock_guard lock(state_mutex_);
      own = page_target_;
    }
    switch (target_fate(TargetFacts{id, type, url}, own, start_url_)) {
      case TargetFate::Keep: return;
      case TargetFate::Adopt: adopt_page(id); return;
      case TargetFate::Close: {
        const std::lock_guard lock(state_mutex_);
        if (!closed_targets_.insert(id).second) return;
      }
        call("Target.closeTarget", Json{{"targetId", id}});
        return;
    }
  }

  void send_raw(const Json& message) {
    const std::string bytes = frame_message(json_text(message));
    const std::lock_guard lock(send_mutex_);
    if (browser_ && !closed_) browser_->write_all(bytes);
  }

  void call(const std::string& method, Json params, const std::string& session = "",
            Callback callback = {}) {
    const std::uint64_t id = next_id_++;
    Json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!session.empty()) message["sessionId"] = session;
    if (callback) {
      const std::lock_guard lock(state_mutex_);
      pending_[id] = Pending{std::move(callback), Json(), false};
    }
    send_raw(message);
  }

  // ---- the page ----------------------------------------------------------------

  void adopt_page(const std::string& target_id) {
    {
      const std::lock_guard lock(state_mutex_);
      if (!page_target_.empty() || target_id.empty()) return;
      page_target_ = target_id;
    }
    call("Target.attachToTarget", Json{{"targetId", target_id}, {"flatten", true}}, "",
         [this](const Json& answer) {
           const std::string session = answer.value(Json::json_pointer("/result/sessionId"), "");
           if (session.empty()) {
             request_close();
             return;
           }
           {
             const std::lock_guard lock(state_mutex_);
             page_session_ = session;
           }
           prepare_page(session);
         });
  }

  // Everything the page needs before its first document: served assets, the command
  // binding and the start script. Calls on one session run in order, so the navigation
  // sent last finds them all in place.
  void prepare_page(const std::string& session) {
    call("Fetch.enable",
         Json{{"patterns",
               Json::array({Json{{"urlPattern", origin_ + "/*"}, {"requestStage", "Request"}},
                            Json{{"urlPattern", "*"},
                                 {"resourceType", "Document"},
                                 {"requestStage", "Request"}}})}},
         session);
    call("Page.enable", Json::object(), session);
    call("Runtime.enable", Json::object(), session);
    call("Runtime.addBinding", Json{{"name", std::string(kBindingName)}}, session);
    call("Page.addScriptToEvaluateOnNewDocument", Json{{"source", start_script_}}, session);
    if (options_.events != nullptr) {
      options_.events->set_sink([this](const std::string& name, const Json& detail) {
        const std::string target = page_session();
        if (!target.empty()) {
          call("Runtime.evaluate", Json{{"expression", event_expression(name, detail)}}, target);
        }
      });
    }
    call("Page.navigate", Json{{"url", origin_ + "/" + context_.window.start_page}}, session);
  }

  void on_binding_called(const std::string& session, const Json& params) {
    if (params.value("name", "") != kBindingName) return;
    const auto context_id = params.value("executionContextId", std::int64_t{-1});
    const auto context = contexts_.find(context_id);
    if (context == contexts_.end() || context->second.origin != origin_) return;
    const auto page_call = parse_page_call(params.value("payload", ""));
    if (!page_call) return;

    // A background command may finish after the window has gone: it holds the window, whose
    // pipe is closed by then, so its answer is dropped.
    // Context numbers start again in a new renderer (after a crash); the unique id never
    // names a context of another document, so a late answer is dropped, not misdelivered.
    auto reply = [self = shared_from_this(), session, unique = context->second.unique_id,
                  id = page_call->id](const CommandResult& result) {
      self->call("Runtime.evaluate",
                 Json{{"expression", reply_expression(id, page_reply(result))},
                      {"uniqueContextId", unique}},
                 session);
    };
    if (auto now =
            dispatch_command(commands_, workers_, page_call->command, page_call->args, reply)) {
      reply(*now);
    }
  }

  // ---- messages from the browser --------------------------------------------------

  void handle(const std::string& text) {
    Json message = parse_bounded(text, kMaxMessageDepth);
    if (!message.is_object()) return;
    if (message.contains("id")) {
      on_answer(message);
      return;
    }
    const std::string session = message.value("sessionId", "");
    if (!session.empty() && is_test_session(session)) {
      relay_to_test(message);
      return;
    }
    const std::string method = message.value("method", "");
    const Json& params = message.contains("params") ? message["params"] : Json::object();
    const bool on_page = !session.empty() && session == page_session();

    if (method == "Fetch.requestPaused" && on_page) {
      auto answer = answer_paused_request(context_, params);
      call(answer.method, std::move(answer.params), session);
    } else if (method == "Runtime.bindingCalled" && on_page) {
      on_binding_called(session, params);
    } else if (method == "Runtime.executionContextCreated" && on_page) {
      const Json& ctx = params.contains("context") ? params["context"] : Json::object();
      const auto id = ctx.value("id", std::int64_t{-1});
      const Context& context = contexts_[id] =
          Context{ctx.value("origin", ""), ctx.value("uniqueId", "")};
      // The browser may lose a start script registered just before a navigation that
      // changes renderer process (seen when another session attaches meanwhile). The
      // script installs itself once, so running it again in the page's main context is
      // harmless, and it arrives before the page's own scripts, which the host serves.
      const Json& aux = ctx.contains("auxData") ? ctx["auxData"] : Json::object();
      if (context.origin == origin_ && aux.value("isDefault", false)) {
        call("Runtime.evaluate",
             Json{{"expression", start_script_}, {"uniqueContextId", context.unique_id}}, session);
        {
          const std::lock_guard lock(watch_mutex_);
          shown_ = true;
        }
        // The window exists by now: it takes the program's taskbar identity.
        if (!taskbar_marked_) {
          taskbar_marked_ = mark_browser_windows(browser_->process_id(), context_.window.title) > 0;
        }
      }
    } else if (method == "Runtime.executionContextDestroyed" && on_page) {
      contexts_.erase(params.value("executionContextId", std::int64_t{-1}));
    } else if (method == "Runtime.executionContextsCleared" && on_page) {
      contexts_.clear();
    } else if (method == "Target.targetCreated" || method == "Target.targetInfoChanged") {
      if (params.contains("targetInfo")) judge_target(params["targetInfo"]);
    } else if (method == "Target.targetCrashed") {
      // The page's renderer died ("Aw, Snap!"): the same target loads the application
      // again in a new renderer, with the binding and the served assets still in place.
      if (params.value("targetId", "") == own_target()) {
        contexts_.clear();
        call("Page.navigate", Json{{"url", origin_ + "/" + context_.window.start_page}},
             page_session());
      }
    } else if (method == "Target.targetDestroyed") {
      const std::string target = own_target();
      // The window was closed: the application ends with it.
      if (!target.empty() && params.value("targetId", "") == target) request_close();
    } else if (method == "Target.detachedFromTarget" && params.value("sessionId", "") != "" &&
               params.value("sessionId", "") == page_session()) {
      request_close();
    }
  }

  void on_answer(const Json& message) {
    const auto id = message.value("id", std::uint64_t{0});
    Pending pending;
    {
      const std::lock_guard lock(state_mutex_);
      const auto found = pending_.find(id);
      if (found == pending_.end()) return;
      pending = std::move(found->second);
      pending_.erase(found);
    }
    if (!pending.relay_id.is_null()) {
      Json back = message;
      back["id"] = pending.relay_id;
      if (pending.relay_attach) {
        const std::string session = back.value(Json::json_pointer("/result/sessionId"), "");
        if (!session.empty()) {
          const std::lock_guard lock(state_mutex_);
          test_sessions_.insert(session);
        }
      }
      relay_to_test(back);
      return;
    }
    if (pending.callback) pending.callback(message);
  }

  // ---- the test runner's session (automated runs only) ------------------------------

  bool is_test_session(const std::string& session) {
    const std::lock_guard lock(state_mutex_);
    return test_sessions_.contains(session);
  }

  void relay_to_test(const Json& message) {
    if (!test_channel_) return;
    const std::string bytes = frame_message(json_text(message));
    const std::lock_guard lock(test_mutex_);
    test_channel_->write_all(bytes);
  }

  // The runner speaks the same protocol on its own ids; the host renumbers its calls and
  // hands back the answers and the events of the sessions it opened.
  void relay_from_test() {
    MessageFramer framer;
    std::array<char, 65536> buffer{};
    for (;;) {
      const std::size_t n = test_channel_->read_some(buffer.data(), buffer.size());
      if (n == 0 || !framer.feed(std::string_view(buffer.data(), n))) return;
      while (auto text = framer.next()) {
        Json message = parse_bounded(*text, kMaxMessageDepth);
        if (!message.is_object() || !message.contains("id") || !message.contains("method")) {
          continue;
        }
        const std::uint64_t id = next_id_++;
        {
          const std::lock_guard lock(state_mutex_);
          pending_[id] = Pending{{}, message["id"], message["method"] == "Target.attachToTarget"};
        }
        message["id"] = id;
        send_raw(message);
      }
    }
  }

  const AppContext& context_;
  const CommandRegistry& commands_;
  WorkerPool& workers_;
  const WindowOptions& options_;
  const std::string origin_;
  const std::string start_url_;
  const std::string start_script_;

  std::unique_ptr<BrowserProcess> browser_;
  std::unique_ptr<ByteChannel> test_channel_;
  std::thread test_reader_;
  std::atomic<std::uint64_t> next_id_{1};

  std::mutex send_mutex_;
  bool closed_ = false;

  std::mutex state_mutex_;
  std::map<std::uint64_t, Pending> pending_;
  std::string page_target_;
  std::string page_session_;
  std::set<std::string> test_sessions_;
  std::set<std::string> closed_targets_;

  std::mutex test_mutex_;

  std::mutex watch_mutex_;
  std::condition_variable watch_wake_;
  bool answered_ = false;  // the browser answered its first call
  bool shown_ = false;     // the application's page has been loaded
  bool silent_ = false;
  bool finished_ = false;  // the pipe has ended
  bool closing_ = false;   // the window or the session asked to end
  std::optional<std::chrono::steady_clock::time_point> close_deadline_;

  // Read and written on the thread reading the browser's pipe only.
  struct Context {
    std::string origin;
    std::string unique_id;
  };
  std::map<std::int64_t, Context> contexts_;
  bool taskbar_marked_ = false;
};

}  // namespace

int run_browser_window(const AppContext& context, const CommandRegistry& commands,
                       WorkerPool& workers, const WindowOptions& options,
                       SingleInstance& instance) {
  const auto program = find_browser();
  if (!program) {
    report_missing_browser();
    return 1;
  }
  // Only a test runner's own pipes are taken, and only when it asked for automation.
  auto test_channel = options.automation ? inherited_test_channel() : nullptr;

  const auto base = app_data_dir() / "navigateur";
  const auto waiting = base / "demarrage.html";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  {
    std::ofstream out(waiting, std::ios::binary | std::ios::trunc);
    out << waiting_page(context.window.title);
    if (!out.flush()) throw std::runtime_error("écriture impossible : " + utf8_from_path(waiting));
  }
  BrowserLaunch launch;
  launch.profile_dir = base / "profil";
  seed_profile(launch.profile_dir);
  const std::u8string generic = waiting.generic_u8string();
  launch.start_url = file_url(std::string(generic.begin(), generic.end()));
  launch.width = context.window.width;
  launch.height = context.window.height;
  launch.private_host = origin_host(window_origin(context));
  if (platform_uses_window_class()) launch.window_class = context.identifier;
  launch.extra = platform_arguments();

  // Shared with the threads that wake or close it, which may outlive this call.
  auto window =
      std::make_shared<BrowserWindow>(context, commands, workers, options, launch.start_url);
  instance.on_wake([window] { window->bring_forward(); });
  watch_termination_requests([window] { window->request_close(); });
  const auto arguments = browser_arguments(launch);
  return window->run([&] { return BrowserProcess::start(*program, arguments); },
                     std::move(test_channel));
}

}  // namespace mavelo::platform::browser_app
