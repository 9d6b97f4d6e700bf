#pragma once
// The game's vocabulary: the ten enumerations every behaviour shares. Each is a 32-bit signed
// integer with the game's fixed numbers; data files name the values (EnumNames below), so no
// file depends on the numbers. The four team enumerations (Cornerman, MidMan, FightWhom,
// SpawnPoints) agree on 0..3: 0 is the player's blue team, 1 green, 2 yellow, 3 purple.
#include <cstdint>
#include <utility>

#include "platform/engine/Component.h"

namespace bs {

/// The team of a soldier.
enum class Cornerman : int32_t { Player = 0, Green = 1, Yellow = 2, Purple = 3 };

/// The team of a worker or of a weapon; Player marks the player-driven worker.
enum class MidMan : int32_t { Player = 0, Green = 1, Yellow = 2, Purple = 3 };

/// The state of the match. Fall is never entered.
enum class GameState : int32_t { None = 0, Start = 1, Win = 2, Lose = 3, Fall = 4 };

/// What a worker is doing.
enum class PlayState : int32_t {
    none = 0,
    Collect = 1,
    BackToBase = 2,
    GoToCollect = 3,
    FillBase = 4,
    CollectHP = 5,
    GoToCollectHP = 6,
};

/// The team a soldier fights.
enum class FightWhom : int32_t { Blue = 0, Green = 1, Yellow = 2, Purple = 3, None = 4 };

enum class SpawnPoints : int32_t { Blue = 0, Green = 1, Yellow = 2, Purple = 3 };

/// Which spawn point of its base a worker delivers to.
enum class SpawnPointType : int32_t { Melee = 0, Ranged = 1 };

/// The kind of a soldier; melee targets sort before ranged ones.
enum class CreepType : int32_t { Melee = 0, Ranged = 1 };

/// Which computer team has beaten the other on the road between them.
enum class WhoKilledWho : int32_t { None = 0, PurpleKilledYellow = 1, YellowKilledPurple = 2 };

enum class WhoAttaksWho : int32_t { None = 0, PurpleAttacksGreen = 1 };

// Data files name the values exactly as the code does.
template <>
struct EnumNames<Cornerman> {
    static constexpr std::pair<const char*, Cornerman> values[] = {
        {"Player", Cornerman::Player}, {"Green", Cornerman::Green},
        {"Yellow", Cornerman::Yellow}, {"Purple", Cornerman::Purple}};
};
template <>
struct EnumNames<MidMan> {
    static constexpr std::pair<const char*, MidMan> values[] = {
        {"Player", MidMan::Player}, {"Green", MidMan::Green}, {"Yellow", MidMan::Yellow}, {"Purple", MidMan::Purple}};
};
template <>
struct EnumNames<GameState> {
    static constexpr std::pair<const char*, GameState> values[] = {{"None", GameState::None},
                                                                   {"Start", GameState::Start},
                                                                   {"Win", GameState::Win},
                                                                   {"Lose", GameState::Lose},
                                                                   {"Fall", GameState::Fall}};
};
template <>
struct EnumNames<PlayState> {
    static constexpr std::pair<const char*, PlayState> values[] = {
        {"none", PlayState::none},           {"Collect", PlayState::Collect},
        {"BackToBase", PlayState::BackToBase}, {"GoToCollect", PlayState::GoToCollect},
        {"FillBase", PlayState::FillBase},   {"CollectHP", PlayState::CollectHP},
        {"GoToCollectHP", PlayState::GoToCollectHP}};
};
template <>
struct EnumNames<FightWhom> {
    static constexpr std::pair<const char*, FightWhom> values[] = {{"Blue", FightWhom::Blue},
                                                                   {"Green", FightWhom::Green},
                                                                   {"Yellow", FightWhom::Yellow},
                                                                   {"Purple", FightWhom::Purple},
                                                                   {"None", FightWhom::None}};
};
template <>
struct EnumNames<SpawnPoints> {
    static constexpr std::pair<const char*, SpawnPoints> values[] = {{"Blue", SpawnPoints::Blue},
                                                                     {"Green", SpawnPoints::Green},
                                                                     {"Yellow", SpawnPoints::Yellow},
                                                                     {"Purple", SpawnPoints::Purple}};
};
template <>
struct EnumNames<SpawnPointType> {
    static constexpr std::pair<const char*, SpawnPointType> values[] = {{"Melee", SpawnPointType::Melee},
                                                                        {"Ranged", SpawnPointType::Ranged}};
};
template <>
struct EnumNames<CreepType> {
    static constexpr std::pair<const char*, CreepType> values[] = {{"Melee", CreepType::Melee},
                                                                   {"Ranged", CreepType::Ranged}};
};
template <>
struct EnumNames<WhoKilledWho> {
    static constexpr std::pair<const char*, WhoKilledWho> values[] = {
        {"None", WhoKilledWho::None},
        {"PurpleKilledYellow", WhoKilledWho::PurpleKilledYellow},
        {"YellowKilledPurple", WhoKilledWho::YellowKilledPurple}};
};
template <>
struct EnumNames<WhoAttaksWho> {
    static constexpr std::pair<const char*, WhoAttaksWho> values[] = {
        {"None", WhoAttaksWho::None}, {"PurpleAttacksGreen", WhoAttaksWho::PurpleAttacksGreen}};
};

/// An empty marker component: it has no fields and does nothing. Level data may carry it.
class Enums : public Component {};

}  // namespace bs
