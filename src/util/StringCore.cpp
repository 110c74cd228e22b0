/*
 * Helpers for UTF-8 text: sorting characters, trimming, cutting up URLs, removing tags, and
 * testing or extracting numbers. Functions that look for ASCII marks work on bytes, which is sound
 * because no byte of a multi-byte UTF-8 character equals an ASCII one. White space can be wider
 * than a byte, so trimming and pieces decode whole code points. Functions taking an optional treat
 * a missing text like an empty one. Inputs are views, and results are returned as strings of their
 * own.
 */
#include "util/StringCore.h"

#include "platform/core/Utf16.h"
#include "platform/system/DiagnosticTrace.h"
#include "platform/system/SystemInfo.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace util {

namespace {

// Bytes of multi-byte characters fail every range, whether char is signed or not, so a non-ASCII
// letter separates words.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Byte ranges of the runs of non-white-space code points, in order.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    size_t pos = 0;
    size_t start = std::string_view::npos;
    while (pos < text.size()) {
        // nextCodePoint moves pos past the character, so its first byte has to be remembered
        // beforehand.
        size_t begin = pos;
        bool space = platform::isEcmaWhiteSpace(platform::Utf16::nextCodePoint(text, pos));
        if (space && start != std::string_view::npos) {
            result.push_back(text.substr(start, begin - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = begin;
        }
    }
    // A run that reaches the end of the text has no white space after it to close it.
    if (start != std::string_view::npos) result.push_back(text.substr(start));
    return result;
}

// A stable merge sort that stays in bounds whatever the comparison answers, which a caller's
// comparison function need not keep consistent.
using UnitLess = std::function<bool(const std::u16string&, const std::u16string&)>;

// Merges runs of 1, 2, 4 and so on from items into buffer, swapping the two after each pass so
// that items holds the latest order. std::sort would be undefined with an inconsistent comparison;
// here the indices depend only on the sizes.
void mergeSort(std::vector<std::u16string>& items, const UnitLess& less) {
    std::vector<std::u16string> buffer(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
            // The limits keep a short last run in range: with 3 items and width 2, mid is 2 and hi
            // is 3. When no right half is left, mid equals hi and the run is just copied.
            size_t mid = std::min(lo + width, items.size());
            size_t hi = std::min(lo + 2 * width, items.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

}  // namespace

// Splits the text into UTF-16 units, sorts them and joins them with commas, so "cab" gives
// "a,b,c". Without a comparison function the order is by unit value, which puts "B" before "a".
// The function is called with two texts, and a negative answer puts the first one in front.
std::string StringCore::sort(std::string_view str, const platform::ValueList& args) {
    UnitLess less = [](const std::u16string& a, const std::u16string& b) { return a < b; };
    if (!args.empty()) {
        if (args.size() > 1 || !args[0].isFunction()) {
            throw std::invalid_argument("StringCore.sort: the only argument after the text is a comparison function");
        }
        platform::FunctionPtr compare = args[0].asFunction();
        less = [compare](const std::u16string& a, const std::u16string& b) {
            double order = compare->call({platform::Utf16::fromUtf16(a), platform::Utf16::fromUtf16(b)}).toNumber();
            return order < 0;  // NaN counts as equal
        };
    }
    std::vector<std::u16string> units;
    for (char16_t unit : platform::Utf16::toUtf16(str)) units.emplace_back(1, unit);
    // Captures units by reference, so each call shows the order at that moment: first the input,
    // then the sorted result.
    auto joined = [&units] {
        std::string text;
        for (size_t i = 0; i < units.size(); ++i) {
            if (i > 0) text += ",";
            text += platform::Utf16::fromUtf16(units[i]);
        }
        return text;
    };
    platform::DiagnosticTrace::always("old resortArr:", joined());
    mergeSort(units, less);
    std::string sorted = joined();
    platform::DiagnosticTrace::always("new resortArr:", sorted);
    return sorted;
}

bool StringCore::isEmpty(std::optional<std::string_view> str) { return !str || str->empty(); }

std::string StringCore::deleteProtocol(std::string_view url) {
    for (size_t mark = url.find("://"); mark != std::string_view::npos; mark = url.find("://", mark + 1)) {
        size_t start = mark;
        while (start > 0 && isAsciiLetter(url[start - 1])) --start;
        if (start < mark) return std::string(url.substr(0, start)) + std::string(url.substr(mark + 3));
    }
    return std::string(url);
}

std::string StringCore::getFileName(std::string_view url) {
    size_t slash = url.rfind('/');
    std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // The dot is looked for after the last slash only, so "v1.2/readme" gives "readme". Only the
    // last dot counts: "a/b.tar.gz" gives "b.tar".
    size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string StringCore::getExtension(std::string_view url) {
    size_t dot = url.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? url : url.substr(dot + 1);
    // Cuts off a query: "a/pic.png?v=2" gives "png". Without a "?" find returns npos and all of
    // the extension is kept.
    return std::string(extension.substr(0, extension.find('?')));
}

int32_t StringCore::wordCount(std::optional<std::string_view> str) {
    if (!str) return 0;
    int32_t count = 0;
    bool inWord = false;
    for (char c : *str) {
        bool word = isWordChar(c);
        // Counts the starts of words, so a run counts once whatever its length: "don't stop" gives
        // 3, as the apostrophe splits the first word.
        if (word && !inWord) ++count;
        inWord = word;
    }
    return count;
}

std::string StringCore::trimLeft(std::optional<std::string_view> str) {
    if (!str) return "";
    std::string_view text = *str;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t begin = pos;
        if (!platform::isEcmaWhiteSpace(platform::Utf16::nextCodePoint(text, pos)))
            return std::string(text.substr(begin));
    }
    return "";
}

std::string StringCore::trimRight(std::optional<std::string_view> str) {
    if (!str) return "";
    std::string_view text = *str;
    size_t end = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // The scan runs forward because code points are decoded from their first byte. After each
        // one that is not white space, end moves just past it, so "a b  " ends at 3 and a blank
        // text at 0.
        if (!platform::isEcmaWhiteSpace(platform::Utf16::nextCodePoint(text, pos))) end = pos;
    }
    return std::string(text.substr(0, end));
}

std::string StringCore::trim(std::optional<std::string_view> str) {
    if (!str) return "";
    // The string from trimLeft lives until the end of this statement, long enough for the view
    // that trimRight takes of it.
    return trimRight(trimLeft(str));
}

std::string StringCore::stripTags(std::optional<std::string_view> str) {
    if (!str) return "";
    std::string_view text = *str;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // One or more characters other than ">" up to the first ">"; the optional "/" is
            // one of them as far as the extent of the tag goes.
            size_t close = text.find('>', i + 1);
            // An empty "<>" and a "<" with no ">" after it stay in the text, while "a<b>c" becomes
            // "ac".
            if (close != std::string_view::npos && close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

// Accepts an optional sign, digits with an optional fraction, and an optional exponent, moving i
// over each part in turn. ".5" and "-1e5" pass; "5.", "1e" and an empty text do not.
bool StringCore::isNumeric(std::optional<std::string_view> str) {
    if (!str) return false;
    std::string_view s = *str;
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t whole = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    } else if (whole == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, even a trailing space, makes the text not numeric.
    return i == s.size();
}

std::string StringCore::reverseWords(std::optional<std::string_view> str) {
    if (!str) return "";
    std::vector<std::string_view> words = pieces(*str);
    std::string out;
    for (auto it = words.rbegin(); it != words.rend(); ++it) out += *it;
    return out;
}

std::string StringCore::reverse(std::optional<std::string_view> str) {
    if (!str) return "";
    return platform::Utf16::reverse(*str);
}

std::string StringCore::webToLocal(std::string_view url) {
    size_t mark = url.rfind("://");
    // The part up to "://" goes first; otherwise the colon found below would be the one inside
    // that mark.
    std::string local(mark == std::string_view::npos ? url : url.substr(mark + 3));
    size_t colon = local.find(':');
    if (colon != std::string::npos) local.replace(colon, 1, "//");
    return local;
}

std::string StringCore::getRandomChinese() {
    // For a random number from 0 up to but not including 1, the code runs from 20480 to 36863,
    // inside the Unicode block of CJK unified ideographs.
    auto code = static_cast<char32_t>(20480 + std::floor(platform::SystemInfo::random() * 16384));
    std::string out;
    platform::Utf16::appendCodePoint(out, code);
    return out;
}

// Keeps only the digits 0 to 9 and reads them as one number, so "1,234 px" gives 1234. Signs and
// points are dropped too, and a text without digits gives 0.
double StringCore::toNumber(std::string_view str) {
    std::string digits;
    for (char c : str) {
        if (isDigit(c)) digits.push_back(c);
    }
    return digits.empty() ? 0 : platform::stringToNumber(digits);
}

}  // namespace util
