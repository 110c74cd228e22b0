// A fresh program-wide runner and evaluator for each test, the fixture story documents of
// tests/fixtures/runner registered under their file names, and a command `record(value)` that
// writes down the text of its argument, so a test sees which statements of which motions ran.
#pragma once

#include "engine/ScriptManager.h"
#include "engine/manager/Singleton.h"
#include "platform/core/Value.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner_test {

using namespace platform;
using engine::ScriptManager;
using engine::Singleton;

class RunnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton::shutdown();
        runner = Singleton::scriptManager();
        Singleton::scriptEngine()->registerFunction(
            "record",
            ScriptEngine::makeCommand("record", {CommandParameter::optional("value", ParamType::Any, Value())},
                                      [this](const ValueList& args) {
                                          records.push_back(args[0].toString());
                                          return Value();
                                      }));
    }

    void TearDown() override { Singleton::shutdown(); }

    static std::string fixtureText(const std::string& file) {
        std::ifstream in(std::string(HUABEN_TEST_FIXTURES) + "/runner/" + file, std::ios::binary);
        if (!in) throw std::runtime_error("missing fixture " + file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Registers the fixture document `file` under its file name, unparsed, as the loader hands
    // documents over.
    void registerFixture(const std::string& file) {
        runner->scriptDic()->set(file, Value(XmlDocument::make(fixtureText(file))));
    }

    // Registers `file`, selects it and puts the position at `position`, running nothing.
    void open(const std::string& file, int32_t position = 0) {
        registerFixture(file);
        runner->setXmlName(Value(file));
        runner->count = position;
    }

    std::shared_ptr<ScriptManager> runner;
    std::vector<std::string> records;
};

}  // namespace runner_test
