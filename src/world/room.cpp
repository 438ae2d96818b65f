#include "world/room.h"

#include "motion/physics.h"

CRoom* CurrentRoom = nullptr;

CRoom::~CRoom() { delete m_pPhysicsWorld; }
