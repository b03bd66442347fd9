#include "service/SingletonState.h"

SingletonState& SingletonState::sharedStateInstance() {
    static SingletonState instance;
    return instance;
}
