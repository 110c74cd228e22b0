// A black overlay whose opacity is tweened: opaque is a black screen, transparent an invisible
// overlay. It never takes pointer input. Every fade that runs to its end dispatches one
// non-bubbling GameEvent "fadeComplete" without data.
//
// A fade started while another is running replaces it: the earlier tweens are killed where they
// stand and the earlier fade reports nothing, so its listener hears once per finished fade.
#pragma once

#include "platform/core/Value.h"
#include "platform/tween/Tween.h"
#include "ui/components/Container.h"

#include <memory>
#include <vector>

namespace engine {

class FadeView : public ui::Container {
public:
    static constexpr const char* FADE_COMPLETE = "fadeComplete";

    explicit FadeView(platform::MapPtr dataSource = nullptr);

    // Durations in seconds. fadeout: opacity to 1 over `duration`. fadein: to 0. fadeoutin: to 1
    // over duration / 2, then to 0 over duration / 2; only the end of the second half reports.
    // Each starts from the opacity the overlay has at that moment. Throws std::logic_error when
    // no event loop is installed.
    void fadeout(double duration = 0.5);
    void fadein(double duration = 0.5);
    void fadeoutin(double duration = 1);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
    void createChildren() override;

private:
    void killFades();
    void tweenAlpha(double alpha, double duration, double delay, bool reports);
    void onFadeComplete();

    std::vector<std::shared_ptr<platform::Tween>> _tweens;
};

using FadeViewPtr = std::shared_ptr<FadeView>;

}  // namespace engine
