/*
 * Puts a text into a form that fits on one line of a step file, and reads it back. write() asks
 * needsQuotes() whether the text can stand as it is and otherwise escapes it between double
 * quotes; read() undoes that, so an escape added to one needs its counterpart in the other.
 * shown() stands apart: it shortens a text for messages and cannot be reversed.
 */
#include "host/session/StepText.h"

#include <cstdio>

namespace host {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// A leading quote forces quoting because read() could otherwise take the text for a quoted one. A
// backslash or a quote further in does not, since read() leaves unquoted text untouched.
bool needsQuotes(std::string_view text) {
    if (text.empty() || text.front() == '"' || isBlank(text.front()) || isBlank(text.back())) return true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string StepText::write(std::string_view text) {
    if (!needsQuotes(text)) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            default: {
                // Unsigned, because a UTF-8 byte such as 0xE4 is negative where char is signed and
                // would pass for a control character.
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[5];
                    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                    out += escaped;
                } else {
                    out += c;
                }
            }
        }
    }
    return out + "\"";
}

std::string StepText::shown(std::string_view text) {
    if (text.size() <= SHOWN_BYTES) return std::string(text);
    // A text of 100 bytes keeps its first 60 and gains "… (100 bytes)"; when byte 60 lies inside a
    // character, the cut moves back to that character's start.
    size_t cut = SHOWN_BYTES - 20;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

std::optional<std::string> StepText::read(std::string_view argument, std::string& problem) {
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') return std::string(argument);
    const std::string_view inner = argument.substr(1, argument.size() - 2);
    std::string text;
    for (size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i == inner.size()) {
            problem = "a quoted text ends in a lone '\\'";
            return std::nullopt;
        }
        switch (inner[i]) {
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'v': text += '\v'; break;
            case 'f': text += '\f'; break;
            case 'x': {
                // A digit past the end counts as -1, like a bad one. For \x41 the digits 4 and 1
                // give 4 * 16 + 1 = 65, the letter A.
                const int high = i + 1 < inner.size() ? hexDigit(inner[i + 1]) : -1;
                const int low = i + 2 < inner.size() ? hexDigit(inner[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    problem = "'\\x' in a quoted text takes two hexadecimal digits";
                    return std::nullopt;
                }
                text += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                problem = std::string("a quoted text has the unknown escape '\\") + inner[i] + "'";
                return std::nullopt;
        }
    }
    return text;
}

}  // namespace host
