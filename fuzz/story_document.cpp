// A story document as the runner reads it: the XML, its motions and keys, and the pre-pass over
// each motion's text. Nothing runs.
#include "engine/ScriptManager.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto runner = engine::ScriptManager::make(std::make_shared<platform::ScriptEngine>());
    runner->scriptDic()->set("story.xml", platform::Value(platform::XmlDocument::make(
                                              std::string(reinterpret_cast<const char*>(data), size))));
    try {
        runner->setXmlName(platform::Value("story.xml"));
        for (const auto& motion : *runner->motionsOf("story.xml")) {
            try {
                platform::ScriptPrepass::prepare(motion.text);
            } catch (const platform::ScriptError&) {
            }
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
