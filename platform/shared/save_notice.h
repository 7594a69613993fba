#pragma once
// What a display says beside the screen when a save took the panels to
// another slot: "slot 7 saved 14:02", by the local time of day now. The
// window titles and the page's line say the same.
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSaveNoticeRoom = 24;

// The text and its NUL; its length is the result.
std::size_t SaveNotice(std::uint16_t slot, char (&notice)[kSaveNoticeRoom]);
