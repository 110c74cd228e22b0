// Where the problems of a story that is playing go: a picture or sound a motion names that is not
// loaded, a jump to a key no motion has. Unlike the diagnostic lines of a debug runtime, these
// reach the story's author in every build. A host routes them to its own output; without one
// they go to standard error.
#pragma once

#include <functional>
#include <string>

namespace engine {

class StoryDiagnostics {
public:
    using Reporter = std::function<void(const std::string& line)>;

    StoryDiagnostics() = delete;

    // An empty reporter brings standard error back.
    static void setReporter(Reporter reporter);
    // Hands one line to the reporter.
    static void report(const std::string& line);
};

}  // namespace engine
