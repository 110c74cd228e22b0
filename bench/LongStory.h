// A story of 10,000 motions for the benchmarks that read or check one: each changes the
// background to a shipped picture, speaks a line and jumps on a choice.
#pragma once

#include <string>

namespace bench {

constexpr int LONG_STORY_MOTIONS = 10000;

inline std::string longStory() {
    std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data title=\"bench\">\n";
    for (int i = 0; i < LONG_STORY_MOTIONS; ++i) {
        markup += "  <motion key=\"k" + std::to_string(i) +
                  "\">changeBg(\"assets/Background/Classroom.jpg\"); talk(\"林夏\", \"第" + std::to_string(i) +
                  "句。\"); if (lastSelect == \"留下\") { runScript(\"k" +
                  std::to_string((i + 1) % LONG_STORY_MOTIONS + 1) + "\"); }</motion>\n";
    }
    return markup + "  <motion>gameOver();</motion>\n</data>\n";
}

}  // namespace bench
