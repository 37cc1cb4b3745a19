// Finds the message boxes that NavHook shows, by their caption, reads them and closes them, so
// that no test waits for a person. Watches from its own thread while it exists.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace navhook::test {

struct SeenMessageBox {
    std::wstring text;
    HWND owner;
    bool errorIcon;
};

class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::wstring caption = L"Velmor running error");
    ~MessageBoxWatcher();

    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // The boxes seen so far, in order; each box is reported once.
    std::vector<SeenMessageBox> Seen();
    // Seen(), and forgets them.
    std::vector<SeenMessageBox> Take();

private:
    void Watch();
    void Inspect(HWND box);

    std::wstring m_caption;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<SeenMessageBox> m_seen;
    std::vector<HWND> m_closed;
    std::thread m_thread;
};

} // namespace navhook::test
