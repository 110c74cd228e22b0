/*
 * Parses JSON by recursive descent in one pass over the bytes, without a separate token stage.
 * Each parse has its own Reader, whose methods share the position _at: object(), array(), string()
 * and number() start on the first character of their part and leave _at just past its last.
 * value() chooses among them by that character, and objects and arrays call it again for what they
 * contain. The first fault throws from fail() with the current _at, so no half-built value is
 * returned.
 */
#include "platform/rpc/JsonParser.h"

#include "platform/core/Utf16.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

JsonError::JsonError(const std::string& what, size_t offset)
    : std::runtime_error("JSON: " + what + " at offset " + std::to_string(offset)), _offset(offset) {}

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    Value document() {
        Value v = value(0);
        skipSpace();
        // This also catches what a literal left over: in "01" number() takes the 0, and the 1 is
        // refused here.
        if (_at != _text.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw JsonError(what, _at); }

    void skipSpace() {
        while (_at < _text.size() &&
               (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\n' || _text[_at] == '\r'))
            ++_at;
    }

    // Moves on only if the whole word stands here, so value() can try one word after another. What
    // follows is not looked at: in "truex" the x is left for the caller to refuse.
    bool take(std::string_view word) {
        if (_text.substr(_at, word.size()) != word) return false;
        _at += word.size();
        return true;
    }

    Value value(int depth) {
        skipSpace();
        if (_at >= _text.size()) fail("a value expected, the text ended");
        const char c = _text[_at];
        if (c == '{' || c == '[') {
            // The outermost container is met at depth 0, so MAX_DEPTH containers inside one
            // another pass and one more is refused. The check has to come before the recursion, as
            // each level takes stack.
            if (depth >= JsonParser::MAX_DEPTH) fail("nested deeper than " + std::to_string(JsonParser::MAX_DEPTH));
            return c == '{' ? object(depth + 1) : array(depth + 1);
        }
        if (c == '"') return Value(string());
        if (take("true")) return Value(true);
        if (take("false")) return Value(false);
        if (take("null")) return Value::null();
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        fail(std::string("unexpected '") + c + "'");
    }

    Value object(int depth) {
        MapPtr map = Map::make();
        ++_at;
        skipSpace();
        // The loop below starts by demanding a member name, so an empty object must be let through
        // here. For the same reason a comma before the closing brace is an error.
        if (_at < _text.size() && _text[_at] == '}') {
            ++_at;
            return Value(map);
        }
        while (true) {
            skipSpace();
            if (_at >= _text.size() || _text[_at] != '"') fail("a member name expected");
            std::string key = string();
            skipSpace();
            if (_at >= _text.size() || _text[_at] != ':') fail("':' expected");
            ++_at;
            map->set(key, value(depth));
            skipSpace();
            if (_at < _text.size() && _text[_at] == ',') {
                ++_at;
                continue;
            }
            if (_at < _text.size() && _text[_at] == '}') {
                ++_at;
                return Value(map);
            }
            fail("',' or '}' expected");
        }
    }

    Value array(int depth) {
        ArrayPtr array = Array::make();
        ++_at;
        skipSpace();
        // Handled apart because value() refuses ']', which is also what makes "[1,]" an error.
        if (_at < _text.size() && _text[_at] == ']') {
            ++_at;
            return Value(array);
        }
        while (true) {
            array->push(value(depth));
            skipSpace();
            if (_at < _text.size() && _text[_at] == ',') {
                ++_at;
                continue;
            }
            if (_at < _text.size() && _text[_at] == ']') {
                ++_at;
                return Value(array);
            }
            fail("',' or ']' expected");
        }
    }

    unsigned hex4() {
        // When the text is too short the error points to where the digits begin; a wrong digit is
        // reported at its own offset, since _at advances digit by digit.
        if (_at + 4 > _text.size()) fail("four hex digits expected");
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = _text[_at];
            unit <<= 4;
            if (h >= '0' && h <= '9')
                unit |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                unit |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                unit |= static_cast<unsigned>(h - 'A' + 10);
            else
                fail("four hex digits expected");
            ++_at;
        }
        return unit;
    }

    std::string string() {
        ++_at;
        std::string out;
        while (true) {
            if (_at >= _text.size()) fail("the text ended inside a string");
            // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
            // characters below; they are copied unchanged.
            const auto byte = static_cast<unsigned char>(_text[_at]);
            if (byte == '"') {
                ++_at;
                return out;
            }
            if (byte < 0x20) fail("a control character inside a string");
            if (byte != '\\') {
                out += static_cast<char>(byte);
                ++_at;
                continue;
            }
            ++_at;
            if (_at >= _text.size()) fail("the text ended inside a string");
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
                case 'u': {
                    char32_t cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF && _text.substr(_at, 2) == "\\u") {
                        const size_t mark = _at;
                        _at += 2;
                        const unsigned low = hex4();
                        if (low >= 0xDC00 && low <= 0xDFFF)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        else
                            _at = mark;
                    }
                    Utf16::appendCodePoint(out, cp);
                    break;
                }
                // _at is already two past the backslash; stepping back makes the error's offset
                // name the start of the escape.
                default: _at -= 2; fail(std::string("unknown escape '\\") + e + "'");
            }
        }
    }

    Value number() {
        const size_t start = _at;
        bool whole = true;
        if (_text[_at] == '-') ++_at;
        // The whole part, the fraction and the exponent each need at least one digit, so "-", "1."
        // and "1e+" fail here.
        auto digits = [this] {
            const size_t from = _at;
            while (_at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9') ++_at;
            if (_at == from) fail("a digit expected");
        };
        // A leading zero stands alone, so the digits after it in "012" are not taken as part of
        // the number.
        if (_at < _text.size() && _text[_at] == '0') {
            ++_at;
        } else {
            digits();
        }
        if (_at < _text.size() && _text[_at] == '.') {
            whole = false;
            ++_at;
            digits();
        }
        if (_at < _text.size() && (_text[_at] == 'e' || _text[_at] == 'E')) {
            whole = false;
            ++_at;
            if (_at < _text.size() && (_text[_at] == '+' || _text[_at] == '-')) ++_at;
            digits();
        }
        const std::string_view literal = _text.substr(start, _at - start);
        if (whole) {
            int64_t n = 0;
            const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), n);
            // A whole literal beyond int64_t, such as 9223372036854775808, sets error and falls
            // through to the double below.
            if (error == std::errc() && end == literal.data() + literal.size()) return Value::integer(n);
        }
        // strtod reads up to a terminating zero, which a view into the text does not have, hence
        // the copy.
        return Value(std::strtod(std::string(literal).c_str(), nullptr));
    }

    std::string_view _text;
    size_t _at = 0;
};

}  // namespace

Value JsonParser::parse(std::string_view text) { return Reader(text).document(); }

}  // namespace platform
