// The story runner: keeps the registered story documents, the position of the current motion and
// the index from motion keys to positions, and hands the text of a motion to the statement
// evaluator together with the context object and the this-object its names resolve against.
//
// A story document is XML whose root element is <data>; its motions are the <motion> children of
// the root, in document order, numbered from 0, and a motion's program is its text content. A
// motion may carry a `key` attribute by which other motions jump to it with runScript("key").
//
// Motions reach the runner through the this-object (itself, unless thisObj was set): runScript,
// next and reset are callable from a motion, and count, xmlName, scriptDic, context and thisObj
// are readable and writable there. Errors of an evaluation are not caught here: they reach the
// caller of runScript as platform::ScriptError, placed at the line of the document where the
// failing statement stands ("assets/Main.xml:57: ...").
#pragma once

#include "platform/core/Value.h"
#include "platform/events/EventDispatcher.h"
#include "platform/script/ScriptEngine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ScriptManager : public platform::EventDispatcher {
    struct Passkey {};

public:
    // A runner that evaluates its motions with `engine`. The runner is always owned by a
    // shared_ptr, because it is its own default this-object.
    static std::shared_ptr<ScriptManager> make(std::shared_ptr<platform::ScriptEngine> engine);
    ScriptManager(Passkey, std::shared_ptr<platform::ScriptEngine> engine);
    // The context gives up the cycles that motions made in it.
    ~ScriptManager() override;

    // Dispatched (not bubbling) just before a motion is evaluated, with `count` already at it,
    // for readers that look ahead of the story.
    static constexpr const char* MOTION = "motion";

    // The position: the index of the motion that was run or selected last. Motions may assign it.
    int32_t count = 0;

    static constexpr int MAX_NESTED_RUNS = 64;

    // Selects the document `xmlName` when one is given (not null or undefined), moves the
    // position according to `line` and runs the motion at the new position:
    //   - a number of 0 or more: that motion (truncated; beyond the 32-bit range, past the end);
    //   - none (null or undefined): the motion after the current one;
    //   - a text: the motion of that key. A key that is not indexed, or that belongs to motion 0,
    //     prints "no such key:" and the key as a diagnostic line, and nothing moves or runs;
    //   - anything else (a negative number, NaN, a flag, a map): the current motion again.
    // A position outside the document runs nothing; repeated requests past the end keep raising
    // the position. Throws std::runtime_error when the document to run from is not registered
    // or is not a well-formed story document, or when motions that run others from inside
    // themselves are already MAX_NESTED_RUNS deep, and platform::ScriptError from the evaluation.
    void runScript(const platform::Value& line = {}, const platform::Value& xmlName = {});
    // runScript(count + 1).
    void next();
    // Puts the position back to 0 without running anything.
    void reset();

    // The name of the current document; "" until one is selected.
    const std::string& xmlName() const { return _xmlName; }
    // Selects the document registered under `name`: nothing happens for none or the current
    // name; otherwise the position becomes 0 and the keys of the document are added to the key
    // index (a key of a later motion overwrites an earlier one; keys of documents selected
    // before stay). Throws std::runtime_error, changing nothing, when no well-formed story
    // document is registered under the name.
    void setXmlName(const platform::Value& name);

    // The document table, from name to an XML document value. A document is registered by
    // storing it here; storing it again under the current name takes effect for the motions but
    // not for the key index, which is only rebuilt when another document is selected.
    const platform::MapPtr& scriptDic() const { return _scriptDic; }
    // Replaces the whole table. Throws std::invalid_argument for a value that is not a map.
    void setScriptDic(const platform::Value& table);
    // Registers `document` under `name` in place of what was there, for a story edited while it
    // plays: the motions are read first, so a document that is not a well-formed story throws
    // std::runtime_error and changes nothing. When `name` is the current document the key index
    // is built again from its keys alone, and the position stays.
    void replaceDocument(const std::string& name, const platform::XmlDocumentPtr& document);

    // The context object of every following evaluation: a map (the runner's own empty map at
    // first) or an object. Throws std::invalid_argument for any other value. The context that
    // is replaced gives up its cycles (see platform::CycleCollector).
    const platform::Value& context() const { return _context; }
    void setContext(const platform::Value& context);

    // The this-object of every following evaluation: the runner itself at first, or an object,
    // a map or null. Throws std::invalid_argument for any other value.
    platform::Value thisObj() const;
    void setThisObj(const platform::Value& thisObject);

    platform::ScriptEngine& scriptEngine() const { return *_engine; }

    // One motion of a story document as the runner reads it: its `key` attribute ("" without
    // one), its program text, and where that text begins in the document (1-based line and
    // column of its first character; the line of the element for an empty motion).
    struct Motion {
        std::string key;
        std::string text;
        int line = 0;
        int column = 0;
    };
    using MotionList = std::vector<Motion>;
    // The motions of the document registered under `name`, for callers that look at the story
    // without running it. Throws std::runtime_error as runScript does for a document that is not
    // registered or not well-formed.
    std::shared_ptr<const MotionList> motionsOf(const std::string& name) const;
    // The motions of `document` as the runner reads them, without registering it. Throws
    // std::runtime_error, naming the document as `name`, when it is not well-formed XML (the
    // platform::XmlParseError is nested) or its root element is not <data>.
    static std::shared_ptr<const MotionList> readMotions(const std::string& name,
                                                         const platform::XmlDocument& document);
    // The motion that `keyOrNumber` names: a whole number is a position, anything else a key
    // (the last motion that carries it). None when the motions have no such one.
    static std::optional<size_t> findMotion(const MotionList& motions, const std::string& keyOrNumber);

    // Where the story is now: the document and the line in it of the statement being run (of
    // the innermost motion when motions nest). An empty document outside a motion.
    struct Position {
        std::string document;
        int line = 0;
    };
    Position currentPosition() const;
    // Reports a problem of the story as an error of the diagnostics channel, as "DOCUMENT:LINE: message" while
    // a motion runs and as the bare message otherwise.
    void reportStoryProblem(const std::string& message) const;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

private:
    // The motions read from one registered document object; read again when another document
    // object is stored under the same name.
    struct CachedDocument {
        std::weak_ptr<const platform::XmlDocument> source;
        std::shared_ptr<const MotionList> motions;
    };

    std::shared_ptr<platform::ScriptEngine> _engine;
    std::string _xmlName;
    platform::MapPtr _scriptDic = platform::Map::make();
    std::unordered_map<std::string, int32_t> _keyDic;
    platform::Value _context = platform::Value(platform::Map::make());
    // Empty while the runner is its own this-object: holding itself would keep it alive forever.
    bool _thisIsSelf = true;
    platform::Value _thisObj;
    mutable std::unordered_map<std::string, CachedDocument> _documents;
    // The motions being run, innermost last.
    std::vector<Position> _running;
};

}  // namespace engine
