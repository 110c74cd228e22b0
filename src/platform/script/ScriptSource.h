// Where a program handed to the evaluator comes from, for its error reports.
#pragma once

#include <string>

namespace platform {

struct ScriptSource {
    std::string document;  // e.g. "assets/Main.xml"; empty when the program has no document
    int motion = -1;       // index of the motion in the document; -1 when not known
};

}  // namespace platform
