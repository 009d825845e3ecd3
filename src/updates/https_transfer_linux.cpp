// Linux: one HTTPS transfer of the update commands through libcurl.
#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include "https_transfer.h"

namespace mavelo::updates {

namespace {

// Every transfer calls this first, and call_once runs libcurl's global setup a single time however
// many threads start transfers.
void ensure_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

// Builds a curl_slist from the strings in order; an empty vector gives a null list, which the
// constructor then leaves unset, and a failed append frees what was built and also gives null.
List make_list(const std::vector<std::string>& items) {
  curl_slist* list = nullptr;
  for (const auto& item : items) {
    curl_slist* grown = curl_slist_append(list, item.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return List(nullptr);
    }
    list = grown;
  }
  return List(list);
}

// One configured transfer; owns what libcurl points at until it is done.
class Transfer {
 public:
  // The header and connect-to lists are used by libcurl through their pointers, so they are
  // members that live as long as the handle; if curl_easy_init fails nothing is set and perform
  // reports it.
  Transfer(const std::string& url, const RequestOptions& options, const HttpsTrust& trust)
      : easy_(curl_easy_init()),
        headers_(make_list(options.headers)),
        connect_to_(make_list(trust.connect_to)),
        ca_file_(trust.ca_file.string()),
        proxy_(trust.proxy.empty() ? std::string() : "http://" + trust.proxy) {
    error_[0] = '\0';
    if (!easy_) return;
    CURL* h = easy_.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Limiting both the first request and every redirect to https makes a redirect to any other
    // scheme fail the transfer.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(options.time_limit.count()));  // NOLINT
    // Without signals libcurl can time out transfers that run on any thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_.data());
    curl_easy_setopt(h, CURLOPT_FAILONERROR, options.fail_on_http_error ? 1L : 0L);
    if (options.max_bytes > 0) {
      // This refuses an answer that announces a larger size; take_body also counts the bytes
      // actually received, for answers that announce no length.
      curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    }
    if (headers_) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    if (connect_to_) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to_.get());
    if (!ca_file_.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file_.c_str());
    if (!proxy_.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXY, proxy_.c_str());
      curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
  }

  [[nodiscard]] CURL* handle() const { return easy_.get(); }

  // Runs the transfer; an empty text means it completed.
  std::string perform() {
    if (!easy_) return "initialisation impossible";
    const CURLcode code = curl_easy_perform(easy_.get());
    if (code == CURLE_OK) return {};
    // The detailed message libcurl wrote into error_ is preferred; when none was written, the
    // generic text for the code is used.
    std::string text = error_[0] != '\0' ? std::string(error_.data()) : curl_easy_strerror(code);
    return text.empty() ? std::string(curl_easy_strerror(code)) : text;
  }

  [[nodiscard]] long status() const {  // NOLINT(google-runtime-int)
    long code = 0;                     // NOLINT(google-runtime-int)
    // Stays 0 when no response was received.
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

 private:
  Easy easy_;
  List headers_;
  List connect_to_;
  std::string ca_file_;
  std::string proxy_;
  std::array<char, CURL_ERROR_SIZE> error_{};
};

struct BodyWatch {
  const BodySink* sink;
  std::uint64_t max_bytes;
  std::uint64_t received = 0;
  std::string refusal;  // why the sink abandoned the transfer
};

// Answering less than `count` pieces abandons the transfer.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* watch = static_cast<BodyWatch*>(user);
  const std::size_t n = size * count;
  // With max_bytes 100, 90 bytes already received and a 20-byte piece, 110 exceeds the limit:
  // returning 0 ends the transfer without calling the sink.
  if (watch->max_bytes > 0 && watch->received + n > watch->max_bytes) return 0;
  // The sink's text is kept so transfer can report it in place of libcurl's generic write error.
  watch->refusal = (*watch->sink)(std::string_view(data, n));
  if (!watch->refusal.empty()) return 0;
  watch->received += n;
  return n;
}

struct ProgressSink {
  const ProgressFn* progress;
  std::stop_token stop;
};

// libcurl calls this often while data flows and about once a second while waiting;
// a non-zero answer abandons the transfer.
int report_progress(void* user, curl_off_t total, curl_off_t received, curl_off_t /*ultotal*/,
                    curl_off_t /*ulnow*/) {
  const auto* sink = static_cast<const ProgressSink*>(user);
  // Checked on every call, so a stop is noticed within about a second even while no data arrives.
  if (sink->stop.stop_requested()) return 1;
  if (sink->progress != nullptr && *sink->progress) {
    (*sink->progress)(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
  }
  return 0;
}

void watch_progress(CURL* handle, ProgressSink& sink) {
  // libcurl calls the progress function only once NOPROGRESS is cleared; `sink` must stay alive
  // until perform returns.
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, report_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

TransferOutcome transfer(const std::string& url, const RequestOptions& options,
                         const HttpsTrust& trust, const BodySink& sink,
                         const ProgressFn& progress) {
  ensure_global_init();
  TransferOutcome outcome;
  Transfer transfer(url, options, trust);
  // body and watch are locals that outlive perform, since libcurl holds pointers to both.
  BodyWatch body{&sink, options.max_bytes, 0, {}};
  ProgressSink watch{&progress, options.stop};
  if (transfer.handle() != nullptr) {
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEDATA, &body);
    watch_progress(transfer.handle(), watch);
  }
  outcome.error = transfer.perform();
  // When the sink refused a piece, its text replaces libcurl's; a size-limit refusal leaves
  // refusal empty, so libcurl's message stays.
  if (!outcome.error.empty() && !body.refusal.empty()) outcome.error = body.refusal;
  // The status is read only after a completed transfer; a failed one keeps 0.
  if (outcome.error.empty()) outcome.status = static_cast<int>(transfer.status());
  return outcome;
}

}  // namespace mavelo::updates
