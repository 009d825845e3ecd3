// Whether files carry owner/group/other mode bits here. On Windows a file is protected by
// the access list of its folder (the user's own LOCALAPPDATA), not by bits of its own.
#pragma once

namespace mavelo::testing {

#ifdef _WIN32
inline constexpr bool kFilesHaveModeBits = false;
#else
inline constexpr bool kFilesHaveModeBits = true;
#endif

}  // namespace mavelo::testing
