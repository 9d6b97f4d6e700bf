/*
 * Runs the match clock from the manager's game state and registers the panel's operations by name.
 * Each frame finds the manager if needed, then either adds the scaled frame time or zeroes the
 * clock. Reset and SetLevel load the same scene and differ only in what they do to the settings
 * first.
 */
#include "match/tester.h"

#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"

namespace bs {

void tester::OnFrame() {
    // Searched for again every frame until one turns up; until then the clock keeps its value.
    if (!manager) manager = world().FindFirst<MyGameManager>();
    if (!manager) return;
    // Fifty frames of 0.02 s in Start read about 1 s; the first frame in another state drops that
    // to 0.
    if (manager->gameState == GameState::Start)
        time += world().time.deltaTime;
    else
        time = 0;
}

void tester::Reset() {
    world().settings.DeleteAll();
    world().LoadScene(std::string(names::kGameScene));
}

void tester::SetLevel() {
    world().settings.Save();
    world().LoadScene(std::string(names::kGameScene));
}

void tester::Describe(TypeBuilder<tester>& t) {
    t.Field("reset", &tester::reset)
        .Field("speedB", &tester::speedB)
        .Field("horB", &tester::horB)
        .Field("levelButton", &tester::levelButton)
        .Field("horIn", &tester::horIn)
        .Field("speedIn", &tester::speedIn)
        .Field("tapIn", &tester::tapIn)
        .Field("levelInp", &tester::levelInp)
        .Field("timeText", &tester::timeText)
        .Field("time", &tester::time)
        .Field("startTimer", &tester::startTimer)
        .Field("manager", &tester::manager);
    t.Entry("TimerOn", &tester::TimerOn)
        .Entry("TimerOff", &tester::TimerOff)
        .Entry("Reset", &tester::Reset)
        .Entry("SetSpeed", &tester::SetSpeed)
        .Entry("SetHorSpeed", &tester::SetHorSpeed)
        .Entry("Tap", &tester::Tap)
        .Entry("SetLevel", &tester::SetLevel);
}

BS_REGISTER_COMPONENT(tester)

}  // namespace bs
