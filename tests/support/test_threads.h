// Plain Win32 threads for tests: each start and end reaches the library's
// thread notifications.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

namespace test_threads {

inline DWORD WINAPI Entry(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

// A running thread; Join waits for it. The body must outlive the thread.
class Thread {
public:
    explicit Thread(std::function<void()> body)
        : body_(new std::function<void()>(std::move(body))),
          handle_(CreateThread(nullptr, 0, Entry, body_.get(), 0, nullptr)) {}
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool started() const { return handle_ != nullptr; }
    void Join() {
        if (!handle_) return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    std::unique_ptr<std::function<void()>> body_;
    HANDLE handle_;
};

// Runs body on a new thread and waits for it to end.
inline void RunOnThread(const std::function<void()>& body) { Thread(body).Join(); }

// Runs body(i) on count threads started together, and waits for all.
inline void RunThreads(int count, const std::function<void(int)>& body) {
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(new Thread([&body, i] { body(i); }));
    for (auto& t : threads) t->Join();
}

}  // namespace test_threads
