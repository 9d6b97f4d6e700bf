/*
 * Turns audio cues and the growth of a worker's brick count into short-lived effects. The first
 * frame decides whether anything shows and takes the present cue and brick counts as baselines.
 * Each late step then reads the cues added since, spawns puffs and sparks, starts or advances the
 * camera shake, and last compares the brick count to pop up a label.
 */
#include "presentation/ActionFeedback.h"

#include <cmath>
#include <string>

#include "agents/AIManager.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextLabel.h"
#include "presentation/FloatingText.h"

namespace bs {

void ActionFeedback::OnFirstFrame() {
    shows_ = whenUnseen || world().System<Renderer>() != nullptr;
    // Starting at the present count skips cues raised before this component's first frame, which
    // would otherwise all burst at once.
    if (const Audio* audio = world().System<Audio>()) cuesRead_ = audio->cueCount();
    if (MyGameManager* m = world().FindFirst<MyGameManager>()) {
        manager_ = Ref<MyGameManager>(*m);
        if (const AIManager* w = m->blueAIManager.Get()) stacksSeen_ = w->collectedBricks;
    }
}

void ActionFeedback::Make(const TemplateRef& effect, Vec3 where) {
    if (effect.empty()) return;
    if (SceneObject* o = world().Instantiate(effect)) o->SetPosition(where);
}

void ActionFeedback::Shake() {
    const double now = time().time;
    Camera* camera = shaken_.Get();
    if (shakeFrom_ >= 0 && camera) {
        // Share of the shake gone, which fades the amplitude linearly: with 0.3 s and 0.25 m, 0.15
        // s after the hit t is 0.5, leaving up to 0.125 m sideways and 0.075 m vertically.
        const float t = static_cast<float>(now - shakeFrom_) / shakeSeconds;
        if (t >= 1) {
            // The offset must be put back to zero here, since a negative shakeFrom_ stops later
            // calls from touching the camera.
            camera->shake = Vec3(0);
            shakeFrom_ = -1;
            return;
        }
        // Two quick wobbles of different pace, dying away: no random draw.
        const float a = shakeMetres * (1 - t);
        const float s = static_cast<float>(now - shakeFrom_);
        camera->shake = Vec3(a * std::sin(s * 71.0f), a * 0.6f * std::sin(s * 53.0f + 1.0f), 0);
    }
}

void ActionFeedback::OnLate() {
    if (!shows_) return;
    const MyGameManager* m = manager_.Get();
    const AIManager* player = m ? m->blueAIManager.Get() : nullptr;
    if (const Audio* audio = world().System<Audio>()) {
        // A reader that fell behind the kept cues starts at the oldest one kept.
        if (audio->cueCount() - cuesRead_ > Audio::kCueCapacity)
            cuesRead_ = audio->cueCount() - Audio::kCueCapacity;
        for (; cuesRead_ < audio->cueCount(); ++cuesRead_) {
            const Audio::Cue& cue = audio->cue(cuesRead_);
            switch (cue.sound) {
                case Sound::Spawn:
                    Make(puff, cue.where);
                    ++puffs_;
                    break;
                case Sound::MeleeHit:
                case Sound::RocketHit:
                case Sound::CoreHit: {
                    Make(sparks, cue.where + Vec3(0, sparkHeight, 0));
                    ++sparkBursts_;
                    if (cue.sound != Sound::CoreHit) break;
                    const Nexus* core = player ? player->myNexus.Get() : nullptr;
                    if (!core || glm::length(cue.where - core->gameObject().position()) > coreRadius) break;
                    // The current camera may differ from the one still shaking. Shake moves just
                    // the stored camera, so the old one is reset before it is let go.
                    if (Camera* now = shaken_.Get()) now->shake = Vec3(0);
                    Camera* camera = Camera::Current(world());
                    shaken_ = camera ? Ref<Camera>(*camera) : Ref<Camera>();
                    shakeFrom_ = time().time;
                    ++shakes_;
                    break;
                }
                default: break;
            }
        }
    }
    // Runs before the player check so that a shake under way still fades out when there is no
    // player worker.
    Shake();
    if (!player) return;
    const int landed = player->collectedBricks - stacksSeen_;
    // Stored even when nothing pops, so a drop moves the baseline too: from 3 to 5 shows "+2",
    // from 5 to 0 shows nothing, and the next brick shows "+1".
    stacksSeen_ = player->collectedBricks;
    if (landed <= 0 || stackPop.empty()) return;
    SceneObject* pop = world().Instantiate(stackPop);
    if (!pop) return;
    ++pops_;
    if (auto* text = pop->Get<FloatingText>()) text->follow = Ref<>(player->gameObject());
    pop->SetPosition(player->gameObject().position());
    const std::string label = "+" + std::to_string(landed);
    if (auto* l = pop->Get<TextLabel>()) l->text = label;
    // The label may sit on the effect's root or on a direct child; deeper descendants are not
    // searched.
    for (SceneObject* child : pop->children())
        if (auto* l = child->Get<TextLabel>()) l->text = label;
}

void ActionFeedback::Describe(TypeBuilder<ActionFeedback>& t) {
    using A = ActionFeedback;
    t.Field("puff", &A::puff)
        .Field("sparks", &A::sparks)
        .Field("stackPop", &A::stackPop)
        .Field("sparkHeight", &A::sparkHeight)
        .Field("shakeSeconds", &A::shakeSeconds)
        .Field("shakeMetres", &A::shakeMetres)
        .Field("coreRadius", &A::coreRadius)
        .Field("whenUnseen", &A::whenUnseen);
}

BS_REGISTER_COMPONENT(ActionFeedback)

}  // namespace bs
