// Reads the JSON lines that the step "state" prints back into values, so tests can look at them.
// Numbers become doubles (or integers when they are whole and fit), objects maps in their order.
#pragma once

#include "platform/core/Value.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace e2e {

// A recursive descent reader over one line of text. The methods share the cursor _at: value()
// looks at the next character and hands over to the reader for that kind, and object() and array()
// call value() again for what they hold. Each reader leaves the cursor just past what it consumed,
// and a fault leaves the whole parse through the exception in fail().
class JsonReader {
public:
    // Throws std::runtime_error naming the offset of the first fault.
    static platform::Value parse(std::string_view text) {
        JsonReader reader(text);
        platform::Value value = reader.value();
        reader.skipSpace();
        // Only white space may follow the value: "1 2" reads 1, skips the space and fails at
        // offset 2.
        if (reader._at != text.size()) reader.fail("text after the value");
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : _text(text) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(_at));
    }
    void skipSpace() {
        while (_at < _text.size() &&
               (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\n' || _text[_at] == '\r'))
            ++_at;
    }
    // White space before c is consumed even when c is not there, which does no harm where the next
    // reader skips it as well.
    bool take(char c) {
        skipSpace();
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("expected '") + c + "'");
    }
    // Unlike take(), this skips no white space, and it moves the cursor only on a full match. Near
    // the end of the text substr() returns a shorter piece, which simply does not match.
    bool word(std::string_view w) {
        if (_text.substr(_at, w.size()) != w) return false;
        _at += w.size();
        return true;
    }

    platform::Value value() {
        skipSpace();
        if (_at >= _text.size()) fail("unexpected end");
        const char c = _text[_at];
        if (c == '{') return object();
        if (c == '[') return array();
        if (c == '"') return platform::Value(string());
        if (word("true")) return platform::Value(true);
        if (word("false")) return platform::Value(false);
        if (word("null")) return platform::Value::null();
        // Whatever starts no other kind lands here, so a stray character is reported by number().
        return number();
    }

    platform::Value object() {
        expect('{');
        const platform::MapPtr map = platform::Map::make();
        // The empty object is settled before the loop, because after a comma a key is required:
        // {"a":1,} fails in string() at the closing brace.
        if (take('}')) return platform::Value(map);
        do {
            // string() wants the cursor exactly on the opening quote and skips nothing itself.
            skipSpace();
            std::string key = string();
            expect(':');
            map->set(key, value());
        } while (take(','));
        expect('}');
        return platform::Value(map);
    }

    platform::Value array() {
        expect('[');
        const platform::ArrayPtr array = platform::Array::make();
        if (take(']')) return platform::Value(array);
        // As in object(), a comma demands another element: in [1,] the bracket reaches number()
        // and fails as an unexpected character.
        do {
            array->push(value());
        } while (take(','));
        expect(']');
        return platform::Value(array);
    }

    std::string string() {
        if (_at >= _text.size() || _text[_at] != '"') fail("expected a string");
        ++_at;
        std::string out;
        while (true) {
            if (_at >= _text.size()) fail("unterminated string");
            const char c = _text[_at++];
            if (c == '"') return out;
            if (c != '\\') {
                // Bytes outside escapes are copied unchanged, so UTF-8 text passes through as it
                // is.
                out += c;
                continue;
            }
            if (_at >= _text.size()) fail("unterminated escape");
            const char e = _text[_at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': appendUtf8(out, codeUnit()); break;
                default: fail("bad escape");
            }
        }
    }

    unsigned codeUnit() {
        if (_at + 4 > _text.size()) fail("short \\u escape");
        // strtoul needs a terminated string, which a view does not promise, hence the copy. The
        // end check below rejects "12G4", where conversion stops after two characters.
        const std::string hex(_text.substr(_at, 4));
        _at += 4;
        char* end = nullptr;
        const unsigned long unit = std::strtoul(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 4) fail("bad \\u escape");
        return static_cast<unsigned>(unit);
    }

    void appendUtf8(std::string& out, unsigned unit) {
        // A high surrogate followed by a low one is one code point.
        if (unit >= 0xD800 && unit < 0xDC00 && word("\\u")) {
            const unsigned low = codeUnit();
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            // The lead byte takes the top four bits and each following byte six: 0x4F60 (你)
            // becomes E4 BD A0.
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (unit >> 18));
            out += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }

    platform::Value number() {
        const size_t start = _at;
        // Gathers every character a number may contain without checking their order; strtod judges
        // that below. For "1-2" it stops at the minus, short of the end, and the text is refused
        // as a bad number.
        while (_at < _text.size() && std::string_view("+-0123456789.eE").find(_text[_at]) != std::string_view::npos)
            ++_at;
        if (_at == start) fail("unexpected character");
        const std::string digits(_text.substr(start, _at - start));
        char* end = nullptr;
        const double d = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) fail("bad number");
        return platform::Value::number(d);
    }

    // A view, not a copy: the caller's text must outlive the reader, which it does because the
    // reader exists only inside parse().
    std::string_view _text;
    size_t _at = 0;
};

}  // namespace e2e
