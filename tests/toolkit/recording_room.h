// A bare room on the room frame that writes down what reaches it, for
// tests of the frame's gating and of the settings panel over a room.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "toolkit/room_frame.h"

class RecordingRoom : public toolkit::RoomFrame {
  public:
    static RecordingRoom* create() { return toolkit::createScreen<RecordingRoom>(); }
    static engine::Scene* createScene() { return toolkit::createSceneWith<RecordingRoom>(); }
    const char* typeName() const override { return "RecordingRoom"; }

    void ToolTouchEnd() override { log.push_back("ToolTouchEnd"); }

    std::vector<std::string> log;
    int builds = 0;

  protected:
    bool buildRoom() override {
        ++builds;
        return true;
    }
    bool RoomTouchBegan() override {
        log.push_back("began " + std::to_string(static_cast<int>(touchPoint.x)) + "," +
                      std::to_string(static_cast<int>(touchPoint.y)));
        return true;
    }
    void RoomTouchMoved() override { log.push_back("moved"); }

  private:
    friend RecordingRoom* toolkit::createScreen<RecordingRoom>();
    RecordingRoom() = default;
};
