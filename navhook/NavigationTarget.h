// Deciding whether a navigation goes to a Velmor document, from its address alone.
#pragma once

#include <optional>
#include <string_view>

namespace navhook {

enum class NavigationTargetKind {
    None,     // not a Velmor document: the browser navigates as usual
    Deploy,   // the extension is "deploy"
    Document, // the extension is registered to a "Velmor.Document" class
};

struct NavigationTarget {
    NavigationTargetKind kind = NavigationTargetKind::None;
    // The address without its query: a part of the text it was classified from. Classifying
    // copies nothing, so that a shortage of memory cannot keep a Velmor target from being
    // cancelled.
    std::wstring_view address;
};

// The address up to its last "?", or the whole address when it has none. A fragment ("#") is not
// cut: it is part of the extension.
std::wstring_view WithoutQuery(std::wstring_view address);

// The text after the last "." of an address without its query; none when there is no ".".
std::optional<std::wstring_view> ExtensionOf(std::wstring_view addressWithoutQuery);

bool IsDeployExtension(std::wstring_view extension);

// True when HKEY_CLASSES_ROOT\.<extension> has a default value that begins with
// "Velmor.Document" and fits, with its terminating NUL, in 25 bytes of 8-bit text. A key that
// cannot be read, for whatever reason, answers false.
bool IsRegisteredDocumentExtension(std::wstring_view extension) noexcept;

NavigationTarget ClassifyNavigation(std::wstring_view address) noexcept;

} // namespace navhook
