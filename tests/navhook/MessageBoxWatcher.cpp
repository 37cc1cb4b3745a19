/*
 * Searches the top-level windows about every ten milliseconds, on a thread of its own, for dialogs
 * with the given caption, and reads and closes each. Watch collects the matches through FindBox;
 * Inspect gathers text, owner and icon through ReadChild, stores them and then presses OK. Storing
 * comes first, so a caller that was blocked by the box finds it in Take. A mutex guards the lists
 * shared with the test's thread.
 */
#include "MessageBoxWatcher.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace navhook::test {

namespace {

constexpr int kMessageTextControl = 0xFFFF; // the static control that holds a message box's text

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    // One unit more than the length makes room for the NUL; resize then trims to what was really
    // copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = { };
    GetClassNameW(window, name, 64);
    return name;
}

struct BoxContent {
    std::wstring text;
    std::wstring anyStaticText;
    bool errorIcon = false;
};

BOOL CALLBACK ReadChild(HWND child, LPARAM parameter)
{
    auto& content = *reinterpret_cast<BoxContent*>(parameter);
    if (_wcsicmp(ClassName(child).c_str(), L"Static") != 0)
        return TRUE;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        // The system's stock icons are shared, so loading the same one again gives the same handle
        // and comparing handles is enough.
        if (icon && icon == LoadIconW(nullptr, IDI_HAND))
            content.errorIcon = true;
        return TRUE;
    }
    // Other static text is kept as a fallback for boxes whose text control has a different
    // identifier.
    if (GetDlgCtrlID(child) == kMessageTextControl)
        content.text = WindowText(child);
    else if (content.anyStaticText.empty())
        content.anyStaticText = WindowText(child);
    return TRUE;
}

struct Search {
    const std::wstring* caption;
    std::vector<HWND> found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<Search*>(parameter);
    if (ClassName(window) == L"#32770" && WindowText(window) == *search.caption)
        search.found.push_back(window);
    return TRUE;
}

} // namespace

// The thread can start in the initializer list because m_thread is declared last, when all it uses
// is built.
MessageBoxWatcher::MessageBoxWatcher(std::wstring caption)
    : m_caption(std::move(caption))
    , m_thread([this] { Watch(); })
{
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    m_stop = true;
    m_thread.join();
}

std::vector<SeenMessageBox> MessageBoxWatcher::Seen()
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

std::vector<SeenMessageBox> MessageBoxWatcher::Take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_seen, { });
}

void MessageBoxWatcher::Watch()
{
    while (!m_stop) {
        Search search { &m_caption, { } };
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.found)
            Inspect(box);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MessageBoxWatcher::Inspect(HWND box)
{
    {
        std::lock_guard lock(m_mutex);
        // A closed box may still exist on the next pass; without this it would be reported twice.
        if (std::find(m_closed.begin(), m_closed.end(), box) != m_closed.end())
            return;
    }
    // The box fills its controls before it shows itself.
    if (!IsWindowVisible(box))
        return;
    BoxContent content;
    EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&content));
    SeenMessageBox seen { content.text.empty() ? content.anyStaticText : content.text, GetWindow(box, GW_OWNER), content.errorIcon };
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::move(seen));
        m_closed.push_back(box);
    }
    // Posted, not sent, so the watcher never waits for the box.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

} // namespace navhook::test
