#include "combat/CornermanManager.h"

#include "agents/AIManager.h"
#include "combat/Rocket.h"
#include "match/MyGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"

namespace bs {

void CornermanManager::OnCreate() {
    animator = GetComponent<Animator>();
    gameManager = world().FindFirst<MyGameManager>();
}

void CornermanManager::Describe(TypeBuilder<CornermanManager>& t) {
    using C = CornermanManager;
    t.Field("fightWhom", &C::fightWhom)
        .Field("cornerman", &C::cornerman)
        .Field("creepType", &C::creepType)
        .Field("straightQ", &C::straightQ)
        .Field("rightQ", &C::rightQ)
        .Field("leftQ", &C::leftQ)
        .Field("ID", &C::ID)
        .Field("life", &C::life)
        .Field("attack", &C::attack)
        .Field("setOffset", &C::setOffset)
        .Field("calculateDelay", &C::calculateDelay)
        .Field("reset", &C::reset)
        .Field("shoot", &C::shoot)
        .Field("setWin", &C::setWin)
        .Field("zOffSet", &C::zOffSet)
        .Field("xOffSet", &C::xOffSet)
        .Field("delay", &C::delay)
        .Field("zOffSetForBase", &C::zOffSetForBase)
        .Field("attackRandomTurn", &C::attackRandomTurn)
        .Field("xOffSetForBase", &C::xOffSetForBase)
        .Field("animator", &C::animator)
        .Field("gameManager", &C::gameManager)
        .Field("goToBase", &C::goToBase)
        .Field("goToTarget", &C::goToTarget)
        .Field("canAttack", &C::canAttack)
        .Field("attackRange", &C::attackRange)
        .Field("closest", &C::closest)
        .Field("target", &C::target)
        .Field("closestFriend", &C::closestFriend)
        .Field("friend", &C::friend_)
        .Field("enemies", &C::enemies)
        .Field("friends", &C::friends)
        .Field("enemyBase", &C::enemyBase)
        .Field("rocket", &C::rocket)
        .Field("aIManager", &C::aIManager);
}

BS_REGISTER_COMPONENT(CornermanManager)

}  // namespace bs
