// The error an evaluation reports to its C++ caller.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// what() reads like "assets/Main.xml motion 12, line 3: TypeError: x is not a function": the
// document and motion when they are known, the line within the motion's text when it is known,
// then the message. Once the error is placed in its document (placedAt), it reads like
// "assets/Main.xml:57: TypeError: x is not a function", with the line of the document. message() is the text after the location; an exception thrown by a host
// function keeps its own text there.
class ScriptError : public std::runtime_error {
public:
    enum class Kind {
        Syntax,         // the program was rejected before any of it ran
        Runtime,        // raised while the program ran
        StepLimit,      // the program ran past the step limit
        ResourceLimit,  // the program ran past another bound of the evaluator (memory, built-in work)
    };

    ScriptError(Kind kind, std::string message, std::string document = {}, int motion = -1, int line = 0);

    Kind kind() const { return _kind; }
    bool isSyntaxError() const { return _kind == Kind::Syntax; }
    bool isStepLimit() const { return _kind == Kind::StepLimit; }
    bool isLimit() const { return _kind == Kind::StepLimit || _kind == Kind::ResourceLimit; }
    const std::string& message() const { return _message; }
    const std::string& document() const { return _document; }
    int motion() const { return _motion; }  // -1 when not known
    int line() const { return _line; }      // 1-based within the motion's text; 0 when not known
    // The line of the document, 1-based; 0 until the error is placed.
    int documentLine() const { return _documentLine; }

    // The same error placed in its document, whose motion begins on `motionFirstLine`: its
    // document line is that line plus its line within the motion.
    ScriptError placedAt(int motionFirstLine) const;

    // The same error placed in a document and motion (for errors found before the place was known).
    ScriptError locatedAt(const std::string& document, int motion) const;

private:
    static std::string describe(const std::string& message, const std::string& document, int motion, int line);
    static std::string describePlaced(const std::string& message, const std::string& document, int documentLine);

    Kind _kind;
    std::string _message;
    std::string _document;
    int _motion;
    int _line;
    int _documentLine = 0;
};

}  // namespace platform
