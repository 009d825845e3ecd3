// Windows: one HTTPS transfer of the update commands through WinHTTP. The session is
// asynchronous, so that the caller's thread can end a transfer at once when the time
// limit passes or a stop is requested, whichever step WinHTTP is in.
#include <windows.h>
// Need the types of windows.h.
#include <wincrypt.h>
#include <winhttp.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include "error_text.h"
#include "https_transfer.h"
#include "wide_text.h"

namespace mavelo::updates {

namespace {

using Clock = std::chrono::steady_clock;
using platform::wide_from_utf8;

// The texts that step() and winhttp_error have in common. A cancelled or timed-out transfer
// therefore gives the same message whether WinHTTP reported it or the waiting thread noticed it
// first.
constexpr std::string_view kStopped = "transfert abandonné";
constexpr std::string_view kTimedOut = "délai dépassé";
constexpr std::string_view kUntrusted = "certificat du serveur refusé";
constexpr std::string_view kTooLarge = "taille maximale dépassée";
// Handed to WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS in start. The call that sets that option
// is not checked.
constexpr DWORD kMaxRedirects = 10;

// Turns a WinHTTP or system error code into a French message. Every certificate-related code
// collapses into kUntrusted, so the caller sees one text for any rejected server certificate.
std::string winhttp_error(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return std::string(kTimedOut);
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "nom du serveur introuvable";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "connexion au serveur impossible";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "connexion interrompue";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return std::string(kUntrusted);
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "connexion sécurisée refusée (certificat ou chiffrement)";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "redirection refusée";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "réponse du serveur invalide";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return std::string(kStopped);
    default: break;
  }
  // Codes in the WinHTTP range that have no case above keep their number, for example "erreur
  // WinHTTP " followed by the decimal code. Anything outside that range goes to the system's text
  // for the code.
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    return "erreur WinHTTP " + std::to_string(code);
  }
  return platform::error_text({static_cast<int>(code), std::system_category()});
}

// Reads GetLastError at once. It must be called straight after the failing WinHTTP call, before
// any other API call can overwrite the thread's last error.
std::string last_error() {
  return winhttp_error(::GetLastError());
}

// Deleters that let unique_ptr own each kind of handle: WinHTTP handles, certificate stores,
// certificate contexts and chains. Each kind has its own release call.
struct InternetCloser {
  void operator()(HINTERNET handle) const { ::WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

struct StoreCloser {
  void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct CertificateFreer {
  void operator()(PCCERT_CONTEXT certificate) const { ::CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;

struct ChainFreer {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { ::CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

// The authority a test hands in, from its PEM file, in a store of its own.
struct Authority {
  Store store;
  Certificate certificate;
};

// Reads the PEM file, decodes it to DER and adds it to a new in-memory store. Any failed step
// gives nullopt, and the unique_ptr members release whatever was already acquired.
std::optional<Authority> load_authority(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end of the file also sets failbit. Only a failure without eof counts as a read
  // error.
  if (!in.good() && !in.eof()) return std::nullopt;
  DWORD size = 0;
  // The first call has a null output buffer and only reports the decoded size in `size`.
  if (::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             nullptr, &size, nullptr, nullptr) == 0) {
    return std::nullopt;
  }
  std::string der(size, '\0');
  // The second call fills `der` and sets `size` to the number of bytes actually written, which is
  // the length given to the store below.
  if (::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             reinterpret_cast<BYTE*>(der.data()),  // NOLINT
                             &size, nullptr, nullptr) == 0) {
    return std::nullopt;
  }
  Authority authority;
  authority.store.reset(
      ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  // CertAddEncodedCertificateToStore hands back its own reference to the added certificate. The
  // Certificate member of Authority releases it.
  PCCERT_CONTEXT added = nullptr;
  if (!authority.store ||
      ::CertAddEncodedCertificateToStore(authority.store.get(), X509_ASN_ENCODING,
                                         reinterpret_cast<const BYTE*>(der.data()),  // NOLINT
                                         size, CERT_STORE_ADD_ALWAYS, &added) == 0) {
    return std::nullopt;
  }
  authority.certificate.reset(added);
  return authority;
}

// Whether the certificate the server presented on `request` chains up to `authority`,
// with valid signatures all the way (the name and dates are WinHTTP's own checks).
bool issued_by(HINTERNET request, const Authority& authority) {
  // WinHTTP gives the caller its own certificate context here, which is why the result is wrapped
  // in a Certificate.
  PCCERT_CONTEXT presented = nullptr;
  DWORD size = sizeof presented;
  if (::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &presented, &size) == 0 ||
      presented == nullptr) {
    return false;
  }
  const Certificate server(presented);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  // The authority's store is passed as the additional store. This lets the chain engine reach the
  // test authority even though it is in none of the system's stores.
  if (::CertGetCertificateChain(nullptr, server.get(), nullptr, authority.store.get(), &para, 0,
                                nullptr, &built) == 0 ||
      built == nullptr) {
    return false;
  }
  const Chain chain(built);
  // Only the first simple chain is examined. An empty chain, or one with no elements, is refused.
  if (chain->cChain == 0) return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement == 0) return false;
  // The authority is not one of the system's roots: that, and not knowing whether a
  // certificate was revoked, are the only faults allowed.
  constexpr DWORD kAllowed = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                             CERT_TRUST_IS_OFFLINE_REVOCATION;
  // Any error bit outside kAllowed rejects the chain, whatever the root.
  if ((chain->TrustStatus.dwErrorStatus & ~kAllowed) != 0) return false;
  // The last element of the simple chain is its root. It must be the authority's own certificate,
  // as judged by CertCompareCertificate on the two certificate infos.
  const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  return ::CertCompareCertificate(X509_ASN_ENCODING, root->pCertInfo,
                                  authority.certificate->pCertInfo) != 0;
}

// What WinHTTP's threads report to the thread that runs the transfer.
class Exchange {
 public:
  // Outcome of one wait. Done is the only one after which the transfer goes on.
  enum class Wait { Done, Failed, Stopped, TimedOut, Untrusted };

  // A null authority means only WinHTTP's own checks apply; on_status then skips issued_by.
  explicit Exchange(const Authority* authority) : authority_(authority) {}

  // Called on WinHTTP's threads.
  void on_status(HINTERNET handle, DWORD status, void* info, DWORD length) {
    switch (status) {
      // The server certificate is known before the request leaves. An unaccepted chain sets
      // untrusted_, and wait reports that ahead of any other outcome.
      case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
        if (authority_ != nullptr && !issued_by(handle, *authority_)) {
          const std::lock_guard lock(mutex_);
          untrusted_ = true;
          changed_.notify_all();
        }
        break;
      // Only recorded, with no notification. The step still ends through REQUEST_ERROR, and
      // failure() then gives kUntrusted in place of the raw code.
      case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE: {
        const std::lock_guard lock(mutex_);
        secure_failure_ = true;
        break;
      }
      // Send completion and header arrival end a step with no bytes. READ_COMPLETE carries the
      // number of bytes written into buffer_.
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: complete(0, 0); break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: complete(length, 0); break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
        const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
        // A missing or zero error is replaced by ERROR_WINHTTP_INTERNAL_ERROR. Otherwise error_ 0
        // would make wait report a failed request as Done.
        complete(0, result != nullptr && result->dwError != 0 ? result->dwError
                                                              : ERROR_WINHTTP_INTERNAL_ERROR);
        break;
      }
      // The request's handle is closing. The destructor of Transfer waits for this before the
      // Exchange may be freed.
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
        break;
      }
      default: break;
    }
  }

  // Waits for the step under way; anything but Done means the transfer is over.
  Wait wait(Clock::time_point deadline, const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (untrusted_) return Wait::Untrusted;
      if (done_) {
        done_ = false;
        return error_ == 0 ? Wait::Done : Wait::Failed;
      }
      if (stop.stop_requested()) return Wait::Stopped;
      if (Clock::now() >= deadline) return Wait::TimedOut;
      // Wakes every 100 ms even without a notification, because neither a stop request nor the
      // deadline notifies changed_; both are noticed within that interval.
      changed_.wait_for(lock, std::chrono::milliseconds(100));
    }
  }

  [[nodiscard]] DWORD length() const {
    const std::lock_guard lock(mutex_);
    return length_;
  }

  // The text of a failed step.
  [[nodiscard]] std::string failure() const {
    const std::lock_guard lock(mutex_);
    if (secure_failure_) return std::string(kUntrusted);
    return winhttp_error(error_);
  }

  // Returns false when HANDLE_CLOSING has not arrived within `patience`.
  bool wait_closed(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [this] { return closed_; });
  }

  // The read buffer belongs to the Exchange, not to Transfer. It then lives exactly as long as
  // WinHTTP may still write into it, including when the destructor leaves the Exchange allocated.
  std::array<char, std::size_t{64} * 1024>& buffer() { return buffer_; }

 private:
  // Each completed step overwrites length_ and error_, so the values only describe the latest
  // step.
  void complete(DWORD length, DWORD error) {
    const std::lock_guard lock(mutex_);
    done_ = true;
    length_ = length;
    error_ = error;
    changed_.notify_all();
  }

  // Points at Transfer::authority_, which outlives every callback that can read it.
  const Authority* authority_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool closed_ = false;
  bool untrusted_ = false;
  bool secure_failure_ = false;
  DWORD length_ = 0;
  DWORD error_ = 0;
  std::array<char, std::size_t{64} * 1024> buffer_{};
};

// The plain function registered on the session. The context is the Exchange's address, which start
// sets on the request only.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                        DWORD length) {
  if (context == 0) return;  // the session and connection handles carry none
  reinterpret_cast<Exchange*>(context)->on_status(handle, status, info, length);  // NOLINT
}

// One GET, from the first connection to the last byte of the body.
class Transfer {
 public:
  // The deadline is fixed at construction, so every step of the transfer counts against one
  // overall limit.
  Transfer(const RequestOptions& options, const HttpsTrust& trust)
      : options_(options), trust_(trust), deadline_(Clock::now() + options.time_limit) {}

  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The request is closed here. The connection and session close afterwards, when the members are
  // destroyed in reverse order.
  ~Transfer() {
    if (!request_) return;
    ::WinHttpCloseHandle(request_.release());
    // Callbacks, and a read into the exchange's buffer, may still come for the request
    // until WinHTTP reports it closed; should that report never come, the exchange is
    // left to them rather than freed under them.
    if (context_set_ && !exchange_->wait_closed(std::chrono::seconds(30))) {
      // The Exchange is deliberately never freed, so that late callbacks or a read still under way
      // find it.
      static_cast<void>(exchange_.release());
    }
  }

  // Starts the request, reads the numeric status, applies the HTTP-error and size checks, then
  // streams the body. The status is filled in as soon as it is known, even when an error follows.
  TransferOutcome run(const std::string& url, const BodySink& sink, const ProgressFn& progress) {
    TransferOutcome outcome;
    outcome.error = start(url);
    if (!outcome.error.empty()) return outcome;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                              WINHTTP_NO_HEADER_INDEX) == 0) {
      outcome.error = last_error();
      return outcome;
    }
    outcome.status = static_cast<int>(status);
    // Only when fail_on_http_error is set. Otherwise a 4xx or 5xx body is read like any other, and
    // its status is returned with it.
    if (options_.fail_on_http_error && status >= 400) {
      outcome.error = "réponse HTTP " + std::to_string(status);
      return outcome;
    }
    const std::uint64_t total = announced_length();
    // A max_bytes of 0 means no limit. An absent Content-Length gives 0 here, and the limit is
    // then enforced chunk by chunk in read_body.
    if (options_.max_bytes > 0 && total > options_.max_bytes) {
      outcome.error = std::string(kTooLarge);
      return outcome;
    }
    outcome.error = read_body(total, sink, progress);
    return outcome;
  }

 private:
  // Builds the session, connection and request, sends the GET, waits for the send to complete,
  // then waits for the response headers. Returns an empty string on success, otherwise the error
  // text.
  std::string start(const std::string& url) {
    if (!trust_.connect_to.empty()) return "routage par nom non pris en charge";
    const std::wstring wide_url = wide_from_utf8(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 make WinHttpCrackUrl return pointers into wide_url instead of copies. The host
    // is rebuilt from its pointer and length, and the path is measured from its pointer.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    if (::WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts) == 0) return "adresse invalide";
    if (parts.nScheme != INTERNET_SCHEME_HTTPS) return "seul HTTPS est accepté";
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The path with its query: everything after the host and port, up to a fragment.
    std::wstring path =
        parts.lpszUrlPath == nullptr
            ? std::wstring()
            : wide_url.substr(static_cast<std::size_t>(parts.lpszUrlPath - wide_url.c_str()));
    // When no '#' is found, find returns npos and min turns it into size, so nothing is erased.
    path.erase(std::min(path.find(L'#'), path.size()));
    if (path.empty()) path = L"/";

    if (!trust_.ca_file.empty()) {
      authority_ = load_authority(trust_.ca_file);
      if (!authority_) return "autorité de certification illisible";
    }
    // The Exchange is created before any handle, so its address is ready to become the request's
    // context.
    exchange_ = std::make_unique<Exchange>(authority_ ? &*authority_ : nullptr);

    const std::wstring agent = wide_from_utf8(options_.user_agent);
    const std::wstring proxy = wide_from_utf8(trust_.proxy);
    session_.reset(::WinHttpOpen(
        agent.c_str(),
        proxy.empty() ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
        proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(), WINHTTP_NO_PROXY_BYPASS,
        WINHTTP_FLAG_ASYNC));
    if (!session_) return "initialisation impossible";
    // Registered on the session before the connection and request exist, so their notifications
    // arrive through the same callback. Notifications for the session and connection carry context
    // 0, which on_status ignores.
    if (::WinHttpSetStatusCallback(session_.get(), on_status,
                                   WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS,
                                   0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      return "initialisation impossible";
    }
    // Each step is bounded by the whole limit; the limit of the whole is kept here.
    const auto limit = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(options_.time_limit).count());
    // Redirects may not go from HTTPS to HTTP.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    DWORD redirects = kMaxRedirects;
    if (::WinHttpSetTimeouts(session_.get(), limit, limit, limit, limit) == 0 ||
        ::WinHttpSetOption(session_.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy,
                           sizeof policy) == 0) {
      return "initialisation impossible";
    }
    // Not every WinHTTP knows this option; its default limit then applies.
    ::WinHttpSetOption(session_.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                       sizeof redirects);

    connection_.reset(::WinHttpConnect(session_.get(), host.c_str(), parts.nPort, 0));
    if (!connection_) return last_error();
    request_.reset(::WinHttpOpenRequest(connection_.get(), L"GET", path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        WINHTTP_FLAG_SECURE));
    if (!request_) return last_error();
    // The same context value is passed again to WinHttpSendRequest below.
    auto context = reinterpret_cast<DWORD_PTR>(exchange_.get());  // NOLINT
    if (::WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context,
                           sizeof context) == 0) {
      return "initialisation impossible";
    }
    // From here on, callbacks can reach the Exchange, so the destructor has to wait for
    // HANDLE_CLOSING before freeing it.
    context_set_ = true;
    if (authority_) {
      // The test's authority is checked by issued_by before the request leaves.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      if (::WinHttpSetOption(request_.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags) ==
          0) {
        return "initialisation impossible";
      }
    }
    std::wstring headers;
    // Each extra header line is terminated by CRLF.
    for (const auto& header : options_.headers) headers += wide_from_utf8(header) + L"\r\n";
    if (::WinHttpSendRequest(
            request_.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, context) == 0) {
      return last_error();
    }
    // Two waits, in order: the send completing, then the headers arriving after
    // WinHttpReceiveResponse.
    if (auto error = step(); !error.empty()) return error;
    if (::WinHttpReceiveResponse(request_.get(), nullptr) == 0) return last_error();
    return step();
  }

  // Waits for the step under way; its error text, empty once it succeeded.
  std::string step() {
    switch (exchange_->wait(deadline_, options_.stop)) {
      case Exchange::Wait::Done: return {};
      case Exchange::Wait::Failed: return exchange_->failure();
      case Exchange::Wait::Stopped: return std::string(kStopped);
      case Exchange::Wait::TimedOut: return std::string(kTimedOut);
      case Exchange::Wait::Untrusted: return std::string(kUntrusted);
    }
    return std::string(kStopped);
  }

  // Content-Length is read as text and parsed as a decimal number. An absent or unreadable header
  // gives 0, which progress also treats as an unknown size.
  std::uint64_t announced_length() {
    std::array<wchar_t, 32> text{};
    // WinHttpQueryHeaders takes the buffer size in bytes, not in characters.
    DWORD size = sizeof text;
    if (::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_CONTENT_LENGTH,
                              WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                              WINHTTP_NO_HEADER_INDEX) == 0) {
      return 0;
    }
    return std::wcstoull(text.data(), nullptr, 10);
  }

  // Each WinHttpReadData call completes asynchronously into the Exchange's buffer. A completion of
  // zero bytes marks the end of the body and ends the loop with success.
  std::string read_body(std::uint64_t total, const BodySink& sink, const ProgressFn& progress) {
    std::uint64_t received = 0;
    auto& buffer = exchange_->buffer();
    for (;;) {
      if (::WinHttpReadData(request_.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                            nullptr) == 0) {
        return last_error();
      }
      if (auto error = step(); !error.empty()) return error;
      const DWORD n = exchange_->length();
      if (n == 0) return {};
      received += n;
      // Checked before the sink is called, so no chunk that goes past max_bytes is handed to the
      // sink.
      if (options_.max_bytes > 0 && received > options_.max_bytes) return std::string(kTooLarge);
      if (auto error = sink(std::string_view(buffer.data(), n)); !error.empty()) return error;
      if (progress) progress(received, total);
      // Checked between chunks as well as inside wait, so a stop that arrives after a chunk has
      // been handled ends the loop before another read is issued.
      if (options_.stop.stop_requested()) return std::string(kStopped);
    }
  }

  // References only: the options and trust must outlive the Transfer. transfer() guarantees this
  // by keeping the Transfer local to the call.
  const RequestOptions& options_;
  const HttpsTrust& trust_;
  Clock::time_point deadline_;
  std::optional<Authority> authority_;
  std::unique_ptr<Exchange> exchange_;
  Internet session_;
  Internet connection_;
  Internet request_;
  bool context_set_ = false;
};

}  // namespace

// Each call builds a fresh Transfer, with its own session and Exchange, which is torn down on
// return.
TransferOutcome transfer(const std::string& url, const RequestOptions& options,
                         const HttpsTrust& trust, const BodySink& sink,
                         const ProgressFn& progress) {
  Transfer transfer(options, trust);
  return transfer.run(url, sink, progress);
}

}  // namespace mavelo::updates
