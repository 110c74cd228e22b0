#include "engine/StoryCommandGuide.h"

#include <array>

namespace engine {

namespace {

constexpr std::array ENTRIES = {
    StoryCommandGuide::Entry{
        "talk", "name (\"\"), line (\"\"), clickNext (true)",
        "Shows the dialogue box and types the line; the name plate shows the name, or hides for \"\" (narration). With "
        "clickNext false, clicks do not move the story on after this line."},
    StoryCommandGuide::Entry{"hideTalk", "—", "Hides the dialogue box and the name plate."},
    StoryCommandGuide::Entry{"changeBg", "path (\"\")", "Shows the picture as the full-screen background."},
    StoryCommandGuide::Entry{"showChar", "path (\"\")",
                             "Shows the character picture standing on the dialogue box; with \"\" (or no path) shows "
                             "the last character again."},
    StoryCommandGuide::Entry{"hideChar", "—", "Hides the character."},
    StoryCommandGuide::Entry{"showPic", "path (\"\")", "Shows a picture in the middle of the screen."},
    StoryCommandGuide::Entry{"hidePic", "—", "Hides that picture."},
    StoryCommandGuide::Entry{
        "showOptions", "options (a list of texts), clickNext (false)",
        "Offers a choice of up to 8 options; the chosen text becomes `lastSelect` and the next motion runs."},
    StoryCommandGuide::Entry{"fadeIn", "seconds (0.5)", "From black to the scene; the next motion runs when it ends."},
    StoryCommandGuide::Entry{"fadeOut", "seconds (0.5)", "From the scene to black; the next motion runs when it ends."},
    StoryCommandGuide::Entry{"fadeOutIn", "seconds (1)",
                             "To black at half time, back at the end; the next motion runs when it ends."},
    StoryCommandGuide::Entry{"startShake", "pixels (10), interval in ms (50), jumps (5)", "Shakes the whole screen."},
    StoryCommandGuide::Entry{
        "playMusic", "path (\"\"), volume (1), start in ms (0)",
        "Plays music in a loop. It does not stop other music: call `stopMusic` or `stopAllSounds` first."},
    StoryCommandGuide::Entry{"playSound", "path (\"\")", "Plays a sound once."},
    StoryCommandGuide::Entry{"stopMusic", "path (\"\")", "Stops that music."},
    StoryCommandGuide::Entry{"stopAllSounds", "—", "Stops every sound."},
    StoryCommandGuide::Entry{"setValue", "key, value",
                             "Keeps a value (a number, text, flag, list) under the key; it is saved with the game."},
    StoryCommandGuide::Entry{"getValue", "key", "Gives the value kept under the key, or null."},
    StoryCommandGuide::Entry{"gameOver", "—", "Stops every sound and goes back to the home screen."},
    StoryCommandGuide::Entry{"runScript", "key or number (a motion), document (this story)",
                             "Jumps to the motion with the key, or to motion number n, and runs it."},
};

}  // namespace

const StoryCommandGuide::Entry* StoryCommandGuide::find(std::string_view name) {
    for (const Entry& entry : ENTRIES) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace engine
