// The text of a `type` step as the step file holds it. A plain text is the rest of the line; a
// text that a line cannot hold as it is (a line break, another control character, white space at
// its ends, a leading double quote) is written in double quotes with backslash escapes:
//
//     type 你好 world
//     type "first line\nsecond line"
//     type "  spaced  \v\"quoted\"\\"
//
// The escapes are \\ \" \n \r \t \v \f and \xHH (any byte). Whatever write() gives, read()
// gives back the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class StepText {
public:
    StepText() = delete;

    // `text` as a step line's argument.
    static std::string write(std::string_view text);

    // `text` as a message shows it: whole up to SHOWN_BYTES, else its start (cut between
    // characters) and how long it is, so that a huge caption does not make a huge message.
    static constexpr size_t SHOWN_BYTES = 80;
    static std::string shown(std::string_view text);

    // The text that `argument` (the rest of the line, trimmed) stands for; none, with `problem`
    // set, when a quoted text has a bad escape.
    static std::optional<std::string> read(std::string_view argument, std::string& problem);
};

}  // namespace host
