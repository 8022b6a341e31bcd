/*
 * Sends HTTP requests through libcurl, which is opened at run time, and reports how each one
 * ended. start() puts a request in a locked queue and wakes the worker; run() swaps the queue out,
 * builds a Transfer per request with setUp(), and drives them together on one multi handle.
 * libcurl's callbacks write the response and the time of the last activity into the Transfer,
 * which run() reads to decide between success, failure and time-out. The queue is shared under the
 * mutex, while the active transfers belong to the worker alone. Without a multi handle the worker
 * runs failAll() instead.
 */
#include "host/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>

#include "host/uri.h"

namespace unitpack::host {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl is opened at the first request rather than bound at start-up: it
// brings some thirty shared libraries (TLS, SSH, LDAP, Kerberos...) that every
// one-shot command would otherwise map and relocate without sending anything.
#define UNITPACK_CURL_FUNCTIONS(X) \
  X(easy_cleanup)                  \
  X(easy_getinfo)                  \
  X(easy_init)                     \
  X(easy_setopt)                   \
  X(easy_strerror)                 \
  X(global_init)                   \
  X(mime_addpart)                  \
  X(mime_data)                     \
  X(mime_filedata)                 \
  X(mime_free)                     \
  X(mime_init)                     \
  X(mime_name)                     \
  X(mime_type)                     \
  X(multi_add_handle)              \
  X(multi_cleanup)                 \
  X(multi_info_read)               \
  X(multi_init)                    \
  X(multi_perform)                 \
  X(multi_poll)                    \
  X(multi_remove_handle)           \
  X(multi_wakeup)                  \
  X(slist_append)                  \
  X(slist_free_all)

// One pointer per listed function, typed from curl.h. The decltype operand is not evaluated, so
// taking the address there needs no libcurl at link time.
struct CurlApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is pasted into names, not an expression
#define UNITPACK_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  UNITPACK_CURL_FUNCTIONS(UNITPACK_CURL_MEMBER)
#undef UNITPACK_CURL_MEMBER
  std::string problem;  // why libcurl could not be opened; empty when it was
};

// The static is initialised once even when several threads arrive together, so global_init also
// runs once. A failure is kept as well: later calls return the same problem and do not try again.
const CurlApi& loadCurl() {
  static const CurlApi api = [] {
    CurlApi a;
    // RTLD_NOW resolves the library's own symbols here, so a broken dependency shows up as a
    // problem text and not in the middle of a transfer.
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      a.problem = std::string("HTTP is not available: ") + (why ? why : "libcurl.so.4 cannot be opened");
      return a;
    }
// Turns easy_init, for example, into a lookup of "curl_easy_init". Only the first missing name is
// recorded, and global_init is then skipped.
#define UNITPACK_CURL_LOAD(name)                                            \
  a.name = reinterpret_cast<decltype(a.name)>(::dlsym(lib, "curl_" #name)); \
  if (!a.name && a.problem.empty()) a.problem = "HTTP is not available: libcurl lacks curl_" #name;
    UNITPACK_CURL_FUNCTIONS(UNITPACK_CURL_LOAD)
#undef UNITPACK_CURL_LOAD
    if (a.problem.empty()) a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

// The loaded functions; only called once loadCurl() reported no problem.
const CurlApi& curl() { return loadCurl(); }

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// The lengths must be compared first: std::equal reads as many characters from b as a holds.
bool iequals(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// The predicate names the bytes that stay as they are. '%' is among them, so "a%20b" keeps its
// escape, while the blank in "a b" does not pass.
std::string encodeUrl(const std::string& url) {
  return percentEncode(url, [](unsigned char c) { return c > 0x20 && c < 0x7F && !std::strchr("\"<>\\^`{|}", c); });
}

// Everything one request needs until it ends. libcurl holds raw pointers to this object, its error
// buffer and postFields, so it lives on the heap and must not move while the handle is in use.
struct HttpClient::Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  std::string postFields;
  HttpOutcome outcome;
  bool tooLarge = false;
  bool connected = false;
  curl_off_t downloaded = 0, uploaded = 0;
  Clock::time_point lastActivity = Clock::now();
  std::chrono::milliseconds readTimeout{kDefaultReadTimeoutMs};
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the header list and the mime parts. It
  // must already be out of the multi handle by then.
  ~Transfer() {
    if (easy) curl().easy_cleanup(easy);
    if (headerList) curl().slist_free_all(headerList);
    if (mime) curl().mime_free(mime);
  }

  static size_t onBody(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->lastActivity = Clock::now();
    size_t len = size * n;
    auto& slot = t->outcome.response.body;
    if (!slot) slot.emplace();
    std::string& body = *slot;
    // Checked before appending, so a body of exactly kMaxResponseBytes still passes. Returning
    // less than len makes libcurl fail with a general write error; tooLarge lets run() give the
    // real reason.
    if (body.size() + len > kMaxResponseBytes) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    body.append(data, len);
    return len;
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->lastActivity = Clock::now();
    size_t len = size * n;
    std::string line(data, len);
    // Each status line starts the list afresh, so only the last response's headers remain.
    if (line.rfind("HTTP/", 0) == 0) {
      t->outcome.response.headers.clear();  // a new response (after 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      t->outcome.response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return len;
  }

  // Bytes moving either way count as activity (a long upload is not a silence).
  static int onProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(self);
    // libcurl also calls this while nothing moves, so only a changed counter may renew
    // lastActivity; otherwise the read time-out would never strike.
    if (dlnow != t->downloaded || ulnow != t->uploaded) {
      t->downloaded = dlnow;
      t->uploaded = ulnow;
      t->lastActivity = Clock::now();
    }
    return 0;
  }

  // Runs once the connection stands and before the request is sent. Restarting the clock here
  // keeps connecting time out of the read time-out.
  static int onConnected(void* self, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(self);
    t->connected = true;
    t->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
  }
};

// multi_ is set before the thread starts, so the worker can read it without a lock.
HttpClient::HttpClient(Completion onDone) : onDone_(std::move(onDone)) {
  if (loadCurl().problem.empty()) multi_ = curl().multi_init();
  worker_ = std::thread([this] { run(); });
}

// The order matters: stop_ is set before the wake-up so that the worker sees it on waking, and the
// multi handle is freed only after the join, since the worker uses it to the end.
HttpClient::~HttpClient() {
  stop_ = true;
  if (multi_) curl().multi_wakeup(static_cast<CURLM*>(multi_));
  if (worker_.joinable()) worker_.join();
  if (multi_) curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

// The worker may finish a request before this returns, so the completion can arrive before the
// caller has stored the id.
std::uint64_t HttpClient::start(HttpRequestRecord request) {
  std::uint64_t id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    incoming_.emplace_back(id, std::move(request));
  }
  if (multi_) curl().multi_wakeup(static_cast<CURLM*>(multi_));
  return id;
}

namespace {

// Sets up one easy handle from the request; false (with `error`) when it cannot be sent.
bool setUp(CURL* easy, const HttpRequestRecord& r, curl_slist*& headerList, curl_mime*& mime, std::string& postFields,
           std::string& error) {
  std::string method = r.method ? *r.method : "";
  for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Decided while an unset method is still empty: fields alone with no method go into the URL of a
  // GET, whereas "put" with fields sends them as a form body. JSON or files always mean a body,
  // and turn an unset method or GET into POST.
  bool hasBody = r.jsonParams || !r.fileParams.empty() || (!r.params.empty() && method != "GET" && method != "");
  if (method.empty()) method = (r.jsonParams || !r.fileParams.empty()) ? "POST" : "GET";
  if (method == "GET" && (r.jsonParams || !r.fileParams.empty())) method = "POST";

  std::string query;
  for (const auto& [k, v] : r.params) {
    query += (query.empty() ? "" : "&") + encodeSegment(k) + "=" + encodeSegment(v);
  }
  std::string url = encodeUrl(r.url);
  if (!query.empty() && !hasBody) url += (url.find('?') == std::string::npos ? "?" : "&") + query;

  // libcurl copies string options such as this one, so the local url may go out of scope.
  // CURLOPT_POSTFIELDS below is the exception.
  curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Only web addresses: a notice or package cannot reach files or other schemes.
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A redirect is not followed; the caller receives the 3xx code and its headers as the response.
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Transfers run on a worker thread, where libcurl must not use signals for its time-outs.
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(r.connectTimeoutMs.value_or(kDefaultConnectTimeoutMs)));

  bool hasContentType = false;
  for (const auto& [name, value] : r.headers) {
    if (iequals(name, "Content-Type")) hasContentType = true;
    headerList = curl().slist_append(headerList, (name + ": " + value).c_str());
  }
  // A Content-Type header set by the package wins, then mediaType, then the fallback. Multipart
  // bodies do not come through here, as libcurl writes their type with the boundary.
  auto contentType = [&](const std::string& fallback) {
    if (hasContentType) return;
    headerList = curl().slist_append(headerList, ("Content-Type: " + r.mediaType.value_or(fallback)).c_str());
  };

  if (!r.fileParams.empty()) {
    mime = curl().mime_init(easy);
    for (const auto& [k, v] : r.params) {
      curl_mimepart* part = curl().mime_addpart(mime);
      curl().mime_name(part, k.c_str());
      curl().mime_data(part, v.c_str(), CURL_ZERO_TERMINATED);
    }
    for (const auto& [name, path] : r.fileParams) {
      curl_mimepart* part = curl().mime_addpart(mime);
      curl().mime_name(part, name.c_str());
      // On failure the mime structure already sits in the caller's Transfer through the reference,
      // so it is freed there.
      if (curl().mime_filedata(part, path.c_str()) != CURLE_OK) {
        error = "cannot read the file " + path;
        return false;
      }
      if (r.mediaType) curl().mime_type(part, r.mediaType->c_str());
    }
    curl().easy_setopt(easy, CURLOPT_MIMEPOST, mime);
  } else if (r.jsonParams) {
    postFields = *r.jsonParams;
    contentType("application/json; charset=utf-8");
  } else if (hasBody) {
    postFields = query;
    contentType("application/x-www-form-urlencoded");
  }
  // A POST, PUT or PATCH without data still gets an explicit empty body. The size is given so that
  // libcurl does not measure the text up to a NUL, and since the bytes are not copied, postFields
  // must stay unchanged until the transfer ends.
  if (!mime && (hasBody || method == "POST" || method == "PUT" || method == "PATCH")) {
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postFields.size()));
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, postFields.c_str());
  }
  if (method == "HEAD") {
    curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" && method != "POST") {
    // Replaces only the verb; a body set above is still sent. POST needs no entry because setting
    // a body already selects it.
    curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET" && hasBody) {
    curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
  }
  if (headerList) curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  return true;
}

}  // namespace

void HttpClient::run() {
  if (!multi_) {
    failAll();
    return;
  }
  auto* multi = static_cast<CURLM*>(multi_);
  std::map<CURL*, std::unique_ptr<Transfer>> active;
  // Takes the handle out of the multi handle before ~Transfer cleans it up, and frees everything
  // before calling onDone_. A failed request loses its code and any partial body, but keeps the
  // headers received so far.
  auto finish = [&](std::unique_ptr<Transfer> t) {
    if (t->easy) curl().multi_remove_handle(multi, t->easy);
    std::uint64_t id = t->id;
    HttpOutcome outcome = std::move(t->outcome);
    t.reset();
    if (outcome.error) {
      outcome.response.code.reset();
      outcome.response.body.reset();
    }
    onDone_(id, std::move(outcome));
  };

  while (!stop_) {
    std::vector<std::pair<std::uint64_t, HttpRequestRecord>> fresh;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fresh.swap(incoming_);
    }
    for (auto& [id, request] : fresh) {
      auto t = std::make_unique<Transfer>();
      t->id = id;
      t->readTimeout = std::chrono::milliseconds(request.readTimeoutMs.value_or(kDefaultReadTimeoutMs));
      t->easy = curl().easy_init();
      std::string error;
      if (!t->easy) {
        t->outcome.error = "the request could not be made";
      } else if (setUp(t->easy, request, t->headerList, t->mime, t->postFields, error)) {
        curl().easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
        curl().easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl().easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl().easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
        curl().easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl().easy_setopt(t->easy, CURLOPT_HEADERDATA, t.get());
        curl().easy_setopt(t->easy, CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
        curl().easy_setopt(t->easy, CURLOPT_PREREQDATA, t.get());
        curl().easy_setopt(t->easy, CURLOPT_NOPROGRESS, 0L);
        curl().easy_setopt(t->easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl().easy_setopt(t->easy, CURLOPT_XFERINFODATA, t.get());
        if (curl().multi_add_handle(multi, t->easy) == CURLM_OK) {
          // The key is copied first because t is moved from in the same call.
          CURL* key = t->easy;
          active.emplace(key, std::move(t));
          continue;
        }
        t->outcome.error = "the request could not be queued";
      } else {
        t->outcome.error = error;
      }
      // Clearing the field makes finish() skip the removal and keeps ~Transfer from cleaning the
      // handle up twice.
      CURL* easy = t->easy;
      t->easy = nullptr;  // never added to the multi handle
      if (easy) curl().easy_cleanup(easy);
      finish(std::move(t));
    }

    int running = 0;
    curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      auto t = std::move(it->second);
      active.erase(it);
      // Copied out now, because msg is no longer valid once finish() removes the handle.
      CURLcode result = msg->data.result;
      if (result == CURLE_OK) {
        long code = 0;
        curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0) {
          t->outcome.response.code = static_cast<int>(code);
          // A response without content gets an empty text, so a body is present whenever a code
          // is.
          if (!t->outcome.response.body) t->outcome.response.body.emplace();
        } else {
          t->outcome.error = "no response";
        }
      } else if (t->tooLarge) {
        t->outcome.error = "the response is larger than " + std::to_string(kMaxResponseBytes >> 20) + " MiB";
      } else {
        // The error buffer is usually more precise than the general text for the code, but libcurl
        // may leave it empty.
        t->outcome.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl().easy_strerror(result);
      }
      finish(std::move(t));
    }

    // The read time-out: the longest silence once the connection stands.
    auto now = Clock::now();
    for (auto it = active.begin(); it != active.end();) {
      Transfer& t = *it->second;
      // Transfers not yet connected are skipped here, as the connect time-out set in setUp()
      // covers them.
      if (t.connected && now - t.lastActivity > t.readTimeout) {
        auto owned = std::move(it->second);
        it = active.erase(it);
        owned->outcome.error = "read timed out after " + std::to_string(owned->readTimeout.count()) + " ms";
        finish(std::move(owned));
      } else {
        ++it;
      }
    }
    if (stop_) break;
    // start() and the destructor cut this wait short. With transfers active it lasts at most 20
    // ms, so that silences are checked often enough.
    curl().multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 20, nullptr);
  }
  // Handles leave the multi handle before clear() destroys them; finish() is not used, so no
  // completion is called.
  for (auto& [easy, t] : active) curl().multi_remove_handle(multi, easy);
  active.clear();
}

// Without libcurl every request ends at once with the reason.
void HttpClient::failAll() {
  while (!stop_) {
    std::vector<std::pair<std::uint64_t, HttpRequestRecord>> fresh;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fresh.swap(incoming_);
    }
    for (auto& request : fresh) {
      HttpOutcome outcome;
      outcome.error = loadCurl().problem;
      onDone_(request.first, std::move(outcome));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace unitpack::host
