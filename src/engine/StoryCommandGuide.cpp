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
    StoryCommandGuide::Entry{"changeBg", "path (\"\"), options",
                             "Shows the picture as the full-screen background; with `{dissolve: 0.5}` the old one "
                             "dissolves into it over 0.5 s."},
    StoryCommandGuide::Entry{"showChar", "path (\"\")",
                             "Shows the character picture standing on the dialogue box; with \"\" (or no path) shows "
                             "the last character again."},
    StoryCommandGuide::Entry{"hideChar", "—", "Hides the character."},
    StoryCommandGuide::Entry{"showPic", "path (\"\"), options",
                             "Shows a picture in the middle of the screen; `{dissolve: seconds}` as for `changeBg`."},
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
    StoryCommandGuide::Entry{
        "show", "name, picture (\"\"), place, options",
        "Shows a character under a name of your choosing, several at once, standing on the dialogue box and scaled as "
        "`showChar`'s; the last one shown is in front. `place` is `\"left\"`, `\"center\"`, `\"right\"` or a fraction "
        "of the screen's width for the character's centre. Showing a name again changes its picture where it stands "
        "(an expression) unless a new place is given; picture \"\" keeps its picture (to move it). `{dissolve: "
        "seconds}` dissolves the change."},
    StoryCommandGuide::Entry{"hide", "name, options",
                             "Takes that character away (`{dissolve: seconds}` fades it out). `hideChar` still hides "
                             "only `showChar`'s character."},
    StoryCommandGuide::Entry{
        "voice", "path (\"\")",
        "Plays the line's voice once; it stops when the story moves on, and auto waits for it to end."},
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
