// Deciding whether a navigation goes to a Velmor document, from its address alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace navhook {

enum class NavigationTargetKind {
    None,     // not a Velmor document: the browser navigates as usual
    Deploy,   // the extension is "deploy"
    Document, // the extension is registered to a "Velmor.Document" class
};

struct NavigationTarget {
    NavigationTargetKind kind = NavigationTargetKind::None;
    std::wstring address; // the address without its query
};

// The address up to its last "?", or the whole address when it has none. A fragment ("#") is not
// cut: it is part of the extension.
std::wstring_view WithoutQuery(std::wstring_view address);

// The text after the last "." of an address without its query; none when there is no ".".
std::optional<std::wstring_view> ExtensionOf(std::wstring_view addressWithoutQuery);

bool IsDeployExtension(std::wstring_view extension);

// True when HKEY_CLASSES_ROOT\.<extension> has a default value that begins with
// "Velmor.Document" and fits, with its terminating NUL, in 25 bytes of 8-bit text.
bool IsRegisteredDocumentExtension(std::wstring_view extension);

NavigationTarget ClassifyNavigation(std::wstring_view address);

} // namespace navhook
