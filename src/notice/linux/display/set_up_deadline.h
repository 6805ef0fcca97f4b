#ifndef KESTRABIN_NOTICE_LINUX_DISPLAY_SET_UP_DEADLINE_H_
#define KESTRABIN_NOTICE_LINUX_DISPLAY_SET_UP_DEADLINE_H_

#include <ctime>

// How long a display may take to answer before it counts as none: an X
// server to set up a connection, a Wayland compositor to return a round trip.
inline constexpr std::time_t kSetUpSeconds = 3;

#endif  // KESTRABIN_NOTICE_LINUX_DISPLAY_SET_UP_DEADLINE_H_
