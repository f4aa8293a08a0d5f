// Recognising the CAD application's windows by their texts (portable part of the search).
#pragma once

#include <cstdint>
#include <string_view>

namespace tav {

// True when the half-width form of a top-level window's title matches "AutoCAD*ﾃｷｽﾄ*"
// exactly (letter case counts).
bool is_text_window_title(std::u16string_view title);

// Version class of the application behind a text window: 2000 when its title, as read,
// holds the half-width "ﾃｷｽﾄ"; otherwise 2007 for a Unicode window, else 2004.
int32_t host_version_class(std::u16string_view title, bool unicode_window);

// Window texts of the command-line and history windows inside the text window.
inline constexpr std::u16string_view kCommandWindowText = u"Headlands";
inline constexpr std::u16string_view kHistoryWindowText = u"MountTam";
// Class of the client window that marks the main window.
inline constexpr std::u16string_view kMdiClientClass = u"MDIClient";

}  // namespace tav
