// Rooms: the world the game runs in.
//
// Least form until the rooms land: the room's physics world, and the current room.
#pragma once

class CPhysicsWorld;

class CRoom {
public:
    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    CPhysicsWorld* m_pPhysicsWorld = nullptr;  // owned; null when the room has none
};

// The running room that the frame loop, events and built-ins act on; null between rooms.
extern CRoom* CurrentRoom;
