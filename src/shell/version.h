#pragma once

namespace kr471 {

// The version the splash window and the about box show.
inline const char* AppVersion() {
    return "1.01";
}

} // namespace kr471
