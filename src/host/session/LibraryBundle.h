// The shared libraries a packaged game carries: every library its programs load, found the way
// the dynamic loader finds them (ldd), and the libraries that a few of those open by name while
// the program runs (the window library opens the display server's and the sound server's
// libraries that way), as far as the machine has them. The rules of what stays the player's own
// are kept here, in one table: the C library and the dynamic loader, which must match the
// player's kernel and each other, and the GPU driver libraries, which must match the player's
// graphics hardware and its drivers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class LibraryBundle {
public:
    struct Library {
        std::string soname;  // the name programs ask for ("libX11.so.6")
        std::string path;    // where this machine has it, as the loader finds it
    };

    // Why a library is left to the player's system; "" when it is carried in the package.
    static std::string_view playersOwn(std::string_view soname);
    // Whether the library opens other libraries by name while the program runs.
    static bool opensOthersByName(std::string_view soname);
    // The versioned library names ("libX11.so.6") written in `bytes` as texts of their own, each
    // once, in the order they appear.
    static std::vector<std::string> namesWithin(std::string_view bytes);

    // The libraries of `programs` (paths of executables and libraries). Throws HostError when
    // one of them cannot be looked at or needs a library that the machine does not have.
    static LibraryBundle of(const std::vector<std::string>& programs);

    // To be carried, sorted by name.
    const std::vector<Library>& carried() const { return _carried; }
    // Needed, and left to the player's system, sorted by name.
    const std::vector<Library>& playersLibraries() const { return _players; }

private:
    std::vector<Library> _carried;
    std::vector<Library> _players;
};

}  // namespace host
