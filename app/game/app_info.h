#pragma once

#include <string_view>

// Who the game is to the desktop: its names, version and licence. The build passes the
// application id and the version (one place for each, the build files).
namespace sorori {

// The executable's name.
inline constexpr std::string_view kProgramName = "sorori-maze";
// Reverse-DNS application id: the desktop file, the metainfo and the icons carry it as
// their name, and on Wayland the window reports it as its app_id.
inline constexpr std::string_view kAppId = SORORI_APP_ID;
inline constexpr std::string_view kVersion = SORORI_VERSION;
inline constexpr std::string_view kCopyright = "Copyright (c) 2026 The Sorori Maze developers";
inline constexpr std::string_view kLicence = "MIT";

}  // namespace sorori
