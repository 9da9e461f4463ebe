#pragma once
// The names every conversation uses, Mesurane's and this program's own
// service alike: the topic, and the item Mesurane advises. Plain text, for
// the Qt side of the link and for the Windows API one.

namespace eph {

inline constexpr char kServerTopic[] = "ServeurDDE";
inline constexpr char kServerItem[] = "ServeurItem";

}  // namespace eph
