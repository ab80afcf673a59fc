// Windows' board transport: WinHTTP in its asynchronous mode. WinHTTP calls back
// on threads of its own; the callback only puts what happened (a step done, the
// count of bytes read, an error, a handle closed) into a fixed queue under a
// lock, and touches nothing else. The main thread drains the queue in net_poll,
// once a frame, and takes each request its next step from there, so every
// decision, every deadline and every buffer stays on the main thread. Each step
// costs a frame at most; a request is a few steps.
//
// The deadline is ours: under wine a server that accepts and never answers gave
// no callback for 30 s whatever WinHttpSetTimeouts said, so net_poll closes a
// late request's handle itself. WinHTTP may still write into a closed request's
// buffer until it says the handle is closing, so a slot is reused only after that.
//
// winhttp.dll is loaded only when a board is named: a game without one loads
// nothing more than before. What WinHTTP allocates is its own; every buffer of
// ours is fixed. No connection is kept between requests (see net_request).
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstring>

#include "platform/net.h"

namespace {

struct WinHttp {
    decltype(&WinHttpOpen) open;
    decltype(&WinHttpConnect) connect;
    decltype(&WinHttpCrackUrl) crack_url;
    decltype(&WinHttpSetStatusCallback) set_status_callback;
    decltype(&WinHttpOpenRequest) open_request;
    decltype(&WinHttpSetOption) set_option;
    decltype(&WinHttpSetTimeouts) set_timeouts;
    decltype(&WinHttpSendRequest) send_request;
    decltype(&WinHttpReceiveResponse) receive_response;
    decltype(&WinHttpQueryHeaders) query_headers;
    decltype(&WinHttpReadData) read_data;
    decltype(&WinHttpCloseHandle) close_handle;
};
WinHttp http;

template <typename F>
bool find(HMODULE lib, const char *name, F &f)
{
    f = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(lib, name)));
    return f != nullptr;
}

bool open_winhttp()
{
    const HMODULE lib = LoadLibraryW(L"winhttp.dll");
    if (lib == nullptr) return false;
    return find(lib, "WinHttpOpen", http.open) && find(lib, "WinHttpConnect", http.connect) &&
           find(lib, "WinHttpCrackUrl", http.crack_url) &&
           find(lib, "WinHttpSetStatusCallback", http.set_status_callback) &&
           find(lib, "WinHttpOpenRequest", http.open_request) && find(lib, "WinHttpSetOption", http.set_option) &&
           find(lib, "WinHttpSetTimeouts", http.set_timeouts) && find(lib, "WinHttpSendRequest", http.send_request) &&
           find(lib, "WinHttpReceiveResponse", http.receive_response) &&
           find(lib, "WinHttpQueryHeaders", http.query_headers) && find(lib, "WinHttpReadData", http.read_data) &&
           find(lib, "WinHttpCloseHandle", http.close_handle);
}

// ---------------------------------------------------------------- the queue

// What a callback hands over. context names the slot and the request in it
// (context_of), so a late word about a request the slot has since left is known.
struct Event {
    DWORD_PTR context;
    DWORD what;
    DWORD value;  // the bytes a read brought, or an error's code
};
// A request has one operation under way at a time, so a slot has at most its
// completion (or an error), an error for the cancel and the handle's closing
// waiting: the queue holds far more than net_slots of those, and is never full.
constexpr int queue_size = 64;
Event queue[queue_size];
int queued = 0;
CRITICAL_SECTION queue_lock;
HANDLE wake = nullptr;  // set by every callback, for net_wait

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD what, LPVOID info, DWORD length)
{
    if (context == 0) return;  // the session's and the connection's own
    DWORD value = 0;
    switch (what) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: value = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: value = static_cast<WINHTTP_ASYNC_RESULT *>(info)->dwError; break;
    default: return;
    }
    EnterCriticalSection(&queue_lock);
    if (queued < queue_size) queue[queued++] = Event{context, what, value};
    LeaveCriticalSection(&queue_lock);
    SetEvent(wake);
}

// ---------------------------------------------------------------- the slots

struct Slot {
    HINTERNET request = nullptr;
    unsigned generation = 0;
    NetState state = NetState::free;
    bool closing = false;  // its handle closed, WinHTTP not yet done with it
    long long deadline = 0;
    DWORD status = 0;
    // One byte more than an answer may have, so a longer one shows.
    char answer[net_answer_max + 1];
    long answer_size = 0;
    const char *failure = "";
    wchar_t path[512];
    wchar_t headers[640];
};

HINTERNET session = nullptr, connection = nullptr;
bool secure = false;
Slot slots[net_slots];

DWORD_PTR context_of(int id, unsigned generation) { return (static_cast<DWORD_PTR>(generation) << 8 | id) + 1; }

void close_request(Slot &s)
{
    if (s.request == nullptr) return;
    s.closing = true;
    const HINTERNET h = s.request;
    s.request = nullptr;
    http.close_handle(h);
}

void finish(Slot &s, NetState state, const char *failure)
{
    close_request(s);
    s.state = state;
    s.failure = failure;
}

const char *why(DWORD error)
{
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: return "deadline";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "no such host";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "no connection";
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "connection lost";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "TLS failed";
    default: return "transfer failed";
    }
}

void read_more(Slot &s)
{
    if (!http.read_data(s.request, s.answer + s.answer_size, static_cast<DWORD>(net_answer_max + 1 - s.answer_size),
                        nullptr))
        finish(s, NetState::failed, why(GetLastError()));
}

// One step of a request, on the main thread.
void step(Slot &s, const Event &e)
{
    switch (e.what) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (!http.receive_response(s.request, nullptr)) finish(s, NetState::failed, why(GetLastError()));
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
        DWORD size = sizeof s.status;
        if (!http.query_headers(s.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &s.status, &size, WINHTTP_NO_HEADER_INDEX)) {
            finish(s, NetState::failed, "connection lost");
            break;
        }
        read_more(s);
        break;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        s.answer_size += static_cast<long>(e.value);
        if (s.answer_size > net_answer_max) finish(s, NetState::failed, "too long an answer");
        else if (e.value == 0) finish(s, NetState::answered, "");
        else read_more(s);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: finish(s, NetState::failed, why(e.value)); break;
    }
}

bool to_wide(const char *text, wchar_t *out, int capacity)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, capacity) > 0;
}

}  // namespace

long long net_now_ms() { return static_cast<long long>(GetTickCount64()); }

bool net_start(const char *base_url)
{
    if (connection != nullptr) return true;
    static wchar_t url[384], host[256];
    if (!to_wide(base_url, url, 384)) return false;
    URL_COMPONENTS parts;
    std::memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    if (!open_winhttp() || !http.crack_url(url, 0, 0, &parts)) return false;
    // The base is a host alone; a path after it would go before every request's.
    for (DWORD i = 0; i < parts.dwUrlPathLength; i++)
        if (parts.lpszUrlPath[i] != L'/') return false;
    secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && parts.nScheme != INTERNET_SCHEME_HTTP) return false;
    InitializeCriticalSection(&queue_lock);
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr) return false;
    session = http.open(L"vextorm", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                        WINHTTP_FLAG_ASYNC);
    if (session == nullptr) return false;
    if (http.set_status_callback(session, on_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    connection = http.connect(session, host, parts.nPort, 0);
    return connection != nullptr;
}

bool net_started() { return connection != nullptr; }

int net_request(const char *method, const char *path, const char *token, const char *header,
                const unsigned char *body, long size, const char *content_type, int deadline_ms)
{
    if (connection == nullptr) return -1;
    int id = 0;
    while (id < net_slots && (slots[id].state != NetState::free || slots[id].closing)) id++;
    if (id == net_slots) return -1;
    Slot &s = slots[id];
    wchar_t verb[8];
    if (!to_wide(method, verb, 8) || !to_wide(path, s.path, 512)) return -1;
    char lines[640];
    int at = 0;
    if (token != nullptr) at += std::snprintf(lines + at, sizeof lines - at, "Authorization: Bearer %s\r\n", token);
    if (header != nullptr && at < static_cast<int>(sizeof lines))
        at += std::snprintf(lines + at, sizeof lines - at, "%s\r\n", header);
    if (content_type != nullptr && at < static_cast<int>(sizeof lines))
        at += std::snprintf(lines + at, sizeof lines - at, "Content-Type: %s\r\n", content_type);
    if (at >= static_cast<int>(sizeof lines) || !to_wide(lines, s.headers, 640)) return -1;

    s.generation++;
    s.answer_size = 0;
    s.status = 0;
    s.failure = "";
    s.deadline = net_now_ms() + deadline_ms;
    s.request = http.open_request(connection, verb, s.path, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                  secure ? WINHTTP_FLAG_SECURE : 0);
    if (s.request == nullptr) return -1;
    s.state = NetState::running;
    DWORD_PTR context = context_of(id, s.generation);
    // No connection kept: a request sent on one the board's idle limit was ending
    // just then fails, and WinHTTP (wine's, at least) does not send it again. A new
    // connection is made on WinHTTP's threads, so it costs no frame, HTTPS or not.
    DWORD off = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_KEEP_ALIVE;
    // The context set on the handle itself, so even its closing after a failed send is told.
    if (!http.set_option(s.request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
        !http.set_option(s.request, WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off)) {
        finish(s, NetState::free, "");
        return -1;
    }
    http.set_timeouts(s.request, deadline_ms, deadline_ms, deadline_ms, deadline_ms);
    const DWORD length = body != nullptr ? static_cast<DWORD>(size) : 0;
    if (!http.send_request(s.request, at > 0 ? s.headers : WINHTTP_NO_ADDITIONAL_HEADERS, at > 0 ? -1L : 0,
                           body != nullptr ? const_cast<unsigned char *>(body) : WINHTTP_NO_REQUEST_DATA, length,
                           length, context)) {
        // Answered at the next poll, as a connection that failed later would be.
        finish(s, NetState::failed, why(GetLastError()));
    }
    return id;
}

void net_poll()
{
    if (connection == nullptr) return;
    static Event got[queue_size];
    EnterCriticalSection(&queue_lock);
    const int count = queued;
    std::memcpy(got, queue, sizeof(Event) * static_cast<size_t>(count));
    queued = 0;
    LeaveCriticalSection(&queue_lock);
    for (int i = 0; i < count; i++) {
        const Event &e = got[i];
        const int id = static_cast<int>((e.context - 1) & 0xff);
        const unsigned generation = static_cast<unsigned>((e.context - 1) >> 8);
        if (id >= net_slots) continue;
        Slot &s = slots[id];
        if (generation != s.generation) continue;
        if (e.what == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
            s.closing = false;
            continue;
        }
        if (s.state == NetState::running && s.request != nullptr) step(s, e);
    }
    const long long now = net_now_ms();
    for (Slot &s : slots)
        if (s.state == NetState::running && now > s.deadline) finish(s, NetState::failed, "deadline");
}

void net_wait(int ms)
{
    if (connection == nullptr) return;
    WaitForSingleObject(wake, static_cast<DWORD>(ms));
    net_poll();
}

NetState net_state(int slot, int *status, const char **answer, long *size)
{
    if (slot < 0 || slot >= net_slots) return NetState::free;
    const Slot &s = slots[slot];
    if (s.state == NetState::answered) {
        *status = static_cast<int>(s.status);
        *answer = s.answer;
        *size = s.answer_size;
    }
    return s.state;
}

const char *net_failure(int slot) { return slot >= 0 && slot < net_slots ? slots[slot].failure : ""; }

void net_release(int slot)
{
    if (slot < 0 || slot >= net_slots) return;
    Slot &s = slots[slot];
    close_request(s);
    s.state = NetState::free;
}
