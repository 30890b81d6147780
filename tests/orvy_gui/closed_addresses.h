// Points every outside address the window uses at a loopback port where
// nothing listens, so that a test or benchmark of the window never reaches
// the club's repository, the maker's pages or the voice repository; a test
// points one at a server of its own afterwards.
#pragma once

#include <QtGlobal>

namespace gui_test {

inline void close_outside_addresses() {
    for (const char* name :
         {"TORVEK_ARCHIVE_HOST", "TORVEK_VERSION_URL", "TORVEK_DOWNLOAD_URL", "TORVEK_VOICE_REPO"})
        qputenv(name, "http://127.0.0.1:9/nothing/");
}

}  // namespace gui_test
