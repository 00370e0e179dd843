#pragma once

// The program's version, shown in the window caption.
inline constexpr const char *kAppVersion = TARNWICK_VERSION;
